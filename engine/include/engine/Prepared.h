// The prepared report: pages of positioned primitives that renderers and exporters walk.
// Coordinates are report units (1/96 inch) from the top-left corner of the paper.
#pragma once

#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "engine/Model.h"

class QImage;
class QIODevice;

namespace tiberlan::engine {

struct TextItem {
    QRectF rect;
    QString text;
    int font = 0;  // index into PreparedReport::fonts()
    uint32_t color = kBlack;
    uint32_t fill = kNoColor;
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
};

struct LineItem {
    QPointF from, to;
    uint32_t color = kBlack;
    double width = 1.0;
};

struct RectItem {
    QRectF rect;
    Shape::Form form = Shape::Form::Rectangle;
    uint32_t color = kBlack;  // outline; kNoColor: none
    uint32_t fill = kNoColor;
    double width = 1.0;
};

struct ImageItem {
    QRectF rect;    // where on the page
    int image = 0;  // index into PreparedReport::images()
    QRectF source;  // pixels of the image shown (empty: all); strips share one image
    uint32_t frameColor = kNoColor;
};

using Item = std::variant<TextItem, LineItem, RectItem, ImageItem>;

struct PreparedPage {
    double width = 793.7;
    double height = 1122.5;
    Orientation orientation = Orientation::Portrait;
    std::vector<Item> items;
};

class PreparedReport {
  public:
    PreparedReport();
    ~PreparedReport();
    PreparedReport(const PreparedReport&);
    PreparedReport& operator=(const PreparedReport&);

    std::vector<PreparedPage>& pages() { return pages_; }
    const std::vector<PreparedPage>& pages() const { return pages_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    const std::vector<FontSpec>& fonts() const { return fonts_; }
    int addFont(const FontSpec& f);  // returns the index of an equal font when present
    const std::vector<std::shared_ptr<const QImage>>& images() const { return images_; }
    int addImage(const std::shared_ptr<const QImage>& img);  // shared by pointer identity

    void clear();

    // Every text item of a page, in placement order (for tests and text exports).
    QStringList pageTexts(int page) const;

    // Saved-pages format (see FORMAT.md): "TBPR" magic, version, fonts, PNG images, pages.
    bool save(QIODevice& out) const;
    bool saveToFile(const QString& path, QString* error = nullptr) const;
    // Validates everything read; on failure returns false and leaves this report unchanged.
    bool load(QIODevice& in, QString* error = nullptr);
    bool loadFromFile(const QString& path, QString* error = nullptr);

    static constexpr uint32_t kFormatVersion = 1;

  private:
    std::vector<PreparedPage> pages_;
    std::vector<FontSpec> fonts_;
    std::vector<std::shared_ptr<const QImage>> images_;
};

}  // namespace tiberlan::engine
