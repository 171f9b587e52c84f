/*
 * Implements the print lock as an exclusive flock, tried without blocking and retried until a
 * deadline, on a shared-memory object named after the lock. When that object cannot be opened or
 * belongs to another account, a dot file in the account's home folder takes its place. Each lock()
 * opens a fresh descriptor and unlock() closes it, so the hold lasts exactly as long as that
 * descriptor. Two process-wide settings shape every wait: the notice callback, kept under its own
 * mutex, and an atomic interrupt flag read on each round of polling.
 */
#include "named_mutex.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "shared_memory.h"

namespace tiberlan::platform {

namespace {

// Atomic because another thread may set it while a lock call polls.
std::atomic<bool> g_interrupted{false};

std::mutex& noticeMutex() {
    static std::mutex m;
    return m;
}

std::function<void()>& notice() {
    static std::function<void()> f;
    return f;
}

void sayWaiting() {
    // The callback is copied under the mutex and run outside it, so a notice that itself calls
    // setLockWaitNotice cannot deadlock, and replacing it meanwhile does not destroy the copy
    // being run.
    std::function<void()> f;
    {
        std::lock_guard<std::mutex> g(noticeMutex());
        f = notice();
    }
    if (f) {
        f();
        return;
    }
    std::fprintf(stderr, "waiting for the print lock: another print job is copying its data\n");
    std::fflush(stderr);
}

bool ownedByUs(int fd, std::string& why) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    // Compared with the effective uid: an object that another account created under our name is
    // refused.
    if (st.st_uid != ::geteuid()) {
        why = "it belongs to another account (uid " + std::to_string(st.st_uid) + ")";
        return false;
    }
    return true;
}

// The user's home folder from the account database (not $HOME, which a job may change).
std::string accountHome() {
    const passwd* pw = ::getpwuid(::geteuid());
    // A null entry or an empty folder both give "", which makes openLockObject give up instead of
    // using a relative path.
    return pw && pw->pw_dir && *pw->pw_dir ? pw->pw_dir : std::string();
}

}  // namespace

void setLockWaitNotice(std::function<void()> f) {
    std::lock_guard<std::mutex> g(noticeMutex());
    notice() = std::move(f);
}

void interruptLockWaits(bool on) {
    g_interrupted = on;
}

NamedMutex::NamedMutex(std::string name) : name_(std::move(name)) {}

NamedMutex::~NamedMutex() {
    unlock();
}

int NamedMutex::openLockObject() {
    const std::string object = shmObjectName(name_);
    int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    std::string why;
    if (fd >= 0 && ownedByUs(fd, why)) return fd;
    // why keeps the first attempt's reason so that the final message can report both attempts.
    if (fd < 0) why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    // Our name in the shared folder is taken by someone else: every process of ours sees the
    // same, so all of them meet on the file in the home folder instead.
    const std::string home = accountHome();
    if (home.empty()) {
        error_ = "cannot open the print lock /dev/shm" + object + ": " + why;
        return -1;
    }
    const std::string file = home + "/." + name_ + ".lock";
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    std::string whyHome;
    if (fd >= 0 && ownedByUs(fd, whyHome)) return fd;
    if (fd < 0) whyHome = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    error_ = "cannot open the print lock /dev/shm" + object + " (" + why + ") nor " + file +
             " (" + whyHome + ")";
    return -1;
}

bool NamedMutex::lock(std::chrono::milliseconds wait) {
    // Whatever an earlier call left open is released first, so calling lock twice never keeps an
    // old hold or leaks a descriptor.
    unlock();
    error_.clear();
    fd_ = openLockObject();
    if (fd_ < 0) return false;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + wait;
    bool told = false;
    // flock has no timed form: poll, with a pause that grows to a few milliseconds so that many
    // waiting jobs do not spin.
    std::chrono::microseconds pause{200};
    for (;;) {
        // LOCK_NB makes flock return at once; waiting is done by this loop, which keeps the
        // deadline and interrupt checks live.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return true;
        }
        // EWOULDBLOCK means another process holds the lock and EINTR means a signal cut the call
        // short; both are retried, and any other error ends the wait.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = std::string("cannot take the print lock: ") + std::strerror(errno);
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (g_interrupted) {
            error_ = "the wait for the print lock was interrupted";
            break;
        }
        if (now >= deadline) {
            // Rounded down to whole seconds: the default 30000 ms reads "30 s", and a 500 ms wait
            // reads "0 s".
            error_ = "the print lock was not free within " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
                     " s (another print job holds it)";
            break;
        }
        // told limits the notice to one per lock call.
        if (!told && now - start >= kPrintLockNoticeAfter) {
            told = true;
            sayWaiting();
        }
        std::this_thread::sleep_for(pause);
        // Pauses go 200, 400, 800, 1600, 3200 and then 5000 µs, where they stay.
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    ::close(fd_);
    // On every failure the descriptor is closed, so held() is false and nothing is left open.
    fd_ = -1;
    return false;
}

void NamedMutex::unlock() {
    if (fd_ < 0) return;
    // held_ gates LOCK_UN; closing the descriptor follows in every case.
    if (held_) ::flock(fd_, LOCK_UN);
    held_ = false;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tiberlan::platform
