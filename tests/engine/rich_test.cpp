// Rich text (RTF reading and plain-text fallback), charts (axis scaling and drawing), and both
// in the definition format and the prepared report.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "TestSupport.h"
#include "engine/Render.h"
#include "rich/Layout.h"
#include "rich/Rtf.h"

using namespace tiberlan::engine;
using tiberlan::engine::detail::readRichText;

namespace {

// Loads raw bytes into a RichText, parses them with readRichText and returns the plain text. When
// asked, it also hands back the parser's warning, which the cases below treat as the sign that the
// input fell back to plain text.
QString richText(const QByteArray& data, QString* warning = nullptr) {
    RichText rt;
    rt.loadFromData(data);
    const auto doc = readRichText(rt);
    if (warning) *warning = doc.warning;
    return doc.text();
}

// Each case pairs input bytes with the text expected and with whether a warning (plain fallback)
// is expected. Broken RTF comes back as its raw characters with a warning, while non-RTF input is
// read as plain text with no warning: CRLF becomes LF, and bytes that are not UTF-8 are read
// through the ANSI code page.
TEST(Rtf, Cases) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
        bool plainFallback;
    } cases[] = {
        {"code page escapes", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2, \'e0\'e1})",
         QStringLiteral("Привет, аб"), false},
        {"font charset picks the code page",
         R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Arial;}}\f0\'e9 \f1\'e9})",
         QStringLiteral("é й"), false},
        {"unicode with fallback skipped", R"({\rtf1\uc1 \u1046\'c6\u-3913?x{\uc2\u1046??}y})",
         QStringLiteral("Ж") + QChar(0xF0B7) + QStringLiteral("xЖy"), false},
        {"nested groups and destinations",
         R"({\rtf1{\fonttbl{\f0 Times New Roman;}}{\colortbl;\red255\green0\blue0;}{\*\generator Foo 1.0;}{\info{\title T}}a{\b b{\i c}d}e\par{\pict 0123abcd}next})",
         QStringLiteral("abcde\nnext"), false},
        {"binary picture data with braces", R"({\rtf1 a{\pict\bin3 }{x}b})", QStringLiteral("ab"),
         false},
        {"escaped symbols and line break", R"({\rtf1 a\{b\}c\\d\line e\tab f})",
         QStringLiteral("a{b}c\\d\ne\tf"), false},
        {"table row", R"({\rtf1\trowd\cellx1000\cellx2000\intbl A\cell B\cell\row\pard after\par})",
         QStringLiteral("A\tB\nafter"), false},
        {"broken: ends inside a group", R"({\rtf1 abc {\b x)", QStringLiteral("{\\rtf1 abc {\\b x"),
         true},
        {"broken: nested too deeply", QByteArray("{\\rtf1 ") + QByteArray(2000, '{') + "x",
         QStringLiteral("{\\rtf1 ") + QString(2000, QLatin1Char('{')) + QStringLiteral("x"), true},
        {"not RTF: plain text lines", "first\tcell\r\nsecond",
         QStringLiteral("first\tcell\nsecond"), false},
        {"not RTF, not UTF-8: ANSI code page", "\xcf\xf0\xee\xe1\xe0", QStringLiteral("Проба"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString warning;
        EXPECT_EQ(richText(c.rtf, &warning), c.text);
        // The warning check runs in both directions, so a case that parses cleanly must also stay
        // silent.
        EXPECT_EQ(!warning.isEmpty(), c.plainFallback) << qPrintable(warning);
    }
}

// The object's own font is 10 pt. \fs counts half-points, so \fs28 gives 14 pt for the first run,
// and \plain later drops back to the 10 pt base rather than the last size set.
TEST(Rtf, FormattingOfRuns) {
    RichText rt;
    rt.font.size = 10;
    rt.loadFromData(
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;}
\pard\qc\f0\fs28 big{\b\i\ul bold}\plain\f1\cf1 red\par})");
    const auto doc = readRichText(rt);
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const auto& p = doc.paragraphs[0];
    EXPECT_EQ(p.align, HAlign::Center);
    ASSERT_EQ(p.runs.size(), 3u);
    EXPECT_EQ(p.runs[0].text, QStringLiteral("big"));
    EXPECT_EQ(p.runs[0].font.size, 14.0);
    EXPECT_FALSE(p.runs[0].font.bold);
    EXPECT_TRUE(p.runs[1].font.bold && p.runs[1].font.italic && p.runs[1].font.underline);
    EXPECT_EQ(p.runs[2].font.family, QStringLiteral("Courier New"));
    EXPECT_EQ(p.runs[2].font.size, 10.0);  // \plain goes back to the object's font
    // The colour is ARGB with full alpha, taken from entry 1 of the colour table that \cf1
    // selects.
    EXPECT_EQ(p.runs[2].color, 0xFFFF0000u);
}

// The input is 10 bytes over the cap. Loading reports failure with a message, yet keeps exactly
// kMaxBytes and flags itself as truncated instead of discarding everything.
TEST(Rtf, StreamIsCappedNotRefused) {
    QByteArray big(RichText::kMaxBytes + 10, 'x');
    QBuffer buf(&big);
    RichText rt;
    QString error;
    EXPECT_FALSE(rt.loadFromStream(buf, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(rt.truncated());
    EXPECT_EQ(rt.data().size(), RichText::kMaxBytes);
}

// The fallback cases set a manual axis that is invalid (zero, negative, NaN or tiny step, or min
// not below max). They all drop to automatic scaling of the data 0..97, which gives 0..100 in
// steps of 20, so count is 5. In the automatic case, -0.3..0.42 widens to -0.4..0.6 with step 0.2,
// and -0.4 + 5*0.2 = 0.6. A single value of 5 opens out to 4.4..5.6, which is 6 steps.
TEST(ChartAxis, ScaleCases) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        bool autoScale;
        double min, max, step;
        double dataMin, dataMax;
        bool fallback;
        double expMin, expMax, expStep;
    } cases[] = {
        {"manual", false, 0, 10, 2, 3, 4, false, 0, 10, 2},
        {"zero step", false, 0, 10, 0, 0, 97, true, 0, 100, 20},
        {"negative step", false, 0, 10, -1, 0, 97, true, 0, 100, 20},
        {"min equals max", false, 5, 5, 1, 0, 97, true, 0, 100, 20},
        {"min above max", false, 10, 0, 1, 0, 97, true, 0, 100, 20},
        {"NaN step", false, 0, 10, nan, 0, 97, true, 0, 100, 20},
        {"NaN minimum", false, nan, 10, 1, 0, 97, true, 0, 100, 20},
        {"too many ticks", false, 0, 10, 1e-9, 0, 97, true, 0, 100, 20},
        {"automatic", true, 0, 0, 0, -0.3, 0.42, false, -0.4, 0.6, 0.2},
        {"no data", true, 0, 0, 0, INFINITY, -INFINITY, false, 0, 1, 0.2},
        {"one value", true, 0, 0, 0, 5, 5, false, 4.4, 5.6, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartAxis a;
        a.autoScale = c.autoScale;
        a.minimum = c.min;
        a.maximum = c.max;
        a.step = c.step;
        bool fell = false;
        const auto s = detail::axisScale(a, c.dataMin, c.dataMax, &fell);
        EXPECT_EQ(fell, c.fallback);
        EXPECT_NEAR(s.minimum, c.expMin, 1e-9);
        EXPECT_NEAR(s.maximum, c.expMax, 1e-9);
        EXPECT_NEAR(s.step, c.expStep, 1e-9);
        EXPECT_GE(s.count, 1);
        EXPECT_LE(s.count, Chart::kMaxTicks);
        // This is the invariant every case must keep: the ticks land exactly on the maximum.
        EXPECT_NEAR(s.minimum + s.count * s.step, s.maximum, 1e-9);
    }
    // Huge data ranges never give an endless or oversized tick list either.
    ChartAxis a;
    // A default axis scales data spanning nearly the full double range, with no fallback flag
    // requested. The tick count must still stay within kMaxTicks.
    const auto s = detail::axisScale(a, -1e308, 1e308, nullptr);
    EXPECT_LE(s.count, Chart::kMaxTicks);
}

// The Y axis has step="0", which should trigger the fallback and a warning during prepare. The
// series has five points, but only four lie inside the X range 0..10. The point at x=20 lies
// outside.
const char* const kDefinition = R"(<Report version="1"><Page name="Main">
  <Band kind="ReportTitle" name="T" height="40">
    <RichText name="Head" width="600" height="20"/>
  </Band>
  <Band kind="Data" name="Graphs" height="300">
    <Chart name="AddCalcChart" width="500" height="300" title="Дополнительный расчет. График">
      <XAxis title="Время" auto="false" min="0" max="10" step="2" format="0.0"/>
      <YAxis title="Сигнал" auto="false" min="0" max="100" step="0"/>
      <Series name="s1" markers="true">0,0 2,40 4,90 6,50 20,10</Series>
    </Chart>
  </Band></Page></Report>)";

class RichReport : public ::testing::Test {
  protected:
    // Each test in this fixture needs the shared application object set up before it runs.
    void SetUp() override { enginetest::ensureApp(); }
};

TEST_F(RichReport, RichTextAndChartAppearInPagesAndPdf) {
    Report rep;
    ASSERT_TRUE(enginetest::load(rep, kDefinition));
    // Runs for every object before it is printed, and fills only the RichText. It supplies a bold
    // heading paragraph followed by three lines numbered 0 to 2, so the band has four lines to
    // grow around.
    rep.onBeforePrint = [](Object& o) {
        if (RichText* rt = o.asRichText()) {
            QByteArray rtf =
                R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 Arial;}}\f0\fs24 \b \'c7\'e0\'e3\'ee\'eb\'ee\'e2\'ee\'ea\b0\par )";
            for (int i = 0; i < 3; ++i)
                rtf += "\\'d1\\'f2\\'f0\\'ee\\'ea\\'e0 " + QByteArray::number(i) + "\\par ";
            rtf += "}";
            QBuffer in(&rtf);
            rt->loadFromStream(in);
        }
    };
    const PrepareResult r = rep.prepare();
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    // The warnings are joined with '|' only for the search. The Y axis step of 0 is expected to
    // produce the warning mentioned here.
    EXPECT_TRUE(r.warnings.join(QLatin1Char('|')).contains(QStringLiteral("Y axis")))
        << qPrintable(r.warnings.join(QLatin1Char('|')));
    const PreparedReport& pr = *rep.preparedShared();
    const QStringList texts = pr.pageTexts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Заголовок")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Строка 2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Дополнительный расчет. График")));
    EXPECT_TRUE(texts.contains(QStringLiteral("10.0")));  // X labels in their format
    // The rich text stretched its band: the chart's band starts below its four lines.
    const auto title = enginetest::findAll(pr, QStringLiteral("Дополнительный расчет. График"));
    const auto last = enginetest::findAll(pr, QStringLiteral("Строка 2"));
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    // Checks that the band grew: the chart's title lies entirely below the last rich-text line.
    EXPECT_GT(title[0].rect.top(), last[0].rect.bottom());
    // Vectors: the series as line segments (the one leaving the X range cut at the frame) and
    // one circle per visible point.
    int circles = 0, lines = 0;
    for (const auto& it : pr.pages()[0].items) {
        // Ellipse rects are counted as point markers, and lines in the series colour are counted
        // as segments. Four points are visible, giving four circles. The four segments include the
        // last one, which is clipped where it crosses the frame at x=10.
        if (auto* e = std::get_if<RectItem>(&it); e && e->form == Shape::Form::Ellipse) ++circles;
        if (auto* l = std::get_if<LineItem>(&it); l && l->color == 0xFF0000C0u) ++lines;
    }
    EXPECT_EQ(circles, 4);
    EXPECT_EQ(lines, 4);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    ASSERT_TRUE(exportPdf(pr, pdf).ok);
    QProcess p;
    // Reads the exported PDF back through the external pdftotext tool and allows up to 30 seconds
    // for it.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Заголовок")));
    EXPECT_TRUE(text.contains(QStringLiteral("Дополнительный расчет. График")));
    EXPECT_TRUE(text.contains(QStringLiteral("Время")));
}

TEST_F(RichReport, DefinitionRoundTripKeepsEverything) {
    Report rep;
    ASSERT_TRUE(enginetest::load(rep, kDefinition));
    auto* rt = rep.findObject(QStringLiteral("Head"))->asRichText();
    // The rich data goes in as raw bytes and must come back byte for byte after the save and load.
    rt->loadFromData("{\\rtf1 \xcf\r\n}");  // 8-bit and CR: kept byte for byte
    auto* ch = rep.findObject(QStringLiteral("AddCalcChart"))->asChart();
    // A NaN step, the inexact sum 0.1 + 0.2 and a near-underflow -1e-300 all test that numbers
    // survive the text format exactly, not merely approximately.
    ch->yAxis.step = std::nan("");
    ch->series[0].points.emplace_back(0.1 + 0.2, -1e-300);
    ch->legendVisible = true;
    const QByteArray saved = rep.saveToData();
    Report back;
    ASSERT_TRUE(enginetest::load(back, saved));
    EXPECT_EQ(back.findObject(QStringLiteral("Head"))->asRichText()->data(), rt->data());
    const Chart* c2 = back.findObject(QStringLiteral("AddCalcChart"))->asChart();
    EXPECT_TRUE(std::isnan(c2->yAxis.step));
    ASSERT_EQ(c2->series.size(), 1u);
    EXPECT_EQ(c2->series[0].points.back().x(), 0.1 + 0.2);
    EXPECT_EQ(c2->series[0].points.back().y(), -1e-300);
    EXPECT_EQ(c2->xAxis, ch->xAxis);
    EXPECT_EQ(c2->title, ch->title);
    EXPECT_TRUE(c2->legendVisible);
    // Saving the reloaded report must reproduce the first save exactly, so the format is stable
    // under a round trip.
    EXPECT_EQ(back.saveToData(), saved);
}

}  // namespace
