#include "reports/output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "engine/Prepared.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "reports/data_module1.h"
#include "reports/workbook/xlsx.h"

namespace tiberlan::reports {

namespace {

constexpr const char* kNoPreview =
    "Просмотр отчета без экрана невозможен\r\nThe report cannot be previewed without a display";
constexpr const char* kPrintError =
    "При печати отчета произошла ошибка\r\nAt a press of the report there was an error";
constexpr const char* kNoPrinter = "Принтер не установлен\r\nNo printer is installed";

// Prints into the PDF file through a temporary file beside it, so that a failed job leaves an
// older file whole.
bool printToPdf(const engine::PreparedReport& pages, engine::PrintSettings settings,
                const QString& file, QString* error) {
    const QFileInfo target(file);
    QTemporaryFile tmp(target.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!tmp.open()) {
        *error = QStringLiteral("%1: %2").arg(file, tmp.errorString());
        return false;
    }
    tmp.close();
    settings.outputFile = tmp.fileName();
    const engine::PrintResult r = engine::printReport(pages, settings, false);
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    QFile::remove(file);
    if (!QFile::rename(tmp.fileName(), file)) {
        *error = QStringLiteral("%1: cannot be replaced").arg(file);
        return false;
    }
    tmp.setAutoRemove(false);
    return true;
}

}  // namespace

QString PrintToPdfFile() {
    return qEnvironmentVariable(platform::kPrintToPdfSetting);
}

bool OutputPreparedReport(TDataModule1& dm, engine::Report& report, const TComStrEncode& job,
                          bool chromKind) {
    const std::shared_ptr<const engine::PreparedReport> pages = report.preparedShared();
    if (!pages) {
        ShowPrintError();
        return false;
    }
    const QString pdf = PrintToPdfFile();
    engine::PrintSettings printer = dm.JobPrinter;
    if (!pdf.isEmpty()) printer.outputFile = pdf;

    if (job.CS_PREVIEW && platform::interactive()) {
        engine::PreviewOptions po;
        po.printButton = dm.PrinterInstalled || !pdf.isEmpty();
        po.hiddenFilters = {QStringLiteral("xml"), QStringLiteral("xls"), QStringLiteral("rtf")};
        if (chromKind) po.hiddenFilters << QStringLiteral("biff") << QStringLiteral("html");
        po.title = dm.JobPrinter.documentName;
        engine::showPreview(pages, po, printer);
        return true;
    }
    if (!pdf.isEmpty()) {
        // Nobody to show a preview or a printer dialog to is needed for a file.
        QString error;
        if (!printToPdf(*pages, dm.JobPrinter, pdf, &error)) {
            ShowPrintError(error);
            return false;
        }
        return true;
    }
    if (job.CS_PREVIEW) {
        // Nobody could close a preview window here: the job ends with a note instead.
        platform::showErrorMessage(LangText(kNoPreview));
        return false;
    }
    if (!dm.PrinterInstalled) {
        ShowPrintError(LangText(kNoPrinter));
        return false;
    }
    // The printer dialog needs a user; without one the job prints on the chosen printer.
    const bool dialog = job.CS_SELPRINT && platform::interactive();
    const engine::PrintResult pr = engine::printReport(*pages, printer, dialog);
    if (!pr.ok && !pr.cancelled) ShowPrintError(pr.error);
    return pr.ok;
}

void ShowPrintError(const QString& reason) {
    QString text = LangText(kPrintError);
    if (!reason.isEmpty()) text += QStringLiteral("\r\n") + reason;
    platform::showErrorMessage(text);
}

bool HandlePrintException() {
    ShowPrintError();
    return true;
}

void ShowWorkbookRenamed(const QString& requested, const QString& written) {
    platform::MessageRequest r;
    r.icon = platform::MessageIcon::Information;
    r.text = requested + QLatin1Char(' ') + LangText(xlsx::kWorkbookRenamed) + QLatin1Char(' ') +
             written;
    platform::messageSink().show(r);
}

bool PrepareWithProgress(engine::Report& report, const char* logName, bool showProgress,
                         QString* error) {
    report.options().showProgress = showProgress;
    std::unique_ptr<engine::ProgressWindow> progress;
    if (showProgress && platform::interactive()) {
        progress = std::make_unique<engine::ProgressWindow>();
        report.onProgress = progress->handler();
    } else {
        report.onProgress = nullptr;
    }
    const engine::PrepareResult r = report.prepare();
    report.onBeforePrint = nullptr;
    report.onAfterPrint = nullptr;
    report.onProgress = nullptr;
    for (const QString& warning : r.warnings) qWarning("%s: %s", logName, qPrintable(warning));
    if (!r.ok && error) *error = r.cancelled ? QStringLiteral("cancelled") : r.error;
    return r.ok;
}

}  // namespace tiberlan::reports
