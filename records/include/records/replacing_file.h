#pragma once
// A file that replaces its target only when it is whole: written as a temporary file beside the
// target, flushed to disk with every step checked, then renamed over it. Until then, and after
// any failure, the old file stays as it was. A target that is write-protected is kept, not
// replaced; a symbolic link at the target is replaced itself, never written through. Every file
// the programs write goes this way.
#include <cstdint>
#include <span>
#include <string>

namespace tiberlan::records {

// Who is told of the temporary files while they exist (the print job's guard removes them when
// the job is stopped); none until set.
void watchTemporaryFiles(void (*made)(const std::string& path),
                         void (*gone)(const std::string& path));

class ReplacingFile {
  public:
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();  // removes the temporary file unless it was committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Checks that the target may be replaced and creates the temporary file beside it. A new
    // file gets 0666 less the umask, a replacement the mode of the file it replaces.
    bool open(std::string* why);
    // The system's error number of the last failure (EACCES for a write-protected target).
    int error() const { return error_; }
    const std::string& target() const { return target_; }
    const std::string& temporaryPath() const { return temp_; }

    // Flushes the temporary file (as a writer left it under its name) to disk and renames it
    // over the target; false, with the reason, when any step fails.
    bool commit(std::string* why);
    // Removes the temporary file now.
    void discard();

    // Open, write `bytes` and commit in one.
    bool replaceWith(std::span<const std::uint8_t> bytes, std::string* why);

  private:
    std::string failure(const std::string& what, const std::string& path);

    std::string target_;
    std::string temp_;
    bool committed_ = false;
    int error_ = 0;
};

}  // namespace tiberlan::records
