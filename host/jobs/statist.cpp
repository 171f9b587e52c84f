// Statistics job: the repeatability of one component over a series of chromatograms, computed
// as the workstation does it: per parameter the mean, variance, standard deviation, relative
// standard deviation, the deviation of the mean, the 95 % confidence interval and the values
// that Grubbs' test finds abnormal.
#include <cmath>
#include <string>

#include "jobs/job.h"
#include "jobs/statist_series.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

constexpr int kRuns = 10;
constexpr int kCalculatorRuns = 12;
constexpr int kOutlier = 6;  // chromatogram 7 carries a bad injection

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    INFORM_STATIC_PRINT s{};
    s.bNum_Chrom = 2;
    tiberlan::records::setAnsiText(s.szNameChrom, "Кристалл-5000.2");
    tiberlan::records::setAnsiText(s.szNameMan, "Иванова А. П.");
    tiberlan::records::setAnsiText(s.szComp_Name, "Бензол");
    tiberlan::records::setAnsiText(s.szNameDet, "ПИД-1");
    s.bStat_Num = kRuns;
    s.bStat_NumCalc = kCalculatorRuns;
    // Area, height, retention time, three concentrations, user concentration, calculator.
    const double level[8] = {15320, 1820, 4.215, 0.512, 0.498, 0.505, 5.12, 98.6};
    const double spread[8] = {0.004, 0.005, 0.0004, 0.004, 0.005, 0.004, 0.004, 0.002};
    for (int p = 0; p < 8; ++p) {
        const int n = p == 7 ? kCalculatorRuns : kRuns;
        for (int i = 0; i < n; ++i)
            SetStatValue(s, p, i, level[p] * (1 + spread[p] * rnd.between(-1, 1)));
        // The bad injection: less sample, so smaller peaks and concentrations.
        if (p != 2 && p != 7) SetStatValue(s, p, kOutlier, level[p] * (1 - 12 * spread[p]));
        s.bStat_Print[p] = 1;
    }
    for (int i = 0; i < kRuns; ++i) {
        const std::string file = "benzene_" + std::to_string(101 + i) + ".chr";
        tiberlan::records::setAnsiText(s.szStat_File + 51 * i, 51, file);
    }
    s.bFlag_NoAnorm = 1;  // abnormal values are kept and marked
    FillSeriesStatistics(s);
    s.bFlag_ResultExcel = 1;
    s.bFlag_ChromNamesExcel = 1;
    s.iPrint_Index = -1;
    return bytesOf(s);
}

bool stage(const Bytes& main, Job& job, std::string&) {
    job.blocks[mmf_STATIST] = main;
    return true;
}

const JobKind kind{"statist",
                   1u << 2,
                   mmf_STATIST,
                   "statistics report: repeatability of one component over a series",
                   "the raw bytes of the statistics block",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
