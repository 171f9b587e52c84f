#include "engine/Preview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>

#include "engine/Export.h"
#include "engine/Model.h"
#include "engine/Prepared.h"
#include "engine/Printing.h"
#include "engine/Render.h"

namespace tiberlan::engine {

namespace {

// Draws one page at the current zoom; pages render only when shown.
class PageView : public QWidget {
  public:
    explicit PageView(std::shared_ptr<const PreparedReport> r) : report_(std::move(r)) {
        updateSize();
    }
    void setPage(int p) {
        page_ = std::clamp(p, 0, std::max(0, report_->pageCount() - 1));
        updateSize();
        update();
    }
    int page() const { return page_; }
    void setZoom(double z) {
        zoom_ = std::clamp(z, 0.25, 4.0);
        updateSize();
        update();
    }
    double zoom() const { return zoom_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().dark());
        if (report_->pageCount() == 0) return;
        const PreparedPage& pg = report_->pages()[static_cast<size_t>(page_)];
        p.translate(kGap, kGap);
        p.fillRect(QRectF(0, 0, pg.width * zoom_, pg.height * zoom_), Qt::white);
        p.scale(zoom_, zoom_);
        renderPage(*report_, page_, p);
    }

  private:
    static constexpr int kGap = 10;
    void updateSize() {
        if (report_->pageCount() == 0) return;
        const PreparedPage& pg = report_->pages()[static_cast<size_t>(page_)];
        setFixedSize(int(pg.width * zoom_) + 2 * kGap, int(pg.height * zoom_) + 2 * kGap);
    }
    std::shared_ptr<const PreparedReport> report_;
    int page_ = 0;
    double zoom_ = 1.0;
};

// uiText for a name made at run time (one per export filter).
QString uiTextNamed(const QString& name, const QString& fallback);

// Asks for a file to write; a name typed without an extension gets the type's.
QString chooseFileToWrite(QWidget* parent, const QString& title, const QString& filter,
                          const QString& suffix) {
    QString file = QFileDialog::getSaveFileName(parent, title, QString(), filter);
    if (file.isEmpty()) return file;
    if (QFileInfo(file).suffix().isEmpty()) {
        if (file.endsWith(QLatin1Char('.'))) file.chop(1);
        file += QLatin1Char('.') + suffix;
    }
    return file;
}

}  // namespace

QDialog* createPreview(std::shared_ptr<const PreparedReport> report, const PreviewOptions& options,
                       const PrintSettings& printSettings, QWidget* parent) {
    auto* dlg = new QDialog(parent);
    dlg->setWindowTitle(options.title.isEmpty() ? uiText("PreviewTitle", "Preview")
                                                : options.title);
    // Most of the screen it opens on: a page of A4 at 100 % where it fits.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double pageWidth = report->pageCount() > 0 ? report->pages()[0].width : 794;
    dlg->resize(std::min(int(avail.width() * 0.9), std::max(700, int(pageWidth) + 80)),
                int(avail.height() * 0.9));
    dlg->move(avail.center() - dlg->rect().center());
    auto* layout = new QVBoxLayout(dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(dlg);
    layout->addWidget(bar);
    auto* scroll = new QScrollArea(dlg);
    scroll->setAlignment(Qt::AlignCenter);
    auto* view = new PageView(report);
    scroll->setWidget(view);
    layout->addWidget(scroll);

    const int pages = report->pageCount();
    auto* spin = new QSpinBox(bar);
    spin->setObjectName(QStringLiteral("pageNumber"));
    // The page keys turn pages: the number box takes them only when clicked into.
    spin->setFocusPolicy(Qt::ClickFocus);
    scroll->setFocusPolicy(Qt::StrongFocus);
    spin->setRange(pages > 0 ? 1 : 0, std::max(1, pages));
    auto* total = new QLabel(QStringLiteral(" / %1 ").arg(pages), bar);
    auto go = [view, spin](int p) {
        view->setPage(p);
        spin->setValue(view->page() + 1);
    };
    QObject::connect(spin, &QSpinBox::valueChanged, dlg, [view](int v) {
        if (v - 1 != view->page()) view->setPage(v - 1);
    });
    if (options.navigation) {
        auto step = [bar, dlg](const char* label, const char* name, const char* tip,
                               const char* fallback, QKeySequence key, auto slot) {
            QAction* a = bar->addAction(QString::fromLatin1(label), dlg, slot);
            a->setObjectName(QString::fromLatin1(name));
            a->setShortcut(key);
            a->setToolTip(uiText(tip, fallback));
        };
        step("|<", "firstPage", "PreviewFirst", "First page", QKeySequence(Qt::CTRL | Qt::Key_Home),
             [go] { go(0); });
        step("<", "prevPage", "PreviewPrior", "Previous page", QKeySequence(Qt::Key_PageUp),
             [view, go] { go(view->page() - 1); });
        bar->addWidget(spin);
        bar->addWidget(total);
        step(">", "nextPage", "PreviewNext", "Next page", QKeySequence(Qt::Key_PageDown),
             [view, go] { go(view->page() + 1); });
        step(">|", "lastPage", "PreviewLast", "Last page", QKeySequence(Qt::CTRL | Qt::Key_End),
             [go, pages] { go(pages - 1); });
        bar->addSeparator();
    } else {
        spin->hide();
        total->hide();
    }
    if (options.zoom) {
        bar->addAction(uiText("PreviewZoomIn", "Zoom in"), dlg,
                       [view] { view->setZoom(view->zoom() * 1.25); })
            ->setObjectName(QStringLiteral("zoomIn"));
        bar->addAction(uiText("PreviewZoomOut", "Zoom out"), dlg,
                       [view] { view->setZoom(view->zoom() / 1.25); })
            ->setObjectName(QStringLiteral("zoomOut"));
        bar->addAction(uiText("PreviewPageWidth", "Page width"), dlg,
                       [view, scroll, report] {
                           if (report->pageCount() == 0) return;
                           const double w =
                               report->pages()[static_cast<size_t>(view->page())].width;
                           view->setZoom((scroll->viewport()->width() - 24) / w);
                       })
            ->setObjectName(QStringLiteral("zoomWidth"));
    }
    bar->addSeparator();
    if (options.printButton) {
        PrintSettings ps = printSettings;
        QAction* print = bar->addAction(uiText("PreviewPrint", "Print"), dlg, [dlg, report, ps] {
            PrintResult r = printReport(*report, ps, true, dlg);
            if (!r.ok && !r.cancelled) QMessageBox::warning(dlg, uiText("ErrorTitle", "Print"), r.error);
        });
        print->setObjectName(QStringLiteral("print"));
    }
    if (options.saveButton) {
        bar->addAction(uiText("PreviewSave", "Save"), dlg,
                       [dlg, report] {
                           const QString file = chooseFileToWrite(
                               dlg, uiText("PreviewSave", "Save"),
                               uiText("PreviewPreparedFilter", "Prepared report (*.tbp)"),
                               QStringLiteral("tbp"));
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
        for (const ExportFilter* f : ExportRegistry::instance().filters()) {
            if (options.hiddenFilters.contains(f->id())) continue;
            const QString id = f->id();
            const QString title = uiTextNamed(QStringLiteral("Export_") + id, f->title());
            QAction* a = menu->addAction(title, dlg, [dlg, report, id, title] {
                const ExportFilter* filter = ExportRegistry::instance().find(id);
                if (!filter) return;
                const QString file =
                    chooseFileToWrite(dlg, title,
                                      QStringLiteral("%1 (*.%2)").arg(title, filter->defaultSuffix()),
                                      filter->defaultSuffix());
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
        button->setPopupMode(QToolButton::InstantPopup);
        bar->addWidget(button);
    }
    bar->addSeparator();
    bar->addAction(uiText("PreviewClose", "Close"), dlg, [dlg] { dlg->accept(); })
        ->setObjectName(QStringLiteral("close"));
    go(0);
    scroll->setFocus();
    return dlg;
}

namespace {
std::function<QString(const QString&)>& uiTextProvider() {
    static std::function<QString(const QString&)> provider;
    return provider;
}
}  // namespace

std::function<QString(const QString& name)> setUiTextProvider(
    std::function<QString(const QString& name)> provider) {
    return std::exchange(uiTextProvider(), std::move(provider));
}

namespace {
QString uiTextNamed(const QString& name, const QString& fallback) {
    if (const auto& provider = uiTextProvider()) {
        const QString text = provider(name);
        if (!text.isEmpty()) return text;
    }
    return fallback;
}
}  // namespace

QString uiText(const char* name, const char* fallback) {
    return uiTextNamed(QString::fromLatin1(name), QString::fromUtf8(fallback));
}

PreviewOptions previewOptionsFor(const ReportOptions& o) {
    PreviewOptions p;
    p.printButton = o.previewPrint && hasPrinters();
    p.exportMenu = o.previewExport;
    p.zoom = o.previewZoom;
    p.navigation = o.previewNavigation;
    return p;
}

void showPreview(std::shared_ptr<const PreparedReport> report, const PreviewOptions& options,
                 const PrintSettings& printSettings, QWidget* parent) {
    QDialog* dlg = createPreview(std::move(report), options, printSettings, parent);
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
    dialog_->setMinimumDuration(500);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
}

ProgressWindow::~ProgressWindow() = default;

std::function<bool(int)> ProgressWindow::handler() {
    QProgressDialog* d = dialog_.get();
    return [d](int pages) {
        d->setLabelText(uiText("PageNo", "Pages") + QStringLiteral(": %1").arg(pages));
        d->setValue(pages);
        QCoreApplication::processEvents();
        return !d->wasCanceled();
    };
}

}  // namespace tiberlan::engine
