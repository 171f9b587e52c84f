#pragma once
// Named shared-memory blocks: POSIX shm objects named "/" + the block name.
//
// Copies go through pread/pwrite on the descriptor rather than a mapped view, so a block that is
// shorter than its recorded size (or shrinks under us) gives a short copy, never a fault. Every
// read is capped at the real object size.
#include <cstddef>
#include <cstdint>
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
    static SharedBlock open(const std::string& name);
    // Creates the block (or reuses one of ours under the same name), readable and writable by
    // the owner only, and sets its size.
    static SharedBlock create(const std::string& name, std::int64_t size);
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

// "/" + name: the object name a block name maps to.
std::string shmObjectName(const std::string& blockName);

}  // namespace tiberlan::platform
