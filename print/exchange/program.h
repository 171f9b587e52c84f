#pragma once
// Program start and end of TiberlanPrint: the single-instance modules in their order, the job,
// and the end message while the modules go.
#include <functional>
#include <memory>

namespace tiberlan::exchange {

class ReportOperations;

// Runs the program for argv. `reports` is the report seam (the build's own binding when null).
// `templateEditor` is the main window of a start without a job (shown until it closes).
// Returns the process exit status, which carries no meaning for the workstation (always 0).
int runPrintProgram(int argc, char** argv, ReportOperations* reports = nullptr,
                    std::function<void()> templateEditor = {});

}  // namespace tiberlan::exchange
