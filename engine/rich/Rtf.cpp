/*
 * Turns rich-text bytes into a RichDocument of paragraphs, table rows and formatted runs. parseRtf
 * hands the bytes to a Parser that scans them once: '{' pushes a copy of the current State and '}'
 * restores it, control words go to control(), and literal or \'hh bytes are decoded through the
 * active font's or the document's code page and appended by put(). Font and colour tables fill
 * parser fields read by later \f and \cf words, so a table must come before its use. readRichText
 * tries RTF first; on failure it shows plainText() as one paragraph per line, with a warning.
 */
#include "rich/Rtf.h"

#include <QHash>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "records/text.h"

namespace tiberlan::engine::detail {

// Flattens the document. A paragraph's runs are concatenated, a table row's cells are joined by
// tabs, U+2028 breaks become '\n', and paragraphs are joined by '\n'. A row with cells "a" and "b"
// followed by a paragraph "c" gives "a\tb\nc".
QString RichDocument::text() const {
    QStringList paras;
    for (const auto& p : paragraphs) {
        QString s;
        if (p.cells.empty()) {
            for (const auto& r : p.runs) s += r.text;
        } else {
            QStringList cells;
            for (const auto& c : p.cells) {
                QString t;
                for (const auto& r : c.runs) t += r.text;
                cells << t;
            }
            s = cells.join(QLatin1Char('\t'));
        }
        s.replace(QChar::LineSeparator, QLatin1Char('\n'));
        paras << s;
    }
    return paras.join(QLatin1Char('\n'));
}

namespace {

enum class CodePage { Cp1251, Cp1252, Cp866, Other };

CodePage codePageFromNumber(int n) {
    switch (n) {
        case 1251:
            return CodePage::Cp1251;
        case 866:
            return CodePage::Cp866;
        case 1252:
            return CodePage::Cp1252;
        default:
            return CodePage::Other;
    }
}

// Maps an \fcharset value; only the two commented charsets are recognised, and the rest become
// Other, which falls back to the document's code page.
CodePage codePageFromCharset(int charset) {
    switch (charset) {
        case 204:  // RUSSIAN_CHARSET
            return CodePage::Cp1251;
        case 0:  // ANSI_CHARSET
            return CodePage::Cp1252;
        default:
            return CodePage::Other;
    }
}

// Decodes one byte to one UTF-16 unit. ASCII passes through; other bytes go through the chosen
// table to UTF-8, and the first unit of the result is taken. An empty conversion gives '?'.
QChar decodeByte(unsigned char b, CodePage cp) {
    if (b < 0x80) return QChar(b);
    const char c = static_cast<char>(b);
    std::string u;
    switch (cp) {
        case CodePage::Cp1251:
            u = records::decode(std::string_view(&c, 1), records::CodePage::CP1251);
            break;
        case CodePage::Cp866:
            u = records::decode(std::string_view(&c, 1), records::CodePage::CP866);
            break;
        case CodePage::Cp1252:
            return QChar(b);  // Latin-1 agrees with 1252 outside 0x80-0x9F
        case CodePage::Other:
            u = records::fromAnsi(std::string_view(&c, 1));
            break;
    }
    const QString s = QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
    return s.isEmpty() ? QChar(u'?') : s.at(0);
}

// Formatting and destination of the current group. run() pushes a copy on '{' and restores it on
// '}', so every change made inside a group ends with it.
struct State {
    FontSpec font;
    int fontIndex = -1;
    uint32_t color = kBlack;
    HAlign align = HAlign::Left;
    int uc = 1;  // characters that stand in for a \uN
    bool skip = false;
    // Set by \intbl and cleared by \pard; while set, paragraph breaks become line breaks inside
    // the current cell.
    bool inTable = false;
    // Destinations with their own syntax.
    enum class Dest { Text, FontTable, ColorTable, Skip } dest = Dest::Text;
};

// One font-table entry, stored under its \fN number; a code page of Other means bytes in that font
// use the document's code page.
struct FontEntry {
    QString name;
    CodePage cp = CodePage::Other;
};

// Keeps only a reference to the input bytes, so the data must outlive the parser. All tables, the
// pending row and the document being built live in its fields.
class Parser {
  public:
    Parser(const QByteArray& d, const FontSpec& base, uint32_t baseColor)
        : d_(d), base_(base), baseColor_(baseColor) {}

    // Succeeds only when the outermost group closes; reaching the end of the bytes first, with any
    // group still open, is a failure.
    bool run(RichDocument* out, QString* error) {
        State st;
        st.font = base_;
        st.color = baseColor_;
        std::vector<State> stack;
        qsizetype i = 0;
        const qsizetype n = d_.size();
        int pendingSkip = 0;  // characters still to drop after a \uN
        bool started = false;
        while (i < n) {
            const char c = d_[i];
            if (c == '{') {
                // The depth is checked before pushing, so at most kMaxRtfDepth states are ever
                // saved.
                if (static_cast<int>(stack.size()) >= kMaxRtfDepth)
                    return fail(error, "groups nested too deeply");
                stack.push_back(st);
                ++i;
                started = true;
                pendingSkip = 0;
                continue;
            }
            if (c == '}') {
                if (stack.empty()) return fail(error, "unbalanced closing brace");
                // Runs before the outer state is restored, so a font entry whose group closes
                // without a ';' is still stored.
                finishDestination(st, stack.back());
                st = stack.back();
                stack.pop_back();
                ++i;
                pendingSkip = 0;
                if (stack.empty()) {
                    // The document's closing brace: whatever follows is ignored.
                    finish(out);
                    return true;
                }
                continue;
            }
            if (!started) return fail(error, "not RTF");
            if (c == '\\') {
                ++i;
                if (i >= n) break;
                const char k = d_[i];
                // A control word is its letters, then an optional '-' and digits as its parameter.
                // A single following space is its delimiter and is consumed, not printed.
                if (std::isalpha(static_cast<unsigned char>(k))) {
                    qsizetype s = i;
                    while (i < n && std::isalpha(static_cast<unsigned char>(d_[i]))) ++i;
                    const QByteArray word = d_.mid(s, i - s);
                    bool hasNum = false;
                    long long num = 0;
                    bool neg = false;
                    if (i < n && d_[i] == '-') {
                        neg = true;
                        ++i;
                    }
                    int digits = 0;
                    while (i < n && std::isdigit(static_cast<unsigned char>(d_[i]))) {
                        // Only the first ten digits count, and the value is then clamped to int:
                        // \fs99999999999 parses as 9999999999 and reaches control() as 2147483647.
                        if (digits < 10) num = num * 10 + (d_[i] - '0');
                        ++digits;
                        ++i;
                        hasNum = true;
                    }
                    if (neg) num = -num;
                    if (i < n && d_[i] == ' ') ++i;
                    control(word, hasNum,
                            static_cast<int>(std::clamp<long long>(num, -2147483647, 2147483647)),
                            st, pendingSkip);
                    // \binN: N raw bytes follow (picture data); they are never text or syntax.
                    if (word == "bin" && hasNum && num > 0)
                        i = std::min(n, i + static_cast<qsizetype>(num));
                    continue;
                }
                ++i;
                if (k == '\'') {
                    if (i + 2 > n) break;
                    bool ok = false;
                    const int b = d_.mid(i, 2).toInt(&ok, 16);
                    i += 2;
                    if (!ok) continue;
                    if (pendingSkip > 0) {
                        --pendingSkip;
                        continue;
                    }
                    if (st.dest == State::Dest::FontTable) {
                        fontName_ += decodeByte(static_cast<unsigned char>(b), cp_);
                        continue;
                    }
                    put(st, QString(decodeByte(static_cast<unsigned char>(b), currentCp(st))));
                    continue;
                }
                // \* makes the rest of the group an ignorable destination; the State is restored
                // at '}', so skipping ends there.
                if (k == '*') {
                    st.dest = State::Dest::Skip;
                    continue;
                }
                if (k == '\\' || k == '{' || k == '}') {
                    if (pendingSkip > 0) {
                        --pendingSkip;
                        continue;
                    }
                    put(st, QString(QLatin1Char(k)));
                    continue;
                }
                // \~ gives a no-break space, \_ a non-breaking hyphen, and a backslash before CR
                // or LF ends a paragraph.
                if (k == '~') put(st, QString(QChar(0x00A0)));
                if (k == '_') put(st, QString(QChar(0x2011)));
                if (k == '\r' || k == '\n') paragraph(st);
                continue;  // \- optional hyphen and unknown symbols print nothing
            }
            ++i;
            if (c == '\r' || c == '\n') continue;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (st.dest == State::Dest::FontTable) {
                if (c == ';')
                    fontDone();
                else
                    fontName_ += decodeByte(static_cast<unsigned char>(c), cp_);
                continue;
            }
            if (st.dest == State::Dest::ColorTable) {
                if (c == ';') {
                    // ';' ends a colour entry. One with no colour words, such as an empty first
                    // entry, takes baseColor_; otherwise \red255\green128\blue0; is stored opaque
                    // as 0xFFFF8000.
                    colors_.push_back(colorSet_ ? (0xFF000000u | (r_ << 16) | (g_ << 8) | b_)
                                                : baseColor_);
                    r_ = g_ = b_ = 0;
                    colorSet_ = false;
                }
                continue;
            }
            put(st, QString(decodeByte(static_cast<unsigned char>(c), currentCp(st))));
        }
        // Reached when the bytes run out while a group is still open, including when a control
        // sequence is cut off by the end.
        return fail(error, "the document ends inside a group");
    }

  private:
    bool fail(QString* error, const char* what) {
        if (error) *error = QString::fromLatin1(what);
        return false;
    }
    // A known font with its own charset or \cpg decides the code page; otherwise the \ansicpg
    // value in cp_ does.
    CodePage currentCp(const State& st) const {
        if (st.fontIndex >= 0) {
            auto it = fonts_.find(st.fontIndex);
            if (it != fonts_.end() && it->cp != CodePage::Other) return it->cp;
        }
        return cp_;
    }
    // Stores the gathered name under the last \fN seen, so a repeated number replaces the earlier
    // entry. Name and charset are reset for the next entry; fontNumber_ is not.
    void fontDone() {
        if (fontNumber_ >= 0) {
            FontEntry e;
            e.name = fontName_.trimmed();
            e.cp = fontCp_;
            fonts_.insert(fontNumber_, e);
        }
        fontName_.clear();
        fontCp_ = CodePage::Other;
    }
    void finishDestination(State& inner, const State& outer) {
        if (inner.dest == State::Dest::FontTable && !fontName_.isEmpty()) fontDone();
        (void)outer;
    }
    // Destination words are matched first and switch st.dest. Inside the font and colour tables
    // only their own words act. \ansicpg applies in any other destination. Once the destination is
    // Skip, nothing else changes state.
    void control(const QByteArray& w, bool hasNum, int num, State& st, int& pendingSkip) {
        // Destinations first: their contents are not text.
        static const char* const kSkipped[] = {"stylesheet",
                                               "info",
                                               "pict",
                                               "header",
                                               "footer",
                                               "headerl",
                                               "headerr",
                                               "footerl",
                                               "footerr",
                                               "fldinst",
                                               "object",
                                               "themedata",
                                               "colorschememapping",
                                               "latentstyles",
                                               "datastore",
                                               "xmlnstbl",
                                               "listtable",
                                               "listoverridetable",
                                               "rsidtbl",
                                               "generator",
                                               "filetbl",
                                               "revtbl",
                                               "footnote",
                                               "annotation",
                                               "bkmkstart",
                                               "bkmkend",
                                               "shp",
                                               "nonshppict"};
        if (w == "fonttbl") {
            st.dest = State::Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            st.dest = State::Dest::ColorTable;
            colors_.clear();
            return;
        }
        for (const char* s : kSkipped)
            if (w == s) {
                st.dest = State::Dest::Skip;
                return;
            }
        if (st.dest == State::Dest::FontTable) {
            if (w == "f" && hasNum) fontNumber_ = num;
            if (w == "fcharset" && hasNum) fontCp_ = codePageFromCharset(num);
            if (w == "cpg" && hasNum) fontCp_ = codePageFromNumber(num);
            return;
        }
        if (st.dest == State::Dest::ColorTable) {
            if (w == "red") r_ = static_cast<uint32_t>(std::clamp(num, 0, 255));
            if (w == "green") g_ = static_cast<uint32_t>(std::clamp(num, 0, 255));
            if (w == "blue") b_ = static_cast<uint32_t>(std::clamp(num, 0, 255));
            // Any control word inside the colour table, not only the three colour words, marks the
            // entry as set.
            colorSet_ = true;
            return;
        }
        if (w == "ansicpg" && hasNum) {
            cp_ = codePageFromNumber(num);
            return;
        }
        if (st.dest == State::Dest::Skip) return;
        if (w == "u" && hasNum) {
            int code = num < 0 ? num + 65536 : num;
            if (code < 0 || code > 0xFFFF) code = '?';
            put(st, QString(QChar(static_cast<char16_t>(code))));
            // The next st.uc characters or escapes are the fallback for this character, and run()
            // drops them.
            pendingSkip = st.uc;
            return;
        }
        if (w == "uc")
            st.uc = std::clamp(num, 0, 10);
        else if (w == "par" || w == "sect" || w == "page")
            paragraph(st);
        else if (w == "line")
            put(st, QString(QChar::LineSeparator));
        else if (w == "tab")
            put(st, QStringLiteral("\t"));
        else if (w == "emdash")
            put(st, QString(QChar(0x2014)));
        else if (w == "endash")
            put(st, QString(QChar(0x2013)));
        else if (w == "bullet")
            put(st, QString(QChar(0x2022)));
        else if (w == "lquote")
            put(st, QString(QChar(0x2018)));
        else if (w == "rquote")
            put(st, QString(QChar(0x2019)));
        else if (w == "ldblquote")
            put(st, QString(QChar(0x201C)));
        else if (w == "rdblquote")
            put(st, QString(QChar(0x201D)));
        else if (w == "b")
            st.font.bold = !hasNum || num != 0;
        else if (w == "i")
            st.font.italic = !hasNum || num != 0;
        else if (w == "ul")
            st.font.underline = !hasNum || num != 0;
        else if (w == "ulnone")
            st.font.underline = false;
        else if (w == "strike")
            st.font.strikeOut = !hasNum || num != 0;
        else if (w == "fs" && hasNum && num > 0)
            st.font.size = std::min(num, 2000) / 2.0;
        else if (w == "f" && hasNum) {
            // The index is kept even without a named entry, because currentCp() still looks it up
            // for the code page.
            st.fontIndex = num;
            auto it = fonts_.find(num);
            if (it != fonts_.end() && !it->name.isEmpty()) st.font.family = it->name;
        } else if (w == "cf" && hasNum) {
            // An index outside the colour table, including any \cf before a table, falls back to
            // baseColor_.
            st.color = num >= 0 && num < static_cast<int>(colors_.size())
                           ? colors_[static_cast<size_t>(num)]
                           : baseColor_;
        } else if (w == "plain") {
            const HAlign a = st.align;
            const bool tbl = st.inTable;
            const int uc = st.uc;
            const auto dest = st.dest;
            st = State{};
            st.font = base_;
            st.color = baseColor_;
            st.align = a;
            st.inTable = tbl;
            st.uc = uc;
            st.dest = dest;
        } else if (w == "pard") {
            st.align = HAlign::Left;
            st.inTable = false;
        } else if (w == "ql")
            st.align = HAlign::Left;
        else if (w == "qc")
            st.align = HAlign::Center;
        else if (w == "qr")
            st.align = HAlign::Right;
        else if (w == "qj")
            st.align = HAlign::Justify;
        else if (w == "intbl")
            st.inTable = true;
        else if (w == "trowd") {
            // A row definition: cell boundaries and the left offset start afresh for the row.
            cellRights_.clear();
            rowLeft_ = 0;
        } else if (w == "trleft" && hasNum)
            rowLeft_ = num;
        else if (w == "cellx" && hasNum)
            cellRights_.push_back(num);
        else if (w == "cell") {
            // Moves the runs gathered since the last cell into the pending row.
            RichCell cell;
            cell.runs = std::move(cur_.runs);
            cur_.runs.clear();
            row_.push_back(std::move(cell));
        } else if (w == "row") {
            RichParagraph p;
            p.align = st.align;
            for (size_t k = 0; k < row_.size(); ++k) {
                if (k < cellRights_.size())
                    row_[k].right = std::max(0, cellRights_[k] - rowLeft_) / 1440.0 * 96.0;
                p.cells.push_back(std::move(row_[k]));
            }
            row_.clear();
            // Runs after the last \cell and before \row are discarded.
            cur_.runs.clear();
            doc_.paragraphs.push_back(std::move(p));
        }
    }
    // Only the text destination prints. Text with the same font and colour as the last run extends
    // that run, and the paragraph takes the alignment in force at its latest text.
    void put(const State& st, const QString& text) {
        if (st.dest != State::Dest::Text) return;
        cur_.align = st.align;
        if (!cur_.runs.empty() && cur_.runs.back().font == st.font &&
            cur_.runs.back().color == st.color)
            cur_.runs.back().text += text;
        else
            cur_.runs.push_back(RichRun{text, st.font, st.color});
    }
    void paragraph(const State& st) {
        if (st.dest != State::Dest::Text) return;
        if (st.inTable) {  // inside a cell: a line break in the cell
            put(st, QString(QChar::LineSeparator));
            return;
        }
        cur_.align = st.align;
        // Empty paragraphs are kept too, so blank lines survive.
        doc_.paragraphs.push_back(std::move(cur_));
        cur_ = RichParagraph{};
    }
    // Keeps the last paragraph only if it has text, and flushes an open row whose cells have no
    // widths. Marks the result as RTF.
    void finish(RichDocument* out) {
        if (!cur_.runs.empty()) doc_.paragraphs.push_back(std::move(cur_));
        if (!row_.empty()) {  // a row without \row: keep its cells
            RichParagraph p;
            for (auto& c : row_) p.cells.push_back(std::move(c));
            doc_.paragraphs.push_back(std::move(p));
        }
        doc_.wasRtf = true;
        *out = std::move(doc_);
    }

    const QByteArray& d_;
    FontSpec base_;
    uint32_t baseColor_;
    CodePage cp_ = CodePage::Other;  // \ansicpg; otherwise the program's ANSI code page
    QHash<int, FontEntry> fonts_;
    // Number of the font-table entry being read; -1 until the first \fN, and entries gathered
    // before that are dropped.
    int fontNumber_ = -1;
    QString fontName_;
    CodePage fontCp_ = CodePage::Other;
    std::vector<uint32_t> colors_;
    uint32_t r_ = 0, g_ = 0, b_ = 0;
    bool colorSet_ = false;
    std::vector<int> cellRights_;
    int rowLeft_ = 0;
    std::vector<RichCell> row_;
    RichParagraph cur_;
    RichDocument doc_;
};

// Normalises CRLF and CR to LF and makes one paragraph per line, with empty lines as empty
// paragraphs. A single trailing newline adds no paragraph, so "a\nb\n" gives two paragraphs and
// empty text gives one empty paragraph.
RichDocument plainDocument(const QString& text, const FontSpec& font, uint32_t color) {
    RichDocument doc;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : t.split(QLatin1Char('\n'))) {
        RichParagraph p;
        if (!line.isEmpty()) p.runs.push_back(RichRun{line, font, color});
        doc.paragraphs.push_back(std::move(p));
    }
    if (!doc.paragraphs.empty() && doc.paragraphs.back().runs.empty() &&
        t.endsWith(QLatin1Char('\n')))
        doc.paragraphs.pop_back();
    return doc;
}

}  // namespace

// On failure *out is left untouched, and error, if given, names the problem.
bool parseRtf(const QByteArray& data, const FontSpec& base, uint32_t baseColor, RichDocument* out,
              QString* error) {
    Parser p(data, base, baseColor);
    return p.run(out, error);
}

RichDocument readRichText(const RichText& rt) {
    if (rt.isRtf()) {
        RichDocument doc;
        QString err;
        // isRtf() guarantees a '{', so this drops only the leading whitespace it allowed.
        qsizetype start = rt.data().indexOf('{');
        if (parseRtf(rt.data().mid(start), rt.font, rt.textColor, &doc, &err)) return doc;
        // Unreadable RTF shows the same bytes as plain text, with the parser's reason in the
        // warning.
        RichDocument plain = plainDocument(rt.plainText(), rt.font, rt.textColor);
        plain.warning =
            QStringLiteral("rich text \"%1\" is not readable RTF (%2); shown as plain text")
                .arg(rt.name, err);
        return plain;
    }
    return plainDocument(rt.plainText(), rt.font, rt.textColor);
}

}  // namespace tiberlan::engine::detail
