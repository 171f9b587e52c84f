#pragma once
// The gasoline analysis protocol record of the protocol block (176 bytes, packed; every field
// falls at its natural alignment).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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

// A block shorter than the record leaves the later values unread: they become not-a-number, so
// the protocol prints them empty instead of as a measured 0. A value cut by the block's end is
// unread too. The date and the two codes ahead of the values are not printed.
inline void MarkUnreadBenzinValues(TBenzinProtocol& r, std::size_t bytesRead) {
    constexpr double kUnread = std::numeric_limits<double>::quiet_NaN();
    auto* bytes = reinterpret_cast<unsigned char*>(&r);
    for (std::size_t at = offsetof(TBenzinProtocol, TempAir); at < sizeof(TBenzinProtocol);
         at += sizeof(double))
        if (at + sizeof(double) > bytesRead) std::memcpy(bytes + at, &kUnread, sizeof(double));
}
