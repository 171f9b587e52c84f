#pragma once
// The report seam of this build: the reports built so far (chromatogram, method, statistics,
// RTL, packet, convergence, peak-property, sample-passport, gasoline protocol); the other
// report kinds still tell the user that they are not available here.
#include "exchange/report_operations.h"

namespace tiberlan::reports {

class ChromReportOperations : public exchange::UnavailableReportOperations {
  public:
    void LoadCustomReportTemplate(const TComStrEncode& job) override;
    void ShowChromReport(const TComStrEncode& job) override;
    void ShowMethodReport(const TComStrEncode& job) override;
    void ShowStatistReport(const TComStrEncode& job) override;
    void ShowRTLReport(const TComStrEncode& job) override;
    void ShowGradReport(const TComStrEncode& job) override;
    void ShowNoiseReport(const TComStrEncode& job) override;
    void ShowPacketReport(const TComStrEncode& job) override;
    void ShowShodReport(const TComStrEncode& job) override;
    void ShowPeakReport(const TComStrEncode& job) override;
    void ShowPasportProbeReport(const TComStrEncode& job) override;
    void ShowBenzinProtolReport(const TComStrEncode& job) override;
};

}  // namespace tiberlan::reports
