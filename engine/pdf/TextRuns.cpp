#include "pdf/TextRuns.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "render/TextMetrics.h"

namespace tiberlan::engine::detail {

namespace {

// The line width a text is broken at: the rect's width when wrapping, otherwise no limit.
double lineWidthFor(const QRectF& r, int flags) {
    return (flags & Qt::TextWordWrap) ? std::max(0.0, r.width()) : double(0x01000000);
}

}  // namespace

MeasuringFont::MeasuringFont(const QFont& f)
    // Bound to the device here, so that every layout shares the font's resolved engines instead
    // of looking them up again.
    : font(f, &measuringDevice()),
      // The painter spaces lines by the whole-unit leading.
      leading(QFontMetrics(font, &measuringDevice()).leading()) {}

namespace {

// Breaks `layout` into lines as the painter does: leading between lines, lines on whole units.
void breakLines(QTextLayout& layout, const MeasuringFont& mf, double lineWidth, bool justify) {
    QTextOption opt;
    opt.setWrapMode(QTextOption::WordWrap);
    // Only justification is left to the line; the other alignments are offsets when placing.
    if (justify) opt.setAlignment(Qt::AlignJustify);
    layout.setTextOption(opt);
    double y = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        if (line.lineNumber() > 0) y = std::ceil(y + mf.leading);
        line.setPosition(QPointF(0, y));
        y += line.ascent() + line.descent();
    }
    layout.endLayout();
}

QString layoutText(const QString& text) {
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return laid;
}

// Where the lines of a text go in a rect: how many the painter shows (it stops after the line
// that reaches the rect's bottom), the vertical offset, and the block they fill.
struct LinePlacement {
    size_t count = 0;
    double yoff = 0;
    QRectF bounds;
};

LinePlacement placeLines(const std::vector<ShapedText::Line>& lines, double leading,
                         const QRectF& r, int flags) {
    LinePlacement out;
    double height = 0;
    double width = 0;
    for (const ShapedText::Line& line : lines) {
        if (out.count > 0) height = std::ceil(height + leading);
        height += line.height;
        width = std::max(width, line.naturalWidth);
        ++out.count;
        if (height >= r.height()) break;
    }
    if (flags & Qt::AlignBottom)
        out.yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        out.yoff = (r.height() - height) / 2;
    double boxX = 0;
    if (flags & Qt::AlignRight)
        boxX = r.width() - width;
    else if (flags & Qt::AlignHCenter)
        boxX = (r.width() - width) / 2;
    out.bounds = QRectF(r.x() + boxX, r.y() + out.yoff, width, height);
    return out;
}

double lineOffset(const ShapedText::Line& line, const QRectF& r, int flags) {
    if (flags & Qt::AlignRight) return r.width() - line.advance;
    if (flags & Qt::AlignHCenter) return (r.width() - line.advance) / 2;
    return 0;
}

}  // namespace

ShapedText shapeText(const MeasuringFont& mf, double lineWidth, bool justify,
                     const QString& text) {
    ShapedText out;
    if (text.isEmpty()) return out;
    QTextLayout layout(layoutText(text), mf.font, const_cast<QImage*>(&measuringDevice()));
    // Keeps the shaped glyphs past endLayout(); without it reading the runs shapes them again.
    layout.setCacheEnabled(true);
    breakLines(layout, mf, lineWidth, justify);
    out.lines.reserve(size_t(layout.lineCount()));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        out.lines.push_back({line.ascent() + line.descent(), line.naturalTextWidth(),
                             line.horizontalAdvance(), line.glyphRuns()});
    }
    return out;
}

LaidOutText placeText(const ShapedText& shaped, double leading, const QRectF& r, int flags) {
    LaidOutText out;
    const LinePlacement place = placeLines(shaped.lines, leading, r, flags);
    if (place.count == 0) return out;
    out.needsClip = !r.contains(place.bounds);
    for (size_t i = 0; i < place.count; ++i) {
        const ShapedText::Line& line = shaped.lines[i];
        // The painter takes a line's origin in 1/64 units (truncated), then adds the glyph offsets.
        auto fixed = [](double v) { return double(int(v * 64.0)) / 64.0; };
        const QPointF origin(fixed(r.x() + lineOffset(line, r, flags)), fixed(r.y() + place.yoff));
        for (QGlyphRun run : line.runs) {
            QList<QPointF> pos = run.positions();
            for (QPointF& p : pos) p += origin;
            run.setPositions(pos);
            run.setBoundingRect(run.boundingRect().translated(origin));
            out.runs.push_back(std::move(run));
        }
    }
    return out;
}

LaidOutText layoutTextRuns(const QFont& font, const QRectF& r, int flags, const QString& text) {
    const MeasuringFont mf(font);
    return placeText(shapeText(mf, lineWidthFor(r, flags), flags & Qt::AlignJustify, text),
                     mf.leading, r, flags);
}

std::vector<QRectF> textRangeRects(const QFont& font, const QRectF& r, int flags,
                                   const QString& text, int from, int length) {
    std::vector<QRectF> out;
    if (text.isEmpty() || length <= 0) return out;
    const MeasuringFont mf(font);
    QTextLayout layout(layoutText(text), mf.font, const_cast<QImage*>(&measuringDevice()));
    breakLines(layout, mf, lineWidthFor(r, flags), flags & Qt::AlignJustify);
    std::vector<ShapedText::Line> lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.push_back({line.ascent() + line.descent(), line.naturalTextWidth(),
                         line.horizontalAdvance(), {}});
    }
    const LinePlacement place = placeLines(lines, mf.leading, r, flags);
    const int to = from + length;
    for (size_t i = 0; i < place.count; ++i) {
        const QTextLine line = layout.lineAt(int(i));
        const int a = std::max(from, line.textStart());
        const int b = std::min(to, line.textStart() + line.textLength());
        if (a >= b) continue;
        const double x = r.x() + lineOffset(lines[i], r, flags);
        const double x1 = line.cursorToX(a);
        const double x2 = line.cursorToX(b);
        out.emplace_back(x + std::min(x1, x2), r.y() + place.yoff + line.y(), std::abs(x2 - x1),
                         lines[i].height);
    }
    return out;
}

size_t TextLayoutCache::KeyHash::operator()(const Key& k) const noexcept {
    return qHashMulti(0, k.font, k.options, k.lineWidth, k.text);
}

LaidOutText TextLayoutCache::layout(int fontIndex, const MeasuringFont& font, const QRectF& r,
                                    int flags, const QString& text) {
    const int options = flags & (Qt::TextWordWrap | Qt::AlignJustify);
    Key key{fontIndex, options, lineWidthFor(r, flags), text};
    auto it = shaped_.find(key);
    if (it == shaped_.end()) {
        // A few thousand texts hold a report's captions and recurring values from one use to
        // the next; a document of mostly distinct values starts afresh instead of growing (a
        // larger cache measured slower: its memory outweighed the extra hits).
        if (shaped_.size() >= 4096) shaped_.clear();
        ShapedText s = shapeText(font, key.lineWidth, options & Qt::AlignJustify, text);
        it = shaped_.emplace(std::move(key), std::move(s)).first;
    }
    return placeText(it->second, font.leading, r, flags);
}

}  // namespace tiberlan::engine::detail
