// The calibration report: captions and texts by code and language, the rows of the component
// table as loaded, the comment as the user wrote it, and the definition's contract.
#include "reports/grad/grad_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <limits>

#include "engine/Model.h"
#include "engine/Prepared.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "exchange/report_print_module.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "records/text.h"
#include "reports/data_module1.h"
#include "support.h"

using namespace tiberlan;

namespace {

// Takes the field as an array reference so N is the field's real capacity and the conversion can
// never write past it, which a plain pointer would not allow.
template <std::size_t N>
void setText(char (&field)[N], const char* utf8) {
    records::setAnsiText(field, N, utf8);
}

// Value-initialises the row, so every field not set below is zero.
TYPE_GRAD_ONE component(const char* name, double conc, double error) {
    TYPE_GRAD_ONE one{};
    setText(one.szComp_Name, name);
    one.dConc_Grad = conc;
    one.dConc_Error = error;
    return one;
}

// A certified gas mixture of three components, in ppm by mass, with a helium diluent.
void fillCertificate(TDataModule1& dm) {
    // Fills the calibration record of the data module in place, and the component vector beside
    // it, so one call gives every test the same certificate to vary.
    TYPE_GRAD& g = dm.Grad;
    setText(g.szName, "ПГС метан-этан-пропан в гелии");
    setText(g.szComment, "Баллон 12/7, партия [А-3]");
    setText(g.szNumDoc, "ГСО 10532-2014");
    g.dtDateTimeDoc = 46001.75;  // 2025-12-10 18:00, printed as a date
    // Per the tests below, unit code 13 gives the caption "Концентрация,  ppm мас.", mixture kind
    // 2 prints "СО-ПГМ" and diluent gas 1 prints "Гелий".
    g.bGrad_Size = 13;
    g.bTypeGCO = 2;
    g.bTypeGasGCO = 1;
    dm.GradOne = {component("Метан", 1250.5, 12.5), component("Этан", 480.25, 4.8),
                  component("Пропан", 99.875, 1.25)};
    // The announced count matches the three rows loaded; RowsAreTheComponentsLoadedNeverMore
    // varies the two apart.
    g.iMax_Grad = 3;
    dm.PrintInfo.iPrint_Version = 16;
    dm.PrintInfo.iPrint_Index = -1;
    // The file name is printed verbatim, backslashes included, and is checked as such.
    setText(dm.PrintInfo.szNameFile, "C:\\Tiberlan\\Grad\\mix-2025.grd");
}

class GradReport : public ::testing::Test {
  protected:
    // Every report call goes through the recording sink, so a test can assert that no message was
    // raised; LangIndex 1 selects the Russian texts the expectations are written in.
    void SetUp() override {
        reportstest::ensureApp();
        platform::setMessageSink(&messages);
        LangIndex = 1;
        job.CS_GRAD = true;
    }
    // Detaches the sink before the member it points to is destroyed, and restores LangIndex
    // because the English test changes that global.
    void TearDown() override {
        platform::setMessageSink(nullptr);
        LangIndex = 1;
    }
    // Prepares the report; the texts of every page, pages joined by '#', items by '|'.
    QString prepare(TDataModule1& dm) {
        // EXPECT rather than ASSERT, so a failed preparation still reports its error text and the
        // pages that were built.
        QString error;
        EXPECT_TRUE(reports::PrepareGradReport(dm, job, &error)) << error.toStdString();
        const engine::PreparedReport& r = dm.GRAD1Report->prepared();
        QStringList pages;
        // Cells joined by '|' let a test match a whole table row as adjacent cells, e.g.
        // "|1|Метан|1250.5|12.5|" is row number, name, concentration and uncertainty.
        for (int p = 0; p < r.pageCount(); ++p) pages << r.pageTexts(p).join(QLatin1Char('|'));
        return pages.join(QLatin1Char('#'));
    }
    platform::RecordingMessageSink messages;
    TComStrEncode job;
};

}  // namespace

// Captions are compared character for character, so the differing spaces after the comma are part
// of the contract; the codes with no unit (18, 255, -1) give just the prefix with its trailing
// space.
TEST(GradTexts, ConcentrationCaptionByUnitAndLanguage) {
    struct Case {
        int size, lang;
        const char* caption;
    } cases[] = {
        {0, 1, "Концентрация,  мкг/мл"},
        {0, 2, "Concentration, mcg/ml"},
        {12, 1, "Концентрация,  ppm обьем."},
        {12, 2, "Concentration,  ppp volum."},
        {13, 1, "Концентрация,  ppm мас."},
        {13, 2, "Concentration, ppm mas."},
        {17, 2, "Concentration, mkg/mkl"},
        {18, 1, "Концентрация, "},
        {18, 2, "Concentration, "},
        {255, 2, "Concentration, "},
        {-1, 1, "Концентрация, "},
    };
    // The unit code and language are printed with a failure, since the case table has no names.
    for (const Case& c : cases)
        EXPECT_EQ(reports::GradConcentrationCaption(c.size, c.lang), QString::fromUtf8(c.caption))
            << c.size << "/" << c.lang;
}

TEST(GradTexts, MixtureKindDiluentGasAndTheDiluentSwitch) {
    // The result is optional: kind 0 is a present but empty text, while an unknown kind such as 3
    // gives no value at all.
    EXPECT_EQ(reports::GradTypeGCOText(0, 1), QString());
    EXPECT_EQ(reports::GradTypeGCOText(1, 1), QStringLiteral("СО-ИПГ"));
    EXPECT_EQ(reports::GradTypeGCOText(2, 2), QStringLiteral("SO-PGM"));
    EXPECT_FALSE(reports::GradTypeGCOText(3, 1).has_value());
    EXPECT_EQ(reports::GradTypeGasGCOText(0, 1), QStringLiteral("Азот"));
    EXPECT_EQ(reports::GradTypeGasGCOText(3, 2), QStringLiteral("Methane"));
    EXPECT_FALSE(reports::GradTypeGasGCOText(7, 1).has_value());
    // Scans codes -1 to 18: only 3, 13 and 16 print the diluent gas, and every code outside the
    // table counts as off.
    for (int size = -1; size <= 18; ++size)
        EXPECT_EQ(reports::GradPrintsSolventGas(size), size == 3 || size == 13 || size == 16)
            << size;
}

TEST_F(GradReport, PrintsTheCertificateWithEveryComponent) {
    TDataModule1 dm(1);
    fillCertificate(dm);
    const QString text = prepare(dm);
    // "|10.12.2025|" checks that the date is its own cell, printed without the time part.
    for (const char* s : {"Градуировка", "Имя файла градуировки", "C:\\Tiberlan\\Grad\\mix-2025.grd",
                          "ПГС метан-этан-пропан в гелии", "Номер сертификата", "ГСО 10532-2014",
                          "Дата выдачи", "|10.12.2025|", "Тип ГСО", "СО-ПГМ", "Тип газа-разбавителя",
                          "Гелий", "Баллон 12/7, партия [А-3]", "Концентрация,  ppm мас.",
                          "Неопределенность", "|1|Метан|1250.5|12.5|", "|2|Этан|480.25|4.8|",
                          "|3|Пропан|99.875|1.25|", "Подпись:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // A correct certificate prepares without raising any request through the sink.
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(GradReport, SwitchesFollowTheMixtureKindAndUnit) {
    TDataModule1 dm(1);
    fillCertificate(dm);
    // Kind 0 has an empty text and code 2 is not one of 3, 13 or 16, so both optional sections
    // should drop out.
    dm.Grad.bTypeGCO = 0;
    dm.Grad.bGrad_Size = 2;
    dm.Grad.bTypeGasGCO = 7;  // no such gas: the variable stays unset
    setText(dm.Grad.szComment, "");
    const QString text = prepare(dm);
    // The datasets behind the mixture kind and diluent gas sections yield no rows, which is why
    // their captions are missing from the text.
    EXPECT_EQ(dm.GRAD1Report->dataset(QString::fromUtf8(reports::kGradDataSetGSO))->rangeEndCount(), 0);
    EXPECT_EQ(dm.GRAD1Report->dataset(QString::fromUtf8(reports::kGradSolventGas))->rangeEndCount(),
              0);
    // The mixture-kind variable exists with an empty text, whereas an unknown diluent gas leaves
    // the variable undefined.
    EXPECT_EQ(dm.GRAD1Report->variable(QStringLiteral("bTypeGCO")).toText(), QString());
    engine::Value unset;
    EXPECT_FALSE(dm.GRAD1Report->findVariable(QStringLiteral("bTypeGasGCO"), &unset));
    for (const char* s : {"Тип ГСО", "Тип газа-разбавителя", "Комментарий"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s;
    // Unit code 2 gives the milligram-per-litre caption.
    EXPECT_TRUE(text.contains(QStringLiteral("Концентрация,  мг/л")));
}

TEST_F(GradReport, RowsAreTheComponentsLoadedNeverMore) {
    struct Case {
        int announced, loaded, rows;
    } cases[] = {{40, 40, 40}, {40, 3, 3}, {2, 3, 2}, {-5, 3, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        TDataModule1 dm(1);
        fillCertificate(dm);
        dm.GradOne.clear();
        // Names are numbered from 1 and the uncertainty is NaN, so every row exercises the "-"
        // output.
        for (int i = 0; i < c.loaded; ++i)
            dm.GradOne.push_back(component(QStringLiteral("Компонент-%1").arg(i + 1).toUtf8().constData(),
                                           i + 0.5, std::numeric_limits<double>::quiet_NaN()));
        dm.Grad.iMax_Grad = c.announced;
        const QString text = prepare(dm);
        EXPECT_EQ(dm.GRAD1Report->dataset(QString::fromUtf8(reports::kGradDataSet))->rangeEndCount(),
                  c.rows);
        // Counts name cells only, so a number that merely contains a component name is not
        // counted.
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\|Компонент-\\d+\\|"))), c.rows)
            << c.announced << "/" << c.loaded;
        // Stored order, and an uncertainty the workstation could not give prints "-".
        if (c.rows > 0) {
            EXPECT_TRUE(text.contains(QStringLiteral("|1|Компонент-1|0.5|-|")));
        }
        // Forty rows spill onto a second page, and the stored order must hold across the page
        // break.
        if (c.rows == 40) {
            EXPECT_LT(text.indexOf(QStringLiteral("|Компонент-39|")),
                      text.indexOf(QStringLiteral("|Компонент-40|")));
            EXPECT_GT(dm.GRAD1Report->prepared().pageCount(), 1);
        }
        // The column caption is set by the rows, so without rows there is no table at all.
        EXPECT_EQ(text.contains(QStringLiteral("Неопределенность")), c.rows > 0);
    }
}

TEST_F(GradReport, EnglishProgramPrintsEnglishCaptionsAndUnits) {
    // Both the global language and the data module's language are set to 2, so captions and units
    // come out in English.
    LangIndex = 2;
    TDataModule1 dm(2);
    fillCertificate(dm);
    const QString text = prepare(dm);
    for (const char* s : {"Certificate number", "Concentration, ppm mas.", "Helium", "SO-PGM",
                          "Component", "Date:", "Signature:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // Component names stay as stored, so only three Russian caption words are checked for absence.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("Номер|Концентрация|Гелий"))));
}

// The user's template of slot 5 replaces the built-in one; it need not have the comment memo.
TEST_F(GradReport, TheTemplateOfSlotFiveReplacesTheBuiltInOne) {
    TDataModule1 dm(1);
    fillCertificate(dm);
    // The directory and the file in it are removed when the test ends.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("grad.fr3")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A minimal definition: one data band bound to the calibration dataset by its registered name,
    // with one memo printing each row's name and concentration.
    f.write(R"(<Report version="1" name="Mine"><Page name="P">
             <Band kind="Data" name="Rows" height="20" dataset="Градуировка прибора_GradDataSet">
               <Memo name="M" width="400" height="20"><Text>[szComp_Name]: [dConc_Grad]</Text></Memo>
             </Band></Page></Report>)");
    f.close();
    TTemplates t;
    // Slot 5 must be both enabled and given a file for the custom template to replace the built-in
    // one.
    t.CheckTemplates[5] = true;
    t.FileTemplates[5] = f.fileName();
    // Loaded before preparing, so preparing uses the user's definition; no message means the
    // missing comment memo raised no complaint.
    dm.LoadCustomReportTemplate(job, t);
    EXPECT_TRUE(messages.requests.empty());
    // Only the memo texts appear, one per component and all on one page, so the result has no '#'.
    EXPECT_EQ(prepare(dm), QStringLiteral("Метан: 1250.5|Этан: 480.25|Пропан: 99.875"));
}

// Every tag of the built-in definition is written by the report, every band binds to a dataset
// the report registers, and the objects the report looks for are there.
TEST_F(GradReport, BuiltInDefinitionContract) {
    TDataModule1 dm(1);
    fillCertificate(dm);
    prepare(dm);
    engine::Report& r = *dm.GRAD1Report;
    // Names the engine supplies itself; they need no report variable.
    const QSet<QString> system = {"DATE", "TIME", "Date", "Time", "PAGE#", "TOTALPAGES", "Line"};
    static const QRegularExpression tag(QStringLiteral("\\[([^\\]]+)\\]"));
    int tags = 0;
    for (engine::Object* o : r.definition().allObjects()) {
        // Only memos that evaluate expressions have their bracketed names looked up, since the
        // text of other memos prints literally.
        if (engine::Memo* m = o->asMemo(); m && m->expressionsEnabled) {
            for (auto it = tag.globalMatch(m->text); it.hasNext();) {
                const QString name = it.next().captured(1);
                if (system.contains(name)) continue;
                ++tags;
                engine::Value v;
                EXPECT_TRUE(r.findVariable(name, &v)) << name.toStdString();
            }
        }
        if (engine::Band* b = o->asBand(); b && !b->dataset.isEmpty()) {
            EXPECT_NE(r.dataset(b->dataset), nullptr) << b->dataset.toStdString();
        }
    }
    // Exactly ten non-system tags, so adding or dropping a tag in the definition shows up here.
    EXPECT_EQ(tags, 10);
    for (const char* name : {"GradCommentMemo", "GradCommentMasterData"})
        EXPECT_NE(r.findObject(QString::fromLatin1(name)), nullptr) << name;
    const engine::Page* page = r.page(1);
    ASSERT_NE(page, nullptr);
    // Margins are in millimetres converted to pixels at 96 dpi: 19.84 / 25.4 * 96 is about 75 px,
    // and 10.58 mm is about 40 px.
    EXPECT_NEAR(page->marginLeft, 19.84 / 25.4 * 96, 0.01);
    EXPECT_NEAR(page->marginRight, 10.58 / 25.4 * 96, 0.01);
    EXPECT_TRUE(r.options().doublePass);
}
