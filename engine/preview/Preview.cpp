/*
 * Builds the preview dialog around a PagesView. It holds a toolbar with page navigation, zoom, a
 * search line, print, save, export and close, and an optional strip of page thumbnails. The view's
 * onPageChanged and onZoomChanged callbacks push its state into the page box, the strip and the
 * zoom box under signal blockers, while those widgets call into the view, so each change travels
 * one way only. Save and export share a file dialog that appends the type's extension and
 * remembers the folder. Also here are the replaceable lookup behind every visible string, a modal
 * wrapper and a busy window whose handler reports pages and passes back Cancel.
 */
#include "engine/Preview.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressDialog>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/Export.h"
#include "engine/Model.h"
#include "engine/Prepared.h"
#include "engine/Printing.h"
#include "engine/Render.h"
#include "preview/PagesView.h"

namespace tiberlan::engine {

namespace {

using preview::PagesView;

// uiText for a name made at run time (one per export filter).
QString uiTextNamed(const QString& name, const QString& fallback);

// The extensions a file of a type may carry: its own and the usual other spellings.
QStringList suffixesOf(const QString& suffix) {
    // Lower-cased so that a suffix in any case maps to the same group; any other suffix stands
    // alone.
    const QString s = suffix.toLower();
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg"))
        return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")};
    if (s == QLatin1String("tif") || s == QLatin1String("tiff"))
        return {QStringLiteral("tif"), QStringLiteral("tiff")};
    if (s == QLatin1String("htm") || s == QLatin1String("html"))
        return {QStringLiteral("html"), QStringLiteral("htm")};
    return {s};
}

// A name without the type's extension gets it ("a" -> "a.pdf", "sample.chr" -> "sample.chr.pdf"):
// a file the usual tools open by its name.
QString withSuffix(QString file, const QString& suffix) {
    // A name already ending in one of the group's spellings is kept in any case:
    // withSuffix("photo.JPEG", "jpg") returns it unchanged.
    if (suffixesOf(suffix).contains(QFileInfo(file).suffix().toLower())) return file;
    // A trailing dot is dropped, so "report." becomes "report.pdf" rather than "report..pdf".
    if (file.endsWith(QLatin1Char('.'))) file.chop(1);
    return file + QLatin1Char('.') + suffix;
}

// Characters a file name cannot carry on the usual systems become "_".
QString fileNameFrom(const QString& text) {
    QString name;
    for (const QChar c : text)
        name += c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c) ? QChar(u'_') : c;
    // Trimmed last, so an empty or all-blank title gives an empty name and the save dialog then
    // proposes none.
    return name.trimmed();
}

// Shared by every save and export dialog for the life of the process. It stays empty until a file
// is first chosen, and until then the home folder is offered.
QString& lastDirectory() {
    static QString dir;
    return dir;
}

// Asks for a file to write, offering `baseName` with the type's extension in the folder used
// last. Qt's own dialog, so that it speaks the program's language rather than the desktop's.
QString chooseFileToWrite(QWidget* parent, const QString& title, const QString& filter,
                          const QString& suffix, const QString& baseName) {
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("saveFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // The dialog adds the suffix only to names that have none; withSuffix below also handles names
    // that carry another extension.
    dialog.setDefaultSuffix(suffix);
    dialog.setDirectory(lastDirectory().isEmpty() ? QDir::homePath() : lastDirectory());
    if (!baseName.isEmpty()) dialog.selectFile(baseName + QLatin1Char('.') + suffix);
    // An empty string means nothing was chosen; the callers return on it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    const QString file = withSuffix(chosen, suffix);
    // The dialog asked about replacing the name it was given; the name written is another.
    if (file != chosen && QFileInfo::exists(file) &&
        QMessageBox::question(parent, title,
                              uiText("PreviewReplace",
                                     "%1 already exists.\nDo you want to replace it?")
                                  .arg(QDir::toNativeSeparators(file)),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return {};
    // The folder is remembered only when a file is returned, not after a cancel or a refused
    // replacement.
    lastDirectory() = QFileInfo(file).absolutePath();
    return file;
}

// The page strip beside the pages: small pictures drawn when first shown.
class ThumbnailModel : public QAbstractListModel {
  public:
    // Box each thumbnail is fitted into, in pixels; it is also the icon size of the strip.
    static constexpr int kWidth = 110;
    static constexpr int kHeight = 156;

    ThumbnailModel(std::shared_ptr<const PreparedReport> report, QObject* parent)
        : QAbstractListModel(parent), report_(std::move(report)) {}
    // Flat list: one row per page, no children.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : report_->pageCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= report_->pageCount()) return {};
        // The caption is the 1-based page number.
        if (role == Qt::DisplayRole) return QString::number(index.row() + 1);
        if (role != Qt::DecorationRole) return {};
        // Each page's icon is rendered on first request and then served from cache_; nothing here
        // empties the cache.
        auto it = cache_.find(index.row());
        if (it == cache_.end()) {
            // The same picture when selected: the page is shown as it is, not tinted.
            const QPixmap pm = picture(index.row());
            QIcon icon(pm);
            icon.addPixmap(pm, QIcon::Selected);
            it = cache_.insert(index.row(), icon);
        }
        return *it;
    }

  private:
    QPixmap picture(int page) const {
        const PreparedPage& pg = report_->pages()[size_t(page)];
        // Scale that fits the whole page in the box. An A4 page of 794 x 1123 report units gives
        // min(110/794, 156/1123) ≈ 0.1385, so it is rendered at about 13.3 dpi into roughly 110 x
        // 156 pixels.
        const double scale = std::min(kWidth / pg.width, kHeight / pg.height);
        const QImage img = renderPageImage(*report_, page, 96.0 * scale);
        QPixmap box(kWidth, kHeight);
        // A transparent fill lets the list's background show wherever the page leaves the box
        // uncovered.
        box.fill(Qt::transparent);
        QPainter p(&box);
        const QRect at((kWidth - img.width()) / 2, (kHeight - img.height()) / 2, img.width(),
                       img.height());
        p.drawImage(at, img);
        p.setPen(QColor(120, 120, 120));
        // Shrunk by one pixel so the gray border lies on the image's last row and column instead
        // of past them.
        p.drawRect(at.adjusted(0, 0, -1, -1));
        return box;
    }
    std::shared_ptr<const PreparedReport> report_;
    mutable QHash<int, QIcon> cache_;
};

// Zoom steps of the zoom buttons, in percent.
constexpr int kZoomSteps[] = {10, 25, 33, 50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};

// Only a step more than half a percent beyond the current zoom counts, so from 100 % zooming in
// goes to 110 % and zooming out to 90 %. Past the ends of the table the view's zoom limits are
// returned.
double nextZoom(double zoom, bool in) {
    const double percent = zoom * 100;
    if (in) {
        for (int s : kZoomSteps)
            if (s > percent + 0.5) return s / 100.0;
        return PagesView::kMaxZoom;
    }
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < percent - 0.5) return *it / 100.0;
    return PagesView::kMinZoom;
}

// The search line under the pages (Ctrl+F): every match marked, the current one brought into
// view.
void addFindBar(QDialog* dlg, QToolBar* bar, QVBoxLayout* layout, PagesView* view,
                std::shared_ptr<const PreparedReport> report) {
    // The bar is a hidden row added under the pages in the dialog's layout; the Find action shows
    // it.
    auto* box = new QWidget(dlg);
    box->setObjectName(QStringLiteral("findBar"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(new QLabel(uiText("PreviewFindLabel", "Find:"), box));
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("findText"));
    edit->setPlaceholderText(uiText("PreviewFindHint", "Text on the pages"));
    edit->setClearButtonEnabled(true);
    row->addWidget(edit, 1);
    auto* previous = new QToolButton(box);
    previous->setObjectName(QStringLiteral("findPrevious"));
    previous->setText(uiText("PreviewFindPrevious", "Previous"));
    previous->setToolTip(QKeySequence(QKeySequence::FindPrevious).toString(QKeySequence::NativeText));
    row->addWidget(previous);
    auto* next = new QToolButton(box);
    next->setObjectName(QStringLiteral("findNext"));
    next->setText(uiText("PreviewFindNext", "Next"));
    next->setToolTip(QKeySequence(QKeySequence::FindNext).toString(QKeySequence::NativeText));
    row->addWidget(next);
    auto* status = new QLabel(box);
    status->setObjectName(QStringLiteral("findStatus"));
    // Wide enough for four-digit counts, so the row does not shift as the status text changes.
    status->setMinimumWidth(status->fontMetrics().horizontalAdvance(QStringLiteral("0000 / 0000")));
    row->addWidget(status);
    auto* close = new QToolButton(box);
    close->setObjectName(QStringLiteral("findClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(uiText("PreviewClose", "Close"));
    row->addWidget(close);
    box->hide();
    layout->addWidget(box);

    // The status is blank for an empty search and a not-found message when nothing matched;
    // otherwise it shows the 1-based current match and the count.
    auto showStatus = [view, status, edit] {
        const int count = int(view->matches().size());
        if (edit->text().isEmpty())
            status->clear();
        else if (count == 0)
            status->setText(uiText("PreviewFindNone", "Not found"));
        else
            status->setText(uiText("PreviewFindCount", "%1 of %2")
                                .arg(view->currentMatch() + 1)
                                .arg(count));
    };
    auto step = [view, edit, showStatus](int by) {
        const int count = int(view->matches().size());
        if (count == 0) {
            if (!edit->text().isEmpty()) QApplication::beep();
            return;
        }
        // Wraps both ways. With 5 matches, Previous from the first gives ((0 - 1) % 5 + 5) % 5 =
        // 4, the last; the added count keeps C++'s negative remainder out.
        view->setCurrentMatch(((view->currentMatch() + by) % count + count) % count);
        showStatus();
    };
    // Every edit searches the whole report again; an empty text yields no matches, which clears
    // the marks.
    QObject::connect(edit, &QLineEdit::textChanged, box, [view, report, showStatus](const QString& t) {
        view->setMatches(preview::findText(*report, t));
        // The first match from the page the reader is on.
        const auto& m = view->matches();
        // Falls back to the first match overall when every match lies on an earlier page.
        int first = m.empty() ? -1 : 0;
        for (size_t i = 0; i < m.size(); ++i)
            if (m[i].page >= view->currentPage()) {
                first = int(i);
                break;
            }
        view->setCurrentMatch(first);
        showStatus();
    });
    QObject::connect(edit, &QLineEdit::returnPressed, box, [step] { step(1); });
    QObject::connect(next, &QToolButton::clicked, box, [step] { step(1); });
    QObject::connect(previous, &QToolButton::clicked, box, [step] { step(-1); });
    // WidgetShortcut ties Shift+Return to the search field only, so it does not act elsewhere in
    // the dialog.
    auto* back = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return), edit, nullptr, nullptr,
                               Qt::WidgetShortcut);
    QObject::connect(back, &QShortcut::activated, box, [step] { step(-1); });
    auto hide = [box, edit, view] {
        box->hide();
        // Clearing the text fires textChanged, which empties the matches and the marks on the
        // pages.
        edit->clear();
        // Focus goes back to the pages so the page keys work again.
        view->setFocus();
    };
    // Escape leaves the search, not the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), edit, nullptr, nullptr,
                                 Qt::WidgetShortcut);
    QObject::connect(escape, &QShortcut::activated, box, hide);
    QObject::connect(close, &QToolButton::clicked, box, hide);

    // The bar is shown and focused with its text selected, so typing replaces the last search.
    QAction* find = bar->addAction(uiText("PreviewFind", "Find"), dlg, [box, edit] {
        box->show();
        edit->setFocus();
        edit->selectAll();
    });
    find->setObjectName(QStringLiteral("find"));
    find->setShortcut(QKeySequence::Find);
    find->setToolTip(uiText("PreviewFind", "Find") + QStringLiteral(" (") +
                     find->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    // Find Next and Find Previous are dialog actions rather than toolbar buttons, so their
    // shortcuts work wherever focus is in the dialog. With the bar closed the text is empty, there
    // are no matches and they do nothing.
    auto* findNext = new QAction(dlg);
    findNext->setObjectName(QStringLiteral("findNextAction"));
    findNext->setShortcut(QKeySequence::FindNext);
    QObject::connect(findNext, &QAction::triggered, box, [step] { step(1); });
    auto* findPrevious = new QAction(dlg);
    findPrevious->setObjectName(QStringLiteral("findPreviousAction"));
    findPrevious->setShortcut(QKeySequence::FindPrevious);
    QObject::connect(findPrevious, &QAction::triggered, box, [step] { step(-1); });
    dlg->addAction(findNext);
    dlg->addAction(findPrevious);
}

}  // namespace

// Returns a dialog that is built but not shown; the caller owns it.
QDialog* createPreview(std::shared_ptr<const PreparedReport> report, const PreviewOptions& options,
                       const PrintSettings& printSettings, QWidget* parent) {
    auto* dlg = new QDialog(parent);
    dlg->setObjectName(QStringLiteral("preview"));
    dlg->setWindowTitle(options.title.isEmpty() ? uiText("PreviewTitle", "Preview")
                                                : options.title);
    // The name offered by save and export: the file name if set, else the title, with unusable
    // characters replaced.
    const QString baseName = fileNameFrom(options.fileName.isEmpty() ? options.title
                                                                     : options.fileName);
    // Most of the screen it opens on: a page of A4 at 100 % where it fits.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen a 1024 x 768 area is assumed.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double pageWidth = report->pageCount() > 0 ? report->pages()[0].width : 794;
    const bool strip = options.navigation && report->pageCount() > 0;
    const int stripWidth = strip ? ThumbnailModel::kWidth + 50 : 0;
    // The width fits the first page plus gaps, margin and strip, at least 700 and at most 90 % of
    // the screen. An A4 page of 794 with the strip gives 794 + 24 + 40 + 160 = 1018 pixels.
    dlg->resize(std::min(int(avail.width() * 0.9),
                         std::max(700, int(pageWidth) + 2 * PagesView::kGap + 40 + stripWidth)),
                int(avail.height() * 0.9));
    // Centered on the available area of that screen.
    dlg->move(avail.center() - dlg->rect().center());
    auto* layout = new QVBoxLayout(dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(dlg);
    layout->addWidget(bar);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    layout->addLayout(body, 1);
    auto* view = new PagesView(report);
    view->setObjectName(QStringLiteral("pages"));

    const int pages = report->pageCount();
    auto* spin = new QSpinBox(bar);
    spin->setObjectName(QStringLiteral("pageNumber"));
    // The page keys turn pages: the number box takes them only when clicked into.
    spin->setFocusPolicy(Qt::ClickFocus);
    // With no pages the box runs from 0 to 1 and shows 0.
    spin->setRange(pages > 0 ? 1 : 0, std::max(1, pages));
    auto* total = new QLabel(QStringLiteral(" / %1 ").arg(pages), bar);
    // Only a number that differs from the reader's page scrolls, so a box already in step does not
    // pull the page top to the view's top.
    QObject::connect(spin, &QSpinBox::valueChanged, dlg, [view](int v) {
        if (v - 1 != view->currentPage()) view->showPage(v - 1);
    });

    QListView* thumbs = nullptr;
    // Shared by the strip's selection handler and onPageChanged, and held by a shared pointer
    // because both lambdas outlive this function. While the view moves the selection, the handler
    // must not call showPage, which would jump the view to that page's top.
    auto syncing = std::make_shared<bool>(false);
    // The strip exists only with navigation on and at least one page; otherwise thumbs stays null,
    // which onPageChanged checks.
    if (strip) {
        thumbs = new QListView(dlg);
        thumbs->setObjectName(QStringLiteral("thumbnails"));
        thumbs->setModel(new ThumbnailModel(report, thumbs));
        thumbs->setViewMode(QListView::IconMode);
        thumbs->setFlow(QListView::TopToBottom);
        thumbs->setWrapping(false);
        // Static, uniform, non-wrapping icons in one column make a fixed-width strip that scrolls
        // only vertically.
        thumbs->setMovement(QListView::Static);
        thumbs->setResizeMode(QListView::Adjust);
        thumbs->setUniformItemSizes(true);
        thumbs->setSpacing(6);
        thumbs->setIconSize(QSize(ThumbnailModel::kWidth, ThumbnailModel::kHeight));
        thumbs->setSelectionMode(QAbstractItemView::SingleSelection);
        thumbs->setEditTriggers(QAbstractItemView::NoEditTriggers);
        thumbs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        thumbs->setFixedWidth(stripWidth);
        thumbs->setFocusPolicy(Qt::ClickFocus);
        QObject::connect(thumbs->selectionModel(), &QItemSelectionModel::currentChanged, dlg,
                         [view, syncing](const QModelIndex& i) {
                             if (!*syncing && i.isValid()) view->showPage(i.row());
                         });
        body->addWidget(thumbs);
    }
    body->addWidget(view, 1);

    // The number box is set under a signal blocker so that its valueChanged does not call showPage
    // back.
    view->onPageChanged = [spin, thumbs, syncing](int page) {
        {
            const QSignalBlocker quiet(spin);
            spin->setValue(page + 1);
        }
        if (thumbs) {
            *syncing = true;
            const QModelIndex i = thumbs->model()->index(page, 0);
            thumbs->setCurrentIndex(i);
            // Keeps the selected thumbnail visible as the reader scrolls through the pages.
            thumbs->scrollTo(i);
            *syncing = false;
        }
    };
    auto go = [view](int p) { view->showPage(p); };
    if (options.navigation) {
        // Adds one toolbar action with a symbol label, an object name, a translated tip and a
        // shortcut.
        auto step = [bar, dlg](const char* label, const char* name, const char* tip,
                               const char* fallback, QKeySequence key, auto slot) {
            QAction* a = bar->addAction(QString::fromLatin1(label), dlg, slot);
            a->setObjectName(QString::fromLatin1(name));
            a->setShortcut(key);
            a->setToolTip(uiText(tip, fallback));
        };
        step("|<", "firstPage", "PreviewFirst", "First page", QKeySequence(Qt::CTRL | Qt::Key_Home),
             [go] { go(0); });
        // showPage clamps, so Previous on the first page and Next on the last leave the view where
        // it is.
        step("<", "prevPage", "PreviewPrior", "Previous page", QKeySequence(Qt::Key_PageUp),
             [view, go] { go(view->currentPage() - 1); });
        bar->addWidget(spin);
        bar->addWidget(total);
        step(">", "nextPage", "PreviewNext", "Next page", QKeySequence(Qt::Key_PageDown),
             [view, go] { go(view->currentPage() + 1); });
        // With no pages showPage returns at once, so asking for page -1 does nothing.
        step(">|", "lastPage", "PreviewLast", "Last page", QKeySequence(Qt::CTRL | Qt::Key_End),
             [go, pages] { go(pages - 1); });
        bar->addSeparator();
    } else {
        // Without navigation the page box and the count are made but hidden.
        spin->hide();
        total->hide();
    }
    if (options.zoom) {
        // Signs on the zoom buttons, words in their tips: the bar keeps room for the rest.
        QAction* out = bar->addAction(QStringLiteral("−"), dlg,
                                      [view] { view->setZoom(nextZoom(view->zoom(), false)); });
        out->setObjectName(QStringLiteral("zoomOut"));
        out->setToolTip(uiText("PreviewZoomOut", "Zoom out"));
        out->setShortcut(QKeySequence::ZoomOut);
        auto* percent = new QSpinBox(bar);
        percent->setObjectName(QStringLiteral("zoomPercent"));
        // Runs from 10 to 400 percent, the view's zoom limits.
        percent->setRange(int(PagesView::kMinZoom * 100), int(PagesView::kMaxZoom * 100));
        percent->setSuffix(QStringLiteral(" %"));
        percent->setToolTip(uiText("PreviewZoom", "Zoom"));
        // A typed value applies on Enter, not at every digit.
        percent->setKeyboardTracking(false);
        // Set before the connection below, so starting at 100 does not reach the view.
        percent->setValue(100);
        bar->addWidget(percent);
        // A value equal to the rounded zoom leaves the view alone. A fitted zoom of 0.873, shown
        // as 87, is then not cut to 0.87, and its fit mode stays, since setZoom() ends any fit.
        QObject::connect(percent, &QSpinBox::valueChanged, dlg, [view](int v) {
            if (v != int(std::lround(view->zoom() * 100))) view->setZoom(v / 100.0);
        });
        // The box follows every zoom change, including fits on resize, with its own signals
        // blocked so that it does not set the zoom again.
        view->onZoomChanged = [percent](double z) {
            const QSignalBlocker quiet(percent);
            percent->setValue(int(std::lround(z * 100)));
        };
        QAction* in = bar->addAction(QStringLiteral("+"), dlg,
                                     [view] { view->setZoom(nextZoom(view->zoom(), true)); });
        in->setObjectName(QStringLiteral("zoomIn"));
        in->setToolTip(uiText("PreviewZoomIn", "Zoom in"));
        in->setShortcut(QKeySequence::ZoomIn);
        // Page width and Whole page set a fit mode, which PagesView keeps when the window is
        // resized.
        bar->addAction(uiText("PreviewPageWidth", "Page width"), dlg,
                       [view] { view->fit(PagesView::Fit::Width); })
            ->setObjectName(QStringLiteral("zoomWidth"));
        bar->addAction(uiText("PreviewWholePage", "Whole page"), dlg,
                       [view] { view->fit(PagesView::Fit::Page); })
            ->setObjectName(QStringLiteral("zoomPage"));
    }
    bar->addSeparator();
    // The find bar is always added: its Find action goes on this toolbar and its row goes under
    // the pages.
    addFindBar(dlg, bar, layout, view, report);
    bar->addSeparator();
    if (options.printButton) {
        // The settings are copied into the action, so later changes to the caller's settings do
        // not reach it.
        PrintSettings ps = printSettings;
        QAction* print = bar->addAction(uiText("PreviewPrint", "Print"), dlg, [dlg, report, ps] {
            PrintResult r = printReport(*report, ps, true, dlg);
            // A cancelled print shows nothing; other failures show the returned error.
            if (!r.ok && !r.cancelled) QMessageBox::warning(dlg, uiText("ErrorTitle", "Print"), r.error);
        });
        print->setObjectName(QStringLiteral("print"));
    }
    if (options.saveButton) {
        bar->addAction(uiText("PreviewSave", "Save"), dlg,
                       [dlg, report, baseName] {
                           const QString file = chooseFileToWrite(
                               dlg, uiText("PreviewSave", "Save"),
                               uiText("PreviewPreparedFilter", "Prepared report (*.tbp)"),
                               QStringLiteral("tbp"), baseName);
                           if (file.isEmpty()) return;
                           QString err;
                           if (!report->saveToFile(file, &err))
                               QMessageBox::warning(dlg, uiText("ErrorTitle", "Save"), err);
                       })
            ->setObjectName(QStringLiteral("save"));
    }
    if (options.exportMenu) {
        auto* menu = new QMenu(dlg);
        menu->setObjectName(QStringLiteral("exportMenu"));
        // One menu entry per registered filter, except the ids listed in hiddenFilters.
        for (const ExportFilter* f : ExportRegistry::instance().filters()) {
            if (options.hiddenFilters.contains(f->id())) continue;
            const QString id = f->id();
            const QString title = uiTextNamed(QStringLiteral("Export_") + id, f->title());
            // Only the id is captured, and the filter is looked up again when chosen; if the
            // registry no longer has it, nothing happens.
            QAction* a = menu->addAction(title, dlg, [dlg, report, id, title, baseName] {
                const ExportFilter* filter = ExportRegistry::instance().find(id);
                if (!filter) return;
                const QString suffix = filter->defaultSuffix();
                QStringList patterns;
                // The filter lists every spelling of the suffix, so "jpg" gives "*.jpg *.jpeg
                // *.jpe".
                for (const QString& s : suffixesOf(suffix)) patterns << QStringLiteral("*.") + s;
                const QString file = chooseFileToWrite(
                    dlg, title, QStringLiteral("%1 (%2)").arg(title, patterns.join(u' ')), suffix,
                    baseName);
                if (file.isEmpty()) return;
                QString err;
                if (!filter->exportTo(*report, file, &err))
                    QMessageBox::warning(dlg, title, err);
            });
            a->setObjectName(QStringLiteral("export_") + id);
        }
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("export"));
        button->setText(uiText("PreviewExport", "Export"));
        button->setMenu(menu);
        // InstantPopup opens the menu on any click; the button has no action of its own.
        button->setPopupMode(QToolButton::InstantPopup);
        bar->addWidget(button);
    }
    bar->addSeparator();
    bar->addAction(uiText("PreviewClose", "Close"), dlg, [dlg] { dlg->accept(); })
        ->setObjectName(QStringLiteral("close"));
    // The view reports only changes and starts on page 0, so the strip is brought to the first
    // page by hand.
    if (thumbs && pages > 0) view->onPageChanged(0);
    // Setting 1 while the view is on page 0 causes no scroll, because of the check in the box's
    // handler.
    spin->setValue(pages > 0 ? 1 : 0);
    // Focus starts on the pages so the page keys turn pages at once.
    view->setFocus();
    return dlg;
}

namespace {
std::function<QString(const QString&)>& uiTextProvider() {
    // Empty until setUiTextProvider() installs one; after that every uiText call goes through it.
    static std::function<QString(const QString&)> provider;
    return provider;
}
}  // namespace

std::function<QString(const QString& name)> setUiTextProvider(
    std::function<QString(const QString& name)> provider) {
    // Returns the provider it replaces so the caller can put it back; an empty function brings
    // back the built-in texts.
    return std::exchange(uiTextProvider(), std::move(provider));
}

namespace {
QString uiTextNamed(const QString& name, const QString& fallback) {
    if (const auto& provider = uiTextProvider()) {
        const QString text = provider(name);
        // An empty answer from the provider counts as none, so the fallback is shown.
        if (!text.isEmpty()) return text;
    }
    return fallback;
}
}  // namespace

QString uiText(const char* name, const char* fallback) {
    // Names are taken as Latin-1 keys; fallbacks are read as UTF-8.
    return uiTextNamed(QString::fromLatin1(name), QString::fromUtf8(fallback));
}

PreviewOptions previewOptionsFor(const ReportOptions& o) {
    PreviewOptions p;
    // Print is offered only when the option is on and a printer exists; the other PreviewOptions
    // fields keep their defaults.
    p.printButton = o.previewPrint && hasPrinters();
    p.exportMenu = o.previewExport;
    p.zoom = o.previewZoom;
    p.navigation = o.previewNavigation;
    return p;
}

void showPreview(std::shared_ptr<const PreparedReport> report, const PreviewOptions& options,
                 const PrintSettings& printSettings, QWidget* parent) {
    QDialog* dlg = createPreview(std::move(report), options, printSettings, parent);
    // Delete-on-close is turned off so that the dialog is freed only by the delete below, after
    // exec() returns.
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->exec();
    delete dlg;
}

ProgressWindow::ProgressWindow(QWidget* parent, const QString& title)
    : dialog_(std::make_unique<QProgressDialog>(parent)) {
    const QString shown = title.isEmpty() ? uiText("Preparing", "Preparing") : title;
    dialog_->setWindowTitle(shown);
    dialog_->setLabelText(shown);
    dialog_->setCancelButtonText(uiText("ButtonCancel", "Cancel"));
    dialog_->setRange(0, 0);  // the page count is unknown until the end
    // The window appears only if preparing lasts over half a second.
    dialog_->setMinimumDuration(500);
    // It neither hides nor resets on reaching the maximum; it goes away when dialog_ is destroyed
    // with this object.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
}

ProgressWindow::~ProgressWindow() = default;

std::function<bool(int)> ProgressWindow::handler() {
    // The handler keeps a raw pointer, so it may be called only while this ProgressWindow exists.
    QProgressDialog* d = dialog_.get();
    return [d](int pages) {
        d->setLabelText(uiText("PageNo", "Pages") + QStringLiteral(": %1").arg(pages));
        d->setValue(pages);
        // Events are processed at every call so the window paints and a Cancel click is seen while
        // the work runs on this thread.
        QCoreApplication::processEvents();
        // Returns true to go on and false once Cancel was pressed.
        return !d->wasCanceled();
    };
}

}  // namespace tiberlan::engine
