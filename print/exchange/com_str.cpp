/*
 * Turns the two command-line arguments of a print process into a TComStrEncode job and a window
 * handle, and builds the flag word back from a job. decodeCommandLine checks the flag word with
 * parseFlagWord, takes the handle with parseWindowHandle, and then copies one field per bit.
 * Decoding an encoded job gives the same job back whenever its CS_NONE already says whether bits
 * 0..11 are clear.
 */
#include "exchange/com_str.h"

#include <charconv>

namespace tiberlan::exchange {

std::optional<std::int32_t> parseFlagWord(const std::string& text) {
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;  // from_chars takes '-' but not '+'
    // A second '+' after the skipped one, or nothing left, refuses the text, so "+" alone gives no
    // value.
    if (b == e || *b == '+') return std::nullopt;
    std::int32_t v = 0;
    const auto r = std::from_chars(b, e, v, 10);
    // Trailing characters ("12x") and values outside int32 (result_out_of_range) give no value.
    if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
    return v;
}

std::optional<std::uint32_t> parseWindowHandle(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // A sign or a space is refused here; "4294967296" passes this loop but fails from_chars as out
    // of range.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

DecodedCommandLine decodeCommandLine(const std::string& flagWord, const std::string& handle) {
    DecodedCommandLine out;  // all fields clear, CS_NONE set
    if (flagWord.empty()) return out;
    const auto value = parseFlagWord(flagWord);
    // Zero, like text that is no number, returns the default job: CS_NONE set and handle 0.
    if (!value || *value == 0) return out;
    out.mainHandle = parseWindowHandle(handle).value_or(0);

    // A negative word keeps its bit pattern, so "-1" sets every field below except CS_NONE.
    const auto bits = static_cast<std::uint32_t>(*value);
    TComStrEncode& j = out.job;
    j.CS_CHROM = bits & kFlagChrom;
    j.CS_METHOD = bits & kFlagMethod;
    j.CS_STATIST = bits & kFlagStatist;
    j.CS_NOISE = bits & kFlagNoise;
    j.CS_RTL = bits & kFlagRTL;
    j.CS_GRAD = bits & kFlagGrad;
    j.CS_PROTOCOL = bits & kFlagProtocol;
    j.CS_PACKET = bits & kFlagPacket;
    j.CS_SHOD = bits & kFlagShod;
    j.CS_PEAK = bits & kFlagPeak;
    j.CS_GROUPPRINT = bits & kFlagGroupPrint;
    j.CS_PASPORT_PROBE = bits & kFlagPasportProbe;
    j.CS_EXPORT = bits & kFlagExport;
    j.CS_MERGE = bits & kFlagMerge;
    j.CS_SELPRINT = bits & kFlagSelPrint;
    j.CS_PREVIEW = bits & kFlagPreview;
    // A word with only bits 12 and up, e.g. 65536, gives CS_PREVIEW together with CS_NONE.
    j.CS_NONE = (bits & kReportKindBits) == 0;
    return out;
}

std::uint32_t encodeFlagWord(const TComStrEncode& j) {
    std::uint32_t bits = 0;
    auto set = [&](bool on, std::uint32_t bit) {
        if (on) bits |= bit;
    };
    set(j.CS_CHROM, kFlagChrom);
    set(j.CS_METHOD, kFlagMethod);
    set(j.CS_STATIST, kFlagStatist);
    set(j.CS_NOISE, kFlagNoise);
    set(j.CS_RTL, kFlagRTL);
    set(j.CS_GRAD, kFlagGrad);
    set(j.CS_PROTOCOL, kFlagProtocol);
    set(j.CS_PACKET, kFlagPacket);
    set(j.CS_SHOD, kFlagShod);
    set(j.CS_PEAK, kFlagPeak);
    set(j.CS_GROUPPRINT, kFlagGroupPrint);
    set(j.CS_PASPORT_PROBE, kFlagPasportProbe);
    set(j.CS_EXPORT, kFlagExport);
    set(j.CS_MERGE, kFlagMerge);
    set(j.CS_SELPRINT, kFlagSelPrint);
    set(j.CS_PREVIEW, kFlagPreview);
    return bits;
}

}  // namespace tiberlan::exchange
