// The designer window on the offscreen platform: insert, drag, resize, edit, undo, save, reload.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "DesignerTestSupport.h"
#include "engine/Preview.h"
#include "engine/Properties.h"
#include "engine/Report.h"

using namespace tiberlan::engine;
using namespace tiberlan::engine::designer;

namespace {

using designertest::outputDir;
using designertest::settle;

const char* const kSmall = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report version="1" name="Small">
 <Page name="Main">
  <Band kind="ReportTitle" name="Title" height="60"/>
  <Band kind="Data" name="Rows" dataset="Rows" height="24"/>
 </Page>
</Report>
)";

// Fixture that gives every test a designer window already opened on the small definition, with
// design-time data registered.
class DesignerGui : public designertest::DesignerWindowTest {
  protected:
    // The base set-up runs first. The definition is then loaded and its data registered before
    // `openWindow()`, because the data-tree test expects the dataset and the text variable to be
    // listed in the window as soon as it appears.
    void SetUp() override {
        DesignerWindowTest::SetUp();
        ASSERT_TRUE(report.loadFromData(kSmall));
        // Ten design-time records. The data tree is expected to show the count as "Rows (10
        // строк)".
        report.registerDataset(QStringLiteral("Rows"), 10);
        report.setText(QStringLiteral("SampleName"), QStringLiteral("Бензин А-92"));
        openWindow();
    }
};

}  // namespace

// One continuous scenario: each step works on the memo left by the previous one. Reordering the
// steps changes the expected positions, sizes, texts and undo results.
TEST_F(DesignerGui, InsertDragResizeEditUndoSaveReload) {
    PageScene* scene = window->currentScene();
    ASSERT_NE(scene, nullptr);
    scene->setCurrentBand(report.findObject(QStringLiteral("Title"))->asBand());
    // With snapping on, the dragged memo would land on a grid line instead of exactly at the 40,
    // 10 offset checked below.
    scene->snap = false;  // exact mouse arithmetic below

    // Insert a memo into the title band.
    window->action(QStringLiteral("insertMemo"))->trigger();
    // Lets the events queued by the action run before the selection is read.
    settle();
    auto sel = scene->selectedObjects();
    // Inserting is expected to leave the new memo as the one and only selected object.
    ASSERT_EQ(sel.size(), 1u);
    Memo* memo = sel[0]->asMemo();
    ASSERT_NE(memo, nullptr);
    // The memo goes into the scene's current band, which the test set to "Title" above.
    EXPECT_EQ(memo->parent()->name, QStringLiteral("Title"));
    EXPECT_EQ(memo->font.family, QStringLiteral("Arial"));

    // Drag it 40 units right and 10 down (zoom 100 %: one unit is one pixel).
    ObjectItem* item = scene->itemFor(memo);
    ASSERT_NE(item, nullptr);
    // Pressing at the centre grabs the memo's body rather than one of its resize handles, so the
    // gesture is a move.
    const QPointF grab = item->sceneBoundingRect().center();
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, onScreen(grab));
    // A midway move comes before the end point, so the scene receives a sequence of moves as a
    // real drag would.
    QTest::mouseMove(view()->viewport(), onScreen(grab + QPointF(20, 5)));
    QTest::mouseMove(view()->viewport(), onScreen(grab + QPointF(40, 10)));
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, onScreen(grab + QPointF(40, 10)));
    settle();
    // A memo inserted at the band origin ends at 40, 10. The tolerance of just over one unit
    // absorbs rounding, since `onScreen` positions are whole pixels.
    EXPECT_NEAR(memo->left, 40, 1.01);
    EXPECT_NEAR(memo->top, 10, 1.01);

    // Resize by the bottom-right handle.
    item = scene->itemFor(memo);
    // The handles are hit-tested on a selected item, so the memo is reselected after the drag.
    item->setSelected(true);
    // Maps the bottom-right corner from item to scene coordinates. The expected 150 × 30 after a
    // 30, 12 pull means the memo is 120 × 18 before the resize.
    const QPointF corner = item->mapToScene(QPointF(memo->width, memo->height));
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, onScreen(corner));
    QTest::mouseMove(view()->viewport(), onScreen(corner + QPointF(30, 12)));
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, onScreen(corner + QPointF(30, 12)));
    settle();
    // The width grows by the 30-unit pull and the height by the 12-unit pull.
    EXPECT_NEAR(memo->width, 150, 1.01);
    EXPECT_NEAR(memo->height, 30, 1.01);

    // Arrow keys move by a grid step.
    const double leftBefore = memo->left;
    // Arrow keys act on the selection in the focused view, hence the reselection and the focus
    // call.
    scene->itemFor(memo)->setSelected(true);
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Right);
    QTest::keyClick(view(), Qt::Key_Right);
    settle();
    // Two presses of one grid step each, applied even though snapping is off.
    EXPECT_NEAR(memo->left, leftBefore + 2 * scene->gridStep, 1e-9);
    // A single undo must return the memo to `leftBefore`, which shows that both key presses were
    // recorded as one undo command.
    window->document().undoStack().undo();  // both presses are one step
    settle();
    EXPECT_NEAR(memo->left, leftBefore, 1e-9);

    // In-place text editing with a live expression check.
    item = scene->itemFor(memo);
    // A double-click on the memo opens the in-place text editor, which `textEditor()` then
    // returns.
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, onScreen(item->sceneBoundingRect().center()));
    settle();
    QPlainTextEdit* editor = view()->textEditor();
    ASSERT_NE(editor, nullptr);
    // "[1 +]" is an incomplete expression, so the "memoTextError" label is expected to show while
    // that text is in the editor.
    editor->setPlainText(QStringLiteral("Проба: [SampleName] [1 +]"));
    settle();
    auto* error = view()->findChild<QLabel*>(QStringLiteral("memoTextError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    // Once every bracketed expression parses again, the error label hides without the text being
    // committed.
    editor->setPlainText(QStringLiteral("Проба: [SampleName]"));
    settle();
    EXPECT_FALSE(error->isVisible());
    // Ctrl+Return commits the editor's text to the memo.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(memo->text, QStringLiteral("Проба: [SampleName]"));
    // Geometry snapshot, compared later with what a fresh report reads back from the saved file.
    const QRectF kept(memo->left, memo->top, memo->width, memo->height);

    // Undo the text, redo it.
    window->action(QStringLiteral("actionUndo"))->trigger();
    settle();
    // A newly inserted memo has empty text, so undoing the commit restores an empty string.
    EXPECT_EQ(memo->text, QString());
    window->action(QStringLiteral("actionRedo"))->trigger();
    settle();
    EXPECT_EQ(memo->text, QStringLiteral("Проба: [SampleName]"));

    // The property editor shows and edits the memo's declared properties.
    PropertyEditor* props = window->propertyEditor();
    // `rowOf` is negative for an absent property. "Highlight.condition" is a nested property the
    // memo declares.
    EXPECT_GE(props->rowOf(QStringLiteral("Highlight.condition")), 0);
    EXPECT_TRUE(props->commit(QStringLiteral("bold"), QStringLiteral("true")));
    EXPECT_TRUE(memo->font.bold);
    // "tall" does not parse as a length, so the commit is refused and its reason is kept in
    // `lastError()`.
    EXPECT_FALSE(props->commit(QStringLiteral("height"), QStringLiteral("tall")));
    EXPECT_TRUE(props->lastError().contains(QStringLiteral("not a length")));

    // Save, and a fresh report reads back what the window shows.
    EXPECT_TRUE(window->document().isModified());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.fr3"));
    QString err;
    ASSERT_TRUE(window->saveFile(path, &err)) << qPrintable(err);
    EXPECT_FALSE(window->document().isModified());
    // A separate `Report`, independent of the window, checks what was actually written to disk.
    Report reread;
    ASSERT_TRUE(reread.loadFromFile(path, &err)) << qPrintable(err);
    // The memo keeps the name it was given at insertion, so that name locates its saved copy.
    Memo* back = reread.findObject(memo->name)->asMemo();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text, QStringLiteral("Проба: [SampleName]"));
    EXPECT_EQ(QRectF(back->left, back->top, back->width, back->height), kept);
    EXPECT_TRUE(back->font.bold);

    // A broken file leaves the open definition as it is and names the line.
    const QString broken = dir.filePath(QStringLiteral("broken.fr3"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Report version=\"1\">\n<Page>\n<Band kind=\"Data\">\n<Memo width=\"x\"/>");
    f.close();
    EXPECT_FALSE(window->openFile(broken, &err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("line 4"))) << qPrintable(err);
    // After the failed open, the report still holds the very same memo object, not a reloaded one.
    EXPECT_EQ(report.findObject(memo->name), memo);

    // Reopen the saved file: the history starts over.
    ASSERT_TRUE(window->openFile(path, &err)) << qPrintable(err);
    // A successful open starts an empty undo history.
    EXPECT_FALSE(window->document().undoStack().canUndo());
    ASSERT_NE(report.findObject(back->name), nullptr);
    EXPECT_EQ(report.findObject(back->name)->asMemo()->text, QStringLiteral("Проба: [SampleName]"));
}

TEST_F(DesignerGui, DataTreeListsDesignTimeDataAndDropsTags) {
    QTreeWidget* tree = window->dataTree();
    // Top-level item 0 holds the variables and item 1 holds the datasets.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QStringList datasets, variables;
    for (int i = 0; i < tree->topLevelItem(1)->childCount(); ++i)
        datasets << tree->topLevelItem(1)->child(i)->text(0);
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        variables << tree->topLevelItem(0)->child(i)->data(0, Qt::UserRole).toString();
    EXPECT_TRUE(datasets.contains(QStringLiteral("Rows (10 строк)"))) << qPrintable(datasets.join('|'));
    EXPECT_TRUE(variables.contains(QStringLiteral("[SampleName]")));

    // Bands and objects of every kind can be inserted from the toolbar.
    for (ObjectKind k : {ObjectKind::Memo, ObjectKind::Picture, ObjectKind::Line, ObjectKind::Shape,
                         ObjectKind::RichText, ObjectKind::Chart, ObjectKind::Subreport}) {
        // A subreport on the only page adds a page for it: the tabs (and scenes) are new then.
        window->currentScene()->setCurrentBand(report.findObject(QStringLiteral("Rows"))->asBand());
        // `insertObject` returns null when nothing was inserted. The element name is printed so a
        // failure identifies the kind.
        Object* o = window->insertObject(k);
        ASSERT_NE(o, nullptr) << elementName(k).toStdString();
        EXPECT_EQ(o->kind(), k);
    }
    // The page count after the loop is checked on both the report and the tab bar, so every page
    // has its tab.
    EXPECT_EQ(report.pageCount(), 3);
    EXPECT_EQ(window->tabs()->count(), 3);
    PageScene* scene = window->currentScene();
    scene->selectObjects({report.findObject(QStringLiteral("Rows"))});
    // With the data band selected, a header band is attached to that band rather than to the page.
    Band* header = window->insertBand(BandKind::Header);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->parent()->name, QStringLiteral("Rows"));
    // A page footer goes to a page, here `page(1)`, whichever band is selected.
    EXPECT_EQ(window->insertBand(BandKind::PageFooter)->parent(), report.page(1));

    // Preview with the design-time data: ten rows of the data band.
    QWidget* preview = window->preview(false);
    ASSERT_NE(preview, nullptr);
    // Preparing for the preview is expected to produce at least one page from the ten design-time
    // rows.
    EXPECT_GE(report.prepared().pageCount(), 1);
    // Closing the preview keeps it from outliving the test.
    preview->close();
}

TEST_F(DesignerGui, CommonReportScreenshotInBothLanguages) {
    Report common;
    QString err;
    // `COMMON_REPORT_FR3` is a path supplied at build time. A load failure prints the loader's
    // message.
    ASSERT_TRUE(common.loadFromFile(QStringLiteral(COMMON_REPORT_FR3), &err)) << qPrintable(err);
    // Language 1 is expected to give Russian action texts and 2 English ones, as the check on
    // "actionSave" shows.
    for (int lang : {1, 2}) {
        DesignOptions o;
        o.language = lang;
        // A window on the stack for each language, destroyed at the end of each pass.
        DesignerWindow w(common, o);
        w.resize(1400, 900);
        w.show();
        // Shows the second page tab, which is expected to hold more than five bands.
        w.tabs()->setCurrentIndex(1);
        settle();
        ASSERT_GT(w.currentScene()->bandItems().size(), 5u);
        EXPECT_EQ(w.tabs()->count(), common.pageCount());
        EXPECT_EQ(w.action(QStringLiteral("actionSave"))->text(),
                  lang == 1 ? QStringLiteral("Сохранить") : QStringLiteral("Save"));
        const QString file = outputDir() + (lang == 1 ? QStringLiteral("/designer-CommonReport-ru.png")
                                                      : QStringLiteral("/designer-CommonReport-en.png"));
        // The screenshot goes to `outputDir()` with the language in its file name.
        ASSERT_TRUE(w.grab().save(file));
    }
    // Resets the language to 1 after the loop, whose last window used 2.
    setLanguage(1);
}

// The preview opened from the designer speaks the designer's language, and the engine's own
// wording is back once the designer is gone.
TEST_F(DesignerGui, PreviewTextsFollowTheDesignerLanguage) {
    // Destroys the fixture's window, so only the loop's windows exist and the final check runs
    // with no designer alive.
    window.reset();
    // Expected preview texts for each language.
    struct Case {
        int language;
        const char *zoomIn, *close, *exportButton, *pdf, *nextTip;
    } cases[] = {
        {1, "Увеличить", "Закрыть", "Экспорт", "Файл PDF", "Следующая страница"},
        {2, "Zoom in", "Close", "Export", "PDF file", "Next page"},
    };
    for (const Case& c : cases) {
        DesignOptions o;
        o.language = c.language;
        DesignerWindow w(report, o);
        w.show();
        settle();
        QWidget* preview = w.preview(false);
        ASSERT_NE(preview, nullptr);
        auto actionText = [preview](const char* name) {
            auto* a = preview->findChild<QAction*>(QString::fromLatin1(name));
            return a ? a->text() : QStringLiteral("<none>");
        };
        // Zoom in is a "+" button: its name is in the tip.
        auto* zoomIn = preview->findChild<QAction*>(QStringLiteral("zoomIn"));
        ASSERT_NE(zoomIn, nullptr);
        EXPECT_EQ(zoomIn->toolTip(), QString::fromUtf8(c.zoomIn));
        EXPECT_EQ(actionText("close"), QString::fromUtf8(c.close));
        EXPECT_EQ(actionText("export_pdf"), QString::fromUtf8(c.pdf));
        // Next page is checked through its tool tip.
        auto* next = preview->findChild<QAction*>(QStringLiteral("nextPage"));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->toolTip(), QString::fromUtf8(c.nextTip));
        auto* exportButton = preview->findChild<QToolButton*>(QStringLiteral("export"));
        ASSERT_NE(exportButton, nullptr);
        EXPECT_EQ(exportButton->text(), QString::fromUtf8(c.exportButton));
        preview->resize(900, 700);
        settle();
        // Keeps a screenshot of each language's preview in `outputDir()`.
        preview->grab().save(outputDir() + QStringLiteral("/designer-preview-%1.png")
                                               .arg(c.language == 1 ? "ru" : "en"));
        preview->close();
    }
    setLanguage(1);
    // With no designer left, `uiText` is expected to return its second argument, the engine's own
    // wording.
    EXPECT_EQ(uiText("PreviewClose", "engine's own"), QStringLiteral("engine's own"));
}
