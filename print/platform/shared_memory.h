#pragma once
// Named shared-memory blocks: POSIX shm objects named "/" + the block name.
//
// Copies go through pread/pwrite on the descriptor rather than a mapped view, so a block that is
// shorter than its recorded size (or shrinks under us) gives a short copy, never a fault. Every
// read is capped at the real object size.
//
// Blocks belong to the user: the object name carries the user id ("/u<uid>." + name), so jobs
// of two accounts never meet, even under the same window handle.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tiberlan::platform {

class SharedBlock {
  public:
    SharedBlock() = default;
    ~SharedBlock();
    SharedBlock(SharedBlock&& other) noexcept;
    SharedBlock& operator=(SharedBlock&& other) noexcept;
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    // Opens an existing block. Only a regular object owned by this user is accepted: a block
    // planted by someone else never feeds a print job.
    // `why` (optional) receives the system's reason of a failure.
    static SharedBlock open(const std::string& name, std::string* why = nullptr);
    // Creates the block (or reuses one of ours under the same name), readable and writable by
    // the owner only, and sets its size, reserving the memory.
    static SharedBlock create(const std::string& name, std::int64_t size,
                              std::string* why = nullptr);
    // Removes the name; descriptors still open keep working.
    static bool remove(const std::string& name);
    static bool exists(const std::string& name);

    bool valid() const { return fd_ >= 0; }
    // Real size of the object now, or -1.
    std::int64_t size() const;
    // Copies up to n bytes from the start of the block; returns the count copied (capped at the
    // object size), or -1 on an error.
    std::int64_t read(void* dst, std::int64_t n) const;
    // Copies n bytes to the start of the block; false when not all could be written.
    bool write(const void* src, std::int64_t n);
    void close();

  private:
    explicit SharedBlock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// "u<uid>.": what this user's objects are named with.
std::string userPrefix();
// "/u<uid>." + name: the object name a block name maps to.
std::string shmObjectName(const std::string& blockName);

// The blocks of one window handle belong to the process that made them for as long as it lives:
// it holds an exclusive flock on a claim object of that handle. The kernel drops the flock when
// the process dies, however it dies, so a later job recognises the blocks of a killed
// workstation as abandoned and removes them.
class HandleClaim {
  public:
    HandleClaim() = default;
    ~HandleClaim();
    HandleClaim(HandleClaim&& other) noexcept;
    HandleClaim& operator=(HandleClaim&& other) noexcept;
    HandleClaim(const HandleClaim&) = delete;
    HandleClaim& operator=(const HandleClaim&) = delete;

    // Claims `handle` for this process; invalid (with the reason) when a living process of
    // ours holds it.
    static HandleClaim take(std::uint32_t handle, std::string* why = nullptr);
    bool valid() const { return fd_ >= 0; }
    // Records where the handle's window socket is, for whoever reclaims the handle.
    void setWindowSocket(const std::string& path);
    std::string recordedWindowSocket() const;
    // Gives the claim up and removes its object.
    void release();

  private:
    int fd_ = -1;
    std::string name_;
};

// Finds this user's claims whose process is gone; for each, calls `removeBlocks(handle)`, then
// removes the claim and the window socket it recorded when nobody listens on it. Returns how
// many handles were reclaimed.
int reclaimAbandonedHandles(const std::function<void(std::uint32_t)>& removeBlocks);

}  // namespace tiberlan::platform
