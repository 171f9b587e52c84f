// The statistics and RTL jobs end to end: tiberlan-host stages its synthetic series and
// calibrations, TiberlanPrint prints them into a PDF (read back with pdftotext) and, in export
// mode, writes the statistics workbook (opened by LibreOffice).
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstddef>
#include <cstring>

#include "records/print.h"
#include "staged_job.h"

namespace {

using StatistRtlJobs = StagedJob;

}  // namespace

// Runs the statistics job with Russian texts; every listed heading, column, file name and name
// must appear in the printed text.
TEST_F(StatistRtlJobs, StatisticsSeriesPrintsEverySection) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    language(1);
    const QString text = printedText("statist", path("statist.pdf"));
    for (const char* expected :
         {"Поверка - расчет относительного СКО", "Кристалл-5000.2", "ПИД-1", "Бензол",
          "Анормальные результаты не отбрасывались", "Исходные данные", "Площадь", "Высота",
          "Время", "Концен.1", "Концент.П.", "Калькул.", "benzene_101.chr", "benzene_110.chr",
          "Результаты расчета", "Доверительный интервал", "Число анорм.результатов",
          "анормальный результат", "Иванова А. П."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    // The bad injection of chromatogram 7 is marked (after the figure spaces that align the
    // column's decimals); rows 11 and 12 hold calculator values only.
    EXPECT_TRUE(text.contains(QRegularExpression("\\n\\s*7\\s+\\S+\\s+\\*"))) << text.toStdString();
    // Row 12 must read as the row number, seven dash cells, one value and then a dash, for example
    // "12 - - - - - - - 3.14 -".
    EXPECT_TRUE(text.contains(QRegularExpression("\\n\\s*12(\\s+-){7}\\s+\\S+\\s+-")))
        << text.toStdString();
}

// Runs the same staging with English texts and checks the RTL headings and the method name.
TEST_F(StatistRtlJobs, RtlCalibrationsPrintInEnglish) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    language(2);
    const QString text = printedText("rtl", path("rtl.pdf"));
    for (const char* expected :
         {"Retention time locking", "gasoline_rtl.met", "Isobar 1", "Programming", "Isobar 2",
          "Calibration", "Pressure,atm", "Design speed, atm/min", "Retention time, min",
          "Calculated pressure"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    // pdfimages is optional. Its list starts with two header lines, so the line count minus 2
    // gives the number of pictures.
    if (have("pdfimages")) {
        const Ran images = run("pdfimages", {"-list", path("rtl.pdf")});
        // Header lines, then one line per picture: the three calibration graphs.
        EXPECT_EQ(images.out.trimmed().split('\n').size() - 2, 3) << images.out.toStdString();
    }
}

TEST_F(StatistRtlJobs, ExportModeWritesTheWorkbookThatLibreOfficeOpens) {
    language(1);
    // synth writes the statistics series block to a file instead of to shared memory, so the test
    // can edit it before the print run.
    Ran r = run(HOST_PATH, {"synth", "--job", "statist", "--out", path("series.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(path("series.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray block = f.readAll();
    // The size must match the record exactly, so the name field at its offset lies inside the
    // block.
    ASSERT_EQ(block.size(), qint64(sizeof(INFORM_STATIC_PRINT)));
    const QByteArray target = QFile::encodeName(path("series.xlsx"));
    // The path must leave room for a terminating zero in the 261-byte name field.
    ASSERT_LT(target.size(), 261);
    char* name = block.data() + offsetof(INFORM_STATIC_PRINT, szImport_Name);
    // Clears the whole field first, so no bytes of the old name follow the new one.
    std::memset(name, 0, 261);
    std::memcpy(name, target.constData(), std::size_t(target.size()));
    f.seek(0);
    f.write(block);
    f.close();

    // 4 plus bit 13 gives 8196; with this flag word the job must write the workbook named in the
    // block and no PDF.
    const int exportFlags = 4 | (1 << 13);
    r = run(HOST_PATH, {"print", "--job", "statist", path("series.bin"), "--flags",
                        QString::number(exportFlags)});
    EXPECT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
    QFile book(path("series.xlsx"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly)) << (r.out + r.err).toStdString();
    // An xlsx workbook is a zip container, which starts with "PK".
    EXPECT_TRUE(book.read(2) == "PK");
    EXPECT_FALSE(QFileInfo::exists(path("statist.pdf")));

    // The skip comes after the workbook checks, so those checks still count on machines without
    // LibreOffice.
    if (!have("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // LibreOffice opens the workbook and saves its first sheet as UTF-8 text.
    const Ran lo = run("soffice",
                       {"--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                        "--outdir", path("csv"), path("series.xlsx")},
                       180000);
    ASSERT_EQ(lo.exitCode, 0) << (lo.out + lo.err).toStdString();
    // LibreOffice names the output after the input file, inside the --outdir folder.
    QFile csv(path("csv/series.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << (lo.out + lo.err).toStdString();
    const QString header = QString::fromUtf8(csv.readAll());
    // The texts are decoded as UTF-8, so the Russian headings can only match if the conversion
    // wrote UTF-8.
    EXPECT_TRUE(header.contains("Поверка - расчет относительного СКО")) << header.toStdString();
    EXPECT_TRUE(header.contains("Бензол")) << header.toStdString();
}
