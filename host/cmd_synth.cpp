// tiberlan-host synth --out FILE [options]: writes a synthetic chromatogram stream (signal and
// method with its components and groups, no peaks yet) and its ground truth beside it as
// FILE.truth.csv. With --job KIND it writes the synthetic main data of a print job of that kind
// instead, as `print --job KIND` stages it, for the user to keep and edit.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chrom_module.h"
#include "chrom_tools.h"
#include "command.h"
#include "jobs/job.h"
#include "stream.h"
#include "synth.h"

namespace {

constexpr const char* kUsage =
    "synth --out FILE [--seed N] [--duration SEC] [--rate HZ] [--detectors N] [--noise ADC]\n"
    "        [--drift ADC_PER_MIN] [--peaks N]\n"
    "       synth --job KIND --out FILE [--seed N]";

// Lists each registered job kind with its file form under the --job option.
std::string helpText() {
    std::string kinds;
    for (const host::jobs::JobKind* k : host::jobs::jobKinds())
        kinds += std::string("                     ") + k->name + ": " + k->fileForm + "\n";
    return "Writes a synthetic chromatogram stream (.chr): the signal with peaks of known shape\n"
           "and the method with its components and groups, no peaks found yet (see `process`);\n"
           "the ground truth of every peak goes beside it into FILE.truth.csv.\n"
           "\n"
           "  --out FILE         the file to write (.chr for chromatograms)\n"
           "  --seed N           seed of the random parts (default 1); the same seed, the same file\n"
           "  --duration SEC     length of the run, 150 s to 10 days (default 900)\n"
           "  --rate HZ          points per second, up to 1000 (default 10)\n"
           "  --detectors N      working detectors, 1 to 10 (default 1)\n"
           "  --noise ADC        noise sigma in ADC units\n"
           "  --drift ADC_PER_MIN  baseline drift\n"
           "  --peaks N          peaks spread over the run, 1 to 5000 (default 12; give them\n"
           "                     room: about 30 s each)\n"
           "  --job KIND         writes instead the main data of a synthetic print job of KIND,\n"
           "                     the input `print --job KIND FILE` takes:\n" +
           kinds;
}

// An unknown kind gives exit status 2 and a failed write gives 1. The bytes are written through
// writeFileAtomic.
int synthJob(const std::string& name, const std::string& out, std::uint64_t seed) {
    const host::jobs::JobKind* kind = host::jobs::jobKind(name);
    if (!kind) {
        std::fprintf(stderr, "tiberlan-host: unknown job kind '%s' (see synth --help)\n",
                     name.c_str());
        return 2;
    }
    const host::jobs::Bytes bytes = kind->synthesize(seed);
    std::string error;
    if (tiberlan::loader::writeFileAtomic(out, bytes, error) !=
        tiberlan::loader::FileWriteStatus::Ok) {
        std::fprintf(stderr, "tiberlan-host: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %s job data, %zu bytes\n", out.c_str(), kind->name, bytes.size());
    return 0;
}

bool number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole string must be a number: an empty string or "12x" is rejected.
    return !s.empty() && end && *end == '\0';
}

int runSynth(const std::vector<std::string>& args) {
    std::string out, job;
    // noise -1 and drift -1e300 mean "not given", so the scenario's own defaults stay.
    double seed = 1, duration = 900, rate = 10, detectors = 1, noise = -1, drift = -1e300,
           peaks = 12;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        double* target = nullptr;
        if (a == "--out" && hasValue) {
            out = args[++i];
            continue;
        }
        if (a == "--job" && hasValue) {
            job = args[++i];
            continue;
        }
        // Each numeric option points target at its variable. An unknown option leaves target null
        // and is reported below.
        if (a == "--seed") target = &seed;
        if (a == "--duration") target = &duration;
        if (a == "--rate") target = &rate;
        if (a == "--detectors") target = &detectors;
        if (a == "--noise") target = &noise;
        if (a == "--drift") target = &drift;
        if (a == "--peaks") target = &peaks;
        // The value is parsed straight into its variable; ++i below then skips it.
        if (!target || !hasValue || !number(args[i + 1], *target)) {
            std::fprintf(stderr, "tiberlan-host: bad argument '%s'\nusage: tiberlan-host %s\n",
                         a.c_str(), kUsage);
            return 2;
        }
        ++i;
    }
    // The job path checks only --out and that the seed fits 32 bits. Other options are parsed but
    // ignored. A job with a bad seed falls through to the rejection below.
    if (!job.empty() && !out.empty() && seed >= 0 && seed <= 4294967295.0)
        return synthJob(job, out, static_cast<std::uint64_t>(seed));
    // The limits match the help text: 864000 s is 10 days. The point limit couples duration and
    // rate. For example, 10 days at 1000 Hz is 8.64e8 points and is rejected, while 10 days at 200
    // Hz gives 1.728e8 and passes.
    if (!job.empty() || out.empty() || seed < 0 || !(duration >= 150 && duration <= 864000) ||
        !(rate > 0 && rate <= 1000) || !(detectors >= 1 && detectors <= 10) ||
        !(peaks >= 1 && peaks <= 5000) ||
        (static_cast<double>(duration * rate) > 2e8)) {
        std::fprintf(
            stderr,
            "usage: tiberlan-host %s\n(duration 150 s to 10 days, rate up to 1000 Hz, 1 to 10 "
            "detectors, at most 2e8 points)\n",
            kUsage);
        return 2;
    }
    // Fractional seed, peak and detector values are truncated by the casts.
    synth::Scenario sc = synth::demoScenario(static_cast<uint64_t>(seed), duration, rate,
                                             static_cast<int>(peaks));
    sc.detectors = static_cast<int>(detectors);
    if (noise >= 0) sc.noiseSigma = noise;
    if (drift > -1e300) sc.driftPerMin = drift;
    synth::Chrom c;
    // c receives the generated data, whose truth feeds the CSV written next.
    auto m = host::synthChromModule(sc, &c);
    if (!m->SaveChromFile(out, true)) {
        std::fprintf(stderr, "tiberlan-host: cannot write %s\n", out.c_str());
        return 1;
    }
    const std::string csv = synth::truthCsv(c.truth);
    std::string error;
    // If this write fails, the .chr is already saved and the exit status is 1.
    if (tiberlan::loader::writeFileAtomic(
            out + ".truth.csv", {reinterpret_cast<const uint8_t*>(csv.data()), csv.size()},
            error) != tiberlan::loader::FileWriteStatus::Ok) {
        std::fprintf(stderr, "tiberlan-host: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d points x %d detectors at %g Hz, %zu peaks (truth in %s.truth.csv)\n",
                out.c_str(), c.head->lChrom_Long, int(c.head->bNum_BasWrk), rate, c.truth.size(), out.c_str());
    return 0;
}

const host::RegisterCommand reg("synth", kUsage,
                                "write a synthetic chromatogram, or the input of a print job",
                                helpText, runSynth);

}  // namespace

namespace host {

// The components and groups are copied only as far as the module's slots allow. Any extras are
// dropped.
std::unique_ptr<TChromModule> synthChromModule(const synth::Scenario& sc, synth::Chrom* out) {
    synth::Chrom c = synth::generate(sc);
    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = false;
    m->Chrom = *c.head;
    m->method = *c.method;
    for (size_t i = 0; i < c.comps.size() && i < m->methCOMPS.size(); ++i)
        m->methCOMPS[i].CompInfo = c.comps[i];
    for (size_t i = 0; i < c.groups.size() && i < m->methGROUPS.size(); ++i)
        m->methGROUPS[i].GroupInfo = c.groups[i];
    const int cols = c.head->bNum_BasWrk;
    // The header's point count sizes each detector column. The generated signal is row-major, so
    // column col of point j is at j * cols + col.
    const auto rows = static_cast<size_t>(c.head->lChrom_Long);
    for (int col = 0; col < cols; ++col) {
        m->Signal[static_cast<size_t>(col)].resize(rows);
        for (size_t j = 0; j < rows; ++j)
            m->Signal[static_cast<size_t>(col)][j] =
                c.signal[j * static_cast<size_t>(cols) + static_cast<size_t>(col)];
    }
    // Builds the detector array from the copied header. There are no peaks yet, so the file is
    // ready for `process`.
    m->FormDetectorsArray();
    // The generated data is moved out only when the caller wants it, as runSynth does for the
    // truth file.
    if (out) *out = std::move(c);
    return m;
}

}  // namespace host
