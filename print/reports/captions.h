#pragma once
// The caption dictionary of the built-in report definitions and their English translation.
#include <QString>
#include <QStringList>
#include <array>

namespace tiberlan::engine {
class Definition;
}

namespace tiberlan::reports {

inline constexpr int kCaptionRows = 444;
// Each row: Russian caption, a tab, English caption.
extern const std::array<const char*, kCaptionRows> kCaptionDictionary;

// The two columns of the dictionary, row i of one translating row i of the other.
struct CaptionColumns {
    QStringList russian;
    QStringList english;
};
CaptionColumns captionColumns();

// Row of `caption` in `column`, compared whole and without regard to case; the first match
// wins; -1 when absent.
int findCaption(const QStringList& column, const QString& caption);

// One memo line in English: the part before the first "[" is looked up in the Russian column;
// when found it is replaced by the English row, and "[" with the rest follows unchanged. A line
// without an entry comes back as it was.
QString translateLine(const CaptionColumns& dict, const QString& line);

// Translates every memo of a definition line by line and gives it (and every style) the
// "Tahoma" font.
void translateDefinition(engine::Definition& def, const CaptionColumns& dict);

}  // namespace tiberlan::reports
