#include "reports/report_operations.h"

#include "exchange/report_print_module.h"
#include "loader/chrom_module.h"
#include "reports/chrom_report.h"
#include "reports/data_module1.h"
#include "reports/packet/packet_report.h"
#include "reports/passport/passport_report.h"
#include "reports/peak/peak_report.h"
#include "reports/shod/shod_report.h"
#include "ui/benzin_form.h"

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

void ChromReportOperations::ShowPacketReport(const TComStrEncode& job) {
    if (!DataModule1 || !ChromModule) return;
    tiberlan::reports::ShowPacketReport(*DataModule1, *ChromModule, job);
}

void ChromReportOperations::ShowShodReport(const TComStrEncode& job) {
    if (DataModule1) tiberlan::reports::ShowShodReport(*DataModule1, job);
}

void ChromReportOperations::ShowPeakReport(const TComStrEncode& job) {
    if (DataModule1) tiberlan::reports::ShowPeakReport(*DataModule1, job);
}

void ChromReportOperations::ShowPasportProbeReport(const TComStrEncode& job) {
    if (DataModule1) tiberlan::reports::ShowPasportProbeReport(*DataModule1, job);
}

void ChromReportOperations::ShowBenzinProtolReport(const TComStrEncode& job) {
    if (DataModule1) ui::ShowBenzinProtocol(DataModule1->BenzinResult, DataModule1->PrintInfo, job);
}

}  // namespace tiberlan::reports
