// Layout that gives way: objects below a growing memo move down, a row's cells share its height,
// kept bands move to the next page together, words wider than a memo wrap at its frame.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "TestSupport.h"
#include "engine/Properties.h"
#include "engine/Render.h"

using namespace tiberlan::engine;
using enginetest::findAll;
using enginetest::load;

namespace {

class GiveWay : public ::testing::Test {
  protected:
    void SetUp() override { enginetest::ensureApp(); }
};

// A 400 x 300 page with 10-unit margins: 280 units of body.
QByteArray smallPage(const QByteArray& bands) {
    return QByteArray(
               R"(<Report version="1"><Page name="Main" paperCode="0" paperWidth="400" paperHeight="300"
        marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">)") +
           bands + "</Page></Report>";
}

const QString kLongText = QStringLiteral(
    "Общество с ограниченной ответственностью «Испытательная лаборатория нефтепродуктов "
    "Северо-Западного региона», аккредитованная в национальной системе аккредитации");

QRectF only(const PreparedReport& r, const QString& text) {
    auto all = findAll(r, text);
    EXPECT_EQ(all.size(), 1u) << qPrintable(text);
    return all.empty() ? QRectF() : all[0].rect;
}

const TextItem* textStartingWith(const PreparedReport& r, const QString& head, int* page = nullptr) {
    for (int p = 0; p < r.pageCount(); ++p)
        for (const auto& it : r.pages()[size_t(p)].items)
            if (auto* t = std::get_if<TextItem>(&it))
                if (t->text.startsWith(head)) {
                    if (page) *page = p;
                    return t;
                }
    return nullptr;
}

}  // namespace

// A memo that wraps pushes the captions under it by as much as it grew; one left at the default
// stays where it was designed (older templates print as before); one beside it stays put.
TEST_F(GiveWay, GrowingMemoPushesObjectsBelow) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(<Band kind="ReportTitle" name="T" height="60">
        <Memo name="Org" width="200" height="20" stretch="true"><Text>[Org]</Text></Memo>
        <Memo name="Addr" top="24" width="200" height="20" shift="always"><Text>Address</Text></Memo>
        <Line name="Rule" top="46" width="200" height="0" shift="always"/>
        <Memo name="Far" top="60" width="150" height="16" shift="overlap" left="0"><Text>Far</Text></Memo>
        <Memo name="Old" top="24" left="0" width="60" height="16"><Text>Old</Text></Memo>
        <Memo name="Side" left="260" top="24" width="100" height="16" shift="always"><Text>Side</Text></Memo>
      </Band>)")));
    rep.setText(QStringLiteral("Org"), kLongText);
    ASSERT_TRUE(rep.prepare().ok);
    const auto& r = rep.prepared();
    const QRectF org = only(r, kLongText);
    ASSERT_GT(org.height(), 40);  // wrapped to three lines or more
    const QRectF addr = only(r, QStringLiteral("Address"));
    EXPECT_NEAR(addr.top() - org.bottom(), 4, 0.01);  // the design gap is kept
    const QRectF far = only(r, QStringLiteral("Far"));
    EXPECT_NEAR(far.top(), addr.bottom() + 2, 0.01);  // overlap: just below the moved rule
    bool ruleFound = false;
    for (const auto& it : r.pages()[0].items)
        if (auto* l = std::get_if<LineItem>(&it)) {
            ruleFound = true;
            EXPECT_NEAR(l->from.y(), addr.bottom() + 2, 0.01);
        }
    EXPECT_TRUE(ruleFound);
    EXPECT_NEAR(only(r, QStringLiteral("Old")).top(), 10 + 24, 0.01);
    EXPECT_NEAR(only(r, QStringLiteral("Side")).top(), 10 + 24, 0.01);
}

// "overlap" moves nothing that the grown memo does not reach; with a short text nothing moves.
TEST_F(GiveWay, ObjectsMoveOnlyAsFarAsTheirMode) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(<Band kind="ReportTitle" name="T" height="200">
        <Memo name="Org" width="200" height="20" stretch="true"><Text>[Org]</Text></Memo>
        <Memo name="Low" top="150" width="200" height="16" shift="overlap"><Text>Low</Text></Memo>
        <Memo name="Next" top="20" width="200" height="16" shift="always"><Text>Next</Text></Memo>
      </Band>)")));
    rep.setText(QStringLiteral("Org"), kLongText);
    ASSERT_TRUE(rep.prepare().ok);
    EXPECT_NEAR(only(rep.prepared(), QStringLiteral("Low")).top(), 10 + 150, 0.01);
    EXPECT_GT(only(rep.prepared(), QStringLiteral("Next")).top(), 10 + 20 + 20);
    rep.setText(QStringLiteral("Org"), QStringLiteral("ООО"));
    ASSERT_TRUE(rep.prepare().ok);
    EXPECT_NEAR(only(rep.prepared(), QStringLiteral("Next")).top(), 10 + 20, 0.01);
}

// When one cell of a row wraps, the cells marked stretchToBand take the row's height and an
// upright rule reaches the row's bottom: the row's frame stays whole.
TEST_F(GiveWay, RowStretchesWhole) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(<Band kind="Data" name="Row" dataset="Rows" height="18">
        <Memo name="N" width="40" height="18" frame="all" stretchToBand="true" vAlign="center"><Text>[Line]</Text></Memo>
        <Memo name="Name" left="40" width="150" height="18" frame="all" stretch="true" stretchToBand="true"><Text>[Name]</Text></Memo>
        <Memo name="V" left="190" width="60" height="18" frame="all" stretchToBand="true"><Text>1,5</Text></Memo>
        <Memo name="Plain" left="250" width="60" height="18" frame="all"><Text>x</Text></Memo>
        <Line name="Rule" left="320" width="0" height="18" stretchToBand="true"/>
      </Band>)")));
    rep.registerDataset(QStringLiteral("Rows"), 2);
    UserDataset& rows = *rep.dataset(QStringLiteral("Rows"));
    rep.onBeforePrint = [&](Object& o) {
        if (o.name == QLatin1String("Name"))
            rep.setText(QStringLiteral("Name"),
                            rows.recNo() == 0 ? kLongText : QStringLiteral("Метан"));
    };
    ASSERT_TRUE(rep.prepare().ok);
    const auto& r = rep.prepared();
    const QRectF name = only(r, kLongText);
    ASSERT_GT(name.height(), 36);
    const QRectF n = only(r, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(n.top(), name.top());
    EXPECT_DOUBLE_EQ(n.bottom(), name.bottom());
    auto values = findAll(r, QStringLiteral("1,5"));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0].rect.bottom(), name.bottom());
    EXPECT_DOUBLE_EQ(values[1].rect.height(), 18);  // the short row keeps its design height
    EXPECT_DOUBLE_EQ(values[1].rect.top(), name.bottom());
    auto plain = findAll(r, QStringLiteral("x"));
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_DOUBLE_EQ(plain[0].rect.height(), 18);  // not marked: as before
    std::vector<const LineItem*> rules;
    for (const auto& it : r.pages()[0].items)
        if (auto* l = std::get_if<LineItem>(&it)) rules.push_back(l);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_DOUBLE_EQ(std::max(rules[0]->from.y(), rules[0]->to.y()), name.bottom());
}

// A heading kept with the next band does not end a page alone: when the first row does not fit
// under it, it moves to the next page with that row, and its after-print place follows it.
TEST_F(GiveWay, HeadingMovesToTheNextPageWithItsFirstRow) {
    for (bool keep : {false, true}) {
        Report rep;
        QByteArray def = smallPage(QByteArray(R"(<Band kind="Data" name="Filler" height="230">
              <Memo name="F" width="100" height="20"><Text>Body</Text></Memo></Band>
            <Band kind="Data" name="Group" height="20" )") +
                                   (keep ? "keepWithNext=\"true\"" : "") + R"(>
              <Memo name="G" width="200" height="20"><Text>Группы</Text></Memo></Band>
            <Band kind="Data" name="Rows" dataset="Rows" height="40">
              <Memo name="R" width="200" height="40"><Text>Row [Line]</Text></Memo></Band>)");
        ASSERT_TRUE(load(rep, def));
        rep.registerDataset(QStringLiteral("Rows"), 3);
        std::vector<PrintPlace> groupPlaces;
        rep.onAfterPrint = [&](Object& o, const PrintPlace& p) {
            if (o.name == QLatin1String("Group")) groupPlaces.push_back(p);
        };
        ASSERT_TRUE(rep.prepare().ok);
        const auto& r = rep.prepared();
        auto g = findAll(r, QStringLiteral("Группы"));
        auto row1 = findAll(r, QStringLiteral("Row 1"));
        ASSERT_EQ(g.size(), 1u);
        ASSERT_EQ(row1.size(), 1u);
        EXPECT_EQ(row1[0].page, 1);
        ASSERT_FALSE(groupPlaces.empty());
        if (!keep) {
            EXPECT_EQ(g[0].page, 0);  // the old way: alone at the page foot
            continue;
        }
        EXPECT_EQ(g[0].page, 1);
        EXPECT_DOUBLE_EQ(g[0].rect.top(), 10);
        EXPECT_DOUBLE_EQ(row1[0].rect.top(), g[0].rect.bottom());
        EXPECT_EQ(groupPlaces.back().page, 1);
        EXPECT_DOUBLE_EQ(groupPlaces.back().pageTop, 10);
        EXPECT_EQ(enginetest::countText(r, QStringLiteral("Row 3")), 1);
    }
}

// A row kept together moves to the next page with its details; a unit taller than a page still
// splits and every row prints once; reprinted headers are not doubled.
TEST_F(GiveWay, KeptRowMovesWithItsDetailsAndTallUnitsSplit) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(<Band kind="Data" name="Filler" height="150">
          <Memo name="F" width="100" height="20"><Text>Body</Text></Memo></Band>
        <Band kind="Data" name="Comp" dataset="Comp" height="20" keepTogether="true">
          <Band kind="Header" name="CompHead" height="20" reprintOnNewPage="true">
            <Memo name="CH" width="200" height="20"><Text>Компоненты</Text></Memo></Band>
          <Memo name="C" width="200" height="20"><Text>Comp [Line]</Text></Memo>
          <Band kind="Data" name="Pts" dataset="Pts" height="20">
            <Band kind="Header" name="PtsHead" height="20" reprintOnNewPage="true">
              <Memo name="PH" width="200" height="20"><Text>Точки</Text></Memo></Band>
            <Memo name="P" width="200" height="20"><Text>Point [Line]</Text></Memo></Band>
        </Band>)")));
    rep.registerDataset(QStringLiteral("Comp"), 3);
    UserDataset& comp = *rep.dataset(QStringLiteral("Comp"));
    UserDataset& pts = rep.registerDataset(QStringLiteral("Pts"), 4);
    // Component 3 has 20 points: taller than a page.
    rep.onBeforePrint = [&](Object& o) {
        if (o.name == QLatin1String("Comp")) pts.setRangeEndCount(comp.recNo() == 2 ? 20 : 4);
    };
    ASSERT_TRUE(rep.prepare().ok);
    const auto& r = rep.prepared();
    // Body 150 + header 20 + comp 1 (20 + header 20 + 4 x 20) leaves 280 - 290: comp 1 moves.
    auto c1 = findAll(r, QStringLiteral("Comp 1"));
    ASSERT_EQ(c1.size(), 1u);
    EXPECT_EQ(c1[0].page, 1);
    auto p1 = findAll(r, QStringLiteral("Point 1"));
    ASSERT_EQ(p1.size(), 3u);
    EXPECT_EQ(p1[0].page, 1);
    // The component header repeats once at the top of page 2, never twice.
    int headsOnPage1 = 0;
    for (const auto& f : findAll(r, QStringLiteral("Компоненты"))) headsOnPage1 += f.page == 1;
    EXPECT_EQ(headsOnPage1, 1);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(enginetest::countText(r, QStringLiteral("Point %1").arg(i)), i <= 4 ? 3 : 1);
    EXPECT_EQ(enginetest::countText(r, QStringLiteral("Comp 3")), 1);
    EXPECT_GE(r.pageCount(), 3);
}

// A heading kept with a row that is kept together goes with the row when the row's details send
// it to the next page.
TEST_F(GiveWay, HeadingFollowsARowKeptTogether) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(<Band kind="Data" name="Filler" height="150">
          <Memo name="F" width="100" height="20"><Text>Body</Text></Memo></Band>
        <Band kind="Data" name="Topic" height="20" keepWithNext="true">
          <Memo name="T" width="200" height="20"><Text>Компоненты</Text></Memo></Band>
        <Band kind="Data" name="Comp" dataset="Comp" height="20" keepTogether="true" keepWithNext="true">
          <Memo name="C" width="200" height="20"><Text>Comp [Line]</Text></Memo>
          <Band kind="Data" name="Pts" dataset="Pts" height="20">
            <Memo name="P" width="200" height="20"><Text>Point [Line]</Text></Memo></Band>
        </Band>)")));
    rep.registerDataset(QStringLiteral("Comp"), 2);
    rep.registerDataset(QStringLiteral("Pts"), 5);  // 150 + 20 + 20 + 5 x 20 > 280
    ASSERT_TRUE(rep.prepare().ok);
    const auto& r = rep.prepared();
    auto topic = findAll(r, QStringLiteral("Компоненты"));
    auto c1 = findAll(r, QStringLiteral("Comp 1"));
    ASSERT_EQ(topic.size(), 1u);
    ASSERT_EQ(c1.size(), 1u);
    EXPECT_EQ(c1[0].page, 1);
    EXPECT_EQ(topic[0].page, 1);
    EXPECT_DOUBLE_EQ(c1[0].rect.top(), topic[0].rect.bottom());
}

// A band that draws nothing (a gap between blocks) does not open a page of its own at the foot of
// a page: the report ends on the page of its last row. A gap between two rows still separates them.
TEST_F(GiveWay, GapAtThePageFootOpensNoPage) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(<Band kind="Data" name="Row" dataset="Rows" height="24">
          <Memo name="R" width="200" height="24"><Text>Row [Line]</Text></Memo>
          <Band kind="Data" name="Gap" height="8"/></Band>)")));
    rep.registerDataset(QStringLiteral("Rows"), 9);  // 9 x (24 + 8) = 288 of 280: the last gap is cut
    ASSERT_TRUE(rep.prepare().ok);
    const auto& r = rep.prepared();
    EXPECT_EQ(r.pageCount(), 1);
    EXPECT_DOUBLE_EQ(only(r, QStringLiteral("Row 2")).top() - only(r, QStringLiteral("Row 1")).bottom(), 8);
    Report more;
    ASSERT_TRUE(load(more, smallPage(R"(<Band kind="Data" name="Row" dataset="Rows" height="24">
          <Memo name="R" width="200" height="24"><Text>Row [Line]</Text></Memo>
          <Band kind="Data" name="Gap" height="8"/></Band>)")));
    more.registerDataset(QStringLiteral("Rows"), 10);
    ASSERT_TRUE(more.prepare().ok);
    ASSERT_EQ(more.prepared().pageCount(), 2);
    const auto row10 = findAll(more.prepared(), QStringLiteral("Row 10"));
    ASSERT_EQ(row10.size(), 1u);
    EXPECT_EQ(row10[0].page, 1);
    EXPECT_DOUBLE_EQ(row10[0].rect.top(), 10);  // the gap cut at the foot does not carry over
}

// A word wider than its memo (a method path without blanks) wraps at the frame: every line fits,
// no character is lost, the stretched memo grows to hold the lines. A fixed memo whose box cannot
// take the lines keeps its text as written.
TEST_F(GiveWay, LongWordWrapsAtTheFrame) {
    QString path = QStringLiteral("C:\\Tiberlan\\Methods");
    while (path.size() < 260) path += QStringLiteral("\\ОченьДлинныйКаталогМетодик_2026");
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(<Band kind="ReportTitle" name="T" height="40">
        <Memo name="Path" width="300" height="18" stretch="true"><Text>Метод: [Path]</Text></Memo>
        <Memo name="Fixed" top="20" width="100" height="18"><Text>[Path]</Text></Memo>
      </Band>)")));
    rep.setText(QStringLiteral("Path"), path);
    ASSERT_TRUE(rep.prepare().ok);
    const auto& r = rep.prepared();
    const TextItem* t = textStartingWith(r, QStringLiteral("Метод: "));
    ASSERT_NE(t, nullptr);
    QString joined = t->text;
    joined.remove(QLatin1Char('\n'));
    EXPECT_EQ(joined, QStringLiteral("Метод: ") + path);
    EXPECT_GT(t->text.count(QLatin1Char('\n')), 2);
    const QFontMetricsF fm = measuringMetrics(r.fonts()[size_t(t->font)]);
    for (const QString& line : t->text.split(QLatin1Char('\n')))
        for (const QString& word : line.split(QLatin1Char(' ')))
            EXPECT_LE(fm.horizontalAdvance(word), 300 - 4 + 0.01) << qPrintable(word);
    EXPECT_GT(t->rect.height(), 18 * 3);
    const TextItem* fixed = textStartingWith(r, QStringLiteral("C:\\"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->text, path);
}

// The new attributes read, save and show in the property table; defaults are not written.
TEST_F(GiveWay, AttributesRoundTrip) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(<Band kind="Data" name="B" height="20" keepWithNext="true" keepTogether="true">
        <Memo name="M" width="100" height="20" shift="overlap" stretchToBand="true"><Text>x</Text></Memo>
        <Memo name="D" width="100" height="20"><Text>y</Text></Memo>
        <Shape name="S" width="10" height="10" shift="always" stretchToBand="true"/></Band>)")));
    const QByteArray saved = rep.saveToData();
    EXPECT_TRUE(saved.contains("keepWithNext=\"true\""));
    EXPECT_TRUE(saved.contains("keepTogether=\"true\""));
    EXPECT_TRUE(saved.contains("shift=\"overlap\""));
    EXPECT_TRUE(saved.contains("shift=\"always\""));
    EXPECT_EQ(saved.count("stretchToBand=\"true\""), 2);
    EXPECT_EQ(saved.count("shift="), 2);  // never: not written
    EXPECT_NE(findProperty(ObjectKind::Memo, QStringLiteral("shift")), nullptr);
    EXPECT_NE(findProperty(ObjectKind::Band, QStringLiteral("keepWithNext")), nullptr);
    EXPECT_EQ(findProperty(ObjectKind::Picture, QStringLiteral("stretchToBand")), nullptr);
    Report bad;
    QString err;
    EXPECT_FALSE(bad.loadFromData(smallPage(R"(<Band kind="Data" name="B" height="20">
        <Memo name="M" width="100" height="20" shift="sometimes"/></Band>)"),
                                  &err));
    EXPECT_TRUE(err.contains(QStringLiteral("shift"))) << qPrintable(err);
}
