// Layout of prepared pages: switches, nesting, subreports, cross tables, pagination, events.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include "TestSupport.h"

using namespace tiberlan::engine;
using enginetest::allTexts;
using enginetest::countText;
using enginetest::findAll;
using enginetest::load;

namespace {

// A 400 x 300 page with 10-unit margins around the given bands: small pages make page breaks
// easy to count.
QByteArray smallPage(const char* bands) {
    // Wraps the band fragment in a one-page report whose body is 400 - 10 - 10 = 380 wide and 300
    // - 10 - 10 = 280 high. The closing tags are appended here, so the argument must hold only
    // complete Band elements.
    return QByteArray(
               R"(<Report version="1"><Page name="Main" paperCode="0" paperWidth="400" paperHeight="300"
        marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">)") +
           bands + "</Page></Report>";
}

// Fixture shared by every Layout test. It holds no state of its own, so each test builds and
// prepares its own Report.
class Layout : public ::testing::Test {
  protected:
    // enginetest::ensureApp runs before each test body, and no test here calls it itself.
    void SetUp() override { enginetest::ensureApp(); }
};

// A section gated by switch S: header + master bound to S + subreport + detail.
const char* kSwitchDef = R"(<Report version="1">
  <Page name="Main">
    <Band kind="Data" name="Section" dataset="S" height="20">
      <Band kind="Header" name="SectionHeader" height="20"><Memo name="HM" width="200" height="20"><Text>Header</Text></Memo></Band>
      <Memo name="SM" width="200" height="20"><Text>Section</Text></Memo>
      <Subreport name="Sub" top="0" width="200" height="20" page="SubPage"/>
      <Band kind="Data" name="Detail" dataset="D" height="20"><Memo name="DM" width="200" height="20"><Text>Detail [Line]</Text></Memo></Band>
    </Band>
  </Page>
  <Page name="SubPage">
    <Band kind="Data" name="SubBand" height="20"><Memo name="SubM" left="10" width="200" height="20"><Text>Sub</Text></Memo></Band>
  </Page>
</Report>)";

}  // namespace

// With S at zero rows, the Section band has no record to print, so its header, memo, subreport and
// detail all stay out. With one row they print once in design order, and the two detail rows
// follow the subreport's text.
TEST_F(Layout, SwitchDatasetTurnsWholeSectionOffAndOn) {
    Report rep;
    ASSERT_TRUE(load(rep, kSwitchDef));
    rep.registerDataset(QStringLiteral("D"), 2);
    rep.registerDataset(QStringLiteral("S"), 0);
    ASSERT_TRUE(rep.prepare().ok);
    EXPECT_EQ(allTexts(rep.prepared()), QString());  // not even the header
    // The same Report is prepared again after S is registered a second time with one row, so
    // prepare must read the row count afresh on each run.
    rep.registerDataset(QStringLiteral("S"), 1);
    ASSERT_TRUE(rep.prepare().ok);
    EXPECT_EQ(allTexts(rep.prepared()), QStringLiteral("Header|Section|Sub|Detail 1|Detail 2"));
    // The subreport prints at its own left offset, below its band.
    auto sub = findAll(rep.prepared(), QStringLiteral("Sub"));
    auto sec = findAll(rep.prepared(), QStringLiteral("Section"));
    ASSERT_EQ(sub.size(), 1u);
    // Sub's memo sits at left 10 inside SubPage and the Subreport at left 0, so the expected left
    // is the section memo's left plus 10. Its top is the section memo's bottom, not the
    // Subreport's own top of 0.
    EXPECT_DOUBLE_EQ(sub[0].rect.left(), sec[0].rect.left() + 10);
    EXPECT_DOUBLE_EQ(sub[0].rect.top(), sec[0].rect.bottom());
}

TEST_F(Layout, SwitchChangedInMasterBeforePrintAffectsOnlyThatRow) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1"><Page name="Main">
      <Band kind="Data" name="Master" dataset="Rows" height="20">
        <Memo name="MM" width="200" height="20"><Text>Row [Line]</Text></Memo>
        <Band kind="Data" name="Gated" dataset="S" height="20"><Memo name="GM" width="200" height="20"><Text>Gated</Text></Memo></Band>
      </Band></Page></Report>)"));
    // registerDataset returns the dataset; both are kept by reference so the before-print handler
    // can read the master's position and resize S.
    UserDataset& rows = rep.registerDataset(QStringLiteral("Rows"), 3);
    UserDataset& s = rep.registerDataset(QStringLiteral("S"), 1);
    rep.onBeforePrint = [&](Object& o) {
        // recNo counts from zero, so S is emptied only while the second master row (printed as
        // "Row 2") is about to print. Rows 1 and 3 see one record and print Gated after them.
        if (o.name == QLatin1String("Master")) s.setRangeEndCount(rows.recNo() == 1 ? 0 : 1);
    };
    ASSERT_TRUE(rep.prepare().ok);
    EXPECT_EQ(allTexts(rep.prepared()), QStringLiteral("Row 1|Gated|Row 2|Row 3|Gated"));
}

TEST_F(Layout, NestedBandsReadRowCountsWhenTheyStart) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1"><Page name="Main">
      <Band kind="Data" name="A" dataset="A" height="10"><Memo name="MA" width="100" height="10"><Text>A[Line]</Text></Memo>
        <Band kind="Data" name="B" dataset="B" height="10"><Memo name="MB" width="100" height="10"><Text>B[Line]</Text></Memo>
          <Band kind="Header" name="BH" height="10"><Memo name="MBH" width="100" height="10"><Text>BH</Text></Memo></Band>
          <Band kind="Data" name="C" dataset="C" height="10"><Memo name="MC" width="100" height="10"><Text>C</Text></Memo>
            <Band kind="Data" name="D" dataset="D" height="10"><Memo name="MD" width="100" height="10"><Text>D</Text></Memo></Band>
          </Band>
        </Band>
      </Band></Page></Report>)"));
    UserDataset& a = rep.registerDataset(QStringLiteral("A"), 2);
    UserDataset& b = rep.registerDataset(QStringLiteral("B"), 99);
    rep.registerDataset(QStringLiteral("C"), 2);
    rep.registerDataset(QStringLiteral("D"), 2);
    // The outer handler decides the inner count: 3 rows under A1, none under A2.
    auto arm = [&](UserDataset& d) { b.setRangeEndCount(d.recNo() == 0 ? 3 : 0); };
    // Hooking both onFirst and onNext re-arms B on every move of A, so B's count is already set
    // when B starts. The 99 given at registration is never reached.
    a.onFirst = arm;
    a.onNext = arm;
    ASSERT_TRUE(rep.prepare().ok);
    const auto& r = rep.prepared();
    EXPECT_EQ(countText(r, QStringLiteral("A1")), 1);
    EXPECT_EQ(countText(r, QStringLiteral("A2")), 1);
    EXPECT_EQ(countText(r, QStringLiteral("B1")) + countText(r, QStringLiteral("B2")) +
                  countText(r, QStringLiteral("B3")),
              3);
    EXPECT_EQ(countText(r, QStringLiteral("BH")), 1);  // no header for the empty detail
    // Each of the three B rows runs C's two rows (3 x 2 = 6), and each of those runs D's two (6 x
    // 2 = 12).
    EXPECT_EQ(countText(r, QStringLiteral("C")), 6);
    EXPECT_EQ(countText(r, QStringLiteral("D")), 12);  // fourth level
    // Order: A2 comes after every detail of A1.
    EXPECT_TRUE(allTexts(r).endsWith(QStringLiteral("D|A2")));
}

TEST_F(Layout, NestedSubreportsPrintOncePerRow) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1">
      <Page name="Main"><Band kind="Data" name="M" dataset="Rows" height="10">
        <Memo name="MM" width="100" height="10"><Text>Row</Text></Memo>
        <Subreport name="S1" width="100" height="10" page="P1"/></Band></Page>
      <Page name="P1"><Band kind="Data" name="B1" height="10"><Memo name="M1" width="100" height="10"><Text>Level1</Text></Memo>
        <Subreport name="S2" left="20" width="100" height="10" page="P2"/></Band></Page>
      <Page name="P2"><Band kind="Data" name="B2" dataset="Inner" height="10"><Memo name="M2" width="100" height="10"><Text>Level2</Text></Memo>
        <Subreport name="Loop" width="10" height="10" page="P2"/></Band></Page>
    </Report>)"));
    rep.registerDataset(QStringLiteral("Rows"), 3);
    rep.registerDataset(QStringLiteral("Inner"), 2);
    // The result is kept rather than asserted inline because its warnings are checked below.
    PrepareResult res = rep.prepare();
    ASSERT_TRUE(res.ok);
    // Each of the three Rows prints P1 once through S1 (B1 has no dataset), and P1 prints P2
    // through S2, where Inner's two rows give 3 x 2 = 6 Level2 texts.
    EXPECT_EQ(countText(rep.prepared(), QStringLiteral("Row")), 3);
    EXPECT_EQ(countText(rep.prepared(), QStringLiteral("Level1")), 3);
    EXPECT_EQ(countText(rep.prepared(), QStringLiteral("Level2")), 6);
    // Offsets add up through the nesting; a subreport naming its own page is skipped with a
    // warning.
    EXPECT_DOUBLE_EQ(findAll(rep.prepared(), QStringLiteral("Level2"))[0].rect.left(),
                     findAll(rep.prepared(), QStringLiteral("Row"))[0].rect.left() + 20);
    // The self-referencing Loop subreport is named in a warning while prepare still succeeds.
    EXPECT_FALSE(res.warnings.filter(QStringLiteral("Loop")).isEmpty());
    // Subreport target pages are not printed as pages of their own.
    EXPECT_EQ(rep.prepared().pageCount(), 1);
}

TEST_F(Layout, PageBreaksReprintHeadersAndCountPages) {
    Report rep;
    // Usable height 300 - 2*10 margins - 20 footer = 260; header 20 on pages 2+, title 20 on
    // page 1.
    ASSERT_TRUE(load(rep, smallPage(R"(
      <Band kind="ReportTitle" name="T" height="20"><Memo name="TM" width="100" height="20"><Text>Title</Text></Memo></Band>
      <Band kind="PageHeader" name="PH" height="20" printOnFirstPage="false"><Memo name="PHM" width="100" height="20"><Text>PageHead</Text></Memo></Band>
      <Band kind="PageFooter" name="PF" height="20"><Memo name="PFM" width="100" height="20"><Text>[PAGE#]/[TOTALPAGES]</Text></Memo></Band>
      <Band kind="Data" name="Rows" dataset="Rows" height="20">
        <Band kind="Header" name="Cols" height="20" reprintOnNewPage="true"><Memo name="CM" width="100" height="20"><Text>Cols</Text></Memo></Band>
        <Memo name="RM" width="100" height="20"><Text>R[Line]</Text></Memo>
      </Band>)")));
    // 25 rows at 11 per page fill pages 1 and 2 and leave 3 for page 3.
    rep.registerDataset(QStringLiteral("Rows"), 25);
    std::map<QString, int> before;
    std::map<QString, std::vector<PrintPlace>> after;
    // Counts are keyed by object name, so a band printed many times adds up across all pages.
    rep.onBeforePrint = [&](Object& o) { ++before[o.name]; };
    rep.onAfterPrint = [&](Object& o, const PrintPlace& p) { after[o.name].push_back(p); };
    ASSERT_TRUE(rep.prepare().ok);
    const PreparedReport& r = rep.prepared();
    // Page 1: title + cols + 11 rows (20+20+220 = 260). Pages 2,3: head + cols + 11 rows; page 3
    // has 3.
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(r.pageTexts(0).first(), QStringLiteral("Title"));
    EXPECT_EQ(countText(r, QStringLiteral("PageHead")), 2);
    EXPECT_TRUE(r.pageTexts(0).filter(QStringLiteral("PageHead")).isEmpty());
    EXPECT_EQ(countText(r, QStringLiteral("Cols")), 3);
    EXPECT_EQ(r.pageTexts(0).last(), QStringLiteral("1/3"));
    EXPECT_EQ(r.pageTexts(1).last(), QStringLiteral("2/3"));
    EXPECT_EQ(r.pageTexts(2).last(), QStringLiteral("3/3"));
    EXPECT_EQ(r.pageTexts(0).filter(QRegularExpression(QStringLiteral("^R\\d+$"))).size(), 11);
    auto r12 = findAll(r, QStringLiteral("R12"));
    ASSERT_EQ(r12.size(), 1u);
    EXPECT_EQ(r12[0].page, 1);
    EXPECT_DOUBLE_EQ(r12[0].rect.top(), 10 + 20 + 20);  // below page header and reprinted header
    // Footer sits at the bottom of each page.
    EXPECT_DOUBLE_EQ(findAll(r, QStringLiteral("2/3"))[0].rect.top(), 300 - 10 - 20);
    // Before-print once per printed instance, page bands and reprints included; R12 moved once.
    EXPECT_EQ(before[QStringLiteral("Rows")], 25);
    EXPECT_EQ(before[QStringLiteral("RM")], 25);
    // Cols prints once per page (3), PH skips the first page (2), PF prints on all three, and the
    // title prints once.
    EXPECT_EQ(before[QStringLiteral("Cols")], 3);
    EXPECT_EQ(before[QStringLiteral("PH")], 2);
    EXPECT_EQ(before[QStringLiteral("PF")], 3);
    EXPECT_EQ(before[QStringLiteral("T")], 1);
    // After-print gives the top on the final page (from the top of the printable area).
    ASSERT_EQ(after[QStringLiteral("Rows")].size(), 25u);
    // Index 11 is R12, the first row on the second page. top 40 is measured from the printable
    // area (page header 20 + Cols 20), and pageTop 50 adds the top margin of 10.
    EXPECT_EQ(after[QStringLiteral("Rows")][11].page, 1);
    EXPECT_DOUBLE_EQ(after[QStringLiteral("Rows")][11].top, 40);
    EXPECT_DOUBLE_EQ(after[QStringLiteral("Rows")][11].pageTop, 50);
}

TEST_F(Layout, BandTallerThanPageIsClippedAndPrepareEnds) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(
      <Band kind="Data" name="Small" height="50"><Memo name="S" width="100" height="20"><Text>small</Text></Memo></Band>
      <Band kind="Data" name="Huge" dataset="Two" height="1000"><Memo name="H" width="100" height="1000"><Text>huge</Text></Memo></Band>
      <Band kind="Data" name="After" height="20"><Memo name="A" width="100" height="20"><Text>after</Text></Memo></Band>
    )")));
    // Each of the two records of the 1000-high band takes a page of its own, giving small | huge |
    // huge | after.
    rep.registerDataset(QStringLiteral("Two"), 2);
    int hugeBefore = 0;
    // Counts only Huge: each record's before-print runs once even though its content is cut.
    rep.onBeforePrint = [&](Object& o) { hugeBefore += o.name == QLatin1String("Huge"); };
    PrepareResult res = rep.prepare();
    ASSERT_TRUE(res.ok);
    EXPECT_EQ(hugeBefore, 2);
    EXPECT_EQ(rep.prepared().pageCount(), 4);  // small | huge | huge | after
    auto huge = findAll(rep.prepared(), QStringLiteral("huge"));
    ASSERT_EQ(huge.size(), 2u);
    EXPECT_DOUBLE_EQ(huge[0].rect.bottom(), 290);  // cut at the page bottom
    // The cut is reported as a warning, and prepare still succeeds.
    EXPECT_FALSE(res.warnings.filter(QStringLiteral("clipped")).isEmpty());
}

TEST_F(Layout, RunawayReportStopsAtPageLimit) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1"><Page name="Main">
      <Band kind="Data" name="B" dataset="Many" height="20" startNewPage="true"><Memo name="M" width="100" height="20"><Text>x</Text></Memo></Band>
    </Page></Report>)"));
    // With startNewPage, each of the 1000 rows asks for a page, far past maxPages of 50.
    rep.registerDataset(QStringLiteral("Many"), 1000);
    rep.maxPages = 50;
    PrepareResult res = rep.prepare();
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.error.contains(QStringLiteral("50")));
    // A failed prepare leaves no pages behind, not even those built before the limit was hit.
    EXPECT_EQ(rep.prepared().pageCount(), 0);
}

TEST_F(Layout, CrossTableCollapsesZeroWidthColumns) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1"><Page name="Main" marginLeft="0" marginTop="0">
      <Band kind="VerticalData" name="Col" dataset="Cols" left="5" width="50">
        <Memo name="HeadCell" cell="Rows.Head" width="50" height="20"><Text>[ColTitle]</Text></Memo>
        <Memo name="ValueCell" cell="Rows" width="50" height="20"><Text>[Cell]</Text></Memo>
        <Memo name="SumCell" cell="Rows.Sum" width="50" height="20"><Text>S[ColTitle]</Text></Memo>
      </Band>
      <Band kind="Data" name="Rows" dataset="RowSet" height="20">
        <Band kind="Header" name="Rows.Head" height="20"/>
        <Band kind="Footer" name="Rows.Sum" height="20"/>
      </Band>
    </Page></Report>)"));
    UserDataset& cols = rep.registerDataset(QStringLiteral("Cols"), 3);
    UserDataset& rows = rep.registerDataset(QStringLiteral("RowSet"), 2);
    // Indexed by cols.recNo(): the second column gets width 0 and is dropped, while the third
    // keeps 100.
    const double widths[] = {33, 0, 100};
    auto colMove = [&](UserDataset& d) {
        rep.setText(QStringLiteral("ColTitle"), QStringLiteral("C%1").arg(d.recNo() + 1));
        rep.setText(QStringLiteral("Cell"),
                    QStringLiteral("r%1c%2").arg(rows.recNo() + 1).arg(d.recNo() + 1));
    };
    // Titles and cell text are set as the column dataset moves. Reading rows.recNo() there makes
    // each cell name both its row and its column.
    cols.onFirst = colMove;
    cols.onNext = colMove;
    int colBefore = 0, cellBefore = 0;
    rep.onBeforePrint = [&](Object& o) {
        if (o.name == QLatin1String("Col")) {
            ++colBefore;
            // Setting the column band's width in its before-print is what collapses a column. At
            // width 0, nothing of that column prints, and its cells' before-print does not run.
            o.width = widths[cols.recNo()];
        }
        if (o.name == QLatin1String("ValueCell")) {
            ++cellBefore;
            o.width = widths[cols.recNo()];
        }
    };
    ASSERT_TRUE(rep.prepare().ok);
    const PreparedReport& r = rep.prepared();
    // Texts come row by row (header, two data rows, footer), each row's columns left to right. C2,
    // r1c2, r2c2 and SC2 are all absent.
    EXPECT_EQ(r.pageTexts(0),
              (QStringList{QStringLiteral("C1"), QStringLiteral("C3"), QStringLiteral("r1c1"),
                           QStringLiteral("r1c3"), QStringLiteral("r2c1"), QStringLiteral("r2c3"),
                           QStringLiteral("SC1"), QStringLiteral("SC3")}));
    // Four row occurrences (header, two rows, footer) times three columns.
    EXPECT_EQ(colBefore, 4 * 3);   // every column instance of every row occurrence
    EXPECT_EQ(cellBefore, 2 * 2);  // cells of the collapsed column are not printed
    auto c3 = findAll(r, QStringLiteral("r2c3"));
    ASSERT_EQ(c3.size(), 1u);
    EXPECT_DOUBLE_EQ(c3[0].rect.left(), 5 + 33);  // moved left over the empty column
    EXPECT_DOUBLE_EQ(c3[0].rect.width(), 100);
    // Top 40: margins are 0, the header row takes 20 and the first data row takes 20.
    EXPECT_DOUBLE_EQ(c3[0].rect.top(), 40);
}

TEST_F(Layout, StretchedMemoGrowsItsBand) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1"><Page name="Main" marginTop="0">
      <Band kind="Data" name="B" height="20"><Memo name="Long" width="120" height="20" stretch="true"><Text>[Comment]</Text></Memo></Band>
      <Band kind="Data" name="Next" height="20"><Memo name="N" width="100" height="20"><Text>next</Text></Memo></Band>
    </Page></Report>)"));
    // trimmed() drops the final blank so the prepared text matches the same expression searched
    // for below.
    rep.setText(QStringLiteral("Comment"), QString(QStringLiteral("word ")).repeated(40).trimmed());
    ASSERT_TRUE(rep.prepare().ok);
    auto longMemo =
        findAll(rep.prepared(), QString(QStringLiteral("word ")).repeated(40).trimmed());
    auto next = findAll(rep.prepared(), QStringLiteral("next"));
    ASSERT_EQ(longMemo.size(), 1u);
    EXPECT_GT(longMemo[0].rect.height(), 100);
    // The Next band starts where the grown memo ends, so band B grew with its memo.
    EXPECT_DOUBLE_EQ(next[0].rect.top(), longMemo[0].rect.bottom());
    // Without data the memo keeps its design height.
    rep.setText(QStringLiteral("Comment"), QStringLiteral("short"));
    ASSERT_TRUE(rep.prepare().ok);
    EXPECT_DOUBLE_EQ(findAll(rep.prepared(), QStringLiteral("short"))[0].rect.height(), 20);
}

TEST_F(Layout, UnknownDatasetBandNeverPrintsAndHandlersSeeObjects) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1"><Page name="Main">
      <Band kind="Data" name="Ghost" dataset="Nobody" height="20"><Memo name="G" width="100" height="20"><Text>ghost</Text></Memo></Band>
      <Band kind="Data" name="Once" height="20">
        <Memo name="Hidden" width="100" height="20"><Text>hidden</Text></Memo>
        <Memo name="Changed" top="20" width="100" height="20"><Text>old</Text></Memo>
        <Memo name="NoPrint" top="40" width="100" height="30"><Text>noprint</Text></Memo>
      </Band>
      <Band kind="Data" name="Last" height="10"><Memo name="L" width="100" height="10"><Text>last</Text></Memo></Band>
    </Page></Report>)"));
    // Hidden is switched off and is not drawn. NoPrint is not drawn but still counts toward its
    // band's height. Changed gets new text.
    rep.onBeforePrint = [](Object& o) {
        if (o.name == QLatin1String("Hidden")) o.visible = false;
        if (o.name == QLatin1String("NoPrint")) o.printable = false;
        // The replaced text still holds [x], which is evaluated after this handler, so it prints
        // as "new X".
        if (Memo* m = o.asMemo(); m && o.name == QLatin1String("Changed"))
            m->text = QStringLiteral("new [x]");
    };
    rep.setText(QStringLiteral("x"), QStringLiteral("X"));
    PrepareResult res = rep.prepare();
    ASSERT_TRUE(res.ok);
    // Only Changed and Last print: Ghost has no rows, and Hidden and NoPrint are dropped. NoPrint
    // spans 40 to 70 in its band, and Changed sits at 20, giving the 50 below.
    EXPECT_EQ(allTexts(rep.prepared()), QStringLiteral("new X|last"));
    // The non-printable memo still takes its room: the band is 70 high.
    EXPECT_DOUBLE_EQ(findAll(rep.prepared(), QStringLiteral("last"))[0].rect.top() -
                         findAll(rep.prepared(), QStringLiteral("new X"))[0].rect.top(),
                     50);
    // A band bound to an unknown dataset prints nothing, and its dataset name appears in a
    // warning.
    EXPECT_FALSE(res.warnings.filter(QStringLiteral("Nobody")).isEmpty());
}

TEST_F(Layout, PageTotalInsideExpressionsIsEvaluatedAfterTheLastPage) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1"><Page name="Main">
      <Band kind="Data" name="B" dataset="Three" height="20" startNewPage="true">
        <Memo name="M" width="400" height="20"><Text>[PAGE#] of [TOTALPAGES]; left [TOTALPAGES - PAGE#]; [IIF(PAGE# = TOTALPAGES, 'last', Label)]</Text></Memo>
      </Band></Page></Report>)"));
    // startNewPage puts each of the three rows on its own page, so PAGE# runs from 1 to 3 while
    // TOTALPAGES is 3 on every page.
    UserDataset& ds = rep.registerDataset(QStringLiteral("Three"), 3);
    auto label = [&](UserDataset& d) {
        rep.setText(QStringLiteral("Label"), QStringLiteral("row%1").arg(d.recNo() + 1));
    };
    // Label is set at each dataset move, and the IIF reads it only on pages before the last.
    ds.onFirst = label;
    ds.onNext = label;
    int calls = 0;
    rep.onBeforePrint = [&](Object& o) { calls += o.name == QLatin1String("M"); };
    ASSERT_TRUE(rep.prepare().ok);
    // On the last page, PAGE# = TOTALPAGES picks 'last'. allTexts joins the three pages here with
    // '#'.
    EXPECT_EQ(allTexts(rep.prepared()),
              QStringLiteral("1 of 3; left 2; row1#2 of 3; left 1; row2#3 of 3; left 0; last"));
    EXPECT_EQ(calls, 3);  // no second pass
}

TEST_F(Layout, LongStretchedMemoContinuesOnFollowingPages) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(
      <Band kind="Data" name="Before" height="30"><Memo name="B" width="100" height="20"><Text>before</Text></Memo></Band>
      <Band kind="Data" name="Comment" height="20">
        <Memo name="C" width="300" height="20" stretch="true" frame="all"><Text>[Text]</Text></Memo>
      </Band>
      <Band kind="Data" name="After" height="20"><Memo name="A" width="100" height="20"><Text>after</Text></Memo></Band>
    )")));
    QStringList lines;
    for (int i = 1; i <= 60; ++i) lines << QStringLiteral("line %1").arg(i);
    // 60 newline-separated lines far exceed the 280-high body, so the memo must run over several
    // pages.
    rep.setText(QStringLiteral("Text"), lines.join(QLatin1Char('\n')));
    int before = 0;
    rep.onBeforePrint = [&](Object& o) { before += o.name == QLatin1String("C"); };
    PrepareResult res = rep.prepare();
    ASSERT_TRUE(res.ok);
    const PreparedReport& r = rep.prepared();
    ASSERT_GE(r.pageCount(), 3);
    // The memo's before-print runs once, although its text is spread over pages.
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(res.warnings.filter(QStringLiteral("clipped")).isEmpty())
        << qPrintable(res.warnings.join('\n'));
    // Every line exactly once, in order, over the pages; nothing drawn below a page's bottom.
    QStringList seen;
    for (int p = 0; p < r.pageCount(); ++p) {
        for (const auto& it : r.pages()[static_cast<size_t>(p)].items) {
            auto* t = std::get_if<TextItem>(&it);
            if (!t) continue;
            // 290 = 300 - 10 is the bottom of the body; 0.01 allows for rounding.
            EXPECT_LE(t->rect.bottom(), 290.01) << qPrintable(t->text);
            if (t->text.startsWith(QStringLiteral("line")))
                seen += t->text.split(QLatin1Char('\n'));
        }
    }
    EXPECT_EQ(seen, lines);
    // The comment starts on a fresh page; the next band follows its last part.
    EXPECT_EQ(findAll(r, QStringLiteral("before"))[0].page, 0);
    auto after = findAll(r, QStringLiteral("after"));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].page, r.pageCount() - 1);
    double lastBottom = 0;
    for (const auto& it : r.pages().back().items)
        if (auto* t = std::get_if<TextItem>(&it); t && t->text.startsWith(QStringLiteral("line")))
            lastBottom = t->rect.bottom();
    // after begins exactly at the bottom of the memo's last part, on the last page.
    EXPECT_DOUBLE_EQ(after[0].rect.top(), lastBottom);
}

TEST_F(Layout, PictureStripsShareOneImage) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1"><Page name="Main" marginLeft="0" marginTop="0">
      <Band kind="Data" name="Strips" dataset="Strips" height="10">
        <Picture name="Strip" width="40" height="10" stretch="false"/>
      </Band></Page></Report>)"));
    // A 40 x 30 image gives three strips of height 10, and the same shared pointer is handed to
    // every row.
    auto tall = std::make_shared<const QImage>([] {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::green);
        return img;
    }());
    UserDataset& strips = rep.registerDataset(QStringLiteral("Strips"), 3);
    rep.onBeforePrint = [&](Object& o) {
        if (Picture* p = o.asPicture()) {
            p->source = QRectF(0, 10 * strips.recNo(), 40, 10);  // strip k from k alone
            p->setImage(tall);
        }
    };
    ASSERT_TRUE(rep.prepare().ok);
    const PreparedReport& r = rep.prepared();
    // Three rows giving the same shared image leave one stored image. The items differ only in
    // their source rectangles.
    ASSERT_EQ(r.images().size(), 1u);
    std::vector<QRectF> sources;
    for (const auto& it : r.pages()[0].items)
        if (auto* im = std::get_if<ImageItem>(&it)) sources.push_back(im->source);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0], QRectF(0, 0, 40, 10));
    // Strip k starts at 10 k, so the third row's source begins at 20.
    EXPECT_EQ(sources[2], QRectF(0, 20, 40, 10));
}

TEST_F(Layout, EventOrderPerRow) {
    Report rep;
    ASSERT_TRUE(load(rep, R"(<Report version="1"><Page name="Main">
      <Band kind="Data" name="Band" dataset="Rows" height="20">
        <Memo name="A" width="100" height="20"><Text>[V]</Text></Memo>
        <Memo name="B" left="100" width="100" height="20"><Text>b</Text></Memo>
      </Band></Page></Report>)"));
    QStringList log;
    UserDataset& rows = rep.registerDataset(QStringLiteral("Rows"), 2);
    // Dataset moves are logged too, so the expected log puts first before row 1 and next before
    // row 2.
    rows.onFirst = [&](UserDataset&) { log << QStringLiteral("first"); };
    rows.onNext = [&](UserDataset&) { log << QStringLiteral("next"); };
    rep.onBeforePrint = [&](Object& o) {
        log << QStringLiteral("before ") + o.name;
        // Set by B's handler, shown by A: every before-print runs before any text is evaluated.
        if (o.name == QLatin1String("B"))
            rep.setText(QStringLiteral("V"), QStringLiteral("row %1").arg(rows.recNo() + 1));
    };
    rep.onAfterPrint = [&](Object& o, const PrintPlace&) {
        log << QStringLiteral("after ") + o.name;
    };
    ASSERT_TRUE(rep.prepare().ok);
    // Per row: the band's before-print, then each object's before-print in design order, then each
    // object's after-print, and the band's after-print last.
    const QString row = QStringLiteral("before Band|before A|before B|after A|after B|after Band");
    EXPECT_EQ(log.join(QLatin1Char('|')),
              QStringLiteral("first|") + row + QStringLiteral("|next|") + row);
    // A shows the value B's handler set for the same row, not the previous one.
    EXPECT_EQ(allTexts(rep.prepared()), QStringLiteral("row 1|b|row 2|b"));
}

TEST_F(Layout, RunningOverStartsOnTheCurrentPageAndLosesNoLine) {
    // Bands of every height before the long memo leave every possible amount of room.
    for (int gap = 0; gap <= 270; gap += 9) {
        // Each gap step (0, 9, ..., 270) builds a fresh report, so no state carries between runs.
        Report rep;
        ASSERT_TRUE(load(
            rep,
            R"(<Report version="1"><Page name="Main" paperCode="0" paperWidth="400" paperHeight="300"
              marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
          <Band kind="Data" name="Gap" height="0"><Memo name="G" width="50" height="10"><Text>gap</Text></Memo></Band>
          <Band kind="Data" name="Comment" height="20"><Memo name="C" width="300" height="20" stretch="true"><Text>[Text]</Text></Memo></Band>
        </Page></Report>)"));
        // The band's height is set on the loaded object before prepare, overriding its designed
        // height of 0.
        rep.findObject(QStringLiteral("Gap"))->height = gap;
        QStringList lines;
        for (int i = 1; i <= 40; ++i) lines << QStringLiteral("line %1").arg(i);
        rep.setText(QStringLiteral("Text"), lines.join(QLatin1Char('\n')));
        PrepareResult res = rep.prepare();
        ASSERT_TRUE(res.ok);
        QStringList seen;
        for (int p = 0; p < rep.prepared().pageCount(); ++p)
            for (const QString& t : rep.prepared().pageTexts(p))
                if (t.startsWith(QStringLiteral("line"))) seen += t.split(QLatin1Char('\n'));
        EXPECT_EQ(seen, lines) << "gap " << gap;
        // No clipping or any other warning is expected at any gap.
        EXPECT_TRUE(res.warnings.isEmpty()) << "gap " << gap << qPrintable(res.warnings.join('\n'));
        // With room for lines on the first page, the memo starts there.
        if (gap <= 200) {
            EXPECT_TRUE(rep.prepared().pageTexts(0).last().startsWith(QStringLiteral("line 1\n")));
        }
    }
}

TEST_F(Layout, ObjectBeforePrintCanStartItsBandOnANewPage) {
    Report rep;
    ASSERT_TRUE(load(rep, smallPage(R"(
      <Band kind="Data" name="First" height="20"><Memo name="A" width="100" height="20"><Text>a</Text></Memo></Band>
      <Band kind="Data" name="Second" height="40">
        <Memo name="Heading" width="100" height="20"><Text>heading [PAGE#]</Text></Memo>
        <Memo name="Body" top="20" width="100" height="20"><Text>body</Text></Memo>
      </Band>)")));
    for (const bool ask : {false, true}) {
        // The handler is replaced on each pass, and both passes prepare the same Report.
        rep.onBeforePrint = [ask](Object& o) {
            // Heading's parent is the Second band, so this sets startNewPage on the very band
            // whose objects are being readied.
            if (o.name == QLatin1String("Heading")) o.parent()->asBand()->startNewPage = ask;
        };
        ASSERT_TRUE(rep.prepare().ok);
        // [PAGE#] shows the page the heading landed on: 1 without the break, 2 with it.
        const auto heading = findAll(rep.prepared(), QString::fromLatin1(ask ? "heading 2" : "heading 1"));
        ASSERT_EQ(heading.size(), 1u) << ask;
        const auto body = findAll(rep.prepared(), QStringLiteral("body"));
        ASSERT_EQ(body.size(), 1u);
        // The whole band moves, its heading at the top of the new page.
        EXPECT_EQ(heading[0].page, ask ? 1 : 0);
        EXPECT_EQ(body[0].page, heading[0].page);
        // Without the break, the heading sits under First at 10 margin + 20 = 30. With it, the
        // heading sits at the new page's top margin of 10.
        EXPECT_DOUBLE_EQ(heading[0].rect.top(), ask ? 10.0 : 30.0);
        EXPECT_EQ(rep.prepared().pageCount(), ask ? 2 : 1);
    }
}
