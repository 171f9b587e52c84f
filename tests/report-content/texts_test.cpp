// Number, yes/no, language-line, date and table-cell texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reports/content/chrom_content.h"

using namespace tiberlan::reports;

namespace {

// Default settings with only the decimal separator changed.
FormatSettings sep(char c) {
    FormatSettings f;
    f.decimalSep = c;
    return f;
}

}  // namespace

TEST(ContentTexts, NumberAndPressure) {
    struct Case {
        double x;
        char sep;
        const char* want;
    };
    // Numbers keep up to eight significant digits: 12345678 stays plain, while 123456789 and 1e-6
    // turn into a mantissa with a five-digit exponent; NaN prints as "NAN".
    const Case cases[] = {
        {0, '.', "0"},           {1.5, ',', "1,5"},           {123456789, '.', "1.2345679E+00008"},
        {1e-6, '.', "1E-00006"}, {12345678, '.', "12345678"}, {std::nan(""), '.', "NAN"},
        {-2.25, '.', "-2.25"}};
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.x, sep(c.sep)).toStdString(), c.want) << c.x;

    INFORM_PRINT pi{};
    // Without psi the factor is 1; with psi it is 14.696157 for indexes 0 and 10 only. Pressure
    // text keeps at most three decimals: 1.5 x 14.696157 = 22.0442 prints 22.044, and 2.5 with
    // factor 1 prints 2.5 with no trailing zeros.
    EXPECT_EQ(PressureFactor(pi, 0), 1.0);
    pi.bPressure_PSI = 1;
    EXPECT_EQ(PressureFactor(pi, 0), 14.696157);
    EXPECT_EQ(PressureFactor(pi, 10), 14.696157);
    EXPECT_EQ(PressureFactor(pi, 11), 1.0);
    EXPECT_EQ(PressureText(1, PressureFactor(pi, 0), sep('.')), "14.696");
    EXPECT_EQ(PressureText(1, PressureFactor(pi, 0), sep(',')), "14,696");
    EXPECT_EQ(PressureText(1.5, PressureFactor(pi, 0), sep('.')), "22.044");
    EXPECT_EQ(PressureText(1, PressureFactor(pi, 11), sep('.')), "1");
    EXPECT_EQ(PressureText(2.5, 1, sep('.')), "2.5");
}

TEST(ContentTexts, LanguageLinesAndYesNo) {
    // Language 1 gives the Russian word, language 2 the English one.
    EXPECT_EQ(YesNoText(true, 1), QStringLiteral("Да"));
    EXPECT_EQ(YesNoText(true, 2), QStringLiteral("Yes"));
    EXPECT_EQ(YesNoText(false, 1), QStringLiteral("Нет"));
    EXPECT_EQ(YesNoText(false, 2), QStringLiteral("No"));
    // Blanks at either end stay; a missing line falls back to the first; bad index = Russian.
    EXPECT_EQ(LangLine("Время: \r\nTime: ", 2), QStringLiteral("Time: "));
    // A text of one line gives that line to language 2 too; line ends may be CRLF or a bare LF.
    EXPECT_EQ(LangLine("Только\r\n", 2), QStringLiteral("Только"));
    EXPECT_EQ(LangLine("Да\r\nYes", 3), QStringLiteral("Да"));
    EXPECT_EQ(LangLine("Да\r\nYes", 0), QStringLiteral("Да"));
    EXPECT_EQ(LangLine("A\nB", 2), QStringLiteral("B"));
}

TEST(ContentTexts, DatesRejectWhatIsNotADate) {
    FormatSettings f;
    // 45000.5 = 15 March 2023, 12:00.
    EXPECT_EQ(DateText(45000.5, f), QStringLiteral("15.03.2023"));
    EXPECT_EQ(TimeText(45000.5, f), QStringLiteral("12:00:00"));
    EXPECT_TRUE(DateTimeValue(45000.5).isValid());
    // 0 is a date that was never set (it would print as 30.12.1899).
    for (double bad : {0.0, std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity(),
                       double(std::numeric_limits<int>::max())}) {
        // Each bad value must give empty date and time text and an invalid date-time, not a
        // clamped one.
        EXPECT_TRUE(DateText(bad, f).isEmpty()) << bad;
        EXPECT_TRUE(TimeText(bad, f).isEmpty()) << bad;
        EXPECT_FALSE(DateTimeValue(bad).isValid()) << bad;
    }
}

TEST(ContentTexts, TimesPrintWithoutTheirZone) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // Zone tokens of one or more t are dropped together with the blank beside them, at either end;
    // a quoted literal and a pattern without a zone come back unchanged.
    const Case cases[] = {{"HH:mm:ss t", "HH:mm:ss"},   {"h:mm:ss AP t", "h:mm:ss AP"},
                          {"t HH:mm:ss", "HH:mm:ss"},   {"HH:mm:ss tttt", "HH:mm:ss"},
                          {"HH 'at' mm", "HH 'at' mm"}, {"HH:mm:ss", "HH:mm:ss"}};
    for (const Case& c : cases)
        EXPECT_EQ(TimePatternWithoutZone(QString::fromUtf8(c.pattern)),
                  QString::fromUtf8(c.expected))
            << c.pattern;
    // The program's settings come from the system locale, never with a zone.
    const FormatSettings sys = FormatSettings::system();
    EXPECT_EQ(TimePatternWithoutZone(sys.longTime), sys.longTime);
    FormatSettings f = sys;
    // The time printed with the system settings carries no UTC text.
    EXPECT_FALSE(TimeText(45000.5, f).contains(QStringLiteral("UTC")));
}

TEST(ContentTexts, FieldsAndLiterals) {
    // FieldText reads a fixed char array up to its first NUL, or its full size when there is none,
    // and decodes it as CP1251.
    char full[4] = {'a', 'b', 'c', 'd'};  // no NUL: exactly four characters
    EXPECT_EQ(FieldText(full), QStringLiteral("abcd"));
    char shortField[6] = {'x', 0, 'y', 'z', 0, 0};
    EXPECT_EQ(FieldText(shortField), QStringLiteral("x"));
    char cyr[3] = {char(0xC4), char(0xE0), 0};  // "Да" in CP1251
    EXPECT_EQ(FieldText(cyr), QStringLiteral("Да"));

    // A tab shows as a blank; a CRLF between lines stays, while a lone trailing CRLF turns into
    // two blanks.
    EXPECT_EQ(LiteralShown(QStringLiteral("it's\there")), QStringLiteral("it's here"));
    EXPECT_EQ(LiteralShown(QStringLiteral("one\r\ntwo\tx")), QStringLiteral("one\r\ntwo x"));
    EXPECT_EQ(LiteralShown(QStringLiteral("single\r\n")), QStringLiteral("single  "));
    // Data that look like expressions stay data.
    EXPECT_EQ(LiteralShown(QStringLiteral("[PAGE#] 1+2")), QStringLiteral("[PAGE#] 1+2"));
}

TEST(ContentTexts, TableCellNumbers) {
    struct Case {
        double x;
        int index;
        bool stat;
        const char* want;
    };
    const double nan = std::nan("");
    // The index picks the format: 0, 1, 2 and 5 are fixed with 1, 2, 3 and 6 decimals, 6 and 10
    // scientific with 2 and 6, and an index outside 0 to 10 gives empty text unless stat is set.
    // Zero at index 6 stays fixed, NaN prints "0" in a plain cell and nothing in a statistics
    // cell, and 1e13 at index 1 switches to scientific.
    const Case cases[] = {
        {1.25, 0, false, "1.3"},
        {1.25, 1, false, "1.25"},
        {-0.5, 2, false, "-0.500"},
        {2, 5, false, "2.000000"},
        {1234.5678, 6, false, "1.23E+03"},
        {1234.5678, 10, false, "1.234568E+03"},
        {0, 6, false, "0.00"},
        {0, 0, false, "0.0"},
        {1, 11, false, ""},
        {1, -1, false, ""},
        {1234.5678, 11, true, "1.234568E+03"},
        {nan, 1, false, "0"},
        {nan, 1, true, ""},
        {1e13, 1, false, "1E+13"},
        {123456.1234567, 5, false, "123456.123457"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableCellNumber(c.x, c.index, sep('.'), c.stat).toStdString(), c.want)
            << c.x << " idx " << c.index;
    EXPECT_EQ(TableCellNumber(1.5, 0, sep(',')), QStringLiteral("1,5"));
    EXPECT_EQ(TableCellNumber(1500, 6, sep(',')), QStringLiteral("1,50E+03"));
}

TEST(ContentTexts, PeakTypeCodes) {
    struct Case {
        std::uint16_t bits;
        int lang;
        const char* want;
    };
    // The code is six characters: bit 1 and bit 0 put the left and right B around the dash, bits 6
    // and 7 share the last place with T winning over R, and bit 8 puts '*' fifth, so 0x1C3 = 256 +
    // 128 + 64 + 3 gives "B-B *T". Language 1 uses Cyrillic letters.
    const Case cases[] = {{0, 2, "      "},   {1, 2, " -B   "},   {2, 2, "B-    "},
                          {3, 2, "B-B   "},   {64, 2, "     R"},  {128, 2, "     T"},
                          {192, 2, "     T"}, {256, 2, "    * "}, {0x1C3, 2, "B-B *T"},
                          {3, 1, "Б-Б   "}};
    for (const Case& c : cases) {
        EXPECT_EQ(PeakTypeCode(c.bits, c.lang), QString::fromUtf8(c.want)) << c.bits;
    }
}
