#pragma once
// What the packet, convergence, peak-property and sample-passport reports share: the texts of
// the report language, the look of simple printing, and the step that prints or previews a
// prepared report of one of them.
#include <QString>
#include <functional>

#include "reports/content/chrom_content.h"

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::engine {
class Report;
class Object;
}  // namespace tiberlan::engine

namespace tiberlan::reports {

// Number, date and time forms of these reports: the system's decimal separator, as every
// printed report uses it, and the dates and times every report prints.
FormatSettings AuxReportFormat();

// The file-name part of a path from the workstation, which may be a Windows path
// ("C:\Methods\gas.met" -> "gas.met") or a Unix one.
QString FileNamePart(const QString& path);

// Registers a user dataset of `rows` rows whose first, next and prior events all run `row` with
// the new record number; `cursor` follows the record number. Negative counts give no rows.
void BindRows(engine::Report& report, const char* userName, int rows, int* cursor,
              std::function<void(int)> row);

// Prepares `report` (its handlers already set, and cleared afterwards) and prints or previews it
// through the one output step. A report that cannot be prepared shows the print-error box.
// `name` names the report in warnings.
void PrintOrPreview(TDataModule1& dm, engine::Report& report, const TComStrEncode& job,
                    const char* name);

// Export mode of the secondary reports (packet, passport, convergence, peak properties): the
// report's pages go to the export file of the print settings when the job has one; without it the job says that no export file is named and prints nothing, since an export
// request never ends on paper. `setup` binds the report's data and handlers; `reportName` is the
// report in the genitive ("отчета сходимости\r\na convergence report").
void ExportAuxReport(TDataModule1& dm, engine::Report& report, const char* name,
                     const char* reportName, const std::function<void()>& setup);

}  // namespace tiberlan::reports
