// Throughput of the processing library in points per second per detector, 1e4 to 1e7 points:
// what a host pays per detector (both calls together), detection and integration (Fproc_Real),
// pre-processing and statistics (Fproc_Real_Slope), and the worst cases (bunch size 1, fifty events, widest filters, dense peaks).
//
// `proc_throughput --dump N FILE` writes the signal of size N as raw int32 (for the SciPy
// comparison script beside this file) and exits. `proc_throughput --digest` prints a digest of
// every output byte of both calls for each benchmark signal (10^4 to 10^7 points): equal before
// and after a change meant to be faster only (proc_digest does the same for random methods).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "proc_internal.h"
#include "synth.h"

namespace {

enum class Kind { Typical, Bunch1, Events50, Dense, Filters, Rate100 };

// A chromatogram of n points at 10 Hz with peaks of sigma 2 s (dense: 0.6 s): a peak every 60 s
// up to 300 peaks, or 1500 peaks (dense), spread evenly, so that the table of 2000 records never
// fills and every size detects over its whole length.
synth::Scenario scenarioFor(int64_t n, Kind kind) {
    synth::Scenario sc;
    sc.seed = 4242 + static_cast<uint64_t>(n);
    sc.name = "throughput";
    // 10 points per second; 100 for a capillary run, where a 3 s peak gives 17-point bunches.
    sc.acp = kind == Kind::Rate100 ? 100 : 10;
    sc.durationSec = static_cast<double>(n) / sc.acp;
    sc.noiseSigma = 10;
    sc.driftPerMin = 30;
    const double room = sc.durationSec - 60;
    const double every =
        kind == Kind::Dense ? std::max(6.0, room / 1500) : std::max(60.0, room / 300);
    synth::Rng rng(sc.seed);
    for (double t = 30; t < sc.durationSec - 30; t += every) {
        synth::PeakSpec p;
        p.apexSec = t + rng.range(-1, 1);
        p.sigmaSec = kind == Kind::Dense ? 0.6 : 2.0;
        p.tauSec = rng.uniform() < 0.5 ? 0 : 1.5;
        p.height = 100 * std::exp(rng.range(0, 7));
        sc.peaks.push_back(p);
    }
    sc.widthSec = kind == Kind::Bunch1    ? 1.0
                  : kind == Kind::Dense   ? 1.4
                  : kind == Kind::Rate100 ? 3.0
                                          : 4.7;
    if (kind == Kind::Events50) {
        // Fifty events spread over the run, of the kinds that are looked at every bunch.
        const int codes[] = {13, 14, 10, 11, 12, 17, 18, 19, 20, 21};
        for (int i = 0; i < 50; ++i) {
            const double tMin = sc.durationSec / 60 * (i + 0.5) / 50;
            const int code = codes[i % 10];
            double v = 0;
            if (code == 13) v = 1.0;
            if (code == 14) v = 1;
            if (code == 10) v = 5;
            if (code == 11) v = 0.01;
            if (code == 12) v = 0.0001;
            sc.events.push_back({code, tMin, v});
        }
    }
    return sc;
}

struct Data {
    synth::Chrom chrom;
    std::vector<int32_t> signal;
};

const Data& dataFor(int64_t n, Kind kind) {
    static std::map<std::pair<int64_t, int>, std::unique_ptr<Data>> cache;
    auto& slot = cache[{n, static_cast<int>(kind)}];
    if (!slot) {
        slot = std::make_unique<Data>();
        slot->chrom = synth::generate(scenarioFor(n, kind));
        if (kind == Kind::Filters) {
            INFORM_CHROM& h = *slot->chrom.head;
            TYPE_METHOD& m = *slot->chrom.method;
            h.bType_Device = 0;
            h.bType_MultiDet = 14;  // 31-point smoothing on detector 0
            h.bFlag_FiltrReal = 3;
            m.bFlag_FiltrOut[0] = m.bFlag_FiltrMed[0] = m.bFlag_FiltrMid[0] = 1;
            m.bFlag_FiltrPol[0] = m.bFlag_FiltrBin[0] = 1;
            m.iFiltr_WidthOut[0] = 3;
            m.iFiltr_WidthMed[0] = 13;
            m.iFiltr_WidthMid[0] = 11;
            m.iFiltr_WidthPol[0] = 11;
            m.iFiltr_WidthBin[0] = 11;
        }
        slot->signal = slot->chrom.signal;
    }
    return *slot;
}

struct Host {
    std::vector<uint8_t> table = std::vector<uint8_t>(PROC_PEAK_TABLE_SIZE * PROC_PEAK_STRIDE);
    PROC_STATE states[10];
    SLOPE_STAT slope;
    INFORM_CHROM head;
    PROC_PARAMS params;
    proc::Context ctx;

    void bind(const Data& d, std::vector<int32_t>& signal) {
        std::memcpy(static_cast<void*>(&head), d.chrom.head.get(), sizeof head);
        std::memset(static_cast<void*>(states), 0, sizeof states);
        std::memset(static_cast<void*>(&slope), 0, sizeof slope);
        std::memset(static_cast<void*>(&params), 0, sizeof params);
        params.pData = signal.data();
        for (int i = 0; i < 10; ++i) {
            params.pPeak[i] = reinterpret_cast<PROC_PEAK*>(table.data());
            params.pState[i] = &states[i];
        }
        params.pChrom = &head;
        params.pSlope = &slope;
        params.pMethod = d.chrom.method.get();
        params.bFiltrMet = 1;
        params.bPreProc = 1;
    }
};

void detect(benchmark::State& state, Kind kind) {
    const int64_t n = state.range(0);
    const Data& d = dataFor(n, kind);
    std::vector<int32_t> signal = d.signal;
    Host h;
    h.bind(d, signal);
    proc::runSlope(h.ctx, h.params);  // statistics as a host would have them
    int peaks = 0;
    for (auto _ : state) {
        proc::runDetect(h.ctx, h.params);
        peaks = h.states[0].iLastPeak + 1;
        benchmark::DoNotOptimize(h.table.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["peaks"] = peaks;
}

void slope(benchmark::State& state, Kind kind) {
    const int64_t n = state.range(0);
    const Data& d = dataFor(n, kind);
    std::vector<int32_t> signal = d.signal;
    Host h;
    for (auto _ : state) {
        state.PauseTiming();
        signal = d.signal;  // the call changes the signal in place
        h.bind(d, signal);
        state.ResumeTiming();
        proc::runSlope(h.ctx, h.params);
        benchmark::DoNotOptimize(signal.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// What `tiberlan-host process` runs for a one-detector chromatogram: the statistics and
// conditioning call, then detection and integration, on a fresh copy of the signal each time
// (the first call changes the signal in place). This is the cost of a detector to a host.
void process(benchmark::State& state, Kind kind) {
    const int64_t n = state.range(0);
    const Data& d = dataFor(n, kind);
    std::vector<int32_t> signal = d.signal;
    Host h;
    int peaks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        signal = d.signal;
        h.bind(d, signal);
        state.ResumeTiming();
        proc::runSlope(h.ctx, h.params);
        proc::runDetect(h.ctx, h.params);
        peaks = h.states[0].iLastPeak + 1;
        benchmark::DoNotOptimize(h.table.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["peaks"] = peaks;
}

void BM_Process(benchmark::State& s) {
    process(s, Kind::Typical);
}
void BM_Process_Bunch1(benchmark::State& s) {
    process(s, Kind::Bunch1);
}
void BM_Process_Events50(benchmark::State& s) {
    process(s, Kind::Events50);
}
void BM_Process_100Hz(benchmark::State& s) {
    process(s, Kind::Rate100);
}
void BM_Detect(benchmark::State& s) {
    detect(s, Kind::Typical);
}
void BM_Detect_Bunch1(benchmark::State& s) {
    detect(s, Kind::Bunch1);
}
void BM_Detect_Events50(benchmark::State& s) {
    detect(s, Kind::Events50);
}
void BM_Detect_DensePeaks(benchmark::State& s) {
    detect(s, Kind::Dense);
}
void BM_Detect_100Hz(benchmark::State& s) {
    detect(s, Kind::Rate100);
}
void BM_Slope(benchmark::State& s) {
    slope(s, Kind::Typical);
}
void BM_Slope_100Hz(benchmark::State& s) {
    slope(s, Kind::Rate100);
}
void BM_Slope_AllFilters(benchmark::State& s) {
    slope(s, Kind::Filters);
}

}  // namespace

BENCHMARK(BM_Process)->RangeMultiplier(10)->Range(10000, 10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Process_Bunch1)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Process_Events50)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Process_100Hz)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Detect)->RangeMultiplier(10)->Range(10000, 10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Detect_Bunch1)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Detect_Events50)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Detect_DensePeaks)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Detect_100Hz)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slope_100Hz)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slope)->RangeMultiplier(10)->Range(10000, 10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slope_AllFilters)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->Unit(benchmark::kMillisecond);

namespace {

// What both calls write for one benchmark signal: the processed signal, SLOPE_STAT, the states
// and the peak table, FNV-1a over the bytes.
uint64_t outputDigest(int64_t n, Kind kind) {
    const Data& d = dataFor(n, kind);
    std::vector<int32_t> signal = d.signal;
    Host h;
    h.bind(d, signal);
    proc::runSlope(h.ctx, h.params);
    proc::runDetect(h.ctx, h.params);
    uint64_t hash = 1469598103934665603ull;
    auto add = [&](const void* p, size_t size) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    };
    add(signal.data(), signal.size() * sizeof(int32_t));
    add(&h.slope, sizeof h.slope);
    add(h.states, sizeof h.states);
    add(h.table.data(), h.table.size());
    add(&h.params.bError, 1);
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--dump") == 0) {
        const int64_t n = std::atoll(argv[2]);
        const Data& d = dataFor(n, Kind::Typical);
        FILE* f = std::fopen(argv[3], "wb");
        if (!f) return 1;
        const bool ok =
            std::fwrite(d.signal.data(), sizeof(int32_t), d.signal.size(), f) == d.signal.size();
        return std::fclose(f) == 0 && ok ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--digest") == 0) {
        const char* names[] = {"typical", "bunch1", "events50", "dense", "filters", "100Hz"};
        for (int k = 0; k < 6; ++k)
            for (int64_t n = 10000; n <= 10000000; n *= 10)
                std::printf("%-9s %9lld  %016llx\n", names[k], static_cast<long long>(n),
                            static_cast<unsigned long long>(outputDigest(n, static_cast<Kind>(k))));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
