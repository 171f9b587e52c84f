#pragma once
// TReportPrintModule: the print-job driver. It decodes the command line, loads the data of
// exactly one report kind from the workstation's blocks and hands them to the report seam; when
// the module is destroyed at program end it posts the end message to the workstation.
#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "exchange/com_str.h"
#include "platform/registry.h"

namespace tiberlan::exchange {
class ReportOperations;
}

// The user's template choices; slots 1..20, of which 1..6 are used.
struct TTemplates {
    std::array<bool, 21> CheckTemplates{};    // [0] unused
    std::array<QString, 21> FileTemplates{};  // [0] unused
};

class TReportPrintModule {
  public:
    static constexpr int kUsedTemplateSlots = 6;
    static constexpr const char* kTemplateKey = "Software\\Orvessa\\TiberlanPrint\\Template";

    // DataModuleCreate.
    explicit TReportPrintModule(tiberlan::exchange::ReportOperations& reports);
    // DataModuleDestroy: posts message 1127 (both parameters 0) when MainHandle is not 0.
    ~TReportPrintModule();
    TReportPrintModule(const TReportPrintModule&) = delete;
    TReportPrintModule& operator=(const TReportPrintModule&) = delete;

    // The first and second command-line arguments (empty when absent).
    void SetCommandLine(std::string first, std::string second);

    void CreateProgKey();
    void WriteInfoToReg();
    // Decodes the command line; sets MainHandle here, in ChromModule and in DataModule1.
    TComStrEncode EncodeComStr();
    // Runs the job; always false.
    bool PrintReports();
    bool CheckPrintSettings();
    void ShowTransferError();

    TComStrEncode ComStr;
    tiberlan::platform::Registry Reg;
    TTemplates Templates;
    std::uint32_t MainHandle = 0;

  private:
    tiberlan::exchange::ReportOperations& reports_;
    std::string first_, second_;
};

extern TReportPrintModule* ReportPrintModule;

namespace tiberlan::exchange {
// The job's messages, numbered as the driver shows them (1..9), bilingual.
QString jobMessage(int number);
extern const char* const kNoPrintSettings;
extern const char* const kVersionMismatch;
extern const char* const kTransferError;
inline constexpr std::int32_t kPrintSettingsVersion = 16;
}  // namespace tiberlan::exchange
