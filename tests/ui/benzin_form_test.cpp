// The gasoline protocol: its stored texts, its variables from the window and the workstation's
// record, the printer choice, and the window itself driven as a user would, printed to PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Prepared.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "ui/benzin_form.h"
#include "ui/benzin_report.h"
#include "ui/benzin_settings.h"

using namespace tiberlan;
using namespace tiberlan::ui;

namespace {

// Creates the one application object the window tests need, doing nothing when one already exists;
// the offscreen platform is chosen only when QT_QPA_PLATFORM is unset, so a platform set from
// outside wins. The application is never deleted and lasts for the whole test run.
void ensureApp() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps references to argc and argv for as long as it lives;
    // locals would dangle once this function returns.
    static int argc = 1;
    static char name[] = "ui-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// A protocol record whose every value differs from the others.
TBenzinProtocol record() {
    // Value-initialised, so any field not set below is zero.
    TBenzinProtocol r{};
    r.AnalysDate = 46370;
    r.TempAir = 21.5;
    r.TempAir_Error = 0.5;
    r.Relative_Dampness = 55;
    r.Relative_Dampness_Error = 3;
    r.Atm_Pressure = 748.2;
    r.Atm_Pressure_Error = 0.8;
    const double fractions[5] = {35.4, 52.1, 97.6, 161.3, 195.8};
    // Copies exactly five doubles, so Fractional_Composition must hold at least five. The variable
    // test expects them, in this order, as Fractional_Composition0, 10, 50, 90 and 100.
    std::memcpy(r.Fractional_Composition, fractions, sizeof fractions);
    r.Fractional_Composition_Error = 1.9;
    r.Pressure_Saturated_Vapour = 61.7;
    r.Pressure_Saturated_Vapour_Error = 1.2;
    r.Octane_Number_Motor = 85.4;
    r.Octane_Number_Motor_Error = 0.6;
    r.Octane_Number_Exploratory = 95.3;
    r.Octane_Number_Exploratory_Error = 0.7;
    r.Density_20_C = 742.6;
    r.Density_20_C_Error = 0.3;
    return r;
}

class Benzin : public ::testing::Test {
  protected:
    // Each test gets its own temporary folder as XDG_CONFIG_HOME, and XDG_CONFIG_DIRS points at a
    // subfolder of it, so saved settings stay inside the test. Messages go to the recording sink,
    // and the language is reset to 1, the Russian texts the window captions are checked against.
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", config.filePath(QStringLiteral("system")).toUtf8());
        platform::setMessageSink(&messages);
        LangIndex = 1;
    }
    // The sink is unregistered before the fixture member it points to is destroyed. The
    // environment variables are not restored here; each SetUp sets them afresh.
    void TearDown() override { platform::setMessageSink(nullptr); }
    QTemporaryDir config;
    platform::RecordingMessageSink messages;
};

// Every text field gets a distinct value that contains its own name, so a value saved under the
// wrong key makes the loaded settings differ from the saved ones.
TEST_F(Benzin, SettingsRoundTripAllValues) {
    TBenzinSettings s;
    int i = 0;
    for (const char* name : kBenzinTextFields)
        s.texts[QString::fromLatin1(name)] = QStringLiteral("Значение %1 [%2]").arg(++i).arg(name);
    s.accreditation = {QStringLiteral("Аккредитована на право проведения испытаний в"),
                       QStringLiteral("области нефтепродуктов")};
    // The braced initialiser is evaluated left to right, so the first date is 1 March with day
    // then 1 (odd, unticked), the second is 2 March with day 2 (ticked), and so on, alternating.
    int day = 0;
    for (const char* name : kBenzinDateFields)
        s.dates[QString::fromLatin1(name)] = BenzinDate{QDate(2026, 3, 1).addDays(day++), day % 2 == 0};
    ASSERT_TRUE(s.save());
    EXPECT_EQ(TBenzinSettings::load(), s);
    // Nothing stored: the defaults.
    QTemporaryDir other;
    // Points the settings at an empty folder, so load finds nothing stored. The folder is removed
    // when the test ends; the next SetUp replaces the variable.
    qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
    const TBenzinSettings fresh = TBenzinSettings::load();
    EXPECT_EQ(fresh.accreditation.size(), 2);
    EXPECT_EQ(fresh.text("OrgName"), QString());
    EXPECT_FALSE(fresh.date("ProtocolDate").checked);
}

TEST_F(Benzin, VariablesFromTextsAndRecord) {
    TBenzinSettings s;
    s.texts[QStringLiteral("OrgName")] = QStringLiteral("ООО «Лаборатория»");
    s.accreditation = {QStringLiteral("Аккредитована"), QStringLiteral("до 2030 года")};
    s.dates[QStringLiteral("ProtocolDate")] = BenzinDate{QDate(2026, 12, 14), false};
    engine::Report report;
    TBenzinProtocol r = record();
    // A NaN error value checks how a missing number is shown, as tested at the end.
    r.Density_20_C_Error = std::numeric_limits<double>::quiet_NaN();
    SetBenzinReportVariables(report, s, r);
    EXPECT_EQ(report.variable(QStringLiteral("OrgName")).toText(),
              QStringLiteral("ООО «Лаборатория»"));
    // Two lines of accreditation reach the report as one line.
    EXPECT_EQ(report.variable(QStringLiteral("Accreditation")).toText(),
              QStringLiteral("Аккредитована до 2030 года"));
    // A date prints only when its box is ticked; an unticked one (or one never set) is empty,
    // never today's date.
    EXPECT_EQ(report.variable(QStringLiteral("ProtocolDate")).toText(), QString());
    EXPECT_EQ(report.variable(QStringLiteral("AccreditationDate")).toText(), QString());
    // Calling SetBenzinReportVariables again on the same report replaces its variables; once
    // ticked, the date arrives as a date value rather than as text.
    s.dates[QStringLiteral("ProtocolDate")].checked = true;
    SetBenzinReportVariables(report, s, r);
    EXPECT_EQ(report.variable(QStringLiteral("ProtocolDate")).toDateTime().date(),
              QDate(2026, 12, 14));
    struct Case {
        const char* name;
        double want;
    };
    // Each error variable ends in lowercase "_error". Density_20_C_error is left out here because
    // it holds NaN and is checked as text below.
    for (const Case& c : {Case{"TempAir", 21.5}, Case{"Relative_Dampness", 55},
                          Case{"Atm_Pressure", 748.2}, Case{"Fractional_Composition0", 35.4},
                          Case{"Fractional_Composition10", 52.1},
                          Case{"Fractional_Composition50", 97.6},
                          Case{"Fractional_Composition90", 161.3},
                          Case{"Fractional_Composition100", 195.8},
                          Case{"Pressure_Saturated_Vapour", 61.7},
                          Case{"Octane_Number_Motor", 85.4},
                          Case{"Octane_Number_Exploratory", 95.3}, Case{"Density_20_C", 742.6},
                          Case{"TempAir_error", 0.5}, Case{"Relative_Dampness_error", 3},
                          Case{"Atm_Pressure_error", 0.8},
                          Case{"Fractional_Composition_error", 1.9},
                          Case{"Pressure_Saturated_Vapour_error", 1.2},
                          Case{"Octane_Number_Motor_error", 0.6},
                          Case{"Octane_Number_Exploratory_error", 0.7}})
        EXPECT_DOUBLE_EQ(report.variable(QString::fromLatin1(c.name)).toReal(), c.want)
            << c.name;
    // Not a number: an empty cell, not "NAN".
    EXPECT_EQ(report.variable(QStringLiteral("Density_20_C_error")).toText(), QString());
}

// Traced from the cases: an index within 0..printers-1 is returned unchanged (2 of 3 gives 2); -1,
// and anything else out of range such as 7 or -5, gives -1; -2 stays -2; with no printers the
// answer is -2 whatever the index.
TEST(BenzinPrinter, ChoiceOfPrinter) {
    struct Case {
        int index, printers, want;
    };
    for (const Case& c : {Case{2, 3, 2}, Case{0, 3, 0}, Case{-1, 3, -1}, Case{7, 3, -1},
                          Case{-5, 3, -1}, Case{-2, 3, -2}, Case{1, 0, -2}})
        EXPECT_EQ(BenzinPrinterIndex(c.index, c.printers), c.want) << c.index << "/" << c.printers;
}

// Writes the PDF's text to standard output ("-"), keeping the layout, and waits up to 30 seconds.
// If pdftotext is missing or times out, the text is empty or partial, and the later contains
// checks fail instead of crashing the test.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Screenshots and the protocol PDF go to the build-defined TEST_OUTPUT_DIR, which is created if it
// is missing; a failed mkpath shows up later as a failed save.
QString outputDir() {
    const QString dir = QStringLiteral(TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    return dir;
}

TEST_F(Benzin, WindowFilledByAUserPrintsItsProtocol) {
    TBenzinForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The window is split into four tab pages; the type helper below brings forward whichever page
    // holds the field.
    EXPECT_EQ(form.pages()->count(), 4);
    // The verification date's caption is whole, one per device.
    int verificationLabels = 0;
    // Matching on the prefix also catches a caption that is cut off or mangled, which then fails
    // the exact-text check instead of going uncounted.
    for (const QLabel* l : form.findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("Дата проведения п"))) {
            EXPECT_EQ(l->text(), QStringLiteral("Дата проведения поверки(аттестации)"));
            ++verificationLabels;
        }
    EXPECT_EQ(verificationLabels, 2);
    // An ASSERT inside this lambda only returns from the lambda; the failure is recorded and the
    // test carries on with the next field.
    auto type = [&](const char* name, const QString& text) {
        auto* e = form.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        for (int i = 0; i < form.pages()->count(); ++i)
            if (form.pages()->widget(i)->isAncestorOf(e)) form.pages()->setCurrentIndex(i);
        // Clearing first makes the typed text replace the field's default or stored value instead
        // of being appended to it.
        e->clear();
        e->setFocus();
        // Key presses carrying each character (Cyrillic too, which QTest's key names lack).
        for (const QChar ch : text) {
            // The character travels as the event's text with Key_unknown, which QLineEdit inserts.
            // sendEvent delivers it at once, so the field is filled when the loop ends.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &press);
        }
    };
    type("OrgName", QStringLiteral("ОАО Нефтехим"));
    type("LabName", QStringLiteral("Испытательная лаборатория ГСМ"));
    type("AccreditationAttestat", QStringLiteral("BY/112 02.1.0.1234"));
    type("ProtocolNumber", QStringLiteral("118/26"));
    type("ProtocolStr", QStringLiteral("1"));
    type("ProtocolEkz", QStringLiteral("2"));
    type("ProductName", QStringLiteral("Бензин АИ-95-К5"));
    type("MethodND", QStringLiteral("СТБ 1276-2001"));
    type("IspPost", QStringLiteral("Инженер-химик"));
    type("IspName", QStringLiteral("Петрова Е.А."));
    type("CheckPost", QStringLiteral("Начальник лаборатории"));
    type("CheckName", QStringLiteral("Ковалев С.Н."));
    type("ChromNumber", QStringLiteral("Кристалл-2000М № 1045"));
    auto* acc = form.findChild<QPlainTextEdit*>(QStringLiteral("Accreditation"));
    ASSERT_NE(acc, nullptr);
    // The newline splits the accreditation into the two lines the settings keep.
    acc->setPlainText(QStringLiteral("Аккредитована на право проведения испытаний в\nобласти нефтепродуктов"));
    auto* check = form.findChild<QCheckBox*>(QStringLiteral("ProtocolDateCheck"));
    auto* date = form.findChild<QDateEdit*>(QStringLiteral("ProtocolDate"));
    ASSERT_TRUE(check && date);
    // The date field stays disabled until its check box is ticked; a real mouse click proves the
    // box drives it.
    EXPECT_FALSE(date->isEnabled());
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(date->isEnabled());
    date->setDate(QDate(2026, 12, 14));
    // Returns to the first page and waits 20 ms so it is painted before the screenshot.
    form.pages()->setCurrentIndex(0);
    QTest::qWait(20);
    EXPECT_TRUE(form.grab().save(outputDir() + QStringLiteral("/benzin-form-page1.png")));

    // "Печать" stores the texts for the next run.
    auto* print = form.findChild<QPushButton*>(QStringLiteral("PrintButton"));
    ASSERT_NE(print, nullptr);
    // Clicking Print should accept the dialog and save the settings; loading them again from the
    // test's folder shows what was stored.
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TBenzinSettings stored = TBenzinSettings::load();
    EXPECT_EQ(stored.text("OrgName"), QStringLiteral("ОАО Нефтехим"));
    EXPECT_TRUE(stored.date("ProtocolDate").checked);

    // The protocol, printed to a PDF file.
    SetBenzinReportVariables(form.BenzinReport(), form.settings(), record());
    const engine::PrepareResult r = form.BenzinReport().prepare();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(form.BenzinReport().prepared().pageCount(), 1);
    const QString pdf = outputDir() + QStringLiteral("/benzin-protocol.pdf");
    const engine::OutputResult out = engine::exportPdf(form.BenzinReport().prepared(), pdf);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    const QString text = pdfText(pdf);
    for (const char* want : {"СТБ 1276-2001", "ОАО Нефтехим", "Испытательная лаборатория ГСМ",
                             "Утверждаю", "118/26", "14.12.2026", "Бензин АИ-95-К5",
                             "Кристалл-2000М № 1045", "21.5", "748.2", "35.4", "195.8", "1.9",
                             "61.7", "85.4", "95.3", "742.6", "Петрова Е.А.", "Ковалев С.Н.",
                             "Аккредитована на право проведения испытаний в", "Результаты испытаний:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
}

TEST_F(Benzin, CancelKeepsTheStoredTexts) {
    TBenzinSettings s;
    s.texts[QStringLiteral("OrgName")] = QStringLiteral("Прежняя организация");
    ASSERT_TRUE(s.save());
    {
        TBenzinForm form;
        auto* e = form.findChild<QLineEdit*>(QStringLiteral("OrgName"));
        ASSERT_NE(e, nullptr);
        // The stored name is loaded into the field when the window is constructed, before it is
        // shown.
        EXPECT_EQ(e->text(), QStringLiteral("Прежняя организация"));
        e->setText(QStringLiteral("Черновик"));
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CancelButton")),
                          Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(TBenzinSettings::load().text("OrgName"), QStringLiteral("Прежняя организация"));
}

}  // namespace
