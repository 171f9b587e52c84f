// The preview window on the offscreen platform: page strip, zoom, find, continuous scrolling and
// the names of saved files. Screenshots go to the test output folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "TestSupport.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "preview/PagesView.h"

using namespace tiberlan::engine;
using tiberlan::engine::preview::PagesView;

namespace {

QString outputDir() {
    const QString dir = QStringLiteral(TIBERLAN_TEST_OUTPUT);
    QDir().mkpath(dir);
    return dir;
}

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void addText(PreparedPage& page, const QRectF& rect, const QString& text, int font = 0,
             HAlign h = HAlign::Left) {
    TextItem t;
    t.rect = rect;
    t.text = text;
    t.font = font;
    t.hAlign = h;
    page.items.emplace_back(t);
}

// Three A4 pages of text; the word looked for stands inside a sentence low on page 2 and again
// on page 3, centred in a wider memo.
std::shared_ptr<PreparedReport> threePages() {
    auto r = std::make_shared<PreparedReport>();
    FontSpec body;
    body.size = 11;
    r->addFont(body);
    FontSpec head = body;
    head.size = 20;
    head.bold = true;
    r->addFont(head);
    for (int p = 1; p <= 3; ++p) {
        PreparedPage page;
        addText(page, QRectF(60, 40, 600, 40), QStringLiteral("Хроматограмма, страница %1").arg(p), 1);
        for (int line = 0; line < 20; ++line)
            addText(page, QRectF(60, 120 + line * 30, 600, 24),
                    QStringLiteral("Пик %1: время %2 мин").arg(line + 1).arg(p * 1.5 + line));
        r->pages().push_back(std::move(page));
    }
    addText(r->pages()[1], QRectF(60, 900, 600, 24),
            QStringLiteral("Время удерживания пика Бензол вышло за окно"));
    addText(r->pages()[2], QRectF(60, 760, 600, 48), QStringLiteral("Итог: бензол в норме"), 0,
            HAlign::Center);
    return r;
}

struct Window {
    std::unique_ptr<QDialog> dlg;
    PagesView* view = nullptr;
    QSpinBox* page = nullptr;
    QSpinBox* zoom = nullptr;

    explicit Window(std::shared_ptr<const PreparedReport> r, PreviewOptions po = {}) {
        po.printButton = false;
        dlg.reset(createPreview(std::move(r), po, PrintSettings()));
        dlg->resize(1100, 800);
        dlg->show();
        settle();
        view = dynamic_cast<PagesView*>(dlg->findChild<QAbstractScrollArea*>(QStringLiteral("pages")));
        page = dlg->findChild<QSpinBox*>(QStringLiteral("pageNumber"));
        zoom = dlg->findChild<QSpinBox*>(QStringLiteral("zoomPercent"));
    }
    QAction* action(const char* name) const {
        return dlg->findChild<QAction*>(QString::fromLatin1(name));
    }
    QRectF viewport() const { return QRectF(view->viewport()->rect()); }
    void shoot(const QString& name) const {
        dlg->grab().save(outputDir() + QLatin1Char('/') + name);
    }
};

class PreviewWindow : public ::testing::Test {
  protected:
    void SetUp() override { enginetest::ensureApp(); }
};

}  // namespace

TEST_F(PreviewWindow, ThumbnailClickSelectsPage) {
    Window w(threePages());
    ASSERT_NE(w.view, nullptr);
    auto* strip = w.dlg->findChild<QListView*>(QStringLiteral("thumbnails"));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->model()->rowCount(), 3);
    // The pictures are the pages: a thumbnail is not blank.
    const QImage thumb =
        strip->model()->data(strip->model()->index(2, 0), Qt::DecorationRole).value<QIcon>().pixmap(110, 156).toImage();
    ASSERT_FALSE(thumb.isNull());
    int dark = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x) dark += qGray(thumb.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);

    const QRect third = strip->visualRect(strip->model()->index(2, 0));
    ASSERT_TRUE(strip->viewport()->rect().contains(third.center()));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, third.center());
    settle();
    EXPECT_EQ(w.view->currentPage(), 2);
    EXPECT_EQ(w.page->value(), 3);
    EXPECT_NEAR(w.view->pageRect(2).top(), PagesView::kGap, 1.0);  // its top at the view's top
    w.shoot(QStringLiteral("preview-thumbnail-page3.png"));

    // And the other way: turning pages moves the strip's mark.
    w.action("firstPage")->trigger();
    settle();
    EXPECT_EQ(strip->currentIndex().row(), 0);
    EXPECT_EQ(w.page->value(), 1);
    w.page->setValue(2);
    settle();
    EXPECT_EQ(strip->currentIndex().row(), 1);
    EXPECT_EQ(w.view->currentPage(), 1);
}

TEST_F(PreviewWindow, ZoomPercentAndFits) {
    auto report = threePages();
    Window w(report);
    ASSERT_NE(w.zoom, nullptr);
    const double a4 = report->pages()[0].width;
    EXPECT_EQ(w.zoom->value(), 100);
    EXPECT_NEAR(w.view->pageRect(0).width(), a4, 1.0);

    w.action("zoomIn")->trigger();
    EXPECT_EQ(w.zoom->value(), 110);
    EXPECT_NEAR(w.view->pageRect(0).width(), a4 * 1.1, 1.0);
    w.action("zoomOut")->trigger();
    w.action("zoomOut")->trigger();
    EXPECT_EQ(w.zoom->value(), 90);

    // A percentage typed in sets the zoom.
    w.zoom->setValue(50);
    EXPECT_DOUBLE_EQ(w.view->zoom(), 0.5);
    EXPECT_NEAR(w.view->pageRect(0).width(), a4 * 0.5, 1.0);

    // Fit to width: the page fills the view's width but for the margins, the percentage says so,
    // and a wider window keeps the fit.
    w.action("zoomWidth")->trigger();
    settle();
    EXPECT_NEAR(w.view->pageRect(0).width(), w.viewport().width() - 2 * PagesView::kGap, 1.0);
    EXPECT_EQ(w.zoom->value(), qRound(w.view->zoom() * 100));
    w.shoot(QStringLiteral("preview-fit-width.png"));
    w.dlg->resize(1300, 800);
    settle();
    EXPECT_NEAR(w.view->pageRect(0).width(), w.viewport().width() - 2 * PagesView::kGap, 1.0);

    // The whole page: all of it in view, touching the view's height (the window is wide).
    w.action("zoomPage")->trigger();
    settle();
    const QRectF page = w.view->pageRect(w.view->currentPage());
    EXPECT_TRUE(w.viewport().contains(page)) << page.top() << " " << page.bottom();
    EXPECT_NEAR(page.height(), w.viewport().height() - 2 * PagesView::kGap, 1.0);
    EXPECT_EQ(w.zoom->value(), qRound(w.view->zoom() * 100));
    w.shoot(QStringLiteral("preview-whole-page.png"));
}

TEST_F(PreviewWindow, FindMarksTheWordAndScrollsToIt) {
    auto report = threePages();
    Window w(report);
    auto* bar = w.dlg->findChild<QWidget*>(QStringLiteral("findBar"));
    auto* edit = w.dlg->findChild<QLineEdit*>(QStringLiteral("findText"));
    auto* status = w.dlg->findChild<QLabel*>(QStringLiteral("findStatus"));
    ASSERT_TRUE(bar && edit && status);
    EXPECT_FALSE(bar->isVisible());
    QTest::keyClick(w.view, Qt::Key_F, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(edit->hasFocus());

    edit->setText(QStringLiteral("бензол"));  // in any case (keyClicks types only ASCII)
    settle();
    ASSERT_EQ(w.view->matches().size(), 2u);
    EXPECT_EQ(status->text(), QStringLiteral("1 of 2"));
    const auto& m = w.view->matches()[0];
    EXPECT_EQ(m.page, 1);
    EXPECT_EQ(w.view->currentPage(), 1);
    EXPECT_EQ(w.page->value(), 2);
    // The mark covers the word, not the sentence: it starts well right of the memo's left edge
    // and is as wide as the word.
    ASSERT_EQ(m.rects.size(), 1u);
    const QRectF word = m.rects[0];
    EXPECT_GT(word.left(), 60 + 100);
    EXPECT_LT(word.width(), 80);
    EXPECT_GT(word.width(), 30);
    // ... in view, and drawn: the marked word's pixels are tinted, not white or black.
    const QRectF page = w.view->pageRect(1);
    const QRectF shown(page.left() + word.left() * w.view->zoom(),
                       page.top() + word.top() * w.view->zoom(), word.width() * w.view->zoom(),
                       word.height() * w.view->zoom());
    EXPECT_TRUE(w.viewport().contains(shown));
    const QImage pixels = w.view->viewport()->grab().toImage();
    const QColor tint = pixels.pixelColor(shown.toRect().topLeft() + QPoint(2, 2));
    EXPECT_GT(tint.red(), 200);
    EXPECT_LT(tint.blue(), 200);
    w.shoot(QStringLiteral("preview-find.png"));

    // Enter goes on to the next one (page 3, in a centred memo), Shift+Enter back.
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(w.view->currentMatch(), 1);
    EXPECT_EQ(w.view->currentPage(), 2);
    EXPECT_EQ(status->text(), QStringLiteral("2 of 2"));
    const QRectF centred = w.view->matches()[1].rects[0];
    EXPECT_NEAR(centred.center().x(), 60 + 300, 60);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(w.view->currentMatch(), 0);
    EXPECT_EQ(w.view->currentPage(), 1);

    QTest::keyClicks(edit, QStringLiteral("xyz"));
    settle();
    EXPECT_TRUE(w.view->matches().empty());
    EXPECT_EQ(status->text(), QStringLiteral("Not found"));
    // Escape leaves the search; the window stays.
    QTest::keyClick(edit, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(w.dlg->isVisible());
}

TEST_F(PreviewWindow, ScrollingGoesOnIntoTheNextPage) {
    Window w(threePages());
    QScrollBar* v = w.view->verticalScrollBar();
    // The bottom of page 1 at the bottom of the view.
    v->setValue(int(w.view->pageRect(0).bottom() + v->value() - w.viewport().height()));
    settle();
    ASSERT_EQ(w.view->currentPage(), 0);
    ASSERT_GT(w.view->pageRect(1).top(), w.viewport().bottom() - 2 * PagesView::kGap);
    const QPointF at = w.viewport().center();
    // The wheel turned down at the end of page 1 brings page 2 up, then makes it the page.
    for (int notch = 0; notch < 3; ++notch) {
        QWheelEvent wheel(at, w.view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.view->viewport(), &wheel);
    }
    settle();
    EXPECT_LT(w.view->pageRect(1).top(), w.viewport().bottom() - 200);
    w.shoot(QStringLiteral("preview-scroll-into-page2.png"));
    for (int i = 0; i < 40 && w.view->currentPage() == 0; ++i) QTest::keyClick(w.view, Qt::Key_Down);
    EXPECT_EQ(w.view->currentPage(), 1);
    EXPECT_EQ(w.page->value(), 2);
    // And back up into page 1 with the arrow key.
    for (int i = 0; i < 60 && w.view->currentPage() == 1; ++i) QTest::keyClick(w.view, Qt::Key_Up);
    EXPECT_EQ(w.view->currentPage(), 0);
}

// Answers the modal windows a preview opens (they run loops of their own) from a timer that
// outlives each of them.
class ModalAnswerer {
  public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget();
                modal && modal != answered_ && modal->isVisible()) {
                answered_ = modal;
                // From an event of its own: what the answer opens is answered by the next tick.
                QTimer::singleShot(0, modal, [this, modal] { answer_(modal); });
            }
        });
        timer_.start();
    }
    // The next window at the same address is a new one.
    void reset() { answered_ = nullptr; }

  private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    QWidget* answered_ = nullptr;
};

// Types a name into a save dialog as a user does, into its focused name field, and presses Enter.
void typeFileName(QFileDialog* fd, const QString& folder, const QString& name) {
    auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    fd->setDirectory(folder);
    fd->activateWindow();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST_F(PreviewWindow, SavedFilesGetTheirTypesExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PreviewOptions po;
    po.title = QStringLiteral("Chromatogram - sample1.chr");
    po.fileName = QStringLiteral("Chromatogram - sample1");
    Window w(threePages(), po);
    struct Case {
        const char* action;
        const char* typed;  // empty: the name offered
        const char* offered;
        const char* written;
    } cases[] = {
        {"export_pdf", "", "Chromatogram - sample1.pdf", "Chromatogram - sample1.pdf"},
        {"export_pdf", "report", "Chromatogram - sample1.pdf", "report.pdf"},
        {"export_pdf", "sample2.chr", "Chromatogram - sample1.pdf", "sample2.chr.pdf"},
        {"export_pdf", "upper.PDF", "Chromatogram - sample1.pdf", "upper.PDF"},
        {"export_jpeg", "picture.jpeg", "Chromatogram - sample1.jpg", "picture.jpeg"},
        {"save", "pages", "Chromatogram - sample1.tbp", "pages.tbp"},
    };
    const Case* current = nullptr;
    QString offered;
    ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ADD_FAILURE() << current->typed << ": unexpected question " << qPrintable(box->text());
            box->button(QMessageBox::No)->click();
            return;
        }
        auto* fd = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(fd, nullptr);
        auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        offered = edit ? edit->text() : QString();
        typeFileName(fd, dir.path(), *current->typed ? QString::fromUtf8(current->typed) : offered);
    });
    for (const Case& c : cases) {
        current = &c;
        offered.clear();
        answerer.reset();
        QAction* a = w.action(c.action);
        ASSERT_NE(a, nullptr) << c.action;
        a->trigger();
        settle();
        EXPECT_EQ(offered, QString::fromUtf8(c.offered)) << c.action;
        const QString written = dir.filePath(QString::fromUtf8(c.written));
        EXPECT_TRUE(QFileInfo(written).isFile()) << c.typed << " -> " << c.written;
        if (*c.typed && QString::fromUtf8(c.typed) != QString::fromUtf8(c.written)) {
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromUtf8(c.typed)))) << c.typed;
        }
    }
    // The saved pages read back whole.
    PreparedReport back;
    ASSERT_TRUE(back.loadFromFile(dir.filePath(QStringLiteral("pages.tbp"))));
    EXPECT_EQ(back.pageCount(), 3);
}

// A name given an extension may hit an existing file the dialog did not ask about: the preview
// asks, and No keeps the file.
TEST_F(PreviewWindow, AppendedExtensionDoesNotOverwriteUnasked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("keep.chr.pdf"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    Window w(threePages());
    QString question;
    ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* fd = qobject_cast<QFileDialog*>(modal)) {
            typeFileName(fd, dir.path(), QStringLiteral("keep.chr"));
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    w.action("export_pdf")->trigger();
    settle();
    EXPECT_TRUE(question.contains(QStringLiteral("keep.chr.pdf"))) << qPrintable(question);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST_F(PreviewWindow, FindTextPlacesWordsInAlignedAndWrappedMemos) {
    auto r = std::make_shared<PreparedReport>();
    r->addFont(FontSpec{});
    PreparedPage page;
    addText(page, QRectF(0, 0, 300, 20), QStringLiteral("peak"), 0, HAlign::Right);
    // Wrapped: the second "peak" goes onto a line of its own below the first.
    addText(page, QRectF(0, 100, 120, 80),
            QStringLiteral("first peak then a long run of words and peak"));
    // Cut off below the memo's bottom: not on the page, not found.
    addText(page, QRectF(0, 300, 300, 16), QStringLiteral("one line\nhidden peak"));
    r->pages().push_back(std::move(page));
    const auto found = preview::findText(*r, QStringLiteral("PEAK"));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_NEAR(found[0].rects[0].right(), 300 - 2, 2.0);  // right-aligned, inside the padding
    EXPECT_EQ(found[1].from, 6);
    EXPECT_GT(found[2].rects[0].top(), found[1].rects[0].bottom());
    EXPECT_EQ(found[2].item, 1);
    for (const auto& m : found) EXPECT_LT(m.rects[0].bottom(), 200);
}
