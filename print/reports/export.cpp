#include "reports/export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <memory>
#include <span>

#include "engine/Export.h"
#include "engine/Prepared.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "lims/lims_xml.h"
#include "loader/chrom_module.h"
#include "loader/stream.h"
#include "platform/job_guard.h"
#include "platform/message_sink.h"
#include "records/text.h"
#include "reports/chrom_report.h"
#include "reports/content/chrom_content.h"
#include "reports/content/data_export.h"
#include "reports/data_module1.h"
#include "reports/textexport/text_exports.h"
#include "reports/workbook/results_workbook.h"
#include "reports/workbook/xlsx.h"

namespace tiberlan::reports {

namespace {

constexpr const char* kOverwrite =
    " Используется либо заблокирован.Перезаписать файл?\r\nAlready exists. To rewrite a file?";
constexpr const char* kExportError =
    "Ошибка экспорта в файл\r\nIt is impossible to get export to a file";
constexpr const char* kNoTarget =
    "Не задано имя файла экспорта: экспорт невозможен\r\n"
    "No export file name is given: the report cannot be exported";
constexpr const char* kSignalFileKept =
    "не является файлом сигнала и сохранен; сигнал не записан\r\n"
    "is not a signal file and was kept; the signal was not written";
constexpr const char* kUnknownType = "Неизвестный тип экспорта\r\nUnknown export type";

void messageBox(platform::MessageIcon icon, const QString& text) {
    platform::MessageRequest r;
    r.icon = icon;
    r.text = text;
    platform::messageSink().show(r);
}

// The warning of a failed export: the file name, a blank and the language line; the reason
// follows on its own line so that the user can act on it.
void exportFailed(const QString& file, const QString& reason) {
    QString text = file + QLatin1Char(' ') + LangText(kExportError);
    if (!reason.isEmpty()) text += QStringLiteral("\r\n") + reason;
    messageBox(platform::MessageIcon::Warning, text);
    platform::noteJobFailure(text);
}

bool overwriteAllowedWithoutUser() {
    const char* v = std::getenv(platform::kOverwriteSetting);
    return v && QByteArray(v) == "1";
}

bool confirmOverwrite(const QString& file) {
    if (!QFileInfo::exists(file)) return true;
    // Without a user the job's overwrite setting is the answer: there is nobody to ask, and a
    // question nobody can answer is only noise on the job's output.
    if (!platform::interactive() && overwriteAllowedWithoutUser()) return true;
    platform::MessageRequest r;
    r.icon = platform::MessageIcon::Question;
    r.text = file + LangText(kOverwrite);
    r.buttons = {platform::MessageButton::Ok, platform::MessageButton::Cancel};
    // Headless without that setting the answer is Cancel: an existing file is kept.
    r.defaultButton = platform::MessageButton::Cancel;
    return platform::messageSink().show(r) == platform::MessageButton::Ok;
}

bool writeBytes(const QString& file, const QByteArray& bytes, QString* error) {
    std::string why;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto status = loader::writeFileAtomic(
        QFile::encodeName(file).toStdString(), std::span<const std::uint8_t>(p, bytes.size()), why);
    if (status == loader::FileWriteStatus::Ok) return true;
    if (error) *error = QString::fromStdString(why);
    return false;
}

// The ".chrom" file beside a report export: the target's name with that extension.
QString signalFileOf(const QString& file) {
    const QFileInfo info(file);
    const QString base =
        info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".chrom"));
}

// The report engine's filter of each rendered export type.
QString filterOf(int type) {
    switch (type) {
        case kExportRtf:
            return QStringLiteral("rtf");
        case kExportBiff:
            return QStringLiteral("biff");
        case kExportXls:
            return QStringLiteral("xls");
        case kExportHtml:
            return QStringLiteral("html");
        case kExportBmp:
            return QStringLiteral("bmp");
        case kExportJpeg:
            return QStringLiteral("jpeg");
        case kExportPdf:
            return QStringLiteral("pdf");
        default:
            return {};
    }
}

// Writes the rendered report of types 0..6 and 8; the report must be prepared.
// A PDF carries the job's report name as its title and subject.
bool writeRendered(const engine::Report& report, int type, const QString& file,
                   const engine::PrintSettings& names, QString* error) {
    const engine::PreparedReport& pages = report.prepared();
    if (type == kExportPrepared) return pages.saveToFile(file, error);
    if (type == kExportPdf) {
        const engine::OutputResult r =
            engine::exportPdf(pages, file, names.documentName, names.documentSubject);
        if (!r.ok && error) *error = r.error;
        return r.ok;
    }
    return engine::exportReport(pages, filterOf(type), file, false, error);
}

// The content of the data exports that skip the report: tables and lists only, on a report of
// their own so that the built-in definition is left as it was.
struct DataContent {
    engine::Report scratch;
    std::unique_ptr<ChromReportContent> content;
};

std::unique_ptr<DataContent> dataContent(const TDataModule1& dm, const TChromModule& chrom) {
    auto d = std::make_unique<DataContent>();
    ChromJob cj;
    cj.lang = LangIndex;
    cj.fmt = FormatSettings::forLanguage(LangIndex);
    cj.exportMode = true;
    cj.exportType = dm.ExportType();
    cj.limitPageWidth = dm.LimitPageWidth;
    cj.pageHeight = dm.PageHeight;
    d->content = std::make_unique<ChromReportContent>(chrom, dm.PrintInfo, d->scratch, cj);
    d->content->ComputeTableWidths();
    d->content->CollectLists();
    d->content->RegisterDatasets();
    return d;
}

}  // namespace

bool IsSignalTextFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4096);
    if (head.isEmpty()) return f.size() == 0;
    // The single-detector form begins with its header line; the plain form is numbers only.
    static const QByteArray ampersand =
        QByteArray::fromStdString(records::toAnsi("Число точек:  cycles="));
    if (head.startsWith(ampersand)) return true;
    for (const char c : head)
        if (!(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '-' || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool ExportTargetUsable(const QString& fileName) {
    if (!fileName.trimmed().isEmpty()) return true;
    // Nothing is written: the job has failed, and says why.
    const QString text = LangText(kNoTarget);
    messageBox(platform::MessageIcon::Warning, text);
    platform::noteJobFailure(text);
    return false;
}

void ExportReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job) {
    const int type = dm.ExportType();
    const INFORM_PRINT& pi = dm.PrintInfo;
    const QString requested = FieldText(pi.szImport_Name);
    const QString file =
        type == kExportWorkbook ? xlsx::WorkbookFileName(requested) : requested;
    dm.MatrixMode = !dm.DesignMode && pi.bPrintSimple != 0;
    if (type < kExportRtf || type > kExportLims) {
        messageBox(platform::MessageIcon::Warning,
                   LangText(kUnknownType) + QStringLiteral(" (%1)").arg(type));
        return;
    }
    if (!ExportTargetUsable(file)) return;
    if (!confirmOverwrite(file)) return;

    // 2. The signal file beside report exports. An old file of that name is replaced only when
    // it is a signal text itself: a user's chromatogram of the same name is never deleted.
    const QString signalFile = signalFileOf(file);
    bool signalFileFree = signalFile != file;
    if (signalFileFree && QFileInfo::exists(signalFile)) {
        if (IsSignalTextFile(signalFile)) {
            QFile::remove(signalFile);
        } else {
            signalFileFree = false;
            if (type <= kExportTextOem && pi.bExportSignal)
                messageBox(platform::MessageIcon::Warning,
                           signalFile + QLatin1Char(' ') + LangText(kSignalFileKept));
        }
    }
    if (type <= kExportTextOem && pi.bExportSignal && signalFileFree)
        chrom.ExportSignalToText(QFile::encodeName(signalFile).toStdString());

    // 3. The target.
    QString error;
    bool ok = false;
    if (type == kExportXls && !engine::spreadsheetApplicationAvailable()) {
        messageBox(platform::MessageIcon::Warning, LangText(engine::kXlsUnavailableMessage));
        return;
    }
    if (type <= kExportPdf || type == kExportPrepared) {
        if (!PrepareChromReport(dm, chrom, job, &error)) {
            // Nothing is written when the pages cannot be prepared.
            if (error != QStringLiteral("cancelled")) ShowPrintError(error);
            return;
        }
        ok = writeRendered(*dm.CommonReport, type, file, dm.JobPrinter, &error);
    } else if (type == kExportWorkbook || type == kExportTextAnsi || type == kExportTextOem) {
        // The report is assembled (widths, lists, picture) but not prepared: these write data.
        std::unique_ptr<ChromReportContent> content;
        if (!PrepareChromReport(dm, chrom, job, &error, &content, false)) {
            exportFailed(file, error);
            return;
        }
        const DataExportInput in{chrom, pi, *content, LangIndex,
                                 FormatSettings::forLanguage(LangIndex)};
        if (type == kExportWorkbook) {
            ok = WriteResultsWorkbook(in, dm.ReportBitmap, file, &error);
            if (ok && file != requested) ShowWorkbookRenamed(requested, file);
        }
        else
            ok = writeBytes(file, TextReport(in, type == kExportTextOem), &error);
    } else if (type == kExportSignal) {
        // The signal export tells the user itself what went wrong.
        chrom.ExportSignalToTextAmpersand(QFile::encodeName(file).toStdString());
        return;
    } else if (type == kExportLims) {
        ok = lims::ExportLimsXml(chrom, pi, FormatSettings::forLanguage(LangIndex), file, &error);
    } else {
        // Protocol and values: the tables without the report.
        const auto data = dataContent(dm, chrom);
        const DataExportInput in{chrom, pi, *data->content, LangIndex,
                                 FormatSettings::forLanguage(LangIndex)};
        ok = writeBytes(file, type == kExportProtocol ? ProtocolText(in) : SemicolonValues(in),
                        &error);
    }
    if (!ok) exportFailed(file, error);
}

bool AllReportSave(const TDataModule1& dm, const QString& folder) {
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    bool all = true;
    const std::vector<engine::Report*> reports = dm.Reports();
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const engine::Report* r = reports[i];
        if (!r) continue;
        QString error;
        const QString file = dir.filePath(QString::fromLatin1(TDataModule1::kReportNames[i]) +
                                          QStringLiteral(".fr3"));
        if (!r->saveToFile(file, &error)) {
            exportFailed(file, error);
            all = false;
        }
    }
    return all;
}

void ExportRenderedReport(TDataModule1& dm, const std::function<bool(QString*)>& prepare) {
    ExportRenderedReport(dm, *dm.CommonReport, "отчета метода\r\na method report", prepare);
}

void ExportRenderedReport(TDataModule1& dm, engine::Report& report, const char* reportName,
                          const std::function<bool(QString*)>& prepare) {
    const int type = dm.ExportType();
    const QString file = FieldText(dm.PrintInfo.szImport_Name);
    dm.MatrixMode = !dm.DesignMode && dm.PrintInfo.bPrintSimple != 0;
    if (type < kExportRtf || type > kExportLims) {
        messageBox(platform::MessageIcon::Warning,
                   LangText(kUnknownType) + QStringLiteral(" (%1)").arg(type));
        return;
    }
    if (type > kExportPdf && type != kExportPrepared) {
        // Workbook, texts, signal, values and LIMS document are chromatogram data.
        messageBox(platform::MessageIcon::Warning,
                   LangText("Этот тип экспорта записывает данные хроматограммы: для %1 он "
                            "недоступен\r\nThis export type writes chromatogram data: it is not "
                            "available for %1")
                           .arg(LangText(reportName)) +
                       QStringLiteral(" (%1)").arg(type));
        return;
    }
    if (!ExportTargetUsable(file) || !confirmOverwrite(file)) return;
    if (type == kExportXls && !engine::spreadsheetApplicationAvailable()) {
        messageBox(platform::MessageIcon::Warning, LangText(engine::kXlsUnavailableMessage));
        return;
    }
    QString error;
    if (!prepare(&error)) {
        if (error != QStringLiteral("cancelled")) ShowPrintError(error);
        return;
    }
    if (!writeRendered(report, type, file, dm.JobPrinter, &error)) exportFailed(file, error);
}

}  // namespace tiberlan::reports
