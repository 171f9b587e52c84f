// Digest of everything the processing library writes, over 300 seeded random chromatograms
// under random methods: the processed signal, SLOPE_STAT, the detector states and the peak table,
// in the calling order of a host (Fproc_Real_Slope once, then Fproc_Real per working detector).
// A change meant to be faster only must leave every line of the output as it was:
//
//   proc_digest > before.txt   (old build)      proc_digest > after.txt   (new build)
//   diff before.txt after.txt
//
// One line per chromatogram: its number, the event codes its method uses, its digest; the last
// line digests them all.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "proc_internal.h"
#include "synth.h"

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
};

// A random scenario: rates, widths (bunch sizes 1 and up, automatic width), noise, drift,
// spikes, fused and negative peaks, every event code, several detectors and devices.
synth::Scenario randomScenario(synth::Rng& rng, int round) {
    synth::Scenario sc;
    sc.seed = 9000 + static_cast<uint64_t>(round);
    sc.detectors = 1 + static_cast<int>(rng.uniform() * 3);
    sc.acp = rng.uniform() < 0.6 ? 10 : rng.range(1, 100);
    sc.durationSec = rng.range(60, 900);
    sc.noiseSigma = rng.uniform() * 40;
    sc.offset = rng.range(-5000, 200000);
    sc.driftPerMin = rng.range(-300, 300);
    if (rng.uniform() < 0.2) {
        sc.stepAtSec = rng.range(0, sc.durationSec);
        sc.stepSize = rng.range(-2000, 2000);
    }
    if (rng.uniform() < 0.2) sc.wanderAmp = rng.range(0, 500);
    sc.spikeRate = rng.uniform() < 0.3 ? 1e-3 : 0;
    sc.negativeAllowed = rng.uniform() < 0.3;
    const double r = rng.uniform();
    sc.widthSec = r < 0.1 ? 0 : r < 0.3 ? rng.range(0.5, 2.5) : rng.range(2.5, 20);
    sc.device = rng.uniform() < 0.5 ? 8 : (rng.uniform() < 0.5 ? 13 : 0);
    const int peaks = static_cast<int>(rng.uniform() * 40);
    for (int i = 0; i < peaks; ++i) {
        synth::PeakSpec p;
        p.apexSec = rng.range(5, sc.durationSec - 5);
        p.sigmaSec = rng.range(0.2, 8);
        p.tauSec = rng.uniform() < 0.5 ? 0 : rng.range(0.2, 10);
        p.height = (rng.uniform() < 0.15 ? -1 : 1) * std::exp(rng.range(2, 18));
        sc.peaks.push_back(p);
    }
    const int events = rng.uniform() < 0.3 ? 0 : static_cast<int>(rng.uniform() * 50);
    for (int i = 0; i < events; ++i) {
        double t = rng.range(-0.5, sc.durationSec / 60 + 0.5);
        if (rng.uniform() < 0.03) t = NAN;
        sc.events.push_back({static_cast<int>(rng.uniform() * 22), t, rng.range(-2, 8)});
    }
    return sc;
}

void randomMethod(synth::Rng& rng, INFORM_CHROM& h, TYPE_METHOD& m) {
    h.bFlag_FiltrReal = static_cast<uint8_t>(rng.uniform() * 4);
    h.bType_MultiDet = static_cast<uint8_t>(rng.uniform() * 24);
    for (int k = 0; k < 3; ++k) {
        auto on = [&] { return static_cast<uint8_t>(rng.uniform() < 0.15); };
        auto width = [&] { return static_cast<int32_t>(rng.range(-3, 30)); };
        m.bFlag_FiltrOut[k] = on();
        m.bFlag_FiltrMed[k] = on();
        m.bFlag_FiltrMid[k] = on();
        m.bFlag_FiltrPol[k] = on();
        m.bFlag_FiltrBin[k] = on();
        m.iFiltr_WidthOut[k] = width();
        m.iFiltr_WidthMed[k] = width();
        m.iFiltr_WidthMid[k] = width();
        m.iFiltr_WidthPol[k] = width();
        m.iFiltr_WidthBin[k] = width();
        m.bBase_Dol[k] = rng.uniform() < 0.3;
        m.bPeak_RiderAuto[k] = rng.uniform() < 0.3;
        m.dProc_Rider[k] = rng.range(0, 10);
        m.bFlag_NoSpike[k] = rng.uniform() < 0.2;
        m.bPeak_Up[k] = rng.uniform() < 0.3;
        m.bPeak_MinusChrom[k] = rng.uniform() < 0.3;
        m.dProc_TimeNoProc[k] = rng.uniform() < 0.2 ? rng.range(0, 2) : 0;
    }
}

}  // namespace

int main() {
    synth::Rng rng(20261214);
    Fnv all;
    for (int round = 0; round < 300; ++round) {
        const synth::Scenario sc = randomScenario(rng, round);
        synth::Chrom c = synth::generate(sc);
        randomMethod(rng, *c.head, *c.method);

        std::vector<uint8_t> table(PROC_PEAK_TABLE_SIZE * PROC_PEAK_STRIDE, 0);
        PROC_STATE states[10];
        SLOPE_STAT slope;
        PROC_PARAMS params;
        std::memset(static_cast<void*>(states), 0, sizeof states);
        std::memset(static_cast<void*>(&slope), 0, sizeof slope);
        std::memset(static_cast<void*>(&params), 0, sizeof params);
        params.pData = c.signal.data();
        for (int d = 0; d < 10; ++d) {
            params.pPeak[d] = reinterpret_cast<PROC_PEAK*>(table.data());
            params.pState[d] = &states[d];
        }
        params.pChrom = c.head.get();
        params.pSlope = &slope;
        params.pMethod = c.method.get();
        params.bFiltrMet = 1;
        params.bPreProc = 1;
        proc::Context ctx;
        proc::runSlope(ctx, params);
        int used = 0;
        for (int d = 0; d < 10; ++d) {
            if (!c.head->bBasWrk[d]) continue;
            params.iDet = d;
            params.pPeak[d] = reinterpret_cast<PROC_PEAK*>(table.data()) + used;
            proc::runDetect(ctx, params);
            used += std::max(0, states[d].iLastPeak + 1);
        }

        Fnv one;
        one.add(c.signal.data(), c.signal.size() * sizeof(int32_t));
        one.add(&slope, sizeof slope);
        one.add(states, sizeof states);
        one.add(table.data(), table.size());
        one.add(&params.bError, 1);
        one.add(c.head.get(), sizeof(INFORM_CHROM));
        all.add(&one.h, sizeof one.h);
        std::set<int> codes;
        for (const synth::EventSpec& e : sc.events) codes.insert(e.code);
        std::string list;
        for (int k : codes) list += (list.empty() ? "" : ",") + std::to_string(k);
        std::printf("%3d  %-8lld  events %-40s  %016llx\n", round,
                    static_cast<long long>(c.signal.size()), list.empty() ? "-" : list.c_str(),
                    static_cast<unsigned long long>(one.h));
    }
    std::printf("all  %016llx\n", static_cast<unsigned long long>(all.h));
    return 0;
}
