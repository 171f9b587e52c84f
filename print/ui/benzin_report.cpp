/*
 * Loads the gasoline protocol report definition from a Qt resource, fills its variables from the
 * form settings and the measured results, and then exports or prints it. SetBenzinReportVariables
 * has to run before OutputBenzinReport, because the report is prepared from those variables.
 * Output either hands the report to the export path or prepares it and sends it to a printer
 * chosen through BenzinPrinterIndex.
 */
#include "ui/benzin_report.h"

#include <QDateTime>
#include <QFile>
#include <cmath>

#include "engine/Printing.h"
#include "engine/Report.h"
#include "reports/data_module1.h"
#include "reports/document_name.h"
#include "reports/export.h"

namespace tiberlan::ui {

namespace {

void setValue(engine::Report& report, const char* name, double v) {
    const QString n = QString::fromLatin1(name);
    // A non-finite value, such as NaN for a value that was not measured, becomes empty text, so
    // the report shows a blank rather than "nan" or "inf".
    if (std::isfinite(v))
        report.setNumber(n, v);
    else
        report.setText(n, QString());
}

}  // namespace

bool LoadBenzinReport(engine::Report& report, QString* error) {
    QFile f(QStringLiteral(":/reports/BenzinReport.fr3"));
    if (!f.open(QIODevice::ReadOnly)) {
        // The error is QFile's message when the resource cannot be opened; otherwise loadFromData
        // reports its own.
        if (error) *error = f.errorString();
        return false;
    }
    return report.loadFromData(f.readAll(), error);
}

void SetBenzinReportVariables(engine::Report& report, const TBenzinSettings& s,
                              const TBenzinProtocol& r) {
    auto text = [&](const char* name) {
        report.setText(QString::fromLatin1(name), s.text(name));
    };
    // The texts, in the order of the report's table.
    for (const char* name : {"OrgName", "LabName"}) text(name);
    // The lines of the accreditation make one line.
    report.setText(QStringLiteral("Accreditation"), s.accreditation.join(QLatin1Char(' ')));
    for (const char* name :
         {"AccreditationAttestat", "AdressTelefon", "DirectorPost", "DirectorName",
          "ProtocolNumber", "ProtocolStr", "ProtocolEkz", "ProductName", "ProductND", "ProbeAct",
          "ProbeND", "OrganProbe", "MethodND", "IspPost", "IspName", "CheckName", "ChromNumber",
          "ChromPrim", "RegNumber", "RegPrim", "CheckPost"})
        text(name);
    // Every date field is set whether its box was checked or not, with the time at midnight; the
    // checked flag is not used here.
    for (const char* name : kBenzinDateFields)
        report.setDateTime(QString::fromLatin1(name), QDateTime(s.date(name).date, QTime(0, 0)));
    setValue(report, "TempAir", r.TempAir);
    setValue(report, "Relative_Dampness", r.Relative_Dampness);
    setValue(report, "Atm_Pressure", r.Atm_Pressure);
    const char* fractions[5] = {"Fractional_Composition0", "Fractional_Composition10",
                                "Fractional_Composition50", "Fractional_Composition90",
                                "Fractional_Composition100"};
    // The five variables correspond to Fractional_Composition[0] to [4], in the order 0, 10, 50,
    // 90 and 100.
    for (int i = 0; i < 5; ++i) setValue(report, fractions[i], r.Fractional_Composition[i]);
    setValue(report, "Pressure_Saturated_Vapour", r.Pressure_Saturated_Vapour);
    setValue(report, "Octane_Number_Motor", r.Octane_Number_Motor);
    setValue(report, "Octane_Number_Exploratory", r.Octane_Number_Exploratory);
    setValue(report, "Density_20_C", r.Density_20_C);
    setValue(report, "TempAir_error", r.TempAir_Error);
    setValue(report, "Relative_Dampness_error", r.Relative_Dampness_Error);
    setValue(report, "Atm_Pressure_error", r.Atm_Pressure_Error);
    setValue(report, "Fractional_Composition_error", r.Fractional_Composition_Error);
    setValue(report, "Pressure_Saturated_Vapour_error", r.Pressure_Saturated_Vapour_Error);
    setValue(report, "Octane_Number_Motor_error", r.Octane_Number_Motor_Error);
    setValue(report, "Octane_Number_Exploratory_error", r.Octane_Number_Exploratory_Error);
    setValue(report, "Density_20_C_error", r.Density_20_C_Error);
}

int BenzinPrinterIndex(int index, int printerCount) {
    // -2 means no printer: either none is installed or -2 was asked for. A valid index is kept,
    // and anything else gives -1; with 3 printers, index 2 stays 2, index 5 gives -1, and any
    // index with 0 printers gives -2.
    if (printerCount <= 0 || index == -2) return -2;
    return index >= 0 && index < printerCount ? index : -1;
}

void OutputBenzinReport(TDataModule1& dm, engine::Report& report, const TComStrEncode& job) {
    auto prepare = [&report](QString* error) {
        // The export path receives this lambda unevaluated, so it prepares the report itself when
        // it needs to.
        return reports::PrepareWithProgress(report, "BenzinReport", false, error);
    };
    const reports::DocumentName name = reports::JobDocumentName(dm, job);
    // An export job writes the protocol's pages in the export type of its print settings.
    if (dm.ExportMode) {
        // In export mode only the name and subject are set, and the rest of JobPrinter is kept as
        // the job left it.
        dm.JobPrinter.documentName = name.title;
        dm.JobPrinter.documentSubject = name.subject;
        reports::ExportRenderedReport(
            dm, report, "протокола анализа бензина\r\na gasoline protocol", prepare);
        return;
    }
    QString error;
    if (!prepare(&error)) {
        // "cancelled" signals that the user stopped the preparation, so no error is shown.
        if (error != QStringLiteral("cancelled")) reports::ShowPrintError(error);
        return;
    }
    // The protocol has no page setup of its own: the print settings name only the printer.
    const int printer =
        BenzinPrinterIndex(dm.PrintInfo.iPrint_Index, int(engine::printerNames().size()));
    // JobPrinter is reset first so that nothing from an earlier job carries over.
    dm.JobPrinter = engine::PrintSettings{};
    dm.JobPrinter.documentName = name.title;
    dm.JobPrinter.documentSubject = name.subject;
    dm.JobPrinter.printerIndex = printer >= 0 ? printer : -1;
    // A missing printer (-2) is stored as printerIndex -1, and PrinterInstalled is what records
    // that no printer exists.
    dm.PrinterInstalled = printer != -2;
    reports::OutputPreparedReport(dm, report, job, false);
}

}  // namespace tiberlan::ui
