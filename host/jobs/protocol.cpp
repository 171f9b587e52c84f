// Gasoline protocol job: print settings and the protocol block of type 1.
#include "jobs/job.h"
#include "reports/benzin_protocol.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    TBenzinProtocol b{};
    b.AnalysDate = dateTime(2026, 3, 12, 11, 15);
    b.ChromType = 1;
    b.ProgramType = 1;
    b.TempAir = 21.5;
    b.TempAir_Error = 0.5;
    b.Relative_Dampness = 48;
    b.Relative_Dampness_Error = 3;
    b.Atm_Pressure = 100.9;
    b.Atm_Pressure_Error = 0.3;
    const double fractions[] = {35.2, 62.0, 101.5, 148.3, 185.6};
    for (int i = 0; i < 5; ++i) b.Fractional_Composition[i] = fractions[i] + rnd.between(-0.5, 0.5);
    b.Fractional_Composition_Error = 1.5;
    b.Pressure_Saturated_Vapour = 61.4;
    b.Pressure_Saturated_Vapour_Error = 1.2;
    b.Octane_Number_Motor = 85.1;
    b.Octane_Number_Motor_Error = 0.4;
    b.Octane_Number_Exploratory = 95.3;
    b.Octane_Number_Exploratory_Error = 0.4;
    b.Density_20_C = 742.6;
    b.Density_20_C_Error = 0.8;
    return bytesOf(b);
}

bool stage(const Bytes& main, Job& job, std::string&) {
    job.blocks[mmf_PRINTINFO] = defaultPrintSettings();
    job.blocks[mmf_PROTOCOL] = main;
    job.protocolType = 1;
    return true;
}

const JobKind kind{"protocol",
                   1u << 6,
                   mmf_PROTOCOL,
                   "gasoline analysis protocol: octane numbers, density and fractions",
                   "the raw bytes of the protocol block",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
