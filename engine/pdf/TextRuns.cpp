#include "pdf/TextRuns.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTextLayout>
#include <cmath>

#include "render/TextMetrics.h"

namespace tiberlan::engine::detail {

MeasuringFont::MeasuringFont(const QFont& f)
    // Bound to the device here, so that every layout shares the font's resolved engines instead
    // of looking them up again.
    : font(f, &measuringDevice()),
      // The painter spaces lines by the whole-unit leading.
      leading(QFontMetrics(font, &measuringDevice()).leading()) {}

LaidOutText layoutTextRuns(const QFont& font, const QRectF& r, int flags, const QString& text) {
    return layoutTextRuns(MeasuringFont(font), r, flags, text);
}

LaidOutText layoutTextRuns(const MeasuringFont& mf, const QRectF& r, int flags,
                           const QString& text) {
    LaidOutText out;
    if (text.isEmpty()) return out;
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QImage* device = const_cast<QImage*>(&measuringDevice());
    QTextLayout layout(laid, mf.font, device);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WordWrap);
    // Only justification is left to the line; the other alignments are offsets below.
    if (flags & Qt::AlignJustify) opt.setAlignment(Qt::AlignJustify);
    layout.setTextOption(opt);

    const bool wrap = flags & Qt::TextWordWrap;
    const double lineWidth = wrap ? std::max(0.0, r.width()) : double(0x01000000);
    const double leading = mf.leading;
    double height = 0;
    double width = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        // Leading goes between lines; lines start on whole units, as the painter places them.
        if (line.lineNumber() > 0) height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= r.height()) break;
    }
    layout.endLayout();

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

    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const double advance = line.horizontalAdvance();
        double xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - advance;
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - advance) / 2;
        // The painter takes a line's origin in 1/64 units (truncated), then adds the glyph offsets.
        auto fixed = [](double v) { return double(int(v * 64.0)) / 64.0; };
        const QPointF origin(fixed(r.x() + xoff), fixed(r.y() + yoff));
        for (QGlyphRun run : line.glyphRuns()) {
            QList<QPointF> pos = run.positions();
            for (QPointF& p : pos) p += origin;
            run.setPositions(pos);
            run.setBoundingRect(run.boundingRect().translated(origin));
            out.runs.push_back(std::move(run));
        }
    }
    return out;
}

}  // namespace tiberlan::engine::detail
