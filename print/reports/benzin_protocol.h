#pragma once
// The gasoline analysis protocol record of the protocol block (176 bytes, packed; every field
// falls at its natural alignment).
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TBenzinProtocol {
    double AnalysDate;  // date-time, not printed
    std::int32_t ChromType;
    std::int32_t ProgramType;
    double TempAir;
    double TempAir_Error;
    double Relative_Dampness;
    double Relative_Dampness_Error;
    double Atm_Pressure;
    double Atm_Pressure_Error;
    double Fractional_Composition[5];
    double Fractional_Composition_Error;
    double Pressure_Saturated_Vapour;
    double Pressure_Saturated_Vapour_Error;
    double Octane_Number_Motor;
    double Octane_Number_Motor_Error;
    double Octane_Number_Exploratory;
    double Octane_Number_Exploratory_Error;
    double Density_20_C;
    double Density_20_C_Error;
};
#pragma pack(pop)

static_assert(sizeof(TBenzinProtocol) == 176);
static_assert(offsetof(TBenzinProtocol, ChromType) == 8);
static_assert(offsetof(TBenzinProtocol, ProgramType) == 12);
static_assert(offsetof(TBenzinProtocol, TempAir) == 16);
static_assert(offsetof(TBenzinProtocol, Relative_Dampness) == 32);
static_assert(offsetof(TBenzinProtocol, Atm_Pressure) == 48);
static_assert(offsetof(TBenzinProtocol, Fractional_Composition) == 64);
static_assert(offsetof(TBenzinProtocol, Fractional_Composition_Error) == 104);
static_assert(offsetof(TBenzinProtocol, Pressure_Saturated_Vapour) == 112);
static_assert(offsetof(TBenzinProtocol, Octane_Number_Motor) == 128);
static_assert(offsetof(TBenzinProtocol, Octane_Number_Exploratory) == 144);
static_assert(offsetof(TBenzinProtocol, Density_20_C) == 160);
static_assert(offsetof(TBenzinProtocol, Density_20_C_Error) == 168);
