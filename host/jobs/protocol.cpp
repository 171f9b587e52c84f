// Gasoline protocol job: the analysis of a premium gasoline (АИ-95-К5) in a laboratory at room
// conditions, every quality index with its error, and print settings on the default printer.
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
    // The room of the laboratory: °C, % and mm of mercury.
    b.TempAir = 21.4 + rnd.between(-1.0, 1.0);
    b.TempAir_Error = 0.5;
    b.Relative_Dampness = 52 + rnd.integer(-6, 6);
    b.Relative_Dampness_Error = 3;
    b.Atm_Pressure = 748.5 + rnd.between(-6.0, 6.0);
    b.Atm_Pressure_Error = 0.8;
    // Distillation at initial boiling, 10 %, 50 %, 90 % and final boiling, °C.
    const double fractions[] = {35.8, 54.6, 97.2, 162.4, 196.9};
    for (int i = 0; i < 5; ++i) b.Fractional_Composition[i] = fractions[i] + rnd.between(-1.0, 1.0);
    b.Fractional_Composition_Error = 1.9;
    b.Pressure_Saturated_Vapour = 61.7 + rnd.between(-2.0, 2.0);  // kPa at 37.8 °C
    b.Pressure_Saturated_Vapour_Error = 1.2;
    b.Octane_Number_Motor = 85.4 + rnd.between(-0.4, 0.4);
    b.Octane_Number_Motor_Error = 0.6;
    b.Octane_Number_Exploratory = 95.6 + rnd.between(-0.4, 0.4);
    b.Octane_Number_Exploratory_Error = 0.7;
    b.Density_20_C = 742.6 + rnd.between(-3.0, 3.0);  // kg/m³
    b.Density_20_C_Error = 0.3;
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
                   "the raw bytes of the protocol block (a shorter block leaves the later values out)",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
