// Writers and readers agree: every stream the writers produce reads back identically, and
// streams whose stored record sizes differ from ours are read field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "records/text.h"
#include "stream.h"

namespace {

using loadertest::expectSameChrom;
using loadertest::fullChrom;
using loadertest::StreamBuilder;
using tiberlan::loader::MemoryStream;

// Writes with SaveChromToStreamAll, graph section included by default, and returns the bytes; a
// failed write fails the test.
std::vector<std::uint8_t> saveAll(const TChromModule& m, bool graphs = true) {
    MemoryStream s;
    EXPECT_TRUE(m.SaveChromToStreamAll(s, graphs));
    return s.take();
}

TEST(RoundTrip, EverySectionReadsBackIdentically) {
    const auto original = fullChrom();
    const auto bytes = saveAll(*original);
    auto loaded = std::make_unique<TChromModule>();
    // Set so that the graph section is read too.
    loaded->AddCalcGraphLoad = true;
    ASSERT_TRUE(loaded->LoadChromFromBytes(bytes));
    // The text after << is built only when the check fails, so front() is only called on a
    // non-empty list.
    EXPECT_TRUE(loaded->LoadErrors.empty()) << loaded->LoadErrors.front();
    expectSameChrom(*original, *loaded);
    // And writing what was read gives the same bytes.
    EXPECT_EQ(saveAll(*loaded), bytes);
}

TEST(RoundTrip, CanonicalFormDropsOnlyCalculationTextAndJournal) {
    const auto original = fullChrom();
    MemoryStream s;
    ASSERT_TRUE(original->SaveChromToStreamFull(s));
    const auto& b = s.bytes();
    // The current format marks and lengths.
    EXPECT_EQ(b[0], 14);
    // The mark text with its NUL follows the first byte.
    EXPECT_EQ(std::memcmp(&b[1], "Tiberlan V2.1\0", 14), 0);
    // Five int32 lengths from offset 15: 12274 is our header length and 201 our peak record
    // length, as the other tests here use them.
    const std::int32_t lengths[5] = {12274, 201, 57, 57, 0};
    EXPECT_EQ(std::memcmp(&b[15], lengths, sizeof lengths), 0);

    auto loaded = std::make_unique<TChromModule>();
    ASSERT_TRUE(loaded->LoadChromFromBytes(b));
    EXPECT_EQ(+loaded->Chrom.iLong_Calc, 0);
    EXPECT_EQ(+loaded->Chrom.iNum_Journal, 0);
    EXPECT_TRUE(loaded->CalcInfo.empty());
    auto expected = fullChrom();
    expected->Chrom.iLong_Calc = 0;
    expected->Chrom.iNum_Journal = 0;
    // Compared against a copy with calculation text and journal zeroed, the parts the full form
    // leaves out.
    expectSameChrom(*expected, *loaded, false);
    MemoryStream again;
    ASSERT_TRUE(loaded->SaveChromToStreamFull(again));
    // Saving what was loaded gives the same bytes, so the full form is stable under load and save.
    EXPECT_EQ(again.bytes(), b);
}

TEST(RoundTrip, ShortFormReadsBackAsChromatogramWithoutResults) {
    const auto original = fullChrom();
    MemoryStream s;
    ASSERT_TRUE(original->SaveChromToStream(s));
    // Header 12274 bytes, signal 40 bytes (5 points × 2 channels × 4), then the method; no peak or
    // result section follows.
    EXPECT_EQ(s.size(), 12274 + 5 * 2 * 4 + 19102);
    auto loaded = std::make_unique<TChromModule>();
    ASSERT_TRUE(loaded->LoadChromFromBytes(s.bytes()));
    // The method keeps its component indexes while its components stay behind.
    for (const auto& e : loaded->LoadErrors) EXPECT_EQ(e.find("iComp_"), 0u) << e;
    EXPECT_EQ(loaded->Signal[1], original->Signal[1]);
    EXPECT_EQ(loaded->GetChromPeakCount(), 0);
    // -1 marks no identifications, as iChrom_NP uses -1 for a channel without peaks.
    EXPECT_EQ(+loaded->Chrom.iChrom_Ident, -1);
    EXPECT_EQ(+loaded->method.iMax_Comp, 0);
    EXPECT_EQ(tiberlan::records::ansiText(loaded->method.szName), "Метод газ");
    EXPECT_EQ(std::memcmp(loaded->Chrom.szNameChrom, original->Chrom.szNameChrom, 81), 0);
}

TEST(RoundTrip, SavingLeavesTheLoadedChromatogramAlone) {
    auto m = fullChrom();
    // Zeros and odd lengths in the module's own headers: saving must not change them, only what is
    // written.
    m->Chrom.dOne_MV = 0;
    m->Chrom.fChrom_Acp = 0;
    m->Chrom.bChrom_Version = 0;
    m->Chrom.iLong_Peak = 999;
    m->method.bMet_Version = 3;
    m->method.iLong_Comp = 1;
    const INFORM_CHROM chrom = m->Chrom;
    const TYPE_METHOD method = m->method;
    MemoryStream s;
    ASSERT_TRUE(m->SaveChromToStreamFull(s));
    EXPECT_EQ(std::memcmp(&chrom, &m->Chrom, sizeof chrom), 0);
    EXPECT_EQ(std::memcmp(&method, &m->method, sizeof method), 0);
    // The full form leaves the journal and calculation text out of the stream only; the module
    // still holds both.
    EXPECT_EQ(+m->Chrom.iNum_Journal, 2);
    EXPECT_FALSE(m->CalcInfo.empty());
    // The written header has the defaults in place of the zeros.
    INFORM_CHROM written;
    // The written header is read back from the first bytes of the stream.
    std::memcpy(&written, s.bytes().data(), sizeof written);
    EXPECT_EQ(+written.dOne_MV, 200);
    EXPECT_EQ(+written.fChrom_Acp, 25);
}

TEST(RoundTrip, WritersRefuseASignalThatWasNotLoaded) {
    auto m = fullChrom();
    m->Signal[1].resize(3);  // the header says 5 points
    MemoryStream s;
    // Both writers compare the signal with the header's point count and refuse when they differ.
    EXPECT_FALSE(m->SaveChromToStreamFull(s));
    EXPECT_FALSE(m->SaveChromToStream(s));
}

TEST(RoundTrip, WrittenCountsAgreeWithWrittenRecords) {
    auto m = fullChrom();
    m->Chrom.iChrom_NP[0] = 4500;  // more than the table holds
    m->Chrom.iChrom_Ident = 1500;
    m->methCOMPS[0].GradInfo.iNum_PointAll = 7;  // only 2 points are held
    MemoryStream s;
    ASSERT_TRUE(m->SaveChromToStreamFull(s));
    auto loaded = std::make_unique<TChromModule>();
    ASSERT_TRUE(loaded->LoadChromFromBytes(s.bytes()));
    EXPECT_TRUE(loaded->LoadErrors.empty()) << loaded->LoadErrors.front();
    // 4500 is written as 3999, the last index of a 4000-peak table; channel 2 then gets no room
    // and is written as -1. 1500 identifications become 999 and 7 points the 2 held, so the reader
    // finds nothing to log.
    EXPECT_EQ(+loaded->Chrom.iChrom_NP[0], 3999);
    EXPECT_EQ(+loaded->Chrom.iChrom_NP[2], -1);
    EXPECT_EQ(+loaded->Chrom.iChrom_Ident, 999);
    EXPECT_EQ(+loaded->methCOMPS[0].GradInfo.iNum_PointAll, 2);
}

// A stream written by another version: every stored length differs from ours.
TEST(RoundTrip, StoredSizesDifferentFromOurs) {
    const auto src = fullChrom();
    INFORM_CHROM h = src->Chrom;
    h.iLong_DatChrom = 13000;  // 726 bytes more than we know
    h.iLong_Peak = 210;
    h.iLong_Ident = 45;  // ends before iNumIdent
    h.iLong_Group = 60;
    h.iLong_Static = 140;
    h.iLong_Journal = 64;  // ends before bType
    h.iNum_Journal = 2;
    TYPE_METHOD me = src->method;
    me.iLong_Method = 19200;
    me.iLong_Comp = 721;  // ends before bComp_Solution
    me.iLong_Comp_Grad = 2000;
    me.iLong_Comp_Point = 290;
    me.iLong_Group = 758;
    me.iLong_Group_Grad = 1043;
    me.iLong_Group_Point = 310;

    // The method is built first so that lSize_Method can be set to its exact byte count.
    StreamBuilder m;
    // Every record is written at the stored length the header declares, not at sizeof.
    m.record(me, 19200, 0xAB);
    for (int d = 0; d < 2; ++d) {
        const TChromComp& c = src->methCOMPS[d];
        m.record(c.CompInfo, 721).record(c.GradInfo, 2000, 0xCD);
        for (const auto& p : c.GradPointList) m.record(p, 290);
    }
    m.record(src->methGROUPS[0].GroupInfo, 758).record(src->methGROUPS[0].GradInfo, 1043);
    m.record(src->methGROUPS[0].GradPointList[0], 310, 0xEF);
    h.lSize_Method = static_cast<std::int32_t>(m.size());

    StreamBuilder b;
    b.record(h, 13000, 0xAA);
    // The signal is stored point by point, both channels for each point.
    for (int j = 0; j < 5; ++j) b.value(src->Signal[0][j]).value(src->Signal[1][j]);
    b.bytes(m.data.data(), m.size());
    // The calculation text follows the method, its length taken from the header.
    b.bytes(src->CalcInfo.data(), src->CalcInfo.size());
    for (int i = 0; i < 6; ++i) b.record(src->ChromPeak[i], 210, 0xBB);
    for (int i = 0; i < 2; ++i) b.record(src->ChromIdent[i], 45);
    b.record(src->ChromGroup[0], 60, 0xCC);
    for (int i = 0; i < 2; ++i) b.record(src->ChromCompStat[i], 140, 0xDD);
    for (int i = 0; i < 2; ++i) b.record(src->ChromJournal[i], 64);

    auto loaded = std::make_unique<TChromModule>();
    ASSERT_TRUE(loaded->LoadChromFromBytes(b.data));
    EXPECT_TRUE(loaded->LoadErrors.empty()) << loaded->LoadErrors.front();
    // Header: ours in full; the signal comes from offset 13000.
    EXPECT_EQ(std::memcmp(loaded->Chrom.szNameChrom, src->Chrom.szNameChrom, 81), 0);
    EXPECT_EQ(loaded->Signal[0], src->Signal[0]);
    EXPECT_EQ(loaded->Signal[1], src->Signal[1]);
    EXPECT_EQ(loaded->CalcInfo, src->CalcInfo);
    // Longer records: ours in full, the filler skipped.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(std::memcmp(&loaded->ChromPeak[i], &src->ChromPeak[i], 201), 0);
    EXPECT_EQ(+loaded->ChromGroup[0].dConcenUser, 1.75);
    EXPECT_EQ(+loaded->ChromCompStat[1].dStat[15], 31.5);
    // Shorter records: the fields they lack read as zero.
    EXPECT_EQ(+loaded->ChromIdent[1].dConcen, 11.5);
    EXPECT_EQ(+loaded->ChromIdent[1].iMainPeak, 1);
    // iNumIdent lies past the 45 stored bytes, so it reads as zero.
    EXPECT_EQ(+loaded->ChromIdent[1].iNumIdent, 0);
    EXPECT_EQ(+loaded->ChromIdent[1].dConcenUser, 0);
    EXPECT_EQ(+loaded->ChromJournal[0].lTime, 60);
    EXPECT_EQ(+loaded->ChromJournal[0].bType, 0);
    // Two journal records plus kJournalSlack spare slots.
    EXPECT_EQ(loaded->ChromJournal.size(), 2u + TChromModule::kJournalSlack);
    // Method: the shortened component loses bComp_Solution; points and groups stay aligned.
    EXPECT_EQ(tiberlan::records::ansiText(loaded->methCOMPS[0].CompInfo.szComp_Name), "Метан");
    EXPECT_EQ(+loaded->methCOMPS[0].CompInfo.bComp_Solution, 0);
    // Component 0's two points follow its 2000-byte gradient record; finding them in place shows
    // each step used the stored lengths.
    ASSERT_EQ(loaded->methCOMPS[0].GradPointList.size(), 2u);
    EXPECT_EQ(+loaded->methCOMPS[0].GradPointList[1].dGrad_Conc, 2.5);
    EXPECT_EQ(tiberlan::records::ansiText(loaded->methCOMPS[1].CompInfo.szComp_Name), "Бензол");
    EXPECT_EQ(tiberlan::records::ansiText(loaded->methGROUPS[0].GroupInfo.szGroup_Name),
              "Сумма C6+");
    EXPECT_EQ(loaded->methGROUPS[0].GradPointList.at(0).dGrad_Conc + 0, 9.75);
}

TEST(RoundTrip, PeaksBelongToDetectorsByChannel) {
    auto loaded = std::make_unique<TChromModule>();
    ASSERT_TRUE(loaded->LoadChromFromBytes(saveAll(*fullChrom())));
    ASSERT_EQ(loaded->DetectorsCount, 2);
    const TDetector& fid = loaded->Detectors[0];
    const TDetector& ecd = loaded->Detectors[1];
    EXPECT_EQ(fid.Name, "ПИД");
    // From iChrom_NP [3, -1, 1, -1]: channel 0 gives detector 0 four peaks at offset 0, and
    // channel 2 gives detector 1 two peaks at offset 4 with Main and Work 2.
    EXPECT_EQ(fid.PeakCount, 4);
    EXPECT_EQ(fid.Offset, 0);
    EXPECT_EQ(ecd.Name, "ЭЗД");
    EXPECT_EQ(ecd.Main, 2);
    EXPECT_EQ(ecd.Work, 2);
    EXPECT_EQ(ecd.PeakCount, 2);
    EXPECT_EQ(ecd.Offset, 4);
    EXPECT_EQ(ecd.MaxYTick, 700);
    // Detector 1's peak 1 is peak 5 overall.
    EXPECT_EQ(+loaded->ChromPeakOnDetector(1, 1).lNmax, 51);
    EXPECT_EQ(+loaded->ChromPeakOnDetector(1, 2).lNmax, 0);  // past the detector's peaks
    // A detector index past DetectorsCount also reads lNmax 0.
    EXPECT_EQ(+loaded->ChromPeakOnDetector(5, 0).lNmax, 0);
}

// A stream that carries fewer signal columns than working channels: the columns belong to the
// first working channels, everything after the signal is still found, and the chromatogram is
// written back as it came.
TEST(RoundTrip, FewerSignalColumnsThanWorkingChannels) {
    const auto original = fullChrom();
    auto one = fullChrom();
    one->Chrom.bNum_BasWrk = 1;
    one->Signal[1].clear();
    const auto bytes = saveAll(*one);
    // Dropping one column removes one int32 per point, 4 × lChrom_Long bytes.
    ASSERT_EQ(bytes.size(), saveAll(*original).size() - 4 * std::size_t(original->Chrom.lChrom_Long));

    auto loaded = std::make_unique<TChromModule>();
    loaded->AddCalcGraphLoad = true;
    ASSERT_TRUE(loaded->LoadChromFromBytes(bytes));
    EXPECT_EQ(+loaded->Chrom.bNum_BasWrk, 1);
    EXPECT_EQ(loaded->Signal[0], original->Signal[0]);
    EXPECT_EQ(loaded->LoadErrors.size(), 1u);
    // Method, peaks and detectors read from their own places.
    EXPECT_EQ(tiberlan::records::ansiText(loaded->methCOMPS[1].CompInfo.szComp_Name),
              tiberlan::records::ansiText(original->methCOMPS[1].CompInfo.szComp_Name));
    ASSERT_EQ(loaded->DetectorsCount, 2);
    EXPECT_EQ(loaded->Detectors[1].PeakCount, 2);
    EXPECT_EQ(+loaded->ChromPeakOnDetector(1, 1).lNmax, 51);
    // Written back, the stream keeps its single column and gives the same bytes.
    EXPECT_EQ(saveAll(*loaded), bytes);
}

TEST(RoundTrip, GraphSection) {
    const auto bytes = saveAll(*fullChrom());
    auto m = std::make_unique<TChromModule>();
    m->AddCalcGraphLoad = true;
    // Counts start afresh on every load.
    ASSERT_TRUE(m->LoadChromFromBytes(bytes));
    ASSERT_TRUE(m->LoadChromFromBytes(bytes));
    // Two loads of the same stream give 2 graphs, not 4.
    EXPECT_EQ(m->AddCalcGraphCount, 2);
    // The flag set and no section in the stream: one empty graph.
    ASSERT_TRUE(m->LoadChromFromBytes(saveAll(*fullChrom(), false)));
    EXPECT_EQ(m->AddCalcGraphCount, 1);
    EXPECT_EQ(+m->AddCalcGraphData[0].iNumPoints, 0);
    EXPECT_TRUE(m->AddCalcGraphDataArray[0].empty());
    // The flag off: the section is not read.
    m->AddCalcGraphLoad = false;
    ASSERT_TRUE(m->LoadChromFromBytes(bytes));
    EXPECT_EQ(m->AddCalcGraphCount, 0);
}

TEST(RoundTrip, MethodStreamAlone) {
    const auto src = fullChrom();
    MemoryStream s;
    ASSERT_TRUE(src->SaveMethodToStream(s));
    // The method stream alone is exactly as long as the header's lSize_Method.
    EXPECT_EQ(s.size(), +src->Chrom.lSize_Method);
    auto m = std::make_unique<TChromModule>();
    ASSERT_TRUE(m->LoadMethodFromBytes(s.bytes()));
    EXPECT_EQ(std::memcmp(&m->method, &src->method, sizeof(TYPE_METHOD)), 0);
    EXPECT_EQ(m->GradDataTimesMax, 2);
    EXPECT_EQ(m->methCOMPS[1].GradPointList.size(), 0u);
}

// Components past the table are read through, so the groups after them are found.
TEST(RoundTrip, MethodWithMoreComponentsThanTheTable) {
    const auto src = fullChrom();
    TYPE_METHOD me = src->method;
    // One component more than the 1000-slot table.
    me.iMax_Comp = 1001;
    me.iMax_Group = 1;
    StreamBuilder b;
    b.record(me, sizeof me);
    for (int d = 0; d < 1001; ++d) {
        TChromComp c;
        tiberlan::records::setFixedText(c.CompInfo.szComp_Name, "C" + std::to_string(d));
        // Only the last component, the one past the table, carries points, so its two 302-byte
        // point records must be stepped over before the groups.
        c.GradInfo.iNum_PointAll = d == 1000 ? 2 : 0;
        b.record(c.CompInfo, sizeof c.CompInfo).record(c.GradInfo, sizeof c.GradInfo);
        if (d == 1000) b.record(TYPE_COMP_POINT{}, 302).record(TYPE_COMP_POINT{}, 302);
    }
    b.record(src->methGROUPS[0].GroupInfo, 758).record(src->methGROUPS[0].GradInfo, 1043);
    b.record(src->methGROUPS[0].GradPointList[0], 302);
    auto m = std::make_unique<TChromModule>();
    ASSERT_TRUE(m->LoadMethodFromBytes(b.data));
    // The count is cut to 1000, and the last kept component is C999.
    EXPECT_EQ(+m->method.iMax_Comp, 1000);
    EXPECT_EQ(tiberlan::records::ansiText(m->methCOMPS[999].CompInfo.szComp_Name), "C999");
    EXPECT_EQ(+m->method.iMax_Group, 1);
    EXPECT_EQ(tiberlan::records::ansiText(m->methGROUPS[0].GroupInfo.szGroup_Name), "Сумма C6+");
    EXPECT_EQ(m->methGROUPS[0].GradPointList.at(0).dGrad_Conc + 0, 9.75);
    EXPECT_FALSE(m->LoadErrors.empty());
}

// Holds the kind and text of each message box raised.
struct Recorded {
    std::vector<std::pair<TChromModule::MessageKind, std::string>> boxes;
};

TEST(Version, OtherVersionsAreNotRead) {
    const auto good = saveAll(*fullChrom());
    // Three streams with a wrong first byte: 13, 0, and a 20-byte prefix marked 12.
    for (const std::vector<std::uint8_t>& stream : {[&] {
                                                        auto b = good;
                                                        b[0] = 13;
                                                        return b;
                                                    }(),
                                                    [&] {
                                                        auto b = good;
                                                        b[0] = 0;
                                                        return b;
                                                    }(),
                                                    [&] {
                                                        std::vector<std::uint8_t> b(
                                                            good.begin(), good.begin() + 20);
                                                        b[0] = 12;
                                                        return b;
                                                    }()}) {
        auto m = fullChrom();
        Recorded rec;
        m->AllowErrorMessages = true;
        m->OnMessage = [&](auto kind, const std::string& t) { rec.boxes.emplace_back(kind, t); };
        m->LoadChromFileName = "a.chr";
        const INFORM_CHROM before = m->Chrom;
        // The load fails, OldChrom is set and Chrom stays as it was; with the last argument false
        // no box is raised, with true below exactly one warning.
        EXPECT_FALSE(m->LoadChromFromBytes(stream, true, true, false));
        EXPECT_TRUE(m->OldChrom);
        EXPECT_EQ(std::memcmp(&before, &m->Chrom, sizeof before), 0);
        EXPECT_TRUE(rec.boxes.empty());
        EXPECT_FALSE(m->LoadChromFromBytes(stream, true, true, true));
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].first, TChromModule::MessageKind::Warning);
        // The box text starts with the file name and CRLF.
        EXPECT_EQ(rec.boxes[0].second,
                  "a.chr\r\nВерсия формата хроматограммы не совпадает, необходима переобработка");
    }
}

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named by process and test, so concurrent runs and different tests never share a folder;
        // any leftover from an earlier run is removed first.
        dir = std::filesystem::temp_directory_path() /
              ("loader-files-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Permissions are restored first: FailedSaveKeepsOldFile leaves the folder without write
        // permission, which would stop remove_all.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::filesystem::path dir;
};

TEST_F(Files, SaveAndLoadChromatogramFile) {
    auto m = fullChrom();
    const std::string path = (dir / "run 1.chr").string();
    // A successful save sets LoadChromFileName to the bare name and LoadChromFilePath to the
    // folder with a trailing slash.
    ASSERT_TRUE(m->SaveChromFile(path, true));
    EXPECT_EQ(m->LoadChromFileName, "run 1.chr");
    EXPECT_EQ(m->LoadChromFilePath, dir.string() + "/");
    auto loaded = std::make_unique<TChromModule>();
    ASSERT_TRUE(loaded->LoadChromFile(path, true, true, true));
    EXPECT_EQ(loaded->LoadChromFileName, "run 1.chr");
    EXPECT_EQ(loaded->Signal[1], m->Signal[1]);
    // Nothing but the file was written: no temporary left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(Files, MissingFileGivesFalseWithoutBox) {
    auto m = std::make_unique<TChromModule>();
    int boxes = 0;
    m->OnMessage = [&](auto, const std::string&) { ++boxes; };
    // Both loaders return false for a missing file and raise no box.
    EXPECT_FALSE(m->LoadChromFile((dir / "none.chr").string(), true, true, true));
    EXPECT_FALSE(m->LoadMethodFile((dir / "none.met").string()));
    EXPECT_EQ(boxes, 0);
}

TEST_F(Files, ReadOnlyMethodFileIsRead) {
    const auto src = fullChrom();
    MemoryStream s;
    ASSERT_TRUE(src->SaveMethodToStream(s));
    const auto path = dir / "m.met";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(s.bytes().data()), s.size());
    // Owner read only: the loader must open the file without asking for write access.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    auto m = std::make_unique<TChromModule>();
    ASSERT_TRUE(m->LoadMethodFile(path.string()));
    EXPECT_EQ(+m->method.iMax_Comp, 2);
}

// A failed save leaves the old file as it was and reports false.
TEST_F(Files, FailedSaveKeepsOldFile) {
    // Root ignores these permissions, so the test cannot fail the save there.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const auto path = dir / "old.chr";
    std::ofstream(path) << "old contents";
    // Read and execute only: no new file, a temporary included, can be created in the folder, so
    // the save cannot complete.
    std::filesystem::permissions(
        dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    auto m = fullChrom();
    m->AllowErrorMessages = true;
    std::string box;
    m->OnMessage = [&](auto, const std::string& t) { box = t; };
    EXPECT_FALSE(m->SaveChromFile(path.string(), true));
    EXPECT_EQ(box, "Невозможно сохранить файл " + path.string());
    EXPECT_EQ(read(path), "old contents");
    // The file name is set only by a successful save.
    EXPECT_TRUE(m->LoadChromFileName.empty());
}

// The rename cannot replace a folder: the save fails, the folder stays, no temporary is left.
TEST_F(Files, SaveOverAFolderFails) {
    const auto target = dir / "busy.chr";
    // The target is a folder with content, which a rename cannot replace.
    std::filesystem::create_directories(target / "inside");
    auto m = fullChrom();
    EXPECT_FALSE(m->SaveChromFile(target.string(), true));
    EXPECT_FALSE(m->ExportSignalToTextAmpersand(target.string()));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    // Only the target folder remains in dir.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(Files, ReadOnlyTargetIsNotReplaced) {
    const auto path = dir / "keep.chrom";
    std::ofstream(path) << "keep";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // Checked through access(), which reports write access where the permission does not bind.
    if (::access(path.c_str(), W_OK) == 0) GTEST_SKIP() << "permissions do not bind root";
    auto m = fullChrom();
    // The export fails and the read-only file keeps its contents.
    EXPECT_FALSE(m->ExportSignalToText(path.string()));
    EXPECT_EQ(read(path), "keep");
}

}  // namespace
