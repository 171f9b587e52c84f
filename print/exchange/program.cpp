#include "exchange/program.h"

#include <sys/resource.h>

#include <QApplication>
#include <QByteArray>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "exchange/report_operations.h"
#include "exchange/report_print_module.h"
#include "lang/lang_module.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/code_pages.h"
#include "platform/message_sink.h"
#include "reports/data_module1.h"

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

constexpr const char* kNoTemplateEditor =
    "Редактирование шаблонов отчётов требует экрана; без задания программа печати "
    "завершается.\r\n"
    "Template editing needs a display; without a job the print program ends.";

}  // namespace

int runPrintProgram(int argc, char** argv, ReportOperations* reports,
                    std::function<void()> templateEditor) {
    const std::string first = argc > 1 ? argv[1] : "";
    const std::string second = argc > 2 ? argv[2] : "";

    chooseQtPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TiberlanPrint"));
    QApplication::setOrganizationName(QStringLiteral("Orvessa"));
    QApplication::setApplicationVersion(QStringLiteral(TIBERLAN_PRINT_VERSION));
    lowerPriority();
    platform::applyCodePageSettings();

    UnavailableReportOperations unavailable;
    ReportOperations& seam = reports ? *reports : unavailable;

    auto lang = std::make_unique<TLangModule>();
    LangModule = lang.get();
    LangIndex = lang->LangCode;
    QApplication::processEvents();

    auto dataModule = std::make_unique<TDataModule1>();
    DataModule1 = dataModule.get();
    QApplication::processEvents();

    auto printModule = std::make_unique<TReportPrintModule>(seam);
    ReportPrintModule = printModule.get();
    printModule->SetCommandLine(first, second);
    printModule->CreateProgKey();

    auto chromModule = std::make_unique<TChromModule>();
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

    // Program end: the driver goes first, posting the end message to the workstation.
    ChromModule = nullptr;
    chromModule.reset();
    printModule.reset();
    DataModule1 = nullptr;
    dataModule.reset();
    LangModule = nullptr;
    lang.reset();
    return 0;
}

}  // namespace tiberlan::exchange
