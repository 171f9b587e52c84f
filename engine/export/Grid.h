// The shared reading of a prepared page for text and spreadsheet exports: its texts arranged in
// rows (by top) and columns (by left edge), in reading order.
#pragma once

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

// A strict decimal number: optional sign, digits, one '.' or ',' decimal separator, optional
// exponent; finite only. Anything else (blanks inside, thousands separators, "nan", hex) is text.
std::optional<double> parseCellNumber(const QString& text);

}  // namespace tiberlan::engine::detail
