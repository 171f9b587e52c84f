#pragma once
// TMemoryWorker: both sides of the shared-memory exchange with the workstation.
//
// The print program reads blocks (OpenMappedFile) and writes the configuration back
// (WriteConfig); the workstation side (CreateMappedFile, RemoveMappedFile) is used by the host
// stand-in and the tests. Every copy is made under the named lock, opened and released around
// that one copy.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/mem_config.h"
#include "platform/shared_memory.h"

class TMemoryWorker {
  public:
    TMemoryWorker();
    ~TMemoryWorker();
    TMemoryWorker(const TMemoryWorker&) = delete;
    TMemoryWorker& operator=(const TMemoryWorker&) = delete;

    // Reader: copies an existing block into MemStream (mmf_CONFIG: into Config) and clears the
    // block's ready flag in Config. The copy is capped at the real block size and at zero, so a
    // size in the configuration that is negative or beyond the block never reads past it.
    bool OpenMappedFile(TMMFFileType AFileType);
    // Writer: creates the block from MemStream (mmf_CONFIG: from Config) and records its size and
    // ready flag in Config. Data blocks first, the configuration last.
    bool CreateMappedFile(TMMFFileType AFileType);
    // Copy the configuration block into / out of Config through the open configuration handle.
    // Without that handle, or without the lock, nothing is copied (the result says which).
    bool ReadConfig();
    bool WriteConfig();
    void CloseFile(TMMFFileType AFileType);
    void ClearStream() { MemStream.clear(); }

    // Writer side: closes the kind's handle and removes the block's name, so a later job with
    // the same handle digits never reads stale bytes. False when there was nothing to remove.
    bool RemoveMappedFile(TMMFFileType AFileType);
    // True while a handle of this kind is open.
    bool IsOpen(TMMFFileType AFileType) const;
    // Size of the block last copied by OpenMappedFile before it was capped (for reports).
    std::int64_t RecordedSize(TMMFFileType AFileType) const;

    std::string CommonFileName;           // name of the block last addressed
    std::vector<std::uint8_t> MemStream;  // bytes of the block last read, or to be written
    TMemConfig Config;                    // the worker's copy of the configuration block
    std::uint32_t MainHandle = 0;         // workstation window handle; 0 = plain names
    std::string LastError;                // why the last failed operation failed, with the reason
    bool LastErrorMissing = false;        // ... and that was only a block that is not there

  private:
    bool fail(const std::string& why);
    std::array<tiberlan::platform::SharedBlock, kMMFFileTypeCount> handles_;
};
