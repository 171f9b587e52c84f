#include "reports/rtf_text.h"

#include <QStringList>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "records/text.h"

namespace tiberlan::reports {

namespace {

// QString::fromStdString reads the records module's converted string as UTF-8.
QString fromAnsi(const std::string& bytes) {
    return QString::fromStdString(records::fromAnsi(bytes));
}

// Destinations whose text is not part of the document.
bool skippedDestination(const std::string& word) {
    // Matched by exact word: a control word not in this list leaves its group's text in the
    // output.
    static const char* const kSkipped[] = {
        "fonttbl", "colortbl",  "stylesheet", "info",      "pict",
        "header",  "footer",    "headerl",    "headerr",   "footerl",
        "footerr", "object",    "themedata",  "listtable", "listoverridetable",
        "rsidtbl", "generator", "xmlnstbl",   "datastore", "latentstyles"};
    for (const char* s : kSkipped)
        if (word == s) return true;
    return false;
}

}  // namespace

QString rtfToPlainText(const QByteArray& bytes) {
    // The plain-text path trims all surrounding whitespace, while the RTF path below only drops
    // trailing blanks of lines and blank end lines.
    if (!bytes.startsWith("{\\rtf")) return fromAnsi(bytes.toStdString()).trimmed();
    struct State {
        bool skip = false;
        int uc = 1;  // characters that stand in for a \u character
    };
    // Starts with one root state so that back() is always valid; the closing-brace step never pops
    // it.
    std::vector<State> stack{State{}};
    QString out;
    std::string pending;  // 8-bit characters not yet decoded
    // Bytes wait here so that text stays in order: every step that appends a QChar or a layout
    // mark directly flushes first.
    auto flush = [&] {
        if (!pending.empty()) out += fromAnsi(pending);
        pending.clear();
    };
    int skipChars = 0;  // fallback characters after \uN still to skip
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char ch = bytes[i];
        State& st = stack.back();
        if (ch == '{') {
            if (stack.size() < 256) stack.push_back(st);
            skipChars = 0;
            continue;
        }
        if (ch == '}') {
            // The root state stays, so an unbalanced closing brace cannot empty the stack.
            if (stack.size() > 1) stack.pop_back();
            skipChars = 0;
            continue;
        }
        // Raw line breaks are not text in RTF; only \par, \line and the like make lines.
        if (ch == '\r' || ch == '\n') continue;
        if (ch != '\\') {
            if (skipChars > 0) {
                --skipChars;
                continue;
            }
            if (!st.skip) pending += ch;
            continue;
        }
        // A control word or symbol.
        if (i + 1 >= n) break;
        const char next = bytes[i + 1];
        // An escaped backslash or brace is literal text, and it also counts as one fallback
        // character.
        if (next == '\\' || next == '{' || next == '}') {
            ++i;
            if (skipChars > 0) {
                --skipChars;
            } else if (!st.skip) {
                pending += next;
            }
            continue;
        }
        if (next == '\'') {
            // \'hh needs the bytes at i+2 and i+3; with fewer left the input is cut off and the
            // loop ends.
            if (i + 3 < n) {
                bool ok = false;
                // A pair that does not parse as hex is consumed but adds nothing; e.g. \'e9 adds
                // byte 0xE9 for ANSI decoding.
                const int v = bytes.mid(i + 2, 2).toInt(&ok, 16);
                i += 3;
                if (skipChars > 0) {
                    --skipChars;
                } else if (ok && !st.skip) {
                    pending += static_cast<char>(v);
                }
            } else {
                i = n;
            }
            continue;
        }
        // \* marks the group as an ignorable destination, whatever word follows it.
        if (next == '*') {
            st.skip = true;
            ++i;
            continue;
        }
        if (next == '~') {
            ++i;
            if (!st.skip) pending += ' ';
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(next))) {
            ++i;  // other control symbols (\- \_ \:) carry no text here
            continue;
        }
        qsizetype j = i + 1;
        std::string word;
        // The word is cut at 32 letters; letters after that are read as ordinary text on the next
        // iterations.
        while (j < n && std::isalpha(static_cast<unsigned char>(bytes[j])) && word.size() < 32)
            word += bytes[j++];
        bool hasParam = false;
        long param = 0;
        bool negative = false;
        if (j < n && bytes[j] == '-') {
            negative = true;
            ++j;
        }
        int digits = 0;
        while (j < n && std::isdigit(static_cast<unsigned char>(bytes[j]))) {
            // Only the first 10 digits are accumulated; further digits are consumed but ignored,
            // e.g. 123456789012 reads as 1234567890.
            if (digits < 10) param = param * 10 + (bytes[j] - '0');
            ++digits;
            ++j;
            hasParam = true;
        }
        if (negative) param = -param;
        if (j < n && bytes[j] == ' ') ++j;  // the delimiter belongs to the word
        // i lands on the last byte of the control word, so the loop increment resumes right after
        // it.
        i = j - 1;
        // Tested before the skip check, so a destination word marks its group skipped whatever
        // state it had.
        if (skippedDestination(word)) {
            st.skip = true;
            continue;
        }
        if (st.skip) continue;
        if (word == "par" || word == "line" || word == "sect" || word == "page") {
            flush();
            out += QLatin1Char('\n');
        } else if (word == "tab" || word == "cell") {
            flush();
            out += QLatin1Char('\t');
        } else if (word == "row") {
            flush();
            out += QLatin1Char('\n');
        } else if (word == "uc" && hasParam) {
            // The fallback count is clamped to 0..10 and, living in the group state, ends with the
            // group.
            st.uc = static_cast<int>(std::clamp(param, 0L, 10L));
        } else if (word == "u" && hasParam) {
            flush();
            const long code = param < 0 ? param + 65536 : param;
            if (code > 0 && code < 65536) out += QChar(static_cast<char16_t>(code));
            // The next st.uc characters (default 1) are the ANSI fallback of this character and
            // are dropped.
            skipChars = st.uc;
        } else if (word == "emdash") {
            flush();
            out += QChar(0x2014);
        } else if (word == "endash") {
            flush();
            out += QChar(0x2013);
        } else if (word == "bullet") {
            flush();
            out += QChar(0x2022);
        }
    }
    // Decodes bytes left after the last control word.
    flush();
    // Lines keep their inner layout; trailing blanks of lines and blank lines at the ends go.
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString& l : lines) {
        while (!l.isEmpty() && (l.back() == QLatin1Char(' ') || l.back() == QLatin1Char('\t')))
            l.chop(1);
    }
    while (!lines.isEmpty() && lines.front().isEmpty()) lines.removeFirst();
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tiberlan::reports
