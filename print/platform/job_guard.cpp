#include "job_guard.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "end_message.h"
#include "named_mutex.h"
#include "records/replacing_file.h"

namespace tiberlan::platform {

namespace {

// State read by signal handlers: plain arrays and lock-free atomics only.
constexpr int kTempSlots = 64;  // a page export holds one a page until all are written
constexpr std::size_t kPathMax = 1024;
char g_tempPaths[kTempSlots][kPathMax];
std::atomic<bool> g_tempUsed[kTempSlots];
std::mutex g_tempMutex;

sockaddr_un g_endAddress{};
std::atomic<bool> g_haveEndAddress{false};
std::atomic<bool> g_endPosted{false};
std::atomic<std::uint32_t> g_guardHandle{0};

std::mutex g_failureMutex;
bool g_failed = false;
QString g_failureReason;

std::atomic<bool> g_ranOut{false};
char* g_reserve = nullptr;
constexpr std::size_t kReserveSize = 8u << 20;

std::string g_jobFolder;

void writeStderr(const char* text) {
    const std::size_t n = std::strlen(text);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(2, text + done, n - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
}

// Async-signal-safe: socket, sendto and close only.
void postEndMessageNow() {
    if (!g_haveEndAddress.load() || g_endPosted.exchange(true)) return;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    unsigned char buf[12] = {};
    const std::uint32_t msg = kEndMessage;
    for (int i = 0; i < 4; ++i) buf[i] = static_cast<unsigned char>(msg >> (8 * i));
    ::sendto(fd, buf, sizeof buf, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&g_endAddress),
             sizeof g_endAddress);
    ::close(fd);
}

// Async-signal-safe.
void unlinkTemporaryFiles() {
    for (int i = 0; i < kTempSlots; ++i)
        if (g_tempUsed[i].load()) ::unlink(g_tempPaths[i]);
}

// A crash: what can be done without memory or locks, then the default action.
void onFatalSignal(int sig) {
    unlinkTemporaryFiles();
    postEndMessageNow();
    writeStderr("TiberlanPrint: the program failed and ends (fatal signal)\n");
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onTerminate() {
    unlinkTemporaryFiles();
    postEndMessageNow();
    writeStderr("TiberlanPrint: the program failed and ends (unhandled failure)\n");
    std::error_code ec;
    if (!g_jobFolder.empty()) std::filesystem::remove_all(g_jobFolder, ec);
    endChildProcesses();
    ::_exit(1);
}

void onAllocationFailure() {
    g_ranOut = true;
    if (g_reserve) {
        std::free(g_reserve);
        g_reserve = nullptr;
        // The allocation that ran out still fails; what follows has the reserve to end with.
        throw std::bad_alloc();
    }
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

// A stop request: runs in a thread of its own (the signals are blocked everywhere else), so it
// may use the ordinary library while the job's thread is stuck in whatever it was doing.
void stopSignalThread(sigset_t set) {
    for (;;) {
        int sig = 0;
        if (::sigwait(&set, &sig) != 0) continue;
        interruptLockWaits(true);
        endChildProcesses();
        unlinkTemporaryFiles();
        std::error_code ec;
        if (!g_jobFolder.empty()) std::filesystem::remove_all(g_jobFolder, ec);
        postEndMessageNow();
        char line[96];
        std::snprintf(line, sizeof line, "TiberlanPrint: the job was stopped (signal %d)\n", sig);
        writeStderr(line);
        // End with the signal's own status, as an unhandled signal would.
        ::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::pthread_kill(::pthread_self(), sig);
        ::_exit(128 + sig);
    }
}

void installOnce() {
    static bool installed = false;
    if (installed) return;
    installed = true;

    // A full disk or a file-size limit must fail the write, not kill the program silently.
    ::signal(SIGXFSZ, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);

    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
    std::set_terminate(onTerminate);

    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(stopSignalThread, set).detach();
}

}  // namespace

void beginJobGuard(std::uint32_t handle) {
    installOnce();
    // Every file the job writes goes through a temporary file beside its target.
    records::watchTemporaryFiles(registerTemporaryFile, forgetTemporaryFile);
    {
        std::lock_guard<std::mutex> g(g_failureMutex);
        g_failed = false;
        g_failureReason.clear();
    }
    g_endPosted = false;
    g_haveEndAddress = false;
    g_guardHandle = handle;
    if (handle != 0) {
        const std::string path = windowSocketPath(handle);
        if (path.size() < sizeof g_endAddress.sun_path) {
            std::memset(&g_endAddress, 0, sizeof g_endAddress);
            g_endAddress.sun_family = AF_UNIX;
            std::memcpy(g_endAddress.sun_path, path.c_str(), path.size() + 1);
            g_haveEndAddress = true;
        }
    }
    g_ranOut = false;
    if (!g_reserve) {
        g_reserve = static_cast<char*>(std::malloc(kReserveSize));
        // Touched, so that it is really there to give back.
        if (g_reserve) std::memset(g_reserve, 0, kReserveSize);
    }
    std::set_new_handler(onAllocationFailure);

    if (g_jobFolder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tiberlan-print-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            g_jobFolder = pattern;
            ::setenv("TMPDIR", g_jobFolder.c_str(), 1);
        }
    }
}

void endJobGuard() {
    std::error_code ec;
    if (!g_jobFolder.empty()) {
        std::filesystem::remove_all(g_jobFolder, ec);
        // The folder is gone: later temporary files go where the job's were made.
        const std::string parent = std::filesystem::path(g_jobFolder).parent_path().string();
        ::setenv("TMPDIR", parent.c_str(), 1);
        g_jobFolder.clear();
    }
    std::set_new_handler(nullptr);
    releaseMemoryReserve();
}

bool postJobEndMessage(std::uint32_t handle) {
    // Once per guarded job; a window the guard does not know of always gets it.
    if (handle == g_guardHandle.load() && g_endPosted.exchange(true)) return false;
    return postEndMessage(handle);
}

void noteJobFailure(const QString& reason) {
    std::lock_guard<std::mutex> g(g_failureMutex);
    if (!g_failed) g_failureReason = reason;
    g_failed = true;
}

bool jobFailed() {
    std::lock_guard<std::mutex> g(g_failureMutex);
    return g_failed;
}

QString jobFailureReason() {
    std::lock_guard<std::mutex> g(g_failureMutex);
    return g_failureReason;
}

void registerTemporaryFile(const std::string& path) {
    if (path.size() >= kPathMax) return;
    std::lock_guard<std::mutex> g(g_tempMutex);
    for (int i = 0; i < kTempSlots; ++i) {
        if (g_tempUsed[i].load()) continue;
        std::memcpy(g_tempPaths[i], path.c_str(), path.size() + 1);
        g_tempUsed[i] = true;
        return;
    }
}

void forgetTemporaryFile(const std::string& path) {
    std::lock_guard<std::mutex> g(g_tempMutex);
    for (int i = 0; i < kTempSlots; ++i)
        if (g_tempUsed[i].load() && path == g_tempPaths[i]) g_tempUsed[i] = false;
}

bool memoryRanOut() {
    return g_ranOut.load();
}

void releaseMemoryReserve() {
    std::free(g_reserve);
    g_reserve = nullptr;
}

void endChildProcesses() {
    // Our descendants from /proc: parent links of every process, then the tree below us.
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* e = ::readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
            if (pid <= 0) continue;
            std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
            const auto close = line.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            int ppid = 0;
            if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
            children.emplace(static_cast<pid_t>(ppid), pid);
        }
        ::closedir(proc);
    }
    std::vector<pid_t> todo{::getpid()};
    while (!todo.empty()) {
        const pid_t p = todo.back();
        todo.pop_back();
        auto [b, e] = children.equal_range(p);
        for (auto it = b; it != e; ++it) {
            ::kill(it->second, SIGKILL);
            todo.push_back(it->second);
        }
    }
}

}  // namespace tiberlan::platform
