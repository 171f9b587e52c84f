#include "reports/report_operations.h"

#include "exchange/report_print_module.h"
#include "loader/chrom_module.h"
#include "reports/chrom_report.h"
#include "reports/data_module1.h"
#include "reports/rtl/rtl_report.h"
#include "reports/statist/statist_report.h"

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

void ChromReportOperations::ShowStatistReport(const TComStrEncode& job) {
    if (DataModule1) statist::ShowStatistReport(*DataModule1, job);
}

void ChromReportOperations::ShowRTLReport(const TComStrEncode& job) {
    if (DataModule1) rtl::ShowRTLReport(*DataModule1, job);
}

}  // namespace tiberlan::reports
