#include "runtime_dir.h"

#include <cstdlib>

#include "end_message.h"
#include "records/runtime_dir.h"

namespace tiberlan::platform {

bool usePrivateRuntimeDir() {
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given && *given) return false;
    // A workstation without the variable listens in /tmp: the sockets stay there.
    fixWindowSocketDir(windowSocketDir());
    return records::usePrivateRuntimeDir();
}

}  // namespace tiberlan::platform
