#include "records/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tiberlan::records {

namespace {
// A folder that is ours alone: a real directory (no link), owned by us, owner-only access.
bool privateFolder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (::mkdir(path.c_str(), 0700) != 0) return false;
        if (::lstat(path.c_str(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}
}  // namespace

bool usePrivateRuntimeDir() {
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given && *given) return false;
    std::string folder = "/tmp/runtime-" + std::to_string(::geteuid());
    if (!privateFolder(folder)) {
        char pattern[] = "/tmp/tiberlan-runtime-XXXXXX";
        if (!::mkdtemp(pattern)) return false;
        folder = pattern;
    }
    return ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) == 0;
}

}  // namespace tiberlan::records
