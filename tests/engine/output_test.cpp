// Outputs: PDF text read back with poppler, prepared-report files, preview, printer, command line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "TestSupport.h"
#include "engine/Export.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "engine/Render.h"

using namespace tiberlan::engine;

namespace {

class Output : public ::testing::Test {
  protected:
    // Runs before every test. If the temporary directory could not be made, the test stops here
    // rather than letting later file paths point nowhere.
    void SetUp() override {
        enginetest::ensureApp();
        ASSERT_TRUE(dir_.isValid());
    }
    // Two pages with Cyrillic text, a picture and a frame.
    std::shared_ptr<PreparedReport> twoPages() {
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
        // returning void. A failed load still lets the caller go on, and it fails on the later
        // checks.
        Report rep;
        EXPECT_TRUE(enginetest::load(rep, R"(<Report version="1"><Page name="Main">
          <Band kind="PageFooter" name="PF" height="20"><Memo name="N" width="300" height="20"><Text>Страница [PAGE#] из [TOTALPAGES]</Text></Memo></Band>
          <Band kind="Data" name="B" dataset="Two" height="30" startNewPage="true">
            <Memo name="M" width="500" height="30" font="Tahoma" size="12" frame="all"><Text>Хроматограмма №[Line]: пик ёЁ</Text></Memo>
            <Picture name="P" left="520" width="40" height="20" stretch="true" keepAspect="false"/>
          </Band></Page></Report>)"));
        // The data band has startNewPage, so each of the two rows begins its own page. The report
        // therefore prepares to two pages, which the tests below count on: two image files,
        // pageCount 2, "Страница 2 из 2".
        rep.registerDataset(QStringLiteral("Two"), 2);
        // A solid blue 4×4 image, stretched with keepAspect off over the whole 40×20 picture box.
        // Any pixel inside the box should then read pure blue.
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        rep.findObject(QStringLiteral("P"))->asPicture()->setImage(img);
        EXPECT_TRUE(rep.prepare().ok);
        // The shared pointer keeps the prepared pages alive after rep, a local, is destroyed on
        // return.
        return rep.preparedShared();
    }
    // -layout keeps columns in place, and "-" sends the text to stdout. pdftotext ends each page
    // with a form feed, which callers split on. On a 30 s timeout an empty string comes back, so
    // the containment checks fail instead of hanging.
    static QString pdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(30000)) return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(Output, PdfTextIsExtractableWithCyrillic) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    auto r = twoPages();
    const QString pdf = dir_.filePath(QStringLiteral("out.pdf"));
    OutputResult res = exportPdf(*r, pdf);
    ASSERT_TRUE(res.ok) << qPrintable(res.error);
    const QString text = pdfText(pdf);
    // Splitting on form feed (0x0C) gives one entry per page plus a trailing one, so two pages
    // give at least two entries.
    const QStringList pages = text.split(QChar(0x0C));
    ASSERT_GE(pages.size(), 2);
    // "№", "ё" and "Ё" must come back as the same Unicode characters. [Line] becomes 1 here, and
    // [PAGE#] and [TOTALPAGES] become 1 and 2 in the footer.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Хроматограмма №1: пик ёЁ"))) << qPrintable(text);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Страница 1 из 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Хроматограмма №2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Страница 2 из 2")));
}

TEST_F(Output, FailedWriteLeavesNoFileAndReportsError) {
    auto r = twoPages();
    // None of the three folders exist, so the file cannot be created and the result must carry an
    // error text.
    const QString missing = dir_.filePath(QStringLiteral("no/such/folder/out.pdf"));
    OutputResult res = exportPdf(*r, missing);
    EXPECT_FALSE(res.ok);
    EXPECT_FALSE(res.error.isEmpty());
    // An existing file survives a failed export to it.
    const QString existing = dir_.filePath(QStringLiteral("keep.pdf"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // An empty PreparedReport has no pages, so this export fails. The earlier "old" bytes must
    // still be there, so a failed export must not truncate its target first.
    OutputResult empty = exportPdf(PreparedReport(), existing);
    EXPECT_FALSE(empty.ok);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST_F(Output, ImagesOnePerPage) {
    auto r = twoPages();
    // One file per page, with the page number appended to the base name: the second page of
    // page.bmp becomes page_2.bmp.
    OutputResult res = exportImages(*r, dir_.filePath(QStringLiteral("page.bmp")));
    ASSERT_TRUE(res.ok) << qPrintable(res.error);
    ASSERT_EQ(res.files.size(), 2);
    EXPECT_TRUE(res.files[1].endsWith(QStringLiteral("page_2.bmp")));
    QImage first(res.files[0]);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), qRound(r->pages()[0].width));  // 96 dpi: one pixel per unit
    // The picture is drawn where the prepared page puts it.
    EXPECT_EQ(first.pixelColor(37 + 530, 37 + 10), QColor(Qt::blue));
    // A page that cannot be written takes back the pages already written.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("fail_2.png")));
    OutputResult failed = exportImages(*r, dir_.filePath(QStringLiteral("fail.png")));
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("fail.png"))));
}

TEST_F(Output, PreparedReportRoundTripAndValidation) {
    auto r = twoPages();
    const QString file = dir_.filePath(QStringLiteral("pages.tbp"));
    // Round trip: save to file, load into a fresh report, then compare page texts and the rendered
    // pixels of the first page with the originals.
    ASSERT_TRUE(r->saveToFile(file));
    PreparedReport back;
    QString err;
    ASSERT_TRUE(back.loadFromFile(file, &err)) << qPrintable(err);
    ASSERT_EQ(back.pageCount(), 2);
    EXPECT_EQ(back.pageTexts(1), r->pageTexts(1));
    EXPECT_EQ(renderPageImage(back, 0), renderPageImage(*r, 0));
    // Corruptions: bad magic, truncation, an out-of-range font index.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    QByteArray badMagic = good;
    // Two corruptions are tried: the first byte of the file changed, and the file cut to its first
    // half.
    badMagic[0] = 'X';
    QByteArray truncated = good.left(good.size() / 2);
    for (const QByteArray& bytes : {badMagic, truncated}) {
        // QBuffer needs a non-const QByteArray, and the loop variable is const, hence the copy.
        QByteArray copy = bytes;
        QBuffer buf(&copy);
        buf.open(QIODevice::ReadOnly);
        // A failed load is done on a copy of a loaded two-page report. This shows that the
        // existing pages survive the failure instead of being cleared.
        PreparedReport keep = back;
        QString e;
        EXPECT_FALSE(keep.load(buf, &e));
        EXPECT_FALSE(e.isEmpty());
        EXPECT_EQ(keep.pageCount(), 2);  // unchanged on failure
    }
}

TEST_F(Output, PreviewOpensAndClosesOffscreen) {
    auto r = twoPages();
    PreviewOptions po;
    // With printButton off the "print" action is absent. Listing "bmp" in hiddenFilters removes
    // "export_bmp" but leaves "export_pdf".
    po.printButton = false;
    po.hiddenFilters << QStringLiteral("bmp");
    std::unique_ptr<QDialog> dlg(createPreview(r, po, PrintSettings()));
    dlg->show();
    QApplication::processEvents();
    auto* spin = dlg->findChild<QSpinBox*>(QStringLiteral("pageNumber"));
    ASSERT_NE(spin, nullptr);
    // The page spin box's maximum follows the page count, here 2.
    EXPECT_EQ(spin->maximum(), 2);
    spin->setValue(2);
    QApplication::processEvents();
    EXPECT_EQ(dlg->findChild<QAction*>(QStringLiteral("print")), nullptr);  // removed
    EXPECT_NE(dlg->findChild<QAction*>(QStringLiteral("export_pdf")), nullptr);
    EXPECT_EQ(dlg->findChild<QAction*>(QStringLiteral("export_bmp")), nullptr);
    EXPECT_NE(dlg->findChild<QAction*>(QStringLiteral("save")), nullptr);
    // The button set follows the report options.
    ReportOptions ro;
    ro.previewZoom = false;
    ro.previewPrint = false;
    // previewOptionsFor turns report options into preview options. Zoom off drops "zoomIn", print
    // off drops "print", and page navigation ("nextPage") stays.
    std::unique_ptr<QDialog> plain(createPreview(r, previewOptionsFor(ro), PrintSettings()));
    EXPECT_EQ(plain->findChild<QAction*>(QStringLiteral("zoomIn")), nullptr);
    EXPECT_EQ(plain->findChild<QAction*>(QStringLiteral("print")), nullptr);
    EXPECT_NE(plain->findChild<QAction*>(QStringLiteral("nextPage")), nullptr);
    // A zero-delay timer fires only once exec() is running its event loop. There it triggers
    // "close", which must end exec() with Accepted; without it exec() would block forever. Using
    // dlg as the context drops the timer if the dialog goes first.
    QTimer::singleShot(0, dlg.get(),
                       [&] { dlg->findChild<QAction*>(QStringLiteral("close"))->trigger(); });
    EXPECT_EQ(dlg->exec(), QDialog::Accepted);
}

TEST_F(Output, PrintsToCupsQueueWhenOneExists) {
    const QStringList names = printerNames();
    // printerNames is empty when no print queue is set up; the test is skipped rather than failed.
    if (names.isEmpty()) GTEST_SKIP() << "no CUPS queue (see tests/engine/README.md)";
    auto r = twoPages();
    PrintSettings ps;
    ps.printerIndex = 999;  // out of range: the default printer
    ps.paperCode = 9;
    ps.copies = 0;  // clamped to one
    // Adding the process id makes the job's file name unique to this run, so the prefix match
    // below cannot pick up a file from another run.
    ps.documentName = QStringLiteral("engine-test-%1").arg(QCoreApplication::applicationPid());
    PrintResult res = printReport(*r, ps);
    ASSERT_TRUE(res.ok) << qPrintable(res.error);
    // Index 999 is out of range, so the job went to the default printer, and the result reports
    // that printer's name.
    EXPECT_EQ(res.printerName, names.at(defaultPrinterIndex()));

    // On a cups-pdf queue the job lands in ~/PDF: check it has both pages.
    QProcess lp;
    // lpstat -v prints the queue's device URI. Only a cups-pdf device writes a file this test can
    // inspect; any other queue ends the test here.
    lp.start(QStringLiteral("lpstat"), {QStringLiteral("-v"), res.printerName});
    lp.waitForFinished(10000);
    if (!QString::fromUtf8(lp.readAllStandardOutput()).contains(QStringLiteral("cups-pdf:")))
        return;
    const QDir out(QDir::homePath() + QStringLiteral("/PDF"));
    QString landed;
    // Polls up to 300 times at 100 ms, about 30 s, for a file matching the document name.
    for (int i = 0; i < 300 && landed.isEmpty(); ++i) {
        const QStringList hits =
            out.entryList({ps.documentName + QStringLiteral("*.pdf")}, QDir::Files);
        if (!hits.isEmpty())
            landed = out.filePath(hits.first());
        else
            QThread::msleep(100);
    }
    ASSERT_FALSE(landed.isEmpty())
        << "the cups-pdf job did not arrive in " << qPrintable(out.path());
    QThread::msleep(500);  // cups-pdf may still be writing
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {landed});
    info.waitForFinished(10000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The \b keeps "Pages: 20" from matching. Paper code 9 must come out as A4, shown by pdfinfo
    // as "(A4)".
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("(A4)"))) << qPrintable(text);
    // The job's file is removed so repeated runs do not fill ~/PDF.
    QFile::remove(landed);
}

TEST_F(Output, ExportThroughRegistryById) {
    auto r = twoPages();
    QString err;
    const QString pdf = dir_.filePath(QStringLiteral("by-id.pdf"));
    ASSERT_TRUE(exportReport(*r, QStringLiteral("pdf"), pdf, false, &err)) << qPrintable(err);
    EXPECT_TRUE(QFile::exists(pdf));
    // An id with no registered filter fails, and the error names the id asked for.
    EXPECT_FALSE(exportReport(*r, QStringLiteral("doc"), pdf, false, &err));  // no such filter
    EXPECT_TRUE(err.contains(QStringLiteral("doc")));
    // An empty target path fails even for a known filter id.
    EXPECT_FALSE(exportReport(*r, QStringLiteral("jpeg"), QString(), false, &err));
    EXPECT_FALSE(err.isEmpty());
    // A filter the next parts register is found like the built-in ones; removal hides it.
    struct Dummy : ExportFilter {
        QString id() const override { return QStringLiteral("dummy"); }
        QString title() const override { return QStringLiteral("Dummy"); }
        QString fileFilter() const override { return QStringLiteral("Dummy (*.d)"); }
        QString defaultSuffix() const override { return QStringLiteral("d"); }
        bool exportTo(const PreparedReport& rep, const QString&, QString* e) const override {
            *e = QStringLiteral("pages %1").arg(rep.pageCount());
            return false;
        }
    };
    ExportRegistry::instance().add(std::make_unique<Dummy>());
    EXPECT_FALSE(exportReport(*r, QStringLiteral("dummy"), pdf, false, &err));
    EXPECT_EQ(err, QStringLiteral("pages 2"));
    // ExportRegistry::instance() is shared by the whole process. Removing the filter, which
    // returns true when it was there, keeps it out of every later test.
    EXPECT_TRUE(ExportRegistry::instance().remove(QStringLiteral("dummy")));
    EXPECT_EQ(ExportRegistry::instance().find(QStringLiteral("dummy")), nullptr);
}

TEST_F(Output, PaperCodesMapToSizes) {
    struct Case {
        int code;
        double wmm, hmm;
    } cases[] = {{9, 210, 297}, {1, 215.9, 279.4}, {8, 297, 420}, {11, 148, 210}};
    for (const auto& c : cases) {
        double w = 0, h = 0;
        ASSERT_TRUE(paperSizeFromCode(c.code, &w, &h));
        EXPECT_NEAR(unitsToMm(w), c.wmm, 0.01);
        EXPECT_NEAR(unitsToMm(h), c.hmm, 0.01);
    }
    // An unknown code returns false, and null output pointers are accepted in that case.
    EXPECT_FALSE(paperSizeFromCode(12345, nullptr, nullptr));
}

TEST_F(Output, CommandLineExitCodes) {
    const QString cli = QStringLiteral(TIBERLAN_REPORT_CLI);
    const QString ex = QStringLiteral(ENGINE_EXAMPLES);
    // Returns the exit code, or -1 if the process crashed. When err is given, stderr is captured
    // so the message can be checked.
    auto run = [&](const QStringList& args, QString* err = nullptr) {
        QProcess p;
        p.start(cli, args);
        p.waitForFinished(60000);
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QFile bad(dir_.filePath(QStringLiteral("bad.fr3")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<Report version=\"1\">\n<Page>\n<Memo");
    bad.close();
    QFile badJson(dir_.filePath(QStringLiteral("bad.json")));
    ASSERT_TRUE(badJson.open(QIODevice::WriteOnly));
    // Rows holds plain numbers where rows are expected, and the error must point at row 1.
    badJson.write("{\"datasets\": {\"Rows\": [1, 2]}}");
    badJson.close();
    const QString pdf = dir_.filePath(QStringLiteral("t.pdf"));
    const QString tbp = dir_.filePath(QStringLiteral("t.tbp"));
    QString err;
    // The first run prepares the report and saves it as a .tbp file. The next two runs load that
    // file and export from it without preparing again.
    EXPECT_EQ(run({ex + QStringLiteral("/table.fr3"), QStringLiteral("--data"),
                   ex + QStringLiteral("/table.json"), QStringLiteral("--prepared"), tbp}),
              0);
    EXPECT_EQ(run({QStringLiteral("--load-prepared"), tbp, QStringLiteral("--pdf"), pdf}), 0);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(run({QStringLiteral("--load-prepared"), tbp, QStringLiteral("--png"),
                   dir_.filePath(QStringLiteral("png"))}),
              0);
    // PNG output goes into a directory, with pages numbered to three digits from 001.
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("png/page-001.png"))));
    EXPECT_EQ(run({bad.fileName(), QStringLiteral("--pdf"), pdf}, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("line 3"))) << qPrintable(err);
    EXPECT_EQ(run({ex + QStringLiteral("/table.fr3"), QStringLiteral("--data"), badJson.fileName(),
                   QStringLiteral("--pdf"), pdf},
                  &err),
              1);
    EXPECT_TRUE(err.contains(QStringLiteral("row 1"))) << qPrintable(err);
    // A report definition passed where a prepared report is expected is rejected with its own
    // message, not a parse error.
    EXPECT_EQ(run({QStringLiteral("--load-prepared"), bad.fileName(), QStringLiteral("--pdf"), pdf},
                  &err),
              1);
    EXPECT_TRUE(err.contains(QStringLiteral("not a prepared report"))) << qPrintable(err);
    // The sections example: switches, details, a subreport and a cross table fed from JSON.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString spdf = dir_.filePath(QStringLiteral("sections.pdf"));
        EXPECT_EQ(run({ex + QStringLiteral("/sections.fr3"), QStringLiteral("--data"),
                       ex + QStringLiteral("/sections.json"), QStringLiteral("--pdf"), spdf}),
                  0);
        const QString text = pdfText(spdf);
        // \s+ allows for whatever spacing pdftotext -layout puts between columns. The figures must
        // appear exactly as printed.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Этан\\s+2.500\\s+2,300.3"))))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("5,801.3")));
        // The bracketed text comes from data and is printed as it stands, exactly twice, instead
        // of being evaluated as an expression.
        EXPECT_EQ(text.count(QStringLiteral("[это данные, не выражение]")), 2);
    }
    // Usage errors exit with 2, apart from the 1 used for bad input files. Three cases are
    // checked: a report with no output chosen, --pdf together with --preview, and an unknown
    // switch.
    EXPECT_EQ(run({ex + QStringLiteral("/table.fr3")}), 2);
    EXPECT_EQ(run({ex + QStringLiteral("/table.fr3"), QStringLiteral("--pdf"), pdf,
                   QStringLiteral("--preview")}),
              2);
    EXPECT_EQ(run({QStringLiteral("--bogus")}), 2);
}

TEST_F(Output, ProgressWindowCancelsThePrepare) {
    Report rep;
    ASSERT_TRUE(enginetest::load(rep, R"(<Report version="1"><Page name="Main">
      <Band kind="Data" name="B" dataset="Many" height="20" startNewPage="true"><Memo name="M" width="100" height="20"><Text>x</Text></Memo></Band>
    </Page></Report>)"));
    // With startNewPage, 100 rows would make 100 pages if nothing cancelled the prepare.
    rep.registerDataset(QStringLiteral("Many"), 100);
    ProgressWindow progress;
    auto step = progress.handler();
    int seen = 0;
    // Cancelling the dialog at page 5 makes step(5) report cancellation, and prepare stops there.
    // seen staying at 5 shows no later page was announced, and a cancelled prepare keeps no pages
    // at all.
    rep.onProgress = [&](int pages) {
        seen = pages;
        if (pages == 5) progress.dialog()->cancel();
        return step(pages);
    };
    PrepareResult res = rep.prepare();
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.cancelled);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(rep.prepared().pageCount(), 0);
}
