#include "lang/lang_text.h"

#include <QStringList>

#include "platform/message_sink.h"

int LangIndex = 0;

static QStringList splitLines(const QString& text) {
    // As a string list takes a text: every CR LF, CR or LF ends a line, and a final break adds
    // no empty line.
    QStringList lines;
    QString current;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            open = false;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open) lines << current;
    return lines;
}

QString LangText(const QString& text) {
    const QStringList lines = splitLines(text);
    if (LangIndex < 1 || LangIndex > 3) LangIndex = 1;
    if (lines.isEmpty()) return text;
    const qsizetype want = LangIndex - 1;
    return want < lines.size() ? lines[want] : lines[0];
}

QString LangText(const char* utf8Text) {
    return LangText(QString::fromUtf8(utf8Text));
}

namespace tiberlan::lang {

void showError(const QString& bilingual) {
    platform::showErrorMessage(LangText(bilingual));
}
void showError(const char* utf8Bilingual) {
    showError(QString::fromUtf8(utf8Bilingual));
}

}  // namespace tiberlan::lang
