// The built-in report definitions in the designer, opened from the template editor window:
// looking at them changes nothing, and whatever is done to the copy in the designer, the
// built-in definition is the same the next time it is opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "designer/DesignerWindow.h"
#include "engine/Prepared.h"
#include "TemplateTestSupport.h"
#include "engine/Report.h"
#include "ui/main_print_form.h"

using tiberlan::engine::DesignOptions;
using tiberlan::engine::Object;
using tiberlan::engine::Report;
using namespace tiberlan::engine::designer;

namespace {

using uitest::outputDir;
using uitest::settle;

class TemplateDesigner : public uitest::TemplateTest {
  protected:
    // Opens report kind `kind` from the template editor; `work` runs in the designer.
    void open(int kind, const std::function<void(Report&, DesignerWindow&)>& work) {
        TMainPrintForm form;
        form.design = [&](Report& r, const DesignOptions& o) {
            DesignerWindow w(r, o);
            w.askSave = [] { return int(QMessageBox::Discard); };
            w.resize(1200, 800);
            w.show();
            settle();
            work(r, w);
            w.close();
        };
        form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(kind));
        form.SpeedButton1->click();
    }
};

}  // namespace

// Every object of every built-in report is clicked: nothing is marked modified, and the saved
// file holds exactly the definition that was opened (no object snapped to the grid).
TEST_F(TemplateDesigner, ClickingEveryObjectAndSavingChangesNothing) {
    QTemporaryDir out;
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(kind);
        open(kind, [&](Report& r, DesignerWindow& w) {
            const QByteArray before = r.saveToData();
            int clicked = 0;
            for (int page = 1; page < w.tabs()->count(); ++page) {
                w.tabs()->setCurrentIndex(page);
                settle();
                PageView* view = w.currentView();
                PageScene* scene = w.currentScene();
                std::vector<Object*> objects;
                for (BandItem* b : scene->bandItems())
                    for (const auto& o : b->band()->objects()) objects.push_back(o.get());
                for (Object* o : objects) {
                    ObjectItem* item = scene->itemFor(o);
                    if (!item) continue;  // the scene was rebuilt: a click changed something
                    view->ensureVisible(item, 20, 20);
                    const QPoint at = view->mapFromScene(item->mapToScene(
                        QPointF(o->width / 2, o->height / 2)));
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                    ++clicked;
                }
                settle();
                if (page == 1)
                    w.grab().save(outputDir() + QStringLiteral("/designer-builtin-%1.png").arg(kind));
            }
            EXPECT_GT(clicked, 10);
            EXPECT_FALSE(w.document().isModified());
            const QString path = out.filePath(QStringLiteral("kind%1.fr3").arg(kind));
            QString error;
            ASSERT_TRUE(w.saveFile(path, &error)) << qPrintable(error);
            EXPECT_TRUE(r.saveToData() == before) << "the definition changed";
            Report reread;
            ASSERT_TRUE(reread.loadFromFile(path, &error)) << qPrintable(error);
            EXPECT_TRUE(reread.saveToData() == before) << "the saved file differs";
        });
    }
}

// The designer edits a copy: deleting everything, then "New", then closing without saving
// leaves the built-in definition as it was for the next opening.
TEST_F(TemplateDesigner, DiscardedEditsLeaveTheBuiltInDefinition) {
    for (int kind : {0, 4}) {
        SCOPED_TRACE(kind);
        QByteArray original;
        open(kind, [&](Report& r, DesignerWindow& w) {
            original = r.saveToData();
            w.tabs()->setCurrentIndex(1);
            settle();
            std::vector<Object*> all;
            for (BandItem* b : w.currentScene()->bandItems()) all.push_back(b->band());
            w.document().remove(all);
            settle();
            EXPECT_TRUE(r.page(1)->bands().empty());
            w.action(QStringLiteral("actionNew"))->trigger();
            settle();
            EXPECT_FALSE(r.saveToData() == original);
        });
        ASSERT_FALSE(original.isEmpty());
        bool reopened = false;
        open(kind, [&](Report& r, DesignerWindow&) {
            reopened = true;
            EXPECT_TRUE(r.saveToData() == original) << "the built-in report stayed changed";
        });
        EXPECT_TRUE(reopened);
    }
}

// Every built-in report previewed from the template editor as a template author sees it: every
// dataset a band binds has design-time rows, and every text printed, in the rows of tables and
// elsewhere, reads a value for every variable it shows (no empty rows). The previews are kept as
// screenshots.
TEST_F(TemplateDesigner, EveryBuiltInPreviewFillsItsTablesWithDesignTimeRows) {
    static const QRegularExpression wholeName(QStringLiteral(R"(\[([A-Za-z_][\w\- ]*)\])"));
    // What the engine answers itself.
    static const QSet<QString> system = {QStringLiteral("LINE"), QStringLiteral("PAGE#"),
                                         QStringLiteral("TOTALPAGES"), QStringLiteral("DATE"),
                                         QStringLiteral("TIME")};
    for (int language : {1, 2}) {
        // A session of the program in each language.
        modules.reset();
        modules = std::make_unique<uitest::TemplateModules>(config.path());
        LangIndex = language;
        for (int kind = 0; kind < 6; ++kind) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " language " << language);
            open(kind, [&](Report& r, DesignerWindow& w) {
                int bound = 0;
                for (Object* o : r.definition().allObjects()) {
                    const auto* b = o->asBand();
                    if (!b || b->dataset.isEmpty()) continue;
                    ++bound;
                    const auto* ds = r.dataset(b->dataset);
                    ASSERT_NE(ds, nullptr) << qPrintable(b->dataset);
                    EXPECT_GT(ds->rangeEndCount(), 0) << qPrintable(b->dataset);
                }
                EXPECT_GT(bound, 2);

                // The designer as the author sees it: toolbars, outline, data tree, properties.
                w.tabs()->setCurrentIndex(1);
                settle();
                ASSERT_NE(w.currentScene(), nullptr);
                const auto bands = w.currentScene()->bandItems();
                if (!bands.empty() && !bands.front()->band()->objects().empty())
                    w.currentScene()->selectObjects({bands.front()->band()->objects().front().get()});
                settle();
                w.grab().save(outputDir() + QStringLiteral("/template-designer-%1-%2.png")
                                                .arg(kind)
                                                .arg(language == 1 ? "ru" : "en"));

                int rowTexts = 0;
                QStringList empty;
                auto before = r.onBeforePrint;
                r.onBeforePrint = [&](Object& o) {
                    if (before) before(o);
                    const auto* m = o.asMemo();
                    const auto* band = o.parent() ? o.parent()->asBand() : nullptr;
                    if (!m || !band || !m->expressionsEnabled) return;
                    bool reads = false;
                    for (const auto& match : wholeName.globalMatch(m->text)) {
                        const QString name = match.captured(1);
                        if (system.contains(name.toUpper())) continue;
                        reads = true;
                        tiberlan::engine::Value v;
                        if (!r.findVariable(name, &v) || v.toText().isEmpty())
                            empty << band->name + QStringLiteral(": ") + name;
                    }
                    rowTexts += reads && !band->dataset.isEmpty();
                };
                QWidget* preview = w.preview(false);
                r.onBeforePrint = before;
                ASSERT_NE(preview, nullptr);
                settle();
                preview->grab().save(outputDir() + QStringLiteral("/template-preview-%1-%2.png")
                                                       .arg(kind)
                                                       .arg(language == 1 ? "ru" : "en"));
                // The first page that shows a table of columns, as the author turns to it.
                const QString column = language == 1 ? QStringLiteral("Столбец 2")
                                                     : QStringLiteral("Column 2");
                for (int page = 1; page < r.prepared().pageCount(); ++page) {
                    if (!r.prepared().pageTexts(page).contains(column)) continue;
                    for (int i = 0; i < page; ++i) QTest::keyClick(preview, Qt::Key_PageDown);
                    settle();
                    preview->grab().save(outputDir() + QStringLiteral("/template-preview-%1-%2-table.png")
                                                           .arg(kind)
                                                           .arg(language == 1 ? "ru" : "en"));
                    break;
                }
                preview->close();
                delete preview;
                EXPECT_GT(rowTexts, 3);
                empty.removeDuplicates();
                EXPECT_TRUE(empty.isEmpty()) << qPrintable(empty.join(QLatin1Char('\n')));
            });
        }
    }
}
