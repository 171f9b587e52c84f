// tiberlan-host synth --out FILE [options]: writes a synthetic chromatogram stream (signal and
// method with its components and groups, no peaks yet) and its ground truth beside it as
// FILE.truth.csv.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chrom_module.h"
#include "command.h"
#include "stream.h"
#include "synth.h"

namespace {

constexpr const char* kUsage =
    "synth --out FILE [--seed N] [--duration SEC] [--rate HZ] [--detectors N] [--noise ADC] "
    "[--drift ADC_PER_MIN]";

bool number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

int runSynth(const std::vector<std::string>& args) {
    std::string out;
    double seed = 1, duration = 900, rate = 10, detectors = 1, noise = -1, drift = -1e300;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        double* target = nullptr;
        if (a == "--out" && hasValue) {
            out = args[++i];
            continue;
        }
        if (a == "--seed") target = &seed;
        if (a == "--duration") target = &duration;
        if (a == "--rate") target = &rate;
        if (a == "--detectors") target = &detectors;
        if (a == "--noise") target = &noise;
        if (a == "--drift") target = &drift;
        if (!target || !hasValue || !number(args[i + 1], *target)) {
            std::fprintf(stderr, "tiberlan-host: bad argument '%s'\nusage: tiberlan-host %s\n",
                         a.c_str(), kUsage);
            return 2;
        }
        ++i;
    }
    if (out.empty() || seed < 0 || !(duration >= 150 && duration <= 864000) ||
        !(rate > 0 && rate <= 1000) || !(detectors >= 1 && detectors <= 10) ||
        (static_cast<double>(duration * rate) > 2e8)) {
        std::fprintf(
            stderr,
            "usage: tiberlan-host %s\n(duration 150 s to 10 days, rate up to 1000 Hz, 1 to 10 "
            "detectors, at most 2e8 points)\n",
            kUsage);
        return 2;
    }
    synth::Scenario sc = synth::demoScenario(static_cast<uint64_t>(seed), duration, rate);
    sc.detectors = static_cast<int>(detectors);
    if (noise >= 0) sc.noiseSigma = noise;
    if (drift > -1e300) sc.driftPerMin = drift;
    const synth::Chrom c = synth::generate(sc);

    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = false;
    m->Chrom = *c.head;
    m->method = *c.method;
    for (size_t i = 0; i < c.comps.size() && i < m->methCOMPS.size(); ++i)
        m->methCOMPS[i].CompInfo = c.comps[i];
    for (size_t i = 0; i < c.groups.size() && i < m->methGROUPS.size(); ++i)
        m->methGROUPS[i].GroupInfo = c.groups[i];
    const int cols = c.head->bNum_BasWrk;
    const auto rows = static_cast<size_t>(c.head->lChrom_Long);
    for (int col = 0; col < cols; ++col) {
        m->Signal[static_cast<size_t>(col)].resize(rows);
        for (size_t j = 0; j < rows; ++j)
            m->Signal[static_cast<size_t>(col)][j] =
                c.signal[j * static_cast<size_t>(cols) + static_cast<size_t>(col)];
    }
    m->FormDetectorsArray();
    if (!m->SaveChromFile(out, true)) {
        std::fprintf(stderr, "tiberlan-host: cannot write %s\n", out.c_str());
        return 1;
    }
    const std::string csv = synth::truthCsv(c.truth);
    std::string error;
    if (tiberlan::loader::writeFileAtomic(
            out + ".truth.csv", {reinterpret_cast<const uint8_t*>(csv.data()), csv.size()},
            error) != tiberlan::loader::FileWriteStatus::Ok) {
        std::fprintf(stderr, "tiberlan-host: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d points x %d detectors at %g Hz, %zu peaks (truth in %s.truth.csv)\n",
                out.c_str(), c.head->lChrom_Long, cols, rate, c.truth.size(), out.c_str());
    return 0;
}

const host::RegisterCommand reg("synth", kUsage, runSynth);

}  // namespace
