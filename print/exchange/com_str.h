#pragma once
// The decoded job of one print process and the flag word it comes from.
#include <cstdint>
#include <optional>
#include <string>

struct TComStrEncode {
    bool CS_CHROM = false;
    bool CS_METHOD = false;
    bool CS_STATIST = false;
    bool CS_NOISE = false;
    bool CS_PREVIEW = false;
    bool CS_SELPRINT = false;
    bool CS_MERGE = false;
    bool CS_EXPORT = false;
    bool CS_RTL = false;
    bool CS_GRAD = false;
    bool CS_PROTOCOL = false;
    bool CS_PACKET = false;
    bool CS_SHOD = false;
    bool CS_PEAK = false;
    bool CS_NONE = true;
    bool CS_GROUPPRINT = false;
    bool CS_PASPORT_PROBE = false;

    bool operator==(const TComStrEncode&) const = default;
};

namespace tiberlan::exchange {

// Bits of the flag word.
enum JobFlag : std::uint32_t {
    kFlagChrom = 1u << 0,
    kFlagMethod = 1u << 1,
    kFlagStatist = 1u << 2,
    kFlagNoise = 1u << 3,
    kFlagRTL = 1u << 4,
    kFlagGrad = 1u << 5,
    kFlagProtocol = 1u << 6,
    kFlagPacket = 1u << 7,
    kFlagShod = 1u << 8,
    kFlagPeak = 1u << 9,
    kFlagGroupPrint = 1u << 10,
    kFlagPasportProbe = 1u << 11,
    kFlagExport = 1u << 13,
    kFlagMerge = 1u << 14,
    kFlagSelPrint = 1u << 15,
    kFlagPreview = 1u << 16,
};
inline constexpr std::uint32_t kReportKindBits = 0xFFFu;  // bits 0..11

// A decimal 32-bit signed integer with an optional sign, the whole text and nothing else.
std::optional<std::int32_t> parseFlagWord(const std::string& text);
// A window handle: decimal digits only, 0..4294967295. Anything else is no handle (empty).
std::optional<std::uint32_t> parseWindowHandle(const std::string& text);

struct DecodedCommandLine {
    TComStrEncode job;
    std::uint32_t mainHandle = 0;  // 0: plain block names, no end message
};

// Decodes the two command-line arguments. The handle is taken only when the flag word is a
// non-zero number; then it is 0 unless the second argument is a valid handle.
DecodedCommandLine decodeCommandLine(const std::string& flagWord, const std::string& handle);

// The flag word that sets exactly these fields (CS_NONE ignored): the workstation's encoder.
std::uint32_t encodeFlagWord(const TComStrEncode& job);

}  // namespace tiberlan::exchange
