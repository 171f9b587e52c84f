// Group windows, the additional-calculation table and the pressure program rows.
#include <cmath>

#include "records/numfmt.h"
#include "reports/content/content_internal.h"

namespace tiberlan::reports {

using namespace detail;

GroupWindow GroupTimeWindow(const TChromModule& chrom, int groupIndex, const FormatSettings& fmt) {
    GroupWindow w;
    // An invalid group index returns the window exactly as default-constructed.
    if (!validGroup(chrom, groupIndex)) return w;
    const TYPE_GROUP& g = chrom.methGROUPS[std::size_t(groupIndex)].GroupInfo;
    const TYPE_METHOD& m = chrom.method;
    // Identification type 2 reads the window as retention indexes instead of times.
    const bool byIndex = m.bIdent_Type == 2;
    w.valid = true;
    w.begin = byIndex ? double(g.dGroup_IndexBeg) : double(g.dGroup_TimeBeg);
    w.end = byIndex ? double(g.dGroup_IndexEnd) : double(g.dGroup_TimeEnd);
    if (m.bType_Calcul == 1 && m.bType_CalculAdd == 3 && w.begin == 0 && w.end == 0) {
        // Gasoline groups without a window take the position of their first component.
        const int number = groupIndex + 1;
        for (int i = 0; i < compCount(chrom); ++i) {
            const TYPE_COMP& c = chrom.methCOMPS[std::size_t(i)].CompInfo;
            const std::int32_t second = c.iGroup_Num[1];
            if (second != number) continue;
            const double v = byIndex ? double(c.dComp_Index) : double(c.dComp_Time);
            w.begin = w.end = v;
            w.text = ShortestText(v, fmt);
            return w;
        }
        // With no matching component, the text is "-" and begin and end stay 0.
        w.text = QStringLiteral("-");
        return w;
    }
    // For example, begin 1.5 and end 3.2 give "1.5 - 3.2".
    w.text = ShortestText(w.begin, fmt) + QStringLiteral(" - ") + ShortestText(w.end, fmt);
    return w;
}

AddCalcTable ParseAddCalcText(const QString& text) {
    AddCalcTable t;
    if (text.isEmpty()) return t;
    // Lines end at CR LF, CR or LF; a final break adds no empty row.
    QString current;
    bool open = false;
    // Each line becomes one row, split at TABs.
    auto flush = [&] {
        t.rows.push_back(current.split(u'\t'));
        current.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            flush();
            open = false;
            // CR LF counts as one break: "a\tb\r\n\r\nc" gives the rows [a, b], [""] and [c].
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            current += c;
            open = true;
        }
    }
    // A last line with no break after it still becomes a row, while "a\n" gives a single row.
    if (open) flush();
    return t;
}

int AddCalcTable::columnsOf(int row) const {
    // A row out of range, or one holding fewer than two cells, counts as one column.
    if (row < 0 || row >= rowCount()) return 1;
    const int n = int(rows[std::size_t(row)].size());
    return n < 2 ? 1 : n;
}

int AddCalcTable::columnCount() const {
    int n = 1;
    for (int r = 0; r < rowCount(); ++r) n = std::max(n, columnsOf(r));
    return n;
}

QString AddCalcTable::cell(int column, int row) const {
    if (row < 0 || row >= rowCount() || column < 0) return {};
    const QStringList& cells = rows[std::size_t(row)];
    if (column >= cells.size()) return {};
    return cells[column].trimmed();
}

std::vector<int> AddCalcColumnWidths(const AddCalcTable& table, int limitPageWidth) {
    std::vector<int> w(std::size_t(table.columnCount()), 0);
    for (int r = 0; r < table.rowCount(); ++r) {
        // Single-cell rows do not widen any column; AddCalcCellWidth gives them the whole page
        // width.
        if (table.columnsOf(r) < 2) continue;
        for (int c = 0; c < int(w.size()); ++c) {
            // The platform's Round: halves to even (3 characters are 22 units, 5 are 38).
            const int len = int(records::roundHalfEven(table.cell(c, r).size() * 7.5));
            w[std::size_t(c)] = std::max(w[std::size_t(c)], len);
        }
    }
    long long sum = 0;
    for (int x : w) sum += x;
    // Columns wider in total than the page limit are scaled in proportion: widths 300 and 300 with
    // a limit of 450 become 225 each. After rounding, the sum can still differ from the limit by a
    // unit or so.
    if (sum > limitPageWidth && sum > 0) {
        for (int& x : w)
            x = int(records::roundHalfEven(double(limitPageWidth) / double(sum) * x));
    }
    return w;
}

int AddCalcCellWidth(const AddCalcTable& table, const std::vector<int>& widths, int column, int row,
                     int limitPageWidth) {
    // In a row with several cells, each column takes its computed width; in a single-cell row,
    // column 0 takes the page width and every other column gets 0 and is hidden.
    if (table.columnsOf(row) > 1)
        return column >= 0 && column < int(widths.size()) ? widths[std::size_t(column)] : 0;
    return column == 0 ? limitPageWidth : 0;
}

// Counts up to the last of the 10 steps with any non-zero value, so zero steps before it count
// too: if only the third step is set, the result is 3.
int PressureProgramRows(const TYPE_METHOD& m) {
    int n = 0;
    for (int i = 0; i < 10; ++i) {
        const double c = m.dContr_PressC[i], t = m.dContr_PressT[i], s = m.dContr_PressS[i];
        if (c != 0 || t != 0 || s != 0) n = i + 1;
    }
    return n;
}

}  // namespace tiberlan::reports
