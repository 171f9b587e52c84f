/*
 * Fills the sample passport report from dm.PasportProbe and its per-sample table
 * dm.PasportProbeOne, then prints, previews or exports it. Setup writes the header variables and
 * the comment memo and resets the job printer. It also registers two user datasets whose events
 * both show the sample that the probe dataset is on. ShowPasportProbeReport runs setup directly,
 * or inside the export step, and clears the before-print handler at the end.
 */
#include "reports/passport/passport_report.h"

#include <algorithm>
#include <exception>

#include "engine/Model.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "records/text.h"
#include "reports/data_module1.h"
#include "reports/export.h"
#include "reports/packet/aux_report.h"

namespace tiberlan::reports {

namespace {

constexpr const char* kProbeDataSet = "Паспорт пробы_ProbeDataSet";
constexpr const char* kProbeChromDataSet = "Паспорт пробы_хроматограмма ProbeChromDataSet";

// A missing name or an object that is not a memo is skipped without error.
void setMemoText(engine::Report& report, const char* name, const QString& text) {
    if (engine::Object* o = report.findObject(QString::fromLatin1(name)))
        if (engine::Memo* m = o->asMemo()) {
            m->text = text;
            m->expressionsEnabled = false;  // the user's text, "[" and all
        }
}

void setSampleVariables(const TDataModule1& dm, engine::Report& report, int r) {
    // An out-of-range record number returns early and leaves the previous sample's variables as
    // they were.
    if (r < 0 || r >= static_cast<int>(dm.PasportProbeOne.size())) return;
    const PassportSample s =
        PassportSampleOf(dm.PasportProbeOne[static_cast<std::size_t>(r)], dm.PasportProbe.bLims);
    report.setText(QStringLiteral("iNumVial"), s.iNumVial);
    report.setText(QStringLiteral("iNumProba"), s.iNumProba);
    report.setText(QStringLiteral("szProbaPlace"), s.szProbaPlace);
    setMemoText(report, "ProbeCommentMemo", s.comment);
    // An invalid date clears the variable instead of passing a null date-time to the report.
    if (s.dateTime.isValid())
        report.setDateTime(QStringLiteral("dtDateTimeProba"), s.dateTime);
    else
        report.setText(QStringLiteral("dtDateTimeProba"), QString());
    report.setText(QStringLiteral("szChrom"), s.szChrom);
}

}  // namespace

PassportSample PassportSampleOf(const TYPE_PASSPORT_ONE& s, bool lims) {
    PassportSample out;
    out.iNumVial = QString::number(s.iNumVial);
    // With LIMS numbering the sample number is the stored text code; otherwise it is the integer.
    out.iNumProba = lims ? FieldText(s.szNumProba) : QString::number(s.iNumProba);
    out.szProbaPlace = FieldText(s.szProbaPlace);
    out.comment = FieldText(s.szProba).trimmed();
    out.dateTime = DateTimeValue(s.dtDateTimeProba);
    out.szChrom = FieldText(s.szChrom);
    return out;
}

QString PassportComment(const TYPE_PASSPORT& p) {
    return FieldText(p.szCom).trimmed();
}

void SetupPasportProbeReport(TDataModule1& dm, const TComStrEncode& job) {
    engine::Report& report = *dm.PasportProbeReport;
    const TYPE_PASSPORT& p = dm.PasportProbe;
    dm.SetAlbumOrientation(job);
    dm.MatrixMode = false;
    // No printer settings of its own: the default printer, as it is set up.
    dm.OrientPrint = dm.PrinterInstalled ? -1 : -2;
    // Printer index -1 and zero paper code and size clear whatever an earlier job left in
    // JobPrinter.
    dm.JobPrinter.printerIndex = -1;
    dm.JobPrinter.paperCode = 0;
    dm.JobPrinter.paperWidth = dm.JobPrinter.paperLength = 0;
    // 1. Header variables.
    const int announced = p.iMax_Passport;  // a copy: the record is packed
    // The announced count is clamped to the samples actually held: 12 announced with 8 entries
    // gives 8, and a negative count gives 0.
    const int rows = std::clamp(announced, 0, static_cast<int>(dm.PasportProbeOne.size()));
    // The report gets the clamped count, not the announced one.
    report.setInteger(QStringLiteral("iMax_Passport"), rows);
    report.setText(QStringLiteral("szNameMan"), FieldText(p.szNameMan));
    // 2. The passport comment, shown only when there is one.
    const QString comment = PassportComment(p);
    if (engine::Object* o = report.findObject(QStringLiteral("ProbePasportCommentMemo"))) {
        setMemoText(report, "ProbePasportCommentMemo", comment);
        // For an empty comment the memo is hidden, and so is its parent when that parent is the
        // band named ProbePasportCommentMasterData.
        o->visible = !comment.isEmpty();
        if (engine::Object* band = o->parent(); band && band->asBand() &&
                                                band->name == u"ProbePasportCommentMasterData")
            band->visible = !comment.isEmpty();
    }
    // 3, 4. The switch and the samples, both reading the sample of the passport table.
    auto sample = [&dm, &report](int) {
        // Both datasets read the probe dataset's record number, not their own. If that dataset is
        // not found, sample 0 is used.
        const engine::UserDataset* d = report.dataset(QString::fromUtf8(kProbeDataSet));
        setSampleVariables(dm, report, d ? d->recNo() : 0);
    };
    // One chromatogram row when p.bChrom is set, none otherwise. Its events show the probe
    // dataset's current sample.
    BindRows(report, kProbeChromDataSet, p.bChrom ? 1 : 0, nullptr, sample);
    BindRows(report, kProbeDataSet, rows, nullptr, sample);
    report.onBeforePrint = nullptr;  // never printed in simple mode
    report.onAfterPrint = nullptr;
}

void ShowPasportProbeReport(TDataModule1& dm, const TComStrEncode& job) {
    try {
        if (dm.ExportMode) {
            // The job names no export file: it says so and never prints on paper.
            ExportAuxReport(dm, *dm.PasportProbeReport, "PasportProbeReport",
                            "паспорта пробы\r\na sample passport",
                            [&] { SetupPasportProbeReport(dm, job); });
        } else {
            SetupPasportProbeReport(dm, job);
            PrintOrPreview(dm, *dm.PasportProbeReport, job, "PasportProbeReport");
        }
    } catch (const std::exception&) {
        HandlePrintException();
    }
    // Placed after the try block, so it runs even when an exception was caught.
    dm.PasportProbeReport->onBeforePrint = nullptr;
}

}  // namespace tiberlan::reports
