// The preview window of a print job in the program's language: its own captions from the
// language module and Qt's dialogs (the file dialog) through Qt's translations. Screenshots of
// both languages go to the test output folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "engine/Prepared.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "lang/lang_module.h"
#include "lang/lang_text.h"
#include "reports/data_module1.h"
#include "support.h"

namespace engine = tiberlan::engine;

namespace {

// The folder comes from the TEST_OUTPUT_DIR build macro and is created if missing, so the
// screenshots can be saved on a clean build.
QString outputDir() {
    const QString dir = QStringLiteral(TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    return dir;
}

// One page with a single text item is enough for the preview to show its toolbar and a page to
// capture.
std::shared_ptr<engine::PreparedReport> onePage() {
    auto r = std::make_shared<engine::PreparedReport>();
    r->addFont(engine::FontSpec{});
    engine::PreparedPage page;
    engine::TextItem t;
    t.rect = QRectF(60, 60, 500, 24);
    t.text = QStringLiteral("Хроматограмма sample1.chr");
    page.items.emplace_back(t);
    r->pages().push_back(page);
    return r;
}

// Strips '&' mnemonic markers, so a button caption compares equal to the plain word.
QString plain(QString s) {
    return s.remove(QLatin1Char('&'));
}

}  // namespace

TEST(PreviewLanguage, CaptionsAndQtDialogsFollowTheProgramLanguage) {
    reportstest::ensureApp();
    // The language is global state; the test restores it at the end, so later tests see the
    // language they started with.
    const int keep = LangIndex;
    struct Case {
        int lang;
        const char* find;
        const char* wholePage;
        const char* exportButton;
        const char* save;    // the file dialog's accept button
        const char* cancel;  // and its cancel button
        const char* tag;
    } cases[] = {
        {1, "Найти", "Страница целиком", "Экспорт", "Сохранить", "Отмена", "ru"},
        {2, "Find", "Whole page", "Export", "Save", "Cancel", "en"},
    };
    for (const Case& c : cases) {
        LangIndex = c.lang;
        auto& texts = tiberlan::lang::EngineTexts::instance();
        texts.clear();
        ASSERT_TRUE(texts.addXml(tiberlan::lang::engineResource(c.lang)));
        TDataModule1 dm(c.lang);
        // What the print job does before it shows the preview.
        EXPECT_EQ(tiberlan::lang::installQtTranslations(c.lang), c.lang == 1) << c.tag;
        engine::PreviewOptions po;
        po.printButton = false;
        po.title = LangText("Хроматограмма\r\nChromatogram") + QStringLiteral(" - sample1.chr");
        po.fileName = LangText("Хроматограмма\r\nChromatogram") + QStringLiteral(" - sample1");
        std::unique_ptr<QDialog> dlg(engine::createPreview(onePage(), po, engine::PrintSettings()));
        dlg->resize(1000, 700);
        dlg->show();
        QApplication::processEvents();
        EXPECT_EQ(dlg->findChild<QAction*>(QStringLiteral("find"))->text(), QString::fromUtf8(c.find));
        EXPECT_EQ(dlg->findChild<QAction*>(QStringLiteral("zoomPage"))->text(),
                  QString::fromUtf8(c.wholePage));
        EXPECT_EQ(dlg->findChild<QToolButton*>(QStringLiteral("export"))->text(),
                  QString::fromUtf8(c.exportButton));
        // Find is triggered before the screenshot so that the search controls appear in the
        // capture.
        dlg->findChild<QAction*>(QStringLiteral("find"))->trigger();
        QApplication::processEvents();
        dlg->grab().save(outputDir() + QStringLiteral("/preview-%1.png").arg(QLatin1String(c.tag)));

        QString accept, cancel, offered;
        // The save action opens a modal file dialog whose own event loop blocks trigger(). This
        // zero timer fires inside that loop: it reads the captions and the offered name, saves a
        // picture, then rejects the dialog so trigger() can return.
        QTimer::singleShot(0, dlg.get(), [&] {
            auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!fd) return;
            auto* box = fd->findChild<QDialogButtonBox*>();
            if (box) {
                if (QPushButton* b = box->button(QDialogButtonBox::Save)) accept = plain(b->text());
                if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) cancel = plain(b->text());
            }
            if (auto* e = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) offered = e->text();
            fd->grab().save(outputDir() +
                            QStringLiteral("/preview-save-dialog-%1.png").arg(QLatin1String(c.tag)));
            fd->reject();
        });
        dlg->findChild<QAction*>(QStringLiteral("save"))->trigger();
        EXPECT_EQ(accept, QString::fromUtf8(c.save)) << c.tag;
        EXPECT_EQ(cancel, QString::fromUtf8(c.cancel)) << c.tag;
        // The offered name is the preview's fileName with ".tbp" added.
        EXPECT_EQ(offered, po.fileName + QStringLiteral(".tbp")) << c.tag;
    }
    // Reinstalls the language-2 setting, so later tests do not get Qt dialogs translated from this
    // run.
    tiberlan::lang::installQtTranslations(2);
    LangIndex = keep;
}
