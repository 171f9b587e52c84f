// The chromatogram report end to end: a synthetic chromatogram, processed by the processing
// library, printed by TiberlanPrint through tiberlan-host as a PDF export; the PDF's text
// shows the header, the peak table and the sections the print settings ask for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "chrom_module.h"
#include "records/print.h"
#include "records/text.h"

namespace {

// Each test gets its own temporary folder, holding the settings and runtime folders that run()
// hands to every child process, so no test sees another test's language file or output.
class ChromReportJob : public ::testing::Test {
  protected:
    // ASSERT_TRUE in SetUp stops the test before any body runs when the temporary folder could not
    // be made.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // To look at the PDFs: CHROM_REPORT_KEEP=1 keeps the folder and names it.
        if (qEnvironmentVariableIsSet("CHROM_REPORT_KEEP")) {
            // Without this the QTemporaryDir destructor deletes the folder and the PDFs when the
            // fixture ends.
            dir.setAutoRemove(false);
            std::printf("output kept in %s\n", qPrintable(dir.path()));
        }
        // config/Orvessa must exist before language() opens its ini file for writing, or that open
        // fails.
        QDir(dir.path()).mkpath("config/Orvessa");
        QDir(dir.path()).mkpath("runtime");
    }

    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // Rewrites the whole language file on each call, since WriteOnly truncates it; the tests use 1
    // for the Russian texts and 2 for the English ones. The QFile is closed and flushed when it
    // goes out of scope, so the next run() already sees the new value.
    void language(int code) {
        QFile lang(path("config/Orvessa/TiberlanWin.ini"));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write(QByteArray("[General]\nLang=") + QByteArray::number(code) + "\n");
    }

    struct Run {
        int exitCode;
        QString out, err;
    };
    // Settings and the runtime folder point into the test's folder, and XDG_CONFIG_DIRS points at
    // a folder that does not exist so no system-wide settings are read. The offscreen platform,
    // with DISPLAY and WAYLAND_DISPLAY removed, lets the programs run without a window system.
    Run run(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_CONFIG_DIRS", path("none"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        p.setProcessEnvironment(env);
        p.start(program, args);
        // EXPECT, not ASSERT, because gtest's ASSERT macros only work in void functions; on a
        // two-minute timeout the test is marked failed and the output read so far is still
        // returned.
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // A processed synthetic chromatogram whose method prints title, operator, device,
    // temperatures, gases, column, sample, processing, picture and peaks.
    QString chromatogram() {
        // Synthesises a 300-second chromatogram with a fixed seed, processes it into job.chr, then
        // loads, edits and saves job.chr in place, so the file handed to the print job carries
        // these method flags and texts.
        const QString synth = path("synth.chr"), processed = path("job.chr");
        Run r = run(HOST_PATH, {"synth", "--out", synth, "--duration", "300", "--seed", "7"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = run(HOST_PATH, {"process", synth, "--out", processed});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        TChromModule cm;
        cm.AllowErrorMessages = false;
        EXPECT_TRUE(cm.LoadChromFile(processed.toStdString(), true, true, false));
        TYPE_METHOD& m = cm.method;
        m.bPrint_Title = m.bPrint_Man = m.bPrint_ChromDev = m.bPrint_Comment = 1;
        m.bPrint_Temp = m.bPrint_Contr = m.bPrint_Gaz = m.bPrint_Column = m.bPrint_Proba = 1;
        m.bPrint_Proc = m.bPrint_Chrom = m.bPrint_Peak = 1;
        m.dContr_TempD = 250;
        m.dContr_TempI = 200;
        m.dContr_TempC0 = 60;
        m.dContr_Gaz[0] = 30;
        // Each text is passed with its own field's size, so the helper is given the bound of that
        // fixed buffer.
        tiberlan::records::setAnsiText(cm.Chrom.szNameMan, sizeof cm.Chrom.szNameMan, "Petrova");
        tiberlan::records::setAnsiText(cm.Chrom.szCol_Name1, sizeof cm.Chrom.szCol_Name1,
                                       "HP-5 30 m");
        tiberlan::records::setAnsiText(cm.Chrom.szProba, sizeof cm.Chrom.szProba, "Sample 12-B");
        EXPECT_TRUE(cm.SaveChromFile(processed.toStdString(), true));
        return processed;
    }

    // Print settings: every peak column, the journal, the default printer.
    QString printSettings() {
        // Value-initialised, so every field not set below is zero.
        INFORM_PRINT p{};
        p.iPrint_Version = 16;
        for (int i = 0; i < 12; ++i) {
            p.bOut_TabPeak[i] = 1;
            p.fWidth_TabPeak[i] = 12.0f;
            p.bNum_TabPeak[i] = 2;
        }
        for (int i = 0; i < 4; ++i) {
            p.bOut_TabBook[i] = 1;
            p.fWidth_TabBook[i] = 20.0f;
        }
        p.bPrint_Journal = 1;
        p.iPrint_Index = -1;
        tiberlan::records::setAnsiText(p.szNameFile, sizeof p.szNameFile, "job.chr");
        QFile f(path("print.bin"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Written as the struct's raw bytes, so the file's layout is exactly this build's
        // INFORM_PRINT layout.
        f.write(reinterpret_cast<const char*>(&p), sizeof p);
        return f.fileName();
    }

    // -layout keeps the columns of a table row on one line, which the row expression of the demo
    // test depends on; "-" sends the text to stdout, which run() captures.
    QString pdfText(const QString& pdf) {
        const Run r = run("pdftotext", {"-layout", pdf, "-"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }

    // Export type 6 writes the report to `pdf` through the TiberlanPrint at PRINT_PATH. A zero
    // exit alone is not enough: the host must also report the end message and the file must exist.
    QString printToPdf(const QString& chrom, const QString& settings, const QString& pdf) {
        const Run r = run(HOST_PATH, {"print", chrom, "--print-settings", settings, "--export-type",
                                      "6", "--to", pdf, "--program", PRINT_PATH});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
        EXPECT_TRUE(QFile::exists(pdf)) << r.out.toStdString() << r.err.toStdString();
        return pdfText(pdf);
    }

    QTemporaryDir dir;
};

}  // namespace

// The same chromatogram and settings are printed twice, and only the language file changes between
// the runs.
TEST_F(ChromReportJob, RussianAndEnglishPdf) {
    const QString chrom = chromatogram();
    const QString settings = printSettings();

    language(1);
    const QString ru = printToPdf(chrom, settings, path("ru.pdf"));
    for (const char* s :
         {"Tiberlan v2.1", "Дата:", "Хроматограмма", "Имя файла хроматограммы", "job.chr",
          "Оператор", "Petrova", "Параметры управления", "Температура детектора, °С", "250", "Пики",
          "Время,", "Площадь,", "Колонка 1", "HP-5 30 m", "Проба", "Sample 12-B", "Событий нет",
          "Расходы газов-носителей"})
        EXPECT_TRUE(ru.contains(QString::fromUtf8(s))) << s << "\n" << ru.toStdString();

    language(2);
    QString en = printToPdf(chrom, settings, path("en.pdf"));
    // "fi" and "fl" may come out of the PDF as ligatures.
    en.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    for (const char* s : {"Tiberlan v2.1", "Date:", "Recording time", "Operator",
                          "Control parameters", "Detector temperature, C", "Peaks", "Time,",
                          "Column 1", "Sample", "No Events", "Carrier gas flow"})
        EXPECT_TRUE(en.contains(QString::fromUtf8(s))) << s << "\n" << en.toStdString();
    // The Russian peaks heading must be absent in English, so the second PDF really follows the
    // new language.
    EXPECT_FALSE(en.contains(QString::fromUtf8("Пики")));
}

// The built-in demo job, as `tiberlan-host print --job chrom --pdf` prints it: a named file,
// its sample and operator, the run's temperatures and flows, and every component of the method
// identified with a real area and a concentration; the concentrations of a refinery gas add up
// to about 100 % in either language.
TEST_F(ChromReportJob, DemoJobCarriesTheLabsValues) {
    // Per language: the texts to find, and the two headings that bound the identification table.
    struct Lang {
        int code;
        const char* pdf;
        std::vector<const char*> texts;
        const char* identHeading;
        const char* groupsHeading;
    };
    // The operator name is data, not a caption, so it appears in Cyrillic in the English PDF as
    // well.
    const Lang langs[] = {
        {1,
         "demo-ru.pdf",
         {"Имя файла хроматограммы", "20261214-101236.chr", "Петрова А. В.",
          "Газ нефтепереработки, установка ГФУ-2", "Температура детектора, °С", "250",
          "PLOT Al2O3/KCl", "Внешний стандарт"},
         "Идентификация",
         "Группы"},
        {2,
         "demo-en.pdf",
         {"Chromatogram file name", "20261214-101236.chr", "Петрова А. В.", "Operator",
          "Detector temperature, C", "250", "PLOT Al2O3/KCl", "External standart"},
         "Identification",
         "Groups"},
    };
    for (const Lang& l : langs) {
        SCOPED_TRACE(l.pdf);
        // Written before each run, because the loop changes the language between iterations.
        language(l.code);
        const Run r = run(
            HOST_PATH, {"print", "--job", "chrom", "--pdf", path(l.pdf), "--program", PRINT_PATH});
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        QString text = pdfText(path(l.pdf));
        text.replace(QChar(0xFB01), QStringLiteral("fi"))
            .replace(QChar(0xFB02), QStringLiteral("fl"));
        for (const char* s : l.texts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

        // The identification table: number, component, detector, time, window, concentration,
        // height, area.
        const qsizetype from = text.indexOf(
            QRegularExpression(QStringLiteral("^%1\\s*$").arg(QString::fromUtf8(l.identHeading)),
                               QRegularExpression::MultilineOption));
        const qsizetype to = text.indexOf(
            QRegularExpression(QStringLiteral("^%1\\s*$").arg(QString::fromUtf8(l.groupsHeading)),
                               QRegularExpression::MultilineOption));
        // indexOf gives -1 when no line holds the heading alone; the multiline ^…\s*$ keeps the
        // word from matching inside other text, and `to` must come after `from` for the slice
        // below to hold the table.
        ASSERT_GE(from, 0) << text.toStdString();
        ASSERT_GT(to, from);
        // Eight groups: number, name (which may contain blanks), detector, then five plain
        // decimals. For example, "3  Метан  ПИД  1.234  0.100  85.2  12.3  456.7" gives the name
        // Метан, concentration 85.2 from group 6 and area 456.7 from group 8. A value with a sign
        // or an exponent does not match, so its row is skipped and the count check below fails.
        const QRegularExpression row(QStringLiteral(
            "^\\s*(\\d+)\\s+(\\S.*\\S)\\s+(ПИД|ДТП \\+|FID|TCD \\+)\\s+([\\d.]+)\\s+([\\d.]+)\\s+"
            "([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)\\s*$"));
        QStringList names;
        double sum = 0;
        // Column headers and blank lines in the slice do not match and are passed over.
        for (const QString& line : text.mid(from, to - from).split(u'\n')) {
            const QRegularExpressionMatch m = row.match(line);
            if (!m.hasMatch()) continue;
            names << m.captured(2);
            const double conc = m.captured(6).toDouble(), area = m.captured(8).toDouble();
            EXPECT_GT(conc, 0) << line.toStdString();
            EXPECT_GT(area, 0) << line.toStdString();
            sum += conc;
        }
        EXPECT_EQ(names.size(), 30) << names.join(u',').toStdString();
        for (const char* name : {"Водород", "Метан", "Оксид углерода", "н-Нонан"})
            EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
        // Accepts totals from 97 to 103.
        EXPECT_NEAR(sum, 100, 3);
    }
}

// A chromatogram printed from a file goes out under the file's name.
TEST_F(ChromReportJob, FileJobShowsItsFileName) {
    language(1);
    // A Cyrillic name with blanks; QProcess passes it as one argument, so no shell quoting is
    // involved.
    const QString chrom = path("Газ ГФУ-2 проба 148.chr");
    Run r = run(HOST_PATH, {"synth", "--job", "chrom", "--out", chrom});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = run(HOST_PATH, {"print", chrom, "--pdf", path("file.pdf"), "--program", PRINT_PATH});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    const QString text = pdfText(path("file.pdf"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Имя файла хроматограммы")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Газ ГФУ-2 проба 148.chr"))) << text.toStdString();
    // The built-in demo job's file name must not appear, so the header takes the name of the
    // printed file.
    EXPECT_FALSE(text.contains(QStringLiteral("20261214-101236.chr")));
}
