// Header variables of a fixture chromatogram, add-on lines and band events.
#include <gtest/gtest.h>

#include "engine/Model.h"
#include "engine/Report.h"
#include "fixture.h"
#include "reports/content/chrom_content.h"

using namespace tiberlan::reports;
namespace engine = tiberlan::engine;

namespace {

// A fixed clock makes PrintTime always "Time: 09:05:00", and language 2 selects the English texts.
ChromJob englishJob() {
    ChromJob job;
    job.lang = 2;
    job.now = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 0));
    return job;
}

// Returns a report variable's text as a QString.
QString text(const engine::Report& r, const char* name) {
    return r.variable(QString::fromUtf8(name)).toText();
}

}  // namespace

TEST(ContentVariables, FixtureChromatogram) {
    auto ch = fixture::chromatogram();
    INFORM_PRINT pi = fixture::printInfo();
    // With psi on, an H2 input pressure of 1 prints 14.696 and PressC01 1.5 prints 22.044.
    pi.bPressure_PSI = 1;
    pi.dInPress_H2 = 1;
    pi.bFlag_Flame = 1;
    ch->method.dContr_PressC01 = 1.5;
    ch->method.dContr_Gaz[0] = 30;
    // Codes outside their lists give empty text rather than a neighbouring entry.
    ch->method.bSize_Conc = 9;
    ch->method.bSize_Volume = 7;  // outside its list
    ch->method.bIdent_Peak = 3;   // outside its list
    // The averaged flag shows in the file name and the identification header, as the "-average"
    // and "Identification of averages" cases check.
    ch->Chrom.bFlag_MiddleChrom = 1;
    engine::Report report;
    ChromReportContent content(*ch, pi, report, englishJob());
    content.SetCommonReportVariables();
    // The cases below keep only the c_str() pointer, so the string must outlive the array.
    const std::string calcType = ch->GetCalcType("Propane");  // kept alive for the table
    struct Case {
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {"dInPress_H2", "14.696"},
        {"dContr_PressC01", "22.044"},
        {"Pressure_Atm_Or_Psi_Header", "Pressure,psi"},
        {"PrintTime", "Time: 09:05:00"},
        {"FooterString", "run1 -average"},
        {"szNameFile", "run1 -average"},
        {"IdentificationMainHeader", "Identification of averages"},
        {"szNameChrom", "Chrom 'A'"},
        {"szNameMan", "Ivanov"},
        {"iMax_Comp", "3"},
        {"GroupTimeOrIndex", "Time interval,min"},
        {"ChrgGas1", "30"},
        {"ChrgGasType1", "Nitrogen"},
        {"ChrgGasType5", "Nitrogen"},
        {"bFlag_Flame", "Yes"},
        {"bProc_All", "No"},
        {"dtDateTimeProba1", "15.03.2023"},
        {"dtDateTimeProba2", "06:00:00"},
        {"dVolume", "1.5"},
        {"bSize_Conc", "%volum."},
        {"bSize_Volume", ""},
        {"bIdent_Peak", ""},
        {"bIdent_Type", "Time"},
        {"Gas_Charge_Header_3", "Gas 3, ml/min"},
        {"Temperature_Detector_2_Name", "Temperature detector 2, С"},
        {"IntStandart", calcType.c_str()},
    };
    for (const Case& c : cases) EXPECT_EQ(text(report, c.name).toStdString(), c.want) << c.name;
    // The fixture's internal standard is component 2.
    EXPECT_EQ(content.IntStandartNumber(), 2);
    // szTime holds a date-time value rather than text.
    EXPECT_TRUE(report.variable(QStringLiteral("szTime")).type() == engine::Value::Type::DateTime);
}

TEST(ContentVariables, DeviceRulesAndHostileCodes) {
    auto ch = fixture::chromatogram();
    INFORM_PRINT pi = fixture::printInfo();
    pi.bPressure_PSI = 1;
    TYPE_METHOD& m = ch->method;
    // Device 13 with multiple detectors: every carrier gas type prints Helium and the fifth gas
    // flow stays empty though it is set to 7.
    m.bType_Device = 13;
    m.bType_MultiDet = 1;
    m.dContr_Gaz5 = 7;
    m.dContr_PressC01 = 1;
    ch->Chrom.bFlag_Mnemo = 1;
    ch->Chrom.bGaz_Down[0] = 200;  // out of range: ignored
    // A NaN date, a date far out of range and a begin time of INT_MAX all print as empty text.
    ch->Chrom.dtDateTime = std::nan("");
    ch->Chrom.dtDateTimeProba = 1e300;
    ch->Chrom.iMiddle_TimeBegin = 2147483647;
    // No internal standard, and a component count beyond the loaded table.
    ch->methCOMPS[2].CompInfo.bComp_IntSt = 0;
    ch->methCOMPS[10].CompInfo.bComp_IntSt = 1;  // beyond the 3 components: ignored
    engine::Report report;
    ChromReportContent content(*ch, pi, report, englishJob());
    content.SetCommonReportVariables();
    for (const char* v : {"ChrgGasType1", "ChrgGasType3", "ChrgGasType5"})
        EXPECT_EQ(text(report, v), QStringLiteral("Helium")) << v;
    EXPECT_TRUE(report.variable(QStringLiteral("ChrgGas5")).isEmpty());
    EXPECT_EQ(text(report, "dContr_PressC01"), QStringLiteral("1"));  // psi only for 0 and 10
    EXPECT_EQ(text(report, "Gas_Charge_Header_0"), QStringLiteral("Input pressures"));
    // The header texts checked here are the ones this device set-up gives.
    EXPECT_EQ(text(report, "FGCCorrectGasPositionHeader1"), QStringLiteral("Sampling"));
    EXPECT_EQ(content.IntStandartNumber(), -1);
    EXPECT_TRUE(text(report, "szTime").isEmpty());
    EXPECT_TRUE(text(report, "dtDateTimeProba1").isEmpty());
    EXPECT_TRUE(text(report, "iMiddle_TimeBegin").isEmpty());
}

TEST(ContentVariables, SamplerNamesAndVials) {
    struct Case {
        std::int32_t bits;
        int vial;
        const char* name;
        long long shown;
    };
    // Bit 0 alone names Veltar and shows the vial plus one, so 4 gives 5 and 255 gives 256 without
    // wrapping to a byte; bit 6 names HT300A, wins over bit 0 and shows the vial as stored; bits 6
    // and 13 name the liquid HT280T and show the vial plus one.
    const Case cases[] = {{1 << 0, 4, "Veltar", 5},
                          {(1 << 0) | (1 << 6), 4, "HT300A", 4},
                          {1 << 6, 4, "HT300A", 4},
                          {1 << 0, 255, "Veltar", 256},
                          {(1 << 6) | (1 << 13), 1, "HT280T Liquid", 2}};
    for (const Case& c : cases) {
        auto ch = fixture::chromatogram();
        ch->method.iFlag_Sampler = c.bits;
        ch->method.bHT300_Vial = std::uint8_t(c.vial);
        INFORM_PRINT pi = fixture::printInfo();
        engine::Report report;
        ChromReportContent content(*ch, pi, report, englishJob());
        content.SetCommonReportVariables();
        EXPECT_EQ(text(report, "HT300_Name").toStdString(), c.name) << c.bits;
        EXPECT_EQ(report.variable(QStringLiteral("bHT300_Vial")).toText(), QString::number(c.shown))
            << c.bits;
    }
}

TEST(ContentVariables, AddOnLines) {
    struct Case {
        int calc, add, norm;
        bool printPeak;
        double noKnow, noKnow2;
        const char* peakAddOn;
        const char* identAddOn;
    };
    // Calc 0 gives one line with a plain percent; calc 1 gives two lines, volume first under norm
    // 0, mass first under norm 1, none under norm 2. With peaks not printed the identification
    // add-on carries the line too; calc 1 with add 3 gives the allowed unknown percent from
    // dNoKnow 4.5, and calc 2 a single blank, with the sample volume line when add is 0.
    const Case cases[] = {
        {0, 0, 0, true, 2.5, 0, "Nondetected component- 2.5%", ""},
        {1, 0, 0, true, 2.5, 1, "Nondetected component- 2.5%vol.\r\nNondetected component- 1% mas.",
         ""},
        {1, 0, 1, true, 2.5, 1, "Nondetected component- 2.5% mas.\r\nNondetected component- 1%vol.",
         ""},
        {1, 0, 2, true, 2.5, 1, "", ""},
        {0, 0, 0, false, 2.5, 0, "Nondetected component- 2.5%", "Nondetected component - 2.5% "},
        {1, 3, 0, true, 0, 0, "Nondetected component- 0%", "Allowed unknown percent4.5 ;"},
        {2, 6, 0, true, 0, 0, " ", ""},
        {2, 0, 0, true, 0, 0, " ", "Sample volume: 1.5 mcl"},
    };
    for (const Case& c : cases) {
        auto ch = fixture::chromatogram();
        ch->method.bType_Calcul = std::uint8_t(c.calc);
        ch->method.bType_CalculAdd = std::uint8_t(c.add);
        ch->method.bSize_ConcNorm = std::uint8_t(c.norm);
        ch->method.bPrint_Peak = c.printPeak;
        ch->Chrom.dProc_NoKnow = c.noKnow;
        ch->Chrom.dProc_NoKnow2 = c.noKnow2;
        ch->Chrom.dNoKnow = 4.5;
        INFORM_PRINT pi = fixture::printInfo();
        engine::Report report;
        ChromReportContent content(*ch, pi, report, englishJob());
        content.SetCommonReportVariables();
        EXPECT_EQ(content.ChromPeakAddOn().toStdString(), c.peakAddOn) << c.calc << "/" << c.add;
        EXPECT_EQ(content.IdentAddOn().toStdString(), c.identAddOn) << c.calc << "/" << c.add;
        // Multi-line texts reach the report with their line breaks.
        EXPECT_EQ(text(report, "ChromPeakAddOn"), content.ChromPeakAddOn());
    }
}

TEST(ContentEvents, ColumnWidthsStripsAndExportBands) {
    auto ch = fixture::chromatogram();
    INFORM_PRINT pi = fixture::printInfo();
    // Column 3 of the peak table is switched off, which the memo checks below rely on.
    pi.bOut_TabPeak[2] = 0;
    ChromJob job = englishJob();
    job.exportMode = true;
    job.exportType = 2;
    engine::Report report;
    ChromReportContent content(*ch, pi, report, job);
    content.ComputeTableWidths();
    QImage picture(300, 2500, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The 2500-row picture is prepared before the datasets are registered; the strip range checked
    // below follows its height.
    content.PreparePicture(picture);
    content.CollectLists();
    content.RegisterDatasets();
    content.SetCommonReportVariables();
    EXPECT_TRUE(content.PictureInStrips());
    auto* parts = report.dataset(QString::fromUtf8(ds::BitmapPartDataSet));
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->rangeEndCount(), 5);  // ceil(2500 / 1000) + 2
    // Printing in strips leaves the whole-picture dataset empty.
    EXPECT_EQ(report.dataset(QString::fromUtf8(ds::ChromPicturePrintSolid))->rangeEndCount(), 0);

    // Column 3 of the peak table is switched off: its memo vanishes and does not print.
    auto* cols = report.dataset(QString::fromUtf8(ds::ChromPeakColumns));
    // Row 2 of the column dataset is column 3.
    cols->first();
    cols->next();
    cols->next();
    engine::Memo memo;
    memo.name = QStringLiteral("PeakTableValueMemo");
    content.BeforePrint(memo);
    EXPECT_FALSE(memo.visible);
    EXPECT_FALSE(memo.printable);
    cols->next();
    content.BeforePrint(memo);
    EXPECT_TRUE(memo.visible);
    // Row 3 is column 4, whose memo takes the width computed for peak index 3.
    EXPECT_EQ(memo.width, content.Widths().peak[3]);

    // Strips: the header leaves 700 units; strips show their own rows.
    engine::Band header;
    header.name = QStringLiteral("SplitPictureHeader");
    engine::PrintPlace place;
    place.top = 280;
    place.height = 20;
    // The room left below the header is 1000 - 280 - 20 = 700.
    content.AfterPrint(header, place);
    EXPECT_EQ(content.FirstBitmapPartHeight(), 700);
    engine::Picture strip;
    strip.name = QStringLiteral("SplitPicture");
    strip.autoSize = true;
    int covered = 0;
    // Empty strips carry no image and are skipped; each strip with one must start where the last
    // ended.
    for (parts->first(); !parts->eof(); parts->next()) {
        content.BeforePrint(strip);
        if (strip.hasImage()) {
            EXPECT_EQ(int(strip.source.top()), covered);
            covered += int(strip.source.height());
        }
        content.BeforePrint(strip);  // announced twice: the same rows again
        if (strip.hasImage()) {
            EXPECT_EQ(int(strip.source.top() + strip.source.height()), covered);
        }
    }
    // The strips together cover all 2500 rows once.
    EXPECT_EQ(covered, 2500);

    // Export type 2: header bands not repeated, page header hidden, page footer hidden.
    engine::Band dataHeader(engine::BandKind::Header);
    // Export type 2 turns off reprinting of the data header and hides both page bands once
    // BeforePrint has run on them.
    dataHeader.reprintOnNewPage = true;
    engine::Band pageHeader(engine::BandKind::PageHeader);
    engine::Band pageFooter(engine::BandKind::PageFooter);
    content.BeforePrint(dataHeader);
    content.BeforePrint(pageHeader);
    content.BeforePrint(pageFooter);
    EXPECT_FALSE(dataHeader.reprintOnNewPage);
    EXPECT_FALSE(pageHeader.visible);
    EXPECT_FALSE(pageFooter.visible);

    // User text never becomes an expression.
    engine::Memo formula;
    formula.name = QStringLiteral("UserFormulaMemo");
    // A user text memo gets expressions switched off, so bracketed text prints as written.
    content.BeforePrint(formula);
    EXPECT_FALSE(formula.expressionsEnabled);
}
