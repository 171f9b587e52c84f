/*
 * Implements the streams and the file helpers. Both in-memory reads clamp the count to what is
 * left before copying, and a MemoryStream write grows its vector to the write's end. readWholeFile
 * stats first so a missing file is told apart from one that cannot be opened, then reads in 64 KiB
 * chunks to end of file. writeFileAtomic leaves the work to records::ReplacingFile and maps its
 * error to a status.
 */
#include "stream.h"

#include "records/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tiberlan::loader {

void Stream::seek(std::int64_t p) {
    pos_ = std::clamp<std::int64_t>(p, 0, size());
}

std::int64_t ViewStream::read(void* dst, std::int64_t n) {
    // A negative n gives 0, and n = 100 with 40 left gives 40.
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
    // pos_ never exceeds the size, so resize grows the vector exactly to the write's end with no
    // gap.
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

}  // namespace

FileReadStatus readWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                             std::string& error) {
    out.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = errnoText("cannot find", path);
        // ENOENT and ENOTDIR mean no such file; any other stat failure counts as an open failure.
        return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing
                                                   : FileReadStatus::OpenFailed;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errnoText("cannot open", path);
        return FileReadStatus::OpenFailed;
    }
    // Checks the file actually opened, so a directory or device is refused even if the path
    // changed after stat.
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
            // An interrupted read is retried, not reported.
            if (errno == EINTR) continue;
            error = errnoText("cannot read", path);
            ::close(fd);
            // The caller never gets a partial file.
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
    tiberlan::records::ReplacingFile file(path);
    if (file.replaceWith(bytes, &error)) return FileWriteStatus::Ok;
    // EACCES, EPERM and EROFS give NoAccess; every other error gives Failed.
    return isAccessError(file.error()) ? FileWriteStatus::NoAccess : FileWriteStatus::Failed;
}

}  // namespace tiberlan::loader
