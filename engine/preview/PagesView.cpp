#include "preview/PagesView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "engine/Prepared.h"
#include "engine/Render.h"
#include "pdf/TextRuns.h"
#include "render/TextMetrics.h"

namespace tiberlan::engine::preview {

std::vector<TextMatch> findText(const PreparedReport& report, const QString& needle) {
    std::vector<TextMatch> out;
    if (needle.isEmpty()) return out;
    // Fonts made for the measuring device, so the places found are those the pages show.
    std::vector<QFont> fonts;
    fonts.reserve(report.fonts().size());
    for (const FontSpec& f : report.fonts()) fonts.push_back(makeFont(f, 96.0));
    for (int p = 0; p < report.pageCount(); ++p) {
        const PreparedPage& page = report.pages()[size_t(p)];
        const size_t first = out.size();
        for (size_t i = 0; i < page.items.size(); ++i) {
            const auto* t = std::get_if<TextItem>(&page.items[i]);
            if (!t || t->text.isEmpty() || size_t(t->font) >= fonts.size()) continue;
            const QRectF inner = t->rect.adjusted(detail::kTextPadX, detail::kTextPadY,
                                                  -detail::kTextPadX, -detail::kTextPadY);
            const int flags = detail::alignmentFlags(t->hAlign, t->vAlign, t->wordWrap);
            for (qsizetype at = t->text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
                 at = t->text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
                TextMatch m{p, int(i), int(at), int(needle.size()), {}};
                m.rects = detail::textRangeRects(fonts[size_t(t->font)], inner, flags, t->text,
                                                 m.from, m.length);
                // Text cut off at the memo's bottom is not on the page: nothing to show there.
                if (!m.rects.empty()) out.push_back(std::move(m));
            }
        }
        // Reading order within the page; items are stored in the order the bands placed them.
        std::stable_sort(out.begin() + std::ptrdiff_t(first), out.end(),
                         [](const TextMatch& a, const TextMatch& b) {
                             const QRectF& ra = a.rects.front();
                             const QRectF& rb = b.rects.front();
                             if (std::abs(ra.top() - rb.top()) > 2) return ra.top() < rb.top();
                             return ra.left() < rb.left();
                         });
    }
    return out;
}

PagesView::PagesView(std::shared_ptr<const PreparedReport> report, QWidget* parent)
    : QAbstractScrollArea(parent), report_(std::move(report)) {
    // Always there, so that a fit to the width does not make it appear and spoil the fit.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    relayout();
}

int PagesView::pageCount() const {
    return report_->pageCount();
}

QSizeF PagesView::pageSize(int page) const {
    const PreparedPage& pg = report_->pages()[size_t(page)];
    return {pg.width * zoom_, pg.height * zoom_};
}

double PagesView::pageTop(int page) const {
    return tops_[size_t(page)];
}

double PagesView::contentWidth() const {
    double w = 0;
    for (const PreparedPage& pg : report_->pages()) w = std::max(w, pg.width);
    return w * zoom_ + 2 * kGap;
}

void PagesView::relayout() {
    tops_.clear();
    double y = kGap;
    for (int p = 0; p < pageCount(); ++p) {
        tops_.push_back(y);
        y += pageSize(p).height() + kGap;
    }
    height_ = y;
    const QSize vp = viewport()->size();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, int(std::ceil(height_)) - vp.height()));
    v->setPageStep(vp.height());
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, int(std::ceil(contentWidth())) - vp.width()));
    h->setPageStep(vp.width());
    updateCurrentPage();
    viewport()->update();
}

QRectF PagesView::pageRect(int page) const {
    if (page < 0 || page >= pageCount()) return {};
    const double vw = viewport()->width();
    const double cw = contentWidth();
    const double left = cw <= vw ? (vw - cw) / 2 : -horizontalScrollBar()->value();
    const QSizeF s = pageSize(page);
    return {left + kGap + (cw - 2 * kGap - s.width()) / 2,
            pageTop(page) - verticalScrollBar()->value(), s.width(), s.height()};
}

void PagesView::updateCurrentPage() {
    if (pageCount() == 0) return;
    // The page that fills most of the view; of two alike, the upper one.
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    int page = current_;
    double most = -1;
    for (int p = 0; p < pageCount(); ++p) {
        const double from = pageTop(p);
        const double to = from + pageSize(p).height();
        if (to < top) continue;
        if (from > bottom) break;
        const double shown = std::min(to, bottom) - std::max(from, top);
        if (shown > most + 0.5) {
            most = shown;
            page = p;
        }
    }
    if (page == current_) return;
    current_ = page;
    if (onPageChanged) onPageChanged(current_);
}

void PagesView::showPage(int page) {
    if (pageCount() == 0) return;
    page = std::clamp(page, 0, pageCount() - 1);
    verticalScrollBar()->setValue(int(std::lround(pageTop(page) - kGap)));
    // At the end of the document the last pages share the view: the page asked for is the one
    // the reader is on, even when a page above it fills more of the view.
    if (page != current_) {
        current_ = page;
        if (onPageChanged) onPageChanged(current_);
    }
}

void PagesView::applyZoom(double zoom, Fit keepFit) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    fit_ = keepFit;
    if (pageCount() == 0 || zoom == zoom_) {
        zoom_ = zoom;
        relayout();
        if (onZoomChanged) onZoomChanged(zoom_);
        return;
    }
    // The point in the middle of the view stays there.
    const double midY = verticalScrollBar()->value() + viewport()->height() / 2.0;
    int page = pageCount() - 1;
    for (int p = 0; p < pageCount(); ++p)
        if (pageTop(p) + pageSize(p).height() + kGap > midY) {
            page = p;
            break;
        }
    const double within = (midY - pageTop(page)) / zoom_;  // report units below the page top
    const double hFraction =
        (horizontalScrollBar()->value() + viewport()->width() / 2.0) / contentWidth();
    zoom_ = zoom;
    relayout();
    verticalScrollBar()->setValue(
        int(std::lround(pageTop(page) + within * zoom_ - viewport()->height() / 2.0)));
    horizontalScrollBar()->setValue(
        int(std::lround(hFraction * contentWidth() - viewport()->width() / 2.0)));
    updateCurrentPage();
    if (onZoomChanged) onZoomChanged(zoom_);
}

void PagesView::setZoom(double zoom) {
    applyZoom(zoom, Fit::None);
}

double PagesView::fitZoom(Fit mode) const {
    if (pageCount() == 0 || mode == Fit::None) return zoom_;
    double w = 0;
    for (const PreparedPage& pg : report_->pages()) w = std::max(w, pg.width);
    const double byWidth = (viewport()->width() - 2.0 * kGap) / w;
    if (mode == Fit::Width) return std::clamp(byWidth, kMinZoom, kMaxZoom);
    const double h = report_->pages()[size_t(current_)].height;
    return std::clamp(std::min(byWidth, (viewport()->height() - 2.0 * kGap) / h), kMinZoom,
                      kMaxZoom);
}

void PagesView::fit(Fit mode) {
    const int page = current_;
    applyZoom(fitZoom(mode), mode);
    // A whole page is meant to be seen whole: from its top.
    if (mode == Fit::Page) showPage(page);
}

void PagesView::setMatches(std::vector<TextMatch> matches) {
    matches_ = std::move(matches);
    currentMatch_ = -1;
    viewport()->update();
}

void PagesView::setCurrentMatch(int index) {
    currentMatch_ = index >= 0 && index < int(matches_.size()) ? index : -1;
    viewport()->update();
    if (currentMatch_ < 0) return;
    const TextMatch& m = matches_[size_t(currentMatch_)];
    QRectF r;
    for (const QRectF& part : m.rects) r |= part;
    const QRectF page = pageRect(m.page);
    const QRectF shown(page.left() + r.left() * zoom_, page.top() + r.top() * zoom_,
                       r.width() * zoom_, r.height() * zoom_);
    const QRectF view(viewport()->rect());
    // Brought into view a third from the top, where the eye finds it; left alone when in view.
    if (shown.top() < 0 || shown.bottom() > view.bottom())
        verticalScrollBar()->setValue(int(std::lround(verticalScrollBar()->value() + shown.top() -
                                                      view.height() / 3)));
    if (shown.left() < 0 || shown.right() > view.right())
        horizontalScrollBar()->setValue(int(std::lround(
            horizontalScrollBar()->value() + shown.center().x() - view.width() / 2)));
    updateCurrentPage();
}

void PagesView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRectF area(event->rect());
    for (int page = 0; page < pageCount(); ++page) {
        const QRectF r = pageRect(page);
        if (r.bottom() < area.top()) continue;
        if (r.top() > area.bottom()) break;
        if (!r.intersects(area.adjusted(-4, -4, 4, 4))) continue;
        p.fillRect(r.translated(3, 3), QColor(0, 0, 0, 70));
        p.fillRect(r, Qt::white);
        p.save();
        p.translate(r.topLeft());
        p.scale(zoom_, zoom_);
        const PreparedPage& pg = report_->pages()[size_t(page)];
        p.setClipRect(QRectF(0, 0, pg.width, pg.height));
        renderPage(*report_, page, p);
        for (size_t i = 0; i < matches_.size(); ++i) {
            const TextMatch& m = matches_[i];
            if (m.page != page) continue;
            const bool current = int(i) == currentMatch_;
            for (const QRectF& part : m.rects) {
                p.fillRect(part, current ? QColor(255, 140, 0, 120) : QColor(255, 230, 0, 90));
                if (current) {
                    QPen pen(QColor(230, 90, 0));
                    pen.setWidthF(1.5 / zoom_);
                    p.setPen(pen);
                    p.drawRect(part);
                }
            }
        }
        p.restore();
    }
}

void PagesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Opened where a page is wider than the view: at the width, not cut at the right.
    if (!sized_ && viewport()->width() > 0) {
        sized_ = true;
        if (fit_ == Fit::None && contentWidth() > viewport()->width()) fit_ = Fit::Width;
    }
    if (fit_ != Fit::None)
        applyZoom(fitZoom(fit_), fit_);
    else
        relayout();
}

void PagesView::scrollContentsBy(int, int) {
    // Pages are drawn from the scroll bars' values, so a move redraws what is shown.
    viewport()->update();
    updateCurrentPage();
}

void PagesView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0) setZoom(zoom_ * std::pow(1.1, steps));
        event->accept();
        return;
    }
    // The scroll bar runs through all pages: the wheel goes on from one page into the next.
    QAbstractScrollArea::wheelEvent(event);
}

}  // namespace tiberlan::engine::preview
