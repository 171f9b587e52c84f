// tiberlan-host process FILE [--out FILE2 | --in-place] [--lib PATH] [--no-filters]
// [--no-preproc]: processes a chromatogram stream file with libTiberlanProc.so, loaded with dlopen
// and driven through its entry points exactly as the workstation drives it, and writes the
// chromatogram with its peaks. Then, as the workstation does after the library, it completes the
// results the reports read: each peak's share of its detector's height and area, the module
// sums, and the identification of the method's components and groups (normalisation by area).
// The input file is replaced only when --in-place is given.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chrom_module.h"
#include "chrom_tools.h"
#include "command.h"
#include "records/text.h"
#include "stream.h"

namespace {

// Peaks [first, first + count) of a detector, within the loaded peaks.
struct PeakRange {
    int first = 0, count = 0;
};
// Clamps the detector's peak slice into the loaded table, whose size is the smaller of the
// module's peak count and ChromPeak's size. Negative values become 0. For example, with 8 peaks,
// an Offset of 6 and a PeakCount of 5 give first 6 and count 2.
PeakRange peaksOf(const TChromModule& m, const TDetector& d) {
    const int total = std::clamp(m.GetChromPeakCount(), 0, static_cast<int>(m.ChromPeak.size()));
    PeakRange r;
    r.first = std::clamp(d.Offset, 0, total);
    r.count = std::clamp(d.PeakCount, 0, total - r.first);
    return r;
}

// Returns the first of at most 10 detectors whose Main matches. It returns null when none does,
// and callers then skip that component or group.
const TDetector* detectorOfMain(const TChromModule& m, int main) {
    for (int i = 0; i < std::clamp(m.DetectorsCount, 0, 10); ++i)
        if (m.Detectors[static_cast<size_t>(i)].Main == main)
            return &m.Detectors[static_cast<size_t>(i)];
    return nullptr;
}

// Puts group number `g` into the first free group slot of a peak.
void addGroup(INFORM_PEAK& p, std::uint16_t g) {
    // When all three slots are taken, the group number is dropped. Numbers are 1-based, so 0 means
    // a free slot.
    if (p.wGroup1 == 0)
        p.wGroup1 = g;
    else if (p.wGroup2 == 0)
        p.wGroup2 = g;
    else if (p.wGroup3 == 0)
        p.wGroup3 = g;
}

// A calibration line through the response of detector d (area, or height when `byHeight`):
// empty when the calibration has no points or no slope.
template <class Grad>
std::optional<double> calibrated(const Grad& grad, int d, bool byHeight, double area,
                                 double height) {
    // Coefficients come in pairs per detector: area at the even index, height at the odd one. For
    // example, detector 3 by height reads index 7. A detector outside 0..9 is clamped.
    const int at = 2 * std::clamp(d, 0, 9) + (byHeight ? 1 : 0);
    const double k0 = grad.dGrad_K0[at], k1 = grad.dGrad_K1[at];
    // An empty result is turned into 0 by the callers, so an uncalibrated peak gets no
    // concentration.
    if (grad.iNum_PointAll <= 0 || k1 == 0 || !std::isfinite(k0) || !std::isfinite(k1))
        return std::nullopt;
    return k0 + k1 * (byHeight ? height : area);
}

}  // namespace

namespace host {

// Reads Detectors' Offset, PeakCount and Work, so these must already describe the current
// ChromPeak table, as processChrom arranges.
void completeResults(TChromModule& m) {
    INFORM_CHROM& c = m.Chrom;
    const TYPE_METHOD& method = m.method;
    // The module sums are accumulated with += across detectors, so they start from zero.
    for (int i = 0; i < 20; ++i) c.dChrom_SumPar[i] = 0;
    std::vector<double> areaShare(m.ChromPeak.size(), 0.0);
    for (int i = 0; i < std::clamp(m.DetectorsCount, 0, 10); ++i) {
        const TDetector& d = m.Detectors[static_cast<size_t>(i)];
        const PeakRange r = peaksOf(m, d);
        double heights = 0, areas = 0;
        for (int k = r.first; k < r.first + r.count; ++k) {
            // Totals use absolute values, while shares keep each peak's sign. For example, heights
            // 30 and 10 give shares of 75 and 25.
            heights += std::fabs(double(m.ChromPeak[static_cast<size_t>(k)].dHeight));
            areas += std::fabs(double(m.ChromPeak[static_cast<size_t>(k)].dArea));
        }
        for (int k = r.first; k < r.first + r.count; ++k) {
            INFORM_PEAK& p = m.ChromPeak[static_cast<size_t>(k)];
            // A detector whose total is zero gives every one of its peaks a share of 0 instead of
            // dividing by zero.
            p.dCHeight = heights > 0 ? 100 * double(p.dHeight) / heights : 0;
            p.dCArea = areas > 0 ? 100 * double(p.dArea) / areas : 0;
            areaShare[static_cast<size_t>(k)] = p.dCArea;
            // Every peak starts unidentified; only peaks matched in the component loop get a
            // component index.
            p.iComp = -1;
        }
        // Two sums per module: area first, then height.
        const int module = d.Work;
        // Module Work m owns slots 2m (area) and 2m+1 (height). For example, module 3 adds to
        // slots 6 and 7. Detectors with Work outside 0..9 add to no sum.
        if (module >= 0 && module < 10) {
            c.dChrom_SumPar[2 * module] += areas;
            c.dChrom_SumPar[2 * module + 1] += heights;
        }
    }

    // Components: the peak nearest the component's time within its window, on its main
    // detector; a peak serves one component.
    const std::int32_t storedComps = method.iMax_Comp;  // packed: copied, never referenced
    // The method's component count is limited to the slots actually present in methCOMPS.
    const int comps = std::clamp<int>(storedComps, 0, static_cast<int>(m.methCOMPS.size()));
    // External standard: each peak's concentration from the calibration of its component, or
    // of its group when it is not identified; otherwise normalisation by area.
    const bool external = method.bType_Calcul == 2;
    // With normalisation, a peak's concentration is its area share. With an external standard, it
    // starts at 0 and is filled from calibrations below.
    std::vector<double> peakConc =
        external ? std::vector<double>(m.ChromPeak.size(), 0.0) : areaShare;
    // Marks peaks already given to a component. Components are matched in method order, so an
    // earlier component wins a contested peak.
    std::vector<bool> taken(m.ChromPeak.size(), false);
    int idents = 0;
    double identSum[6] = {};
    // Stops early once every ChromIdent record is filled.
    for (int i = 0; i < comps && idents < static_cast<int>(m.ChromIdent.size()); ++i) {
        const TYPE_COMP k = m.methCOMPS[static_cast<size_t>(i)].CompInfo;
        const TDetector* d = detectorOfMain(m, k.bComp_MainD);
        if (!d) continue;
        const PeakRange r = peaksOf(m, *d);
        int best = -1;
        // Starting from the window width means only peaks within dRTime_DTM of the component time
        // can qualify. Because the comparison is <=, an equal gap goes to the later peak.
        double bestGap = double(k.dRTime_DTM);
        for (int p = r.first; p < r.first + r.count; ++p) {
            const double gap = std::fabs(double(m.ChromPeak[static_cast<size_t>(p)].dRetime) -
                                         double(k.dComp_Time));
            if (!taken[static_cast<size_t>(p)] && gap <= bestGap) {
                best = p;
                bestGap = gap;
            }
        }
        if (best < 0) continue;
        taken[static_cast<size_t>(best)] = true;
        INFORM_PEAK& peak = m.ChromPeak[static_cast<size_t>(best)];
        peak.iComp = i;
        if (external) {
            const TYPE_COMP_GRAD grad = m.methCOMPS[static_cast<size_t>(i)].GradInfo;
            peakConc[static_cast<size_t>(best)] = std::max(
                0.0, calibrated(grad, k.bComp_MainD, k.bComp_Base == 1, peak.dArea, peak.dHeight)
                         .value_or(0.0));
        }
        INFORM_IDENT id{};
        id.dConcen = peakConc[static_cast<size_t>(best)];
        id.bCanMain = static_cast<std::uint8_t>(d->Work);
        // The main peak is stored relative to its detector's first peak, not as an index into the
        // whole table.
        id.iMainPeak = best - r.first;
        id.iNumIdent = i;
        m.ChromIdent[static_cast<size_t>(idents++)] = id;
        // Only slots 0, 3 and 4 (concentration, height, area) are summed; the rest stay 0.
        identSum[0] += id.dConcen;
        identSum[3] += peak.dHeight;
        identSum[4] += peak.dArea;
    }
    // Stored as the index of the last record, so no identified peak gives -1.
    c.iChrom_Ident = idents - 1;
    for (int i = 0; i < 6; ++i) c.dIdent_SumPar[i] = identSum[i];

    // Groups: every peak of the group's detector within its time (or index) window.
    const std::int32_t storedGroups = method.iMax_Group;
    const int groups = std::clamp<int>(
        storedGroups, 0, std::min<int>(int(m.methGROUPS.size()), int(m.ChromGroup.size())));
    // bIdent_Type 2 windows groups by retention index instead of retention time.
    const bool byIndex = method.bIdent_Type == 2;
    double groupSum[6] = {};
    int groupRecords = 0;
    for (int g = 0; g < groups; ++g) {
        const TYPE_GROUP gi = m.methGROUPS[static_cast<size_t>(g)].GroupInfo;
        const TDetector* d = detectorOfMain(m, gi.bGroup_MainD);
        if (!d) continue;
        const double from = byIndex ? gi.dGroup_IndexBeg : gi.dGroup_TimeBeg;
        const double to = byIndex ? gi.dGroup_IndexEnd : gi.dGroup_TimeEnd;
        const PeakRange r = peaksOf(m, *d);
        INFORM_GROUP rec{};
        rec.bCanMain = static_cast<std::uint8_t>(d->Work);
        rec.iMainPeak = -1;
        rec.iNumGroup = g;
        // Starting below zero lets the first peak in the window become the main one. If no peak is
        // in the window, iMainPeak stays -1.
        double tallest = -1;
        for (int p = r.first; p < r.first + r.count; ++p) {
            INFORM_PEAK& peak = m.ChromPeak[static_cast<size_t>(p)];
            const double at = byIndex ? double(peak.dIndex) : double(peak.dRetime);
            // The window is half-open: a peak exactly at `to` belongs to the next group, not this
            // one.
            if (at < from || at >= to) continue;
            // Under an external standard, identified peaks keep their component's concentration.
            // Only unidentified peaks are calibrated with the group's line, as the comment above
            // describes.
            if (external && !taken[static_cast<size_t>(p)]) {
                const TYPE_GROUP_GRAD grad = m.methGROUPS[static_cast<size_t>(g)].GradInfo;
                peakConc[static_cast<size_t>(p)] = std::max(
                    0.0,
                    calibrated(grad, gi.bGroup_MainD, gi.bGroup_Base == 1, peak.dArea, peak.dHeight)
                        .value_or(0.0));
            }
            rec.dConcen += peakConc[static_cast<size_t>(p)];
            rec.dArea += peak.dArea;
            rec.dHeight += peak.dHeight;
            if (peak.dHeight > tallest) {
                tallest = peak.dHeight;
                rec.iMainPeak = p - r.first;
            }
            // Stored as g + 1 so that 0 keeps meaning an empty slot in addGroup.
            addGroup(peak, static_cast<std::uint16_t>(g + 1));
        }
        // A record is written even for an empty window. A group skipped for lacking a detector
        // takes no record, so iNumGroup, not the record position, names the group.
        m.ChromGroup[static_cast<size_t>(groupRecords++)] = rec;
        groupSum[0] += rec.dConcen;
        groupSum[3] += rec.dHeight;
        groupSum[4] += rec.dArea;
    }
    c.iChrom_Group = groupRecords - 1;
    for (int i = 0; i < 6; ++i) c.dGroup_SumPar[i] = groupSum[i];
    // A concentration label is set only when something was identified or grouped and the header
    // has none yet. The choice depends on normalisation versus external standard and, for the
    // latter, on bSize_Conc.
    if ((idents > 0 || groupRecords > 0) && tiberlan::records::ansiText(c.szName_Conc1).empty())
        tiberlan::records::setAnsiText(c.szName_Conc1, !external ? "Конц., % площ."
                                                       : method.bSize_Conc == 13 ? "Конц., % мол."
                                                                                 : "Конц.");
}

// Reports read or format failures on stderr and returns null, which runProcess turns into exit
// status 1.
std::unique_ptr<TChromModule> loadChromOrSay(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (tiberlan::loader::readWholeFile(path, bytes, error) != tiberlan::loader::FileReadStatus::Ok) {
        std::fprintf(stderr, "tiberlan-host: %s\n", error.c_str());
        return nullptr;
    }
    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = false;
    if (!m->LoadChromFromBytes(bytes, true, true, false)) {
        std::fprintf(stderr, "tiberlan-host: %s is not a readable chromatogram%s\n", path.c_str(),
                     m->OldChrom ? " (another format version)" : "");
        return nullptr;
    }
    return m;
}

}  // namespace host

namespace {

constexpr const char* kUsage =
    "process FILE (--out FILE2 | --in-place) [--lib PATH] [--no-filters] [--no-preproc]";

bool isFile(const std::string& p) {
    // Requires read permission, not just existence, so an unreadable candidate library is passed
    // over.
    return !p.empty() && ::access(p.c_str(), R_OK) == 0;
}

int runProcess(const std::vector<std::string>& args) {
    std::string in, out, lib;
    bool inPlace = false;
    synth::ProcOptions opt;
    // The first argument not starting with '-' is the input. A second one, an unknown option, or
    // --out or --lib with no following value ends with exit status 2.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (a == "--lib" && i + 1 < args.size()) {
            lib = args[++i];
        } else if (a == "--in-place") {
            inPlace = true;
        } else if (a == "--no-filters") {
            opt.filtrMet = false;
        } else if (a == "--no-preproc") {
            opt.preProc = false;
        } else if (!a.empty() && a[0] != '-' && in.empty()) {
            in = a;
        } else {
            std::fprintf(stderr, "tiberlan-host: bad argument '%s'\nusage: tiberlan-host %s\n",
                         a.c_str(), kUsage);
            return 2;
        }
    }
    // True both when neither --out nor --in-place was given and when both were, matching the usage
    // note.
    if (in.empty() || (out.empty() == !inPlace)) {
        std::fprintf(stderr,
                     "usage: tiberlan-host %s\n(give exactly one of --out and --in-place)\n",
                     kUsage);
        return 2;
    }
    // With --in-place, saving overwrites the input. This only happens after processing succeeded,
    // so a failed run leaves the input untouched.
    if (inPlace) out = in;

    auto m = host::loadChromOrSay(in);
    if (!m) return 1;
    std::string why;
    synth::ProcRun run;
    if (!host::processChrom(*m, host::processingLibraryPath(lib), opt, why, &run)) {
        std::fprintf(stderr, "tiberlan-host: %s: %s\n", in.c_str(), why.c_str());
        return 1;
    }
    if (!m->SaveChromFile(out, true)) {
        std::fprintf(stderr, "tiberlan-host: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: ", out.c_str());
    // Peak counts are printed only for detectors flagged as working in bBasWrk.
    for (int d = 0; d < 10; ++d)
        if (m->Chrom.bBasWrk[d]) std::printf("detector %d: %d peaks; ", d, run.count[d]);
    std::printf("\n");
    // These warnings leave the exit status at 0, since the chromatogram was still written.
    if (run.error & PROC_ERR_TABLE_FULL)
        std::fprintf(
            stderr, "tiberlan-host: warning: the peak table filled up; later peaks were dropped\n");
    if (run.error & PROC_ERR_BLANK)
        std::fprintf(
            stderr,
            "tiberlan-host: warning: the blank chromatogram could not be read; not subtracted\n");
    return 0;
}

std::string helpText() {
    return "Processes a chromatogram stream with libTiberlanProc.so, loaded and driven as the\n"
           "workstation drives it, completes peak shares, identification and groups, and writes\n"
           "the chromatogram with its peaks.\n"
           "\n"
           "  --out FILE2     the processed chromatogram goes here\n"
           "  --in-place      replaces FILE instead (one of --out and --in-place is needed)\n"
           "  --lib PATH      the processing library (default: $TIBERLAN_PROC_LIB, then the one\n"
           "                  built with this program, then the one beside it)\n"
           "  --no-filters    no signal filters of the method\n"
           "  --no-preproc    no preprocessing (noise statistics, blank subtraction)\n";
}

const host::RegisterCommand reg("process", kUsage,
                                "find and integrate the peaks of a chromatogram file", helpText,
                                runProcess);

}  // namespace

namespace host {

// Tried in order: the explicit path, a non-empty TIBERLAN_PROC_LIB, the build path if readable,
// and the library beside the executable. Otherwise the bare name is left to the dynamic loader.
std::string processingLibraryPath(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("TIBERLAN_PROC_LIB"); env && *env) return env;
#ifdef TIBERLAN_PROC_BUILD_PATH
    if (isFile(TIBERLAN_PROC_BUILD_PATH)) return TIBERLAN_PROC_BUILD_PATH;
#endif
    char self[4096];
    // readlink does not add a terminator, so the returned length builds the string. One byte is
    // kept back in the buffer.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string dir(self, static_cast<size_t>(n));
        // Keeps the directory up to and including its last slash.
        dir = dir.substr(0, dir.rfind('/') + 1);
        if (isFile(dir + "libTiberlanProc.so")) return dir + "libTiberlanProc.so";
    }
    // Installed: the library directory of the system, as the dynamic loader searches it.
    return "libTiberlanProc.so";
}

bool processChrom(TChromModule& m, const std::string& libraryPath, const synth::ProcOptions& opt,
                  std::string& error, synth::ProcRun* runOut) {
    // The library is loaded for this call only.
    synth::ProcLibrary library(libraryPath);
    if (!library.ok()) {
        error = "cannot load the processing library: " + library.error();
        return false;
    }
    // The signal as the library takes it: one row per point, one column per working detector.
    const int cols = m.Chrom.bNum_BasWrk;
    const int32_t points = m.Chrom.lChrom_Long;  // packed field: copied, never referenced
    const auto rows = static_cast<size_t>(std::max(points, 0));
    // Interleaves row-major: point j of column c goes to j * cols + c. For example, with 2
    // columns, point 5 of detector 1 lands at 11.
    std::vector<int32_t> signal(rows * static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        for (size_t j = 0; j < rows; ++j)
            signal[j * static_cast<size_t>(cols) + static_cast<size_t>(c)] =
                m.Signal[static_cast<size_t>(c)][j];

    synth::ProcRun run = synth::runProcessing(library.api(), m.Chrom, m.method, signal, opt);
    // Returns before m's signal or peaks are touched, so the module keeps what was loaded.
    if (run.error & PROC_ERR_REJECTED) {
        error = "the processing library rejected the chromatogram (inconsistent header or method)";
        return false;
    }
    // Copies the signal back, so the saved chromatogram holds whatever processing left in the
    // buffer.
    for (int c = 0; c < cols; ++c)
        for (size_t j = 0; j < rows; ++j)
            m.Signal[static_cast<size_t>(c)][j] =
                signal[j * static_cast<size_t>(cols) + static_cast<size_t>(c)];
    // Clears the whole table so peaks from the loaded file cannot survive. Peaks beyond the
    // table's size are dropped.
    std::fill(m.ChromPeak.begin(), m.ChromPeak.end(), INFORM_PEAK{});
    const size_t n = std::min(run.peaks.size(), m.ChromPeak.size());
    std::copy(run.peaks.begin(), run.peaks.begin() + static_cast<long>(n), m.ChromPeak.begin());
    // Formed after the new peaks are in place, because completeResults reads the detectors' peak
    // slices.
    m.FormDetectorsArray();
    completeResults(m);
    // The run's counts and error flags are handed back only when the caller asks for them.
    if (runOut) *runOut = std::move(run);
    return true;
}

}  // namespace host
