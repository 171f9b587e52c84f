// TiberlanPrint: started by the workstation once per print job with the job's flag word and the
// workstation's window handle.
#include "exchange/program.h"
#ifdef TIBERLAN_CHROM_REPORT
#include "reports/report_operations.h"
#endif
#ifdef TIBERLAN_UI
#include "ui/main_print_form.h"
#endif

int main(int argc, char** argv) {
    std::function<void()> templateEditor;
#ifdef TIBERLAN_UI
    templateEditor = tiberlan::ui::RunTemplateEditor;
#endif
#ifdef TIBERLAN_CHROM_REPORT
    tiberlan::reports::ChromReportOperations reports;
    return tiberlan::exchange::runPrintProgram(argc, argv, &reports, templateEditor);
#else
    return tiberlan::exchange::runPrintProgram(argc, argv, nullptr, templateEditor);
#endif
}
