#include "stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace tiberlan::loader {

void Stream::seek(std::int64_t p) {
    pos_ = std::clamp<std::int64_t>(p, 0, size());
}

std::int64_t ViewStream::read(void* dst, std::int64_t n) {
    const std::int64_t k = std::clamp<std::int64_t>(n, 0, left());
    if (k > 0) std::memcpy(dst, bytes_.data() + pos_, static_cast<std::size_t>(k));
    pos_ += k;
    return k;
}

std::int64_t MemoryStream::read(void* dst, std::int64_t n) {
    const std::int64_t k = std::clamp<std::int64_t>(n, 0, left());
    if (k > 0) std::memcpy(dst, data_.data() + pos_, static_cast<std::size_t>(k));
    pos_ += k;
    return k;
}

bool MemoryStream::write(const void* src, std::int64_t n) {
    if (n < 0) return false;
    const auto end = static_cast<std::size_t>(pos_ + n);
    if (end > data_.size()) data_.resize(end);
    if (n > 0) std::memcpy(data_.data() + pos_, src, static_cast<std::size_t>(n));
    pos_ += n;
    return true;
}

namespace {

std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool isAccessError(int e) {
    return e == EACCES || e == EPERM || e == EROFS;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

FileReadStatus readWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                             std::string& error) {
    out.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = errnoText("cannot find", path);
        return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing
                                                   : FileReadStatus::OpenFailed;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errnoText("cannot open", path);
        return FileReadStatus::OpenFailed;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file: " + path;
        ::close(fd);
        return FileReadStatus::OpenFailed;
    }
    // Read to the end rather than trusting st_size: the file may change while we read it.
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t r = ::read(fd, chunk, sizeof chunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            error = errnoText("cannot read", path);
            ::close(fd);
            out.clear();
            return FileReadStatus::ReadFailed;
        }
        if (r == 0) break;
        out.insert(out.end(), chunk, chunk + r);
    }
    ::close(fd);
    return FileReadStatus::Ok;
}

FileWriteStatus writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                                std::string& error) {
    // An existing read-only target stays protected: replacing it by rename would bypass that.
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        error = errnoText("no write access to", path);
        return FileWriteStatus::NoAccess;
    }
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    std::string tmp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const bool access = isAccessError(errno);
        error = errnoText("cannot create", tmp);
        return access ? FileWriteStatus::NoAccess : FileWriteStatus::Failed;
    }
    auto fail = [&](const char* what) {
        error = errnoText(what, tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return FileWriteStatus::Failed;
    };
    if (exists && ::fchmod(fd, target.st_mode & 07777) != 0) return fail("cannot set mode of");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        done += static_cast<std::size_t>(w);
    }
    if (::fsync(fd) != 0) return fail("cannot flush");
    if (::close(fd) != 0) {
        error = errnoText("cannot close", tmp);
        ::unlink(tmp.c_str());
        return FileWriteStatus::Failed;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = errnoText("cannot replace", path);
        ::unlink(tmp.c_str());
        return FileWriteStatus::Failed;
    }
    // Make the rename itself durable.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return FileWriteStatus::Ok;
}

}  // namespace tiberlan::loader
