/*
 * Fills and prepares the noise report from the measurement record in the data module.
 * NoiseSwitchesOf turns the record into section switches, and ApplyNoiseSwitches writes them into
 * the switch module, which then applies them to the report. setVariables then fills the report's
 * text and number variables. On the process-chromatograph page, a user dataset of component rows
 * fills the row variables each time the engine moves to a row. In design mode only the page setup,
 * the print hook and the prepare run. The number helpers print "-" for any value that is not
 * finite.
 */
#include "reports/noise/noise_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/Model.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "records/numfmt.h"
#include "records/text.h"
#include "reports/content/chrom_content.h"
#include "reports/data_module1.h"
#include "reports/switches.h"

namespace tiberlan::reports {

namespace {

const QString kDash = QStringLiteral("-");

// Only a..z are changed, so lower-case Cyrillic letters stay lower-case.
QString upperLatin(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// The three number forms handed over as text; a value that is not finite prints "-".
QString scientific72(double x, const FormatSettings& fmt) {
    return std::isfinite(x) ? ScientificText(x, 7, fmt) : kDash;
}
QString fixed123(double x, const FormatSettings& fmt) {
    return std::isfinite(x) ? FixedText12(x, 3, fmt) : kDash;
}

// A number as the engine receives it: the value rounded to 8 significant digits, so the page
// shows what the general 8/5 form shows.
void setGeneral85(engine::Report& report, const QString& name, double x) {
    // A value that is not finite goes over as the text "-", not as a number.
    if (!std::isfinite(x)) {
        report.setText(name, kDash);
        return;
    }
    // The text uses '.' so from_chars reads it back in any locale, e.g. 1.234567891 -> "1.2345679"
    // -> 1.2345679; if parsing fails, the unrounded value is kept.
    const std::string text = records::formatGeneral(x, 8, 5, '.');
    double rounded = x;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    report.setNumber(name, rounded);
}

// Finite values reach the engine as numbers, so the template's own format applies to them.
void setNumberOrDash(engine::Report& report, const QString& name, double x) {
    if (std::isfinite(x))
        report.setNumber(name, x);
    else
        report.setText(name, kDash);
}

QString componentName(const INFORM_NOISE_SLOPE& n, int row) {
    // The names share one character array cut into kMaxNoiseComponents equal slots; row r starts r
    // slot widths in.
    const std::size_t width = sizeof n.szNameComp_FGC / kMaxNoiseComponents;
    return FieldText(n.szNameComp_FGC + static_cast<std::size_t>(row) * width, width);
}

// NoisePGHCompDataSetFirst: the row variables of the engine's current row.
void setComponentRow(const TDataModule1& dm, engine::Report& report, int row, int rows,
                     const FormatSettings& fmt) {
    // Nothing is written outside the dataset's rows or past the name slots; the variables then
    // keep the previous row's values.
    if (dm.DesignMode || row < 0 || row >= rows || row >= kMaxNoiseComponents) return;
    const INFORM_NOISE_SLOPE& n = dm.Noise;
    const auto r = static_cast<std::size_t>(row);
    report.setText(QStringLiteral("szNameComp_FGC"), LiteralShown(componentName(n, row)));
    setNumberOrDash(report, QStringLiteral("dConc_FGC"), n.dConc_FGC[r]);
    report.setText(QStringLiteral("dHeight_FGC"), SmallValueText(n.dHeight_FGC[r], fmt));
    report.setText(QStringLiteral("dLimit_FGC"), SmallValueText(n.dLimit_FGC[r], fmt));
}

void setVariables(engine::Report& report, const INFORM_NOISE_SLOPE& n, const NoiseSwitches& sw,
                  bool fpd, int lang, const FormatSettings& fmt) {
    auto text = [&report](const char* name, const QString& value) {
        report.setText(QString::fromLatin1(name), value);
    };
    auto line = [&](const char* name, const char* bilingual) {
        text(name, LangLine(bilingual, lang));
    };
    // NoisePrintN3 holds the thermal-conductivity test of the detector name, so it selects the
    // volt or ampere units below.
    const bool tcd = sw.NoisePrintN3;
    line("AmpOrVolt", tcd ? "Флукт.шум, B\r\nFluct.noise, V" : "Флукт.шум, А\r\nFluct.noise, A");
    line("AmpOrVoltHour", tcd ? "Дрейф, В/час\r\nDrift, V/Hour" : "Дрейф, А/час\r\nDrift, A/hour");
    report.setInteger(QStringLiteral("bNum_Chrom"), n.bNum_Chrom);
    text("szNameChrom", LiteralShown(FieldText(n.szNameChrom)));
    text("szNameFile", LiteralShown(FieldText(n.szNameFile)));
    text("szNameDet", LiteralShown(FieldText(n.szNameDet)));
    // Pages 0 and 1 share the noise title, and pages 2 and 3 share the detection-limit title; any
    // other page value leaves the title empty.
    switch (n.bNum_Page) {
        case kNoiseAnalysis:
        case kNoiseVerification:
            line("CalcName",
                 "Расчет флуктуационных шумов и дрейфа нулевой линии детектора\r\n"
                 "Calculation of fluctuation noise");
            break;
        case kNoiseDetectionLimit:
        case kNoiseProcessChromatograph:
            line("CalcName", "Расчет предела детектирования\r\nCalculation of detection limit");
            break;
        default:
            text("CalcName", QString());
    }
    line("DTPRazm", tcd ? "Предел, г/мл\r\nLimit, g/ml" : "Предел, г/c\r\nLimit, g/sm");
    // Only the process-chromatograph page hands this limit over as a number; the other pages get
    // scientific text.
    if (n.bNum_Page == kNoiseProcessChromatograph)
        setNumberOrDash(report, QStringLiteral("dLimit_NoiseDet"), n.dLimit_NoiseDet);
    else
        text("dLimit_NoiseDet", scientific72(n.dLimit_NoiseDet, fmt));
    text("dLimit", scientific72(n.dLimit, fmt));
    text("dLimit_Noise", scientific72(n.dLimit_Noise, fmt));
    text("dLimit_Slope", scientific72(n.dLimit_Slope, fmt));
    text("dLimit_UECD", scientific72(n.dLimit_UECD, fmt));
    text("dWork_Noise", fixed123(n.dWork_Noise, fmt));
    text("dWork_Slope", fixed123(n.dWork_Slope, fmt));
    // Copies of the packed fields (a reference to one would be misaligned).
    const std::pair<const char*, double> general[] = {
        {"dLimit_CN", double(n.dLimit_CN)},           {"dLimit_Coef", double(n.dLimit_Coef)},
        {"dLimit_Vgn", double(n.dLimit_Vgn)},         {"dLimit_Mol", double(n.dLimit_Mol)},
        {"dLimit_Percent", double(n.dLimit_Percent)}, {"dLimit_Press", double(n.dLimit_Press)},
        {"dLimit_Temp", double(n.dLimit_Temp)}};
    for (const auto& [name, value] : general)
        setGeneral85(report, QString::fromLatin1(name), value);
    text("dInterval_Beg", TwoDigitText(n.dInterval_Beg, fmt));
    text("dInterval_End", TwoDigitText(n.dInterval_End, fmt));
    // The interval length is end minus begin: 2.5 to 10 gives 7.5, which prints "07.50".
    text("dInterval", TwoDigitText(n.dInterval_End - n.dInterval_Beg, fmt));
    line("VolumeOrMole", fpd ? "Концентрация, мг/м3\r\nConcentration, mg/m3"
                             : "Обьемная доля, %\r\nVolume part, %");
    line("MgMlOrPrecent", "Сн, мг/мл\r\nCn, mg/ml");
    const QString man = FieldText(n.szNameMan);
    // A name that is empty or only blanks becomes a line of 69 underscores.
    text("Operator", man.trimmed().isEmpty() ? QString(69, u'_') : LiteralShown(man));
}

}  // namespace

// Either abbreviation of the chosen language matches anywhere in the name.
bool IsThermalConductivityDetector(const QString& name, int lang) {
    const QString upper = upperLatin(name);
    return upper.contains(LangLine("ДТП\r\nTCD", lang)) ||
           upper.contains(LangLine("ТХД\r\nCCD", lang));
}

bool IsFlamePhotometricDetector(const QString& name, int lang) {
    return name.toUpper().contains(LangLine("ПФД\r\nFPD", lang));
}

QString SmallValueText(double x, const FormatSettings& fmt) {
    if (!std::isfinite(x)) return kDash;
    // This branch also takes zero and negative values.
    if (x <= 1e-17) return ShortestText(x, fmt);
    // 309 integer digits at most, the point and 18 decimals.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 18);
    // If the conversion fails, the view is empty, no point is found and the result is an empty
    // string.
    const std::string_view s(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
    const std::size_t point = s.find('.');
    if (point == std::string_view::npos) return QString::fromLatin1(s.data(), qsizetype(s.size()));
    const std::string_view digits = s.substr(point + 1);
    std::string kept;
    // Example 0.000123456: the decimals are "000123456000000000", the first non-zero digit is at
    // index 3, and six digits "000123" are kept; for 12.5 the kept "500" trims to "5"; all-zero
    // decimals keep nothing, so 3.0 gives "3".
    if (const std::size_t first = digits.find_first_not_of('0'); first != std::string_view::npos)
        kept = digits.substr(0, std::min(first + 3, digits.size()));
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
    // The integer part is copied as written, and the report's separator replaces '.'.
    QString out = QString::fromLatin1(s.data(), qsizetype(point));
    if (!kept.empty())
        out += QChar::fromLatin1(fmt.decimalSep) +
               QString::fromLatin1(kept.data(), qsizetype(kept.size()));
    return out;
}

QString TwoDigitText(double x, const FormatSettings& fmt) {
    if (!std::isfinite(x)) return kDash;
    QString s = QString::fromStdString(records::formatFixed(x, 2, 2, fmt.decimalSep));
    // sep minus the sign's offset is the count of integer digits; zeros go in after the sign up to
    // two, e.g. "-5.50" becomes "-05.50".
    const qsizetype digitsFrom = s.startsWith(u'-') ? 1 : 0;
    const qsizetype sep = s.indexOf(QChar::fromLatin1(fmt.decimalSep));
    if (sep - digitsFrom < 2) s.insert(digitsFrom, QString(2 - (sep - digitsFrom), u'0'));
    return s;
}

NoiseSwitches NoiseSwitchesOf(const INFORM_NOISE_SLOPE& n, int lang) {
    NoiseSwitches s;
    const int page = n.bNum_Page;
    s.NoisePrintPage1 = page == kNoiseAnalysis;
    s.NoisePrintPage2 = page == kNoiseVerification;
    s.NoisePrintPage3 = page == kNoiseDetectionLimit;
    // On the process-chromatograph page N1 is the inverse of bLimit_Noise; on the other pages it
    // follows bWork_Noise.
    s.NoisePrintN1 = page == kNoiseProcessChromatograph ? !n.bLimit_Noise : n.bWork_Noise != 0;
    s.NoisePrintN2 = n.bWork_Slope != 0;
    s.NoisePrintN3 = IsThermalConductivityDetector(FieldText(n.szNameDet), lang);
    // N3 and N4 always take opposite values.
    s.NoisePrintN4 = !s.NoisePrintN3;
    s.NoisePrintN5 = n.bTest_Noise != 0;
    s.NoisePrintN6 = n.bTest_Slope != 0;
    s.NoisePrintN7 = n.bLimit_Noise != 0;
    // N8 needs both the propane flag and the detection-limit page.
    s.NoisePrintN8 = n.bLimit_Propan != 0 && page == kNoiseDetectionLimit;
    s.NoisePrintN9 = page != kNoiseProcessChromatograph;
    s.NoisePrintPGH = page == kNoiseProcessChromatograph;
    s.EZDInput = n.bFlag_UECD != 0;
    // Component rows exist only on the process-chromatograph page, clamped to
    // 0..kMaxNoiseComponents so no row passes the name slots.
    s.componentRows = page == kNoiseProcessChromatograph
                          ? std::clamp<int>(n.bNumComp_FGC, 0, kMaxNoiseComponents)
                          : 0;
    return s;
}

void ApplyNoiseSwitches(const NoiseSwitches& s, SwitchModule& module) {
    const std::pair<const char*, bool> all[] = {
        {"NoisePrintPage1", s.NoisePrintPage1}, {"NoisePrintPage2", s.NoisePrintPage2},
        {"NoisePrintPage3", s.NoisePrintPage3}, {"NoisePrintN1", s.NoisePrintN1},
        {"NoisePrintN2", s.NoisePrintN2},       {"NoisePrintN3", s.NoisePrintN3},
        {"NoisePrintN4", s.NoisePrintN4},       {"NoisePrintN5", s.NoisePrintN5},
        {"NoisePrintN6", s.NoisePrintN6},       {"NoisePrintN7", s.NoisePrintN7},
        {"NoisePrintN8", s.NoisePrintN8},       {"NoisePrintN9", s.NoisePrintN9},
        {"NoisePrintPGH", s.NoisePrintPGH},     {"EZDInput", s.EZDInput}};
    // Each switch the module has gets one row when on and none when off.
    for (const auto& [name, on] : all)
        if (const int i = module.indexOf(name); i >= 0) module.setRowsAt(i, on ? 1 : 0);
}

bool PrepareNoiseReport(TDataModule1& dm, SwitchModule& switches, const TComStrEncode& job,
                        QString* error) {
    engine::Report& report = *dm.NoiseReport;
    const INFORM_NOISE_SLOPE& n = dm.Noise;
    const int lang = LangIndex;
    // Dates of the report language; numbers with the system's separator, as the engine's own.
    const FormatSettings fmt = FormatSettings::forLanguage(lang);
    dm.SetAlbumOrientation(job);
    // Matrix printing needs both a real run and the bPrintSimple flag.
    dm.MatrixMode = !dm.DesignMode && n.bPrintSimple != 0;

    // In design mode no switch, variable or dataset is set, so the template shows as designed.
    if (!dm.DesignMode) {
        // The switches first: the limit's unit follows the detector switch.
        const NoiseSwitches sw = NoiseSwitchesOf(n, lang);
        ApplyNoiseSwitches(sw, switches);
        switches.apply(report);
        setVariables(report, n, sw, IsFlamePhotometricDetector(FieldText(n.szNameDet), lang), lang,
                     fmt);
        // The dataset has componentRows records. One callback serves first, next and prior,
        // filling the row from recNo. It holds dm and report by reference, so both must outlive
        // the prepare.
        engine::UserDataset& ds =
            report.registerDataset(QString::fromUtf8(kNoisePGHCompDataSet), sw.componentRows);
        ds.onFirst = ds.onNext =
            ds.onPrior = [&dm, &report, rows = sw.componentRows, fmt](engine::UserDataset& d) {
                setComponentRow(dm, report, d.recNo(), rows, fmt);
            };
    }

    // NoiseReportBeforePrint and NoiseEngBeforePrint: the common adjustment, nothing else.
    report.onBeforePrint = [&dm](engine::Object& o) {
        // In matrix mode every printed object gets the simple-print adjustment.
        if (!dm.DesignMode && dm.MatrixMode) SimplePrintObject(o);
    };
    report.onAfterPrint = nullptr;
    report.onProgress = nullptr;
    report.options().showProgress = false;
    const engine::PrepareResult r = report.prepare();
    // The hook is cleared after the prepare, so no later run calls it with this dm.
    report.onBeforePrint = nullptr;
    for (const QString& warning : r.warnings) qWarning("NoiseReport: %s", qPrintable(warning));
    // Warnings only go to the log; a cancel reports "cancelled" instead of the engine's error.
    if (!r.ok && error) *error = r.cancelled ? QStringLiteral("cancelled") : r.error;
    return r.ok;
}

}  // namespace tiberlan::reports
