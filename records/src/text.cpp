/*
 * Converts text between UTF-8 and two single-byte code pages. Bytes below 0x80 pass through
 * unchanged in both directions, and higher bytes map through a 128-entry table per code page.
 * decode emits UTF-8, while encode searches the table for each code point. Unmappable bytes and
 * characters, and malformed UTF-8, become '?'. The process-wide ANSI and OEM code page choices are
 * kept in atomics with getters and setters, and codePageFromName accepts a few spellings
 * regardless of ASCII case.
 */
#include "records/text.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tiberlan::records {
namespace {

// Unicode of bytes 0x80..0xFF; 0 marks a byte without a character.
constexpr std::array<std::uint16_t, 128> kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

// Same layout as kCp1251: entry k is the code point of byte 0x80 + k.
constexpr std::array<std::uint16_t, 128> kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0x80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0x88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0x90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0x98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xA0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xE0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xE8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // 0xF8
};

// Any value other than CP866 selects kCp1251.
const std::array<std::uint16_t, 128>& tableOf(CodePage cp) {
    return cp == CodePage::CP866 ? kCp866 : kCp1251;
}

// Table entries are 16-bit, so at most three bytes are needed; e.g. 0x0100 becomes 0xC4 0x80.
void appendUtf8(std::string& out, std::uint32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Next code point of `s` from `i`; a malformed sequence yields nullopt and skips one byte.
std::optional<std::uint32_t> nextCodePoint(std::string_view s, std::size_t& i) {
    // The caller must ensure i < s.size().
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len = 0;
    std::uint32_t u = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        u = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        u = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        u = b0 & 0x07;
    } else {
        ++i;
        return std::nullopt;
    }
    // A sequence cut off by the end of the input is malformed.
    if (i + len > s.size()) {
        ++i;
        return std::nullopt;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is skipped, so each following continuation byte is later met on its
        // own and also yields nullopt.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        u = (u << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are malformed.
    static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin[len] is the smallest value needing len bytes; e.g. C0 80 decodes to 0, below 0x80, so
    // it is refused.
    if (u < kMin[len] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        ++i;
        return std::nullopt;
    }
    i += len;
    return u;
}

std::atomic<CodePage> gAnsi{CodePage::CP1251};
std::atomic<CodePage> gOem{CodePage::CP866};

// Folds ASCII letters only; other bytes compare exactly.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

std::string decode(std::string_view bytes, CodePage cp) {
    const auto& table = tableOf(cp);
    std::string out;
    // Twice the input is only a capacity guess, since mapped code points of 0x800 and above take
    // three bytes.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            const std::uint16_t u = table[b - 0x80];
            // A zero entry marks a byte with no character, which becomes '?'.
            if (u == 0)
                out += '?';
            else
                appendUtf8(out, u);
        }
    }
    return out;
}

std::string encode(std::string_view utf8, CodePage cp) {
    const auto& table = tableOf(cp);
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Each malformed sequence gives a single '?' and resumes one byte later.
        const auto u = nextCodePoint(utf8, i);
        if (!u) {
            out += '?';
        } else if (*u < 0x80) {
            out += static_cast<char>(*u);
        } else {
            char c = '?';
            // Linear search; the first matching byte wins, and code points absent from the table,
            // including any above 0xFFFF, become '?'.
            for (std::size_t k = 0; k < table.size(); ++k) {
                if (table[k] == *u) {
                    c = static_cast<char>(0x80 + k);
                    break;
                }
            }
            out += c;
        }
    }
    return out;
}

// E.g. "CP1251", "Windows-1251" and "IBM866" are all accepted; other names give nullopt.
std::optional<CodePage> codePageFromName(std::string_view name) {
    for (std::string_view n : {"1251", "cp1251", "windows-1251"})
        if (equalsNoCase(name, n)) return CodePage::CP1251;
    for (std::string_view n : {"866", "cp866", "ibm866"})
        if (equalsNoCase(name, n)) return CodePage::CP866;
    return std::nullopt;
}

std::string_view codePageName(CodePage cp) {
    // The names returned are accepted back by codePageFromName.
    return cp == CodePage::CP866 ? "cp866" : "cp1251";
}

CodePage ansiCodePage() {
    return gAnsi.load();
}
CodePage oemCodePage() {
    return gOem.load();
}
void setAnsiCodePage(CodePage cp) {
    gAnsi.store(cp);
}
void setOemCodePage(CodePage cp) {
    gOem.store(cp);
}

}  // namespace tiberlan::records
