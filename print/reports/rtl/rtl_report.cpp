/*
 * Lays out the RTL block of the data module on RTLReport. ComputeSwitches derives four visibility
 * flags per calibration. Bind writes those flags into a switch module, sets the text variables,
 * registers the five-row point dataset, whose cursor callbacks rewrite the point variables, and
 * hands each calibration's bitmap to its picture object. PrepareRTLReport builds the content
 * object on its own stack frame and installs its BeforePrint handler only for the prepare call.
 * The dataset callbacks also capture that object, so it has to live until prepare returns.
 */
#include "reports/rtl/rtl_report.h"

#include <limits>
#include <memory>
#include <string>

#include "engine/Model.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "reports/data_module1.h"

namespace tiberlan::reports::rtl {

namespace {

// The record is packed: its arrays are read element by element, never through a pointer.
double pointOf(const INFORM_RTL& r, int k, int i, bool pressure) {
    // NaN for a point outside 0..4 or a calibration other than 1..3.
    if (i < 0 || i >= kPoints) return std::numeric_limits<double>::quiet_NaN();
    switch (k) {
        case 1:
            return pressure ? r.dPress1[i] : r.dTimes1[i];
        case 2:
            return pressure ? r.dPress2[i] : r.dTimes2[i];
        case 3:
            return pressure ? r.dPress3[i] : r.dTimes3[i];
        default:
            return std::numeric_limits<double>::quiet_NaN();
    }
}

// Any k other than 1 or 2 gives the third bitmap; Bind passes only 1..3.
const QImage& bitmapOf(const TDataModule1& dm, int k) {
    return k == 1 ? dm.RTLBitmap1 : k == 2 ? dm.RTLBitmap2 : dm.RTLBitmap3;
}

}  // namespace

Switches ComputeSwitches(const INFORM_RTL& r) {
    // The three sets of fields are copied into arrays so that the per-calibration rule is written
    // once for k = 0..2.
    const bool flags[kCalibrations] = {r.bFlag1 != 0, r.bFlag2 != 0, r.bFlag3 != 0};
    const double lockTimes[kCalibrations] = {r.dTime1, r.dTime2, r.dTime3};
    const double computed[kCalibrations] = {r.dPressCalc1, r.dPressCalc2, r.dPressCalc3};
    Switches sw;
    for (std::size_t k = 0; k < kCalibrations; ++k) {
        // A zero lock time or computed pressure counts as not made.
        sw.time[k] = lockTimes[k] != 0;
        sw.press[k] = computed[k] != 0;
        sw.calibr[k] = flags[k];
        // A section prints when its calibration flag is set, or when a locking calculation was
        // made and it has a time or pressure; e.g. bFlag1 = 0, bFlag_Calc = 1, dTime1 = 2.5 prints
        // page 1 with calibr[0] false, so without its point table and picture.
        sw.page[k] = flags[k] || (r.bFlag_Calc != 0 && (sw.time[k] || sw.press[k]));
    }
    return sw;
}

double PointPressure(const INFORM_RTL& r, int k, int i) {
    return pointOf(r, k, i, true);
}

double PointTime(const INFORM_RTL& r, int k, int i) {
    return pointOf(r, k, i, false);
}

QString PressureHeader(const INFORM_RTL& r, int lang) {
    return LangLine(
        r.bPressure_PSI ? "Давление,psi\r\nPressure,psi" : "Давление,атм\r\nPressure,atm", lang);
}

QString SpeedHeader(const INFORM_RTL& r, int lang) {
    return LangLine(r.bPressure_PSI ? "Расчетная скорость, psi/мин\r\nDesign speed, psi/min"
                                    : "Расчетная скорость, атм/мин\r\nDesign speed, atm/min",
                    lang);
}

RTLReportContent::RTLReportContent(TDataModule1& dm, engine::Report& report, int lang,
                                   FormatSettings fmt)
    : dm_(dm), report_(report), lang_(lang), fmt_(std::move(fmt)) {}

// Writes point row i of all three calibrations at once, into dPress1..3 and dTimes1..3, because
// one dataset row spans the three tables.
void RTLReportContent::setPoint(int i) {
    const INFORM_RTL& r = dm_.RTL;
    for (int k = 1; k <= kCalibrations; ++k) {
        // A row past the five points (a template with more rows) stays empty.
        const bool inside = i >= 0 && i < kPoints;
        report_.setText(QStringLiteral("dPress%1").arg(k),
                        inside ? NumberText(PointPressure(r, k, i), fmt_) : QString());
        report_.setText(QStringLiteral("dTimes%1").arg(k),
                        inside ? NumberText(PointTime(r, k, i), fmt_) : QString());
    }
}

void RTLReportContent::Bind() {
    const INFORM_RTL& r = dm_.RTL;
    const Switches sw = ComputeSwitches(r);
    // The program's TRTLVisibles module is used when it exists, otherwise this object's own, and
    // apply pushes the switches to the report.
    SwitchModule& module = RTLVisibles ? *RTLVisibles : ownSwitches_;
    for (std::size_t k = 0; k < kCalibrations; ++k) {
        const std::string n = std::to_string(k + 1);
        module.set("RTLPage" + n, sw.page[k]);
        module.set("RTL_Calibr" + n, sw.calibr[k]);
        module.set("RTLTime" + n, sw.time[k]);
        module.set("RTLPress" + n, sw.press[k]);
    }
    module.apply(report_);

    report_.setText(QStringLiteral("szName_Met"), LiteralShown(FieldText(r.szName_Met)));
    report_.setText(QStringLiteral("szName_Comp1"), LiteralShown(FieldText(r.szName_Comp1)));
    report_.setText(QStringLiteral("szName_Comp2"), LiteralShown(FieldText(r.szName_Comp2)));
    report_.setText(QStringLiteral("szName_Comp3"), LiteralShown(FieldText(r.szName_Comp3)));
    // These are set whatever the switches say, so a zero lock time is still formatted.
    const double lockTimes[kCalibrations] = {r.dTime1, r.dTime2, r.dTime3};
    const double computed[kCalibrations] = {r.dPressCalc1, r.dPressCalc2, r.dPressCalc3};
    for (int k = 0; k < kCalibrations; ++k) {
        report_.setText(QStringLiteral("dTime%1").arg(k + 1), NumberText(lockTimes[k], fmt_));
        report_.setText(QStringLiteral("dPressCalc%1").arg(k + 1), NumberText(computed[k], fmt_));
    }
    // Pressures print as stored; only the captions follow the unit.
    report_.setText(QStringLiteral("RTL_Pressure_Atm_Or_Psi_Header"), PressureHeader(r, lang_));
    report_.setText(QStringLiteral("RTL_Speed_Atm_Or_Psi_Header"), SpeedHeader(r, lang_));

    engine::UserDataset& points =
        report_.registerDataset(QString::fromUtf8(kPointDataset), kPoints);
    points.setRangeEndCount(kPoints);
    // One lambda serves all three navigation events: it moves CalibrPoint to the record number and
    // rewrites the point variables. It captures this, so the content object must outlive prepare.
    points.onFirst = points.onNext = points.onPrior = [this](engine::UserDataset& d) {
        dm_.Counter.CalibrPoint = d.recNo();
        setPoint(d.recNo());
    };
    // The first row is written before any navigation, so the variables hold point 0 even if the
    // engine reads them before onFirst.
    dm_.Counter.CalibrPoint = 0;
    setPoint(0);

    // The pictures are handed over once; every printed instance shares them.
    for (int k = 1; k <= kCalibrations; ++k) {
        engine::Object* o = report_.findObject(QStringLiteral("RTLPicture%1").arg(k));
        engine::Picture* pic = o ? o->asPicture() : nullptr;
        if (!pic) continue;
        const QImage& bitmap = bitmapOf(dm_, k);
        // A null bitmap clears whatever image the object held; the warning is given only for
        // calibrations whose point table prints.
        if (bitmap.isNull()) {
            pic->clear();
            if (sw.calibr[std::size_t(k - 1)])
                qWarning(
                    "RTL report: calibration %d has no readable graph picture; it prints "
                    "without it",
                    k);
        } else {
            pic->setImage(std::make_shared<const QImage>(bitmap));
        }
    }
}

void RTLReportContent::BeforePrint(engine::Object& obj) {
    // The designer sees objects untouched; simple printing applies only under MatrixMode, which
    // PrepareRTLReport clears for this report.
    if (dm_.DesignMode) return;
    if (dm_.MatrixMode) SimplePrintObject(obj);
}

bool PrepareRTLReport(TDataModule1& dm, const TComStrEncode& job, QString* error) {
    engine::Report& report = *dm.RTLReport;
    dm.SetAlbumOrientation(job);
    // Simple printing is a setting of the chromatogram, calibration, statistics and noise
    // blocks; an RTL job prints as designed.
    dm.MatrixMode = false;
    // The content lives on this frame, and both the dataset callbacks and the handler point to it,
    // so everything that uses it runs inside this function.
    RTLReportContent content(dm, report, LangIndex, FormatSettings::forLanguage(LangIndex));
    content.Bind();
    report.onBeforePrint = [&content](engine::Object& o) { content.BeforePrint(o); };
    const engine::PrepareResult r = report.prepare();
    report.onBeforePrint = nullptr;  // the handler refers to this frame
    // Warnings are only logged; a failed prepare passes the engine's error out when the caller
    // gave a place for it.
    for (const QString& w : r.warnings) qWarning("RTLReport: %s", qPrintable(w));
    if (!r.ok && error) *error = r.error;
    return r.ok;
}

}  // namespace tiberlan::reports::rtl
