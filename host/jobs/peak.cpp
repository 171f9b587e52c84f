// Peak-property job: one peak-property record.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    INFORM_PEAK_PROPERTY_PRINT p{};
    tiberlan::records::setAnsiText(p.szNameFile, "peak_0312.chr");
    tiberlan::records::setAnsiText(p.szComp_Name, "Толуол");
    tiberlan::records::setAnsiText(p.szNameDet, "ПИД-1");
    p.wNumPeak = 7;
    p.dTimeBeg = 6.812;
    p.dTimeTop = 6.905 + rnd.between(-0.002, 0.002);
    p.dTimeEnd = 7.031;
    p.dTop = 412.6;
    p.dWidthHalfHeigth = 0.041;
    p.dLengthColumn = 30;
    p.dDeadTime = 1.12;
    p.dNumTT = 113000;
    p.dNumET = 92000;
    p.dHeigthTT = 0.265;
    p.dNumTTOneM = 3770;
    p.dNumETOneM = 3070;
    p.dResolve = 2.4;
    p.dAssimetry = 1.08;
    p.iPrint_Index = -1;
    return bytesOf(p);
}

bool stage(const Bytes& main, Job& job, std::string&) {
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
