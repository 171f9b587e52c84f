// The engine's own PDF writer: its text placement against QPainter's, and its files against
// the ones Qt's PDF engine writes (text per page through poppler, qpdf's structure check,
// rendered pages).
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "TestSupport.h"
#include "engine/Render.h"
#include "pdf/TextRuns.h"
#include "render/TextMetrics.h"

using namespace tiberlan::engine;

namespace {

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
        {"no wrap cut", "Arial", 10, false, false, true, {10, 10, 80, 20}, HAlign::Right,
         VAlign::Top, false, "Concentration of the component, %"},
        {"spaces", "Arial", 10, false, false, false, {10, 10, 300, 60}, HAlign::Right,
         VAlign::Top, true, "  leading and trailing   \n\nafter empty line  "},
    };
    for (const TextCase& c : cases) {
        FontSpec spec;
        spec.family = QString::fromLatin1(c.family);
        spec.size = c.size;
        spec.bold = c.bold;
        spec.italic = c.italic;
        spec.underline = c.underline;
        const QFont font = makeFont(spec, 96.0);
        const int flags = detail::alignmentFlags(c.h, c.v, c.wrap);
        const QString text = QString::fromUtf8(c.text);

        QImage expected = blank();
        {
            QPainter p(&expected);
            p.setFont(font);
            p.drawText(c.rect, flags, text);
        }
        QImage actual = blank();
        {
            QPainter p(&actual);
            const detail::LaidOutText laid = detail::layoutTextRuns(font, c.rect, flags, text);
            if (laid.needsClip) p.setClipRect(c.rect);
            for (const QGlyphRun& run : laid.runs) p.drawGlyphRun(QPointF(0, 0), run);
        }
        EXPECT_EQ(actual, expected) << c.name;
        if (actual != expected) {
            expected.save(QStringLiteral("textruns-expected-%1.png").arg(QString::fromLatin1(c.name)));
            actual.save(QStringLiteral("textruns-actual-%1.png").arg(QString::fromLatin1(c.name)));
        }
    }
}
