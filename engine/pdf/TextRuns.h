// A memo's text laid out into positioned glyph runs, line for line as QPainter::drawText(rect,
// flags, text) places it, so that a writer drawing the runs itself shows what preview and print
// show.
#pragma once

#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QString>
#include <unordered_map>
#include <vector>

class QFont;

namespace tiberlan::engine::detail {

struct LaidOutText {
    QList<QGlyphRun> runs;  // positions in the coordinates of the rect
    bool needsClip = false;  // the text reaches outside the rect and is cut at its edges
};

// `font` must be made for a 96 dpi device (one pixel = one report unit); `flags` as
// alignmentFlags() gives them.
LaidOutText layoutTextRuns(const QFont& font, const QRectF& rect, int flags, const QString& text);

// Where the characters [from, from + length) of a text laid out as layoutTextRuns() lays it out
// stand: one rect per line they reach, in the coordinates of `rect` (only the lines shown).
std::vector<QRectF> textRangeRects(const QFont& font, const QRectF& rect, int flags,
                                   const QString& text, int from, int length);

// A font and its line gap resolved once for the measuring device, for laying out many texts.
struct MeasuringFont {
    explicit MeasuringFont(const QFont& font);
    QFont font;
    double leading = 0;
};

// The lines of a text broken for one line width. Placing them in a rect (alignment, the cut
// after the line that reaches the rect's bottom) needs no new layout, so one serves every memo
// of the same text, font and width.
struct ShapedText {
    struct Line {
        double height = 0;        // ascent + descent
        double naturalWidth = 0;  // without trailing blanks
        double advance = 0;       // what alignment offsets are taken from
        QList<QGlyphRun> runs;    // positions relative to the layout's origin
    };
    std::vector<Line> lines;
};
ShapedText shapeText(const MeasuringFont& font, double lineWidth, bool justify,
                     const QString& text);
LaidOutText placeText(const ShapedText& shaped, double leading, const QRectF& rect, int flags);

// Layouts of the texts of one document by font, width and text, so that a text repeated on
// many memos (captions, headers, recurring values) is shaped once. Bounded: it starts afresh
// when full.
class TextLayoutCache {
  public:
    LaidOutText layout(int fontIndex, const MeasuringFont& font, const QRectF& rect, int flags,
                       const QString& text);

  private:
    struct Key {
        int font;
        int options;  // wrapping and justification; the rest only places the lines
        double lineWidth;
        QString text;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept;
    };
    std::unordered_map<Key, ShapedText, KeyHash> shaped_;
};

}  // namespace tiberlan::engine::detail
