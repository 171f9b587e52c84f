// Peak-property job: the column efficiency of toluene on a 30 m capillary column, every
// property filled.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    INFORM_PEAK_PROPERTY_PRINT p{};
    tiberlan::records::setAnsiText(p.szNameFile, "C:\\Tiberlan\\Data\\peak_0312.chr");
    tiberlan::records::setAnsiText(p.szComp_Name, "Толуол");
    tiberlan::records::setAnsiText(p.szNameDet, "ПИД-1");
    p.wNumPeak = 7;
    p.dTimeBeg = 6.812;
    // Times are in minutes, and the apex jitters by at most ±0.002 min for each seed.
    p.dTimeTop = 6.905 + rnd.between(-0.002, 0.002);
    p.dTimeEnd = 7.031;
    p.dBeg = 0.412;
    p.dTop = 412.6 + rnd.between(-1.0, 1.0);
    p.dEnd = 0.398;
    p.dWidthHalfHeigth = 2.46;  // seconds
    p.dLengthColumn = 30;
    p.dDeadTime = 1.12;
    // Plates from the retention time and the half-height width: 5.54 (tR / w½)².
    const double tR = p.dTimeTop * 60, w = p.dWidthHalfHeigth, t0 = p.dDeadTime * 60;
    // The width is in seconds while the times are in minutes, so tR and t0 are converted by ×60.
    // With tR ≈ 414.3 s and w = 2.46 s this gives 5.54·168.4² ≈ 157,100 theoretical plates.
    p.dNumTT = 5.54 * (tR / w) * (tR / w);
    // Effective plates use the adjusted retention tR − t0. Here that is 414.3 − 67.2 = 347.1 s, so
    // 5.54·(347.1/2.46)² ≈ 110,300.
    p.dNumET = 5.54 * ((tR - t0) / w) * ((tR - t0) / w);
    // Plate height is column length over theoretical plates, about 30 / 157,100 ≈ 1.9·10⁻⁴ m.
    p.dHeigthTT = p.dLengthColumn / p.dNumTT;
    // The per-metre counts divide by the 30 m length, giving about 5,240 theoretical and 3,680
    // effective plates.
    p.dNumTTOneM = p.dNumTT / p.dLengthColumn;
    p.dNumETOneM = p.dNumET / p.dLengthColumn;
    p.dResolve = 2.4;
    p.dAssimetry = 1.08;
    p.iPrint_Index = -1;
    return bytesOf(p);
}

bool stage(const Bytes& main, Job& job, std::string&) {
    // The record goes into the block byte for byte, and this stage always reports success.
    job.blocks[mmf_PEAK] = main;
    return true;
}

const JobKind kind{"peak",
                   1u << 9,
                   mmf_PEAK,
                   "peak-property report: efficiency, resolution and asymmetry of a peak",
                   "the raw bytes of the peak-property block",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
