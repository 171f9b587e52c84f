// Convergence job: the repeatability of the components of natural gas over a series of
// chromatograms. An even seed gives a series in which every component was determined; an odd
// one a series that fails: a component missing from some runs and wide spreads.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    const bool passes = seed % 2 == 0;
    INFORM_METROLOG_PRINT m{};
    m.bNum_Chrom = 1;
    tiberlan::records::setAnsiText(m.szNameChrom, "Кристалл-5000");
    tiberlan::records::setAnsiText(m.szNameMan, "Иванова А. П.");
    tiberlan::records::setAnsiText(m.szNameConc, "Конц., % мол.");
    m.iNum_Chrom = 6;
    for (int i = 0; i < m.iNum_Chrom; ++i)
        tiberlan::records::setAnsiText(m.szChrom_Name[i], "C:\\Tiberlan\\Data\\conv_0" +
                                                              std::to_string(i + 1) + ".chr");
    const char* names[] = {"Метан",     "Этан",      "Пропан",  "изо-Бутан", "н-Бутан",
                           "изо-Пентан", "н-Пентан", "Гексаны", "Азот",      "Диоксид углерода"};
    m.iNum_Comp = static_cast<std::int32_t>(std::size(names));
    m.iPrint_Index = -1;
    Bytes out = bytesOf(m);
    for (int i = 0; i < m.iNum_Comp; ++i) {
        CONVERGENCE_ROW row{};
        tiberlan::records::setAnsiText(row.szComp_Name, names[i]);
        // Heavier and smaller components repeat worse.
        row.dConv = passes ? rnd.between(0.05, 0.4) + 0.05 * i : rnd.between(1.5, 6.0) + 0.3 * i;
        if (!passes && (i == 7 || i == 9)) row.dConv = -1;  // not found in every run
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
                   "convergence report: convergence of components over a series (odd seed: a series that fails)",
                   "the raw bytes of the convergence block (record and rows)",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
