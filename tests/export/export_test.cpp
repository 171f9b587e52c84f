// The export step of the chromatogram report: the overwrite question with and without a user,
// the ".chrom" signal file beside report exports, failures that leave the old file whole, and
// the definition files of the template window.
#include "reports/export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "../report-content/fixture.h"
#include "../reports/support.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "platform/job_guard.h"
#include "platform/message_sink.h"
#include "records/text.h"
#include "reports/data_module1.h"

using namespace tiberlan;

namespace {

// Each test gets an empty temporary folder, a recording message sink in place of the boxes, the
// overwrite setting cleared, and a chromatogram with two working channels of four points in export
// mode.
class Export : public ::testing::Test {
  protected:
    void SetUp() override {
        reportstest::ensureApp();
        // Message boxes go to the recording sink, so tests read the requests and choose the button
        // answers through its answers list.
        platform::setMessageSink(&messages);
        ::unsetenv(platform::kOverwriteSetting);
        // Language index 2 makes the texts checked below come out in English. TearDown sets it
        // back to 1 so later tests see the usual value.
        LangIndex = 2;
        ASSERT_TRUE(dir.isValid());
        job.CS_CHROM = true;
        job.CS_EXPORT = true;
        chrom = fixture::chromatogram();
        // Two working channels with four points each, for the signal files.
        chrom->Chrom.lChrom_Long = 4;
        chrom->Chrom.bNum_BasWrk = 2;
        chrom->Chrom.bBasWrk[0] = chrom->Chrom.bBasWrk[1] = 1;
        chrom->Chrom.dOne_MV = 200;
        // Channel c holds 1, -5, 30, 4000 + c, so the two channels differ only in the last point:
        // 4000 against 4001.
        for (int c = 0; c < 2; ++c) chrom->Signal[std::size_t(c)] = {1, -5, 30, 4000 + c};
        dm.PrintInfo = fixture::printInfo();
        dm.ExportMode = true;
    }
    void TearDown() override {
        platform::setMessageSink(nullptr);
        ::unsetenv(platform::kOverwriteSetting);
        LangIndex = 1;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Sets the export type and the target's full path in the print info. An empty name leaves the
    // name field empty, which is the "no file name" case.
    void target(int type, const QString& name) {
        dm.PrintInfo.bImport_Type = std::uint8_t(type);
        records::setAnsiText(dm.PrintInfo.szImport_Name, sizeof dm.PrintInfo.szImport_Name,
                             name.isEmpty() ? std::string() : path(name).toStdString());
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        // A missing or unreadable file reads as an empty array, so tests that must tell the two
        // apart also check QFileInfo::exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void run() { reports::ExportReport(dm, *chrom, job); }

    platform::RecordingMessageSink messages;
    QTemporaryDir dir;
    TComStrEncode job;
    TDataModule1 dm{2};
    std::unique_ptr<TChromModule> chrom;
};

TEST_F(Export, ExistingTargetIsKeptUnlessTheOverwriteIsConfirmed) {
    struct Case {
        const char* what;
        bool envOverwrite;
        std::vector<platform::MessageButton> answers;
        bool asked;
        bool replaced;
    };
    const Case cases[] = {
        {"headless default: kept", false, {}, true, false},
        // The job's setting answers; nothing is asked or printed.
        {"headless with the overwrite setting: replaced", true, {}, false, true},
        {"user says Cancel: kept", false, {platform::MessageButton::Cancel}, true, false},
        {"user says OK: replaced", false, {platform::MessageButton::Ok}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.requests.clear();
        // An empty answers list means no user answers the question. The first case shows the
        // question is still recorded while the old file stays.
        messages.answers = c.answers;
        if (c.envOverwrite)
            ::setenv(platform::kOverwriteSetting, "1", 1);
        else
            ::unsetenv(platform::kOverwriteSetting);
        write("out.pdf", "old");
        write("out.chrom", "          9\t\r\n");  // an old signal text
        // The signal file is requested, so the old .chrom beside the PDF is also at stake in each
        // case.
        dm.PrintInfo.bExportSignal = 1;
        target(reports::kExportPdf, "out.pdf");
        run();
        if (c.asked) {
            ASSERT_FALSE(messages.requests.empty());
            EXPECT_EQ(messages.requests[0].icon, platform::MessageIcon::Question);
            // The English line has no leading blank, unlike the Russian one.
            EXPECT_EQ(messages.requests[0].text.toStdString(),
                      (path("out.pdf") + "Already exists. To rewrite a file?").toStdString());
        } else {
            EXPECT_TRUE(messages.requests.empty()) << messages.texts().join(' ').toStdString();
        }
        if (c.replaced) {
            EXPECT_TRUE(read("out.pdf").startsWith("%PDF"));
            // On replace, the signal file starts with the first point of both channels, 1 and 1,
            // each right-aligned in eleven characters.
            EXPECT_TRUE(read("out.chrom").startsWith("          1\t          1\t\r\n"));
        } else {
            EXPECT_EQ(read("out.pdf"), "old");
            // Cancel ends the export before the old signal file is touched.
            EXPECT_EQ(read("out.chrom"), "          9\t\r\n");
        }
    }
}

TEST_F(Export, SignalFileBesideReportExportsOnly) {
    struct Case {
        int type;
        const char* name;
        bool signalAsked;
        bool signalFile;
    };
    const Case cases[] = {
        {reports::kExportPdf, "a.pdf", true, true},
        {reports::kExportPrepared, "a.fp3", true, true},
        {reports::kExportPdf, "a.pdf", false, false},    // an old one is deleted
        {reports::kExportSignal, "a.txt", true, false},  // data exports never write it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The folder is emptied per case, so each run starts with exactly one stale a.chrom and
        // nothing from the case before.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        write("a.chrom", "         -2\t\r\n");  // a stale signal text
        dm.PrintInfo.bExportSignal = c.signalAsked;
        target(c.type, c.name);
        run();
        EXPECT_TRUE(messages.requests.empty()) << messages.texts().join("\n").toStdString();
        EXPECT_TRUE(QFileInfo(path(c.name)).size() > 0);
        // There is one line per point with channel 0 then channel 1. Each value is right-aligned
        // to eleven characters followed by a tab, and each line ends in CR LF.
        if (c.signalFile)
            EXPECT_EQ(read("a.chrom"),
                      "          1\t          1\t\r\n"
                      "         -5\t         -5\t\r\n"
                      "         30\t         30\t\r\n"
                      "       4000\t       4001\t\r\n");
        else
            EXPECT_FALSE(QFileInfo::exists(path("a.chrom")));
    }
}

TEST_F(Export, OnlyTheSignalTextsOwnFormIsReplacedBesideAnExport) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool ours;
    };
    // The accepted cases show the form: numbers right-aligned to eleven characters, or a
    // ten-character number as it stands, each followed by a tab. Every line has the same columns
    // and ends in CR LF. An empty file or the single-detector header also counts.
    const Case cases[] = {
        {"empty: a signal of no points", "", true},
        {"one column", "          9\t\r\n", true},
        {"two columns, negative", "         -5\t         12\t\r\n", true},
        {"a number of ten characters as it is", "1234567890\t         -1\t\r\n", true},
        {"single-detector form",
         QByteArray::fromStdString(records::toAnsi("Число точек:  cycles=3\r\n")), true},
        {"a user's numbers", "1 2 3\r\n4 5 6\r\n", false},
        {"a user's column without the padding", "-5\t12\t\r\n", false},
        {"padding one short", "        -5\t\r\n", false},
        {"a long number padded", " 1234567890\t\r\n", false},
        {"lines of different widths", "          1\t\r\n          1\t          2\t\r\n", false},
        {"last line not ended", "          1\t\r\n          2\t", false},
        {"text", "sample taken at the inlet\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("x.chrom", c.bytes);
        EXPECT_EQ(reports::IsSignalTextFile(path("x.chrom")), c.ours);
    }

    // A user's file is kept, and the export says that the signal it was asked for is missing.
    messages.requests.clear();
    // A non-matching .chrom beside a requested signal export must survive. The export still writes
    // its own file, gives one warning and marks the job as failed.
    write("x.chrom", "1 2 3\r\n");
    dm.PrintInfo.bExportSignal = 1;
    target(reports::kExportPrepared, "x.fp3");
    run();
    EXPECT_EQ(read("x.chrom"), "1 2 3\r\n");
    EXPECT_TRUE(QFileInfo(path("x.fp3")).size() > 0);
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].icon, platform::MessageIcon::Warning);
    EXPECT_TRUE(messages.requests[0].text.contains("is not a signal file and was kept"))
        << messages.requests[0].text.toStdString();
    EXPECT_TRUE(platform::jobFailed());
}

// Every export type replaces a symbolic link at its target by its own file: the file the link
// points to is never written through it.
TEST_F(Export, ASymlinkAtTheTargetIsReplacedNeverWrittenThrough) {
    ::setenv(platform::kOverwriteSetting, "1", 1);
    // The overwrite setting is on, so the link at the target is replaced without a question being
    // asked.
    struct Case {
        int type;
        const char* name;  // the target; for the page exports the first page
    };
    const Case cases[] = {
        {reports::kExportRtf, "out.rtf"},       {reports::kExportBiff, "out.xls"},
        {reports::kExportHtml, "out.html"},     {reports::kExportBmp, "out.bmp"},
        {reports::kExportJpeg, "out.jpg"},      {reports::kExportPdf, "out.pdf"},
        {reports::kExportWorkbook, "out.xlsx"}, {reports::kExportPrepared, "out.fp3"},
        {reports::kExportTextAnsi, "out.txt"},  {reports::kExportTextOem, "out.866"},
        {reports::kExportSignal, "out.sig"},    {reports::kExportProtocol, "out.prn"},
        {reports::kExportValues, "out.csv"},    {reports::kExportLims, "out.xml"},
    };
    const QByteArray mine = "the user's own file, which the link points to\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        messages.requests.clear();
        write("mine", mine);
        // The target name is a symbolic link to the user's file before the export runs.
        ASSERT_EQ(::symlink(path("mine").toLocal8Bit().constData(),
                            path(c.name).toLocal8Bit().constData()),
                  0);
        target(c.type, c.name);
        run();
        EXPECT_TRUE(messages.requests.empty()) << messages.texts().join("\n").toStdString();
        EXPECT_EQ(read("mine"), mine);
        struct stat st {};
        // lstat looks at the target itself rather than what it points to, so a regular, non-empty
        // file here means the link was replaced.
        ASSERT_EQ(::lstat(path(c.name).toLocal8Bit().constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_GT(st.st_size, 0);
        EXPECT_NE(read(c.name), mine);
    }
}

// Page exports: a file a page under the type's extension, the first page file asked for before
// it is replaced, and the files of an earlier, longer export of the name named in a warning.
// (This report has one page; the later pages are checked through the host.)
TEST_F(Export, PageExportsWriteUnderTheTypesExtensionAndNameOlderPages) {
    struct Case {
        const char* what;
        int type;
        const char* requested;
        const char* first;  // the first page's file
    };
    // JPEG pages take .jpg unless the name already ends in .jpeg, in any case. BMP pages replace
    // the extension with .bmp, or add it when there is none.
    const Case cases[] = {
        {"jpeg under a png name", reports::kExportJpeg, "x.png", "x.jpg"},
        {"jpeg keeps .jpeg", reports::kExportJpeg, "y.JPEG", "y.JPEG"},
        {"bmp without an extension", reports::kExportBmp, "z", "z.bmp"},
        {"bmp under a jpg name", reports::kExportBmp, "w.jpg", "w.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.requests.clear();
        target(c.type, c.requested);
        run();
        EXPECT_TRUE(messages.requests.empty()) << messages.texts().join("\n").toStdString();
        EXPECT_TRUE(QFileInfo(path(c.first)).size() > 0);
        if (QString(c.requested) != c.first) {
            EXPECT_FALSE(QFileInfo::exists(path(c.requested)));
        }
        // No page file gets the type's extension added after the requested one, as in x.png.jpg.
        EXPECT_FALSE(QFileInfo::exists(path(QString(c.requested) + ".jpg")));
    }

    // Without the overwrite setting the page file there is kept.
    write("x.jpg", "page 1 of yesterday");
    messages.requests.clear();
    target(reports::kExportJpeg, "x.jpg");
    // Without the overwrite setting and with no queued answer, the question is asked and the
    // existing page file stays.
    run();
    EXPECT_EQ(read("x.jpg"), "page 1 of yesterday");
    ASSERT_FALSE(messages.requests.empty());
    EXPECT_EQ(messages.requests[0].icon, platform::MessageIcon::Question);

    // With it the page is replaced; files of an earlier, longer export are named, not touched.
    ::setenv(platform::kOverwriteSetting, "1", 1);
    // This report has one page, so x_2 and x_3 belong to an earlier, longer export. They must be
    // named in a single warning and left unchanged.
    write("x_2.jpg", "old");
    write("x_3.jpg", "old");
    messages.requests.clear();
    run();
    // The new page file starts with the JPEG start-of-image marker.
    EXPECT_TRUE(read("x.jpg").startsWith("\xff\xd8"));
    EXPECT_EQ(read("x_2.jpg"), "old");
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].icon, platform::MessageIcon::Warning);
    EXPECT_TRUE(messages.requests[0].text.contains("earlier, longer export"));
    EXPECT_TRUE(messages.requests[0].text.contains(path("x_2.jpg")));
    EXPECT_TRUE(messages.requests[0].text.contains(path("x_3.jpg")));
}

TEST_F(Export, SignalTextExportWritesTheFirstChannel) {
    chrom->Chrom.fChrom_Acp = 0;  // no rate: one second between points
    target(reports::kExportSignal, "signal.txt");
    run();
    EXPECT_TRUE(messages.requests.empty());
    const QByteArray text = read("signal.txt");
    // The header counts four points, and the data section lists channel 0 only. Channel 1 would
    // end in 4001 rather than 4000.
    EXPECT_TRUE(text.startsWith(records::toAnsi("Число точек:  cycles=4\r\n").c_str()));
    EXPECT_TRUE(text.contains("cyctime=1\r\n"));
    EXPECT_TRUE(text.endsWith("DATA:\r\n1\r\n-5\r\n30\r\n4000\r\n"));
}

TEST_F(Export, FailuresWarnAndLeaveTheOldFileWhole) {
    // The target's folder does not exist: nothing can be written there.
    target(reports::kExportPdf, "missing/out.pdf");
    run();
    // The missing folder gives exactly one warning, which starts with the target path and then the
    // fixed text.
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].icon, platform::MessageIcon::Warning);
    EXPECT_TRUE(messages.requests[0].text.startsWith(path("missing/out.pdf") +
                                                     " It is impossible to get export to a file"));

    // The signal export shows its own texts through the chromatogram module's boxes: no signal
    // loaded, then a folder that cannot be written.
    chrom->AllowErrorMessages = true;
    chrom->LangIndex = 1;
    // The chromatogram module's own boxes are routed into the recording sink, so the counts below
    // include them.
    chrom->OnMessage = [this](TChromModule::MessageKind, const std::string& text) {
        platform::MessageRequest r;
        r.text = QString::fromStdString(text);
        messages.show(r);
    };
    messages.requests.clear();
    // With no working channels there is no signal to export, so one error is shown and no file is
    // created.
    chrom->Chrom.bNum_BasWrk = 0;
    target(reports::kExportSignal, "s.txt");
    run();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "Error at export of a signal");
    EXPECT_FALSE(QFileInfo::exists(path("s.txt")));
    if (::geteuid() != 0) {  // root writes anywhere
        messages.requests.clear();
        chrom->Chrom.bNum_BasWrk = 2;
        ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
        // The folder is readable and enterable but not writable, so creating s.txt in it fails.
        // Write permission is restored before any assertion, so the temporary folder can still be
        // removed if one fails.
        QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
        target(reports::kExportSignal, "locked/s.txt");
        run();
        QFile::setPermissions(path("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests[0].text.toStdString(),
                  "It is impossible to get access to file " + path("locked/s.txt").toStdString());
    }
}

TEST_F(Export, EmptyNameOrUnknownTypeWritesNothingAndSaysWhy) {
    target(reports::kExportPdf, QString());
    run();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.contains("No export file name is given"));
    // A name made only of blanks is not a usable target, while an ordinary file name is.
    EXPECT_FALSE(reports::ExportTargetUsable(QStringLiteral("  ")));
    EXPECT_TRUE(reports::ExportTargetUsable(QStringLiteral("x.pdf")));

    messages.requests.clear();
    // Type 15 is not an export type, so the message carries the number and nothing is written.
    target(15, "x.bin");
    run();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_TRUE(messages.requests[0].text.contains("Unknown export type (15)"));
    EXPECT_FALSE(QFileInfo::exists(path("x.bin")));
}

TEST_F(Export, XlsWithoutTheSpreadsheetApplicationWarns) {
    const QByteArray oldPath = qgetenv("PATH");
    // PATH points to the empty temporary folder, so no spreadsheet program can be found. It is
    // restored before the assertions so later tests keep the real PATH.
    qputenv("PATH", dir.path().toUtf8());  // no soffice here
    target(reports::kExportXls, "out.xls");
    run();
    qputenv("PATH", oldPath);
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "XLS OLE export without Microsoft Excel not work!");
    EXPECT_FALSE(QFileInfo::exists(path("out.xls")));
}

TEST_F(Export, AllReportSaveWritesEveryDefinitionThatLoadsBack) {
    // Every name in kReportNames must be written as name.fr3 in the folder and then load back
    // without error.
    ASSERT_TRUE(reports::AllReportSave(dm, dir.path()));
    for (const char* name : TDataModule1::kReportNames) {
        SCOPED_TRACE(name);
        engine::Report r;
        QString error;
        EXPECT_TRUE(r.loadFromFile(path(QString::fromLatin1(name) + ".fr3"), &error))
            << error.toStdString();
    }
    // A folder that does not exist makes the save return false and give one message per report, so
    // it does not stop at the first failure.
    EXPECT_FALSE(reports::AllReportSave(dm, path("no/such/folder")));
    EXPECT_EQ(messages.requests.size(), std::size(TDataModule1::kReportNames));
}

TEST_F(Export, HandlePrintExceptionShowsTheErrorBox) {
    // HandlePrintException returns true and shows exactly one error box with the fixed print-error
    // text.
    EXPECT_TRUE(reports::HandlePrintException());
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(messages.requests[0].text, "At a press of the report there was an error");
}

}  // namespace
