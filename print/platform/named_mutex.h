#pragma once
// The lock every process takes around a single copy into or out of a shared block.
//
// It is an exclusive flock on a shared-memory object of its own. The kernel drops the lock when
// its holder dies, so a workstation or print process killed in the middle of a copy never blocks
// the next job (the abandoned-mutex case of the workstation's platform).
#include <chrono>
#include <string>

namespace tiberlan::platform {

inline constexpr const char* kPrintLockName = "OrvessaPrintLockMutex";
inline constexpr std::chrono::milliseconds kPrintLockWait{1000};

class NamedMutex {
  public:
    explicit NamedMutex(std::string name = kPrintLockName);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens (or creates) the lock object and waits at most `wait` for it.
    // False when the object cannot be opened or the wait ran out; nothing is held then.
    bool lock(std::chrono::milliseconds wait = kPrintLockWait);
    void unlock();
    bool held() const { return fd_ >= 0 && held_; }

  private:
    std::string name_;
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
