#pragma once
// The loaders of the report blocks into TDataModule1 and of the chromatogram and method blocks
// into TChromModule.
//
// Each opens the configuration block and its own block under the module's MainHandle, takes the
// bytes apart and writes the configuration back with that block's ready flag cleared (the print
// settings excepted: their block has no flag). Each returns true when the data were taken.
// Whatever the configuration or the block says, nothing is written past a record or a table:
// sizes are cut to the record, counts to the table and to the elements actually present.
#include <QImage>
#include <cstdint>
#include <span>
#include <vector>

class TDataModule1;
class TChromModule;
struct TComStrEncode;

namespace tiberlan::exchange {

class ReportOperations;

bool LoadPrintInfo(TDataModule1& dm);
bool LoadNoise(TDataModule1& dm);
bool LoadStatist(TDataModule1& dm);
bool LoadRTL(TDataModule1& dm);
bool LoadRTLBitmaps(TDataModule1& dm);
bool LoadGrad(TDataModule1& dm);
bool LoadBitmapMemory(TDataModule1& dm);
bool LoadGradBitmapsCompMemory(TDataModule1& dm);
bool LoadGradBitmapsGroupMemory(TDataModule1& dm);
// Reads the gasoline protocol (ProtocolType 1) and has `reports` show it; any other type shows
// nothing. True whenever both blocks were opened.
bool LoadProtocol(TDataModule1& dm, ReportOperations& reports, const TComStrEncode& job);
bool LoadPackets(TDataModule1& dm);
bool LoadSHOD(TDataModule1& dm);
bool LoadPeak(TDataModule1& dm);
bool LoadPasportProbe(TDataModule1& dm);

// Stream readers of the versioned blocks, from the start of `bytes`. A block that cannot be
// taken apart shows its transfer error; what was read before stays. They return whether the
// block was read without error.
bool LoadGradFromStream(TDataModule1& dm, std::span<const std::uint8_t> bytes);
bool LoadPacketsFromStream(TDataModule1& dm, std::span<const std::uint8_t> bytes);
bool LoadPasportProbeFromStream(TDataModule1& dm, std::span<const std::uint8_t> bytes);
bool LoadBenzinProtocolFromStream(TDataModule1& dm, std::span<const std::uint8_t> bytes,
                                  std::int32_t ProtocolSize);

// The decoded pixels of all pictures of one job together (256 M, some 1 GB of memory): a
// picture beyond what is left is left out of the report with a warning, and the report prints.
inline constexpr std::int64_t kJobPicturePixelBudget = 256ll * 1024 * 1024;
// A new job starts with the whole budget.
void ResetPictureBudget();

// Pictures stored back to back as complete BMP files, one entry per file in order. A picture
// that does not decode leaves a null image in its slot, so later pictures keep their rows; the
// walk stops where no further BMP file header stands, so it always ends.
std::vector<QImage> decodeBitmapSequence(std::span<const std::uint8_t> bytes,
                                         std::size_t maxPictures = SIZE_MAX);

// The chromatogram block (with its method) and the method block into TChromModule.
bool LoadChromMemory(TChromModule& cm);
bool LoadMethodMemory(TChromModule& cm);

}  // namespace tiberlan::exchange
