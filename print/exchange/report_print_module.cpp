/*
 * Drives one print job. The command line is decoded into a job record, and the data of the first
 * report kind it flags are loaded from the workstation's blocks into DataModule1 and ChromModule.
 * Then the matching operation of the report seam is called, or a numbered bilingual message is
 * shown when loading fails. MainHandle, set while decoding, is copied into both global modules;
 * while it is not 0, it makes the destructor post the end message. Template choices for slots 1..6
 * are read from and written to the registry.
 */
#include "exchange/report_print_module.h"

#include <exception>

#include "exchange/block_loaders.h"
#include "exchange/report_operations.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/end_message.h"
#include "platform/job_guard.h"
#include "reports/data_module1.h"

TReportPrintModule* ReportPrintModule = nullptr;
extern TChromModule* ChromModule;

namespace tiberlan::exchange {

const char* const kNoPrintSettings =
    "Отсутствуют настройки печати хроматограммы\r\nthere Are no adjustments of a press "
    "chromatogram";
const char* const kVersionMismatch =
    "Версии программы печати и Tiberlan несовместимы\r\nVersions of the program of a press and "
    "Tiberlan are incompatible";
const char* const kTransferError =
    "При передаче или печати отчета произошла ошибка\r\nBy transfer of the report to the program "
    "of a press there was an error";

QString jobMessage(int number) {
    // Trailing blanks belong to the texts.
    static const char* const texts[] = {
        "",
        "Отсутствуют данные для печати хроматограммы или устаревший формат "
        "хроматограммы(необходима переобработка)\r\nthere Are no data for a press chromatogram or "
        "old chromatogram version(need recalculation)",
        "Отсутствуют данные для печати метода\r\nthere are no data for a press of a method ",
        "Отсутствуют данные для печати шума\r\nthere are no data for a press of noise ",
        "Отсутствуют данные для печати статистики\r\nthere are no data for a press of statistics ",
        "Отсутствуют данные для печати калибровки\r\nthere are no data for a press of calibration ",
        "Отсутствуют данные для печати градуировки\r\nthere are no data for a press of graduation ",
        "Отсутствуют данные для печати протокола\r\nthere are no data for a press of the report ",
        "Отсутствуют данные для печати пакета\r\nthere are no data for a press of packet ",
        "Отсутствуют данные для печати сходимости\r\nthere are no data for a press of metrology ",
    };
    if (number < 1 || number > 9) return {};
    return QString::fromUtf8(texts[number]);
}

}  // namespace tiberlan::exchange

using namespace tiberlan::exchange;
using tiberlan::lang::showError;

TReportPrintModule::TReportPrintModule(ReportOperations& reports)
    : Reg(tiberlan::platform::RegistryRoot::CurrentUser), reports_(reports) {
    MainHandle = 0;
}

TReportPrintModule::~TReportPrintModule() {
    // Only a non-zero handle is posted to. The global pointer is cleared only while it still names
    // this module, so destroying another instance leaves it alone.
    if (MainHandle != 0) tiberlan::platform::postJobEndMessage(MainHandle);
    if (ReportPrintModule == this) ReportPrintModule = nullptr;
}

void TReportPrintModule::SetCommandLine(std::string first, std::string second) {
    first_ = std::move(first);
    second_ = std::move(second);
}

void TReportPrintModule::CreateProgKey() {
    const QString key = QString::fromLatin1(kTemplateKey);
    // The key is opened with creation allowed; if it cannot be opened, the in-memory defaults stay
    // as they are.
    if (!Reg.openKey(key, true)) return;
    for (int i = 1; i <= kUsedTemplateSlots; ++i) {
        const QString check = QStringLiteral("TemplateCheck%1").arg(i);
        // A stored value wins over the default in Templates, and a missing one is written from the
        // default. After this, each of the six slots has both values. A check value that is not a
        // number reads as 0, unchecked.
        if (Reg.valueExists(check))
            Templates.CheckTemplates[i] = Reg.readInteger(check).value_or(0) != 0;
        else
            Reg.writeInteger(check, Templates.CheckTemplates[i] ? 1 : 0);
        const QString file = QStringLiteral("TemplateFile%1").arg(i);
        if (Reg.valueExists(file))
            Templates.FileTemplates[i] = Reg.readString(file);
        else
            Reg.writeString(file, Templates.FileTemplates[i]);
    }
    Reg.closeKey();
}

void TReportPrintModule::WriteInfoToReg() {
    if (!Reg.openKey(QString::fromLatin1(kTemplateKey), true)) return;
    for (int i = 1; i <= kUsedTemplateSlots; ++i) {
        Reg.writeInteger(QStringLiteral("TemplateCheck%1").arg(i),
                         Templates.CheckTemplates[i] ? 1 : 0);
        Reg.writeString(QStringLiteral("TemplateFile%1").arg(i), Templates.FileTemplates[i]);
    }
    Reg.closeKey();
}

TComStrEncode TReportPrintModule::EncodeComStr() {
    const DecodedCommandLine d = decodeCommandLine(first_, second_);
    // The handle is taken only when the first argument is present and its flag word parses to a
    // non-zero number; otherwise MainHandle keeps its value.
    if (!first_.empty() && parseFlagWord(first_).value_or(0) != 0) {
        MainHandle = d.mainHandle;
        if (ChromModule) ChromModule->MainHandle = MainHandle;
        if (DataModule1) DataModule1->MainHandle = MainHandle;
    }
    return d.job;
}

void TReportPrintModule::ShowTransferError() {
    showError(kTransferError);
}

bool TReportPrintModule::CheckPrintSettings() {
    if (!DataModule1 || !LoadPrintInfo(*DataModule1)) {
        showError(kNoPrintSettings);
        return false;
    }
    // The table-before-graph flag reaches ChromModule before the version check, so it is set even
    // when the settings are of another version.
    if (ChromModule) ChromModule->AddCalcGraphLoad = DataModule1->PrintInfo.bTabGraphFirst != 0;
    if (DataModule1->PrintInfo.iPrint_Version != kPrintSettingsVersion) {
        showError(kVersionMismatch);
        return false;
    }
    return true;
}

bool TReportPrintModule::PrintReports() {
    ComStr = EncodeComStr();
    if (!DataModule1) return false;
    ResetPictureBudget();
    TDataModule1& dm = *DataModule1;
    dm.ExportMode = ComStr.CS_EXPORT;
    // Whatever the exception type, a failure while loading templates is reported, and the job goes
    // on with the definitions already in place.
    try {
        reports_.LoadCustomReportTemplate(ComStr);
    } catch (const std::exception&) {
        ShowTransferError();
    } catch (...) {
        ShowTransferError();
    }

    const TComStrEncode& j = ComStr;
    auto message = [](int n) { showError(jobMessage(n)); };
    // Flags are tested in this order and only the first one set is served, so a job with several
    // flags prints one report.
    if (j.CS_CHROM) {
        if (CheckPrintSettings() && ChromModule && LoadChromMemory(*ChromModule) &&
            LoadBitmapMemory(dm))
            reports_.ShowChromReport(j);
        else
            message(1);
    } else if (j.CS_METHOD) {
        if (!ChromModule || !LoadMethodMemory(*ChromModule)) {
            message(2);
        } else if (CheckPrintSettings()) {
            LoadGradBitmapsCompMemory(dm);
            LoadGradBitmapsGroupMemory(dm);
            reports_.ShowMethodReport(j);
        }
    } else if (j.CS_NOISE) {
        if (LoadNoise(dm))
            reports_.ShowNoiseReport(j);
        else
            message(3);
    } else if (j.CS_STATIST) {
        if (LoadStatist(dm))
            reports_.ShowStatistReport(j);
        else
            message(4);
    } else if (j.CS_RTL) {
        if (LoadRTL(dm)) {
            LoadRTLBitmaps(dm);
            reports_.ShowRTLReport(j);
        } else {
            message(5);
        }
    } else if (j.CS_GRAD) {
        if (LoadGrad(dm) && CheckPrintSettings())
            reports_.ShowGradReport(j);
        else
            message(6);
    } else if (j.CS_PROTOCOL) {
        // Only a failed load after valid settings shows message 7. LoadProtocol receives the seam
        // and the job, and no Show call follows here.
        if (CheckPrintSettings() && !LoadProtocol(dm, reports_, j)) message(7);
    } else if (j.CS_PACKET) {
        if (LoadPackets(dm) && CheckPrintSettings())
            reports_.ShowPacketReport(j);
        else
            message(8);
    } else if (j.CS_SHOD) {
        // Convergence, peak and passport jobs all show message 9 when their data are missing.
        if (LoadSHOD(dm))
            reports_.ShowShodReport(j);
        else
            message(9);
    } else if (j.CS_PEAK) {
        if (LoadPeak(dm))
            reports_.ShowPeakReport(j);
        else
            message(9);
    } else if (j.CS_PASPORT_PROBE) {
        if (LoadPasportProbe(dm))
            reports_.ShowPasportProbeReport(j);
        else
            message(9);
    }
    return false;
}
