// RTF, HTML and ODT: each prepared page as rows of text (one paragraph or table row per row of
// the page grid), pages separated by page breaks.
#include <QBuffer>
#include <QHash>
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

// Margin in report units passed to contentMargins for the RTF and ODT pages and used on all four
// sides of the ODS sheet page; 24 units are 360 twips in RTF and 0.2500in in ODF.
constexpr double kMargin = 24.0;  // units (1/4 inch) page margin of the flowing formats

// Keeps only the low 24 bits, so alpha is dropped, and pads the hex to six digits: 0xFF0A0B0C
// gives "#0a0b0c" (QString writes hex digits in lower case).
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
            // Only a one-byte result other than '?' counts as a code-page equivalent and is
            // written as a two-digit hex escape (byte 0x0A would give \'0a); a longer result or
            // '?' writes a literal '?' as the skipped fallback.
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
    // Rounds half away from zero, so 0.5 units (7.5 twips) becomes 8 twips and 24 units become 360
    // twips.
    return static_cast<int>(std::lround(units * 15.0));  // 1 unit = 1/96 in = 15 twips
}

}  // namespace

namespace {

// Colours of texts, frames and fills, in the order of the RTF colour table (index + 1).
QList<uint32_t> rtfColors(const PreparedReport& r) {
    QList<uint32_t> colors;
    auto add = [&](uint32_t c) {
        // Alpha is masked off, so two colours differing only in alpha share one table entry;
        // kNoColor never enters the table.
        if (c != kNoColor && !colors.contains(c & 0xFFFFFFu)) colors << (c & 0xFFFFFFu);
    };
    // Items are visited page by page in their order, so table positions follow first use; the
    // frame colour counts only when at least one frame side is drawn.
    for (const auto& pg : r.pages())
        for (const auto& it : pg.items)
            if (auto* t = std::get_if<TextItem>(&it)) {
                add(t->color);
                add(t->fill);
                if (t->frame.lines) add(t->frame.color);
            } else if (auto* l = std::get_if<LineItem>(&it)) {
                add(l->color);
            }
    return colors;
}

// A blank paragraph exactly `height` units tall: keeps the vertical gaps of the page.
QByteArray rtfSpacer(double height) {
    // \fs2 makes the spacer's font 1pt so the text cannot raise the line, and a negative \sl sets
    // an exact line height; a 10-unit gap gives \sl-150, and any gap is at least 1 twip.
    return "\\pard\\plain\\fs2\\sl-" + QByteArray::number(std::max(1, twips(height))) +
           "\\slmult0\\par\n";
}

// A shape property of a drawing object.
QByteArray rtfShapeProperty(const char* name, long long value) {
    // Produces {\sp{\sn name}{\sv value}}, the property form a \shpinst group holds; rtfShape adds
    // several of these to one shape.
    return QByteArray("{\\sp{\\sn ") + name + "}{\\sv " + QByteArray::number(value) + "}}";
}

long long rtfShapeColor(uint32_t argb) {  // 0x00BBGGRR
    // Swaps the red and blue bytes and drops alpha: 0xFF112233 becomes 0x332211.
    return static_cast<long long>(((argb >> 16) & 255) | (argb & 0xFF00u) | ((argb & 255) << 16));
}

// A drawing object for a shape or a line that is not a horizontal rule, placed on the page by
// its paper coordinates so it stands where it prints whatever the text around it does.
QByteArray rtfShape(const Item& item, int z) {
    // Collects the bounding box, shape type, vertical flip, stroke, fill and stroke width of the
    // item; texts and pictures return an empty array, and so does any line that isRule accepts.
    QRectF box;
    int type = 0;
    bool flip = false;
    uint32_t line = kNoColor, fill = kNoColor;
    double width = 1;
    if (auto* l = std::get_if<LineItem>(&item)) {
        if (isRule(*l) || l->color == kNoColor) return {};
        box = QRectF(l->from, l->to).normalized();
        // A normalized box always runs top-left to bottom-right, so a line rising to the right
        // needs a flip: from (0,10) to (10,0) the product is 10 × -10 < 0, so fFlipV is set.
        flip = (l->to.x() - l->from.x()) * (l->to.y() - l->from.y()) < 0;
        type = 20;
        line = l->color;
        width = l->width;
    } else if (auto* s = std::get_if<RectItem>(&item)) {
        box = s->rect;
        // Ellipse maps to 3, RoundRect to 2, every other form to 1; lines use 20.
        type = s->form == Shape::Form::Ellipse ? 3 : s->form == Shape::Form::RoundRect ? 2 : 1;
        line = s->color;
        fill = s->fill;
        width = s->width;
    } else {
        return {};
    }
    // Coordinates are twips measured from the page (\shpbxpage, \shpbypage), so the shape ignores
    // the table flow; \shpfblwtxt1, below text, is set only for filled shapes, so their fill stays
    // behind the cell texts.
    QByteArray o = "{\\shp{\\*\\shpinst\\shpleft" + QByteArray::number(twips(box.left())) +
                   "\\shptop" + QByteArray::number(twips(box.top())) + "\\shpright" +
                   QByteArray::number(twips(box.right())) + "\\shpbottom" +
                   QByteArray::number(twips(box.bottom())) +
                   "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0"
                   "\\shpfblwtxt" + (fill != kNoColor ? "1" : "0") + "\\shpz" +
                   QByteArray::number(z) + "\n";
    o += rtfShapeProperty("shapeType", type);
    if (flip) o += rtfShapeProperty("fFlipV", 1);
    o += rtfShapeProperty("fLine", line != kNoColor ? 1 : 0);
    if (line != kNoColor) {
        o += rtfShapeProperty("lineColor", rtfShapeColor(line));
        // Stroke width goes in EMU, 9525 per unit (914400 per inch over 96): a 2-unit line gives
        // 19050.
        o += rtfShapeProperty("lineWidth", std::lround(width * 9525.0));  // EMU
    }
    o += rtfShapeProperty("fFilled", fill != kNoColor ? 1 : 0);
    if (fill != kNoColor) o += rtfShapeProperty("fillColor", rtfShapeColor(fill));
    o += "}}\n";
    return o;
}

}  // namespace

// Each prepared page is a section with the page's paper; every row of the page grid is a table
// row of exactly its height whose cells stand where the texts stand (frames as cell borders,
// fills as shading); pictures are PNG pictures at their place and size. Rows never grow, so the
// document keeps the pages of the prepared report.
QByteArray rtfDocument(const PreparedReport& r) {
    QByteArray o = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
    QStringList families;
    for (const auto& f : r.fonts())
        if (!families.contains(f.family)) families << f.family;
    if (families.isEmpty()) families << QStringLiteral("Arial");
    for (int i = 0; i < families.size(); ++i)
        o += "{\\f" + QByteArray::number(i) + "\\fcharset204 " + rtfText(families[i]) + ";}";
    // The colour table starts with an empty entry, so colorIndex adds one to the position; a
    // colour not in the table (kNoColor) gets -1 + 1 = 0, the empty entry.
    o += "}\n{\\colortbl;";
    const QList<uint32_t> colors = rtfColors(r);
    for (uint32_t c : colors)
        o += "\\red" + QByteArray::number((c >> 16) & 255) + "\\green" +
             QByteArray::number((c >> 8) & 255) + "\\blue" + QByteArray::number(c & 255) + ";";
    o += "}\n{\\info{\\title Report}}\n";
    auto colorIndex = [&](uint32_t c) { return QByteArray::number(colors.indexOf(c & 0xFFFFFFu) + 1); };
    // Each page becomes one section carrying its own paper size, orientation and margins, then its
    // flow of table rows, then a closing paragraph that carries the page's shapes.
    for (int p = 0; p < r.pageCount(); ++p) {
        const PreparedPage& pg = r.pages()[static_cast<size_t>(p)];
        const PageMargins m = contentMargins(pg, kMargin);
        // The first page opens with \sectd alone; each later one closes the previous section with
        // \sect and starts a new page with \sbkpage.
        o += p == 0 ? "\\sectd" : "\\sect\\sectd\\sbkpage";
        o += "\\pgwsxn" + QByteArray::number(twips(pg.width)) + "\\pghsxn" +
             QByteArray::number(twips(pg.height));
        if (pg.orientation == Orientation::Landscape) o += "\\lndscpsxn";
        o += "\\marglsxn" + QByteArray::number(twips(m.left)) + "\\margrsxn" +
             QByteArray::number(twips(m.right)) + "\\margtsxn" + QByteArray::number(twips(m.top)) +
             "\\margbsxn" + QByteArray::number(twips(m.bottom)) + "\n";
        // Grid, then blocks, then flow blocks: each flow block gives the gap above it, its top and
        // its height, starting from the top margin.
        const PageGrid g = buildGrid(pg);
        const std::vector<PageBlock> blocks = pageBlocks(pg, g);
        const double pageRight = pg.width - m.right;
        for (const FlowBlock& fb : flowBlocks(blocks, m.top)) {
            const PageBlock& blk = *fb.block;
            if (fb.gap > 0) o += rtfSpacer(fb.gap);
            // A negative \trrh is an exact row height, so the row never grows with its content;
            // the minimum of 15 twips is one unit. Left and right cell padding of 30 twips is 2
            // units, as in the ODT cells.
            const int height = std::max(15, twips(fb.height));
            o += "\\trowd\\trgaph0\\trleft0\\trrh-" + QByteArray::number(height) +
                 "\\trpaddl30\\trpaddr30\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3"
                 "\\trpaddfb3\n";
            QByteArray cells;
            // Cell definitions (\cellx and border words) go into o while cell contents go into
            // cells; the two are joined after the loop because RTF needs all definitions of a row
            // before its contents. \cellx is a right edge measured from the left margin: right 200
            // with margin 24 gives 176 units, or 2640 twips.
            for (const FlowCell& fc : flowCells(blk, m.left, pageRight)) {
                const QByteArray edge = "\\cellx" + QByteArray::number(twips(fc.right - m.left));
                if (fc.gap) {
                    o += edge;
                    // A gap cell holds only an empty 1pt paragraph, so it adds no height.
                    cells += "\\pard\\intbl\\plain\\fs2\\cell\n";
                } else if (blk.image) {
                    const ImageItem& im = *blk.image;
                    QSize px;
                    // picturePng also returns the pixel size for \picw and \pich; when it returns
                    // no bytes the cell stays empty. The goal height is capped at the row height
                    // so a picture cannot make the exact row overflow.
                    const QByteArray png = picturePng(r, im, &px);
                    o += "\\clvertalt" + edge;
                    cells += "\\pard\\intbl\\plain\\fs2";
                    if (!png.isEmpty())
                        cells += "{\\pict\\pngblip\\picw" + QByteArray::number(px.width()) +
                                 "\\pich" + QByteArray::number(px.height()) + "\\picwgoal" +
                                 QByteArray::number(twips(im.rect.width())) + "\\pichgoal" +
                                 QByteArray::number(std::min(height, twips(im.rect.height()))) +
                                 "\n" + png.toHex() + "}";
                    cells += "\\cell\n";
                } else if (blk.line) {
                    const LineItem& l = *blk.line;
                    // The line becomes the cell's top border, with its width clamped to 2–75
                    // twips: a 0.1-unit line gets 2 twips and a 10-unit line (150 twips) gets 75.
                    o += "\\clbrdrt\\brdrs\\brdrw" +
                         QByteArray::number(std::clamp(twips(l.width), 2, 75)) + "\\brdrcf" +
                         colorIndex(l.color) + edge;
                    cells += "\\pard\\intbl\\plain\\fs2\\cell\n";
                } else {
                    const BlockCell& bc = *fc.text;
                    // A lone text keeps its frame, fill and vertical alignment.
                    const GridCell& first = *bc.parts.front();
                    // A cell with several parts holds merged texts, so none of their frames or
                    // fills fits the whole cell; only a single part keeps them.
                    const bool lone = bc.parts.size() == 1;
                    if (lone) {
                        const Frame& fr = first.frame;
                        const QByteArray bw =
                            QByteArray::number(std::clamp(twips(fr.width), 2, 75));
                        for (auto [bit, word] : {std::pair{Frame::Left, "\\clbrdrl"},
                                                 std::pair{Frame::Top, "\\clbrdrt"},
                                                 std::pair{Frame::Right, "\\clbrdrr"},
                                                 std::pair{Frame::Bottom, "\\clbrdrb"}})
                            if (fr.lines & bit)
                                o += QByteArray(word) + "\\brdrs\\brdrw" + bw + "\\brdrcf" +
                                     colorIndex(fr.color);
                        if (first.fill != kNoColor) o += "\\clcbpat" + colorIndex(first.fill);
                    }
                    // Merged parts are placed by space-before from the top, so such cells are
                    // always top-aligned.
                    const VAlign va = lone ? first.vAlign : VAlign::Top;
                    o += va == VAlign::Center   ? "\\clvertalc"
                         : va == VAlign::Bottom ? "\\clvertalb"
                                                : "\\clvertalt";
                    o += edge;
                    // Top-aligned cells measure from the row top; centred or bottom-aligned lone
                    // cells start from the text's own top, so the gap above it does not push the
                    // text down again. Example: row top 100, part top 112 gives \sb180; gaps under
                    // one unit are dropped.
                    double partY = va == VAlign::Top ? fb.top : first.rect.top();
                    for (size_t k = 0; k < bc.parts.size(); ++k) {
                        const GridCell& c = *bc.parts[k];
                        // With no fonts the default FontSpec is used; otherwise c.font indexes
                        // r.fonts().
                        const FontSpec f = r.fonts().empty()
                                               ? FontSpec{}
                                               : r.fonts()[static_cast<size_t>(c.font)];
                        cells += "\\pard\\intbl\\plain";
                        if (c.align == HAlign::Right) cells += "\\qr";
                        if (c.align == HAlign::Center) cells += "\\qc";
                        if (c.rect.top() - partY >= 1)
                            cells += "\\sb" + QByteArray::number(twips(c.rect.top() - partY));
                        partY = std::max(partY, c.rect.bottom());
                        // A family missing from the table falls back to \f0; \fs takes
                        // half-points, so 10.5pt is written \fs21.
                        cells += "{\\f" +
                                 QByteArray::number(
                                     std::max<qsizetype>(0, families.indexOf(f.family))) +
                                 "\\fs" +
                                 QByteArray::number(static_cast<int>(std::lround(f.size * 2)));
                        if (f.bold) cells += "\\b";
                        if (f.italic) cells += "\\i";
                        if (f.underline) cells += "\\ul";
                        cells += "\\cf" + colorIndex(c.color) + ' ' + rtfText(c.text) + '}';
                        // Parts are separated by \par and the last one closes the cell, so a cell
                        // holds one paragraph per part.
                        cells += k + 1 < bc.parts.size() ? "\\par\n" : "\\cell\n";
                    }
                }
            }
            o += "\n" + cells + "\\row\n";
        }
        // Closes the last table with a paragraph too small to push anything onto a new page;
        // the page's shapes hang on it, placed on the page itself.
        o += blocks.empty() ? "\\pard\\plain" : "\\pard\\plain\\fs2\\sl-15\\slmult0";
        int z = 0;
        // z counts every item of the page, texts included, so shapes keep the paint order of the
        // items.
        for (const auto& it : pg.items) o += rtfShape(it, ++z);
        o += "\\par\n";
    }
    o += "}\n";
    return o;
}

// ---- HTML ----

namespace {

// Two decimals: 12.5 units become "12.50px"; HTML units equal report units (1/96 in).
QString px(double units) { return QString::number(units, 'f', 2) + QStringLiteral("px"); }

QString cssColor(uint32_t argb) {
    // Opaque colours use hexColor; others use rgba with a three-decimal alpha, so 0x80FF0000 gives
    // rgba(255,0,0,0.502).
    const int alpha = static_cast<int>((argb >> 24) & 255);
    if (alpha == 255) return hexColor(argb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((argb >> 16) & 255)
        .arg((argb >> 8) & 255)
        .arg(argb & 255)
        .arg(alpha / 255.0, 0, 'f', 3);
}

// One SVG over the whole page per line or shape, so each keeps its place in the painting order.
QString svgItem(const PreparedPage& pg, const QString& shape) {
    // The viewBox equals the width and height, so item coordinates are used as they stand; the
    // class rule places each SVG at the page's top-left corner with overflow visible.
    return QStringLiteral("<svg class=\"g\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">%3</svg>\n")
        .arg(pg.width, 0, 'f', 2)
        .arg(pg.height, 0, 'f', 2)
        .arg(shape);
}

QString textDiv(const PreparedReport& r, const TextItem& t) {
    const FontSpec f = r.fonts().empty() ? FontSpec{} : r.fonts()[static_cast<size_t>(t.font)];
    // Apostrophes are removed from the family name because it sits inside single quotes in the
    // CSS; the font size stays in points.
    QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;font-family:'%5';"
                                   "font-size:%6pt;color:%7")
                        .arg(px(t.rect.left()), px(t.rect.top()), px(t.rect.width()),
                             px(t.rect.height()), QString(f.family).remove(QLatin1Char('\'')))
                        .arg(f.size)
                        .arg(cssColor(t.color));
    if (f.bold) style += QStringLiteral(";font-weight:bold");
    if (f.italic) style += QStringLiteral(";font-style:italic");
    // Both decorations together give "text-decoration:underline line-through".
    if (f.underline || f.strikeOut)
        style += QStringLiteral(";text-decoration:%1%2")
                     .arg(f.underline ? QStringLiteral("underline ") : QString(),
                          f.strikeOut ? QStringLiteral("line-through") : QString());
    if (t.hAlign == HAlign::Right) style += QStringLiteral(";text-align:right");
    if (t.hAlign == HAlign::Center) style += QStringLiteral(";text-align:center");
    // Vertical alignment works through justify-content because the div.t rule in the stylesheet
    // makes every text box a flex column.
    if (t.vAlign == VAlign::Center) style += QStringLiteral(";justify-content:center");
    if (t.vAlign == VAlign::Bottom) style += QStringLiteral(";justify-content:flex-end");
    // Without word wrap the text keeps white-space:pre; otherwise the stylesheet's pre-wrap
    // applies, and in both cases newlines and runs of blanks are kept.
    if (!t.wordWrap) style += QStringLiteral(";white-space:pre");
    if (t.fill != kNoColor) style += QStringLiteral(";background:") + cssColor(t.fill);
    const QString border = QStringLiteral(" %1 solid %2").arg(px(t.frame.width), cssColor(t.frame.color));
    for (auto [bit, side] : {std::pair{Frame::Left, "left"}, std::pair{Frame::Top, "top"},
                             std::pair{Frame::Right, "right"}, std::pair{Frame::Bottom, "bottom"}})
        if (t.frame.lines & bit) {
            // The border straddles the edge as the printed frame does.
            style += QStringLiteral(";border-%1:").arg(QLatin1String(side)) + border;
            // A negative margin of half the frame width on each framed side moves the border
            // outward, so for a 2px frame it lies 1px outside and 1px inside the text rectangle.
            style += QStringLiteral(";margin-%1:%2")
                         .arg(QLatin1String(side), px(-t.frame.width / 2));
        }
    // Both the style and the text are HTML-escaped, so quotes in a font family or markup
    // characters in the text cannot break the attribute or the element.
    return QStringLiteral("<div class=\"t\" style=\"%1\"><span>%2</span></div>\n")
        .arg(style.toHtmlEscaped(), t.text.toHtmlEscaped());
}

}  // namespace

// Each prepared page is a block of the paper's size in CSS pixels (1 unit = 1px = 1/96 in) with
// every item absolutely positioned, so the browser shows and prints the page as the PDF has it;
// `@page` gives the printer the report's paper without margins.
QByteArray htmlDocument(const PreparedReport& r) {
    QString h = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                               "<title>Report</title>\n<style>\n");
    // One named page per paper size, so a landscape page prints landscape.
    QList<QSizeF> sizes;
    // Paper sizes are collected once each; the position of a size in this list names its @page
    // rule and is looked up again for every page.
    for (const auto& pg : r.pages())
        if (!sizes.contains(QSizeF(pg.width, pg.height))) sizes << QSizeF(pg.width, pg.height);
    for (int i = 0; i < sizes.size(); ++i)
        h += QStringLiteral("@page p%1 {size:%2 %3;margin:0}\n")
                 .arg(i)
                 .arg(px(sizes[i].width()), px(sizes[i].height()));
    // Every div.t is absolutely placed, border-box sized, flex column and clipped. On screen the
    // pages are shadowed cards on grey; in print each page breaks after itself, except the last,
    // which prevents a trailing blank sheet.
    h += QStringLiteral(
        "body{margin:0;background:#888}\n"
        "div.page{position:relative;overflow:hidden;background:#fff;margin:16px auto;"
        "box-shadow:0 0 6px #444}\n"
        "div.t{position:absolute;box-sizing:border-box;padding:1px 2px;overflow:hidden;"
        "display:flex;flex-direction:column;white-space:pre-wrap;line-height:normal}\n"
        "img,svg.g{position:absolute;left:0;top:0}\nsvg.g{overflow:visible}\n"
        "@media print{body{background:none}div.page{margin:0;box-shadow:none;"
        "break-after:page}div.page:last-child{break-after:auto}}\n"
        "</style></head><body>\n");
    for (int p = 0; p < r.pageCount(); ++p) {
        const PreparedPage& pg = r.pages()[static_cast<size_t>(p)];
        // Pages get ids page1, page2…; the page property selects the matching named @page, so each
        // printed sheet takes that page's paper.
        h += QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width:%2;height:%3;page:p%4\">\n")
                 .arg(p + 1)
                 .arg(px(pg.width), px(pg.height))
                 .arg(sizes.indexOf(QSizeF(pg.width, pg.height)));
        // Items are written in page order, and later elements paint over earlier ones, so the
        // browser keeps the printed layering.
        for (const auto& it : pg.items) {
            if (auto* t = std::get_if<TextItem>(&it)) {
                h += textDiv(r, *t);
            } else if (auto* l = std::get_if<LineItem>(&it)) {
                // Lines with no colour draw nothing and are skipped; rectangles and ellipses still
                // get an SVG with stroke and fill set to none when they have neither.
                if (l->color == kNoColor) continue;
                h += svgItem(pg, QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" "
                                                "stroke=\"%5\" stroke-width=\"%6\" "
                                                "stroke-linecap=\"square\"/>")
                                     .arg(l->from.x())
                                     .arg(l->from.y())
                                     .arg(l->to.x())
                                     .arg(l->to.y())
                                     .arg(cssColor(l->color))
                                     .arg(l->width));
            } else if (auto* s = std::get_if<RectItem>(&it)) {
                const QString paint =
                    QStringLiteral("fill=\"%1\" stroke=\"%2\" stroke-width=\"%3\"")
                        .arg(s->fill == kNoColor ? QStringLiteral("none") : cssColor(s->fill),
                             s->color == kNoColor ? QStringLiteral("none") : cssColor(s->color))
                        .arg(s->width);
                const QRectF& rc = s->rect;
                h += svgItem(pg, s->form == Shape::Form::Ellipse
                                     ? QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" "
                                                      "ry=\"%4\" %5/>")
                                           .arg(rc.center().x())
                                           .arg(rc.center().y())
                                           .arg(rc.width() / 2)
                                           .arg(rc.height() / 2)
                                           .arg(paint)
                                     : QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" "
                                                      "height=\"%4\" rx=\"%5\" %6/>")
                                           .arg(rc.left())
                                           .arg(rc.top())
                                           .arg(rc.width())
                                           .arg(rc.height())
                                           .arg(s->form == Shape::Form::RoundRect ? 8 : 0)
                                           .arg(paint));
            } else if (auto* im = std::get_if<ImageItem>(&it)) {
                // Pictures with no PNG bytes are skipped; the rest are embedded as base64 data
                // URIs, so the HTML has no external files.
                const QByteArray png = picturePng(r, *im);
                if (png.isEmpty()) continue;
                QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4")
                                    .arg(px(im->rect.left()), px(im->rect.top()),
                                         px(im->rect.width()), px(im->rect.height()));
                if (im->frameColor != kNoColor)
                    style += QStringLiteral(";outline:1px solid ") + cssColor(im->frameColor);
                h += QStringLiteral("<img alt=\"\" style=\"%1\" src=\"data:image/png;base64,%2\">\n")
                         .arg(style, QString::fromLatin1(png.toBase64()));
            }
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body></html>\n");
    // Encoded as UTF-8 to match the meta charset written at the top.
    return h.toUtf8();
}

// ---- ODT ----

namespace {

// Namespace URIs of ODF 1.2, Dublin Core, XLink and the manifest, shared by all ODF parts this
// file writes.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kMeta = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kDraw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString kSvg = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");
const QString kNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");

// Declares the prefixes used by content.xml and styles.xml on the root element; meta.xml and the
// manifest declare their own smaller sets.
void odfNamespaces(QXmlStreamWriter& w) {
    w.writeNamespace(kOffice, QStringLiteral("office"));
    w.writeNamespace(kStyle, QStringLiteral("style"));
    w.writeNamespace(kText, QStringLiteral("text"));
    w.writeNamespace(kTable, QStringLiteral("table"));
    w.writeNamespace(kFo, QStringLiteral("fo"));
    w.writeNamespace(kDraw, QStringLiteral("draw"));
    w.writeNamespace(kSvg, QStringLiteral("svg"));
    w.writeNamespace(kXlink, QStringLiteral("xlink"));
    w.writeNamespace(kNumber, QStringLiteral("number"));
}

QString inches(double units) {
    // Units are 1/96 in, so 24 units give "0.2500in" and 96 units "1.0000in".
    return QString::number(units / 96.0, 'f', 4) + QStringLiteral("in");
}

QByteArray odfMeta() {
    // meta.xml has fixed content: generator name and language "en", nothing taken from the report.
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

// The paper and margins of a page of an ODF document.
struct OdfPageLayout {
    // Defaults apply to the single layout added when a report has no pages, and to the ODS sheet
    // page before its size is copied from the first page.
    double width = 793.7, height = 1122.5;
    PageMargins margins;
    // The defaulted comparison compares size and all margins, which odtDocument uses to share one
    // layout among equal pages.
    bool operator==(const OdfPageLayout&) const = default;
};

QString odfMasterName(size_t layout) {
    // The first layout is "Standard", so a one-layout document uses the default master; later ones
    // are numbered from two: layout 1 gives "Page2".
    return layout == 0 ? QStringLiteral("Standard") : QStringLiteral("Page%1").arg(layout + 1);
}

// Styles: language "en" for all text, and a master page per page layout (the first is
// "Standard").
QByteArray odfStyles(const std::vector<OdfPageLayout>& layouts) {
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.writeStartDocument();
    odfNamespaces(w);
    w.writeStartElement(kOffice, QStringLiteral("document-styles"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(kOffice, QStringLiteral("styles"));
    // Default styles for paragraphs and table cells set language "en" with no country, so every
    // text in the document inherits it.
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
    for (size_t i = 0; i < layouts.size(); ++i) {
        const OdfPageLayout& l = layouts[i];
        w.writeStartElement(kStyle, QStringLiteral("page-layout"));
        // Layouts are named PL1, PL2… in the order of the vector; the master pages below refer to
        // them by the same index.
        w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("PL%1").arg(i + 1));
        w.writeEmptyElement(kStyle, QStringLiteral("page-layout-properties"));
        w.writeAttribute(kFo, QStringLiteral("page-width"), inches(l.width));
        w.writeAttribute(kFo, QStringLiteral("page-height"), inches(l.height));
        // Orientation is derived from the sizes alone: a page wider than tall is landscape.
        w.writeAttribute(kStyle, QStringLiteral("print-orientation"),
                         l.width > l.height ? QStringLiteral("landscape")
                                            : QStringLiteral("portrait"));
        w.writeAttribute(kFo, QStringLiteral("margin-left"), inches(l.margins.left));
        w.writeAttribute(kFo, QStringLiteral("margin-right"), inches(l.margins.right));
        w.writeAttribute(kFo, QStringLiteral("margin-top"), inches(l.margins.top));
        w.writeAttribute(kFo, QStringLiteral("margin-bottom"), inches(l.margins.bottom));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(kOffice, QStringLiteral("master-styles"));
    for (size_t i = 0; i < layouts.size(); ++i) {
        w.writeEmptyElement(kStyle, QStringLiteral("master-page"));
        w.writeAttribute(kStyle, QStringLiteral("name"), odfMasterName(i));
        w.writeAttribute(kStyle, QStringLiteral("page-layout-name"),
                         QStringLiteral("PL%1").arg(i + 1));
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return b;
}

// Lists the root with the package's mime type, the three XML parts, and each picture as PNG;
// META-INF/manifest.xml itself is not listed.
QByteArray odfManifest(const QString& mime, const QStringList& pictures) {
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
    for (const QString& p : pictures) entry(p, QStringLiteral("image/png"));
    w.writeEndElement();
    w.writeEndDocument();
    return b;
}

// Text with ODF's whitespace rules: runs of blanks as <text:s>, tabs and line breaks as elements.
void odfText(QXmlStreamWriter& w, const QString& s) {
    // Writes plain characters in runs and emits ODF elements where whitespace would collapse.
    // Example "a   b": "a" and one blank go as text, the next two blanks become <text:s
    // text:c="2"/>, then "b". A blank at the very start also becomes text:s, since a leading blank
    // would be dropped.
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
            // The inner loop stops on the first non-blank, and the for loop increments again, so
            // stepping back one keeps that character.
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

}  // namespace

// Pictures of an ODF package: path inside it and PNG bytes.
using OdfPictures = std::vector<std::pair<QString, QByteArray>>;

// Builds the zip entries in package order with the manifest listing the same picture paths; the
// result and any error come from zipArchive.
static bool packOdf(const QString& mime, const QByteArray& content, const QByteArray& styles,
                    QByteArray* out, QString* error, const OdfPictures& pictures = {}) {
    std::vector<ZipEntry> entries;
    QStringList paths;
    for (const auto& p : pictures) paths << p.first;
    // The mimetype entry comes first, as ODF packages require of it.
    entries.push_back({QStringLiteral("mimetype"), mime.toUtf8(), false});
    entries.push_back({QStringLiteral("META-INF/manifest.xml"), odfManifest(mime, paths), true});
    for (const auto& p : pictures) entries.push_back({p.first, p.second, false});
    entries.push_back({QStringLiteral("meta.xml"), odfMeta(), true});
    entries.push_back({QStringLiteral("styles.xml"), styles, true});
    entries.push_back({QStringLiteral("content.xml"), content, true});
    return zipArchive(entries, out, error);
}

namespace {

// The automatic styles a document needs, one per distinct set of properties, named in
// first-use order; the body is written twice, first to collect them, then after them.
class OdfAutoStyles {
  public:
    // One attribute of an automatic style: the child element it belongs to, plus its namespace,
    // name and value.
    struct Prop {
        QString element;  // style:<element>
        QString ns, name, value;
    };
    // Returns the name for a style with this family, master page and property list, creating it on
    // first use. The prefix only decorates the name; numbering counts all styles, so a first
    // spacer "S1" may be followed by a table style "Tb2". Asking again with the same arguments
    // returns the same name, which is what lets the second body pass reuse every name from the
    // first.
    QString name(const QString& family, const QString& prefix, const std::vector<Prop>& props,
                 const QString& master = {}) {
        // The key holds family, master and each property's element, name and value, not its
        // namespace or the prefix; equal properties in another order give a different key and a
        // new style.
        QString key = family + QLatin1Char('|') + master;
        for (const Prop& p : props) key += QLatin1Char('|') + p.element + p.name + p.value;
        if (auto it = index_.constFind(key); it != index_.constEnd())
            return styles_[static_cast<size_t>(*it)].name;
        const QString n = prefix + QString::number(styles_.size() + 1);
        index_.insert(key, static_cast<int>(styles_.size()));
        styles_.push_back({n, family, master, props});
        return n;
    }
    void write(QXmlStreamWriter& w) const {
        // Styles are written in creation order; consecutive properties with the same element share
        // one child element, so properties of one element must be adjacent or that element is
        // written twice.
        for (const Style& s : styles_) {
            w.writeStartElement(kStyle, QStringLiteral("style"));
            w.writeAttribute(kStyle, QStringLiteral("name"), s.name);
            w.writeAttribute(kStyle, QStringLiteral("family"), s.family);
            if (!s.master.isEmpty())
                w.writeAttribute(kStyle, QStringLiteral("master-page-name"), s.master);
            QString open;
            for (const Prop& p : s.props) {
                if (p.element != open) {
                    if (!open.isEmpty()) w.writeEndElement();
                    w.writeStartElement(kStyle, p.element);
                    open = p.element;
                }
                w.writeAttribute(p.ns, p.name, p.value);
            }
            if (!open.isEmpty()) w.writeEndElement();
            w.writeEndElement();
        }
    }

  private:
    struct Style {
        QString name, family, master;
        std::vector<Prop> props;
    };
    // Styles in creation order; index_ maps each key to its position here.
    std::vector<Style> styles_;
    QHash<QString, int> index_;
};

using Prop = OdfAutoStyles::Prop;

std::vector<Prop> odfFontProps(const FontSpec& f, uint32_t color) {
    const QString e = QStringLiteral("text-properties");
    // Font family, size in points and colour are always set; bold, italic, underline and
    // strike-out add properties only when on.
    std::vector<Prop> p = {{e, kFo, QStringLiteral("font-family"), f.family},
                           {e, kFo, QStringLiteral("font-size"),
                            QString::number(f.size) + QStringLiteral("pt")},
                           {e, kFo, QStringLiteral("color"), hexColor(color)}};
    if (f.bold) p.push_back({e, kFo, QStringLiteral("font-weight"), QStringLiteral("bold")});
    if (f.italic) p.push_back({e, kFo, QStringLiteral("font-style"), QStringLiteral("italic")});
    if (f.underline) {
        p.push_back({e, kStyle, QStringLiteral("text-underline-style"), QStringLiteral("solid")});
        p.push_back({e, kStyle, QStringLiteral("text-underline-width"), QStringLiteral("auto")});
        p.push_back(
            {e, kStyle, QStringLiteral("text-underline-color"), QStringLiteral("font-color")});
    }
    if (f.strikeOut)
        p.push_back({e, kStyle, QStringLiteral("text-line-through-style"), QStringLiteral("solid")});
    return p;
}

QString odfBorder(const Frame& f) {
    // Border widths go from units to points by 0.75 (72 over 96): a 2-unit frame gives "1.50pt
    // solid #rrggbb".
    return QStringLiteral("%1pt solid %2").arg(f.width * 0.75, 0, 'f', 2).arg(hexColor(f.color));
}

// Writes the body of a text document: per page, its blocks as tables of one row (texts where
// they stand, frames as borders), pictures in paragraphs of their height, gaps as paragraphs of
// exact height; shapes and lines anchored to their page at their place.
class OdtBody {
  public:
    // Holds references to the report, master names and style collection, which must outlive the
    // body; pictures is null in the pass that only collects styles.
    OdtBody(const PreparedReport& r, const std::vector<QString>& masters, OdfAutoStyles& styles,
            OdfPictures* pictures)
        : r_(r), masters_(masters), st_(styles), pictures_(pictures) {}

    void write(QXmlStreamWriter& w) {
        // The writer pointer is kept for the private helpers and is valid only during this call.
        w_ = &w;
        w.writeStartElement(kOffice, QStringLiteral("body"));
        w.writeStartElement(kOffice, QStringLiteral("text"));
        // Page-anchored drawings come before the text they lie on.
        for (int p = 0; p < r_.pageCount(); ++p)
            for (const auto& it : r_.pages()[static_cast<size_t>(p)].items) pageShape(it, p + 1);
        // Drawings anchored to a page number come before all text, then every page writes its flow
        // of blocks.
        for (int p = 0; p < r_.pageCount(); ++p) page(p);
        // The word processor wants a paragraph after a closing table: one too small to push
        // anything onto a new page.
        if (r_.pageCount()) spacer(0.5);
        w.writeEndElement();
        w.writeEndElement();
    }

  private:
    // The first element of a page carries its master page, which also breaks the page.
    QString takeMaster() {
        // Returns the current page's master name once and clears it, so only the first styled
        // element of each page carries the master page and breaks the page.
        QString m = pageMaster_;
        pageMaster_.clear();
        return m;
    }

    QString spacerStyle(double height) {
        // The line height is at least 0.5 units and the 1pt font keeps text from raising it;
        // because the master name is part of the style key, a page-opening spacer gets a style of
        // its own.
        return st_.name(QStringLiteral("paragraph"), QStringLiteral("S"),
                        {{QStringLiteral("paragraph-properties"), kFo, QStringLiteral("line-height"),
                          inches(std::max(0.5, height))},
                         {QStringLiteral("paragraph-properties"), kFo, QStringLiteral("margin-top"),
                          QStringLiteral("0in")},
                         {QStringLiteral("paragraph-properties"), kFo,
                          QStringLiteral("margin-bottom"), QStringLiteral("0in")},
                         {QStringLiteral("text-properties"), kFo, QStringLiteral("font-size"),
                          QStringLiteral("1pt")}},
                        takeMaster());
    }

    void spacer(double height) {
        w_->writeEmptyElement(kText, QStringLiteral("p"));
        w_->writeAttribute(kText, QStringLiteral("style-name"), spacerStyle(height));
    }

    void page(int p) {
        const PreparedPage& pg = r_.pages()[static_cast<size_t>(p)];
        // masters_ holds one name per page, filled by odtDocument in page order.
        pageMaster_ = masters_[static_cast<size_t>(p)];
        const PageMargins m = contentMargins(pg, kMargin);
        const PageGrid g = buildGrid(pg);
        const std::vector<PageBlock> blocks = pageBlocks(pg, g);
        for (const FlowBlock& fb : flowBlocks(blocks, m.top)) {
            // Gaps above blocks become exact-height spacers, picture blocks become picture
            // paragraphs, line blocks become spacers of their height, and text blocks become
            // one-row tables.
            if (fb.gap > 0) spacer(fb.gap);
            if (fb.block->image)
                picture(*fb.block->image, fb.height);
            else if (fb.block->line)
                spacer(fb.height);  // the line itself is drawn on the page
            else
                table(*fb.block, fb, m, pg.width - m.right);
        }
        // If no block took the master name, the page had no blocks, so a 1-unit spacer carries the
        // master and still starts the page.
        if (!pageMaster_.isEmpty()) spacer(1);  // an empty page still starts a page
    }

    void picture(const ImageItem& im, double height) {
        // The picture sits in a paragraph exactly as tall as its block, so the flow below it keeps
        // its place.
        w_->writeStartElement(kText, QStringLiteral("p"));
        w_->writeAttribute(kText, QStringLiteral("style-name"), spacerStyle(height));
        const QString gp = QStringLiteral("graphic-properties");
        // Run-through wrap in the foreground and no flow with text keep the frame from moving the
        // text; horizontal position is measured from the page, vertical from the paragraph top.
        std::vector<Prop> props = {
            {gp, kStyle, QStringLiteral("wrap"), QStringLiteral("run-through")},
            {gp, kStyle, QStringLiteral("run-through"), QStringLiteral("foreground")},
            {gp, kStyle, QStringLiteral("vertical-pos"), QStringLiteral("from-top")},
            {gp, kStyle, QStringLiteral("vertical-rel"), QStringLiteral("paragraph")},
            {gp, kStyle, QStringLiteral("horizontal-pos"), QStringLiteral("from-left")},
            {gp, kStyle, QStringLiteral("horizontal-rel"), QStringLiteral("page")},
            {gp, kStyle, QStringLiteral("flow-with-text"), QStringLiteral("false")},
            {gp, kFo, QStringLiteral("margin-left"), QStringLiteral("0in")},
            {gp, kFo, QStringLiteral("margin-right"), QStringLiteral("0in")},
            {gp, kFo, QStringLiteral("margin-top"), QStringLiteral("0in")},
            {gp, kFo, QStringLiteral("margin-bottom"), QStringLiteral("0in")},
            {gp, kFo, QStringLiteral("padding"), QStringLiteral("0in")},
            {gp, kFo, QStringLiteral("border"),
             im.frameColor == kNoColor
                 ? QStringLiteral("none")
                 : QStringLiteral("0.75pt solid ") + hexColor(im.frameColor)}};
        // The graphic style is requested even when pictures are not written, so both passes create
        // the same styles in the same order.
        const QString style = st_.name(QStringLiteral("graphic"), QStringLiteral("G"), props);
        // In the style-collecting pass pictures_ is null and no frame is written. Paths are
        // Pictures/image1.png, image2.png…, and the frame name uses the count after adding, so
        // image1 is "Picture 1".
        if (pictures_) {
            const QByteArray png = picturePng(r_, im);
            if (!png.isEmpty()) {
                const QString path =
                    QStringLiteral("Pictures/image%1.png").arg(pictures_->size() + 1);
                pictures_->emplace_back(path, png);
                w_->writeStartElement(kDraw, QStringLiteral("frame"));
                w_->writeAttribute(kDraw, QStringLiteral("style-name"), style);
                w_->writeAttribute(kDraw, QStringLiteral("name"),
                                   QStringLiteral("Picture %1").arg(pictures_->size()));
                w_->writeAttribute(kText, QStringLiteral("anchor-type"),
                                   QStringLiteral("paragraph"));
                // The x offset is the picture's left edge on the page, since horizontal-rel is
                // page; y is 0 from the paragraph top.
                w_->writeAttribute(kSvg, QStringLiteral("x"), inches(im.rect.left()));
                w_->writeAttribute(kSvg, QStringLiteral("y"), QStringLiteral("0in"));
                w_->writeAttribute(kSvg, QStringLiteral("width"), inches(im.rect.width()));
                w_->writeAttribute(kSvg, QStringLiteral("height"), inches(im.rect.height()));
                w_->writeEmptyElement(kDraw, QStringLiteral("image"));
                w_->writeAttribute(kXlink, QStringLiteral("href"), path);
                w_->writeAttribute(kXlink, QStringLiteral("type"), QStringLiteral("simple"));
                w_->writeAttribute(kXlink, QStringLiteral("show"), QStringLiteral("embed"));
                w_->writeAttribute(kXlink, QStringLiteral("actuate"), QStringLiteral("onLoad"));
                w_->writeEndElement();
            }
        }
        w_->writeEndElement();
    }

    void table(const PageBlock& blk, const FlowBlock& fb, const PageMargins& m, double right) {
        const std::vector<FlowCell> cells = flowCells(blk, m.left, right);
        // The table spans from the left margin to the last cell's right edge; with no cells it
        // gets a 1-unit width.
        const double width = cells.empty() ? 1 : cells.back().right - m.left;
        const QString tp = QStringLiteral("table-properties");
        // The table style takes the page's master name if nothing on the page has taken it yet.
        const QString tableStyle = st_.name(
            QStringLiteral("table"), QStringLiteral("Tb"),
            {{tp, kStyle, QStringLiteral("width"), inches(width)},
             {tp, kTable, QStringLiteral("align"), QStringLiteral("left")},
             {tp, kTable, QStringLiteral("border-model"), QStringLiteral("collapsing")},
             {tp, kFo, QStringLiteral("margin-left"), QStringLiteral("0in")},
             {tp, kFo, QStringLiteral("margin-top"), QStringLiteral("0in")},
             {tp, kFo, QStringLiteral("margin-bottom"), QStringLiteral("0in")}},
            takeMaster());
        w_->writeStartElement(kTable, QStringLiteral("table"));
        // Tables are numbered Table1, Table2… per OdtBody, so each pass restarts the count and
        // both passes write the same names.
        w_->writeAttribute(kTable, QStringLiteral("name"), QStringLiteral("Table%1").arg(++tables_));
        w_->writeAttribute(kTable, QStringLiteral("style-name"), tableStyle);
        // One column per flow cell, each as wide as its cell; equal widths share a column style.
        for (const FlowCell& c : cells) {
            w_->writeEmptyElement(kTable, QStringLiteral("table-column"));
            w_->writeAttribute(kTable, QStringLiteral("style-name"),
                               st_.name(QStringLiteral("table-column"), QStringLiteral("Co"),
                                        {{QStringLiteral("table-column-properties"), kStyle,
                                          QStringLiteral("column-width"),
                                          inches(c.right - c.left)}}));
        }
        w_->writeStartElement(kTable, QStringLiteral("table-row"));
        // A row of exactly the block's height: it never grows, so the pages stay as printed.
        // The word processor adds the cells' horizontal borders (half of each) to the height.
        double borders = 0;
        for (const FlowCell& c : cells)
            if (c.text && c.text->parts.size() == 1) {
                const Frame& f = c.text->parts.front()->frame;
                borders = std::max(borders, ((f.lines & Frame::Top ? f.width : 0) +
                                             (f.lines & Frame::Bottom ? f.width : 0)) / 2);
            }
        const QString rp = QStringLiteral("table-row-properties");
        w_->writeAttribute(kTable, QStringLiteral("style-name"),
                           st_.name(QStringLiteral("table-row"), QStringLiteral("Ro"),
                                    {{rp, kStyle, QStringLiteral("row-height"),
                                      inches(std::max(1.0, fb.height - borders))},
                                     {rp, kFo, QStringLiteral("keep-together"),
                                      QStringLiteral("always")}}));
        for (const FlowCell& c : cells) cell(c, fb);
        w_->writeEndElement();
        w_->writeEndElement();
    }

    void cell(const FlowCell& c, const FlowBlock& fb) {
        const QString cp = QStringLiteral("table-cell-properties");
        // Cells get 2 units of padding left and right and none above or below, matching the 30
        // twips of the RTF rows.
        std::vector<Prop> props = {{cp, kFo, QStringLiteral("padding-left"), inches(2)},
                                   {cp, kFo, QStringLiteral("padding-right"), inches(2)},
                                   {cp, kFo, QStringLiteral("padding-top"), QStringLiteral("0in")},
                                   {cp, kFo, QStringLiteral("padding-bottom"), QStringLiteral("0in")}};
        const GridCell* first = c.text ? c.text->parts.front() : nullptr;
        // A lone text keeps its frame, fill and vertical alignment.
        const bool lone = c.text && c.text->parts.size() == 1;
        // Cells that are not a lone text use a default-constructed Frame, and each side whose bit
        // is not set is written as "none".
        const Frame frame = lone ? first->frame : Frame{};
        for (auto [bit, side] : {std::pair{Frame::Left, "border-left"},
                                 std::pair{Frame::Top, "border-top"},
                                 std::pair{Frame::Right, "border-right"},
                                 std::pair{Frame::Bottom, "border-bottom"}})
            props.push_back({cp, kFo, QLatin1String(side),
                             frame.lines & bit ? odfBorder(frame) : QStringLiteral("none")});
        if (lone && first->fill != kNoColor)
            props.push_back({cp, kFo, QStringLiteral("background-color"), hexColor(first->fill)});
        // Merged parts are placed by top margins, so such cells are always top-aligned, as in RTF.
        const VAlign va = lone ? first->vAlign : VAlign::Top;
        props.push_back({cp, kStyle, QStringLiteral("vertical-align"),
                         va == VAlign::Center   ? QStringLiteral("middle")
                         : va == VAlign::Bottom ? QStringLiteral("bottom")
                                                : QStringLiteral("top")});
        w_->writeStartElement(kTable, QStringLiteral("table-cell"));
        w_->writeAttribute(kTable, QStringLiteral("style-name"),
                           st_.name(QStringLiteral("table-cell"), QStringLiteral("Ce"), props));
        w_->writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("string"));
        // Cells without text hold a 1-unit spacer paragraph.
        if (!c.text) {
            w_->writeEmptyElement(kText, QStringLiteral("p"));
            w_->writeAttribute(kText, QStringLiteral("style-name"), spacerStyle(1));
        } else {
            // Measures the space above each part as in rtfDocument: from the row top for top
            // alignment, otherwise from the first part's top; gaps under one unit give a zero
            // margin.
            double partY = va == VAlign::Top ? fb.top : first->rect.top();
            for (const GridCell* part : c.text->parts) {
                const FontSpec f = r_.fonts().empty()
                                       ? FontSpec{}
                                       : r_.fonts()[static_cast<size_t>(part->font)];
                const QString pp = QStringLiteral("paragraph-properties");
                std::vector<Prop> paragraph = {
                    {pp, kFo, QStringLiteral("text-align"),
                     part->align == HAlign::Right    ? QStringLiteral("end")
                     : part->align == HAlign::Center ? QStringLiteral("center")
                                                     : QStringLiteral("start")},
                    {pp, kFo, QStringLiteral("margin-top"),
                     inches(part->rect.top() - partY >= 1 ? part->rect.top() - partY : 0)},
                    {pp, kFo, QStringLiteral("margin-bottom"), QStringLiteral("0in")}};
                partY = std::max(partY, part->rect.bottom());
                // Font properties are appended to the paragraph's own, so one paragraph style
                // covers alignment, spacing and font together.
                for (Prop& t : odfFontProps(f, part->color)) paragraph.push_back(std::move(t));
                w_->writeStartElement(kText, QStringLiteral("p"));
                w_->writeAttribute(kText, QStringLiteral("style-name"),
                                   st_.name(QStringLiteral("paragraph"), QStringLiteral("P"),
                                            paragraph));
                odfText(*w_, part->text);
                w_->writeEndElement();
            }
        }
        w_->writeEndElement();
    }

    // A shape, or any line, drawn on its page where it prints.
    void pageShape(const Item& item, int pageNumber) {
        // Writes lines and rectangle or ellipse shapes at their page coordinates, anchored to the
        // given page number; other items return at once.
        const QString gp = QStringLiteral("graphic-properties");
        uint32_t stroke = kNoColor, fill = kNoColor;
        double width = 1;
        QString element;
        if (auto* l = std::get_if<LineItem>(&item)) {
            stroke = l->color;
            width = l->width;
            element = QStringLiteral("line");
        } else if (auto* s = std::get_if<RectItem>(&item)) {
            stroke = s->color;
            fill = s->fill;
            width = s->width;
            element = s->form == Shape::Form::Ellipse ? QStringLiteral("ellipse")
                                                      : QStringLiteral("rect");
        } else {
            return;
        }
        // An item with neither stroke nor fill would draw nothing, so no element is written.
        if (stroke == kNoColor && fill == kNoColor) return;
        std::vector<Prop> props = {
            {gp, kDraw, QStringLiteral("stroke"),
             stroke == kNoColor ? QStringLiteral("none") : QStringLiteral("solid")},
            {gp, kDraw, QStringLiteral("fill"),
             fill == kNoColor ? QStringLiteral("none") : QStringLiteral("solid")}};
        if (stroke != kNoColor) {
            props.push_back({gp, kSvg, QStringLiteral("stroke-color"), hexColor(stroke)});
            props.push_back({gp, kSvg, QStringLiteral("stroke-width"), inches(width)});
        }
        if (fill != kNoColor) props.push_back({gp, kDraw, QStringLiteral("fill-color"), hexColor(fill)});
        // Unfilled shapes and lines run through in front of the text; filled ones go to the
        // background so their fill stays behind the tables' texts.
        for (Prop p : std::vector<Prop>{
                 {gp, kStyle, QStringLiteral("wrap"), QStringLiteral("run-through")},
                 {gp, kStyle, QStringLiteral("run-through"),
                  fill == kNoColor ? QStringLiteral("foreground") : QStringLiteral("background")},
                 {gp, kStyle, QStringLiteral("vertical-pos"), QStringLiteral("from-top")},
                 {gp, kStyle, QStringLiteral("vertical-rel"), QStringLiteral("page")},
                 {gp, kStyle, QStringLiteral("horizontal-pos"), QStringLiteral("from-left")},
                 {gp, kStyle, QStringLiteral("horizontal-rel"), QStringLiteral("page")}})
            props.push_back(std::move(p));
        w_->writeStartElement(kDraw, element);
        w_->writeAttribute(kDraw, QStringLiteral("style-name"),
                           st_.name(QStringLiteral("graphic"), QStringLiteral("G"), props));
        w_->writeAttribute(kText, QStringLiteral("anchor-type"), QStringLiteral("page"));
        w_->writeAttribute(kText, QStringLiteral("anchor-page-number"), QString::number(pageNumber));
        if (auto* l = std::get_if<LineItem>(&item)) {
            w_->writeAttribute(kSvg, QStringLiteral("x1"), inches(l->from.x()));
            w_->writeAttribute(kSvg, QStringLiteral("y1"), inches(l->from.y()));
            w_->writeAttribute(kSvg, QStringLiteral("x2"), inches(l->to.x()));
            w_->writeAttribute(kSvg, QStringLiteral("y2"), inches(l->to.y()));
        } else {
            const auto& s = std::get<RectItem>(item);
            w_->writeAttribute(kSvg, QStringLiteral("x"), inches(s.rect.left()));
            w_->writeAttribute(kSvg, QStringLiteral("y"), inches(s.rect.top()));
            w_->writeAttribute(kSvg, QStringLiteral("width"), inches(s.rect.width()));
            w_->writeAttribute(kSvg, QStringLiteral("height"), inches(s.rect.height()));
            // Rounded rectangles get an 8-unit corner radius, matching the HTML output.
            if (s.form == Shape::Form::RoundRect)
                w_->writeAttribute(kDraw, QStringLiteral("corner-radius"), inches(8));
        }
        w_->writeEndElement();
    }

    const PreparedReport& r_;
    const std::vector<QString>& masters_;
    OdfAutoStyles& st_;
    // Null in the style-collecting pass, where picture frames are skipped.
    OdfPictures* pictures_;  // null while only the styles are collected
    QXmlStreamWriter* w_ = nullptr;
    // Master name of the page being written, cleared by takeMaster once an element has carried it.
    QString pageMaster_;
    int tables_ = 0;
};

}  // namespace

// Each prepared page on a master page of its paper and margins; its blocks as in RTF (one table
// row each, of exactly its height), pictures embedded at their place and size, shapes and lines
// drawn on the page; so the document has the pages of the prepared report.
bool odtDocument(const PreparedReport& r, QByteArray* out, QString* error) {
    // Pages with equal paper and margins share one layout; masters gets each page's master name in
    // page order, so the first distinct layout is "Standard".
    std::vector<OdfPageLayout> layouts;
    std::vector<QString> masters;
    for (const auto& pg : r.pages()) {
        const OdfPageLayout l{pg.width, pg.height, contentMargins(pg, kMargin)};
        auto it = std::find(layouts.begin(), layouts.end(), l);
        if (it == layouts.end()) it = layouts.insert(layouts.end(), l);
        masters.push_back(odfMasterName(static_cast<size_t>(it - layouts.begin())));
    }
    // A report with no pages still gets one default layout, so styles.xml always has the Standard
    // master.
    if (layouts.empty()) layouts.push_back({});
    OdfAutoStyles styles;
    {
        // First pass: writes the body into a scratch buffer only to fill the style collection, so
        // all automatic styles can be written before the body that uses them.
        QByteArray scratch;
        QXmlStreamWriter w(&scratch);
        OdtBody(r, masters, styles, nullptr).write(w);
    }
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.writeStartDocument();
    odfNamespaces(w);
    w.writeStartElement(kOffice, QStringLiteral("document-content"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    // The collection is complete after the first pass, so the second pass below creates no new
    // styles and gets the same names.
    styles.write(w);
    w.writeEndElement();
    OdfPictures pictures;
    // Second pass: the same body with pictures collected for the package.
    OdtBody(r, masters, styles, &pictures).write(w);
    w.writeEndElement();
    w.writeEndDocument();
    return packOdf(QStringLiteral("application/vnd.oasis.opendocument.text"), b,
                   odfStyles(layouts), out, error, pictures);
}

namespace {

// A number style showing numbers as a format of numberFormatOf does ("0.00", "0.000E+00").
void numberStyle(QXmlStreamWriter& w, const QString& name, const QString& format) {
    // Reads the integer and decimal digits of the mantissa and the exponent digits. "0.00" gives 1
    // integer digit and 2 decimals; "0.000E+00" gives a scientific number with 1 integer digit, 3
    // decimals and 9 − 5 − 2 = 2 exponent digits.
    const qsizetype e = format.indexOf(QLatin1Char('E'));
    const QString mantissa = e < 0 ? format : format.left(e);
    const qsizetype dot = mantissa.indexOf(QLatin1Char('.'));
    const qsizetype whole = dot < 0 ? mantissa.size() : dot;
    const qsizetype decimals = dot < 0 ? 0 : mantissa.size() - dot - 1;
    w.writeStartElement(kNumber, QStringLiteral("number-style"));
    w.writeAttribute(kStyle, QStringLiteral("name"), name);
    w.writeEmptyElement(kNumber, e < 0 ? QStringLiteral("number") : QStringLiteral("scientific-number"));
    w.writeAttribute(kNumber, QStringLiteral("decimal-places"), QString::number(decimals));
    w.writeAttribute(kNumber, QStringLiteral("min-integer-digits"), QString::number(whole));
    if (e >= 0)
        w.writeAttribute(kNumber, QStringLiteral("min-exponent-digits"),
                         QString::number(format.size() - e - 2));
    w.writeEndElement();
}

// A cell style for each look: font, colour, frame as borders, fill, alignment.
void cellStyle(QXmlStreamWriter& w, const QString& name, const PreparedReport& r,
               const CellLook& look, const QString& dataStyle) {
    // The cell style carries borders for the framed sides only, fill, wrap, top alignment,
    // horizontal alignment and the full font; the data style is linked only when a number format
    // exists.
    w.writeStartElement(kStyle, QStringLiteral("style"));
    w.writeAttribute(kStyle, QStringLiteral("name"), name);
    w.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
    if (!dataStyle.isEmpty())
        w.writeAttribute(kStyle, QStringLiteral("data-style-name"), dataStyle);
    w.writeEmptyElement(kStyle, QStringLiteral("table-cell-properties"));
    for (auto [bit, side] : {std::pair{Frame::Left, "border-left"},
                             std::pair{Frame::Top, "border-top"},
                             std::pair{Frame::Right, "border-right"},
                             std::pair{Frame::Bottom, "border-bottom"}})
        if (look.frame.lines & bit) w.writeAttribute(kFo, QLatin1String(side), odfBorder(look.frame));
    if (look.fill != kNoColor)
        w.writeAttribute(kFo, QStringLiteral("background-color"), hexColor(look.fill));
    w.writeAttribute(kFo, QStringLiteral("wrap-option"), QStringLiteral("wrap"));
    w.writeAttribute(kStyle, QStringLiteral("vertical-align"), QStringLiteral("top"));
    w.writeEmptyElement(kStyle, QStringLiteral("paragraph-properties"));
    w.writeAttribute(kFo, QStringLiteral("text-align"),
                     look.align == HAlign::Right    ? QStringLiteral("end")
                     : look.align == HAlign::Center ? QStringLiteral("center")
                                                    : QStringLiteral("start"));
    // With no fonts the default FontSpec is used; otherwise look.font indexes r.fonts().
    const FontSpec f =
        r.fonts().empty() ? FontSpec{} : r.fonts()[static_cast<size_t>(look.font)];
    w.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
    w.writeAttribute(kFo, QStringLiteral("font-family"), f.family);
    w.writeAttribute(kFo, QStringLiteral("font-size"), QString::number(f.size) + QStringLiteral("pt"));
    if (f.bold) w.writeAttribute(kFo, QStringLiteral("font-weight"), QStringLiteral("bold"));
    if (f.italic) w.writeAttribute(kFo, QStringLiteral("font-style"), QStringLiteral("italic"));
    if (f.underline) {
        w.writeAttribute(kStyle, QStringLiteral("text-underline-style"), QStringLiteral("solid"));
        w.writeAttribute(kStyle, QStringLiteral("text-underline-width"), QStringLiteral("auto"));
        w.writeAttribute(kStyle, QStringLiteral("text-underline-color"), QStringLiteral("font-color"));
    }
    w.writeAttribute(kFo, QStringLiteral("color"), hexColor(look.color));
    w.writeAttribute(kFo, QStringLiteral("language"), QStringLiteral("en"));
    w.writeAttribute(kFo, QStringLiteral("country"), QStringLiteral("none"));
    w.writeEndElement();
}

}  // namespace

// One sheet per page: columns as wide as the page grid's, each text a cell in its look (merged
// over the grid columns it spans), numbers typed; a picture gets a row of its height before the
// texts below it and stands in it at its column.
bool odsDocument(const PreparedReport& r, QByteArray* out, QString* error) {
    // Builds one grid per page, then the looks shared by all of them, so a cell style name is the
    // same on every sheet.
    std::vector<PageGrid> grids;
    for (const auto& pg : r.pages()) grids.push_back(buildGrid(pg));
    const std::vector<CellLook> looks = cellLooks(grids);
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.writeStartDocument();
    odfNamespaces(w);
    w.writeStartElement(kOffice, QStringLiteral("document-content"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    for (size_t p = 0; p < grids.size(); ++p) {
        // Column styles are named co<page>_<column>, so each sheet keeps its own column widths.
        const std::vector<double> widths = columnWidths(grids[p], r.pages()[p]);
        for (size_t c = 0; c < widths.size(); ++c) {
            w.writeStartElement(kStyle, QStringLiteral("style"));
            w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("co%1_%2").arg(p).arg(c));
            w.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-column"));
            w.writeEmptyElement(kStyle, QStringLiteral("table-column-properties"));
            w.writeAttribute(kStyle, QStringLiteral("column-width"), inches(widths[c]));
            w.writeEndElement();
        }
    }
    // Number styles N1, N2… are created once per distinct format, in the order of the looks that
    // first use them; cell styles refer to them through that same position plus one.
    QStringList formats;
    for (const CellLook& look : looks)
        if (!look.numberFormat.isEmpty() && !formats.contains(look.numberFormat)) {
            formats << look.numberFormat;
            numberStyle(w, QStringLiteral("N%1").arg(formats.size()), look.numberFormat);
        }
    // Cell styles are named ce<i> by their position among the looks; lookIndex picks that position
    // for each cell further down.
    for (size_t i = 0; i < looks.size(); ++i)
        cellStyle(w, QStringLiteral("ce%1").arg(i), r, looks[i],
                  looks[i].numberFormat.isEmpty()
                      ? QString()
                      : QStringLiteral("N%1").arg(formats.indexOf(looks[i].numberFormat) + 1));
    // A row style per picture height: the row as tall as the picture.
    auto pictureRow = [](const ImageItem& im) {
        // The name comes from the picture height in hundredths of a unit, so a 75.25-unit picture
        // uses "ro7525" and equal heights share a row style.
        return QStringLiteral("ro%1").arg(std::lround(im.rect.height() * 100));
    };
    QStringList rowStyles;
    for (const auto& pg : r.pages())
        for (const auto& it : pg.items)
            if (auto* im = std::get_if<ImageItem>(&it)) {
                if (rowStyles.contains(pictureRow(*im))) continue;
                rowStyles << pictureRow(*im);
                w.writeStartElement(kStyle, QStringLiteral("style"));
                w.writeAttribute(kStyle, QStringLiteral("name"), pictureRow(*im));
                w.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-row"));
                w.writeEmptyElement(kStyle, QStringLiteral("table-row-properties"));
                // The row is 4 units taller than the picture, which is placed 2 units below the
                // row top; the optimal height is turned off so the row stays that tall.
                w.writeAttribute(kStyle, QStringLiteral("row-height"), inches(im->rect.height() + 4));
                w.writeAttribute(kStyle, QStringLiteral("use-optimal-row-height"), QStringLiteral("false"));
                w.writeEndElement();
            }
    w.writeEndElement();
    w.writeStartElement(kOffice, QStringLiteral("body"));
    w.writeStartElement(kOffice, QStringLiteral("spreadsheet"));
    OdfPictures pictures;
    for (int p = 0; p < r.pageCount(); ++p) {
        const PreparedPage& pg = r.pages()[static_cast<size_t>(p)];
        const PageGrid& g = grids[static_cast<size_t>(p)];
        w.writeStartElement(kTable, QStringLiteral("table"));
        w.writeAttribute(kTable, QStringLiteral("name"), QStringLiteral("Page %1").arg(p + 1));
        // At least one column is declared; only grid columns get a width style.
        for (size_t c = 0; c < std::max<size_t>(1, g.columns.size()); ++c) {
            w.writeEmptyElement(kTable, QStringLiteral("table-column"));
            if (c < g.columns.size())
                w.writeAttribute(kTable, QStringLiteral("style-name"),
                                 QStringLiteral("co%1_%2").arg(p).arg(c));
        }
        bool anyRow = false;
        // Each sheet row is either a picture row or a grid row.
        for (const auto& [row, image] : sheetRows(pg, g)) {
            if (image) {
                const QString style = pictureRow(*image);
                const QByteArray png = picturePng(r, *image);
                // A picture without PNG bytes gets no row at all.
                if (png.isEmpty()) continue;
                const QString path =
                    QStringLiteral("Pictures/image%1.png").arg(pictures.size() + 1);
                pictures.emplace_back(path, png);
                const QRectF& rc = image->rect;
                w.writeStartElement(kTable, QStringLiteral("table-row"));
                w.writeAttribute(kTable, QStringLiteral("style-name"), style);
                // Empty cells fill the columns before the picture's column, repeated in one
                // element when there are several.
                const int col = gridColumnAt(g, rc.left());
                if (col > 0) {
                    w.writeEmptyElement(kTable, QStringLiteral("table-cell"));
                    if (col > 1)
                        w.writeAttribute(kTable, QStringLiteral("number-columns-repeated"),
                                         QString::number(col));
                }
                w.writeStartElement(kTable, QStringLiteral("table-cell"));
                w.writeStartElement(kDraw, QStringLiteral("frame"));
                w.writeAttribute(kDraw, QStringLiteral("name"), QStringLiteral("Picture %1").arg(pictures.size()));
                // The frame's x is measured from the left edge of the picture's column and never
                // negative; with no grid columns it is measured from 0.
                const double colLeft = g.columns.empty() ? 0 : g.columns[static_cast<size_t>(col)];
                w.writeAttribute(kSvg, QStringLiteral("x"), inches(std::max(0.0, rc.left() - colLeft)));
                w.writeAttribute(kSvg, QStringLiteral("y"), inches(2));
                w.writeAttribute(kSvg, QStringLiteral("width"), inches(rc.width()));
                w.writeAttribute(kSvg, QStringLiteral("height"), inches(rc.height()));
                w.writeEmptyElement(kDraw, QStringLiteral("image"));
                w.writeAttribute(kXlink, QStringLiteral("href"), path);
                w.writeAttribute(kXlink, QStringLiteral("type"), QStringLiteral("simple"));
                w.writeAttribute(kXlink, QStringLiteral("show"), QStringLiteral("embed"));
                w.writeAttribute(kXlink, QStringLiteral("actuate"), QStringLiteral("onLoad"));
                w.writeEndElement();  // frame
                w.writeEndElement();  // cell
                w.writeEndElement();  // row
                // anyRow records that the sheet has a row, so the empty-sheet row below is not
                // added.
                anyRow = true;
                continue;
            }
            {
                w.writeStartElement(kTable, QStringLiteral("table-row"));
                int col = 0;
                for (const GridCell& c : row->cells) {
                    // Columns skipped since the previous cell are filled with empty cells, in one
                    // element when there are several.
                    if (c.column > col) {
                        w.writeEmptyElement(kTable, QStringLiteral("table-cell"));
                        if (c.column - col > 1)
                            w.writeAttribute(kTable, QStringLiteral("number-columns-repeated"),
                                             QString::number(c.column - col));
                    }
                    w.writeStartElement(kTable, QStringLiteral("table-cell"));
                    w.writeAttribute(kTable, QStringLiteral("style-name"),
                                     QStringLiteral("ce%1").arg(lookIndex(looks, c)));
                    if (c.span > 1)
                        w.writeAttribute(kTable, QStringLiteral("number-columns-spanned"),
                                         QString::number(c.span));
                    // Seventeen significant digits let the stored double be read back to the same
                    // value.
                    if (c.number) {
                        w.writeAttribute(kOffice, QStringLiteral("value-type"),
                                         QStringLiteral("float"));
                        w.writeAttribute(kOffice, QStringLiteral("value"),
                                         QString::number(*c.number, 'g', 17));
                    } else {
                        w.writeAttribute(kOffice, QStringLiteral("value-type"),
                                         QStringLiteral("string"));
                    }
                    // Each line of the text becomes its own paragraph in the cell.
                    for (const QString& line : c.text.split(QLatin1Char('\n'))) {
                        w.writeStartElement(kText, QStringLiteral("p"));
                        odfText(w, line);
                        w.writeEndElement();
                    }
                    w.writeEndElement();
                    // A cell spanning n columns is followed by n − 1 covered cells, in one element
                    // when more than one: a span of 3 gives one covered cell repeated 2 times.
                    if (c.span > 1) {
                        w.writeEmptyElement(kTable, QStringLiteral("covered-table-cell"));
                        if (c.span > 2)
                            w.writeAttribute(kTable, QStringLiteral("number-columns-repeated"),
                                             QString::number(c.span - 1));
                    }
                    col = c.column + c.span;
                }
                // A row without cells still gets one empty cell, and a sheet without rows gets one
                // empty row below.
                if (row->cells.empty()) w.writeEmptyElement(kTable, QStringLiteral("table-cell"));
                w.writeEndElement();
                anyRow = true;
            }
        }
        if (!anyRow) {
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
    OdfPageLayout sheetPage;
    // The sheet page takes the first page's paper, or keeps the default size when there are no
    // pages.
    if (r.pageCount()) sheetPage.width = r.pages()[0].width, sheetPage.height = r.pages()[0].height;
    // Margins are kMargin on every side, set for the sheet page alone and not taken from
    // contentMargins.
    sheetPage.margins = {kMargin, kMargin, kMargin, kMargin};
    return packOdf(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), b,
                   odfStyles({sheetPage}), out, error, pictures);
}

}  // namespace tiberlan::engine::detail
