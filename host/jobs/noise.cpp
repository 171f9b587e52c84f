// Noise and metrology job: one noise record. The seed chooses the kind of measurement, so every
// section of the report can be staged: 1 the detection limit of a process chromatograph with its
// component table (thermal-conductivity detector), 2 a detection limit computed from a propane
// sample (flame-photometric detector, amplifier voltage), 3 a verification, 4 an analysis.
#include <cmath>
#include <iterator>

#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

using tiberlan::records::setAnsiText;

constexpr const char* kComponents[] = {"Метан",   "Этан",       "Пропан",   "изо-Бутан",
                                       "н-Бутан", "изо-Пентан", "н-Пентан", "Диоксид углерода"};

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    const int page = 3 - static_cast<int>((seed + 3) % 4);  // seed 1 -> 3, 2 -> 2, 3 -> 1, 4 -> 0
    INFORM_NOISE_SLOPE n{};
    n.bNum_Page = static_cast<std::uint8_t>(page);
    n.bNum_Chrom = 2;
    setAnsiText(n.szNameChrom, "Кристалл-5000 зав. № 1247");
    setAnsiText(n.szNameMan, "Иванова А. П.");
    setAnsiText(n.szNameFile, "C:\\Tiberlan\\Noise\\noise_0312.chr");
    setAnsiText(n.szNameDet, page == 2 ? "ПФД-2" : page == 3 ? "ДТП-1" : "ПИД-1");
    n.dInterval_Beg = 2.0;
    n.dInterval_End = 12.5;
    n.bWork_Noise = n.bWork_Slope = 1;
    n.dWork_Noise = rnd.between(0.002, 0.008);
    n.dWork_Slope = rnd.between(0.01, 0.05);
    n.bTest_Noise = n.bTest_Slope = page != 0;
    // A thermal-conductivity detector measures volts, the others amperes.
    const bool volts = page == 3;
    n.dLimit_Noise = volts ? rnd.between(2e-6, 8e-6) : rnd.between(1.5e-13, 4.5e-13);
    n.dLimit_Slope = volts ? rnd.between(1e-5, 4e-5) : rnd.between(2e-12, 8e-12);
    n.dLimit = rnd.between(1e-12, 9e-12);
    n.dLimit_NoiseDet = rnd.between(0.004, 0.012);
    n.dLimit_CN = rnd.between(0.8e-6, 2.4e-6);
    n.dLimit_Vgn = 30;
    n.dLimit_Coef = 2;
    n.iPrint_Index = -1;
    if (page == 2) {
        n.bLimit_Noise = 1;  // the noise was entered by hand
        n.bLimit_Propan = 1;
        n.dLimit_Mol = 44.097;
        n.dLimit_Percent = rnd.between(0.05, 0.2);
        n.dLimit_Press = 101325;
        n.dLimit_Temp = 20;
        n.bFlag_UECD = 1;
        n.dLimit_UECD = rnd.between(0.5, 4.5);
    }
    if (page == 3) {
        n.bNumComp_FGC = static_cast<std::uint8_t>(std::size(kComponents));
        for (std::size_t r = 0; r < std::size(kComponents); ++r) {
            setAnsiText(n.szNameComp_FGC + 25 * r, 25, kComponents[r]);
            n.dConc_FGC[r] = std::round(rnd.between(0.05, 5.0) * 1000) / 1000;
            n.dHeight_FGC[r] = rnd.between(1.0, 250.0);
            // Twice the noise over the sensitivity: limits far below one mole per cent.
            n.dLimit_FGC[r] = 2 * n.dLimit_NoiseDet * n.dConc_FGC[r] / n.dHeight_FGC[r];
        }
    }
    return bytesOf(n);
}

bool stage(const Bytes& main, Job& job, std::string&) {
    job.blocks[mmf_NOISE] = main;
    return true;
}

const JobKind kind{"noise",
                   1u << 3,
                   mmf_NOISE,
                   "noise and metrology report; --seed 1 to 4: process-chromatograph limit, "
                   "propane limit, verification, analysis",
                   "the raw bytes of the noise block",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
