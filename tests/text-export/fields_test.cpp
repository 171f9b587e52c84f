// Fixed-width fields, column widths, semicolon-separated fields, protocol lines and text lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reports/textexport/text_exports.h"

using namespace tiberlan::reports;

TEST(TextExportFields, FieldWidthCases) {
    struct Case {
        const char* text;
        int width;
        const char* field;
    };
    // clang-format off
    const Case cases[] = {
        {"abc", 5, "abc" "   " "  "},      // shorter: width - length + 1 blanks
        {"abcde", 5, "abcde" "  "},        // exactly as wide: no filling blank
        {"abcdefg", 5, "abcde" "  "},      // longer: cut
        {"", 3, "    " "  "},              // empty: width + 1 blanks
        {"  ab \t", 3, "ab" "  " "  "},    // trimmed first, then measured
        {"\r\nab\r\n", 2, "ab" "  "},      // line breaks at the ends are trimmed too
        {"x", 0, "  "},                    // width 0 keeps nothing of the text
        {"", 0, "  "},
        {"Пики", 3, "Пик" "  "},           // characters, not bytes
        {"Пики", 4, "Пики" "  "},
        {"Пики", 5, "Пики" "  " "  "},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(TextField(QString::fromUtf8(c.text), c.width).toStdString(), c.field)
            << '"' << c.text << "\" width " << c.width;
}

TEST(TextExportFields, WidthSettings) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double setting;
        int width;
    };
    const Case cases[] = {
        {8, 8},    {8.4, 8},   {8.5, 8},    {9.5, 10},    {2.5, 2},
        {0.4, 0},  {0, 0},     {-3, 0},     {-1e30, 0},   {std::nan(""), 0},
        {-inf, 0}, {inf, 255}, {1e30, 255}, {254.6, 255}, {300, 255},
    };
    for (const Case& c : cases) EXPECT_EQ(TextFieldWidth(c.setting), c.width) << c.setting;
    // A width beyond the cap is treated as the cap, never as a huge allocation.
    EXPECT_EQ(TextField(QStringLiteral("a"), 1 << 30).size(), kMaxTextFieldWidth + 3);
    EXPECT_EQ(TextField(QStringLiteral("a"), -5).toStdString(), "  ");
}

TEST(TextExportFields, SemicolonFieldQuoting) {
    struct Case {
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {"plain", "plain;"},
        {"", ";"},
        {"  blanks kept ", "  blanks kept ;"},
        {"a;b", "\"a;b\";"},
        {"say \"hi\"", "\"say \"\"hi\"\"\";"},
        {"\"", "\"\"\"\";"},
        {"line\r\nnext\ttab", "linenexttab;"},  // control characters removed
        {"x\x01;\x7f", "\"x;\";"},              // removed before the quoting decision
        {"1,5", "1,5;"},
        {"Пики", "Пики;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.text)).toStdString(), c.field) << c.text;
}

TEST(TextExportFields, ProtocolPaddedLines) {
    const QString short10 = QStringLiteral("0123456789");
    EXPECT_EQ(ProtocolPadded(short10), QStringList{short10 + QString(46, u' ')});
    const QString exact = QString(56, u'x');
    EXPECT_EQ(ProtocolPadded(exact), QStringList{exact});
    const QString longer = QString(56, u'x') + QStringLiteral("rest");
    EXPECT_EQ(ProtocolPadded(longer),
              (QStringList{QString(56, u'x'), QStringLiteral("        rest")}));
}

TEST(TextExportFields, TextLines) {
    struct Case {
        const char* text;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\n", {"one"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}
