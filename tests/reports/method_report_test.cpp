// The method report: print options, row ranges, switches at their three moments, calibration
// texts and pictures, and the whole report prepared from a method built in code.
#include "reports/method/method_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <map>

#include "engine/Prepared.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/message_sink.h"
#include "records/text.h"
#include "reports/data_module1.h"
#include "reports/method/method_content.h"
#include "reports/method/method_rules.h"
#include "support.h"

using namespace tiberlan;
using namespace tiberlan::reports;

namespace {

template <std::size_t N>
void setText(char (&field)[N], const char* utf8) {
    // Deduces the field size from the array, so the conversion is bounded by the real field.
    records::setAnsiText(field, N, utf8);
}

// A solid colour, so a single pixel tells which picture the report placed.
QImage picture(QColor color) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

// Four components (two calibrated on detector 1 with points), two groups, a temperature
// program, two events on the second detector.
std::unique_ptr<TChromModule> method() {
    auto ch = std::make_unique<TChromModule>();
    // Only the fields the tests read are set; everything else in the record keeps its default.
    TYPE_METHOD& m = ch->method;
    setText(m.szName, "Природный газ ГОСТ 31371");
    m.bType_Calcul = 2;
    m.bType_CalculAdd = 0;
    // The counts match the four components and two groups filled below.
    m.iMax_Comp = 4;
    m.iMax_Group = 2;
    // Two program steps: 40 held for 3 with rate 12.5, then 185 held for 7; the test below expects
    // "185" printed.
    m.bProg_TCol = 1;
    m.dContr_TempC[0] = 40;
    m.dContr_TempT[0] = 3;
    m.dContr_TempS[0] = 12.5;
    m.dContr_TempC[1] = 185;
    m.dContr_TempT[1] = 7;
    // Two events on detector 1; the arrays hold event k of detector d at index 10 * k + d, so
    // these are events 0 and 1 of that detector.
    m.iProc_NumEvent[1] = 2;
    m.bProc_TypeEvent[10 * 0 + 1] = 1;
    m.dProc_TimeEvent[10 * 0 + 1] = 0.35;
    m.bProc_TypeEvent[10 * 1 + 1] = 2;
    m.dProc_TimeEvent[10 * 1 + 1] = 0.9;
    const char* names[4] = {"Метан", "Этан", "Пропан", "н-Бутан"};
    // Each component gets a distinct retention time (1.1, 2.1, 3.1, 4.1), main detector 1 and a
    // group: the first two in group 1, the others in group 2.
    for (int i = 0; i < 4; ++i) {
        TChromComp& c = ch->methCOMPS[std::size_t(i)];
        setText(c.CompInfo.szComp_Name, names[i]);
        c.CompInfo.dComp_Time = 1.1 + i;
        c.CompInfo.dRTime_DTM = 0.05;
        c.CompInfo.bComp_MainD = 1;
        c.CompInfo.bComp_Det[1] = 1;
        c.CompInfo.iGroup_Num[0] = i < 2 ? 1 : 2;
    }
    // Only components 0 and 1 are calibrated, so component 2 serves the tests as the uncalibrated
    // case.
    for (int i = 0; i < 2; ++i) {
        TChromComp& c = ch->methCOMPS[std::size_t(i)];
        c.GradInfo.bGrad_Func = 1;
        c.GradInfo.bFlag_Grad[1] = 1;
        // With function 1 these print "y=k1*x + k0" and "k0=0.0125 ; k1=0.00015" for component 0;
        // the error and correlation print rounded as "1.23" and "0.9999".
        c.GradInfo.dGrad_K0[2] = 0.0125;
        c.GradInfo.dGrad_K1[2] = 1.5e-4 * (i + 1);
        c.GradInfo.dGrad_SKO[2] = 1.234;
        c.GradInfo.dGrad_KCor[2] = 0.99987;
        c.GradInfo.dComp_CoefAdd = 1.02;
        c.GradInfo.bSize_Grad_Stand = 11;
        for (int p = 0; p < 3; ++p) {
            TYPE_COMP_POINT pt{};
            pt.dGrad_Conc = 10.0 * (p + 1);
            pt.dGrad_RespS[1] = 12345.5 * (p + 1);
            setText(pt.szName_Chrom, "cal-01.chr");
            setText(pt.szDate, "12.10.26");
            c.GradPointList.push_back(pt);
        }
        // The point count matches the three points pushed.
        c.GradInfo.iNum_PointAll = 3;
    }
    for (int g = 0; g < 2; ++g) {
        TYPE_GROUP& gr = ch->methGROUPS[std::size_t(g)].GroupInfo;
        // Time windows 0.5 to 2.5 and 2.5 to 5; the first prints as "0.5 - 2.5".
        setText(gr.szGroup_Name, g == 0 ? "Лёгкие" : "Тяжёлые");
        gr.dGroup_TimeBeg = g == 0 ? 0.5 : 2.5;
        gr.dGroup_TimeEnd = g == 0 ? 2.5 : 5;
    }
    // Two detectors to match the events and calibration flags, which refer to detector index 1.
    ch->DetectorsCount = 2;
    ch->Detectors[0] = TDetector{"ПИД", 0, 0, 0, 0, true, true, 0, 1, 0};
    ch->Detectors[1] = TDetector{"ДТП", 1, 1, 0, 0, true, true, 1, 1, 0};
    return ch;
}

INFORM_PRINT printSettings() {
    // Every section and every parameter flag is on, with all selection flags left at zero, so
    // whole tables print.
    INFORM_PRINT pi{};
    pi.iPrint_Version = 16;
    pi.bPrint_Met = 1;
    for (int i = 0; i < 11; ++i) pi.bPrint_MetPar[i] = 1;
    pi.bPrint_Comp = 1;
    for (int i = 0; i < 4; ++i) pi.bPrint_CompPar[i] = 1;
    pi.bPrint_Group = 1;
    for (int i = 0; i < 3; ++i) pi.bPrint_GroupPar[i] = 1;
    pi.bPrint_Grad = 1;
    for (int i = 0; i < 3; ++i) pi.bPrint_GradPar[i] = 1;
    pi.iPrint_Index = -1;
    return pi;
}

class MethodReport : public ::testing::Test {
  protected:
    // Same setup as the calibration fixture; the method report is marked on the shared job.
    void SetUp() override {
        reportstest::ensureApp();
        platform::setMessageSink(&messages);
        LangIndex = 1;
        job.CS_METHOD = true;
    }
    void TearDown() override {
        platform::setMessageSink(nullptr);
        LangIndex = 1;
    }
    QString prepare(TDataModule1& dm, TChromModule& chrom) {
        QString error;
        EXPECT_TRUE(PrepareMethodReport(dm, chrom, job, &error)) << error.toStdString();
        // Reads the report the data module holds in CommonReport, which the method report prepares
        // into.
        const engine::PreparedReport& r = dm.CommonReport->prepared();
        QStringList pages;
        for (int p = 0; p < r.pageCount(); ++p) pages << r.pageTexts(p).join(QLatin1Char('|'));
        return pages.join(QLatin1Char('#'));
    }
    platform::RecordingMessageSink messages;
    TComStrEncode job;
};

// Returns the named switch; a missing name records a failure but does not abort, so a misspelt
// switch cannot pass a FALSE check silently.
bool on(const std::vector<SwitchValue>& v, std::string_view name) {
    for (const SwitchValue& s : v)
        if (name == s.name) return s.on;
    ADD_FAILURE() << "no switch " << name;
    return false;
}

}  // namespace

TEST(MethodPrintOptions, EveryFlagLandsInItsOwnField) {
    // One flag at a time: exactly the expected field is set.
    struct Case {
        const char* what;
        std::function<void(INFORM_PRINT&)> set;
        std::function<bool(const TMethodPrint&)> get;
    };
    // Each case sets one print flag and reads the one field it should set; the values 2 and 255
    // show that any non-zero byte counts as on.
    const std::vector<Case> cases = {
        {"Met", [](INFORM_PRINT& p) { p.bPrint_Met = 1; }, [](auto& m) { return m.Visible; }},
        {"MetPar0", [](auto& p) { p.bPrint_MetPar[0] = 1; }, [](auto& m) { return m.Pasport; }},
        {"MetPar1", [](auto& p) { p.bPrint_MetPar[1] = 1; }, [](auto& m) { return m.Temperatures; }},
        {"MetPar2", [](auto& p) { p.bPrint_MetPar[2] = 1; }, [](auto& m) { return m.Gases; }},
        {"MetPar3", [](auto& p) { p.bPrint_MetPar[3] = 1; }, [](auto& m) { return m.IdentParams; }},
        {"MetPar4", [](auto& p) { p.bPrint_MetPar[4] = 1; }, [](auto& m) { return m.IntegrEvents; }},
        {"MetPar5", [](auto& p) { p.bPrint_MetPar[5] = 1; }, [](auto& m) { return m.CalcParams; }},
        {"MetPar6", [](auto& p) { p.bPrint_MetPar[6] = 1; }, [](auto& m) { return m.Devices; }},
        {"MetPar7", [](auto& p) { p.bPrint_MetPar[7] = 1; }, [](auto& m) { return m.SplitMode; }},
        {"MetPar8", [](auto& p) { p.bPrint_MetPar[8] = 1; }, [](auto& m) { return m.EconomMode; }},
        {"MetPar9", [](auto& p) { p.bPrint_MetPar[9] = 1; }, [](auto& m) { return m.BlowMode; }},
        {"MetPar10", [](auto& p) { p.bPrint_MetPar[10] = 1; }, [](auto& m) { return m.UserFormula; }},
        {"Comp", [](auto& p) { p.bPrint_Comp = 1; }, [](auto& m) { return m.Components.Visible; }},
        {"CompPar0", [](auto& p) { p.bPrint_CompPar[0] = 2; },
         [](auto& m) { return m.Components.Pasport; }},
        {"CompPar1", [](auto& p) { p.bPrint_CompPar[1] = 1; },
         [](auto& m) { return m.Components.Properties; }},
        {"CompPar2", [](auto& p) { p.bPrint_CompPar[2] = 1; },
         [](auto& m) { return m.Components.Grad; }},
        {"CompPar3", [](auto& p) { p.bPrint_CompPar[3] = 255; },
         [](auto& m) { return m.Components.Group; }},
        {"CompSelect", [](auto& p) { p.bPrint_CompSelect = 1; },
         [](auto& m) { return m.Components.Diapason; }},
        {"Group", [](auto& p) { p.bPrint_Group = 1; }, [](auto& m) { return m.Groups.Visible; }},
        {"GroupPar0", [](auto& p) { p.bPrint_GroupPar[0] = 1; },
         [](auto& m) { return m.Groups.Pasport; }},
        {"GroupPar1", [](auto& p) { p.bPrint_GroupPar[1] = 1; },
         [](auto& m) { return m.Groups.Properties; }},
        {"GroupPar2", [](auto& p) { p.bPrint_GroupPar[2] = 1; },
         [](auto& m) { return m.Groups.Grad; }},
        {"GroupSelect", [](auto& p) { p.bPrint_GroupSelect = 1; },
         [](auto& m) { return m.Groups.Diapason; }},
        {"Grad", [](auto& p) { p.bPrint_Grad = 1; }, [](auto& m) { return m.Grad.Visible; }},
        {"GradPar0", [](auto& p) { p.bPrint_GradPar[0] = 1; },
         [](auto& m) { return m.Grad.GradGraf; }},
        {"GradPar1", [](auto& p) { p.bPrint_GradPar[1] = 1; },
         [](auto& m) { return m.Grad.GradCoef; }},
        {"GradPar2", [](auto& p) { p.bPrint_GradPar[2] = 1; },
         [](auto& m) { return m.Grad.GradPoint; }},
    };
    for (const Case& c : cases) {
        INFORM_PRINT pi{};
        c.set(pi);
        const TMethodPrint mp = MethodPrintOf(pi);
        int set = 0;
        // Counts the getters that are true across all cases; it must be exactly one, so no flag
        // also sets another field.
        for (const Case& other : cases) set += other.get(mp) ? 1 : 0;
        EXPECT_TRUE(c.get(mp)) << c.what;
        EXPECT_EQ(set, 1) << c.what;
        // No print flag turns on Groups.Group.
        EXPECT_FALSE(mp.Groups.Group) << c.what;
    }
    // The range bounds are copied unclamped; clamping is MethodRowRange's job.
    INFORM_PRINT pi{};
    pi.iPrint_CompOne = 3;
    pi.iPrint_CompLast = 5;
    pi.iPrint_GroupOne = 2;
    pi.iPrint_GroupLast = 9;
    const TMethodPrint mp = MethodPrintOf(pi);
    EXPECT_EQ(mp.Components.DiapasonStart, 3);
    EXPECT_EQ(mp.Components.DiapasonEnd, 5);
    EXPECT_EQ(mp.Groups.DiapasonStart, 2);
    EXPECT_EQ(mp.Groups.DiapasonEnd, 9);
}

// Start and end are 1-based inclusive and become a 0-based first row and a count clamped to the
// table; with selection off, the whole table prints.
TEST(MethodRowRange, RangesNeverLeaveTheTable) {
    struct Case {
        bool diapason;
        int start, end, loaded;
        RowRange want;
    };
    // Traces: 3..5 of 4 gives rows 3 and 4, i.e. {2, 2}; a start of 0 acts as 1; 5..9 gives {4,
    // 0}; a reversed 3..1 gives {2, 0}; a negative loaded count gives nothing.
    const Case cases[] = {
        {false, 0, 0, 4, {0, 4}},       {true, 3, 5, 4, {2, 2}},
        {true, 0, 2, 4, {0, 2}},        {true, 1, 2, 4, {0, 2}},
        {true, 5, 9, 4, {4, 0}},        {true, 3, 1, 4, {2, 0}},
        {true, 2, INT_MIN, 4, {1, 0}},  {true, INT_MIN, INT_MAX, 4, {0, 4}},
        {true, INT_MAX, INT_MAX, 4, {4, 0}}, {false, 0, 0, -1, {0, 0}},
        {true, 1, 1000, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        TMethCompPrint p;
        p.Diapason = c.diapason;
        p.DiapasonStart = c.start;
        p.DiapasonEnd = c.end;
        const RowRange r = MethodRowRange(p, c.loaded);
        EXPECT_EQ(r, c.want) << c.start << ".." << c.end << " of " << c.loaded;
        // The invariant each case must keep: the range never reaches past the loaded rows, even
        // when the loaded count is negative.
        EXPECT_LE(r.first + r.count, std::max(c.loaded, 0));
    }
}

TEST(MethodSwitches, OnceBeforeTheReport) {
    auto ch = method();
    TMethodPrint mp = MethodPrintOf(printSettings());
    // Switches for the whole report are computed once from the method, the print options and the
    // printed row ranges of components and groups.
    std::vector<SwitchValue> v = MethodReportVisibles(*ch, mp, {0, 4}, {0, 2});
    EXPECT_TRUE(on(v, "MethodCompPasport"));
    EXPECT_TRUE(on(v, "MethodCompTimeWindow"));
    EXPECT_FALSE(on(v, "MethodCompVolumeWindow"));
    EXPECT_FALSE(on(v, "MethodCompHeat"));
    // The heat switch follows bType_CalculAdd 2 alone.
    ch->method.bType_CalculAdd = 2;  // heat values of natural gas
    EXPECT_TRUE(on(MethodReportVisibles(*ch, mp, {0, 4}, {0, 2}), "MethodCompHeat"));
    // Identification type 2 with bBase_Index 1 turns off both the index and time windows; setting
    // bBase_Index back to 0 brings the index window back.
    ch->method.bIdent_Type = 2;
    ch->method.bBase_Index = 1;  // index is a boiling temperature: no index window
    v = MethodReportVisibles(*ch, mp, {0, 4}, {0, 2});
    EXPECT_FALSE(on(v, "MethodCompIndexWindow"));
    EXPECT_FALSE(on(v, "MethodCompTimeWindow"));
    ch->method.bBase_Index = 0;
    EXPECT_TRUE(on(MethodReportVisibles(*ch, mp, {0, 4}, {0, 2}), "MethodCompIndexWindow"));
    // A switch of the report-wide set also follows its own print option.
    mp.Grad.GradCoef = false;
    EXPECT_FALSE(on(MethodReportVisibles(*ch, mp, {0, 4}, {0, 2}), "MethodGradCoef"));
}

TEST(MethodSwitches, GasolineColumnsLookAtThePrintedRowsOnly) {
    auto ch = method();
    TYPE_METHOD& m = ch->method;
    m.bType_Calcul = 1;
    m.bType_CalculAdd = 3;
    INFORM_PRINT pi{};
    pi.bPrint_Comp = 1;
    pi.bPrint_CompPar[1] = 1;  // properties only: the gasoline page
    // Selecting rows 3..5 of four components prints components 2 and 3, so only their values may
    // turn gasoline columns on.
    pi.bPrint_CompSelect = 1;
    pi.iPrint_CompOne = 3;
    pi.iPrint_CompLast = 5;
    const TMethodPrint mp = MethodPrintOf(pi);
    // Calculation 1 with additional calculation 3, and only component properties asked for,
    // selects the gasoline form.
    ASSERT_TRUE(CompGasolineForm(m, mp));
    ch->methCOMPS[0].CompInfo.dComp_Molekula = 16.04;  // outside the range
    ch->methCOMPS[2].CompInfo.dComp_Density = 0.507;   // inside
    ch->methCOMPS[3].CompInfo.dComp_Tkip = -0.5;
    ch->methCOMPS[3].GradInfo.dComp_CoefRelNor = 1.1;
    const RowRange r = MethodRowRange(mp.Components, 4);
    ASSERT_EQ(r, (RowRange{2, 2}));
    // The group range is empty, so no group column turns on.
    const std::vector<SwitchValue> v = MethodReportVisibles(*ch, mp, r, {0, 0});
    // The molar mass set on component 0 lies outside the printed rows and must not turn its column
    // on.
    EXPECT_FALSE(on(v, "MethodCompReportPrintBenzinMolMassa"));
    EXPECT_TRUE(on(v, "MethodCompReportPrintBenzinPlotnost"));
    EXPECT_TRUE(on(v, "MethodCompReportPrintBenzinTKip"));
    EXPECT_TRUE(on(v, "MethodCompReportPrintBenzinCoefRel"));
    EXPECT_FALSE(on(v, "MethodCompReportPrintBenzinDavlNasPara"));
    EXPECT_FALSE(on(v, "MethodGroupReportPrintBenzinPlotnost"));
}

TEST(MethodSwitches, PerRowFromTheComponent) {
    auto ch = method();
    const TMethodPrint mp = MethodPrintOf(printSettings());
    TYPE_METHOD& m = ch->method;
    // Calibrated component 0: function, coefficients and points show.
    std::vector<SwitchValue> v = CompRowVisibles(m, mp, ch->methCOMPS[0]);
    EXPECT_TRUE(on(v, "MethodGradFunc_SCO"));
    EXPECT_TRUE(on(v, "MethodGradCoef"));
    EXPECT_TRUE(on(v, "MethodGradPoint"));
    EXPECT_TRUE(on(v, "MethodCompGroup"));
    EXPECT_FALSE(on(v, "MethodCompType"));
    EXPECT_FALSE(on(v, "MethodCompPoperties"));
    // Component 2 has no points: nothing of the calibration but the section itself.
    v = CompRowVisibles(m, mp, ch->methCOMPS[2]);
    EXPECT_FALSE(on(v, "MethodGradFunc_SCO"));
    EXPECT_FALSE(on(v, "MethodGradCoef"));
    EXPECT_FALSE(on(v, "MethodGradPoint"));
    EXPECT_TRUE(on(v, "MethodCompGrad"));
    // A main detector outside the arrays counts as no calibration.
    ch->methCOMPS[0].CompInfo.bComp_MainD = 12;
    EXPECT_FALSE(on(CompRowVisibles(m, mp, ch->methCOMPS[0]), "MethodGradFunc_SCO"));
    ch->methCOMPS[0].CompInfo.bComp_MainD = 1;
    // Relative-coefficient form of an internal calculation: no function, the coefficient row.
    m.bType_Calcul = 1;
    ch->methCOMPS[0].GradInfo.bGrad_Func = 8;
    v = CompRowVisibles(m, mp, ch->methCOMPS[0]);
    EXPECT_FALSE(on(v, "MethodGradFunc_SCO"));
    EXPECT_TRUE(on(v, "MethodOtnCoef"));
    // Reference-only time window under identification by relative volume.
    m.bIdent_Type = 1;
    EXPECT_FALSE(on(CompRowVisibles(m, mp, ch->methCOMPS[0]), "MethodCompTimeWindow"));
    ch->methCOMPS[0].CompInfo.bComp_Reper = 1;
    v = CompRowVisibles(m, mp, ch->methCOMPS[0]);
    EXPECT_TRUE(on(v, "MethodCompTimeWindow"));
    EXPECT_TRUE(on(v, "MethodCompType"));
}

TEST(MethodTexts, FunctionsAndCoefficients) {
    struct Case {
        int calc, add, gost, f;
        const char* func;
        const char* coefs;
    };
    // Coefficients are k0 to k3 = 1, 2, 3, 4: function 0 lists only k1, function 1 lists k0 and
    // k1, and the cubic lists all four. A relative coefficient, the f2 forms and an unknown
    // function 40 list none.
    const Case cases[] = {
        {2, 0, 0, 0, "y=k1*x", "k1=2"},
        {2, 0, 0, 1, "y=k1*x + k0", "k0=1 ; k1=2"},
        {0, 0, 0, 5, "y=k3*x^3+k2*x^2 + k1*x + k0", "k0=1 ; k1=2 ; k2=3 ; k3=4"},
        {1, 0, 0, 8, "Отн.коэффициент", ""},
        {1, 0, 0, 9, "y= f2(x)", ""},
        {2, 0, 0, 8, "y= f2(x)", ""},
        {2, 5, 0, 3, "lg(y)=k1*lg(x)+k0", "k0=1 ; k1=2 ; k2=3"},
        {2, 6, 4, 9, "x=k1*y, x=k3*y+к2", "k1=2 ; k2=3 ; k3=4"},
        {2, 7, 0, 1, "x=k0*y^k1", "k0=1 ; k1=2"},
        {2, 7, 0, 2, "y=sqrt(x)", ""},
        {3, 0, 0, 11, "y= sqrt(x)", ""},
        {2, 0, 0, 40, "", ""},
    };
    // A default-constructed format is used throughout, so the expected numbers use its settings.
    const FormatSettings fmt;
    for (const Case& c : cases) {
        TYPE_METHOD m{};
        m.bType_Calcul = std::uint8_t(c.calc);
        m.bType_CalculAdd = std::uint8_t(c.add);
        m.bType_GasGost = std::uint8_t(c.gost);
        EXPECT_EQ(GradFunctionText(m, c.f, 1), QString::fromUtf8(c.func)) << c.calc << "/" << c.f;
        EXPECT_EQ(CoefficientsText(m, c.f, {1, 2, 3, 4}, fmt), QString::fromUtf8(c.coefs))
            << c.calc << "/" << c.add << "/" << c.f;
    }
    TYPE_METHOD m{};
    m.bType_Calcul = 2;
    // The NaN k0 is left out; 1.2345678e-9 prints with seven significant digits and a three-digit
    // exponent.
    EXPECT_EQ(CoefficientsText(m, 1, {std::nan(""), 1.2345678e-9, 0, 0}, fmt),
              QStringLiteral("k1=1.234568E-009"));
    // The last argument is the language (2 English, 1 Russian); the flag before it picks between
    // the two spellings of "объемная", and code 9 has no unit.
    EXPECT_EQ(GradUnitText(m, 0, 8, 0, false, 2), QStringLiteral(" ppp volum."));
    m.bType_Calcul = 1;
    EXPECT_EQ(GradUnitText(m, 2, 0, 0, true, 1), QStringLiteral("объемная доля %"));
    EXPECT_EQ(GradUnitText(m, 2, 0, 0, false, 1), QStringLiteral("обьемная доля %"));
    EXPECT_EQ(GradUnitText(m, 9, 0, 0, false, 1), QString());
}

TEST(MethodTexts, DetectorNamesByChannel) {
    DetectorNaming n;
    // Three module lines and four detectors per module, named by channel.
    n.moduleLines = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    n.detectorsInModule = 4;
    n.byChannel = true;
    n.channelNames = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    n.multiDet = '&';
    const std::uint8_t flags[10] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    // The first five flags are set: the three channel names come first, then the built-in "ДТП-2";
    // passing false leaves out the built-in name.
    EXPECT_EQ(n.list(flags, true), QStringLiteral("A,B,C,ДТП-2"));
    EXPECT_EQ(n.list(flags, false), QStringLiteral("A,B,C"));
    n.lang = 2;
    // In English the same detector reads "TCD-2"; index 12 has no detector and gives an empty
    // name.
    EXPECT_EQ(n.name(3, true), QStringLiteral("TCD-2"));
    EXPECT_EQ(n.name(12, true), QString());
}

// The picture index is the row itself, but only when every condition holds and the row lies inside
// the list.
TEST(MethodPictures, OnePicturePerRowInOrder) {
    GradPictureInput in;
    in.pictureObject = in.graphsWanted = in.pictureDecoded = true;
    in.detectorCalibrated = in.somePointInUse = in.functionUsable = true;
    in.row = 2;
    in.listSize = 3;
    EXPECT_EQ(GradPictureIndex(in), 2);
    struct Off {
        const char* why;
        std::function<void(GradPictureInput&)> change;
    };
    const Off offs[] = {
        {"no object", [](auto& i) { i.pictureObject = false; }},
        {"not asked", [](auto& i) { i.graphsWanted = false; }},
        {"list shorter", [](auto& i) { i.listSize = 2; }},
        {"undecodable", [](auto& i) { i.pictureDecoded = false; }},
        {"not calibrated", [](auto& i) { i.detectorCalibrated = false; }},
        {"every point out", [](auto& i) { i.somePointInUse = false; }},
        {"relative coefficient", [](auto& i) { i.functionUsable = false; }},
    };
    for (const Off& o : offs) {
        // Each change is applied to a fresh copy, so exactly one condition fails at a time.
        GradPictureInput x = in;
        o.change(x);
        EXPECT_EQ(GradPictureIndex(x), -1) << o.why;
    }
}

TEST_F(MethodReport, PrintsThePassportComponentsCalibrationProgramsAndEvents) {
    auto ch = method();
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    // The second picture does not decode: the first component keeps its own picture and the
    // second shows none (the list is not shifted).
    dm.CompGradBitmapList = {picture(Qt::red), QImage(), picture(Qt::blue)};
    const QString text = prepare(dm, *ch);
    for (const char* want : {"Паспорт метода", "Природный газ ГОСТ 31371", "Метан", "н-Бутан",
                             "Компонент   №", "k0=0.0125 ; k1=0.00015", "y=k1*x + k0",
                             "%мол.", "1.23", "0.9999", "Лёгкие", "0.5 - 2.5", "185",
                             "Запретить разметку пиков", "0.35"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    // Pictures: component 0 shows the first picture, component 1 none.
    const engine::PreparedReport& prepared = dm.CommonReport->prepared();
    int images = 0;
    // Walks every item of every page and checks each placed image, so a stray second picture would
    // also fail the count.
    for (const engine::PreparedPage& page : prepared.pages())
        for (const engine::Item& it : page.items)
            if (const auto* im = std::get_if<engine::ImageItem>(&it)) {
                ++images;
                const auto& img = prepared.images().at(std::size_t(im->image));
                EXPECT_EQ(img->pixelColor(1, 1), QColor(Qt::red));
            }
    EXPECT_EQ(images, 1);
    // Preparing the method report marks the data module as printing a method, not a chromatogram.
    EXPECT_TRUE(dm.MethodPrint);
    EXPECT_FALSE(dm.ChromPrint);
}

TEST_F(MethodReport, EnglishAndARangeOfComponents) {
    LangIndex = 2;
    auto ch = method();
    TDataModule1 dm(2);
    dm.PrintInfo = printSettings();
    // Rows 2..3 select the second and third components; their names are printed as stored, even in
    // English.
    dm.PrintInfo.bPrint_CompSelect = 1;
    dm.PrintInfo.iPrint_CompOne = 2;
    dm.PrintInfo.iPrint_CompLast = 3;
    const QString text = prepare(dm, *ch);
    for (const char* want : {"Method passport", "Component   No.", "Calibration points", "Этан",
                             "Пропан", "Peaks marking disable"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    EXPECT_FALSE(text.contains(QStringLiteral("Метан")));
    EXPECT_FALSE(text.contains(QStringLiteral("н-Бутан")));
}

// Each value below points outside its table: 5000 components, a negative group count, main
// detector 200, group numbers 999 and -4, a NaN slope, 70 events, and a range starting at INT_MIN.
TEST_F(MethodReport, HostileCountsAndIndexesReadNothingOutside) {
    auto ch = method();
    TYPE_METHOD& m = ch->method;
    m.iMax_Comp = 5000;  // more than the table holds
    m.iMax_Group = -3;
    ch->methCOMPS[0].CompInfo.bComp_MainD = 200;
    ch->methCOMPS[0].CompInfo.bComp_Base = 7;
    ch->methCOMPS[1].CompInfo.iGroup_Num[1] = 999;
    ch->methCOMPS[1].CompInfo.iGroup_Num[2] = -4;
    ch->methCOMPS[1].GradInfo.dGrad_K1[2] = std::numeric_limits<double>::quiet_NaN();
    m.iProc_NumEvent[1] = 70;
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    dm.PrintInfo.bPrint_CompSelect = 1;
    dm.PrintInfo.iPrint_CompOne = INT_MIN;
    dm.PrintInfo.iPrint_CompLast = 4;
    dm.CompGradBitmapList = {picture(Qt::red)};
    // Preparing must still succeed inside prepare, print the components that exist, and never
    // print the NaN.
    const QString text = prepare(dm, *ch);
    EXPECT_TRUE(text.contains(QStringLiteral("Этан")));
    EXPECT_FALSE(text.contains(QStringLiteral("NAN")));
}

TEST_F(MethodReport, GasolinePageShowsOnlyColumnsWithValues) {
    auto ch = method();
    TYPE_METHOD& m = ch->method;
    m.bType_Calcul = 1;
    m.bType_CalculAdd = 3;
    ch->methCOMPS[1].CompInfo.dComp_Density = 0.572;
    ch->methCOMPS[1].CompInfo.iGroup_Num[1] = 2;
    ch->methGROUPS[1].GroupInfo.dGroup_Oktan = 92.5;
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    // The comparison yields 1 only for index 1, so only the properties parameter is on.
    for (int i = 0; i < 4; ++i) dm.PrintInfo.bPrint_CompPar[i] = i == 1;  // properties only
    // Group printing is off, yet the group octane number still appears on the gasoline page.
    dm.PrintInfo.bPrint_Group = 0;
    const QString text = prepare(dm, *ch);
    EXPECT_TRUE(text.contains(QStringLiteral("Плотность кг/л")));
    EXPECT_TRUE(text.contains(QStringLiteral("0.572")));
    EXPECT_TRUE(text.contains(QStringLiteral("92.5")));
    // No component has a molar mass, so its column is dropped.
    EXPECT_FALSE(text.contains(QStringLiteral("Молек. масса г/моль")));
    EXPECT_FALSE(text.contains(QStringLiteral("Компонент   №")));  // not the full page
}

TEST_F(MethodReport, HeatValuesAndLiquefiedGasTables) {
    auto ch = method();
    TYPE_METHOD& m = ch->method;
    m.bType_Calcul = 2;
    m.bType_CalculAdd = 2;  // natural gas: heat of combustion
    TYPE_COMP& c = ch->methCOMPS[0].CompInfo;
    c.dComp_Molekula = 16.043;
    c.dDjoul_T20[0] = 37.06;
    c.dDjoul_T20[1] = 8851;
    c.dDjoul_T0[2] = 35.82;
    c.dSqrtB[0] = 0.0447;
    c.dComp_RelDensity[0] = 0.5548;
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    // With additional calculation 2, the heat-of-combustion table prints the values set on
    // component 0, and the fugacity table is absent.
    QString text = prepare(dm, *ch);
    for (const char* want : {"Теплота сгорания", "Молекулярная масса", "16.043", "37.06", "8851",
                             "35.82", "0.0447", "0.5548", "МДж/м3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    EXPECT_FALSE(text.contains(QStringLiteral("Фугитивность")));

    m.bType_Calcul = 1;  // liquefied gas: density and fugacity tables
    c.dDensity_Gaz[0] = 0.621;
    c.dFug_Gaz[8 * 3 + 7] = 1.875;
    // A fresh data module, so nothing from the first preparation carries over.
    TDataModule1 dm2(1);
    dm2.PrintInfo = printSettings();
    text = prepare(dm2, *ch);
    for (const char* want : {"Фугитивность", "Плотность ,кг/м3", "0.621", "-50", "50", "1.875",
                             "- 40 град."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    EXPECT_FALSE(text.contains(QStringLiteral("Теплота сгорания")));
}

TEST_F(MethodReport, ExportModeWritesTheRenderedReportOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto ch = method();
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    // Both the data module and the job are put in export mode, so ShowMethodReport writes a file
    // instead of showing the report.
    dm.ExportMode = true;
    job.CS_EXPORT = true;
    const QString pdf = dir.filePath(QStringLiteral("method.pdf"));
    records::setAnsiText(dm.PrintInfo.szImport_Name, sizeof dm.PrintInfo.szImport_Name,
                         pdf.toStdString());
    // Type 6 writes a PDF to the import name; the file must start with the PDF signature.
    dm.PrintInfo.bImport_Type = 6;
    ShowMethodReport(dm, *ch, job);
    QFile f(pdf);
    // The sink's messages are shown if the file is missing, since that is where the report says
    // why.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << messages.texts().join('|').toStdString();
    EXPECT_EQ(f.read(5), QByteArray("%PDF-"));
    // A text report is chromatogram data: nothing is written, the user is told.
    const QString txt = dir.filePath(QStringLiteral("method.txt"));
    records::setAnsiText(dm.PrintInfo.szImport_Name, sizeof dm.PrintInfo.szImport_Name,
                         txt.toStdString());
    dm.PrintInfo.bImport_Type = 9;
    // Cleared first, so the count below is only the message about the text export.
    messages.requests.clear();
    ShowMethodReport(dm, *ch, job);
    EXPECT_FALSE(QFile::exists(txt));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.texts().join('|').contains(QStringLiteral("метода")));
}

TEST_F(MethodReport, PointTableHeadsFollowTheAdditionalCalculation) {
    // Under external standard the volume column goes with additional calculations 5, 6 and 9,
    // and calculation 5 weighs its standards: "Масса" in "нг" heads the concentration column.
    struct Case {
        int add;
        bool volume, mass;
    };
    // Each case gives the additional calculation and whether the volume column and the mass head
    // appear.
    for (const Case& k : {Case{0, true, false}, Case{5, false, true}, Case{6, false, false},
                          Case{9, false, false}}) {
        SCOPED_TRACE(k.add);
        auto ch = method();
        ch->method.bType_CalculAdd = std::uint8_t(k.add);
        TDataModule1 dm(1);
        dm.PrintInfo = printSettings();
        const QString text = prepare(dm, *ch);
        ASSERT_TRUE(text.contains(QStringLiteral("Точки градуировки")));
        EXPECT_EQ(text.contains(QStringLiteral("|Объем|")), k.volume);
        // No case prints a molar-mass unit in the point table.
        EXPECT_EQ(text.contains(QStringLiteral("г/моль")), false);
        EXPECT_EQ(text.contains(QStringLiteral("|Масса|")) && text.contains(QStringLiteral("|нг|")),
                  k.mass);
        // The concentration head is there exactly when the mass head is not.
        EXPECT_EQ(text.contains(QStringLiteral("|Концентрация|")), !k.mass);
    }
}

// Every step of the first column's temperature program prints whole, the last one included: a
// 34-step program keeps the hold time and rate of row 34 (they were once left out).
TEST_F(MethodReport, EveryTemperatureProgramStepPrintsWhole) {
    auto ch = method();
    TYPE_METHOD& m = ch->method;
    // Each stored step is three consecutive 8-byte doubles (temperature, hold time, rate) in a
    // byte buffer, so memcpy is used instead of a cast to double.
    auto step = [](std::uint8_t* at, double t, double time, double rate) {
        std::memcpy(at, &t, 8);
        std::memcpy(at + 8, &time, 8);
        std::memcpy(at + 16, &rate, 8);
    };
    // The first four steps sit in the dContr arrays; the three byte blocks then continue the
    // program, so that index 4 of the last block lands on row 34.
    for (int r = 0; r < 4; ++r) {
        m.dContr_TempC[r] = 40 + r;
        m.dContr_TempT[r] = 1;
        m.dContr_TempS[r] = 2;
    }
    for (int i = 0; i < 16; ++i) step(m.stTCol6_20 + 24 * i, 50 + i, 1, 2);
    for (int i = 1; i < 11; ++i) step(m.stTCol20_30 + 24 * i, 70 + i, 1, 2);
    for (int i = 1; i < 4; ++i) step(m.stTCol30_34 + 24 * i, 90 + i, 1, 2);
    // Temperature 263 appears nowhere else, so finding its cell locates the row.
    step(m.stTCol30_34 + 24 * 4, 263, 17.25, 6.75);  // row 34: a hold and a rate of its own
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    prepare(dm, *ch);
    const engine::PreparedReport& r = dm.CommonReport->prepared();
    // The row's cells in page order: "34", "263", its time and its rate.
    QStringList cells;
    for (int p = 0; p < r.pageCount(); ++p) cells << r.pageTexts(p);
    // The cells are collected across all pages, so the row is found even when the program breaks
    // over a page.
    const qsizetype at = cells.indexOf(QStringLiteral("263"));
    ASSERT_GE(at, 1);
    EXPECT_EQ(cells.value(at - 1), QStringLiteral("34"));
    // The separator is read from the report, so the expectation holds under either locale setting.
    const QChar sep = dm.CommonReport->decimalSeparator();
    EXPECT_EQ(cells.value(at + 1), QStringLiteral("17") + sep + QStringLiteral("25"));
    EXPECT_EQ(cells.value(at + 2), QStringLiteral("6") + sep + QStringLiteral("75"));
}

// On landscape paper the method pages use the page's width: the tables are not left at the
// portrait width with 40 % of the sheet blank.
TEST_F(MethodReport, LandscapePagesUseThePageWidth) {
    auto ch = method();
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    // Orientation 1 gives pages wider than they are tall, which the loop asserts for every page.
    dm.PrintInfo.bPrint_Orientation = 1;
    prepare(dm, *ch);
    const engine::PreparedReport& r = dm.CommonReport->prepared();
    ASSERT_GT(r.pageCount(), 0);
    for (int p = 0; p < r.pageCount(); ++p) {
        const engine::PreparedPage& page = r.pages()[std::size_t(p)];
        ASSERT_GT(page.width, page.height);
        double right = 0;
        for (const engine::Item& it : page.items)
            if (const auto* t = std::get_if<engine::TextItem>(&it))
                right = std::max(right, t->rect.right());
        // The rightmost text must pass 90 % of the width yet stay within the 37 px right margin.
        EXPECT_GT(right, 0.9 * page.width) << "page " << p + 1;
        EXPECT_LE(right, page.width - 37) << "page " << p + 1;  // inside the right margin
    }
    // Preparing again widens nothing twice.
    prepare(dm, *ch);
    double right = 0;
    for (const engine::Item& it : dm.CommonReport->prepared().pages()[0].items)
        if (const auto* t = std::get_if<engine::TextItem>(&it)) right = std::max(right, t->rect.right());
    EXPECT_LE(right, dm.CommonReport->prepared().pages()[0].width - 37);
}
