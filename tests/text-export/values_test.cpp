// Export type 13: the semicolon-separated values of the fixture chromatogram, byte for byte, and
// hostile indexes in the tables it repeats.
#include <gtest/gtest.h>

#include <climits>

#include "export_fixture.h"
#include "reports/textexport/text_exports.h"

using namespace tiberlan::reports;
using exportfixture::encoded;
using exportfixture::Export;
using exportfixture::fileLines;
using tiberlan::records::CodePage;

namespace {

// Worked out by hand: numbers of the numeric columns in full precision with the program's ","
// separator, other cells as the report shows them; the hidden TCD detector is left out; the
// sample name's lines each followed by a blank; fields with ";" or '"' quoted.
const char* const kValues =
    "Номер хроматографа;3;\r\n"
    "Tип хроматографа;Тиберлан-3000;\r\n"
    "Имя рабочего метода;C:\\Methods\\gasmethod1.met;\r\n"
    "Имя хроматографа;Chrom 'A';\r\n"
    "Номер пробы;17;\r\n"
    "Номер анализа;42;\r\n"
    "Наименование пробы;\"Sample; \"\"X\"\" line 2 \";\r\n"
    "Имя оператора;Ivanov;\r\n"
    "Имя доп.расчета;gas.add;\r\n"
    "Число пиков;5;\r\n"
    "Число идентифицированных обьектов;2;\r\n"
    "Число групп;1;\r\n"
    "Дата и время записи;15.03.2023 12:00:00;\r\n"
    "Тип расчета;Внутренний стандарт - Propane;\r\n"
    "Наименование метода;Gas method;\r\n"
    "Пики;FID;\r\n"
    "№;Время, мин;Компонент;Высота,мв;Тип;Группа;\r\n"
    "1;1;Methane;10;Б-Б   ;1,2;\r\n"
    "2;1,5;Ethane;123456,7;Б-Б   ;1,2;\r\n"
    "3;2;Propane;30;Б-Б   ;1,2;\r\n"
    "Идентификация;\r\n"
    "№;Компонент;Детектор;%vol;Высота,мв;\r\n"
    "1;Methane;FID;12,5;10;\r\n"
    "2;Ethane;TCD;87,5;50;\r\n"
    "Группы;\r\n"
    "№;Группа;Детектор;Время начала, мин;Время конца, мин;%vol;\r\n"
    "1;Heavy;TCD;2,5;4,25;50;\r\n"
    "Дополнительный Расчет;\r\n"
    "Title line;\r\n"
    "A;1,5;\"\"\"q\"\"\";\r\n"
    "\"B;x\";2;\r\n";

}  // namespace

TEST(SemicolonValues, FixtureInAnsiCodePage) {
    Export e;
    e.fmt.decimalSep = ',';
    e.ch->method.bPrint_AddCalc = 1;
    e.ch->CalcInfo = "Title line\r\nA\t1,5\t\"q\"\r\nB;x\t 2 ";
    const QByteArray bytes = SemicolonValues(e.input());
    EXPECT_EQ(bytes, encoded(kValues, CodePage::CP1251));
    EXPECT_TRUE(bytes.startsWith("\xCD\xEE\xEC\xE5\xF0 "));  // "Номер " in CP1251
}

TEST(SemicolonValues, FullPrecisionWhereTheReportRounds) {
    Export e;
    e.ch->ChromPeak[0].dRetime = 1.23456789012;
    e.ch->ChromIdent[0].dConcen = 1.0 / 3;
    e.ch->method.bPrint_Group = 0;
    const QStringList lines = fileLines(SemicolonValues(e.input()), CodePage::CP1251);
    EXPECT_TRUE(lines.contains(QStringLiteral("1;1.23456789012;Methane;10;Б-Б   ;1,2;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("1;Methane;FID;0.333333333333333;10;")));
}

TEST(SemicolonValues, HostileIndexesGiveEmptyCells) {
    Export e;
    auto& ids = e.ch->ChromIdent;
    e.ch->Chrom.iChrom_Ident = 2;
    ids[0].bCanMain = 1;     // TCD, offset 3
    ids[0].iMainPeak = 996;  // peak 999: within the first 1000 but past the loaded peaks
    ids[1].bCanMain = 1;
    ids[1].iMainPeak = INT_MAX;  // would overflow with the detector offset
    ids[2].bCanMain = 9;         // no detector works on channel 9
    ids[2].iNumIdent = INT_MAX;
    e.ch->ChromGroup[0].iNumGroup = -5;
    e.ch->Detectors[0].Offset = 100000;  // beyond the peak list: no rows
    for (int i = 0; i < 11; ++i) e.pi.bOut_TabComp[i] = e.pi.bOut_TabGroup[i] = 1;
    const QStringList lines = fileLines(SemicolonValues(e.input()), CodePage::CP1251);
    const int peaks = lines.indexOf(QStringLiteral("Пики;FID;"));
    ASSERT_GE(peaks, 0);
    EXPECT_EQ(lines[peaks + 2], QStringLiteral("Идентификация;"));  // header, no peak rows
    const int ident = peaks + 2;
    EXPECT_EQ(lines[ident + 2], QStringLiteral(";;;;;;;;;;;"));
    EXPECT_EQ(lines[ident + 3], QStringLiteral(";;;;;;;;;;;"));
    EXPECT_EQ(lines[ident + 4], QStringLiteral(";;;;;;;;;;;"));
    EXPECT_EQ(lines[ident + 5], QStringLiteral("Группы;"));
    // An unknown method group: no name and no window, the values of the record itself.
    EXPECT_EQ(lines[ident + 7], QStringLiteral("1;;TCD;;;50;0;0;0;0;0;"));
}
