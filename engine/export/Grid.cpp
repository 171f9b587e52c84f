/*
 * Reads a prepared page's texts into a grid and derives from it what the document and spreadsheet
 * exports need. buildGrid clusters left edges into columns and tops into rows, joins texts that
 * land in the same cell, and gives cells whose text is a plain number a matching number format.
 * pageBlocks and sheetRows then order the grid rows by top, together with pictures and, for
 * pageBlocks, horizontal rules; flowBlocks and flowCells place those blocks on the paper. Blocks,
 * sheet rows and flow results hold raw pointers into the grid, the page and the block vector, so
 * those must outlive them and stay unchanged while they are used.
 */
#include "export/Grid.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tiberlan::engine::detail {

std::optional<double> parseCellNumber(const QString& text) {
    // The pattern is the only gate: inner blanks, two separators or a lone sign are rejected
    // before any conversion, and text over 40 characters is treated as text too.
    static const QRegularExpression re(
        QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 40 || !re.match(t).hasMatch()) return std::nullopt;
    QString c = t;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = c.toDouble(&ok);
    // Only finite values pass, so an exponent too large to represent leaves the cell as text.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString numberFormatOf(const QString& text) {
    // Captures the whole digits, the decimals and the exponent digits separately, so that each
    // part can be rebuilt as zeros.
    static const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]+)(?:[.,]([0-9]+))?(?:[eE][+-]?([0-9]+))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    // buildGrid calls this only after parseCellNumber accepted the text, so this branch is a
    // fallback.
    if (!m.hasMatch()) return QStringLiteral("General");
    const QString whole = m.captured(1);
    // "007" keeps its zeros; "12" is shown by a single required digit.
    QString f = whole.size() > 1 && whole.startsWith(QLatin1Char('0'))
                    ? QString(std::min<qsizetype>(whole.size(), 30), QLatin1Char('0'))
                    : QStringLiteral("0");
    // Zeros are capped at 30 for the whole and the decimal digits and at 3 for the exponent;
    // "007.50" gives "000.00" and "12.5" gives "0.0".
    const qsizetype decimals = std::min<qsizetype>(m.captured(2).size(), 30);
    if (decimals > 0) f += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    // The exponent is always written as "E+" with one zero per exponent digit of the text, so
    // "2e10" gives "0E+00".
    if (m.capturedLength(3) > 0)
        f += QStringLiteral("E+") + QString(std::min<qsizetype>(m.capturedLength(3), 3),
                                             QLatin1Char('0'));
    return f;
}

PageGrid buildGrid(const PreparedPage& page) {
    constexpr double kTolerance = 3.0;  // units; texts this close share a row or a column
    std::vector<const TextItem*> texts;
    for (const auto& it : page.items)
        if (auto* t = std::get_if<TextItem>(&it))
            if (!t->text.trimmed().isEmpty()) texts.push_back(t);
    PageGrid g;
    std::vector<double> lefts;
    for (auto* t : texts) lefts.push_back(t->rect.left());
    std::sort(lefts.begin(), lefts.end());
    // A left edge opens a new column only when it lies more than kTolerance past the start of the
    // last column, so lefts 10, 12 and 14 give columns at 10 and 14 rather than one chained
    // column.
    for (double x : lefts)
        if (g.columns.empty() || x - g.columns.back() > kTolerance) g.columns.push_back(x);
    // Maps a left edge to the last column starting at or before x + kTolerance; with columns 10
    // and 50, x = 52 gives column 1, and x = 5 gives 0 through the clamp.
    auto columnOf = [&](double x) {
        auto it = std::upper_bound(g.columns.begin(), g.columns.end(), x + kTolerance);
        return std::max(0, static_cast<int>(it - g.columns.begin()) - 1);
    };
    // Stable, so texts with equal tops keep their page order, which decides the order of the words
    // joined into one cell.
    std::stable_sort(texts.begin(), texts.end(), [](const TextItem* a, const TextItem* b) {
        return a->rect.top() < b->rect.top();
    });
    for (auto* t : texts) {
        // A row is opened by its first text, and a later text joins it while its top stays within
        // kTolerance of that first top, not of the text before it.
        if (g.rows.empty() || t->rect.top() - g.rows.back().top > kTolerance) {
            GridRow r;
            r.top = t->rect.top();
            r.bottom = t->rect.bottom();
            g.rows.push_back(r);
        }
        GridRow& row = g.rows.back();
        row.bottom = std::max(row.bottom, t->rect.bottom());
        const int col = columnOf(t->rect.left());
        auto same = std::find_if(row.cells.begin(), row.cells.end(),
                                 [&](const GridCell& c) { return c.column == col; });
        // A second text in the same row and column is appended after a space and widens the cell's
        // rect; font, colours, frame and alignment stay those of the first text.
        if (same != row.cells.end()) {
            same->text += QLatin1Char(' ') + t->text;
            same->number.reset();
            same->rect = same->rect.united(t->rect);
            continue;
        }
        GridCell c;
        c.column = col;
        c.text = t->text;
        c.font = t->font;
        c.color = t->color;
        c.align = t->hAlign;
        c.rect = t->rect;
        c.frame = t->frame;
        c.fill = t->fill;
        c.vAlign = t->vAlign;
        row.cells.push_back(c);
    }
    // Cells are sorted by column only after every text is placed, because texts arrive ordered by
    // top, not by left.
    for (auto& r : g.rows) {
        std::sort(r.cells.begin(), r.cells.end(),
                  [](const GridCell& a, const GridCell& b) { return a.column < b.column; });
        for (size_t i = 0; i < r.cells.size(); ++i) {
            GridCell& c = r.cells[i];
            // The number is parsed from the final, possibly joined text, so a cell holding "1" and
            // "2" becomes the text "1 2".
            c.number = parseCellNumber(c.text);
            if (c.number) c.numberFormat = numberFormatOf(c.text);
            // A cell spreads right over each following grid column that starts inside its text,
            // stopping at the next occupied column or the grid's end; with columns 10, 50 and 90,
            // a text at 10 ending at 95 and a neighbour in column 2, span becomes 2.
            const int limit = i + 1 < r.cells.size() ? r.cells[i + 1].column
                                                      : static_cast<int>(g.columns.size());
            while (c.column + c.span < limit &&
                   g.columns[static_cast<size_t>(c.column + c.span)] < c.rect.right() - kTolerance)
                ++c.span;
        }
    }
    return g;
}

std::vector<double> columnWidths(const PageGrid& grid, const PreparedPage& page) {
    std::vector<double> w;
    for (size_t i = 0; i < grid.columns.size(); ++i) {
        // The last column runs to the page width, and each width is at least 8 units, so columns
        // at 10 and 12 still give 8.
        const double next = i + 1 < grid.columns.size() ? grid.columns[i + 1] : page.width;
        w.push_back(std::max(8.0, next - grid.columns[i]));
    }
    return w;
}

CellLook cellLook(const GridCell& c) {
    CellLook l;
    l.font = c.font;
    l.color = c.color;
    // A frame with no lines is replaced by a default Frame, so cells whose invisible frames differ
    // only in colour or width still share one look.
    l.frame = c.frame.lines ? c.frame : Frame{};
    l.fill = c.fill;
    l.align = c.align;
    l.numberFormat = c.numberFormat;
    return l;
}

std::vector<CellLook> cellLooks(const std::vector<PageGrid>& grids) {
    std::vector<CellLook> looks;
    // A linear search keeps first-use order; lookIndex finds the same positions because it builds
    // each look the same way.
    for (const PageGrid& g : grids)
        for (const GridRow& row : g.rows)
            for (const GridCell& c : row.cells)
                if (std::find(looks.begin(), looks.end(), cellLook(c)) == looks.end())
                    looks.push_back(cellLook(c));
    return looks;
}

int lookIndex(const std::vector<CellLook>& looks, const GridCell& c) {
    const auto it = std::find(looks.begin(), looks.end(), cellLook(c));
    // Falls back to look 0 when the cell's look is absent, which cannot happen for grids that were
    // passed to cellLooks.
    return it == looks.end() ? 0 : static_cast<int>(it - looks.begin());
}

std::vector<PageBlock> pageBlocks(const PreparedPage& page, const PageGrid& grid) {
    std::vector<PageBlock> blocks;
    for (const auto& it : page.items) {
        if (auto* im = std::get_if<ImageItem>(&it)) {
            PageBlock b;
            b.top = im->rect.top();
            b.bottom = im->rect.bottom();
            b.image = im;
            blocks.push_back(b);
        } else if (auto* l = std::get_if<LineItem>(&it)) {
            // Only horizontal rules become blocks; every other line is left out of the flow.
            if (!isRule(*l)) continue;
            PageBlock b;
            // The rule's block is centred on its y and at least 1 unit tall, so a hairline of
            // width 0.2 at y 100 spans 99.9 to 100.9.
            b.top = l->from.y() - l->width / 2;
            b.bottom = b.top + std::max(1.0, l->width);
            b.line = l;
            blocks.push_back(b);
        }
    }
    // Grid rows that overlap in height form one block.
    PageBlock text;
    std::vector<const GridCell*> cells;
    // flush turns the collected rows into one text block: cells are sorted by left, and a cell
    // starting more than 1 unit before the right end of the previous cell joins it as a further
    // part.
    auto flush = [&] {
        if (cells.empty()) return;
        std::stable_sort(cells.begin(), cells.end(), [](const GridCell* a, const GridCell* b) {
            return a->rect.left() < b->rect.left();
        });
        for (const GridCell* c : cells) {
            if (!text.cells.empty() && c->rect.left() < text.cells.back().rect.right() - 1) {
                BlockCell& bc = text.cells.back();
                bc.rect = bc.rect.united(c->rect);
                bc.parts.push_back(c);
            } else {
                text.cells.push_back({c->rect, {c}});
            }
        }
        // The parts of a joined cell are read top to bottom, such as a label above its value.
        for (BlockCell& bc : text.cells)
            std::stable_sort(bc.parts.begin(), bc.parts.end(),
                             [](const GridCell* a, const GridCell* b) {
                                 return a->rect.top() < b->rect.top();
                             });
        blocks.push_back(text);
        text = PageBlock{};
        cells.clear();
    };
    for (const GridRow& row : grid.rows) {
        // A row starts a new block once its top reaches the current block's bottom less 1 unit;
        // with a block ending at 120, a row at 119 starts a new block and a row at 118 joins it.
        if (!cells.empty() && row.top >= text.bottom - 1) flush();
        if (cells.empty()) text.top = row.top;
        text.bottom = std::max(text.bottom, row.bottom);
        for (const GridCell& c : row.cells) cells.push_back(&c);
    }
    // Flushes the last block, then sorts all blocks by top; the sort is stable, so pictures and
    // rules, added first, stay ahead of text blocks with the same top.
    flush();
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const PageBlock& a, const PageBlock& b) { return a.top < b.top; });
    return blocks;
}

std::vector<SheetRow> sheetRows(const PreparedPage& page, const PageGrid& grid) {
    std::vector<SheetRow> rows;
    for (const auto& it : page.items)
        if (auto* im = std::get_if<ImageItem>(&it)) rows.push_back({nullptr, im});
    for (const GridRow& row : grid.rows) rows.push_back({&row, nullptr});
    auto topOf = [](const SheetRow& e) { return e.row ? e.row->top : e.picture->rect.top(); };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const SheetRow& a, const SheetRow& b) { return topOf(a) < topOf(b); });
    return rows;
}

// A linear scan returns the last column whose left edge is at or before x, with 0.01 slack for
// rounding; an empty grid or an x left of every column gives 0.
int gridColumnAt(const PageGrid& grid, double x) {
    int col = 0;
    while (col + 1 < static_cast<int>(grid.columns.size()) &&
           grid.columns[static_cast<size_t>(col + 1)] <= x + 0.01)
        ++col;
    return col;
}

bool isRule(const LineItem& l) {
    // Horizontal within half a unit and at least 1 unit long; a vertical or sloping line fails.
    return std::abs(l.from.y() - l.to.y()) <= 0.5 && std::abs(l.from.x() - l.to.x()) >= 1;
}

std::vector<FlowBlock> flowBlocks(const std::vector<PageBlock>& blocks, double startY) {
    std::vector<FlowBlock> out;
    // y is the bottom of the last placed block; blocks must come in top order, as pageBlocks
    // returns them.
    double y = startY;
    for (const PageBlock& b : blocks) {
        FlowBlock f;
        f.block = &b;
        f.top = std::max(b.top, y);
        // The gap is the room between the previous block and this one, dropped when it is under 1
        // unit.
        f.gap = b.top - y >= 1 ? b.top - y : 0;
        const double natural = b.bottom - b.top;
        // A text block pushed down by an overlap keeps at least its natural height less 2 units,
        // while pictures and rules keep their full height; a text block from 100 to 130 after y
        // 110 gets top 110, bottom 138 and height 28.
        const double bottom = b.text() ? std::max(b.bottom, f.top + natural - 2.0) : f.top + natural;
        f.height = std::max(1.0, bottom - f.top);
        y = f.top + f.height;
        out.push_back(f);
    }
    return out;
}

std::vector<FlowCell> flowCells(const PageBlock& block, double left, double right) {
    std::vector<FlowCell> out;
    double x = left;
    // gapTo adds an empty cell only for a gap of at least 1 unit, and never moves x back when a
    // cell overlaps the one before.
    auto gapTo = [&](double to) {
        if (to - x < 1) return;
        out.push_back({x, to, true, nullptr});
        x = to;
    };
    auto cellTo = [&](double to, const BlockCell* text) {
        // Each cell is at least 1 unit wide, so a text whose left edge lies behind x still gets a
        // column of its own.
        const double edge = std::max(x + 1, to);
        out.push_back({x, edge, false, text});
        x = edge;
    };
    if (block.image) {
        gapTo(block.image->rect.left());
        cellTo(std::min(block.image->rect.right(), right), nullptr);
    } else if (block.line) {
        const LineItem& l = *block.line;
        gapTo(std::min(l.from.x(), l.to.x()));
        cellTo(std::min(std::max(l.from.x(), l.to.x()), right), nullptr);
    } else {
        for (size_t i = 0; i < block.cells.size(); ++i) {
            const BlockCell& bc = block.cells[i];
            gapTo(bc.rect.left());
            double edge = std::min(bc.rect.right(), right);
            // A text cell is cut at the next cell's left edge and at right, so neighbouring cells
            // never overlap in the row.
            if (i + 1 < block.cells.size()) edge = std::min(edge, block.cells[i + 1].rect.left());
            cellTo(edge, &bc);
        }
    }
    return out;
}

QByteArray picturePng(const PreparedReport& r, const ImageItem& item, QSize* pixels) {
    // An index out of range, a missing or null image, an empty crop or a failed encode all give an
    // empty array, and pixels is then left untouched.
    if (item.image < 0 || item.image >= static_cast<int>(r.images().size())) return {};
    const auto& img = r.images()[static_cast<size_t>(item.image)];
    if (!img || img->isNull()) return {};
    // An empty source rect means the whole image; otherwise the rect is rounded outward to whole
    // pixels before cropping.
    const QImage part = item.source.isEmpty() ? *img : img->copy(item.source.toAlignedRect());
    if (part.isNull()) return {};
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    if (!part.save(&b, "PNG")) return {};
    if (pixels) *pixels = part.size();
    return png;
}

PageMargins contentMargins(const PreparedPage& page, double preferred) {
    // Starts from an inverted box so that the first item sets every edge.
    double left = page.width, top = page.height, right = 0, bottom = 0;
    auto take = [&](const QRectF& rc) {
        left = std::min(left, rc.left());
        top = std::min(top, rc.top());
        right = std::max(right, rc.right());
        bottom = std::max(bottom, rc.bottom());
    };
    for (const auto& it : page.items) {
        if (auto* t = std::get_if<TextItem>(&it)) take(t->rect);
        // A line counts as the box between its end points, which may be flat.
        if (auto* l = std::get_if<LineItem>(&it)) take(QRectF(l->from, l->to).normalized());
        if (auto* s = std::get_if<RectItem>(&it)) take(s->rect);
        if (auto* im = std::get_if<ImageItem>(&it)) take(im->rect);
    }
    // A page with no items, or with items of no width, gets the preferred margin on every side.
    if (right <= left) return {preferred, preferred, preferred, preferred};
    // Each margin is the room left at that edge clamped to 0..preferred; on a page 595 wide with
    // preferred 40 and items from 25 to 560, left is 25 and right is 35.
    auto clampTo = [&](double room) { return std::clamp(room, 0.0, preferred); };
    return {clampTo(left), clampTo(top), clampTo(page.width - right),
            clampTo(page.height - bottom)};
}

}  // namespace tiberlan::engine::detail
