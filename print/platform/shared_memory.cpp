/*
 * Wraps POSIX shared-memory objects whose names carry the effective user id, as move-only owners
 * of one descriptor each. SharedBlock opens or creates objects through openOwned, which accepts
 * only a regular object of this user, and copies bytes from offset zero with pread and pwrite.
 * HandleClaim creates a claim object per window handle and keeps an exclusive non-blocking flock
 * on it while it lives; the object's content records a window socket path. reclaimAbandonedHandles
 * scans /dev/shm for this user's claim names and takes each one, so only claims whose holder is
 * gone succeed, and hands those handles to the caller's callback.
 */
#include "shared_memory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <utility>

#include "end_message.h"

namespace tiberlan::platform {

std::string userPrefix() {
    // Uses the effective uid: for uid 1000 this gives "u1000.".
    return "u" + std::to_string(::geteuid()) + ".";
}

std::string shmObjectName(const std::string& blockName) {
    // shm_open wants a single leading slash, so for uid 1000 the block "Report" becomes
    // "/u1000.Report".
    return "/" + userPrefix() + blockName;
}

// A null `why` means the caller wants no reason, so every failure path can call this
// unconditionally.
static void setReason(std::string* why, const std::string& what) {
    if (why) *why = what;
}

// Must run right after the failing call, before anything else can change errno.
static std::string errnoReason() {
    return std::strerror(errno);
}

SharedBlock::~SharedBlock() {
    close();
}

// The source is left with -1, so its destructor closes nothing and the descriptor is closed
// exactly once.
SharedBlock::SharedBlock(SharedBlock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SharedBlock& SharedBlock::operator=(SharedBlock&& other) noexcept {
    if (this != &other) {
        // The self-move check keeps close() from shutting the descriptor that would be kept.
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void SharedBlock::close() {
    // Resetting to -1 makes a second call, or the destructor after an explicit close, do nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Checks the descriptor that was actually opened with fstat, so the test and the use refer to the
// same object.
static bool ownedRegular(int fd, std::string* why) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        setReason(why, errnoReason());
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setReason(why, "not a shared-memory object");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        setReason(why, "it belongs to another account (uid " + std::to_string(st.st_uid) + ")");
        return false;
    }
    return true;
}

// Opens (with O_CREAT in `flags`: creates owner-only) an object of ours; -1 with the reason.
static int openOwned(const std::string& name, int flags, std::string* why) {
    // O_NOFOLLOW refuses a symbolic link under the name; 0600 applies only when O_CREAT makes a
    // new object. O_CLOEXEC matters for claims: a child holding the descriptor would keep the
    // flock alive after its maker died.
    const int fd = ::shm_open(shmObjectName(name).c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        setReason(why, errnoReason());
        return -1;
    }
    // ownedRegular has already set the reason; the descriptor is closed here so a rejected object
    // does not leak it.
    if (!ownedRegular(fd, why)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

SharedBlock SharedBlock::open(const std::string& name, std::string* why) {
    const int fd = openOwned(name, O_RDWR, why);
    return fd < 0 ? SharedBlock() : SharedBlock(fd);
}

SharedBlock SharedBlock::create(const std::string& name, std::int64_t size, std::string* why) {
    // Rejected before anything is opened or created.
    if (size < 0) {
        setReason(why, "negative size");
        return {};
    }
    const int fd = openOwned(name, O_RDWR | O_CREAT, why);
    if (fd < 0) return {};
    // A reused object keeps its old mode; make it private before writing.
    bool ok = true;
    if (::fchmod(fd, 0600) != 0) {
        setReason(why, errnoReason());
        ok = false;
    }
    // The object is backed by memory: reserve it now, so that a full /dev/shm fails here with
    // its reason rather than later as a fault or a short copy.
    if (ok) {
        // posix_fallocate returns its error instead of setting errno, which is why the reason
        // below picks rc or errno. Size zero skips it, since a zero length is not accepted there.
        const int rc = size > 0 ? ::posix_fallocate(fd, 0, size) : ::ftruncate(fd, 0);
        if (rc != 0) {
            setReason(why, std::strerror(size > 0 ? rc : errno));
            ok = false;
        } else if (::ftruncate(fd, size) != 0) {
            setReason(why, errnoReason());
            ok = false;
        }
    }
    // Only the descriptor is closed; the name, possibly of a newly created object, is not removed
    // here.
    if (!ok) {
        ::close(fd);
        return {};
    }
    return SharedBlock(fd);
}

// False both when the name is absent and when the unlink fails.
bool SharedBlock::remove(const std::string& name) {
    return ::shm_unlink(shmObjectName(name).c_str()) == 0;
}

bool SharedBlock::exists(const std::string& name) {
    const int fd = ::shm_open(shmObjectName(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    // EACCES means an object exists that this process may not read, so it counts as existing;
    // other failures, such as ENOENT, give false. Ownership is not checked here.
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
    // The size is taken once. For n = 200 and a 120-byte object, want is 120 and at most 120 bytes
    // come back.
    const std::int64_t real = size();
    if (real < 0) return -1;
    const std::int64_t want = std::min(n, real);
    std::int64_t done = 0;
    auto* out = static_cast<char*>(dst);
    while (done < want) {
        // The offset equals the count done, so copies always start at the block's start; EINTR
        // retries the same piece.
        const ssize_t r = ::pread(fd_, out + done, static_cast<size_t>(want - done), done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // Returns the partial count, not -1, so the caller can tell a short block from an error.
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
        if (w == 0) {
            // A zero-byte write would otherwise loop forever; ENOSPC gives callers that read errno
            // a reason.
            errno = ENOSPC;
            return false;
        }
        done += w;
    }
    return true;
}

namespace {
// Handle 42 gives the claim "TiberlanJob42", object "/u1000.TiberlanJob42" for uid 1000.
constexpr const char* kClaimBase = "TiberlanJob";

std::string claimName(std::uint32_t handle) {
    return kClaimBase + std::to_string(handle);
}
}  // namespace

HandleClaim::~HandleClaim() {
    release();
}

// The source's fd_ becomes -1, so its release cannot unlink the name now held here.
HandleClaim::HandleClaim(HandleClaim&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

HandleClaim& HandleClaim::operator=(HandleClaim&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
    }
    return *this;
}

void HandleClaim::release() {
    // A default or failed claim has no lock, so it never unlinks an object by name that another
    // process may hold.
    if (fd_ < 0) return;
    // Name first, lock last: nobody can take the old object for a live claim meanwhile.
    ::shm_unlink(shmObjectName(name_).c_str());
    ::close(fd_);
    fd_ = -1;
}

HandleClaim HandleClaim::take(std::uint32_t handle, std::string* why) {
    HandleClaim c;
    // The name is set before opening; on failure this c is destroyed with fd_ still -1, so its
    // release does nothing.
    c.name_ = claimName(handle);
    const int fd = openOwned(c.name_, O_RDWR | O_CREAT, why);
    if (fd < 0) return {};
    // LOCK_NB makes a held claim fail at once with EWOULDBLOCK instead of waiting for the other
    // job to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        setReason(why, errno == EWOULDBLOCK ? "another running job uses window handle " +
                                                  std::to_string(handle)
                                            : errnoReason());
        ::close(fd);
        return {};
    }
    c.fd_ = fd;
    return c;
}

void HandleClaim::setWindowSocket(const std::string& path) {
    if (fd_ < 0) return;
    // Truncating first keeps a shorter path from keeping the tail of a longer earlier one; any
    // failure returns without a report.
    if (::ftruncate(fd_, 0) != 0) return;
    std::size_t done = 0;
    while (done < path.size()) {
        const ssize_t w = ::pwrite(fd_, path.data() + done, path.size() - done, off_t(done));
        // Stops on an error or a zero-byte write, including EINTR, leaving whatever part was
        // written.
        if (w <= 0) return;
        done += static_cast<std::size_t>(w);
    }
}

std::string HandleClaim::recordedWindowSocket() const {
    // Reads at most 4096 bytes, so a longer record comes back cut; empty when invalid, on error or
    // when nothing was recorded.
    char buf[4096];
    const ssize_t n = fd_ < 0 ? -1 : ::pread(fd_, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

int reclaimAbandonedHandles(const std::function<void(std::uint32_t)>& removeBlocks) {
    // Entries in /dev/shm appear without the leading "/", so the prefix has none:
    // "u1000.TiberlanJob".
    const std::string prefix = userPrefix() + kClaimBase;
    DIR* dir = ::opendir("/dev/shm");
    if (!dir) return 0;
    std::vector<std::uint32_t> handles;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Requiring a longer name skips the bare prefix with no digits.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // More than 10 digits cannot be a 32-bit handle and could overflow stoull; 10-digit values
        // above 4294967295 are dropped below.
        if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const unsigned long long v = std::stoull(digits);
        if (v <= 0xFFFFFFFFull) handles.push_back(static_cast<std::uint32_t>(v));
    }
    ::closedir(dir);
    // Claims are taken only after the directory is closed, because take and release add and remove
    // entries in it.
    int reclaimed = 0;
    for (const std::uint32_t handle : handles) {
        // Taking the claim succeeds only when its maker is gone.
        HandleClaim c = HandleClaim::take(handle);
        if (!c.valid()) continue;
        // The callback runs while the claim is held, so no new job can take the handle meanwhile.
        if (removeBlocks) removeBlocks(handle);
        const std::string socket = c.recordedWindowSocket();
        if (!socket.empty()) removeStaleWindowSocket(socket);
        // c is released at the end of each iteration, which unlinks the claim object.
        ++reclaimed;
    }
    return reclaimed;
}

}  // namespace tiberlan::platform
