// The statistics report: widths and cell texts against hand-worked values, the built-in
// definition against what the program writes, the prepared pages, and the statistics workbook
// read back by openpyxl.
#include "reports/statist/statist_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Model.h"
#include "engine/Prepared.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "reports/data_module1.h"
#include "reports/statist/statist_workbook.h"
#include "support.h"
#include "xlsx_reader.h"

using namespace tiberlan;
using namespace tiberlan::reports::statist;
using tiberlan::reports::FormatSettings;

namespace {

// Zeroes the whole field before copying at most N-1 bytes, so the text always ends in a terminator
// and longer input is cut to fit.
template <std::size_t N>
void setText(char (&field)[N], const char* utf8Ascii) {
    std::memset(field, 0, N);
    std::strncpy(field, utf8Ascii, N - 1);
}

// File names sit in one flat array of 51-byte slots, so slot i starts at i * 51 (slot 3 at 153).
// At most 50 bytes are copied, and the terminator comes from the zeroed struct, not from this
// call.
void setFile(INFORM_STATIC_PRINT& s, int i, const char* name) {
    std::strncpy(s.szStat_File + i * 51, name, 50);
}

// A series of 10 chromatograms with 12 calculator values; area, retention time, user
// concentration and calculator printed; value 3 of the area marked abnormal.
INFORM_STATIC_PRINT series() {
    // Value-initialised so every field not set below is zero, which the file slots and unset
    // statistics rely on.
    INFORM_STATIC_PRINT s{};
    s.bNum_Chrom = 3;
    setText(s.szNameChrom, "Kristall-2000");
    setText(s.szNameMan, "Ivanova");
    setText(s.szComp_Name, "Benzene");
    setText(s.szNameDet, "FID-1");
    // Ten runs but twelve calculator values, so the source table has 12 rows. Rows 10 and 11 show
    // "-" in every column except the number column and the calculator.
    s.bStat_Num = 10;
    s.bStat_NumCalc = 12;
    // Print index p maps to table column p + 2, so these four flags give columns 2, 4, 8 and 9.
    // For example, index 6 is column 8, where row 9 shows 0.1234567 + 9 = "9.1234567".
    s.bStat_Print[0] = s.bStat_Print[2] = s.bStat_Print[6] = s.bStat_Print[7] = 1;
    // All 15 slots are filled, so any "-" past run 10 comes from the count and not from missing
    // data. The calculator in row 11 is 40 + 11 = 51.
    for (int i = 0; i < 15; ++i) {
        s.dStat_Area[i] = 1000 + i;
        s.dStat_Retime[i] = 5.125 + i * 0.001;
        s.dStat_ConcUser[i] = 0.1234567 + i;
        s.dStat_Calcul[i] = 40 + i;
    }
    // Names run-01.chr to run-10.chr go in slots 0 to 9, so row 9 shows "run-10.chr" and rows 10
    // and 11 have no file.
    for (int i = 0; i < 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "run-%02d.chr", i + 1);
        setFile(s, i, name);
    }
    // Per-parameter result block. The size is 12 for the calculator and 10 otherwise, which is why
    // result row 2 shows "12" in column 9 and "10" in column 2.
    for (int p = 0; p < 8; ++p) {
        s.bStat_Size[p] = p == 7 ? 12 : 10;
        // Printed to 4 significant digits as "1005" in the pages. The workbook keeps 1004.5123
        // unrounded.
        s.dStat_Middle[p] = 1004.5123;
        s.dStat_Disp[p] = 9.1666667;
        s.dStat_SCO[p] = 3.0276504;
        s.dStat_RelSCO[p] = 0.30141;
        s.dStat_ValSCO[p] = 0.95742;
        s.dStat_IntSCO[p] = 2.1658;
        // Only the area reports one abnormal value, which shows as "1" in result row 9 and cell
        // B18 of the area sheet.
        s.bStat_SizeAn[p] = p == 0 ? 1 : 0;
    }
    // The user concentration mean prints with 7 significant digits, giving "4.623457".
    s.dStat_Middle[6] = 4.62345678;
    // Abnormal flags are laid out as parameter * 15 + run. This marks area run index 3, which
    // shows as "1003 *" on the page.
    s.bStat_Anorm[0 * 15 + 3] = 1;   // area, chromatogram 4
    // Index 7 * 15 + 11 = 116 is calculator row 11. That row is past bStat_Num = 10, so
    // AbnormalMark returns nothing for it.
    s.bStat_Anorm[7 * 15 + 11] = 1;  // calculator row 12: beyond the series, no mark
    // Turns on the abnormal-results switch and the line saying abnormal results were not
    // discarded. The English test clears it and expects that line to be absent.
    s.bFlag_NoAnorm = 1;
    s.iPrint_Index = -1;
    return s;
}

// Default settings. The cases show they format with a '.' decimal separator.
const FormatSettings kPoint{};

}  // namespace

// Page width is 650 and the number column is fixed at 25. The file column takes whatever the
// printed parameter columns leave: 650 - 25 - 3 * 80 = 385. With nothing printed, every column is
// 0, the file column included.
TEST(StatistWidths, Table) {
    struct Case {
        std::vector<int> printed;
        int param;       // width of each printed source column
        int fileColumn;  // w[10]
        int result;      // width of each printed result column
    } cases[] = {
        {{}, 0, 0, 0},
        {{3}, 80, 545, 80},                       // 70 * 450/95 -> 80 at most
        {{0, 2, 6}, 80, 385, 80},                 // 70 * 450/235 = 134.04 -> 80; 650 - 25 - 240
        {{0, 1, 2, 3, 4, 5, 6, 7}, 54, 193, 57},  // ceil(70 * 450/585) = 54; ceil(70 * 450/560)
    };
    // A fresh zeroed struct for each case means only the listed parameters are printed.
    for (const Case& c : cases) {
        INFORM_STATIC_PRINT s{};
        for (int p : c.printed) s.bStat_Print[p] = 1;
        const ColumnWidths w = ComputeColumnWidths(s, 650);
        SCOPED_TRACE(c.printed.size());
        // The number column (25) and the result caption column (200) keep their widths whatever is
        // printed, even when nothing is.
        EXPECT_EQ(w.source[1], 25);
        EXPECT_EQ(w.result[1], 200);
        for (int p = 0; p < 8; ++p) {
            const bool on = s.bStat_Print[p] != 0;
            // Unprinted parameters get width 0 in both tables. That zero is what hides their
            // columns.
            EXPECT_EQ(w.source[std::size_t(p + 2)], on ? c.param : 0) << p;
            EXPECT_EQ(w.result[std::size_t(p + 2)], on ? c.result : 0) << p;
        }
        EXPECT_EQ(w.source[10], c.fileColumn);
    }
}

TEST(StatistCells, SourceTableOfTenRunsAndTwelveCalculatorValues) {
    const INFORM_STATIC_PRINT s = series();
    // The row count is the larger of the run count and the calculator count (10 and 12 give 12).
    // The last test shows it is cut to 15.
    EXPECT_EQ(SourceRowCount(s), 12);
    struct Case {
        int row, column;
        const char* text;
    } cases[] = {
        {0, 1, "1"},           {0, 2, "1000"}, {0, 4, "5.125"}, {9, 8, "9.1234567"}, {9, 9, "49"},
        {9, 10, "run-10.chr"}, {10, 1, "11"},  {10, 2, "-"},    {10, 3, "-"},        {11, 8, "-"},
        {11, 9, "51"},         {11, 10, "-"},  {15, 1, ""},     {0, 11, ""},         {-1, 2, ""},
    };
    // Rows are zero-based but numbered from 1 (row 10 shows "11"). Rows 15 and -1 and column 11
    // are out of range and come back empty, not as "-".
    for (const Case& c : cases)
        EXPECT_EQ(SourceCell(s, c.row, c.column, kPoint), QString::fromUtf8(c.text))
            << c.row << "/" << c.column;
    EXPECT_EQ(AbnormalMark(s, 3, 2), QStringLiteral("*"));
    EXPECT_EQ(AbnormalMark(s, 2, 2), QString());
    // A mark is tied to a parameter column. Column 1, the row number, never has one, even on the
    // marked row 3.
    EXPECT_EQ(AbnormalMark(s, 3, 1), QString());   // the number column has no mark
    EXPECT_EQ(AbnormalMark(s, 11, 9), QString());  // beyond the series
    FormatSettings comma;
    // Only the separator changes. The same cell prints "5.125" with the default settings.
    comma.decimalSep = ',';
    EXPECT_EQ(SourceCell(s, 0, 4, comma), QStringLiteral("5,125"));
}

// Result rows by number: 1 probability, 2 size, 3 mean, 4 Disp, 5 SCO, 6 RelSCO, 7 ValSCO, 8
// IntSCO, 9 abnormal count. Column 1 holds the caption in the given language.
TEST(StatistCells, ResultTableByRow) {
    INFORM_STATIC_PRINT s = series();
    struct Case {
        int row, column, lang;
        const char* text;
    } cases[] = {
        {1, 1, 1, "Доверительная вероятность"},
        {5, 1, 2, "ASS"},
        {9, 1, 2, "Abnormal amount of data"},
        {1, 2, 1, "0.95"},
        {2, 2, 1, "10"},
        {2, 9, 1, "12"},
        {3, 2, 1, "1005"},      // 4 significant digits
        {3, 8, 1, "4.623457"},  // the user concentration: 7
        {4, 2, 1, "9.167"},
        {5, 2, 1, "3.028"},
        {6, 2, 1, "0.3014"},
        {7, 2, 1, "0.9574"},
        {8, 2, 1, "2.166"},
        {9, 2, 1, "1"},
        {10, 2, 1, ""},
        {1, 10, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultCell(s, c.row, c.column, c.lang, kPoint), QString::fromUtf8(c.text))
            << c.row << "/" << c.column;
    // Headers take a column and a language. Column 11 of the source table has no header, which
    // matches its empty cells.
    EXPECT_EQ(ResultHeader(1, 1), QStringLiteral("Параметр"));
    EXPECT_EQ(ResultHeader(8, 2), QStringLiteral("Concen.U."));
    EXPECT_EQ(SourceHeader(10, 2), QStringLiteral("File"));
    EXPECT_EQ(SourceHeader(11, 2), QString());
}

// One run with a single printed parameter (height, column 3). NaN and infinity print as "NAN" and
// "INF", and a zero mean prints as "0" rather than being blanked.
TEST(StatistCells, OneChromatogramZeroMeanAndNaNPrintAsTheyAre) {
    INFORM_STATIC_PRINT s{};
    s.bStat_Num = 1;
    s.bStat_Print[1] = 1;
    s.dStat_Height[0] = std::numeric_limits<double>::quiet_NaN();
    s.bStat_Size[1] = 1;
    s.dStat_Middle[1] = 0;
    s.dStat_RelSCO[1] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SourceRowCount(s), 1);
    EXPECT_EQ(SourceCell(s, 0, 3, kPoint), QStringLiteral("NAN"));
    EXPECT_EQ(ResultCell(s, 3, 3, 1, kPoint), QStringLiteral("0"));
    // SCO was never set, so it is 0 and prints "0".
    EXPECT_EQ(ResultCell(s, 5, 3, 1, kPoint), QStringLiteral("0"));
    EXPECT_EQ(ResultCell(s, 6, 3, 1, kPoint), QStringLiteral("INF"));
    // Counts the block cannot hold are cut to its 15 values.
    s.bStat_Num = 200;
    s.bStat_NumCalc = 255;
    EXPECT_EQ(SourceRowCount(s), 15);
    // RunCount for the calculator (parameter 7) is cut to the same 15 as the row count.
    EXPECT_EQ(RunCount(s, 7), 15);
    // Row 14 is slot 15, which the struct has but which was never given a name.
    EXPECT_EQ(SourceCell(s, 14, 10, kPoint), QString());  // file slot 15, empty
}

TEST(StatistSwitches, FollowThePrintedParametersAndTheAbnormalFlag) {
    INFORM_STATIC_PRINT s{};
    // A zeroed record prints no parameter and asks for no abnormal results, so both switches are
    // off.
    EXPECT_FALSE(ComputeSwitches(s).notCalcPrint);
    EXPECT_FALSE(ComputeSwitches(s).anormPrint);
    s.bStat_Print[7] = 1;  // the calculator alone counts too
    s.bFlag_NoAnorm = 1;
    EXPECT_TRUE(ComputeSwitches(s).notCalcPrint);
    EXPECT_TRUE(ComputeSwitches(s).anormPrint);
}

// ---- the report ----

class StatistReportTest : public ::testing::Test {
  protected:
    // Every message request is recorded in `messages` instead of being shown, so tests can count
    // warnings. The job asks for the statistics report.
    void SetUp() override {
        reportstest::ensureApp();
        platform::setMessageSink(&messages);
        job.CS_STATIST = true;
    }
    void TearDown() override {
        // Removes the recording sink before it is destroyed. It also puts the global language back
        // to 1, because some tests set it to 2.
        platform::setMessageSink(nullptr);
        LangIndex = 1;
    }
    // Prepares the report, keeps its pages as `keep`.pdf in the test's folder to be looked at,
    // and returns the text of all pages.
    QString prepare(TDataModule1& dm, const char* keep = nullptr) {
        QString error;
        // The error text is only streamed when preparation fails.
        EXPECT_TRUE(PrepareStatistReport(dm, job, &error)) << error.toStdString();
        const engine::PreparedReport& r = dm.StaticReport->prepared();
        if (keep) engine::exportPdf(r, QString::fromLatin1(keep) + QStringLiteral(".pdf"));
        QStringList pages;
        // Cells on a page are joined with '|' and pages with '#', so a single contains() searches
        // every page.
        for (int p = 0; p < r.pageCount(); ++p) pages << r.pageTexts(p).join(QLatin1Char('|'));
        return pages.join(QLatin1Char('#'));
    }
    platform::RecordingMessageSink messages;
    TComStrEncode job;
};

TEST_F(StatistReportTest, DefinitionHoldsEveryNamedObjectAndBindsEveryDataset) {
    TDataModule1 dm(1);
    ASSERT_NE(dm.StaticReport->definition().findPage(QStringLiteral("MSDMainPage")), nullptr);
    for (const char* name :
         {"MSDSourceVertMasterData", "MSDSourceDataTableHeaderMemo", "MSDSourceDataTableValueMemo",
          "MSDResultsVertMasterData", "MSDResultsTableHeaderMemo", "MSDResultsTableValueMemo"})
        EXPECT_NE(dm.StaticReport->findObject(QString::fromLatin1(name)), nullptr) << name;
    QSet<QString> bound;
    QString tags;
    for (engine::Object* o : dm.StaticReport->definition().allObjects()) {
        // Collects the dataset name of every band that has one. The two Cyrillic names are
        // datasets the definition binds besides the four table datasets.
        if (engine::Band* b = o->asBand(); b && !b->dataset.isEmpty()) bound << b->dataset;
        // Memo texts are gathered so their bracketed tags can be checked against the report's
        // variables.
        if (engine::Memo* m = o->asMemo()) tags += m->text + QLatin1Char('\n');
    }
    EXPECT_EQ(bound,
              (QSet<QString>{
                  QString::fromUtf8(kStaticDataset), QString::fromUtf8(kSourceColumnsDataset),
                  QString::fromUtf8(kResultRowsDataset), QString::fromUtf8(kResultColumnsDataset),
                  QStringLiteral("Статистика-печать не калькулятора"),
                  QStringLiteral("Статистика-анормальные результаты включены")}));
    // Every tag of the definition is a variable the report writes (or the engine's own).
    dm.Statist = series();
    // Bind registers the report's variables and datasets. The findVariable and dataset checks
    // below only pass after it has run.
    StatistReport content(dm, *dm.StaticReport, 1, kPoint);
    content.Bind();
    const QRegularExpression tag(QStringLiteral("\\[([^\\]]+)\\]"));
    // Names the engine fills in itself, which the report never writes.
    const QSet<QString> engineNames = {"DATE", "TIME", "Date", "Time", "PAGE#", "TOTALPAGES"};
    int checked = 0;
    for (auto it = tag.globalMatch(tags); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (engineNames.contains(name)) continue;
        ++checked;
        engine::Value v;
        EXPECT_TRUE(dm.StaticReport->findVariable(name, &v)) << name.toStdString();
    }
    // Needs at least ten checked tags, so the loop cannot pass just because the pattern found
    // nothing.
    EXPECT_GE(checked, 10);
    for (const auto* name :
         {kStaticDataset, kSourceColumnsDataset, kResultRowsDataset, kResultColumnsDataset})
        EXPECT_NE(dm.StaticReport->dataset(QString::fromUtf8(name)), nullptr) << name;
}

TEST_F(StatistReportTest, PagesShowBothTablesWithMarksAndHiddenColumns) {
    TDataModule1 dm(1);
    dm.Statist = series();
    // Also writes statist-report-ru.pdf so the pages can be looked at.
    const QString text = prepare(dm, "statist-report-ru");
    for (const char* expected :
         {"Поверка - расчет относительного СКО", "Kristall-2000", "FID-1", "Benzene", "Ivanova",
          "Анормальные результаты не отбрасывались", "Площадь", "Калькул.", "Файл", "1003 *",
          "run-10.chr", "51 ", "Выборочное среднее", "4.623457", "1005", "Число анорм.результатов",
          "*  - анормальный результат"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // Height and concentrations are not printed: their columns are hidden.
    EXPECT_FALSE(text.contains(QStringLiteral("Высота")));
    EXPECT_FALSE(text.contains(QStringLiteral("Концен.1")));
    // A normal preparation must not ask for any message box.
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(StatistReportTest, EnglishModeAndTemplateRowCounts) {
    // The language is global as well as per data module. Both are set to 2 here, and TearDown
    // resets the global one.
    LangIndex = 2;
    TDataModule1 dm(2);
    dm.Statist = series();
    // Cleared so the "not discarded" line must disappear (checked below).
    dm.Statist.bFlag_NoAnorm = 0;
    // A template that changed the fixed column counts still gets the tables' own.
    dm.StaticReport->registerDataset(QString::fromUtf8(kSourceColumnsDataset), 40);
    dm.StaticReport->registerDataset(QString::fromUtf8(kResultRowsDataset), 30);
    const QString text = prepare(dm, "statist-report-en");
    for (const char* expected :
         {"Verification - relative RSD calculation", "Chromatograph name", "Working detector",
          "Source data", "Calculation results", "Area", "Calcul.", "Trusted probability",
          "Selection average", "Operator:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("Abnormal results were not discarded")));
    // Any Cyrillic character in the English pages fails the test and prints the whole text.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))))
        << text.toStdString();
}

// ---- the workbook ----

TEST(StatistWorkbook, SheetsCellsAndWidthsReadBackByOpenpyxl) {
    REQUIRE_READER();
    QTemporaryDir dir;
    INFORM_STATIC_PRINT s = series();
    // Five runs, so each parameter sheet has values in rows 2 to 6 (1000 to 1004) and nothing in
    // row 7.
    s.bStat_Num = 5;
    // These two flags add the results block and the chromatogram file-name column to the parameter
    // sheets.
    s.bFlag_ResultExcel = 1;
    s.bFlag_ChromNamesExcel = 1;
    // The second retention time becomes NaN. It is read back as "NAN" in cell A3 of the time
    // sheet.
    s.dStat_Retime[1] = std::numeric_limits<double>::quiet_NaN();
    const QString file = dir.filePath(QStringLiteral("series.xlsx"));
    QString error;
    ASSERT_TRUE(WriteStatistWorkbook(s, 1, file, &error)) << error.toStdString();
    const Book b = readBack(file);
    // One header sheet plus one sheet per printed parameter, in print-index order.
    EXPECT_EQ(b.names(), (QStringList{"Заголовок", "Площадь", "Время", "Концент.П.", "Калькул."}));
    EXPECT_EQ(b.text(0, "A1"), QStringLiteral("Поверка - расчет относительного СКО"));
    EXPECT_TRUE(b.cell(0, "A1")[QStringLiteral("b")].toBool());
    EXPECT_EQ(b.text(0, "A2"), QStringLiteral("Номер хроматографа"));
    EXPECT_EQ(b.number(0, "B2"), 3);
    EXPECT_EQ(b.text(0, "B3"), QStringLiteral("Kristall-2000"));
    EXPECT_EQ(b.text(0, "B6"), QStringLiteral("Ivanova"));
    expectWidth(b, 0, "A", 50);
    expectWidth(b, 0, "B", 50);
    // A parameter sheet: values, file names, the abnormal column caption, the results block.
    EXPECT_EQ(b.text(1, "A1"), QStringLiteral("Площадь"));
    EXPECT_EQ(b.text(1, "B1"), QStringLiteral("Хроматограмма"));
    EXPECT_EQ(b.text(1, "C1"), QStringLiteral("Хроматограмма"));
    EXPECT_EQ(b.number(1, "A2"), 1000);
    EXPECT_EQ(b.format(1, "A2"), QStringLiteral("General"));
    EXPECT_EQ(b.number(1, "A6"), 1004);
    EXPECT_FALSE(b.has(1, "A7"));
    EXPECT_EQ(b.text(1, "B6"), QStringLiteral("run-05.chr"));
    // The results block starts at row 8, after the five values and a blank row 7. Captions are in
    // column A and values in column B, from the probability in row 10 to the abnormal count in row
    // 18.
    EXPECT_EQ(b.text(1, "A8"), QStringLiteral("Результаты"));
    EXPECT_EQ(b.text(1, "A10"), QStringLiteral("Доверительная вероятность"));
    EXPECT_EQ(b.number(1, "B10"), 0.95);
    EXPECT_EQ(b.number(1, "B11"), 10);
    EXPECT_EQ(b.number(1, "B12"), 1004.5123);
    EXPECT_EQ(b.number(1, "B18"), 1);
    EXPECT_FALSE(b.has(1, "A19"));
    expectWidth(b, 1, "A", 30);
    expectWidth(b, 1, "B", 50);
    // The eleven number formats are in the file, whether a cell uses them or not.
    QStringList formats;
    for (const auto& f : b.root[QStringLiteral("formats")].toArray()) formats << f.toString();
    for (const char* code : {"0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000", "0.00E+00",
                             "0.000E+00", "0.0000E+00", "0.00000E+00", "0.000000E+00"})
        EXPECT_TRUE(formats.contains(QLatin1String(code))) << code << " in "
                                                           << formats.join(' ').toStdString();
    // A value that is no number stays visible as text, never a made-up 0.
    EXPECT_EQ(b.text(2, "A3"), QStringLiteral("NAN"));
    // The calculator: its own count, no file names and no results.
    EXPECT_EQ(b.number(4, "A13"), 51);
    EXPECT_FALSE(b.has(4, "B1"));
    EXPECT_FALSE(b.has(4, "B2"));
    EXPECT_FALSE(b.has(4, "A15"));
}

TEST(StatistWorkbook, EnglishCaptionsWithoutEnglishLineStayEmpty) {
    // The caption is split at "\r\n": language 1 takes the first line and language 2 the second. A
    // missing second line gives an empty caption, not the first line.
    EXPECT_EQ(HeaderCaption("Имя хроматографа\r\n", 2), QString());
    EXPECT_EQ(HeaderCaption("Имя хроматографа\r\n", 1), QStringLiteral("Имя хроматографа"));
    EXPECT_EQ(HeaderCaption("Компонент\r\nComponent", 2), QStringLiteral("Component"));
}

TEST(StatistWorkbook, CountsBeyondTheBlockAreCut) {
    REQUIRE_READER();
    QTemporaryDir dir;
    INFORM_STATIC_PRINT s = series();
    // Both counts are cut to 15, so the last value sits in row 16. Area row 16 is 1000 + 14 = 1014
    // and calculator row 16 is 40 + 14 = 54.
    s.bStat_Num = 200;
    s.bStat_NumCalc = 255;
    const QString file = dir.filePath(QStringLiteral("long.xlsx"));
    QString error;
    // Language 2 names the first sheet "Header".
    ASSERT_TRUE(WriteStatistWorkbook(s, 2, file, &error)) << error.toStdString();
    const Book b = readBack(file);
    EXPECT_EQ(b.names().first(), QStringLiteral("Header"));
    EXPECT_EQ(b.number(1, "A16"), 1014);
    EXPECT_FALSE(b.has(1, "A17"));
    EXPECT_EQ(b.number(4, "A16"), 54);
}

TEST_F(StatistReportTest, ExportModeWritesTheWorkbookAndAFailureKeepsTheOldFile) {
    QTemporaryDir dir;
    TDataModule1 dm(1);
    dm.Statist = series();
    dm.ExportMode = true;
    job.CS_EXPORT = true;
    const QString file = dir.filePath(QStringLiteral("stat.xlsx"));
    // The target file name travels in the record's fixed-size field, cut to fit by setText.
    setText(dm.Statist.szImport_Name, file.toUtf8().constData());
    ASSERT_TRUE(ExportStatistWorkbook(dm, job));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(messages.requests.empty());

    // A folder that does not exist: the warning names the file, nothing is written.
    const QString bad = dir.filePath(QStringLiteral("missing/stat.xlsx"));
    setText(dm.Statist.szImport_Name, bad.toUtf8().constData());
    // A folder that does not exist makes the export fail with exactly one warning, whose text
    // starts with the file path.
    EXPECT_FALSE(ExportStatistWorkbook(dm, job));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].icon, platform::MessageIcon::Warning);
    EXPECT_TRUE(
        messages.requests[0].text.startsWith(bad + QStringLiteral(" Ошибка экспорта в файл")));
    EXPECT_FALSE(QFile::exists(bad));
    // The earlier file is untouched by the failure.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // xlsx is a zip container, so a "PK" start shows the earlier workbook is still intact.
    EXPECT_TRUE(f.readAll().startsWith("PK"));
}

// The workbook is xlsx: asked for under an .xls name (any case) it is written under .xlsx, and
// the job says so; other names are kept as given.
TEST_F(StatistReportTest, XlsNameGetsTheWorkbooksOwnExtension) {
    // Each case pairs the name asked for with the one expected on disk.
    struct Case {
        const char* asked;
        const char* written;
    };
    const Case cases[] = {{"stat.xls", "stat.xlsx"},
                          {"STAT.XLS", "STAT.XLSX"},
                          {"stat.xlsx", "stat.xlsx"},
                          {"stat", "stat"},
                          {"stat.xls.bak", "stat.xls.bak"}};
    // Each case gets its own temp folder and a cleared message list, so the file listing and
    // message count belong to that case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        QTemporaryDir dir;
        messages.requests.clear();
        TDataModule1 dm(2);
        // Set to 2 so the information message below is the English one.
        LangIndex = 2;
        dm.Statist = series();
        dm.ExportMode = true;
        job.CS_EXPORT = true;
        const QString asked = dir.filePath(QLatin1String(c.asked));
        const QString written = dir.filePath(QLatin1String(c.written));
        setText(dm.Statist.szImport_Name, asked.toUtf8().constData());
        ASSERT_TRUE(ExportStatistWorkbook(dm, job));
        // Exactly one file is written, under the expected name, and no .xls copy is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QLatin1String(c.written)});
        // A message is only sent when the name was changed.
        if (asked == written) {
            EXPECT_TRUE(messages.requests.empty());
        } else {
            ASSERT_EQ(messages.requests.size(), 1u);
            EXPECT_EQ(messages.requests[0].icon, platform::MessageIcon::Information);
            EXPECT_EQ(messages.requests[0].text,
                      asked + QStringLiteral(" - the workbook is in xlsx format, written as ") +
                          written);
        }
        // Restores the global language for the next case, not just at TearDown.
        LangIndex = 1;
    }
}
