// Every export filter, read back by an independent program: LibreOffice (RTF, ODT, ODS, HTML),
// python3-xlrd (BIFF8 and the soffice .xls), an XML parser, poppler (PDF), ImageMagick (images).
#include "engine/Export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "engine/Render.h"

using namespace tiberlan::engine;

namespace {

// Outcome of a child process: `code` stays -1 when the program could not start, timed out or
// crashed. `out` holds standard output only.
struct Ran {
    int code = -1;
    QString out;
};

// Starts `program` and waits up to 20 s for it to start and `timeoutMs` to finish, three minutes
// by default. On either failure it kills the process, waits up to 5 s and returns the default
// `Ran`, whose code is -1 and output empty.
Ran run(const QString& program, const QStringList& args, int timeoutMs = 180000) {
    QProcess p;
    // Keeps standard error out of `out`, so the callers' parsers see only the program's real
    // output.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    Ran r;
    if (!p.waitForStarted(20000) || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // A crash yields -1 rather than an exit code, so `EXPECT_EQ(code, 0)` fails for it.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

// Each test gets its own temporary directory in `dir_`, removed with the fixture, and a running
// application object.
class Export : public ::testing::Test {
  protected:
    void SetUp() override {
        enginetest::ensureApp();
        ASSERT_TRUE(dir_.isValid());
    }
    // Two pages: a bold Cyrillic title, then one row per page with a name and a number.
    static std::shared_ptr<PreparedReport> twoPages() {
        // The report is prepared once and shared by every test that calls `twoPages()`.
        static std::shared_ptr<PreparedReport> cached;
        if (cached) return cached;
        auto rep = std::make_shared<Report>();
        EXPECT_TRUE(enginetest::load(*rep, R"(<Report version="1"><Page name="Main">
          <Band kind="ReportTitle" name="T" height="30">
            <Memo name="TM" width="600" height="26" size="14" bold="true"><Text>Отчёт о пробе</Text></Memo></Band>
          <Band kind="Data" name="Rows" dataset="Rows" height="22" startNewPage="true">
            <Memo name="N" width="300" height="20"><Text>[Name]</Text></Memo>
            <Memo name="V" left="400" width="150" height="20" hAlign="right"><Text>[Value]</Text></Memo>
          </Band></Page></Report>)"));
        const QStringList names = {QStringLiteral("Метан"), QStringLiteral("Этан")};
        const double values[] = {12.5, 3};
        UserDataset& ds = rep->registerDataset(QStringLiteral("Rows"), 2);
        // The same handler serves the first and the following records. `recNo()` 0 gives "Метан"
        // and 12.5, 1 gives "Этан" and 3.
        ds.onFirst = ds.onNext = [&names, &values, r = rep.get()](UserDataset& d) {
            r->setText(QStringLiteral("Name"), names[d.recNo()]);
            r->setNumber(QStringLiteral("Value"), values[d.recNo()]);
        };
        // A point separator makes the value print as "12.5", the form `kSheets` and `expectPages`
        // look for.
        rep->setDecimalSeparator(QLatin1Char('.'));
        EXPECT_TRUE(rep->prepare().ok);
        // `startNewPage` on the data band puts each of the two rows on its own page.
        EXPECT_EQ(rep->preparedShared()->pageCount(), 2);
        cached = rep->preparedShared();
        return cached;
    }
    // Exports the shared two-page report with filter `id` into `dir_`. The path is returned even
    // on failure, so the caller's own check reports what went wrong.
    QString exported(const QString& id, const QString& name) {
        const QString file = dir_.filePath(name);
        QString error;
        EXPECT_TRUE(exportReport(*twoPages(), id, file, false, &error)) << qPrintable(error);
        EXPECT_TRUE(QFile::exists(file)) << qPrintable(file);
        return file;
    }
    // LibreOffice headless with a private profile, so parallel tests never share a lock.
    QString soffice(const QString& file, const QString& to) {
        const QString out = dir_.filePath(QStringLiteral("conv"));
        QDir().mkpath(out);
        const Ran r = run(QStringLiteral("soffice"),
                          {QStringLiteral("-env:UserInstallation=file://") +
                               dir_.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), to,
                           QStringLiteral("--outdir"), out, file});
        EXPECT_EQ(r.code, 0);
        const QString ext = to.section(QLatin1Char(':'), 0, 0);
        QFile f(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('.') +
                ext);
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return f.fileName();
    }
    // Text of one PDF page written to standard output. `-layout` keeps the cells of a table row on
    // one line, which the row patterns below rely on.
    static QString pdfPage(const QString& pdf, int page) {
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .out;
    }
    static QString readText(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Runs `script` with `file` as `sys.argv[1]` and returns its trimmed output, failing the test
    // on a nonzero exit.
    static QString python(const QString& script, const QString& file) {
        const Ran r = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
        EXPECT_EQ(r.code, 0) << qPrintable(r.out);
        return r.out.trimmed();
    }
    // Page 1 holds the title and the first row, page 2 the second row: texts in reading order.
    static void expectPages(const QString& p1, const QString& p2) {
        const auto title = p1.indexOf(QStringLiteral("Отчёт о пробе"));
        const auto row1 = p1.indexOf(QStringLiteral("Метан"));
        EXPECT_GE(title, 0) << qPrintable(p1);
        EXPECT_GT(row1, title) << qPrintable(p1);
        // Searching from the row's position ties "12.5" to the first row.
        EXPECT_GT(p1.indexOf(QStringLiteral("12.5"), row1), row1) << qPrintable(p1);
        EXPECT_FALSE(p1.contains(QStringLiteral("Этан"))) << qPrintable(p1);
        EXPECT_TRUE(p2.contains(QStringLiteral("Этан"))) << qPrintable(p2);
        // Only a '3' somewhere on page 2 is required for the second row's value.
        EXPECT_TRUE(p2.contains(QLatin1Char('3'))) << qPrintable(p2);
        EXPECT_FALSE(p2.contains(QStringLiteral("Метан"))) << qPrintable(p2);
    }
    QTemporaryDir dir_;
};

// Sheets as "name|cell;cell..." lines; numeric cells as n:value, text cells as s:value.
const char* const kXlrd = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
for s in b.sheets():
    cells = []
    for r in range(s.nrows):
        for c in s.row(r):
            if c.ctype == xlrd.XL_CELL_NUMBER: cells.append('n:%g' % c.value)
            elif c.ctype == xlrd.XL_CELL_TEXT: cells.append('s:' + c.value)
    print(s.name + '|' + ';'.join(cells))
)";

// Prints the workbook's author, then the sheets in the same "name|cells" form as `kXlrd`.
// `ss:Type` "Number" marks numeric cells.
const char* const kSpreadsheetXml = R"(
import sys, xml.etree.ElementTree as E
ns = {'ss': 'urn:schemas-microsoft-com:office:spreadsheet', 'o': 'urn:schemas-microsoft-com:office:office'}
t = E.parse(sys.argv[1]).getroot()
print('author=' + t.find('o:DocumentProperties/o:Author', ns).text)
for w in t.findall('ss:Worksheet', ns):
    cells = [('n:' if d.get('{%s}Type' % ns['ss']) == 'Number' else 's:') + d.text for d in w.iter('{%s}Data' % ns['ss'])]
    print(w.get('{%s}Name' % ns['ss']) + '|' + ';'.join(cells))
)";

// Requires "mimetype" to be the first archive entry, stored without compression, and prints it. It
// then lists the sorted `fo:language` values of styles.xml and each table's non-empty cells,
// numbers taken from `office:value`.
const char* const kOdf = R"(
import sys, zipfile
from lxml import etree
z = zipfile.ZipFile(sys.argv[1])
assert z.namelist()[0] == 'mimetype' and z.getinfo('mimetype').compress_type == 0
print('mime=' + z.read('mimetype').decode())
st = etree.fromstring(z.read('styles.xml'))
fo = 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'
print('lang=' + ','.join(sorted(set(e.get('{%s}language' % fo) for e in st.iter() if e.get('{%s}language' % fo)))))
c = etree.fromstring(z.read('content.xml'))
T = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
O = 'urn:oasis:names:tc:opendocument:xmlns:office:1.0'
for t in c.iter('{%s}table' % T):
    cells = []
    for cell in t.iter('{%s}table-cell' % T):
        text = ''.join(cell.itertext())
        if not text: continue
        kind = cell.get('{%s}value-type' % O)
        cells.append(('n:' + cell.get('{%s}value' % O)) if kind == 'float' else 's:' + text)
    print(t.get('{%s}name' % T) + '|' + ';'.join(cells))
)";

// One sheet per prepared page, named "Page 1" and "Page 2". The `%g` format prints the value 3 as
// "n:3".
const QString kSheets = QStringLiteral("Page 1|s:Отчёт о пробе;s:Метан;n:12.5\nPage 2|s:Этан;n:3");

TEST_F(Export, BiffIsReadByXlrd) {
    EXPECT_EQ(python(QString::fromLatin1(kXlrd),
                     exported(QStringLiteral("biff"), QStringLiteral("r.xls"))),
              kSheets);
}

// Without soffice the "xls" filter is expected to be missing from the registry, and the test is
// skipped.
TEST_F(Export, XlsThroughSpreadsheetApplicationIsReadByXlrd) {
    if (!spreadsheetApplicationAvailable()) {
        EXPECT_EQ(ExportRegistry::instance().find(QStringLiteral("xls")), nullptr);
        GTEST_SKIP() << "no soffice on PATH";
    }
    EXPECT_EQ(python(QString::fromLatin1(kXlrd),
                     exported(QStringLiteral("xls"), QStringLiteral("r.xls"))),
              kSheets);
}

// Same sheets as the other readers, after the expected author line.
TEST_F(Export, SpreadsheetXmlIsParsedWithCreator) {
    EXPECT_EQ(python(QString::fromLatin1(kSpreadsheetXml),
                     exported(QStringLiteral("xml"), QStringLiteral("r.xml"))),
              QStringLiteral("author=TiberlanWin\n") + kSheets);
}

TEST_F(Export, OdsIsReadByLibreOfficeAndParser) {
    const QString file = exported(QStringLiteral("ods"), QStringLiteral("r.ods"));
    EXPECT_EQ(
        python(QString::fromLatin1(kOdf), file),
        QStringLiteral("mime=application/vnd.oasis.opendocument.spreadsheet\nlang=en\n") + kSheets);
    // LibreOffice's CSV holds the first sheet; 76 = UTF-8.
    const QString csv =
        readText(soffice(file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1")));
    // The sheet has two columns, so the title row ends with an empty second field after its comma.
    EXPECT_EQ(csv, QStringLiteral("\"Отчёт о пробе\",\n\"Метан\",12.5\n"));
}

// Text documents: LibreOffice lays them out into a PDF whose pages poppler reads.
TEST_F(Export, TextDocumentsKeepTextsNumbersAndPages) {
    for (const char* id : {"rtf", "odt"}) {
        SCOPED_TRACE(id);
        const QString file =
            exported(QLatin1String(id), QStringLiteral("doc.") + QLatin1String(id));
        // The ODT's styles are also expected to declare the language "en".
        if (QLatin1String(id) == QLatin1String("odt")) {
            EXPECT_TRUE(
                python(QString::fromLatin1(kOdf), file).contains(QStringLiteral("lang=en")));
        }
        const QString pdf = soffice(file, QStringLiteral("pdf"));
        ASSERT_FALSE(pdf.isEmpty());
        // LibreOffice's layout must keep the two pages of the report.
        EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf})
                        .out.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
        expectPages(pdfPage(pdf, 1), pdfPage(pdf, 2));
        // "doc.rtf" and "doc.odt" both convert to "conv/doc.pdf". Removing it keeps the second
        // pass from reading the first pass's file if its conversion fails.
        QFile::remove(pdf);
    }
}

TEST_F(Export, HtmlIsReadByLibreOfficeAndParser) {
    const QString file = exported(QStringLiteral("html"), QStringLiteral("r.html"));
    // Each prepared page is expected as a div of class "page". Its non-blank texts are joined with
    // '|', one line per page.
    const QString pages = python(QStringLiteral(R"(
import sys
from lxml import html
d = html.parse(sys.argv[1])
for p in d.xpath('//div[@class="page"]'): print('|'.join(t.strip() for t in p.itertext() if t.strip()))
)"),
                                 file);
    EXPECT_EQ(pages, QStringLiteral("Отчёт о пробе|Метан|12.5\nЭтан|3"));
    const QString txt = readText(soffice(file, QStringLiteral("txt:Text (encoded):UTF8")));
    EXPECT_TRUE(txt.contains(QStringLiteral("Отчёт о пробе"))) << qPrintable(txt);
    // The plain-text conversion must keep the rows in report order.
    EXPECT_LT(txt.indexOf(QStringLiteral("Метан")), txt.indexOf(QStringLiteral("Этан")));
}

// ---- Document exports look like the PDF ----

// Page 2's shapes: a red rectangle, a green ellipse and a vertical blue line.
const QRectF kShapeBox(60, 200, 200, 100), kShapeOval(320, 200, 160, 100), kShapeLine(560, 190, 0, 140);
// Colours as 0xAARRGGBB with full opacity. The green is 0xA0 rather than 0xFF.
constexpr uint32_t kShapeRed = 0xFFFF0000u, kShapeGreen = 0xFF00A000u, kShapeBlue = 0xFF0000FFu;

// A framed table with a filled header over two pages, a picture and a rule on the first, shapes
// on the second, built in code.
std::shared_ptr<PreparedReport> framedTable(QStringList* rows) {
    // Built item by item, without a definition or `prepare()`. `addFont` and `addImage` return the
    // indexes the items refer to.
    auto r = std::make_shared<PreparedReport>();
    const int body = r->addFont(FontSpec{QStringLiteral("Liberation Sans"), 8});
    FontSpec boldSpec{QStringLiteral("Liberation Sans"), 12};
    boldSpec.bold = true;
    const int bold = r->addFont(boldSpec);
    auto img = std::make_shared<QImage>(320, 160, QImage::Format_RGB32);
    img->fill(Qt::white);
    // Draws a dark-blue curve at y = 150 − (x²/800 mod 140). For example x = 100 gives 138 and x =
    // 320 gives 22, so it stays between 11 and 150 inside the 160-pixel height.
    for (int x = 0; x < 320; ++x) img->setPixel(x, 150 - (x * x / 800) % 140, qRgb(0, 0, 200));
    const int picture = r->addImage(img);
    // Column widths summing to 380 units, so the table spans x = 40 to 420.
    const double widths[] = {30, 60, 110, 70, 70, 40};
    const QStringList header = {"№", "Время, мин", "Компонент", "Площадь, %", "Высота, мВ", "Тип"};
    // Framed items are centred with every frame line drawn. Unframed ones are left-aligned with no
    // frame.
    auto text = [&](PreparedPage& pg, QRectF rc, const QString& t, int font, bool framed,
                    uint32_t fill = kNoColor) {
        TextItem it;
        it.rect = rc;
        it.text = t;
        it.font = font;
        it.fill = fill;
        it.hAlign = framed ? HAlign::Center : HAlign::Left;
        if (framed) it.frame.lines = Frame::All;
        pg.items.emplace_back(it);
    };
    // Lays a row out from x = 40 by the column widths: 30 units high for the filled header, 16 for
    // data rows. Only data rows are appended to `rows`, joined with '|'.
    auto tableRow = [&](PreparedPage& pg, double y, const QStringList& cells, bool head) {
        double x = 40;
        for (int c = 0; c < cells.size(); ++c) {
            text(pg, QRectF(x, y, widths[c], head ? 30 : 16), cells[c], body, true,
                 head ? 0xFFDDE6F0u : kNoColor);
            x += widths[c];
        }
        if (!head) rows->append(cells.join(QLatin1Char('|')));
    };
    // Six names for the six data rows. `n` runs on across both pages, three rows per page.
    const char* names[] = {"Метан", "Этан", "Пропан", "изо-Бутан", "н-Бутан", "нео-Пентан"};
    int n = 0;
    for (int p = 0; p < 2; ++p) {
        PreparedPage pg;
        text(pg, QRectF(40, 30, 500, 24), p ? QStringLiteral("Группы") : QStringLiteral("Пики"),
             bold, false);
        LineItem rule;
        rule.from = QPointF(40, 56);
        rule.to = QPointF(754, 56);
        pg.items.emplace_back(rule);
        tableRow(pg, 70, header, true);
        double y = 100;
        // Rows at y = 100, 116 and 132. The first row (n = 0) becomes
        // "1|1.500|Метан|10.25|7.984|Б-Б".
        for (int i = 0; i < 3; ++i, ++n, y += 16)
            tableRow(pg, y,
                     {QString::number(n + 1), QString::number(1.5 + n * 1.25, 'f', 3),
                      QString::fromUtf8(names[n]), QString::number(10.25 + n, 'f', 2),
                      QString::number(7.984 * (n + 1), 'f', 3), QStringLiteral("Б-Б")},
                     false);
        // Page 1 gets the 480 × 240 picture below the table and an operator line under it. Page 2
        // gets the shapes instead.
        if (p == 0) {
            ImageItem im;
            im.rect = QRectF(40, 180, 480, 240);
            im.image = picture;
            pg.items.emplace_back(im);
            text(pg, QRectF(40, 430, 300, 16), QStringLiteral("Оператор: Иванов"), body, false);
        } else {
            for (const auto& [rect, form, color] :
                 {std::tuple{kShapeBox, Shape::Form::Rectangle, kShapeRed},
                  std::tuple{kShapeOval, Shape::Form::Ellipse, kShapeGreen}}) {
                RectItem s;
                s.rect = rect;
                s.form = form;
                s.color = color;
                // A 3-unit stroke is wide enough for `strokeNear`'s sampling to hit after
                // rendering.
                s.width = 3;
                pg.items.emplace_back(s);
            }
            LineItem v;
            v.from = kShapeLine.topLeft();
            v.to = kShapeLine.bottomLeft();
            v.color = kShapeBlue;
            v.width = 3;
            pg.items.emplace_back(v);
        }
        r->pages().push_back(pg);
    }
    return r;
}

// Page count from pdfinfo's "Pages:" line, or -1 if the line is absent.
int pdfPages(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(run(QStringLiteral("pdfinfo"), {pdf}).out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Pages holding pictures, from pdfimages' list.
QList<int> picturePages(const QString& pdf) {
    // `pdfimages -list` prints two header lines, skipped by `mid(2)`. Every following line
    // describes one image, with its page number in the first column.
    QList<int> pages;
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).out.split(QLatin1Char('\n'));
    for (const QString& l : lines.mid(2))
        if (!l.trimmed().isEmpty()) pages << l.simplified().section(QLatin1Char(' '), 0, 0).toInt();
    return pages;
}

// Whether a stroke of `color` passes within 3 pixels of `at` on a page rendered at 96 dpi.
bool strokeNear(const QImage& page, QPointF at, uint32_t color) {
    // Scans the 7 × 7 pixels around `at`, skipping any off the image. It accepts a pixel whose
    // three channels each lie within 70 of the wanted colour.
    const QColor want = QColor::fromRgb(color);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (!page.rect().contains(p)) continue;
            const QColor c = page.pixelColor(p);
            if (std::abs(c.red() - want.red()) < 70 && std::abs(c.green() - want.green()) < 70 &&
                std::abs(c.blue() - want.blue()) < 70)
                return true;
        }
    return false;
}

// Page 2 rendered at 96 dpi (one pixel per unit): the shapes stand where they print.
void expectShapes(const QString& pdf, const QString& scratch) {
    // Renders only page 2 at 96 dpi. `-singlefile` makes pdftoppm write exactly `scratch` +
    // ".png".
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                                     QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                     QStringLiteral("2"), QStringLiteral("-singlefile"), pdf, scratch});
    const QImage page(scratch + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const QRectF box = kShapeBox, oval = kShapeOval;
    // The box's top edge at (160, 200) and left edge at (60, 250) must be red.
    EXPECT_TRUE(strokeNear(page, {box.center().x(), box.top()}, kShapeRed));
    EXPECT_TRUE(strokeNear(page, {box.left(), box.center().y()}, kShapeRed));
    EXPECT_FALSE(strokeNear(page, box.center(), kShapeRed));  // an outline, not filled
    // The ellipse's leftmost point (320, 250) and lowest point (400, 300) lie on its outline. Its
    // bounding corner (320, 200) lies outside the curve.
    EXPECT_TRUE(strokeNear(page, {oval.left(), oval.center().y()}, kShapeGreen));
    EXPECT_TRUE(strokeNear(page, {oval.center().x(), oval.bottom()}, kShapeGreen));
    EXPECT_FALSE(strokeNear(page, oval.topLeft(), kShapeGreen));  // round, not a box
    // The line runs from (560, 190) to (560, 330). Its middle (560, 260) and a point 10 units
    // below its top are sampled.
    EXPECT_TRUE(strokeNear(page, kShapeLine.center(), kShapeBlue));
    EXPECT_TRUE(strokeNear(page, kShapeLine.topLeft() + QPointF(0, 10), kShapeBlue));
}

// RTF and ODT through LibreOffice and HTML through headless Chromium, each into a PDF compared
// with our own PDF: same pages, every table row whole on one line with its cells in order, the
// picture on its page, the shapes in place. A rendered first page of each is kept in the test
// output.
TEST_F(Export, DocumentsRenderLikeThePdf) {
    // `rows` receives the six data rows that each converted PDF must show on one line.
    QStringList rows;
    const auto report = framedTable(&rows);
    const QString ownPdf = dir_.filePath(QStringLiteral("own.pdf"));
    QString error;
    ASSERT_TRUE(exportReport(*report, QStringLiteral("pdf"), ownPdf, false, &error))
        << qPrintable(error);
    // Our own PDF is the reference: it must have two pages and the shapes in place before the
    // other formats are compared with it.
    ASSERT_EQ(pdfPages(ownPdf), 2);
    expectShapes(ownPdf, dir_.filePath(QStringLiteral("own-shapes")));
    // `ENGINE_EXPORT_OUTPUT` is a build-time directory where the renderings are kept after the
    // test.
    const QString keep = QStringLiteral(ENGINE_EXPORT_OUTPUT);
    QDir().mkpath(keep);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    for (const char* id : {"rtf", "odt", "html"}) {
        SCOPED_TRACE(id);
        const QString file = dir_.filePath(QStringLiteral("look.") + QLatin1String(id));
        ASSERT_TRUE(exportReport(*report, QLatin1String(id), file, false, &error))
            << qPrintable(error);
        QString pdf;
        if (QLatin1String(id) == QLatin1String("html")) {
            // A missing chromium fails the test rather than skipping it. `continue` moves past
            // "html", the last id.
            if (chromium.isEmpty()) {
                ADD_FAILURE() << "chromium is not installed (scripts/setup.sh)";
                continue;
            }
            pdf = dir_.filePath(QStringLiteral("look-html.pdf"));
            // A profile directory inside `dir_` keeps runs apart. Without a header and footer, the
            // PDF's text comes only from the report.
            const Ran r = run(chromium,
                              {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"),
                               QStringLiteral("--disable-background-networking"),
                               QStringLiteral("--disable-component-update"),
                               QStringLiteral("--disable-sync"), QStringLiteral("--no-first-run"),
                               QStringLiteral("--no-pdf-header-footer"),
                               QStringLiteral("--user-data-dir=") + dir_.filePath("chromium"),
                               QStringLiteral("--print-to-pdf=") + pdf,
                               QStringLiteral("file://") + file});
            EXPECT_EQ(r.code, 0);
        } else {
            pdf = soffice(file, QStringLiteral("pdf"));
        }
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(pdfPages(pdf), 2);
        // Exactly one picture, on page 1, just as in the reference.
        EXPECT_EQ(picturePages(pdf), QList<int>{1});
        int rowIndex = 0;
        for (int page = 1; page <= 2; ++page) {
            const QString text = pdfPage(pdf, page);
            for (int i = 0; i < 3; ++i, ++rowIndex) {
                QStringList cells = rows[rowIndex].split(QLatin1Char('|'));
                for (QString& c : cells) c = QRegularExpression::escape(c);
                // Cells are escaped and joined by runs of blanks, so they must appear in order on
                // a single line, after any leading text. The first row becomes "1[ \t]+1\.500[
                // \t]+Метан…".
                const QRegularExpression line(QStringLiteral("(^|\\n)[^\\n]*") +
                                              cells.join(QStringLiteral("[ \\t]+")));
                EXPECT_TRUE(line.match(text).hasMatch())
                    << "row " << qPrintable(rows[rowIndex]) << " on page " << page << ":\n"
                    << qPrintable(text);
            }
        }
        EXPECT_TRUE(pdfPage(pdf, 1).contains(QStringLiteral("Оператор: Иванов")));
        // The page-2 rendering is written into the kept output directory, so it outlives the test.
        expectShapes(pdf, keep + QStringLiteral("/look-") + QLatin1String(id) + QStringLiteral("-2"));
        // Page 1 at 60 dpi, kept as a preview image of each format.
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
             QStringLiteral("-singlefile"), pdf, keep + QStringLiteral("/look-") + QLatin1String(id)});
    }
}

// Spreadsheets keep the look: framed cells with borders, the header's fill, the title merged
// over the columns it covers (ODS, BIFF8), the picture embedded (ODS, and the XLS LibreOffice
// makes of it).
TEST_F(Export, SpreadsheetsKeepFramesFillsAndPictures) {
    QStringList rows;
    const auto report = framedTable(&rows);
    const QString ods = dir_.filePath(QStringLiteral("look.ods"));
    QString error;
    ASSERT_TRUE(exportReport(*report, QStringLiteral("ods"), ods, false, &error))
        << qPrintable(error);
    // For the cells "Пики", "Компонент", "Метан" and "1.500" it prints the text, a look ('B' for a
    // left border, then any background colour, or '-') and the column span. It also prints, for
    // each embedded image, whether its data is over 100 bytes.
    const QString found = python(QStringLiteral(R"(
import sys, zipfile
from lxml import etree
z = zipfile.ZipFile(sys.argv[1])
ns = {'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
      'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
      'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0',
      'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
      'xlink': 'http://www.w3.org/1999/xlink', 'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0'}
c = etree.fromstring(z.read('content.xml'))
props = {s.get('{%s}name' % ns['style']): s.find('style:table-cell-properties', ns) for s in c.iterfind('.//style:style', ns)}
def look(cell):
    p = props.get(cell.get('{%s}style-name' % ns['table']))
    if p is None: return '-'
    return (('B' if p.get('{%s}border-left' % ns['fo']) else '') + (p.get('{%s}background-color' % ns['fo']) or '')) or '-'
sheet = c.find('.//table:table', ns)
for cell in sheet.iterfind('.//table:table-cell', ns):
    text = ''.join(cell.itertext())
    if text in ('Пики', 'Компонент', 'Метан', '1.500'):
        print(text, look(cell), cell.get('{%s}number-columns-spanned' % ns['table']) or '1')
for f in sheet.iterfind('.//draw:image', ns):
    print('picture', len(z.read(f.get('{%s}href' % ns['xlink']))) > 100)
)"),
                                 ods);
    // The title spans the table's six columns with no frame. The header cell is bordered and
    // filled with the header colour, and data cells are bordered without a fill.
    EXPECT_EQ(found.toStdString(), "Пики - 6\nКомпонент B#dde6f0 1\n1.500 B 1\nМетан B 1\n"
                                   "picture True");
    const QString biff = dir_.filePath(QStringLiteral("look-biff.xls"));
    ASSERT_TRUE(exportReport(*report, QStringLiteral("biff"), biff, false, &error))
        << qPrintable(error);
    const QString biffFound = python(QStringLiteral(R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
for r in range(s.nrows):
    for c in range(s.ncols):
        if s.cell_value(r, c) in ('Пики', 'Компонент', 'Метан'):
            x = b.xf_list[s.cell_xf_index(r, c)]
            fill = b.colour_map.get(x.background.pattern_colour_index) if x.background.fill_pattern else None
            print(s.cell_value(r, c), x.border.left_line_style, fill)
print(s.merged_cells[0])
)"),
                                      biff);
    // A nonzero line style marks a border. (221, 230, 240) is the header fill 0xDDE6F0 in decimal.
    // xlrd gives merged ranges as half-open (first row, row after, first column, column after), so
    // the title covers row 0, columns 0 to 5.
    EXPECT_EQ(biffFound.toStdString(),
              "Пики 0 None\nКомпонент 1 (221, 230, 240)\nМетан 1 None\n(0, 1, 0, 6)");
    // The BIFF8 picture, as LibreOffice reads it: in the row of its own below the table, at its
    // column, with the picture's pixels.
    const QString biffOds = soffice(biff, QStringLiteral("ods"));
    ASSERT_FALSE(biffOds.isEmpty());
    // Walks the rows and cells, adding up repeat counts, to print the row and column of each image
    // frame. It also prints whether the frame is about 5 in wide, and the PNG's pixel size from
    // its header.
    const QString biffPicture = python(QStringLiteral(R"(
import sys, zipfile, struct
from lxml import etree
z = zipfile.ZipFile(sys.argv[1])
ns = {'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
      'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
      'xlink': 'http://www.w3.org/1999/xlink'}
c = etree.fromstring(z.read('content.xml'))
T = '{%s}' % ns['table']
sheet = c.find('.//table:table', ns)
row = 0
for r in sheet.iterfind('.//table:table-row', ns):
    col = 0
    for cell in r:
        for f in cell.iterfind('draw:frame', ns):
            png = z.read(f.find('draw:image', ns).get('{%s}href' % ns['xlink']))
            width = float(f.get('{urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0}width')[:-2])
            print(row, col, abs(width - 5) < 0.4, png[:4] == b'\x89PNG' and struct.unpack('>II', png[16:24]))
        col += int(cell.get(T + 'number-columns-repeated', '1'))
    row += int(r.get(T + 'number-rows-repeated', '1'))
)"),
                                       biffOds);
    // Row and column from 0: below the title, the header and three rows, at the table's left
    // column; 480 units = 5 in wide (the reader measures columns by its own digit width).
    EXPECT_EQ(biffPicture.toStdString(), "5 0 True (320, 160)");
    // The rest needs the "xls" filter, which exists only when soffice is available.
    if (!spreadsheetApplicationAvailable()) GTEST_SKIP() << "no soffice on PATH";
    const QString xls = dir_.filePath(QStringLiteral("look.xls"));
    ASSERT_TRUE(exportReport(*report, QStringLiteral("xls"), xls, false, &error))
        << qPrintable(error);
    const QString pdf = soffice(xls, QStringLiteral("pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    // For the soffice-made XLS, only the presence of some picture in its PDF is required.
    EXPECT_FALSE(picturePages(pdf).isEmpty());
}

// Every number cell is a typed number shown as the page shows it: "0.00" stays 0 in the format
// "0.00", read back from each spreadsheet by its own reader.
TEST_F(Export, SpreadsheetNumbersKeepTheirDisplayFormat) {
    PreparedReport report;
    report.addFont(FontSpec{QStringLiteral("Liberation Sans"), 9});
    PreparedPage pg;
    // Each text becomes its own cell, one per row, 20 units apart.
    const QStringList shown = {"0.00", "12.5", "-3", "007", "1.500e-3", "12,750", "1 000"};
    for (int i = 0; i < shown.size(); ++i) {
        TextItem t;
        t.rect = QRectF(40, 40 + 20 * i, 120, 16);
        t.text = shown[i];
        pg.items.emplace_back(t);
    }
    report.pages().push_back(pg);
    // Value and number format of each cell, top to bottom; text cells as text.
    const std::string expected =
        "0|0.00\n12.5|0.0\n-3|0\n7|000\n0.0015|0.000E+0\n12.75|0.000\ntext:1 000";
    // Rebuilds each number style as a format string: zeros for the minimum integer digits, then
    // decimals, then an exponent for scientific styles. It prints every float cell as value|format
    // and other non-empty cells as text.
    const QString ods = QStringLiteral(R"(
import sys, zipfile
from lxml import etree
z = zipfile.ZipFile(sys.argv[1])
N = 'urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0'
S = 'urn:oasis:names:tc:opendocument:xmlns:style:1.0'
T = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
O = 'urn:oasis:names:tc:opendocument:xmlns:office:1.0'
c = etree.fromstring(z.read('content.xml'))
formats = {}
for ns in c.iter('{%s}number-style' % N):
    n = ns[0]
    f = '0' * int(n.get('{%s}min-integer-digits' % N))
    d = int(n.get('{%s}decimal-places' % N))
    if d: f += '.' + '0' * d
    if n.tag == '{%s}scientific-number' % N: f += 'E+' + '0' * int(n.get('{%s}min-exponent-digits' % N))
    formats[ns.get('{%s}name' % S)] = f
cells = {s.get('{%s}name' % S): formats.get(s.get('{%s}data-style-name' % S)) for s in c.iter('{%s}style' % S)}
for cell in c.iter('{%s}table-cell' % T):
    if cell.get('{%s}value-type' % O) == 'float':
        print('%g|%s' % (float(cell.get('{%s}value' % O)), cells[cell.get('{%s}style-name' % T)]))
    elif ''.join(cell.itertext()):
        print('text:' + ''.join(cell.itertext()))
)");
    // Prints each Number cell with the `NumberFormat` of its style. Any other cell is printed as
    // text.
    const QString xml = QStringLiteral(R"(
import sys, xml.etree.ElementTree as E
ss = 'urn:schemas-microsoft-com:office:spreadsheet'
t = E.parse(sys.argv[1]).getroot()
fmt = {s.get('{%s}ID' % ss): s.find('{%s}NumberFormat' % ss) for s in t.iter('{%s}Style' % ss)}
for c in t.iter('{%s}Cell' % ss):
    d = c.find('{%s}Data' % ss)
    if d.get('{%s}Type' % ss) == 'Number':
        print('%g|%s' % (float(d.text), fmt[c.get('{%s}StyleID' % ss)].get('{%s}Format' % ss)))
    else:
        print('text:' + d.text)
)");
    // Reads each number cell's format string through its XF record. Both "biff" and "xls" output
    // are read by this script.
    const QString xls = QStringLiteral(R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
for r in range(s.nrows):
    for c in range(s.ncols):
        cell = s.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_NUMBER:
            print('%g|%s' % (cell.value, b.format_map[b.xf_list[cell.xf_index].format_key].format_str))
        elif cell.ctype == xlrd.XL_CELL_TEXT:
            print('text:' + cell.value)
)");
    // Expected reading: "0.00" → 0 in "0.00", "12.5" → "0.0", "-3" → "0", "007" → 7 in "000",
    // "1.500e-3" → 0.0015 in "0.000E+0", "12,750" → 12.75 in "0.000". "1 000" stays text.
    for (const auto& [id, reader] : {std::pair{"ods", ods}, std::pair{"xml", xml},
                                     std::pair{"biff", xls}, std::pair{"xls", xls}}) {
        SCOPED_TRACE(id);
        // The "xls" filter exists only with soffice available, so that case is dropped without it.
        if (QLatin1String(id) == QLatin1String("xls") && !spreadsheetApplicationAvailable())
            continue;
        const QString file = dir_.filePath(QStringLiteral("numbers-") + QLatin1String(id));
        QString error;
        ASSERT_TRUE(exportReport(report, QLatin1String(id), file, false, &error))
            << qPrintable(error);
        EXPECT_EQ(python(reader, file).toStdString(), expected);
    }
}

TEST_F(Export, PdfPagesReadByPoppler) {
    const QString pdf = exported(QStringLiteral("pdf"), QStringLiteral("r.pdf"));
    expectPages(pdfPage(pdf, 1), pdfPage(pdf, 2));
}

// The page files carry the format's extension: another picture extension is replaced, never
// added to ("x.png" in JPEG gives "x.jpg" and "x_2.jpg", not "x.png.jpg").
TEST_F(Export, PagePicturesTakeTheFormatsExtension) {
    // A recognised picture extension is replaced ("a.png" → "a.jpg"), and "b.jpeg" keeps its own
    // JPEG spelling. A name without an extension gets one, and an unrecognised suffix such as
    // ".v2" stays with ".gif" added. Page 2 adds "_2" before the extension.
    struct Case {
        const char* id;
        const char* requested;
        const char* first;
        const char* second;
    } cases[] = {
        {"jpeg", "a.png", "a.jpg", "a_2.jpg"},
        {"jpeg", "b.jpeg", "b.jpeg", "b_2.jpeg"},
        {"bmp", "c.jpg", "c.bmp", "c_2.bmp"},
        {"png", "d", "d.png", "d_2.png"},
        {"gif", "e.v2", "e.v2.gif", "e.v2_2.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        QString error;
        ASSERT_TRUE(exportReport(*twoPages(), QLatin1String(c.id),
                                 dir_.filePath(QLatin1String(c.requested)), false, &error))
            << qPrintable(error);
        EXPECT_TRUE(QFile::exists(dir_.filePath(QLatin1String(c.first))));
        EXPECT_TRUE(QFile::exists(dir_.filePath(QLatin1String(c.second))));
        // When the name had to change, nothing may be written under the requested name.
        if (QLatin1String(c.requested) != QLatin1String(c.first)) {
            EXPECT_FALSE(QFile::exists(dir_.filePath(QLatin1String(c.requested))));
        }
    }
}

// Images: TIFF holds every page; the others write one file per page (name, name_2, ...).
TEST_F(Export, ImagesHaveOnePicturePerPage) {
    struct Case {
        const char* id;
        const char* file;
        QStringList expected;  // identify: format and size per picture
    } cases[] = {
        {"tiff", "r.tif", {"TIFF 794x1123", "TIFF 794x1123"}},
        {"gif", "r.gif", {"GIF 794x1123"}},
        {"jpeg", "r.jpg", {"JPEG 794x1123"}},
        {"bmp", "r.bmp", {"BMP3 794x1123"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString file = exported(QLatin1String(c.id), QLatin1String(c.file));
        QStringList files = {file};
        // Single-page formats write page 2 to a second file with "_2" before the suffix.
        if (c.expected.size() == 1) {
            const QFileInfo fi(file);
            files << fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_2.") +
                         fi.suffix();
        }
        QStringList seen;
        for (const QString& f : files) {
            const Ran r = run(QStringLiteral("identify"),
                              {QStringLiteral("-format"), QStringLiteral("%m %wx%h\\n"), f});
            EXPECT_EQ(r.code, 0) << qPrintable(f);
            // identify prints one line per frame, so the two-page TIFF gives two lines from one
            // file.
            seen << r.out.trimmed().split(QLatin1Char('\n'));
        }
        // One expected entry stands for each of the two files.
        const QStringList want =
            c.expected.size() == 1 ? QStringList{c.expected[0], c.expected[0]} : c.expected;
        EXPECT_EQ(seen, want);
    }
    // The picture of page 2 is page 2 (GIF keeps the pixels exactly: few colours).
    QImage gif2(dir_.filePath(QStringLiteral("r_2.gif")));
    // Index 1 is the second page. Converting to RGB32 makes both images read pixels the same way.
    const QImage page2 = renderPageImage(*twoPages(), 1).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(gif2.isNull());
    int differ = 0;
    // Every third pixel in each direction is compared on a four-level grey scale (grey / 64 gives
    // 0 to 3). Fewer than 20 differing samples pass.
    for (int y = 0; y < page2.height(); y += 3)
        for (int x = 0; x < page2.width(); x += 3)
            if (qGray(gif2.pixel(x, y)) / 64 != qGray(page2.pixel(x, y)) / 64) ++differ;
    EXPECT_LT(differ, 20);
}

// A target that cannot be written is an error, and nothing is left behind.
TEST_F(Export, UnwritableTargetLeavesNoFile) {
    // A plain file named "file" makes "file/out.…" a path under a non-directory, so no filter can
    // create its target.
    QFile blocker(dir_.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Runs through every registered filter, each expected to fail with a non-empty message.
    for (const ExportFilter* f : ExportRegistry::instance().filters()) {
        SCOPED_TRACE(qPrintable(f->id()));
        QString error;
        EXPECT_FALSE(exportReport(*twoPages(), f->id(),
                                  dir_.filePath(QStringLiteral("file/out.") + f->defaultSuffix()),
                                  false, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // Afterwards "file" must be the only entry: no partial output or temporary file from any
    // filter.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("file")});
}

TEST_F(Export, CommandLineExportsEveryType) {
    const QString def = dir_.filePath(QStringLiteral("t.fr3"));
    QFile f(def);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A one-memo definition written to disk for the command-line tool to read.
    f.write(R"(<Report version="1"><Page name="Main"><Band kind="ReportTitle" name="T" height="30">
        <Memo name="M" width="300" height="20"><Text>Проба 7</Text></Memo></Band></Page></Report>)");
    f.close();
    const QStringList types = {"rtf",  "xml", "tiff", "jpeg", "pdf", "bmp",
                               "html", "gif", "biff", "odt",  "ods", "xls"};
    for (const QString& t : types) {
        SCOPED_TRACE(qPrintable(t));
        const QString out = dir_.filePath(QStringLiteral("cli.") + t);
        // `TIBERLAN_REPORT_CLI` is the tool's path at build time. Arguments are the definition,
        // "--export", the type and the output file.
        const Ran r =
            run(QStringLiteral(TIBERLAN_REPORT_CLI), {def, QStringLiteral("--export"), t, out});
        // Without soffice, exporting "xls" is expected to exit with code 1.
        if (t == QLatin1String("xls") && !spreadsheetApplicationAvailable()) {
            EXPECT_EQ(r.code, 1);
            continue;
        }
        EXPECT_EQ(r.code, 0);
        EXPECT_GT(QFileInfo(out).size(), 0);
    }
    // An unknown type such as "doc" is expected to exit with code 2, apart from the failed
    // export's 1.
    EXPECT_EQ(run(QStringLiteral(TIBERLAN_REPORT_CLI),
                  {def, QStringLiteral("--export"), QStringLiteral("doc"), QStringLiteral("x")})
                  .code,
              2);
}

}  // namespace
