/*
 * Replaces a file's contents by writing a hidden temporary beside the target, flushing it and
 * renaming it over the target, so readers see either the old or the new file. open creates the
 * temporary with the target's permission bits, or 0666 less the umask for a new file. commit
 * fsyncs and renames it, then fsyncs the folder, and replaceWith runs open, write and commit in
 * that order. A failure removes the temporary and leaves the target in place, the destructor
 * removes an uncommitted temporary, and optional hooks set by watchTemporaryFiles hear when
 * temporaries appear or go.
 */
#include "records/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace tiberlan::records {

namespace {

// Atomics let the hooks be set from one thread while another calls made or gone without a data
// race.
std::atomic<void (*)(const std::string&)> g_made{nullptr};
std::atomic<void (*)(const std::string&)> g_gone{nullptr};

void made(const std::string& path) {
    if (const auto f = g_made.load()) f(path);
}

void gone(const std::string& path) {
    if (const auto f = g_gone.load()) f(path);
}


// E.g. "a" gives ".", "/a" gives "/", and "x/y/a" gives "x/y".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// umask can only be read by setting it, so it is set and restored at once; the mutex serializes
// only callers of this function.
mode_t currentUmask() {
    static std::mutex m;
    std::lock_guard<std::mutex> g(m);
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

}  // namespace

void watchTemporaryFiles(void (*madeFn)(const std::string&), void (*goneFn)(const std::string&)) {
    g_made = madeFn;
    g_gone = goneFn;
}

// errno is captured first because strerror and later calls may change it.
std::string ReplacingFile::failure(const std::string& what, const std::string& path) {
    error_ = errno;
    return what + " " + path + ": " + std::strerror(error_);
}

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {}

ReplacingFile::~ReplacingFile() {
    if (!committed_) discard();
}

void ReplacingFile::discard() {
    if (temp_.empty()) return;
    ::unlink(temp_.c_str());
    gone(temp_);
    temp_.clear();
}

bool ReplacingFile::open(std::string* why) {
    discard();
    committed_ = false;
    if (target_.empty() || target_.back() == '/') {
        error_ = EINVAL;
        *why = "no file name: " + target_;
        return false;
    }
    struct stat st {};
    mode_t mode = 0666 & ~currentUmask();
    // lstat does not follow a symbolic link, so a link at the target keeps the default mode and
    // the rename replaces the link itself.
    if (::lstat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error_ = EISDIR;
            *why = target_ + " is a folder";
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            // Write protection is the owner's word, also for an administrator.
            if ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) {
                // access can succeed for a superuser even with no write bits, so errno is set
                // explicitly for the message.
                if ((st.st_mode & 0222) == 0) errno = EACCES;
                *why = failure("the file is write-protected and was kept:", target_);
                return false;
            }
            // The replacement keeps every permission bit of the old file, including setuid, setgid
            // and sticky.
            mode = st.st_mode & 07777;
        }
    } else if (errno != ENOENT) {
        *why = failure("cannot reach", target_);
        return false;
    }
    // E.g. "/d/report.txt" gives "/d/.report.txt.XXXXXX"; staying in the same folder keeps the
    // rename on one filesystem.
    std::string pattern = folderOf(target_) + "/." + nameOf(target_) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = failure("cannot create a file beside", target_);
        return false;
    }
    temp_ = pattern;
    made(temp_);
    // mkostemp creates the file with mode 0600, so the intended mode is applied explicitly.
    const bool moded = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!moded) {
        *why = failure("cannot set the mode of", temp_);
        discard();
        return false;
    }
    return true;
}

bool ReplacingFile::commit(std::string* why) {
    if (temp_.empty()) {
        error_ = EINVAL;
        *why = "nothing to commit for " + target_;
        return false;
    }
    const int fd = ::open(temp_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *why = failure("cannot reopen", temp_);
        discard();
        return false;
    }
    if (::fsync(fd) != 0) {
        *why = failure("cannot write", temp_);
        ::close(fd);
        discard();
        return false;
    }
    if (::close(fd) != 0) {
        *why = failure("cannot write", temp_);
        discard();
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        *why = failure("cannot replace", target_);
        discard();
        return false;
    }
    gone(temp_);
    temp_.clear();
    // Marked committed before the folder sync so the destructor leaves the renamed file alone;
    // errors of that sync are ignored.
    committed_ = true;
    // Make the rename itself durable.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ReplacingFile::replaceWith(std::span<const std::uint8_t> bytes, std::string* why) {
    if (!open(why)) return false;
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *why = failure("cannot write", temp_);
        discard();
        return false;
    }
    std::size_t done = 0;
    // write may store fewer bytes than asked or be interrupted by a signal, so the loop resumes
    // until every byte is written.
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            *why = failure("cannot write", temp_);
            ::close(fd);
            discard();
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    if (::close(fd) != 0) {
        *why = failure("cannot write", temp_);
        discard();
        return false;
    }
    return commit(why);
}

}  // namespace tiberlan::records
