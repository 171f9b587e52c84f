#include "reports/report_operations.h"

#include "engine/Report.h"
#include "exchange/report_print_module.h"
#include "loader/chrom_module.h"
#include "reports/chrom_report.h"
#include "reports/data_module1.h"
#include "reports/export.h"
#include "reports/grad/grad_report.h"
#include "reports/method/method_report.h"
#include "reports/noise/noise_report.h"
#include "reports/packet/packet_report.h"
#include "reports/passport/passport_report.h"
#include "reports/peak/peak_report.h"
#include "reports/rtl/rtl_report.h"
#include "reports/shod/shod_report.h"
#include "reports/statist/statist_report.h"
#include "reports/switches.h"
#include "ui/benzin_form.h"

extern TChromModule* ChromModule;

namespace tiberlan::reports {

namespace {
// The reports in the genitive, for the warning of an export type they cannot take.
constexpr const char* kRtlReportName = "отчета RTL\r\nan RTL report";
constexpr const char* kGradReportName = "отчета градуировки\r\na calibration report";
constexpr const char* kNoiseReportName =
    "отчета о шумах и метрологии\r\na noise and metrology report";
}  // namespace

void ChromReportOperations::LoadCustomReportTemplate(const TComStrEncode& job) {
    if (!DataModule1 || !ReportPrintModule) return;
    DataModule1->LoadCustomReportTemplate(job, ReportPrintModule->Templates);
}

void ChromReportOperations::ShowChromReport(const TComStrEncode& job) {
    if (!DataModule1 || !ChromModule) return;
    tiberlan::reports::ShowChromReport(*DataModule1, *ChromModule, job);
}

void ChromReportOperations::ShowStatistReport(const TComStrEncode& job) {
    if (!DataModule1) return;
    TDataModule1& dm = *DataModule1;
    // Export mode writes the workbook instead of the report.
    if (dm.ExportMode) {
        statist::ExportStatistWorkbook(dm, job);
        return;
    }
    QString error;
    if (!statist::PrepareStatistReport(dm, job, &error)) {
        ShowPrintError(error);
        return;
    }
    OutputPreparedReport(dm, *dm.StaticReport, job, false);
}

void ChromReportOperations::ShowRTLReport(const TComStrEncode& job) {
    if (!DataModule1) return;
    TDataModule1& dm = *DataModule1;
    try {
        if (dm.ExportMode) {
            ExportRenderedReport(dm, *dm.RTLReport, kRtlReportName, [&](QString* error) {
                return rtl::PrepareRTLReport(dm, job, error);
            });
            return;
        }
        QString error;
        if (!rtl::PrepareRTLReport(dm, job, &error)) {
            ShowPrintError(error);
            return;
        }
        OutputPreparedReport(dm, *dm.RTLReport, job, false);
    } catch (...) {
        HandlePrintException();
    }
}

// A calibration job is printed or previewed; asked to export, its pages go to the export file
// of its print settings, and never on paper.
void ChromReportOperations::ShowGradReport(const TComStrEncode& job) {
    if (!DataModule1) return;
    TDataModule1& dm = *DataModule1;
    if (dm.ExportMode) {
        ExportRenderedReport(dm, *dm.GRAD1Report, kGradReportName,
                             [&](QString* error) { return PrepareGradReport(dm, job, error); });
        return;
    }
    QString error;
    if (!PrepareGradReport(dm, job, &error)) {
        ShowPrintError(error);
        return;
    }
    OutputPreparedReport(dm, *dm.GRAD1Report, job, false);
}

// A noise and metrology job is printed or previewed. Its job names no export file; asked to
// export, it says so (or uses a file its print settings name) and never prints on paper.
void ChromReportOperations::ShowNoiseReport(const TComStrEncode& job) {
    if (!DataModule1) return;
    TDataModule1& dm = *DataModule1;
    // The program's switch module; a driver without the program gets its own.
    TNoiseReportVisiblesModule own;
    TNoiseReportVisiblesModule& visibles =
        NoiseReportVisiblesModule ? *NoiseReportVisiblesModule : own;
    if (dm.ExportMode) {
        ExportRenderedReport(dm, *dm.NoiseReport, kNoiseReportName, [&](QString* error) {
            return PrepareNoiseReport(dm, visibles, job, error);
        });
        return;
    }
    QString error;
    if (!PrepareNoiseReport(dm, visibles, job, &error)) {
        ShowPrintError(error);
        return;
    }
    OutputPreparedReport(dm, *dm.NoiseReport, job, false);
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
    if (DataModule1) ui::ShowBenzinProtocol(*DataModule1, job);
}

}  // namespace tiberlan::reports

namespace tiberlan::reports {

void ChromReportOperations::ShowMethodReport(const TComStrEncode& job) {
    if (!DataModule1 || !ChromModule) return;
    tiberlan::reports::ShowMethodReport(*DataModule1, *ChromModule, job);
}

}  // namespace tiberlan::reports
