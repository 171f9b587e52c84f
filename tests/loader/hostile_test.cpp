// Hostile streams: every count, length and size the stream carries is mutated, one per row.
// Each is refused whole (the module keeps what it had) or read with the count clamped, and the
// reason is listed in LoadErrors. Run in the sanitizer build, this also shows that no table is
// written past its end.
#include <ostream>
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <random>

#include "fixture.h"
#include "stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Positions in the stream of fullChrom().
constexpr std::size_t kSignal = sizeof(INFORM_CHROM);
// The method follows the signal, which in this stream is 5 points of 2 channels at 4 bytes each,
// 40 bytes in all.
constexpr std::size_t kMethod = kSignal + 5 * 2 * 4;
// Component 0's gradient record starts after the method header and component 0's own record; these
// positions hold only while the stored record sizes equal ours, as they do in fullStream().
constexpr std::size_t kComp0Grad = kMethod + sizeof(TYPE_METHOD) + sizeof(TYPE_COMP);

template <class T>
void poke(Bytes& b, std::size_t at, T v) {
    // Copies the value's bytes in host order over the stream, the same layout the writers use, so
    // a row changes one field and nothing else; the position must leave room for sizeof v bytes.
    std::memcpy(&b[at], &v, sizeof v);
}
// The header starts the stream, so a field's offset in INFORM_CHROM is its position in the bytes;
// METHOD adds kMethod to reach the method header.
#define CHROM(field) offsetof(INFORM_CHROM, field)
#define METHOD(field) (kMethod + offsetof(TYPE_METHOD, field))

// Where the graph descriptors of fullStream() start: two descriptors and three points at the end.
std::size_t graphStart(const Bytes& b) {
    // Assumes the graph section is the last part of the stream and holds exactly two descriptors
    // and three points, as fullStream() writes it; any other stream gives a wrong position.
    return b.size() - 2 * sizeof(TAB_GRAPH) - 3 * sizeof(TAB_GRAPH_POINT);
}

// Refused means the load returns false and the module keeps what it had; Clamped means the load
// succeeds with the count cut to fit its table.
enum class Outcome { Refused, Clamped };

struct Mutation {
    const char* name;
    std::function<void(Bytes&)> apply;
    Outcome outcome;
    const char* reason;  // a text of the LoadErrors line that names the cause
    // Extra checks on the loaded module, run only when the load returned true.
    std::function<void(const TChromModule&)> check = nullptr;
};
// Test names in listings show the case, not its bytes.
void PrintTo(const Mutation& c, std::ostream* os) { *os << c.name; }

// Substring search over every line, so a reason such as "iChrom_NP" also matches a line that names
// "iChrom_NP[2]".
bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Joins the lines with newlines, used only in failure messages.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Each row changes one count, length or size in the stream of fullChrom(). Refused rows break a
// length the reader needs to find the sections; clamped rows give a count too large or too small
// for its table, such as channel 2's count at iChrom_NP + 8, the third int32, set to -7 and read
// as -1, or bNum_TabGraph 200 cut to 10.
const Mutation kMutations[] = {
    {"lChrom_Long huge", [](Bytes& b) { poke<std::int32_t>(b, CHROM(lChrom_Long), INT_MAX); },
     Outcome::Refused, "does not fit"},
    {"lChrom_Long negative", [](Bytes& b) { poke<std::int32_t>(b, CHROM(lChrom_Long), -1); },
     Outcome::Refused, "lChrom_Long"},
    {"bNum_BasWrk 200", [](Bytes& b) { b[CHROM(bNum_BasWrk)] = 200; }, Outcome::Refused,
     "bNum_BasWrk"},
    {"bNum_BasWrk above working channels", [](Bytes& b) { b[CHROM(bNum_BasWrk)] = 3; },
     Outcome::Refused, "bNum_BasWrk"},
    {"header length below prefix",
     [](Bytes& b) { poke<std::int32_t>(b, CHROM(iLong_DatChrom), 20); }, Outcome::Refused,
     "iLong_DatChrom"},
    {"header length negative", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iLong_DatChrom), -5); },
     Outcome::Refused, "iLong_DatChrom"},
    {"header length past the end",
     [](Bytes& b) {
         // One byte past the stream's end, so the header claims more bytes than the stream holds.
         poke<std::int32_t>(b, CHROM(iLong_DatChrom), static_cast<std::int32_t>(b.size() + 1));
     },
     Outcome::Refused, "iLong_DatChrom"},
    {"peak length negative", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iLong_Peak), -1); },
     Outcome::Refused, "iChrom_NP"},
    {"peak length zero", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iLong_Peak), 0); },
     Outcome::Refused, "iChrom_NP"},
    {"ident length negative", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iLong_Ident), INT_MIN); },
     Outcome::Refused, "iChrom_Ident"},
    {"method length negative", [](Bytes& b) { poke<std::int32_t>(b, CHROM(lSize_Method), -1); },
     Outcome::Refused, "lSize_Method"},
    {"calculation length negative", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iLong_Calc), -3); },
     Outcome::Refused, "iLong_Calc"},
    {"method header length 10", [](Bytes& b) { poke<std::int32_t>(b, METHOD(iLong_Method), 10); },
     Outcome::Refused, "iLong_Method"},
    {"component length negative", [](Bytes& b) { poke<std::int32_t>(b, METHOD(iLong_Comp), -1); },
     Outcome::Refused, "iLong_Comp"},

    {"peaks of channel 0 huge", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iChrom_NP), INT_MAX); },
     Outcome::Clamped, "iChrom_NP",
     [](const TChromModule& m) {
         // Channel 0's peaks are cut to the table size.
         EXPECT_LE(m.GetChromPeakCount(), TChromModule::kMaxPeaks);
         // With channel 0 filling the table, channel 2's peaks get no room, so every kept peak
         // belongs to detector 0.
         EXPECT_EQ(m.Detectors[0].PeakCount, m.GetChromPeakCount());
     }},
    {"peaks of channel 2 below -1",
     [](Bytes& b) { poke<std::int32_t>(b, CHROM(iChrom_NP) + 8, -7); }, Outcome::Clamped,
     "iChrom_NP[2]", [](const TChromModule& m) { EXPECT_EQ(+m.Chrom.iChrom_NP[2], -1); }},
    {"identifications 5000 with statistics",
     [](Bytes& b) { poke<std::int32_t>(b, CHROM(iChrom_Ident), 5000); }, Outcome::Clamped,
     "iChrom_Ident",
     [](const TChromModule& m) { EXPECT_LT(+m.Chrom.iChrom_Ident, TChromModule::kMaxIdents); }},
    {"groups huge", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iChrom_Group), INT_MAX); },
     Outcome::Clamped, "iChrom_Group",
     [](const TChromModule& m) { EXPECT_LT(+m.Chrom.iChrom_Group, TChromModule::kMaxGroups); }},
    {"journal huge", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iNum_Journal), INT_MAX); },
     Outcome::Clamped, "iNum_Journal",
     [](const TChromModule& m) {
         // As this check counts it, 66 bytes per record within 1024 allows at most 15 journal
         // records: 15 × 66 = 990, while 16 × 66 = 1056.
         EXPECT_LE(static_cast<std::size_t>(m.Chrom.iNum_Journal) * 66, 1024u);
         // The journal vector may hold more slots than the count, never fewer.
         EXPECT_GE(m.ChromJournal.size(), static_cast<std::size_t>(m.Chrom.iNum_Journal));
     }},
    {"journal negative", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iNum_Journal), -9); },
     Outcome::Clamped, "iNum_Journal",
     [](const TChromModule& m) { EXPECT_EQ(+m.Chrom.iNum_Journal, 0); }},
    {"method length huge", [](Bytes& b) { poke<std::int32_t>(b, CHROM(lSize_Method), INT_MAX); },
     Outcome::Clamped, "lSize_Method",
     [](const TChromModule& m) { EXPECT_EQ(m.GetChromPeakCount(), 0); }},
    {"calculation text huge", [](Bytes& b) { poke<std::int32_t>(b, CHROM(iLong_Calc), INT_MAX); },
     Outcome::Clamped, "iLong_Calc",
     [](const TChromModule& m) { EXPECT_LE(m.CalcInfo.size(), 100000u); }},
    {"table graph count 200", [](Bytes& b) { b[CHROM(bNum_TabGraph)] = 200; }, Outcome::Clamped,
     "bNum_TabGraph", [](const TChromModule& m) { EXPECT_EQ(+m.Chrom.bNum_TabGraph, 10); }},
    {"components huge", [](Bytes& b) { poke<std::int32_t>(b, METHOD(iMax_Comp), INT_MAX); },
     Outcome::Clamped, "iMax_Comp",
     [](const TChromModule& m) { EXPECT_LE(+m.method.iMax_Comp, TChromModule::kMaxComps); }},
    {"components negative", [](Bytes& b) { poke<std::int32_t>(b, METHOD(iMax_Comp), -2); },
     Outcome::Clamped, "iMax_Comp",
     [](const TChromModule& m) { EXPECT_EQ(+m.method.iMax_Comp, 0); }},
    {"events per detector huge",
     [](Bytes& b) { poke<std::int32_t>(b, METHOD(iProc_NumEvent), INT_MAX); }, Outcome::Clamped,
     "iProc_NumEvent", [](const TChromModule& m) { EXPECT_EQ(+m.method.iProc_NumEvent[0], 50); }},
    {"calibration points huge",
     [](Bytes& b) {
         // Aims the mutation at iNum_PointAll of component 0's gradient record, through
         // kComp0Grad.
         poke<std::int32_t>(b, kComp0Grad + offsetof(TYPE_COMP_GRAD, iNum_PointAll), INT_MAX);
     },
     Outcome::Clamped, "iNum_PointAll",
     [](const TChromModule& m) {
         // The point list is sized from the clamped count, and the next check keeps that count
         // below 100, so no list is sized from INT_MAX.
         EXPECT_EQ(m.methCOMPS[0].GradPointList.size(),
                   static_cast<std::size_t>(m.methCOMPS[0].GradInfo.iNum_PointAll));
         EXPECT_LT(m.methCOMPS[0].GradPointList.size(), 100u);
     }},
    {"graph points 5000", [](Bytes& b) { poke<std::int32_t>(b, graphStart(b) + 382, 5000); },
     Outcome::Clamped, "iNumPoints",
     [](const TChromModule& m) {
         // Only one graph is expected: with 5000 points claimed, the bytes of the second
         // descriptor lie inside the first graph's points.
         EXPECT_EQ(m.AddCalcGraphCount, 1);
         EXPECT_LE(+m.AddCalcGraphData[0].iNumPoints, TChromModule::kMaxGraphPoints);
         // The point array matches the clamped count.
         EXPECT_EQ(m.AddCalcGraphDataArray[0].size(),
                   static_cast<std::size_t>(m.AddCalcGraphData[0].iNumPoints));
     }},
    {"graph points negative", [](Bytes& b) { poke<std::int32_t>(b, graphStart(b) + 382, -4); },
     Outcome::Clamped, "iNumPoints",
     [](const TChromModule& m) { EXPECT_EQ(+m.AddCalcGraphData[0].iNumPoints, 0); }},
};

// Parameterised over kMutations, one test per row.
class HostileStreams : public ::testing::TestWithParam<Mutation> {};

TEST_P(HostileStreams, RefusedOrClampedWithReason) {
    const Mutation& row = GetParam();
    // The row mutates its own copy of the good stream.
    Bytes bytes = loadertest::fullStream();
    row.apply(bytes);
    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = true;
    std::vector<std::string> boxes;
    // Collects the text of every message box the module raises.
    m->OnMessage = [&](auto, const std::string& text) { boxes.push_back(text); };
    // Set so that the graph rows reach the graph section.
    m->AddCalcGraphLoad = true;
    // The unchanged stream is loaded first, so a refused load can be checked against a known Chrom
    // and Signal[1].
    ASSERT_TRUE(m->LoadChromFromBytes(loadertest::fullStream()));
    const INFORM_CHROM before = m->Chrom;
    const std::vector<std::int32_t> signal = m->Signal[1];

    const bool ok = m->LoadChromFromBytes(bytes);
    if (row.outcome == Outcome::Refused) {
        EXPECT_FALSE(ok);
        // Compares the whole header byte for byte: a refused load must not have written any header
        // field.
        EXPECT_EQ(std::memcmp(&before, &m->Chrom, sizeof before), 0) << "the module changed";
        EXPECT_EQ(m->Signal[1], signal);
        // A refused stream raises exactly one box with this fixed text, and LoadErrors says it was
        // refused; clamped loads raise no box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Ошибка приема хроматограммы");
        EXPECT_TRUE(mentions(m->LoadErrors, "refused")) << joined(m->LoadErrors);
    } else {
        EXPECT_TRUE(ok) << joined(m->LoadErrors);
        EXPECT_TRUE(boxes.empty());
    }
    // Both outcomes list the row's reason in LoadErrors.
    EXPECT_TRUE(mentions(m->LoadErrors, row.reason)) << joined(m->LoadErrors);
    // The row's check inspects clamped values, so it runs only after a successful load.
    if (row.check && ok) row.check(*m);
    // Whatever was read, detectors only point at loaded peaks.
    for (int i = 0; i < m->DetectorsCount; ++i)
        EXPECT_LE(m->Detectors[i].Offset + m->Detectors[i].PeakCount, TChromModule::kMaxPeaks);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_':
// "lChrom_Long huge" becomes "lChrom_Long_huge".
INSTANTIATE_TEST_SUITE_P(Table, HostileStreams, ::testing::ValuesIn(kMutations),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The stream of fullChrom() up to the graph section, for streams with sections of our own.
Bytes withoutGraphs() {
    auto m = loadertest::fullChrom();
    tiberlan::loader::MemoryStream s;
    // Written without a graph section, so tests can append descriptors of their own after it.
    EXPECT_TRUE(m->SaveChromToStreamAll(s, false));
    return s.take();
}

// Writes one descriptor and then exactly points point records, each (k, marker); the marker goes
// into dAxisY_Max and every y, so each graph can be told apart after loading.
void appendGraph(Bytes& b, bool last, std::int32_t points, double marker) {
    TAB_GRAPH g{};
    g.bLastGraph = last ? 1 : 0;
    g.iNumPoints = points;
    g.dAxisY_Max = marker;
    const auto* p = reinterpret_cast<const std::uint8_t*>(&g);
    b.insert(b.end(), p, p + sizeof g);
    // All claimed points are really written, so a reader that skips the surplus lands exactly on
    // the next descriptor.
    for (std::int32_t k = 0; k < points; ++k) {
        const TAB_GRAPH_POINT pt{static_cast<double>(k), marker};
        const auto* q = reinterpret_cast<const std::uint8_t*>(&pt);
        b.insert(b.end(), q, q + sizeof pt);
    }
}

TEST(HostileGraphs, SurplusPointsAreSkippedAndTheNextGraphFound) {
    Bytes b = withoutGraphs();
    // 5000 points are present; the loader keeps 1001 and must step over the other 3999 records to
    // reach the second descriptor, whose marker 2.0 shows it was found in place.
    appendGraph(b, false, 5000, 1.0);
    appendGraph(b, true, 1, 2.0);
    auto m = std::make_unique<TChromModule>();
    m->AddCalcGraphLoad = true;
    ASSERT_TRUE(m->LoadChromFromBytes(b));
    ASSERT_EQ(m->AddCalcGraphCount, 2);
    EXPECT_EQ(+m->AddCalcGraphData[0].iNumPoints, 1001);
    EXPECT_EQ(m->AddCalcGraphDataArray[0].size(), 1001u);
    EXPECT_EQ(+m->AddCalcGraphData[1].dAxisY_Max, 2.0);
    ASSERT_EQ(m->AddCalcGraphDataArray[1].size(), 1u);
    EXPECT_EQ(+m->AddCalcGraphDataArray[1][0].y, 2.0);
    EXPECT_TRUE(mentions(m->LoadErrors, "iNumPoints"));
}

TEST(HostileGraphs, AtMostAHundredGraphs) {
    Bytes b = withoutGraphs();
    // 150 descriptors with one point each, only the last flagged as last; marker g tells them
    // apart.
    for (int g = 0; g < 150; ++g) appendGraph(b, g == 149, 1, g);
    auto m = std::make_unique<TChromModule>();
    m->AddCalcGraphLoad = true;
    ASSERT_TRUE(m->LoadChromFromBytes(b));
    // Only the first 100 are kept, in order: index 99 carries marker 99.
    EXPECT_EQ(m->AddCalcGraphCount, 100);
    EXPECT_EQ(+m->AddCalcGraphData[99].dAxisY_Max, 99.0);
    EXPECT_TRUE(mentions(m->LoadErrors, "more than 100"));
}

// More peaks than the table: the surplus is skipped, and the records after them are read from
// their right place.
TEST(HostilePeaks, SurplusPeaksSkippedInOneStep) {
    // Channel 0 claims 4101 peaks and channel 2 two more, 4103 in all, against a table of 4000;
    // statistics, journal and calculation text are zeroed so that identifications and groups
    // follow the peaks directly.
    auto src = loadertest::fullChrom();
    INFORM_CHROM h = src->Chrom;
    h.iChrom_NP[0] = 4100;  // 4101 peaks on channel 0
    h.iChrom_NP[2] = 1;
    h.bOut_Static = 0;
    h.iNum_Journal = 0;
    h.iLong_Calc = 0;
    tiberlan::loader::MemoryStream method;
    ASSERT_TRUE(src->SaveMethodToStream(method));
    // lSize_Method must equal the method bytes written below, or the peaks would be looked for at
    // the wrong place.
    h.lSize_Method = static_cast<std::int32_t>(method.size());
    loadertest::StreamBuilder b;
    b.record(h, sizeof h);
    // The signal is stored point by point, both channels for each point.
    for (int j = 0; j < 5; ++j) b.value(src->Signal[0][j]).value(src->Signal[1][j]);
    b.bytes(method.bytes().data(), method.size());
    // Each peak's lNmax is its own index, so a kept peak shows which record it was read from.
    for (int i = 0; i < 4103; ++i) {
        INFORM_PEAK p{};
        p.lNmax = i;
        b.record(p, sizeof p);
    }
    for (int i = 0; i < 2; ++i) b.record(src->ChromIdent[i], sizeof(INFORM_IDENT));
    b.record(src->ChromGroup[0], sizeof(INFORM_GROUP));
    auto m = std::make_unique<TChromModule>();
    ASSERT_TRUE(m->LoadChromFromBytes(b.data));
    // Channel 0 is cut to 4000 peaks, last index 3999, which leaves channel 2 none (-1); the other
    // 103 peak records must be skipped in one step so identification 1 and group 0 read their own
    // values.
    EXPECT_EQ(+m->Chrom.iChrom_NP[0], 3999);
    EXPECT_EQ(+m->Chrom.iChrom_NP[2], -1);
    EXPECT_EQ(+m->ChromPeak[3999].lNmax, 3999);
    EXPECT_EQ(+m->Chrom.iChrom_Ident, 1);
    EXPECT_EQ(+m->ChromIdent[1].dConcen, 11.5);
    EXPECT_EQ(+m->ChromGroup[0].dConcenUser, 1.75);
    EXPECT_TRUE(mentions(m->LoadErrors, "the table holds 4000"));
}

// Every prefix of a good stream, and streams with bytes changed at random: never a crash, a
// hang or a table overrun; whatever is accepted has counts within the tables.
TEST(HostileStreamsSweep, TruncatedAndScrambled) {
    const Bytes good = loadertest::fullStream();
    auto m = std::make_unique<TChromModule>();
    // One module for all loads: the counts must hold whatever the previous load left behind.
    m->AddCalcGraphLoad = true;
    auto checkCounts = [&] {
        EXPECT_LE(m->GetChromPeakCount(), TChromModule::kMaxPeaks);
        EXPECT_LT(+m->Chrom.iChrom_Ident, TChromModule::kMaxIdents);
        EXPECT_LT(+m->Chrom.iChrom_Group, TChromModule::kMaxGroups);
        EXPECT_LE(+m->method.iMax_Comp, TChromModule::kMaxComps);
        EXPECT_LE(m->AddCalcGraphCount, TChromModule::kMaxGraphs);
        EXPECT_LE(m->DetectorsCount, 10);
    };
    // Prefixes grow by 131 bytes up to 12400 and by 17 after it; the load's result is ignored,
    // only the counts are checked.
    for (std::size_t n = 0; n < good.size(); n += (n < 12400 ? 131 : 17)) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        m->LoadChromFromBytes(cut);
        checkCounts();
    }
    // A fixed seed, so a failing round repeats on every run.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        Bytes b = good;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < flips; ++f) {
            // Mostly the header and the method prefix, where the counts live.
            const std::size_t at = rng() % 3 ? rng() % 2000 : rng() % b.size();
            b[at] = static_cast<std::uint8_t>(rng());
        }
        // Restores the first byte to 14, the version the reader accepts, so scrambled streams get
        // past the version check.
        b[0] = 14;
        m->LoadChromFromBytes(b);
        checkCounts();
    }
}

}  // namespace
