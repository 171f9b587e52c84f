#pragma once
// The print program's and the host's runtime folder: the shared one (records/runtime_dir.h),
// with the window sockets of the end message kept where the environment put them at start.
namespace tiberlan::platform {

// As records::usePrivateRuntimeDir, after fixing the window socket folder when it acts.
bool usePrivateRuntimeDir();

}  // namespace tiberlan::platform
