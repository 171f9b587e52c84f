#pragma once
// The one way every report kind leaves the program when it is not exported: printed on the
// printer the page setup chose, printed after the printer dialog, shown in the preview window,
// or, when the job setting TIBERLAN_PRINT_TO_PDF names a file, printed into that PDF file with
// the same pages a printer would get.
#include <QString>
#include <memory>

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::engine {
class PreparedReport;
}

namespace tiberlan::reports {

// The PDF file the job prints into (TIBERLAN_PRINT_TO_PDF), or empty for a printer.
QString PrintToPdfFile();

// Prints or previews the prepared pages of report kind `reportKind` (1 chromatogram, 2 method,
// 4 statistics, 8 noise, 16 RTL, 32 calibration, 64 protocol, 128 packet, 256 convergence,
// 512 peak property, 2048 sample passport) as the job's flags say, with the printer settings
// of the page setup (dm.JobPrinter). Failures show the print-error box; a cancelled printer
// dialog is no failure. Returns true when the pages were printed, written or shown.
bool OutputReport(TDataModule1& dm, std::shared_ptr<const engine::PreparedReport> pages,
                  const TComStrEncode& job, int reportKind);

// The print-error box, with the reason on a line of its own when there is one.
void ShowPrintError(const QString& reason = QString());

// HandlePrintException: the print-error box; always true (the error is handled).
bool HandlePrintException();

}  // namespace tiberlan::reports
