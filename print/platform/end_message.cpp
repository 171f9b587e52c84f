/*
 * Carries window messages between processes over Unix datagram sockets named after the window
 * handle. A sender packs the three fields as little-endian 32-bit words into one 12-byte datagram
 * and sends it without blocking. WindowMessageQueue binds that path owner-only, taking it over
 * when a dead socket of the same user sits there. It polls against a deadline and unlinks the path
 * when destroyed. fixWindowSocketDir pins the folder for both sides.
 */
#include "end_message.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tiberlan::platform {

static std::string& fixedSocketDir() {
    // One folder for the whole process; empty means not fixed.
    static std::string dir;
    return dir;
}

void fixWindowSocketDir(const std::string& dir) {
    fixedSocketDir() = dir;
}

std::string windowSocketDir() {
    if (!fixedSocketDir().empty()) return fixedSocketDir();
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    // Read anew on each call; an unset or empty variable falls back to /tmp.
    return (dir && *dir) ? dir : "/tmp";
}

std::string windowSocketPath(std::uint32_t handle) {
    return windowSocketDir() + "/tiberlan-wnd-" + std::to_string(handle) + ".sock";
}

static bool fillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL, which the memcpy below copies too.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

static void putLe32(unsigned char* p, std::uint32_t v) {
    // Byte i holds bits 8i to 8i+7: 1127 (0x467) gives 0x67, 0x04, 0, 0.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

static std::uint32_t getLe32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

bool postWindowMessage(std::uint32_t handle, WindowMessage m) {
    sockaddr_un addr{};
    if (!fillAddress(windowSocketPath(handle), addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unsigned char buf[12];
    putLe32(buf, m.msg);
    putLe32(buf + 4, m.wParam);
    putLe32(buf + 8, m.lParam);
    const ssize_t n = ::sendto(fd, buf, sizeof buf, MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::close(fd);
    // True only when all 12 bytes went out; a missing listener or full queue gives false.
    return n == static_cast<ssize_t>(sizeof buf);
}

// A socket file of this user that nobody listens on any more.
static bool staleSocket(const std::string& path, const sockaddr_un& addr) {
    struct stat st {};
    // lstat does not follow links, and only a socket file owned by the effective user qualifies.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const int rc = ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int err = errno;
    ::close(probe);
    // Refused means the file exists but nothing is bound to it; any other outcome leaves it alone.
    return rc != 0 && err == ECONNREFUSED;
}

bool removeStaleWindowSocket(const std::string& path) {
    sockaddr_un addr{};
    if (!fillAddress(path, addr) || !staleSocket(path, addr)) return false;
    return ::unlink(path.c_str()) == 0;
}

WindowMessageQueue::WindowMessageQueue(std::uint32_t handle) : path_(windowSocketPath(handle)) {
    sockaddr_un addr{};
    if (!fillAddress(path_, addr)) {
        error_ = "socket path too long: " + path_;
        return;
    }
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    // Owner-only from the start: no other user may post to this window.
    const mode_t old = ::umask(0077);
    // The umask stays 0077 only around bind, so the socket file is created without group or other
    // permissions.
    int rc = ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    // One retry only, after removing a socket nobody listens on.
    if (rc != 0 && errno == EADDRINUSE && staleSocket(path_, addr)) {
        // Left by a window of ours that is gone (a crashed workstation with the same handle).
        ::unlink(path_.c_str());
        rc = ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    }
    ::umask(old);
    if (rc != 0) {
        error_ = "cannot bind " + path_ + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        path_.clear();  // not ours: never unlink it
    }
}

WindowMessageQueue::~WindowMessageQueue() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

std::optional<WindowMessage> WindowMessageQueue::wait(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return std::nullopt;
    // A fixed deadline, so retries after EINTR or a dropped datagram do not stretch the total
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A remaining time of 0 still polls once without waiting.
        if (left.count() < 0) return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        // Timeout or any other poll error ends with no message.
        if (r <= 0) return std::nullopt;
        unsigned char buf[16];
        // The buffer is larger than a message, so an oversized datagram returns more than 12 bytes
        // and is dropped. MSG_DONTWAIT keeps recv from blocking.
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n != 12) continue;
        return WindowMessage{getLe32(buf), getLe32(buf + 4), getLe32(buf + 8)};
    }
}

}  // namespace tiberlan::platform
