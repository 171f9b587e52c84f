// tiberlan-host print: runs one print job of any kind as the workstation does. It stages the
// job's blocks (jobs/<kind>.cpp) and the configuration block, starts TiberlanPrint with the flag
// word and its own window handle, waits for the end message, reports which blocks the program
// took and removes them.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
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
#include "platform/end_message.h"
#include "platform/message_sink.h"
#include "records/print.h"
#include "records/text.h"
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
           "any type; the convergence and peak jobs have no export file and say so:\n" +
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

bool readFile(const std::string& path, Bytes& out) {
    std::string error;
    return tiberlan::loader::readWholeFile(path, out, error) == tiberlan::loader::FileReadStatus::Ok;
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
    if (protocolType) o.protocolType = *protocolType;
    return 0;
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
pid_t startProgram(const std::string& path, std::uint32_t flags, std::uint32_t handle) {
    const std::string f = std::to_string(flags), h = std::to_string(handle);
    std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>(f.c_str()),
                            const_cast<char*>(h.c_str()), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int runPrint(const std::vector<std::string>& args) {
    Options o;
    if (const int rc = parse(args, o)) return rc;

    // The job's main data: the file, or the kind's synthetic data.
    Bytes main;
    if (!o.file.empty()) {
        if (!readFile(o.file, main)) return usageError("cannot read " + o.file);
    } else {
        main = o.kind->synthesize(o.seed);
    }
    host::jobs::Job job;
    job.flags = o.kind->flag;
    job.protocolType = o.protocolType;
    std::string why;
    if (!o.kind->stage(main, job, why)) {
        std::fprintf(stderr, "tiberlan-host print: %s: %s\n",
                     o.file.empty() ? o.kind->name : o.file.c_str(), why.c_str());
        return 1;
    }
    for (const std::string& note : job.notes) event(note);
    auto& blocks = job.blocks;
    // A chromatogram read from a file goes out under that file's name, as the workstation's.
    if (!o.file.empty() && o.kind->mainBlock == mmf_CHROM) {
        Bytes& settings = blocks[mmf_PRINTINFO];
        constexpr std::size_t nameAt = offsetof(INFORM_PRINT, szNameFile);
        const std::string base = o.file.substr(o.file.find_last_of('/') + 1);
        // Cut to the field, one byte a character in the code page, zero-terminated.
        const std::string name =
            tiberlan::records::toAnsi(base).substr(0, sizeof(INFORM_PRINT::szNameFile) - 1);
        if (settings.size() >= nameAt + sizeof(INFORM_PRINT::szNameFile))
            tiberlan::records::setFixedText(reinterpret_cast<char*>(settings.data() + nameAt),
                                            sizeof(INFORM_PRINT::szNameFile), name);
    }

    if (!o.printSettingsFile.empty()) {
        Bytes settings;
        if (!readFile(o.printSettingsFile, settings))
            return usageError("cannot read " + o.printSettingsFile);
        blocks[mmf_PRINTINFO] = std::move(settings);
    }
    std::uint32_t flags = job.flags;
    if (o.exportType) {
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
        if (!readFile(file, b)) return usageError("cannot read " + file);
        blocks[kind] = std::move(b);
    }
    const int timeoutSeconds =
        o.timeoutSeconds ? *o.timeoutSeconds : (userWindow(o, flags) ? 0 : 600);

    TMemoryWorker w;
    w.MainHandle = o.handle;
    int rc = 1;
    std::vector<TMMFFileType> created;
    bool ok = true;
    for (auto& [kind, bytes] : blocks) {
        w.MemStream = bytes;
        if (!w.CreateMappedFile(kind)) {
            event(std::string("cannot create block ") + blockKind(kind)->typeName);
            ok = false;
            break;
        }
        created.push_back(kind);
        event(std::string("block ") + blockKind(kind)->typeName + ": " +
              std::to_string(bytes.size()) + " bytes as " + w.CommonFileName);
    }
    if (ok && blocks.count(mmf_PROTOCOL)) w.Config.ProtocolType = job.protocolType;
    if (ok && !w.CreateMappedFile(mmf_CONFIG)) {
        event("cannot create the configuration block");
        ok = false;
    }
    if (ok) created.push_back(mmf_CONFIG);

    // What the export target was before the job, to say afterwards whether it was written.
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string target = o.exportType ? exportTarget(o) : std::string();
    const bool targetExisted = o.exportType && fs::exists(target, ec);
    const auto targetTimeBefore =
        targetExisted ? fs::last_write_time(target, ec) : fs::file_time_type{};
    if (o.overwrite) ::setenv(tiberlan::platform::kOverwriteSetting, "1", 1);
    // Printing into a PDF file: the program is told the file; an old one is not taken for new.
    std::string pdf;
    if (!o.pdf.empty()) {
        pdf = fs::absolute(o.pdf, ec).string();
        if (pdf.empty()) pdf = o.pdf;
        fs::remove(pdf, ec);
        ::setenv(tiberlan::platform::kPrintToPdfSetting, pdf.c_str(), 1);
    }

    if (ok) {
        tiberlan::platform::WindowMessageQueue window(o.handle);
        const std::string path = programPath(o.program);
        const pid_t pid = window.valid() ? startProgram(path, flags, o.handle) : -1;
        if (!window.valid()) {
            event("cannot open the window socket: " + window.error());
        } else if (pid < 0) {
            event("cannot start " + path);
        } else {
            event("started " + path + " " + std::to_string(flags) + " " +
                  std::to_string(o.handle) + " (pid " + std::to_string(pid) + ")");
            // A user may work in a preview for as long as they like: no limit then.
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
            bool ended = false, exited = false, timedOut = false;
            int status = 0;
            while (!ended) {
                if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
                const auto now = std::chrono::steady_clock::now();
                if (timeoutSeconds > 0 && now >= deadline) {
                    timedOut = true;
                    break;
                }
                const auto slice =
                    exited ? std::chrono::milliseconds(200) : std::chrono::milliseconds(100);
                if (auto m = window.wait(slice)) {
                    if (m->msg == tiberlan::platform::kEndMessage) {
                        ended = true;
                        event("end message " + std::to_string(m->msg) + " received");
                    } else {
                        event("message " + std::to_string(m->msg) + " ignored");
                    }
                } else if (exited) {
                    break;  // gone without a word
                }
            }
            if (timedOut)
                event("no end message within " + std::to_string(timeoutSeconds) +
                      " s (--timeout 0 waits without a limit)");
            else if (!ended)
                event("no end message");
            if (!exited && ended) {
                // It is on its way out; give it up to five seconds, looking often, since a job
                // ends only when its program has.
                for (int i = 0; i < 2500 && !exited; ++i) {
                    if (::waitpid(pid, &status, WNOHANG) == pid)
                        exited = true;
                    else
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            if (!exited) {
                event("program still running; stopped");
                ::kill(pid, SIGTERM);
                ::waitpid(pid, &status, 0);
            } else if (WIFEXITED(status)) {
                event("program exited with status " + std::to_string(WEXITSTATUS(status)));
            } else if (WIFSIGNALED(status)) {
                event("program killed by signal " + std::to_string(WTERMSIG(status)));
            }
            rc = ended ? 0 : 1;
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
            event("cannot read the configuration block back");
        }
    }

    int removed = 0;
    for (TMMFFileType kind : created) removed += w.RemoveMappedFile(kind) ? 1 : 0;
    event("removed " + std::to_string(removed) + " blocks");

    if (o.exportType) {
        const bool exists = fs::exists(target, ec);
        const bool written =
            exists && (!targetExisted || fs::last_write_time(target, ec) != targetTimeBefore);
        if (written) {
            event("export: wrote " + target + " (" + std::to_string(fs::file_size(target, ec)) +
                  " bytes)");
        } else if (exists) {
            event("export: " + target + " was kept as it was" +
                  (o.overwrite ? std::string() : " (--overwrite replaces it)"));
            if (rc == 0) rc = 1;
        } else {
            event("export: nothing was written to " + target);
            if (rc == 0) rc = 1;
        }
    }
    if (!pdf.empty()) {
        if (fs::exists(pdf, ec)) {
            event("pdf: wrote " + pdf + " (" + std::to_string(fs::file_size(pdf, ec)) + " bytes)");
        } else {
            event("pdf: nothing was written to " + pdf);
            if (rc == 0) rc = 1;
        }
    }
    return rc;
}

const host::RegisterCommand reg("print", kUsage,
                                "stage a print job of any kind and run TiberlanPrint on it",
                                helpText, runPrint);

}  // namespace
