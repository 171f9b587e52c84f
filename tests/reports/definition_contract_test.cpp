// The built-in CommonReport against the program: every [tag] it shows is a variable the
// program writes (or a name the engine knows), every switch of the chromatogram and method
// reports is bound to a band, and every object the before-print actions look up by name is
// there.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <functional>

#include "engine/Render.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "golden_switches.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/message_sink.h"
#include "records/text.h"
#include "reports/captions.h"
#include "reports/content/chrom_content.h"
#include "reports/data_module1.h"
#include "reports/method/method_content.h"
#include "reports/method/method_report.h"
#include "reports/switches.h"
#include "support.h"

using namespace tiberlan;

namespace {

// Pages only the method report fills.
const QSet<QString> kMethodPages = {
    QStringLiteral("MethodTitlePage"),     QStringLiteral("MethodCompsPage"),
    QStringLiteral("MethodCompsShortPage"), QStringLiteral("MethodCompsBenzinPage"),
    QStringLiteral("MethodGroupsPage"),    QStringLiteral("MethodGroupsShortPage"),
    QStringLiteral("MethodGroupsBenzinPage"), QStringLiteral("MethodFugPage")};

// Names the engine itself fills.
const QSet<QString> kSystemNames = {QStringLiteral("DATE"), QStringLiteral("Date"),
                                    QStringLiteral("Time"), QStringLiteral("PAGE#"),
                                    QStringLiteral("TOTALPAGES"), QStringLiteral("Line")};

// Hands the field and its size, deduced from the array type, to records::setAnsiText, so the size
// always matches the buffer and passing a plain pointer will not compile.
template <std::size_t N>
void setText(char (&field)[N], const char* utf8) {
    records::setAnsiText(field, N, utf8);
}

// A chromatogram whose every table, list and program has rows, on device type `dev`.
std::unique_ptr<TChromModule> fullChromatogram(int dev, int multi, std::uint32_t sampler) {
    // Each call builds a fresh module, so a case can never see settings left by an earlier one;
    // the caller owns the result.
    auto ch = std::make_unique<TChromModule>();
    INFORM_CHROM& c = ch->Chrom;
    TYPE_METHOD& m = ch->method;
    m.bType_Device = std::uint8_t(dev);
    m.bType_MultiDet = std::uint8_t(multi);
    m.iFlag_Sampler = std::int32_t(sampler);
    if (dev == 13) {  // a process analyser lists the components its detector cannot see
        m.bType_Calcul = 2;
        m.bType_CalculAdd = 6;
    }
    // Every print flag is on, so each section of the chromatogram report has a reason to fill its
    // variables.
    m.bPrint_Title = m.bPrint_Man = m.bPrint_ChromDev = m.bPrint_Comment = 1;
    m.bPrint_Peak = m.bPrint_Ident = m.bPrint_Group = m.bPrint_Static = m.bPrint_AddCalc = 1;
    m.bPrint_Temp = m.bPrint_Contr = m.bPrint_Gaz = m.bPrint_Column = m.bPrint_Proba = 1;
    m.bPrint_Proc = m.bPrint_Chrom = 1;
    m.bNumPos_DenseSwitch = 2;
    // One component and one group, whose names are set below, so the component and group lists
    // each have a row.
    m.iMax_Comp = 1;
    m.iMax_Group = 1;
    // The first entry of the event and inversion programs is given a count, and the controller
    // temperatures and pressure are nonzero, so those tables have something to show.
    m.iProc_NumEvent[0] = 1;
    m.iProc_NumInvert[0] = 1;
    m.dContr_TempC[0] = 50;
    m.dContr_Temp2C[0] = 60;
    m.dContr_PressC[0] = 1;
    setText(ch->methCOMPS[0].CompInfo.szComp_Name, "Метан");
    setText(ch->methGROUPS[0].GroupInfo.szGroup_Name, "C1-C4");
    c.iChrom_Ident = 0;
    c.iChrom_Group = 0;
    c.iNum_Journal = 1;
    c.bFlag_MiddleChrom = 1;
    c.bNum_Middle = 1;
    c.bFlag_Coef = 1;
    c.bProc_AddProc = 1;
    c.bFlag_In[0] = 1;
    c.bFireGas_On[0] = 1;
    c.fChrom_Acp = 10;
    // Two tab-separated rows joined by CRLF give the additional-calculation table two rows and two
    // columns.
    ch->CalcInfo = "a\tb\r\nc\td";
    // The length is taken from the text itself, so the two always agree: 8 for "a\tb\r\nc\td".
    c.iLong_Calc = std::int32_t(ch->CalcInfo.size());
    ch->DetectorsCount = 1;
    // One detector, matching DetectorsCount of 1.
    ch->Detectors[0] = TDetector{"ПИД", 0, 0, 0, 1, true, true, 0, 1, 0};
    ch->ChromPeak[0].dRetime = 1.5;
    return ch;
}

// Print settings that turn on the journal and every column of the peak, component, group,
// statistics and book tables.
INFORM_PRINT fullPrintSettings() {
    INFORM_PRINT pi{};
    pi.iPrint_Version = 16;
    pi.iPrint_Index = -1;
    pi.bPrint_Journal = 1;
    // Each enabled column also gets a nonzero width, so ComputeTableWidths has columns to lay out;
    // the loop bounds are the column counts this test fills.
    for (int i = 0; i < 12; ++i) pi.bOut_TabPeak[i] = 1, pi.fWidth_TabPeak[i] = 10;
    for (int i = 0; i < 11; ++i) pi.bOut_TabComp[i] = pi.bOut_TabGroup[i] = 1;
    for (int i = 0; i < 11; ++i) pi.fWidth_TabComp[i] = pi.fWidth_TabGroup[i] = 10;
    for (int i = 0; i < 14; ++i) pi.bOut_TabStatic[i] = 1, pi.fWidth_TabStatic[i] = 5;
    for (int i = 0; i < 4; ++i) pi.fWidth_TabBook[i] = 15;
    return pi;
}

// A method of two components and two groups, every one calibrated with points and carrying
// every property, under calculation type `calc` and additional calculation `add`, identified by
// `ident` (with `baseIndex` for identification by index).
std::unique_ptr<TChromModule> fullMethod(int calc, int add, int ident, int baseIndex) {
    // Two components and two groups are filled in the loop below, matching iMax_Comp and
    // iMax_Group.
    auto ch = std::make_unique<TChromModule>();
    TYPE_METHOD& m = ch->method;
    setText(m.szName, "Метод");
    m.bType_Calcul = std::uint8_t(calc);
    m.bType_CalculAdd = std::uint8_t(add);
    m.bIdent_Type = std::uint8_t(ident);
    m.bBase_Index = std::uint8_t(baseIndex);
    m.iMax_Comp = 2;
    m.iMax_Group = 2;
    for (int i = 0; i < 2; ++i) {
        TChromComp& c = ch->methCOMPS[std::size_t(i)];
        TYPE_COMP& ci = c.CompInfo;
        setText(ci.szComp_Name, i == 0 ? "Метан" : "Этан");
        // The retention time, index and relative volume share one value: 1.5 for the first
        // component and 2.5 for the second.
        ci.dComp_Time = ci.dComp_Index = ci.dComp_RelatV = 1.5 + i;
        ci.dRTime_DTM = ci.dVRelat_DTM = ci.dIndex_DTM = 0.1;
        ci.bComp_Det[0] = 1;
        ci.bComp_Reper = ci.bComp_Main = ci.bComp_IntSt = 1;
        ci.iGroup_Num[0] = 1;
        ci.iGroup_Num[1] = 2;
        ci.iGroup_Num[2] = 1;
        ci.dComp_Molekula = ci.dComp_MassCoef = ci.dComp_PressPar = ci.dComp_Density = 1;
        ci.dComp_Tkip = ci.dComp_CalorCoef = ci.dMin_Concen = ci.dMax_Concen = 1;
        c.GradInfo.bGrad_Func = 1;
        c.GradInfo.bFlag_Grad[0] = 1;
        c.GradInfo.dGrad_K1[0] = 2;
        c.GradInfo.dComp_CoefAdd = c.GradInfo.dComp_CoefRelNor = c.GradInfo.dComp_CoefRelInt = 1;
        c.GradInfo.iNum_PointAll = 2;
        // Two default points, matching iNum_PointAll of 2, so the calibration point tables have
        // rows.
        c.GradPointList.assign(2, {});
        TChromGroup& g = ch->methGROUPS[std::size_t(i)];
        TYPE_GROUP& gi = g.GroupInfo;
        setText(gi.szGroup_Name, i == 0 ? "C1" : "C2");
        // Group windows follow the index: 1 to 2 for the first group and 2 to 3 for the second.
        gi.dGroup_TimeBeg = gi.dGroup_IndexBeg = 1.0 + i;
        gi.dGroup_TimeEnd = gi.dGroup_IndexEnd = 2.0 + i;
        gi.bGroup_Det[0] = 1;
        gi.dGroup_Molekula = gi.dGroup_MassCoef = gi.dGroup_PressPar = gi.dGroup_Density = 1;
        gi.dGroup_Tkip = gi.dMax_Concen = gi.dGroup_Oktan = 1;
        g.GradInfo.bGrad_Func = 1;
        g.GradInfo.bFlag_Grad[0] = 1;
        g.GradInfo.dGroup_CoefAdd = g.GradInfo.dGroup_CoefRelNor = 1;
        g.GradInfo.iNum_PointAll = 2;
        g.GradPointList.assign(2, {});
    }
    ch->DetectorsCount = 1;
    ch->Detectors[0] = TDetector{"ПИД", 0, 0, 0, 1, true, true, 0, 1, 0};
    return ch;
}

// Method print settings: everything, or (`parts` false) the tables without their parts, which
// prints the short pages.
INFORM_PRINT methodPrintSettings(bool parts) {
    // Starts from fullPrintSettings, so the table columns stay enabled, and then adds the method
    // sections.
    INFORM_PRINT pi = fullPrintSettings();
    pi.bPrint_Met = pi.bPrint_Comp = pi.bPrint_Group = pi.bPrint_Grad = 1;
    for (auto& f : pi.bPrint_MetPar) f = 1;
    for (auto& f : pi.bPrint_GradPar) f = 1;
    // With `parts` false every component and group part flag is cleared, which is what selects the
    // short pages.
    for (auto& f : pi.bPrint_CompPar) f = parts;
    for (auto& f : pi.bPrint_GroupPar) f = parts;
    return pi;
}

// The tags of every memo outside the method pages, or on them only.
QSet<QString> definitionTags(const engine::Report& report, bool methodPages = false) {
    // Captures the text between one pair of square brackets with no bracket inside: "[Date] of
    // [A]" yields "Date" and "A". It is static, so it is compiled once.
    static const QRegularExpression tag(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QSet<QString> tags;
    for (engine::Object* o : report.definition().allObjects()) {
        const engine::Memo* memo = o->asMemo();
        // Only memos with expressions enabled are searched for tags.
        if (!memo || !memo->expressionsEnabled) continue;
        const engine::Object* page = o;
        while (page->parent()) page = page->parent();
        // The comparison keeps pages off the method list when `methodPages` is false and only
        // pages on it when true.
        if (kMethodPages.contains(page->name) != methodPages) continue;
        for (auto it = tag.globalMatch(memo->text); it.hasNext();) tags << it.next().captured(1);
    }
    return tags;
}

// Each test gets a fresh fixture: a running application, messages routed into `messages`, language
// 1 and a job that prints a chromatogram.
class DefinitionContract : public ::testing::Test {
  protected:
    void SetUp() override {
        reportstest::ensureApp();
        platform::setMessageSink(&messages);
        LangIndex = 1;
        job.CS_CHROM = true;
    }
    // Detaches the sink before `messages` is destroyed with the fixture.
    void TearDown() override { platform::setMessageSink(nullptr); }
    platform::RecordingMessageSink messages;
    TComStrEncode job;
};

}  // namespace

TEST_F(DefinitionContract, EveryTagIsWrittenByTheProgram) {
    // This module is only used to read the definition's tags; each case below builds its own.
    TDataModule1 probe(1);
    const QSet<QString> tags = definitionTags(*probe.CommonReport);
    // A lower bound on the tag count, so a definition that failed to load or parse cannot pass
    // with an empty set.
    ASSERT_GT(tags.size(), 250);
    // Names the engine fills count as written from the start.
    QSet<QString> written = kSystemNames;
    // Device families write different variables: Orbix with psi, Vesk, FGC, Prismo.
    struct Case {
        int dev, multi;
        std::uint32_t sampler;
    };
    // A tag passes if any one of the four device cases writes it, because `written` collects
    // across cases.
    for (const Case& k : {Case{0, 24, (1u << 6) | (1u << 12)}, Case{11, 11, 1u << 0},
                          Case{13, 0, 0}, Case{8, 26, 0}}) {
        // A fresh data module per case, so variables set in one case cannot make a tag pass in
        // another.
        TDataModule1 dm(1);
        INFORM_PRINT pi = fullPrintSettings();
        pi.bPressure_PSI = 1;
        auto chrom = fullChromatogram(k.dev, k.multi, k.sampler);
        engine::Report& report = *dm.CommonReport;
        reports::ChromJob cj;
        reports::ChromReportContent content(*chrom, pi, report, cj);
        // The same sequence fills widths, lists, datasets and then the report variables.
        content.ComputeTableWidths();
        content.CollectLists();
        content.RegisterDatasets();
        content.SetCommonReportVariables();
        // Rows of every table the definition binds, as the engine starts them.
        for (engine::Object* o : report.definition().allObjects())
            if (const engine::Band* b = o->asBand(); b && !b->dataset.isEmpty())
                if (engine::UserDataset* ds = report.dataset(b->dataset);
                    ds && ds->rangeEndCount() > 0)
                    ds->first();
        // Only whether findVariable finds the name matters; the value in `v` is discarded.
        engine::Value v;
        for (const QString& t : tags)
            if (report.findVariable(t, &v)) written << t;
    }
    // Each tag that no case wrote fails on its own, shown in brackets.
    for (const QString& t : tags) EXPECT_TRUE(written.contains(t)) << "[" << t.toStdString() << "]";
}

TEST_F(DefinitionContract, EveryMethodPageTagIsWrittenByTheMethodReport) {
    TDataModule1 probe(1);
    // Only tags on the method pages; the chromatogram test covers the rest.
    const QSet<QString> tags = definitionTags(*probe.CommonReport, true);
    ASSERT_GT(tags.size(), 90);
    QSet<QString> written = kSystemNames;
    // The job now prints a method, not a chromatogram.
    job.CS_CHROM = false;
    job.CS_METHOD = true;
    // Full pages with heat values, with fugacity, by volume, by index and by boiling point;
    // gasoline pages (properties only); short pages (no parts).
    struct Case {
        int calc, add, ident, baseIndex;
        bool parts, propertiesOnly;
    };
    // Six method cases; as above, a tag passes if any of them writes it.
    for (const Case& k : {Case{2, 2, 0, 0, true, false}, Case{1, 2, 1, 0, true, false},
                          Case{3, 0, 2, 0, true, false}, Case{2, 5, 2, 1, true, false},
                          Case{1, 3, 0, 0, true, true}, Case{0, 0, 1, 0, false, false}}) {
        // Attaches the case's calc, add and ident values to any failure raised inside the loop.
        SCOPED_TRACE(testing::Message()
                     << "calc " << k.calc << " add " << k.add << " ident " << k.ident);
        TDataModule1 dm(1);
        // The print settings must be on the data module before PrepareMethodReport reads them.
        dm.PrintInfo = methodPrintSettings(k.parts);
        // For the gasoline case every part flag is cleared and then only index 1 is set, for both
        // components and groups.
        if (k.propertiesOnly) {
            for (auto& f : dm.PrintInfo.bPrint_CompPar) f = 0;
            for (auto& f : dm.PrintInfo.bPrint_GroupPar) f = 0;
            dm.PrintInfo.bPrint_CompPar[1] = dm.PrintInfo.bPrint_GroupPar[1] = 1;
        }
        auto chrom = fullMethod(k.calc, k.add, k.ident, k.baseIndex);
        QString error;
        // A failed preparation stops the test and prints the returned error, since no variables
        // would follow.
        ASSERT_TRUE(reports::PrepareMethodReport(dm, *chrom, job, &error)) << error.toStdString();
        engine::Value v;
        for (const QString& t : tags)
            if (dm.CommonReport->findVariable(t, &v)) written << t;
    }
    for (const QString& t : tags) EXPECT_TRUE(written.contains(t)) << "[" << t.toStdString() << "]";
}

TEST_F(DefinitionContract, EverySwitchOfTheMethodTablesIsBound) {
    TDataModule1 dm(1);
    // A switch counts as bound when some band takes its user name as its dataset.
    QSet<QString> bound;
    for (engine::Object* o : dm.CommonReport->definition().allObjects())
        if (const engine::Band* b = o->asBand(); b && !b->dataset.isEmpty()) bound << b->dataset;
    // The switches the component and group tables set; the gasoline mass-coefficient columns,
    // the group time window and the gas-analyser calibration switch have no band.
    const QStringList names = {"MethodCompPasport",
                               "MethodCompPoperties",
                               "MethodCompHeat",
                               "MethodFugPrint",
                               "MethodCompGrad",
                               "MethodGradCoef",
                               "MethodGradPoint",
                               "MethodGradGraph",
                               "MethodCompTimeWindow",
                               "MethodCompVolumeWindow",
                               "MethodCompIndexWindow",
                               "MethodGroupPasport",
                               "MethodGroupProperies",
                               "MethodGroupGrad",
                               "MethodGroupHeat",
                               "MethodCompGroup",
                               "MethodCompType",
                               "MethodMolMassa",
                               "MethodMassCoef",
                               "MethodDavlNasPara",
                               "MethodPlotnost",
                               "MethodPredelConc",
                               "MethodTKip",
                               "MethodCalorCoef",
                               "MethodGradFunc_SCO",
                               "MethodGradPCoef",
                               "MethodOtnCoef",
                               "MethodCompReportPrintBenzinMolMassa",
                               "MethodCompReportPrintBenzinDavlNasPara",
                               "MethodCompReportPrintBenzinPlotnost",
                               "MethodCompReportPrintBenzinTKip",
                               "MethodCompReportPrintBenzinCoefRel",
                               "MethodGroupReportPrintBenzinMolMassa",
                               "MethodGroupReportPrintBenzinDavlNasPara",
                               "MethodGroupReportPrintBenzinPlotnost",
                               "MethodGroupReportPrintBenzinTKip",
                               "MethodGroupReportPrintBenzinCoefRel"};
    // Maps each switch's internal name to its user name across both definition lists; if a name
    // appears in both, the second list's entry wins.
    QMap<QString, QString> userNames;
    for (auto defs : {reports::methodReportVisiblesDefs(), reports::methodReportVisibles2Defs()})
        for (const reports::SwitchDef& d : defs)
            userNames[QString::fromUtf8(d.name)] = QString::fromUtf8(d.userName);
    for (const QString& n : names) {
        // A name missing from both lists stops the test, since it has no user name to look for.
        ASSERT_TRUE(userNames.contains(n)) << n.toStdString();
        EXPECT_TRUE(bound.contains(userNames[n])) << n.toStdString();
    }
    // The tables themselves.
    const struct {
        const char* band;
        const char* dataset;
    } tables[] = {{"MethodCompHeaderMasterData", reports::ds::MethCompDataSet},
                  {"MethodCompGradPointTableDataBand", reports::ds::GradCompPointDataset},
                  {"MethodGroupHeaderMasterData", reports::ds::MethGroupDataset},
                  {"MethodGroupGradPointTableDataBand", reports::ds::GradGroupPointDataset}};
    for (const auto& t : tables) {
        engine::Object* o = dm.CommonReport->findObject(QString::fromUtf8(t.band));
        // A missing object or a non-band both become null, so the assertion covers both cases.
        const engine::Band* b = o ? o->asBand() : nullptr;
        ASSERT_NE(b, nullptr) << t.band;
        EXPECT_EQ(b->dataset, QString::fromUtf8(t.dataset)) << t.band;
    }
}

TEST_F(DefinitionContract, EverySwitchOfTheChromatogramReportIsBound) {
    TDataModule1 dm(1);
    // Collected the same way as in the method-table test: dataset names of the bands in
    // CommonReport.
    QSet<QString> bound;
    for (engine::Object* o : dm.CommonReport->definition().allObjects())
        if (const engine::Band* b = o->asBand(); b && !b->dataset.isEmpty()) bound << b->dataset;
    // The packet switches belong to the packet report's own definition.
    const QSet<QString> elsewhere = {QStringLiteral("PacketComment"),
                                     QStringLiteral("PacketUnlimRepeat"),
                                     QStringLiteral("PacketDetector")};
    // Counts the golden switches checked here, so the total can be compared below.
    int checked = 0;
    for (const GoldenSwitch& s : kGoldenSwitches) {
        if (elsewhere.contains(QString::fromLatin1(s.name))) continue;
        ++checked;
        // A failure is reported with the internal name, while the lookup uses the user name.
        EXPECT_TRUE(bound.contains(QString::fromUtf8(s.userName))) << s.name;
    }
    // The exact count means adding or removing a golden switch, without updating this number,
    // makes the test fail.
    EXPECT_EQ(checked, 158);
}

TEST_F(DefinitionContract, EveryObjectTheBandEventsNameExists) {
    TDataModule1 dm(1);
    QStringList names = {
        "SplitPicture", "SplitPictureHeader", "SolidPictureHeader", "SolidPicture",
        "TitleRTFRichView", "EndRTFRichView", "AddCalcRichView", "UserFormulaMemo",
        "ChromCommentMemo", "MethodCommentMemo", "ProbeCommentMemo", "ProbaVolumeHeaderMemo",
        "PeakTableVertMasterData", "PeakTableHeaderMemo", "PeakTableValueMemo",
        "PeakTableFooterMemo", "IdentTableVertMasterData", "IdentHeaderMemo", "IdentValueMemo",
        "IdentFooterMemo", "GroupTableVertMasterData", "GroupHeaderMemo", "GroupValueMemo",
        "GroupFooterMemo", "JournalTableVertMasterData", "JournalHeaderMemo", "JournalValueMemo",
        "CompStatVerticalMasterData", "CompStatHeaderMemo", "CompStatValueMemo",
        "AddCalcTableVerticalMasterData", "AddCalcTableValueMemo", "AddCalcChart",
        "MethodCompHeaderMasterData", "MethodGroupHeaderMasterData", "IntegrationDetailData",
        "CompConcPointHeaderMemo2", "CompConcPointValueMemo2", "GroupConcPointHeaderMemo2",
        "GroupConcPointValueMemo2", "CompConcPointHeaderMemo1_0", "CompConcPointHeaderMemo1_1",
        "GroupConcPointHeaderMemo1_0", "GroupConcPointHeaderMemo1_1",
        "ProcRiderDetailData", "FiltrationDetailData1", "FiltrationDetailData2",
        "FiltrationDetailData3", "FiltrationDetailData4", "ProcessingFiltrationHeaderDetailData",
        "IntegrEventsTableValueMasterData", "IntegrEventsTableHeader", "Detector1HeaderMemo",
        "Injector1HeaderMemo", "InjectorProg1HeaderMemo"};
    // Adds nine names, from "EconomiaDetailDataGas2" to "SplitDetailDataGas4": three modes with
    // gases 2 to 4.
    for (const char* mode : {"Economia", "Blow", "Split"})
        for (int gas = 2; gas <= 4; ++gas)
            names << QStringLiteral("%1DetailDataGas%2").arg(QLatin1String(mode)).arg(gas);
    // Adds six names, GasChargeHeaderTypeGaseMemo0 to GasChargeHeaderTypeGaseMemo5.
    for (int i = 0; i <= 5; ++i) names << QStringLiteral("GasChargeHeaderTypeGaseMemo%1").arg(i);
    for (const QString& n : names)
        EXPECT_NE(dm.CommonReport->findObject(n), nullptr) << n.toStdString();
    // The calibration graphs are pictures.
    for (const char* n : {"CompGradPicture", "GroupGradPicture"}) {
        // These two must be more than present: a non-picture object with the name also fails.
        engine::Object* o = dm.CommonReport->findObject(QString::fromUtf8(n));
        EXPECT_TRUE(o && o->asPicture()) << n;
    }
}

namespace {

// Every fixed caption of a built-in definition as `lang` prints it: words wider than their box
// and texts taller than a box that cannot grow are listed "Definition/Memo: text".
QStringList captionsThatDoNotFit(const QString& name, int lang) {
    // Each definition is read from the resource ":/reports/<name>.fr3". A missing resource or a
    // load error becomes one entry in the list, not an exception.
    QFile f(QStringLiteral(":/reports/") + name + QStringLiteral(".fr3"));
    if (!f.open(QIODevice::ReadOnly)) return {name + QStringLiteral(": not built in")};
    engine::Report rep;
    QString error;
    if (!rep.loadFromData(f.readAll(), &error)) return {name + QStringLiteral(": ") + error};
    engine::Definition& def = rep.definition();
    // Language 2 translates the loaded definition in place with the caption columns; language 1
    // checks the text as stored.
    if (lang == 2) reports::translateDefinition(def, reports::captionColumns());
    QStringList bad;
    // A std::function, so the lambda can call itself on child bands.
    std::function<void(const engine::Band&)> walk = [&](const engine::Band& b) {
        for (const auto& o : b.objects()) {
            // The const_cast lets asMemo be called through the const band's objects.
            const engine::Memo* m = const_cast<engine::Object&>(*o).asMemo();
            // Hidden and blank memos are skipped, and so is any memo holding '[', because its
            // printed text has no fixed width.
            if (!m || !m->visible || m->text.trimmed().isEmpty() ||
                m->text.contains(QLatin1Char('[')))
                continue;
            engine::FontSpec font = m->font;
            // A style found by name overrides the memo's own font.
            if (const engine::Style* s = def.findStyle(m->style)) font = s->font;
            const QFontMetricsF fm = engine::measuringMetrics(font);
            // Four units of width are set aside for padding: a 100-wide memo is measured against
            // 96.
            const double inner = m->width - 4;
            bool fits = true;
            for (const QString& line : m->text.split(QLatin1Char('\n'))) {
                // A memo that does not wrap must fit each whole line within half a unit of slack.
                if (!m->wordWrap && fm.horizontalAdvance(line) > inner + 0.5) fits = false;
                // Each word must fit in either mode, since wrapping cannot break inside a word.
                for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    if (fm.horizontalAdvance(word) > inner + 0.5) fits = false;
            }
            // Only wrapped memos that cannot stretch are checked for height.
            if (m->wordWrap && !m->stretch) {
                // Wrapped lines must fit the box; one line may use the inner padding.
                const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, inner), 1e6),
                                                 Qt::TextWordWrap, m->text);
                // The line count comes from the height: 36 units at a spacing of 12 round to 3
                // lines.
                const double lines = std::round(r.height() / fm.lineSpacing());
                // Several lines need their rounded-up height plus 2: a height of 36 needs a memo
                // at least 37.5 tall.
                if (lines > 1 && std::ceil(r.height()) + 2 > m->height + 0.5) fits = false;
                // A single line is compared without the extra 2, so it may use the padding.
                if (lines <= 1 && r.height() > m->height + 0.5) fits = false;
            }
            // Entries read "Definition/Memo: text".
            if (!fits) bad << QStringLiteral("%1/%2: %3").arg(name, m->name, m->text);
        }
        // Nested bands are walked too, so memos at any depth are measured.
        for (const auto& c : b.bands()) walk(*c);
    };
    // Pages that come back null are skipped.
    for (int p = 0; p < def.pageCount(); ++p)
        if (const engine::Page* page = def.page(p))
            for (const auto& b : page->bands()) walk(*b);
    return bad;
}

}  // namespace

// Fixed captions fit their boxes in both languages, or wrap between words in a box that grows:
// no caption is clipped, no word runs past its frame.
TEST_F(DefinitionContract, EveryCaptionFitsItsBoxInBothLanguages) {
    TDataModule1 probe(1);  // the built-in definitions are its resources
    QStringList bad;
    // Ten definitions, each checked in languages 1 and 2.
    for (const char* name : {"CommonReport", "StaticReport", "RTLReport", "GRAD1Report",
                             "NoiseReport", "PacketReport", "ShodReport", "PeakPropertyReport",
                             "PasportProbeReport", "BenzinReport"})
        for (int lang : {1, 2}) {
            // BenzinReport is only checked in language 1.
            if (lang == 2 && QLatin1String(name) == QLatin1String("BenzinReport")) continue;
            for (const QString& b : captionsThatDoNotFit(QString::fromLatin1(name), lang))
                bad << QStringLiteral("[%1] %2").arg(lang).arg(b);
        }
    // All entries are joined one per line into a single failure message, each prefixed by its
    // language.
    EXPECT_TRUE(bad.isEmpty()) << bad.join(QLatin1Char('\n')).toStdString();
}
