#include "reports/output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "engine/Prepared.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_module.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "records/replacing_file.h"
#include "reports/data_module1.h"
#include "reports/document_name.h"
#include "reports/workbook/xlsx.h"

namespace tiberlan::reports {

namespace {

constexpr const char* kNoPreview =
    "Просмотр отчета без экрана невозможен\r\nThe report cannot be previewed without a display";
constexpr const char* kPrintError =
    "При печати отчета произошла ошибка\r\nAt a press of the report there was an error";
constexpr const char* kNoPrinter = "Принтер не установлен\r\nNo printer is installed";

// Whether a PDF file was written to its end: its trailer names where the cross-reference table
// begins, and the table is there. A write that failed on the way (a full disk, a file size
// limit) leaves the file cut short or shifted, which this finds.
bool pdfWhole(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(file, f.errorString());
        return false;
    }
    const qint64 size = f.size();
    const qint64 tailFrom = std::max<qint64>(0, size - 1024);
    f.seek(tailFrom);
    const QByteArray tail = f.read(size - tailFrom);
    const qsizetype at = tail.lastIndexOf("startxref");
    bool ok = at >= 0 && tail.trimmed().endsWith("%%EOF");
    qint64 xref = -1;
    if (ok) {
        const QByteArray rest = tail.mid(at + 9);
        xref = rest.left(rest.indexOf("%%EOF")).trimmed().toLongLong(&ok);
    }
    if (ok) ok = xref >= 0 && xref < tailFrom + at && f.seek(xref) && f.read(4) == "xref";
    if (!ok) *error = QStringLiteral("%1: the PDF file was not written whole").arg(file);
    return ok;
}

// Prints into the PDF file through a temporary file beside it, renamed into place only when
// the file is whole: a failed job leaves an older file as it was.
bool printToPdf(const engine::PreparedReport& pages, engine::PrintSettings settings,
                const QString& file, QString* error) {
    return WriteReplacing(
        file,
        [&](const QString& tmp, QString* why) {
            settings.outputFile = tmp;
            const engine::PrintResult r = engine::printReport(pages, settings, false);
            if (!r.ok) {
                *why = r.error;
                return false;
            }
            return pdfWhole(tmp, why);
        },
        error);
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
        po.fileName = JobDocumentName(dm, job).fileName;
        // The preview's file and printer dialogs speak the program's language.
        lang::installQtTranslations(LangIndex);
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
    if (dialog) lang::installQtTranslations(LangIndex);
    const engine::PrintResult pr = engine::printReport(*pages, printer, dialog);
    if (!pr.ok && !pr.cancelled) ShowPrintError(pr.error);
    return pr.ok;
}

bool WriteReplacing(const QString& file, const TemporaryWriter& write, QString* error) {
    records::ReplacingFile out(QFile::encodeName(file).toStdString());
    std::string why;
    if (!out.open(&why)) {
        *error = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    const QString tmp = QFile::decodeName(out.temporaryPath().c_str());
    if (!write(tmp, error)) {
        // The writer names the file it wrote; the user knows the target.
        error->replace(tmp, file);
        return false;
    }
    if (!out.commit(&why)) {
        *error = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    return true;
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
