/*
 * Checks the fixed-width text helpers and the single-byte code page conversions. Reading stops at
 * the field width or at the first NUL, and writing truncates and zero-fills. Decode and encode are
 * inverses over every mappable byte, while unmappable or malformed input becomes '?'. The ANSI
 * code page is process-wide state, which RuntimeSelection changes and then restores.
 */
#include "records/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tr = tiberlan::records;

TEST(FixedText, BoundedByWidthAndFirstNul) {
    struct Case {
        std::string bytes;  // the field's bytes
        std::string expected;
    };
    const Case cases[] = {
        {std::string("12:34:56", 8) + '\0', "12:34:56"},
        {"12:34:567", "12:34:567"},                // full width, no terminator
        {std::string("ab\0cd\0\0\0\0", 9), "ab"},  // embedded NUL ends the text
        {std::string(9, '\0'), ""},
    };
    for (const Case& c : cases) {
        // The field is followed by other bytes that must not leak into the text.
        std::string mem = c.bytes + "NEXTFIELD";
        // The width is passed separately, so the reader must stop there even though the buffer
        // goes on with NEXTFIELD.
        EXPECT_EQ(tr::fixedText(mem.data(), c.bytes.size()), c.expected);
    }
}

TEST(FixedText, WriteTruncatesAndZeroFills) {
    char f[6];
    std::memset(f, 'x', sizeof f);
    tr::setFixedText(f, "ab");
    EXPECT_EQ(std::string(f, 6), std::string("ab\0\0\0\0", 6));
    // Eight characters into a six-byte field keep the first six and leave no NUL, so the next read
    // relies on the width bound alone.
    tr::setFixedText(f, "abcdefgh");
    EXPECT_EQ(std::string(f, 6), "abcdef");
    // The array overload takes the width, 6, from the type, so it reads the unterminated field
    // without running past it.
    EXPECT_EQ(tr::fixedText(f), "abcdef");
}

TEST(CodePages, DecodeEncodeTable) {
    struct Case {
        tr::CodePage cp;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {tr::CodePage::CP1251, "\xCE\xF8\xE8\xE1\xEA\xE0", "Ошибка"},
        {tr::CodePage::CP1251, "\xA8\xB8 \xB9 \x88", "Ёё № €"},
        {tr::CodePage::CP1251, "abc 123", "abc 123"},
        {tr::CodePage::CP866, "\x8E\xE8\xA8\xA1\xAA\xA0", "Ошибка"},
        {tr::CodePage::CP866, "\xF0\xF1\xFC", "Ёё№"},
        {tr::CodePage::CP866, "\xC9\xCD\xBB", "╔═╗"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tr::decode(c.bytes, c.cp), c.utf8);
        // Both directions are checked on the same pair, so each row also proves the reverse
        // mapping.
        EXPECT_EQ(tr::encode(c.utf8, c.cp), c.bytes);
    }
}

TEST(CodePages, UnmappableBecomesQuestionMark) {
    EXPECT_EQ(tr::decode("\x98", tr::CodePage::CP1251), "?");  // no character in CP1251
    EXPECT_EQ(tr::encode("日本", tr::CodePage::CP1251), "??");
    EXPECT_EQ(tr::encode("€", tr::CodePage::CP866), "?");
    EXPECT_EQ(tr::encode("a\xFF"
                         "b",
                         tr::CodePage::CP1251),
              "a?b");                                                    // malformed UTF-8
    EXPECT_EQ(tr::encode("\xD0", tr::CodePage::CP1251), "?");            // cut sequence
    EXPECT_EQ(tr::encode("\xC0\xAF", tr::CodePage::CP1251), "??");       // overlong form
    EXPECT_EQ(tr::encode("\xED\xA0\x80", tr::CodePage::CP1251), "???");  // surrogate
}

TEST(CodePages, EveryByteRoundTrips) {
    for (auto cp : {tr::CodePage::CP1251, tr::CodePage::CP866}) {
        for (int b = 1; b < 256; ++b) {
            // 0x98 decodes to '?', which encodes back to the ASCII byte '?', so this one byte
            // cannot round trip.
            if (cp == tr::CodePage::CP1251 && b == 0x98) continue;
            const std::string one(1, static_cast<char>(b));
            EXPECT_EQ(tr::encode(tr::decode(one, cp), cp), one) << b;
        }
    }
}

TEST(CodePages, RuntimeSelection) {
    EXPECT_EQ(tr::ansiCodePage(), tr::CodePage::CP1251);
    EXPECT_EQ(tr::oemCodePage(), tr::CodePage::CP866);
    EXPECT_EQ(tr::codePageFromName("Windows-1251"), tr::CodePage::CP1251);
    EXPECT_EQ(tr::codePageFromName("IBM866"), tr::CodePage::CP866);
    EXPECT_FALSE(tr::codePageFromName("utf-8"));

    char f[7];
    // The UTF-8 source takes 12 bytes (five two-byte letters plus two '!'), but the code page uses
    // one byte per character, so it fills the field exactly.
    tr::setAnsiText(f, "Проба!!");  // 7 characters in 7 bytes
    EXPECT_EQ(tr::ansiText(f), "Проба!!");
    tr::setAnsiCodePage(tr::CodePage::CP866);
    EXPECT_EQ(tr::fromAnsi("\x8E"), "О");
    EXPECT_EQ(tr::toOem("О"), "\x8E");
    // The ANSI code page is global, so restoring CP1251 keeps later tests on the default.
    tr::setAnsiCodePage(tr::CodePage::CP1251);
    EXPECT_EQ(tr::fromAnsi("\xCE"), "О");
}
