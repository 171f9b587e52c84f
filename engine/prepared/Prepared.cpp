/*
 * Keeps a prepared report as pages of positioned items, and writes it to and reads it from a
 * versioned QDataStream format. Text and picture items refer by index into shared font and image
 * tables, which addFont() and addImage() fill while reusing an equal entry. save() writes a
 * header, the font table, the image table as PNG bytes, and then each page with its tagged items.
 * load() reads the same order back and checks every count, size, enum and index before the report
 * is replaced.
 */
#include "engine/Prepared.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <cmath>

namespace tiberlan::engine {

PreparedReport::PreparedReport() = default;
PreparedReport::~PreparedReport() = default;
// Copying shares the images through their shared pointers rather than duplicating pixels.
PreparedReport::PreparedReport(const PreparedReport&) = default;
PreparedReport& PreparedReport::operator=(const PreparedReport&) = default;

// Returns the index of an equal font, searching from the newest entry, or appends it and returns
// fonts_.size() - 1.
int PreparedReport::addFont(const FontSpec& f) {
    // Few distinct fonts per report: a linear scan beats hashing here.
    for (size_t i = fonts_.size(); i-- > 0;)
        if (fonts_[i] == f) return static_cast<int>(i);
    fonts_.push_back(f);
    return static_cast<int>(fonts_.size() - 1);
}

// Two null pointers also match through ==, so a null image is stored at most once.
int PreparedReport::addImage(const std::shared_ptr<const QImage>& img) {
    // Same object, or a copy sharing the same pixels (QImage's cache key), is stored once.
    for (size_t i = images_.size(); i-- > 0;)
        if (images_[i] == img || (img && images_[i] && images_[i]->cacheKey() == img->cacheKey()))
            return static_cast<int>(i);
    images_.push_back(img);
    return static_cast<int>(images_.size() - 1);
}

// The fonts and images are emptied with the pages, so no table index outlives the items that used
// it.
void PreparedReport::clear() {
    pages_.clear();
    fonts_.clear();
    images_.clear();
}

// An out-of-range page gives an empty list; otherwise the list holds the text of each text item in
// stored order, and other item kinds are skipped.
QStringList PreparedReport::pageTexts(int page) const {
    QStringList out;
    if (page < 0 || page >= pageCount()) return out;
    for (const Item& it : pages_[static_cast<size_t>(page)].items)
        if (auto* t = std::get_if<TextItem>(&it)) out << t->text;
    return out;
}

namespace {

constexpr quint32 kMagic = 0x54425052;  // "TBPR"
// Most items a page may claim in load(); a larger count is refused before any item is read.
constexpr quint32 kMaxCount = 10'000'000;

// Tag byte written before each item; load() rejects any other value.
enum : quint8 { kText = 1, kLine = 2, kRect = 3, kImage = 4 };

void writeFrame(QDataStream& s, const Frame& f) {
    s << f.lines << f.color << f.width;
}

// Rejects NaN and infinite values and any coordinate or size of magnitude 1e7 or more, so a
// corrupt file cannot put huge geometry into the report.
bool finiteRect(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && std::fabs(r.x()) < 1e7 && std::fabs(r.y()) < 1e7 &&
           std::fabs(r.width()) < 1e7 && std::fabs(r.height()) < 1e7;
}

}  // namespace

// Every field is written in the order load() reads it; changing one side without the other, or
// without changing kFormatVersion, makes saved files unreadable.
bool PreparedReport::save(QIODevice& out) const {
    QDataStream s(&out);
    // A fixed stream version keeps floating-point and Qt types encoded the same whichever Qt runs
    // the program.
    s.setVersion(QDataStream::Qt_6_4);
    s << kMagic << kFormatVersion;
    s << quint32(fonts_.size());
    for (const FontSpec& f : fonts_)
        s << f.family << f.size << f.bold << f.italic << f.underline << f.strikeOut;
    s << quint32(images_.size());
    for (const auto& img : images_) {
        // Each image is embedded as a length-prefixed PNG byte array; a null pointer is written as
        // an empty array.
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        if (img) img->save(&buf, "PNG");
        s << png;
    }
    s << quint32(pages_.size());
    for (const PreparedPage& p : pages_) {
        // Orientation goes out as one byte: 1 for landscape, 0 otherwise.
        s << p.width << p.height << quint8(p.orientation == Orientation::Landscape);
        s << quint32(p.items.size());
        for (const Item& it : p.items) {
            if (auto* t = std::get_if<TextItem>(&it)) {
                s << quint8(kText) << t->rect << t->text << qint32(t->font) << t->color << t->fill;
                writeFrame(s, t->frame);
                s << quint8(t->hAlign) << quint8(t->vAlign) << t->wordWrap;
            } else if (auto* l = std::get_if<LineItem>(&it)) {
                s << quint8(kLine) << l->from << l->to << l->color << l->width;
            } else if (auto* r = std::get_if<RectItem>(&it)) {
                s << quint8(kRect) << r->rect << quint8(r->form) << r->color << r->fill << r->width;
            } else if (auto* im = std::get_if<ImageItem>(&it)) {
                s << quint8(kImage) << im->rect << qint32(im->image) << im->source
                  << im->frameColor;
            }
        }
    }
    // Only the stream status is checked, so a failed write on the device shows up here as false.
    return s.status() == QDataStream::Ok;
}

bool PreparedReport::saveToFile(const QString& path, QString* error) const {
    // QSaveFile writes to a temporary file and replaces `path` only on commit(), so a failure
    // leaves any existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !save(f) || !f.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool PreparedReport::load(QIODevice& in, QString* error) {
    QDataStream s(&in);
    s.setVersion(QDataStream::Qt_6_4);
    auto bad = [&](const QString& m) {
        if (error) *error = m;
        return false;
    };
    quint32 magic = 0, version = 0;
    // Magic and version are checked before any table is read, so other files are turned away
    // early.
    s >> magic >> version;
    if (magic != kMagic) return bad(QStringLiteral("not a prepared report"));
    if (version != kFormatVersion)
        return bad(QStringLiteral("unsupported prepared report version %1").arg(version));
    // Everything is read into a separate report and moved into *this only at the end, so any
    // failure leaves the current contents unchanged.
    PreparedReport r;
    quint32 n = 0;
    s >> n;
    // Each count is capped before its loop. The loops also stop as soon as the stream fails, and
    // that truncation is reported after the pages.
    if (n > 100000) return bad(QStringLiteral("corrupt font table"));
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        FontSpec f;
        s >> f.family >> f.size >> f.bold >> f.italic >> f.underline >> f.strikeOut;
        // The negated form also rejects a NaN size, which compares false both ways.
        if (!(f.size > 0 && f.size < 1000)) return bad(QStringLiteral("corrupt font size"));
        r.fonts_.push_back(f);
    }
    s >> n;
    if (n > 100000) return bad(QStringLiteral("corrupt image table"));
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QByteArray png;
        s >> png;
        QBuffer buf(&png);
        buf.open(QIODevice::ReadOnly);
        QImageReader ir(&buf, "PNG");
        // QImageReader::size() reads only the header, so the dimensions are checked before any
        // pixels are decoded. 32768 x 8192 is exactly 256 Mi pixels and passes; 32768 x 32768
        // fails the product test.
        QSize sz = ir.size();
        if (!sz.isValid() || sz.width() > 32768 || sz.height() > 32768 ||
            qint64(sz.width()) * sz.height() > 256LL * 1024 * 1024)
            return bad(QStringLiteral("image %1 is missing or too large").arg(i));
        QImage img = ir.read();
        if (img.isNull()) return bad(QStringLiteral("image %1 is corrupt").arg(i));
        r.images_.push_back(std::make_shared<const QImage>(std::move(img)));
    }
    s >> n;
    if (n > 1000000) return bad(QStringLiteral("corrupt page count"));
    // Item indexes are checked against these table sizes, so every font and image index in a
    // loaded item points into its table.
    const int fonts = static_cast<int>(r.fonts_.size());
    const int images = static_cast<int>(r.images_.size());
    for (quint32 pi = 0; pi < n && s.status() == QDataStream::Ok; ++pi) {
        PreparedPage p;
        quint8 land = 0;
        quint32 items = 0;
        s >> p.width >> p.height >> land >> items;
        // Written as a negation so that NaN widths or heights fail too.
        if (!(p.width > 0 && p.width < 1e6 && p.height > 0 && p.height < 1e6) || land > 1 ||
            items > kMaxCount)
            return bad(QStringLiteral("page %1 is corrupt").arg(pi + 1));
        p.orientation = land ? Orientation::Landscape : Orientation::Portrait;
        for (quint32 k = 0; k < items && s.status() == QDataStream::Ok; ++k) {
            quint8 kind = 0;
            s >> kind;
            if (kind == kText) {
                TextItem t;
                qint32 font = 0;
                quint8 h = 0, v = 0;
                s >> t.rect >> t.text >> font >> t.color >> t.fill >> t.frame.lines >>
                    t.frame.color >> t.frame.width >> h >> v >> t.wordWrap;
                // h and v must lie within the enum ranges before the static_casts below, and the
                // frame lines value may be at most 15.
                if (font < 0 || font >= fonts || h > 3 || v > 2 || !finiteRect(t.rect) ||
                    t.frame.lines > 15)
                    return bad(QStringLiteral("page %1: corrupt text item").arg(pi + 1));
                t.font = font;
                t.hAlign = static_cast<HAlign>(h);
                t.vAlign = static_cast<VAlign>(v);
                p.items.emplace_back(std::move(t));
            } else if (kind == kLine) {
                LineItem l;
                s >> l.from >> l.to >> l.color >> l.width;
                // The two end points are checked as the rect they span.
                if (!finiteRect(QRectF(l.from, l.to)) || !std::isfinite(l.width))
                    return bad(QStringLiteral("page %1: corrupt line").arg(pi + 1));
                p.items.emplace_back(l);
            } else if (kind == kRect) {
                RectItem rr;
                quint8 form = 0;
                s >> rr.rect >> form >> rr.color >> rr.fill >> rr.width;
                if (form > 2 || !finiteRect(rr.rect))
                    return bad(QStringLiteral("page %1: corrupt shape").arg(pi + 1));
                rr.form = static_cast<Shape::Form>(form);
                p.items.emplace_back(rr);
            } else if (kind == kImage) {
                ImageItem im;
                qint32 idx = 0;
                s >> im.rect >> idx >> im.source >> im.frameColor;
                if (idx < 0 || idx >= images || !finiteRect(im.rect) || !finiteRect(im.source))
                    return bad(QStringLiteral("page %1: corrupt picture").arg(pi + 1));
                im.image = idx;
                p.items.emplace_back(im);
            } else {
                // An unknown tag stops loading, since the size of what follows cannot be known.
                return bad(QStringLiteral("page %1: unknown item kind %2").arg(pi + 1).arg(kind));
            }
        }
        r.pages_.push_back(std::move(p));
    }
    // The loops end quietly on a short read; this check turns that into an error.
    if (s.status() != QDataStream::Ok) return bad(QStringLiteral("prepared report is truncated"));
    *this = std::move(r);
    return true;
}

bool PreparedReport::loadFromFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    // Open errors are reported here; format errors come from load().
    return load(f, error);
}

}  // namespace tiberlan::engine
