/*
 * Feeds hand-built record headers with hostile counts and lengths to the record validators. Each
 * result must either keep every count within its table capacity and the bytes the stream really
 * holds, or be refused with a message. Chromatogram cases start from goodHeader, change one field
 * per case and compare section positions against kGoodSize, whose terms follow the stream's
 * section order. Method, statistics, noise, metrology, print, calibration, packet and passport
 * checks apply the same clamp-or-refuse rules to their own blocks and element lists.
 */
#include "records/validate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace tr = tiberlan::records;

namespace {

// A well-formed header: two working detectors, 100 points, a 500-byte method, 10-byte text,
// peaks 3 + 2, one identification, no groups, two journal entries.
std::unique_ptr<INFORM_CHROM> goodHeader() {
    auto h = std::make_unique<INFORM_CHROM>();
    // Zeroing first gives a known state, and the record lengths below are the structure sizes, so
    // only the case's edit is hostile.
    std::memset(h.get(), 0, sizeof *h);
    h->bChrom_Version = 14;
    h->iLong_DatChrom = sizeof(INFORM_CHROM);
    h->iLong_Peak = sizeof(INFORM_PEAK);
    h->iLong_Ident = sizeof(INFORM_IDENT);
    h->iLong_Group = sizeof(INFORM_GROUP);
    h->iLong_Static = sizeof(COMP_STATIC);
    h->iLong_Journal = sizeof(INFORM_JOURNAL);
    h->iLong_Calc = 10;
    h->bBasWrk[0] = 1;
    h->bBasWrk[3] = 1;
    h->bBasWrkMet[3] = 1;
    h->bNum_BasWrk = 2;
    h->lChrom_Long = 100;
    h->lSize_Method = 500;
    // Peak counts are stored as count minus one, so -1 marks a channel with no peaks. Channel 0
    // then has 3 peaks and channel 3 has 2, five in all.
    for (int d = 0; d < 10; ++d) h->iChrom_NP[d] = -1;
    h->iChrom_NP[0] = 2;
    h->iChrom_NP[3] = 1;
    // Identification and group counts use the same form: 0 means one identification, and -1 means
    // no groups.
    h->iChrom_Ident = 0;
    h->iChrom_Group = -1;
    h->iNum_Journal = 2;
    return h;
}

// Stream length of the good header: the header, then 800 signal bytes (100 points x 2 columns x 4
// bytes), 500 method bytes, 10 calculation bytes, 5 peaks of 201 bytes, one 57-byte identification
// and two 66-byte journal entries.
constexpr std::uint64_t kGoodSize = sizeof(INFORM_CHROM) + 800 + 500 + 10 + 5 * 201 + 57 + 2 * 66;

}  // namespace

TEST(ValidateChrom, WellFormedStream) {
    auto h = goodHeader();
    const auto c = tr::validateChrom(*h, kGoodSize);
    EXPECT_FALSE(c.refused);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(c.messages.empty()) << c.messages.front();
    EXPECT_EQ(c.columns, 2);
    // Columns are numbered in channel order among working channels. Channel 3 is the second
    // working one and gets column 1, while the idle channel 1 maps to -1.
    EXPECT_EQ(c.columnChannel[1], 3);
    EXPECT_EQ(c.channelColumn[3], 1);
    EXPECT_EQ(c.channelColumn[1], -1);
    EXPECT_EQ(c.methodDet[3], 1);
    EXPECT_EQ(c.signalPoints, 100);
    // The method section starts right after the 800 signal bytes.
    EXPECT_EQ(c.methodPos, sizeof(INFORM_CHROM) + 800u);
    EXPECT_EQ(c.calcKept, 10);
    EXPECT_EQ(c.peaks.kept, 5);
    // Channel 3's peaks follow channel 0's three in the flat peak table.
    EXPECT_EQ(c.peakOffset[3], 3);
    EXPECT_EQ(c.peakCount[3], 2);
    EXPECT_EQ(c.idents.kept, 1);
    EXPECT_EQ(c.groups.kept, 0);
    EXPECT_EQ(c.journal.kept, 2);
    // With every section accounted for, the graph section starts exactly at the stream's end.
    EXPECT_EQ(c.graphsPos, kGoodSize);
}

// Each hostile value gives clamped counts or a refusal, never a count beyond a table or the
// stored bytes. Runs under the sanitizers too.
TEST(ValidateChrom, HostileCounts) {
    struct Case {
        const char* name;
        std::function<void(INFORM_CHROM&)> edit;
        std::uint64_t streamSize;
        bool refused;
        std::function<void(const tr::ChromCounts&)> check;
    };
    static constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {"bNum_BasWrk 11", [](INFORM_CHROM& h) { h.bNum_BasWrk = 11; }, kGoodSize, true,
         [](const tr::ChromCounts& c) { EXPECT_EQ(c.columns, 0); }},
        {"bNum_BasWrk above the working channels", [](INFORM_CHROM& h) { h.bNum_BasWrk = 3; },
         kGoodSize, true, [](const tr::ChromCounts& c) { EXPECT_EQ(c.columns, 0); }},
        {"bNum_BasWrk below the working channels", [](INFORM_CHROM& h) { h.bNum_BasWrk = 1; },
         kGoodSize - 400, false,
         [](const tr::ChromCounts& c) {
             // With one declared column, only the first working channel, 0, is read. Channel 3
             // loses its column, the signal shrinks to 400 bytes, and the mismatch leaves one
             // message.
             EXPECT_EQ(c.columns, 1);
             EXPECT_EQ(c.channelColumn[0], 0);
             EXPECT_EQ(c.channelColumn[3], -1);
             EXPECT_EQ(c.columnChannel[1], -1);
             EXPECT_EQ(c.signalPoints, 100);
             EXPECT_EQ(c.methodPos, sizeof(INFORM_CHROM) + 400u);
             EXPECT_EQ(c.peaks.kept, 5);
             EXPECT_EQ(c.graphsPos, kGoodSize - 400);
             EXPECT_EQ(c.messages.size(), 1u);
         }},
        {"bBasWrkMet 10", [](INFORM_CHROM& h) { h.bBasWrkMet[0] = 10; }, kGoodSize, false,
         [](const tr::ChromCounts& c) {
             // A method detector index of 10 is outside 0..9, so it becomes -1 with one message
             // rather than a refusal.
             EXPECT_EQ(c.methodDet[0], -1);
             EXPECT_EQ(c.messages.size(), 1u);
         }},
        {"peaks summing to 4001",
         [](INFORM_CHROM& h) {
             // Stored as count minus one, these are 2001 and 2000 peaks: 4001 in the stream
             // against a table of 4000.
             h.iChrom_NP[0] = 2000;
             h.iChrom_NP[3] = 1999;
         },
         100'000'000, false,
         [](const tr::ChromCounts& c) {
             EXPECT_EQ(c.peaks.inStream, 4001);
             EXPECT_EQ(c.peaks.kept, 4000);
             // The cut falls on the last channel, so channel 3 keeps 1999 and its peaks end
             // exactly at index 4000.
             EXPECT_EQ(c.peakCount[0], 2001);
             EXPECT_EQ(c.peakCount[3], 1999);
             EXPECT_EQ(c.peakOffset[3] + c.peakCount[3], 4000);
             // The stream still steps over every stored peak.
             EXPECT_EQ(c.identsPos, c.peaksPos + 4001u * 201u);
         }},
        {"iChrom_NP max", [](INFORM_CHROM& h) { h.iChrom_NP[9] = kMax; }, kGoodSize, false,
         [](const tr::ChromCounts& c) {
             // kMax plus one peaks cannot fit in kGoodSize bytes, so kept is bounded by the stream
             // and the table, not by the announced count.
             EXPECT_LE(c.peaks.kept, 4000);
             EXPECT_EQ(c.idents.kept, 0);  // the stream is used up by the peaks
         }},
        {"iChrom_NP below -1", [](INFORM_CHROM& h) { h.iChrom_NP[0] = -7; }, kGoodSize, false,
         [](const tr::ChromCounts& c) { EXPECT_EQ(c.peakCount[0], 0); }},
        {"iChrom_Ident 1000 with statistics",
         [](INFORM_CHROM& h) {
             // 1000 stands for 1001 identifications. bOut_Static adds the component statistics
             // section, which is cut to 1000 like the identifications.
             h.iChrom_Ident = 1000;
             h.bOut_Static = 1;
         },
         100'000'000, false,
         [](const tr::ChromCounts& c) {
             EXPECT_EQ(c.idents.inStream, 1001);
             EXPECT_EQ(c.idents.kept, 1000);
             EXPECT_EQ(c.stats.kept, 1000);
         }},
        {"iLong_Peak 0", [](INFORM_CHROM& h) { h.iLong_Peak = 0; }, kGoodSize, true, nullptr},
        {"iLong_Peak -5", [](INFORM_CHROM& h) { h.iLong_Peak = -5; }, kGoodSize, true, nullptr},
        {"iLong_Peak 0 without peaks",
         [](INFORM_CHROM& h) {
             // A zero peak length is only an error when there are peaks to step over; with every
             // channel at -1 it is accepted.
             h.iLong_Peak = 0;
             for (int d = 0; d < 10; ++d) h.iChrom_NP[d] = -1;
         },
         kGoodSize, false, nullptr},
        {"iLong_DatChrom 20", [](INFORM_CHROM& h) { h.iLong_DatChrom = 20; }, kGoodSize, true,
         nullptr},
        {"iLong_DatChrom past the stream", [](INFORM_CHROM& h) { h.iLong_DatChrom = 20000; }, 15000,
         true, nullptr},
        {"version 13", [](INFORM_CHROM& h) { h.bChrom_Version = 13; }, kGoodSize, true,
         [](const tr::ChromCounts& c) { EXPECT_FALSE(c.versionOk); }},
        {"lChrom_Long max", [](INFORM_CHROM& h) { h.lChrom_Long = kMax; }, kGoodSize, false,
         [](const tr::ChromCounts& c) {
             // Points are limited by the bytes after offset 12274, divided by 8 bytes per point
             // for two columns.
             EXPECT_EQ(c.signalPoints, static_cast<std::int64_t>(kGoodSize - 12274) / 8);
             // 4 x 2 x (2^31 - 1) does not wrap.
             EXPECT_EQ(c.methodPos, 12274u + 8ull * kMax);
             // The method start lies past the stream, so the method and the later sections come
             // out empty.
             EXPECT_EQ(c.methodLen, 0);
             EXPECT_EQ(c.peaks.kept, 0);
         }},
        {"lChrom_Long negative", [](INFORM_CHROM& h) { h.lChrom_Long = -1; }, kGoodSize, false,
         [](const tr::ChromCounts& c) { EXPECT_EQ(c.signalPoints, 0); }},
        {"lSize_Method negative", [](INFORM_CHROM& h) { h.lSize_Method = -100; }, kGoodSize, true,
         nullptr},
        {"iNum_Journal max", [](INFORM_CHROM& h) { h.iNum_Journal = kMax; }, kGoodSize, false,
         [](const tr::ChromCounts& c) {
             // announced keeps the raw header value, while kept counts only whole entries actually
             // present.
             EXPECT_EQ(c.journal.announced, kMax);
             EXPECT_EQ(c.journal.kept, 2);  // what the stream holds
         }},
        {"iLong_Calc huge", [](INFORM_CHROM& h) { h.iLong_Calc = kMax; }, 500'000'000, false,
         [](const tr::ChromCounts& c) { EXPECT_EQ(c.calcKept, 100000); }},
        {"bNum_TabGraph 11, bNum_Middle 200",
         [](INFORM_CHROM& h) {
             h.bNum_TabGraph = 11;
             h.bNum_Middle = 200;
         },
         kGoodSize, false,
         [](const tr::ChromCounts& c) {
             EXPECT_EQ(c.tabGraphs, 10);
             EXPECT_EQ(c.middle, 17);
         }},
    };
    // Each case edits a fresh good header, so no edit carries over into another case.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto h = goodHeader();
        k.edit(*h);
        const auto c = tr::validateChrom(*h, k.streamSize);
        EXPECT_EQ(c.refused, k.refused);
        // A refusal must carry at least one message.
        if (k.refused) {
            EXPECT_FALSE(c.messages.empty());
        }
        // These capacity bounds are checked on every case, refused or not.
        EXPECT_LE(c.peaks.kept, tr::kMaxPeaks);
        EXPECT_LE(c.idents.kept, tr::kMaxIdents);
        EXPECT_LE(c.groups.kept, tr::kMaxGroups);
        EXPECT_LE(c.stats.kept, tr::kMaxCompStats);
        EXPECT_LE(c.columns, 10);
        // check is nullptr where the refusal alone is the expectation.
        if (k.check) k.check(c);
    }
}

TEST(ValidateChrom, ShortStoredHeaderHasNoPeaksIdentsOrGroups) {
    // A blank or truncated header reads these counts as 0, which would mean one record each.
    auto h = std::make_unique<INFORM_CHROM>();
    std::memset(h.get(), 0, sizeof *h);
    h->bChrom_Version = 14;
    // 1800 stored bytes end the header before iChrom_NP, so the peak, identification and group
    // counts are not in the stream and are read as none.
    h->iLong_DatChrom = 1800;  // stops before iChrom_NP
    h->iLong_Peak = 201;
    h->iLong_Ident = 57;
    h->iLong_Group = 57;
    const auto c = tr::validateChrom(*h, 1'000'000);
    EXPECT_FALSE(c.refused);
    EXPECT_EQ(c.peaks.kept, 0);
    EXPECT_EQ(c.idents.kept, 0);
    EXPECT_EQ(c.groups.kept, 0);
    // With 12000 stored bytes the zeroed counts are real. Ten channels at 0 give one peak each, 10
    // in all, and iChrom_Ident 0 gives one identification.
    h->iLong_DatChrom = 12000;  // an older layout that has the counts
    const auto d = tr::validateChrom(*h, 1'000'000);
    EXPECT_EQ(d.peaks.kept, 10);
    EXPECT_EQ(d.idents.kept, 1);
}

TEST(ValidateChrom, GraphPoints) {
    tr::Messages m;
    EXPECT_EQ(tr::planGraphPoints(-1, 1000, m).kept, 0);
    auto g = tr::planGraphPoints(5000, 100000, m);
    EXPECT_EQ(g.inStream, 5000);
    // All 5000 points fit in 100000 bytes, but only 1001 are kept.
    EXPECT_EQ(g.kept, 1001);
    // 163 bytes hold ten whole 16-byte points. m collects the messages from all three calls.
    g = tr::planGraphPoints(5000, 16 * 10 + 3, m);
    EXPECT_EQ(g.inStream, 10);
    EXPECT_EQ(g.kept, 10);
    EXPECT_FALSE(m.empty());
}

TEST(ValidateMethod, HostileCounts) {
    auto m = std::make_unique<TYPE_METHOD>();
    std::memset(m.get(), 0, sizeof *m);
    m->iLong_Method = sizeof(TYPE_METHOD);
    m->iLong_Comp = 754;
    m->iLong_Comp_Grad = 1954;
    m->iLong_Comp_Point = 302;
    m->iLong_Group = 758;
    m->iLong_Group_Grad = 1043;
    m->iLong_Group_Point = 302;
    // 1001 components exceed the table of 1000, and -3 groups becomes 0.
    m->iMax_Comp = 1001;
    m->iMax_Group = -3;
    // Per-list counts are clamped: events to 50 with -1 becoming 0, inverts to 10, and dense
    // switches to 32.
    m->iProc_NumEvent[0] = 51;
    m->iProc_NumEvent[1] = -1;
    m->iProc_NumEvent[2] = 50;
    m->iProc_NumInvert[9] = 11;
    m->bNumPos_DenseSwitch = 200;
    // Component indexes must fall inside the 1000 kept components: 999 stays, 1000 becomes -1, and
    // -1 stays as none.
    m->iComp_Main = 999;
    m->iComp_Reper = 1000;
    m->iComp_IntSt = -1;
    // A maximal block size leaves only the count clamps to act, not the stream limits.
    auto c = tr::validateMethod(*m, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(c.refused);
    EXPECT_EQ(c.comps, 1000);
    EXPECT_EQ(c.groups, 0);
    EXPECT_EQ(c.events[0], 50);
    EXPECT_EQ(c.events[1], 0);
    EXPECT_EQ(c.events[2], 50);
    EXPECT_EQ(c.inverts[9], 10);
    EXPECT_EQ(c.denseSwitches, 32);
    EXPECT_EQ(c.compMain, 999);
    EXPECT_EQ(c.compReper, -1);
    EXPECT_EQ(c.compIntSt, -1);
    EXPECT_GE(c.messages.size(), 6u);

    // A stored method header length of 42 is refused.
    m->iLong_Method = 42;
    EXPECT_TRUE(tr::validateMethod(*m, 100000).refused);
    m->iLong_Method = sizeof(TYPE_METHOD);
    // A 40-byte block is refused outright, unlike the 5000-byte block below, which still yields a
    // header but nothing after it.
    EXPECT_TRUE(tr::validateMethod(*m, 40).refused);
    // Header stored past the end of a short method: nothing follows it.
    c = tr::validateMethod(*m, 5000);
    EXPECT_FALSE(c.refused);
    EXPECT_EQ(c.comps, 0);
    // While there are components to read, a zero component length is refused whatever the block
    // size.
    m->iLong_Comp = 0;
    EXPECT_TRUE(tr::validateMethod(*m, 1'000'000'000).refused);

    tr::Messages msgs;
    const auto p =
        tr::planCalibrationPoints(std::numeric_limits<std::int32_t>::max(), 302, 302 * 3 + 1, msgs);
    EXPECT_EQ(p.kept, 4);
    EXPECT_FALSE(msgs.empty());
    EXPECT_EQ(tr::planCalibrationPoints(0, 302, 0, msgs).kept, 0);
}

TEST(ValidatePrint, CapacityClamps) {
    auto s = std::make_unique<INFORM_STATIC_PRINT>();
    std::memset(s.get(), 0, sizeof *s);
    // 200 statistics runs are cut to 15. The 15 calculation runs already fit, so there is only one
    // message.
    s->bStat_Num = 200;
    s->bStat_NumCalc = 15;
    const auto sc = tr::validateStatist(*s);
    EXPECT_EQ(sc.runs, 15);
    EXPECT_EQ(sc.calcRuns, 15);
    EXPECT_EQ(sc.messages.size(), 1u);

    auto n = std::make_unique<INFORM_NOISE_SLOPE>();
    std::memset(n.get(), 0, sizeof *n);
    // 26 FGC components are cut to 25.
    n->bNumComp_FGC = 26;
    EXPECT_EQ(tr::validateNoise(*n).fgcComps, 25);

    auto r = std::make_unique<INFORM_METROLOG_PRINT>();
    std::memset(r.get(), 0, sizeof *r);
    r->iNum_Chrom = 25;
    r->iNum_Comp = 1200;
    // The block holds all 1200 rows of 59 bytes after a 4835-byte prefix, yet the rows stop at the
    // 1000-row table and the chromatograms at 18.
    auto mc = tr::validateMetrolog(*r, 4835 + 1200 * 59);
    EXPECT_EQ(mc.chroms, 18);
    EXPECT_EQ(mc.rows.kept, 1000);
    // With room for only 10 rows, the block limits them rather than the table.
    mc = tr::validateMetrolog(*r, 4835 + 10 * 59);
    EXPECT_EQ(mc.rows.kept, 10);
    // A block one byte short of the 4835-byte prefix is refused.
    EXPECT_TRUE(tr::validateMetrolog(*r, 4834).refused);

    auto p = std::make_unique<INFORM_PRINT>();
    std::memset(p.get(), 0, sizeof *p);
    // Version 15 is not accepted, and import type 15 is out of range, so it maps to -1. Version 16
    // with type 14 passes without messages.
    p->iPrint_Version = 15;
    p->bImport_Type = 15;
    auto pc = tr::validatePrintInfo(*p);
    EXPECT_FALSE(pc.versionOk);
    EXPECT_EQ(pc.importType, -1);
    p->iPrint_Version = 16;
    p->bImport_Type = 14;
    pc = tr::validatePrintInfo(*p);
    EXPECT_TRUE(pc.versionOk);
    EXPECT_EQ(pc.importType, 14);
    EXPECT_TRUE(pc.messages.empty());

    // Clamping into 12 items gives 0..11. A count of zero, or a start past the end, gives an empty
    // range.
    const auto range = tr::clampRange(-5, 5000, 12);
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.last, 11);
    EXPECT_TRUE(tr::clampRange(3, 5, 0).empty());
    EXPECT_TRUE(tr::clampRange(20, 30, 12).empty());

    // The copy takes the smallest of stored length, block and record size 1346. A negative stored
    // length copies nothing.
    EXPECT_EQ(tr::singleRecordCopy(5000, 4000, 1346), 1346u);
    EXPECT_EQ(tr::singleRecordCopy(5000, 100, 1346), 100u);
    EXPECT_EQ(tr::singleRecordCopy(-1, 4000, 1346), 0u);
}

TEST(ValidatePrint, HeaderPlusListBlocks) {
    struct Case {
        const char* name;
        std::int32_t headerLen, elemLen, count;
        std::uint64_t block;
        bool refused;
        std::int64_t inStream;
        std::int32_t kept;
    };
    // Elements follow a header of iLong_Grad bytes. A count larger than the block fits is cut, to
    // 21 in a 2048-byte block. Counts a calibration cannot hold, and headers or element lengths
    // that make the layout impossible, are refused.
    const Case cases[] = {
        {"grad 3 of 68", 626, 68, 3, 626 + 3 * 68, false, 3, 3},
        {"older elements of 60", 626, 60, 3, 626 + 180, false, 3, 3},
        {"longer header 700", 700, 68, 2, 700 + 136, false, 2, 2},
        {"none", 626, 68, 0, 626, false, 0, 0},
        {"more than the block holds", 626, 68, 30, 2048, false, 21, 21},
        {"more than a calibration holds", 626, 68, 1'000'000'000, 2048, true, 0, 0},
        {"one-byte elements of a 4 MB block", 626, 1, 4'000'000, 4'000'626, true, 0, 0},
        {"header below prefix", 10, 68, 3, 1000, true, 0, 0},
        {"header past the block", 5000, 68, 3, 1000, true, 0, 0},
        {"element length 0", 626, 0, 3, 1000, true, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto g = std::make_unique<TYPE_GRAD>();
        std::memset(g.get(), 0, sizeof *g);
        g->iLong_Grad = k.headerLen;
        g->iLong_Grad_One = k.elemLen;
        g->iMax_Grad = k.count;
        const auto c = tr::validateGrad(*g, k.block);
        EXPECT_EQ(c.refused, k.refused);
        EXPECT_EQ(c.elements.inStream, k.inStream);
        EXPECT_EQ(c.elements.kept, k.kept);
    }
    auto p = std::make_unique<TYPE_PACKET>();
    std::memset(p.get(), 0, sizeof *p);
    p->iLong_Packet = 599;
    p->iLong_Packet_One = 3541;
    p->iMax_Method = 150;
    // The block holds all 150 methods, but only 101 are kept.
    const auto pc = tr::validatePacket(*p, 599 + 150ull * 3541);
    EXPECT_EQ(pc.elements.inStream, 150);
    EXPECT_EQ(pc.elements.kept, 101);

    auto pp = std::make_unique<TYPE_PASSPORT>();
    std::memset(pp.get(), 0, sizeof *pp);
    pp->iLong_Passport = 456;
    pp->iLong_Passport_One = 603;
    // A negative passport count gives no elements without a refusal, even when the block is only
    // the 456-byte header.
    pp->iMax_Passport = -4;
    const auto ppc = tr::validatePassport(*pp, 456);
    EXPECT_FALSE(ppc.refused);
    EXPECT_EQ(ppc.elements.kept, 0);
}
