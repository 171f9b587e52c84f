// tiberlan-host export-aia RUN.chr --out FILE.cdf [--detector NAME]: one detector's signal and
// its processed peak table (names, times, areas, heights, start and end, baseline) as an
// AIA/ANDI chromatography file that other systems read.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chrom_module.h"
#include "chrom_tools.h"
#include "command.h"
#include "import/aia.h"

namespace {

namespace out = host::outside;

// The usage text is shared by the error message in bad and by the command registration, so both
// always show the same syntax.
constexpr const char* kUsage = "export-aia RUN.chr --out FILE.cdf [--detector NAME]";

// Prints the problem and the usage line on stderr. Exit status 2 marks a usage error, while 1 is
// kept for a chromatogram that cannot be read or a file that cannot be written.
int bad(const std::string& what) {
    std::fprintf(stderr, "tiberlan-host: %s\nusage: tiberlan-host %s\n", what.c_str(), kUsage);
    return 2;
}

// Flags may come in any order. The first word not starting with '-' is the chromatogram; a second
// such word, an unknown flag, or --out or --detector given last without its value all fall to the
// bad-argument branch.
int runExport(const std::vector<std::string>& args) {
    std::string in, outPath, detector;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out" && i + 1 < args.size())
            outPath = args[++i];
        else if (a == "--detector" && i + 1 < args.size())
            detector = args[++i];
        else if (!a.empty() && a[0] != '-' && in.empty())
            in = a;
        else
            return bad("bad argument '" + a + "'");
    }
    // Only --detector is optional.
    if (in.empty() || outPath.empty()) return bad("give the chromatogram and --out FILE.cdf");

    // loadChromOrSay has already said on stderr why the file could not be loaded, so only the
    // status is returned here.
    auto m = host::loadChromOrSay(in);
    if (!m) return 1;
    std::string error;
    // Without --detector, entry 0 is taken, or -1 when the module has no detectors. A named
    // detector is looked up by detectorByName, and a negative result counts as not found. The
    // message then lists the names the module does have.
    const int entry = detector.empty() ? (m->DetectorsCount > 0 ? 0 : -1)
                                       : out::detectorByName(*m, detector);
    if (entry < 0) {
        std::fprintf(stderr, "tiberlan-host: %s has no detector '%s' (it has: %s)\n", in.c_str(),
                     detector.c_str(), out::detectorNames(*m).c_str());
        return 1;
    }
    out::Run run;
    // The short-circuit means writeAia runs only after the run was built from the chromatogram.
    // Either failure leaves its reason in error, and the message says nothing was written.
    if (!out::runOfChrom(*m, entry, run, error) || !out::writeAia(outPath, run, error)) {
        std::fprintf(stderr, "tiberlan-host: %s: %s; nothing written\n", in.c_str(),
                     error.c_str());
        return 1;
    }
    // The detector name printed is run.detector, as filled by runOfChrom, not the text given to
    // --detector.
    std::printf("%s: detector '%s', %zu points, %zu peaks, signal in %s\n", outPath.c_str(),
                run.detector.c_str(), run.signal.size(), run.peaks.size(),
                run.unit.empty() ? "unnamed units" : run.unit.c_str());
    return 0;
}

std::string helpText() {
    return "Writes one detector of a chromatogram as an AIA/ANDI chromatography file (netCDF\n"
           "classic, the public template's names): the signal (ordinate_values, in mV or the\n"
           "unit it was imported in), the sampling interval, sample, operator, method and\n"
           "injection time, and the peak table (peak_name, retention, start and end times in\n"
           "seconds, area, height, their percentages, baseline values). The file is written to\n"
           "a temporary file and renamed into place.\n"
           "\n"
           "  --out FILE.cdf    the file to write (replaced when it exists)\n"
           "  --detector NAME   which detector (default: the first)\n";
}

// A static object registers the command when the program loads: its name, usage, one-line summary,
// help text and handler.
const host::RegisterCommand reg("export-aia", kUsage,
                                "a chromatogram's signal and peaks as an AIA/ANDI .cdf file",
                                helpText, runExport);

}  // namespace
