// The preview's page area: every page of a prepared report one below the other, scrolled as one
// document, at a zoom; and the text search over the pages' text items.
#pragma once

#include <QAbstractScrollArea>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tiberlan::engine {

class PreparedReport;

namespace preview {

// One place a searched text was found: the text item and the characters in it, and where they
// stand on the page (report units; one rect per line the match reaches).
struct TextMatch {
    int page = 0;
    int item = 0;
    int from = 0;
    int length = 0;
    std::vector<QRectF> rects;
};

// Every occurrence of `needle` (case-insensitive) in the text items, in reading order: page by
// page, top to bottom, left to right.
std::vector<TextMatch> findText(const PreparedReport& report, const QString& needle);

class PagesView : public QAbstractScrollArea {
  public:
    static constexpr int kGap = 12;  // around and between the pages, in screen pixels
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 4.0;
    enum class Fit { None, Width, Page };

    explicit PagesView(std::shared_ptr<const PreparedReport> report, QWidget* parent = nullptr);

    int pageCount() const;
    // The page the reader is on: the one that fills most of the view.
    int currentPage() const { return current_; }
    // Scrolls so that the page's top is at the top of the view.
    void showPage(int page);

    double zoom() const { return zoom_; }
    // Keeps the point in the middle of the view where it is in the document.
    void setZoom(double zoom);
    // Zoom that fits the widest page into the view's width, or a whole page into the view; the
    // fit is kept when the window is resized, until the zoom is set otherwise.
    void fit(Fit mode);
    Fit fitMode() const { return fit_; }
    double fitZoom(Fit mode) const;

    // Where page `page` stands in the viewport, in pixels.
    QRectF pageRect(int page) const;

    // The search results drawn over the pages; `current` is marked stronger and brought into
    // view.
    void setMatches(std::vector<TextMatch> matches);
    void setCurrentMatch(int index);
    const std::vector<TextMatch>& matches() const { return matches_; }
    int currentMatch() const { return currentMatch_; }

    std::function<void(int page)> onPageChanged;
    std::function<void(double zoom)> onZoomChanged;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void relayout();
    void updateCurrentPage();
    double pageTop(int page) const;  // document pixels
    QSizeF pageSize(int page) const;  // screen pixels at the zoom
    double contentWidth() const;
    void applyZoom(double zoom, Fit keepFit);

    std::shared_ptr<const PreparedReport> report_;
    std::vector<double> tops_;  // document pixels of each page's top
    double height_ = 0;
    double zoom_ = 1.0;
    Fit fit_ = Fit::None;
    bool sized_ = false;
    int current_ = 0;
    std::vector<TextMatch> matches_;
    int currentMatch_ = -1;
};

}  // namespace preview
}  // namespace tiberlan::engine
