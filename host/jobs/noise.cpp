// Noise and metrology job: one noise record.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    INFORM_NOISE_SLOPE n{};
    n.bNum_Chrom = 1;
    tiberlan::records::setAnsiText(n.szNameChrom, "Кристалл-5000");
    tiberlan::records::setAnsiText(n.szNameMan, "Иванова А. П.");
    tiberlan::records::setAnsiText(n.szNameFile, "noise_0312.chr");
    tiberlan::records::setAnsiText(n.szNameDet, "ПИД-1");
    n.dInterval_Beg = 2.0;
    n.dInterval_End = 12.0;
    n.bNum_Page = 0;
    n.bWork_Noise = n.bWork_Slope = 1;
    n.dWork_Noise = rnd.between(0.002, 0.008);
    n.dWork_Slope = rnd.between(0.01, 0.05);
    n.iPrint_Index = -1;
    return bytesOf(n);
}

bool stage(const Bytes& main, Job& job, std::string&) {
    job.blocks[mmf_NOISE] = main;
    return true;
}

const JobKind kind{"noise",        1u << 3, mmf_NOISE, "noise and metrology report: noise and drift of a detector",
                   "the raw bytes of the noise block", synthesize, stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
