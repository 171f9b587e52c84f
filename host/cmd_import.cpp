// tiberlan-host import FILE --out RUN.chr [--method FILE.met] [--detector NAME] [--rate HZ]
// [--time-unit min|s] [--resample HZ]: a chromatogram from another chromatography data system
// (an AIA/ANDI netCDF file or a delimited text table) as the workstation's chromatogram stream,
// ready for `process` and `print`. Nothing is written unless the whole file was read and fits.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chrom_module.h"
#include "chrom_tools.h"
#include "command.h"
#include "import/aia.h"
#include "import/delimited.h"

namespace {

namespace out = host::outside;

// Shared by bad and by the registration, so the usage line printed on error matches the help.
constexpr const char* kUsage =
    "import FILE --out RUN.chr [--method FILE.met] [--detector NAME] [--rate HZ] "
    "[--time-unit min|s] [--resample HZ]";

// The whole string must parse as a number above 0 and at most 1e9. Examples: "2.5" gives 2.5,
// while "12abc", "", "0", "-5" and "1e10" give nullopt. NaN fails !(v > 0) and is rejected too.
std::optional<double> positive(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !(v > 0) || v > 1e9) return std::nullopt;
    return v;
}

// Cuts at the last '/', so "data/run1.cdf" gives "run1.cdf". A path without '/' is returned whole,
// and a path ending in '/' gives an empty name.
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Status 2 is for a usage error, apart from 1 for files that cannot be read or written.
int bad(const std::string& what) {
    std::fprintf(stderr, "tiberlan-host: %s\nusage: tiberlan-host %s\n", what.c_str(), kUsage);
    return 2;
}

// Runs in this order: parse the arguments, load the method, read the outside file, build the
// module, save it. Every failure returns before SaveChromFile, so the output is written only at
// the end.
int runImport(const std::vector<std::string>& args) {
    std::string in, outPath, methodPath, detector;
    out::TextOptions text;
    bool textOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--out" && more) {
            outPath = args[++i];
        } else if (a == "--method" && more) {
            methodPath = args[++i];
        } else if (a == "--detector" && more) {
            detector = args[++i];
        } else if ((a == "--rate" || a == "--resample") && more) {
            const auto hz = positive(args[++i]);
            if (!hz) return bad(a + " needs a positive number of points per second");
            (a == "--rate" ? text.rateHz : text.resampleHz) = hz;
            // Only --rate marks the call as text-only; --resample is also allowed for AIA input.
            textOnly = textOnly || a == "--rate";
        } else if (a == "--time-unit" && more) {
            const std::string u = args[++i];
            if (u == "min" || u == "minutes")
                text.timeToSec = 60;
            else if (u == "s" || u == "sec" || u == "seconds")
                text.timeToSec = 1;
            else
                return bad("--time-unit is min or s");
            textOnly = true;
        } else if (!a.empty() && a[0] != '-' && in.empty()) {
            in = a;
        } else {
            return bad("bad argument '" + a + "'");
        }
    }
    // Both the input file and --out are required; every other option is optional.
    if (in.empty() || outPath.empty()) return bad("give the file to import and --out RUN.chr");

    // The method first: a wrong method file should not cost reading a long run.
    std::unique_ptr<TChromModule> method;
    if (!methodPath.empty()) {
        // A separate module holds the method with error messages off, so a failure is reported on
        // stderr here. The module is only lent through opt.method and stays alive until buildChrom
        // has run.
        method = std::make_unique<TChromModule>();
        method->AllowErrorMessages = false;
        if (!method->LoadMethodFile(methodPath)) {
            std::fprintf(stderr, "tiberlan-host: %s is not a readable method file\n",
                         methodPath.c_str());
            return 1;
        }
    }

    out::Run run;
    std::string error;
    // The format is decided by content through looksLikeNetcdf, not by extension. A netCDF file
    // with any other extension is read as AIA.
    const bool aia = out::looksLikeNetcdf(in);
    // A .cdf that is not netCDF is a broken or mislabelled file, not a text table.
    const std::string ext = in.size() > 4 ? in.substr(in.size() - 4) : "";
    if (!aia && (ext == ".cdf" || ext == ".CDF")) {
        std::fprintf(stderr, "tiberlan-host: %s: not a netCDF file (an AIA/ANDI chromatogram is "
                     "one); nothing written\n", in.c_str());
        return 1;
    }
    // Text-only options with netCDF input are a usage error (status 2). They can be rejected only
    // once the file type is known.
    if (aia && textOnly) return bad("--rate and --time-unit are for text files");
    const bool read = aia ? out::readAia(in, run, error) : out::readDelimited(in, text, run, error);
    // Resampling is applied here only to AIA input. For text input, the value reaches
    // readDelimited inside text.
    if (!read || (aia && text.resampleHz && !out::resample(run, *text.resampleHz, error))) {
        std::fprintf(stderr, "tiberlan-host: %s: %s; nothing written\n", in.c_str(),
                     error.c_str());
        return 1;
    }

    auto m = std::make_unique<TChromModule>();
    // The destination module, with error messages off like the method module, so problems come
    // back through error and report.
    m->AllowErrorMessages = false;
    // opt.method is null when no --method was given. The source's base name, not its full path, is
    // what the chromatogram records.
    out::ImportOptions opt;
    opt.detector = detector;
    opt.method = method.get();
    opt.methodFile = methodPath;
    opt.sourceName = baseName(in);
    out::ImportReport report;
    // buildChrom fills m and report in memory only; nothing is on disk yet if it fails.
    if (!out::buildChrom(run, opt, *m, report, error)) {
        std::fprintf(stderr, "tiberlan-host: %s: %s; nothing written\n", in.c_str(),
                     error.c_str());
        return 1;
    }
    // Peaks the file brought: their shares and the components they name, as the reports read.
    if (report.peaks > 0) host::completeResults(*m);
    // This is reached only after reading and building succeeded, so a failed import leaves no
    // output file.
    if (!m->SaveChromFile(outPath, true)) {
        std::fprintf(stderr, "tiberlan-host: cannot write %s\n", outPath.c_str());
        return 1;
    }
    // Notes from the import are printed only after the file was saved.
    for (const std::string& note : report.notes)
        std::fprintf(stderr, "tiberlan-host: note: %s\n", note.c_str());
    // report.hz and report.adcPerMV describe how the signal was stored. lChrom_Long is cast to int
    // to match %d.
    std::printf("%s: %d points at %g points per second from %s, 1 %s = %g ADC units, %d peaks "
                "from the file\n",
                outPath.c_str(), static_cast<int>(m->Chrom.lChrom_Long), report.hz,
                aia ? "AIA" : "text", report.unitShown.c_str(), report.adcPerMV, report.peaks);
    return 0;
}

std::string helpText() {
    return "Reads a chromatogram of another chromatography data system and writes it as a\n"
           "chromatogram stream for `process` and `print`:\n"
           "  - AIA/ANDI files (.cdf, netCDF): ordinate_values on the grid of\n"
           "    actual_sampling_interval and actual_delay_time (or raw_data_retention), units,\n"
           "    sample, operator, injection time, detector and method names, and the peak table\n"
           "    when the file has one (printed as it is until `process` is run);\n"
           "  - delimited text: comma, semicolon, tab or space separated, decimal point or\n"
           "    comma, header lines optional; two columns (time, signal) or one signal column\n"
           "    with --rate.\n"
           "Voltages are kept in mV, other units as they are. Times count from the injection.\n"
           "Nothing is written when the file cannot be read whole.\n"
           "\n"
           "  --out RUN.chr      the chromatogram to write (replaced when it exists)\n"
           "  --method FILE.met  process with this method (default: one detector, automatic\n"
           "                     peak width, minimal height from the signal's noise)\n"
           "  --detector NAME    the detector's name; with --method, which of its detectors\n"
           "  --rate HZ          text with one signal column: points per second (a comma in\n"
           "                     the column is a decimal comma)\n"
           "  --time-unit min|s  unit of the time column when the header does not say\n"
           "  --resample HZ      put the signal on an even grid of HZ points per second\n"
           "                     (uneven times, or a rate the chromatogram cannot hold: it\n"
           "                     counts whole points per minute)\n";
}

// The static object registers "import" with its usage, summary, help text and handler when the
// program loads.
const host::RegisterCommand reg("import", kUsage,
                                "a chromatogram from AIA/ANDI (.cdf) or text as a .chr file",
                                helpText, runImport);

}  // namespace
