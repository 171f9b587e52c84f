// Chromatograms from outside: a run as other chromatography data systems hand it over (AIA/ANDI
// netCDF, delimited text), and its translation to and from the workstation's chromatogram, so
// that processing, reports and exports see one format.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TChromModule;

namespace host::outside {

// Runs longer than this are refused: the chromatogram and every program that reads it hold the
// whole signal in memory (ten million points are a 10 Hz run of eleven days).
inline constexpr std::int64_t kMaxPoints = 10'000'000;
inline constexpr std::int64_t kMinPoints = 2;

struct Peak {
    double rtMin = 0, startMin = 0, endMin = 0;  // minutes from the injection
    double height = 0;                           // signal units above the baseline
    double area = 0;                             // signal units x minutes
    std::optional<double> baseStart, baseEnd;    // baseline under start and end, signal units
    std::string name;                            // UTF-8, empty when unnamed
    double areaPercent = 0, heightPercent = 0;   // shares of the detector's sums (written out)
};

struct Run {
    std::vector<double> signal;  // one value per point, in `unit`
    double intervalSec = 0;      // seconds between points
    // Relative error the interval is known to (it was measured or printed with few digits).
    double intervalTolerance = 1e-6;
    double delayMin = 0;  // time of the first point, minutes from the injection
    std::string unit;     // as the source names it; empty when it does not say
    std::string detector, sampleName, sampleId, operatorName, methodName, title, comment;
    std::optional<double> injection;  // day count (days since 30 December 1899), local time
    std::vector<Peak> peaks;
};

// The detector entry of a loaded chromatogram or method named `name` (case aside), else the
// first of the same kind in either language ("TCD" finds "ДТП +"); -1 when none.
int detectorByName(const TChromModule& m, const std::string& name);
// The names of its detector entries, comma-separated ("none" when it has none).
std::string detectorNames(const TChromModule& m);

// Factor from a unit name to millivolts (V, mV, uV, µV, nV in their usual spellings); nullopt
// for any other unit (counts, pA, mAU...), whose values are kept as they are.
std::optional<double> millivoltsPer(const std::string& unit);

// Points per minute a rate is held as, when the chromatogram can hold it: the reports and the
// processing library count whole points per minute. nullopt otherwise.
std::optional<std::int64_t> heldPointsPerMinute(double hz, double relativeTolerance);

// The run on an even grid of `hz` points per second from its first point to its last, by linear
// interpolation between its points; its peaks are kept. False with `error` when the new grid
// would be too long or too short.
bool resample(Run& run, double hz, std::string& error);
// The same for values at the given times (seconds from the injection, increasing).
bool resampleTimes(const std::vector<double>& tSec, const std::vector<double>& values, double hz,
                   Run& run, std::string& error);

struct ImportOptions {
    std::string detector;              // name of the detector (or the method's detector to use)
    const TChromModule* method = nullptr;  // a loaded method to process with, or none
    std::string methodFile;            // its file name, for the chromatogram's method field
    std::string sourceName;            // the imported file's name, for the comment
};

struct ImportReport {
    double hz = 0;          // points per second held
    double adcPerMV = 0;    // ADC units per millivolt (or per signal unit when not a voltage)
    std::string unitShown;  // "mV", or the source's unit when it is not a voltage
    int peaks = 0;
    std::vector<std::string> notes;  // what was adjusted, one line each
};

// The workstation's chromatogram of a run: the signal as integer ADC values, scaled so that no
// value clips and resolution is kept (the factor is the header's ADC units per millivolt, so
// heights and areas come out in millivolts, or in the source's units when they are not a
// voltage), one working detector, the method given or a default one that finds peaks at once,
// and the run's own peaks when it brings some. False with `error` when the run cannot be held;
// `out` is then unspecified.
bool buildChrom(const Run& run, const ImportOptions& opt, TChromModule& out, ImportReport& report,
                std::string& error);

// The run of one detector entry of a loaded chromatogram (signal in millivolts, its peaks with
// names), for writing it out. False with `error` when the chromatogram has no such detector or
// no usable signal.
bool runOfChrom(const TChromModule& m, int detector, Run& run, std::string& error);

}  // namespace host::outside
