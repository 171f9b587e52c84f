// The template editor and the template assignment window on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "TemplateTestSupport.h"
#include "engine/Report.h"
#include "ui/main_print_form.h"
#include "ui/template_form.h"

namespace {

using uitest::outputDir;

// The modules the windows reach: the report module and the print-job driver, with the settings
// in a folder of the test's own.
class TemplateWindows : public uitest::TemplateTest {
  protected:
    // The path is built from the fixture's config folder, so the ini file the print module writes
    // is the one this test reads back and removes.
    QString settingsFile() const { return config.path() + QStringLiteral("/Orvessa/TiberlanPrint.ini"); }
};

}  // namespace

// The test builds the print form once for each language index and checks the tree labels, the
// edit-button caption, the version label and the fixed size, saving a screenshot for each
// language.
TEST_F(TemplateWindows, EditorTreeHoldsTheSixKindsInBothLanguages) {
    struct Case {
        int lang;
        QStringList texts;
        QString edit;
    } cases[] = {
        {1,
         {"Хроматограмма и Методика", "Шумы", "Статистика", "Фиксация времен удерживания",
          "Градуировка", "Пакеты"},
         "Редактировать шаблон"},
        {2,
         {"Chromatogram and Method", "Noise", "Statistic", "Retention time lock", "Calibration",
          "Packets"},
         "Edit template"},
    };
    for (const auto& c : cases) {
        // This is set before the form is built, because the labels checked below differ by
        // language.
        LangIndex = c.lang;
        TMainPrintForm form;
        form.show();
        // Lets pending show and layout events run before the tree and the labels are read.
        QApplication::processEvents();
        ASSERT_EQ(form.TreeView1->topLevelItemCount(), 6);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(form.TreeView1->topLevelItem(i)->text(0), c.texts[i]);
        // The first kind is already the current item, so the edit button works without a click
        // first.
        EXPECT_EQ(form.TreeView1->currentItem(), form.TreeView1->topLevelItem(0));
        EXPECT_EQ(form.SpeedButton1->text(), c.edit);
        EXPECT_TRUE(form.Label1->text().startsWith(QLatin1Char('v')));
        EXPECT_EQ(form.Label1->text().count(QLatin1Char('.')), 3);
        // Equal minimum and maximum sizes mean the window cannot be resized.
        EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "a fixed-size dialog";
        // Screenshots go to the output folder, named "ru" for language index 1 and "en" otherwise.
        form.grab().save(outputDir() + QStringLiteral("/MainPrintForm-%1.png").arg(c.lang == 1 ? "ru" : "en"));
    }
}

TEST_F(TemplateWindows, EditButtonAndDoubleClickOpenTheDefinitionInDesignMode) {
    TMainPrintForm form;
    form.show();
    std::vector<std::pair<tiberlan::engine::Report*, QString>> opened;
    // The hook stands in for the report designer, so no designer window opens; it records each
    // report handed over and checks that opening and saving use one writable folder.
    form.design = [&](tiberlan::engine::Report& r, const tiberlan::engine::DesignOptions& o) {
        opened.emplace_back(&r, o.openFolder);
        EXPECT_EQ(o.openFolder, o.saveFolder);
        EXPECT_TRUE(QFileInfo(o.openFolder).isWritable());
    };
    // Nothing selected: nothing happens.
    form.TreeView1->clearSelection();
    // With no current item the click must do nothing: the hook is not called and design mode stays
    // off.
    form.TreeView1->setCurrentItem(nullptr);
    form.SpeedButton1->click();
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(DataModule1->DesignMode);

    // The button on the first kind: the chromatogram report, with design-time datasets.
    form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
    form.SpeedButton1->click();
    ASSERT_EQ(opened.size(), 1u);
    // Compared by address: the form hands over the module's own report object.
    EXPECT_EQ(opened[0].first, DataModule1->CommonReport.get());
    EXPECT_TRUE(DataModule1->DesignMode);
    EXPECT_FALSE(DataModule1->CommonReport->datasetNames().isEmpty());

    // A double click on another kind opens that one.
    QTreeWidgetItem* noise = form.TreeView1->topLevelItem(1);
    form.TreeView1->setCurrentItem(noise);
    const QRect r = form.TreeView1->visualItemRect(noise);
    // A plain click comes before the double click, as a user's would, both at the centre of the
    // noise row's rectangle.
    QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(form.TreeView1->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(opened.size(), 2u);
    // Tree row 1 maps to the noise report.
    EXPECT_EQ(opened[1].first, DataModule1->NoiseReport.get());
}

TEST_F(TemplateWindows, AssignmentGridCancelOkAndFileButton) {
    // The form edits this module-owned TTemplates; the test checks that only OK writes the grid
    // back into it.
    TTemplates& t = ReportPrintModule->Templates;
    t.CheckTemplates[1] = true;
    t.FileTemplates[1] = QStringLiteral("/data/chrom.fr3");
    t.FileTemplates[3] = QStringLiteral("/data/stat.fr3");
    // This copy is taken before any dialog opens, so the state after Cancel can be compared with
    // it.
    const TTemplates before = t;

    {
        // The inner braces destroy the form before the checks on t that follow.
        TTemplateForm form(t);
        form.show();
        QApplication::processEvents();
        // There are six rows, one per template kind. checkBox(n) counts from 1, so row 0 holds
        // kind 1, whose box is ticked and whose file is chrom.fr3.
        ASSERT_EQ(form.TempGrid->rowCount(), 6);
        ASSERT_EQ(form.TempGrid->columnCount(), 4);
        EXPECT_EQ(form.TempGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Шаблон"));
        EXPECT_EQ(form.TempGrid->item(0, 0)->text(), QStringLiteral("    Хроматограмма и Методика"));
        EXPECT_TRUE(form.checkBox(1)->isChecked());
        EXPECT_FALSE(form.checkBox(2)->isChecked());
        EXPECT_EQ(form.TempGrid->item(0, 2)->text(), QStringLiteral("/data/chrom.fr3"));
        EXPECT_FALSE(form.TempGrid->item(0, 2)->flags() & Qt::ItemIsEditable)
            << "file names are not typed into";
        // Neither the name column nor the file column can be typed into.
        EXPECT_FALSE(form.TempGrid->item(0, 0)->flags() & Qt::ItemIsEditable);
        form.grab().save(outputDir() + QStringLiteral("/TemplateForm.png"));

        // Changes, then Cancel: the choices stay.
        form.checkBox(2)->setChecked(true);
        // chooseFile replaces the file dialog. Its argument is the folder the dialog would start
        // in, and an empty return means the dialog was cancelled.
        form.chooseFile = [](const QString&) { return QStringLiteral("/tmp/other.fr3"); };
        // TempGridButtonClick takes the same 1-based kind as checkBox, so kind 2 fills row 1.
        form.TempGridButtonClick(2);
        EXPECT_EQ(form.TempGrid->item(1, 2)->text(), QStringLiteral("/tmp/other.fr3"));
        // BitBtn2 is Cancel: the dialog ends Rejected and nothing is copied into t.
        form.BitBtn2->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // Both arrays still equal the copy, although the grid had changed before Cancel.
    EXPECT_EQ(t.CheckTemplates, before.CheckTemplates);
    EXPECT_EQ(t.FileTemplates, before.FileTemplates);

    {
        TTemplateForm form(t);
        // A cancelled file dialog leaves the row.
        QString startedIn;
        form.chooseFile = [&](const QString& folder) {
            startedIn = folder;
            return QString();
        };
        // The dialog starts in the print form's template folder, and the empty answer leaves the
        // old file name in row 0.
        form.TempGridButtonClick(1);
        EXPECT_EQ(form.TempGrid->item(0, 2)->text(), QStringLiteral("/data/chrom.fr3"));
        EXPECT_EQ(startedIn, TMainPrintForm::templateFolder());
        // OK copies the grid back.
        form.chooseFile = [](const QString&) { return QStringLiteral("/tmp/mine.fr3"); };
        // Kind 5 gets a file and a tick and kind 1 loses its tick; BitBtn1 (OK) then copies every
        // row back.
        form.TempGridButtonClick(5);
        form.checkBox(5)->setChecked(true);
        form.checkBox(1)->setChecked(false);
        form.BitBtn1->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(t.CheckTemplates[1]);
    // Removing the tick keeps the file name, because the check flag and the file are stored
    // separately.
    EXPECT_EQ(t.FileTemplates[1], QStringLiteral("/data/chrom.fr3"));
    EXPECT_TRUE(t.CheckTemplates[5]);
    EXPECT_EQ(t.FileTemplates[5], QStringLiteral("/tmp/mine.fr3"));
    // Rows that were not touched keep their values through OK.
    EXPECT_EQ(t.FileTemplates[3], QStringLiteral("/data/stat.fr3"));
}

// Whichever button closes the assignment window, the print form writes the ini group Template,
// with TemplateCheckN as 1 or 0 and TemplateFileN as the path.
TEST_F(TemplateWindows, ChoicesAreWrittenToTheSettingsAfterEitherButton) {
    for (bool ok : {false, true}) {
        // Removing the ini first makes every value read below come from this pass's write.
        QFile::remove(settingsFile());
        ReportPrintModule->Templates.CheckTemplates[4] = true;
        ReportPrintModule->Templates.FileTemplates[4] = QStringLiteral("/data/rtl.fr3");
        TMainPrintForm form;
        form.assignTemplates = [ok](QWidget* parent) {
            TTemplateForm f(ReportPrintModule->Templates, parent);
            f.checkBox(6)->setChecked(true);
            (ok ? f.BitBtn1 : f.BitBtn2)->click();
        };
        // SpeedButton2 runs the hook and then saves, so the save happens after the window closes
        // whichever button was pressed.
        form.SpeedButton2->click();
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("Template"));
        EXPECT_EQ(s.value(QStringLiteral("TemplateCheck4")).toInt(), 1) << ok;
        EXPECT_EQ(s.value(QStringLiteral("TemplateFile4")).toString(), QStringLiteral("/data/rtl.fr3"));
        // Kind 6 reads 1 only after OK; after Cancel the tick never reached the module.
        EXPECT_EQ(s.value(QStringLiteral("TemplateCheck6")).toInt(), ok ? 1 : 0) << ok;
        // Resets kind 6 so the next pass starts from the same state.
        ReportPrintModule->Templates.CheckTemplates[6] = false;
    }
    // The window's placement is kept for the next time.
    {
        TTemplateForm f(ReportPrintModule->Templates);
        // The geometry is set before closing; the next form coming back at 640×300 shows that the
        // size is kept between windows.
        f.setGeometry(40, 50, 640, 300);
        f.BitBtn2->click();
    }
    TTemplateForm again(ReportPrintModule->Templates);
    // Only the size is compared.
    EXPECT_EQ(again.geometry().size(), QSize(640, 300));
}
