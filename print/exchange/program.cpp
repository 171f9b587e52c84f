#include "exchange/program.h"

#include <sys/resource.h>

#include <QApplication>
#include <QByteArray>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "exchange/report_operations.h"
#include "exchange/report_print_module.h"
#include "lang/lang_module.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/code_pages.h"
#include "platform/message_sink.h"
#include "platform/end_message.h"
#include "platform/job_guard.h"
#include "platform/named_mutex.h"
#include "platform/runtime_dir.h"
#include "reports/data_module1.h"
#include "reports/export_mod.h"
#include "reports/output.h"
#include "reports/switches.h"

TChromModule* ChromModule = nullptr;

namespace tiberlan::exchange {

namespace {

// Without a display the program still runs its job (exports, messages on stderr).
void chooseQtPlatform() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void lowerPriority() {
    // Below normal: a print job must not slow down the acquisition running beside it.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && now < 5) ::setpriority(PRIO_PROCESS, 0, 5);
}

constexpr const char* kWaitingForLock =
    "Задание ждёт: другое задание печати копирует свои данные\r\n"
    "The job waits: another print job is copying its data";

constexpr const char* kNoTemplateEditor =
    "Редактирование шаблонов отчётов требует экрана; без задания программа печати "
    "завершается.\r\n"
    "Template editing needs a display; without a job the print program ends.";

}  // namespace

// The print-error box for a failure that escaped the job, with what is known of it.
void showEscapedFailure(const QString& what) {
    tiberlan::reports::ShowPrintError(what);
}

int runPrintProgram(int argc, char** argv, ReportOperations* reports,
                    std::function<void()> templateEditor) {
    const std::string first = argc > 1 ? argv[1] : "";
    const std::string second = argc > 2 ? argv[2] : "";

    // Before anything else, and before any other thread exists: every way out of the job from
    // here on tells the workstation.
    const std::uint32_t handle = decodeCommandLine(first, second).mainHandle;
    platform::beginJobGuard(handle);
    platform::setLockWaitNotice([] {
        const QByteArray line = LangText(kWaitingForLock).toUtf8();
        std::fprintf(stderr, "TiberlanPrint: %s\n", line.constData());
        std::fflush(stderr);
    });

    chooseQtPlatform();
    platform::usePrivateRuntimeDir();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TiberlanPrint"));
    QApplication::setOrganizationName(QStringLiteral("Orvessa"));
    QApplication::setApplicationVersion(QStringLiteral(TIBERLAN_PRINT_VERSION));
    lowerPriority();
    platform::applyCodePageSettings();

    UnavailableReportOperations unavailable;
    ReportOperations& seam = reports ? *reports : unavailable;

    // The modules, in the order of their creation; destroyed in reverse at program end.
    std::unique_ptr<TLangModule> lang;
    std::unique_ptr<TExportMod> exportMod;
    std::unique_ptr<TDataModule1> dataModule;
    std::unique_ptr<TNoiseReportVisiblesModule> noiseVisibles;
    std::unique_ptr<TRTLVisibles> rtlVisibles;
    std::unique_ptr<TReportPrintModule> printModule;
    std::unique_ptr<TChromModule> chromModule;

    // Whatever goes wrong in a job, the program ends normally and the workstation gets its end
    // message: nothing may leave it waiting for a job that died.
    bool failed = true;
    try {
        lang = std::make_unique<TLangModule>();
        LangModule = lang.get();
        exportMod = std::make_unique<TExportMod>();
        ExportMod = exportMod.get();
        LangIndex = lang->LangCode;
        QApplication::processEvents();

        dataModule = std::make_unique<TDataModule1>();
        DataModule1 = dataModule.get();
        QApplication::processEvents();

        // The switch modules; those of the chromatogram and method reports live in the report
        // module, whose definitions they serve.
        noiseVisibles = std::make_unique<TNoiseReportVisiblesModule>();
        NoiseReportVisiblesModule = noiseVisibles.get();
        rtlVisibles = std::make_unique<TRTLVisibles>();
        RTLVisibles = rtlVisibles.get();

        printModule = std::make_unique<TReportPrintModule>(seam);
        ReportPrintModule = printModule.get();
        printModule->SetCommandLine(first, second);
        printModule->CreateProgKey();

        chromModule = std::make_unique<TChromModule>();
        ChromModule = chromModule.get();
        chromModule->LangIndex = LangIndex == 2 ? 1 : 0;
        chromModule->OnMessage = [](TChromModule::MessageKind kind, const std::string& text) {
            platform::MessageRequest r;
            r.icon = kind == TChromModule::MessageKind::Warning ? platform::MessageIcon::Warning
                                                                : platform::MessageIcon::Error;
            r.text = QString::fromStdString(text);
            platform::messageSink().show(r);
        };

        if (first.empty()) {
            // Without a job the template editor is the main window; headless it cannot be used.
            if (templateEditor && QApplication::platformName() != QLatin1String("offscreen")) {
                templateEditor();
            } else {
                const QByteArray line = LangText(kNoTemplateEditor).toUtf8();
                std::fprintf(stderr, "TiberlanPrint: %s\n", line.constData());
            }
        }
        QApplication::processEvents();
        if (!first.empty()) printModule->PrintReports();
        failed = false;
    } catch (const std::bad_alloc&) {
        // The reserve gives the message and the way out the memory they need.
        platform::releaseMemoryReserve();
        showEscapedFailure(QStringLiteral("out of memory"));
    } catch (const std::exception& e) {
        showEscapedFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showEscapedFailure(QString());
    }

    // Program end: the driver goes first, posting the end message to the workstation. A job
    // that failed before the driver knew the workstation's window still tells it.
    if (failed) platform::noteJobFailure(QStringLiteral("the job failed"));
    const bool jobFailed = platform::jobFailed();
    ChromModule = nullptr;
    chromModule.reset();
    // What the job made goes before the workstation hears that it ended.
    platform::endJobGuard();
    if (printModule) {
        if (failed && printModule->MainHandle == 0) printModule->MainHandle = handle;
        printModule.reset();
    } else if (handle != 0) {
        platform::postJobEndMessage(handle);
    }
    RTLVisibles = nullptr;
    rtlVisibles.reset();
    NoiseReportVisiblesModule = nullptr;
    noiseVisibles.reset();
    DataModule1 = nullptr;
    dataModule.reset();
    ExportMod = nullptr;
    exportMod.reset();
    LangModule = nullptr;
    lang.reset();
    platform::setLockWaitNotice({});
    // A script relies on it: 0 only when the job did what it was asked.
    return jobFailed ? 1 : 0;
}

}  // namespace tiberlan::exchange
