// A private runtime folder for the programs when the session gives none (XDG_RUNTIME_DIR unset,
// as for root over ssh, cron or a service): Qt wants one and warns on every run without it.
#pragma once

namespace tiberlan::records {

// When XDG_RUNTIME_DIR is unset or empty: uses /tmp/runtime-<uid> (created owner-only; another
// folder of our own when that name is taken by something else) and sets XDG_RUNTIME_DIR to it
// for this process. Returns true when it set the variable.
bool usePrivateRuntimeDir();

}  // namespace tiberlan::records
