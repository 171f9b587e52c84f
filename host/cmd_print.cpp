// tiberlan-host print: runs one print job as the workstation does. It writes the job's blocks
// and the configuration block, starts TiberlanPrint with the flag word and its own window
// handle, waits for the end message, reports which blocks the program took and removes them.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chrom_module.h"
#include "command.h"
#include "exchange/com_str.h"
#include "exchange/mem_config.h"
#include "exchange/memory_worker.h"
#include "platform/end_message.h"
#include "platform/message_sink.h"
#include "records/print.h"
#include "records/text.h"

extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using tiberlan::exchange::blockKind;
using tiberlan::exchange::blockKindByName;

constexpr const char* kUsage =
    "print FILE [--print-settings FILE] [--block KIND=FILE]...\n"
    "        [--export-type T --to PATH [--overwrite]] [--flags N] [--handle N]\n"
    "        [--protocol-type N] [--program PATH] [--timeout S]";

void event(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "tiberlan-host print: %s\nusage: tiberlan-host %s\n", why.c_str(), kUsage);
    return 2;
}

bool readFile(const std::string& path, Bytes& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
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

// Print settings of a job that prints everything, in the version the program reads.
Bytes defaultPrintSettings() {
    INFORM_PRINT p{};
    p.iPrint_Version = 16;
    // Every column shown, with widths (characters) and number formats (0..5: 1..6 decimals,
    // 6..10: exponent forms) a laboratory would choose; text columns ignore their format.
    // The fields are packed: written through byte offsets, never bound to references.
    auto* base = reinterpret_cast<unsigned char*>(&p);
    auto columns = [base](std::size_t shownAt, std::size_t widthAt, std::size_t formatAt,
                          std::size_t count, std::initializer_list<float> widths,
                          std::initializer_list<int> formats) {
        for (std::size_t i = 0; i < count; ++i) {
            base[shownAt + i] = 1;
            const float w = i < widths.size() ? widths.begin()[i] : 10.0f;
            std::memcpy(base + widthAt + i * sizeof w, &w, sizeof w);
            base[formatAt + i] =
                static_cast<unsigned char>(i < formats.size() ? formats.begin()[i] : 1);
        }
    };
#define TIBERLAN_COLUMNS(shown, width, format)                                                    \
    offsetof(INFORM_PRINT, shown), offsetof(INFORM_PRINT, width), offsetof(INFORM_PRINT, format), \
        sizeof(INFORM_PRINT::shown)
    // N, time, index, detector, component, height, area, height %, area %, width, type, group.
    columns(TIBERLAN_COLUMNS(bOut_TabPeak, fWidth_TabPeak, bNum_TabPeak),
            {5, 9, 9, 10, 16, 11, 12, 9, 9, 8, 7, 7}, {0, 2, 1, 0, 0, 2, 2, 1, 1, 1, 0, 0});
    // N, name, detector, time, window, four concentrations, height, area.
    columns(TIBERLAN_COLUMNS(bOut_TabComp, fWidth_TabComp, bNum_TabComp),
            {5, 16, 10, 9, 12, 10, 10, 10, 10, 11, 12}, {0, 0, 0, 2, 2, 3, 3, 3, 3, 2, 2});
    columns(TIBERLAN_COLUMNS(bOut_TabGroup, fWidth_TabGroup, bNum_TabGroup),
            {5, 16, 10, 10, 10, 10, 10, 10, 10, 11, 12}, {0, 0, 0, 2, 2, 3, 3, 3, 3, 2, 2});
    columns(TIBERLAN_COLUMNS(bOut_TabStatic, fWidth_TabStatic, bNum_TabStatic),
            {5, 14, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {});
    columns(TIBERLAN_COLUMNS(bOut_TabBook, fWidth_TabBook, bNum_TabBook), {8, 12, 30, 12}, {});
#undef TIBERLAN_COLUMNS
    p.bPrint_Met = p.bPrint_Grad = p.bPrint_Comp = p.bPrint_Group = 1;
    std::memset(p.bPrint_MetPar, 1, sizeof p.bPrint_MetPar);
    std::memset(p.bPrint_GradPar, 1, sizeof p.bPrint_GradPar);
    std::memset(p.bPrint_CompPar, 1, sizeof p.bPrint_CompPar);
    std::memset(p.bPrint_GroupPar, 1, sizeof p.bPrint_GroupPar);
    p.bPrint_Static = 1;
    p.bPrint_Journal = 1;
    p.iPrint_Index = -1;  // the default printer
    Bytes out(sizeof p);
    std::memcpy(out.data(), &p, sizeof p);
    return out;
}

// The chromatogram picture as the workstation hands it over: the signal of every working
// channel drawn into a Windows bitmap file.
Bytes drawSignalBitmap(const TChromModule* cm) {
    // Narrow enough for a portrait page (650 report units) without being turned.
    QImage img(640, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    static const QColor colours[] = {Qt::blue,     Qt::red,        Qt::darkGreen, Qt::magenta,
                                     Qt::darkCyan, Qt::darkYellow, Qt::black,     Qt::darkBlue,
                                     Qt::darkRed,  Qt::gray};
    if (cm) {
        int colour = 0;
        for (const auto& column : cm->Signal) {
            if (column.size() < 2) continue;
            const auto [lo, hi] = std::minmax_element(column.begin(), column.end());
            const double span = std::max(1.0, double(*hi) - double(*lo));
            const double n = double(column.size() - 1);
            QPolygonF line;
            // At most one point per pixel column keeps the drawing cheap for long signals.
            const std::size_t step = std::max<std::size_t>(1, column.size() / 2400);
            for (std::size_t i = 0; i < column.size(); i += step)
                line << QPointF(
                    5 + (img.width() - 10) * (double(i) / n),
                    img.height() - 5 - (img.height() - 10) * ((column[i] - *lo) / span));
            p.setPen(QPen(colours[colour++ % 10], 1));
            p.drawPolyline(line);
        }
    }
    p.end();
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return Bytes(bmp.begin(), bmp.end());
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
    std::string chromFile, printSettingsFile, program, exportTo;
    std::vector<std::pair<TMMFFileType, std::string>> blocks;
    std::optional<int> exportType;
    std::uint32_t flags = 1;
    std::uint32_t handle = 0;
    std::int32_t protocolType = 1;
    int timeoutSeconds = 60;
    bool overwrite = false;
};

int parse(const std::vector<std::string>& args, Options& o) {
    o.handle = static_cast<std::uint32_t>(::getpid());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--print-settings") {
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
        } else if (a == "--overwrite") {
            o.overwrite = true;
        } else if (a == "--flags") {
            if (!value(v) || !number<std::uint32_t>(v)) return usageError("bad --flags");
            o.flags = *number<std::uint32_t>(v);
        } else if (a == "--handle") {
            const auto h = value(v) ? tiberlan::exchange::parseWindowHandle(v) : std::nullopt;
            if (!h || *h == 0) return usageError("--handle needs a non-zero number");
            o.handle = *h;
        } else if (a == "--protocol-type") {
            if (!value(v) || !number<std::int32_t>(v)) return usageError("bad --protocol-type");
            o.protocolType = *number<std::int32_t>(v);
        } else if (a == "--program") {
            if (!value(o.program)) return usageError("--program needs a path");
        } else if (a == "--timeout") {
            const auto t = value(v) ? number<int>(v) : std::nullopt;
            if (!t || *t < 0) return usageError("bad --timeout");
            o.timeoutSeconds = *t;
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (o.chromFile.empty()) {
            o.chromFile = a;
        } else {
            return usageError("more than one chromatogram file");
        }
    }
    if (o.chromFile.empty()) return usageError("no chromatogram file");
    if (o.exportType.has_value() != !o.exportTo.empty())
        return usageError("--export-type and --to go together");
    return 0;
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

    Bytes chrom;
    if (!readFile(o.chromFile, chrom)) return usageError("cannot read " + o.chromFile);
    Bytes settings;
    if (!o.printSettingsFile.empty()) {
        if (!readFile(o.printSettingsFile, settings))
            return usageError("cannot read " + o.printSettingsFile);
    } else {
        settings = defaultPrintSettings();
    }
    if (o.exportType) {
        const std::string name = tiberlan::records::toAnsi(o.exportTo);
        if (name.size() > sizeof(INFORM_PRINT::szImport_Name))
            return usageError("export path longer than the print settings hold");
        constexpr std::size_t typeAt = offsetof(INFORM_PRINT, bImport_Type);
        constexpr std::size_t nameAt = offsetof(INFORM_PRINT, szImport_Name);
        if (settings.size() < nameAt + sizeof(INFORM_PRINT::szImport_Name))
            settings.resize(sizeof(INFORM_PRINT), 0);
        settings[typeAt] = static_cast<std::uint8_t>(*o.exportType);
        tiberlan::records::setFixedText(reinterpret_cast<char*>(settings.data() + nameAt),
                                        sizeof(INFORM_PRINT::szImport_Name), name);
        o.flags |= tiberlan::exchange::kFlagExport;
    }

    std::map<TMMFFileType, Bytes> blocks;
    blocks[mmf_PRINTINFO] = std::move(settings);
    auto cm = std::make_unique<TChromModule>();
    cm->AllowErrorMessages = false;
    const bool readable = cm->LoadChromFromBytes(chrom);
    if (!readable) event("picture: the chromatogram cannot be read; a blank picture is sent");
    blocks[mmf_BITMAP] = drawSignalBitmap(readable ? cm.get() : nullptr);
    cm.reset();
    blocks[mmf_CHROM] = std::move(chrom);
    for (const auto& [kind, file] : o.blocks) {
        Bytes b;
        if (!readFile(file, b)) return usageError("cannot read " + file);
        blocks[kind] = std::move(b);
    }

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
    if (ok && blocks.count(mmf_PROTOCOL)) w.Config.ProtocolType = o.protocolType;
    if (ok && !w.CreateMappedFile(mmf_CONFIG)) {
        event("cannot create the configuration block");
        ok = false;
    }
    if (ok) created.push_back(mmf_CONFIG);

    // What the export target was before the job, to say afterwards whether it was written.
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool targetExisted = o.exportType && fs::exists(o.exportTo, ec);
    const auto targetTimeBefore =
        targetExisted ? fs::last_write_time(o.exportTo, ec) : fs::file_time_type{};
    if (o.overwrite) ::setenv(tiberlan::platform::kOverwriteSetting, "1", 1);

    if (ok) {
        tiberlan::platform::WindowMessageQueue window(o.handle);
        const std::string path = programPath(o.program);
        const pid_t pid = window.valid() ? startProgram(path, o.flags, o.handle) : -1;
        if (!window.valid()) {
            event("cannot open the window socket: " + window.error());
        } else if (pid < 0) {
            event("cannot start " + path);
        } else {
            event("started " + path + " " + std::to_string(o.flags) + " " +
                  std::to_string(o.handle) + " (pid " + std::to_string(pid) + ")");
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::seconds(o.timeoutSeconds);
            bool ended = false, exited = false;
            int status = 0;
            while (!ended) {
                if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
                const auto now = std::chrono::steady_clock::now();
                if (now >= deadline) break;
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
            if (!ended) event("no end message");
            if (!exited && ended) {
                // It is on its way out; give it a moment.
                for (int i = 0; i < 100 && !exited; ++i) {
                    if (::waitpid(pid, &status, WNOHANG) == pid)
                        exited = true;
                    else
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
        const bool exists = fs::exists(o.exportTo, ec);
        const bool written =
            exists && (!targetExisted || fs::last_write_time(o.exportTo, ec) != targetTimeBefore);
        if (written) {
            event("export: wrote " + o.exportTo + " (" +
                  std::to_string(fs::file_size(o.exportTo, ec)) + " bytes)");
        } else if (exists) {
            event("export: " + o.exportTo + " was kept as it was" +
                  (o.overwrite ? std::string() : " (--overwrite replaces it)"));
            if (rc == 0) rc = 1;
        } else {
            event("export: nothing was written to " + o.exportTo);
            if (rc == 0) rc = 1;
        }
    }
    return rc;
}

const host::RegisterCommand reg("print", kUsage, runPrint);

}  // namespace
