// Retention time lock job: the RTL record and the pictures of its calibrations.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    INFORM_RTL r{};
    tiberlan::records::setAnsiText(r.szName_Met, "C:\\Tiberlan\\Methods\\rtl_demo.met");
    r.bFlag1 = 1;
    tiberlan::records::setAnsiText(r.szName_Comp1, "н-Декан");
    for (int i = 0; i < 5; ++i) {
        r.dPress1[i] = 0.8 + 0.1 * i;
        r.dTimes1[i] = 9.6 - 0.45 * i + rnd.between(-0.01, 0.01);
    }
    r.bFlag_Calc = 1;
    r.dTime1 = 9.0;
    r.dPressCalc1 = 0.93;
    r.iPrint_Index = -1;
    return bytesOf(r);
}

bool stage(const Bytes& main, Job& job, std::string&) {
    const INFORM_RTL r = recordOf<INFORM_RTL>(main);
    job.blocks[mmf_RTL] = main;
    Bytes pictures;
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 5; ++i) pts.emplace_back(double(r.dPress1[i]), double(r.dTimes1[i]));
    append(pictures, plotBitmap(320, 200, {pts}));
    job.blocks[mmf_BITMAP_RTL] = pictures;
    return true;
}

const JobKind kind{"rtl",
                   1u << 4,
                   mmf_RTL,
                   "retention time lock report: retention time against column pressure",
                   "the raw bytes of the RTL block",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
