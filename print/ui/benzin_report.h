#pragma once
// The gasoline analysis protocol report (BenzinReport): its variables from the protocol window's
// texts and the workstation's record, the printer choice, and its output.
#include <QString>

#include "reports/benzin_protocol.h"
#include "ui/benzin_settings.h"

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::engine {
class Report;
}

namespace tiberlan::ui {

// The built-in protocol definition; false with `error` when it cannot be loaded.
bool LoadBenzinReport(engine::Report& report, QString* error = nullptr);

// Sets every variable of the protocol in the order of the report's table: the texts (the
// accreditation's lines joined by one blank), the seven dates, then the record's values and
// errors. A value that is not a finite number prints empty.
void SetBenzinReportVariables(engine::Report& report, const TBenzinSettings& settings,
                              const TBenzinProtocol& record);

// The printer of the protocol: `index` as the print settings hold it (-1 the default printer,
// -2 none installed). An index past the printer list falls back to the default. Returns the
// position in the list, -1 for the default, -2 for no printer.
int BenzinPrinterIndex(int index, int printerCount);

// Prepares the protocol and, as the job says, exports it (the export type and file of the print
// settings), previews it, or prints it on the printer the print settings name (with the printer
// dialog when asked, into the job's PDF file when one is set). Failures show their message.
void OutputBenzinReport(TDataModule1& dm, engine::Report& report, const TComStrEncode& job);

}  // namespace tiberlan::ui
