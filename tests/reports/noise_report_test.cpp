// The noise and metrology report: the small-value and interval forms, the detector tests, the
// switch rules per kind of measurement, the page in both languages and the definition's contract.
#include "reports/noise/noise_report.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <limits>

#include "engine/Model.h"
#include "engine/Prepared.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "records/text.h"
#include "reports/content/chrom_content.h"
#include "reports/data_module1.h"
#include "reports/switches.h"
#include "support.h"

using namespace tiberlan;
using reports::FormatSettings;

namespace {

// Quiet NaN that the forms must print as "-", and that stands for a missing amplifier voltage in
// the detection-limit page.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the array by reference, so N is the declared size of the record field and the caller
// cannot pass a wrong length to records::setAnsiText.
template <std::size_t N>
void setText(char (&field)[N], const char* utf8) {
    records::setAnsiText(field, N, utf8);
}

// A detection-limit measurement of a process chromatograph with a thermal-conductivity detector.
INFORM_NOISE_SLOPE processLimit() {
    // Value-initialised, so every field not set below is zero, including bLimit_Noise,
    // bLimit_Propan and bFlag_UECD; other tests switch those on.
    INFORM_NOISE_SLOPE n{};
    n.bNum_Page = reports::kNoiseProcessChromatograph;
    n.bNum_Chrom = 3;
    setText(n.szNameChrom, "Кристалл 2000М");
    setText(n.szNameMan, "Иванова А.С.");
    setText(n.szNameFile, "noise-0412.chr");
    setText(n.szNameDet, "ДТП-1");
    n.dInterval_Beg = 1.5;
    n.dInterval_End = 11.75;
    // One chained assignment sets all three flags to 1.
    n.bWork_Noise = n.bTest_Noise = n.bTest_Slope = 1;
    n.dWork_Noise = 0.0123456;
    n.dLimit_Noise = 1.234567891e-6;
    n.dLimit_Slope = 4.5e-5;
    n.dLimit_NoiseDet = 0.0125;
    n.iPrint_Index = -1;
    n.bNumComp_FGC = 3;
    const char* names[] = {"Метан", "Этан", "Пропан"};
    // Component names share one flat array in 25-character slots: row r starts at offset 25*r, so
    // the third name starts at 50. The limits come out as 4.56e-8, 9.12e-8 and 1.368e-7, which the
    // page must show as 0.0000000456, 0.0000000912 and 0.000000136.
    for (int r = 0; r < 3; ++r) {
        records::setAnsiText(n.szNameComp_FGC + 25 * r, 25, names[r]);
        n.dConc_FGC[r] = 0.5 + r;
        n.dHeight_FGC[r] = 12.5 * (r + 1);
        n.dLimit_FGC[r] = 4.56e-8 * (r + 1);
    }
    return n;
}

// Tests such as AnalysisInEnglish change the global LangIndex. SetUp and TearDown both reset it to
// 1, so the next test starts in language 1. The recording sink collects any message the report
// raises, so a test can check that none was raised.
class NoiseReport : public ::testing::Test {
  protected:
    void SetUp() override {
        reportstest::ensureApp();
        platform::setMessageSink(&messages);
        LangIndex = 1;
        job.CS_NOISE = true;
    }
    void TearDown() override {
        platform::setMessageSink(nullptr);
        LangIndex = 1;
    }
    // Uses EXPECT rather than ASSERT, so a failed preparation is reported and the prepared pages
    // are still read. Items within a page are joined with '|' and pages with '#'. A test can then
    // look for neighbouring cells such as a caption followed by its value.
    QString prepare(TDataModule1& dm) {
        QString error;
        EXPECT_TRUE(reports::PrepareNoiseReport(dm, switches, job, &error)) << error.toStdString();
        const engine::PreparedReport& r = dm.NoiseReport->prepared();
        QStringList pages;
        for (int p = 0; p < r.pageCount(); ++p) pages << r.pageTexts(p).join(QLatin1Char('|'));
        return pages.join(QLatin1Char('#'));
    }
    // Returns the named report variable as text, for checks on values that are not printed as
    // their own cell.
    QString variable(const TDataModule1& dm, const char* name) {
        return dm.NoiseReport->variable(QString::fromLatin1(name)).toText();
    }
    platform::RecordingMessageSink messages;
    TNoiseReportVisiblesModule switches;
    TComStrEncode job;
};

}  // namespace

// The cases show the rule. Leading zeros after the point are kept, then three more digits, which
// are cut and not rounded. For example, 0.99999 gives 0.999 and 4.56e-8 gives 0.0000000456.
// Trailing zeros are dropped, so 12.5 and 3 print bare. Plain decimals reach down to 2e-17, while
// 1.5e-18 switches to E form. Every non-finite value prints "-".
TEST(NoiseForms, SmallValueForm) {
    const FormatSettings dot;
    FormatSettings comma;
    comma.decimalSep = ',';
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {0.000123456, "0.000123"},
        {12.5, "12.5"},
        {3, "3"},
        {4.56e-8, "0.0000000456"},
        {2e-17, "0.00000000000000002"},
        {1.5e-18, "1.5E-18"},
        {0, "0"},
        {-0.5, "-0.5"},
        {0.99999, "0.999"},
        {1.0049, "1.00489"},  // 1.00489999... in binary: cut, not rounded
        {1e20, "100000000000000000000"},
        {std::numeric_limits<double>::infinity(), "-"},
        {kNaN, "-"},
        {-std::numeric_limits<double>::infinity(), "-"},
    };
    // On a failure the input value is streamed, so the failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(reports::SmallValueText(c.x, dot), QString::fromUtf8(c.text)) << c.x;
    // The decimal separator comes from FormatSettings; the digits are unchanged.
    EXPECT_EQ(reports::SmallValueText(0.000123456, comma), QStringLiteral("0,000123"));
    // Every finite value in between gives a text, never a read past the digits.
    for (double x = 1e-17; x < 1e25; x *= 7.3) EXPECT_FALSE(reports::SmallValueText(x, dot).isEmpty());
}

// The integer part is padded to two digits after the sign: 5.5 gives 05.50 and -1.5 gives -01.50.
// A wider part is kept, so 125 gives 125.00. Two decimals are rounded, so 12.345 gives 12.35 and
// 0.004 gives 00.00. ScientificText with 7 shows seven significant digits and a signed two-digit
// exponent.
TEST(NoiseForms, IntervalAndNumberForms) {
    const FormatSettings fmt;
    struct Case {
        double x;
        const char* text;
    } cases[] = {{5.5, "05.50"},     {0, "00.00"},     {12.345, "12.35"}, {-1.5, "-01.50"},
                 {125, "125.00"},    {0.004, "00.00"}, {kNaN, "-"}};
    for (const Case& c : cases)
        EXPECT_EQ(reports::TwoDigitText(c.x, fmt), QString::fromUtf8(c.text)) << c.x;
    EXPECT_EQ(reports::ScientificText(4.56e-8, 7, fmt), QStringLiteral("4.560000E-08"));
    EXPECT_EQ(reports::ScientificText(-1234.5678, 7, fmt), QStringLiteral("-1.234568E+03"));
    EXPECT_EQ(reports::FixedText12(0.0123456, 3, fmt), QStringLiteral("0.012"));
}

// Detector names are matched per language. The Cyrillic spellings count only with language 1 and
// the Latin ones only with language 2. The table fixes the exact spellings: "дтп" and "TCD-2" are
// not thermal-conductivity detectors in language 1, while both "пфд2" and "ПФД2" are
// flame-photometric. An empty name is neither.
TEST(NoiseDetectors, ThermalConductivityAndFlamePhotometricByLanguage) {
    struct Case {
        const char* name;
        int lang;
        bool tcd, fpd;
    } cases[] = {
        {"ДТП-1", 1, true, false},  {"ДТП-1", 2, false, false}, {"tcd", 2, true, false},
        {"TCD-2", 1, false, false}, {"дтп", 1, false, false},   {"ТХД", 1, true, false},
        {"ccd 2", 2, true, false},  {"пфд2", 1, false, true},   {"ПФД2", 1, false, true},
        {"fpd", 2, false, true},    {"ПФД", 2, false, false},   {"", 1, false, false},
        {"", 2, false, false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(reports::IsThermalConductivityDetector(name, c.lang), c.tcd) << c.name << c.lang;
        EXPECT_EQ(reports::IsFlamePhotometricDetector(name, c.lang), c.fpd) << c.name << c.lang;
    }
}

// Walks the kinds 0 to 4 against all eight combinations of three flags. Bit 0 is bLimit_Noise, bit
// 1 is bWork_Noise and bit 2 is bLimit_Propan. Kind 4 turns on none of the four page switches.
TEST(NoiseSwitches, ByKindOfMeasurementAndFlags) {
    for (int page = 0; page <= 4; ++page) {
        for (int flags = 0; flags < 8; ++flags) {
            INFORM_NOISE_SLOPE n{};
            n.bNum_Page = static_cast<std::uint8_t>(page);
            n.bLimit_Noise = flags & 1;
            n.bWork_Noise = (flags >> 1) & 1;
            n.bLimit_Propan = (flags >> 2) & 1;
            n.bNumComp_FGC = 40;
            const reports::NoiseSwitches s = reports::NoiseSwitchesOf(n, 1);
            const std::string at = "page " + std::to_string(page) + " flags " + std::to_string(flags);
            EXPECT_EQ(s.NoisePrintPage1, page == 0) << at;
            EXPECT_EQ(s.NoisePrintPage2, page == 1) << at;
            EXPECT_EQ(s.NoisePrintPage3, page == 2) << at;
            EXPECT_EQ(s.NoisePrintPGH, page == 3) << at;
            // On kind 3, N1 follows the inverse of bLimit_Noise; on every other kind it follows
            // bWork_Noise. So kind 3 with flags 1 gives N1 off and N7 on.
            EXPECT_EQ(s.NoisePrintN1, page == 3 ? !(flags & 1) : bool(flags & 2)) << at;
            EXPECT_EQ(s.NoisePrintN7, bool(flags & 1)) << at;
            EXPECT_EQ(s.NoisePrintN8, page == 2 && (flags & 4)) << at;
            EXPECT_EQ(s.NoisePrintN9, page != 3) << at;
            // bNumComp_FGC is 40, yet only kind 3 gets rows, and then 25 of them. The row count is
            // capped and is zero for the other kinds.
            EXPECT_EQ(s.componentRows, page == 3 ? 25 : 0) << at;
        }
    }
    // Slope work, noise test and the electron-capture flag, with a thermal-conductivity name in
    // language 1. N2, N3, N5 and EZDInput come on, while N4 and N6 stay off.
    INFORM_NOISE_SLOPE n{};
    n.bWork_Slope = n.bTest_Noise = n.bFlag_UECD = 1;
    setText(n.szNameDet, "ДТП");
    const reports::NoiseSwitches s = reports::NoiseSwitchesOf(n, 1);
    EXPECT_TRUE(s.NoisePrintN2 && s.NoisePrintN3 && s.NoisePrintN5 && s.EZDInput);
    EXPECT_FALSE(s.NoisePrintN4 || s.NoisePrintN6);
    // The module keeps them under their names; its statistics switches are left alone.
    TNoiseReportVisiblesModule module;
    // ApplyNoiseSwitches writes an off switch as 0 rows and an on switch as 1 row.
    // StaticAnormPrint, a statistics switch, keeps its 1.
    ASSERT_EQ(module.size(), 17);
    reports::ApplyNoiseSwitches(s, module);
    EXPECT_EQ(module.rowsAt(module.indexOf("NoisePrintN4")), 0);
    EXPECT_EQ(module.rowsAt(module.indexOf("EZDInput")), 1);
    EXPECT_EQ(module.rowsAt(module.indexOf("StaticAnormPrint")), 1);
}

TEST_F(NoiseReport, ProcessChromatographLimitWithItsComponentTable) {
    TDataModule1 dm(1);
    dm.Noise = processLimit();
    // "10.25" is the interval length, 11.75 - 1.5. The fluctuation noise 1.234567891e-6 is
    // expected in scientific form as 1.234568E-06.
    const QString text = prepare(dm);
    for (const char* s :
         {"Поверка", "Расчет предела детектирования", "Номер хроматографа", "|3|",
          "Кристалл 2000М", "noise-0412.chr", "Интервал, мин", "10.25", "Начало:", "01.50",
          "Конец:", "11.75", "ДТП-1", "Флукт.шум, B|1.234568E-06", "Дрейф, В/час|4.500000E-05",
          "Шум детектора ,мВ|0.012", "Предел детектирования, мол.%", "|1|Метан|0.5|12.5|0.0000000456|",
          "|2|Этан|1.5|25|0.0000000912|", "|3|Пропан|2.5|37.5|0.000000136|", "Иванова А.С."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // Sections of the other kinds and the hand-entered noise stay out.
    for (const char* s : {"Коэффициент", "Шум,мВ", "Сн, мг/мл", "Молекулярная масса", "ЭЗД"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s;
    // Latin B for the thermal-conductivity detector, a number for the hand-entered noise.
    EXPECT_TRUE(variable(dm, "AmpOrVolt").endsWith(QChar(0x0042)));
    EXPECT_TRUE(dm.NoiseReport->variable(QStringLiteral("dLimit_NoiseDet")).isNumber());
    EXPECT_EQ(variable(dm, "DTPRazm"), QStringLiteral("Предел, г/мл"));
    // No message was raised while the page was prepared.
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(NoiseReport, DetectionLimitWithPropaneAndHandEnteredNoise) {
    TDataModule1 dm(1);
    INFORM_NOISE_SLOPE n = processLimit();
    n.bNum_Page = reports::kNoiseDetectionLimit;
    n.bLimit_Noise = n.bLimit_Propan = n.bFlag_UECD = 1;
    setText(n.szNameDet, "ПФД2");
    setText(n.szNameMan, "");
    n.dLimit = 3.2e-12;
    n.dLimit_Mol = 44.097;
    n.dLimit_Press = 101325;
    n.dLimit_Percent = 0.123456789;
    n.dLimit_Temp = 20;
    n.dLimit_CN = 1.5e-9;
    n.dLimit_Coef = 2;
    n.dLimit_UECD = kNaN;
    dm.Noise = n;
    // The percent value 0.123456789 is expected rounded to eight decimals, 0.12345679. The NaN
    // amplifier voltage prints "-". The detector noise 0.0125 appears here in scientific form,
    // 1.250000E-02.
    const QString text = prepare(dm);
    for (const char* s :
         {"Молекулярная масса|44.097", "Атмосферное давление, Па|101325",
          "Концентрация, мг/м3|0.12345679", "Температура, град|20", "Флукт.шум, А",
          "Предел, г/c|3.200000E-12", "Шум,мВ|1.250000E-02", "Сн, мг/мл", "Коэффициент|2",
          "Выходное напряжение усилителя ЭЗД|-"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // No operator: a line to write the name on.
    EXPECT_TRUE(text.contains(QStringLiteral("|") + QString(69, u'_') + QStringLiteral("|")));
    EXPECT_FALSE(text.contains(QStringLiteral("Расход,мл/мин")));  // not a TCD
    EXPECT_FALSE(text.contains(QStringLiteral("Метан")));            // no component table
    // The unit letter depends on the detector: Cyrillic А (0x0410) for the flame-photometric name,
    // Latin B (0x0042) for the thermal-conductivity one in the previous test.
    EXPECT_TRUE(variable(dm, "AmpOrVolt").endsWith(QChar(0x0410)));
}

TEST_F(NoiseReport, AnalysisInEnglish) {
    // LangIndex is set before TDataModule1 is built and the report prepared, so the English texts
    // are used. The drift -0.25 is expected with three decimals, as -0.250.
    LangIndex = 2;
    TDataModule1 dm(2);
    INFORM_NOISE_SLOPE n = processLimit();
    n.bNum_Page = reports::kNoiseAnalysis;
    n.bWork_Slope = 1;
    n.dWork_Slope = -0.25;
    setText(n.szNameDet, "TCD");
    dm.Noise = n;
    const QString text = prepare(dm);
    for (const char* s : {"Calculation of fluctuation noise", "Chromatograph number",
                          "Detector noise, mV|0.012", "Drift, mV/min|-0.250", "Start:", "Operator"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(
        QRegularExpression(QStringLiteral("Поверка|Расчет|Номер|Шум|Дрейф|Интервал|Оператор"))))
        << text.toStdString();
}

TEST_F(NoiseReport, AKindOutsideTheFourPrintsNoPageSection) {
    TDataModule1 dm(1);
    INFORM_NOISE_SLOPE n = processLimit();
    // Kind 9 lies outside kinds 0 to 3. Even with 200 components there is no calculation name, no
    // results section and no component table, yet the operator line is still printed.
    n.bNum_Page = 9;
    n.bNumComp_FGC = 200;
    dm.Noise = n;
    const QString text = prepare(dm);
    EXPECT_EQ(variable(dm, "CalcName"), QString());
    EXPECT_FALSE(text.contains(QStringLiteral("Результаты расчета")));
    EXPECT_FALSE(text.contains(QStringLiteral("Метан")));
    EXPECT_TRUE(text.contains(QStringLiteral("Сн, мг/мл")) == false);
    EXPECT_TRUE(text.contains(QStringLiteral("Иванова А.С.")));
}

// Every tag of the built-in definition is written by the report, every band binds to a switch of
// the module or the component table, and every switch but the unbound "Шум-Нет ДТП" is used.
TEST_F(NoiseReport, BuiltInDefinitionContract) {
    TDataModule1 dm(1);
    dm.Noise = processLimit();
    prepare(dm);
    engine::Report& r = *dm.NoiseReport;
    // Names the engine fills itself; they are not expected among the report's variables.
    const QSet<QString> system = {"DATE", "TIME", "Date", "Time", "PAGE#", "TOTALPAGES", "Line"};
    static const QRegularExpression tag(QStringLiteral("\\[([^\\]]+)\\]"));
    QSet<QString> tags, bound;
    for (engine::Object* o : r.definition().allObjects()) {
        // Only memos with expressions enabled are scanned, since the text of the other memos is
        // printed as written.
        if (engine::Memo* m = o->asMemo(); m && m->expressionsEnabled)
            for (auto it = tag.globalMatch(m->text); it.hasNext();)
                if (const QString name = it.next().captured(1); !system.contains(name)) tags << name;
        if (engine::Band* b = o->asBand(); b && !b->dataset.isEmpty()) bound << b->dataset;
    }
    for (const QString& name : tags) {
        engine::Value v;
        EXPECT_TRUE(r.findVariable(name, &v)) << name.toStdString();
    }
    // Each listed variable must appear in some tag. A variable the report writes but the
    // definition no longer shows would fail here.
    for (const char* name :
         {"AmpOrVolt", "AmpOrVoltHour", "bNum_Chrom", "szNameChrom", "szNameFile", "szNameDet",
          "CalcName", "DTPRazm", "dLimit_NoiseDet", "dLimit", "dLimit_Noise", "dLimit_Slope",
          "dLimit_UECD", "dWork_Noise", "dWork_Slope", "dLimit_CN", "dLimit_Coef", "dLimit_Vgn",
          "dLimit_Mol", "dLimit_Percent", "dLimit_Press", "dLimit_Temp", "dInterval_Beg",
          "dInterval_End", "dInterval", "VolumeOrMole", "MgMlOrPrecent", "Operator",
          "szNameComp_FGC", "dConc_FGC", "dHeight_FGC", "dLimit_FGC"})
        EXPECT_TRUE(tags.contains(QString::fromLatin1(name))) << name;
    // The allowed datasets are the component table plus the user name of each switch in the
    // module.
    QSet<QString> known{QString::fromUtf8(reports::kNoisePGHCompDataSet)};
    for (const reports::SwitchDef& d : switches.defs()) {
        const QString user = QString::fromUtf8(d.userName);
        known << user;
        // Statistics switches bind no band. Among the noise switches, only "Шум-Нет ДТП" is
        // expected to be unbound.
        const bool noise = !user.startsWith(QStringLiteral("Статистика"));
        EXPECT_EQ(bound.contains(user), noise && user != QStringLiteral("Шум-Нет ДТП"))
            << d.name;
    }
    for (const QString& ds : bound) EXPECT_TRUE(known.contains(ds)) << ds.toStdString();
    EXPECT_TRUE(bound.contains(QString::fromUtf8(reports::kNoisePGHCompDataSet)));
    EXPECT_TRUE(r.options().doublePass);
}
