#pragma once
// The lock every process takes around a single copy into or out of a shared block.
//
// It is an exclusive flock on a shared-memory object of its own. The kernel drops the lock when
// its holder dies, so a workstation or print process killed in the middle of a copy never blocks
// the next job (the abandoned-mutex case of the workstation's platform).
//
// The lock belongs to the user, like the blocks it guards: its object carries the user id, so
// two accounts print at the same time and no account can hold up another's jobs. Should another
// account have planted an object under our name, the lock moves to a file in our home folder.
#include <chrono>
#include <functional>
#include <string>

namespace tiberlan::platform {

inline constexpr const char* kPrintLockName = "OrvessaPrintLockMutex";
// Under load one job may wait for others' copies of large blocks: half a minute, not a second.
inline constexpr std::chrono::milliseconds kPrintLockWait{30000};
// After this long a waiting job says that it waits (once per wait).
inline constexpr std::chrono::milliseconds kPrintLockNoticeAfter{1000};

// What a job says when it has to wait for the lock; the default writes an English line to
// stderr. The print program installs its bilingual line.
void setLockWaitNotice(std::function<void()> notice);
// Asks every wait for the lock to give up now (set when the process is told to stop).
void interruptLockWaits(bool on);

class NamedMutex {
  public:
    explicit NamedMutex(std::string name = kPrintLockName);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens (or creates) the lock object and waits at most `wait` for it.
    // False when the object cannot be opened or the wait ran out; nothing is held then, and
    // error() says why.
    bool lock(std::chrono::milliseconds wait = kPrintLockWait);
    void unlock();
    bool held() const { return fd_ >= 0 && held_; }
    const std::string& error() const { return error_; }

  private:
    int openLockObject();
    std::string name_;
    std::string error_;
    int fd_ = -1;
    bool held_ = false;
};

// Holds the lock for one scope; `ok()` says whether it was obtained.
class LockGuard {
  public:
    explicit LockGuard(NamedMutex& m, std::chrono::milliseconds wait = kPrintLockWait)
        : m_(m), ok_(m.lock(wait)) {}
    ~LockGuard() {
        if (ok_) m_.unlock();
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    bool ok() const { return ok_; }

  private:
    NamedMutex& m_;
    bool ok_;
};

}  // namespace tiberlan::platform
