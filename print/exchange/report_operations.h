#pragma once
// The one seam between the print-job driver and the reports.
//
// The driver loads a job's data into the global modules (DataModule1, ChromModule) and then
// calls exactly one of these operations; the operation reads the data from those modules and
// prints, previews or exports according to the job. The reports of later work implement this
// interface; until a report exists, its operation must say so to the user rather than pretend.
#include <QString>

#include "exchange/com_str.h"

namespace tiberlan::exchange {

class ReportOperations {
  public:
    virtual ~ReportOperations() = default;

    // Replaces built-in definitions by the checked template files of the job's kind. May throw;
    // the driver then shows the transfer error and goes on with the definitions in place.
    virtual void LoadCustomReportTemplate(const TComStrEncode& job) = 0;

    virtual void ShowChromReport(const TComStrEncode& job) = 0;
    virtual void ShowMethodReport(const TComStrEncode& job) = 0;
    virtual void ShowNoiseReport(const TComStrEncode& job) = 0;
    virtual void ShowStatistReport(const TComStrEncode& job) = 0;
    virtual void ShowRTLReport(const TComStrEncode& job) = 0;
    virtual void ShowGradReport(const TComStrEncode& job) = 0;
    virtual void ShowPacketReport(const TComStrEncode& job) = 0;
    virtual void ShowShodReport(const TComStrEncode& job) = 0;
    virtual void ShowPeakReport(const TComStrEncode& job) = 0;
    virtual void ShowPasportProbeReport(const TComStrEncode& job) = 0;
    // The gasoline analysis protocol, from DataModule1->BenzinResult.
    virtual void ShowBenzinProtolReport(const TComStrEncode& job) = 0;
};

// The binding of this build: no report kind is built yet, so each operation tells the user
// (error box, current language) that the report is not available here, and the job ends
// normally. Template loading has no definitions to replace and does nothing.
class UnavailableReportOperations : public ReportOperations {
  public:
    void LoadCustomReportTemplate(const TComStrEncode& job) override;
    void ShowChromReport(const TComStrEncode& job) override;
    void ShowMethodReport(const TComStrEncode& job) override;
    void ShowNoiseReport(const TComStrEncode& job) override;
    void ShowStatistReport(const TComStrEncode& job) override;
    void ShowRTLReport(const TComStrEncode& job) override;
    void ShowGradReport(const TComStrEncode& job) override;
    void ShowPacketReport(const TComStrEncode& job) override;
    void ShowShodReport(const TComStrEncode& job) override;
    void ShowPeakReport(const TComStrEncode& job) override;
    void ShowPasportProbeReport(const TComStrEncode& job) override;
    void ShowBenzinProtolReport(const TComStrEncode& job) override;

    // The bilingual text shown for a report kind (Russian line, CR LF, English line).
    static QString unavailableText(const char* kindRu, const char* kindEn);
};

}  // namespace tiberlan::exchange
