/*
 * Turns the peak-property block dm.PeakProperty into report variables and then prints, previews or
 * exports the peak report. FixedPrecisionText rounds a value to significant digits and prints it
 * with a set number of decimals. PeakValueTexts applies it to each numeric field, with seven
 * significant digits for all but dHeigthTT, which gets ten. SetupPeakReport writes the names and
 * these texts into the report. ShowPeakReport chooses export or print by dm.ExportMode.
 */
#include "reports/peak/peak_report.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <string>

#include "engine/Model.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "records/numfmt.h"
#include "reports/data_module1.h"
#include "reports/export.h"
#include "reports/packet/aux_report.h"

namespace tiberlan::reports {

QString FixedPrecisionText(double x, int precision, int decimals) {
    const char sep = AuxReportFormat().decimalSep;
    // NaN and infinities skip rounding and go straight to the general formatter.
    if (!std::isfinite(x)) return QString::fromStdString(records::formatGeneral(x, 7, 2, sep));
    // Clamped to 1..17, so the scientific form has at least one significant digit and at most 17.
    precision = std::clamp(precision, 1, 17);
    // The value as `precision` significant digits.
    char buf[64];
    // precision-1 digits after the point give `precision` significant digits. 1234.5678 at 7 gives
    // "1.234568e+03", which reads back as 1234.568.
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific,
                                 precision - 1);
    double rounded = x;
    std::from_chars(buf, r.ptr, rounded);
    const double ax = std::fabs(rounded);
    // Counted on the rounded value: 1234.568 gives floor(log10) 3, so 4 digits, and anything under
    // 1 counts 0. Rounding first matters, since 999.99999999 at 7 becomes 1000, with 4 digits.
    const int intDigits = ax < 1 ? 0 : int(std::floor(std::log10(ax))) + 1;
    // Too many integer digits for the precision: 12345678 at 7 has 8, so it goes to exponent form.
    if (intDigits > precision)
        return QString::fromStdString(records::formatGeneral(x, precision, 2, sep));
    // The rounded value, not x, is formatted, so 1234.5678 at precision 7 with 2 decimals prints
    // 1234.57.
    return QString::fromStdString(records::formatFixed(rounded, decimals, decimals, sep));
}

std::vector<PeakValueText> PeakValueTexts(const INFORM_PEAK_PROPERTY_PRINT& p) {
    auto f = [](double x, int decimals) { return FixedPrecisionText(x, 7, decimals); };
    return {
        {"dWidthHalfHeigth", f(p.dWidthHalfHeigth, 3)},
        {"dLengthColumn", f(p.dLengthColumn, 1)},
        {"dDeadTime", f(p.dDeadTime, 2)},
        {"dNumTT", f(p.dNumTT, 2)},
        {"dNumET", f(p.dNumET, 2)},
        {"dHeigthTT", FixedPrecisionText(p.dHeigthTT, 10, 8)},
        {"dNumTTOneM", f(p.dNumTTOneM, 1)},
        {"dNumETOneM", f(p.dNumETOneM, 1)},
        {"dResolve", f(p.dResolve, 2)},
        {"dAssimetry", f(p.dAssimetry, 3)},
        {"dTimeBeg", f(p.dTimeBeg, 2)},
        {"dBeg", f(p.dBeg, 2)},
        {"dTimeTop", f(p.dTimeTop, 2)},
        {"dTop", f(p.dTop, 2)},
        {"dTimeEnd", f(p.dTimeEnd, 2)},
        {"dEnd", f(p.dEnd, 2)},
    };
}

void SetupPeakReport(TDataModule1& dm, const TComStrEncode& job) {
    engine::Report& report = *dm.PeakPropertyReport;
    const INFORM_PEAK_PROPERTY_PRINT& p = dm.PeakProperty;
    dm.SetAlbumOrientation(job);
    dm.MatrixMode = !dm.DesignMode && p.bPrintSimple != 0;
    report.setText(QStringLiteral("szNameFile"), FieldText(p.szNameFile));
    report.setText(QStringLiteral("szComp_Name"), FieldText(p.szComp_Name));
    report.setText(QStringLiteral("szNameDet"), FieldText(p.szNameDet));
    report.setInteger(QStringLiteral("wNumPeak"), p.wNumPeak);
    // Each name is Latin text, and its value is set as a report variable in the order of the list.
    for (const PeakValueText& v : PeakValueTexts(p))
        report.setText(QString::fromLatin1(v.name), v.text);
    const bool matrix = dm.MatrixMode;
    // Simple (dot-matrix) printing: every memo black on white with a full frame.
    report.onBeforePrint = [matrix](engine::Object& o) {
        if (matrix) SimplePrintObject(o);
    };
    report.onAfterPrint = nullptr;
}

void ShowPeakReport(TDataModule1& dm, const TComStrEncode& job) {
    try {
        if (dm.ExportMode) {
            ExportAuxReport(dm, *dm.PeakPropertyReport, "PeakPropertyReport",
                            "отчета о свойствах пика\r\na peak-property report",
                            [&] { SetupPeakReport(dm, job); });
        } else {
            SetupPeakReport(dm, job);
            PrintOrPreview(dm, *dm.PeakPropertyReport, job, "PeakPropertyReport");
        }
    } catch (const std::exception&) {
        HandlePrintException();
    }
    // Cleared whether or not setup or output threw.
    dm.PeakPropertyReport->onBeforePrint = nullptr;
}

}  // namespace tiberlan::reports
