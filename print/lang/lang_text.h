#pragma once
// Language index of the process and the line selection of the program's bilingual texts.
//
// A bilingual text is one string whose lines are the languages in the order Russian, English
// ("Да\r\nYes"). The line of the current language is chosen here; no text has a Spanish line, so
// Spanish falls back to the first.
#include <QString>

// 0 until the language module exists; then 1 Russian, 2 English, 3 Spanish.
extern int LangIndex;

// The line of `text` for the current language: the first line for index 1, the second (or the
// first when there is none) for 2, the third (or the first) for 3. An index outside 1..3 is set
// to 1. Lines break at CR LF, a lone CR or a lone LF; a text without lines comes back unchanged.
QString LangText(const QString& text);
QString LangText(const char* utf8Text);

namespace tiberlan::lang {

// Shows `bilingual` in an error box (OK button) in the current language.
void showError(const QString& bilingual);
void showError(const char* utf8Bilingual);

}  // namespace tiberlan::lang
