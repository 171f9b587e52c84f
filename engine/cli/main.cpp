// tiberlan-report: renders a report definition with data from a JSON file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>
#include <cstdio>

#include "engine/Designer.h"
#include "engine/Export.h"
#include "engine/Prepared.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "records/runtime_dir.h"

using namespace tiberlan::engine;

namespace {

// Printed to stderr after every usage error and to stdout for --help. The four forms are: render a
// definition, re-output a saved prepared report, open the designer, or help/version. TYPE lists
// the names --export accepts.
const char* const kUsage =
    "usage: tiberlan-report DEFINITION [--data FILE.json] (--pdf OUT | --png DIR | --prepared OUT "
    "| --export TYPE OUT | --preview)\n"
    "       tiberlan-report --load-prepared FILE (--pdf OUT | --png DIR | --prepared OUT | "
    "--export TYPE OUT | --preview)\n"
    "       tiberlan-report --design [DEFINITION] [--data FILE.json] [--lang ru|en]\n"
    "       tiberlan-report --help | --version\n"
    "TYPE: rtf, xml, xls, tiff, jpeg, pdf, bmp, html, gif, biff, odt, ods, png\n";

// Every diagnostic goes to stderr with the program name as prefix, so stdout stays empty except
// for --help and --version.
void err(const QString& m) {
    std::fprintf(stderr, "tiberlan-report: %s\n", qPrintable(m));
}

// Exit status 2 marks a command-line mistake; the run failures below return 1 and success returns
// 0.
int usage(const QString& m) {
    err(m);
    std::fputs(kUsage, stderr);
    return 2;
}

// JSON value -> typed report value. Strings stay data: they are never evaluated.
bool toValue(const QJsonValue& j, Value* out, QString* error) {
    // Each JSON kind maps to one Value kind. Arrays and anything else fall to the default case and
    // are rejected, because a variable holds one value.
    switch (j.type()) {
        case QJsonValue::Null:
            *out = Value();
            return true;
        case QJsonValue::Bool:
            *out = Value(j.toBool());
            return true;
        case QJsonValue::String:
            *out = Value(j.toString());
            return true;
        case QJsonValue::Double: {
            const double d = j.toDouble();
            // Whole numbers below 9e15 in magnitude become int64 and keep integer formatting. That
            // bound stays under 2^53, where doubles still hold every integer exactly. For example
            // 42.0 becomes the integer 42, while 1.5 and 1e16 stay doubles.
            if (std::trunc(d) == d && std::fabs(d) < 9e15)
                *out = Value(static_cast<int64_t>(d));
            else
                *out = Value(d);
            return true;
        }
        case QJsonValue::Object: {
            const QJsonObject o = j.toObject();
            // An object is a tagged value: "datetime" wins over "literal" if both keys are
            // present. An unparsable ISO date fails the whole load rather than becoming null.
            if (o.contains(QStringLiteral("datetime"))) {
                QDateTime dt = QDateTime::fromString(o.value(QStringLiteral("datetime")).toString(),
                                                     Qt::ISODate);
                if (!dt.isValid()) {
                    *error = QStringLiteral("bad date-time \"%1\" (ISO 8601 expected)")
                                 .arg(o.value(QStringLiteral("datetime")).toString());
                    return false;
                }
                *out = Value(dt);
                return true;
            }
            // The literal text is handed to Value::fromLiteral with '.' as the decimal separator,
            // whatever the data file's decimalSeparator says.
            if (o.contains(QStringLiteral("literal"))) {
                *out = Value::fromLiteral(o.value(QStringLiteral("literal")).toString(),
                                          QLatin1Char('.'));
                return true;
            }
            *error = QStringLiteral("an object value needs \"datetime\" or \"literal\"");
            return false;
        }
        // Arrays reach this branch. An undefined QJsonValue would also end here, but JSON parsing
        // does not produce one.
        default:
            *error = QStringLiteral("arrays are not variable values");
            return false;
    }
}

// Sets one report variable per key of the object and stops at the first value that fails.
// Variables set before the failure stay set. The error is prefixed with the failing key.
bool applyRow(Report& report, const QJsonObject& row, QString* error) {
    for (auto it = row.begin(); it != row.end(); ++it) {
        Value v;
        if (!toValue(it.value(), &v, error)) {
            *error = QStringLiteral("%1: %2").arg(it.key(), *error);
            return false;
        }
        // A key already set is overwritten, so a later row replaces the values of the previous
        // one.
        report.setVariable(it.key(), v);
    }
    return true;
}

// Reads the JSON data file into the report: the decimal separator first, then "variables", then
// each dataset. Any failure returns false with a message naming the file. Anything applied before
// the failure is not undone.
bool loadData(Report& report, const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // An empty or malformed file gives a null document; the error offset is a byte position in the
    // file.
    if (doc.isNull()) {
        *error = QStringLiteral("%1: offset %2: %3").arg(path).arg(pe.offset).arg(pe.errorString());
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("%1: the top level must be an object").arg(path);
        return false;
    }
    const QJsonObject root = doc.object();
    // Unknown top-level keys are rejected before anything is applied, so a misspelt "datasets" is
    // not silently ignored.
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != QLatin1String("variables") && it.key() != QLatin1String("datasets") &&
            it.key() != QLatin1String("decimalSeparator")) {
            *error = QStringLiteral("%1: unknown key \"%2\"").arg(path, it.key());
            return false;
        }
    }
    const QString sep = root.value(QStringLiteral("decimalSeparator")).toString();
    // Only a one-character string is used. A missing key gives an empty string and keeps the
    // report's own separator; a longer string is ignored without error.
    if (sep.size() == 1) report.setDecimalSeparator(sep.front());
    // A missing or non-object "variables" converts to an empty object, so no variables are set and
    // no error is raised.
    if (!applyRow(report, root.value(QStringLiteral("variables")).toObject(), error)) {
        *error = QStringLiteral("%1: variables: %2").arg(path, *error);
        return false;
    }
    const QJsonObject sets = root.value(QStringLiteral("datasets")).toObject();
    for (auto it = sets.begin(); it != sets.end(); ++it) {
        const QString name = it.key();
        // The count is truncated to int, for example 3.0 registers three rows. No row data is
        // attached, so moving through it sets no variables.
        if (it.value().isDouble()) {  // a switch: just a row count
            report.registerDataset(name, static_cast<int>(it.value().toDouble()));
            continue;
        }
        if (!it.value().isArray()) {
            *error = QStringLiteral("%1: dataset \"%2\" must be an array of rows or a row count")
                         .arg(path, name);
            return false;
        }
        const QJsonArray rows = it.value().toArray();
        // Every cell of every row is converted once here only to validate it, so a bad value fails
        // the load now. Otherwise it would be skipped silently later while the report runs.
        for (int i = 0; i < rows.size(); ++i) {
            if (!rows.at(i).isObject()) {
                *error = QStringLiteral("%1: dataset \"%2\" row %3 is not an object")
                             .arg(path, name)
                             .arg(i + 1);
                return false;
            }
            Value dummy;
            const QJsonObject row = rows.at(i).toObject();
            for (auto c = row.begin(); c != row.end(); ++c) {
                if (!toValue(c.value(), &dummy, error)) {
                    *error = QStringLiteral("%1: dataset \"%2\" row %3: %4: %5")
                                 .arg(path, name)
                                 .arg(i + 1)
                                 .arg(c.key(), *error);
                    return false;
                }
            }
        }
        // Registered only after all rows passed validation; the row count is the array length.
        UserDataset& ds = report.registerDataset(name, static_cast<int>(rows.size()));
        // The lambda captures `rows` by value, so the data outlives this function. Each move
        // copies the current row's cells into report variables. A row lacking a key keeps the
        // previous row's value for that variable.
        auto move = [&report, rows](UserDataset& d) {
            if (d.recNo() >= 0 && d.recNo() < rows.size()) {
                QString ignored;
                // Errors are discarded: every cell already converted without error in the
                // validation loop above.
                applyRow(report, rows.at(d.recNo()).toObject(), &ignored);
            }
        };
        ds.onFirst = move;
        ds.onNext = move;
        ds.onPrior = move;
    }
    return true;
}

// Writes one PNG per prepared page into `dir`, creating the folder and its parents. It stops at
// the first page that fails, and pages written before it stay on disk.
bool writePngs(const PreparedReport& r, const QString& dir, QString* error) {
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create folder %1").arg(dir);
        return false;
    }
    for (int i = 0; i < r.pageCount(); ++i) {
        // Zero-padded to three digits so names sort in page order: page 1 is page-001.png and page
        // 12 is page-012.png. Page 1000 simply becomes page-1000.png.
        const QString name =
            QDir(dir).filePath(QStringLiteral("page-%1.png").arg(i + 1, 3, 10, QLatin1Char('0')));
        QSaveFile f(name);
        // QSaveFile writes to a temporary file and only replaces `name` on commit, so a failed
        // write leaves no half-written PNG under the final name.
        if (!f.open(QIODevice::WriteOnly) ||
            !QImageWriter(&f, "PNG").write(renderPageImage(r, i)) || !f.commit()) {
            *error = QStringLiteral("cannot write %1").arg(name);
            return false;
        }
    }
    return true;
}

}  // namespace

// Order of work: scan for help/version, choose the Qt platform, build QApplication, parse options,
// then either run the designer or load/prepare one report and write exactly one output.
int main(int argc, char** argv) {
    // Help and version first: they need no application object, no display and no settings.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (qstrcmp(argv[i], "--version") == 0) {
            std::printf("tiberlan-report %s\n", TIBERLAN_VERSION);
            return 0;
        }
    }
    // Without a display (and without a preview to show) render offscreen.
    bool wantsPreview = false;
    // Both flags open windows, so in those cases the real display platform is kept.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--preview") == 0 || qstrcmp(argv[i], "--design") == 0)
            wantsPreview = true;
    // QT_QPA_PLATFORM must be set before QApplication is constructed, because the platform plugin
    // is chosen there. An explicit user setting of the variable is never overridden.
    if (!wantsPreview && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder when the session gives none, so that Qt does not warn.
    tiberlan::records::usePrivateRuntimeDir();
    // Qt receives argc/argv and may remove its own options (such as -platform), which is why
    // options are read from `app.arguments()` and not from argv.
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QString definition, data, loadPrepared, pdf, pngDir, preparedOut, exportType, exportOut;
    QString lang = QStringLiteral("ru");
    bool preview = false, design = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString* target) {
            // A following argument that starts with "--" is taken as the next option, not as a
            // value, so a missing value is reported instead of swallowing the option. As a result,
            // a file named "--x" cannot be passed.
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) return false;
            *target = args[++i];
            return true;
        };
        if (a == QLatin1String("--data")) {
            if (!value(&data)) return usage(QStringLiteral("--data needs a file"));
        } else if (a == QLatin1String("--load-prepared")) {
            if (!value(&loadPrepared)) return usage(QStringLiteral("--load-prepared needs a file"));
        } else if (a == QLatin1String("--pdf")) {
            if (!value(&pdf)) return usage(QStringLiteral("--pdf needs a file"));
        } else if (a == QLatin1String("--png")) {
            if (!value(&pngDir)) return usage(QStringLiteral("--png needs a folder"));
        } else if (a == QLatin1String("--prepared")) {
            if (!value(&preparedOut)) return usage(QStringLiteral("--prepared needs a file"));
        } else if (a == QLatin1String("--export")) {
            // --export consumes two arguments, type then file; the type is lower-cased before
            // lookup.
            if (!value(&exportType) || !value(&exportOut))
                return usage(QStringLiteral("--export needs a type and a file"));
            exportType = exportType.toLower();
            // "xls" is known even where its filter is missing, so it gets its own message.
            if (exportType != QLatin1String("xls") && !ExportRegistry::instance().find(exportType))
                return usage(QStringLiteral("unknown export type %1").arg(exportType));
        } else if (a == QLatin1String("--preview")) {
            preview = true;
        } else if (a == QLatin1String("--design")) {
            design = true;
        } else if (a == QLatin1String("--lang")) {
            if (!value(&lang) || (lang != QLatin1String("ru") && lang != QLatin1String("en")))
                return usage(QStringLiteral("--lang needs ru or en"));
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option %1").arg(a));
        } else if (definition.isEmpty()) {
            definition = a;
        } else {
            return usage(QStringLiteral("more than one definition given"));
        }
    }
    if (design) {
        // The designer: on the definition given (or a new report), with the data file's
        // datasets and variables as design-time data.
        if (!loadPrepared.isEmpty() || !pdf.isEmpty() || !pngDir.isEmpty() ||
            !preparedOut.isEmpty() || preview || !exportType.isEmpty())
            return usage(QStringLiteral("--design takes no output"));
        Report report;
        DesignOptions options;
        options.language = lang == QLatin1String("en") ? 2 : 1;
        QString e;
        if (!definition.isEmpty()) {
            if (!report.loadFromFile(definition, &e)) {
                err(QStringLiteral("%1: %2").arg(definition, e));
                return 1;
            }
            options.fileName = QFileInfo(definition).absoluteFilePath();
            options.openFolder = options.saveFolder = QFileInfo(definition).absolutePath();
        } else {
            options.openFolder = options.saveFolder = QDir::currentPath();
        }
        if (!data.isEmpty() && !loadData(report, data, &e)) {
            err(e);
            return 1;
        }
        designReport(report, options);
        return 0;
    }
    // Counts the requested outputs. Zero or two (for example --pdf together with --png) are both
    // usage errors; --export counts once through its type.
    const int outputs = int(!pdf.isEmpty()) + int(!pngDir.isEmpty()) + int(!preparedOut.isEmpty()) +
                        int(preview) + int(!exportType.isEmpty());
    if (outputs != 1)
        return usage(
            QStringLiteral("give exactly one of --pdf, --png, --prepared, --export, --preview"));
    // Reached only for "xls" when no xls filter is registered. The prepared message's CRLF line
    // breaks are joined into one stderr line.
    if (exportType == QLatin1String("xls") && !ExportRegistry::instance().find(exportType)) {
        err(QString::fromUtf8(kXlsUnavailableMessage)
                .replace(QLatin1String("\r\n"), QLatin1String(" / ")));
        return 1;
    }
    // True when both are empty or both are given, and both cases are usage errors.
    if (definition.isEmpty() == loadPrepared.isEmpty())
        return usage(QStringLiteral("give either a definition or --load-prepared"));
    // Data is applied before preparing; a prepared report has already been rendered, so a data
    // file cannot affect it.
    if (!loadPrepared.isEmpty() && !data.isEmpty())
        return usage(QStringLiteral("--data applies to a definition, not to a prepared report"));

    auto prepared = std::make_shared<PreparedReport>();
    Report report;
    if (!loadPrepared.isEmpty()) {
        QString e;
        if (!prepared->loadFromFile(loadPrepared, &e)) {
            err(QStringLiteral("%1: %2").arg(loadPrepared, e));
            return 1;
        }
    } else {
        QString e;
        if (!report.loadFromFile(definition, &e)) {
            err(e.startsWith(QLatin1String("cannot open"))
                    ? e
                    : QStringLiteral("%1: %2").arg(definition, e));
            return 1;
        }
        if (!data.isEmpty() && !loadData(report, data, &e)) {
            err(e);
            return 1;
        }
        // Warnings are printed even when preparing succeeds, and they come before the error line
        // when it fails.
        const PrepareResult pr = report.prepare();
        for (const QString& w : pr.warnings) err(QStringLiteral("warning: ") + w);
        if (!pr.ok) {
            err(QStringLiteral("%1: %2").arg(definition, pr.error));
            return 1;
        }
        // The freshly made empty PreparedReport is replaced by the report's own prepared result,
        // so the output steps below work the same for both sources.
        prepared = report.preparedShared();
    }

    QString e;
    if (!pdf.isEmpty()) {
        const OutputResult r = exportPdf(*prepared, pdf);
        if (!r.ok) {
            err(r.error);
            return 1;
        }
    } else if (!pngDir.isEmpty()) {
        if (!writePngs(*prepared, pngDir, &e)) {
            err(e);
            return 1;
        }
    } else if (!exportType.isEmpty()) {
        if (!exportReport(*prepared, exportType, exportOut, false, &e)) {
            err(e);
            return 1;
        }
    } else if (!preparedOut.isEmpty()) {
        if (!prepared->saveToFile(preparedOut, &e)) {
            err(e);
            return 1;
        }
    } else {
        // Preview options come from `report`; with --load-prepared, `report` is the
        // default-constructed one, since only `prepared` was loaded.
        PreviewOptions po = previewOptionsFor(report.options());
        showPreview(prepared, po, PrintSettings());
    }
    // Reached after a successful output or once the preview returns.
    return 0;
}
