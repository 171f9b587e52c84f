// Seeded synthetic chromatograms with ground truth: Gaussian and exponentially modified Gaussian
// peaks, riders, fused pairs, negative and clipped peaks on flat, drifting, wandering and stepped
// baselines, with white noise and spikes, quantised to ADC integers. Same seed, same bytes: the
// generator uses its own random numbers and its own normal transform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/chrom.h"
#include "records/method.h"

namespace synth {

// xoshiro256** seeded through splitmix64.
class Rng {
  public:
    explicit Rng(uint64_t seed);
    uint64_t next();
    double uniform();  // [0, 1)
    double normal();   // Box-Muller, our own
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    uint64_t s_[4];
    bool haveSpare_ = false;
    double spare_ = 0;
};

enum class PeakClass { Isolated, Pair, Rider, Mother, Negative, Clipped };
const char* className(PeakClass c);

struct PeakSpec {
    double apexSec = 0;   // position parameter mu of the shape (seconds)
    double height = 0;    // ADC units above the baseline; negative for a negative peak
    double sigmaSec = 1;  // Gaussian sigma
    double tauSec = 0;    // exponential tail; 0 = pure Gaussian
    PeakClass cls = PeakClass::Isolated;
    int detector = -1;  // the working detector that sees the peak; -1: every detector
};

struct EventSpec {
    int code = 0;
    double timeMin = 0;
    double value = 0;
};

struct Scenario {
    uint64_t seed = 1;
    std::string name = "synthetic";
    int detectors = 1;
    double acp = 10;  // points per second
    double durationSec = 600;
    double oneMV = 1000;  // ADC units per mV
    // Baseline, ADC units: offset + drift * t + step + wander.
    double offset = 20000;
    double driftPerMin = 0;
    double stepAtSec = -1, stepSize = 0;
    double wanderAmp = 0, wanderPeriodSec = 300;
    // Noise, ADC units.
    double noiseSigma = 10;
    double spikeRate = 0;  // per point
    double spikeAmp = 20;  // in noise sigmas
    std::vector<PeakSpec> peaks;
    // Method settings; widthSec <= 0 takes the median peak FWHM.
    double widthSec = 0;
    double minHeightMV = -1;  // < 0: three noise sigmas
    double minAreaMVmin = 0;
    bool negativeAllowed = false;
    std::vector<EventSpec> events;
    int device = 8;  // bType_Device: full scale 26214300
    // Method components named after the tallest well-separated positive peaks (at most this
    // many, at most 12), with their retention times and windows, and two time groups splitting
    // the run at its middle. 0: a method without components, as the processing tests use.
    int components = 0;
};

struct Truth {
    double rtMin = 0;      // apex of the noise-free shape
    double heightMV = 0;   // absolute, sampled maximum
    double areaMVmin = 0;  // absolute, discrete sum over the points
    double fwhmSec = 0;
    int64_t startPt = 0, endPt = 0;  // support at 0.1 % of the height
    int64_t apexPt = 0;
    double sigmaSec = 0, tauSec = 0;
    double snr = 0;  // height / noise sigma
    PeakClass cls = PeakClass::Isolated;
};

struct Chrom {
    std::unique_ptr<INFORM_CHROM> head;
    std::unique_ptr<TYPE_METHOD> method;
    std::vector<TYPE_COMP> comps;    // method->iMax_Comp entries
    std::vector<TYPE_GROUP> groups;  // method->iMax_Group entries
    std::vector<int32_t> signal;     // row-major, one column per working detector
    std::vector<Truth> truth;        // per peak, ordered by apex
    int32_t fullScale = 0;
    int64_t points() const;
};

Chrom generate(const Scenario& sc);
// The baseline and noise of a scenario without its peaks (a blank chromatogram).
Scenario blankOf(const Scenario& sc);

// Truth table as CSV: rt_min,height_mv,area_mv_min,fwhm_s,start_pt,apex_pt,end_pt,snr,class
std::string truthCsv(const std::vector<Truth>& t);

// Peak shape helpers (unit area), exposed for checks.
double emg(double t, double mu, double sigma, double tau);
double fwhmOf(double sigma, double tau);

// A random chromatogram for demonstrations: a dozen peaks (or `peakCount`) of mixed shapes, a
// pair, a rider, a drifting baseline; its method names six of the peaks as components in two
// groups.
Scenario demoScenario(uint64_t seed, double durationSec = 900, double acp = 10, int peakCount = 12);

}  // namespace synth
