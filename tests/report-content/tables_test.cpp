// Cells of the table datasets, and hostile counts and indexes.
#include <gtest/gtest.h>

#include "engine/Report.h"
#include "fixture.h"
#include "reports/content/chrom_content.h"

using namespace tiberlan::reports;
namespace engine = tiberlan::engine;

namespace {

// Holds everything one report needs; content is only built in start, so a test may change the
// chromatogram and the print info first.
struct Tables {
    std::unique_ptr<TChromModule> ch = fixture::chromatogram();
    INFORM_PRINT pi = fixture::printInfo();
    engine::Report report;
    std::unique_ptr<ChromReportContent> content;

    // An exportType of -1 means a page print; any value from 0 turns export mode on with that
    // type. Widths and lists are prepared before the datasets are registered, the same order the
    // event test uses.
    void start(char sep = '.', int exportType = -1) {
        ChromJob job;
        job.lang = 2;
        job.exportMode = exportType >= 0;
        job.exportType = std::max(exportType, 0);
        job.fmt.decimalSep = sep;
        content = std::make_unique<ChromReportContent>(*ch, pi, report, job);
        content->ComputeTableWidths();
        content->CollectLists();
        content->RegisterDatasets();
    }
    // Looks a dataset up by name and records a failure naming it when none is registered.
    engine::UserDataset& ds(const char* name) {
        engine::UserDataset* d = report.dataset(QString::fromUtf8(name));
        EXPECT_NE(d, nullptr) << name;
        return *d;
    }
    // Moves a dataset to row `r` (0-based) through its handlers.
    void moveTo(const char* name, int r) {
        engine::UserDataset& d = ds(name);
        d.first();
        for (int i = 0; i < r; ++i) d.next();
    }
    std::string var(const char* name) {
        return report.variable(QString::fromUtf8(name)).toText().toStdString();
    }
    // Cell (row, column 1-based) of a table.
    std::string cell(const char* rows, const char* cols, int r, int c, const char* value) {
        // The row dataset is placed first because the column dataset's handler fills the value
        // variable from whatever row is current; column c is row c - 1 of the column dataset.
        moveTo(rows, r);
        moveTo(cols, c - 1);
        return var(value);
    }
};

}  // namespace

TEST(ContentTables, PeaksPerDetector) {
    Tables t;
    // Detector 1 is hidden, which the end of the test checks as an empty peak block.
    t.ch->Detectors[1].Visible = false;
    t.start();
    t.moveTo(ds::PeakDetectorDataset, 0);
    // Detector row 0 holds three peaks.
    EXPECT_EQ(t.ds(ds::PeakDataSet).rangeEndCount(), 3);
    struct Case {
        int row, col;
        const char* value;
    };
    // Column 11 holds the peak type code, in the form PeakTypeCode gives for bits 3, and column 12
    // the list of groups the peak belongs to.
    const Case cases[] = {{0, 1, "1"},     {1, 2, "1.50"},  {0, 4, "FID"},     {2, 5, "Propane"},
                          {0, 6, "10.00"}, {0, 10, "1.50"}, {0, 11, "B-B   "}, {0, 12, "1, 2"}};
    for (const Case& c : cases)
        EXPECT_EQ(t.cell(ds::PeakDataSet, ds::ChromPeakColumns, c.row, c.col, "ChromPeakValue"),
                  c.value)
            << c.row << "," << c.col;
    // A peak of two groups: "1, 2" on a page (never "1,2", a number under a decimal comma),
    // "1,2" in the data exports, as their readers take it.
    for (const auto& [exportType, list] : {std::pair{6, "1, 2"}, std::pair{7, "1,2"},
                                           std::pair{9, "1,2"}, std::pair{13, "1,2"}}) {
        // Each export builds its own Tables with a decimal comma, so only the export type differs
        // from case to case.
        Tables e;
        e.start(',', exportType);
        e.moveTo(ds::PeakDetectorDataset, 0);
        EXPECT_EQ(e.cell(ds::PeakDataSet, ds::ChromPeakColumns, 0, 12, "ChromPeakValue"), list)
            << exportType;
    }
    // Column datasets count from 0, so row 5 is column 6, whose sum over the three peaks is 60.00;
    // the header text is compared exactly as the code spells it.
    t.moveTo(ds::ChromPeakColumns, 5);
    EXPECT_EQ(t.var("ChromPeakSumma"), "60.00");
    EXPECT_EQ(t.var("ChromPeakHeader"), "Heigth,mv");
    t.moveTo(ds::ChromPeakColumns, 6);
    EXPECT_EQ(t.var("ChromPeakSumma"), "600.00");
    t.moveTo(ds::ChromPeakColumns, 8);
    EXPECT_EQ(t.var("ChromPeakSumma"), "98.00");
    // A detector that is not visible: a block without peak rows.
    t.moveTo(ds::PeakDetectorDataset, 1);
    EXPECT_EQ(t.ds(ds::PeakDataSet).rangeEndCount(), 0);
}

TEST(ContentTables, IdentificationGroupsJournalStatistics) {
    Tables t;
    // A decimal comma runs through every number cell, as in 3,00 and 87,50.
    t.start(',');
    EXPECT_EQ(t.ds(ds::IdentDataset).rangeEndCount(), 2);
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 1, 2, "IdentValue"), "Ethane");
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 1, 3, "IdentValue"), "TCD");
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 1, 4, "IdentValue"), "3,00");
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 1, 6, "IdentValue"), "87,50");
    EXPECT_EQ(t.var("IdentHeader"), "%vol");

    // One group row: its name in column 2 and its window bounds in columns 4 and 5.
    EXPECT_EQ(t.ds(ds::GroupDataset).rangeEndCount(), 1);
    EXPECT_EQ(t.cell(ds::GroupDataset, ds::ChromGroupColumn, 0, 2, "GroupValue"), "Heavy");
    EXPECT_EQ(t.cell(ds::GroupDataset, ds::ChromGroupColumn, 0, 4, "GroupValue"), "2,50");
    EXPECT_EQ(t.cell(ds::GroupDataset, ds::ChromGroupColumn, 0, 5, "GroupValue"), "4,25");

    EXPECT_EQ(t.var("JournTitle"), "Event journal");
    EXPECT_EQ(t.cell(ds::JournalDataset, ds::JournalColumn, 0, 2, "JournValue"), "1,5");
    EXPECT_EQ(t.cell(ds::JournalDataset, ds::JournalColumn, 0, 4, "JournValue"), "Enab.");
    // The second journal entry has an empty column 4.
    EXPECT_EQ(t.cell(ds::JournalDataset, ds::JournalColumn, 1, 4, "JournValue"), "");

    // Statistics: average, deviation, errors of concentration 1, then of 2.
    EXPECT_EQ(t.cell(ds::IdentStatDataSet, ds::CompStatColumn, 0, 2, "StatValue"), "Methane");
    // The statistics cells checked here print with one decimal under the decimal comma.
    EXPECT_EQ(t.cell(ds::IdentStatDataSet, ds::CompStatColumn, 0, 4, "StatValue"), "4,0");
    EXPECT_EQ(t.cell(ds::IdentStatDataSet, ds::CompStatColumn, 0, 7, "StatValue"), "1,0");
    EXPECT_EQ(t.cell(ds::IdentStatDataSet, ds::CompStatColumn, 0, 14, "StatValue"), "14,0");
}

TEST(ContentTables, ComponentsWithoutResult) {
    Tables t;
    // bOutNoIdent adds the component without a result as a third row; its method data print, while
    // columns 6 to 11, which need a result, print "-".
    t.pi.bOutNoIdent = 1;
    t.start();
    EXPECT_EQ(t.ds(ds::IdentDataset).rangeEndCount(), 3);
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 2, 2, "IdentValue"), "Propane");
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 2, 3, "IdentValue"), "TCD");
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 2, 4, "IdentValue"), "3.00");
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 2, 5, "IdentValue"), "0.10");
    for (int c = 6; c <= 11; ++c)
        EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 2, c, "IdentValue"), "-") << c;
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 0, 6, "IdentValue"), "12.50");
}

TEST(ContentTables, HostileCountsAndIndexes) {
    Tables t;
    TChromModule& ch = *t.ch;
    // Counts far past the stored arrays: identification rows stop at 1000, group rows at 600,
    // journal rows at the 2 stored, detector rows at 10 and the averaged list at 17, as checked
    // below.
    ch.Chrom.iChrom_Ident = 5000;
    ch.Chrom.iChrom_Group = 100000;
    ch.Chrom.iNum_Journal = 99;  // two entries stored
    ch.Chrom.bNum_Middle = 255;  // 17 names stored
    ch.Chrom.bFlag_MiddleChrom = 1;
    for (int d = 0; d < 10; ++d) ch.Chrom.iChrom_NP[d] = 100000;
    ch.DetectorsCount = 50;
    // Detector 0 starts 10 peaks before the end of the peak array and claims 100; detector 1 has a
    // negative offset and a negative count.
    ch.Detectors[0].Offset = 3990;
    ch.Detectors[0].PeakCount = 100;
    ch.Detectors[1].Offset = -7;
    ch.Detectors[1].PeakCount = -4;
    ch.method.bMet_ModDet[0] = 200;
    ch.method.iMax_Comp = 3;
    // Indexes stored in the rows point outside their tables: a negative main peak, a component
    // number equal to the count, a negative one, a huge component on a peak, and group numbers -1
    // and 2.
    ch.ChromIdent[0].iMainPeak = -3;
    ch.ChromIdent[1].iNumIdent = 3;  // = the component count: one past the last
    ch.ChromIdent[2].iNumIdent = -5;
    ch.ChromPeak[3990].iComp = 2000000;
    ch.ChromGroup[0].iNumGroup = -1;
    ch.ChromGroup[1].iNumGroup = 2;  // = the group count
    t.pi.bNum_TabPeak[1] = 200;
    t.start();
    EXPECT_EQ(t.ds(ds::IdentDataset).rangeEndCount(), 1000);
    EXPECT_EQ(t.ds(ds::GroupDataset).rangeEndCount(), 600);
    EXPECT_EQ(t.ds(ds::JournalDataset).rangeEndCount(), 2);
    EXPECT_EQ(t.ds(ds::PeakDetectorDataset).rangeEndCount(), 10);
    EXPECT_EQ(t.ds(ds::AverageChromatogramsDataSet).rangeEndCount(), 17);

    t.moveTo(ds::PeakDetectorDataset, 0);
    // Only the 10 peaks from 3990 count; cells of the first one are empty because its component
    // index 2000000 is out of range.
    EXPECT_EQ(t.ds(ds::PeakDataSet).rangeEndCount(), 10);  // 3990..3999 exist
    EXPECT_EQ(t.cell(ds::PeakDataSet, ds::ChromPeakColumns, 0, 5, "ChromPeakValue"), "");
    EXPECT_EQ(t.cell(ds::PeakDataSet, ds::ChromPeakColumns, 0, 2, "ChromPeakValue"), "");
    t.moveTo(ds::ChromPeakColumns, 5);
    EXPECT_EQ(t.var("ChromPeakSumma"), "");  // module 200 does not exist
    t.moveTo(ds::PeakDetectorDataset, 1);
    EXPECT_EQ(t.ds(ds::PeakDataSet).rangeEndCount(), 0);

    // An out-of-range index in a row gives an empty cell instead of a value from outside the
    // table.
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 0, 1, "IdentValue"), "");
    EXPECT_EQ(t.cell(ds::IdentDataset, ds::ChromIdentColumn, 1, 2, "IdentValue"), "");
    EXPECT_EQ(t.cell(ds::GroupDataset, ds::ChromGroupColumn, 0, 2, "GroupValue"), "");
    EXPECT_EQ(t.cell(ds::GroupDataset, ds::ChromGroupColumn, 1, 4, "GroupValue"), "");

    // Every cell of every table, every row the datasets offer: nothing read past a table.
    const std::pair<const char*, const char*> tables[] = {
        {ds::IdentDataset, ds::ChromIdentColumn},
        {ds::GroupDataset, ds::ChromGroupColumn},
        {ds::JournalDataset, ds::JournalColumn},
        {ds::IdentStatDataSet, ds::CompStatColumn}};
    for (const auto& [rows, cols] : tables) {
        engine::UserDataset& r = t.ds(rows);
        engine::UserDataset& c = t.ds(cols);
        // Walks every cell of every row, so each handler runs at every position the ranges allow.
        for (r.first(); !r.eof(); r.next())
            for (c.first(); !c.eof(); c.next()) {
            }
    }
    engine::UserDataset& dets = t.ds(ds::PeakDetectorDataset);
    // The peak block is re-ranged for each detector row, so the nested walk visits every
    // detector's peaks with the bad offsets set above.
    for (dets.first(); !dets.eof(); dets.next()) {
        engine::UserDataset& r = t.ds(ds::PeakDataSet);
        engine::UserDataset& c = t.ds(ds::ChromPeakColumns);
        for (r.first(); !r.eof(); r.next())
            for (c.first(); !c.eof(); c.next()) {
            }
    }
    engine::UserDataset& avg = t.ds(ds::AverageChromatogramsDataSet);
    for (avg.first(); !avg.eof(); avg.next()) {
    }
}

// A method print fills no result tables: the ranges are empty, and moving the identification
// columns leaves the header variable unset.
TEST(ContentTables, MethodJobLeavesTablesEmpty) {
    auto ch = fixture::chromatogram();
    INFORM_PRINT pi = fixture::printInfo();
    engine::Report report;
    ChromJob job;
    job.methodPrint = true;
    ChromReportContent content(*ch, pi, report, job);
    content.RegisterDatasets();
    EXPECT_EQ(report.dataset(QString::fromUtf8(ds::IdentDataset))->rangeEndCount(), 0);
    EXPECT_EQ(report.dataset(QString::fromUtf8(ds::PeakDetectorDataset))->rangeEndCount(), 0);
    report.dataset(QString::fromUtf8(ds::ChromIdentColumn))->first();
    EXPECT_TRUE(report.variable(QStringLiteral("IdentHeader")).isEmpty());
}
