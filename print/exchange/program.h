#pragma once
// Program start and end of TiberlanPrint: the single-instance modules in their order, the job,
// and the end message while the modules go.
#include <functional>
#include <memory>

namespace tiberlan::exchange {

class ReportOperations;

// Runs the program for argv. `reports` is the report seam (the build's own binding when null).
// `templateEditor` is the main window of a start without a job (shown until it closes).
// Returns the process exit status: 0 when the job did what it was asked, 1 when it failed (an
// error was shown, an export or a PDF file could not be written, a failure escaped the job).
int runPrintProgram(int argc, char** argv, ReportOperations* reports = nullptr,
                    std::function<void()> templateEditor = {});

}  // namespace tiberlan::exchange
