#pragma once
// The ways a prepared chromatogram report leaves the program as a file: the fifteen export
// types of the print settings, the definition files of the template window, and the error box
// of reports whose printing can fail.
#include <QString>
#include <functional>

#include "reports/output.h"  // ShowPrintError, HandlePrintException

struct TComStrEncode;
class TDataModule1;
class TChromModule;

namespace tiberlan::engine {
class Report;
}

namespace tiberlan::reports {

// Export types of the print settings.
enum ExportType : int {
    kExportRtf = 0,
    kExportBiff = 1,
    kExportXls = 2,
    kExportHtml = 3,
    kExportBmp = 4,
    kExportJpeg = 5,
    kExportPdf = 6,
    kExportWorkbook = 7,
    kExportPrepared = 8,
    kExportTextAnsi = 9,
    kExportTextOem = 10,
    kExportSignal = 11,
    kExportProtocol = 12,
    kExportValues = 13,
    kExportLims = 14,
};

// ExportReport: asks before replacing an existing target, writes the ".chrom" signal file beside
// report exports when asked, and writes the target of the job's export type. Every file goes
// through a temporary file and a rename; any failure shows the export-error warning and leaves
// an existing file whole.
void ExportReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job);

// Whether the file beside an export may be replaced by the signal text: an empty file or a signal
// text written before (either form). Anything else is a user's file and is kept.
bool IsSignalTextFile(const QString& fileName);

// Export of a report that has only its pages to give (the method report, the gasoline
// protocol): the rendered types (0 to 6 and 8) of the job's print settings, with the overwrite
// question; `prepare` prepares `report` (false with the reason: nothing is written). The data
// types of a chromatogram say that the report, `reportName` (a language line in the genitive:
// "отчета метода\r\na method report"), has no such data.
void ExportRenderedReport(TDataModule1& dm, engine::Report& report, const char* reportName,
                          const std::function<bool(QString* error)>& prepare);
// The same for the method report in CommonReport.
void ExportRenderedReport(TDataModule1& dm, const std::function<bool(QString* error)>& prepare);

// The reports of jobs that have no target of their own (convergence, peak properties) must not
// export under an empty name: they say so instead. True when `fileName` may be exported to.
bool ExportTargetUsable(const QString& fileName);

// AllReportSave: every report definition of the module as "<report object name>.fr3" in
// `folder` (the current folder when empty). False when any of them could not be written; the
// others are still written.
bool AllReportSave(const TDataModule1& dm, const QString& folder = QString());

}  // namespace tiberlan::reports
