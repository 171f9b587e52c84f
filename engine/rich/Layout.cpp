/*
 * Turns rich-text documents and charts into positioned text, line and rectangle items for a
 * prepared report, measuring everything on the shared 96 dpi measuring device. layoutRichText
 * walks the paragraphs, lays out each plain paragraph or each table cell with layoutBlock, and
 * stacks the results downwards, registering fonts in `out` as it goes. layoutChart computes the
 * data extents, asks axisScale for both axes, then peels the title, legend, axis titles and labels
 * off the box before mapping the series into the remaining plot rectangle. clipSegment keeps the
 * plotted lines inside that rectangle.
 */
#include "rich/Layout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "engine/Render.h"
#include "engine/Value.h"
#include "render/TextMetrics.h"

namespace tiberlan::engine::detail {

namespace {

// Passes 96 to makeFont so that sizes agree with the 96 dpi measuring device every metric here is
// taken on.
QFont font96(const FontSpec& f) {
    return makeFont(f, 96.0);
}

// Lays out one block of runs in [x0, x0 + width) starting at `top`; returns its height.
double layoutBlock(const std::vector<RichRun>& runs, HAlign align, double x0, double width,
                   double top, const FontSpec& fallback, PreparedReport& out,
                   std::vector<RichLine>& lines) {
    // Concatenates the runs into one string, with one format range per run giving its font, so a
    // single QTextLayout wraps mixed fonts together.
    QString text;
    QList<QTextLayout::FormatRange> ranges;
    for (const auto& r : runs) {
        QTextLayout::FormatRange fr;
        fr.start = static_cast<int>(text.size());
        fr.length = static_cast<int>(r.text.size());
        fr.format.setFont(font96(r.font));
        text += r.text;
        ranges << fr;
    }
    const FontSpec& first = runs.empty() ? fallback : runs.front().font;
    // Empty text adds no lines but still reports one line of the first run's font, or of the
    // fallback when there are no runs.
    if (text.isEmpty()) {
        QFontMetricsF fm(font96(first), &measuringDevice());
        return fm.height();
    }
    QTextLayout layout(text, font96(first), const_cast<QImage*>(&measuringDevice()));
    layout.setFormats(ranges);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Justify has no case here and is laid out as left-aligned.
    opt.setAlignment(align == HAlign::Center  ? Qt::AlignHCenter
                     : align == HAlign::Right ? Qt::AlignRight
                                              : Qt::AlignLeft);
    opt.setTabStopDistance(48);
    layout.setTextOption(opt);
    layout.beginLayout();
    double y = 0;
    const double inner = std::max(1.0, width);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(inner);
        // The line's y is relative to the block; `top` is added only to the stored results, so the
        // block can be placed anywhere.
        line.setPosition(QPointF(0, y));
        RichLine rl;
        rl.top = top + y;
        rl.height = line.height();
        const int ls = line.textStart(), le = ls + line.textLength();
        int pos = 0;
        // Each run is intersected with the line's character range [ls, le); a run that wraps
        // across lines gives one piece per line it touches.
        for (const auto& r : runs) {
            const int rs = pos, re = pos + static_cast<int>(r.text.size());
            pos = re;
            const int s = std::max(rs, ls), e = std::min(re, le);
            if (s >= e) continue;
            QString piece = text.mid(s, e - s);
            piece.replace(QChar::LineSeparator, QString());
            // Tabs become gaps: each piece between tabs is placed where the layout put it.
            int segStart = s;
            // After splitting at tabs, segStart and segEnd are offsets into the full text, so
            // cursorToX returns the layout's own x for each part, including any gap a tab left.
            const QStringList parts = piece.split(QLatin1Char('\t'));
            for (const QString& part : parts) {
                const int segEnd = segStart + static_cast<int>(part.size());
                QString shown = part;
                if (segEnd == e) shown = shown.trimmed().isEmpty() ? QString() : shown;
                // Whitespace-only parts, such as the trailing space at a wrap point, produce no
                // item.
                if (!shown.trimmed().isEmpty()) {
                    const double xa = line.cursorToX(segStart);
                    const double xb = line.cursorToX(segEnd);
                    QFontMetricsF fm(font96(r.font), &measuringDevice());
                    TextItem t;
                    t.text = shown;
                    t.font = out.addFont(r.font);
                    t.color = r.color;
                    t.wordWrap = false;
                    // Aligns this run's baseline with the line's: a smaller font starts lower by
                    // the difference in ascents, so mixed sizes share one baseline.
                    const double baseTop = y + line.ascent() - fm.ascent();
                    // The rect is widened by the inner gap on each side and shifted back by it, so
                    // the glyphs land at the layout's x; min and fabs allow xb to lie left of xa.
                    t.rect =
                        QRectF(x0 + std::min(xa, xb) - kTextPadX, top + baseTop - kTextPadY,
                               std::fabs(xb - xa) + 2 * kTextPadX + 1, fm.height() + 2 * kTextPadY);
                    rl.items.push_back(std::move(t));
                }
                // The extra one skips the tab character between parts.
                segStart = segEnd + 1;
            }
        }
        lines.push_back(std::move(rl));
        y += line.height();
    }
    layout.endLayout();
    // The block's height is the sum of its line heights.
    return y;
}

}  // namespace

std::vector<RichLine> layoutRichText(const RichDocument& doc, double width, PreparedReport& out) {
    installFontSubstitutions();
    std::vector<RichLine> lines;
    // Text starts one inner gap in from each side and from the top, matching a memo's padding.
    const double inner = std::max(1.0, width - 2 * kTextPadX);
    double y = kTextPadY;
    FontSpec fallback;
    for (const auto& p : doc.paragraphs) {
        // The fallback is the first font of the most recent paragraph that had runs, so an empty
        // paragraph keeps the height of the text before it; before any such paragraph it is a
        // default FontSpec.
        if (!p.runs.empty()) fallback = p.runs.front().font;
        if (p.cells.empty()) {
            const size_t before = lines.size();
            const double h =
                layoutBlock(p.runs, p.align, kTextPadX, inner, y, fallback, out, lines);
            // An empty paragraph still gets a RichLine, so its height is kept and lines and
            // paragraphs stay aligned.
            if (lines.size() == before) lines.push_back(RichLine{y, h, {}});  // empty paragraph
            y += h;
            continue;
        }
        // A table row: cells side by side, the row as tall as its tallest cell.
        std::vector<RichLine> rowLines;
        double rowH = 0, left = 0;
        const size_t n = p.cells.size();
        for (size_t k = 0; k < n; ++k) {
            double right = p.cells[k].right;
            // A cell with no usable right edge shares the remaining width equally with the cells
            // after it: for a 300-unit width and three unset cells, the edges fall at 100, 200 and
            // 300.
            if (!(right > left)) right = left + (inner - left) / static_cast<double>(n - k);
            right = std::min(right, inner);
            // Each cell gets its own inner gap on both sides; the width never drops below one
            // unit.
            const double cw = std::max(1.0, right - left - 2 * kTextPadX);
            const double h = layoutBlock(p.cells[k].runs, p.align, kTextPadX + left + kTextPadX, cw,
                                         y, fallback, out, rowLines);
            rowH = std::max(rowH, h);
            left = std::max(left, right);
        }
        // All cells' items are merged into one RichLine for the row; their rects already hold
        // absolute positions, so only the row's top and tallest height are needed.
        RichLine row{y, rowH, {}};
        for (auto& l : rowLines)
            for (auto& it : l.items) row.items.push_back(std::move(it));
        lines.push_back(std::move(row));
        y += rowH;
    }
    return lines;
}

// Manual settings are used only when they are finite, positive and give at most Chart::kMaxTicks
// steps; otherwise *fellBack is set and the scale is fitted to the data.
AxisScale axisScale(const ChartAxis& axis, double dataMin, double dataMax, bool* fellBack) {
    if (fellBack) *fellBack = false;
    if (!axis.autoScale) {
        const double span = axis.maximum - axis.minimum;
        const bool sane = std::isfinite(axis.minimum) && std::isfinite(axis.maximum) &&
                          std::isfinite(axis.step) && axis.step > 0 && span > 0 &&
                          std::isfinite(span) && span / axis.step <= Chart::kMaxTicks;
        if (sane) {
            AxisScale s;
            s.minimum = axis.minimum;
            s.maximum = axis.maximum;
            s.step = axis.step;
            // The small epsilon keeps a quotient such as 1 / 0.1 from flooring to 9; a span that
            // is not a multiple of the step keeps its maximum but ticks stop short, e.g. 0..1 step
            // 0.3 gives ticks 0, 0.3, 0.6, 0.9.
            s.count = static_cast<int>(std::floor(span / axis.step + 1e-9));
            s.automatic = false;
            return s;
        }
        if (fellBack) *fellBack = true;
    }
    double lo = dataMin, hi = dataMax;
    // Covers no data at all, where the extents arrive as +INFINITY and -INFINITY and lo > hi.
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) {
        lo = 0;
        hi = 1;
    }
    // A zero-width range is widened by a tenth of its value, or by one near zero: all values at 50
    // become 45..55. If padding overflows, the range becomes ±1e300.
    if (hi - lo < 1e-300 || !std::isfinite(hi - lo)) {
        const double pad = std::fabs(lo) > 1e-300 && std::isfinite(std::fabs(lo) * 0.1)
                               ? std::fabs(lo) * 0.1
                               : 1.0;
        lo -= pad;
        hi += pad;
        if (!std::isfinite(hi - lo)) {
            lo = -1e300;
            hi = 1e300;
        }
    }
    // A "nice" step (1, 2 or 5 times a power of ten) giving about five intervals.
    const double raw = (hi - lo) / 5.0;
    // Example: data 0..87 gives raw 17.4 and mag 10, so the step is 20, the scale 0..100 and the
    // count 5.
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw) {
            step = m * mag;
            break;
        }
    AxisScale s;
    s.step = step;
    s.minimum = std::floor(lo / step) * step;
    s.maximum = std::ceil(hi / step) * step;
    double c = std::round((s.maximum - s.minimum) / step);
    if (!std::isfinite(c) || c < 1) c = 1;
    s.count = static_cast<int>(std::min<double>(c, Chart::kMaxTicks));
    // The maximum is recomputed from the clamped count, so the last tick always equals the
    // maximum.
    s.maximum = s.minimum + s.count * step;
    return s;
}

namespace {

QString label(double v, const ChartAxis& a, double step, QChar sep) {
    // The cut-off is relative to the step, so it scales with the axis.
    if (std::fabs(v) < step * 1e-9) v = 0;  // no "-0" or 1e-17 at the origin
    if (!a.labelFormat.isEmpty()) return formatNumberPattern(v, a.labelFormat, sep);
    return formatGeneral(v, 6, 2, sep);
}

// Cuts a segment to the rectangle (Liang-Barsky); false when nothing of it is inside.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r) {
    // t0 and t1 are the parameters of the entering and leaving points along a→b; p[i] == 0 means
    // the segment is parallel to that edge and lies wholly outside it when q[i] < 0.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) return false;
    // The original start is kept because `a` is overwritten before `b` is computed from it.
    const QPointF a0 = a;
    a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
    b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
    return true;
}

}  // namespace

std::vector<Item> layoutChart(const Chart& c, const QRectF& box, PreparedReport& out, QChar sep,
                              QStringList* warnings) {
    installFontSubstitutions();
    std::vector<Item> items;
    RectItem bg;
    bg.rect = box;
    bg.fill = c.fill;
    bg.color = c.frameColor;
    // The background and frame rectangle is the first item pushed.
    items.push_back(bg);

    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (const auto& s : c.series)
        for (const QPointF& p : s.points) {
            // Only finite points count towards the extents; with none, axisScale falls back to
            // 0..1.
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
            xmin = std::min(xmin, p.x());
            xmax = std::max(xmax, p.x());
            ymin = std::min(ymin, p.y());
            ymax = std::max(ymax, p.y());
        }
    bool fbx = false, fby = false;
    const AxisScale sx = axisScale(c.xAxis, xmin, xmax, &fbx);
    const AxisScale sy = axisScale(c.yAxis, ymin, ymax, &fby);
    if (warnings) {
        if (fbx)
            *warnings << QStringLiteral(
                             "chart \"%1\": X axis settings unusable; scaled automatically")
                             .arg(c.name);
        if (fby)
            *warnings << QStringLiteral(
                             "chart \"%1\": Y axis settings unusable; scaled automatically")
                             .arg(c.name);
    }

    const int fontIdx = out.addFont(c.font);
    FontSpec titleFont = c.font;
    titleFont.bold = true;
    titleFont.size = c.font.size + 2;
    const int titleIdx = out.addFont(titleFont);
    QFontMetricsF fm(font96(c.font), &measuringDevice());
    QFontMetricsF tfm(font96(titleFont), &measuringDevice());
    const double lh = fm.height() + 2 * kTextPadY;

    auto text = [&](const QRectF& r, const QString& s, int font, HAlign h) {
        TextItem t;
        t.rect = r;
        t.text = s;
        t.font = font;
        t.hAlign = h;
        t.vAlign = VAlign::Center;
        t.wordWrap = false;
        items.push_back(t);
    };

    // Starting margins inside the box; each element placed below narrows the remaining plot area.
    double top = box.top() + 4, bottom = box.bottom() - 4, left = box.left() + 4,
           right = box.right() - 8;
    if (c.titleVisible && !c.title.isEmpty()) {
        text(QRectF(box.left(), top, box.width(), tfm.height() + 2 * kTextPadY), c.title, titleIdx,
             HAlign::Center);
        top += tfm.height() + 2 * kTextPadY + 2;
    }
    if (c.legendVisible && !c.series.empty()) {
        // One row per series above the plot: a short line in its colour and its name.
        for (const auto& s : c.series) {
            LineItem li;
            // Legend rows sit at the right edge and stack downwards, pushing the plot below them.
            li.from = QPointF(right - 120, top + lh / 2);
            li.to = QPointF(right - 100, top + lh / 2);
            li.color = s.color;
            li.width = s.lineWidth;
            items.push_back(li);
            text(QRectF(right - 96, top, 96, lh), s.name, fontIdx, HAlign::Left);
            top += lh;
        }
    }
    if (c.xAxis.titleVisible && !c.xAxis.title.isEmpty()) {
        bottom -= lh;
        text(QRectF(box.left(), bottom, box.width(), lh), c.xAxis.title, fontIdx, HAlign::Center);
    }
    if (c.yAxis.titleVisible && !c.yAxis.title.isEmpty()) {
        // Written above the axis rather than turned: every output keeps it as plain text.
        text(QRectF(left, top, box.width() / 2, lh), c.yAxis.title, fontIdx, HAlign::Left);
        top += lh;
    }
    double labelW = 0;
    QStringList ylabels;
    if (c.yAxis.labelsVisible) {
        // All y labels are formatted first so the widest one decides how far the plot moves right;
        // ylabels is filled only when labels are visible, matching its later use.
        for (int i = 0; i <= sy.count; ++i) {
            ylabels << label(sy.minimum + i * sy.step, c.yAxis, sy.step, sep);
            labelW = std::max(labelW, fm.horizontalAdvance(ylabels.back()) + 2 * kTextPadX + 2);
        }
        left += labelW;
    }
    if (c.xAxis.labelsVisible) bottom -= lh;
    // Half a line of headroom, because the top tick's label is centred on the plot's top edge.
    top += lh / 2;                                             // room for the top label
    // A box too small for a plot still returns the background, title and legend.
    if (right - left < 10 || bottom - top < 10) return items;  // too small for a plot
    const QRectF plot(QPointF(left, top), QPointF(right, bottom));
    auto mapX = [&](double x) {
        // Both mappings divide by maximum − minimum, which axisScale keeps above zero; y is
        // flipped because report y grows downwards.
        return plot.left() + (x - sx.minimum) / (sx.maximum - sx.minimum) * plot.width();
    };
    auto mapY = [&](double y) {
        return plot.bottom() - (y - sy.minimum) / (sy.maximum - sy.minimum) * plot.height();
    };
    // Labels and grid; a crowded axis labels only every k-th tick.
    const int xEvery = std::max(
        1, static_cast<int>(std::ceil((sx.count + 1) * 60.0 / std::max(1.0, plot.width()))));
    const int yEvery = std::max(
        1, static_cast<int>(std::ceil((sy.count + 1) * lh / std::max(1.0, plot.height()))));
    for (int i = 0; i <= sx.count; ++i) {
        const double x = mapX(sx.minimum + i * sx.step);
        // Only inner ticks get grid lines; the frame draws the outer edges.
        if (c.grid && i > 0 && i < sx.count) {
            LineItem g;
            g.from = QPointF(x, plot.top());
            g.to = QPointF(x, plot.bottom());
            g.color = 0xFFC0C0C0u;
            g.width = 0.5;
            items.push_back(g);
        }
        if (c.xAxis.labelsVisible && i % xEvery == 0)
            text(QRectF(x - 30, plot.bottom() + 1, 60, lh),
                 label(sx.minimum + i * sx.step, c.xAxis, sx.step, sep), fontIdx, HAlign::Center);
    }
    for (int i = 0; i <= sy.count; ++i) {
        const double y = mapY(sy.minimum + i * sy.step);
        if (c.grid && i > 0 && i < sy.count) {
            LineItem g;
            g.from = QPointF(plot.left(), y);
            g.to = QPointF(plot.right(), y);
            g.color = 0xFFC0C0C0u;
            g.width = 0.5;
            items.push_back(g);
        }
        if (c.yAxis.labelsVisible && i % yEvery == 0)
            text(QRectF(plot.left() - labelW, y - lh / 2, labelW - 2, lh), ylabels[i], fontIdx,
                 HAlign::Right);
    }
    RectItem frame;
    frame.rect = plot;
    frame.color = kBlack;
    items.push_back(frame);
    // A non-finite point breaks the line, leaving a gap instead of joining its neighbours.
    for (const auto& s : c.series) {
        bool havePrev = false;
        QPointF prev;
        for (const QPointF& pt : s.points) {
            if (!std::isfinite(pt.x()) || !std::isfinite(pt.y())) {
                havePrev = false;
                continue;
            }
            const QPointF m(mapX(pt.x()), mapY(pt.y()));
            if (havePrev) {
                QPointF a = prev, b = m;
                // Segments are clipped because a manual scale can leave points outside the plot;
                // prev keeps the unclipped point so the next segment starts at the true position.
                if (clipSegment(a, b, plot)) {
                    LineItem li;
                    li.from = a;
                    li.to = b;
                    li.color = s.color;
                    li.width = s.lineWidth;
                    items.push_back(li);
                }
            }
            // Markers are drawn only for points inside the plot, with a radius of at least one
            // unit.
            if (s.markers && plot.contains(m)) {
                RectItem dot;
                const double r = std::max(1.0, s.markerSize / 2);
                dot.rect = QRectF(m.x() - r, m.y() - r, 2 * r, 2 * r);
                dot.form = Shape::Form::Ellipse;
                dot.color = s.color;
                dot.fill = kWhite;
                dot.width = s.lineWidth;
                items.push_back(dot);
            }
            prev = m;
            havePrev = true;
        }
    }
    return items;
}

}  // namespace tiberlan::engine::detail
