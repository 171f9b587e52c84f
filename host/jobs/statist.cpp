// Statistics job: one statistics record over a series of chromatograms.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    INFORM_STATIC_PRINT s{};
    s.bNum_Chrom = 1;
    tiberlan::records::setAnsiText(s.szNameChrom, "Кристалл-5000");
    tiberlan::records::setAnsiText(s.szNameMan, "Иванова А. П.");
    tiberlan::records::setAnsiText(s.szComp_Name, "Бензол");
    tiberlan::records::setAnsiText(s.szNameDet, "ПИД-1");
    s.bStat_Num = 5;
    s.bStat_NumCalc = 5;
    for (int i = 0; i < 5; ++i) {
        s.dStat_Retime[i] = 4.215 + rnd.between(-0.004, 0.004);
        s.dStat_Area[i] = 15320 * rnd.between(0.99, 1.01);
        s.dStat_Height[i] = 1820 * rnd.between(0.99, 1.01);
        s.dStat_Conc1[i] = 0.512 * rnd.between(0.99, 1.01);
        const std::string file = "series_0" + std::to_string(i + 1) + ".chr";
        tiberlan::records::setAnsiText(s.szStat_File + 51 * i, 51, file);
    }
    for (int k = 0; k < 4; ++k) {
        s.bStat_Print[k] = 1;
        s.bStat_Size[k] = 5;
    }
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
                   "statistics report: retention times, areas and concentrations of a series",
                   "the raw bytes of the statistics block",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
