// The report definition: pages, bands and objects, all found by name.
// Lengths are report units of 1/96 inch; colours are 0xAARRGGBB.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QImage;
class QIODevice;

namespace tiberlan::engine {

enum class ObjectKind { Page, Band, Memo, Picture, Line, Shape, Subreport, RichText, Chart };

enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    Data,          // master on a page, detail inside a data band, sub-detail below that ...
    Header,        // data header: child of a data band, printed before its first row
    Footer,        // data footer: child of a data band, printed after its last row
    VerticalData,  // column band: crosses the horizontal bands its cells name
};

enum class HAlign { Left, Center, Right, Justify };
// How an object follows objects above it that grew: never (stays at its design place), always
// (moves down by as much as they grew), overlap (moves down only as far as needed to stay
// below them).
enum class ShiftMode { Never, Always, Overlap };
enum class VAlign { Top, Center, Bottom };

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kNoColor = 0x00000000u;  // fully transparent: nothing drawn

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 10.0;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontSpec&) const = default;
};

struct Frame {
    enum Line : uint8_t { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    uint8_t lines = None;
    uint32_t color = kBlack;
    double width = 1.0;
    bool operator==(const Frame&) const = default;
};

struct DisplayFormat {
    enum class Kind { None, Number, DateTime, General };
    Kind kind = Kind::None;
    QString pattern;  // Number: "0.00"; DateTime: "dd.mm.yyyy"; General: "precision/digits"
    bool operator==(const DisplayFormat&) const = default;
};

// Conditional look: applied when the condition evaluates true for the printed instance.
struct Highlight {
    QString condition;  // empty: none
    bool setFont = false;
    FontSpec font;
    uint32_t textColor = kBlack;
    uint32_t fill = kNoColor;
    bool operator==(const Highlight&) const = default;
};

struct Style {
    QString name;
    FontSpec font;
    uint32_t textColor = kBlack;
    uint32_t fill = kNoColor;
    Frame frame;
};

class Band;
class Page;
class Memo;
class Picture;
class Subreport;
class RichText;
class Chart;
class Definition;

class Object {
  public:
    virtual ~Object();
    ObjectKind kind() const { return kind_; }
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;    // invisible: not printed, takes no room
    bool printable = true;  // not printable: takes its room but draws nothing
    ShiftMode shift = ShiftMode::Never;
    bool stretchToBand = false;  // grows to the band's final height (a table row's cells)
    // Only for objects inside a vertical band: the horizontal band whose cell they fill.
    QString cellOf;

    Object* parent() const { return parent_; }
    Memo* asMemo();
    Picture* asPicture();
    Band* asBand();
    Page* asPage();
    Subreport* asSubreport();
    RichText* asRichText();
    Chart* asChart();
    virtual std::unique_ptr<Object> clone() const = 0;

  protected:
    explicit Object(ObjectKind k) : kind_(k) {}
    Object(const Object& o);

  private:
    friend class Band;
    friend class Page;
    ObjectKind kind_;
    Object* parent_ = nullptr;
};

class Memo : public Object {
  public:
    Memo() : Object(ObjectKind::Memo) {}
    QString text;                    // plain text mixed with [expression] tags; lines split by '\n'
    bool expressionsEnabled = true;  // off: the text prints literally (user data)
    FontSpec font;
    uint32_t textColor = kBlack;
    uint32_t fill = kNoColor;
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false;  // grows (never shrinks) to fit its text
    DisplayFormat format;
    Highlight highlight;
    QString style;  // a named style overrides font, colours and frame

    QStringList lines() const { return text.split(QLatin1Char('\n')); }
    void setLines(const QStringList& l) { text = l.join(QLatin1Char('\n')); }
    std::unique_ptr<Object> clone() const override { return std::make_unique<Memo>(*this); }
};

class Picture : public Object {
  public:
    Picture();
    Picture(const Picture&);
    ~Picture() override;
    void setImage(const QImage& image);                  // a null image empties the picture
    void setImage(std::shared_ptr<const QImage> image);  // shares the image with other pictures
    void clear();
    bool hasImage() const;
    const std::shared_ptr<const QImage>& image() const { return image_; }
    // Pixels of the image shown (empty: all of it); strips of one tall image share its pixels.
    QRectF source;
    bool autoSize = false;   // takes the image size (1 pixel = 1 unit)
    bool stretch = true;     // scale into the frame; otherwise drawn at 1 px = 1 unit, clipped
    bool keepAspect = true;  // with stretch
    uint32_t frameColor = kNoColor;
    std::unique_ptr<Object> clone() const override { return std::make_unique<Picture>(*this); }

  private:
    std::shared_ptr<const QImage> image_;
};

// A line from (left, top) to (left + width, top + height).
class LineObject : public Object {
  public:
    LineObject() : Object(ObjectKind::Line) {}
    uint32_t color = kBlack;
    double lineWidth = 1.0;
    std::unique_ptr<Object> clone() const override { return std::make_unique<LineObject>(*this); }
};

class Shape : public Object {
  public:
    enum class Form { Rectangle, RoundRect, Ellipse };
    Shape() : Object(ObjectKind::Shape) {}
    Form form = Form::Rectangle;
    uint32_t color = kBlack;
    uint32_t fill = kNoColor;
    double lineWidth = 1.0;
    std::unique_ptr<Object> clone() const override { return std::make_unique<Shape>(*this); }
};

// Formatted text: an RTF document (title and closing blocks) or plain text. The content is kept
// as loaded; it is parsed when the report is prepared. Content that is not RTF, or RTF that cannot
// be read, prints as plain text: rich text never stops a report.
class RichText : public Object {
  public:
    RichText() : Object(ObjectKind::RichText) {}
    // Content above this size is cut there (and a warning is given when preparing).
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;

    // Reads the whole stream (at most kMaxBytes; false when it held more or could not be read).
    bool loadFromStream(QIODevice& in, QString* error = nullptr);
    void loadFromData(const QByteArray& data);  // RTF when it starts with "{\rtf", else plain text
    void setPlainText(const QString& text);
    void clear() {
        data_.clear();
        truncated_ = false;
    }
    bool isEmpty() const { return data_.isEmpty(); }
    bool isRtf() const;
    bool truncated() const { return truncated_; }
    const QByteArray& data() const { return data_; }
    // Plain text is UTF-8 when it is valid UTF-8, otherwise the ANSI code page (CP1251).
    QString plainText() const;

    FontSpec font;  // for plain text and as the RTF default
    uint32_t textColor = kBlack;
    uint32_t fill = kNoColor;
    Frame frame;
    bool stretch = true;  // grows to its text (and may continue on the next page)
    std::unique_ptr<Object> clone() const override { return std::make_unique<RichText>(*this); }

  private:
    QByteArray data_;
    bool truncated_ = false;
};

struct ChartAxis {
    QString title;
    bool titleVisible = true;
    bool labelsVisible = true;
    // Manual scale; used when autoScale is off and the values are sane (finite, min < max,
    // step > 0, at most kMaxTicks steps), otherwise the axis scales itself to the data.
    bool autoScale = true;
    double minimum = 0, maximum = 1, step = 0.2;
    QString labelFormat;  // number pattern as in memo formats ("0", "0.0", "0.00"); empty: general
    bool operator==(const ChartAxis&) const = default;
};

struct ChartSeries {
    QString name;
    std::vector<QPointF> points;  // drawn in this order; non-finite points break the line
    uint32_t color = 0xFF0000C0u;
    double lineWidth = 1.0;
    bool markers = false;  // a circle on every point
    double markerSize = 5.0;
    bool operator==(const ChartSeries&) const = default;
};

// An XY line chart, laid out into lines, circles and texts (vector output everywhere).
class Chart : public Object {
  public:
    Chart() : Object(ObjectKind::Chart) {}
    static constexpr int kMaxTicks = 1000;
    QString title;
    bool titleVisible = true;
    ChartAxis xAxis, yAxis;
    bool grid = true;
    bool legendVisible = false;
    std::vector<ChartSeries> series;
    FontSpec font;
    uint32_t fill = kWhite;
    uint32_t frameColor = kBlack;
    ChartSeries& addSeries(const QString& name = QString()) {
        series.push_back(ChartSeries{});
        series.back().name = name;
        return series.back();
    }
    std::unique_ptr<Object> clone() const override { return std::make_unique<Chart>(*this); }
};

// Prints the bands of another page inline, once per row of the band holding it.
class Subreport : public Object {
  public:
    Subreport() : Object(ObjectKind::Subreport) {}
    QString page;  // name of the page printed here
    std::unique_ptr<Object> clone() const override { return std::make_unique<Subreport>(*this); }
};

class Band : public Object {
  public:
    explicit Band(BandKind k = BandKind::Data) : Object(ObjectKind::Band), bandKind(k) {}
    Band(const Band& o);
    BandKind bandKind;
    QString dataset;                // user name of the dataset (data bands); empty: prints once
    bool printOnFirstPage = true;   // page header
    bool reprintOnNewPage = false;  // data header
    bool startNewPage = false;      // begins on a fresh page
    bool stretch = true;            // grows with stretched objects
    bool keepWithNext = false;      // never ends a page without the next band printed
    bool keepTogether = false;      // data band: a row with its details stays on one page

    // Objects drawn by the band; for a vertical band, the cells (each names its row band).
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
    // Header, footer and detail bands of a data band.
    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }
    Object* add(std::unique_ptr<Object> o);
    Band* addBand(std::unique_ptr<Band> b);
    // Editing (the designer): position in the lists, taking out and putting back at a position.
    int indexOfObject(const Object* o) const;
    int indexOfBand(const Band* b) const;
    std::unique_ptr<Object> takeObject(int index);
    Object* insertObject(int index, std::unique_ptr<Object> o);
    std::unique_ptr<Band> takeBand(int index);
    Band* insertBand(int index, std::unique_ptr<Band> b);
    Band* header() const;
    Band* footer() const;
    std::unique_ptr<Object> clone() const override { return std::make_unique<Band>(*this); }

  private:
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<std::unique_ptr<Band>> bands_;
};

enum class Orientation { Portrait, Landscape };

class Page : public Object {
  public:
    Page() : Object(ObjectKind::Page) {}
    Page(const Page& o);
    // Paper as given for portrait; orientation swaps it.
    double paperWidth = 793.7;    // A4 210 mm
    double paperHeight = 1122.5;  // A4 297 mm
    int paperCode = 9;            // Windows paper number (9 = A4, 0 = custom)
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 37.8, marginTop = 37.8, marginRight = 37.8, marginBottom = 37.8;

    double pageWidth() const;  // with orientation applied
    double pageHeight() const;

    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }
    Band* addBand(std::unique_ptr<Band> b);
    int indexOfBand(const Band* b) const;
    std::unique_ptr<Band> takeBand(int index);
    Band* insertBand(int index, std::unique_ptr<Band> b);
    std::unique_ptr<Object> clone() const override { return std::make_unique<Page>(*this); }

  private:
    std::vector<std::unique_ptr<Band>> bands_;
};

struct ReportOptions {
    bool caseSensitive = false;  // variable names match case-sensitively (system names never)
    bool showProgress = false;
    bool doublePass = false;  // run everything twice so expressions on TOTALPAGES see the count
    // Buttons of the preview window.
    bool previewPrint = true;
    bool previewExport = true;
    bool previewZoom = true;
    bool previewNavigation = true;
    bool operator==(const ReportOptions&) const = default;
};

// Everything a template file holds. Page 0 holds data only and is never printed.
class Definition {
  public:
    Definition();
    Definition(const Definition& o);
    Definition& operator=(const Definition&) = delete;
    QString name;
    QString description;
    ReportOptions options;
    std::vector<Style> styles;

    int pageCount() const { return static_cast<int>(pages_.size()); }
    Page* page(int index) const;  // nullptr when out of range
    Page* findPage(const QString& name) const;
    Page* addPage(std::unique_ptr<Page> p = std::make_unique<Page>());
    int indexOfPage(const Page* p) const;
    std::unique_ptr<Page> takePage(int index);  // not page 0
    Page* insertPage(int index, std::unique_ptr<Page> p);
    const Style* findStyle(const QString& name) const;
    // Pages printed as report pages: not page 0, not a subreport target.
    std::vector<Page*> printablePages() const;

    Object* findObject(const QString& name) const;  // nullptr when absent
    // Every object (pages, bands, their objects), depth first in definition order.
    std::vector<Object*> allObjects() const;

  private:
    std::vector<std::unique_ptr<Page>> pages_;
};

// Windows paper numbers to portrait sizes in report units; false for unknown codes.
bool paperSizeFromCode(int code, double* width, double* height);
inline double mmToUnits(double mm) {
    return mm * 96.0 / 25.4;
}
inline double unitsToMm(double u) {
    return u * 25.4 / 96.0;
}

}  // namespace tiberlan::engine
