// The results workbook, read back by an independent reader (openpyxl, through read_xlsx.py).
#include "reports/workbook/results_workbook.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <csignal>
#include <limits>

#include "engine/Report.h"
#include "fixture.h"
#include "records/text.h"
#include "reports/workbook/xlsx.h"
#include "xlsx_reader.h"

using namespace tiberlan::reports;
namespace engine = tiberlan::engine;

namespace {

// ---- the job ----

struct Job {
    // This is the fixture chromatogram with two detectors: three peaks on the first and two on the
    // second, five in all as the passport counts.
    std::unique_ptr<TChromModule> ch = fixture::chromatogram();
    // These are print settings whose per-column arrays (bOut_, fWidth_ and bNum_TabPeak) the tests
    // change before writing.
    INFORM_PRINT pi = fixture::printInfo();
    engine::Report report;
    // Rebuilt on each write; the member holds the latest content after write returns.
    std::unique_ptr<ChromReportContent> content;
    // 2 gives English names and 1 gives Russian ones, as the sheet-name checks show.
    int lang = 2;
    FormatSettings fmt;
    // Each Job writes into its own temporary folder.
    QTemporaryDir dir;

    Job() {
        TYPE_METHOD& m = ch->method;
        // Every section that has a sheet is switched on, so a default Job gives all seven sheets.
        m.bPrint_Peak = m.bPrint_Ident = m.bPrint_Group = m.bPrint_AddCalc = m.bPrint_Chrom = 1;
        ch->Chrom.bChrom_Num = 7;
        ch->Chrom.iNumProba = 12;
        ch->Chrom.iNumAnalysis = 34;
        fixture::setName(ch->Chrom.szProba, "first line\r\nsecond");
    }
    // CalcInfo holds ANSI text, so UTF-8 test strings are converted first. Each line becomes a row
    // and each tab-separated field becomes a cell.
    void setCalcInfo(const std::string& utf8) { ch->CalcInfo = tiberlan::records::toAnsi(utf8); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Builds the report content as an export run does (widths, then lists, then datasets) and only
    // then writes the workbook.
    bool write(const QString& file, const QImage& picture = QImage(), QString* error = nullptr) {
        ChromJob job;
        job.lang = lang;
        job.fmt = fmt;
        job.exportMode = true;
        job.exportType = 7;
        job.limitPageWidth = 10000;
        content = std::make_unique<ChromReportContent>(*ch, pi, report, job);
        content->ComputeTableWidths();
        content->CollectLists();
        content->RegisterDatasets();
        QString localError;
        const DataExportInput in{*ch, pi, *content, lang, fmt};
        // When the caller gives no error string, localError receives the message, so
        // WriteResultsWorkbook always gets a valid pointer.
        const bool ok = WriteResultsWorkbook(in, picture, file, error ? error : &localError);
        return ok;
    }
};

// Returns a white picture with a black curve (pixel value 0) drawn across it.
QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.setDotsPerMeterX(2835);  // 72 dpi, as pictures from files often say
    image.setDotsPerMeterY(2835);
    // The curve follows y = h/2 + (h/3)·sin(x/20). For h = 200, integer division gives h/3 = 66,
    // so y stays between about 34 and 166.
    for (int x = 0; x < w; ++x) image.setPixel(x, h / 2 + int(h / 3 * std::sin(x / 20.0)), 0);
    return image;
}

// This 250-character heading is used to check how it merges over the table and how high its row
// gets.
const QString kHeading = QString(250, u'H');

}  // namespace

// The test writes a full workbook over an existing file and checks sheet names, cell types, number
// formats, hidden columns, widths, merges, row heights and the picture anchor.
TEST(ResultsWorkbook, SheetsCellsAndFormats) {
    REQUIRE_READER();
    Job job;
    // The per-column arrays count from 0 starting at column A, so index 2 is C, 3 is D, 5 is F and
    // 6 is G.
    job.pi.bOut_TabPeak[2] = 0;  // column C hidden
    job.pi.fWidth_TabPeak[3] = 10;
    job.pi.bNum_TabPeak[1] = 3;   // time "0.0000"
    job.pi.bNum_TabPeak[5] = 6;   // height "0.00E+00"
    job.pi.bNum_TabPeak[6] = 12;  // no such format: the printed cell is empty, the number 0
    // CalcInfo holds a heading, then three rows of name, value and tolerance. The values test a
    // decimal comma, a date and "nan"; the tolerances test a ± prefix and the placeholders "-" and
    // "+".
    job.setCalcInfo(kHeading.toStdString() +
                    "\r\nDensity\t0,7421\t±0.3\r\nDate\t12.05.2024\t-\r\nName\tnan\t+\r\n");
    const QString file = job.path("results.xlsx");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    QString error;
    ASSERT_TRUE(job.write(file, picture(300, 200), &error)) << qPrintable(error);
    const Book b = readBack(file);

    // Sheet order: passport, one peaks sheet per detector numbered from 1, identification, groups,
    // additional calculation, chromatogram; the sheet indices used below follow this order.
    EXPECT_EQ(b.names(), (QStringList{"Pasport", "1-Peaks FID", "2-Peaks TCD", "Identification",
                                      "Groups", "Additional Calc", "Chromatogram"}));
    // Passport: bold captions, numbers and texts.
    EXPECT_EQ(b.text(0, "A1"), QStringLiteral("Number of chromatograph"));
    EXPECT_TRUE(b.cell(0, "A1")[QStringLiteral("b")].toBool());
    EXPECT_FALSE(b.cell(0, "B3")[QStringLiteral("b")].toBool());
    EXPECT_EQ(b.number(0, "B1"), 7);
    EXPECT_EQ(b.number(0, "B5"), 12);
    EXPECT_EQ(b.number(0, "B6"), 34);
    EXPECT_EQ(b.text(0, "B7"), QStringLiteral("first line second "));
    EXPECT_EQ(b.number(0, "B10"), 5);  // peaks
    EXPECT_EQ(b.number(0, "B11"), 2);  // identifications
    EXPECT_EQ(b.number(0, "B12"), 1);  // groups
    EXPECT_EQ(b.text(0, "B13"), QStringLiteral("15.03.2023 12:00:00"));
    EXPECT_EQ(b.text(0, "B15"), QStringLiteral("Gas method"));
    expectWidth(b, 0, "A", 35);
    expectWidth(b, 0, "B", 50);

    // Peaks of the first detector.
    EXPECT_EQ(b.text(1, "B1"), QStringLiteral("Time,min"));
    EXPECT_TRUE(b.cell(1, "B1")[QStringLiteral("b")].toBool());
    EXPECT_EQ(b.number(1, "A3"), 2);
    EXPECT_EQ(b.number(1, "B3"), 1.5);
    EXPECT_EQ(b.format(1, "B3"), QStringLiteral("0.0000"));
    EXPECT_EQ(b.text(1, "D2"), QStringLiteral("FID"));
    EXPECT_EQ(b.text(1, "E4"), QStringLiteral("Propane"));
    EXPECT_EQ(b.number(1, "F2"), 10);
    EXPECT_EQ(b.format(1, "F2"), QStringLiteral("0.00E+00"));
    EXPECT_EQ(b.number(1, "G2"), 0);
    EXPECT_EQ(b.format(1, "G2"), QStringLiteral("General"));
    // Text columns keep their trailing spaces as printed.
    EXPECT_EQ(b.text(1, "K2"), QStringLiteral("B-B   "));
    // Under a '.' separator a value with a comma does not read as a number, so "1,2" stays text.
    EXPECT_EQ(b.text(1, "L2"), QStringLiteral("1,2"));
    EXPECT_FALSE(b.has(1, "A5"));  // three peaks
    EXPECT_TRUE(b.column(1, "C")[QStringLiteral("hidden")].toBool());
    EXPECT_FALSE(b.column(1, "B")[QStringLiteral("hidden")].toBool());
    expectWidth(b, 1, "A", 5);  // 33 / 6.5
    expectWidth(b, 1, "B", 8);
    expectWidth(b, 1, "D", 10);
    EXPECT_EQ(b.number(2, "A3"), 2);  // the second detector's two peaks
    EXPECT_FALSE(b.has(2, "A4"));

    // Identification and groups.
    EXPECT_EQ(b.text(3, "B2"), QStringLiteral("Methane"));
    EXPECT_EQ(b.text(3, "C3"), QStringLiteral("TCD"));
    EXPECT_EQ(b.number(3, "F2"), 12.5);
    EXPECT_EQ(b.format(3, "F2"), QStringLiteral("0.00"));
    EXPECT_EQ(b.text(4, "B2"), QStringLiteral("Heavy"));
    EXPECT_EQ(b.number(4, "D2"), 2.5);

    // Additional calculation.
    const QJsonObject calc = b.sheet(5);
    // The heading merges over A1:C1, the width of the three-column table below it.
    EXPECT_EQ(calc[QStringLiteral("merged")].toArray().at(0).toString(), QStringLiteral("A1:C1"));
    EXPECT_EQ(b.text(5, "A1"), kHeading);
    // Heights read back in points; 765 twentieths of a point are 38.25 points.
    EXPECT_DOUBLE_EQ(b.rowHeight(5, 1) * 20, 765);
    EXPECT_EQ(b.text(5, "A2"), QStringLiteral("Density"));
    // In additional calculation cells, "0,7421" reads as 0.7421 even under a '.' separator, unlike
    // table cells (see TableCellNumbers).
    EXPECT_EQ(b.number(5, "B2"), 0.7421);
    EXPECT_EQ(b.number(5, "C2"), 0.3);
    // A value with two date separators stays text.
    EXPECT_EQ(b.text(5, "B3"), QStringLiteral("12.05.2024"));
    EXPECT_FALSE(b.has(5, "C3"));  // "-"
    // "nan" stays text rather than becoming a NaN number.
    EXPECT_EQ(b.text(5, "B4"), QStringLiteral("nan"));
    EXPECT_FALSE(b.has(5, "C4"));  // "+"
    expectWidth(b, 5, "A", 50);
    expectWidth(b, 5, "B", 20);

    // The picture: B2 to the corner of (5, 14), counted from 0.
    EXPECT_EQ(b.text(6, "A1"), QStringLiteral("хроматограмма"));
    // There is exactly one media part, stored as JPEG although the picture given was RGB.
    const QJsonArray media = b.root[QStringLiteral("media")].toArray();
    ASSERT_EQ(media.size(), 1);
    EXPECT_TRUE(media.at(0).toObject()[QStringLiteral("jpeg")].toBool());
    const QJsonObject pic = b.root[QStringLiteral("pictures")].toArray().at(0).toObject();
    EXPECT_EQ(pic[QStringLiteral("name")].toString(), QStringLiteral("Chrom1"));
    EXPECT_EQ(pic[QStringLiteral("descr")].toString(), QStringLiteral("Chrom1"));
    const QJsonObject from = pic[QStringLiteral("from")].toObject();
    const QJsonObject to = pic[QStringLiteral("to")].toObject();
    EXPECT_EQ(from[QStringLiteral("col")].toInt(), 1);
    EXPECT_EQ(from[QStringLiteral("row")].toInt(), 1);
    EXPECT_EQ(to[QStringLiteral("col")].toInt(), 5);
    EXPECT_EQ(to[QStringLiteral("row")].toInt(), 14);
    // Zero offsets put the picture's lower-right corner exactly on the cell corner.
    EXPECT_EQ(to[QStringLiteral("colOff")].toInt(), 0);
    EXPECT_EQ(to[QStringLiteral("rowOff")].toInt(), 0);
}

TEST(ResultsWorkbook, RussianLinesAndDecimalComma) {
    REQUIRE_READER();
    Job job;
    job.lang = 1;
    job.fmt.decimalSep = ',';
    // With bControlLIMS on, passport B6 holds the LIMS sample text rather than the analysis
    // number.
    job.ch->Chrom.bControlLIMS = 1;
    fixture::setName(job.ch->Chrom.szNumProba, "LIMS-17");
    job.setCalcInfo("Плотность\t0.7421\r\n");
    const QString file = job.path("ru.xlsx");
    ASSERT_TRUE(job.write(file));
    const Book b = readBack(file);
    EXPECT_EQ(b.names(), (QStringList{"Паспорт", "1-Пики FID", "2-Пики TCD", "Идентификация",
                                      "Группы", "Дополнительный Расчет", "Хроматограмма"}));
    EXPECT_EQ(b.text(0, "A2"), QStringLiteral("Tип хроматографа"));
    EXPECT_EQ(b.text(0, "B6"), QStringLiteral("LIMS-17"));
    // Under a ',' separator the printed "1,50" is read back into the number 1.5.
    EXPECT_EQ(b.number(1, "B3"), 1.5);  // printed as "1,50"
    EXPECT_EQ(b.number(5, "B1"), 0.7421);
    // The first CalcInfo line is already a data row, so there is no heading row, nothing is merged
    // and the data starts at row 1.
    EXPECT_TRUE(b.sheet(5)[QStringLiteral("merged")].toArray().isEmpty());
    EXPECT_TRUE(b.root[QStringLiteral("media")].toArray().isEmpty());  // no picture given
}

TEST(ResultsWorkbook, HostileValuesAndNames) {
    REQUIRE_READER();
    Job job;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN height and an infinite concentration are written as 0, and a NaN recording time leaves
    // B13 empty.
    job.ch->ChromPeak[0].dHeight = nan;
    job.ch->ChromIdent[0].dConcen = std::numeric_limits<double>::infinity();
    job.ch->Chrom.dtDateTime = nan;
    // "1-Peaks " plus this name goes past the 31-character sheet-name limit, and the name holds
    // characters sheet names may not contain.
    const std::string longName = "Detector/with:bad*chars?and[brackets]xyz";  // 40 characters
    job.ch->Detectors[0].Name = longName;
    job.ch->Detectors[1].Name = longName;
    // A single-column table: the heading keeps its text though there is nothing to merge; a
    // cell beyond the cell limit is cut, a control character is kept harmless.
    job.setCalcInfo(std::string(40000, 'x') + "\r\nctl\x01x\r\n");
    const QString file = job.path("hostile.xlsx");
    QString error;
    ASSERT_TRUE(job.write(file, picture(100, 50), &error)) << qPrintable(error);
    const Book b = readBack(file);

    const QStringList names = b.names();
    ASSERT_EQ(names.size(), 7);
    EXPECT_NE(names[1], names[2]);
    for (const QString& n : names) {
        EXPECT_LE(n.size(), 31) << qPrintable(n);
        for (const char* bad : {"/", ":", "*", "?", "[", "]", "\\"})
            EXPECT_FALSE(n.contains(QLatin1String(bad))) << qPrintable(n);
    }
    EXPECT_TRUE(names[1].startsWith(QStringLiteral("1-Peaks Detector_with_bad")));
    EXPECT_EQ(b.number(1, "F2"), 0);  // NaN height
    EXPECT_EQ(b.number(3, "F2"), 0);  // infinite concentration
    EXPECT_FALSE(b.has(0, "B13"));    // no recording time
    // Cut to 32767, the most an xlsx cell holds.
    EXPECT_EQ(b.text(5, "A1").size(), 32767);
    EXPECT_TRUE(b.sheet(5)[QStringLiteral("merged")].toArray().isEmpty());
    // 409 points is the highest row the writer sets.
    EXPECT_DOUBLE_EQ(b.rowHeight(5, 1), 409);  // capped
    // Stored in the package's escaped form, which this reader leaves as it is.
    const QString control = b.text(5, "A2");
    EXPECT_TRUE(control == QStringLiteral("ctl\x01x") || control == QStringLiteral("ctl_x0001_x"))
        << qPrintable(control);
    // A small picture still spans at least B2 to the corner of (3, 8).
    const QJsonObject to = b.root[QStringLiteral("pictures")]
                               .toArray()
                               .at(0)
                               .toObject()[QStringLiteral("to")]
                               .toObject();
    EXPECT_EQ(to[QStringLiteral("col")].toInt(), 3);
    EXPECT_EQ(to[QStringLiteral("row")].toInt(), 8);
}

TEST(ResultsWorkbook, SectionsSwitchedOff) {
    REQUIRE_READER();
    Job job;
    job.setCalcInfo("");  // no additional calculation
    // With no peak column shown there are no peaks sheets. Groups set to -1, identification
    // printing off and detector 2 hidden remove the other sheets, so only the passport and the
    // chromatogram remain.
    std::fill(std::begin(job.pi.bOut_TabPeak), std::end(job.pi.bOut_TabPeak), 0);  // no column
    job.ch->Chrom.iChrom_Group = -1;                                               // no groups
    job.ch->method.bPrint_Ident = 0;
    job.ch->Detectors[1].Visible = false;
    const QString file = job.path("off.xlsx");
    ASSERT_TRUE(job.write(file, picture(120, 90)));
    EXPECT_EQ(readBack(file).names(), (QStringList{"Pasport", "Chromatogram"}));

    // With the columns back on but detector 2 still hidden, only the first detector's peaks sheet
    // returns. Chromatogram printing off drops that sheet even though a picture is passed.
    std::fill(std::begin(job.pi.bOut_TabPeak), std::end(job.pi.bOut_TabPeak), 1);
    job.ch->method.bPrint_Chrom = 0;
    // Writing again to the same path replaces the earlier workbook.
    ASSERT_TRUE(job.write(file, picture(120, 90)));
    EXPECT_EQ(readBack(file).names(), (QStringList{"Pasport", "1-Peaks FID"}));
}

TEST(ResultsWorkbook, NumbersUnderADecimalCommaLocale) {
    REQUIRE_READER();
    // The process runs under a numeric locale with a decimal comma, as a Russian desktop does.
    QTemporaryDir locales;
    // The ru_RU locale is built into a temporary folder, so the test does not rely on the locales
    // installed on the machine.
    const Ran made =
        run(QStringLiteral("localedef"),
            {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
             QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("ru_RU.UTF-8"))});
    // run returns code -1 when localedef could not start or finish; either that or a missing
    // output skips the test.
    if (made.code < 0 || !QFileInfo::exists(locales.filePath(QStringLiteral("ru_RU.UTF-8"))))
        GTEST_SKIP() << "localedef cannot build ru_RU.UTF-8 here";
    const QByteArray localePath = QFile::encodeName(locales.path());
    // LOCPATH makes glibc load locales from the temporary folder; it is only needed while
    // setlocale loads the locale.
    setenv("LOCPATH", localePath.constData(), 1);
    const char* set = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    unsetenv("LOCPATH");
    ASSERT_NE(set, nullptr);
    char probe[16];
    // This probe confirms the comma locale is in effect: 0.5 prints as "0,5".
    std::snprintf(probe, sizeof probe, "%g", 0.5);
    EXPECT_STREQ(probe, "0,5");

    Job job;
    job.pi.bNum_TabPeak[5] = 6;  // heights as "1.00E+01", a text of the C library's printf
    job.setCalcInfo(kHeading.toStdString() + "\r\nDensity\t0,7421\r\n");
    const QString file = job.path("locale.xlsx");
    const bool ok = job.write(file, picture(300, 200));
    // The process's locale is untouched by the write.
    const std::string after = std::setlocale(LC_NUMERIC, nullptr);
    // The locale is restored before any ASSERT can end the test early, so later tests do not run
    // with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(ok);
    EXPECT_EQ(after, "ru_RU.UTF-8");
    const Book b = readBack(file);
    EXPECT_EQ(b.number(5, "B2"), 0.7421);
    // This is the same 38.25 points as under the C locale.
    EXPECT_DOUBLE_EQ(b.rowHeight(5, 1), 38.25);
    EXPECT_EQ(b.number(1, "F2"), 10);  // "1.00E+01"-style texts still read back
    expectWidth(b, 0, "A", 35);
}

TEST(ResultsWorkbook, FailedWriteLeavesTargetAlone) {
    Job job;
    // A target in a folder that does not exist, and one below a plain file: no file, false.
    QFile plain(job.path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A missing folder and a path below a regular file must both fail with a message and leave no
    // file behind.
    for (const QString& target : {job.path("missing/out.xlsx"), job.path("plain/out.xlsx")}) {
        QString error;
        EXPECT_FALSE(job.write(target, QImage(), &error)) << qPrintable(target);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    // A write that fails half-way (the file size limit) keeps the old file whole.
    const QString file = job.path("kept.xlsx");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // The current limit is saved so it can be put back after the write.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // A 2048-byte file-size limit, with a 600×400 picture to write, makes the write fail partway.
    small.rlim_cur = 2048;
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With it ignored,
    // the write call fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = job.write(file, picture(600, 400), &error);
    // The limit and the signal are restored right after the write, before any assertion that could
    // return early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old contents"));
    const QStringList left = QDir(job.dir.path()).entryList(QDir::Files);
    // Only the two files this test made remain: the untouched target and "plain".
    EXPECT_EQ(left, (QStringList{"kept.xlsx", "plain"}));
}

// ---- rules of single cells and names ----

TEST(ResultsWorkbookRules, AdditionalCalculationCells) {
    FormatSettings point;
    FormatSettings slash;
    slash.shortDate = QStringLiteral("dd/MM/yyyy");
    struct Case {
        const char* text;
        const FormatSettings* fmt;
        AddCalcCellValue::Kind kind;
        double number;
    };
    // Numbers: a comma or a point as decimal mark, a ± prefix, an exponent. Texts: two date
    // separators, a thousands separator, inner spaces, nan, inf, hex, overflow. Empty: "-", "+"
    // and "".
    const Case cases[] = {
        {"0,7421", &point, AddCalcCellValue::Number, 0.7421},
        {"1.5", &point, AddCalcCellValue::Number, 1.5},
        {"±0.3", &point, AddCalcCellValue::Number, 0.3},
        {"-2e3", &point, AddCalcCellValue::Number, -2000},
        {"12.05", &point, AddCalcCellValue::Number, 12.05},  // one date separator
        {"12.05.2024", &point, AddCalcCellValue::Text, 0},
        {"1.2.3", &slash, AddCalcCellValue::Text, 0},
        {"12/05/2024", &slash, AddCalcCellValue::Text, 0},
        {"1,234.5", &point, AddCalcCellValue::Text, 0},
        {"5 ± 0.3", &point, AddCalcCellValue::Text, 0},
        {"nan", &point, AddCalcCellValue::Text, 0},
        {"inf", &point, AddCalcCellValue::Text, 0},
        {"0x10", &point, AddCalcCellValue::Text, 0},
        {"1e999", &point, AddCalcCellValue::Text, 0},
        {"-", &point, AddCalcCellValue::Empty, 0},
        {"+", &point, AddCalcCellValue::Empty, 0},
        {"", &point, AddCalcCellValue::Empty, 0},
    };
    // The kind must match in every case; numbers are compared as doubles, and texts must be kept
    // exactly as given.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const AddCalcCellValue v = AddCalcCell(text, *c.fmt);
        EXPECT_EQ(v.kind, c.kind) << c.text;
        if (c.kind == AddCalcCellValue::Number) {
            EXPECT_DOUBLE_EQ(v.number, c.number) << c.text;
        } else if (c.kind == AddCalcCellValue::Text) {
            EXPECT_EQ(v.text, text) << c.text;
        }
    }
}

TEST(ResultsWorkbookRules, TableCellNumbers) {
    // The separator is a parameter: "1,50" is 1.5 under ',' but gives no value under '.'. Outer
    // spaces are trimmed, but "1 000" with an inner space fails.
    EXPECT_EQ(ReadCellNumber(QStringLiteral("1,50"), ','), 1.5);
    EXPECT_EQ(ReadCellNumber(QStringLiteral("1.50E+02"), '.'), 150);
    EXPECT_EQ(ReadCellNumber(QStringLiteral(" 2 "), '.'), 2);
    for (const char* no : {"", "NAN", "INF", "-", "1,50", "B-B", "1 000"})
        EXPECT_FALSE(ReadCellNumber(QString::fromLatin1(no), '.').has_value()) << no;
}

TEST(ResultsWorkbookRules, SheetNames) {
    using tiberlan::reports::xlsx::SheetName;
    // 31 characters is the longest sheet name allowed.
    const QString x31(31, u'x');
    struct Case {
        QString wanted;
        QStringList taken;
        QString expected;
    };
    // Cases: forbidden characters, tabs and quotes become '_'; long names are cut to 31; an empty
    // name becomes "Sheet". A clash, found without regard to case (Cyrillic too), gets " (n)" with
    // the next free n, cutting the base to 27 so it fits; "history" gets a suffix even with
    // nothing taken.
    const Case cases[] = {
        {QStringLiteral("1-Peaks FID"), {}, QStringLiteral("1-Peaks FID")},
        {QStringLiteral("a[b]c:d*e?f/g\\h"), {}, QStringLiteral("a_b_c_d_e_f_g_h")},
        {QStringLiteral("tab\there"), {}, QStringLiteral("tab_here")},
        {QStringLiteral("'quoted'"), {}, QStringLiteral("_quoted_")},
        {QString(40, u'y'), {}, QString(31, u'y')},
        {QString(), {}, QStringLiteral("Sheet")},
        {QStringLiteral("Пики"), {QStringLiteral("пики")}, QStringLiteral("Пики (2)")},
        {QStringLiteral("Peaks"), {"Peaks", "Peaks (2)"}, QStringLiteral("Peaks (3)")},
        {x31, {x31}, QString(27, u'x') + QStringLiteral(" (2)")},
        {QStringLiteral("history"), {}, QStringLiteral("history (2)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SheetName(c.wanted, c.taken), c.expected) << qPrintable(c.wanted);
}
