// Retention time lock job: three calibrations of a method (two isobaric, one with pressure
// programming), each with five (inlet pressure, retention time) points, its graph, and the
// locking calculation the workstation made for it.
#include <cmath>

#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

// Retention time of a component that falls with the inlet pressure, as a column does near its
// working point: t = t0 * (p0 / p)^0.8.
double retention(double t0, double p0, double p) {
    return t0 * std::pow(p0 / p, 0.8);
}

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    INFORM_RTL r{};
    tiberlan::records::setAnsiText(r.szName_Met, "C:\\Tiberlan\\Methods\\gasoline_rtl.met");
    r.bFlag1 = r.bFlag2 = r.bFlag3 = 1;
    tiberlan::records::setAnsiText(r.szName_Comp1, "н-Декан");
    tiberlan::records::setAnsiText(r.szName_Comp2, "Толуол");
    tiberlan::records::setAnsiText(r.szName_Comp3, "н-Додекан");
    for (int i = 0; i < 5; ++i) {
        // Isobar 1 and 2: inlet pressure in atm; programming: pressure rate in atm/min.
        r.dPress1[i] = 0.8 + 0.1 * i;
        r.dTimes1[i] = retention(9.6, 0.8, r.dPress1[i]) + rnd.between(-0.005, 0.005);
        r.dPress2[i] = 0.05 + 0.025 * i;
        r.dTimes2[i] = 14.2 - 18.0 * (r.dPress2[i] - 0.05) + rnd.between(-0.005, 0.005);
        r.dPress3[i] = 1.2 + 0.1 * i;
        r.dTimes3[i] = retention(21.4, 1.2, r.dPress3[i]) + rnd.between(-0.005, 0.005);
    }
    // The times to lock and what the calibrations give for them.
    r.bFlag_Calc = 1;
    r.dTime1 = 9.0;
    r.dPressCalc1 = 0.8 * std::pow(9.6 / 9.0, 1 / 0.8);
    r.dTime2 = 13.5;
    r.dPressCalc2 = 0.05 + (14.2 - 13.5) / 18.0;
    r.dTime3 = 20.0;
    r.dPressCalc3 = 1.2 * std::pow(21.4 / 20.0, 1 / 0.8);
    r.iPrint_Index = -1;
    return bytesOf(r);
}

std::vector<std::pair<double, double>> points(const INFORM_RTL& r, int k) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 5; ++i) {
        // The record is packed: elements are read one by one.
        const double p = k == 1 ? r.dPress1[i] : k == 2 ? r.dPress2[i] : r.dPress3[i];
        const double t = k == 1 ? r.dTimes1[i] : k == 2 ? r.dTimes2[i] : r.dTimes3[i];
        pts.emplace_back(p, t);
    }
    return pts;
}

bool stage(const Bytes& main, Job& job, std::string&) {
    const INFORM_RTL r = recordOf<INFORM_RTL>(main);
    job.blocks[mmf_RTL] = main;
    // The pictures are read by position: one graph per calibration slot, in slot order; a slot
    // without a calibration gets an empty frame.
    Bytes pictures;
    const bool flags[3] = {r.bFlag1 != 0, r.bFlag2 != 0, r.bFlag3 != 0};
    for (int k = 1; k <= 3; ++k)
        append(pictures,
               plotBitmap(480, 260, {flags[k - 1] ? points(r, k) : decltype(points(r, k)){}}));
    job.blocks[mmf_BITMAP_RTL] = pictures;
    return true;
}

const JobKind kind{"rtl",
                   1u << 4,
                   mmf_RTL,
                   "retention time lock report: three calibrations, their graphs and locking",
                   "the raw bytes of the RTL block",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
