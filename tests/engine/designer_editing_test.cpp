// Editing in the designer as a template author does it with the mouse and the property editor:
// moving into another band, rubber band and Shift selection, lengths typed in the unit shown,
// and the designer's texts in Russian and English.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWheelEvent>

#include "DesignerTestSupport.h"
#include "engine/Properties.h"
#include "engine/Report.h"

using namespace tiberlan::engine;
using namespace tiberlan::engine::designer;

namespace {

using designertest::outputDir;
using designertest::settle;

// A title with two texts, a data band with one; all off the 2 mm grid.
const char* const kReport = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report version="1" name="Edit">
 <Page name="Main">
  <Band kind="ReportTitle" name="Title" height="80">
   <Memo name="A" left="10.5" top="5.3" width="100" height="20"><Text>A</Text></Memo>
   <Memo name="B" left="150.3" top="30.7" width="100" height="20"><Text>B</Text></Memo>
  </Band>
  <Band kind="Data" name="Rows" height="40">
   <Memo name="C" left="20.2" top="9.9" width="120" height="18"><Text>[Row]</Text></Memo>
  </Band>
 </Page>
</Report>
)";

class DesignerEditing : public designertest::DesignerWindowTest {
  protected:
    void SetUp() override {
        DesignerWindowTest::SetUp();
        ASSERT_TRUE(report.loadFromData(kReport));
    }
    void openWindow(int language = 1) { DesignerWindowTest::openWindow(language, QSize(1200, 800)); }
    // The report as loaded, in a new window of `language`, memo C selected: its properties.
    PropertyEditor* freshWindowOnC(int language) {
        window.reset();
        if (!report.loadFromData(kReport)) return nullptr;
        openWindow(language);
        scene()->selectObjects({object("C")});
        settle();
        return window->propertyEditor();
    }
    Object* object(const char* name) { return report.findObject(QString::fromLatin1(name)); }
    QPointF centre(const char* name) {
        return scene()->itemFor(object(name))->sceneBoundingRect().center();
    }
    void drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(view()->viewport(), Qt::LeftButton, mods, onScreen(from));
        QTest::mouseMove(view()->viewport(), onScreen((from + to) / 2));
        QTest::mouseMove(view()->viewport(), onScreen(to));
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, mods, onScreen(to));
        settle();
    }
    QStringList selectedNames() {
        QStringList names;
        for (Object* o : scene()->selectedObjects()) names << o->name;
        names.sort();
        return names;
    }
    // The line editor of a property row.
    QLineEdit* editorOf(const QString& key) {
        PropertyEditor* p = window->propertyEditor();
        const int row = p->rowOf(key);
        if (row < 0) return nullptr;
        QWidget* w = p->cellWidget(row, 1);
        auto* e = qobject_cast<QLineEdit*>(w);
        return e ? e : (w ? w->findChild<QLineEdit*>() : nullptr);
    }
};

}  // namespace

TEST_F(DesignerEditing, DroppingOnAnotherBandMovesTheObjectThereUndoably) {
    openWindow();
    Object* c = object("C");
    Band* rows = c->parent()->asBand();
    Band* title = object("Title")->asBand();
    const QRectF before(c->left, c->top, c->width, c->height);
    const QRectF titleArea = [&] {
        for (BandItem* b : scene()->bandItems())
            if (b->band() == title) return b->area();
        return QRectF();
    }();
    // C's corner goes 40 units into the title (from the data band below it).
    ObjectItem* item = scene()->itemFor(c);
    const QPointF grab = item->mapToScene(QPointF(5, 5));
    const QPointF target = titleArea.topLeft() + QPointF(60, 40) + QPointF(5, 5);
    drag(grab, target);
    ASSERT_EQ(c->parent(), title) << "the object stayed in its band";
    EXPECT_EQ(rows->indexOfObject(c), -1);
    EXPECT_GE(c->top, 0);
    EXPECT_LT(c->top + c->height, title->height + 1);
    EXPECT_NEAR(c->left, 60, scene()->gridStep);
    EXPECT_NEAR(c->top, 40, scene()->gridStep);
    EXPECT_EQ(c->width, before.width());
    window->grab().save(outputDir() + QStringLiteral("/designer-moved-into-title.png"));

    // The saved file has it in the title, at its place there.
    Report reread;
    ASSERT_TRUE(reread.loadFromData(report.saveToData()));
    Object* back = reread.findObject(QStringLiteral("C"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->parent()->name, QStringLiteral("Title"));
    EXPECT_EQ(back->top, c->top);

    // One undo step puts it back where it was; redo moves it again.
    window->document().undoStack().undo();
    settle();
    EXPECT_EQ(c->parent(), rows);
    EXPECT_EQ(rows->indexOfObject(c), 0);
    EXPECT_EQ(QRectF(c->left, c->top, c->width, c->height), before);
    window->document().undoStack().redo();
    settle();
    EXPECT_EQ(c->parent(), title);

    // A move inside its own band keeps it there, and only the moved object changes.
    Object* a = object("A");
    Object* b = object("B");
    const QRectF bBefore(b->left, b->top, b->width, b->height);
    drag(centre("A"), centre("A") + QPointF(30, 0));
    EXPECT_EQ(a->parent(), title);
    EXPECT_EQ(QRectF(b->left, b->top, b->width, b->height), bBefore);
}

TEST_F(DesignerEditing, RubberBandSelectsObjectsOnlyAndShiftClickAdds) {
    openWindow();
    // From the page margin left of the title across both of its texts.
    const QRectF a = scene()->itemFor(object("A"))->sceneBoundingRect();
    const QRectF b = scene()->itemFor(object("B"))->sceneBoundingRect();
    const QPointF from(report.page(1)->marginLeft - 12, a.top() - 2);
    drag(from, QPointF(b.right() - 10, b.bottom() - 5));
    EXPECT_EQ(selectedNames(), (QStringList{"A", "B"}));

    // Delete then removes the texts, not the band.
    window->action(QStringLiteral("actionDelete"))->trigger();
    settle();
    EXPECT_NE(object("Title"), nullptr);
    EXPECT_EQ(object("A"), nullptr);
    window->document().undoStack().undo();
    settle();

    // A click selects one; Shift+click adds another and takes it out again.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, onScreen(centre("A")));
    settle();
    EXPECT_EQ(selectedNames(), QStringList{"A"});
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier, onScreen(centre("C")));
    settle();
    EXPECT_EQ(selectedNames(), (QStringList{"A", "C"}));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier, onScreen(centre("C")));
    settle();
    EXPECT_EQ(selectedNames(), QStringList{"A"});

    // A click on the empty part of a band selects the band.
    const QRectF rows = scene()->itemFor(object("C"))->bandItem()->area();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, onScreen(rows.bottomRight() - QPointF(20, 5)));
    settle();
    EXPECT_EQ(selectedNames(), QStringList{"Rows"});
    EXPECT_FALSE(window->document().isModified());
}

TEST_F(DesignerEditing, BareNumbersAreReadInTheUnitShown) {
    openWindow();
    scene()->selectObjects({object("C")});
    settle();
    struct Case {
        const char* typed;
        double mm;
    } cases[] = {{"100", 100}, {"25,5", 25.5}, {"12.25 mm", 12.25}, {"40 мм", 40}};
    for (const Case& c : cases) {
        QLineEdit* e = editorOf(QStringLiteral("width"));
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->text().endsWith(QStringLiteral(" мм"))) << qPrintable(e->text());
        e->setText(QString::fromUtf8(c.typed));
        emit e->editingFinished();
        settle();
        EXPECT_NEAR(unitsToMm(object("C")->width), c.mm, 1e-9) << c.typed;
    }
    // A bad length is refused and the value stays.
    const double kept = object("C")->width;
    QLineEdit* e = editorOf(QStringLiteral("width"));
    e->setText(QStringLiteral("wide"));
    emit e->editingFinished();
    settle();
    EXPECT_EQ(object("C")->width, kept);
}

// Property names, undo captions, the save question, Qt's own dialogs and expression errors
// follow the designer's language.
TEST_F(DesignerEditing, DesignerTextsFollowTheLanguage) {
    struct Case {
        int language;
        const char *height, *undo, *save, *discard, *cancel, *fileCancel, *exprError, *badValue;
    } cases[] = {
        {1, "Высота", "Отменить Высота = 10.00 мм", "Сохранить", "Не сохранять", "Отмена",
         "Отмена", "выражение оборвано", "Высота: «tall» — не длина"},
        {2, "Height", "Undo Height = 10.00 mm", "Save", "Discard", "Cancel", "Cancel",
         "unexpected end of expression", "attribute height: \"tall\" is not a length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        PropertyEditor* props = freshWindowOnC(c.language);
        ASSERT_NE(props, nullptr);
        const int row = props->rowOf(QStringLiteral("height"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(props->item(row, 0)->text(), QString::fromUtf8(c.height));
        EXPECT_EQ(props->item(props->rowOf(QStringLiteral("Highlight.condition")), 0)->text(),
                  c.language == 1 ? QStringLiteral("Выделение: условие")
                                  : QStringLiteral("Highlight: condition"));

        // An edit's undo caption shows the value rounded as the editor shows it.
        QLineEdit* e = editorOf(QStringLiteral("height"));
        ASSERT_NE(e, nullptr);
        e->setText(QStringLiteral("10"));
        emit e->editingFinished();
        settle();
        EXPECT_EQ(window->action(QStringLiteral("actionUndo"))->text(), QString::fromUtf8(c.undo));

        // A bad value is explained in the language.
        auto* status = window->findChild<QLabel*>(QStringLiteral("statusText"));
        ASSERT_NE(status, nullptr);
        EXPECT_FALSE(props->commit(QStringLiteral("height"), QStringLiteral("tall")));
        EXPECT_TRUE(status->text().endsWith(QString::fromUtf8(c.badValue))) << qPrintable(status->text());

        // The save question.
        std::unique_ptr<QMessageBox> box(window->saveQuestion());
        EXPECT_EQ(box->button(QMessageBox::Save)->text(), QString::fromUtf8(c.save));
        EXPECT_EQ(box->button(QMessageBox::Discard)->text(), QString::fromUtf8(c.discard));
        EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel));

        // Qt's file dialog, as the designer opens it.
        QFileDialog files(window.get(), text("Open"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.show();
        settle();
        auto* buttons = files.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.fileCancel));
        files.grab().save(outputDir() + QStringLiteral("/designer-file-dialog-%1.png")
                                            .arg(c.language == 1 ? "ru" : "en"));
        files.close();

        // An expression error while a text is typed.
        view()->editText(object("C")->asMemo());
        settle();
        ASSERT_NE(view()->textEditor(), nullptr);
        view()->textEditor()->setPlainText(QStringLiteral("[1 +]"));
        settle();
        auto* error = view()->findChild<QLabel*>(QStringLiteral("memoTextError"));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->text().contains(QString::fromUtf8(c.exprError))) << qPrintable(error->text());
        window->grab().save(outputDir() + QStringLiteral("/designer-texts-%1.png")
                                              .arg(c.language == 1 ? "ru" : "en"));
        view()->cancelTextEdit();
    }
}

// The preview opened from the designer takes most of the screen, turns pages with PgUp/PgDn and
// Ctrl+Home/Ctrl+End, and a file named without an extension gets the chosen type's.
TEST_F(DesignerEditing, PreviewFitsTheScreenTurnsPagesByKeysAndAddsTheExtension) {
    object("Rows")->asBand()->dataset = QStringLiteral("Rows");
    report.registerDataset(QStringLiteral("Rows"), 120);
    report.setText(QStringLiteral("Row"), QStringLiteral("x"));
    openWindow(2);
    QWidget* preview = window->preview(false);
    ASSERT_NE(preview, nullptr);
    const int pages = report.prepared().pageCount();
    ASSERT_GE(pages, 3);
    const QRect avail = preview->screen()->availableGeometry();
    EXPECT_LE(preview->frameGeometry().height(), avail.height());
    EXPECT_GE(preview->height(), avail.height() * 8 / 10);
    EXPECT_LE(preview->width(), avail.width());

    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    settle();
    auto* number = preview->findChild<QSpinBox*>(QStringLiteral("pageNumber"));
    ASSERT_NE(number, nullptr);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int page;
    } steps[] = {{Qt::Key_PageDown, {}, 2},        {Qt::Key_PageDown, {}, 3},
                 {Qt::Key_PageUp, {}, 2},          {Qt::Key_End, Qt::ControlModifier, pages},
                 {Qt::Key_PageDown, {}, pages},    {Qt::Key_Home, Qt::ControlModifier, 1}};
    for (const Step& s : steps) {
        // Where the keys of the preview window go.
        QWidget* target = preview->focusWidget() ? preview->focusWidget() : preview;
        QTest::keyClick(target, s.key, s.mods);
        settle();
        EXPECT_EQ(number->value(), s.page) << s.key;
    }
    preview->grab().save(outputDir() + QStringLiteral("/designer-preview-screen-en.png"));

    // Export to PDF, the name typed without ".pdf".
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("report"));
    bool answered = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* files = qobject_cast<QFileDialog*>(w); files && files->isVisible()) {
                // Typed as a user types it, without the extension, and Enter.
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name) return;
                poll.stop();
                name->setText(base);
                QTest::keyClick(name, Qt::Key_Return);
                answered = true;
                return;
            }
    });
    poll.start();
    auto* pdf = preview->findChild<QAction*>(QStringLiteral("export_pdf"));
    ASSERT_NE(pdf, nullptr);
    pdf->trigger();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".pdf")));
    EXPECT_FALSE(QFile::exists(base));
    preview->close();
}

// A saved definition writes only the attributes that differ from their defaults, and reads back
// to the same values of every declared property.
TEST(SavedDefinition, WritesOnlyWhatDiffersFromDefaults) {
    enginetest::ensureApp();
    QStringList files;
    for (const char* dir : {BUILTIN_REPORTS, ENGINE_EXAMPLES})
        for (const QFileInfo& f : QDir(QString::fromUtf8(dir)).entryInfoList({QStringLiteral("*.fr3")}))
            files << f.absoluteFilePath();
    ASSERT_GE(files.size(), 10);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        Report original;
        QString error;
        ASSERT_TRUE(original.loadFromFile(file, &error)) << qPrintable(error);
        const QByteArray saved = original.saveToData();
        EXPECT_LT(saved.size(), QFileInfo(file).size() * 13 / 10)
            << saved.size() << " bytes from " << QFileInfo(file).size();
        Report reread;
        ASSERT_TRUE(reread.loadFromData(saved, &error)) << qPrintable(error);
        const auto a = original.definition().allObjects();
        const auto b = reread.definition().allObjects();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i]->kind(), b[i]->kind());
            for (const PropertyDecl& d : propertiesOf(a[i]->kind()))
                EXPECT_EQ(d.get(*a[i]), d.get(*b[i])) << qPrintable(a[i]->name + QLatin1Char('.') + d.key());
        }
    }

    // A memo left as inserted writes its name and place, nothing else.
    Report r;
    ASSERT_TRUE(r.loadFromData(kReport));
    Memo* m = r.findObject(QStringLiteral("C"))->asMemo();
    m->text.clear();
    const QByteArray fragment = Document::copy({m});
    EXPECT_TRUE(fragment.contains(R"(<Memo name="C" left="20.2" top="9.9" width="120" height="18"/>)"))
        << fragment.toStdString();
    // A page of A4 with the default margins: only its name.
    EXPECT_TRUE(r.saveToData().contains(R"(<Page name="Main">)")) << r.saveToData().toStdString();
}

// The aids of the window: icon toolbars that fit, zoom by menu, Ctrl+wheel and fitting, the
// context menu, the outline, and new and pasted objects that cover nothing.
TEST_F(DesignerEditing, ToolbarsZoomContextMenuOutlineAndFreePlaces) {
    openWindow();
    // Every toolbar button is on screen at 1200 pixels, none in an overflow menu.
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            QWidget* w = bar->widgetForAction(a);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible()) << qPrintable(bar->objectName() + QLatin1Char('/') + a->text());
            if (auto* b = qobject_cast<QToolButton*>(w)) {
                EXPECT_FALSE(b->icon().isNull()) << qPrintable(a->text());
            }
        }
    }
    // The undo button keeps its place when the caption changes.
    QAction* undo = window->action(QStringLiteral("actionUndo"));
    auto* main = window->findChild<QToolBar*>(QStringLiteral("mainToolbar"));
    const QRect undoAt = main->widgetForAction(undo)->geometry();
    EXPECT_TRUE(window->propertyEditor()->commit(QStringLiteral("marginTop"), QStringLiteral("40")));
    settle();
    EXPECT_EQ(main->widgetForAction(undo)->geometry(), undoAt);
    window->document().undoStack().undo();

    // Zoom: Ctrl+wheel steps, the menu chooses, fit width fills the view's width.
    QWheelEvent wheel(QPointF(100, 100), view()->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &wheel);
    EXPECT_EQ(window->zoom(), 125);
    EXPECT_EQ(view()->zoom(), 125);
    auto* levels = window->findChild<QMenu*>(QStringLiteral("zoomMenu"));
    ASSERT_NE(levels, nullptr);
    levels->findChild<QAction*>(QStringLiteral("zoom50"))->trigger();
    EXPECT_EQ(view()->zoom(), 50);
    window->action(QStringLiteral("actionFitWidth"))->trigger();
    settle();
    const double pageOnScreen = report.page(1)->pageWidth() * view()->zoom() / 100.0;
    EXPECT_LE(pageOnScreen, view()->viewport()->width());
    EXPECT_GE(pageOnScreen, view()->viewport()->width() * 0.85);
    window->setZoom(100);
    settle();

    // The context menu on an object selects it and offers the editing commands.
    QStringList offered;
    window->contextMenuShown = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) offered << a->objectName();
    };
    const QPoint bAt = onScreen(centre("B"));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, bAt, view()->viewport()->mapToGlobal(bAt));
    QApplication::sendEvent(view()->viewport(), &menuEvent);
    EXPECT_EQ(selectedNames(), QStringList{"B"});
    for (const char* name : {"actionCut", "actionCopy", "actionPaste", "actionDelete", "actionFront",
                             "actionBack", "actionProperties"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(name))) << name;

    // The outline lists pages, bands and objects and selects what is chosen in it.
    QTreeWidget* outline = window->outline();
    const auto found = outline->findItems(QStringLiteral("A ("), Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    outline->clearSelection();
    found.front()->setSelected(true);
    settle();
    EXPECT_EQ(selectedNames(), QStringList{"A"});
    scene()->selectObjects({object("C")});
    settle();
    ASSERT_EQ(outline->selectedItems().size(), 1);
    EXPECT_TRUE(outline->selectedItems().front()->text(0).startsWith(QStringLiteral("C (")));

    // A new memo in the title and a pasted copy of A cover neither text.
    auto rectOf = [](const Object* o) { return QRectF(o->left, o->top, o->width, o->height); };
    scene()->setCurrentBand(object("Title")->asBand());
    scene()->selectObjects({});
    Object* fresh = window->insertObject(ObjectKind::Memo);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->parent(), object("Title"));
    for (const char* other : {"A", "B"}) EXPECT_FALSE(rectOf(fresh).intersects(rectOf(object(other)))) << other;
    scene()->selectObjects({object("A")});
    window->action(QStringLiteral("actionCopy"))->trigger();
    window->action(QStringLiteral("actionPaste"))->trigger();
    settle();
    const auto pasted = scene()->selectedObjects();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0]->parent(), object("Title"));
    for (Object* other : {object("A"), object("B"), fresh})
        EXPECT_FALSE(rectOf(pasted[0]).intersects(rectOf(other))) << qPrintable(other->name);
    window->grab().save(outputDir() + QStringLiteral("/designer-aids-ru.png"));
}

// Every property the editor can show, of every kind, has a Russian name (an attribute added to
// a table without one would show its file name to a Russian user).
TEST(DesignerCaptions, EveryDeclaredPropertyHasARussianName) {
    static const QRegularExpression cyrillic(QStringLiteral("[а-яА-ЯёЁ]"));
    setLanguage(1);
    for (ObjectKind kind : {ObjectKind::Page, ObjectKind::Band, ObjectKind::Memo, ObjectKind::Picture,
                            ObjectKind::Line, ObjectKind::Shape, ObjectKind::RichText,
                            ObjectKind::Chart, ObjectKind::Subreport}) {
        for (const PropertyDecl& d : propertiesOf(kind)) {
            const QString caption = propertyCaption(d.key());
            // "Выделение: условие": each part of a child element's property in Russian.
            for (const QString& part : caption.split(QStringLiteral(": ")))
                EXPECT_TRUE(part.contains(cyrillic))
                    << qPrintable(elementName(kind) + QLatin1Char('.') + d.key() + " -> " + caption);
            for (const QString& value : d.choices)
                EXPECT_TRUE(enumCaption(value).contains(cyrillic)) << qPrintable(d.key() + '=' + value);
        }
    }
    setLanguage(2);
    EXPECT_EQ(propertyCaption(QStringLiteral("keepWithNext")), QStringLiteral("Keep with next"));
    setLanguage(1);
}

// Enumerations, colours and paper sizes show names in the language of the designer; choosing
// or typing a name writes the same file value as before.
TEST_F(DesignerEditing, NamedValuesShowInTheLanguageAndWriteTheFileValue) {
    struct Case {
        int language;
        const char *left, *center, *black, *red, *undoRed, *a4, *a5;
    } cases[] = {
        {1, "по левому краю", "по центру", "черный", "красный", "Отменить Цвет = красный", "A4", "A5"},
        {2, "left", "centre", "black", "red", "Undo Colour = red", "A4", "A5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        PropertyEditor* props = freshWindowOnC(c.language);
        ASSERT_NE(props, nullptr);
        auto comboOf = [&](const char* key) {
            QWidget* w = props->cellWidget(props->rowOf(QString::fromLatin1(key)), 1);
            return qobject_cast<QComboBox*>(w);
        };
        QComboBox* align = comboOf("hAlign");
        ASSERT_NE(align, nullptr);
        EXPECT_EQ(align->currentText(), QString::fromUtf8(c.left));
        const int centre = align->findText(QString::fromUtf8(c.center));
        ASSERT_GE(centre, 0);
        align->setCurrentIndex(centre);
        emit align->activated(centre);
        settle();
        EXPECT_EQ(propertyValue(*object("C"), QStringLiteral("hAlign")), QStringLiteral("center"));
        EXPECT_TRUE(report.saveToData().contains(R"(hAlign="center")"));
        EXPECT_EQ(comboOf("shift")->currentText(),
                  c.language == 1 ? QStringLiteral("никогда") : QStringLiteral("never"));

        QLineEdit* colour = editorOf(QStringLiteral("color"));
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->text(), QString::fromUtf8(c.black));
        colour->setText(QString::fromUtf8(c.red));
        emit colour->editingFinished();
        settle();
        EXPECT_EQ(propertyValue(*object("C"), QStringLiteral("color")), QStringLiteral("#ff0000"));
        EXPECT_EQ(window->action(QStringLiteral("actionUndo"))->text(), QString::fromUtf8(c.undoRed));
        // A colour without a name is shown and typed as #rrggbb.
        colour = editorOf(QStringLiteral("color"));
        EXPECT_EQ(colour->text(), QString::fromUtf8(c.red));
        colour->setText(QStringLiteral("#123456"));
        emit colour->editingFinished();
        settle();
        EXPECT_EQ(propertyValue(*object("C"), QStringLiteral("color")), QStringLiteral("#123456"));
        EXPECT_EQ(editorOf(QStringLiteral("color"))->text(), QStringLiteral("#123456"));
        window->grab().save(outputDir() + QStringLiteral("/designer-named-values-%1.png")
                                              .arg(c.language == 1 ? "ru" : "en"));

        // The page: paper by name, written as its code.
        scene()->selectObjects({});
        window->document().undoStack().clear();
        props->setSelection(&window->document(), {report.page(1)});
        QComboBox* paper = comboOf("paperCode");
        ASSERT_NE(paper, nullptr);
        EXPECT_EQ(paper->currentText(), QString::fromUtf8(c.a4));
        const int a5 = paper->findText(QString::fromUtf8(c.a5));
        ASSERT_GE(a5, 0);
        emit paper->activated(a5);
        settle();
        EXPECT_EQ(report.page(1)->paperCode, 11);
        EXPECT_EQ(comboOf("orientation")->currentText(),
                  c.language == 1 ? QStringLiteral("книжная") : QStringLiteral("portrait"));
    }
}
