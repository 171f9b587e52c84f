// The chromatogram report from a chromatogram built in code: sections as the print settings
// say, both languages, bad counts and dates, title blocks and the PDF export.
#include "reports/chrom_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <functional>
#include <variant>

#include "engine/Prepared.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/message_sink.h"
#include "records/text.h"
#include "reports/data_module1.h"
#include "support.h"

using namespace tiberlan;

namespace {

// Takes the size from the field's array type, so each call passes the field's real capacity to
// setAnsiText and a caller can never give a wrong length.
template <std::size_t N>
void setText(char (&field)[N], const char* utf8) {
    records::setAnsiText(field, N, utf8);
}

// One detector with three peaks, every section of a chromatogram job asked for.
std::unique_ptr<TChromModule> chromatogram() {
    // Builds the chromatogram that every test starts from and then edits. Tests change fields on
    // the returned module instead of building their own, so the names, peaks and temperatures set
    // here are what most text checks look for.
    auto ch = std::make_unique<TChromModule>();
    INFORM_CHROM& c = ch->Chrom;
    TYPE_METHOD& m = ch->method;
    // Each bPrint_ flag switches on one section of the main page. SectionsSwitchedOffDoNotPrint
    // clears some of them and expects their captions to be gone, so a section added here needs its
    // caption checked there too.
    m.bPrint_Title = m.bPrint_Man = m.bPrint_ChromDev = m.bPrint_Comment = 1;
    m.bPrint_Peak = m.bPrint_Journal = m.bPrint_Temp = m.bPrint_Contr = m.bPrint_Gaz = 1;
    m.bPrint_Column = m.bPrint_Proba = m.bPrint_Proc = 1;
    // The detector temperature 250 is the value the first test looks for next to its caption. The
    // injector and column values only have to be there.
    m.dContr_TempD = 250;
    m.dContr_TempI = 220;
    m.dContr_TempC0 = 80;
    m.dContr_Gaz[0] = 30;
    setText(m.szName, "Natural gas");
    c.fChrom_Acp = 10;
    c.iChrom_NP[0] = 2;
    c.iChrom_Ident = -1;
    c.iChrom_Group = -1;
    c.bNum_Col = 0;
    setText(c.szCol_Name1, "HP-PLOT Q");
    c.dCol_Leng1 = 30;
    c.dCol_Diam1 = 0.53;
    // The Cyrillic texts are stored as 8-bit text through setAnsiText and must come back unchanged
    // in the prepared pages. The comment with square brackets checks that record text is printed
    // as it is and not read as a report expression.
    setText(c.szNameChrom, "Кристалл 2000М");
    setText(c.szNameMan, "Петров");
    setText(c.szComm, "Контрольный образец [не выражение]");
    setText(c.szProba, "Газ природный, проба 7");
    // Both times are day counts whose fraction is the time of day. The .5 here gives the 12:00:00
    // that DatesFollowTheReportLanguage expects, and the sample time is a quarter day earlier.
    c.dtDateTime = 46370.5;
    c.dtDateTimeProba = 46370.25;
    ch->DetectorsCount = 1;
    // There is one detector, matching DetectorsCount.
    // ProcessingParametersAndEventsPrintPerMethodDetector adds a second one at index 1 with the
    // same kind of initializer.
    ch->Detectors[0] = TDetector{"ПИД", 0, 0, 0, 3, true, true, 0, 1, 0};
    // Peak p gets retention time 1.25 + p, height 10 (p + 1) and area 100 (p + 1). For the three
    // peaks these are 1.25/2.25/3.25, 10/20/30 and 100/200/300.
    for (int p = 0; p < 3; ++p) {
        INFORM_PEAK& pk = ch->ChromPeak[static_cast<std::size_t>(p)];
        pk.dRetime = 1.25 + p;
        pk.dHeight = 10.0 * (p + 1);
        pk.dArea = 100.0 * (p + 1);
        pk.iComp = -1;
    }
    // The two sums equal the totals of the peaks above: areas 100 + 200 + 300 = 600 and heights 10
    // + 20 + 30 = 60.
    c.dChrom_SumPar[0] = 600;
    c.dChrom_SumPar[1] = 60;
    return ch;
}

// Shows all 12 peak-table columns, each 10 wide with bNum_TabPeak 1, and all 4 journal columns,
// each 15 wide. The file name "run-0007.chr" is the text that tests use to check the report still
// prints.
INFORM_PRINT printSettings() {
    INFORM_PRINT pi{};
    pi.iPrint_Version = 16;
    for (int i = 0; i < 12; ++i) {
        pi.bOut_TabPeak[i] = 1;
        pi.fWidth_TabPeak[i] = 10;
        pi.bNum_TabPeak[i] = 1;
    }
    for (int i = 0; i < 4; ++i) {
        pi.bOut_TabBook[i] = 1;
        pi.fWidth_TabBook[i] = 15;
    }
    // An index of -1 keeps the current printer with its own settings, as the case "current printer
    // (-1) keeps its settings" in the data-module tests shows.
    pi.iPrint_Index = -1;
    setText(pi.szNameFile, "run-0007.chr");
    return pi;
}

class ChromReport : public ::testing::Test {
  protected:
    void SetUp() override {
        reportstest::ensureApp();
        // Routes every message the report code raises into messages.requests instead of showing
        // it, so tests can assert on the count, text and icon of what was raised.
        platform::setMessageSink(&messages);
        // The language is reset to 1 for each test because EnglishProgramPrintsEnglishCaptions and
        // DatesFollowTheReportLanguage change this global.
        LangIndex = 1;
        ASSERT_TRUE(dir.isValid());
        // Marks the job as a chromatogram job. The export tests add CS_EXPORT on top of this.
        job.CS_CHROM = true;
    }
    void TearDown() override {
        // Unhooks the sink before the fixture's messages member is destroyed, so the global no
        // longer points at a finished test's recorder.
        platform::setMessageSink(nullptr);
        LangIndex = 1;
    }
    // The text items of all prepared pages.
    std::vector<const engine::TextItem*> items(const TDataModule1& dm) {
        // Walks every prepared page and keeps only the text items, since std::get_if skips the
        // other alternatives of engine::Item. Tests then read each cell's rect, font index and
        // wrap flag.
        std::vector<const engine::TextItem*> out;
        for (const engine::PreparedPage& page : dm.CommonReport->prepared().pages())
            for (const engine::Item& it : page.items)
                if (const auto* t = std::get_if<engine::TextItem>(&it)) out.push_back(t);
        return out;
    }
    // Prepares the report and returns the text of all pages.
    QString prepare(TDataModule1& dm, TChromModule& chrom) {
        QString error;
        // EXPECT rather than ASSERT: a failed prepare is reported with its error text, and the
        // test still goes on to check whatever pages exist.
        EXPECT_TRUE(reports::PrepareChromReport(dm, chrom, job, &error)) << error.toStdString();
        const engine::PreparedReport& r = dm.CommonReport->prepared();
        QStringList pages;
        // Cells of one page are joined with '|' and pages with '#'. A test can then match a
        // caption and its value as "caption|value", or a lone cell as "|1|".
        for (int p = 0; p < r.pageCount(); ++p) pages << r.pageTexts(p).join(QLatin1Char('|'));
        return pages.join(QLatin1Char('#'));
    }
    QString write(const QString& name, const QByteArray& bytes) {
        // The file is closed when f leaves scope, so its bytes are on disk before the report reads
        // the returned path.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    platform::RecordingMessageSink messages;
    QTemporaryDir dir;
    TComStrEncode job;
};

}  // namespace

TEST_F(ChromReport, PrintsTheSectionsThePrintSettingsAskFor) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    // Switches the event journal on in the print settings. With no events recorded it prints the
    // empty-journal text "Событий нет" that the list below expects.
    dm.PrintInfo.bPrint_Journal = 1;
    auto chrom = chromatogram();
    const QString text = prepare(dm, *chrom);
    // Covers the program title, the file name from printSettings, the operator, the device, the
    // comment, the detector temperature 250, the column and the sample, plus the processing and
    // gas-flow captions.
    for (const char* s :
         {"Tiberlan v2.1", "Хроматограмма", "run-0007.chr", "Петров", "Кристалл 2000М",
          "Контрольный образец [не выражение]", "Параметры управления", "Температура детектора, °С",
          "250", "Пики", "Проба", "Газ природный, проба 7", "HP-PLOT Q", "Колонка 1", "Событий нет",
          "Параметры обработки", "Расходы газов-носителей", "Газ 1, мл/мин", "Азот"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // The main page holds the sections only: signature lines belong in the closing block.
    EXPECT_FALSE(text.contains(QStringLiteral("Подпись:")));
    // Peak rows: retention times of the three peaks.
    EXPECT_TRUE(text.contains(QStringLiteral("|1|"))) << text.toStdString();
    // Preparing a chromatogram job turns ChromPrint on and MethodPrint off. It also widens
    // LimitPageWidth from the 630 of a fresh module (see DataModule.CreationState) to 650.
    EXPECT_EQ(dm.ChromPrint, true);
    EXPECT_EQ(dm.MethodPrint, false);
    EXPECT_EQ(dm.LimitPageWidth, 650);
}

TEST_F(ChromReport, SectionsSwitchedOffDoNotPrint) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    auto chrom = chromatogram();
    TYPE_METHOD& m = chrom->method;
    // Clears seven section flags. With bPrint_Title off, even the device name from the title block
    // must disappear, while the file name still prints, so the report is not empty.
    m.bPrint_Peak = m.bPrint_Temp = m.bPrint_Contr = m.bPrint_Proba = m.bPrint_Column = 0;
    m.bPrint_Proc = m.bPrint_Title = 0;
    const QString text = prepare(dm, *chrom);
    for (const char* s : {"Пики", "Параметры управления", "Газ природный", "HP-PLOT Q",
                          "Событий нет", "Кристалл 2000М", "Параметры обработки"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(text.contains(QStringLiteral("run-0007.chr")));
}

TEST_F(ChromReport, EnglishProgramPrintsEnglishCaptions) {
    // Both the global and the module's argument are set to 2 before the module is built. TearDown
    // puts the global back.
    LangIndex = 2;
    TDataModule1 dm(2);
    dm.PrintInfo = printSettings();
    dm.PrintInfo.bPrint_Journal = 1;
    auto chrom = chromatogram();
    const QString text = prepare(dm, *chrom);
    for (const char* s : {"Peaks", "Control parameters", "Chromatogram file name", "Column 1",
                          "Carrier gas flow", "Gas 1, ml/min", "Nitrogen", "Date:", "No Events"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // No Russian caption may remain, and the signature line "Подпись:" is absent in this language
    // too.
    for (const char* s : {"Пики", "Параметры управления", "Подпись:"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s;
}

TEST_F(ChromReport, OutsideCountsAndDatesAreClampedOrLeftEmpty) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    auto chrom = chromatogram();
    INFORM_CHROM& c = chrom->Chrom;
    c.bFlag_MiddleChrom = 1;
    // The count claims 255 averaged-chromatogram names but only 17 are stored. The averaging
    // dataset must stop at 17 and print each name exactly once.
    c.bNum_Middle = 255;  // 17 names are stored
    // Each name sits in a fixed 55-byte slot of szChrom_Middle, so name i starts at byte 55 i, for
    // example byte 880 for the last one (i = 16).
    for (int i = 0; i < 17; ++i) records::setFixedText(c.szChrom_Middle + 55 * i, 55, "avg.chr");
    // A NaN recording date, a sample date of 1e300, a negative text length and a negative
    // component index must all be survived. prepare still has to report success.
    c.dtDateTime = std::numeric_limits<double>::quiet_NaN();
    c.dtDateTimeProba = 1e300;
    c.iLong_Calc = -5;
    // A graph count of 1 << 30 (1073741824) is expected to be clamped, so the graphs dataset runs
    // at most 100 rows.
    chrom->AddCalcGraphCount = 1 << 30;
    chrom->method.iComp_Reper = -7;
    const QString text = prepare(dm, *chrom);
    const engine::UserDataset* avg =
        dm.CommonReport->dataset(QStringLiteral("Хроматограммы усреднения-список"));
    ASSERT_NE(avg, nullptr);
    EXPECT_EQ(avg->rangeEndCount(), 17);
    EXPECT_EQ(text.count(QStringLiteral("avg.chr")), 17);
    EXPECT_LE(dm.CommonReport->dataset(QStringLiteral("Графики доп.расчетов_AddCalcGraphsDataSet"))
                  ->rangeEndCount(),
              100);
}

TEST_F(ChromReport, TitleBlockFromAFile) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    // These two flags switch on the title and closing blocks, whose file paths go into
    // szFirst_Name and szLast_Name below.
    dm.PrintInfo.bFlag_PageFirst = 1;
    dm.PrintInfo.bFlag_PageLast = 1;
    // A small RTF file: a bold first paragraph written with \'xx escapes, then "Lab No. 7" after
    // \b0 turns bold off.
    const QString title = write(QStringLiteral("title.rtf"),
                                "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\b "
                                "\\'cb\\'e0\\'e1\\'ee\\'f0\\'e0\\'f2\\'ee\\'f0\\'e8\\'ff\\b0\\par "
                                "Lab No. 7\\par}");
    // The closing file is plain text with blanks around the words. The check needs only the words,
    // not the spacing.
    const QString end = write(QStringLiteral("end.txt"), "  Checked by QA  \n");
    records::setAnsiText(dm.PrintInfo.szFirst_Name, sizeof dm.PrintInfo.szFirst_Name,
                         title.toStdString());
    records::setAnsiText(dm.PrintInfo.szLast_Name, sizeof dm.PrintInfo.szLast_Name,
                         end.toStdString());
    auto chrom = chromatogram();
    const QString text = prepare(dm, *chrom);
    EXPECT_TRUE(text.contains(QStringLiteral("Lab No. 7"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Checked by QA")));
    // Both files loaded, so no message was raised.
    EXPECT_TRUE(messages.requests.empty());
    // The rich text keeps its formatting: the first line is bold, the second is not.
    const engine::PreparedReport& r = dm.CommonReport->prepared();
    // Each matching text item adds 1 when its font has the expected weight and -100 when it does
    // not. Exactly one correct item gives 1, a second correct one gives 2, and any wrongly
    // formatted one drives the total negative.
    int bold = 0, plain = 0;
    for (const engine::TextItem* t : items(dm)) {
        if (t->text.contains(QStringLiteral("Лаборатория")))
            bold += r.fonts()[std::size_t(t->font)].bold ? 1 : -100;
        if (t->text.contains(QStringLiteral("Lab No. 7")))
            plain += r.fonts()[std::size_t(t->font)].bold ? -100 : 1;
    }
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(plain, 1);
}

TEST_F(ChromReport, ABrokenOrPlainTitleFilePrintsAsText) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    dm.PrintInfo.bFlag_PageFirst = 1;
    dm.PrintInfo.bFlag_PageLast = 1;
    // RTF that ends inside a group, and an 8-bit plain text file (CP1251).
    const QString title = write(QStringLiteral("broken.rtf"), "{\\rtf1 {{{ Unfinished title");
    const QString end =
        write(QStringLiteral("end.txt"), QByteArray("\xcf\xf0\xee\xe2\xe5\xf0\xe5\xed\xee"));
    records::setAnsiText(dm.PrintInfo.szFirst_Name, sizeof dm.PrintInfo.szFirst_Name,
                         title.toStdString());
    records::setAnsiText(dm.PrintInfo.szLast_Name, sizeof dm.PrintInfo.szLast_Name,
                         end.toStdString());
    auto chrom = chromatogram();
    const QString text = prepare(dm, *chrom);
    EXPECT_TRUE(text.contains(QStringLiteral("Unfinished title"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Проверено"))) << text.toStdString();
    // Neither the damaged RTF nor the plain file raises a message; both fall back to text without
    // comment.
    EXPECT_TRUE(messages.requests.empty());
    // Switched off, the blocks print nothing even with their files in place.
    dm.PrintInfo.bFlag_PageFirst = dm.PrintInfo.bFlag_PageLast = 0;
    const QString off = prepare(dm, *chrom);
    EXPECT_FALSE(off.contains(QStringLiteral("Unfinished title")));
    EXPECT_FALSE(off.contains(QStringLiteral("Проверено")));
}

TEST_F(ChromReport, AHugeOrUnreadableTitleFileNeverStopsTheReport) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    dm.PrintInfo.bFlag_PageFirst = 1;
    const QString huge =
        write(QStringLiteral("huge.rtf"), QByteArray(reports::kMaxRichTextFile + 10, 'x'));
    records::setAnsiText(dm.PrintInfo.szFirst_Name, sizeof dm.PrintInfo.szFirst_Name,
                         huge.toStdString());
    auto chrom = chromatogram();
    const QString text = prepare(dm, *chrom);
    EXPECT_TRUE(dm.TitleRTF.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("run-0007.chr")));
    ASSERT_EQ(messages.requests.size(), 1u);
    // The message is the Russian "cannot open/load file" prefix followed by the full path, with
    // nothing after it.
    EXPECT_EQ(messages.requests[0].text,
              QStringLiteral("Невозможно открыть/загрузить файл ") + huge);
    // A missing file is no error: the block is simply empty.
    messages.requests.clear();
    records::setAnsiText(dm.PrintInfo.szFirst_Name, sizeof dm.PrintInfo.szFirst_Name,
                         dir.filePath(QStringLiteral("none.rtf")).toStdString());
    prepare(dm, *chrom);
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(ChromReport, ExportsAPdfForExportType6) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    // Sets ExportMode on the module, CS_EXPORT on the job and export type 6, so that
    // ShowChromReport writes the file named in szImport_Name.
    dm.ExportMode = true;
    job.CS_EXPORT = true;
    dm.PrintInfo.bImport_Type = 6;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    records::setAnsiText(dm.PrintInfo.szImport_Name, sizeof dm.PrintInfo.szImport_Name,
                         pdf.toStdString());
    auto chrom = chromatogram();
    reports::ShowChromReport(dm, *chrom, job);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with "%PDF", so the first bytes show that a PDF was written.
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_TRUE(messages.requests.empty());
    // An existing file is kept when nobody confirms the overwrite.
    f.close();
    // The size is read before the file is replaced by the 4-byte "keep", so it still belongs to
    // the real PDF for the check below.
    const qint64 size = QFileInfo(pdf).size();
    write(QStringLiteral("out.pdf"), "keep");
    // The second export finds a file in place and asks a Question. The recording sink gives no
    // confirming answer, so the file keeps its 4 bytes.
    reports::ShowChromReport(dm, *chrom, job);
    EXPECT_EQ(QFileInfo(pdf).size(), 4);
    EXPECT_GT(size, 1000);
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].icon, platform::MessageIcon::Question);
}

TEST_F(ChromReport, UnsetSampleDateAndClockTimesPrintPlainly) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    auto chrom = chromatogram();
    // A zero day count would otherwise show as a date in 1899. The checks require that neither
    // such a year nor a "UTC" suffix appears.
    chrom->Chrom.dtDateTimeProba = 0;  // never set
    const QString text = prepare(dm, *chrom);
    EXPECT_TRUE(text.contains(QStringLiteral("Проба")));
    EXPECT_FALSE(text.contains(QStringLiteral("1899"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("UTC"))) << text.toStdString();
}

TEST_F(ChromReport, ProcessingParametersAndEventsPrintPerMethodDetector) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    auto chrom = chromatogram();
    TYPE_METHOD& m = chrom->method;
    // A second detector at index 1 lets events, inversions and filters be placed on one detector
    // and checked to be absent from the other.
    chrom->DetectorsCount = 2;
    chrom->Detectors[1] = TDetector{"ДТП", 1, 1, 3, 0, true, true, 1, 1, 0};
    m.iProc_NumEvent[0] = 2;
    // With element 10 e + d, index 0 is event 0 of detector 0 and index 10 is event 1 of detector
    // 0. This matches iProc_NumEvent[0] = 2 and leaves detector 1 with no integration events.
    m.bProc_TypeEvent[0] = 0;  // event e of detector d: element 10 e + d
    m.dProc_TimeEvent[0] = 0.5;
    m.dProc_ValueEvent[0] = 4;
    m.bProc_TypeEvent[10] = 10;
    m.dProc_TimeEvent[10] = 2.25;
    // The inversion arrays use the same kind of index: element 1 is the first inversion of
    // detector 1, at 3.5.
    m.iProc_NumInvert[1] = 1;
    m.bProc_TypeInvert[1] = 1;
    m.dProc_TimeInvert[1] = 3.5;
    // The outlier filter goes to detector 0 and the median filter to detector 1, so each caption
    // must appear exactly once below.
    m.bFlag_FiltrOut[0] = 1;
    m.iFiltr_WidthOut[0] = 7;
    m.bFlag_FiltrMed[1] = 1;
    m.iFiltr_WidthMed[1] = 9;
    // 0.125 is exact in binary, so it prints as "0.125" however it is rounded.
    m.dProc_ThresH[1] = 0.125;
    const QString text = prepare(dm, *chrom);
    for (const char* s :
         {"Интегрирование - ", "Отрицательные пики", "Пороги", "0.125", "Фильтрация - Детектор",
          "Фильтр выбросов: Порог, точки", "Фильтр по медиане: Ширина, точки",
          "События интегрирования -", "Ширина пика, сек", "Наездник", "2.25", "События инверсии -",
          "Конец инвертирования", "3.5"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // Each detector shows only its own filters; the second has no integration events.
    EXPECT_EQ(text.count(QStringLiteral("Фильтр выбросов")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Фильтр по медиане")), 1);
    EXPECT_EQ(text.count(QString::fromUtf8("События интегрирования -")), 1);
    EXPECT_EQ(text.count(QString::fromUtf8("События инверсии -")), 1);
    // The processing switch of the method decides.
    m.bPrint_Proc = 0;
    const QString off = prepare(dm, *chrom);
    EXPECT_FALSE(off.contains(QStringLiteral("События интегрирования")));
    EXPECT_FALSE(off.contains(QStringLiteral("Интегрирование - ")));
}

TEST_F(ChromReport, TableCellsKeepToTheirColumnsAndThePage) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    for (int i = 1; i < 12; ++i) dm.PrintInfo.fWidth_TabPeak[i] = 10;
    // Per the comment this column shows six decimals, so the area 123456.75 prints as
    // "123456.750000", wider than its 10-wide column.
    dm.PrintInfo.bNum_TabPeak[6] = 5;  // area with six decimals
    auto chrom = chromatogram();
    chrom->ChromPeak[0].dArea = 123456.75;
    prepare(dm, *chrom);
    const engine::PreparedReport& r = dm.CommonReport->prepared();
    const QString wide = QStringLiteral("123456.750000");
    bool sawWide = false, sawHeader = false;
    for (const engine::TextItem* t : items(dm)) {
        // Nothing runs past the right margin (A4 portrait, 10 mm).
        EXPECT_LE(t->rect.right(), 793.7 - engine::mmToUnits(10) + 0.5) << t->text.toStdString();
        if (t->text == wide) {
            sawWide = true;
            // The over-wide number must stay on one line and fit by shrinking its font below 8
            // points rather than by wrapping.
            EXPECT_FALSE(t->wordWrap);
            EXPECT_LT(r.fonts()[std::size_t(t->font)].size, 8.0) << "shrunk to its column";
        }
        if (t->text.startsWith(QStringLiteral("Площадь,\nм"))) {
            sawHeader = true;
            // The area header breaks only after its comma, keeping the whole unit on the second
            // line.
            EXPECT_EQ(t->text, QStringLiteral("Площадь,\nмв*мин")) << "broken after its comma";
        }
    }
    EXPECT_TRUE(sawWide);
    EXPECT_TRUE(sawHeader);
    // The definition keeps its own cells for the next prepare (or a saved template).
    const engine::Memo* head =
        dm.CommonReport->findObject(QStringLiteral("PeakTableHeaderMemo"))->asMemo();
    EXPECT_EQ(head->text, QStringLiteral("[ChromPeakHeader]"));
    EXPECT_TRUE(head->expressionsEnabled);
    EXPECT_EQ(head->style, QStringLiteral("TabHead"));
    EXPECT_EQ(dm.CommonReport->findObject(QStringLiteral("PeakTableValueMemo"))->asMemo()->style,
              QStringLiteral("TabCell"));
}

TEST_F(ChromReport, TwoGraphsEachPrintTheirOwnChart) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    auto chrom = chromatogram();
    // Additional-calculation charts print only with this method flag. It is cleared at the end to
    // show that.
    chrom->method.bPrint_AddCalc = 1;
    chrom->AddCalcGraphCount = 2;
    for (int g = 0; g < 2; ++g) {
        TAB_GRAPH& t = chrom->AddCalcGraphData[std::size_t(g)];
        setText(t.szTitle, g == 0 ? "Density curve" : "Pressure curve");
        setText(t.szAxisX_Title, g == 0 ? "T, C" : "P, kPa");
        t.bShowTitle = t.bShowAxisX_Title = t.bShowLabels = 1;
        t.iNumPoints = 3;
        // Each point is {x, y}. Graph g's middle point is 4 + g, giving 4 and 5, so the two series
        // differ.
        chrom->AddCalcGraphDataArray[std::size_t(g)] = {{1, 1}, {2, 4.0 + g}, {3, 9}};
    }
    const QString text = prepare(dm, *chrom);
    // Each title must print exactly once, and the first graph's title must come before the
    // second's.
    EXPECT_EQ(text.count(QStringLiteral("Density curve")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Pressure curve")), 1);
    EXPECT_EQ(text.count(QStringLiteral("P, kPa")), 1);
    EXPECT_LT(text.indexOf(QStringLiteral("Density curve")),
              text.indexOf(QStringLiteral("Pressure curve")));
    // Switched off in the method: no chart.
    chrom->method.bPrint_AddCalc = 0;
    EXPECT_FALSE(prepare(dm, *chrom).contains(QStringLiteral("Density curve")));
}

TEST_F(ChromReport, AdditionalCalculationTextTableAndCoefficients) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    auto chrom = chromatogram();
    INFORM_CHROM& c = chrom->Chrom;
    chrom->method.bPrint_AddCalc = 1;
    // CalcInfo is 8-bit text with lines separated by \r\n and fields by tabs. Its first line is a
    // heading with no fields.
    chrom->CalcInfo =
        records::toAnsi("Свойства газа\r\nПлотность\t0,7421\tкг/м3\r\nТеплота\t35.2\tМДж/м3\r\n");
    // iLong_Calc is the byte length of the text, so the report reads all of it.
    c.iLong_Calc = std::int32_t(chrom->CalcInfo.size());
    // These flags show the first coefficient under its label. szCoef_Label is filled with its
    // length of 31 given explicitly.
    c.bFlag_Coef = c.bProc_AddProc = 1;
    c.bFlag_In[0] = 1;
    records::setAnsiText(c.szCoef_Label, 31, "K сжимаемости");
    c.dCoef[0] = 0.9975;
    // Printed: the text as it is, and the coefficients.
    const QString text = prepare(dm, *chrom);
    for (const char* s : {"Свойства газа", "Плотность", "0,7421", "Коэффициент", "Значение",
                          "K сжимаемости", "0.9975"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // Exported as a document (type 0): a table, one cell per field, the heading across it.
    dm.ExportMode = true;
    job.CS_EXPORT = true;
    dm.PrintInfo.bImport_Type = 0;
    prepare(dm, *chrom);
    double headingWidth = 0, tableRight = 0, tableLeft = 1e9;
    bool valueCell = false;
    for (const engine::TextItem* t : items(dm)) {
        if (t->text == QStringLiteral("Свойства газа")) headingWidth = t->rect.width();
        if (t->text == QStringLiteral("0,7421")) valueCell = true;
        if (t->text == QStringLiteral("МДж/м3")) tableRight = t->rect.right();
        if (t->text == QStringLiteral("Плотность")) tableLeft = t->rect.left();
    }
    EXPECT_TRUE(valueCell);
    // The heading spans the 650-unit width that a chromatogram job sets as LimitPageWidth. The
    // cells from "Плотность" to "МДж/м3" must fit inside that width.
    EXPECT_NEAR(headingWidth, 650, 0.5);
    EXPECT_LE(tableRight - tableLeft, 650.5);
}

// Where a rule switches a row off in favour of another, the other row prints its value.
TEST_F(ChromReport, ReplacementRowsPrintTheirValues) {
    // Each case names itself, edits the chromatogram and print settings, then lists texts that
    // must appear and texts that must not.
    struct Case {
        const char* what;
        std::function<void(TChromModule&, INFORM_PRINT&)> set;
        std::vector<const char*> shown, hidden;
    };
    const std::vector<Case> cases = {
        {"programmable injector",
         [](TChromModule& ch, INFORM_PRINT&) {
             // Sampler bit 2 (value 4) together with bFlag_ProgInj replaces the injector
             // temperature row with the programmable-injector row carrying 312.5.
             ch.method.iFlag_Sampler = 1 << 2;
             ch.method.bFlag_ProgInj = 1;
             ch.method.dContr_TempI1_1 = 312.5;
         },
         {"Программируемый испаритель", "312.5"},
         {"Температура испарителя, °С"}},
        {"process analyser with two detectors",
         [](TChromModule& ch, INFORM_PRINT&) {
             // Device type 13 with bType_MultiDet gives separate column-2 and detector-2 rows in
             // place of the shared column-temperature row, and prints carrier gas pressures in
             // atm.
             ch.method.bType_Device = 13;
             ch.method.bType_MultiDet = 1;
             ch.method.dContrFGCM_TempC2 = 91.5;
             ch.method.dContrFGCM_TempD2 = 151.5;
         },
         {"Температура колонки 2, °С", "91.5", "Температура детектора 2, °С", "151.5",
          "Давления газов-носителей", "Газ 1, атм"},
         {"Температура колонок, °С"}},
        {"programmed column 1 pressure",
         [](TChromModule& ch, INFORM_PRINT& pi) {
             // Pressure programming of column 1 needs both the print-settings flag and the
             // method's flag. The fixed capillary-pressure row is then hidden.
             pi.bFlag_RegPress1 = 1;
             ch.method.bFlag_Press1 = 1;
             ch.method.dContr_PressC[0] = 1.25;
             ch.method.dContr_PressT[0] = 4;
         },
         {"Программирование давления: Колонка 1", "Давление,атм", "1.25"},
         {"Давление на капиллярной колонке 1"}},
        {"fifth gas of device type 11",
         [](TChromModule& ch, INFORM_PRINT&) {
             // Device type 11 prints a fifth gas flow row with 7.25, and gas type 2 is expected to
             // print as "Гелий".
             ch.method.bType_Device = 11;
             ch.method.dContrVesk_Gaz5 = 7.25;
             ch.method.bTypeVesk_Gaz5 = 2;
         },
         {"Газ 5, мл/мин", "7.25", "Гелий"},
         {}},
    };
    // Each case gets a fresh module and chromatogram, so no case's edits carry into the next.
    for (const Case& k : cases) {
        TDataModule1 dm(1);
        dm.PrintInfo = printSettings();
        auto chrom = chromatogram();
        k.set(*chrom, dm.PrintInfo);
        const QString text = prepare(dm, *chrom);
        for (const char* s : k.shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << k.what << ": " << s;
        for (const char* s : k.hidden)
            EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << k.what << ": " << s;
    }
}

// Pressures of a psi job carry psi captions; device types other than 0 and 10 stay in atm.
TEST_F(ChromReport, PsiPressuresPrintWithPsiCaptions) {
    for (const int dev : {0, 11}) {
        TDataModule1 dm(1);
        dm.PrintInfo = printSettings();
        dm.PrintInfo.bPressure_PSI = 1;
        dm.PrintInfo.bFlag_RegPress1 = 1;
        auto chrom = chromatogram();
        chrom->method.bType_Device = std::uint8_t(dev);
        // 1 atm is 14.696 psi, the value device type 0 must print next to its psi caption. Device
        // type 11 keeps atm and prints the raw 1.
        chrom->method.dContr_PressC01 = 1;
        const QString text = prepare(dm, *chrom);
        if (dev == 0) {
            EXPECT_TRUE(text.contains(QStringLiteral("Давление на капиллярной колонке 1, psi|14.696")))
                << text.toStdString();
            // For device type 0, no "атм" may appear anywhere in the report.
            EXPECT_FALSE(text.contains(QStringLiteral("атм")));
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("Давление на капиллярной колонке 1, атм.|1|")))
                << text.toStdString();
        }
    }
}

// The sample volume's caption carries the method's volume unit.
TEST_F(ChromReport, SampleVolumeCaptionCarriesItsUnit) {
    TDataModule1 dm(1);
    dm.PrintInfo = printSettings();
    auto chrom = chromatogram();
    chrom->Chrom.dVolume = 0.5;
    // The volume unit 0 gives the "мкл" caption for the sample volume 0.5. bSize_VolumeInt 1 gives
    // the "мл" in the units row for the pure sample.
    chrom->method.bSize_Volume = 0;  // microlitres
    chrom->method.bSize_VolumeInt = 1;  // the pure sample measured in millilitres
    const QString text = prepare(dm, *chrom);
    EXPECT_TRUE(text.contains(QStringLiteral("Объем пробы, мкл|0.5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ед.изм.| мкг/мл|Проба|мл|"))) << text.toStdString();
}

// Dates follow the report language whatever the machine's locale (tests run under LANG=C), and
// one report uses one pattern: the program's dates and the engine's own ([DATE] in the title)
// read alike in both languages.
TEST_F(ChromReport, DatesFollowTheReportLanguage) {
    for (const int lang : {1, 2}) {
        // The global is set before the module for each language, so both agree on the language.
        LangIndex = lang;
        TDataModule1 dm(lang);
        dm.PrintInfo = printSettings();
        auto chrom = chromatogram();  // recorded 14 December 2026, 12:00
        const QString text = prepare(dm, *chrom);
        // Both languages must show day.month.year with a 24-hour clock. A month-first form or a
        // month name fails.
        EXPECT_TRUE(text.contains(QStringLiteral("14.12.2026 12:00:00"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("/12/2026"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Dec"))) << text.toStdString();
    }
}

// With a new sheet asked for, the picture and its heading start the next page.
TEST_F(ChromReport, NewSheetBeforeThePicture) {
    for (const bool newSheet : {false, true}) {
        TDataModule1 dm(1);
        dm.PrintInfo = printSettings();
        auto chrom = chromatogram();
        TYPE_METHOD& m = chrom->method;
        // Turning most sections off keeps the first page short, so without a new sheet the picture
        // and its heading land on page 0.
        m.bPrint_Peak = m.bPrint_Temp = m.bPrint_Contr = m.bPrint_Proba = m.bPrint_Column = 0;
        m.bPrint_Proc = 0;  // a short first page: the picture fits on it unless told otherwise
        m.bPrint_Chrom = 1;
        m.bPrint_NewList = newSheet ? 1 : 0;
        // A 600 x 60 white bitmap serves as the picture. It is small enough to fit on the short
        // first page.
        dm.ReportBitmap = QImage(600, 60, QImage::Format_RGB32);
        dm.ReportBitmap.fill(Qt::white);
        prepare(dm, *chrom);
        const engine::PreparedReport& r = dm.CommonReport->prepared();
        int headingPage = -1;
        double headingTop = 0;
        // The picture heading is told apart from other "Хроматограмма" texts by its 10-point font
        // and a positive top. The first match wins.
        for (int p = 0; p < r.pageCount(); ++p)
            for (const engine::Item& it : r.pages()[std::size_t(p)].items)
                if (const auto* t = std::get_if<engine::TextItem>(&it);
                    t && t->text == QStringLiteral("Хроматограмма") && headingPage < 0 && p >= 0 &&
                    t->rect.top() > 0 && t->font >= 0 &&
                    r.fonts()[std::size_t(t->font)].size == 10.0) {
                    headingPage = p;
                    headingTop = t->rect.top();
                }
        ASSERT_GE(headingPage, 0) << newSheet;
        if (newSheet) {
            EXPECT_EQ(headingPage, 1);
            // A top below 80 units means the heading follows the page header at the start of page
            // 1 rather than further down.
            EXPECT_LT(headingTop, 80.0);  // right below the page header
        } else {
            EXPECT_EQ(headingPage, 0);
        }
    }
}
