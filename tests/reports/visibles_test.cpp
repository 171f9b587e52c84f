// Section switches: the user-name contract, the rules of the chromatogram and method jobs, the
// detector test and the temperature programs.
#include "reports/visibles.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cstring>
#include <functional>
#include <string>

#include "golden_switches.h"
#include "records/text.h"
#include "reports/switches.h"

using namespace tiberlan::reports;

namespace {

// The three switch modules plus the ReportSwitches view over them. sw holds pointers to this
// object's own members, so a Modules must stay where it was built and not be copied.
struct Modules {
    TReportVisibles report;
    TMethodReportVisibles method;
    TMethodReportVisibles2 method2;
    ReportSwitches sw{{&report, &method, &method2}};
};

// Zeroed records that `in` points to. It starts as a chromatogram job, and methodJob switches it
// over.
struct Fixture {
    INFORM_CHROM c{};
    TYPE_METHOD m{};
    INFORM_PRINT pi{};
    VisiblesInput in;
    Fixture() {
        in.chrom = &c;
        in.method = &m;
        in.printInfo = &pi;
        in.chromJob = true;
    }
    void methodJob() {
        in.chromJob = false;
        in.methodJob = true;
    }
};

}  // namespace

TEST(SwitchNames, ModulesHoldTheirCountsAndEveryNameOnce) {
    Modules s;
    // The counts pin each module's size. Together they make the 202 checked below.
    EXPECT_EQ(s.report.size(), 128);
    EXPECT_EQ(s.method.size(), 66);
    EXPECT_EQ(s.method2.size(), 8);
    QSet<QString> names, users;
    for (SwitchModule* m : s.sw.modules)
        for (const SwitchDef& d : m->defs()) {
            names << QString::fromUtf8(d.name);
            users << QString::fromUtf8(d.userName);
        }
    // 128 + 66 + 8 = 202. Both sets reach 202 only if no name and no user name appears twice
    // across the three modules.
    EXPECT_EQ(names.size(), 202);
    EXPECT_EQ(users.size(), 202);
}

TEST(SwitchNames, UserNamesAreTheContractByteForByte) {
    Modules s;
    for (const GoldenSwitch& g : kGoldenSwitches) {
        const SwitchDef* d = s.sw.find(g.name);
        ASSERT_NE(d, nullptr) << g.name;
        // Byte-for-byte comparison with the golden table, so any change of spelling, spacing or
        // encoding in a user name fails here.
        EXPECT_STREQ(d->userName, g.userName) << g.name;
    }
    // Switches whose suffix misleads: the full user name is what counts.
    EXPECT_STREQ(s.sw.find("AddCalcCoefPrint")->userName,
                 "Печать коэффициентов дополнительного расчета_AddCalcTextPrint");
    // Method switches without a given user name use their own name.
    EXPECT_STREQ(s.sw.find("MethodCompPasport")->userName, "MethodCompPasport");
    EXPECT_STREQ(s.sw.find("MethodGroupTimeWindow")->userName,
                 "Метод-Группы-Интервал времени удерж");
}

TEST(SwitchNames, EverySwitchStartsWithOneRow) {
    Modules s;
    // Every switch starts at one row before any rule runs. A rule case that expects 1 may
    // therefore just mean the rule left the switch alone.
    for (SwitchModule* m : s.sw.modules)
        for (int i = 0; i < m->size(); ++i) EXPECT_EQ(m->rowsAt(i), 1);
}

// One case of the rule table: a fixture change and the rows expected afterwards.
struct RuleCase {
    // Shown in failure messages to tell cases apart.
    const char* what;
    // Changes the fresh fixture before the rules run.
    std::function<void(Fixture&)> setup;
    // Switch names and the row counts they must have afterwards.
    std::vector<std::pair<const char*, int>> expect;
};

class SwitchRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SwitchRules, GiveTheExpectedRows) {
    // A new Fixture and Modules for each case, so every switch starts from one row.
    const RuleCase& rc = GetParam();
    Fixture f;
    Modules s;
    rc.setup(f);
    // Runs all rules once. applied must be true, because only design mode skips them.
    const VisiblesResult r = CommonReportVisibles(f.in, s.sw);
    ASSERT_TRUE(r.applied);
    for (const auto& [name, rows] : rc.expect)
        EXPECT_EQ(s.sw.rows(name), rows) << rc.what << ": " << name;
}

// Turns on every method print flag, the journal in the print info and a visible detector. This is
// the full-print base that several cases build on.
void allMethodFlags(Fixture& f) {
    TYPE_METHOD& m = f.m;
    m.bPrint_Title = m.bPrint_Comment = m.bPrint_ChromDev = m.bPrint_Man = 1;
    m.bPrint_Proba = m.bPrint_Column = m.bPrint_Temp = m.bPrint_Gaz = m.bPrint_Contr = 1;
    m.bPrint_Proc = m.bPrint_Chrom = m.bPrint_Peak = m.bPrint_Ident = m.bPrint_Group = 1;
    m.bPrint_Static = m.bPrint_AddCalc = 1;
    f.pi.bPrint_Journal = 1;
    f.in.anyDetectorVisible = true;
}

// Turns on every method-report option for method-job cases. Components and Groups are set as whole
// aggregates.
void allMethodPrint(Fixture& f) {
    TMethodPrint& p = f.in.methodPrint;
    p.Visible = p.Pasport = p.Temperatures = p.Gases = p.CalcParams = p.IntegrEvents = true;
    p.IdentParams = p.Devices = p.SplitMode = p.EconomMode = p.BlowMode = p.UserFormula = true;
    p.Components = {true, true, true, true, true, false, 0, 0};
    p.Groups = {true, true, true, true, false, false, 0, 0};
}

// Parameter names have to be identifiers, so each case is named by its index and the description
// is only shown in failure messages.
INSTANTIATE_TEST_SUITE_P(
    Table, SwitchRules,
    ::testing::Values(
        RuleCase{"chromatogram job, all print flags", allMethodFlags,
                 {{"ChromPrint", 1}, {"MethodPrint", 0}, {"ChromTitlePrint", 1}, {"PeakPrint", 1},
                  {"IdentPrint", 1}, {"ChromGroupPrint", 1}, {"JournalPrint", 1},
                  {"CompStatPrint", 1}, {"ChromPicturePrint", 1}, {"AddCalcPrint", 1},
                  {"ControlPrint", 1}, {"ProbaPrint", 1}, {"ColumnPrint", 1}, {"IdentParams", 1},
                  {"CalcParams", 1}, {"IntegrEventsPrint", 1}, {"TempPrint", 1},
                  {"TempColumnPrint", 1}, {"DetectorTempPrint", 1}, {"GasPrint", 1},
                  {"DevicePrint", 0}, {"DTP1Print", 0}, {"MethodCompPrint", 0},
                  {"TitleRTFPrint", 1}, {"EndRTFPrint", 1}, {"Gas1Print", 1}}},
        RuleCase{"chromatogram job, no print flags", [](Fixture&) {},
                 {{"ChromPrint", 1}, {"ChromTitlePrint", 0}, {"PeakPrint", 0}, {"IdentPrint", 0},
                  {"JournalPrint", 0}, {"ChromPicturePrint", 0}, {"ControlPrint", 0},
                  {"ProbaPrint", 0}, {"ColumnPrint", 0}, {"TempPrint", 0}}},
        RuleCase{"no visible detector: no peak table",
                 [](Fixture& f) {
                     allMethodFlags(f);
                     // With all flags on, hiding every detector removes only the peak table.
                     // Identification stays at one row.
                     f.in.anyDetectorVisible = false;
                 },
                 {{"PeakPrint", 0}, {"IdentPrint", 1}}},
        RuleCase{"method job turns the chromatogram sections off whatever the flags",
                 [](Fixture& f) {
                     allMethodFlags(f);
                     allMethodPrint(f);
                     // Called after the flags are set, so the job kind, not the flags, decides the
                     // chromatogram sections.
                     f.methodJob();
                 },
                 {{"ChromPrint", 0}, {"MethodPrint", 1}, {"PeakPrint", 0}, {"IdentPrint", 0},
                  {"ChromGroupPrint", 0}, {"JournalPrint", 0}, {"CompStatPrint", 0},
                  {"ChromPicturePrint", 0}, {"AddCalcPrint", 0}, {"ProbaPrint", 0},
                  {"DevicePrint", 1}, {"ControlPrint", 1}, {"MethodCompPrint", 1},
                  {"MethodCompPrintShort", 0}, {"MethodGroupPrint", 1},
                  {"MethodUserFormula", 1}, {"MethodPasport", 1}}},
        RuleCase{"method job, gasoline form of components and groups",
                 [](Fixture& f) {
                     f.methodJob();
                     // These calculation types pick the gasoline tables for both components and
                     // groups. The full and short tables then go to 0.
                     f.m.bType_Calcul = 1;
                     f.m.bType_CalculAdd = 3;
                     f.in.methodPrint.Components = {true, false, true, false, false, false, 0, 0};
                     f.in.methodPrint.Groups = {true, false, true, false, false, false, 0, 0};
                 },
                 {{"MethodCompReportPrintBenzin", 1}, {"MethodCompPrint", 0},
                  {"MethodCompPrintShort", 0}, {"MethodGroupReportPrintBenzin", 1},
                  {"MethodGroupPrint", 0}, {"MethodGroupPrintShort", 0}}},
        RuleCase{"method job, no component options: short table",
                 [](Fixture& f) {
                     f.methodJob();
                     // Visible with no other component option chosen gives the short table.
                     f.in.methodPrint.Components.Visible = true;
                 },
                 {{"MethodCompPrintShort", 1}, {"MethodCompPrint", 0}}},
        RuleCase{"FGC two detectors: detector and column temperatures move to 2-channel rows",
                 [](Fixture& f) {
                     f.m.bPrint_Temp = 1;
                     f.m.bType_Device = 13;
                     // The name says two detectors. Detector and column temperatures both move to
                     // the 2-channel rows.
                     f.m.bType_MultiDet = 1;
                 },
                 {{"DetectorTempPrint", 0}, {"FGCTempDetectors2channels", 1},
                  {"TempColumnPrint", 0}, {"FGCTempColumns2channels", 1}, {"FGCPrint", 1},
                  {"FGCTwoDetector", 1}, {"Gas3Print", 0}, {"OrbixTempInjector1channels", 0}}},
        RuleCase{"FGC multi 2: only the column temperatures move; gas 2 off",
                 [](Fixture& f) {
                     f.m.bPrint_Temp = 1;
                     f.m.bType_Device = 13;
                     // Multi 2 on the same device moves only the column temperatures. The single
                     // detector row stays on.
                     f.m.bType_MultiDet = 2;
                 },
                 {{"DetectorTempPrint", 1}, {"FGCTempDetectors2channels", 0},
                  {"TempColumnPrint", 0}, {"FGCTempColumns2channels", 1}, {"Gas2Print", 0},
                  {"FGCOneDetector", 1}}},
        RuleCase{"Prismo (device 8) forces its line on and the Vesk detector rows off",
                 [](Fixture& f) {
                     f.m.bType_Device = 8;
                     // The Vesk detector flags are set, yet the device forces their rows off and
                     // turns Prismo's line on.
                     f.m.bFlagVesk_Det1 = f.m.bFlagVesk_Det2 = f.m.bFlagVesk_Det3 = 1;
                 },
                 {{"PrismoPKVisible", 1}, {"VeskTempDet1", 0}, {"VeskTempDet2", 0},
                  {"VeskTempDet3", 0}, {"Vesk", 1}, {"MethodModulePrint", 0},
                  {"H2Print", 0}}},
        RuleCase{"Vesk 11 with S2 picks injector 1 by number",
                 [](Fixture& f) {
                     f.m.bType_Device = 11;
                     // Bit 2 of the sampler flags is the S2 the case name refers to. With it set,
                     // bInjVesk_Num picks injector 1 even though the print info asks for both.
                     f.m.iFlag_Sampler = 1 << 2;
                     f.m.bInjVesk_Num = 1;
                     f.pi.bFlagVesk_Inj1 = f.pi.bFlagVesk_Inj2 = 1;
                 },
                 {{"VeskTempISP1", 1}, {"VeskTempISP2", 0}, {"PrismoPKVisible", 0},
                  {"Gas5PrintVesk", 1}, {"Gas4Print", 1}}},
        RuleCase{"Vesk 11 without S2 follows the print settings",
                 [](Fixture& f) {
                     f.m.bType_Device = 11;
                     // Without that bit, the print info flags decide each injector row.
                     f.pi.bFlagVesk_Inj1 = 1;
                 },
                 {{"VeskTempISP1", 1}, {"VeskTempISP2", 0}}},
        RuleCase{"other devices leave the Vesk and Prismo rows as they were",
                 [](Fixture& f) { f.m.bType_Device = 0; },
                 {{"VeskTempISP1", 1}, {"VeskTempDet1", 1}, {"PrismoPKVisible", 1},
                  {"Vesk", 0}}},
        RuleCase{"HT2000 injection type 0", [](Fixture& f) { f.m.bHT2000_TypeInjection = 0; },
                 {{"HT2000HPrint_Single", 1}, {"HT2000HPrint_Series", 0}}},
        RuleCase{"HT2000 injection type 1", [](Fixture& f) { f.m.bHT2000_TypeInjection = 1; },
                 {{"HT2000HPrint_Single", 0}, {"HT2000HPrint_Series", 1}}},
        RuleCase{"HT2000 injection type 7 leaves both as they were",
                 [](Fixture& f) { f.m.bHT2000_TypeInjection = 7; },
                 {{"HT2000HPrint_Single", 1}, {"HT2000HPrint_Series", 1}}},
        RuleCase{"programmable injector 1 hides the plain injector temperature",
                 [](Fixture& f) {
                     f.m.bPrint_Temp = 1;
                     f.m.iFlag_Sampler = 1 << 2;
                     // With bit 2 set and a programmable injector, its row replaces the plain
                     // injector temperature row.
                     f.m.bFlag_ProgInj = 1;
                 },
                 {{"InjProgrPrint1", 1}, {"OrbixTempInjector1channels", 0}}},
        RuleCase{"injector temperature without a programmable injector",
                 [](Fixture& f) { f.m.bPrint_Temp = 1; },
                 {{"InjProgrPrint1", 0}, {"OrbixTempInjector1channels", 1}}},
        RuleCase{"additional calculation in a print job: rich text, coefficients",
                 [](Fixture& f) {
                     f.c.iLong_Calc = 10;
                     f.c.bFlag_Coef = 1;
                     // A nonzero calculation length, the coefficient flag and two coefficients in
                     // a print job give the rich-text section plus coefficients.
                     f.in.addCalcCoefsCount = 2;
                 },
                 {{"AddCalcRTFPrint", 1}, {"AddCalcTextPrint", 0}, {"AddCalcCoefPrint", 1}}},
        RuleCase{"additional calculation in a type-2 export: plain text",
                 [](Fixture& f) {
                     f.c.iLong_Calc = 10;
                     f.in.exportJob = true;
                     // Export type 2 gives the plain-text section without coefficients. Type 6
                     // below gives rich text.
                     f.in.exportType = 2;
                 },
                 {{"AddCalcRTFPrint", 0}, {"AddCalcTextPrint", 1}, {"AddCalcCoefPrint", 0}}},
        RuleCase{"additional calculation in a type-6 export: rich text",
                 [](Fixture& f) {
                     f.c.iLong_Calc = 1;
                     f.in.exportJob = true;
                     f.in.exportType = 6;
                 },
                 {{"AddCalcRTFPrint", 1}, {"AddCalcTextPrint", 0}}},
        RuleCase{"add-on lines",
                 [](Fixture& f) {
                     f.m.bType_Calcul = 1;
                     f.c.dProc_NoKnow = 2.5;
                     // Calculation type 1, an unknown-share value and a non-empty identification
                     // add-on turn on both add-on lines.
                     f.in.identAddOnEmpty = false;
                 },
                 {{"ChromPeakAddOnPrint", 1}, {"ChromIdentAddOnPrint", 1}}},
        RuleCase{"columns, producers and details",
                 [](Fixture& f) {
                     f.c.bNum_Col = 2;
                     // A producer made only of spaces counts as empty, so Column1PrintProducer is
                     // 0 while column 2's producer shows.
                     tiberlan::records::setFixedText(f.c.szCol_Factory1, "   ");
                     tiberlan::records::setFixedText(f.c.szCol_Factory2, "Agilent");
                     // Only column 1 has an extra name, so only its detail row is on.
                     tiberlan::records::setFixedText(f.c.szCol_AddName1, "HP-5");
                 },
                 {{"Column1Print", 1}, {"Column2Print", 1}, {"Column1PrintProducer", 0},
                  {"Column2PrintProducer", 1}, {"Column1PrintDetail", 1},
                  {"Column2PrintDetail", 0}}},
        RuleCase{"averaging of chromatograms",
                 [](Fixture& f) {
                     f.c.bFlag_MiddleChrom = 1;
                     // With averaging over time, a count of 255 still turns on the statistics row
                     // but turns off the range row.
                     f.c.bNum_Middle = 255;
                     f.c.bFlag_MiddleTimeChrom = 1;
                 },
                 {{"StatChromPrint", 1}, {"AverageDiapasonPrint", 0}}},
        RuleCase{"pressures and regulators",
                 [](Fixture& f) {
                     f.pi.bFlag_RegPress1 = 1;
                     f.m.bFlag_Press1 = 1;
                     f.pi.bFlag_RegPress2 = 1;
                     f.pi.bFlag_RegPress3 = 1;
                     f.pi.bFlag_NoAir = 1;
                     // Each regulator and flag maps to its own row: the first column gets the
                     // programmed-pressure row in place of the plain one, and air is off.
                     f.pi.bFlag_InPressH2 = 1;
                 },
                 {{"Column1ProgPress", 1}, {"Column1Press", 0}, {"Column2Press", 1},
                  {"Column3Press", 1}, {"BlowPress3", 1}, {"AirPrint", 0}, {"H2Print", 1},
                  {"RegPressH2Print", 1}, {"FlameManualChargeHeader", 1}}},
        RuleCase{"manual ignition",
                 [](Fixture& f) {
                     f.pi.bFlag_Flame = 1;
                     // Only gas index 2 is marked, so FlameManualGas3 is on and FlameManualGas1 is
                     // off.
                     f.pi.bFlag_GasFlame[2] = 1;
                     f.pi.bFlag_NoH2 = f.pi.bFlag_NoAir = 1;
                 },
                 {{"FlameManualPrint", 1}, {"FlameManualGas1", 0}, {"FlameManualGas3", 1},
                  {"FlameManualChargeHeader", 1}}},
        RuleCase{"devices in a method job follow the sampler bits",
                 [](Fixture& f) {
                     f.methodJob();
                     f.in.methodPrint.Devices = true;
                     // Sampler bits 1, 3, 4 and 6, together with the two valve flags, choose the
                     // device rows listed below.
                     f.m.iFlag_Sampler = (1 << 1) | (1 << 3) | (1 << 4) | (1 << 6);
                     f.m.bFlag_KranOP2 = 1;
                     f.m.bFlag_KranSwitch1 = 1;
                 },
                 {{"DAGPrint", 1}, {"CranBlowPrint1", 0}, {"CranBlowPrint2", 1},
                  {"CranChangePrint1", 1}, {"HT300APrint", 1}, {"DRPPrint", 0},
                  {"DAJPrint", 0}}}),
    [](const ::testing::TestParamInfo<RuleCase>& i) { return "case" + std::to_string(i.index); });

TEST(SwitchRules, DesignModeChangesNothing) {
    Fixture f;
    Modules s;
    f.in.designMode = true;
    // In design mode the rules are not applied at all, and every switch keeps its one row.
    EXPECT_FALSE(CommonReportVisibles(f.in, s.sw).applied);
    EXPECT_EQ(s.sw.rows("PeakPrint"), 1);
}

TEST(SwitchRules, Dev13HidesTheGasTypeHeaders) {
    Fixture f;
    Modules s;
    f.m.bType_Device = 13;
    // The result also carries a header flag that is not a switch row. It is on for device 13 and
    // off for device 0.
    EXPECT_TRUE(CommonReportVisibles(f.in, s.sw).hideGasChargeHeaders);
    f.m.bType_Device = 0;
    EXPECT_FALSE(CommonReportVisibles(f.in, s.sw).hideGasChargeHeaders);
}

TEST(SwitchRules, DetectorRowsOnlyInMethodJobs) {
    Fixture f;
    Modules s;
    f.m.bType_Device = 2;
    f.m.bType_MultiDet = 4;
    f.in.methodPrint.Temperatures = true;
    // The same Modules is reused, so the second call must set the row back to 1 after the first
    // one zeroed it.
    CommonReportVisibles(f.in, s.sw);
    EXPECT_EQ(s.sw.rows("DTP1Print"), 0);
    f.methodJob();
    CommonReportVisibles(f.in, s.sw);
    EXPECT_EQ(s.sw.rows("DTP1Print"), 1);
}

struct DetCase {
    int dev, multi;
    const char* list;
    DetectorMarks expect;
};

TEST(DetectorTest, Table) {
    // Builds marks with the listed detectors set. The pointer order must match the enum below.
    auto marks = [](std::initializer_list<int> on) {
        DetectorMarks k;
        for (int i : on) {
            bool* f[] = {&k.tcd1, &k.tcd2, &k.tcd3, &k.fgc, &k.ecd1, &k.ecd2, &k.ccd};
            *f[i] = true;
        }
        return k;
    };
    enum { TCD1, TCD2, TCD3, FGC, ECD1, ECD2, CCD };
    // Detector names are read line by line, Russian or English. An unnumbered TCD counts as number
    // 1, and a "+"/"-" pair counts as 1 and 2. Some device and multi pairs decide without any
    // list. The last case shows a pair where the list gives no mark.
    const DetCase cases[] = {
        {0, 0, "ПИД\r\nДТП-1\r\n", marks({TCD1})},
        {0, 0, "ДТП +\r\nДТП -\r\n", marks({TCD1, TCD2})},
        {0, 0, "ДТП-3\r\n", marks({TCD3})},
        {0, 0, "ДТП\r\n", marks({TCD1})},
        {0, 0, "ЭЗД-2\r\n", marks({ECD2})},
        {0, 0, "ЭЗД\r\n", marks({ECD1})},
        {0, 0, "ТХД\r\n", marks({CCD})},
        {0, 0, "FID\r\nTCD-2\r\nECD-1\r\n", marks({TCD2, ECD1})},  // English names too
        {0, 14, "ДТП-1\r\nДТП-2\r\n", marks({FGC})},
        {0, 14, "ЭЗД-1\r\n", marks({ECD1})},
        {2, 7, "", marks({ECD1})},
        {2, 5, "", marks({TCD1})},
        {13, 1, "", marks({TCD1, TCD2})},
        {13, 2, "", marks({FGC})},
        {3, 0, "", marks({ECD1})},
        {12, 5, "", marks({TCD1})},
        {6, 5, "ДТП-1", marks({})},
    };
    // Compares the whole DetectorMarks at once, so an extra mark fails as much as a missing one.
    for (const DetCase& c : cases)
        EXPECT_EQ(detectorTest(c.dev, c.multi, QString::fromUtf8(c.list)), c.expect)
            << c.dev << "/" << c.multi << " " << c.list;
}

