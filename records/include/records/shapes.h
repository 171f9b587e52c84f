// Accessors for arrays stored flat whose real shape is two-dimensional or structured. Each index
// formula lives here once; out-of-range indexes give nullopt, never a read past the array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "records/chrom.h"
#include "records/method.h"
#include "records/print.h"

namespace tiberlan::records {

inline constexpr int kDetectors = 10;      // per-detector arrays
inline constexpr int kEventsPerDet = 50;   // integration events per method detector
inline constexpr int kInvertsPerDet = 10;  // inversion events per method detector
inline constexpr int kFugTemps = 4;        // fugacity temperatures (45, -20, -35, -40 degC)
inline constexpr int kFugPressures = 8;
inline constexpr int kColumnProgramRows = 34;

namespace detail {
constexpr bool inRange(int v, int n) {
    return v >= 0 && v < n;
}
// Packed members are copied out by value: std::optional's constructor would bind a reference
// to a misaligned element.
template <class T>
std::optional<T> copy(T v) {
    return v;
}
}  // namespace detail

// Integration events: [50 events][10 method detectors], event-major, element 10 * e + m.
inline std::optional<std::uint8_t> eventType(const TYPE_METHOD& r, int m, int e) {
    if (!detail::inRange(m, kDetectors) || !detail::inRange(e, kEventsPerDet)) return {};
    return detail::copy(r.bProc_TypeEvent[10 * e + m]);
}
inline std::optional<double> eventTime(const TYPE_METHOD& r, int m, int e) {
    if (!detail::inRange(m, kDetectors) || !detail::inRange(e, kEventsPerDet)) return {};
    return detail::copy(r.dProc_TimeEvent[10 * e + m]);
}
inline std::optional<double> eventValue(const TYPE_METHOD& r, int m, int e) {
    if (!detail::inRange(m, kDetectors) || !detail::inRange(e, kEventsPerDet)) return {};
    return detail::copy(r.dProc_ValueEvent[10 * e + m]);
}

// Inversion events: [10 events][10 method detectors], event-major, element 10 * e + d.
inline std::optional<std::uint8_t> invertType(const TYPE_METHOD& r, int d, int e) {
    if (!detail::inRange(d, kDetectors) || !detail::inRange(e, kInvertsPerDet)) return {};
    return detail::copy(r.bProc_TypeInvert[10 * e + d]);
}
inline std::optional<double> invertTime(const TYPE_METHOD& r, int d, int e) {
    if (!detail::inRange(d, kDetectors) || !detail::inRange(e, kInvertsPerDet)) return {};
    return detail::copy(r.dProc_TimeInvert[10 * e + d]);
}

// Expected peak widths: [10 method detectors][start, end], detector-major, element 2 * d + k.
inline std::optional<double> peakWidth(const TYPE_METHOD& r, int d, int k) {
    if (!detail::inRange(d, kDetectors) || !detail::inRange(k, 2)) return {};
    return detail::copy(r.dPeak_Width[2 * d + k]);
}

// Calibration arrays of TYPE_COMP_GRAD and TYPE_GROUP_GRAD: [10 detectors][2 bases],
// detector-major, element 2 * d + b.
enum class GradArray { SKO, K0, K1, K2, K3, KCor };
template <class Grad>
std::optional<double> gradCoef(const Grad& g, GradArray which, int d, int b) {
    if (!detail::inRange(d, kDetectors) || !detail::inRange(b, 2)) return {};
    const int i = 2 * d + b;
    switch (which) {
        case GradArray::SKO:
            return detail::copy(g.dGrad_SKO[i]);
        case GradArray::K0:
            return detail::copy(g.dGrad_K0[i]);
        case GradArray::K1:
            return detail::copy(g.dGrad_K1[i]);
        case GradArray::K2:
            return detail::copy(g.dGrad_K2[i]);
        case GradArray::K3:
            return detail::copy(g.dGrad_K3[i]);
        case GradArray::KCor:
            return detail::copy(g.dGrad_KCor[i]);
    }
    return {};
}

// Fugacity of TYPE_COMP and TYPE_GROUP: [4 temperatures][8 pressures], element 8 * t + p.
template <class CompOrGroup>
std::optional<double> fugacity(const CompOrGroup& c, int t, int p) {
    if (!detail::inRange(t, kFugTemps) || !detail::inRange(p, kFugPressures)) return {};
    return detail::copy(c.dFug_Gaz[8 * t + p]);
}

// Parameter sums of the chromatogram: [10 modules][area, height], element 2 * m + k.
inline std::optional<double> chromSumPar(const INFORM_CHROM& r, int module, int k) {
    if (!detail::inRange(module, kDetectors) || !detail::inRange(k, 2)) return {};
    return detail::copy(r.dChrom_SumPar[2 * module + k]);
}

// Component statistics: [4 statistics][4 concentrations], element 4 * s + k.
// s: 0 average, 1 standard deviation, 2 absolute error, 3 relative error in %.
inline std::optional<double> compStat(const COMP_STATIC& r, int s, int k) {
    if (!detail::inRange(s, 4) || !detail::inRange(k, 4)) return {};
    return detail::copy(r.dStat[4 * s + k]);
}

// One step of a column temperature program.
struct TempStep {
    double temp = 0;
    double time = 0;
    double rate = 0;
    bool isZero() const { return temp == 0 && time == 0 && rate == 0; }
};

namespace detail {
inline TempStep loadStep(const std::uint8_t* base) {
    TempStep s;
    std::memcpy(&s.temp, base, 8);
    std::memcpy(&s.time, base + 8, 8);
    std::memcpy(&s.rate, base + 16, 8);
    return s;
}
}  // namespace detail

// The continuation arrays hold 24-byte steps {temperature, time, rate}: stTCol6_20 has 16,
// stTCol20_30 11 and stTCol30_34 5 (step 0 of the last two is not used by the program).
inline std::optional<TempStep> tcol6_20(const TYPE_METHOD& r, int i) {
    if (!detail::inRange(i, 16)) return {};
    return detail::loadStep(r.stTCol6_20 + 24 * i);
}
inline std::optional<TempStep> tcol20_30(const TYPE_METHOD& r, int i) {
    if (!detail::inRange(i, 11)) return {};
    return detail::loadStep(r.stTCol20_30 + 24 * i);
}
inline std::optional<TempStep> tcol30_34(const TYPE_METHOD& r, int i) {
    if (!detail::inRange(i, 5)) return {};
    return detail::loadStep(r.stTCol30_34 + 24 * i);
}

// Row r (0..33) of the first column program, as it continues across the arrays: rows 0..3
// from dContr_TempC/T/S, rows 4..19 from stTCol6_20, 20..29 from stTCol20_30[1..10] and
// 30..33 from stTCol30_34[1..4].
inline std::optional<TempStep> columnProgramRow(const TYPE_METHOD& r, int row) {
    if (!detail::inRange(row, kColumnProgramRows)) return {};
    if (row < 4) {
        TempStep s;
        s.temp = r.dContr_TempC[row];
        s.time = r.dContr_TempT[row];
        s.rate = r.dContr_TempS[row];
        return s;
    }
    if (row < 20) return tcol6_20(r, row - 4);
    if (row < 30) return tcol20_30(r, row - 19);
    return tcol30_34(r, row - 29);
}

// Slotted texts: `count` texts of `width` bytes each, stored back to back. A slot that fills
// its width has no terminator. Gives the raw bytes up to the first NUL of the slot.
inline std::optional<std::string_view> textSlot(const char* field, std::size_t fieldSize,
                                                std::size_t width, int slot) {
    if (width == 0 || slot < 0) return {};
    const std::size_t pos = static_cast<std::size_t>(slot) * width;
    if (pos + width > fieldSize) return {};
    const char* p = field + pos;
    const void* nul = std::memchr(p, 0, width);
    return std::string_view(
        p, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : width);
}
// Slotted fields of the chromatogram and the method.
inline std::optional<std::string_view> coefLabel(const INFORM_CHROM& r, int i) {
    return textSlot(r.szCoef_Label, sizeof r.szCoef_Label, 31, i);
}
inline std::optional<std::string_view> chromMiddle(const INFORM_CHROM& r, int i) {
    return textSlot(r.szChrom_Middle, sizeof r.szChrom_Middle, 55, i);
}
inline std::optional<std::string_view> fireGasComp(const INFORM_CHROM& r, int i) {
    return textSlot(r.szFireGas_Comp, sizeof r.szFireGas_Comp, 25, i);
}
template <class ChromOrMethod>
std::optional<std::string_view> detAll(const ChromOrMethod& r, int i) {
    return textSlot(r.szDet_All, sizeof r.szDet_All, 6, i);
}
template <class ChromOrMethod>
std::optional<std::string_view> moduleDetOrbix(const ChromOrMethod& r, int i) {
    return textSlot(r.szModuleDetOrbix, sizeof r.szModuleDetOrbix, 6, i);
}
// One chromatogram name of a convergence series (18 texts of 256 bytes).
inline std::optional<std::string_view> chromName(const INFORM_METROLOG_PRINT& r, int i) {
    return textSlot(&r.szChrom_Name[0][0], sizeof r.szChrom_Name, 256, i);
}
inline std::optional<std::string_view> denseComment(const TYPE_METHOD& r, int i) {
    return textSlot(r.szDenseComment, sizeof r.szDenseComment, 51, i);
}

}  // namespace tiberlan::records
