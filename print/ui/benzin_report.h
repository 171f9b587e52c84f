#pragma once
// The gasoline analysis protocol report (BenzinReport): its variables from the protocol window's
// texts and the workstation's record, the printer choice, and its output.
#include <QString>

#include "records/print.h"
#include "reports/benzin_protocol.h"
#include "ui/benzin_settings.h"

struct TComStrEncode;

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

// Prepares the protocol and prints it on the printer of `pi`, with the printer dialog when the
// job asks for it, or only previews it when the job is a preview. Failures show the
// print-error box.
void OutputBenzinReport(engine::Report& report, const INFORM_PRINT& pi, const TComStrEncode& job);

}  // namespace tiberlan::ui
