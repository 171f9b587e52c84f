#include "shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tiberlan::platform {

std::string shmObjectName(const std::string& blockName) {
    return "/" + blockName;
}

SharedBlock::~SharedBlock() {
    close();
}

SharedBlock::SharedBlock(SharedBlock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SharedBlock& SharedBlock::operator=(SharedBlock&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void SharedBlock::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

static bool ownedRegular(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

SharedBlock SharedBlock::open(const std::string& name) {
    const int fd = ::shm_open(shmObjectName(name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return {};
    if (!ownedRegular(fd)) {
        ::close(fd);
        return {};
    }
    return SharedBlock(fd);
}

SharedBlock SharedBlock::create(const std::string& name, std::int64_t size) {
    if (size < 0) return {};
    const int fd =
        ::shm_open(shmObjectName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return {};
    // A reused object keeps its old mode; make sure it is ours and private before writing.
    if (!ownedRegular(fd) || ::fchmod(fd, 0600) != 0 || ::ftruncate(fd, size) != 0) {
        ::close(fd);
        return {};
    }
    return SharedBlock(fd);
}

bool SharedBlock::remove(const std::string& name) {
    return ::shm_unlink(shmObjectName(name).c_str()) == 0;
}

bool SharedBlock::exists(const std::string& name) {
    const int fd = ::shm_open(shmObjectName(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return errno == EACCES;
    ::close(fd);
    return true;
}

std::int64_t SharedBlock::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

std::int64_t SharedBlock::read(void* dst, std::int64_t n) const {
    if (fd_ < 0 || n < 0) return -1;
    const std::int64_t real = size();
    if (real < 0) return -1;
    const std::int64_t want = std::min(n, real);
    std::int64_t done = 0;
    auto* out = static_cast<char*>(dst);
    while (done < want) {
        const ssize_t r = ::pread(fd_, out + done, static_cast<size_t>(want - done), done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;  // shrank meanwhile
        done += r;
    }
    return done;
}

bool SharedBlock::write(const void* src, std::int64_t n) {
    if (fd_ < 0 || n < 0) return false;
    std::int64_t done = 0;
    const auto* in = static_cast<const char*>(src);
    while (done < n) {
        const ssize_t w = ::pwrite(fd_, in + done, static_cast<size_t>(n - done), done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        done += w;
    }
    return true;
}

}  // namespace tiberlan::platform
