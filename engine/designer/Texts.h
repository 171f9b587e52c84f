// The designer's own texts in Russian and English.
#pragma once

#include <QString>

namespace tiberlan::engine::designer {

// 1 Russian (default), 2 English; other values mean Russian.
void setLanguage(int language);
int language();
// The text named `key` in the current language; the key itself when unknown.
QString text(const char* key);
// The same, empty when unknown (the engine's preview asks for its texts this way).
QString knownText(const QString& key);

}  // namespace tiberlan::engine::designer
