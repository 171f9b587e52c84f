// The engine's own PDF writer: its text placement against QPainter's, and its files against
// the ones Qt's PDF engine writes (text per page through poppler, qpdf's structure check,
// rendered pages).
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "PdfCompare.h"
#include "TestSupport.h"
#include "engine/Render.h"
#include "pdf/TextRuns.h"
#include "render/TextMetrics.h"

using namespace tiberlan::engine;

namespace {

// One text-placement case: font, target rect, horizontal and vertical alignment, word wrap and the
// text itself.
struct TextCase {
    const char* name;
    const char* family;
    double size;
    bool bold, italic, underline;
    QRectF rect;
    HAlign h;
    VAlign v;
    bool wrap;
    const char* text;
};

// 3780 dots per metre is 96 dpi, the resolution the fonts below are made for. This keeps
// QPainter's text and the laid-out runs at the same scale.
QImage blank() {
    QImage img(360, 140, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    return img;
}

}  // namespace

// Every placement rule (wrapping, alignments, overflow cut at the rect, line breaks) draws the
// same pixels from the laid-out runs as QPainter::drawText does.
TEST(PdfTextRuns, PlaceGlyphsAsThePainterDoes) {
    enginetest::ensureApp();
    const TextCase cases[] = {
        {"left top", "Arial", 10, false, false, false, {10, 10, 200, 40}, HAlign::Left,
         VAlign::Top, true, "Хроматограмма №1: пик ёЁ"},
        {"wrapped", "Arial", 10, false, false, false, {10, 10, 120, 100}, HAlign::Left,
         VAlign::Top, true, "Площадь пика рассчитана по методу внутреннего стандарта office"},
        {"long word", "Arial", 10, false, false, false, {10, 10, 60, 100}, HAlign::Left,
         VAlign::Top, true, "Этилбензолметилциклогексан x"},
        {"right", "Times New Roman", 12, true, false, false, {5, 5, 300, 30}, HAlign::Right,
         VAlign::Center, true, "1234,568"},
        {"centre bottom", "Tahoma", 9, false, true, false, {5, 5, 300, 60}, HAlign::Center,
         VAlign::Bottom, true, "Time, min\nArea, mV*s"},
        {"justify", "Arial", 10, false, false, false, {10, 10, 200, 120}, HAlign::Justify,
         VAlign::Top, true, "Хроматограф газовый, детектор пламенно-ионизационный, колонка "
                            "капиллярная, газ-носитель гелий"},
        {"leading between lines", "Times New Roman", 12, false, false, false, {5, 5, 300, 90},
         HAlign::Left, VAlign::Center, true, "HHH\nHxg\nЁЙ"},
        {"overflow cut", "Courier New", 14, false, false, false, {10, 10, 100, 30},
         HAlign::Left, VAlign::Top, true, "first line second line third line fourth line"},
        {"overflow cut, bottom", "Arial", 10, false, false, false, {10, 10, 100, 30},
         HAlign::Center, VAlign::Bottom, true,
         "first line second line third line fourth line fifth line sixth line"},
        {"no wrap cut", "Arial", 10, false, false, true, {10, 10, 80, 20}, HAlign::Right,
         VAlign::Top, false, "Concentration of the component, %"},
        {"spaces", "Arial", 10, false, false, false, {10, 10, 300, 60}, HAlign::Right,
         VAlign::Top, true, "  leading and trailing   \n\nafter empty line  "},
    };
    for (const TextCase& c : cases) {
        FontSpec fontSpec;
        fontSpec.family = QString::fromLatin1(c.family);
        fontSpec.size = c.size;
        fontSpec.bold = c.bold;
        fontSpec.italic = c.italic;
        fontSpec.underline = c.underline;
        // Both the reference drawing and the runs use this one QFont, so any pixel difference
        // comes from placement alone.
        const QFont font = makeFont(fontSpec, 96.0);
        // The same alignment flags feed QPainter::drawText and layoutTextRuns.
        const int flags = detail::alignmentFlags(c.h, c.v, c.wrap);
        const QString text = QString::fromUtf8(c.text);

        QImage expected = blank();
        {
            QPainter p(&expected);
            p.setFont(font);
            p.drawText(c.rect, flags, text);
        }
        // The runs are drawn at (0, 0), so their glyph positions must already be absolute page
        // coordinates. The clip is applied only when the layout asks for it.
        auto draw = [&](const detail::LaidOutText& laid) {
            QImage img = blank();
            QPainter p(&img);
            if (laid.needsClip) p.setClipRect(c.rect);
            for (const QGlyphRun& run : laid.runs) p.drawGlyphRun(QPointF(0, 0), run);
            return img;
        };
        const QImage actual = draw(detail::layoutTextRuns(font, c.rect, flags, text));
        EXPECT_EQ(actual, expected) << c.name;
        // On a mismatch both images are saved under the case name in the working directory for
        // side-by-side inspection.
        if (actual != expected) {
            expected.save(QStringLiteral("textruns-expected-%1.png").arg(QString::fromLatin1(c.name)));
            actual.save(QStringLiteral("textruns-actual-%1.png").arg(QString::fromLatin1(c.name)));
        }
        // A layout kept from a taller rect elsewhere places the text the same: alignment, the
        // cut after the line reaching the bottom and the clip are the rect's own.
        detail::TextLayoutCache cache;
        const detail::MeasuringFont mf(font);
        // The first call under key 0 lays the text out in a rect moved by (37.3, 11.7) and 80
        // units taller. The second call, with the same key and text but the real rect, must still
        // match the painter. So a reused layout must take its alignment, cut and clip from the
        // rect it is given.
        cache.layout(0, mf, c.rect.translated(37.3, 11.7).adjusted(0, 0, 0, 80), flags, text);
        EXPECT_EQ(draw(cache.layout(0, mf, c.rect, flags, text)), expected) << c.name << " (kept)";
    }
}

namespace {

// Relative directory, under the working directory, where compared PDFs are written.
const QString kOutput = QStringLiteral("pdf-writer-output");

// Every kind of item: framed and filled memos in several fonts, wrapped, aligned and cut text,
// underline, a translucent fill, lines, the three shapes, a picture, a strip of a picture.
std::shared_ptr<PreparedReport> everyItem() {
    Report rep;
    EXPECT_TRUE(enginetest::load(rep, R"(<Report version="1"><Page name="Main">
      <Band kind="PageHeader" name="PH" height="40">
        <Memo name="T" width="700" height="36" font="Times New Roman" size="16" bold="true" hAlign="center" frame="bottom"><Text>Протокол анализа — Analysis report</Text></Memo></Band>
      <Band kind="PageFooter" name="PF" height="20"><Memo name="N" left="400" width="300" height="20" hAlign="right"><Text>Страница [PAGE#] из [TOTALPAGES]</Text></Memo></Band>
      <Band kind="Data" name="B" dataset="Rows" height="120">
        <Memo name="M" width="300" height="60" font="Tahoma" size="10" frame="all" fill="#FFE0E0"><Text>Хроматограмма №[Line]: пик ёЁ, площадь 1234,567 мВ·с; office file fl</Text></Memo>
        <Memo name="R" left="300" width="150" height="30" frame="all" hAlign="right" vAlign="center" underline="true"><Text>[Line]0,125</Text></Memo>
        <Memo name="C" left="450" width="100" height="18" frame="left,right" frameColor="#C00000" frameWidth="2" wordWrap="false" italic="true"><Text>cut off at the memo edge</Text></Memo>
        <Line name="L" left="0" top="70" width="700" height="0" color="#0000FF" lineWidth="2"/>
        <Shape name="S1" left="10" top="80" width="60" height="30" form="rectangle" fill="#80FF0000"/>
        <Shape name="S2" left="90" top="80" width="60" height="30" form="roundrect" lineWidth="2"/>
        <Shape name="S3" left="170" top="80" width="60" height="30" form="ellipse" fill="#00C000"/>
        <Picture name="P" left="560" width="120" height="60" stretch="true" keepAspect="false"/>
      </Band></Page></Report>)"));
    // Nine rows of a 120-unit band, plus header and footer, must run past one page, as asserted
    // below.
    rep.registerDataset(QStringLiteral("Rows"), 9);
    // Left half opaque blue, top-right orange, bottom-right left transparent. This way the picture
    // carries both opaque and transparent pixels.
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(0, 0, 20, 20, Qt::blue);
    p.fillRect(20, 0, 20, 10, QColor(255, 128, 0));
    p.end();
    rep.findObject(QStringLiteral("P"))->asPicture()->setImage(img);
    EXPECT_TRUE(rep.prepare().ok);
    auto pages = rep.preparedShared();
    // A strip: the right half of the picture, as split pictures place it.
    ImageItem strip;
    strip.rect = QRectF(300, 600, 100, 100);
    strip.image = 0;
    strip.source = QRectF(20, 0, 20, 20);
    strip.frameColor = kBlack;
    pages->pages()[0].items.push_back(strip);
    return pages;
}

}  // namespace

TEST(PdfWriter, EveryItemLooksAndReadsAsThroughQt) {
    enginetest::ensureApp();
    if (!enginetest::pdfToolsPresent()) GTEST_SKIP() << "poppler-utils or qpdf missing";
    auto pages = everyItem();
    ASSERT_GE(pages->pageCount(), 2);
    // expectSameAsQtWriter compares this writer's file with one written through Qt's PDF engine.
    // It also leaves every-item.pdf under kOutput for the checks below.
    enginetest::expectSameAsQtWriter(*pages, kOutput, QStringLiteral("every-item"));
    const QStringList text = enginetest::pdfPageTexts(kOutput + QStringLiteral("/every-item.pdf"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text[0].contains(QStringLiteral("Хроматограмма №1: пик ёЁ"))) << qPrintable(text[0]);
    EXPECT_TRUE(text[0].contains(QStringLiteral("office file fl"))) << qPrintable(text[0]);
    const QString fonts = enginetest::run(QStringLiteral("pdffonts"),
                                          {kOutput + QStringLiteral("/every-item.pdf")});
    // Every font embedded as a subset with a ToUnicode map: the three last columns say yes.
    const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << qPrintable(fonts);
    for (const QString& row : rows)
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("yes\\s+yes\\s+yes"))))
            << qPrintable(row);
}

TEST(PdfWriter, EngineExamplesReadAsThroughQt) {
    enginetest::ensureApp();
    if (!enginetest::pdfToolsPresent()) GTEST_SKIP() << "poppler-utils or qpdf missing";
    QTemporaryDir dir;
    for (const char* example : {"table", "sections"}) {
        const QString name = QString::fromLatin1(example);
        const QString base = QStringLiteral(ENGINE_EXAMPLES "/") + name;
        const QString tbp = dir.filePath(name + QStringLiteral(".tbp"));
        // The code starts at -1, so a run that never reports an exit code fails the assertion.
        int code = -1;
        const QString out = enginetest::run(
            QStringLiteral(TIBERLAN_REPORT_CLI),
            {base + QStringLiteral(".fr3"), QStringLiteral("--data"), base + QStringLiteral(".json"),
             QStringLiteral("--prepared"), tbp},
            &code);
        // The command line prepares each example from its .fr3 and .json and saves the pages.
        // These are then loaded back and compared against Qt's writer.
        ASSERT_EQ(code, 0) << qPrintable(out);
        PreparedReport pages;
        QString error;
        ASSERT_TRUE(pages.loadFromFile(tbp, &error)) << qPrintable(error);
        enginetest::expectSameAsQtWriter(pages, kOutput, name);
    }
}

TEST(PdfWriter, FailedDeviceIsReportedNotWritten) {
    enginetest::ensureApp();
    auto pages = everyItem();
    // A buffer opened read-only refuses writes, so the writer must return Failed with a message
    // instead of claiming success.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_EQ(pdf::writePdf(*pages, readOnly, QString(), &error), pdf::WriteStatus::Failed);
    EXPECT_FALSE(error.isEmpty());
}
