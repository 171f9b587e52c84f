// Accuracy record of the processing library on a fixed, seeded set of synthetic chromatograms.
// Not a gate and not a tuning target: the figures are the reference every later change is judged
// against. Keep the scenarios fixed; add new ones rather than changing these.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runner.h"
#include "synth.h"

namespace {

using synth::PeakClass;
using synth::PeakSpec;
using synth::Scenario;

// One peak from the library's table, in the units of the truth: retention in minutes, height and
// area in the units the error columns compare, and stype, the bits that classRow tests with &.
struct Found {
    double rtMin, heightMV, areaMVmin;
    uint16_t stype;
    int nbpp, nepp;
};

struct Match {
    int truth = -1, found = -1;
};

// truthToFound has one entry per truth peak, holding an index into found or -1. falsePeaks counts
// found peaks matched to no truth, and hours is the scenario length.
struct Outcome {
    synth::Chrom chrom;
    std::vector<Found> found;
    std::vector<int> truthToFound;  // -1 = missed
    int falsePeaks = 0;
    double hours = 0;
};

// The three library entry points handed to synth::runProcessing.
const synth::ProcApi kApi{&LoadDataBeginDLL, &Fproc_Real_Slope, &Fproc_Real};

// Generates the chromatogram, runs the library on it and matches its peaks against the truth one
// to one.
Outcome process(const Scenario& sc) {
    Outcome o;
    o.chrom = synth::generate(sc);
    synth::ProcRun run = synth::runProcessing(kApi, *o.chrom.head, *o.chrom.method, o.chrom.signal);
    // Only detector 0 is read: count[0] peaks starting at offset[0] in the shared peak array.
    for (int i = 0; i < run.count[0]; ++i) {
        const INFORM_PEAK& p = run.peaks[static_cast<size_t>(run.offset[0] + i)];
        o.found.push_back({p.dRetime, p.dHeight, p.dArea, p.wStype, p.lNbpp, p.lNepp});
    }
    // One-to-one, greedy by ascending |dRT| within max(0.5 FWHM, 1.5 points).
    struct Cand {
        double d;
        int t, f;
    };
    std::vector<Cand> cands;
    for (size_t t = 0; t < o.chrom.truth.size(); ++t) {
        const synth::Truth& tr = o.chrom.truth[t];
        // The tolerance is converted from seconds to minutes. A truth peak of FWHM 4.7 s at 10 Hz
        // gets max(2.35, 0.15) = 2.35 s, about 0.039 min; at 1 Hz with FWHM 1 s, the 1.5 s point
        // term wins.
        const double tol = std::max(0.5 * tr.fwhmSec, 1.5 / sc.acp) / 60;
        for (size_t f = 0; f < o.found.size(); ++f) {
            const double d = std::fabs(o.found[f].rtMin - tr.rtMin);
            if (d <= tol) cands.push_back({d, static_cast<int>(t), static_cast<int>(f)});
        }
    }
    // Ties on distance fall back to truth index, then found index, so the order is total and
    // std::sort, which is not stable, cannot change the matching between runs.
    std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) {
        return a.d < b.d || (a.d == b.d && (a.t < b.t || (a.t == b.t && a.f < b.f)));
    });
    o.truthToFound.assign(o.chrom.truth.size(), -1);
    std::vector<bool> used(o.found.size(), false);
    // A candidate is taken only when both its truth and its found peak are still free, so the
    // closest pairs win. If found F lies 0.01 min from truth A and 0.02 min from truth B, A gets F
    // and B falls to its next candidate or stays missed.
    for (const Cand& c : cands) {
        if (o.truthToFound[static_cast<size_t>(c.t)] >= 0 || used[static_cast<size_t>(c.f)])
            continue;
        o.truthToFound[static_cast<size_t>(c.t)] = c.f;
        used[static_cast<size_t>(c.f)] = true;
    }
    // Every found peak left unmatched counts as false, including one that lost its nearest truth
    // to a closer peak.
    for (bool u : used)
        if (!u) ++o.falsePeaks;
    o.hours = sc.durationSec / 3600;
    return o;
}

// Collects samples; q sorts a copy on each call, so samples may be added in any order.
struct Summary {
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    size_t n() const { return v.size(); }
    // Interpolates linearly between order statistics at position p·(n−1). For {1,2,3,4}, p = 0.5
    // gives pos 1.5 and 2.5, and p = 0.95 gives pos 2.85 and 3·0.15 + 4·0.85 = 3.85. p = 1 takes
    // the last branch and returns the maximum; no samples give NaN.
    double q(double p) const {
        if (v.empty()) return NAN;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        const double pos = p * static_cast<double>(s.size() - 1);
        const size_t i = static_cast<size_t>(pos);
        const double fr = pos - static_cast<double>(i);
        return i + 1 < s.size() ? s[i] * (1 - fr) + s[i + 1] * fr : s[i];
    }
    double mean() const {
        double a = 0;
        for (double x : v) a += x;
        return v.empty() ? NAN : a / static_cast<double>(v.size());
    }
    // Sample standard deviation with n − 1; fewer than two samples give NaN, which printf shows as
    // nan.
    double sd() const {
        if (v.size() < 2) return NAN;
        const double m = mean();
        double a = 0;
        for (double x : v) a += (x - m) * (x - m);
        return std::sqrt(a / static_cast<double>(v.size() - 1));
    }
};

// Common settings of every scenario: 10 Hz, 1200 s, noise sigma 10, offset 20000. Callers change
// fields after this, and base does not set widthSec.
Scenario base(uint64_t seed, const std::string& name) {
    Scenario sc;
    sc.seed = seed;
    sc.name = name;
    sc.acp = 10;
    sc.durationSec = 1200;
    sc.noiseSigma = 10;
    sc.offset = 20000;
    return sc;
}

// Ten isolated peaks, evenly spread.
void addIsolated(Scenario& sc, synth::Rng& rng, int n, double height, double sigma, double tau,
                 PeakClass cls = PeakClass::Isolated) {
    // Apexes run from 90 s to durationSec − 60 s. At 1200 s and n = 10 they fall every 1050 / 9 ≈
    // 116.7 s, up to 1140 s, each shifted by rng.range(-3, 3). max(1, n − 1) keeps n = 1 from
    // dividing by zero and puts that peak at 90 s.
    const double first = 90, span = sc.durationSec - 150;
    for (int i = 0; i < n; ++i) {
        PeakSpec p;
        p.apexSec = first + span * i / std::max(1, n - 1) + rng.range(-3, 3);
        p.height = height;
        p.sigmaSec = sigma;
        p.tauSec = tau;
        p.cls = cls;
        sc.peaks.push_back(p);
    }
}

}  // namespace

int main() {
    std::printf("# Processing accuracy (fixed seeded scenarios)\n\n");

    // 1. Recall per signal-to-noise band, isolated Gaussian peaks, flat baseline.
    std::printf("## Isolated Gaussian peaks by SNR (height / noise sigma), 10 Hz, sigma 2 s\n\n");
    std::printf(
        "| SNR | peaks | recall | false peaks | precision | RT bias s | RT sd s | area err median "
        "%% "
        "| area err P95 %% | height err median %% |\n|---|---|---|---|---|---|---|---|---|---|\n");
    // Totals over all SNR rows, for the precision line printed after the table.
    int totalFound = 0, totalFalse = 0;
    const double snrs[] = {2, 3, 5, 10, 20, 50, 100, 1000, 10000};
    for (double snr : snrs) {
        int peaks = 0, hit = 0, fp = 0;
        Summary rt, area, height;
        // Four chromatograms per SNR with seeds 1000 + 10·snr + k: SNR 5 uses 1050–1053. Height is
        // SNR × noise sigma, so SNR 5 means 50.
        for (uint64_t k = 0; k < 4; ++k) {
            Scenario sc = base(1000 + static_cast<uint64_t>(snr * 10) + k, "snr");
            synth::Rng rng(sc.seed);
            addIsolated(sc, rng, 10, snr * sc.noiseSigma, 2.0, 0);
            const Outcome o = process(sc);
            fp += o.falsePeaks;
            totalFalse += o.falsePeaks;
            totalFound += static_cast<int>(o.found.size());
            for (size_t t = 0; t < o.chrom.truth.size(); ++t) {
                ++peaks;
                const int f = o.truthToFound[t];
                if (f < 0) continue;
                ++hit;
                const synth::Truth& tr = o.chrom.truth[t];
                const Found& fd = o.found[static_cast<size_t>(f)];
                // RT error is in seconds; area and height errors are in percent of the truth.
                rt.add((fd.rtMin - tr.rtMin) * 60);
                area.add((fd.areaMVmin - tr.areaMVmin) / tr.areaMVmin * 100);
                height.add((fd.heightMV - tr.heightMV) / tr.heightMV * 100);
            }
        }
        // hit + fp can be zero, and max(1, …) keeps precision from dividing by zero. The P95
        // column is the larger magnitude of the 5th and 95th percentiles, a two-sided bound on the
        // area error.
        std::printf("| %g | %d | %.1f %% | %d | %.1f %% | %.3f | %.3f | %.2f | %.2f | %.2f |\n",
                    snr, peaks, 100.0 * hit / peaks, fp, 100.0 * hit / std::max(1, hit + fp),
                    rt.mean(), rt.sd(), area.q(0.5),
                    std::max(std::fabs(area.q(0.05)), std::fabs(area.q(0.95))), height.q(0.5));
    }
    // Precision here is the share of reported peaks that matched a truth.
    std::printf("\nPrecision over the SNR scenarios: %.1f %% (%d reported, %d not matched)\n\n",
                100.0 * (totalFound - totalFalse) / std::max(1, totalFound), totalFound,
                totalFalse);

    // 2. False peaks on pure noise.
    std::printf(
        "## Pure noise\n\n| baseline | hours | false peaks | per hour |\n|---|---|---|---|\n");
    // Baseline disturbances: drift per minute, wander amplitude and spike rate. These scenarios
    // add no peaks, so every found peak counts as false.
    struct NoiseCase {
        const char* name;
        double drift, wander, spikes;
    };
    const NoiseCase noise[] = {{"flat", 0, 0, 0},
                               {"drift 60/min", 60, 0, 0},
                               {"wander 50", 0, 50, 0},
                               {"spikes 1e-4", 0, 0, 1e-4}};
    for (const NoiseCase& nc : noise) {
        int fp = 0;
        double hours = 0;
        // Every case uses the same three seeds, 5000–5002, so the baseline is the only difference
        // between rows. Three 1-hour runs give hours = 3, and 6 false peaks print 2.0 per hour.
        for (uint64_t k = 0; k < 3; ++k) {
            Scenario sc = base(5000 + k, "noise");
            sc.durationSec = 3600;
            sc.driftPerMin = nc.drift;
            sc.wanderAmp = nc.wander;
            sc.spikeRate = nc.spikes;
            sc.widthSec = 4.7;
            const Outcome o = process(sc);
            fp += o.falsePeaks;
            hours += o.hours;
        }
        std::printf("| %s | %.0f | %d | %.1f |\n", nc.name, hours, fp, fp / hours);
    }

    // 3. Shapes and baselines at SNR 200.
    std::printf("\n## Resolved peaks, SNR 200: shapes, baselines, rates\n\n");
    std::printf(
        "| case | peaks | recall | RT bias s | RT sd s | area err median %% | area err P95 %% | "
        "height err median %% |\n|---|---|---|---|---|---|---|---|\n");
    // The name labels the row, seeds the scenario's name and, by its "automatic" prefix, selects
    // the width-0 branch below.
    struct ShapeCase {
        std::string name;
        std::function<void(Scenario&, synth::Rng&)> setup;
    };
    std::vector<ShapeCase> cases;
    // tau = 2r with sigma 2, so tau/sigma equals r. The label keeps three characters of to_string:
    // "0.500000" becomes "0.5".
    for (double r : {0.5, 1.0, 2.0, 4.0})
        cases.push_back(
            {"EMG tau/sigma " + std::to_string(r).substr(0, 3),
             [r](Scenario& sc, synth::Rng& rng) { addIsolated(sc, rng, 8, 2000, 2.0, 2.0 * r); }});
    cases.push_back({"drift 200/min", [](Scenario& sc, synth::Rng& rng) {
                         sc.driftPerMin = 200;
                         addIsolated(sc, rng, 10, 2000, 2.0, 0);
                     }});
    cases.push_back({"wander 300, period 300 s", [](Scenario& sc, synth::Rng& rng) {
                         sc.wanderAmp = 300;
                         addIsolated(sc, rng, 10, 2000, 2.0, 0);
                     }});
    cases.push_back({"step 500 at 600 s", [](Scenario& sc, synth::Rng& rng) {
                         sc.stepAtSec = 605;
                         sc.stepSize = 500;
                         addIsolated(sc, rng, 10, 2000, 2.0, 0);
                     }});
    cases.push_back({"spikes 1e-3", [](Scenario& sc, synth::Rng& rng) {
                         sc.spikeRate = 1e-3;
                         addIsolated(sc, rng, 10, 2000, 2.0, 0);
                     }});
    for (double acp : {1.0, 5.0, 20.0, 50.0, 100.0})
        cases.push_back({"rate " + std::to_string(static_cast<int>(acp)) + " Hz",
                         [acp](Scenario& sc, synth::Rng& rng) {
                             sc.acp = acp;
                             // Only the 1 Hz case (acp < 2) uses sigma 6 s; the other rates keep 2
                             // s.
                             addIsolated(sc, rng, 10, 2000, acp < 2 ? 6.0 : 2.0, 0);
                         }});
    cases.push_back({"width growing 1 to 4 s", [](Scenario& sc, synth::Rng& rng) {
                         addIsolated(sc, rng, 10, 2000, 1.0, 0);
                         // sigma = 1 + 3·i/9 rises from 1 s for the first peak to 4 s for the
                         // tenth.
                         for (size_t i = 0; i < sc.peaks.size(); ++i)
                             sc.peaks[i].sigmaSec = 1.0 + 3.0 * i / 9;
                     }});
    cases.push_back({"automatic width (method width 0)", [](Scenario& sc, synth::Rng& rng) {
                         addIsolated(sc, rng, 10, 2000, 2.0, 0);
                         sc.widthSec = 0;
                         sc.events.push_back({0, 0, 0});
                     }});
    // Seeds run on from 7000 across all cases and repeats, so a case inserted before others shifts
    // the seeds of every later case.
    uint64_t seed = 7000;
    for (ShapeCase& c : cases) {
        int peaks = 0, hit = 0;
        Summary rt, area, height;
        for (uint64_t k = 0; k < 3; ++k) {
            Scenario sc = base(seed++, c.name);
            synth::Rng rng(sc.seed);
            c.setup(sc, rng);
            if (c.name.rfind("automatic", 0) == 0) {
                // Width 0 in the method switches detection to automatic width.
                sc.widthSec = 0;
            }
            Outcome o = process(sc);
            for (size_t t = 0; t < o.chrom.truth.size(); ++t) {
                ++peaks;
                const int f = o.truthToFound[t];
                if (f < 0) continue;
                ++hit;
                const synth::Truth& tr = o.chrom.truth[t];
                const Found& fd = o.found[static_cast<size_t>(f)];
                rt.add((fd.rtMin - tr.rtMin) * 60);
                area.add((fd.areaMVmin - tr.areaMVmin) / tr.areaMVmin * 100);
                height.add((fd.heightMV - tr.heightMV) / tr.heightMV * 100);
            }
        }
        std::printf("| %s | %d | %.1f %% | %.3f | %.3f | %.2f | %.2f | %.2f |\n", c.name.c_str(),
                    peaks, 100.0 * hit / peaks, rt.mean(), rt.sd(), area.q(0.5),
                    std::max(std::fabs(area.q(0.05)), std::fabs(area.q(0.95))), height.q(0.5));
    }

    // 4. Fused pairs.
    std::printf("\n## Fused pairs (sigma 2 s, SNR 500 for the larger)\n\n");
    std::printf(
        "| Rs | height ratio | pairs | both found | first area err median %% | second area err "
        "median %% |\n|---|---|---|---|---|---|\n");
    // Every Rs is crossed with the height ratios 1:1 and 3:1.
    for (double rs : {0.5, 0.75, 1.0, 1.5, 2.5}) {
        for (double ratio : {1.0, 3.0}) {
            int pairs = 0, both = 0;
            Summary e1, e2;
            for (uint64_t k = 0; k < 3; ++k) {
                // Seed = 9000 + 100·Rs + 7·ratio + k: Rs 0.5 at ratio 3 uses 9071–9073.
                Scenario sc = base(
                    9000 + static_cast<uint64_t>(rs * 100) + static_cast<uint64_t>(ratio) * 7 + k,
                    "pair");
                synth::Rng rng(sc.seed);
                for (int i = 0; i < 8; ++i) {
                    // Eight pairs, 130 s apart from 100 s, so the last first apex is near 1010 s.
                    const double t0 = 100 + 130.0 * i + rng.range(-3, 3);
                    // Rs = dt / (4 sigma) for equal widths.
                    sc.peaks.push_back({t0, 5000, 2.0, 0, PeakClass::Pair});
                    // With sigma 2 s, dt = 4·2·Rs = 8·Rs, so Rs 1.5 puts the second apex 12 s
                    // later. It is 5000 / ratio high; the first, at 5000, is SNR 500 over noise
                    // 10.
                    sc.peaks.push_back({t0 + rs * 8.0, 5000 / ratio, 2.0, 0, PeakClass::Pair});
                }
                const Outcome o = process(sc);
                // Steps through the truth two entries at a time, taking each pair's first and
                // second peak together; a pair counts toward both only if both are matched.
                for (size_t t = 0; t + 1 < o.chrom.truth.size(); t += 2) {
                    ++pairs;
                    const int f1 = o.truthToFound[t], f2 = o.truthToFound[t + 1];
                    if (f1 < 0 || f2 < 0) continue;
                    ++both;
                    e1.add(
                        (o.found[static_cast<size_t>(f1)].areaMVmin - o.chrom.truth[t].areaMVmin) /
                        o.chrom.truth[t].areaMVmin * 100);
                    e2.add((o.found[static_cast<size_t>(f2)].areaMVmin -
                            o.chrom.truth[t + 1].areaMVmin) /
                           o.chrom.truth[t + 1].areaMVmin * 100);
                }
            }
            std::printf("| %.2f | %.0f:1 | %d | %.1f %% | %.2f | %.2f |\n", rs, ratio, pairs,
                        100.0 * both / pairs, e1.q(0.5), e2.q(0.5));
        }
    }

    // 5. Riders, negative and clipped peaks.
    std::printf("\n## Riders, negative and clipped peaks\n\n");
    std::printf(
        "| case | peaks | found | marked as expected | area err median %% "
        "| height err median %% |\n|---|---|---|---|---|---|\n");
    // One class of peaks, three chromatograms: found, marked with the expected bit, area and
    // height errors.
    auto classRow = [](const char* label, const char* bitName, uint16_t bit, uint64_t seed0,
                       PeakClass cls, const std::function<void(Scenario&, synth::Rng&)>& setup) {
        int peaks = 0, hit = 0, marked = 0;
        Summary area, height;
        for (uint64_t k = 0; k < 3; ++k) {
            Scenario sc = base(seed0 + k, label);
            synth::Rng rng(sc.seed);
            setup(sc, rng);
            const Outcome o = process(sc);
            for (size_t t = 0; t < o.chrom.truth.size(); ++t) {
                if (o.chrom.truth[t].cls != cls) continue;
                ++peaks;
                const int f = o.truthToFound[t];
                if (f < 0) continue;
                ++hit;
                const Found& fd = o.found[static_cast<size_t>(f)];
                if (fd.stype & bit) ++marked;
                area.add((fd.areaMVmin - o.chrom.truth[t].areaMVmin) / o.chrom.truth[t].areaMVmin *
                         100);
                height.add((fd.heightMV - o.chrom.truth[t].heightMV) / o.chrom.truth[t].heightMV *
                           100);
            }
        }
        std::printf("| %s | %d | %d | %d (%s) | %.2f | %.2f |\n", label, peaks, hit, marked,
                    bitName, area.q(0.5), height.q(0.5));
    };
    // A mother of height 100000 every 170 s from 120 s, with a 6000-high rider (6 % of the mother)
    // 18 s after its apex.
    classRow("6 % rider on a tailing peak", "rider bit", PROC_PK_RIDER, 11000, PeakClass::Rider,
             [](Scenario& sc, synth::Rng&) {
                 sc.widthSec = 3;  // the width of the narrow peaks, as a user would set it
                 for (int i = 0; i < 6; ++i) {
                     const double t0 = 120 + 170.0 * i;
                     sc.peaks.push_back({t0, 100000, 2.0, 8.0, PeakClass::Mother});
                     sc.peaks.push_back({t0 + 18, 6000, 1.2, 0, PeakClass::Rider});
                 }
             });
    // -2000 with noise sigma 10 is SNR 200 below the baseline.
    classRow("negative peaks, SNR 200", "negative bit", PROC_PK_NEGATIVE, 12000,
             PeakClass::Negative, [](Scenario& sc, synth::Rng& rng) {
                 sc.negativeAllowed = true;
                 addIsolated(sc, rng, 8, -2000, 2.0, 0, PeakClass::Negative);
             });
    classRow("clipped at full scale (unclipped truth)", "overload bit", PROC_PK_OVERLOAD, 13000,
             PeakClass::Clipped, [](Scenario& sc, synth::Rng& rng) {
                 // 1.6 x full scale: a flat top of about a third of the width.
                 addIsolated(sc, rng, 6, 26214300.0 * 1.6, 3.0, 0, PeakClass::Clipped);
             });
    // The exit status is 0 whatever the figures are.
    return 0;
}
