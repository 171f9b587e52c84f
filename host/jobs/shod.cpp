// Convergence job: the metrology record and its convergence rows.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    INFORM_METROLOG_PRINT m{};
    m.bNum_Chrom = 1;
    tiberlan::records::setAnsiText(m.szNameChrom, "Кристалл-5000");
    tiberlan::records::setAnsiText(m.szNameMan, "Иванова А. П.");
    tiberlan::records::setAnsiText(m.szNameConc, "Конц., % мол.");
    m.iNum_Chrom = 3;
    for (int i = 0; i < 3; ++i)
        tiberlan::records::setAnsiText(m.szChrom_Name[i], "conv_0" + std::to_string(i + 1) + ".chr");
    const char* names[] = {"Метан", "Этан", "Пропан"};
    m.iNum_Comp = 3;
    m.iPrint_Index = -1;
    Bytes out = bytesOf(m);
    for (const char* name : names) {
        CONVERGENCE_ROW row{};
        tiberlan::records::setAnsiText(row.szComp_Name, name);
        row.dConv = rnd.between(0.2, 1.5);
        append(out, bytesOf(row));
    }
    return out;
}

bool stage(const Bytes& main, Job& job, std::string&) {
    job.blocks[mmf_SHOD] = main;
    return true;
}

const JobKind kind{"shod",
                   1u << 8,
                   mmf_SHOD,
                   "convergence report: convergence of components over a series",
                   "the raw bytes of the convergence block (record and rows)",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
