#pragma once
// The configuration block shared with the workstation and the catalogue of block kinds.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "the block is used in place");

#pragma pack(push, 1)
// 380 bytes; fields at their natural alignment, the bytes between them unused and zero. The
// record itself is 4-aligned, so its fields may be reached through member pointers.
struct alignas(4) TMemConfig {
    std::int32_t MethodFileSize;
    std::int32_t ChromFileSize;
    std::int32_t BitmapFileSize;
    std::int32_t NoiseFileSize;
    std::int32_t StatistFileSize;
    std::int32_t PrintInfoFileSize;
    std::int32_t RTLFileSize;
    std::int32_t GradFileSize;
    std::uint8_t NoiseReady;
    std::uint8_t StatistReady;
    std::uint8_t MethodReady;
    std::uint8_t ChromReady;
    std::uint8_t BitmapReady;
    std::uint8_t RTLReady;
    std::uint8_t GradReady;
    std::uint8_t pad39;
    std::int32_t GradBitmapsFileSize;
    std::uint8_t GradBitmapsReady;
    std::uint8_t pad45[3];
    std::int32_t ProtocolSize;
    std::uint8_t ProtocolReady;
    std::uint8_t pad53[3];
    // kind of protocol in the protocol block; 1 = gasoline analysis protocol
    std::int32_t ProtocolType;
    std::int32_t GradBitmapsFileSize2;
    std::uint8_t GradBitmapsReady2;
    std::uint8_t RTLBitmapsReady;
    std::uint8_t pad66[2];
    std::int32_t RTLBitmapsFileSize;
    std::uint8_t PacketReady;
    std::uint8_t pad73[3];
    std::int32_t PacketFileSize;
    std::uint8_t ShodReady;
    std::uint8_t pad81[3];
    std::int32_t ShodFileSize;
    std::uint8_t PeakReady;
    std::uint8_t pad89[3];
    std::int32_t PeakFileSize;
    std::uint8_t GroupPrintReady;
    std::uint8_t pad97[3];
    std::int32_t GroupPrintFileSize;
    std::int32_t ChromSingleFileSize;
    std::uint8_t ChromSingleReady;
    // not used by this program; carried as it came
    char ChromSingleDiskFileName[259];
    std::int32_t PrinterDataFileSize;
    std::uint8_t PrinterDataReady;
    std::uint8_t PasportProbeReady;
    std::uint8_t pad374[2];
    std::int32_t PasportProbeFileSize;
};
#pragma pack(pop)

static_assert(sizeof(TMemConfig) == 380);
static_assert(offsetof(TMemConfig, MethodFileSize) == 0);
static_assert(offsetof(TMemConfig, ChromFileSize) == 4);
static_assert(offsetof(TMemConfig, BitmapFileSize) == 8);
static_assert(offsetof(TMemConfig, NoiseFileSize) == 12);
static_assert(offsetof(TMemConfig, StatistFileSize) == 16);
static_assert(offsetof(TMemConfig, PrintInfoFileSize) == 20);
static_assert(offsetof(TMemConfig, RTLFileSize) == 24);
static_assert(offsetof(TMemConfig, GradFileSize) == 28);
static_assert(offsetof(TMemConfig, NoiseReady) == 32);
static_assert(offsetof(TMemConfig, StatistReady) == 33);
static_assert(offsetof(TMemConfig, MethodReady) == 34);
static_assert(offsetof(TMemConfig, ChromReady) == 35);
static_assert(offsetof(TMemConfig, BitmapReady) == 36);
static_assert(offsetof(TMemConfig, RTLReady) == 37);
static_assert(offsetof(TMemConfig, GradReady) == 38);
static_assert(offsetof(TMemConfig, GradBitmapsFileSize) == 40);
static_assert(offsetof(TMemConfig, GradBitmapsReady) == 44);
static_assert(offsetof(TMemConfig, ProtocolSize) == 48);
static_assert(offsetof(TMemConfig, ProtocolReady) == 52);
static_assert(offsetof(TMemConfig, ProtocolType) == 56);
static_assert(offsetof(TMemConfig, GradBitmapsFileSize2) == 60);
static_assert(offsetof(TMemConfig, GradBitmapsReady2) == 64);
static_assert(offsetof(TMemConfig, RTLBitmapsReady) == 65);
static_assert(offsetof(TMemConfig, RTLBitmapsFileSize) == 68);
static_assert(offsetof(TMemConfig, PacketReady) == 72);
static_assert(offsetof(TMemConfig, PacketFileSize) == 76);
static_assert(offsetof(TMemConfig, ShodReady) == 80);
static_assert(offsetof(TMemConfig, ShodFileSize) == 84);
static_assert(offsetof(TMemConfig, PeakReady) == 88);
static_assert(offsetof(TMemConfig, PeakFileSize) == 92);
static_assert(offsetof(TMemConfig, GroupPrintReady) == 96);
static_assert(offsetof(TMemConfig, GroupPrintFileSize) == 100);
static_assert(offsetof(TMemConfig, ChromSingleFileSize) == 104);
static_assert(offsetof(TMemConfig, ChromSingleReady) == 108);
static_assert(offsetof(TMemConfig, ChromSingleDiskFileName) == 109);
static_assert(offsetof(TMemConfig, PrinterDataFileSize) == 368);
static_assert(offsetof(TMemConfig, PrinterDataReady) == 372);
static_assert(offsetof(TMemConfig, PasportProbeReady) == 373);
static_assert(offsetof(TMemConfig, PasportProbeFileSize) == 376);

enum TMMFFileType : int {
    mmf_NONE = 0,
    mmf_CHROM,
    mmf_METHOD,
    mmf_STATIST,
    mmf_NOISE,
    mmf_RTL,
    mmf_GRAD,
    mmf_PROTOCOL,
    mmf_CONFIG,
    mmf_BITMAP,
    mmf_PRINTINFO,
    mmf_BITMAPGRAD_COMPS,
    mmf_BITMAPGRAD_GROUPS,
    mmf_BITMAP_RTL,
    mmf_PACKET,
    mmf_SHOD,
    mmf_PEAK,
    mmf_GROUPPRINT,
    mmf_CHROM_SINGLE,
    mmf_PRINTER_DATA,
    mmf_PASPORT_PROBE,
};
inline constexpr int kMMFFileTypeCount = 21;

namespace tiberlan::exchange {

inline constexpr std::int32_t kConfigSize = 380;

// One row of the block catalogue.
struct BlockKind {
    TMMFFileType type;
    const char* typeName;  // "mmf_CHROM"
    const char* baseName;  // mapping base name; nullptr for mmf_NONE
    std::int32_t TMemConfig::*size;
    std::uint8_t TMemConfig::*ready;  // nullptr: no ready flag
};

// The catalogue row of a kind; nullptr for a value outside the enumeration.
const BlockKind* blockKind(TMMFFileType type);
std::optional<TMMFFileType> blockKindByName(std::string_view typeName);

// Naming rule: the base name, followed by the decimal digits of the handle when it is not 0.
std::string blockName(TMMFFileType type, std::uint32_t mainHandle);

}  // namespace tiberlan::exchange
