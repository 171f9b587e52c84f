// The designer's own texts in Russian and English.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "engine/Properties.h"

namespace tiberlan::engine::designer {

// 1 Russian (default), 2 English; other values mean Russian.
void setLanguage(int language);
int language();
// The text named `key` in the current language; the key itself when unknown.
QString text(const char* key);
// The same, empty when unknown (the engine's preview asks for its texts this way).
QString knownText(const QString& key);

// A property's name as the editor shows it ("Highlight.color" -> "Выделение: цвет"); the key
// itself when it has no name of its own.
QString propertyCaption(const QString& key);
// A value as the editor shows it (lengths in mm rounded to 0.01, yes/no), for undo captions.
QString valueCaption(PropertyType type, const QString& value);
// An enumerated value ("center"), a colour ("#ff0000", "none") and a paper code ("9") as the
// editor shows them; the file's text itself when it has no name.
QString enumCaption(const QString& value);
QString colorCaption(const QString& value);
QString paperCaption(const QString& code);
// A typed colour back to the file's text: a colour name in either language, "no colour", or the
// text as typed (hexadecimal).
QString colorFromDisplay(const QString& typed);
// The paper sizes the editor offers: code and name.
std::vector<std::pair<int, QString>> paperChoices();
// A length as the property editor shows it ("26.46 mm") and a typed one back to the file's
// report units: a bare number is in the unit shown.
QString lengthForDisplay(const QString& units);
QString lengthFromDisplay(const QString& typed);
// An engine message (expression parser, value checks) in the current language.
QString messageText(const QString& message);

}  // namespace tiberlan::engine::designer
