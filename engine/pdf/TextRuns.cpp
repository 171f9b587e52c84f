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

ShapedText shapeText(const MeasuringFont& mf, double lineWidth, bool justify,
                     const QString& text) {
    ShapedText out;
    if (text.isEmpty()) return out;
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, mf.font, const_cast<QImage*>(&measuringDevice()));
    QTextOption opt;
    opt.setWrapMode(QTextOption::WordWrap);
    // Only justification is left to the line; the other alignments are offsets when placing.
    if (justify) opt.setAlignment(Qt::AlignJustify);
    layout.setTextOption(opt);
    // Keeps the shaped glyphs past endLayout(); without it reading the runs shapes them again.
    layout.setCacheEnabled(true);
    double y = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        // Leading goes between lines; lines start on whole units, as the painter places them.
        if (line.lineNumber() > 0) y = std::ceil(y + mf.leading);
        line.setPosition(QPointF(0, y));
        y += line.ascent() + line.descent();
    }
    layout.endLayout();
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
    // The painter stops after the line that reaches the rect's bottom.
    double height = 0;
    double width = 0;
    size_t count = 0;
    for (const ShapedText::Line& line : shaped.lines) {
        if (count > 0) height = std::ceil(height + leading);
        height += line.height;
        width = std::max(width, line.naturalWidth);
        ++count;
        if (height >= r.height()) break;
    }
    if (count == 0) return out;

    double yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    double boxX = 0;
    if (flags & Qt::AlignRight)
        boxX = r.width() - width;
    else if (flags & Qt::AlignHCenter)
        boxX = (r.width() - width) / 2;
    const QRectF bounds(r.x() + boxX, r.y() + yoff, width, height);
    out.needsClip = !r.contains(bounds);

    for (size_t i = 0; i < count; ++i) {
        const ShapedText::Line& line = shaped.lines[i];
        double xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - line.advance;
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - line.advance) / 2;
        // The painter takes a line's origin in 1/64 units (truncated), then adds the glyph offsets.
        auto fixed = [](double v) { return double(int(v * 64.0)) / 64.0; };
        const QPointF origin(fixed(r.x() + xoff), fixed(r.y() + yoff));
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
