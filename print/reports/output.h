#pragma once
// The one way every report kind leaves the program when it is not exported: printed on the
// printer the page setup chose, printed after the printer dialog, shown in the preview window,
// or, when the job setting TIBERLAN_PRINT_TO_PDF names a file, printed into that PDF file with
// the same pages a printer would get.
#include <QString>
#include <functional>
#include <memory>

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::engine {
class Report;
}

namespace tiberlan::reports {

// Prepares `report`, with the progress window when `showProgress` and a user is there. Clears
// the report's event handlers afterwards, since they refer to the caller's frame. Warnings go to
// the log under `logName`; false with `error` ("cancelled" when the user stopped it) when no pages
// came out.
bool PrepareWithProgress(engine::Report& report, const char* logName, bool showProgress,
                         QString* error);

// The PDF file the job prints into (TIBERLAN_PRINT_TO_PDF), or empty for a printer.
QString PrintToPdfFile();

// Print or preview of a prepared report (not in export mode), as the job's flags say: the
// preview with CS_PREVIEW (without the XML, XLS and RTF filters, and for the chromatogram report,
// `chromKind`, also without BIFF and HTML), else the job's printer (dm.JobPrinter), with the
// printer dialog for CS_SELPRINT; with TIBERLAN_PRINT_TO_PDF the PDF file instead of a printer.
// Failures show the print-error box; a cancelled printer dialog is no failure. Returns true
// when the pages were printed, written or shown.
bool OutputPreparedReport(TDataModule1& dm, engine::Report& report, const TComStrEncode& job,
                          bool chromKind);

// Writes `file` as every export and printed file is written: `write` writes a new temporary file
// beside it (by name), which then replaces the target by rename. A symbolic link at the target is
// replaced itself, never written through; a write-protected target is kept; any failure leaves
// the old file as it was. False with the reason, told with the target's name.
using TemporaryWriter = std::function<bool(const QString& temporary, QString* error)>;
bool WriteReplacing(const QString& file, const TemporaryWriter& write, QString* error);

// The print-error box, with the reason on a line of its own when there is one.
void ShowPrintError(const QString& reason = QString());

// HandlePrintException: the print-error box; always true (the error is handled).
bool HandlePrintException();

// The note that a workbook asked for as `requested` was written as `written` (an ".xls" name
// holds an xlsx workbook under its own extension).
void ShowWorkbookRenamed(const QString& requested, const QString& written);

}  // namespace tiberlan::reports
