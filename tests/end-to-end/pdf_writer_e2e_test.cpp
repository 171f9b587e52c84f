// The demo chromatogram and method reports, staged by tiberlan-host and kept as prepared pages
// (export type 8), written by the engine's PDF writer and by Qt's: same text on every page,
// a clean qpdf check, and a first page that renders alike, in Russian and in English.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "PdfCompare.h"
#include "engine/Prepared.h"

namespace {

// Builds one QApplication for the whole test binary and returns early when one already exists. The
// argc and argv are static because QApplication keeps references to them for its whole lifetime.
void ensureApp() {
    if (QCoreApplication::instance()) return;
    // Set before the application is built, because Qt picks the platform plugin at construction;
    // the offscreen plugin lets the test run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pdf-writer-e2e";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Prepared pages of a built-in synthetic job of `kind` in language `lang` (1 Russian, 2 English).
bool stagePages(const QString& kind, int lang, const QString& tbp, QString* log) {
    // Isolated home for this one host run; it is deleted on return, while the .tbp file lives in
    // the caller's folder and survives.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config/Orvessa"));
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    // The runtime folder is made owner-only, the permissions Qt expects of an XDG runtime
    // directory.
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile ini(home.path() + QStringLiteral("/config/Orvessa/TiberlanWin.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    // The language number written here is the only setting in the isolated configuration, so each
    // run gets exactly the report language asked for.
    ini.write(QByteArray("[General]\nLang=") + QByteArray::number(lang) + '\n');
    ini.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    // Points at a folder that is never made, so no system-wide configuration can leak into the
    // run.
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.path() + QStringLiteral("/none"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("TIBERLAN_PRINT_TO_PDF"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Export type 8 stores prepared pages at `tbp`; HOST_PATH and PRINT_PATH are fixed when the
    // test is built.
    p.start(QStringLiteral(HOST_PATH),
            {QStringLiteral("print"), QStringLiteral("--job"), kind, QStringLiteral("--export-type"),
             QStringLiteral("8"), QStringLiteral("--to"), tbp, QStringLiteral("--overwrite"),
             QStringLiteral("--program"), QStringLiteral(PRINT_PATH)});
    p.waitForFinished(300000);
    *log = QString::fromUtf8(p.readAll());
    // Success needs both a zero exit code and the file on disk; if the five-minute wait runs out,
    // this check fails.
    return p.exitCode() == 0 && QFile::exists(tbp);
}

}  // namespace

// Runs four cases, each kind in each language; for example "chrom" with lang 2 is named
// "demo-chrom-en".
TEST(PdfWriterDemo, DemoReportsReadAsThroughQt) {
    ensureApp();
    if (!enginetest::pdfToolsPresent()) GTEST_SKIP() << "poppler-utils or qpdf missing";
    QTemporaryDir dir;
    for (const char* kind : {"chrom", "method"})
        for (int lang : {1, 2}) {
            const QString name = QStringLiteral("demo-%1-%2")
                                     .arg(QString::fromLatin1(kind),
                                          lang == 2 ? QStringLiteral("en") : QStringLiteral("ru"));
            SCOPED_TRACE(name.toStdString());
            const QString tbp = dir.filePath(name + QStringLiteral(".tbp"));
            QString log;
            ASSERT_TRUE(stagePages(QString::fromLatin1(kind), lang, tbp, &log)) << qPrintable(log);
            tiberlan::engine::PreparedReport pages;
            QString error;
            ASSERT_TRUE(pages.loadFromFile(tbp, &error)) << qPrintable(error);
            ASSERT_GT(pages.pageCount(), 0);
            enginetest::expectSameAsQtWriter(pages, QStringLiteral("pdf-writer-output"), name);
        }
}
