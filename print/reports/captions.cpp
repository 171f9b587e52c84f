/*
 * Splits the tab-separated caption dictionary into parallel Russian and English columns and uses
 * them to rewrite report memos: captionColumns builds the columns, translateLine looks up a line's
 * caption part through findCaption, and translateDefinition applies it to every memo line of a
 * definition.
 */
#include "reports/captions.h"

#include "engine/Model.h"

namespace tiberlan::reports {

CaptionColumns captionColumns() {
    CaptionColumns c;
    c.russian.reserve(kCaptionRows);
    c.english.reserve(kCaptionRows);
    for (const char* row : kCaptionDictionary) {
        const QString s = QString::fromUtf8(row);
        // A row without a tab gives -1: left(-1) and mid(0) both return the whole row, so both
        // columns get the same text.
        const qsizetype tab = s.indexOf(QLatin1Char('\t'));
        c.russian << s.left(tab);
        c.english << s.mid(tab + 1);
    }
    return c;
}

int findCaption(const QStringList& column, const QString& caption) {
    for (qsizetype i = 0; i < column.size(); ++i)
        if (column[i].compare(caption, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

QString translateLine(const CaptionColumns& dict, const QString& line) {
    const qsizetype bracket = line.indexOf(QLatin1Char('['));
    const QString caption = bracket < 0 ? line : line.left(bracket);
    const QString expression = bracket < 0 ? QString() : line.mid(bracket + 1);
    const int row = findCaption(dict.russian, caption);
    if (row < 0) return line;
    QString out = dict.english[row];
    // expression lacks the "[" that mid dropped, so it is put back before the rest.
    if (!expression.isEmpty()) out += QLatin1Char('[') + expression;
    return out;
}

void translateDefinition(engine::Definition& def, const CaptionColumns& dict) {
    const QString tahoma = QStringLiteral("Tahoma");
    for (engine::Style& s : def.styles) s.font.family = tahoma;
    for (engine::Object* o : def.allObjects()) {
        engine::Memo* m = o->asMemo();
        if (!m) continue;
        m->font.family = tahoma;
        QStringList lines = m->lines();
        for (QString& l : lines) l = translateLine(dict, l);
        m->setLines(lines);
    }
}

}  // namespace tiberlan::reports
