#include "xml/DefinitionXml.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace tiberlan::engine::xml {

namespace {

const char* const kBandKinds[] = {"ReportTitle", "ReportSummary", "PageHeader", "PageFooter",
                                  "Data",        "Header",        "Footer",     "VerticalData"};
const char* const kHAlign[] = {"left", "center", "right", "justify"};
const char* const kVAlign[] = {"top", "center", "bottom"};
const char* const kForms[] = {"rectangle", "roundrect", "ellipse"};
const char* const kFormats[] = {"none", "number", "datetime", "general"};

struct ParseError {
    QString message;
};

// Shortest text that reads back as the same double: saving and loading changes nothing.
QString num(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

class Reader {
  public:
    explicit Reader(const QByteArray& data) : r_(data) {}

    std::unique_ptr<Definition> run() {
        auto def = std::make_unique<Definition>();
        if (!nextStart()) fail(QStringLiteral("no root element"));
        if (r_.name() != QLatin1String("Report"))
            fail(QStringLiteral("root element is <%1>, expected <Report>").arg(r_.name()));
        const int version = intAttr(QStringLiteral("version"), 1);
        if (version < 1 || version > 1)
            fail(QStringLiteral("unsupported format version %1").arg(version));
        def->name = attr(QStringLiteral("name"));
        bool dataPageSeen = false;
        while (nextChild()) {
            const auto n = r_.name();
            if (n == QLatin1String("Description")) {
                def->description = r_.readElementText();
            } else if (n == QLatin1String("Options")) {
                ReportOptions& o = def->options;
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
        checkXml();
        return false;
    }
    bool nextChild() {
        if (!r_.readNextStartElement()) {
            checkXml();
            return false;
        }
        count();
        return true;
    }
    void count() {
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
    double lengthAttr(const QString& n, double def) {
        if (!has(n)) return def;
        QString s = attr(n).trimmed();
        double scale = 1.0;
        if (s.endsWith(QLatin1String("mm"))) {
            scale = 96.0 / 25.4;
            s.chop(2);
        }
        bool ok = false;
        double v = s.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::fabs(v) > 1e6)
            fail(QStringLiteral("attribute %1: \"%2\" is not a length").arg(n, attr(n)));
        return v * scale;
    }
    int intAttr(const QString& n, int def) {
        if (!has(n)) return def;
        bool ok = false;
        int v = attr(n).trimmed().toInt(&ok);
        if (!ok) fail(QStringLiteral("attribute %1: \"%2\" is not an integer").arg(n, attr(n)));
        return v;
    }
    bool boolAttr(const QString& n, bool def) {
        if (!has(n)) return def;
        QString s = attr(n).trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no"))
            return false;
        fail(QStringLiteral("attribute %1: \"%2\" is not true or false").arg(n, attr(n)));
    }
    uint32_t colorAttr(const QString& n, uint32_t def) {
        if (!has(n)) return def;
        uint32_t c = 0;
        if (!colorFromText(attr(n), &c))
            fail(QStringLiteral("attribute %1: \"%2\" is not a colour").arg(n, attr(n)));
        return c;
    }
    template <size_t N>
    int enumAttr(const QString& n, const char* const (&names)[N], int def) {
        if (!has(n)) return def;
        QString s = attr(n).trimmed();
        for (size_t i = 0; i < N; ++i)
            if (s.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        fail(QStringLiteral("attribute %1: unknown value \"%2\"").arg(n, s));
    }
    FontSpec fontAttrs(FontSpec f) {
        if (has(QStringLiteral("font"))) f.family = attr(QStringLiteral("font"));
        if (has(QStringLiteral("size"))) {
            bool ok = false;
            double s = attr(QStringLiteral("size")).toDouble(&ok);
            if (!ok || !(s > 0 && s <= 1000))
                fail(QStringLiteral("attribute size: \"%1\" is not a font size")
                         .arg(attr(QStringLiteral("size"))));
            f.size = s;
        }
        f.bold = boolAttr(QStringLiteral("bold"), f.bold);
        f.italic = boolAttr(QStringLiteral("italic"), f.italic);
        f.underline = boolAttr(QStringLiteral("underline"), f.underline);
        f.strikeOut = boolAttr(QStringLiteral("strikeOut"), f.strikeOut);
        return f;
    }
    Frame frameAttrs(Frame fr) {
        if (has(QStringLiteral("frame"))) {
            fr.lines = Frame::None;
            const QStringList parts =
                attr(QStringLiteral("frame")).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString p : parts) {
                p = p.trimmed().toLower();
                if (p == QLatin1String("left"))
                    fr.lines |= Frame::Left;
                else if (p == QLatin1String("top"))
                    fr.lines |= Frame::Top;
                else if (p == QLatin1String("right"))
                    fr.lines |= Frame::Right;
                else if (p == QLatin1String("bottom"))
                    fr.lines |= Frame::Bottom;
                else if (p == QLatin1String("all"))
                    fr.lines |= Frame::All;
                else if (p != QLatin1String("none"))
                    fail(QStringLiteral("attribute frame: unknown side \"%1\"").arg(p));
            }
        }
        fr.color = colorAttr(QStringLiteral("frameColor"), fr.color);
        fr.width = lengthAttr(QStringLiteral("frameWidth"), fr.width);
        return fr;
    }
    void commonAttrs(Object& o, bool signedSize = false) {
        o.name = attr(QStringLiteral("name"));
        o.left = lengthAttr(QStringLiteral("left"), o.left);
        o.top = lengthAttr(QStringLiteral("top"), o.top);
        o.width = lengthAttr(QStringLiteral("width"), o.width);
        o.height = lengthAttr(QStringLiteral("height"), o.height);
        if (!signedSize && (o.width < 0 || o.height < 0)) fail(QStringLiteral("negative size"));
        o.visible = boolAttr(QStringLiteral("visible"), o.visible);
        o.printable = boolAttr(QStringLiteral("printable"), o.printable);
        o.cellOf = attr(QStringLiteral("cell"));
    }
    void readPage(Page& p) {
        commonAttrs(p);
        p.paperCode = intAttr(QStringLiteral("paperCode"), 9);
        double w = 0, h = 0;
        if (paperSizeFromCode(p.paperCode, &w, &h)) {
            p.paperWidth = w;
            p.paperHeight = h;
        }
        p.paperWidth = lengthAttr(QStringLiteral("paperWidth"), p.paperWidth);
        p.paperHeight = lengthAttr(QStringLiteral("paperHeight"), p.paperHeight);
        if (p.paperWidth < 10 || p.paperHeight < 10) fail(QStringLiteral("paper too small"));
        p.orientation = static_cast<Orientation>(
            enumAttr(QStringLiteral("orientation"), {"portrait", "landscape"}, 0));
        p.marginLeft = lengthAttr(QStringLiteral("marginLeft"), p.marginLeft);
        p.marginTop = lengthAttr(QStringLiteral("marginTop"), p.marginTop);
        p.marginRight = lengthAttr(QStringLiteral("marginRight"), p.marginRight);
        p.marginBottom = lengthAttr(QStringLiteral("marginBottom"), p.marginBottom);
        if (p.marginLeft < 0 || p.marginTop < 0 || p.marginRight < 0 || p.marginBottom < 0 ||
            p.marginLeft + p.marginRight >= p.pageWidth() ||
            p.marginTop + p.marginBottom >= p.pageHeight())
            fail(QStringLiteral("margins leave no room on the page"));
        depth_ = 1;
        while (nextChild()) {
            if (r_.name() == QLatin1String("Band")) {
                auto b = std::make_unique<Band>();
                readBand(*b, false);
                if (b->bandKind == BandKind::Header || b->bandKind == BandKind::Footer)
                    fail(QStringLiteral("a %1 band belongs inside a data band")
                             .arg(QLatin1String(kBandKinds[static_cast<int>(b->bandKind)])));
                p.addBand(std::move(b));
            } else {
                skip();
            }
        }
    }
    void readBand(Band& b, bool nested) {
        if (++depth_ > kMaxDepth) fail(QStringLiteral("bands nested too deeply"));
        if (!has(QStringLiteral("kind"))) fail(QStringLiteral("band without a kind"));
        b.bandKind = static_cast<BandKind>(enumAttr(QStringLiteral("kind"), kBandKinds, 4));
        commonAttrs(b);
        b.dataset = attr(QStringLiteral("dataset"));
        b.printOnFirstPage = boolAttr(QStringLiteral("printOnFirstPage"), true);
        b.reprintOnNewPage = boolAttr(QStringLiteral("reprintOnNewPage"), false);
        b.startNewPage = boolAttr(QStringLiteral("startNewPage"), false);
        b.stretch = boolAttr(QStringLiteral("stretch"), true);
        (void)nested;
        while (nextChild()) {
            const auto n = r_.name();
            if (n == QLatin1String("Band")) {
                auto c = std::make_unique<Band>();
                readBand(*c, true);
                if (b.bandKind != BandKind::Data)
                    fail(QStringLiteral("only data bands hold other bands"));
                if (c->bandKind != BandKind::Data && c->bandKind != BandKind::Header &&
                    c->bandKind != BandKind::Footer)
                    fail(QStringLiteral("a data band holds only header, footer and data bands"));
                b.addBand(std::move(c));
            } else if (n == QLatin1String("Memo")) {
                auto m = std::make_unique<Memo>();
                readMemo(*m);
                b.add(std::move(m));
            } else if (n == QLatin1String("Picture")) {
                auto pic = std::make_unique<Picture>();
                readPicture(*pic);
                b.add(std::move(pic));
            } else if (n == QLatin1String("Line")) {
                auto l = std::make_unique<LineObject>();
                commonAttrs(*l, true);  // lines may run either way
                l->color = colorAttr(QStringLiteral("color"), l->color);
                l->lineWidth = lengthAttr(QStringLiteral("lineWidth"), l->lineWidth);
                b.add(std::move(l));
                skip();
            } else if (n == QLatin1String("Shape")) {
                auto s = std::make_unique<Shape>();
                commonAttrs(*s);
                s->form = static_cast<Shape::Form>(enumAttr(QStringLiteral("form"), kForms, 0));
                s->color = colorAttr(QStringLiteral("color"), s->color);
                s->fill = colorAttr(QStringLiteral("fill"), s->fill);
                s->lineWidth = lengthAttr(QStringLiteral("lineWidth"), s->lineWidth);
                b.add(std::move(s));
                skip();
            } else if (n == QLatin1String("RichText")) {
                auto rt = std::make_unique<RichText>();
                readRichText(*rt);
                b.add(std::move(rt));
            } else if (n == QLatin1String("Chart")) {
                auto ch = std::make_unique<Chart>();
                readChart(*ch);
                b.add(std::move(ch));
            } else if (n == QLatin1String("Subreport")) {
                auto s = std::make_unique<Subreport>();
                commonAttrs(*s);
                s->page = attr(QStringLiteral("page"));
                if (s->page.isEmpty()) fail(QStringLiteral("subreport without a page"));
                b.add(std::move(s));
                skip();
            } else {
                skip();
            }
        }
        --depth_;
    }
    void readMemo(Memo& m) {
        commonAttrs(m);
        m.font = fontAttrs(m.font);
        m.textColor = colorAttr(QStringLiteral("color"), m.textColor);
        m.fill = colorAttr(QStringLiteral("fill"), m.fill);
        m.frame = frameAttrs(m.frame);
        m.hAlign = static_cast<HAlign>(enumAttr(QStringLiteral("hAlign"), kHAlign, 0));
        m.vAlign = static_cast<VAlign>(enumAttr(QStringLiteral("vAlign"), kVAlign, 0));
        m.wordWrap = boolAttr(QStringLiteral("wordWrap"), true);
        m.stretch = boolAttr(QStringLiteral("stretch"), false);
        m.expressionsEnabled = boolAttr(QStringLiteral("expressions"), true);
        m.style = attr(QStringLiteral("style"));
        if (has(QStringLiteral("format"))) {
            const QString f = attr(QStringLiteral("format"));
            const int colon = static_cast<int>(f.indexOf(QLatin1Char(':')));
            QString kind = colon < 0 ? f : f.left(colon);
            int k = -1;
            for (int i = 0; i < 4; ++i)
                if (kind.compare(QLatin1String(kFormats[i]), Qt::CaseInsensitive) == 0) k = i;
            if (k < 0) fail(QStringLiteral("attribute format: unknown kind \"%1\"").arg(kind));
            m.format.kind = static_cast<DisplayFormat::Kind>(k);
            m.format.pattern = colon < 0 ? QString() : f.mid(colon + 1);
        }
        while (nextChild()) {
            if (r_.name() == QLatin1String("Text")) {
                m.text = r_.readElementText();
                checkXml();
            } else if (r_.name() == QLatin1String("Highlight")) {
                Highlight& h = m.highlight;
                h.condition = attr(QStringLiteral("condition"));
                h.setFont = boolAttr(QStringLiteral("setFont"), false);
                h.font = fontAttrs(m.font);
                if (has(QStringLiteral("font")) || has(QStringLiteral("size")) ||
                    has(QStringLiteral("bold")) || has(QStringLiteral("italic")) ||
                    has(QStringLiteral("underline")))
                    h.setFont = true;
                h.textColor = colorAttr(QStringLiteral("color"), m.textColor);
                h.fill = colorAttr(QStringLiteral("fill"), h.fill);
                skip();
            } else {
                skip();
            }
        }
    }
    void readRichText(RichText& rt) {
        commonAttrs(rt);
        rt.font = fontAttrs(rt.font);
        rt.textColor = colorAttr(QStringLiteral("color"), rt.textColor);
        rt.fill = colorAttr(QStringLiteral("fill"), rt.fill);
        rt.frame = frameAttrs(rt.frame);
        rt.stretch = boolAttr(QStringLiteral("stretch"), rt.stretch);
        while (nextChild()) {
            if (r_.name() == QLatin1String("Content")) {
                const bool b64 = attr(QStringLiteral("encoding")) == QLatin1String("base64");
                const QString t = r_.readElementText();
                checkXml();
                rt.loadFromData(b64 ? QByteArray::fromBase64(t.toLatin1()) : t.toUtf8());
            } else {
                skip();
            }
        }
    }
    double realAttr(const QString& n, double def) {
        if (!has(n)) return def;
        bool ok = false;
        const QString s = attr(n).trimmed();
        double v = s.toDouble(&ok);
        if (!ok && s.compare(QLatin1String("nan"), Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("attribute %1: \"%2\" is not a number").arg(n, attr(n)));
        return v;
    }
    void readAxis(ChartAxis& a) {
        a.title = attr(QStringLiteral("title"));
        a.titleVisible = boolAttr(QStringLiteral("titleVisible"), a.titleVisible);
        a.labelsVisible = boolAttr(QStringLiteral("labels"), a.labelsVisible);
        a.autoScale = boolAttr(QStringLiteral("auto"), a.autoScale);
        // Unusable values load as written: the chart falls back to automatic scaling.
        a.minimum = realAttr(QStringLiteral("min"), a.minimum);
        a.maximum = realAttr(QStringLiteral("max"), a.maximum);
        a.step = realAttr(QStringLiteral("step"), a.step);
        a.labelFormat = attr(QStringLiteral("format"));
        skip();
    }
    void readChart(Chart& c) {
        commonAttrs(c);
        c.font = fontAttrs(c.font);
        c.title = attr(QStringLiteral("title"));
        c.titleVisible = boolAttr(QStringLiteral("titleVisible"), c.titleVisible);
        c.grid = boolAttr(QStringLiteral("grid"), c.grid);
        c.legendVisible = boolAttr(QStringLiteral("legend"), c.legendVisible);
        c.fill = colorAttr(QStringLiteral("fill"), c.fill);
        c.frameColor = colorAttr(QStringLiteral("frameColor"), c.frameColor);
        while (nextChild()) {
            const auto n = r_.name();
            if (n == QLatin1String("XAxis")) {
                readAxis(c.xAxis);
            } else if (n == QLatin1String("YAxis")) {
                readAxis(c.yAxis);
            } else if (n == QLatin1String("Series")) {
                ChartSeries& s = c.addSeries(attr(QStringLiteral("name")));
                s.color = colorAttr(QStringLiteral("color"), s.color);
                s.lineWidth = lengthAttr(QStringLiteral("lineWidth"), s.lineWidth);
                s.markers = boolAttr(QStringLiteral("markers"), s.markers);
                s.markerSize = lengthAttr(QStringLiteral("markerSize"), s.markerSize);
                const QString pts = r_.readElementText();
                checkXml();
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
    void readPicture(Picture& p) {
        commonAttrs(p);
        p.autoSize = boolAttr(QStringLiteral("autoSize"), false);
        p.stretch = boolAttr(QStringLiteral("stretch"), true);
        p.keepAspect = boolAttr(QStringLiteral("keepAspect"), true);
        p.frameColor = colorAttr(QStringLiteral("frameColor"), kNoColor);
        if (has(QStringLiteral("source"))) {
            const QStringList parts = attr(QStringLiteral("source")).split(QLatin1Char(','));
            bool ok = parts.size() == 4;
            double v[4] = {0, 0, 0, 0};
            for (int i = 0; ok && i < 4; ++i) v[i] = parts[i].trimmed().toDouble(&ok);
            if (!ok || v[2] < 0 || v[3] < 0)
                fail(QStringLiteral("attribute source: \"%1\" is not x,y,width,height")
                         .arg(attr(QStringLiteral("source"))));
            p.source = QRectF(v[0], v[1], v[2], v[3]);
        }
        while (nextChild()) {
            if (r_.name() == QLatin1String("Image")) {
                const qint64 at = line();
                QByteArray raw = QByteArray::fromBase64(r_.readElementText().toLatin1());
                checkXml();
                QBuffer buf(&raw);
                buf.open(QIODevice::ReadOnly);
                QImageReader ir(&buf);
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
    int elements_ = 0;
    int depth_ = 0;
};

class Writer {
  public:
    explicit Writer(QByteArray* out) : w_(out) {
        w_.setAutoFormatting(true);
        w_.setAutoFormattingIndent(1);
    }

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

  private:
    void boolA(const QString& n, bool v) {
        w_.writeAttribute(n, v ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void lenA(const QString& n, double v) { w_.writeAttribute(n, num(v)); }
    void common(const Object& o) {
        if (!o.name.isEmpty()) w_.writeAttribute(QStringLiteral("name"), o.name);
        lenA(QStringLiteral("left"), o.left);
        lenA(QStringLiteral("top"), o.top);
        lenA(QStringLiteral("width"), o.width);
        lenA(QStringLiteral("height"), o.height);
        if (!o.visible) boolA(QStringLiteral("visible"), false);
        if (!o.printable) boolA(QStringLiteral("printable"), false);
        if (!o.cellOf.isEmpty()) w_.writeAttribute(QStringLiteral("cell"), o.cellOf);
    }
    void font(const FontSpec& f) {
        w_.writeAttribute(QStringLiteral("font"), f.family);
        w_.writeAttribute(QStringLiteral("size"), num(f.size));
        boolA(QStringLiteral("bold"), f.bold);
        boolA(QStringLiteral("italic"), f.italic);
        boolA(QStringLiteral("underline"), f.underline);
        boolA(QStringLiteral("strikeOut"), f.strikeOut);
    }
    void frame(const Frame& f) {
        QStringList sides;
        if (f.lines == Frame::All)
            sides << QStringLiteral("all");
        else {
            if (f.lines & Frame::Left) sides << QStringLiteral("left");
            if (f.lines & Frame::Top) sides << QStringLiteral("top");
            if (f.lines & Frame::Right) sides << QStringLiteral("right");
            if (f.lines & Frame::Bottom) sides << QStringLiteral("bottom");
        }
        w_.writeAttribute(QStringLiteral("frame"),
                          sides.isEmpty() ? QStringLiteral("none") : sides.join(QLatin1Char(',')));
        w_.writeAttribute(QStringLiteral("frameColor"), colorToText(f.color));
        lenA(QStringLiteral("frameWidth"), f.width);
    }
    void page(const Page& p) {
        w_.writeStartElement(QStringLiteral("Page"));
        common(p);
        w_.writeAttribute(QStringLiteral("paperCode"), QString::number(p.paperCode));
        lenA(QStringLiteral("paperWidth"), p.paperWidth);
        lenA(QStringLiteral("paperHeight"), p.paperHeight);
        w_.writeAttribute(QStringLiteral("orientation"), p.orientation == Orientation::Portrait
                                                             ? QStringLiteral("portrait")
                                                             : QStringLiteral("landscape"));
        lenA(QStringLiteral("marginLeft"), p.marginLeft);
        lenA(QStringLiteral("marginTop"), p.marginTop);
        lenA(QStringLiteral("marginRight"), p.marginRight);
        lenA(QStringLiteral("marginBottom"), p.marginBottom);
        for (const auto& b : p.bands()) band(*b);
        w_.writeEndElement();
    }
    void band(const Band& b) {
        w_.writeStartElement(QStringLiteral("Band"));
        w_.writeAttribute(QStringLiteral("kind"),
                          QLatin1String(kBandKinds[static_cast<int>(b.bandKind)]));
        common(b);
        if (!b.dataset.isEmpty()) w_.writeAttribute(QStringLiteral("dataset"), b.dataset);
        if (!b.printOnFirstPage) boolA(QStringLiteral("printOnFirstPage"), false);
        if (b.reprintOnNewPage) boolA(QStringLiteral("reprintOnNewPage"), true);
        if (b.startNewPage) boolA(QStringLiteral("startNewPage"), true);
        if (!b.stretch) boolA(QStringLiteral("stretch"), false);
        for (const auto& o : b.objects()) object(*o);
        for (const auto& c : b.bands()) band(*c);
        w_.writeEndElement();
    }
    void object(const Object& o) {
        switch (o.kind()) {
            case ObjectKind::Memo:
                memo(static_cast<const Memo&>(o));
                break;
            case ObjectKind::Picture: {
                const auto& p = static_cast<const Picture&>(o);
                w_.writeStartElement(QStringLiteral("Picture"));
                common(p);
                boolA(QStringLiteral("autoSize"), p.autoSize);
                boolA(QStringLiteral("stretch"), p.stretch);
                boolA(QStringLiteral("keepAspect"), p.keepAspect);
                w_.writeAttribute(QStringLiteral("frameColor"), colorToText(p.frameColor));
                if (!p.source.isEmpty())
                    w_.writeAttribute(QStringLiteral("source"),
                                      QStringLiteral("%1,%2,%3,%4")
                                          .arg(num(p.source.x()), num(p.source.y()),
                                               num(p.source.width()), num(p.source.height())));
                if (p.hasImage()) {
                    QByteArray png;
                    QBuffer buf(&png);
                    buf.open(QIODevice::WriteOnly);
                    p.image()->save(&buf, "PNG");
                    w_.writeTextElement(QStringLiteral("Image"),
                                        QString::fromLatin1(png.toBase64()));
                }
                w_.writeEndElement();
                break;
            }
            case ObjectKind::Line: {
                const auto& l = static_cast<const LineObject&>(o);
                w_.writeStartElement(QStringLiteral("Line"));
                common(l);
                w_.writeAttribute(QStringLiteral("color"), colorToText(l.color));
                lenA(QStringLiteral("lineWidth"), l.lineWidth);
                w_.writeEndElement();
                break;
            }
            case ObjectKind::Shape: {
                const auto& s = static_cast<const Shape&>(o);
                w_.writeStartElement(QStringLiteral("Shape"));
                common(s);
                w_.writeAttribute(QStringLiteral("form"),
                                  QLatin1String(kForms[static_cast<int>(s.form)]));
                w_.writeAttribute(QStringLiteral("color"), colorToText(s.color));
                w_.writeAttribute(QStringLiteral("fill"), colorToText(s.fill));
                lenA(QStringLiteral("lineWidth"), s.lineWidth);
                w_.writeEndElement();
                break;
            }
            case ObjectKind::RichText: {
                const auto& rt = static_cast<const RichText&>(o);
                w_.writeStartElement(QStringLiteral("RichText"));
                common(rt);
                font(rt.font);
                w_.writeAttribute(QStringLiteral("color"), colorToText(rt.textColor));
                w_.writeAttribute(QStringLiteral("fill"), colorToText(rt.fill));
                frame(rt.frame);
                boolA(QStringLiteral("stretch"), rt.stretch);
                if (!rt.isEmpty()) {
                    // Readable when it is UTF-8 without characters XML alters; else base64.
                    QStringDecoder dec(QStringDecoder::Utf8);
                    const QString t = dec.decode(rt.data());
                    bool plain = !dec.hasError();
                    for (QChar ch : t)
                        if (ch.unicode() < 0x20 && ch != QLatin1Char('\n') &&
                            ch != QLatin1Char('\t'))
                            plain = false;
                    w_.writeStartElement(QStringLiteral("Content"));
                    if (plain) {
                        w_.writeCharacters(t);
                    } else {
                        w_.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
                        w_.writeCharacters(QString::fromLatin1(rt.data().toBase64()));
                    }
                    w_.writeEndElement();
                }
                w_.writeEndElement();
                break;
            }
            case ObjectKind::Chart: {
                const auto& c = static_cast<const Chart&>(o);
                w_.writeStartElement(QStringLiteral("Chart"));
                common(c);
                font(c.font);
                w_.writeAttribute(QStringLiteral("title"), c.title);
                boolA(QStringLiteral("titleVisible"), c.titleVisible);
                boolA(QStringLiteral("grid"), c.grid);
                boolA(QStringLiteral("legend"), c.legendVisible);
                w_.writeAttribute(QStringLiteral("fill"), colorToText(c.fill));
                w_.writeAttribute(QStringLiteral("frameColor"), colorToText(c.frameColor));
                axis(QStringLiteral("XAxis"), c.xAxis);
                axis(QStringLiteral("YAxis"), c.yAxis);
                for (const auto& s : c.series) {
                    w_.writeStartElement(QStringLiteral("Series"));
                    w_.writeAttribute(QStringLiteral("name"), s.name);
                    w_.writeAttribute(QStringLiteral("color"), colorToText(s.color));
                    lenA(QStringLiteral("lineWidth"), s.lineWidth);
                    boolA(QStringLiteral("markers"), s.markers);
                    lenA(QStringLiteral("markerSize"), s.markerSize);
                    QStringList pts;
                    for (const QPointF& p : s.points)
                        pts << exact(p.x()) + QLatin1Char(',') + exact(p.y());
                    w_.writeCharacters(pts.join(QLatin1Char(' ')));
                    w_.writeEndElement();
                }
                w_.writeEndElement();
                break;
            }
            case ObjectKind::Subreport: {
                const auto& s = static_cast<const Subreport&>(o);
                w_.writeStartElement(QStringLiteral("Subreport"));
                common(s);
                w_.writeAttribute(QStringLiteral("page"), s.page);
                w_.writeEndElement();
                break;
            }
            default:
                break;
        }
    }
    static QString exact(double v) {
        return std::isnan(v) ? QStringLiteral("nan") : QString::number(v, 'g', 17);
    }
    void axis(const QString& el, const ChartAxis& a) {
        w_.writeStartElement(el);
        w_.writeAttribute(QStringLiteral("title"), a.title);
        boolA(QStringLiteral("titleVisible"), a.titleVisible);
        boolA(QStringLiteral("labels"), a.labelsVisible);
        boolA(QStringLiteral("auto"), a.autoScale);
        w_.writeAttribute(QStringLiteral("min"), exact(a.minimum));
        w_.writeAttribute(QStringLiteral("max"), exact(a.maximum));
        w_.writeAttribute(QStringLiteral("step"), exact(a.step));
        if (!a.labelFormat.isEmpty()) w_.writeAttribute(QStringLiteral("format"), a.labelFormat);
        w_.writeEndElement();
    }
    void memo(const Memo& m) {
        w_.writeStartElement(QStringLiteral("Memo"));
        common(m);
        font(m.font);
        w_.writeAttribute(QStringLiteral("color"), colorToText(m.textColor));
        w_.writeAttribute(QStringLiteral("fill"), colorToText(m.fill));
        frame(m.frame);
        w_.writeAttribute(QStringLiteral("hAlign"),
                          QLatin1String(kHAlign[static_cast<int>(m.hAlign)]));
        w_.writeAttribute(QStringLiteral("vAlign"),
                          QLatin1String(kVAlign[static_cast<int>(m.vAlign)]));
        boolA(QStringLiteral("wordWrap"), m.wordWrap);
        boolA(QStringLiteral("stretch"), m.stretch);
        boolA(QStringLiteral("expressions"), m.expressionsEnabled);
        if (!m.style.isEmpty()) w_.writeAttribute(QStringLiteral("style"), m.style);
        if (m.format.kind != DisplayFormat::Kind::None || !m.format.pattern.isEmpty())
            w_.writeAttribute(QStringLiteral("format"),
                              QLatin1String(kFormats[static_cast<int>(m.format.kind)]) +
                                  QLatin1Char(':') + m.format.pattern);
        // Text keeps its exact characters; CR and TAB survive XML's line-end normalisation as
        // references.
        w_.writeTextElement(QStringLiteral("Text"), m.text);
        const Highlight& h = m.highlight;
        if (!(h == Highlight())) {
            w_.writeStartElement(QStringLiteral("Highlight"));
            w_.writeAttribute(QStringLiteral("condition"), h.condition);
            boolA(QStringLiteral("setFont"), h.setFont);
            if (h.setFont) font(h.font);
            w_.writeAttribute(QStringLiteral("color"), colorToText(h.textColor));
            w_.writeAttribute(QStringLiteral("fill"), colorToText(h.fill));
            w_.writeEndElement();
        }
        w_.writeEndElement();
    }

    QXmlStreamWriter w_;
};

}  // namespace

QString colorToText(uint32_t argb) {
    if ((argb >> 24) == 0) return QStringLiteral("none");
    if ((argb >> 24) == 0xFF)
        return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
}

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
        if (error) *error = QStringLiteral("line %1: %2").arg(r.line()).arg(e.message);
        return nullptr;
    }
}

QByteArray writeDefinition(const Definition& def) {
    QByteArray out;
    Writer w(&out);
    w.run(def);
    return out;
}

}  // namespace tiberlan::engine::xml
