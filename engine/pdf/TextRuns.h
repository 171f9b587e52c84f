// A memo's text laid out into positioned glyph runs, line for line as QPainter::drawText(rect,
// flags, text) places it, so that a writer drawing the runs itself shows what preview and print
// show.
#pragma once

#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QString>

class QFont;

namespace tiberlan::engine::detail {

struct LaidOutText {
    QList<QGlyphRun> runs;  // positions in the coordinates of the rect
    bool needsClip = false;  // the text reaches outside the rect and is cut at its edges
};

// `font` must be made for a 96 dpi device (one pixel = one report unit); `flags` as
// alignmentFlags() gives them.
LaidOutText layoutTextRuns(const QFont& font, const QRectF& rect, int flags, const QString& text);

// A font and its line gap resolved once for the measuring device, for laying out many texts.
struct MeasuringFont {
    explicit MeasuringFont(const QFont& font);
    QFont font;
    double leading = 0;
};
LaidOutText layoutTextRuns(const MeasuringFont& font, const QRectF& rect, int flags,
                           const QString& text);

}  // namespace tiberlan::engine::detail
