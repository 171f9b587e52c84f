/*
 * Replaces a target file in one step. open() creates an empty, hidden temporary file beside the
 * target with the target's permission bits, the temporary is filled between open() and commit(),
 * and commit() flushes it and renames it over the target, so the target holds either the old or
 * the new contents. From creation until commit or discard the temporary is registered with the job
 * guard, so a job that ends early removes it, and destroying an uncommitted object deletes it.
 */
#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "job_guard.h"

namespace tiberlan::platform {

namespace {

std::string reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // A bare name lies in the current folder, and "/x" lies in "/".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t currentUmask() {
    static std::mutex m;
    std::lock_guard<std::mutex> g(m);
    // The umask can only be read by setting it, so it is set and put straight back; the mutex
    // keeps two callers of this function from seeing each other's value.
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {}

ReplacingFile::~ReplacingFile() {
    if (!committed_) discard();
}

void ReplacingFile::discard() {
    if (temp_.empty()) return;
    ::unlink(temp_.c_str());
    forgetTemporaryFile(temp_);
    temp_.clear();
}

bool ReplacingFile::open(std::string* why) {
    discard();
    committed_ = false;
    if (target_.empty() || target_.back() == '/') {
        *why = "no file name: " + target_;
        return false;
    }
    struct stat st {};
    // A new file gets what creating it with 0666 would give; with umask 022 that is 0644.
    mode_t mode = 0666 & ~currentUmask();
    // lstat does not follow a link, so a symbolic link is treated as neither a folder nor a
    // regular file, and the rename replaces the link itself.
    if (::lstat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *why = target_ + " is a folder";
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            // Write protection is the owner's word, also for an administrator.
            if ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) {
                // EACCES is set so that reason() reads "Permission denied" when the only cause was
                // the missing bits.
                if ((st.st_mode & 0222) == 0) errno = EACCES;
                *why = reason("the file is write-protected and was kept:", target_);
                return false;
            }
            // An existing file passes on its permission bits, including the special ones, but not
            // its owner.
            mode = st.st_mode & 07777;
        }
    } else if (errno != ENOENT) {
        *why = reason("cannot reach", target_);
        return false;
    }
    // "/out/a.pdf" gives "/out/.a.pdf.XXXXXX", with the X's replaced by mkostemp; being in the
    // same folder keeps the rename inside one filesystem.
    std::string pattern = folderOf(target_) + "/." + nameOf(target_) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = reason("cannot create a file beside", target_);
        return false;
    }
    temp_ = pattern;
    registerTemporaryFile(temp_);
    // mkostemp creates the file as 0600, so the intended mode is set here.
    const bool moded = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!moded) {
        *why = reason("cannot set the mode of", temp_);
        discard();
        return false;
    }
    return true;
}

bool ReplacingFile::commit(std::string* why) {
    if (temp_.empty()) {
        *why = "nothing to commit for " + target_;
        return false;
    }
    // The file is reopened by name so that fsync covers data written through any other handle
    // before the rename. O_NOFOLLOW refuses the name if it has since become a symbolic link.
    const int fd = ::open(temp_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *why = reason("cannot reopen", temp_);
        discard();
        return false;
    }
    if (::fsync(fd) != 0) {
        *why = reason("cannot write", temp_);
        ::close(fd);
        discard();
        return false;
    }
    // close can report a write failure that was delayed until now.
    if (::close(fd) != 0) {
        *why = reason("cannot write", temp_);
        discard();
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        *why = reason("cannot replace", target_);
        discard();
        return false;
    }
    // After the rename the temporary name no longer exists, so the guard must stop tracking it.
    forgetTemporaryFile(temp_);
    temp_.clear();
    committed_ = true;
    // Make the rename itself durable.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened, commit still succeeds, because the replacement has already
    // happened.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace tiberlan::platform
