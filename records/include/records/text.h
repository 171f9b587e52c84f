// Fixed-width 8-bit texts of the records and their code pages.
// A char[n] field holds a text ended by a zero byte when shorter than n; a text that fills all
// n bytes has no terminator. Texts are in the "ANSI" code page (CP1251 by default); some
// exports use the "OEM" one (CP866 by default). Both are selectable at run time.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tiberlan::records {

// Raw bytes of a fixed-width field: up to the first NUL, never beyond n.
inline std::string_view fixedText(const char* p, std::size_t n) {
    const void* nul = std::memchr(p, 0, n);
    return std::string_view(p,
                            nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : n);
}
template <std::size_t N>
std::string_view fixedText(const char (&field)[N]) {
    return fixedText(field, N);
}

// Stores raw bytes into a fixed-width field: truncated to n, the rest zero-filled. A text of
// exactly n bytes is stored without a terminator, as the readers expect.
inline void setFixedText(char* dst, std::size_t n, std::string_view bytes) {
    const std::size_t k = bytes.size() < n ? bytes.size() : n;
    if (k) std::memcpy(dst, bytes.data(), k);
    std::memset(dst + k, 0, n - k);
}
template <std::size_t N>
void setFixedText(char (&field)[N], std::string_view bytes) {
    setFixedText(field, N, bytes);
}

enum class CodePage { CP1251, CP866 };

// 8-bit text to UTF-8. Bytes with no character in the code page (0x98 in CP1251) become '?'.
std::string decode(std::string_view bytes, CodePage cp);
// UTF-8 to 8-bit text. Characters the code page lacks, and malformed UTF-8, become '?'.
std::string encode(std::string_view utf8, CodePage cp);

// Names accepted in settings: "1251", "cp1251", "windows-1251", "866", "cp866", "ibm866"
// (case-insensitive); nullopt for any other.
std::optional<CodePage> codePageFromName(std::string_view name);
std::string_view codePageName(CodePage cp);

// The program-wide ANSI and OEM code pages; CP1251 and CP866 unless the settings say otherwise.
CodePage ansiCodePage();
CodePage oemCodePage();
void setAnsiCodePage(CodePage cp);
void setOemCodePage(CodePage cp);

inline std::string fromAnsi(std::string_view bytes) {
    return decode(bytes, ansiCodePage());
}
inline std::string toAnsi(std::string_view utf8) {
    return encode(utf8, ansiCodePage());
}
inline std::string fromOem(std::string_view bytes) {
    return decode(bytes, oemCodePage());
}
inline std::string toOem(std::string_view utf8) {
    return encode(utf8, oemCodePage());
}

// A fixed-width field decoded from the ANSI code page, and a UTF-8 text stored into one
// (encoded, then truncated to the field width at a character boundary, zero-filled).
inline std::string ansiText(const char* p, std::size_t n) {
    return fromAnsi(fixedText(p, n));
}
template <std::size_t N>
std::string ansiText(const char (&field)[N]) {
    return ansiText(field, N);
}
inline void setAnsiText(char* dst, std::size_t n, std::string_view utf8) {
    setFixedText(dst, n, toAnsi(utf8));
}
template <std::size_t N>
void setAnsiText(char (&field)[N], std::string_view utf8) {
    setAnsiText(field, N, utf8);
}

}  // namespace tiberlan::records
