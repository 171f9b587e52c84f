#pragma once
// The ways out of a print job. Whatever ends the program (the job's own end, a failure that
// escapes it, running out of memory, a crash, SIGTERM, SIGINT or SIGHUP) the workstation gets
// its end message once, the temporary files and the job's temporary folder are removed, and the
// programs the job started are ended. Only SIGKILL cannot be caught; the workstation then sees
// the program gone without a message.
#include <QString>
#include <cstdint>
#include <string>

namespace tiberlan::platform {

// Starts guarding a job whose end message goes to `handle` (0: none). Installs the signal
// handling once per process, keeps a memory reserve for the way out of an allocation failure
// (released by the first failure, which then still fails), gives the job a temporary folder of
// its own (TMPDIR) and clears the job's failure record. Call before any other thread exists.
void beginJobGuard(std::uint32_t handle);
// The job's normal end: removes the temporary folder and frees what is left of the reserve.
void endJobGuard();

// Posts the end message to `handle` unless the way out of this job has already done so.
bool postJobEndMessage(std::uint32_t handle);

// A failure of the job: the program then ends with exit status 1. Every error box counts.
void noteJobFailure(const QString& reason);
bool jobFailed();
QString jobFailureReason();

// Files the job is writing that must not outlive it (a stopped job leaves no temporary file
// beside a target). At most 64 at a time; longer paths are not tracked.
void registerTemporaryFile(const std::string& path);
void forgetTemporaryFile(const std::string& path);

// True once an allocation has failed in this job (the reserve is gone).
bool memoryRanOut();
// Frees the reserve, so the way out of a failure has memory to work with.
void releaseMemoryReserve();

// Ends every process this one started, and theirs (SIGKILL: they may have the stop signals
// blocked, which they inherit from us).
void endChildProcesses();

}  // namespace tiberlan::platform
