// The RTL report: switches by the block, point rows, unit captions, pictures, and the built-in
// definition against what the program writes.
#include "reports/rtl/rtl_report.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <cstring>

#include "engine/Model.h"
#include "engine/Prepared.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "reports/data_module1.h"
#include "support.h"

using namespace tiberlan;
using namespace tiberlan::reports::rtl;

namespace {

// The field is zeroed, then at most N-1 bytes are copied. A longer text is cut and the field
// always ends with a zero byte.
template <std::size_t N>
void setText(char (&field)[N], const char* ascii) {
    std::memset(field, 0, N);
    std::strncpy(field, ascii, N - 1);
}

// Three calibrations with their own points and a locking calculation for each.
INFORM_RTL threeCalibrations() {
    INFORM_RTL r{};
    setText(r.szName_Met, "C:\\methods\\gasoline.met");
    r.bFlag1 = r.bFlag2 = r.bFlag3 = 1;
    setText(r.szName_Comp1, "Toluene");
    setText(r.szName_Comp2, "Octane");
    setText(r.szName_Comp3, "Decane");
    // Five points per calibration. The last row is 1.4|9.5 for calibration 1, 0.4|18.25 for
    // calibration 2 and 2.8|27.75 for calibration 3; the full report checks these pairs.
    for (int i = 0; i < 5; ++i) {
        r.dPress1[i] = 1.0 + 0.1 * i;
        r.dTimes1[i] = 10.5 - 0.25 * i;
        r.dPress2[i] = 0.2 + 0.05 * i;
        r.dTimes2[i] = 20.25 - 0.5 * i;
        r.dPress3[i] = 2.0 + 0.2 * i;
        r.dTimes3[i] = 30.75 - 0.75 * i;
    }
    r.bFlag_Calc = 1;
    r.dTime1 = 10.2;
    r.dPressCalc1 = 1.12;
    r.dTime2 = 19.5;
    r.dPressCalc2 = 0.275;
    r.dTime3 = 29.0;
    r.dPressCalc3 = 2.46;
    r.iPrint_Index = -1;
    return r;
}

// Pages are flattened as in the noise tests: items joined with '|' and pages with '#'.
QString pagesText(const engine::Report& report) {
    const engine::PreparedReport& r = report.prepared();
    QStringList pages;
    for (int p = 0; p < r.pageCount(); ++p) pages << r.pageTexts(p).join(QLatin1Char('|'));
    return pages.join(QLatin1Char('#'));
}

// Counts image items on every prepared page; each bool result adds 0 or 1.
int imageCount(const engine::Report& report) {
    int n = 0;
    for (const engine::PreparedPage& page : report.prepared().pages())
        for (const engine::Item& it : page.items)
            n += std::holds_alternative<engine::ImageItem>(it);
    return n;
}

}  // namespace

// Each case sets the three calibration flags, the calculation flag, times and pressures, and gives
// the expected switches per calibration. The third case shows that a pressure for calibration 2
// switches its line on without a calculation, while page 2 stays off. The fourth case shows that
// the same pressure opens page 2 once a calculation is flagged.
TEST(RTLSwitches, Table) {
    struct Case {
        const char* what;
        bool flag[3], calc;
        double time[3], press[3];
        bool page[3], calibr[3], timeOn[3], pressOn[3];
    } cases[] = {
        {"only calibration 2, nothing computed",
         {0, 1, 0},
         false,
         {0, 0, 0},
         {0, 0, 0},
         {0, 1, 0},
         {0, 1, 0},
         {0, 0, 0},
         {0, 0, 0}},
        {"calculation for 3 without its calibration",
         {0, 0, 0},
         true,
         {0, 0, 4.5},
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, 0}},
        {"a time without a calculation shows its line",
         {1, 0, 0},
         false,
         {3.2, 0, 0},
         {0, 1.5, 0},
         {1, 0, 0},
         {1, 0, 0},
         {1, 0, 0},
         {0, 1, 0}},
        {"a computed pressure alone opens the section",
         {0, 0, 0},
         true,
         {0, 0, 0},
         {0, 0.7, 0},
         {0, 1, 0},
         {0, 0, 0},
         {0, 0, 0},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // A fresh zeroed record per case, so no value carries over from the case before.
        INFORM_RTL r{};
        r.bFlag1 = c.flag[0];
        r.bFlag2 = c.flag[1];
        r.bFlag3 = c.flag[2];
        r.bFlag_Calc = c.calc;
        r.dTime1 = c.time[0];
        r.dTime2 = c.time[1];
        r.dTime3 = c.time[2];
        r.dPressCalc1 = c.press[0];
        r.dPressCalc2 = c.press[1];
        r.dPressCalc3 = c.press[2];
        const Switches sw = ComputeSwitches(r);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(sw.page[k], c.page[k]) << c.what << " k=" << k + 1;
            EXPECT_EQ(sw.calibr[k], c.calibr[k]) << c.what << " k=" << k + 1;
            EXPECT_EQ(sw.time[k], c.timeOn[k]) << c.what << " k=" << k + 1;
            EXPECT_EQ(sw.press[k], c.pressOn[k]) << c.what << " k=" << k + 1;
        }
    }
}

TEST(RTLPoints, EachCalibrationItsOwnElementAndNothingOutside) {
    const INFORM_RTL r = threeCalibrations();
    // Calibration numbers run from 1 to 3 and point indices from 0 to 4. Point 2 of calibration 1
    // is 1.0 + 0.1*2 = 1.2, and point 4 of calibration 2 is 20.25 - 0.5*4 = 18.25.
    EXPECT_DOUBLE_EQ(PointPressure(r, 1, 2), 1.2);
    EXPECT_DOUBLE_EQ(PointTime(r, 2, 4), 18.25);
    EXPECT_DOUBLE_EQ(PointPressure(r, 3, 0), 2.0);
    // Index 5 and calibration 4 both fall outside the block and give NaN.
    EXPECT_TRUE(std::isnan(PointPressure(r, 1, 5)));
    EXPECT_TRUE(std::isnan(PointTime(r, 4, 0)));
    INFORM_RTL psi = r;
    psi.bPressure_PSI = 1;
    // The second argument picks the language, and bPressure_PSI picks psi over атм in both
    // headers.
    EXPECT_EQ(PressureHeader(r, 1), QStringLiteral("Давление,атм"));
    EXPECT_EQ(PressureHeader(psi, 2), QStringLiteral("Pressure,psi"));
    EXPECT_EQ(SpeedHeader(psi, 1), QStringLiteral("Расчетная скорость, psi/мин"));
    EXPECT_EQ(SpeedHeader(r, 2), QStringLiteral("Design speed, atm/min"));
}

class RTLReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reportstest::ensureApp();
        platform::setMessageSink(&messages);
        job.CS_RTL = true;
    }
    void TearDown() override {
        platform::setMessageSink(nullptr);
        LangIndex = 1;
    }
    // A solid picture of one colour, so each calibration's picture is a distinct image.
    static QImage graph(QColor c) {
        QImage img(320, 160, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    platform::RecordingMessageSink messages;
    TComStrEncode job;
};

TEST_F(RTLReportTest, DefinitionBindsEverySwitchAndEveryTagIsWritten) {
    TDataModule1 dm(1);
    dm.RTL = threeCalibrations();
    // Only binds the content, without preparing pages, so the definition can be checked against
    // what Bind registers.
    RTLReportContent content(dm, *dm.RTLReport, 1, reports::FormatSettings{});
    content.Bind();
    QSet<QString> bound;
    QString tags;
    for (engine::Object* o : dm.RTLReport->definition().allObjects()) {
        if (engine::Band* b = o->asBand(); b && !b->dataset.isEmpty()) bound << b->dataset;
        if (engine::Memo* m = o->asMemo()) tags += m->text + QLatin1Char('\n');
    }
    QSet<QString> expected = {QString::fromUtf8(kPointDataset)};
    for (int k = 1; k <= 3; ++k)
        expected << QStringLiteral("RTLPage%1").arg(k) << QStringLiteral("RTL_Calibr%1").arg(k)
                 << QStringLiteral("RTL-время%1").arg(k) << QStringLiteral("RTL-давление%1").arg(k);
    // The bound datasets must equal this set exactly: the point rows plus four switches per
    // calibration. An extra or a missing binding fails.
    EXPECT_EQ(bound, expected);
    for (const QString& ds : expected)
        EXPECT_NE(dm.RTLReport->dataset(ds), nullptr) << ds.toStdString();
    for (int k = 1; k <= 3; ++k) {
        engine::Object* pic = dm.RTLReport->findObject(QStringLiteral("RTLPicture%1").arg(k));
        ASSERT_NE(pic, nullptr) << k;
        EXPECT_NE(pic->asPicture(), nullptr) << k;
    }
    const QRegularExpression tag(QStringLiteral("\\[([^\\]]+)\\]"));
    const QSet<QString> engineNames = {"DATE", "TIME", "Date", "Time", "PAGE#", "TOTALPAGES"};
    int checked = 0;
    for (auto it = tag.globalMatch(tags); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (engineNames.contains(name)) continue;
        ++checked;
        engine::Value v;
        EXPECT_TRUE(dm.RTLReport->findVariable(name, &v)) << name.toStdString();
    }
    // At least twenty tags must be checked, so an empty or unmatched definition cannot pass.
    EXPECT_GE(checked, 20);
}

TEST_F(RTLReportTest, ThreeCalibrationsPrintTheirPointsPicturesAndResults) {
    TDataModule1 dm(1);
    dm.RTL = threeCalibrations();
    dm.RTLBitmap1 = graph(Qt::red);
    dm.RTLBitmap2 = graph(Qt::green);
    dm.RTLBitmap3 = graph(Qt::blue);
    QString error;
    ASSERT_TRUE(PrepareRTLReport(dm, job, &error)) << error.toStdString();
    // The PDF is written for inspection; the checks below use only the page text.
    engine::exportPdf(dm.RTLReport->prepared(), QStringLiteral("rtl-report-ru.pdf"));
    const QString text = pagesText(*dm.RTLReport);
    for (const char* expected : {"Фиксация времен удерживания", "C:\\methods\\gasoline.met",
                                 "Изобара 1", "Программирование", "Изобара 2", "Toluene", "Octane",
                                 "Decane", "Давление,атм", "Расчетная скорость, атм/мин", "1.4|9.5",
                                 "0.4|18.25", "2.8|27.75", "10.2", "1.12", "0.275", "2.46"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // One image per calibration, from the three pictures set above.
    EXPECT_EQ(imageCount(*dm.RTLReport), 3);
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(RTLReportTest, OnlyCalibrationTwoInEnglishWithAMissingPictureAndALongerTemplate) {
    LangIndex = 2;
    TDataModule1 dm(2);
    dm.RTL = threeCalibrations();
    // Only calibration 2 stays, with no calculation and no computed times or pressures. With
    // bPressure_PSI set, the header turns to psi.
    dm.RTL.bFlag1 = dm.RTL.bFlag3 = 0;
    dm.RTL.bFlag_Calc = 0;
    dm.RTL.dTime1 = dm.RTL.dTime2 = dm.RTL.dTime3 = 0;
    dm.RTL.dPressCalc1 = dm.RTL.dPressCalc2 = dm.RTL.dPressCalc3 = 0;
    dm.RTL.bPressure_PSI = 1;
    // The picture of calibration 2 did not arrive: the section prints without it.
    dm.RTLBitmap1 = graph(Qt::red);
    // A template that asks for eight point rows gets the five the block holds.
    dm.RTLReport->registerDataset(QString::fromUtf8(kPointDataset), 8);
    QString error;
    // Preparation must still succeed with the larger registered row count and the missing picture.
    ASSERT_TRUE(PrepareRTLReport(dm, job, &error)) << error.toStdString();
    engine::exportPdf(dm.RTLReport->prepared(), QStringLiteral("rtl-report-en.pdf"));
    const QString text = pagesText(*dm.RTLReport);
    EXPECT_TRUE(text.contains(QStringLiteral("Programming"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pressure,psi")));
    EXPECT_TRUE(text.contains(QStringLiteral("Octane")));
    // Point 2 of calibration 2 is 0.2 + 0.05*2 = 0.3 at 20.25 - 0.5*2 = 19.25.
    EXPECT_TRUE(text.contains(QStringLiteral("0.3|19.25")));
    EXPECT_FALSE(text.contains(QStringLiteral("Isobar")));
    EXPECT_FALSE(text.contains(QStringLiteral("Toluene")));
    EXPECT_FALSE(text.contains(QStringLiteral("Retention time|")));
    EXPECT_EQ(text.count(QStringLiteral("18.25")), 1);  // five rows, not eight
    // No image is printed: the only picture given belongs to calibration 1, whose section is off.
    EXPECT_EQ(imageCount(*dm.RTLReport), 0);
    // No character from the Cyrillic block may appear anywhere in the English pages.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))))
        << text.toStdString();
}
