#pragma once
// The report seam of this build: the chromatogram and method reports are built; the other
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
};

}  // namespace tiberlan::reports
