// The series statistics of the statistics job, as the workstation computes them.
#pragma once

#include <vector>

struct INFORM_STATIC_PRINT;

namespace host::jobs {

struct SeriesStatistics {
    int size = 0;  // values used
    double mean = 0;
    double variance = 0;         // sample variance (n - 1)
    double deviation = 0;        // standard deviation
    double relative = 0;         // relative standard deviation, % of the mean
    double ofMean = 0;           // standard deviation of the mean
    double interval = 0;         // half-width of the 95 % confidence interval of the mean
    std::vector<bool> abnormal;  // per value: found abnormal by Grubbs' test (two-sided, 5 %)
    int abnormalCount = 0;
};

// Statistics of values[0..n). Abnormal values are marked; with `dropAbnormal` they are left out
// of the statistics. Quantities a series cannot give (a deviation of fewer than two values, a
// relative deviation of a zero mean) are NaN, never a division by zero.
SeriesStatistics ComputeSeries(const double* values, int n, bool dropAbnormal);

// Value i (0..14) of parameter p (0 area ... 7 calculator) of the packed record, read and written
// element by element.
double StatValue(const INFORM_STATIC_PRINT& s, int p, int i);
void SetStatValue(INFORM_STATIC_PRINT& s, int p, int i, double v);

// Fills sizes, statistics and abnormal marks of every parameter of `s` from its values
// (bStat_Num values, bStat_NumCalc for the calculator; abnormal values kept when
// bFlag_NoAnorm).
void FillSeriesStatistics(INFORM_STATIC_PRINT& s);

}  // namespace host::jobs
