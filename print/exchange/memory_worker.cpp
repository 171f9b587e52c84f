/*
 * Copies bytes between this process and the named shared blocks, keeping one handle slot per block
 * kind. OpenMappedFile and CreateMappedFile close the kind's slot, name the block from MainHandle,
 * and copy under the named lock. Both keep the kind's size and ready flag in the Config copy.
 * ReadConfig and WriteConfig work only on a configuration slot that OpenMappedFile(mmf_CONFIG)
 * opened first.
 */
#include "exchange/memory_worker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/named_mutex.h"

using tiberlan::exchange::blockKind;
using tiberlan::exchange::blockName;
using tiberlan::exchange::kConfigSize;
using tiberlan::platform::LockGuard;
using tiberlan::platform::NamedMutex;
using tiberlan::platform::SharedBlock;

TMemoryWorker::TMemoryWorker() {
    // TMemConfig has no member initializers, so this zeroing makes every size 0 and every flag
    // clear before the first read.
    std::memset(&Config, 0, sizeof Config);
}

TMemoryWorker::~TMemoryWorker() = default;

// Excludes mmf_NONE, which has no base name, and values outside the enumeration.
static bool knownKind(TMMFFileType t) {
    const auto* k = blockKind(t);
    return k && k->baseName;
}

void TMemoryWorker::CloseFile(TMMFFileType AFileType) {
    if (const auto* k = blockKind(AFileType)) handles_[k->type].close();
}

bool TMemoryWorker::IsOpen(TMMFFileType AFileType) const {
    const auto* k = blockKind(AFileType);
    return k && handles_[k->type].valid();
}

std::int64_t TMemoryWorker::RecordedSize(TMMFFileType AFileType) const {
    const auto* k = blockKind(AFileType);
    if (!k || !k->baseName) return 0;
    if (AFileType == mmf_CONFIG) return kConfigSize;
    // Not clamped: a negative or oversized recorded value comes back as it stands.
    return Config.*(k->size);
}

bool TMemoryWorker::OpenMappedFile(TMMFFileType AFileType) {
    if (!knownKind(AFileType)) return false;
    const auto* k = blockKind(AFileType);
    CloseFile(AFileType);
    CommonFileName = blockName(AFileType, MainHandle);
    LastError.clear();
    std::string why;
    SharedBlock block = SharedBlock::open(CommonFileName, &why);
    if (!block.valid()) {
        // errno is read before fail builds its message, and LastErrorMissing is set after fail,
        // because fail clears it.
        const bool missing = errno == ENOENT;
        fail("cannot open block " + CommonFileName + ": " + why);
        LastErrorMissing = missing;
        return false;
    }
    SharedBlock& h = handles_[AFileType] = std::move(block);

    const std::int64_t real = h.size();
    if (real < 0) return fail("cannot read block " + CommonFileName);
    // For example, a recorded 5000 over a 4096-byte block copies 4096 bytes, and a recorded -1
    // copies nothing.
    std::int64_t want = AFileType == mmf_CONFIG ? kConfigSize : Config.*(k->size);
    want = std::clamp<std::int64_t>(want, 0, real);

    NamedMutex mutex;
    LockGuard lock(mutex);
    if (!lock.ok()) return fail(mutex.error());
    if (AFileType == mmf_CONFIG) {
        TMemConfig fresh;
        // Zeroed first, so a block shorter than 380 bytes leaves the tail zero; Config changes
        // only after a successful read.
        std::memset(&fresh, 0, sizeof fresh);
        const std::int64_t got = h.read(&fresh, want);
        if (got < 0) return fail("cannot read block " + CommonFileName);
        Config = fresh;
        return true;
    }
    MemStream.assign(static_cast<std::size_t>(want), 0);
    // A zero size skips the read. The ready flag is cleared only in this Config copy; WriteConfig
    // carries it to the block.
    const std::int64_t got = want ? h.read(MemStream.data(), want) : 0;
    // The block counts as taken even when the copy failed: the workstation may release it.
    if (k->ready) Config.*(k->ready) = 0;
    if (got < 0) {
        MemStream.clear();
        return fail("cannot read block " + CommonFileName);
    }
    // A short read shrinks the stream to the bytes actually copied.
    MemStream.resize(static_cast<std::size_t>(got));
    return true;
}

bool TMemoryWorker::CreateMappedFile(TMMFFileType AFileType) {
    if (!knownKind(AFileType)) return false;
    const auto* k = blockKind(AFileType);
    CloseFile(AFileType);
    CommonFileName = blockName(AFileType, MainHandle);
    LastError.clear();
    const bool config = AFileType == mmf_CONFIG;
    const std::int64_t size = config ? kConfigSize : static_cast<std::int64_t>(MemStream.size());
    // The size must fit the int32 size field that records it below.
    if (size > std::numeric_limits<std::int32_t>::max())
        return fail("block " + CommonFileName + " is larger than a size field holds");
    std::string why;
    SharedBlock block = SharedBlock::create(CommonFileName, size, &why);
    if (!block.valid()) return fail("cannot create block " + CommonFileName + ": " + why);
    SharedBlock& h = handles_[AFileType] = std::move(block);

    NamedMutex mutex;
    LockGuard lock(mutex);
    if (!lock.ok()) return fail(mutex.error());
    auto wrote = [&](bool ok) {
        return ok || fail("cannot write block " + CommonFileName + ": " + std::strerror(errno));
    };
    // Config goes out as it stands, so data-block sizes and flags reach the block only if
    // mmf_CONFIG is created after them.
    if (config) return wrote(h.write(&Config, kConfigSize));
    if (!wrote(h.write(MemStream.data(), size))) return false;
    // Recorded only after a full write; a kind without a ready flag, such as mmf_PRINTINFO, gets
    // only its size.
    Config.*(k->size) = static_cast<std::int32_t>(size);
    if (k->ready) Config.*(k->ready) = 1;
    return true;
}

// Returning false lets callers write return fail(...).
bool TMemoryWorker::fail(const std::string& why) {
    LastError = why;
    LastErrorMissing = false;
    return false;
}

bool TMemoryWorker::ReadConfig() {
    SharedBlock& h = handles_[mmf_CONFIG];
    if (!h.valid()) return false;
    NamedMutex mutex;
    LockGuard lock(mutex);
    if (!lock.ok()) return fail(mutex.error());
    TMemConfig fresh;
    std::memset(&fresh, 0, sizeof fresh);
    // A failed read leaves Config and LastError unchanged.
    if (h.read(&fresh, kConfigSize) < 0) return false;
    Config = fresh;
    return true;
}

bool TMemoryWorker::WriteConfig() {
    SharedBlock& h = handles_[mmf_CONFIG];
    if (!h.valid()) return false;
    NamedMutex mutex;
    LockGuard lock(mutex);
    if (!lock.ok()) return fail(mutex.error());
    return h.write(&Config, kConfigSize);
}

bool TMemoryWorker::RemoveMappedFile(TMMFFileType AFileType) {
    if (!knownKind(AFileType)) return false;
    CloseFile(AFileType);
    // The slot is closed either way; the result is that of remove alone.
    return SharedBlock::remove(blockName(AFileType, MainHandle));
}
