#include "named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace tiberlan::platform {

NamedMutex::NamedMutex(std::string name) : name_("/" + std::move(name)) {}

NamedMutex::~NamedMutex() {
    unlock();
}

bool NamedMutex::lock(std::chrono::milliseconds wait) {
    unlock();
    fd_ = ::shm_open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // flock has no timed form; poll with a short pause, as the wait is bounded and rare.
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fd_);
    fd_ = -1;
    return false;
}

void NamedMutex::unlock() {
    if (fd_ < 0) return;
    if (held_) ::flock(fd_, LOCK_UN);
    held_ = false;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tiberlan::platform
