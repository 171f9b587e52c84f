// Export type 12: the protocol text of the fixture chromatogram, byte for byte, and its rules for
// long sample names, hostile indexes and the optional coefficient column.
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

// Worked out by hand: lines padded to 56; the identification table right-aligned to 3, 9, 10,
// 10, 10, 10 with the name column last; a record's main peak counts among its detector's peaks
// (record 1 is on the second detector, whose peaks start at 3: it takes peak 4 of the whole
// list, not peak 1 of the first detector); the totals' height 123466.7 takes two decimals; the
// program's "," separator is not used.
// clang-format off
const char* const kProtocol =
    "\r\n"
    "ПРОБА:   ABCD-Sample; \"X\" line 2" "                        " "\r\n"
    "Дата/время отбора: 15/03/2023 12:00:00" "                  " "\r\n"
    "MЕТОД: gasmetho.MET;  Оператор: Ivanov" "                  " "\r\n"
    "Файл run1.CHR     дата/время записи 15/03/2023 12:00:00" " " "\r\n"
    "Опорный канал: 2\r\n"
    " \r\n"
    "Метод расчета: Внутренний стандарт - Propane\r\n"
    " \r\n"
    "  N" "    Время" "    Высота" "   Площадь" "     Коэф." "    Конц.%" "    Название" "\r\n"
    "                                                    " "\r\n"
    "  1" "     1.00" "    10.000" "   100.000" " 1.235e+03" "    12.500" "    Methane" "\r\n"
    "  2" "     3.00" "    50.000" "   500.000" " 1.235e-04" "    87.500" "    Ethane" "\r\n"
    "_______________________________________________________________" "\r\n"
    "   " "    20.00" " 123466.70" "   300.000" "          " "   100.000" "\r\n"
    "\r\n";
// clang-format on

}  // namespace

TEST(ProtocolText, FixtureInOemCodePage) {
    Export e;
    e.fmt.decimalSep = ',';
    e.fmt.shortDate = QStringLiteral("dd.MM.yyyy");
    const QByteArray bytes = ProtocolText(e.input());
    EXPECT_EQ(bytes, encoded(kProtocol, CodePage::CP866));
    // "П" of "ПРОБА" is 0x8F in CP866; the Latin "M" of "MЕТОД" stays 0x4D.
    EXPECT_TRUE(bytes.startsWith("\r\n\x8F"));
    EXPECT_TRUE(bytes.contains("\r\nM\x85\x92\x8E\x84: "));
}

TEST(ProtocolText, LongSampleNameContinues) {
    Export e;
    fixture::setName(e.ch->method.szCode, "AB");
    fixture::setName(e.ch->Chrom.szProba,
                     "first line\r\n01234567890123456789012345678901234567890123456789ABCDEFGHIJ");
    const QStringList lines = fileLines(ProtocolText(e.input()), CodePage::CP866);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("ПРОБА:   AB-first line 012345678901234567890123456789012"));
    EXPECT_EQ(lines[2], QStringLiteral("        34567890123456789ABCDEFGHIJ"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Дата/время отбора: ")));
}

TEST(ProtocolText, HostilePeakAndComponentIndexes) {
    Export e;
    INFORM_CHROM& h = e.ch->Chrom;
    h.iChrom_Ident = 2;
    auto& ids = e.ch->ChromIdent;
    ids[0].iMainPeak = -3;  // before the list
    ids[0].iNumIdent = -1;
    ids[1].iMainPeak = 5;  // one past the 5 loaded peaks
    ids[1].iNumIdent = 3;  // one past the 3 components
    ids[2].iMainPeak = INT_MAX;
    ids[2].iNumIdent = INT_MAX;
    const QStringList lines = fileLines(ProtocolText(e.input()), CodePage::CP866);
    const QString blank42(42, u' ');
    const QStringList rows = lines.mid(11, 3);
    EXPECT_EQ(rows, (QStringList{blank42 + "    12.500" + "    ", blank42 + "    87.500" + "    ",
                                 blank42 + "     0.000" + "    "}));

    // A header count far beyond the list reads only the records the list holds.
    h.iChrom_Ident = 1'000'000;
    const QStringList all = fileLines(ProtocolText(e.input()), CodePage::CP866);
    EXPECT_EQ(all.size(), 9 + 2 + int(e.ch->ChromIdent.size()) + 2 + 1);
}

TEST(ProtocolText, NormalisationHasNoCoefficientColumn) {
    struct Case {
        int concFormat;
        const char* conc;
    };
    // Concentration decimals follow the report's concentration column, at most 4, else 2.
    const Case cases[] = {{0, "12.5"}, {2, "12.500"}, {4, "12.5000"}, {5, "12.5000"}, {7, "12.50"}};
    for (const Case& c : cases) {
        Export e;
        e.ch->method.bType_Calcul = 0;
        e.pi.bNum_TabComp[5] = std::uint8_t(c.concFormat);
        const QStringList lines = fileLines(ProtocolText(e.input()), CodePage::CP866);
        ASSERT_GE(lines.size(), 12);
        EXPECT_EQ(lines[7], QStringLiteral("Метод расчета: Нормализация"));
        EXPECT_EQ(lines[9],
                  QStringLiteral("  N    Время    Высота   Площадь    Конц.%    Название"));
        EXPECT_EQ(lines[11], QStringLiteral("  1     1.00    10.000   100.000") +
                                 QString::fromUtf8(c.conc).rightJustified(10, u' ') +
                                 QStringLiteral("    Methane"))
            << c.concFormat;
    }
}
