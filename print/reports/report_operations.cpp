#include "reports/report_operations.h"

#include "exchange/report_print_module.h"
#include "loader/chrom_module.h"
#include "reports/chrom_report.h"
#include "reports/data_module1.h"
#include "reports/method/method_report.h"

extern TChromModule* ChromModule;

namespace tiberlan::reports {

void ChromReportOperations::LoadCustomReportTemplate(const TComStrEncode& job) {
    if (!DataModule1 || !ReportPrintModule) return;
    DataModule1->LoadCustomReportTemplate(job, ReportPrintModule->Templates);
}

void ChromReportOperations::ShowChromReport(const TComStrEncode& job) {
    if (!DataModule1 || !ChromModule) return;
    tiberlan::reports::ShowChromReport(*DataModule1, *ChromModule, job);
}

}  // namespace tiberlan::reports

namespace tiberlan::reports {

void ChromReportOperations::ShowMethodReport(const TComStrEncode& job) {
    if (!DataModule1 || !ChromModule) return;
    tiberlan::reports::ShowMethodReport(*DataModule1, *ChromModule, job);
}

}  // namespace tiberlan::reports
