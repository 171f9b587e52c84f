/*
 * Provides the export filters beyond PDF and pictures, each built from a function that renders a
 * prepared report to bytes and a shared atomic file write. An Excel workbook made by an external
 * spreadsheet program is offered only when "soffice" is found on the search path at the moment the
 * list is built. That export first renders an OpenDocument spreadsheet, converts it in a temporary
 * folder, and then copies the result to the target. extraFilters returns the list that the export
 * registry appends to its built-in filters.
 */
#include "export/Filters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

#include "engine/Prepared.h"
#include "engine/Render.h"

namespace tiberlan::engine {

namespace detail {

// QSaveFile writes to a temporary file and replaces the target only on commit. A failed or short
// write therefore leaves any existing file as it was, and the destructor discards the partial
// file.
bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* error) {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(fileName, f.errorString());
        return false;
    }
    if (f.write(data) != data.size() || !f.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(fileName, f.errorString());
        return false;
    }
    return true;
}

QString spreadsheetApplication() {
    // An empty result means no executable of that name is on the search path. It is searched again
    // on every call.
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool convertWithSpreadsheetApplication(const QString& app, const QByteArray& ods,
                                       const QString& fileName, QString* error) {
    // The temporary folder and everything in it, the profile included, is removed when `dir` goes
    // out of scope, on every return path.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (error) *error = QStringLiteral("no temporary folder: %1").arg(dir.errorString());
        return false;
    }
    const QString src = dir.filePath(QStringLiteral("report.ods"));
    if (!writeFileAtomically(src, ods, error)) return false;
    // A private profile: a running office instance or a parallel export cannot block this one.
    QProcess proc;
    proc.setProgram(app);
    proc.setArguments({QStringLiteral("-env:UserInstallation=") +
                           QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                       QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("--convert-to"), QStringLiteral("xls"),
                       QStringLiteral("--outdir"), dir.path(), src});
    // Output and error output are merged, so the readAll below gathers everything the program
    // printed for the error text.
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start();
    // The program has 30 seconds to start and 5 minutes to finish. After a timeout it is killed
    // and given 5 more seconds to exit.
    if (!proc.waitForStarted(30000)) {
        if (error) *error = QStringLiteral("cannot start %1: %2").arg(app, proc.errorString());
        return false;
    }
    if (!proc.waitForFinished(300000)) {
        proc.kill();
        proc.waitForFinished(5000);
        if (error) *error = QStringLiteral("%1 did not finish the conversion").arg(app);
        return false;
    }
    // The converter names its output after the input, so report.ods in the temporary folder yields
    // report.xls there.
    QFile result(dir.filePath(QStringLiteral("report.xls")));
    // A crash, a non-zero exit code, or a missing output file are all reported with the program's
    // printed output.
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0 ||
        !result.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 could not convert the report: %2")
                         .arg(app, QString::fromLocal8Bit(proc.readAll()).trimmed());
        return false;
    }
    return writeFileAtomically(fileName, result.readAll(), error);
}

namespace {

// Wraps a writer function as a filter; the id, title and extension are fixed when the filter is
// constructed.
class DocumentFilter : public ExportFilter {
  public:
    using Writer = std::function<bool(const PreparedReport&, const QString&, QString*)>;
    DocumentFilter(QString id, QString title, QString suffix, Writer write)
        : id_(std::move(id)),
          title_(std::move(title)),
          suffix_(std::move(suffix)),
          write_(std::move(write)) {}
    QString id() const override { return id_; }
    QString title() const override { return title_; }
    QString fileFilter() const override {
        return title_ + QStringLiteral(" (*.") + suffix_ + QLatin1Char(')');
    }
    QString defaultSuffix() const override { return suffix_; }
    bool exportTo(const PreparedReport& r, const QString& file, QString* error) const override {
        QString ignored;
        // The writer always receives a non-null error pointer, so writers can set *e without
        // checking, as the spreadsheet-application writer does.
        return write_(r, file, error ? error : &ignored);
    }

  private:
    QString id_, title_, suffix_;
    Writer write_;
};

// Adapts a generator that only returns bytes; here only the file write can fail.
DocumentFilter::Writer bytes(QByteArray (*make)(const PreparedReport&)) {
    return [make](const PreparedReport& r, const QString& f, QString* e) {
        return writeFileAtomically(f, make(r), e);
    };
}

// Adapts a generator that can fail and set the error. Thanks to the short-circuit &&, nothing is
// written when generation fails.
DocumentFilter::Writer built(bool (*make)(const PreparedReport&, QByteArray*, QString*)) {
    return [make](const PreparedReport& r, const QString& f, QString* e) {
        QByteArray data;
        return make(r, &data, e) && writeFileAtomically(f, data, e);
    };
}

}  // namespace

// Order of the add calls is the order these filters join the registry. "biff" and "xls" both write
// the xls extension but keep distinct ids.
std::vector<std::unique_ptr<ExportFilter>> extraFilters() {
    std::vector<std::unique_ptr<ExportFilter>> v;
    auto add = [&](const char* id, const char* title, const char* suffix,
                   DocumentFilter::Writer w) {
        v.push_back(std::make_unique<DocumentFilter>(QString::fromLatin1(id),
                                                     QString::fromLatin1(title),
                                                     QString::fromLatin1(suffix), std::move(w)));
    };
    add("rtf", "RTF document", "rtf", bytes(rtfDocument));
    add("html", "HTML document", "html", bytes(htmlDocument));
    add("xml", "XML spreadsheet", "xml", bytes(spreadsheetXml));
    add("odt", "OpenDocument text", "odt", built(odtDocument));
    add("ods", "OpenDocument spreadsheet", "ods", built(odsDocument));
    add("biff", "Excel workbook (BIFF8)", "xls", built(biffWorkbook));
    // The TIFF writer already has the Writer signature and is used as it is.
    add("tiff", "TIFF image", "tif", writeTiff);
    // The executable is looked for once here and again inside the writer, because it may disappear
    // after the list was built.
    if (!spreadsheetApplication().isEmpty())
        add("xls", "Excel workbook (via spreadsheet application)", "xls",
            [](const PreparedReport& r, const QString& f, QString* e) {
                const QString app = spreadsheetApplication();
                if (app.isEmpty()) {
                    *e = QString::fromUtf8(kXlsUnavailableMessage);
                    return false;
                }
                // A target that cannot be written fails at once, not after the conversion.
                QSaveFile probe(f);
                // The probe only opens the target and then cancels, so an existing file is never
                // touched. A target that cannot be opened for writing fails before the spreadsheet
                // is rendered or converted.
                if (!probe.open(QIODevice::WriteOnly)) {
                    *e = QStringLiteral("cannot write %1: %2").arg(f, probe.errorString());
                    return false;
                }
                probe.cancelWriting();
                QByteArray ods;
                return odsDocument(r, &ods, e) && convertWithSpreadsheetApplication(app, ods, f, e);
            });
    return v;
}

}  // namespace detail

// Searches the path again on each call, so the answer can differ from what extraFilters found when
// it built the list.
bool spreadsheetApplicationAvailable() {
    return !detail::spreadsheetApplication().isEmpty();
}

}  // namespace tiberlan::engine
