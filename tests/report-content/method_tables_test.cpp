// Method parameter tables: programs, detector rows, events, Deans valve, density/fugacity.
#include <gtest/gtest.h>

#include "engine/Model.h"
#include "engine/Report.h"
#include "fixture.h"
#include "reports/content/chrom_content.h"

using namespace tiberlan::reports;
namespace engine = tiberlan::engine;

namespace {

// Writes one program step as three doubles (temperature, time, rate) into a 24-byte record, so
// step 3 lands at bytes 72 to 95; memcpy stores into the raw byte array without needing any
// alignment.
void setStep(std::uint8_t* steps, int index, double t, double time, double rate) {
    std::memcpy(steps + 24 * index, &t, 8);
    std::memcpy(steps + 24 * index + 8, &time, 8);
    std::memcpy(steps + 24 * index + 16, &rate, 8);
}

// Reads a report variable as text and turns it into std::string, so a failed EXPECT_EQ prints both
// values readably.
std::string var(engine::Report& r, const char* name) {
    return r.variable(QString::fromUtf8(name)).toText().toStdString();
}

}  // namespace

TEST(ContentMethodTables, ColumnPrograms) {
    TYPE_METHOD m{};
    // Four fixed rows plus steps 0 and 1 give the six rows asserted below; step 2 stays all zero,
    // which ends the program, so the step at index 3 never shows.
    for (int r = 0; r < 4; ++r) m.dContr_TempC[r] = 50 + r;
    setStep(m.stTCol6_20, 0, 100, 1, 2);
    setStep(m.stTCol6_20, 1, 110, 1, 2);
    setStep(m.stTCol6_20, 3, 130, 1, 2);  // after the all-zero step: not printed
    std::vector<ProgramRow> p = ColumnProgram1(m);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[5].temp, 110);
    // Every step set: 34 rows, the first element of the later step arrays unused.
    for (int i = 0; i < 16; ++i) setStep(m.stTCol6_20, i, 1, 1, 1);
    for (int i = 1; i < 11; ++i) setStep(m.stTCol20_30, i, 2, 2, 2);
    for (int i = 1; i < 5; ++i) setStep(m.stTCol30_34, i, 3, 3, 3);
    // The row count is 4 + 16 + 10 + 4 = 34: row 20 is the first row taken from the second step
    // array and row 33 the last of the third.
    p = ColumnProgram1(m);
    ASSERT_EQ(p.size(), 34u);
    EXPECT_EQ(p[20].temp, 2);
    EXPECT_EQ(p[33].temp, 3);
    // Device 11: always six rows, the last the final temperature.
    TYPE_METHOD v{};
    // Only the device type and the final temperature are set; every other program field stays
    // zero, yet the row count does not shrink.
    v.bType_Device = 11;
    v.dContrVesk_TempC5 = 250;
    p = ColumnProgram1(v);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[5].temp, 250);
    EXPECT_EQ(p[5].time, 0);
    TYPE_METHOD two{};
    // A second column program with no set temperatures gives no rows at all; five set temperatures
    // give exactly five.
    EXPECT_EQ(ColumnProgram2(two).size(), 0u);
    for (int r = 0; r < 5; ++r) two.dContr_Temp2C[r] = 10;
    EXPECT_EQ(ColumnProgram2(two).size(), 5u);
}

// Every step prints whole, the last one of each program included: its hold time and rate are
// part of the program.
TEST(ContentMethodTables, FinalStepOfEachProgramKeepsTimeAndRate) {
    auto ch = fixture::chromatogram();
    TYPE_METHOD& m = ch->method;
    for (int r = 0; r < 3; ++r) m.dContr_TempC[r] = 50 + r;  // column 1: three steps
    for (int r = 0; r < 5; ++r) m.dContr_Temp2C[r] = 60 + r;  // column 2: five steps
    INFORM_PRINT pi = fixture::printInfo();
    engine::Report report;
    ChromJob job;
    ChromReportContent content(*ch, pi, report, job);
    content.RegisterDatasets();
    // Datasets are found by their full registered names, Cyrillic title included; a name that does
    // not match gives null and the ASSERT stops the test before any dereference.
    auto* t1 = report.dataset(QStringLiteral("Таблица программирования температуры 1_TempProgrDataSet1"));
    auto* t2 = report.dataset(QStringLiteral("Таблица программирования температуры 2_TempProgrDataSet2"));
    ASSERT_TRUE(t1 && t2);
    // Each range ends at its own step count, 3 and 5, so the last row of each dataset is that
    // program's final step.
    EXPECT_EQ(t1->rangeEndCount(), 3);
    EXPECT_EQ(t2->rangeEndCount(), 5);
    engine::Memo time;
    time.name = QStringLiteral("PrgrColumnTimeMemo");
    // Rewinds the dataset and steps it to the given row through its handlers, then asks whether
    // the time memo prints there; the handlers also refresh the report variables that the checks
    // after each call read.
    auto printedAt = [&](engine::UserDataset* ds, int row) {
        ds->first();
        for (int r = 0; r < row; ++r) ds->next();
        content.BeforePrint(time);
        return time.printable;
    };
    EXPECT_TRUE(printedAt(t1, 1));
    EXPECT_TRUE(printedAt(t1, 2));
    EXPECT_TRUE(printedAt(t2, 2));
    // Row 2 of column 2 carries 60 + 2 = 62, and row 4, its final step, carries 64.
    EXPECT_EQ(var(report, "PrgrColumnTemp"), "62");
    EXPECT_TRUE(printedAt(t2, 4));
    EXPECT_EQ(var(report, "PrgrColumnTemp"), "64");
}

TEST(ContentMethodTables, DetectorRowsEventsValveAndHostileCounts) {
    auto ch = fixture::chromatogram();
    TYPE_METHOD& m = ch->method;
    // Event arrays hold ten entries per detector, indexed detector * 10 + event; the counts set
    // here ask for more entries than are stored.
    m.iProc_NumEvent[1] = 2;
    m.iProc_NumInvert[1] = 500;  // beyond the 10 stored
    m.bProc_TypeEvent[10 * 1 + 1] = 10;
    m.bProc_TypeEvent[10 * 0 + 1] = 77;  // no name
    m.dProc_TimeEvent[10 * 1 + 1] = 2.5;
    m.dProc_ThresH[1] = 0.25;
    m.bPeak_Minus[1] = 1;
    m.bFlag_FiltrMed[1] = 1;
    m.bNumPos_DenseSwitch = 200;  // beyond the 32 stored
    m.bPos_DenseSwitch = 0;
    m.dTime_DenseSwitch[0] = 1.234;
    // Method detector 1 is marked as not working, which the band checks further down rely on.
    ch->Detectors[1].Works = false;
    INFORM_PRINT pi = fixture::printInfo();
    engine::Report report;
    ChromJob job;
    // Language 2 selects the English texts checked below, such as "Yes" and "Rider".
    job.lang = 2;
    ChromReportContent content(*ch, pi, report, job);
    content.RegisterDatasets();
    MethodParamTables& t = content.MethodTables();
    MethodParamTables::DetectorSwitches seen;
    // The callback keeps the last switches handed over for a detector row, so seen shows what row
    // 1 delivered once the dataset moves there.
    t.OnDetectorRow = [&](const MethodParamTables::DetectorSwitches& s) { seen = s; };

    auto* dets = report.dataset(QStringLiteral("Детектора метода_MethDetectorDataset"));
    ASSERT_NE(dets, nullptr);
    EXPECT_EQ(dets->rangeEndCount(), 2);
    dets->first();
    dets->next();  // TCD: method detector 1
    EXPECT_EQ(t.CurrentMethodDetector(), 1);
    EXPECT_EQ(var(report, "DetectorName"), "TCD");
    EXPECT_EQ(var(report, "dProc_ThresH"), "0.25");
    EXPECT_EQ(var(report, "bPeak_Minus"), "Yes");
    EXPECT_TRUE(seen.median);
    auto* events = report.dataset(QStringLiteral("События интегрирования_IntegerEventDataset"));
    auto* inverts = report.dataset(QStringLiteral("События инверсии_InverseEventDataSet"));
    EXPECT_EQ(events->rangeEndCount(), 2);
    // The inverse-event range stops at the ten stored entries although 500 were asked for.
    EXPECT_EQ(inverts->rangeEndCount(), 10);
    EXPECT_EQ(var(report, "bProc_TypeEvent"), "");
    events->next();
    EXPECT_EQ(var(report, "IntEventNumber"), "2");
    EXPECT_EQ(var(report, "bProc_TypeEvent"), "Rider");
    EXPECT_EQ(var(report, "dProc_TimeEvent"), "2.5");
    // Walks every inverse-event row, so each stored entry is read once and no row beyond the ten
    // is visited.
    for (inverts->first(); !inverts->eof(); inverts->next()) {
    }

    // Not working: its processing bands and event table do not print.
    engine::Band band;
    band.name = QStringLiteral("IntegrationDetailData");
    content.BeforePrint(band);
    EXPECT_FALSE(band.visible);
    // Back on row 0 the same band prints again, so its visibility follows the current detector row
    // rather than a flag set once.
    dets->first();
    content.BeforePrint(band);
    EXPECT_TRUE(band.visible);
    engine::Band eventsBand;
    eventsBand.name = QStringLiteral("IntegrEventsTableHeader");
    content.BeforePrint(eventsBand);
    EXPECT_FALSE(eventsBand.visible);  // FID has no events

    auto* valve = report.dataset(QStringLiteral("Клапан Динса-Переключения"));
    EXPECT_EQ(valve->rangeEndCount(), 32);
    // The source state reads bPos_DenseSwitch 0 as State1; the first switching row prints its time
    // with two decimals and the state it switches to.
    EXPECT_EQ(var(report, "SourceDenseClapanState"), "State1");
    valve->first();
    EXPECT_EQ(var(report, "DenseClapanTime"), "1.23");
    EXPECT_EQ(var(report, "DenseClapanState"), "State2");
    for (; !valve->eof(); valve->next()) {
    }

    // Density and fugacity rows read only their own row.
    ch->methCOMPS[0].CompInfo.dDensity_Gaz[20] = 0.75;
    // Row 7 of the fugacity table reads its Fugitiv-40 column from offset 24 + 7, and row 20 of
    // the density table reads index 20.
    ch->methCOMPS[0].CompInfo.dFug_Gaz[24 + 7] = 9;
    auto* density = report.dataset(
        QStringLiteral("Метод-плотность для сжиженного газа_MethodCompGroupPlotnist"));
    auto* fug = report.dataset(
        QStringLiteral("Метод-фугитивность для сжиженного газа_MethodCompGroupFugitiv"));
    density->first();
    for (int i = 0; i < 20; ++i) density->next();
    EXPECT_EQ(var(report, "Plotnost1"), "0.75");
    fug->first();
    for (int i = 0; i < 7; ++i) fug->next();
    EXPECT_EQ(var(report, "Fugitiv1"), "3");
    EXPECT_EQ(var(report, "Fugitiv-40"), "9");
    // Stepping past the last row, and then rewinding with an out-of-range current component, must
    // read no entry outside the tables.
    density->next();  // past the end: nothing read
    fug->next();
    t.CurrentComp = 5000;
    density->first();
}
