// The programs as a user meets them on the command line: help and version of every program,
// quiet runs without a runtime folder from the session, reports named after their kind and file,
// and exports that write what the request says. Every run is without XDG_RUNTIME_DIR (root over
// ssh, cron, CI) and with settings folders of its own, which must stay empty unless a job writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "lock_wait.h"
#include "records/text.h"

namespace {

struct Ran {
    int exitCode = -1;
    QString out, err;
};

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("config");
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // English texts on stderr; the workstation's language file is the only settings file.
    void english() {
        QDir(dir.path()).mkpath("config/Orvessa");
        QFile lang(path("config/Orvessa/TiberlanWin.ini"));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write("[General]\nLang=2\n");
    }

    // `paper`: where the job's printed pages would land (the print-to-PDF setting); none when
    // empty.
    Ran run(const QString& program, QStringList args, const QString& paper = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_CONFIG_DIRS", path("none"));
        env.remove("XDG_RUNTIME_DIR");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("TIBERLAN_PRINT_TO_PDF");
        if (!paper.isEmpty()) env.insert("TIBERLAN_PRINT_TO_PDF", paper);
        env.remove("TIBERLAN_EXPORT_OVERWRITE");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        if (program == HOST_PATH && args.value(0) == "print") args << "--program" << PRINT_PATH;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(300000)) << program.toStdString();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                withoutLockWaits(QString::fromUtf8(p.readAllStandardError()))};
    }

    // Every file under the settings folder, relative to it.
    QStringList settingsFiles() const {
        QStringList files;
        QDirIterator it(path("config"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << QDir(path("config")).relativeFilePath(it.next());
        return files;
    }

    static bool have(const char* tool) {
        return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
    }

    // A field of pdfinfo's report ("Title", "Subject").
    static QString pdfInfo(const QString& pdf, const char* field) {
        QProcess p;
        p.start("pdfinfo", {pdf});
        if (!p.waitForFinished(60000)) return {};
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpression line(QString("(?m)^%1:\\s*(.*)$").arg(field));
        return line.match(text).captured(1).trimmed();
    }

    QTemporaryDir dir;
};

// Help and version of every program, in any position, on stdout with status 0, with nothing on
// stderr and no settings file written.
TEST_F(CommandLine, HelpAndVersionOfEveryProgram) {
    struct Case {
        const char* program;
        QStringList args;
        const char* out;  // a regular expression stdout must match
    };
    const Case cases[] = {
        {PRINT_PATH, {"--help"}, "usage: TiberlanPrint FLAGS HANDLE"},
        {PRINT_PATH, {"-h"}, "TIBERLAN_PRINT_TO_PDF"},
        {PRINT_PATH, {"1", "4711", "--help"}, "usage: TiberlanPrint"},
        {PRINT_PATH, {"--version"}, "^TiberlanPrint \\d+\\.\\d+\\.\\d+\\n$"},
        {PRINT_PATH, {"1", "--version"}, "^TiberlanPrint \\d+\\.\\d+"},
        {HOST_PATH, {"--help"}, "usage: tiberlan-host COMMAND"},
        {HOST_PATH, {"--version"}, "^tiberlan-host \\d+\\.\\d+\\.\\d+\\n$"},
        {HOST_PATH, {"print", "--job", "chrom", "--version"}, "^tiberlan-host \\d+\\.\\d+"},
        {HOST_PATH, {"help", "synth"}, "usage: tiberlan-host synth"},
        {HOST_PATH, {"--help", "process"}, "usage: tiberlan-host process"},
        {HOST_PATH, {"print", "--job", "chrom", "--help"}, "usage: tiberlan-host print"},
        {HOST_PATH, {"print", "--help"}, "--export-signal"},
        // The export types by number and name, and the block kinds --block takes.
        {HOST_PATH, {"print", "--help"}, "\\n\\s+6  PDF document\\n"},
        {HOST_PATH, {"print", "--help"}, "\\n\\s+14  LIMS XML document"},
        {HOST_PATH, {"print", "--help"}, "mmf_CHROM .*mmf_PASPORT_PROBE"},
        {REPORT_PATH, {"--help"}, "usage: tiberlan-report DEFINITION"},
        {REPORT_PATH, {"some.fr3", "--pdf", "x.pdf", "--help"}, "usage: tiberlan-report"},
        {REPORT_PATH, {"--version"}, "^tiberlan-report \\d+\\.\\d+\\.\\d+\\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(QFileInfo(c.program).fileName().toStdString()) + " " +
                     c.args.join(' ').toStdString());
        const Ran r = run(c.program, c.args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.contains(QRegularExpression(c.out, QRegularExpression::DotMatchesEverythingOption)))
            << r.out.toStdString();
        EXPECT_EQ(r.err.toStdString(), "");
        EXPECT_EQ(settingsFiles().join(' ').toStdString(), "");
    }
    EXPECT_FALSE(QFileInfo::exists(path("x.pdf")));
}

// Normal runs say nothing on stderr without a runtime folder from the session, and an export
// told to overwrite does not print the question it answers itself.
TEST_F(CommandLine, QuietRunsWithoutRuntimeFolder) {
    english();
    Ran r = run(HOST_PATH, {"print", "--job", "chrom", "--pdf", path("chrom.pdf")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(r.err.toStdString(), "");

    QFile old(path("chrom-export.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    r = run(HOST_PATH, {"print", "--job", "chrom", "--export-type", "6", "--to",
                        path("chrom-export.pdf"), "--overwrite"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(r.err.toStdString(), "");
    QFile replaced(path("chrom-export.pdf"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_TRUE(replaced.read(5) == "%PDF-");

    r = run(REPORT_PATH, {QStringLiteral(EXAMPLES_DIR "/table.fr3"), "--data",
                          QStringLiteral(EXAMPLES_DIR "/table.json"), "--pdf", path("table.pdf")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.toStdString(), "");
    EXPECT_TRUE(QFileInfo::exists(path("table.pdf")));
}

// A report's name tells it apart: the kind and the file in the PDF's title (and, for an export,
// its subject), which is also the print job's name.
TEST_F(CommandLine, ReportsCarryTheirKindAndFileName) {
    if (!have("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    english();
    Ran r = run(HOST_PATH, {"synth", "--job", "chrom", "--out", path("natural-gas.chr")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = run(HOST_PATH, {"print", path("natural-gas.chr"), "--export-type", "6", "--to",
                        path("export.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(pdfInfo(path("export.pdf"), "Title"), "Chromatogram - natural-gas.chr");
    EXPECT_TRUE(pdfInfo(path("export.pdf"), "Subject").contains("Chromatogram, natural-gas.chr"))
        << pdfInfo(path("export.pdf"), "Subject").toStdString();

    struct Case {
        const char* kind;
        const char* title;
    };
    const Case printed[] = {
        {"method", "Method - refgas_c1c9.met"},
        {"noise", "Noise and metrology - noise_0312.chr"},
        {"passport", "Sample passport"},
    };
    for (const Case& c : printed) {
        SCOPED_TRACE(c.kind);
        const QString pdf = path(QString("%1.pdf").arg(c.kind));
        r = run(HOST_PATH, {"print", "--job", c.kind, "--pdf", pdf});
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(pdfInfo(pdf, "Title").toStdString(), c.title);
    }
}

// The statistics job reaches its workbook from the command line; an .xls name gets the
// workbook's own extension, and the job says so.
TEST_F(CommandLine, StatisticsWorkbookUnderItsOwnExtension) {
    english();
    const Ran r =
        run(HOST_PATH, {"print", "--job", "statist", "--export-type", "1", "--to", path("series.xls")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("export: wrote " + path("series.xlsx"))) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("series.xls")));
    EXPECT_TRUE(r.err.contains("the workbook is in xlsx format, written as " + path("series.xlsx")))
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("ready flag still set")) << r.out.toStdString();
    QFile book(path("series.xlsx"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_TRUE(book.read(2) == "PK");
}

// The print setting "export signal" from the command line: the signal text beside a report
// export, and none without the option.
TEST_F(CommandLine, ExportSignalOption) {
    for (const bool signal : {true, false}) {
        SCOPED_TRACE(signal);
        const QString base = signal ? "with" : "without";
        QStringList args{"print", "--job", "chrom", "--export-type", "6", "--to", path(base + ".pdf")};
        if (signal) args << "--export-signal";
        const Ran r = run(HOST_PATH, args);
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        QFile chrom(path(base + ".chrom"));
        EXPECT_EQ(chrom.exists(), signal);
        if (signal) {
            ASSERT_TRUE(chrom.open(QIODevice::ReadOnly));
            EXPECT_TRUE(chrom.readAll().endsWith("\t\r\n"));
        }
    }
    const Ran bad = run(HOST_PATH, {"print", "--job", "chrom", "--export-signal"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("--export-signal goes with --export-type")) << bad.err.toStdString();
}

// The long texts are staged for the chromatogram and method jobs; any other kind refuses them
// before a job starts.
TEST_F(CommandLine, LongTextsOnlyForChromatogramAndMethodJobs) {
    for (const char* kind : {"grad", "protocol", "statist"}) {
        SCOPED_TRACE(kind);
        const Ran bad = run(HOST_PATH, {"print", "--job", kind, "--long-texts", "--pdf", path("x.pdf")});
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_TRUE(bad.err.contains("--long-texts goes with the chromatogram and method jobs"))
            << bad.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("x.pdf")));
    }
}

// An export request never ends on paper, whatever the job's kind, even where a printed copy
// would land in a file. The kinds whose print settings carry the export file name write it;
// the others have no export file: they say so, print nothing, and the job fails.
TEST_F(CommandLine, ExportRequestNeverEndsOnPaper) {
    english();
    struct Case {
        const char* kind;
        bool named;  // the job's print settings carry the export file name
    };
    for (const Case c : {Case{"shod", false}, Case{"peak", false}, Case{"noise", false},
                         Case{"rtl", false}, Case{"passport", false}, Case{"grad", true},
                         Case{"packet", true}}) {
        SCOPED_TRACE(c.kind);
        const QString target = path(QString("%1.pdf").arg(c.kind));
        const QString paper = path(QString("paper-%1.pdf").arg(c.kind));
        const Ran r =
            run(HOST_PATH, {"print", "--job", c.kind, "--export-type", "6", "--to", target}, paper);
        EXPECT_FALSE(QFileInfo::exists(paper)) << "printed on paper";
        EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
        if (c.named) {
            EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
            QFile pdf(target);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.read(5) == "%PDF-");
        } else {
            EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains("No export file name is given")) << r.err.toStdString();
            EXPECT_TRUE(r.out.contains("program exited with status 1")) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains("export: nothing was written")) << r.out.toStdString();
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
}

// The text reports show every column header whole with the host's default widths.
TEST_F(CommandLine, TextReportHeadersAreWhole) {
    struct Case {
        int lang;
        std::vector<const char*> headers;
    };
    const Case cases[] = {
        {1,
         {"Время, мин", "Детектор", "Компонент", "Высота,мв", "Площадь,мв*мин", "Высота,%",
          "Площадь,%", "Ширина,сек", "Время,мин", "Окно,мин", "Конц., % мол.",
          "Время начала, мин", "Время конца, мин"}},
        {2,
         {"Time,min", "Detector", "Component", "Heigth,mv", "Area,mv*min", "Width,sec",
          "Window,min", "Time start,min", "Time end,min"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        if (c.lang == 2) english();
        const QString file = path(QString("report-%1.txt").arg(c.lang));
        const Ran r =
            run(HOST_PATH, {"print", "--job", "chrom", "--export-type", "9", "--to", file});
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromStdString(
            tiberlan::records::decode(f.readAll().toStdString(), tiberlan::records::CodePage::CP1251));
        for (const char* h : c.headers) {
            // A whole header is followed by a blank (the field's filling or separator).
            EXPECT_TRUE(text.contains(QString::fromUtf8(h) + ' ')) << h << "\n" << text.toStdString();
        }
    }
}

}  // namespace
