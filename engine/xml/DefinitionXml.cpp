/*
 * Reads and writes report definitions and clipboard fragments as XML. Reader walks a
 * QXmlStreamReader and builds the definition, its pages, nested bands and objects. Any problem
 * throws ParseError, which readDefinition and readFragment catch and turn into "line N: message"
 * using the line the reader stopped at. Object attributes go through the shared property
 * declarations in both directions, and Writer leaves out those that match what Reader would
 * produce without them. File size, element count, band nesting and image size are bounded while
 * reading.
 */
#include "xml/DefinitionXml.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

#include "engine/Properties.h"

namespace tiberlan::engine::xml {

namespace {

// Thrown by Reader::fail and caught in readDefinition and readFragment, so a failed read unwinds
// through every nested read at once.
struct ParseError {
    QString message;
};

// Single-use: the stream position in r_, the element count and the band depth are shared by all
// read methods. Every branch must leave the stream at the end of the element it handled, so the
// next nextChild() sees a sibling.
class Reader {
  public:
    explicit Reader(const QByteArray& data) : r_(data) {}

    std::unique_ptr<Definition> run() {
        auto def = std::make_unique<Definition>();
        // The first start element is the root; tokens before it that are not elements are passed
        // over.
        if (!nextStart()) fail(QStringLiteral("no root element"));
        if (r_.name() != QLatin1String("Report"))
            fail(QStringLiteral("root element is <%1>, expected <Report>").arg(r_.name()));
        // A missing version counts as 1, and 1 is the only version accepted.
        const int version = intAttr(QStringLiteral("version"), 1);
        if (version < 1 || version > 1)
            fail(QStringLiteral("unsupported format version %1").arg(version));
        def->name = attr(QStringLiteral("name"));
        bool dataPageSeen = false;
        // Walks the direct children of <Report> in document order; styles and pages are appended
        // in the order they appear.
        while (nextChild()) {
            const auto n = r_.name();
            if (n == QLatin1String("Description")) {
                def->description = r_.readElementText();
            } else if (n == QLatin1String("Options")) {
                ReportOptions& o = def->options;
                // Each option keeps its default when its attribute is missing; a value that is
                // present but does not parse fails the read.
                o.caseSensitive = boolAttr(QStringLiteral("caseSensitive"), o.caseSensitive);
                o.showProgress = boolAttr(QStringLiteral("showProgress"), o.showProgress);
                o.doublePass = boolAttr(QStringLiteral("doublePass"), o.doublePass);
                o.previewPrint = boolAttr(QStringLiteral("previewPrint"), o.previewPrint);
                o.previewExport = boolAttr(QStringLiteral("previewExport"), o.previewExport);
                o.previewZoom = boolAttr(QStringLiteral("previewZoom"), o.previewZoom);
                o.previewNavigation =
                    boolAttr(QStringLiteral("previewNavigation"), o.previewNavigation);
                skip();
            } else if (n == QLatin1String("Style")) {
                Style s;
                s.name = attr(QStringLiteral("name"));
                if (s.name.isEmpty()) fail(QStringLiteral("style without a name"));
                s.font = fontAttrs(s.font);
                s.textColor = colorAttr(QStringLiteral("color"), s.textColor);
                s.fill = colorAttr(QStringLiteral("fill"), s.fill);
                s.frame = frameAttrs(s.frame);
                def->styles.push_back(s);
                skip();
            } else if (n == QLatin1String("DataPage")) {
                // A new Definition already holds page 0, the data page, so a page count above 1
                // means a <Page> came first.
                if (dataPageSeen || def->pageCount() > 1)
                    fail(QStringLiteral("<DataPage> must come once, before the pages"));
                dataPageSeen = true;
                def->page(0)->name = attr(QStringLiteral("name"));
                skip();
            } else if (n == QLatin1String("Page")) {
                auto p = std::make_unique<Page>();
                readPage(*p);
                def->addPage(std::move(p));
            } else {
                skip();  // unknown elements are ignored so newer files still load
            }
        }
        return def;
    }

    // Reads a <Fragment> of top-level objects and bands. Band depth restarts at 1 for each band,
    // and unlike a page, a fragment accepts header and footer bands at top level.
    std::vector<std::unique_ptr<Object>> fragment() {
        std::vector<std::unique_ptr<Object>> out;
        if (!nextStart() || r_.name() != QLatin1String("Fragment"))
            fail(QStringLiteral("not a fragment of a report"));
        while (nextChild()) {
            if (r_.name() == QLatin1String("Band")) {
                auto b = std::make_unique<Band>();
                depth_ = 1;
                readBand(*b);
                out.push_back(std::move(b));
            } else if (auto o = readObject()) {
                out.push_back(std::move(o));
            }
        }
        return out;
    }

    // Never returns: the throw leaves the current read, and the reader's line at that moment
    // becomes the error's line.
    [[noreturn]] void fail(const QString& m) { throw ParseError{m}; }
    qint64 line() const { return r_.lineNumber(); }
    QString xmlError() const { return r_.errorString(); }

  private:
    // Moves to the next start element at any depth; false at the end of the document.
    bool nextStart() {
        while (!r_.atEnd()) {
            r_.readNext();
            if (r_.isStartElement()) {
                count();
                return true;
            }
        }
        // A malformed document ends the loop with an error, which becomes a ParseError rather than
        // a plain false.
        checkXml();
        return false;
    }
    bool nextChild() {
        // Returns false at the current element's end tag, so loops over nextChild() read direct
        // children only.
        if (!r_.readNextStartElement()) {
            checkXml();
            return false;
        }
        count();
        return true;
    }
    void count() {
        // The limit counts every element in the file, not the elements per parent.
        if (++elements_ > kMaxElements) fail(QStringLiteral("too many elements"));
    }
    void checkXml() {
        if (r_.hasError()) fail(r_.errorString());
    }
    void skip() {
        r_.skipCurrentElement();
        checkXml();
    }
    QString attr(const QString& n) const { return r_.attributes().value(n).toString(); }
    bool has(const QString& n) const { return r_.attributes().hasAttribute(n); }
    // A missing attribute returns the default; a present one must parse, or the read fails.
    // intAttr, boolAttr and colorAttr follow the same pattern.
    double lengthAttr(const QString& n, double def) {
        if (!has(n)) return def;
        QString e;
        if (!parseLength(n, attr(n), &def, &e)) fail(e);
        return def;
    }
    int intAttr(const QString& n, int def) {
        if (!has(n)) return def;
        QString e;
        if (!parseInteger(n, attr(n), &def, &e)) fail(e);
        return def;
    }
    bool boolAttr(const QString& n, bool def) {
        if (!has(n)) return def;
        QString e;
        if (!parseBool(n, attr(n), &def, &e)) fail(e);
        return def;
    }
    uint32_t colorAttr(const QString& n, uint32_t def) {
        if (!has(n)) return def;
        QString e;
        if (!parseColor(n, attr(n), &def, &e)) fail(e);
        return def;
    }
    // Starts from the font passed in, so absent attributes keep the inherited values.
    FontSpec fontAttrs(FontSpec f) {
        if (has(QStringLiteral("font"))) f.family = attr(QStringLiteral("font"));
        QString e;
        if (has(QStringLiteral("size")) && !parseFontSize(attr(QStringLiteral("size")), &f.size, &e))
            fail(e);
        f.bold = boolAttr(QStringLiteral("bold"), f.bold);
        f.italic = boolAttr(QStringLiteral("italic"), f.italic);
        f.underline = boolAttr(QStringLiteral("underline"), f.underline);
        f.strikeOut = boolAttr(QStringLiteral("strikeOut"), f.strikeOut);
        return f;
    }
    Frame frameAttrs(Frame fr) {
        QString e;
        if (has(QStringLiteral("frame")) &&
            !parseFrameSides(attr(QStringLiteral("frame")), &fr.lines, &e))
            fail(e);
        fr.color = colorAttr(QStringLiteral("frameColor"), fr.color);
        fr.width = lengthAttr(QStringLiteral("frameWidth"), fr.width);
        return fr;
    }
    // The declared attributes of `o` on the current element (`element` names a child such as
    // "Highlight"; empty for the object's own element).
    void properties(Object& o, const QString& element = QString()) {
        // Content properties come from child text, not attributes, and only declarations for this
        // element are applied; a value the declaration rejects fails the read.
        for (const PropertyDecl& d : propertiesOf(o.kind())) {
            if (d.content || d.element != element || !has(d.name)) continue;
            QString e;
            if (!d.set(o, attr(d.name), &e)) fail(e);
        }
    }
    void checked(const Object& o) {
        const QString problem = checkObject(o);
        if (!problem.isEmpty()) fail(problem);
    }
    void readPage(Page& p) {
        // A page without a paper code is A4, with the code's exact size.
        if (!has(QStringLiteral("paperCode"))) setPropertyValue(p, QStringLiteral("paperCode"), QStringLiteral("9"));
        properties(p);
        checked(p);
        // Band depth restarts at each page; readBand counts the page as level 1.
        depth_ = 1;
        while (nextChild()) {
            if (r_.name() == QLatin1String("Band")) {
                auto b = std::make_unique<Band>();
                readBand(*b);
                // Header and footer bands are valid only inside a data band, which readBand checks
                // for nested bands.
                if (b->bandKind == BandKind::Header || b->bandKind == BandKind::Footer)
                    fail(QStringLiteral("a %1 band belongs inside a data band")
                             .arg(bandKindName(b->bandKind)));
                p.addBand(std::move(b));
            } else {
                skip();
            }
        }
    }
    void readBand(Band& b) {
        // depth_ rises on entry and falls at the end; after a failure it is not restored, but the
        // reader is abandoned then.
        if (++depth_ > kMaxDepth) fail(QStringLiteral("bands nested too deeply"));
        if (!has(QStringLiteral("kind"))) fail(QStringLiteral("band without a kind"));
        if (!bandKindFromName(attr(QStringLiteral("kind")), &b.bandKind))
            fail(QStringLiteral("attribute kind: unknown value \"%1\"")
                     .arg(attr(QStringLiteral("kind")).trimmed()));
        properties(b);
        checked(b);
        while (nextChild()) {
            const auto n = r_.name();
            if (n == QLatin1String("Band")) {
                auto c = std::make_unique<Band>();
                readBand(*c);
                // The parent's kind is checked only after the child has been read completely.
                if (b.bandKind != BandKind::Data)
                    fail(QStringLiteral("only data bands hold other bands"));
                if (c->bandKind != BandKind::Data && c->bandKind != BandKind::Header &&
                    c->bandKind != BandKind::Footer)
                    fail(QStringLiteral("a data band holds only header, footer and data bands"));
                b.addBand(std::move(c));
                continue;
            }
            if (auto o = readObject()) b.add(std::move(o));
        }
        --depth_;
    }
    // An object element (memo, picture, ...); null, and skipped, for any other element.
    std::unique_ptr<Object> readObject() {
        // newObject maps the element name to an object. Page and band elements are refused here,
        // so a stray <Page> inside a band is skipped like any unknown element.
        std::unique_ptr<Object> o = newObject(r_.name().toString());
        if (o && (o->kind() == ObjectKind::Page || o->kind() == ObjectKind::Band)) o.reset();
        if (!o) {
            skip();
            return nullptr;
        }
        {
            properties(*o);
            checked(*o);
            if (Memo* m = o->asMemo())
                readMemoChildren(*m);
            else if (Picture* pic = o->asPicture())
                readImage(*pic);
            else if (RichText* rt = o->asRichText())
                readRichContent(*rt);
            else if (Chart* ch = o->asChart())
                readChartChildren(*ch);
            else
                skip();
        }
        return o;
    }
    void readMemoChildren(Memo& m) {
        while (nextChild()) {
            if (r_.name() == QLatin1String("Text")) {
                // A later <Text> replaces an earlier one.
                m.text = r_.readElementText();
                checkXml();
            } else if (r_.name() == QLatin1String("Highlight")) {
                // Unset colour and font follow the memo's.
                Highlight& h = m.highlight;
                h.font = m.font;
                h.textColor = m.textColor;
                // Highlight attributes go through the same declarations, selected by the element
                // name. setFont is raised by font, size, bold, italic or underline attributes, not
                // by strikeOut or colour.
                properties(m, QStringLiteral("Highlight"));
                if (has(QStringLiteral("font")) || has(QStringLiteral("size")) ||
                    has(QStringLiteral("bold")) || has(QStringLiteral("italic")) ||
                    has(QStringLiteral("underline")))
                    h.setFont = true;
                // Only the attributes matter; any children of <Highlight> are skipped.
                skip();
            } else {
                skip();
            }
        }
    }
    void readRichContent(RichText& rt) {
        while (nextChild()) {
            if (r_.name() == QLatin1String("Content")) {
                // With encoding="base64" the text is decoded to bytes; otherwise its UTF-8 form is
                // stored. loadFromData caps the size either way.
                const bool b64 = attr(QStringLiteral("encoding")) == QLatin1String("base64");
                const QString t = r_.readElementText();
                checkXml();
                rt.loadFromData(b64 ? QByteArray::fromBase64(t.toLatin1()) : t.toUtf8());
            } else {
                skip();
            }
        }
    }
    void readChartChildren(Chart& c) {
        while (nextChild()) {
            const auto n = r_.name();
            if (n == QLatin1String("XAxis") || n == QLatin1String("YAxis")) {
                // Unusable scale values load as written: the chart falls back to automatic scaling.
                properties(c, n.toString());
                skip();
            } else if (n == QLatin1String("Series")) {
                ChartSeries& s = c.addSeries(attr(QStringLiteral("name")));
                s.color = colorAttr(QStringLiteral("color"), s.color);
                s.lineWidth = lengthAttr(QStringLiteral("lineWidth"), s.lineWidth);
                s.markers = boolAttr(QStringLiteral("markers"), s.markers);
                s.markerSize = lengthAttr(QStringLiteral("markerSize"), s.markerSize);
                const QString pts = r_.readElementText();
                checkXml();
                // Points are space-separated "x,y" pairs, with a literal "nan" allowed for either
                // coordinate. "1,2 3,nan" gives (1,2) and (3,NaN), while "1;2" or "1,2,3" fails.
                for (const QString& pair : pts.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    const auto xy = pair.split(QLatin1Char(','));
                    bool okx = false, oky = false;
                    const double x = xy.size() == 2 ? xy[0].toDouble(&okx) : 0;
                    const double y = xy.size() == 2 ? xy[1].toDouble(&oky) : 0;
                    const bool nanX = xy.size() == 2 && xy[0] == QLatin1String("nan");
                    const bool nanY = xy.size() == 2 && xy[1] == QLatin1String("nan");
                    if ((!okx && !nanX) || (!oky && !nanY))
                        fail(QStringLiteral("series point \"%1\" is not x,y").arg(pair));
                    s.points.emplace_back(nanX ? NAN : x, nanY ? NAN : y);
                }
            } else {
                skip();
            }
        }
    }
    void readImage(Picture& p) {
        while (nextChild()) {
            if (r_.name() == QLatin1String("Image")) {
                // Taken before readElementText() moves the reader to the end tag, so the message
                // names the line where <Image> starts.
                const qint64 at = line();
                QByteArray raw = QByteArray::fromBase64(r_.readElementText().toLatin1());
                checkXml();
                QBuffer buf(&raw);
                buf.open(QIODevice::ReadOnly);
                QImageReader ir(&buf);
                // The size comes from the image header, so oversized pictures are refused before
                // their pixels are decoded.
                QSize sz = ir.size();
                if (!sz.isValid())
                    throw ParseError{
                        QStringLiteral("line %1: picture data is not an image").arg(at)};
                if (sz.width() > kMaxImageSide || sz.height() > kMaxImageSide ||
                    qint64(sz.width()) * sz.height() > kMaxImagePixels)
                    fail(QStringLiteral("picture of %1 x %2 pixels is too large")
                             .arg(sz.width())
                             .arg(sz.height()));
                QImage img = ir.read();
                if (img.isNull()) fail(QStringLiteral("picture data is not an image"));
                // The object's own autoSize setting is put back once the image is in place.
                const bool autoSize = p.autoSize;
                p.autoSize = false;  // keep the stored frame size
                p.setImage(img);
                p.autoSize = autoSize;
            } else {
                skip();
            }
        }
    }

    QXmlStreamReader r_;
    // Elements read so far, checked against kMaxElements.
    int elements_ = 0;
    // Current band nesting level, checked against kMaxDepth.
    int depth_ = 0;
};

// Builds the XML into the caller's byte array with one-space indentation; one Writer produces one
// document.
class Writer {
  public:
    explicit Writer(QByteArray* out) : w_(out) {
        w_.setAutoFormatting(true);
        w_.setAutoFormattingIndent(1);
    }

    // Options and styles are written in full. The data page (page 0) gets only a <DataPage> with
    // its name, and pages from index 1 follow in order.
    void run(const Definition& d) {
        w_.writeStartDocument();
        w_.writeStartElement(QStringLiteral("Report"));
        w_.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        w_.writeAttribute(QStringLiteral("name"), d.name);
        if (!d.description.isEmpty())
            w_.writeTextElement(QStringLiteral("Description"), d.description);
        w_.writeStartElement(QStringLiteral("Options"));
        const ReportOptions& o = d.options;
        boolA(QStringLiteral("caseSensitive"), o.caseSensitive);
        boolA(QStringLiteral("showProgress"), o.showProgress);
        boolA(QStringLiteral("doublePass"), o.doublePass);
        boolA(QStringLiteral("previewPrint"), o.previewPrint);
        boolA(QStringLiteral("previewExport"), o.previewExport);
        boolA(QStringLiteral("previewZoom"), o.previewZoom);
        boolA(QStringLiteral("previewNavigation"), o.previewNavigation);
        w_.writeEndElement();
        for (const Style& s : d.styles) {
            w_.writeStartElement(QStringLiteral("Style"));
            w_.writeAttribute(QStringLiteral("name"), s.name);
            font(s.font);
            w_.writeAttribute(QStringLiteral("color"), colorToText(s.textColor));
            w_.writeAttribute(QStringLiteral("fill"), colorToText(s.fill));
            frame(s.frame);
            w_.writeEndElement();
        }
        w_.writeStartElement(QStringLiteral("DataPage"));
        w_.writeAttribute(QStringLiteral("name"), d.page(0)->name);
        w_.writeEndElement();
        for (int i = 1; i < d.pageCount(); ++i) page(*d.page(i));
        w_.writeEndElement();
        w_.writeEndDocument();
    }

    // Objects alone, for the designer's clipboard.
    void fragment(const std::vector<const Object*>& objects) {
        w_.writeStartDocument();
        w_.writeStartElement(QStringLiteral("Fragment"));
        w_.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        for (const Object* o : objects) {
            // const_cast only to reach asBand(); the band is then written through a const
            // reference.
            if (const Band* b = const_cast<Object*>(o)->asBand())
                band(*b);
            else
                object(*o);
        }
        w_.writeEndElement();
        w_.writeEndDocument();
    }

  private:
    // Booleans are written as "true" or "false" and always present, unlike declared properties,
    // which may be left out.
    void boolA(const QString& n, bool v) {
        w_.writeAttribute(n, v ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Style fonts and frames are written in full, each attribute whether or not it holds a
    // default.
    void font(const FontSpec& f) {
        w_.writeAttribute(QStringLiteral("font"), f.family);
        w_.writeAttribute(QStringLiteral("size"), lengthText(f.size));
        boolA(QStringLiteral("bold"), f.bold);
        boolA(QStringLiteral("italic"), f.italic);
        boolA(QStringLiteral("underline"), f.underline);
        boolA(QStringLiteral("strikeOut"), f.strikeOut);
    }
    void frame(const Frame& f) {
        w_.writeAttribute(QStringLiteral("frame"), frameSidesText(f.lines));
        w_.writeAttribute(QStringLiteral("frameColor"), colorToText(f.color));
        w_.writeAttribute(QStringLiteral("frameWidth"), lengthText(f.width));
    }
    // The declared attributes of `o` for its own element or the child `element`, each only
    // when it differs from what the reader has without it: a new object of the kind, given the
    // attributes written before it (a paper code sets the paper size).
    void properties(const Object& o, const QString& element = QString()) {
        // Each attribute is compared with a blank object of the same kind and left out when equal.
        std::unique_ptr<Object> base = blankLike(o, element);
        for (const PropertyDecl& d : propertiesOf(o.kind())) {
            if (d.content || d.element != element || !d.written(o)) continue;
            const QString value = d.get(o);
            if (base && d.get(*base) == value) continue;
            w_.writeAttribute(d.name, value);
            // The written value is applied to the blank object too, so attributes whose defaults
            // depend on it, such as the paper size after a paper code, are compared with what the
            // reader will have. If it cannot be applied, comparison stops and every later
            // attribute is written.
            if (base && !d.set(*base, value, nullptr)) base.reset();
        }
    }
    // The object the reader starts from; null where every attribute is written (highlight
    // values default to the memo's own).
    static std::unique_ptr<Object> blankLike(const Object& o, const QString& element) {
        if (element == QLatin1String("Highlight")) return nullptr;
        // Mirrors Reader::readPage, which presets the same paper code before reading attributes.
        if (o.kind() == ObjectKind::Page) {
            auto p = std::make_unique<Page>();
            setPropertyValue(*p, QStringLiteral("paperCode"), QStringLiteral("9"));
            return p;
        }
        if (const Band* b = const_cast<Object&>(o).asBand())
            return std::make_unique<Band>(b->bandKind);
        return newObject(elementName(o.kind()));
    }
    void page(const Page& p) {
        w_.writeStartElement(QStringLiteral("Page"));
        properties(p);
        for (const auto& b : p.bands()) band(*b);
        w_.writeEndElement();
    }
    void band(const Band& b) {
        w_.writeStartElement(QStringLiteral("Band"));
        w_.writeAttribute(QStringLiteral("kind"), bandKindName(b.bandKind));
        properties(b);
        for (const auto& o : b.objects()) object(*o);
        // Objects are written before child bands; readBand accepts them in any order.
        for (const auto& c : b.bands()) band(*c);
        w_.writeEndElement();
    }
    void object(const Object& o) {
        // Pages and bands are never written as plain objects, matching readObject, which refuses
        // them.
        if (o.kind() == ObjectKind::Page || o.kind() == ObjectKind::Band) return;
        w_.writeStartElement(elementName(o.kind()));
        properties(o);
        switch (o.kind()) {
            case ObjectKind::Memo: {
                const auto& m = static_cast<const Memo&>(o);
                // Text keeps its exact characters; CR and TAB survive XML's line-end
                // normalisation as references.
                if (!m.text.isEmpty()) w_.writeTextElement(QStringLiteral("Text"), m.text);
                // <Highlight> appears only when the highlight differs from a default Highlight,
                // and then writes all its attributes, because blankLike gives no base.
                if (!(m.highlight == Highlight())) {
                    w_.writeStartElement(QStringLiteral("Highlight"));
                    properties(m, QStringLiteral("Highlight"));
                    w_.writeEndElement();
                }
                break;
            }
            case ObjectKind::Picture: {
                const auto& p = static_cast<const Picture&>(o);
                if (p.hasImage()) {
                    QByteArray png;
                    QBuffer buf(&png);
                    buf.open(QIODevice::WriteOnly);
                    // Pictures are always stored re-encoded as PNG, in base64 as the <Image> text.
                    p.image()->save(&buf, "PNG");
                    w_.writeTextElement(QStringLiteral("Image"),
                                        QString::fromLatin1(png.toBase64()));
                }
                break;
            }
            case ObjectKind::RichText: {
                const auto& rt = static_cast<const RichText&>(o);
                if (!rt.isEmpty()) {
                    // Readable when it is UTF-8 without characters XML alters; else base64.
                    QStringDecoder dec(QStringDecoder::Utf8);
                    const QString t = dec.decode(rt.data());
                    bool plain = !dec.hasError();
                    // Any control character other than LF and TAB, CR included, forces base64, so
                    // RTF with CRLF line ends is stored encoded.
                    for (QChar ch : t)
                        if (ch.unicode() < 0x20 && ch != QLatin1Char('\n') &&
                            ch != QLatin1Char('\t'))
                            plain = false;
                    w_.writeStartElement(QStringLiteral("Content"));
                    if (plain) {
                        // Readable content goes in as characters, and the writer escapes markup
                        // characters in it.
                        w_.writeCharacters(t);
                    } else {
                        w_.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
                        w_.writeCharacters(QString::fromLatin1(rt.data().toBase64()));
                    }
                    w_.writeEndElement();
                }
                break;
            }
            case ObjectKind::Chart: {
                const auto& c = static_cast<const Chart&>(o);
                // Both axis elements are always written, even when they carry no attributes.
                for (const QString& el : {QStringLiteral("XAxis"), QStringLiteral("YAxis")}) {
                    w_.writeStartElement(el);
                    properties(c, el);
                    w_.writeEndElement();
                }
                for (const auto& s : c.series) {
                    w_.writeStartElement(QStringLiteral("Series"));
                    w_.writeAttribute(QStringLiteral("name"), s.name);
                    w_.writeAttribute(QStringLiteral("color"), colorToText(s.color));
                    w_.writeAttribute(QStringLiteral("lineWidth"), lengthText(s.lineWidth));
                    boolA(QStringLiteral("markers"), s.markers);
                    w_.writeAttribute(QStringLiteral("markerSize"), lengthText(s.markerSize));
                    QStringList pts;
                    for (const QPointF& p : s.points)
                        pts << exactNumberText(p.x()) + QLatin1Char(',') + exactNumberText(p.y());
                    w_.writeCharacters(pts.join(QLatin1Char(' ')));
                    w_.writeEndElement();
                }
                break;
            }
            default:
                break;
        }
        w_.writeEndElement();
    }

    QXmlStreamWriter w_;
};

}  // namespace

// Alpha 0 becomes "none" whatever the RGB. Opaque colours use six digits and the rest use eight:
// 0xFF336699 gives "#336699", and 0x80336699 gives "#80336699".
QString colorToText(uint32_t argb) {
    if ((argb >> 24) == 0) return QStringLiteral("none");
    if ((argb >> 24) == 0xFF)
        return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
}

// Accepts "none" in any case, "#RRGGBB" as opaque and "#AARRGGBB" as written, so "#336699" gives
// 0xFF336699. Other lengths or non-hex digits return false and leave argb unchanged.
bool colorFromText(const QString& text, uint32_t* argb) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        *argb = kNoColor;
        return true;
    }
    if (!t.startsWith(QLatin1Char('#')) || (t.size() != 7 && t.size() != 9)) return false;
    bool ok = false;
    uint v = t.mid(1).toUInt(&ok, 16);
    if (!ok) return false;
    *argb = t.size() == 7 ? (0xFF000000u | v) : v;
    return true;
}

std::unique_ptr<Definition> readDefinition(const QByteArray& data, QString* error) {
    if (data.size() > kMaxFileBytes) {
        if (error) *error = QStringLiteral("line 1: file larger than %1 bytes").arg(kMaxFileBytes);
        return nullptr;
    }
    Reader r(data);
    try {
        return r.run();
    } catch (const ParseError& e) {
        // The line is where the reader stopped when the error was thrown.
        if (error) *error = QStringLiteral("line %1: %2").arg(r.line()).arg(e.message);
        return nullptr;
    }
}

QByteArray writeFragment(const std::vector<const Object*>& objects) {
    QByteArray out;
    Writer w(&out);
    w.fragment(objects);
    return out;
}

// On failure the result is empty, like a fragment with no objects; only error, if given, tells the
// two apart.
std::vector<std::unique_ptr<Object>> readFragment(const QByteArray& data, QString* error) {
    if (data.size() > kMaxFileBytes) {
        if (error) *error = QStringLiteral("line 1: fragment larger than %1 bytes").arg(kMaxFileBytes);
        return {};
    }
    Reader r(data);
    try {
        return r.fragment();
    } catch (const ParseError& e) {
        if (error) *error = QStringLiteral("line %1: %2").arg(r.line()).arg(e.message);
        return {};
    }
}

QByteArray writeDefinition(const Definition& def) {
    QByteArray out;
    Writer w(&out);
    w.run(def);
    return out;
}

}  // namespace tiberlan::engine::xml
