// Byte streams the chromatogram readers and writers work on, and the file helpers around them.
// A stream is a bounded byte sequence with a position; reads never go past its end, and every
// size and position is 64-bit so that lengths taken from outside data cannot wrap.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tiberlan::loader {

class Stream {
  public:
    virtual ~Stream() = default;
    virtual std::int64_t size() const = 0;
    std::int64_t pos() const { return pos_; }
    std::int64_t left() const { return size() - pos_; }
    // Positions outside [0, size] are clamped; a stream never points past its end.
    void seek(std::int64_t p);
    // Copies up to n bytes from the position; returns the number copied (0 at the end).
    virtual std::int64_t read(void* dst, std::int64_t n) = 0;
    // Writes n bytes at the position, growing the stream; false on a read-only stream.
    virtual bool write(const void* src, std::int64_t n) = 0;
    // The whole stream when it lies in memory, so readers can take sections without copying;
    // nullptr otherwise.
    virtual const std::uint8_t* data() const { return nullptr; }

  protected:
    std::int64_t pos_ = 0;
};

// A read-only view of bytes owned elsewhere (a file image, a shared-memory block).
class ViewStream final : public Stream {
  public:
    explicit ViewStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t read(void* dst, std::int64_t n) override;
    bool write(const void*, std::int64_t) override { return false; }
    const std::uint8_t* data() const override { return bytes_.data(); }

  private:
    std::span<const std::uint8_t> bytes_;
};

// A growable in-memory stream: the writers build whole files in one before writing them out.
class MemoryStream final : public Stream {
  public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(data_.size()); }
    std::int64_t read(void* dst, std::int64_t n) override;
    bool write(const void* src, std::int64_t n) override;
    const std::uint8_t* data() const override { return data_.data(); }
    const std::vector<std::uint8_t>& bytes() const { return data_; }
    std::vector<std::uint8_t> take() { return std::move(data_); }

  private:
    std::vector<std::uint8_t> data_;
};

enum class FileReadStatus { Ok, Missing, OpenFailed, ReadFailed };

// Reads a whole file into memory (read-only open; the workstation may hold it open too).
FileReadStatus readWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                             std::string& error);

enum class FileWriteStatus { Ok, NoAccess, Failed };

// Replaces `path` with `bytes` through a temporary file in the same folder, flushed to disk and
// renamed over the target, so a failure at any step leaves the old file as it was (see
// records::ReplacingFile: a write-protected target is kept, a symbolic link replaced itself).
FileWriteStatus writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                                std::string& error);

}  // namespace tiberlan::loader
