// Column widths of the tables and their fitting to the page.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "reports/content/chrom_content.h"

using namespace tiberlan::reports;

namespace {

template <std::size_t N>
int total(const std::array<int, N>& w) {
    return std::accumulate(w.begin(), w.end(), 0);
}

INFORM_PRINT allColumns(float width) {
    INFORM_PRINT pi{};
    for (int i = 0; i < 12; ++i) {
        pi.bOut_TabPeak[i] = 1;
        pi.fWidth_TabPeak[i] = width;
    }
    for (int i = 0; i < 11; ++i) {
        pi.bOut_TabComp[i] = pi.bOut_TabGroup[i] = 1;
        pi.fWidth_TabComp[i] = pi.fWidth_TabGroup[i] = width;
    }
    for (int i = 0; i < 14; ++i) {
        pi.bOut_TabStatic[i] = 1;
        pi.fWidth_TabStatic[i] = width;
    }
    for (int i = 0; i < 4; ++i) pi.fWidth_TabBook[i] = width;
    return pi;
}

}  // namespace

TEST(ContentWidths, TablesAreExactlyPageWideAndNeverWider) {
    // Narrow and wide settings, some columns switched off.
    for (float width : {3.0f, 10.0f, 17.3f, 60.0f}) {
        INFORM_PRINT pi = allColumns(width);
        pi.bOut_TabPeak[4] = 0;
        pi.bOut_TabPeak[11] = 0;  // the last column is off: the one before takes the rest
        const TableWidths t = ComputeTableWidths(pi, 650, false);
        EXPECT_EQ(t.peak[0], 33);
        EXPECT_EQ(t.peak[4], 0);
        EXPECT_EQ(t.peak[11], 0);
        EXPECT_EQ(total(t.peak), 650) << width;
        EXPECT_EQ(total(t.ident), 650) << width;
        EXPECT_EQ(total(t.group), 650) << width;
        EXPECT_LE(total(t.journal), 650) << width;
        EXPECT_LE(total(t.stat), 650) << width;
        EXPECT_GT(t.peak[10], 0);
    }
}

TEST(ContentWidths, ExportType7KeepsTheSettings) {
    INFORM_PRINT pi = allColumns(10);
    pi.bOut_TabPeak[3] = 0;
    const TableWidths t = ComputeTableWidths(pi, 10000, true);
    EXPECT_EQ(t.peak[0], 33);
    EXPECT_EQ(t.peak[1], 65);
    EXPECT_EQ(t.peak[3], 0);
    EXPECT_EQ(t.journal[2], 65);
    for (int i = 1; i < 14; ++i) EXPECT_EQ(t.stat[i], 65);
}

TEST(ContentWidths, StatisticsDropColumnsThatWouldOverflow) {
    INFORM_PRINT pi = allColumns(10);  // 65 each: 33 + 9 x 65 = 618 fits, the tenth does not
    pi.fWidth_TabStatic[12] = 2;       // 13 units: fits after the dropped ones
    const TableWidths t = ComputeTableWidths(pi, 650, false);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(t.stat[i], 65) << i;
    EXPECT_EQ(t.stat[10], 0);
    EXPECT_EQ(t.stat[11], 0);
    EXPECT_EQ(t.stat[12], 13);
    EXPECT_EQ(t.stat[13], 0);
    EXPECT_LE(total(t.stat), 650);
}

TEST(ContentWidths, HostileSettingsAreSanitised) {
    INFORM_PRINT pi = allColumns(10);
    pi.fWidth_TabPeak[2] = std::nanf("");
    pi.fWidth_TabPeak[3] = -50;
    pi.fWidth_TabPeak[5] = INFINITY;
    pi.fWidth_TabPeak[6] = 3e38f;
    pi.fWidth_TabBook[1] = std::nanf("");
    const TableWidths t = ComputeTableWidths(pi, 650, false);
    EXPECT_EQ(t.peak[2], 0);
    EXPECT_EQ(t.peak[3], 0);
    EXPECT_EQ(total(t.peak), 650);
    for (int w : t.peak) EXPECT_GE(w, 0);
    EXPECT_EQ(t.journal[1], 0);
    EXPECT_LE(total(t.journal), 650);
    // Type 7 does not fit, yet caps what it takes.
    const TableWidths raw = ComputeTableWidths(pi, 10000, true);
    EXPECT_EQ(raw.peak[6], 65000);
}

TEST(ContentWidths, FitColumnsEdgeCases) {
    std::vector<int> onlyFirst = {33, 0, 0};
    FitColumns(onlyFirst, 650);
    EXPECT_EQ(onlyFirst, (std::vector<int>{650, 0, 0}));  // widened to the page
    std::vector<int> narrowPage = {33, 100, 100};
    FitColumns(narrowPage, 20);  // the first column alone is wider: the others vanish
    EXPECT_EQ(narrowPage[1] + narrowPage[2], 0);
}
