// TiberlanPrint: started by the workstation once per print job with the job's flag word and the
// workstation's window handle.
#include "exchange/program.h"
#ifdef TIBERLAN_CHROM_REPORT
#include "reports/report_operations.h"
#endif

int main(int argc, char** argv) {
#ifdef TIBERLAN_CHROM_REPORT
    tiberlan::reports::ChromReportOperations reports;
    return tiberlan::exchange::runPrintProgram(argc, argv, &reports);
#else
    return tiberlan::exchange::runPrintProgram(argc, argv);
#endif
}
