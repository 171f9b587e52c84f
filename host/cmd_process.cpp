// tiberlan-host process FILE [--out FILE2 | --in-place] [--lib PATH] [--no-filters]
// [--no-preproc]: processes a chromatogram stream file with libTiberlanProc.so, loaded with dlopen
// and driven through its entry points exactly as the workstation drives it, and writes the
// chromatogram with its peaks. The input file is replaced only when --in-place is given.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chrom_module.h"
#include "command.h"
#include "runner.h"
#include "stream.h"

namespace {

constexpr const char* kUsage =
    "process FILE (--out FILE2 | --in-place) [--lib PATH] [--no-filters] [--no-preproc]";

bool isFile(const std::string& p) {
    return !p.empty() && ::access(p.c_str(), R_OK) == 0;
}

// The library: --lib, then $TIBERLAN_PROC_LIB, then the one built with this program, then the one
// beside the executable.
std::string libraryPath(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("TIBERLAN_PROC_LIB"); env && *env) return env;
#ifdef TIBERLAN_PROC_BUILD_PATH
    if (isFile(TIBERLAN_PROC_BUILD_PATH)) return TIBERLAN_PROC_BUILD_PATH;
#endif
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string dir(self, static_cast<size_t>(n));
        dir = dir.substr(0, dir.rfind('/') + 1);
        return dir + "libTiberlanProc.so";
    }
    return "libTiberlanProc.so";
}

int runProcess(const std::vector<std::string>& args) {
    std::string in, out, lib;
    bool inPlace = false;
    synth::ProcOptions opt;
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
    if (in.empty() || (out.empty() == !inPlace)) {
        std::fprintf(stderr,
                     "usage: tiberlan-host %s\n(give exactly one of --out and --in-place)\n",
                     kUsage);
        return 2;
    }
    if (inPlace) out = in;

    std::vector<uint8_t> bytes;
    std::string error;
    if (tiberlan::loader::readWholeFile(in, bytes, error) != tiberlan::loader::FileReadStatus::Ok) {
        std::fprintf(stderr, "tiberlan-host: %s\n", error.c_str());
        return 1;
    }
    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = false;
    if (!m->LoadChromFromBytes(bytes, true, true, false)) {
        std::fprintf(stderr, "tiberlan-host: %s is not a readable chromatogram%s\n", in.c_str(),
                     m->OldChrom ? " (another format version)" : "");
        return 1;
    }
    const std::string path = libraryPath(lib);
    synth::ProcLibrary library(path);
    if (!library.ok()) {
        std::fprintf(stderr, "tiberlan-host: cannot load the processing library: %s\n",
                     library.error().c_str());
        return 1;
    }

    // The signal as the library takes it: one row per point, one column per working detector.
    const int cols = m->Chrom.bNum_BasWrk;
    const int32_t points = m->Chrom.lChrom_Long;  // packed field: copied, never referenced
    const auto rows = static_cast<size_t>(std::max(points, 0));
    std::vector<int32_t> signal(rows * static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        for (size_t j = 0; j < rows; ++j)
            signal[j * static_cast<size_t>(cols) + static_cast<size_t>(c)] =
                m->Signal[static_cast<size_t>(c)][j];

    const synth::ProcRun run =
        synth::runProcessing(library.api(), m->Chrom, m->method, signal, opt);
    if (run.error & PROC_ERR_REJECTED) {
        std::fprintf(stderr,
                     "tiberlan-host: the processing library rejected %s (inconsistent header or "
                     "method); nothing written\n",
                     in.c_str());
        return 1;
    }

    for (int c = 0; c < cols; ++c)
        for (size_t j = 0; j < rows; ++j)
            m->Signal[static_cast<size_t>(c)][j] =
                signal[j * static_cast<size_t>(cols) + static_cast<size_t>(c)];
    std::fill(m->ChromPeak.begin(), m->ChromPeak.end(), INFORM_PEAK{});
    const size_t n = std::min(run.peaks.size(), m->ChromPeak.size());
    std::copy(run.peaks.begin(), run.peaks.begin() + static_cast<long>(n), m->ChromPeak.begin());
    m->FormDetectorsArray();
    if (!m->SaveChromFile(out, true)) {
        std::fprintf(stderr, "tiberlan-host: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: ", out.c_str());
    for (int d = 0; d < 10; ++d)
        if (m->Chrom.bBasWrk[d]) std::printf("detector %d: %d peaks; ", d, run.count[d]);
    std::printf("\n");
    if (run.error & PROC_ERR_TABLE_FULL)
        std::fprintf(
            stderr, "tiberlan-host: warning: the peak table filled up; later peaks were dropped\n");
    if (run.error & PROC_ERR_BLANK)
        std::fprintf(
            stderr,
            "tiberlan-host: warning: the blank chromatogram could not be read; not subtracted\n");
    return 0;
}

const host::RegisterCommand reg("process", kUsage, runProcess);

}  // namespace
