// Export types 9 and 10: the text report of the fixture chromatogram, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "export_fixture.h"
#include "reports/textexport/text_exports.h"

using namespace tiberlan::reports;
using exportfixture::encoded;
using exportfixture::Export;
using exportfixture::fileLines;
using tiberlan::records::CodePage;

namespace {

// Worked out by hand: labels in fields of 40 (shorter ones get 41 characters) and two blanks;
// peak columns №(5) Время(10) Компонент(round 6.5 = 6) Высота(round 9.4 = 9) Тип(3)
// Группа(round 2.5 = 2); the hidden TCD detector has its header line only.
// clang-format off
const char* const kTextReport =
    "Номер хроматографа" "                         " "3\r\n"
    "Tип хроматографа" "                           " "Тиберлан-3000\r\n"
    "Имя рабочего метода" "                        " "C:\\Methods\\gasmethod1.met\r\n"
    "Имя хроматографа" "                           " "Chrom 'A'\r\n"
    "Номер пробы" "                                " "17\r\n"
    "Номер анализа" "                              " "42\r\n"
    "Наименование пробы" "                         " "Sample; \"X\"\r\n"
    "line 2\r\n"
    "Имя оператора" "                              " "Ivanov\r\n"
    "Имя доп.расчета" "                            " "gas.add\r\n"
    "Число пиков" "                                " "5\r\n"
    "Число идентифицированных обьектов" "          " "2\r\n"
    "Число групп" "                                " "1\r\n"
    "Дата записи" "                                " "15.03.2023\r\n"
    "Время записи" "                               " "12:00:00\r\n"
    "Тип расчета" "                                " "Внутренний стандарт - Propane\r\n"
    "Наименование метода" "                        " "Gas method\r\n"
    "\r\n"
    "Пики\r\n"
    "\r\n"
    "№" "       " "Время, мин" "  " "Компон" "  " "Высота,мв" "  " "Тип" "  " "Гр" "  " "\r\n"
    "1" "       " "1.00" "         " "Methan" "  " "10.00" "       " "Б-Б" "  " "1," "  " "\r\n"
    "2" "       " "1.50" "         " "Ethane" "  " "123456.70" "  " "Б-Б" "  " "1," "  " "\r\n"
    "3" "       " "2.00" "         " "Propan" "  " "30.00" "       " "Б-Б" "  " "1," "  " "\r\n"
    "\r\n"
    "№" "       " "Время, мин" "  " "Компон" "  " "Высота,мв" "  " "Тип" "  " "Гр" "  " "\r\n"
    "\r\n"
    "Идентификация\r\n"
    "\r\n"
    "№" "       " "Компонент" "    " "Детектор" "  " "%vol" "      " "Высота,мв" "  " "\r\n"
    "1" "       " "Methane" "      " "FID" "        " "12.500" "    " "10.00" "       " "\r\n"
    "2" "       " "Ethane" "       " "TCD" "        " "87.500" "    " "50.00" "       " "\r\n"
    "\r\n"
    "Группы\r\n"
    "\r\n"
    "№" "       " "Группа" "     " "Детектор" "  " "Время на" "  " "Время ко" "  " "%vol" "       " "\r\n"
    "1" "       " "Heavy" "      " "TCD" "        " "2.50" "       " "4.25" "       " "50.00" "      " "\r\n";
// clang-format on

}  // namespace

TEST(TextReport, FixtureAnsiAndOem) {
    Export e;
    const DataExportInput& in = e.input();
    const QByteArray ansi = TextReport(in, false);
    EXPECT_EQ(ansi, encoded(kTextReport, CodePage::CP1251));
    const QByteArray oem = TextReport(in, true);
    EXPECT_EQ(oem, encoded(kTextReport, CodePage::CP866));
    // "№" is 0xB9 in CP1251 and 0xFC in CP866; "П" 0xCF and 0x8F.
    EXPECT_TRUE(ansi.contains("\r\n\xCF\xE8\xEA\xE8\r\n"));
    EXPECT_TRUE(oem.contains("\r\n\x8F\xA8\xAA\xA8\r\n"));
    EXPECT_TRUE(ansi.contains("\r\n\xB9       "));
    EXPECT_TRUE(oem.contains("\r\n\xFC       "));
}

TEST(TextReport, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    Export e;
    // "‰" (0x89 as stored) exists in CP1251 but not in CP866.
    fixture::setName(e.ch->Chrom.szNameMan, "");
    e.ch->Chrom.szNameMan[0] = '\x89';
    e.ch->Chrom.szNameMan[1] = 'Z';
    e.ch->method.bPrint_Peak = e.ch->method.bPrint_Ident = e.ch->method.bPrint_Group = 0;
    const DataExportInput& in = e.input();
    EXPECT_TRUE(TextReport(in, false).contains("  \x89Z\r\n"));
    EXPECT_TRUE(TextReport(in, true).contains("  ?Z\r\n"));
}

TEST(TextReport, HostileWidthSettings) {
    Export e;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 12; ++i) e.pi.bOut_TabPeak[i] = 0;
    e.pi.bOut_TabPeak[1] = e.pi.bOut_TabPeak[4] = e.pi.bOut_TabPeak[5] = e.pi.bOut_TabPeak[6] = 1;
    e.pi.fWidth_TabPeak[1] = nan;
    e.pi.fWidth_TabPeak[4] = -1e9f;
    e.pi.fWidth_TabPeak[5] = inf;
    e.pi.fWidth_TabPeak[6] = 3e38f;
    e.ch->method.bPrint_Ident = e.ch->method.bPrint_Group = 0;
    const QStringList lines = fileLines(TextReport(e.input(), false), CodePage::CP1251);
    // Header of the FID block: NaN and negative widths keep nothing, huge ones are capped.
    const int header = lines.indexOf(QStringLiteral("Пики")) + 2;
    ASSERT_GT(header, 1);
    const QString expected = QStringLiteral("  ") + QStringLiteral("  ") +
                             QStringLiteral("Высота,мв") + QString(255 - 9 + 1 + 2, u' ') +
                             QStringLiteral("Площадь,мв*мин") + QString(255 - 14 + 1 + 2, u' ');
    EXPECT_EQ(lines[header], expected);
    for (const QString& line : lines) EXPECT_LE(line.size(), 2 * (kMaxTextFieldWidth + 3) + 4);
}

TEST(TextReport, ComponentsNotFoundKeepEveryComponent) {
    // Listing method components: component 2 has a result, component 0 has none. The report
    // prints all three components, and so does the text report.
    Export e;
    e.pi.bOutNoIdent = 1;
    e.ch->ChromIdent[0].iNumIdent = 2;
    e.ch->method.bPrint_Peak = e.ch->method.bPrint_Group = 0;
    for (int i = 0; i < 11; ++i) e.pi.bOut_TabComp[i] = 0;
    e.pi.bOut_TabComp[0] = e.pi.bOut_TabComp[1] = e.pi.bOut_TabComp[5] = 1;
    const QStringList lines = fileLines(TextReport(e.input(), false), CodePage::CP1251);
    const QStringList tail = lines.mid(lines.size() - 4);
    // clang-format off
    EXPECT_EQ(tail, (QStringList{
        "№" "       " "Компонент" "    " "%vol" "      ",
        "1" "       " "Methane" "      " "-" "         ",
        "2" "       " "Ethane" "       " "87.500" "    ",
        "3" "       " "Propane" "      " "12.500" "    ",
    }));
    // clang-format on
}

TEST(TextReport, ComponentsNotFoundAreListedWithoutAnyIdentification) {
    // Nothing identified at all: the report table, the workbook and the LIMS document still list
    // the method's components, and so does the text report.
    Export e;
    e.pi.bOutNoIdent = 1;
    e.ch->Chrom.iChrom_Ident = -1;
    e.ch->method.bPrint_Peak = e.ch->method.bPrint_Group = 0;
    for (int i = 0; i < 11; ++i) e.pi.bOut_TabComp[i] = 0;
    e.pi.bOut_TabComp[0] = e.pi.bOut_TabComp[1] = 1;
    const QStringList lines = fileLines(TextReport(e.input(), false), CodePage::CP1251);
    const QStringList tail = lines.mid(lines.size() - 3);
    ASSERT_EQ(tail.size(), 3);
    EXPECT_TRUE(tail[0].startsWith(QStringLiteral("1"))) << tail[0].toStdString();
    EXPECT_TRUE(tail[0].contains(QStringLiteral("Methane")));
    EXPECT_TRUE(tail[2].contains(QStringLiteral("Propane")));
}
