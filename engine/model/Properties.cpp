/*
 * Describes each editable property of every object kind as a PropertyDecl. Each declaration's get
 * and set lambdas turn one field into text and back, reaching the field through an accessor lambda
 * that returns a reference to it. The per-kind tables are assembled once, on the first
 * propertiesOf call. findProperty scans them by key, and propertyValue and setPropertyValue route
 * generic text reads and writes through them. writtenWhen lets a declaration be skipped while its
 * value is a default, and element places a property inside a child element. The parse helpers
 * check text and report failures as messages naming the attribute, and the name tables map element
 * and band-kind names to enums by position.
 */
#include "engine/Properties.h"

#include <QLocale>
#include <cmath>
#include <map>

#include "xml/DefinitionXml.h"

namespace tiberlan::engine {

namespace {

// Order matters: bandKindName and bandKindFromName convert by position, so each entry's index must
// equal the matching BandKind value.
const QStringList kBandKinds = {QStringLiteral("ReportTitle"), QStringLiteral("ReportSummary"),
                                QStringLiteral("PageHeader"),  QStringLiteral("PageFooter"),
                                QStringLiteral("Data"),        QStringLiteral("Header"),
                                QStringLiteral("Footer"),      QStringLiteral("VerticalData")};
// These choice lists feed enumProp, which stores the matched index cast to the enum, so each list
// must follow its enum's value order.
const QStringList kHAlign = {QStringLiteral("left"), QStringLiteral("center"),
                             QStringLiteral("right"), QStringLiteral("justify")};
const QStringList kVAlign = {QStringLiteral("top"), QStringLiteral("center"),
                             QStringLiteral("bottom")};
const QStringList kForms = {QStringLiteral("rectangle"), QStringLiteral("roundrect"),
                            QStringLiteral("ellipse")};
const QStringList kOrientations = {QStringLiteral("portrait"), QStringLiteral("landscape")};
const QStringList kShiftModes = {QStringLiteral("never"), QStringLiteral("always"),
                                 QStringLiteral("overlap")};
// Indexed by DisplayFormat::Kind in the format property, so "none" at index 0 pairs with
// Kind::None.
const QStringList kFormats = {QStringLiteral("none"), QStringLiteral("number"),
                              QStringLiteral("datetime"), QStringLiteral("general")};

QString boolText(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// A null error pointer is allowed. The message is then dropped, and only the false return reports
// the failure.
void setError(QString* error, const QString& m) {
    if (error) *error = m;
}

// Declarations are written through accessors to the field they edit: `T& (Object&)`.
template <class Obj>
Obj& as(Object& o) {
    // Unchecked cast. It relies on the caller passing an object of the kind whose table holds the
    // declaration, as propertyValue and setPropertyValue do through object.kind().
    return static_cast<Obj&>(o);
}
template <class Obj>
const Obj& as(const Object& o) {
    return static_cast<const Obj&>(o);
}

using Decls = std::vector<PropertyDecl>;

// Text fields are copied verbatim in both directions, so set never fails. With onlyWhenSet the
// value is written only when non-empty. The const_cast lets get reuse the one mutable accessor;
// get only reads through it.
template <class Access>
PropertyDecl textProp(const QString& name, Access access, PropertyType type = PropertyType::Text,
                      bool onlyWhenSet = false) {
    PropertyDecl d;
    d.name = name;
    d.type = type;
    d.get = [access](const Object& o) { return access(const_cast<Object&>(o)); };
    d.set = [access](Object& o, const QString& t, QString*) {
        access(o) = t;
        return true;
    };
    if (onlyWhenSet)
        d.writtenWhen = [access](const Object& o) {
            return !access(const_cast<Object&>(o)).isEmpty();
        };
    return d;
}

// Reads back through lengthText and writes through parseLength, so "10mm" is scaled before it is
// stored, and a bad length returns false with the field unchanged.
template <class Access>
PropertyDecl lengthProp(const QString& name, Access access,
                        PropertyType type = PropertyType::Length) {
    PropertyDecl d;
    d.name = name;
    d.type = type;
    d.get = [access](const Object& o) { return lengthText(access(const_cast<Object&>(o))); };
    d.set = [access, name](Object& o, const QString& t, QString* e) {
        double v = 0;
        if (!parseLength(name, t, &v, e)) return false;
        access(o) = v;
        return true;
    };
    return d;
}

// exactNumberText writes NaN as "nan" and parseReal accepts it, so a NaN value survives a save and
// load.
template <class Access>
PropertyDecl realProp(const QString& name, Access access) {
    PropertyDecl d;
    d.name = name;
    d.type = PropertyType::Real;
    d.get = [access](const Object& o) { return exactNumberText(access(const_cast<Object&>(o))); };
    d.set = [access, name](Object& o, const QString& t, QString* e) {
        double v = 0;
        if (!parseReal(name, t, &v, e)) return false;
        access(o) = v;
        return true;
    };
    return d;
}

// `defaultValue` set: written only when the value differs from it.
template <class Access>
PropertyDecl boolProp(const QString& name, Access access, int writtenUnless = -1) {
    PropertyDecl d;
    d.name = name;
    d.type = PropertyType::Bool;
    d.get = [access](const Object& o) { return boolText(access(const_cast<Object&>(o))); };
    // Text that parseBool rejects leaves the field as it was; the message goes to *e.
    d.set = [access, name](Object& o, const QString& t, QString* e) {
        bool v = false;
        if (!parseBool(name, t, &v, e)) return false;
        access(o) = v;
        return true;
    };
    // A negative writtenUnless leaves writtenWhen unset, so the value is always written. 0 or 1
    // gives the default, and the value is written only when it differs; visible with 1 is written
    // only when false.
    if (writtenUnless >= 0)
        d.writtenWhen = [access, writtenUnless](const Object& o) {
            return access(const_cast<Object&>(o)) != (writtenUnless != 0);
        };
    return d;
}

template <class Access>
PropertyDecl colorProp(const QString& name, Access access) {
    PropertyDecl d;
    d.name = name;
    d.type = PropertyType::Color;
    d.get = [access](const Object& o) {
        return xml::colorToText(access(const_cast<Object&>(o)));
    };
    d.set = [access, name](Object& o, const QString& t, QString* e) {
        uint32_t v = 0;
        if (!parseColor(name, t, &v, e)) return false;
        access(o) = v;
        return true;
    };
    return d;
}

template <class Enum, class Access>
PropertyDecl enumProp(const QString& name, const QStringList& choices, Access access) {
    PropertyDecl d;
    d.name = name;
    d.type = PropertyType::Enum;
    d.choices = choices;
    // An enum value outside choices reads back as an empty string, because QStringList::value
    // returns a default-constructed string for a bad index.
    d.get = [access, choices](const Object& o) {
        return choices.value(static_cast<int>(access(const_cast<Object&>(o))));
    };
    // Matching ignores case, so "Landscape" stores the same value as "landscape".
    d.set = [access, name, choices](Object& o, const QString& t, QString* e) {
        int v = 0;
        if (!parseEnum(name, t, choices, &v, e)) return false;
        access(o) = static_cast<Enum>(v);
        return true;
    };
    return d;
}

// font, size, bold, italic, underline, strikeOut of the FontSpec `access` reaches.
template <class Access>
void addFont(Decls& out, Access access) {
    PropertyDecl family = textProp(
        QStringLiteral("font"), [access](Object& o) -> QString& { return access(o).family; },
        PropertyType::FontFamily);
    out.push_back(family);
    PropertyDecl size;
    size.name = QStringLiteral("size");
    size.type = PropertyType::FontSize;
    size.get = [access](const Object& o) {
        return lengthText(access(const_cast<Object&>(o)).size);
    };
    // Size is checked by parseFontSize, not parseLength, so it must lie in (0, 1000] and takes no
    // mm suffix.
    size.set = [access](Object& o, const QString& t, QString* e) {
        double v = 0;
        if (!parseFontSize(t, &v, e)) return false;
        access(o).size = v;
        return true;
    };
    out.push_back(size);
    // These four flags get no default, so they are always written.
    out.push_back(boolProp(QStringLiteral("bold"),
                           [access](Object& o) -> bool& { return access(o).bold; }));
    out.push_back(boolProp(QStringLiteral("italic"),
                           [access](Object& o) -> bool& { return access(o).italic; }));
    out.push_back(boolProp(QStringLiteral("underline"),
                           [access](Object& o) -> bool& { return access(o).underline; }));
    out.push_back(boolProp(QStringLiteral("strikeOut"),
                           [access](Object& o) -> bool& { return access(o).strikeOut; }));
}

// frame, frameColor, frameWidth of the Frame `access` reaches.
template <class Access>
void addFrame(Decls& out, Access access) {
    // The sides travel as a comma list such as "left,top"; parseFrameSides and frameSidesText
    // convert between that text and the bit set.
    PropertyDecl sides;
    sides.name = QStringLiteral("frame");
    sides.type = PropertyType::FrameSides;
    sides.get = [access](const Object& o) {
        return frameSidesText(access(const_cast<Object&>(o)).lines);
    };
    sides.set = [access](Object& o, const QString& t, QString* e) {
        uint8_t v = 0;
        if (!parseFrameSides(t, &v, e)) return false;
        access(o).lines = v;
        return true;
    };
    out.push_back(sides);
    out.push_back(colorProp(QStringLiteral("frameColor"),
                            [access](Object& o) -> uint32_t& { return access(o).color; }));
    out.push_back(lengthProp(QStringLiteral("frameWidth"),
                             [access](Object& o) -> double& { return access(o).width; }));
}

// Shared by all kinds: name and cell are written only when non-empty, and visible and printable
// only when false.
void addCommon(Decls& out, bool signedSize = false) {
    out.push_back(textProp(
        QStringLiteral("name"), [](Object& o) -> QString& { return o.name; }, PropertyType::Text,
        true));
    // left and top may always be negative. width and height may be negative only with signedSize,
    // which only lineDecls passes; this matches checkObject's exemption of lines from the
    // negative-size check.
    const PropertyType size = signedSize ? PropertyType::SignedLength : PropertyType::Length;
    out.push_back(lengthProp(QStringLiteral("left"), [](Object& o) -> double& { return o.left; },
                             PropertyType::SignedLength));
    out.push_back(lengthProp(QStringLiteral("top"), [](Object& o) -> double& { return o.top; },
                             PropertyType::SignedLength));
    out.push_back(
        lengthProp(QStringLiteral("width"), [](Object& o) -> double& { return o.width; }, size));
    out.push_back(
        lengthProp(QStringLiteral("height"), [](Object& o) -> double& { return o.height; }, size));
    out.push_back(
        boolProp(QStringLiteral("visible"), [](Object& o) -> bool& { return o.visible; }, 1));
    out.push_back(
        boolProp(QStringLiteral("printable"), [](Object& o) -> bool& { return o.printable; }, 1));
    out.push_back(textProp(
        QStringLiteral("cell"), [](Object& o) -> QString& { return o.cellOf; },
        PropertyType::BandRef, true));
}

// How an object of a band gives way: `shift` below objects that grew, `stretchToBand` (only for
// kinds that can take a taller box). Written only when set, so older files read and save as they
// were.
void addLayout(Decls& out, bool stretchable) {
    // shift uses its own writtenWhen because enumProp takes no default. stretchToBand is written
    // only when true.
    PropertyDecl shift = enumProp<ShiftMode>(QStringLiteral("shift"), kShiftModes,
                                             [](Object& o) -> ShiftMode& { return o.shift; });
    shift.writtenWhen = [](const Object& o) { return o.shift != ShiftMode::Never; };
    out.push_back(shift);
    if (stretchable)
        out.push_back(boolProp(QStringLiteral("stretchToBand"),
                               [](Object& o) -> bool& { return o.stretchToBand; }, 0));
}

Decls pageDecls() {
    Decls d;
    addCommon(d);
    // On a page, every common property except name is made non-editable; the page's size comes
    // from the paper and margin properties instead.
    for (auto& p : d)
        if (p.name != QLatin1String("name")) p.editable = false;  // a page's place is the paper
    PropertyDecl code;
    code.name = QStringLiteral("paperCode");
    code.type = PropertyType::Integer;
    code.get = [](const Object& o) { return QString::number(as<Page>(o).paperCode); };
    // Setting a code also sets paperWidth and paperHeight when paperSizeFromCode knows it. An
    // unknown code is stored but keeps the previous size, and a later explicit paperWidth or
    // paperHeight overrides the table size.
    code.set = [](Object& o, const QString& t, QString* e) {
        int v = 0;
        if (!parseInteger(QStringLiteral("paperCode"), t, &v, e)) return false;
        Page& p = as<Page>(o);
        p.paperCode = v;
        double w = 0, h = 0;
        if (paperSizeFromCode(v, &w, &h)) {
            p.paperWidth = w;
            p.paperHeight = h;
        }
        return true;
    };
    d.push_back(code);
    d.push_back(lengthProp(QStringLiteral("paperWidth"),
                           [](Object& o) -> double& { return as<Page>(o).paperWidth; }));
    d.push_back(lengthProp(QStringLiteral("paperHeight"),
                           [](Object& o) -> double& { return as<Page>(o).paperHeight; }));
    d.push_back(enumProp<Orientation>(
        QStringLiteral("orientation"), kOrientations,
        [](Object& o) -> Orientation& { return as<Page>(o).orientation; }));
    d.push_back(lengthProp(QStringLiteral("marginLeft"),
                           [](Object& o) -> double& { return as<Page>(o).marginLeft; }));
    d.push_back(lengthProp(QStringLiteral("marginTop"),
                           [](Object& o) -> double& { return as<Page>(o).marginTop; }));
    d.push_back(lengthProp(QStringLiteral("marginRight"),
                           [](Object& o) -> double& { return as<Page>(o).marginRight; }));
    d.push_back(lengthProp(QStringLiteral("marginBottom"),
                           [](Object& o) -> double& { return as<Page>(o).marginBottom; }));
    return d;
}

// printOnFirstPage and stretch default to true, and the other band flags to false; each is written
// only when it differs. dataset is written only when set.
Decls bandDecls() {
    Decls d;
    addCommon(d);
    d.push_back(textProp(
        QStringLiteral("dataset"), [](Object& o) -> QString& { return as<Band>(o).dataset; },
        PropertyType::Dataset, true));
    d.push_back(boolProp(QStringLiteral("printOnFirstPage"),
                         [](Object& o) -> bool& { return as<Band>(o).printOnFirstPage; }, 1));
    d.push_back(boolProp(QStringLiteral("reprintOnNewPage"),
                         [](Object& o) -> bool& { return as<Band>(o).reprintOnNewPage; }, 0));
    d.push_back(boolProp(QStringLiteral("startNewPage"),
                         [](Object& o) -> bool& { return as<Band>(o).startNewPage; }, 0));
    d.push_back(
        boolProp(QStringLiteral("stretch"), [](Object& o) -> bool& { return as<Band>(o).stretch; },
                 1));
    d.push_back(boolProp(QStringLiteral("keepWithNext"),
                         [](Object& o) -> bool& { return as<Band>(o).keepWithNext; }, 0));
    d.push_back(boolProp(QStringLiteral("keepTogether"),
                         [](Object& o) -> bool& { return as<Band>(o).keepTogether; }, 0));
    return d;
}

Decls memoDecls() {
    Decls d;
    addCommon(d);
    addLayout(d, true);
    addFont(d, [](Object& o) -> FontSpec& { return as<Memo>(o).font; });
    d.push_back(colorProp(QStringLiteral("color"),
                          [](Object& o) -> uint32_t& { return as<Memo>(o).textColor; }));
    d.push_back(
        colorProp(QStringLiteral("fill"), [](Object& o) -> uint32_t& { return as<Memo>(o).fill; }));
    addFrame(d, [](Object& o) -> Frame& { return as<Memo>(o).frame; });
    d.push_back(enumProp<HAlign>(QStringLiteral("hAlign"), kHAlign,
                                 [](Object& o) -> HAlign& { return as<Memo>(o).hAlign; }));
    d.push_back(enumProp<VAlign>(QStringLiteral("vAlign"), kVAlign,
                                 [](Object& o) -> VAlign& { return as<Memo>(o).vAlign; }));
    d.push_back(boolProp(QStringLiteral("wordWrap"),
                         [](Object& o) -> bool& { return as<Memo>(o).wordWrap; }));
    d.push_back(boolProp(QStringLiteral("stretch"),
                         [](Object& o) -> bool& { return as<Memo>(o).stretch; }));
    d.push_back(boolProp(QStringLiteral("expressions"),
                         [](Object& o) -> bool& { return as<Memo>(o).expressionsEnabled; }));
    d.push_back(textProp(
        QStringLiteral("style"), [](Object& o) -> QString& { return as<Memo>(o).style; },
        PropertyType::StyleRef, true));
    PropertyDecl format;
    format.name = QStringLiteral("format");
    format.type = PropertyType::Format;
    // Kind::Number with pattern "0.00" gives "number:0.00", and a pattern without a kind still
    // writes "none:" followed by the pattern.
    format.get = [](const Object& o) {
        const DisplayFormat& f = as<Memo>(o).format;
        // No format is not written; "none" reads back as no format.
        if (f.kind == DisplayFormat::Kind::None && f.pattern.isEmpty()) return QStringLiteral("none");
        return kFormats.value(static_cast<int>(f.kind)) + QLatin1Char(':') + f.pattern;
    };
    // The kind is the text before the first colon, matched without regard to case, and everything
    // after that colon is the pattern, so "datetime:hh:nn" keeps "hh:nn". With no colon the
    // pattern is cleared. An unknown kind fails before the memo is touched.
    format.set = [](Object& o, const QString& f, QString* e) {
        const int colon = static_cast<int>(f.indexOf(QLatin1Char(':')));
        const QString kind = colon < 0 ? f : f.left(colon);
        int k = -1;
        for (int i = 0; i < kFormats.size(); ++i)
            if (kind.compare(kFormats[i], Qt::CaseInsensitive) == 0) k = i;
        if (k < 0) {
            setError(e, QStringLiteral("attribute format: unknown kind \"%1\"").arg(kind));
            return false;
        }
        DisplayFormat& df = as<Memo>(o).format;
        df.kind = static_cast<DisplayFormat::Kind>(k);
        df.pattern = colon < 0 ? QString() : f.mid(colon + 1);
        return true;
    };
    // Mirrors get: a format is written only when get would return more than the bare "none".
    format.writtenWhen = [](const Object& o) {
        const DisplayFormat& f = as<Memo>(o).format;
        return f.kind != DisplayFormat::Kind::None || !f.pattern.isEmpty();
    };
    d.push_back(format);

    // The memo text is declared under the element Text with content set, unlike the
    // attribute-style properties above.
    PropertyDecl text = textProp(
        QStringLiteral("Text"), [](Object& o) -> QString& { return as<Memo>(o).text; },
        PropertyType::MultilineText);
    text.element = QStringLiteral("Text");
    text.content = true;
    d.push_back(text);

    // The highlight: a child element written only when set; its font only when it replaces the
    // memo's.
    const QString hl = QStringLiteral("Highlight");
    // The highlight's declarations are built in a list of their own, so element can be set on all
    // of them in one loop before they join the memo's list.
    auto highlight = [](Object& o) -> Highlight& { return as<Memo>(o).highlight; };
    Decls h;
    h.push_back(textProp(
        QStringLiteral("condition"), [highlight](Object& o) -> QString& {
            return highlight(o).condition;
        },
        PropertyType::Expression));
    h.push_back(boolProp(QStringLiteral("setFont"),
                         [highlight](Object& o) -> bool& { return highlight(o).setFont; }));
    // fontAt marks where addFont's six declarations begin, so only those get the setFont
    // condition. condition, setFont, color and fill keep their own rules: condition is always
    // written.
    const size_t fontAt = h.size();
    addFont(h, [highlight](Object& o) -> FontSpec& { return highlight(o).font; });
    for (size_t i = fontAt; i < h.size(); ++i)
        h[i].writtenWhen = [](const Object& o) { return as<Memo>(o).highlight.setFont; };
    h.push_back(colorProp(QStringLiteral("color"),
                          [highlight](Object& o) -> uint32_t& { return highlight(o).textColor; }));
    h.push_back(colorProp(QStringLiteral("fill"),
                          [highlight](Object& o) -> uint32_t& { return highlight(o).fill; }));
    for (auto& p : h) {
        p.element = hl;
        d.push_back(p);
    }
    return d;
}

Decls pictureDecls() {
    Decls d;
    addCommon(d);
    addLayout(d, false);
    // These picture flags get no default, so they are always written.
    d.push_back(boolProp(QStringLiteral("autoSize"),
                         [](Object& o) -> bool& { return as<Picture>(o).autoSize; }));
    d.push_back(boolProp(QStringLiteral("stretch"),
                         [](Object& o) -> bool& { return as<Picture>(o).stretch; }));
    d.push_back(boolProp(QStringLiteral("keepAspect"),
                         [](Object& o) -> bool& { return as<Picture>(o).keepAspect; }));
    d.push_back(colorProp(QStringLiteral("frameColor"),
                          [](Object& o) -> uint32_t& { return as<Picture>(o).frameColor; }));
    PropertyDecl source;
    source.name = QStringLiteral("source");
    source.type = PropertyType::Rect;
    // A source at 10,20 of size 300x200 reads "10,20,300,200".
    source.get = [](const Object& o) {
        // An empty source (the whole image) is not written; it reads back from "0,0,0,0".
        const QRectF& s = as<Picture>(o).source;
        return QStringLiteral("%1,%2,%3,%4")
            .arg(lengthText(s.x()), lengthText(s.y()), lengthText(s.width()),
                 lengthText(s.height()));
    };
    source.set = [](Object& o, const QString& t, QString* e) {
        const QStringList parts = t.split(QLatin1Char(','));
        bool ok = parts.size() == 4;
        double v[4] = {0, 0, 0, 0};
        for (int i = 0; ok && i < 4; ++i) v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || v[2] < 0 || v[3] < 0) {
            setError(e, QStringLiteral("attribute source: \"%1\" is not x,y,width,height").arg(t));
            return false;
        }
        as<Picture>(o).source = QRectF(v[0], v[1], v[2], v[3]);
        return true;
    };
    // QRectF::isEmpty is true whenever width or height is not positive, so a source with zero
    // width is not written either.
    source.writtenWhen = [](const Object& o) { return !as<Picture>(o).source.isEmpty(); };
    d.push_back(source);
    return d;
}

// Lines pass signedSize, so a width such as -50 parses where other kinds would reject it.
Decls lineDecls() {
    Decls d;
    addCommon(d, true);
    addLayout(d, true);
    d.push_back(colorProp(QStringLiteral("color"),
                          [](Object& o) -> uint32_t& { return as<LineObject>(o).color; }));
    d.push_back(lengthProp(QStringLiteral("lineWidth"),
                           [](Object& o) -> double& { return as<LineObject>(o).lineWidth; }));
    return d;
}

Decls shapeDecls() {
    Decls d;
    addCommon(d);
    addLayout(d, true);
    d.push_back(enumProp<Shape::Form>(QStringLiteral("form"), kForms, [](Object& o) -> Shape::Form& {
        return as<Shape>(o).form;
    }));
    d.push_back(
        colorProp(QStringLiteral("color"), [](Object& o) -> uint32_t& { return as<Shape>(o).color; }));
    d.push_back(
        colorProp(QStringLiteral("fill"), [](Object& o) -> uint32_t& { return as<Shape>(o).fill; }));
    d.push_back(lengthProp(QStringLiteral("lineWidth"),
                           [](Object& o) -> double& { return as<Shape>(o).lineWidth; }));
    return d;
}

Decls richTextDecls() {
    Decls d;
    addCommon(d);
    addLayout(d, true);
    addFont(d, [](Object& o) -> FontSpec& { return as<RichText>(o).font; });
    d.push_back(colorProp(QStringLiteral("color"),
                          [](Object& o) -> uint32_t& { return as<RichText>(o).textColor; }));
    d.push_back(colorProp(QStringLiteral("fill"),
                          [](Object& o) -> uint32_t& { return as<RichText>(o).fill; }));
    addFrame(d, [](Object& o) -> Frame& { return as<RichText>(o).frame; });
    d.push_back(boolProp(QStringLiteral("stretch"),
                         [](Object& o) -> bool& { return as<RichText>(o).stretch; }));
    return d;
}

// Every axis property gets the given element, so XAxis and YAxis carry the same names under
// different elements. realProp lets min, max and step hold NaN, and format is written only when
// set.
template <class Access>
void addAxis(Decls& out, const QString& element, Access axis) {
    Decls a;
    a.push_back(textProp(QStringLiteral("title"),
                         [axis](Object& o) -> QString& { return axis(o).title; }));
    a.push_back(boolProp(QStringLiteral("titleVisible"),
                         [axis](Object& o) -> bool& { return axis(o).titleVisible; }));
    a.push_back(boolProp(QStringLiteral("labels"),
                         [axis](Object& o) -> bool& { return axis(o).labelsVisible; }));
    a.push_back(
        boolProp(QStringLiteral("auto"), [axis](Object& o) -> bool& { return axis(o).autoScale; }));
    a.push_back(
        realProp(QStringLiteral("min"), [axis](Object& o) -> double& { return axis(o).minimum; }));
    a.push_back(
        realProp(QStringLiteral("max"), [axis](Object& o) -> double& { return axis(o).maximum; }));
    a.push_back(
        realProp(QStringLiteral("step"), [axis](Object& o) -> double& { return axis(o).step; }));
    a.push_back(textProp(
        QStringLiteral("format"), [axis](Object& o) -> QString& { return axis(o).labelFormat; },
        PropertyType::Text, true));
    for (auto& p : a) {
        p.element = element;
        out.push_back(p);
    }
}

Decls chartDecls() {
    Decls d;
    addCommon(d);
    addLayout(d, false);
    addFont(d, [](Object& o) -> FontSpec& { return as<Chart>(o).font; });
    d.push_back(
        textProp(QStringLiteral("title"), [](Object& o) -> QString& { return as<Chart>(o).title; }));
    d.push_back(boolProp(QStringLiteral("titleVisible"),
                         [](Object& o) -> bool& { return as<Chart>(o).titleVisible; }));
    d.push_back(
        boolProp(QStringLiteral("grid"), [](Object& o) -> bool& { return as<Chart>(o).grid; }));
    d.push_back(boolProp(QStringLiteral("legend"),
                         [](Object& o) -> bool& { return as<Chart>(o).legendVisible; }));
    d.push_back(
        colorProp(QStringLiteral("fill"), [](Object& o) -> uint32_t& { return as<Chart>(o).fill; }));
    d.push_back(colorProp(QStringLiteral("frameColor"),
                          [](Object& o) -> uint32_t& { return as<Chart>(o).frameColor; }));
    addAxis(d, QStringLiteral("XAxis"), [](Object& o) -> ChartAxis& { return as<Chart>(o).xAxis; });
    addAxis(d, QStringLiteral("YAxis"), [](Object& o) -> ChartAxis& { return as<Chart>(o).yAxis; });
    return d;
}

// page uses textProp without onlyWhenSet, so it is written even when empty; checkObject reports an
// empty one.
Decls subreportDecls() {
    Decls d;
    addCommon(d);
    d.push_back(textProp(
        QStringLiteral("page"), [](Object& o) -> QString& { return as<Subreport>(o).page; },
        PropertyType::PageRef));
    return d;
}

}  // namespace

// The tables are built once, on the first call, as a function-local static. A kind missing from
// the map makes at() throw std::out_of_range.
const std::vector<PropertyDecl>& propertiesOf(ObjectKind kind) {
    static const std::map<ObjectKind, Decls> tables = {
        {ObjectKind::Page, pageDecls()},         {ObjectKind::Band, bandDecls()},
        {ObjectKind::Memo, memoDecls()},         {ObjectKind::Picture, pictureDecls()},
        {ObjectKind::Line, lineDecls()},         {ObjectKind::Shape, shapeDecls()},
        {ObjectKind::RichText, richTextDecls()}, {ObjectKind::Chart, chartDecls()},
        {ObjectKind::Subreport, subreportDecls()}};
    return tables.at(kind);
}

// Linear search by key through the kind's table; returns nullptr when that kind has no such
// property.
const PropertyDecl* findProperty(ObjectKind kind, const QString& key) {
    for (const PropertyDecl& d : propertiesOf(kind))
        if (d.key() == key) return &d;
    return nullptr;
}

// An unknown key gives an empty string, the same result as an empty value.
QString propertyValue(const Object& object, const QString& key) {
    const PropertyDecl* d = findProperty(object.kind(), key);
    return d ? d->get(object) : QString();
}

// An unknown key fails with "no property" and the key. Otherwise the declaration's set does the
// parsing and reports its own error.
bool setPropertyValue(Object& object, const QString& key, const QString& text, QString* error) {
    const PropertyDecl* d = findProperty(object.kind(), key);
    if (!d) {
        setError(error, QStringLiteral("no property %1").arg(key));
        return false;
    }
    return d->set(object, text, error);
}

// Returns an empty string when the object passes, otherwise a short problem text. Lines skip the
// size check because their width and height may be negative.
QString checkObject(const Object& o) {
    if (o.kind() != ObjectKind::Line && (o.width < 0 || o.height < 0))
        return QStringLiteral("negative size");
    if (o.kind() == ObjectKind::Page) {
        const auto& p = static_cast<const Page&>(o);
        // Paper under 10 units on either side is rejected before the margins are looked at.
        if (p.paperWidth < 10 || p.paperHeight < 10) return QStringLiteral("paper too small");
        // Margins are checked against the oriented page size and must leave room strictly greater
        // than zero: on a page 300 wide, left and right margins of 150 each sum to 300 and fail.
        if (p.marginLeft < 0 || p.marginTop < 0 || p.marginRight < 0 || p.marginBottom < 0 ||
            p.marginLeft + p.marginRight >= p.pageWidth() ||
            p.marginTop + p.marginBottom >= p.pageHeight())
            return QStringLiteral("margins leave no room on the page");
        return {};
    }
    if (o.kind() == ObjectKind::Subreport && static_cast<const Subreport&>(o).page.isEmpty())
        return QStringLiteral("subreport without a page");
    return {};
}

// Shortest text that reads back as the same double: saving and loading changes nothing.
QString lengthText(double v) {
    // 0.1 gives "0.1" instead of a 17-digit form, and that text still parses back to the same
    // double.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Uses 17 significant digits, so 0.1 gives "0.10000000000000001". NaN is spelled "nan", which
// parseReal accepts.
QString exactNumberText(double v) {
    return std::isnan(v) ? QStringLiteral("nan") : QString::number(v, 'g', 17);
}

bool parseLength(const QString& n, const QString& text, double* out, QString* error) {
    QString s = text.trimmed();
    double scale = 1.0;
    // The "mm" suffix scales by 96/25.4, so "25.4mm" stores 96, while "10" with no suffix stores
    // 10 unchanged.
    if (s.endsWith(QLatin1String("mm"))) {
        scale = 96.0 / 25.4;
        s.chop(2);
    }
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e6) {
        setError(error, QStringLiteral("attribute %1: \"%2\" is not a length").arg(n, text));
        return false;
    }
    *out = v * scale;
    return true;
}

bool parseInteger(const QString& n, const QString& text, int* out, QString* error) {
    bool ok = false;
    // Surrounding spaces are trimmed; any other non-integer text fails with the attribute name in
    // the message.
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        setError(error, QStringLiteral("attribute %1: \"%2\" is not an integer").arg(n, text));
        return false;
    }
    *out = v;
    return true;
}

bool parseBool(const QString& n, const QString& text, bool* out, QString* error) {
    // Accepts true, 1 and yes, or false, 0 and no, in any case after trimming, so " YES " gives
    // true.
    const QString s = text.trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes")) {
        *out = true;
        return true;
    }
    if (s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no")) {
        *out = false;
        return true;
    }
    setError(error, QStringLiteral("attribute %1: \"%2\" is not true or false").arg(n, text));
    return false;
}

bool parseColor(const QString& n, const QString& text, uint32_t* out, QString* error) {
    // Which colour texts are accepted is left entirely to xml::colorFromText; only the message is
    // added here.
    if (xml::colorFromText(text, out)) return true;
    setError(error, QStringLiteral("attribute %1: \"%2\" is not a colour").arg(n, text));
    return false;
}

bool parseReal(const QString& n, const QString& text, double* out, QString* error) {
    bool ok = false;
    const QString s = text.trimmed();
    const double v = s.toDouble(&ok);
    if (!ok && s.compare(QLatin1String("nan"), Qt::CaseInsensitive) != 0) {
        setError(error, QStringLiteral("attribute %1: \"%2\" is not a number").arg(n, text));
        return false;
    }
    *out = ok ? v : NAN;
    return true;
}

bool parseFontSize(const QString& text, double* out, QString* error) {
    bool ok = false;
    const double s = text.toDouble(&ok);
    // The negated test also rejects NaN, which fails every comparison. 0 and 1000.5 fail, and 1000
    // passes.
    if (!ok || !(s > 0 && s <= 1000)) {
        setError(error, QStringLiteral("attribute size: \"%1\" is not a font size").arg(text));
        return false;
    }
    *out = s;
    return true;
}

bool parseFrameSides(const QString& text, uint8_t* out, QString* error) {
    uint8_t lines = Frame::None;
    // Parts are split on commas, trimmed and lower-cased, and their bits are ORed, so "Left, top"
    // gives Left|Top. Empty parts are skipped and "none" adds nothing, so an empty text yields
    // Frame::None. An unknown part fails and leaves *out unwritten.
    for (QString p : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        p = p.trimmed().toLower();
        if (p == QLatin1String("left"))
            lines |= Frame::Left;
        else if (p == QLatin1String("top"))
            lines |= Frame::Top;
        else if (p == QLatin1String("right"))
            lines |= Frame::Right;
        else if (p == QLatin1String("bottom"))
            lines |= Frame::Bottom;
        else if (p == QLatin1String("all"))
            lines |= Frame::All;
        else if (p != QLatin1String("none")) {
            setError(error, QStringLiteral("attribute frame: unknown side \"%1\"").arg(p));
            return false;
        }
    }
    *out = lines;
    return true;
}

// Sides are written in a fixed order, left, top, right, bottom, so "top,left" reads back as
// "left,top". Exactly the All mask writes "all", and zero writes "none".
QString frameSidesText(uint8_t lines) {
    if (lines == Frame::All) return QStringLiteral("all");
    QStringList sides;
    if (lines & Frame::Left) sides << QStringLiteral("left");
    if (lines & Frame::Top) sides << QStringLiteral("top");
    if (lines & Frame::Right) sides << QStringLiteral("right");
    if (lines & Frame::Bottom) sides << QStringLiteral("bottom");
    return sides.isEmpty() ? QStringLiteral("none") : sides.join(QLatin1Char(','));
}

bool parseEnum(const QString& n, const QString& text, const QStringList& choices, int* out,
               QString* error) {
    // Returns the index of the first match after trimming, ignoring case; callers cast that index
    // to their enum.
    const QString s = text.trimmed();
    for (int i = 0; i < choices.size(); ++i)
        if (s.compare(choices[i], Qt::CaseInsensitive) == 0) {
            *out = i;
            return true;
        }
    setError(error, QStringLiteral("attribute %1: unknown value \"%2\"").arg(n, s));
    return false;
}

namespace {
// Order follows the ObjectKind numbering: elementName indexes this list with a kind, and newObject
// casts a name's position back to a kind.
const QStringList kElementNames = {QStringLiteral("Page"),      QStringLiteral("Band"),
                                   QStringLiteral("Memo"),      QStringLiteral("Picture"),
                                   QStringLiteral("Line"),      QStringLiteral("Shape"),
                                   QStringLiteral("Subreport"), QStringLiteral("RichText"),
                                   QStringLiteral("Chart")};
}  // namespace

// A kind past the end of the list gives an empty string.
QString elementName(ObjectKind kind) {
    return kElementNames.value(static_cast<int>(kind));
}

std::unique_ptr<Object> newObject(const QString& name) {
    // The name must match an entry exactly, case included, so "memo" does not map to position 2.
    switch (static_cast<ObjectKind>(kElementNames.indexOf(name))) {
        case ObjectKind::Page:
            return std::make_unique<Page>();
        case ObjectKind::Band:
            return std::make_unique<Band>();
        case ObjectKind::Memo:
            return std::make_unique<Memo>();
        case ObjectKind::Picture:
            return std::make_unique<Picture>();
        case ObjectKind::Line:
            return std::make_unique<LineObject>();
        case ObjectKind::Shape:
            return std::make_unique<Shape>();
        case ObjectKind::Subreport:
            return std::make_unique<Subreport>();
        case ObjectKind::RichText:
            return std::make_unique<RichText>();
        case ObjectKind::Chart:
            return std::make_unique<Chart>();
    }
    return nullptr;
}

QString bandKindName(BandKind kind) {
    return kBandKinds.value(static_cast<int>(kind));
}

bool bandKindFromName(const QString& name, BandKind* out) {
    int k = 0;
    // Parses with a null error pointer, so a failure yields no message. Case is ignored, so
    // "pageheader" gives the kind at position 2.
    if (!parseEnum(QStringLiteral("kind"), name, kBandKinds, &k, nullptr)) return false;
    *out = static_cast<BandKind>(k);
    return true;
}

}  // namespace tiberlan::engine
