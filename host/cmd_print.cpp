// tiberlan-host print: runs one print job of any kind as the workstation does. It stages the
// job's blocks (jobs/<kind>.cpp) and the configuration block, starts TiberlanPrint with the flag
// word and its own window handle, waits for the end message, reports which blocks the program
// took and removes them.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "command.h"
#include "jobs/job.h"
#include "exchange/com_str.h"
#include "exchange/mem_config.h"
#include "exchange/memory_worker.h"
#include "exchange/page_files.h"
#include "platform/end_message.h"
#include "platform/message_sink.h"
#include "platform/named_mutex.h"
#include "platform/shared_memory.h"
#include "records/print.h"
#include "records/text.h"
#include "records/validate.h"
#include "chrom_module.h"
#include "reports/benzin_protocol.h"
#include "stream.h"

extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using tiberlan::exchange::blockKind;
using tiberlan::exchange::blockKindByName;

constexpr const char* kUsage =
    "print [--job KIND] [FILE] [--pdf PATH | --preview | --select-printer |\n"
    "        --export-type T --to PATH [--overwrite] [--export-signal]] [--print-settings FILE]\n"
    "        [--block KIND=FILE]... [--seed N] [--flags N] [--handle N] [--protocol-type N]\n"
    "        [--program PATH] [--timeout S]";

// The export types of the print settings, as a user picks them.
constexpr const char* kExportTypes[] = {
    "RTF document",
    "Excel 97 workbook (BIFF8 .xls)",
    "Excel workbook through LibreOffice (needs soffice)",
    "HTML page",
    "BMP pictures, one file per page (NAME_2.bmp, ...)",
    "JPEG pictures, one file per page",
    "PDF document",
    "results workbook (.xlsx; an .xls name becomes .xlsx)",
    "the engine's prepared pages (tiberlan-report --load-prepared)",
    "text report, Windows-1251",
    "text report, CP866",
    "signal text of the first detector",
    "protocol text, CP866",
    "semicolon-separated values, Windows-1251",
    "LIMS XML document (UTF-8)",
};

std::string helpText() {
    std::string types;
    for (std::size_t t = 0; t < std::size(kExportTypes); ++t) {
        char line[128];
        std::snprintf(line, sizeof line, "  %2zu  %s\n", t, kExportTypes[t]);
        types += line;
    }
    std::string blockNames;
    std::string row = " ";
    for (int t = mmf_CHROM; t < kMMFFileTypeCount; ++t) {
        const auto* k = blockKind(static_cast<TMMFFileType>(t));
        if (!k || t == mmf_CONFIG) continue;
        if (row.size() + std::strlen(k->typeName) + 1 > 80) {
            blockNames += row + "\n";
            row = " ";
        }
        row += std::string(" ") + k->typeName;
    }
    blockNames += row + "\n";
    std::string kinds;
    for (const host::jobs::JobKind* k : host::jobs::jobKinds())
        kinds += std::string("  ") + k->name + std::string(10 - std::string(k->name).size(), ' ') +
                 k->summary + "\n" + std::string(12, ' ') + "FILE: " + k->fileForm + "\n";
    return "Runs one print job as the workstation does: writes the job's shared-memory blocks,\n"
           "starts TiberlanPrint with the flag word and a window handle, waits for the end\n"
           "message (1127), says which blocks the program took, and removes the blocks.\n"
           "\n"
           "Job kinds (--job KIND; without --job the job is a chromatogram job and FILE is needed):\n" +
           kinds +
           "  Without FILE the job is a built-in synthetic one (see `synth --job`).\n"
           "\n"
           "Options:\n"
           "  --pdf PATH           print into the PDF file PATH instead of a printer\n"
           "                       (sets TIBERLAN_PRINT_TO_PDF for the program)\n"
           "  --preview            show the preview window instead of printing\n"
           "  --select-printer     show the printer dialog before printing\n"
           "  --export-type T --to PATH\n"
           "                       export to a file of type T (0..14) instead of printing\n"
           "  --overwrite          an existing export target is replaced without asking\n"
           "  --export-signal      report exports (types 0..10) also write the signal as text\n"
           "                       into NAME.chrom beside the target (print setting\n"
           "                       \"export signal\")\n"
           "  --print-settings F   print settings (INFORM_PRINT bytes) instead of the defaults\n"
           "  --block KIND=FILE    adds or replaces one block with a file's bytes; KIND is one of\n" +
           blockNames +
           "  --seed N             seed of the synthetic job (default 1)\n"
           "  --long-texts         chromatogram and method jobs: stage the long texts labs type\n"
           "                       (a 259-character method path, long names) and a 34-step\n"
           "                       column program, to check that the pages hold\n"
           "  --flags N            the raw flag word, replacing the one of the kind and options\n"
           "  --handle N           the window handle (default: this process id)\n"
           "  --protocol-type N    ProtocolType of the configuration block (default 1)\n"
           "  --program PATH       the print program (default: $TIBERLAN_PRINT, then the one\n"
           "                       beside this program, then the one built with it)\n"
           "  --timeout S          seconds to wait for the end message; 0 waits without a limit.\n"
           "                       Default: no limit when a user can work with a preview or\n"
           "                       printer dialog on a display, else 600\n"
           "\n"
           "Export types (--export-type T). The statistics job writes its workbook (.xlsx) for\n"
           "any type; the noise, RTL, convergence, peak and passport jobs have no export file\n"
           "and say so (an export request never prints on paper):\n" +
           types;
}

void event(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "tiberlan-host print: %s\nusage: tiberlan-host %s\n", why.c_str(), kUsage);
    return 2;
}

// A file that cannot be read is a failure of the work (1) with the system's reason, not a usage
// error.
bool readFile(const std::string& path, Bytes& out) {
    std::string error;
    if (tiberlan::loader::readWholeFile(path, out, error) == tiberlan::loader::FileReadStatus::Ok)
        return true;
    std::fprintf(stderr, "tiberlan-host print: %s\n", error.c_str());
    return false;
}

template <class T>
std::optional<T> number(const std::string& s) {
    try {
        std::size_t used = 0;
        const long long v = std::stoll(s, &used, 10);
        if (used != s.size() || v < std::numeric_limits<T>::min() ||
            v > std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(v);
    } catch (...) {
        return std::nullopt;
    }
}

std::string programPath(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("TIBERLAN_PRINT"); env && *env) return env;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = self.parent_path() / "TiberlanPrint";
        if (std::filesystem::exists(beside)) return beside.string();
    }
#ifdef TIBERLAN_PRINT_BUILD_PATH
    return TIBERLAN_PRINT_BUILD_PATH;
#else
    return "TiberlanPrint";
#endif
}

struct Options {
    const host::jobs::JobKind* kind = nullptr;
    std::string file, printSettingsFile, program, exportTo, pdf;
    std::vector<std::pair<TMMFFileType, std::string>> blocks;
    std::optional<int> exportType;
    std::optional<std::uint32_t> rawFlags;
    std::uint32_t handle = 0;
    std::uint64_t seed = 1;
    std::int32_t protocolType = 1;
    std::optional<int> timeoutSeconds;  // 0: no limit
    bool overwrite = false, preview = false, selectPrinter = false, exportSignal = false;
    bool longTexts = false;
};

int parse(const std::vector<std::string>& args, Options& o) {
    o.handle = static_cast<std::uint32_t>(::getpid());
    std::optional<std::int32_t> protocolType;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--job") {
            if (!value(v)) return usageError("--job needs a kind");
            o.kind = host::jobs::jobKind(v);
            if (!o.kind) return usageError("unknown job kind '" + v + "' (see print --help)");
        } else if (a == "--print-settings") {
            if (!value(o.printSettingsFile)) return usageError("--print-settings needs a file");
        } else if (a == "--block") {
            if (!value(v)) return usageError("--block needs KIND=FILE");
            const auto eq = v.find('=');
            const auto kind =
                eq == std::string::npos ? std::nullopt : blockKindByName(v.substr(0, eq));
            if (!kind || *kind == mmf_NONE || *kind == mmf_CONFIG)
                return usageError("unknown block kind in '" + v + "'");
            o.blocks.emplace_back(*kind, v.substr(eq + 1));
        } else if (a == "--export-type") {
            if (!value(v)) return usageError("--export-type needs a number");
            o.exportType = number<int>(v);
            if (!o.exportType || *o.exportType < 0 || *o.exportType > 14)
                return usageError("export type must be 0..14");
        } else if (a == "--to") {
            if (!value(o.exportTo)) return usageError("--to needs a path");
        } else if (a == "--pdf") {
            if (!value(o.pdf) || o.pdf.empty()) return usageError("--pdf needs a path");
        } else if (a == "--overwrite") {
            o.overwrite = true;
        } else if (a == "--export-signal") {
            o.exportSignal = true;
        } else if (a == "--long-texts") {
            o.longTexts = true;
        } else if (a == "--preview") {
            o.preview = true;
        } else if (a == "--select-printer") {
            o.selectPrinter = true;
        } else if (a == "--seed") {
            const auto n = value(v) ? number<std::uint32_t>(v) : std::nullopt;
            if (!n) return usageError("bad --seed");
            o.seed = *n;
        } else if (a == "--flags") {
            if (!value(v) || !number<std::uint32_t>(v)) return usageError("bad --flags");
            o.rawFlags = *number<std::uint32_t>(v);
        } else if (a == "--handle") {
            const auto h = value(v) ? tiberlan::exchange::parseWindowHandle(v) : std::nullopt;
            if (!h || *h == 0) return usageError("--handle needs a non-zero number");
            o.handle = *h;
        } else if (a == "--protocol-type") {
            if (!value(v) || !number<std::int32_t>(v)) return usageError("bad --protocol-type");
            protocolType = *number<std::int32_t>(v);
        } else if (a == "--program") {
            if (!value(o.program)) return usageError("--program needs a path");
        } else if (a == "--timeout") {
            const auto t = value(v) ? number<int>(v) : std::nullopt;
            if (!t || *t < 0) return usageError("bad --timeout");
            o.timeoutSeconds = *t;
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return usageError("more than one input file");
        }
    }
    if (!o.kind) {
        // Without a kind the job is the chromatogram job of a file, as it always was.
        if (o.file.empty()) return usageError("no chromatogram file (or give --job KIND)");
        o.kind = host::jobs::jobKind("chrom");
    }
    if (o.exportType.has_value() != !o.exportTo.empty())
        return usageError("--export-type and --to go together");
    if (o.exportSignal && !o.exportType) return usageError("--export-signal goes with --export-type");
    if (!o.pdf.empty() && o.exportType)
        return usageError("--pdf prints into a file; it does not go with --export-type");
    if (o.longTexts && o.kind->mainBlock != mmf_CHROM && o.kind->mainBlock != mmf_METHOD)
        return usageError("--long-texts goes with the chromatogram and method jobs");
    if (protocolType) o.protocolType = *protocolType;
    return 0;
}

// The record of a block kind that holds exactly one fixed-size record; 0 for the others.
std::size_t fixedRecordSize(TMMFFileType kind) {
    switch (kind) {
        case mmf_PRINTINFO:
            return sizeof(INFORM_PRINT);
        case mmf_NOISE:
            return sizeof(INFORM_NOISE_SLOPE);
        case mmf_STATIST:
            return sizeof(INFORM_STATIC_PRINT);
        case mmf_RTL:
            return sizeof(INFORM_RTL);
        case mmf_PEAK:
            return sizeof(INFORM_PEAK_PROPERTY_PRINT);
        default:
            return 0;
    }
}

template <class T>
T headOf(const Bytes& b) {
    T t{};
    std::memcpy(&t, b.data(), std::min(b.size(), sizeof(T)));
    return t;
}

// Where the BMP files stored back to back in `b` end, as the print program walks them: up to
// `most` pictures, each as long as its file header says; nullopt when a picture's length cannot
// be trusted (the program then takes the rest of the block as that picture).
std::optional<std::size_t> bitmapsEnd(const Bytes& b, std::size_t most) {
    constexpr std::size_t kFileHeader = 14, kSmallestBmp = 14 + 12;
    std::size_t pos = 0;
    for (std::size_t n = 0; n < most && pos < b.size(); ++n) {
        if (b.size() - pos < kSmallestBmp || b[pos] != 'B' || b[pos + 1] != 'M') break;
        std::uint32_t len = 0;
        std::memcpy(&len, b.data() + pos + 2, 4);
        if (len < kFileHeader || len > b.size() - pos) return std::nullopt;
        pos += len;
    }
    return pos;
}

// How many bytes of a block the print program reads, from the block's own headers; nullopt
// when that is not known (a kind the program does not read, or a block it cannot take apart and
// must see whole to say what is wrong with it).
std::optional<std::size_t> blockExtent(TMMFFileType kind, const Bytes& b) {
    namespace rec = tiberlan::records;
    auto list = [&](const rec::ListBlockCounts& v) -> std::optional<std::size_t> {
        if (v.refused || v.elements.length <= 0) return std::nullopt;
        return static_cast<std::size_t>(v.headerLen) +
               static_cast<std::size_t>(v.elements.kept) *
                   static_cast<std::size_t>(v.elements.length);
    };
    if (const std::size_t record = fixedRecordSize(kind)) return record;
    switch (kind) {
        case mmf_CHROM:
        case mmf_METHOD: {
            TChromModule cm;
            cm.AllowErrorMessages = false;
            cm.AddCalcGraphLoad = true;
            tiberlan::loader::ViewStream s(std::span<const std::uint8_t>(b.data(), b.size()));
            const bool read = kind == mmf_CHROM ? cm.LoadChromFromStream(s, false, true, false)
                                                : cm.LoadMethodFromStream(s);
            if (!read) return std::nullopt;
            return static_cast<std::size_t>(s.pos());
        }
        case mmf_GRAD:
            return list(rec::validateGrad(headOf<TYPE_GRAD>(b), b.size()));
        case mmf_PACKET:
            return list(rec::validatePacket(headOf<TYPE_PACKET>(b), b.size()));
        case mmf_PASPORT_PROBE:
            return list(rec::validatePassport(headOf<TYPE_PASSPORT>(b), b.size()));
        case mmf_SHOD: {
            const auto v = rec::validateMetrolog(headOf<INFORM_METROLOG_PRINT>(b), b.size());
            if (v.refused) return std::nullopt;
            return sizeof(INFORM_METROLOG_PRINT) +
                   static_cast<std::size_t>(v.rows.kept) * sizeof(CONVERGENCE_ROW);
        }
        case mmf_PROTOCOL:
            return sizeof(TBenzinProtocol);
        case mmf_BITMAP:
            return bitmapsEnd(b, 1);
        case mmf_BITMAP_RTL:
            return bitmapsEnd(b, 3);
        case mmf_BITMAPGRAD_COMPS:
        case mmf_BITMAPGRAD_GROUPS:
            return bitmapsEnd(b, SIZE_MAX);
        default:
            return std::nullopt;
    }
}

// The file an export writes: the name given, except that a workbook (the statistics job's, or
// export type 7) asked for under an .xls name is written as .xlsx, which is what it holds.
std::string exportTarget(const Options& o) {
    const std::string& to = o.exportTo;
    const bool workbook = o.kind->mainBlock == mmf_STATIST || o.exportType == 7;
    if (!workbook || to.size() < 4) return to;
    std::string ext = to.substr(to.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".xls" ? to + "x" : to;
}

// Whether a user could work in a window of the program: a display and a preview or dialog.
bool userWindow(const Options& o, std::uint32_t flags) {
    const bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                         (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool headless =
        platform && (std::string(platform) == "offscreen" || std::string(platform) == "minimal");
    (void)o;
    return display && !headless &&
           (flags & (tiberlan::exchange::kFlagPreview | tiberlan::exchange::kFlagSelPrint));
}

// Starts the program without a shell: argv is the program, the flag word and the handle.
pid_t startProgram(const std::string& path, std::uint32_t flags, std::uint32_t handle,
                   std::string& why) {
    const std::string f = std::to_string(flags), h = std::to_string(handle);
    std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>(f.c_str()),
                            const_cast<char*>(h.c_str()), nullptr};
    // The program gets the stop signals as a program normally does, whatever we block.
    posix_spawnattr_t attr;
    ::posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
    ::posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        why = std::strerror(rc);
        return -1;
    }
    return pid;
}

// A stop request for the host itself (Ctrl-C, TERM, a closed terminal): the job is ended and
// everything it made removed before the host goes.
volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int sig) {
    g_stopSignal = sig;
    tiberlan::platform::interruptLockWaits(true);
}

class StopSignals {
  public:
    StopSignals() {
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no restart: a wait returns and looks at the request
        for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &sa, &old_[i]);
    }
    ~StopSignals() {
        for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction old_[3] {};
};

// Ends the program: TERM (and CONT, so that a stopped program gets it), up to two seconds to
// go, then KILL. Returns its wait status.
int endProgram(pid_t pid) {
    int status = 0;
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    for (int i = 0; i < 200; ++i) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

struct ProgramRun {
    bool ended = false;     // the end message came
    bool exited = false;    // the program ended by itself
    bool timedOut = false;  // ended by us past the time limit
    int status = 0;         // wait status
};

// Waits for the end message and for the program's exit; past the limit (0: none) or on a stop
// request the program is ended.
ProgramRun waitForProgram(pid_t pid, tiberlan::platform::WindowMessageQueue& window,
                          int timeoutSeconds) {
    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    auto pastLimit = [&] {
        return timeoutSeconds > 0 && std::chrono::steady_clock::now() >= deadline;
    };
    auto reap = [&] {
        if (!run.exited && ::waitpid(pid, &run.status, WNOHANG) == pid) run.exited = true;
        return run.exited;
    };
    while (!run.ended && !g_stopSignal) {
        reap();
        if (pastLimit()) {
            run.timedOut = true;
            break;
        }
        const auto slice =
            run.exited ? std::chrono::milliseconds(200) : std::chrono::milliseconds(100);
        if (auto m = window.wait(slice)) {
            if (m->msg == tiberlan::platform::kEndMessage) {
                run.ended = true;
                event("end message " + std::to_string(m->msg) + " received");
            } else {
                event("message " + std::to_string(m->msg) + " ignored");
            }
        } else if (run.exited) {
            break;  // gone without a word
        }
    }
    // After the end message the program is on its way out; a job ends only when its program
    // has, within the same limit.
    while (run.ended && !run.exited && !g_stopSignal && !pastLimit()) {
        if (!reap()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!run.exited && !g_stopSignal && pastLimit()) run.timedOut = true;
    if (run.timedOut)
        event(std::string(run.ended ? "no end of the program" : "no end message") + " within " +
              std::to_string(timeoutSeconds) + " s (--timeout 0 waits without a limit)");
    if (!run.exited) {
        run.status = endProgram(pid);
        event(g_stopSignal ? "job interrupted: program stopped" : "program still running; stopped");
    } else if (WIFEXITED(run.status)) {
        event("program exited with status " + std::to_string(WEXITSTATUS(run.status)));
    } else if (WIFSIGNALED(run.status)) {
        event("program killed by signal " + std::to_string(WTERMSIG(run.status)));
    }
    if (!run.ended && run.exited) event("no end message");
    return run;
}

// What a file was before the job, to tell afterwards whether the job replaced it.
struct FileState {
    bool exists = false;
    ino_t inode = 0;
    timespec mtime{};
    off_t size = 0;
};

FileState fileState(const std::string& path) {
    FileState f;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        f.exists = true;
        f.inode = st.st_ino;
        f.mtime = st.st_mtim;
        f.size = st.st_size;
    }
    return f;
}

bool changed(const FileState& before, const FileState& after) {
    return after.exists &&
           (!before.exists || after.inode != before.inode || after.size != before.size ||
            after.mtime.tv_sec != before.mtime.tv_sec ||
            after.mtime.tv_nsec != before.mtime.tv_nsec);
}

// The print settings hold file names in the workstation's code page: a name it cannot hold would
// be written as another ("caf?.pdf"). False, with the message, for such a name.
bool codePageHolds(const char* what, const std::string& name) {
    if (tiberlan::records::fromAnsi(tiberlan::records::toAnsi(name)) == name) return true;
    std::fprintf(stderr,
                 "tiberlan-host print: the %s %s has characters the code page of the print "
                 "settings (%s) cannot hold; choose another name\n",
                 what, name.c_str(),
                 std::string(tiberlan::records::codePageName(tiberlan::records::ansiCodePage()))
                     .c_str());
    return false;
}

// What the files of an export were before the job: the target, or for a page export every page
// file of the name there was, to tell afterwards which the job wrote and which are older.
std::vector<std::pair<std::string, FileState>> exportFilesBefore(const Options& o,
                                                                 const std::string& target) {
    std::vector<std::pair<std::string, FileState>> files;
    if (!o.exportType) return files;
    if (!tiberlan::exchange::isPageExport(*o.exportType)) {
        files.emplace_back(target, fileState(target));
        return files;
    }
    for (int page = 0;; ++page) {
        const std::string name = tiberlan::exchange::pageFileName(o.exportTo, *o.exportType, page);
        files.emplace_back(name, fileState(name));
        if (!files.back().second.exists) break;
    }
    return files;
}

// Says which files the export wrote; false when it wrote none.
bool reportExport(const Options& o, const std::vector<std::pair<std::string, FileState>>& before) {
    if (!tiberlan::exchange::isPageExport(*o.exportType)) {
        const auto& [target, was] = before.front();
        const FileState after = fileState(target);
        if (changed(was, after)) {
            event("export: wrote " + target + " (" + std::to_string(after.size) + " bytes)");
            return true;
        }
        if (after.exists)
            event("export: " + target + " was kept as it was" +
                  (o.overwrite ? std::string() : " (--overwrite replaces it)"));
        else
            event("export: nothing was written to " + target);
        return false;
    }
    // Page files: the written ones, then any of an earlier, longer export of the name.
    int written = 0;
    for (int page = 0;; ++page) {
        const std::string name = tiberlan::exchange::pageFileName(o.exportTo, *o.exportType, page);
        const FileState after = fileState(name);
        if (!after.exists) break;
        const FileState was =
            page < static_cast<int>(before.size()) ? before[page].second : FileState{};
        if (changed(was, after)) {
            event("export: wrote " + name + " (" + std::to_string(after.size) + " bytes)");
            ++written;
        } else if (written > 0) {
            event("warning: " + name + " is left from an earlier export of this name; it is not a "
                  "page of this one");
        } else {
            event("export: " + name + " was kept as it was" +
                  (o.overwrite ? std::string() : " (--overwrite replaces it)"));
            return false;
        }
    }
    if (written == 0)
        event("export: nothing was written to " +
              tiberlan::exchange::pageFileName(o.exportTo, *o.exportType, 0));
    return written > 0;
}

int runPrint(const std::vector<std::string>& args) {
    Options o;
    if (const int rc = parse(args, o)) return rc;

    // The job's main data: the file, or the kind's synthetic data.
    Bytes main;
    if (!o.file.empty()) {
        if (!readFile(o.file, main)) return 1;
    } else {
        main = o.kind->synthesize(o.seed);
    }
    host::jobs::Job job;
    job.flags = o.kind->flag;
    job.protocolType = o.protocolType;
    std::string why;
    if (!o.kind->stage(main, job, why) || (o.longTexts && !host::jobs::applyLongTexts(job, why))) {
        std::fprintf(stderr, "tiberlan-host print: %s: %s\n",
                     o.file.empty() ? o.kind->name : o.file.c_str(), why.c_str());
        return 1;
    }
    for (const std::string& note : job.notes) event(note);
    auto& blocks = job.blocks;
    // A chromatogram or method read from a file goes out under that file's name, as the
    // workstation's.
    if (!o.file.empty() && (o.kind->mainBlock == mmf_CHROM || o.kind->mainBlock == mmf_METHOD)) {
        Bytes& settings = blocks[mmf_PRINTINFO];
        constexpr std::size_t nameAt = offsetof(INFORM_PRINT, szNameFile);
        const std::string base = o.file.substr(o.file.find_last_of('/') + 1);
        if (!codePageHolds("file name", base)) return 2;
        // Cut to the field, one byte a character in the code page, zero-terminated.
        const std::string name =
            tiberlan::records::toAnsi(base).substr(0, sizeof(INFORM_PRINT::szNameFile) - 1);
        if (settings.size() >= nameAt + sizeof(INFORM_PRINT::szNameFile))
            tiberlan::records::setFixedText(reinterpret_cast<char*>(settings.data() + nameAt),
                                            sizeof(INFORM_PRINT::szNameFile), name);
    }

    if (!o.printSettingsFile.empty()) {
        Bytes settings;
        if (!readFile(o.printSettingsFile, settings)) return 1;
        blocks[mmf_PRINTINFO] = std::move(settings);
    }
    std::uint32_t flags = job.flags;
    if (o.exportType) {
        if (!codePageHolds("export path", o.exportTo)) return 2;
        const std::string name = tiberlan::records::toAnsi(o.exportTo);
        if (name.size() >= sizeof(INFORM_PRINT::szImport_Name))
            return usageError("export path longer than the print settings hold");
        if (o.kind->mainBlock == mmf_STATIST) {
            // The statistics block carries its workbook's name itself.
            Bytes& statist = blocks[mmf_STATIST];
            constexpr std::size_t nameAt = offsetof(INFORM_STATIC_PRINT, szImport_Name);
            static_assert(sizeof(INFORM_STATIC_PRINT::szImport_Name) ==
                          sizeof(INFORM_PRINT::szImport_Name));
            if (statist.size() < nameAt + sizeof(INFORM_STATIC_PRINT::szImport_Name))
                return usageError("the statistics block is too short to name a workbook");
            tiberlan::records::setFixedText(reinterpret_cast<char*>(statist.data() + nameAt),
                                            sizeof(INFORM_STATIC_PRINT::szImport_Name), name);
        } else if (blocks.count(mmf_PRINTINFO)) {
            // Only the kinds that read print settings can take a file name from them.
            Bytes& settings = blocks[mmf_PRINTINFO];
            constexpr std::size_t typeAt = offsetof(INFORM_PRINT, bImport_Type);
            constexpr std::size_t nameAt = offsetof(INFORM_PRINT, szImport_Name);
            constexpr std::size_t signalAt = offsetof(INFORM_PRINT, bExportSignal);
            if (settings.size() < sizeof(INFORM_PRINT)) settings.resize(sizeof(INFORM_PRINT), 0);
            settings[typeAt] = static_cast<std::uint8_t>(*o.exportType);
            if (o.exportSignal) settings[signalAt] = 1;  // else as the settings say
            tiberlan::records::setFixedText(reinterpret_cast<char*>(settings.data() + nameAt),
                                            sizeof(INFORM_PRINT::szImport_Name), name);
        }
        flags |= tiberlan::exchange::kFlagExport;
    }
    if (o.preview) flags |= tiberlan::exchange::kFlagPreview;
    if (o.selectPrinter) flags |= tiberlan::exchange::kFlagSelPrint;
    if (o.rawFlags) flags = *o.rawFlags;
    for (const auto& [kind, file] : o.blocks) {
        Bytes b;
        if (!readFile(file, b)) return 1;
        blocks[kind] = std::move(b);
    }
    // A block longer than what its kind's reader takes carries someone's other data: what goes
    // out is what the reader takes, and the user hears of the rest.
    for (auto& [kind, bytes] : blocks) {
        const auto extent = blockExtent(kind, bytes);
        if (!extent || bytes.size() <= *extent) continue;
        const bool record = fixedRecordSize(kind) != 0;
        event(std::string("warning: block ") + blockKind(kind)->typeName + " has " +
              std::to_string(bytes.size()) + " bytes, more than its " +
              (record ? "record of " : "content of ") + std::to_string(*extent) + "; only the " +
              (record ? "record" : "content") + " is sent");
        bytes.resize(*extent);
    }
    const int timeoutSeconds =
        o.timeoutSeconds ? *o.timeoutSeconds : (userWindow(o, flags) ? 0 : 600);

    StopSignals stopSignals;
    // The blocks of this window handle are this process's until it ends; those of workstations
    // that were killed are removed first.
    auto removeBlocksOf = [](std::uint32_t handle) {
        TMemoryWorker r;
        r.MainHandle = handle;
        for (int t = 1; t < kMMFFileTypeCount; ++t) r.RemoveMappedFile(static_cast<TMMFFileType>(t));
    };
    if (const int n = tiberlan::platform::reclaimAbandonedHandles(removeBlocksOf))
        event("removed the blocks of " + std::to_string(n) + " earlier job(s) whose workstation is gone");
    std::string claimWhy;
    tiberlan::platform::HandleClaim claim =
        tiberlan::platform::HandleClaim::take(o.handle, &claimWhy);
    if (!claim.valid()) {
        std::fprintf(stderr, "tiberlan-host print: cannot use window handle %u: %s\n", o.handle,
                     claimWhy.c_str());
        return 1;
    }
    // The window first: nobody may take the blocks of a live window for abandoned ones.
    tiberlan::platform::WindowMessageQueue window(o.handle);
    if (!window.valid()) {
        std::fprintf(stderr, "tiberlan-host print: cannot open the window socket: %s\n",
                     window.error().c_str());
        return 1;
    }
    claim.setWindowSocket(tiberlan::platform::windowSocketPath(o.handle));

    TMemoryWorker w;
    w.MainHandle = o.handle;
    int rc = 1;
    std::vector<TMMFFileType> attempted;
    std::string failure;
    for (auto& [kind, bytes] : blocks) {
        if (g_stopSignal) break;
        w.MemStream = bytes;
        attempted.push_back(kind);
        if (!w.CreateMappedFile(kind)) {
            failure = w.LastError;
            break;
        }
        event(std::string("block ") + blockKind(kind)->typeName + ": " +
              std::to_string(bytes.size()) + " bytes as " + w.CommonFileName);
    }
    w.MemStream.clear();
    if (failure.empty() && !g_stopSignal) {
        if (blocks.count(mmf_PROTOCOL)) w.Config.ProtocolType = job.protocolType;
        attempted.push_back(mmf_CONFIG);
        if (!w.CreateMappedFile(mmf_CONFIG)) failure = w.LastError;
    }
    if (!failure.empty()) event(failure);

    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string target = o.exportType ? exportTarget(o) : std::string();
    const auto exportBefore = exportFilesBefore(o, target);
    if (o.overwrite) ::setenv(tiberlan::platform::kOverwriteSetting, "1", 1);
    // Printing into a PDF file: the program is told the file. An old file stays until the
    // program has a whole new one to put in its place.
    std::string pdf;
    FileState pdfBefore;
    if (!o.pdf.empty()) {
        pdf = fs::absolute(o.pdf, ec).string();
        if (pdf.empty()) pdf = o.pdf;
        pdfBefore = fileState(pdf);
        ::setenv(tiberlan::platform::kPrintToPdfSetting, pdf.c_str(), 1);
    }

    bool programOk = false;
    std::string programFailure;
    if (failure.empty() && !g_stopSignal) {
        const std::string path = programPath(o.program);
        std::string spawnWhy;
        const pid_t pid = startProgram(path, flags, o.handle, spawnWhy);
        if (pid < 0) {
            programFailure = "cannot start " + path + ": " + spawnWhy;
            event(programFailure);
        } else {
            event("started " + path + " " + std::to_string(flags) + " " +
                  std::to_string(o.handle) + " (pid " + std::to_string(pid) + ")");
            const ProgramRun run = waitForProgram(pid, window, timeoutSeconds);
            programOk = run.ended && run.exited && WIFEXITED(run.status) &&
                        WEXITSTATUS(run.status) == 0;
            if (run.timedOut)
                programFailure = "the job did not end within " + std::to_string(timeoutSeconds) + " s";
            else if (!run.exited || !WIFEXITED(run.status))
                programFailure = "the print program did not end normally";
            else if (WEXITSTATUS(run.status) != 0)
                programFailure = "the print program reported a failure (exit status " +
                                 std::to_string(WEXITSTATUS(run.status)) + ")";
            else if (!run.ended)
                programFailure = "the print program ended without the end message";
        }

        if (w.ReadConfig()) {
            for (const auto& [kind, bytes] : blocks) {
                const auto* k = blockKind(kind);
                if (!k->ready) continue;
                event(std::string(w.Config.*(k->ready) ? "ready flag still set: "
                                                       : "ready flag cleared: ") +
                      k->typeName);
            }
        } else {
            event("cannot read the configuration block back" +
                  (w.LastError.empty() ? std::string() : ": " + w.LastError));
        }
    }
    rc = programOk ? 0 : 1;

    int removed = 0;
    for (TMMFFileType kind : attempted) removed += w.RemoveMappedFile(kind) ? 1 : 0;
    event("removed " + std::to_string(removed) + " blocks");

    if (o.exportType && !reportExport(o, exportBefore)) rc = 1;
    if (!pdf.empty()) {
        const FileState after = fileState(pdf);
        if (programOk && changed(pdfBefore, after)) {
            event("pdf: wrote " + pdf + " (" + std::to_string(after.size) + " bytes)");
        } else {
            event("pdf: nothing was written to " + pdf +
                  (after.exists ? " (the file there was kept as it was)" : ""));
            rc = 1;
        }
    }
    if (!programFailure.empty() && rc != 0) event("job failed: " + programFailure);
    if (g_stopSignal) {
        event("job stopped by signal " + std::to_string(g_stopSignal));
        return 128 + g_stopSignal;
    }
    return rc;
}

const host::RegisterCommand reg("print", kUsage,
                                "stage a print job of any kind and run TiberlanPrint on it",
                                helpText, runPrint);

}  // namespace
