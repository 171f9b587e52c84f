/*
 * Writes a PreparedReport as a PDF 1.4 file, object by object, into a QIODevice; writePdfThroughQt
 * instead paints the pages with QPainter onto a QPdfWriter. Writer::run numbers the catalog, page
 * tree, resources and info objects first, then writes each page's content stream and page
 * dictionary. Pages only reserve object numbers for the fonts, images and alpha states they use;
 * those objects follow all pages, so font subsets hold every glyph used. All pages share one
 * resources dictionary. Output is buffered, and each object's byte offset is recorded for the
 * cross-reference table written last.
 */
#include "pdf/PdfWriter.h"

#include <libdeflate.h>

#include <QDateTime>
#include <QFont>
#include <QIODevice>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "engine/Prepared.h"
#include "engine/Render.h"
#include "pdf/PdfFonts.h"
#include "pdf/TextRuns.h"
#include "render/TextMetrics.h"

namespace tiberlan::engine::pdf {

namespace {

// One report unit is 1/96 inch; PDF user space is 1/72 inch.
constexpr double kPointsPerUnit = 72.0 / 96.0;

// Page content grows by many small pieces; QByteArray's append takes an out-of-line insert for
// each, which cost more than writing the numbers.
class Content {
  public:
    void reserve(size_t n) { s_.reserve(n); }
    void append(char c) { s_.push_back(c); }
    void append(const char* t) { s_.append(t); }
    void append(const char* p, qsizetype n) { s_.append(p, size_t(n)); }
    Content& operator+=(char c) {
        s_.push_back(c);
        return *this;
    }
    Content& operator+=(const char* t) {
        s_.append(t);
        return *this;
    }
    Content& operator+=(const QByteArray& b) {
        s_.append(b.constData(), size_t(b.size()));
        return *this;
    }
    Content& operator+=(const Content& c) {
        s_ += c.s_;
        return *this;
    }
    // The view points into the string and is valid only until the Content changes again.
    QByteArrayView view() const { return QByteArrayView(s_.data(), qsizetype(s_.size())); }

  private:
    std::string s_;
};

// Writes v rounded to thousandths, with no trailing zeros and no decimal point for whole numbers:
// 12.5 gives "12.5", 3.0 gives "3", 1.2345 gives "1.235", 0.25 gives "0.25".
template <class Out>
void num(Out& out, double v) {
    // Three decimals of a report unit are far below anything a viewer or printer shows.
    const double x = v * 1000.0;
    // The cast truncates toward zero, so adding or subtracting 0.5 first rounds half away from
    // zero. -0.0004 becomes 0 here and is written as "0" without a sign.
    const long long scaled = static_cast<long long>(x < 0 ? x - 0.5 : x + 0.5);
    unsigned long long u = scaled < 0 ? 0ull - static_cast<unsigned long long>(scaled)
                                      : static_cast<unsigned long long>(scaled);
    // Written backwards into one buffer and appended once: pages hold many thousands of these.
    char buf[32];
    char* const end = buf + sizeof buf;
    char* p = end;
    const unsigned frac = unsigned(u % 1000);
    u /= 1000;
    if (frac) {
        const char f[3] = {char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
        int len = 3;
        while (f[len - 1] == '0') --len;
        p -= len;
        std::memcpy(p, f, size_t(len));
        *--p = '.';
    }
    // A do-while writes at least one integer digit, giving "0.25" and not ".25".
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (scaled < 0) *--p = '-';
    out.append(p, qsizetype(end - p));
}

// Each number is followed by a space, so callers append the operator right after.
template <class Out>
void nums(Out& out, std::initializer_list<double> vs) {
    for (double v : vs) {
        num(out, v);
        out.append(' ');
    }
}

void color(Content& out, uint32_t argb, const char* op) {
    nums(out, {((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0});
    out.append(op);
    out.append('\n');
}

// Alpha 0 means nothing is drawn.
bool visible(uint32_t argb) {
    return (argb >> 24) != 0;
}

// zlib-format (FlateDecode) data. libdeflate compresses a whole buffer at once, faster than zlib
// at the same level and a little smaller. A compressor holds large tables: one per level serves
// the whole document.
class Deflater {
  public:
    Deflater() = default;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() {
        for (libdeflate_compressor* c : compressors_)
            if (c) libdeflate_free_compressor(c);
    }
    QByteArray operator()(QByteArrayView data, int level) {
        // One compressor per clamped level, allocated on first use and kept until the Deflater is
        // destroyed.
        libdeflate_compressor*& c = compressors_[size_t(std::clamp(level, 0, 12))];
        if (!c) c = libdeflate_alloc_compressor(level);
        if (!c) return {};
        const size_t bound = libdeflate_zlib_compress_bound(c, size_t(data.size()));
        QByteArray out(qsizetype(bound), Qt::Uninitialized);
        const size_t len =
            libdeflate_zlib_compress(c, data.data(), size_t(data.size()), out.data(), bound);
        // libdeflate returns 0 when the output does not fit the bound; an empty array is returned
        // then.
        if (len == 0) return {};
        out.resize(qsizetype(len));
        return out;
    }

  private:
    // Slots for levels 0 to 12, null until first used.
    std::array<libdeflate_compressor*, 13> compressors_{};
};

// Four upper-case hex digits of the low 16 bits: 300 gives "012C".
template <class Out>
void appendHex16(Out& out, unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    const char h[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15],
                       digits[v & 15]};
    out.append(h, 4);
}

QByteArray hex16(unsigned v) {
    QByteArray h;
    appendHex16(h, v);
    return h;
}

// Each UTF-16 code unit becomes four hex digits, so characters beyond the BMP go as surrogate
// pairs: "Ab" gives <FEFF00410062>.
QByteArray pdfTextString(const QString& s) {
    // UTF-16BE with a byte-order mark, as hex: safe for any character of a title.
    QByteArray out("<FEFF");
    for (QChar c : s) out += hex16(c.unicode());
    out += '>';
    return out;
}

// `object` stays 0 until a page draws text in this font; writeFonts skips entries without one.
struct FontUse {
    std::shared_ptr<const FontSource> source;
    int object = 0;  // the Type0 font dictionary
    std::vector<bool> used;  // by glyph number
    void use(unsigned g) {
        // Grows at least to double so repeated uses stay cheap: from empty, glyph 5 gives size 6,
        // then glyph 7 gives max(8, 12) = 12.
        if (g >= used.size()) used.resize(std::max<size_t>(g + 1, used.size() * 2), false);
        used[g] = true;
    }
};

struct ImageUse {
    int object = 0;
};

class Writer {
  public:
    Writer(const PreparedReport& report, QIODevice& out) : report_(report), out_(out) {}

    WriteStatus run(const QString& title, const QString& subject, QString* error);

  private:
    // Numbers start at 1; object 0 is the free entry of the cross-reference table.
    int newObject() { return ++lastObject_; }
    void beginObject(int id) {
        if (offsets_.size() <= size_t(id)) offsets_.resize(size_t(id) + 1, 0);
        // Offset is the bytes already written plus those still buffered, i.e. the file position
        // where "id 0 obj" begins; so this must run right before the object's first bytes are put.
        offsets_[size_t(id)] = written_ + buffer_.size();
        put(QByteArray::number(id) + " 0 obj\n");
    }
    void put(const QByteArray& bytes) {
        buffer_ += bytes;
        // Buffered output is written out once it passes 64 KiB.
        if (buffer_.size() > (1 << 16)) flush();
    }
    bool flush() {
        if (buffer_.isEmpty()) return ok_;
        // A short write clears ok_ for good, while written_ still advances so later offsets keep
        // the layout the file was meant to have.
        if (out_.write(buffer_) != buffer_.size()) ok_ = false;
        written_ += buffer_.size();
        buffer_.clear();
        return ok_;
    }
    void streamObject(int id, const QByteArray& dict, QByteArrayView data, int level) {
        const QByteArray packed = deflate_(data, level);
        beginObject(id);
        // Length is the compressed size, which is why compression runs before the dictionary is
        // written.
        put("<<" + dict + "/Filter/FlateDecode/Length " + QByteArray::number(packed.size()) +
             ">>\nstream\n");
        put(packed);
        put("\nendstream\nendobj\n");
    }

    bool page(int index);
    bool text(Content& s, const TextItem& t);
    void image(Content& s, const ImageItem& im);
    void path(Content& s, const QPainterPath& p);
    QByteArray alphaState(uint32_t fill, uint32_t stroke);
    bool writeFonts();
    void writeImage(int index, int object);

    const PreparedReport& report_;
    QIODevice& out_;
    QByteArray buffer_;
    qint64 written_ = 0;
    bool ok_ = true;
    int lastObject_ = 0;
    // File offset per object number, filled by beginObject.
    std::vector<qint64> offsets_;
    std::vector<int> pageObjects_;
    int pagesObject_ = 0, resourcesObject_ = 0;

    std::vector<detail::MeasuringFont> fonts_;     // per font of the prepared report
    detail::TextLayoutCache layouts_;
    Deflater deflate_;
    // Maps each QRawFont seen in a layout to its index in fontUses_; that index becomes the /F<n>
    // resource name.
    std::vector<std::pair<QRawFont, int>> rawFonts_;  // laid-out fonts seen, to FontUse index
    std::vector<FontUse> fontUses_;
    std::map<QByteArray, int> fontBySource_;
    std::map<int, ImageUse> images_;                 // by image index of the prepared report
    // Alpha bytes of fill and stroke to the number in the /GA<n> graphics state name.
    std::map<std::pair<int, int>, int> alphaStates_;  // (fill, stroke) alpha -> number
    // Set when a font has no usable outlines or its subset fails; run then reports Unsupported
    // instead of Failed.
    bool unsupported_ = false;
};

// A linear search over QRawFonts seen so far; a new one gets its FontSource from the process-wide
// cache. Two QRawFonts with the same source pointer share one FontUse and so one PDF font. A null
// source flags the document as unsupported and returns -1.
int fontKey(std::vector<std::pair<QRawFont, int>>& seen, std::vector<FontUse>& uses,
            const QRawFont& raw, bool* unsupported) {
    for (const auto& [f, i] : seen)
        if (f == raw) return i;
    std::shared_ptr<const FontSource> src = fontSource(raw);
    if (!src) {
        *unsupported = true;
        return -1;
    }
    int index = -1;
    for (size_t i = 0; i < uses.size(); ++i)
        if (uses[i].source == src) index = int(i);
    if (index < 0) {
        uses.push_back(FontUse{src, 0, {}});
        index = int(uses.size() - 1);
    }
    seen.emplace_back(raw, index);
    return index;
}

bool Writer::text(Content& s, const TextItem& t) {
    // Text is laid out inside the item's rectangle minus the padding on each side.
    const QRectF inner = t.rect.adjusted(detail::kTextPadX, detail::kTextPadY, -detail::kTextPadX,
                                         -detail::kTextPadY);
    const detail::LaidOutText laid =
        layouts_.layout(t.font, fonts_[size_t(t.font)], inner,
                        detail::alignmentFlags(t.hAlign, t.vAlign, t.wordWrap), t.text);
    if (laid.runs.isEmpty()) return true;
    // A text colour with alpha below 0xff gets a graphics state with that fill alpha and a stroke
    // alpha of 1, inside q/Q.
    const bool translucent = (t.color >> 24) != 0xff;
    if (laid.needsClip || translucent) s += "q\n";
    if (translucent) s += alphaState(t.color, 0xff000000);
    // The layout says when text overflows; it is then clipped to the inner rectangle.
    if (laid.needsClip) {
        nums(s, {inner.x(), inner.y(), inner.width(), inner.height()});
        s += "re W n\n";
    }
    color(s, t.color, "rg");
    s += "BT\n";
    for (const QGlyphRun& run : laid.runs) {
        const QRawFont raw = run.rawFont();
        const int key = fontKey(rawFonts_, fontUses_, raw, &unsupported_);
        // A font that cannot be embedded aborts the page and with it the document.
        if (key < 0) return false;
        FontUse& use = fontUses_[size_t(key)];
        // The Type0 font object number is taken now so the resources dictionary can name it;
        // writeFonts fills it in later.
        if (!use.object) use.object = newObject();
        const double size = raw.pixelSize();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> pos = run.positions();
        if (glyphs.isEmpty()) continue;
        s += "/F";
        s += QByteArray::number(key);
        s += ' ';
        num(s, size);
        // The page matrix points y downward, so the text matrix flips y again to keep glyphs
        // upright, with its origin at the first glyph's baseline position.
        s += " Tf\n1 0 0 -1 ";
        nums(s, {pos[0].x(), pos[0].y()});
        // Glyph numbers go as four hex digits each; with Identity-H encoding a two-byte code is
        // the glyph number.
        s += "Tm\n[<";
        // penX is where the viewer's pen stands after the glyphs written so far.
        double penX = pos[0].x();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (i > 0) {
                if (std::abs(pos[i].y() - pos[0].y()) > 1e-3) {
                    // A glyph off the baseline starts a new positioned piece.
                    s += ">]TJ\n1 0 0 -1 ";
                    nums(s, {pos[i].x(), pos[i].y()});
                    s += "Tm\n[<";
                    penX = pos[i].x();
                } else {
                    // The viewer advances by the glyph width; tell it the difference to where the
                    // layout put the next glyph, in 1/1000 em.
                    const double adjust = (penX - pos[i].x()) * 1000.0 / size;
                    // Under half a unit nothing is written; penX is not moved, so the gap is still
                    // measured at the next glyph and does not pile up.
                    if (std::abs(adjust) >= 0.5) {
                        s += '>';
                        num(s, std::round(adjust));
                        s += '<';
                        penX -= std::round(adjust) * size / 1000.0;
                    }
                }
            }
            const unsigned g = glyphs[i];
            use.use(g);
            appendHex16(s, g);
            // Advances by the same rounded width the font's W array gives the viewer, so penX
            // follows what the viewer does.
            penX += glyphWidth(*use.source, g) * size / 1000.0;
        }
        s += ">]TJ\n";
    }
    s += "ET\n";
    // Underline and strike-out, as the painter draws them from the font's own metrics.
    for (const QGlyphRun& run : laid.runs) {
        // Decoration lines are drawn after ET in page coordinates, across the run's bounding box.
        if (!run.underline() && !run.strikeOut() && !run.overline()) continue;
        const QRawFont raw = run.rawFont();
        const QRectF box = run.boundingRect();
        const QList<QPointF> pos = run.positions();
        if (pos.isEmpty()) continue;
        const double base = pos[0].y();
        // Thickness has a floor of 0.5 report units.
        const double thick = std::max(raw.lineThickness(), 0.5);
        num(s, thick);
        s += " w 0 J\n";
        color(s, t.color, "RG");
        auto rule = [&](double y) {
            nums(s, {box.left(), y});
            s += "m ";
            nums(s, {box.right(), y});
            s += "l S\n";
        };
        // y grows downward: underline sits below the baseline by the font's underline position,
        // strike-out a third of the ascent above it, overline a full ascent above, each shifted by
        // half the thickness.
        if (run.underline()) rule(base + raw.underlinePosition() + thick / 2);
        if (run.strikeOut()) rule(base - raw.ascent() / 3 + thick / 2);
        if (run.overline()) rule(base - raw.ascent() + thick / 2);
        // Puts back the square caps set for the page after the butt caps used for these lines.
        s += "2 J\n";
    }
    if (laid.needsClip || translucent) s += "Q\n";
    return true;
}

// Numbers are given in order of first use, so the same alpha pair always reuses one /GA name; run
// writes the matching ExtGState entries.
QByteArray Writer::alphaState(uint32_t fill, uint32_t stroke) {
    const std::pair<int, int> key(int(fill >> 24), int(stroke >> 24));
    auto it = alphaStates_.find(key);
    if (it == alphaStates_.end()) it = alphaStates_.emplace(key, int(alphaStates_.size())).first;
    return "/GA" + QByteArray::number(it->second) + " gs\n";
}

// A curve element is followed by two data elements holding the second control point and the end
// point; they are read here and skipped. Paths are left open; the caller closes them.
void Writer::path(Content& s, const QPainterPath& p) {
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                nums(s, {e.x, e.y});
                s += "m\n";
                break;
            case QPainterPath::LineToElement:
                nums(s, {e.x, e.y});
                s += "l\n";
                break;
            case QPainterPath::CurveToElement: {
                const QPainterPath::Element c2 = p.elementAt(i + 1);
                const QPainterPath::Element to = p.elementAt(i + 2);
                nums(s, {e.x, e.y, c2.x, c2.y, to.x, to.y});
                s += "c\n";
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
}

void Writer::image(Content& s, const ImageItem& im) {
    const auto& img = report_.images()[size_t(im.image)];
    // A missing or null picture draws nothing and reserves no image object.
    if (!img || img->isNull()) return;
    ImageUse& use = images_[im.image];
    if (!use.object) use.object = newObject();
    const QRectF src = im.source.isEmpty() ? QRectF(img->rect()) : im.source;
    if (src.width() <= 0 || src.height() <= 0) return;
    // The whole picture is placed so that its `src` part lands on the target; strips of one
    // picture share a single image object.
    const double sx = im.rect.width() / src.width();
    const double sy = im.rect.height() / src.height();
    const double w = img->width() * sx, h = img->height() * sy;
    const double x = im.rect.x() - src.x() * sx, y = im.rect.y() - src.y() * sy;
    s += "q\n";
    nums(s, {im.rect.x(), im.rect.y(), im.rect.width(), im.rect.height()});
    s += "re W n\n";
    // Image space puts the first row at the top of the unit square; with the page's y downward,
    // this matrix lands that row at y and the last at y+h.
    nums(s, {w, 0, 0, -h, x, y + h});
    s += "cm\n/I" + QByteArray::number(im.image) + " Do\nQ\n";
    // The frame is drawn after Q, so it is not clipped.
    if (visible(im.frameColor)) {
        s += "1 w\n";
        color(s, im.frameColor, "RG");
        nums(s, {im.rect.x(), im.rect.y(), im.rect.width(), im.rect.height()});
        s += "re S\n";
    }
}

bool Writer::page(int index) {
    const PreparedPage& pg = report_.pages()[size_t(index)];
    Content s;
    s.reserve(64 * 1024);
    // Report units, origin at the top left, y downwards; square caps and bevel joins as Qt's
    // default pen.
    // Page sizes in whole points, as PDF files of this program have always had them (A4 is
    // 595 x 842); the page's content hangs from the top edge.
    const double pageW = std::round(pg.width * kPointsPerUnit);
    const double pageH = std::round(pg.height * kPointsPerUnit);
    // Maps report units to points and flips y about the top edge: a unit point (96, 96) lands 72
    // points from the left and 72 points below the top.
    nums(s, {kPointsPerUnit, 0, 0, -kPointsPerUnit, 0, pageH});
    s += "cm\n2 J 2 j\n";
    // Frame lines of one colour and width go into a single path, stroked once after all items, so
    // frames lie above everything else on the page. Widths match only when exactly equal.
    struct Batch {
        uint32_t color;
        double width;
        Content lines;
    };
    std::vector<Batch> frames;
    auto frame = [&](const QRectF& r, const Frame& f) {
        if (f.lines == Frame::None || !visible(f.color)) return;
        Batch* b = nullptr;
        for (auto& x : frames)
            if (x.color == f.color && x.width == f.width) b = &x;
        if (!b) b = &frames.emplace_back(Batch{f.color, f.width, {}});
        auto seg = [&](QPointF a, QPointF c) {
            nums(b->lines, {a.x(), a.y()});
            b->lines += "m ";
            nums(b->lines, {c.x(), c.y()});
            b->lines += "l\n";
        };
        if (f.lines & Frame::Left) seg(r.topLeft(), r.bottomLeft());
        if (f.lines & Frame::Top) seg(r.topLeft(), r.topRight());
        if (f.lines & Frame::Right) seg(r.topRight(), r.bottomRight());
        if (f.lines & Frame::Bottom) seg(r.bottomLeft(), r.bottomRight());
    };
    for (const Item& it : pg.items) {
        if (auto* t = std::get_if<TextItem>(&it)) {
            // The background is filled before the text is drawn over it.
            if (visible(t->fill)) {
                const bool translucent = (t->fill >> 24) != 0xff;
                if (translucent) s += "q\n" + alphaState(t->fill, 0xff000000);
                color(s, t->fill, "rg");
                nums(s, {t->rect.x(), t->rect.y(), t->rect.width(), t->rect.height()});
                s += "re f\n";
                if (translucent) s += "Q\n";
            }
            // False only when a font cannot be embedded; the page stops there.
            if (!t->text.isEmpty() && !text(s, *t)) return false;
            frame(t->rect, t->frame);
        } else if (auto* l = std::get_if<LineItem>(&it)) {
            if (!visible(l->color)) continue;
            const bool translucent = (l->color >> 24) != 0xff;
            s += "q\n";
            if (translucent) s += alphaState(0xff000000, l->color);
            num(s, l->width);
            s += " w\n";
            color(s, l->color, "RG");
            nums(s, {l->from.x(), l->from.y()});
            s += "m ";
            nums(s, {l->to.x(), l->to.y()});
            s += "l S\nQ\n";
        } else if (auto* r = std::get_if<RectItem>(&it)) {
            const bool fill = visible(r->fill), stroke = visible(r->color);
            if (!fill && !stroke) continue;
            QPainterPath p;
            switch (r->form) {
                case Shape::Form::Rectangle:
                    p.addRect(r->rect);
                    break;
                case Shape::Form::RoundRect:
                    // Rounded corners use a radius of 8 report units.
                    p.addRoundedRect(r->rect, 8, 8);
                    break;
                case Shape::Form::Ellipse:
                    p.addEllipse(r->rect);
                    break;
            }
            s += "q\n";
            // A graphics state is set only when a drawn part is translucent; an undrawn part gets
            // an opaque alpha in the pair.
            if (((r->fill >> 24) != 0xff && fill) || ((r->color >> 24) != 0xff && stroke))
                s += alphaState(fill ? r->fill : 0xff000000, stroke ? r->color : 0xff000000);
            if (fill) color(s, r->fill, "rg");
            if (stroke) {
                num(s, r->width);
                s += " w\n";
                color(s, r->color, "RG");
            }
            path(s, p);
            // h closes the outline; B fills and strokes, f only fills, S only strokes.
            s += fill && stroke ? "h B\n" : fill ? "h f\n" : "h S\n";
            s += "Q\n";
        } else if (auto* im = std::get_if<ImageItem>(&it)) {
            image(s, *im);
        }
    }
    for (const Batch& b : frames) {
        num(s, b.width);
        s += " w\n";
        color(s, b.color, "RG");
        s += b.lines;
        s += "S\n";
    }
    // Contents and page numbers are taken together, after any fonts and images this page reserved;
    // the stream uses fast level 1 compression.
    const int contents = newObject();
    const int pageObject = newObject();
    pageObjects_.push_back(pageObject);
    streamObject(contents, QByteArray(), s.view(), 1);
    beginObject(pageObject);
    // Parent and Resources name objects reserved at the start and written after all pages.
    QByteArray dict = "<</Type/Page/Parent " + QByteArray::number(pagesObject_) + " 0 R/MediaBox[0 0 ";
    nums(dict, {pageW, pageH});
    dict += "]/Resources " + QByteArray::number(resourcesObject_) + " 0 R/Contents " +
            QByteArray::number(contents) + " 0 R>>\nendobj\n";
    put(dict);
    // Each page is flushed as soon as it is complete, so a write failure stops the loop at that
    // page.
    return flush();
}

void Writer::writeImage(int index, int object) {
    const QImage& img = *report_.images()[size_t(index)];
    // The ARGB copy exists only for pictures with an alpha channel; if every pixel in it is
    // opaque, no soft mask is written.
    const QImage argb = img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32) : QImage();
    bool alpha = false;
    for (int y = 0; y < argb.height() && !alpha; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0xff) alpha = true;
    }
    const bool gray = !alpha && img.isGrayscale();
    // Gray output only without alpha, so the white fill below always sees three bytes per pixel.
    QImage pixels = img.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (alpha) {
        // Fully transparent pixels hold black; white keeps a scaled edge from darkening.
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            uchar* rgb = pixels.scanLine(y);
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(line[x]) == 0) std::fill(rgb + 3 * x, rgb + 3 * x + 3, uchar(0xff));
        }
    }
    // QImage lines are padded to 32 bits, so only the pixel bytes of each line are copied.
    const int rowBytes = pixels.width() * (gray ? 1 : 3);
    QByteArray data;
    data.reserve(rowBytes * pixels.height());
    for (int y = 0; y < pixels.height(); ++y)
        data.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
    QByteArray dict = "/Type/XObject/Subtype/Image/Width " + QByteArray::number(img.width()) +
                      "/Height " + QByteArray::number(img.height()) + "/ColorSpace/" +
                      (gray ? "DeviceGray" : "DeviceRGB") + "/BitsPerComponent 8/Interpolate true";
    if (alpha) {
        const int mask = newObject();
        const QImage& a = argb;
        // One alpha byte per pixel forms a gray image that the picture names as its /SMask.
        QByteArray m;
        m.reserve(a.width() * a.height());
        for (int y = 0; y < a.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) m.append(char(qAlpha(line[x])));
        }
        streamObject(mask,
                     "/Type/XObject/Subtype/Image/Width " + QByteArray::number(a.width()) +
                         "/Height " + QByteArray::number(a.height()) +
                         "/ColorSpace/DeviceGray/BitsPerComponent 8",
                     m, 1);
        dict += "/SMask " + QByteArray::number(mask) + " 0 R";
    }
    streamObject(object, dict, data, 1);
}

bool Writer::writeFonts() {
    int tagSeed = 0;
    // Fonts are taken in FontUse order; an entry without an object was never drawn on a page.
    for (size_t i = 0; i < fontUses_.size(); ++i) {
        FontUse& use = fontUses_[i];
        if (!use.object) continue;
        std::vector<unsigned> gids;
        // The bitmap gives glyph numbers in ascending order.
        for (size_t g = 0; g < use.used.size(); ++g)
            if (use.used[g]) gids.push_back(unsigned(g));
        const QByteArray program = subsetFont(*use.source, gids);
        if (program.isEmpty()) {
            unsupported_ = true;
            return false;
        }
        const FontFacts& f = fontFacts(*use.source);
        // Six letters naming the subset, different for every font of the file.
        QByteArray tag(6, 'A');
        // The hash of the subset plus a counter gives six base-26 letters: h = 27 gives "BBAAAA".
        uint32_t h = uint32_t(qHash(program)) + uint32_t(++tagSeed);
        for (int k = 0; k < 6; ++k, h /= 26) tag[k] = char('A' + h % 26);
        const QByteArray name = tag + '+' + f.postscriptName;
        // Four more objects per font: CID font, descriptor, font file and ToUnicode map.
        const int cid = newObject(), descriptor = newObject(), file = newObject(),
                  toUnicode = newObject();
        beginObject(use.object);
        put("<</Type/Font/Subtype/Type0/BaseFont/" + name +
             "/Encoding/Identity-H/DescendantFonts[" + QByteArray::number(cid) +
             " 0 R]/ToUnicode " + QByteArray::number(toUnicode) + " 0 R>>\nendobj\n");
        // One "g[w]" entry per used glyph, e.g. [3[278]17[556]]; glyph widths match those text()
        // used to track the pen.
        QByteArray widths = "[";
        for (unsigned g : gids) {
            widths += QByteArray::number(g) + '[' + QByteArray::number(glyphWidth(*use.source, g)) + ']';
        }
        widths += ']';
        beginObject(cid);
        // An identity CIDToGIDMap works because the subset keeps the original glyph numbers.
        put("<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name +
             "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
             QByteArray::number(descriptor) + " 0 R/CIDToGIDMap/Identity/W" + widths +
             ">>\nendobj\n");
        beginObject(descriptor);
        put("<</Type/FontDescriptor/FontName/" + name + "/Flags " + QByteArray::number(f.flags) +
             "/FontBBox[" + QByteArray::number(f.bbox[0]) + ' ' + QByteArray::number(f.bbox[1]) +
             ' ' + QByteArray::number(f.bbox[2]) + ' ' + QByteArray::number(f.bbox[3]) +
             "]/ItalicAngle " + QByteArray::number(f.italicAngle) + "/Ascent " +
             QByteArray::number(f.ascent) + "/Descent " + QByteArray::number(f.descent) +
             "/CapHeight " + QByteArray::number(f.capHeight) + "/StemV 80/FontFile2 " +
             QByteArray::number(file) + " 0 R>>\nendobj\n");
        // Length1 is the uncompressed size of the font program; font data uses level 6.
        streamObject(file, "/Length1 " + QByteArray::number(program.size()), program, 6);
        QByteArray cmap =
            "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
            "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
        // Glyphs without known text are left out of the ToUnicode map.
        std::vector<std::pair<unsigned, QString>> mapped;
        for (unsigned g : gids) {
            const QString t = glyphText(*use.source, g);
            if (!t.isEmpty()) mapped.emplace_back(g, t);
        }
        // At most 100 entries per bfchar block, as CMaps allow: 250 entries go as 100, 100 and 50.
        for (size_t at = 0; at < mapped.size(); at += 100) {
            const size_t n = std::min<size_t>(100, mapped.size() - at);
            cmap += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
            for (size_t k = at; k < at + n; ++k) {
                // The target is UTF-16BE hex, several units for a ligature: "fi" gives <00660069>.
                cmap += '<' + hex16(mapped[k].first) + "><";
                for (QChar c : mapped[k].second) cmap += hex16(c.unicode());
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
        streamObject(toUnicode, QByteArray(), cmap, 6);
        // Each font is flushed before the next, and a write failure stops there.
        if (!flush()) return false;
    }
    return true;
}

WriteStatus Writer::run(const QString& title, const QString& subject, QString* error) {
    // The message goes to the caller only if it passed a string; the status depends on whether a
    // font was the cause.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return unsupported_ ? WriteStatus::Unsupported : WriteStatus::Failed;
    };
    fonts_.reserve(report_.fonts().size());
    // One measuring font per report font, indexed by a text item's font number.
    for (const FontSpec& f : report_.fonts()) fonts_.emplace_back(makeFont(f, 96.0));
    // Taken before any page, these become objects 1 to 4; they are written last, but pages can
    // already refer to the page tree and resources.
    const int catalog = newObject();
    pagesObject_ = newObject();
    resourcesObject_ = newObject();
    const int info = newObject();
    // The second line is a comment of non-ASCII bytes marking the file as binary.
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    for (int i = 0; i < report_.pageCount(); ++i)
        if (!page(i)) return fail(unsupported_ ? QStringLiteral("a font cannot be embedded")
                                                : out_.errorString());
    if (!writeFonts())
        return fail(unsupported_ ? QStringLiteral("a font cannot be embedded") : out_.errorString());
    // Images follow the fonts, in ascending image index, each flushed at once.
    for (auto& [index, use] : images_) {
        writeImage(index, use.object);
        if (!flush()) return fail(out_.errorString());
    }

    // One resources dictionary serves every page.
    QByteArray res = "<</ProcSet[/PDF/Text/ImageB/ImageC]";
    if (!fontUses_.empty()) {
        res += "/Font<<";
        for (size_t i = 0; i < fontUses_.size(); ++i)
            if (fontUses_[i].object)
                res += "/F" + QByteArray::number(qulonglong(i)) + ' ' +
                       QByteArray::number(fontUses_[i].object) + " 0 R";
        res += ">>";
    }
    if (!images_.empty()) {
        res += "/XObject<<";
        for (const auto& [index, use] : images_)
            res += "/I" + QByteArray::number(index) + ' ' + QByteArray::number(use.object) + " 0 R";
        res += ">>";
    }
    if (!alphaStates_.empty()) {
        res += "/ExtGState<<";
        // Alpha pair (128, 255) gives /ca 0.502 /CA 1.
        for (const auto& [alpha, n] : alphaStates_) {
            res += "/GA" + QByteArray::number(n) + "<</ca ";
            num(res, alpha.first / 255.0);
            res += "/CA ";
            num(res, alpha.second / 255.0);
            res += ">>";
        }
        res += ">>";
    }
    res += ">>";
    beginObject(resourcesObject_);
    put(res + "\nendobj\n");

    QByteArray kids;
    // Kids list the page objects in page order.
    for (int p : pageObjects_) kids += QByteArray::number(p) + " 0 R ";
    beginObject(pagesObject_);
    put("<</Type/Pages/Kids[" + kids + "]/Count " +
         QByteArray::number(qulonglong(pageObjects_.size())) + ">>\nendobj\n");
    beginObject(catalog);
    put("<</Type/Catalog/Pages " + QByteArray::number(pagesObject_) + " 0 R>>\nendobj\n");
    // Creation date in UTC, marked by the Z after it.
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    beginObject(info);
    put("<</Creator " + pdfTextString(QStringLiteral("Tiberlan report engine")) + "/Producer " +
         pdfTextString(QStringLiteral("Tiberlan report engine")) + "/Title " +
         pdfTextString(title) +
         (subject.isEmpty() ? QByteArray() : "/Subject " + pdfTextString(subject)) +
         "/CreationDate(D:" + now.toLatin1() + "Z)>>\nendobj\n");

    // The flush makes written_ equal to the file position of "xref"; its result is checked by the
    // final flush, since ok_ stays false once cleared.
    flush();
    const qint64 xref = written_;
    // Every entry is exactly 20 bytes; object 0 heads the free list with generation 65535.
    QByteArray table = "xref\n0 " + QByteArray::number(lastObject_ + 1) + "\n0000000000 65535 f \n";
    offsets_.resize(size_t(lastObject_) + 1, 0);
    for (int i = 1; i <= lastObject_; ++i) {
        QByteArray off = QByteArray::number(offsets_[size_t(i)]);
        // Offsets are zero-padded to ten digits: 1234 gives 0000001234.
        table += QByteArray(10 - off.size(), '0') + off + " 00000 n \n";
    }
    table += "trailer\n<</Size " + QByteArray::number(lastObject_ + 1) + "/Root " +
             QByteArray::number(catalog) + " 0 R/Info " + QByteArray::number(info) +
             " 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    put(table);
    if (!flush()) return fail(out_.errorString());
    return WriteStatus::Written;
}

}  // namespace

WriteStatus writePdf(const PreparedReport& report, QIODevice& out, const QString& title,
                     QString* error, const QString& subject) {
    Writer w(report, out);
    return w.run(title, subject, error);
}

// Paints every page through renderPage onto a QPdfWriter at 1200 dpi; each page gets its own size
// in points, taken from report units.
bool writePdfThroughQt(const PreparedReport& report, QIODevice& out, const QString& title,
                       QString* error) {
    QPdfWriter pdf(&out);
    pdf.setCreator(QStringLiteral("Tiberlan report engine"));
    pdf.setTitle(title);
    const int dpi = 1200;
    pdf.setResolution(dpi);
    auto pageSize = [](const PreparedPage& pg) {
        return QPageSize(QSizeF(pg.width * kPointsPerUnit, pg.height * kPointsPerUnit),
                         QPageSize::Point, QString(), QPageSize::ExactMatch);
    };
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page's size must be set before painting begins; later sizes are set before newPage
    // so the new page takes them.
    pdf.setPageSize(pageSize(report.pages().front()));
    QPainter p;
    if (!p.begin(&pdf)) {
        if (error) *error = QStringLiteral("cannot start PDF output");
        return false;
    }
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0) {
            pdf.setPageSize(pageSize(report.pages()[size_t(i)]));
            pdf.newPage();
        }
        p.save();
        // 1200/96 = 12.5 device pixels per report unit; save and restore keep the scale from
        // piling up across pages.
        p.scale(dpi / 96.0, dpi / 96.0);
        renderPage(report, i, p);
        p.restore();
    }
    p.end();
    return true;
}

}  // namespace tiberlan::engine::pdf
