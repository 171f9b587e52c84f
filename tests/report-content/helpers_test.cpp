// Group windows, the additional-calculation table and the pressure program rows.
#include <gtest/gtest.h>

#include "fixture.h"
#include "reports/content/chrom_content.h"

using namespace tiberlan::reports;

TEST(ContentAddCalc, ParserCases) {
    struct Case {
        const char* text;
        int rows, columns;
    };
    const Case cases[] = {{"", 0, 1},        {"Title", 1, 1},   {"a\tb\tc\r\n1\t2\r\n", 2, 3},
                          {"x\ny\rz", 3, 1}, {"a\t\t\n", 1, 3}, {"\n\n", 2, 1}};
    for (const Case& c : cases) {
        const AddCalcTable t = ParseAddCalcText(QString::fromUtf8(c.text));
        EXPECT_EQ(t.rowCount(), c.rows) << c.text;
        EXPECT_EQ(t.columnCount(), c.columns) << c.text;
    }
    const AddCalcTable t = ParseAddCalcText(QStringLiteral("Head\r\n Name \t 0,7421 \r\n"));
    EXPECT_EQ(t.columnsOf(0), 1);
    EXPECT_EQ(t.columnsOf(1), 2);
    EXPECT_EQ(t.columnsOf(5), 1);
    EXPECT_EQ(t.cell(1, 1), QStringLiteral("0,7421"));  // printed unchanged, trimmed
    EXPECT_EQ(t.cell(0, 1), QStringLiteral("Name"));
    EXPECT_EQ(t.cell(1, 0), QString());
    EXPECT_EQ(t.cell(0, 9), QString());
    EXPECT_EQ(t.cell(-1, 0), QString());
}

TEST(ContentAddCalc, WidthsFitThePage) {
    const AddCalcTable t =
        ParseAddCalcText(QStringLiteral("A heading that spans the table\nab\tabcd\nabcdef\tx\n"));
    const std::vector<int> w = AddCalcColumnWidths(t, 650);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], 45);  // 6 x 7.5
    EXPECT_EQ(w[1], 30);
    EXPECT_EQ(AddCalcCellWidth(t, w, 0, 0, 650), 650);  // one-cell line spans the table
    EXPECT_EQ(AddCalcCellWidth(t, w, 1, 0, 650), 0);
    EXPECT_EQ(AddCalcCellWidth(t, w, 1, 1, 650), 30);
    EXPECT_EQ(AddCalcCellWidth(t, w, 7, 1, 650), 0);
    // Half units round to even: 3 and 5 characters give 22 and 38, not 23 and 38.
    const std::vector<int> odd = AddCalcColumnWidths(ParseAddCalcText(QStringLiteral("abc\tabcde")), 650);
    EXPECT_EQ(odd, (std::vector<int>{22, 38}));
    QString wide;
    for (int c = 0; c < 10; ++c) wide += QString(40, u'x') + u'\t';
    const std::vector<int> scaled = AddCalcColumnWidths(ParseAddCalcText(wide), 650);
    int sum = 0;
    for (int x : scaled) sum += x;
    EXPECT_LE(sum, 650 + int(scaled.size()));  // rounding of each column at most
    EXPECT_GE(sum, 640);
}

TEST(ContentGroupWindow, BoundsTextAndGasolineFallback) {
    auto ch = fixture::chromatogram();
    FormatSettings f;
    GroupWindow w = GroupTimeWindow(*ch, 0, f);
    EXPECT_TRUE(w.valid);
    EXPECT_EQ(w.text, QStringLiteral("0.5 - 2.25"));
    ch->method.bIdent_Type = 2;
    ch->methGROUPS[0].GroupInfo.dGroup_IndexBeg = 600;
    ch->methGROUPS[0].GroupInfo.dGroup_IndexEnd = 700;
    EXPECT_EQ(GroupTimeWindow(*ch, 0, f).text, QStringLiteral("600 - 700"));
    // Gasoline: no window of its own, the first component pointing to group 2 gives it.
    ch->method.bIdent_Type = 0;
    ch->method.bType_Calcul = 1;
    ch->method.bType_CalculAdd = 3;
    ch->methGROUPS[1].GroupInfo.dGroup_TimeBeg = 0;
    ch->methGROUPS[1].GroupInfo.dGroup_TimeEnd = 0;
    ch->methCOMPS[2].CompInfo.iGroup_Num[1] = 2;
    w = GroupTimeWindow(*ch, 1, f);
    EXPECT_EQ(w.text, QStringLiteral("3"));
    EXPECT_EQ(w.begin, 3);
    ch->methCOMPS[2].CompInfo.iGroup_Num[1] = 0;
    EXPECT_EQ(GroupTimeWindow(*ch, 1, f).text, QStringLiteral("-"));
    // Groups that were not loaded.
    EXPECT_FALSE(GroupTimeWindow(*ch, 2, f).valid);
    EXPECT_FALSE(GroupTimeWindow(*ch, -1, f).valid);
    ch->method.iMax_Group = 100000;
    EXPECT_FALSE(GroupTimeWindow(*ch, 700, f).valid);
}

TEST(ContentPressureProgram, RowsWithAnyValue) {
    TYPE_METHOD m{};
    EXPECT_EQ(PressureProgramRows(m), 0);
    m.dContr_PressC[0] = 1;
    m.dContr_PressT[3] = 2;
    m.dContr_PressS[5] = 0.5;
    // Rows run to the last set step: the zero steps between print, no set step is lost.
    EXPECT_EQ(PressureProgramRows(m), 6);
}
