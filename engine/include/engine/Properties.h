// The declared properties of pages, bands and objects: one table per kind, shared by the
// definition reader and writer and by the designer's property editor. A value travels as the
// text the definition file holds, so an edit, an undo and a saved file agree to the character.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Model.h"

namespace tiberlan::engine {

// Value types; the designer picks an editor widget by type.
enum class PropertyType {
    Text,
    MultilineText,
    Length,        // report units (a value with "mm" is accepted)
    SignedLength,  // lines run either way
    Bool,
    Integer,
    Real,  // "nan" accepted
    Color,
    Enum,
    FontFamily,
    FontSize,
    FrameSides,
    Format,      // "number:0.00", "datetime:dd.mm.yyyy", "general:8/5", "none"
    Dataset,     // user name of a dataset
    PageRef,     // name of a page
    BandRef,     // name of a horizontal band (cells of vertical bands)
    StyleRef,    // name of a style
    Expression,  // checked as typed
    Rect,        // "x,y,width,height"
};

struct PropertyDecl {
    QString name;     // attribute name in the file (or the child element holding the text)
    QString element;  // child element holding the attribute; empty: the object's own element
    PropertyType type = PropertyType::Text;
    QStringList choices;       // Enum: the values as written
    bool content = false;      // the text content of child element `element`
    bool editable = true;      // shown read-only in the editor when false
    std::function<QString(const Object&)> get;
    // Parses `text` as the reader does; on a bad value returns false with the reader's message.
    std::function<bool(Object&, const QString& text, QString* error)> set;
    // Written only when this holds (null: always).
    std::function<bool(const Object&)> writtenWhen;

    // "font", "Highlight.condition", "XAxis.title", "Text".
    QString key() const {
        if (content || element.isEmpty()) return content ? element : name;
        return element + QLatin1Char('.') + name;
    }
    bool written(const Object& o) const { return !writtenWhen || writtenWhen(o); }
};

// The properties of a kind in file order. Band kind and picture, rich-text and chart-series data
// are structure, not properties: the reader and writer handle them.
const std::vector<PropertyDecl>& propertiesOf(ObjectKind kind);
const PropertyDecl* findProperty(ObjectKind kind, const QString& key);
// Current value as written in the file; empty for an unknown key.
QString propertyValue(const Object& object, const QString& key);
// Sets a value from its file text; false with a message when the text is bad or the key unknown.
bool setPropertyValue(Object& object, const QString& key, const QString& text,
                      QString* error = nullptr);
// Checks that concern the object as a whole (negative sizes, margins, paper); empty when sound.
QString checkObject(const Object& object);

// Value parsers and writers shared with the definition format (messages name the attribute).
QString lengthText(double units);
QString exactNumberText(double v);  // 17 significant digits, "nan"
bool parseLength(const QString& attribute, const QString& text, double* out, QString* error);
bool parseInteger(const QString& attribute, const QString& text, int* out, QString* error);
bool parseBool(const QString& attribute, const QString& text, bool* out, QString* error);
bool parseColor(const QString& attribute, const QString& text, uint32_t* out, QString* error);
bool parseReal(const QString& attribute, const QString& text, double* out, QString* error);
bool parseFontSize(const QString& text, double* out, QString* error);
bool parseFrameSides(const QString& text, uint8_t* out, QString* error);
QString frameSidesText(uint8_t lines);
bool parseEnum(const QString& attribute, const QString& text, const QStringList& choices, int* out,
               QString* error);

// The file's element name of a kind ("Memo", "Band", ...) and a new object for an element name
// (null for names that are not objects).
QString elementName(ObjectKind kind);
std::unique_ptr<Object> newObject(const QString& elementName);

QString bandKindName(BandKind kind);
// False for an unknown name.
bool bandKindFromName(const QString& name, BandKind* out);

}  // namespace tiberlan::engine
