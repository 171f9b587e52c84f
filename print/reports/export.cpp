#include "reports/export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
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
#include "exchange/page_files.h"
#include "lang/lang_text.h"
#include "lims/lims_xml.h"
#include "loader/chrom_module.h"
#include "loader/stream.h"
#include "platform/job_guard.h"
#include "platform/message_sink.h"
#include "records/replacing_file.h"
#include "records/text.h"
#include "reports/chrom_report.h"
#include "reports/content/chrom_content.h"
#include "reports/content/data_export.h"
#include "reports/data_module1.h"
#include "reports/output.h"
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
constexpr const char* kFileKept =
    "существует и сохранен: экспорт не выполнен\r\nexists and was kept: nothing was exported";
constexpr const char* kStalePages =
    "остались от прежнего, более длинного экспорта с тем же именем и не относятся к этому:\r\n"
    "are left from an earlier, longer export of the same name and are not part of this one:";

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

// The files of a page export, one a page, as the workstation names them too.
QString pageFileName(const QString& requested, int type, int page) {
    return QFile::decodeName(
        exchange::pageFileName(QFile::encodeName(requested).toStdString(), type, page).c_str());
}

// Page exports: every page file asked for when it exists, all pages written to temporary files
// before any replaces its target, so that a failure leaves the old set as it was. Files of an
// earlier, longer export of the name are named in a warning: they are not this report's pages.
bool writePages(const engine::PreparedReport& pages, int type, const QString& requested,
                QString* error) {
    const int count = pages.pageCount();
    if (count == 0) {
        *error = QStringLiteral("no pages to export");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QString name = pageFileName(requested, type, i);
        if (!confirmOverwrite(name)) {
            *error = name + QLatin1Char(' ') + LangText(kFileKept);
            return false;
        }
    }
    std::vector<std::unique_ptr<records::ReplacingFile>> files;
    const QByteArray format = type == kExportBmp ? "BMP" : "JPEG";
    for (int i = 0; i < count; ++i) {
        const QString name = pageFileName(requested, type, i);
        auto file = std::make_unique<records::ReplacingFile>(QFile::encodeName(name).toStdString());
        std::string why;
        if (!file->open(&why)) {
            *error = QString::fromLocal8Bit(why.c_str());
            return false;
        }
        const QString tmp = QFile::decodeName(file->temporaryPath().c_str());
        QImageWriter w(tmp, format);
        if (type == kExportJpeg) w.setQuality(90);
        if (!w.write(engine::renderPageImage(pages, i, 96.0))) {
            *error = name + QStringLiteral(": ") + w.errorString();
            return false;
        }
        files.push_back(std::move(file));
    }
    for (auto& file : files) {
        std::string why;
        if (!file->commit(&why)) {
            *error = QString::fromLocal8Bit(why.c_str());
            return false;
        }
    }
    QStringList stale;
    for (int i = count; i < count + 10000; ++i) {
        const QString name = pageFileName(requested, type, i);
        if (!QFileInfo::exists(name)) break;
        stale << name;
    }
    if (!stale.isEmpty())
        messageBox(platform::MessageIcon::Warning,
                   LangText(kStalePages) + QStringLiteral("\r\n") + stale.join(QStringLiteral("\r\n")));
    return true;
}

// Writes the rendered report of types 0..6 and 8; the report must be prepared.
// A PDF carries the job's report name as its title and subject.
bool writeRendered(const engine::Report& report, int type, const QString& file,
                   const engine::PrintSettings& names, QString* error) {
    const engine::PreparedReport& pages = report.prepared();
    if (exchange::isPageExport(type)) return writePages(pages, type, file, error);
    return WriteReplacing(
        file,
        [&](const QString& tmp, QString* why) {
            if (type == kExportPrepared) return pages.saveToFile(tmp, why);
            if (type == kExportPdf) {
                const engine::OutputResult r =
                    engine::exportPdf(pages, tmp, names.documentName, names.documentSubject);
                if (!r.ok) *why = r.error;
                return r.ok;
            }
            return engine::exportReport(pages, filterOf(type), tmp, false, why);
        },
        error);
}

// The data exports that write bytes they hold whole.
bool writeBytes(const QString& file, const QByteArray& bytes, QString* error) {
    return WriteReplacing(
        file,
        [&](const QString& tmp, QString* why) {
            QFile f(tmp);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                f.write(bytes) == bytes.size()) {
                f.close();
                if (f.error() == QFileDevice::NoError) return true;
            }
            *why = QStringLiteral("cannot write %1: %2").arg(tmp, f.errorString());
            return false;
        },
        error);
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
    // The signal of no points is an empty file.
    if (f.size() == 0) return true;
    constexpr qint64 kLooked = 1 << 16;
    const QByteArray head = f.read(kLooked);
    // The single-detector form begins with its header line.
    static const QByteArray ampersand =
        QByteArray::fromStdString(records::toAnsi("Число точек:  cycles="));
    if (head.startsWith(ampersand)) return true;
    // The table form has no header, but a layout of its own: every line the same number of
    // integers, each right-aligned in 11 characters (a longer one as it is) and followed by a tab,
    // the line ended by CR LF. A user's numbers in any other layout are the user's file.
    const bool wholeFile = f.atEnd();
    int columns = -1;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = head.indexOf("\r\n", at);
        if (end < 0) break;
        int n = 0;
        qsizetype p = at;
        while (p < end) {
            qsizetype blanks = 0;
            while (p < end && head[p] == ' ') ++blanks, ++p;
            const qsizetype numberAt = p;
            if (p < end && head[p] == '-') ++p;
            const qsizetype digitsAt = p;
            while (p < end && head[p] >= '0' && head[p] <= '9') ++p;
            const qsizetype len = p - numberAt;
            if (p == digitsAt || p >= end || head[p] != '\t') return false;
            if (len < 10 ? blanks != 11 - len : blanks != 0) return false;
            ++p;
            ++n;
        }
        if (n == 0 || (columns >= 0 && n != columns)) return false;
        columns = n;
        at = end + 2;
    }
    // A file read to its end ends with its last line; a longer one is judged by its beginning.
    return columns > 0 && (!wholeFile || at == head.size());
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
    // A page export asks for its first page here, for the others once their number is known.
    if (!confirmOverwrite(exchange::isPageExport(type) ? pageFileName(file, type, 0) : file)) return;

    // 2. The signal file beside report exports. An old file of that name is replaced only when
    // it is a signal text itself: a user's chromatogram of the same name is never deleted.
    const QString signalFile = signalFileOf(file);
    const bool signalAsked = type <= kExportTextOem && pi.bExportSignal;
    bool signalFileFree = signalFile != file;
    if (signalFileFree && QFileInfo::exists(signalFile)) {
        if (IsSignalTextFile(signalFile)) {
            QFile::remove(signalFile);
        } else {
            signalFileFree = false;
            // The signal asked for is not written: the job says so and fails.
            if (signalAsked) exportFailed(signalFile, LangText(kSignalFileKept));
        }
    }
    if (signalAsked && signalFileFree &&
        !chrom.ExportSignalToText(QFile::encodeName(signalFile).toStdString()))
        platform::noteJobFailure(signalFile + QStringLiteral(": the signal was not written"));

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
            ok = WriteReplacing(
                file,
                [&](const QString& tmp, QString* why) {
                    return WriteResultsWorkbook(in, dm.ReportBitmap, tmp, why);
                },
                &error);
            if (ok && file != requested) ShowWorkbookRenamed(requested, file);
        }
        else
            ok = writeBytes(file, TextReport(in, type == kExportTextOem), &error);
    } else if (type == kExportSignal) {
        // The signal export tells the user itself what went wrong.
        chrom.ExportSignalToTextAmpersand(QFile::encodeName(file).toStdString());
        return;
    } else if (type == kExportLims) {
        ok = WriteReplacing(
            file,
            [&](const QString& tmp, QString* why) {
                return lims::ExportLimsXml(chrom, pi, FormatSettings::forLanguage(LangIndex), tmp,
                                           why);
            },
            &error);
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
    if (!ExportTargetUsable(file) ||
        !confirmOverwrite(exchange::isPageExport(type) ? pageFileName(file, type, 0) : file))
        return;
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
