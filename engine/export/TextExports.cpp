// RTF, HTML and ODT: each prepared page as rows of text (one paragraph or table row per row of
// the page grid), pages separated by page breaks.
#include <QBuffer>
#include <QXmlStreamWriter>
#include <cmath>
#include <string>

#include "engine/Prepared.h"
#include "export/Filters.h"
#include "export/Grid.h"
#include "export/Zip.h"
#include "records/text.h"

namespace tiberlan::engine::detail {

namespace {

constexpr double kMargin = 24.0;  // units (1/4 inch) page margin of the flowing formats

QString hexColor(uint32_t argb) {
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// ---- RTF ----

QByteArray rtfText(const QString& s) {
    QByteArray out;
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            continue;
        } else {
            // \uN with the CP1251 byte (or '?') for readers without Unicode.
            const std::string utf8 = QString(ch).toStdString();
            const std::string b = records::encode(utf8, records::CodePage::CP1251);
            out += "\\u" + QByteArray::number(static_cast<int16_t>(u));
            if (b.size() == 1 && b[0] != '?')
                out +=
                    "\\'" +
                    QByteArray::number(static_cast<unsigned char>(b[0]), 16).rightJustified(2, '0');
            else
                out += '?';
        }
    }
    return out;
}

int twips(double units) {
    return static_cast<int>(std::lround(units * 15.0));  // 1 unit = 1/96 in = 15 twips
}

}  // namespace

QByteArray rtfDocument(const PreparedReport& r) {
    QByteArray o = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
    QStringList families;
    for (const auto& f : r.fonts())
        if (!families.contains(f.family)) families << f.family;
    if (families.isEmpty()) families << QStringLiteral("Arial");
    for (int i = 0; i < families.size(); ++i)
        o += "{\\f" + QByteArray::number(i) + "\\fcharset204 " + rtfText(families[i]) + ";}";
    o += "}\n{\\colortbl;";
    QList<uint32_t> colors;
    for (const auto& pg : r.pages())
        for (const auto& it : pg.items)
            if (auto* t = std::get_if<TextItem>(&it))
                if (!colors.contains(t->color & 0xFFFFFFu)) colors << (t->color & 0xFFFFFFu);
    for (uint32_t c : colors)
        o += "\\red" + QByteArray::number((c >> 16) & 255) + "\\green" +
             QByteArray::number((c >> 8) & 255) + "\\blue" + QByteArray::number(c & 255) + ";";
    o += "}\n{\\info{\\title Report}}\n";
    for (int p = 0; p < r.pageCount(); ++p) {
        const PreparedPage& pg = r.pages()[static_cast<size_t>(p)];
        o += p == 0 ? "\\sectd" : "\\sect\\sectd\\sbkpage";
        o += "\\pgwsxn" + QByteArray::number(twips(pg.width)) + "\\pghsxn" +
             QByteArray::number(twips(pg.height));
        if (pg.orientation == Orientation::Landscape) o += "\\lndscpsxn";
        o += "\\marglsxn" + QByteArray::number(twips(kMargin)) + "\\margrsxn" +
             QByteArray::number(twips(kMargin)) + "\\margtsxn" +
             QByteArray::number(twips(kMargin)) + "\\margbsxn" +
             QByteArray::number(twips(kMargin)) + "\n";
        const PageGrid g = buildGrid(pg);
        QByteArray stops;
        std::vector<double> stopX;
        for (double x : g.columns)
            if (x - kMargin > 4) {
                stopX.push_back(x);
                stops += "\\tx" + QByteArray::number(twips(x - kMargin));
            }
        double prevBottom = kMargin;
        for (const GridRow& row : g.rows) {
            o += "\\pard\\plain" + stops;
            const double gap = row.top - prevBottom;
            if (gap > 1) o += "\\sb" + QByteArray::number(std::min(twips(gap), 20000));
            prevBottom = std::max(prevBottom, row.bottom);
            size_t emitted = 0;
            bool first = true;
            for (const GridCell& c : row.cells) {
                const double x = g.columns[static_cast<size_t>(c.column)];
                size_t need = 0;
                while (need < stopX.size() && stopX[need] <= x + 0.01) ++need;
                if (need > emitted) {
                    for (; emitted < need; ++emitted) o += "\\tab";
                    o += ' ';
                } else if (!first) {
                    o += ' ';
                }
                first = false;
                const FontSpec& f =
                    r.fonts().empty() ? FontSpec{} : r.fonts()[static_cast<size_t>(c.font)];
                o += "{\\f" +
                     QByteArray::number(std::max<qsizetype>(0, families.indexOf(f.family))) +
                     "\\fs" + QByteArray::number(static_cast<int>(std::lround(f.size * 2)));
                if (f.bold) o += "\\b";
                if (f.italic) o += "\\i";
                if (f.underline) o += "\\ul";
                o += "\\cf" + QByteArray::number(colors.indexOf(c.color & 0xFFFFFFu) + 1) + ' ';
                o += rtfText(c.text) + '}';
            }
            o += "\\par\n";
        }
    }
    o += "}\n";
    return o;
}

// ---- HTML ----

QByteArray htmlDocument(const PreparedReport& r) {
    QByteArray buf;
    QXmlStreamWriter w(&buf);
    w.setAutoFormatting(false);
    buf += "<!DOCTYPE html>\n";
    w.writeStartElement(QStringLiteral("html"));
    w.writeStartElement(QStringLiteral("head"));
    w.writeEmptyElement(QStringLiteral("meta"));
    w.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
    w.writeTextElement(QStringLiteral("title"), QStringLiteral("Report"));
    w.writeTextElement(QStringLiteral("style"),
                       QStringLiteral("div.page{page-break-after:always;margin-bottom:2em}"
                                      "table{border-collapse:collapse}td{vertical-align:top;"
                                      "padding:0 4px;white-space:pre-wrap}"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("body"));
    for (int p = 0; p < r.pageCount(); ++p) {
        const PreparedPage& pg = r.pages()[static_cast<size_t>(p)];
        w.writeStartElement(QStringLiteral("div"));
        w.writeAttribute(QStringLiteral("class"), QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("id"), QStringLiteral("page%1").arg(p + 1));
        const PageGrid g = buildGrid(pg);
        w.writeStartElement(QStringLiteral("table"));
        w.writeStartElement(QStringLiteral("colgroup"));
        for (size_t c = 0; c < g.columns.size(); ++c) {
            const double next = c + 1 < g.columns.size() ? g.columns[c + 1] : pg.width - kMargin;
            w.writeEmptyElement(QStringLiteral("col"));
            w.writeAttribute(
                QStringLiteral("style"),
                QStringLiteral("width:%1px").arg(std::max(1.0, next - g.columns[c]), 0, 'f', 0));
        }
        w.writeEndElement();
        for (const GridRow& row : g.rows) {
            w.writeStartElement(QStringLiteral("tr"));
            int col = 0;
            for (const GridCell& c : row.cells) {
                for (; col < c.column; ++col) {
                    w.writeStartElement(QStringLiteral("td"));
                    w.writeEndElement();
                }
                const FontSpec f =
                    r.fonts().empty() ? FontSpec{} : r.fonts()[static_cast<size_t>(c.font)];
                w.writeStartElement(QStringLiteral("td"));
                QString style = QStringLiteral("font-family:'%1';font-size:%2pt;color:%3")
                                    .arg(f.family)
                                    .arg(f.size)
                                    .arg(hexColor(c.color));
                if (f.bold) style += QStringLiteral(";font-weight:bold");
                if (f.italic) style += QStringLiteral(";font-style:italic");
                if (f.underline) style += QStringLiteral(";text-decoration:underline");
                if (c.align == HAlign::Right) style += QStringLiteral(";text-align:right");
                if (c.align == HAlign::Center) style += QStringLiteral(";text-align:center");
                w.writeAttribute(QStringLiteral("style"), style);
                const QStringList lines = c.text.split(QLatin1Char('\n'));
                for (int i = 0; i < lines.size(); ++i) {
                    if (i) w.writeEmptyElement(QStringLiteral("br"));
                    w.writeCharacters(lines[i]);
                }
                w.writeEndElement();
                col = c.column + 1;
            }
            w.writeEndElement();
        }
        w.writeEndElement();  // table
        // Pictures follow the page's text, as embedded PNG.
        for (const auto& it : pg.items) {
            auto* im = std::get_if<ImageItem>(&it);
            if (!im || im->image < 0 || im->image >= static_cast<int>(r.images().size())) continue;
            const auto& img = r.images()[static_cast<size_t>(im->image)];
            if (!img) continue;
            QImage part = im->source.isEmpty() ? *img : img->copy(im->source.toAlignedRect());
            QByteArray png;
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            part.save(&b, "PNG");
            w.writeEmptyElement(QStringLiteral("img"));
            w.writeAttribute(QStringLiteral("alt"), QString());
            w.writeAttribute(QStringLiteral("style"),
                             QStringLiteral("display:block;width:%1px;height:%2px")
                                 .arg(im->rect.width(), 0, 'f', 0)
                                 .arg(im->rect.height(), 0, 'f', 0));
            w.writeAttribute(QStringLiteral("src"), QStringLiteral("data:image/png;base64,") +
                                                        QString::fromLatin1(png.toBase64()));
        }
        w.writeEndElement();  // div
    }
    w.writeEndElement();
    w.writeEndElement();
    return buf;
}

// ---- ODT ----

namespace {

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kMeta = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");

void odfNamespaces(QXmlStreamWriter& w) {
    w.writeNamespace(kOffice, QStringLiteral("office"));
    w.writeNamespace(kStyle, QStringLiteral("style"));
    w.writeNamespace(kText, QStringLiteral("text"));
    w.writeNamespace(kTable, QStringLiteral("table"));
    w.writeNamespace(kFo, QStringLiteral("fo"));
}

QString inches(double units) {
    return QString::number(units / 96.0, 'f', 4) + QStringLiteral("in");
}

QByteArray odfMeta() {
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.writeStartDocument();
    w.writeNamespace(kOffice, QStringLiteral("office"));
    w.writeNamespace(kMeta, QStringLiteral("meta"));
    w.writeNamespace(kDc, QStringLiteral("dc"));
    w.writeStartElement(kOffice, QStringLiteral("document-meta"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(kOffice, QStringLiteral("meta"));
    w.writeTextElement(kMeta, QStringLiteral("generator"), QStringLiteral("TiberlanPrint"));
    w.writeTextElement(kDc, QStringLiteral("language"), QStringLiteral("en"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return b;
}

// Styles: language "en" for all text, and the page size of the first page.
QByteArray odfStyles(const PreparedReport& r) {
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.writeStartDocument();
    odfNamespaces(w);
    w.writeStartElement(kOffice, QStringLiteral("document-styles"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(kOffice, QStringLiteral("styles"));
    for (const char* family : {"paragraph", "table-cell"}) {
        w.writeStartElement(kStyle, QStringLiteral("default-style"));
        w.writeAttribute(kStyle, QStringLiteral("family"), QLatin1String(family));
        w.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
        w.writeAttribute(kFo, QStringLiteral("language"), QStringLiteral("en"));
        w.writeAttribute(kFo, QStringLiteral("country"), QStringLiteral("none"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    w.writeStartElement(kStyle, QStringLiteral("page-layout"));
    w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("PL1"));
    w.writeEmptyElement(kStyle, QStringLiteral("page-layout-properties"));
    const double pw = r.pageCount() ? r.pages()[0].width : 793.7;
    const double ph = r.pageCount() ? r.pages()[0].height : 1122.5;
    w.writeAttribute(kFo, QStringLiteral("page-width"), inches(pw));
    w.writeAttribute(kFo, QStringLiteral("page-height"), inches(ph));
    w.writeAttribute(kStyle, QStringLiteral("print-orientation"),
                     pw > ph ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    for (const char* m : {"margin-left", "margin-right", "margin-top", "margin-bottom"})
        w.writeAttribute(kFo, QLatin1String(m), inches(kMargin));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(kOffice, QStringLiteral("master-styles"));
    w.writeEmptyElement(kStyle, QStringLiteral("master-page"));
    w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("Standard"));
    w.writeAttribute(kStyle, QStringLiteral("page-layout-name"), QStringLiteral("PL1"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return b;
}

QByteArray odfManifest(const QString& mime) {
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.writeStartDocument();
    w.writeNamespace(kManifest, QStringLiteral("manifest"));
    w.writeStartElement(kManifest, QStringLiteral("manifest"));
    w.writeAttribute(kManifest, QStringLiteral("version"), QStringLiteral("1.2"));
    auto entry = [&](const QString& path, const QString& type) {
        w.writeEmptyElement(kManifest, QStringLiteral("file-entry"));
        w.writeAttribute(kManifest, QStringLiteral("full-path"), path);
        w.writeAttribute(kManifest, QStringLiteral("media-type"), type);
    };
    entry(QStringLiteral("/"), mime);
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("styles.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("meta.xml"), QStringLiteral("text/xml"));
    w.writeEndElement();
    w.writeEndDocument();
    return b;
}

// Text with ODF's whitespace rules: runs of blanks as <text:s>, tabs and line breaks as elements.
void odfText(QXmlStreamWriter& w, const QString& s) {
    QString run;
    auto flush = [&] {
        if (!run.isEmpty()) w.writeCharacters(run);
        run.clear();
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            flush();
            w.writeEmptyElement(kText, QStringLiteral("line-break"));
        } else if (c == QLatin1Char('\t')) {
            flush();
            w.writeEmptyElement(kText, QStringLiteral("tab"));
        } else if (c == QLatin1Char(' ') && (i == 0 || s[i - 1] == QLatin1Char(' '))) {
            qsizetype n = 0;
            while (i < s.size() && s[i] == QLatin1Char(' ')) {
                ++n;
                ++i;
            }
            --i;
            flush();
            w.writeEmptyElement(kText, QStringLiteral("s"));
            if (n > 1) w.writeAttribute(kText, QStringLiteral("c"), QString::number(n));
        } else if (c.unicode() >= 0x20 || c == QLatin1Char('\r')) {
            if (c != QLatin1Char('\r')) run += c;
        }
    }
    flush();
}

void fontStyle(QXmlStreamWriter& w, const QString& name, const QString& family, const FontSpec& f,
               uint32_t color) {
    w.writeStartElement(kStyle, QStringLiteral("style"));
    w.writeAttribute(kStyle, QStringLiteral("name"), name);
    w.writeAttribute(kStyle, QStringLiteral("family"), family);
    w.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
    w.writeAttribute(kFo, QStringLiteral("font-family"), f.family);
    w.writeAttribute(kFo, QStringLiteral("font-size"),
                     QString::number(f.size) + QStringLiteral("pt"));
    if (f.bold) w.writeAttribute(kFo, QStringLiteral("font-weight"), QStringLiteral("bold"));
    if (f.italic) w.writeAttribute(kFo, QStringLiteral("font-style"), QStringLiteral("italic"));
    if (f.underline) {
        w.writeAttribute(kStyle, QStringLiteral("text-underline-style"), QStringLiteral("solid"));
        w.writeAttribute(kStyle, QStringLiteral("text-underline-width"), QStringLiteral("auto"));
        w.writeAttribute(kStyle, QStringLiteral("text-underline-color"),
                         QStringLiteral("font-color"));
    }
    w.writeAttribute(kFo, QStringLiteral("color"), hexColor(color));
    w.writeAttribute(kFo, QStringLiteral("language"), QStringLiteral("en"));
    w.writeAttribute(kFo, QStringLiteral("country"), QStringLiteral("none"));
    w.writeEndElement();
}

}  // namespace

static bool packOdf(const QString& mime, const QByteArray& content, const PreparedReport& r,
                    QByteArray* out, QString* error) {
    std::vector<ZipEntry> entries;
    entries.push_back({QStringLiteral("mimetype"), mime.toUtf8(), false});
    entries.push_back({QStringLiteral("META-INF/manifest.xml"), odfManifest(mime), true});
    entries.push_back({QStringLiteral("meta.xml"), odfMeta(), true});
    entries.push_back({QStringLiteral("styles.xml"), odfStyles(r), true});
    entries.push_back({QStringLiteral("content.xml"), content, true});
    return zipArchive(entries, out, error);
}

bool odtDocument(const PreparedReport& r, QByteArray* out, QString* error) {
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.writeStartDocument();
    odfNamespaces(w);
    w.writeStartElement(kOffice, QStringLiteral("document-content"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    std::vector<PageGrid> grids;
    for (const auto& pg : r.pages()) grids.push_back(buildGrid(pg));
    w.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    // Per page a paragraph style with its tab stops, and one starting a new page.
    for (size_t p = 0; p < grids.size(); ++p) {
        for (int brk = 0; brk < 2; ++brk) {
            w.writeStartElement(kStyle, QStringLiteral("style"));
            w.writeAttribute(kStyle, QStringLiteral("name"),
                             QStringLiteral("P%1%2").arg(p + 1).arg(brk ? "b" : ""));
            w.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("paragraph"));
            w.writeStartElement(kStyle, QStringLiteral("paragraph-properties"));
            if (brk) w.writeAttribute(kFo, QStringLiteral("break-before"), QStringLiteral("page"));
            w.writeStartElement(kStyle, QStringLiteral("tab-stops"));
            for (double x : grids[p].columns)
                if (x - kMargin > 4) {
                    w.writeEmptyElement(kStyle, QStringLiteral("tab-stop"));
                    w.writeAttribute(kStyle, QStringLiteral("position"), inches(x - kMargin));
                }
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        }
    }
    for (size_t i = 0; i < r.fonts().size(); ++i)
        fontStyle(w, QStringLiteral("T%1").arg(i), QStringLiteral("text"), r.fonts()[i], kBlack);
    w.writeEndElement();
    w.writeStartElement(kOffice, QStringLiteral("body"));
    w.writeStartElement(kOffice, QStringLiteral("text"));
    for (size_t p = 0; p < grids.size(); ++p) {
        const PageGrid& g = grids[p];
        std::vector<double> stopX;
        for (double x : g.columns)
            if (x - kMargin > 4) stopX.push_back(x);
        bool firstRow = true;
        if (g.rows.empty()) {  // an empty page still starts a page
            w.writeEmptyElement(kText, QStringLiteral("p"));
            w.writeAttribute(kText, QStringLiteral("style-name"),
                             QStringLiteral("P%1%2").arg(p + 1).arg(p ? "b" : ""));
        }
        for (const GridRow& row : g.rows) {
            w.writeStartElement(kText, QStringLiteral("p"));
            w.writeAttribute(kText, QStringLiteral("style-name"),
                             QStringLiteral("P%1%2").arg(p + 1).arg(firstRow && p ? "b" : ""));
            firstRow = false;
            size_t emitted = 0;
            bool first = true;
            for (const GridCell& c : row.cells) {
                const double x = g.columns[static_cast<size_t>(c.column)];
                size_t need = 0;
                while (need < stopX.size() && stopX[need] <= x + 0.01) ++need;
                if (need > emitted) {
                    for (; emitted < need; ++emitted)
                        w.writeEmptyElement(kText, QStringLiteral("tab"));
                } else if (!first) {
                    w.writeCharacters(QStringLiteral(" "));
                }
                first = false;
                w.writeStartElement(kText, QStringLiteral("span"));
                w.writeAttribute(kText, QStringLiteral("style-name"),
                                 QStringLiteral("T%1").arg(c.font));
                odfText(w, c.text);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return packOdf(QStringLiteral("application/vnd.oasis.opendocument.text"), b, r, out, error);
}

bool odsDocument(const PreparedReport& r, QByteArray* out, QString* error) {
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.writeStartDocument();
    odfNamespaces(w);
    w.writeStartElement(kOffice, QStringLiteral("document-content"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    for (size_t i = 0; i < r.fonts().size(); ++i)
        fontStyle(w, QStringLiteral("ce%1").arg(i), QStringLiteral("table-cell"), r.fonts()[i],
                  kBlack);
    w.writeEndElement();
    w.writeStartElement(kOffice, QStringLiteral("body"));
    w.writeStartElement(kOffice, QStringLiteral("spreadsheet"));
    for (int p = 0; p < r.pageCount(); ++p) {
        const PageGrid g = buildGrid(r.pages()[static_cast<size_t>(p)]);
        w.writeStartElement(kTable, QStringLiteral("table"));
        w.writeAttribute(kTable, QStringLiteral("name"), QStringLiteral("Page %1").arg(p + 1));
        w.writeEmptyElement(kTable, QStringLiteral("table-column"));
        w.writeAttribute(kTable, QStringLiteral("number-columns-repeated"),
                         QString::number(std::max<size_t>(1, g.columns.size())));
        for (const GridRow& row : g.rows) {
            w.writeStartElement(kTable, QStringLiteral("table-row"));
            int col = 0;
            for (const GridCell& c : row.cells) {
                if (c.column > col) {
                    w.writeEmptyElement(kTable, QStringLiteral("table-cell"));
                    if (c.column - col > 1)
                        w.writeAttribute(kTable, QStringLiteral("number-columns-repeated"),
                                         QString::number(c.column - col));
                }
                w.writeStartElement(kTable, QStringLiteral("table-cell"));
                w.writeAttribute(kTable, QStringLiteral("style-name"),
                                 QStringLiteral("ce%1").arg(c.font));
                if (c.number) {
                    w.writeAttribute(kOffice, QStringLiteral("value-type"),
                                     QStringLiteral("float"));
                    w.writeAttribute(kOffice, QStringLiteral("value"),
                                     QString::number(*c.number, 'g', 17));
                } else {
                    w.writeAttribute(kOffice, QStringLiteral("value-type"),
                                     QStringLiteral("string"));
                }
                for (const QString& line : c.text.split(QLatin1Char('\n'))) {
                    w.writeStartElement(kText, QStringLiteral("p"));
                    odfText(w, line);
                    w.writeEndElement();
                }
                w.writeEndElement();
                col = c.column + 1;
            }
            if (row.cells.empty()) w.writeEmptyElement(kTable, QStringLiteral("table-cell"));
            w.writeEndElement();
        }
        if (g.rows.empty()) {
            w.writeStartElement(kTable, QStringLiteral("table-row"));
            w.writeEmptyElement(kTable, QStringLiteral("table-cell"));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return packOdf(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), b, r, out,
                   error);
}

}  // namespace tiberlan::engine::detail
