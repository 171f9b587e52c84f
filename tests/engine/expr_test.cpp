// Values, literals, display formats and expressions of memo tags.
#include <gtest/gtest.h>

#include <QLocale>

#include "TestSupport.h"
#include "engine/Value.h"

using namespace tiberlan::engine;

// Single-line results are wrapped in single quotes with each inner quote doubled, a tab becomes
// one blank and CR LF becomes two, so "a\r\nb" gives 'a  b'. With the multi-line flag set, the
// text keeps its newline and is not wrapped, yet its quote is still doubled.
TEST(Literal, QuotingRule) {
    struct Case {
        QString in;
        bool multi;
        QString out;
    } cases[] = {
        {QStringLiteral("a\tb"), false, QStringLiteral("'a b'")},
        {QStringLiteral("it's"), false, QStringLiteral("'it''s'")},
        {QStringLiteral("a\r\nb"), false, QStringLiteral("'a  b'")},
        {QString(), false, QStringLiteral("''")},
        {QStringLiteral("it's\nsecond"), true, QStringLiteral("it''s\nsecond")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Report::quoteLiteral(c.in, c.multi), c.out) << qPrintable(c.in);
}

// fromLiteral must infer a type from the literal and never compute it. So "1 - 2" stays Text, and
// a string with an unbalanced quote is kept exactly as written. "1.5" is still read as Real when
// the report separator is a comma.
TEST(Literal, ValuesAreDataNeverExpressions) {
    struct Case {
        QString literal;
        QChar sep;
        Value::Type type;
        QString shown;  // as displayed with `sep`
    } cases[] = {
        {QStringLiteral("'it''s'"), QLatin1Char('.'), Value::Type::Text, QStringLiteral("it's")},
        {QStringLiteral("1,5"), QLatin1Char(','), Value::Type::Real, QStringLiteral("1,5")},
        {QStringLiteral("-5"), QLatin1Char('.'), Value::Type::Integer, QStringLiteral("-5")},
        {QStringLiteral("1,5E-5"), QLatin1Char(','), Value::Type::Real, QStringLiteral("0,000015")},
        {QStringLiteral("1,5E-7"), QLatin1Char(','), Value::Type::Real, QStringLiteral("1,5E-7")},
        {QStringLiteral("1 - 2"), QLatin1Char('.'), Value::Type::Text, QStringLiteral("1 - 2")},
        {QStringLiteral("line one\nit''s"), QLatin1Char('.'), Value::Type::Text,
         QStringLiteral("line one\nit''s")},
        {QStringLiteral("'unbalanced ' quote'"), QLatin1Char('.'), Value::Type::Text,
         QStringLiteral("'unbalanced ' quote'")},
        {QStringLiteral("1.5"), QLatin1Char(','), Value::Type::Real, QStringLiteral("1,5")},
    };
    for (const auto& c : cases) {
        // The same separator parses and displays each case. "1,5E-5" is shown in plain form as
        // "0,000015", while the smaller "1,5E-7" keeps its exponent form.
        Value v = Value::fromLiteral(c.literal, c.sep);
        EXPECT_EQ(v.type(), c.type) << qPrintable(c.literal);
        EXPECT_EQ(v.toText(c.sep), c.shown) << qPrintable(c.literal);
    }
}

TEST(Format, GeneralNumbers) {
    struct Case {
        double v;
        int p, d;
        const char* out;
    } cases[] = {
        {0.0, 15, 0, "0"},
        {1.5, 15, 0, "1.5"},
        {-2.0, 15, 0, "-2"},
        {1e-6, 15, 0, "1E-6"},
        {123456.0, 5, 2, "1.2346E+05"},
        {0.00001, 8, 5, "0.00001"},
        {12345678.9, 8, 5, "12345679"},
        {1.0 / 3.0, 8, 5, "0.33333333"},
        {std::numeric_limits<double>::quiet_NaN(), 15, 0, "NAN"},
        {-std::numeric_limits<double>::infinity(), 15, 0, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatGeneral(c.v, c.p, c.d, QLatin1Char('.')), QLatin1String(c.out)) << c.v;
    // The separator argument replaces the point in the output, so 2.25 prints as "2,25".
    EXPECT_EQ(formatGeneral(2.25, 15, 0, QLatin1Char(',')), QStringLiteral("2,25"));
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and 1.005 is expected as "1.01".
// Rounding -0.001 to "0.00" drops the minus sign. A "#" drops unused decimals, so 3 under "#0.###"
// gives "3" with no point, and "0" pads, so 7 gives "07.00".
TEST(Format, PatternsRoundHalvesAwayFromZero) {
    struct Case {
        double v;
        const char* pattern;
        const char* out;
    } cases[] = {
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0.13"},
        {1.005, "0.00", "1.01"},
        {3.0, "#0.###", "3"},
        {3.14159, "#0.###", "3.142"},
        {0.0, "0.00", "0.00"},
        {-0.001, "0.00", "0.00"},
        {1234567.891, "#,##0.0", "1,234,567.9"},
        {12345.678, "0.00E+00", "1.23E+04"},
        {7.0, "00.00", "07.00"},
        // Literal text before the first and after the last placeholder is kept.
        {12.345, "t=0.0 min", "t=12.3 min"},
        {-3.25, "~#0.00%", "~-3.25%"},
        {5.0, "N 0", "N 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumberPattern(c.v, QLatin1String(c.pattern), QLatin1Char('.')),
                  QLatin1String(c.out))
            << c.v << " " << c.pattern;
}

// For 2024-03-07 09:05:03, "mm" after a day field yields the month (03) but after "hh:" yields the
// minute (05). "nn" is minutes, and single "d" and "m" print unpadded, giving "7/3".
TEST(Format, DateTimePatterns) {
    QDateTime dt(QDate(2024, 3, 7), QTime(9, 5, 3));
    EXPECT_EQ(formatDateTimePattern(dt, QStringLiteral("dd.mm.yyyy")),
              QStringLiteral("07.03.2024"));
    EXPECT_EQ(formatDateTimePattern(dt, QStringLiteral("hh:mm:ss")), QStringLiteral("09:05:03"));
    EXPECT_EQ(formatDateTimePattern(dt, QStringLiteral("d/m/yy hh:nn")),
              QStringLiteral("7/3/24 09:05"));
}

// Expressions as they appear in memo tags, evaluated through a report.
class ExprTest : public ::testing::Test {
  protected:
    void SetUp() override { enginetest::ensureApp(); }
    // Reuses the memo named M, so build must run first. Each call reprepares the whole report and
    // returns the first text of prepared page 0. QStringList::value returns an empty string when
    // nothing printed.
    QString eval(tiberlan::engine::Report& rep, const QString& memoText, bool expressions = true) {
        Memo* m = rep.findObject(QStringLiteral("M"))->asMemo();
        m->text = memoText;
        m->expressionsEnabled = expressions;
        EXPECT_TRUE(rep.prepare().ok);
        return rep.prepared().pageTexts(0).value(0);
    }
    // The band's dataset name decides how often it prints. In the Line test, three registered rows
    // give three texts.
    void build(Report& rep, bool caseSensitive, const QString& dataset = QString()) {
        rep.options().caseSensitive = caseSensitive;
        Page* p = rep.page(1);
        auto b = std::make_unique<Band>(BandKind::Data);
        b->dataset = dataset;
        b->height = 20;
        auto m = std::make_unique<Memo>();
        m->name = QStringLiteral("M");
        m->width = 600;
        m->height = 20;
        b->add(std::move(m));
        p->addBand(std::move(b));
    }
};

TEST_F(ExprTest, TagsTable) {
    Report rep;
    build(rep, true);
    rep.setDecimalSeparator(QLatin1Char('.'));
    rep.setText(QStringLiteral("Fugitiv-20"), QStringLiteral("F20"));
    rep.setInteger(QStringLiteral("N"), 7);
    rep.setNumber(QStringLiteral("X"), 2.5);
    rep.setText(QStringLiteral("Data"), QStringLiteral("[N] stays"));
    rep.setText(QStringLiteral("Name With Blank"), QStringLiteral("ok"));
    struct Case {
        const char* text;
        const char* out;
    } cases[] = {
        {"[Fugitiv-20]", "F20"},
        {"a [N] b [X]", "a 7 b 2.5"},
        {"[N*2+1]", "15"},
        {"[<N> mod 4]", "3"},
        {"[-(<N>-10)]", "3"},
        {"[N / 2]", "3.5"},
        {"[N div 2]", "3"},
        {"['a' + 'b' + N]", "ab7"},
        {"[IIF(N > 5, 'big', 'small')]", "big"},
        {"[IIF((N > 5) and not (X > 3), 'y', 'n')]", "y"},
        {"[FormatFloat('0.00', X)]", "2.50"},
        {"[Copy('abcdef', 2, 3)]", "bcd"},
        {"[Length(Trim('  ab  '))]", "2"},
        {"[IntToStr(N)]", "7"},
        {"[Data]", "[N] stays"},
        {"[Unknown] x", " x"},
        {"[n]", ""},  // case-sensitive report: "n" is not "N"
        {"[Name With Blank]", "ok"},
        {"[1/0]", ""},  // an error prints empty, never stops the report
        {"[N", "[N"},
        {"[N = 7]", "True"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(rep, QString::fromUtf8(c.text)), QString::fromUtf8(c.out)) << c.text;
    // With expressions disabled the tag is not evaluated and its brackets print unchanged.
    EXPECT_EQ(eval(rep, QStringLiteral("[N] as is"), false), QStringLiteral("[N] as is"));
}

// With three rows, Line counts from 1, so -55+1*5 = -50, then -45 and -40. [line], [PAGE#] and
// [Page#] resolve even though the report is case sensitive.
TEST_F(ExprTest, LineAndSystemNamesIgnoreCaseOption) {
    Report rep;
    build(rep, true, QStringLiteral("Rows"));
    rep.registerDataset(QStringLiteral("Rows"), 3);
    Memo* m = rep.findObject(QStringLiteral("M"))->asMemo();
    m->text = QStringLiteral("[-55+(<Line>*5)] [line] [PAGE#] [Page#]");
    ASSERT_TRUE(rep.prepare().ok);
    EXPECT_EQ(rep.prepared().pageTexts(0),
              (QStringList{QStringLiteral("-50 1 1 1"), QStringLiteral("-45 2 1 1"),
                           QStringLiteral("-40 3 1 1")}));
    // DATE and Date both take the memo's DateTime format, whose "mm" is the month. The expectation
    // is built with Qt's own "dd.MM.yyyy" from startTime. Only a prefix is compared because [TIME]
    // follows.
    m->text = QStringLiteral("[DATE]|[Date]|[TIME]");
    m->format = DisplayFormat{DisplayFormat::Kind::DateTime, QStringLiteral("dd.mm.yyyy")};
    rep.registerDataset(QStringLiteral("Rows"), 1);
    ASSERT_TRUE(rep.prepare().ok);
    const QString today = rep.startTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_TRUE(rep.prepared().pageTexts(0).value(0).startsWith(today + QLatin1Char('|') + today));
}

TEST_F(ExprTest, CaseInsensitiveReportFindsAnyCase) {
    Report rep;
    build(rep, false);
    rep.setInteger(QStringLiteral("Count"), 4);
    // In a case-insensitive report, the lower- and upper-case spellings both find Count = 4.
    EXPECT_EQ(eval(rep, QStringLiteral("[count] [COUNT]")), QStringLiteral("4 4"));
    // Names differing by case alone stay distinct; another spelling finds the one set last,
    // also when an earlier one is set again.
    rep.setInteger(QStringLiteral("COUNT"), 5);
    // Exact spellings keep their own values, so [Count] stays 4 and [COUNT] is 5. [count] matches
    // neither exactly and takes the one set last, 5.
    EXPECT_EQ(eval(rep, QStringLiteral("[Count] [COUNT] [count]")), QStringLiteral("4 5 5"));
    rep.setInteger(QStringLiteral("Count"), 6);
    // Setting Count again makes it the latest, so [count] now gives 6 while [COUNT] keeps 5.
    EXPECT_EQ(eval(rep, QStringLiteral("[Count] [COUNT] [count]")), QStringLiteral("6 5 6"));
}

// Each of 100000 nested parentheses, "not " prefixes or minus signs must end the report with an
// empty text rather than a crash. The test checks only that the output is empty.
TEST_F(ExprTest, HostileTagsPrintEmptyWithoutCrashing) {
    Report rep;
    build(rep, false);
    rep.setInteger(QStringLiteral("x"), 1);
    const QString deep = QString(QStringLiteral("(")).repeated(100000) + QStringLiteral("x") +
                         QString(QStringLiteral(")")).repeated(100000);
    const QString nots = QString(QStringLiteral("not ")).repeated(100000) + QStringLiteral("x");
    const QString minus = QString(QStringLiteral("-")).repeated(100000) + QStringLiteral("x");
    for (const QString& e : {deep, nots, minus})
        EXPECT_EQ(eval(rep, QLatin1Char('[') + e + QLatin1Char(']')), QString()) << e.size();
    // Nesting a template author could write still works.
    EXPECT_EQ(eval(rep, QStringLiteral("[((((x + 1))))] [not not (x = 1)] [--x]")),
              QStringLiteral("2 True 1"));
}

TEST(Format, DayCountsConvertLikeTheRecords) {
    // -1.25 is 29 December 1899, 06:00 in the records' convention.
    EXPECT_EQ(Value(-1.25).toDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(Value(45000.5).toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    EXPECT_DOUBLE_EQ(Value(QDateTime(QDate(2023, 3, 15), QTime(12, 0))).toReal(), 45000.5);
    // NaN has no date, so the converted QDateTime must be invalid.
    EXPECT_FALSE(Value(std::numeric_limits<double>::quiet_NaN()).toDateTime().isValid());
}
