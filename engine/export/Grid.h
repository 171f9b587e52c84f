// The shared reading of a prepared page for the document and spreadsheet exports: its texts
// arranged in rows (by top) and columns (by left edge), in reading order, each cell keeping the
// place and look of its text (frame, fill); and the page as blocks from top to bottom (rows of
// texts and pictures) for the formats that flow.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "engine/Prepared.h"

namespace tiberlan::engine::detail {

struct GridCell {
    int column = 0;
    QString text;
    int font = 0;
    uint32_t color = kBlack;
    HAlign align = HAlign::Left;
    std::optional<double> number;  // the text is a plain decimal number
    QRectF rect;                   // where the text stands (united when texts share the cell)
    Frame frame;
    uint32_t fill = kNoColor;
    VAlign vAlign = VAlign::Top;
    QString numberFormat;  // how a number cell shows its value ("0.00"); empty for text
    int span = 1;  // grid columns the text covers (never into the next cell of its row)
};

struct GridRow {
    double top = 0, bottom = 0;
    std::vector<GridCell> cells;  // by column, one cell per column
};

struct PageGrid {
    std::vector<double> columns;  // left edges in units, ascending
    std::vector<GridRow> rows;    // top to bottom
};

PageGrid buildGrid(const PreparedPage& page);

// Width of each grid column in units: to the next column, the last one to the page's right edge.
std::vector<double> columnWidths(const PageGrid& grid, const PreparedPage& page);

// How a spreadsheet cell looks; the formats keep one cell style per distinct look.
struct CellLook {
    int font = 0;
    uint32_t color = kBlack;
    Frame frame;
    uint32_t fill = kNoColor;
    HAlign align = HAlign::Left;
    QString numberFormat;
    bool operator==(const CellLook&) const = default;
};
CellLook cellLook(const GridCell& c);
// Distinct looks of every cell of the grids, in first-use order.
std::vector<CellLook> cellLooks(const std::vector<PageGrid>& grids);
int lookIndex(const std::vector<CellLook>& looks, const GridCell& c);

// What a flowing format (RTF, ODT) lays out as one table row: grid rows that overlap in height
// merged into one, whose cells are the texts that overlap in width (top to bottom); or a picture;
// or a horizontal line.
struct BlockCell {
    QRectF rect;                           // the united place of its texts
    std::vector<const GridCell*> parts;  // top to bottom
};
struct PageBlock {
    double top = 0, bottom = 0;
    std::vector<BlockCell> cells;  // left to right
    const ImageItem* image = nullptr;
    const LineItem* line = nullptr;
    bool text() const { return !image && !line; }
};
// The blocks of a page ordered by top.
std::vector<PageBlock> pageBlocks(const PreparedPage& page, const PageGrid& grid);

// The rows of a spreadsheet made of a page: its grid rows and, before the rows below it, a row
// of its own for each picture; by top.
struct SheetRow {
    const GridRow* row = nullptr;
    const ImageItem* picture = nullptr;
};
std::vector<SheetRow> sheetRows(const PreparedPage& page, const PageGrid& grid);
// The grid column a left edge `x` falls in (0 when left of all).
int gridColumnAt(const PageGrid& grid, double x);

// A horizontal line, which the flowing formats lay out as a block of its own; every other line
// and every shape they draw at its place on the page.
bool isRule(const LineItem& l);

// Where a flowing format puts each block of a page, starting at `startY`: the gap above it, its
// top and its height. A block overlapping the one before starts below it and gives up at most a
// little of its height (more would cut its text), so then the page flows on instead.
struct FlowBlock {
    const PageBlock* block = nullptr;
    double gap = 0, top = 0, height = 0;
};
std::vector<FlowBlock> flowBlocks(const std::vector<PageBlock>& blocks, double startY);

// The cells of a block laid out as one table row from `left` to at most `right`: each text,
// picture or rule where it stands, empty cells for the gaps between them.
struct FlowCell {
    double left = 0, right = 0;
    bool gap = false;
    const BlockCell* text = nullptr;  // set for the texts of a text block
};
std::vector<FlowCell> flowCells(const PageBlock& block, double left, double right);

// The part of the report image a picture item shows, as PNG bytes; empty when it has none.
QByteArray picturePng(const PreparedReport& r, const ImageItem& item, QSize* pixels = nullptr);

// The margins a flowing format gives a page: at most `preferred`, never more than the room the
// page's items leave at each edge, so the content keeps its place on the paper.
struct PageMargins {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PageMargins&) const = default;
};
PageMargins contentMargins(const PreparedPage& page, double preferred);

// A strict decimal number: optional sign, digits, one '.' or ',' decimal separator, optional
// exponent; finite only. Anything else (blanks inside, thousands separators, "nan", hex) is text.
std::optional<double> parseCellNumber(const QString& text);
// The spreadsheet number format that shows a number as `text` shows it: its decimals, leading
// zeros and exponent ("0.00" for "0.00", "0.000E+00" for "1.500e-3"); "0" for integers.
QString numberFormatOf(const QString& text);

}  // namespace tiberlan::engine::detail
