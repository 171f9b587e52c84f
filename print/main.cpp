// TiberlanPrint: started by the workstation once per print job with the job's flag word and the
// workstation's window handle.
#include <cstdio>
#include <cstring>

#include "exchange/program.h"
#ifdef TIBERLAN_CHROM_REPORT
#include "reports/report_operations.h"
#endif
#ifdef TIBERLAN_UI
#include "ui/main_print_form.h"
#endif

namespace {

// Printed for --help or -h.
constexpr const char* kHelp =
    "usage: TiberlanPrint FLAGS HANDLE\n"
    "       TiberlanPrint                the template editor (needs a display)\n"
    "       TiberlanPrint --help | --version\n"
    "\n"
    "The print program of the Tiberlan workstation. The workstation starts it once per print\n"
    "job with the job's flag word FLAGS and its window handle HANDLE; the job's data wait in\n"
    "shared-memory blocks. The program prints, previews or exports the report and tells the\n"
    "workstation that it has ended. `tiberlan-host print` stages any job kind and starts it\n"
    "(`tiberlan-host print --help`).\n"
    "\n"
    "Environment:\n"
    "  TIBERLAN_PRINT_TO_PDF=PATH    print into this PDF file instead of a printer\n"
    "  TIBERLAN_EXPORT_OVERWRITE=1   an export replaces an existing file without asking\n"
    "  XDG_CONFIG_HOME, XDG_CONFIG_DIRS\n"
    "                                where the settings files live (Orvessa/TiberlanPrint.ini,\n"
    "                                Orvessa/TiberlanWin.ini)\n";

// Help and version are answered before anything else: no job, no settings file, no window.
int answerInfoRequest(int argc, char** argv) {
    // Every argument is scanned, so an info flag anywhere on the line counts, and the first one
    // found decides: "X --version --help" prints the version.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("TiberlanPrint %s\n", TIBERLAN_VERSION);
            return 0;
        }
    }
    // Negative means no info request, because 0 is the result of a successful answer.
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int rc = answerInfoRequest(argc, argv); rc >= 0) return rc;
    // Stays empty unless the UI is built in, and runPrintProgram then gets an empty function.
    std::function<void()> templateEditor;
#ifdef TIBERLAN_UI
    templateEditor = tiberlan::ui::RunTemplateEditor;
#endif
#ifdef TIBERLAN_CHROM_REPORT
    // Lives on main's stack for the whole run and is passed by pointer. Without chromatogram
    // reports, nullptr is passed instead.
    tiberlan::reports::ChromReportOperations reports;
    return tiberlan::exchange::runPrintProgram(argc, argv, &reports, templateEditor);
#else
    return tiberlan::exchange::runPrintProgram(argc, argv, nullptr, templateEditor);
#endif
}
