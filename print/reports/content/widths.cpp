// Column widths of the chromatogram report's tables, fitted to the page.
#include <algorithm>
#include <cmath>

#include "reports/content/chrom_content.h"

namespace tiberlan::reports {

namespace {

constexpr int kFirstColumn = 33;  // ceil(32.5)
constexpr double kUnitsPerChar = 6.5;
constexpr double kMaxSetting = 10000;  // a width setting above this is taken as this

// ceil(6.5 x setting); a setting that is not a finite positive number counts as 0.
int columnWidth(float setting) {
    double s = setting;
    if (!std::isfinite(s) || s <= 0) return 0;
    s = std::min(s, kMaxSetting);
    return int(std::ceil(kUnitsPerChar * s));
}

int sum(const std::vector<int>& w) {
    long long t = 0;
    for (int x : w) t += x;
    return int(std::min<long long>(t, 1 << 30));
}

// Packed record fields are read element by element, never bound to references.
template <class Setting, class Out>
std::vector<int> switchedWidths(int n, Setting setting, Out out) {
    std::vector<int> w(std::size_t(n), 0);
    w[0] = kFirstColumn;
    for (int i = 1; i < n; ++i) w[std::size_t(i)] = out(i) ? columnWidth(setting(i)) : 0;
    return w;
}

}  // namespace

void FitColumns(std::vector<int>& widths, int limitPageWidth) {
    if (widths.empty()) return;
    const int first = widths[0];
    const int rest = sum(widths) - first;
    if (rest <= 0) {
        // Only the number column is on: it alone spans the page, as a full table would.
        widths[0] = std::max(first, limitPageWidth);
        return;
    }
    // The columns after the first share what the first leaves of the page; rounding down and
    // handing the remainder to the last visible column keeps the table exactly page wide (the
    // scaling by page width / (total - first) rounded up would run past the printable area by
    // the first column's width).
    const int room = std::max(0, limitPageWidth - first);
    const double factor = double(room) / rest;
    for (std::size_t i = 1; i < widths.size(); ++i) widths[i] = int(std::floor(widths[i] * factor));
    const int diff = limitPageWidth - sum(widths);
    if (diff > 0) {
        for (std::size_t i = widths.size(); i-- > 1;) {
            if (widths[i] > 0) {
                widths[i] += diff;
                break;
            }
        }
    }
}

TableWidths ComputeTableWidths(const INFORM_PRINT& pi, int limitPageWidth, bool noFitting) {
    TableWidths t;
    auto peak = switchedWidths(
        12, [&](int i) { return float(pi.fWidth_TabPeak[i]); },
        [&](int i) { return pi.bOut_TabPeak[i] != 0; });
    auto ident = switchedWidths(
        11, [&](int i) { return float(pi.fWidth_TabComp[i]); },
        [&](int i) { return pi.bOut_TabComp[i] != 0; });
    auto group = switchedWidths(
        11, [&](int i) { return float(pi.fWidth_TabGroup[i]); },
        [&](int i) { return pi.bOut_TabGroup[i] != 0; });
    std::vector<int> journal(4, 0);
    journal[0] = kFirstColumn;
    for (int i = 1; i < 4; ++i) {
        const float s = pi.fWidth_TabBook[i];
        journal[i] = columnWidth(s);
    }
    if (!noFitting) {
        FitColumns(peak, limitPageWidth);
        FitColumns(ident, limitPageWidth);
        FitColumns(group, limitPageWidth);
        // The journal keeps its proportions and never passes the page; it is not widened.
        const int rest = sum(journal) - journal[0];
        if (rest > 0) {
            const double factor = double(std::max(0, limitPageWidth - journal[0])) / rest;
            for (int i = 1; i < 4; ++i) journal[i] = int(std::floor(journal[i] * factor));
        }
    }
    std::copy(peak.begin(), peak.end(), t.peak.begin());
    std::copy(ident.begin(), ident.end(), t.ident.begin());
    std::copy(group.begin(), group.end(), t.group.begin());
    std::copy(journal.begin(), journal.end(), t.journal.begin());
    // Statistics: columns left to right; one that would overflow the page is dropped.
    long long running = 0;
    for (int i = 0; i < 14; ++i) {
        const float s = pi.fWidth_TabStatic[i];
        int w = i == 0 ? kFirstColumn : (pi.bOut_TabStatic[i] ? columnWidth(s) : 0);
        if (!noFitting && running + w > limitPageWidth) w = 0;
        running += w;
        t.stat[i] = w;
    }
    return t;
}

}  // namespace tiberlan::reports
