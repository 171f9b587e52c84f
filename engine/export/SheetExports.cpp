// Spreadsheet exports: every prepared page becomes a sheet "Page N" whose cells are the page's
// texts on the page grid; plain decimal numbers become numeric cells.
#include <QCryptographicHash>
#include <QXmlStreamWriter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Prepared.h"
#include "export/Filters.h"
#include "export/Grid.h"

namespace tiberlan::engine::detail {

// ---- Spreadsheet XML 2003 ----

QByteArray spreadsheetXml(const PreparedReport& r) {
    // Attributes in the spreadsheet namespace need a prefix, since a default namespace does not
    // apply to attributes, so the same URI is declared both as the default and as "ss".
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    const QString o = QStringLiteral("urn:schemas-microsoft-com:office:office");
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"),
                                 QStringLiteral("progid=\"Excel.Sheet\""));
    w.writeDefaultNamespace(ss);
    w.writeNamespace(o, QStringLiteral("o"));
    w.writeNamespace(ss, QStringLiteral("ss"));
    w.writeStartElement(ss, QStringLiteral("Workbook"));
    w.writeStartElement(o, QStringLiteral("DocumentProperties"));
    w.writeTextElement(o, QStringLiteral("Author"), QStringLiteral("TiberlanWin"));
    w.writeTextElement(o, QStringLiteral("LastAuthor"), QStringLiteral("TiberlanWin"));
    w.writeTextElement(o, QStringLiteral("Company"), QStringLiteral("TiberlanWin"));
    w.writeEndElement();
    // Every page is read into a grid before writing, because the single Styles section must list
    // the looks of all sheets; style "sN" is look N.
    std::vector<PageGrid> grids;
    for (const auto& pg : r.pages()) grids.push_back(buildGrid(pg));
    const std::vector<CellLook> looks = cellLooks(grids);
    w.writeStartElement(ss, QStringLiteral("Styles"));
    auto rgb = [](uint32_t c) {
        // Drops the alpha byte and writes six hex digits, so 0xFF336699 becomes "#336699".
        return QStringLiteral("#%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    };
    for (size_t i = 0; i < looks.size(); ++i) {
        const CellLook& l = looks[i];
        // The look's font index is used directly into the report's fonts; with no report fonts a
        // default FontSpec stands in.
        const FontSpec f =
            r.fonts().empty() ? FontSpec{} : r.fonts()[static_cast<size_t>(l.font)];
        w.writeStartElement(ss, QStringLiteral("Style"));
        w.writeAttribute(ss, QStringLiteral("ID"), QStringLiteral("s%1").arg(i));
        w.writeEmptyElement(ss, QStringLiteral("Alignment"));
        w.writeAttribute(ss, QStringLiteral("Vertical"), QStringLiteral("Top"));
        w.writeAttribute(ss, QStringLiteral("WrapText"), QStringLiteral("1"));
        // Left is the default horizontal alignment and is left out.
        if (l.align != HAlign::Left)
            w.writeAttribute(ss, QStringLiteral("Horizontal"),
                             l.align == HAlign::Right ? QStringLiteral("Right")
                                                      : QStringLiteral("Center"));
        if (l.frame.lines) {
            w.writeStartElement(ss, QStringLiteral("Borders"));
            for (auto [bit, side] : {std::pair{Frame::Left, "Left"}, std::pair{Frame::Top, "Top"},
                                     std::pair{Frame::Right, "Right"},
                                     std::pair{Frame::Bottom, "Bottom"}})
                if (l.frame.lines & bit) {
                    w.writeEmptyElement(ss, QStringLiteral("Border"));
                    w.writeAttribute(ss, QStringLiteral("Position"), QLatin1String(side));
                    w.writeAttribute(ss, QStringLiteral("LineStyle"), QStringLiteral("Continuous"));
                    // The border weight is the frame width rounded and clamped to 1..3, so 0.4
                    // gives 1 and 2.6 gives 3.
                    w.writeAttribute(ss, QStringLiteral("Weight"),
                                     QString::number(std::clamp(static_cast<int>(std::lround(l.frame.width)), 1, 3)));
                    w.writeAttribute(ss, QStringLiteral("Color"), rgb(l.frame.color));
                }
            w.writeEndElement();
        }
        w.writeEmptyElement(ss, QStringLiteral("Font"));
        w.writeAttribute(ss, QStringLiteral("FontName"), f.family);
        w.writeAttribute(ss, QStringLiteral("Size"), QString::number(f.size));
        w.writeAttribute(ss, QStringLiteral("Color"), rgb(l.color));
        if (f.bold) w.writeAttribute(ss, QStringLiteral("Bold"), QStringLiteral("1"));
        if (f.italic) w.writeAttribute(ss, QStringLiteral("Italic"), QStringLiteral("1"));
        if (f.underline)
            w.writeAttribute(ss, QStringLiteral("Underline"), QStringLiteral("Single"));
        if (!l.numberFormat.isEmpty()) {
            w.writeEmptyElement(ss, QStringLiteral("NumberFormat"));
            w.writeAttribute(ss, QStringLiteral("Format"), l.numberFormat);
        }
        if (l.fill != kNoColor) {
            w.writeEmptyElement(ss, QStringLiteral("Interior"));
            w.writeAttribute(ss, QStringLiteral("Color"), rgb(l.fill));
            w.writeAttribute(ss, QStringLiteral("Pattern"), QStringLiteral("Solid"));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    for (int p = 0; p < r.pageCount(); ++p) {
        // grids were built in page order, so index p matches page p.
        const PageGrid& g = grids[static_cast<size_t>(p)];
        w.writeStartElement(ss, QStringLiteral("Worksheet"));
        w.writeAttribute(ss, QStringLiteral("Name"), QStringLiteral("Page %1").arg(p + 1));
        w.writeStartElement(ss, QStringLiteral("Table"));
        // Column widths in points (1 unit = 0.75 pt).
        for (double width : columnWidths(g, r.pages()[static_cast<size_t>(p)])) {
            w.writeEmptyElement(ss, QStringLiteral("Column"));
            // A column 100 units wide is written as 75.00.
            w.writeAttribute(ss, QStringLiteral("Width"), QString::number(width * 0.75, 'f', 2));
        }
        for (const GridRow& row : g.rows) {
            w.writeStartElement(ss, QStringLiteral("Row"));
            // next is the first column after the previous cell and its merge; the 1-based Index is
            // written only when a cell skips columns, so after a cell at column 0 with span 2, a
            // cell at column 3 gets Index 4.
            int next = 0;
            for (const GridCell& c : row.cells) {
                w.writeStartElement(ss, QStringLiteral("Cell"));
                if (c.column != next)
                    w.writeAttribute(ss, QStringLiteral("Index"), QString::number(c.column + 1));
                next = c.column + c.span;
                if (c.span > 1)
                    w.writeAttribute(ss, QStringLiteral("MergeAcross"), QString::number(c.span - 1));
                w.writeAttribute(ss, QStringLiteral("StyleID"),
                                 QStringLiteral("s%1").arg(lookIndex(looks, c)));
                w.writeStartElement(ss, QStringLiteral("Data"));
                if (c.number) {
                    w.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("Number"));
                    // 17 significant digits reproduce the double exactly.
                    w.writeCharacters(QString::number(*c.number, 'g', 17));
                } else {
                    w.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("String"));
                    w.writeCharacters(c.text);
                }
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return b;
}

// ---- BIFF8 in a compound file ----

namespace {

// Builds a little-endian byte stream of BIFF and Office Art records; record and art reserve a
// length field, run a body that appends to the same buffer, then patch the length, so records nest
// by being called inside a body.
class Biff {
  public:
    void u8(uint8_t v) { d_.append(static_cast<char>(v)); }
    void u16(uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        d_.append(b, 2);
    }
    void u32(uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        d_.append(b, 4);
    }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        d_.append(b, 8);
    }
    void utf16(const QString& s) {
        for (QChar c : s) u16(c.unicode());
    }
    // A record: type, then its body built by `body`.
    template <typename F>
    void record(uint16_t type, F body) {
        u16(type);
        const qsizetype lenAt = d_.size();
        u16(0);
        body();
        const qsizetype len = d_.size() - lenAt - 2;
        // The length must fit in 16 bits; longRecord splits data that would not.
        qToLittleEndian(static_cast<uint16_t>(len), d_.data() + lenAt);
    }
    // An Office Art record (drawings): version and instance, type, then its body.
    template <typename F>
    void art(uint16_t type, uint16_t version, uint16_t instance, F body) {
        // The first word packs a 4-bit version with the instance in the upper 12 bits; the 32-bit
        // length excludes this 8-byte header.
        u16(static_cast<uint16_t>(version | (instance << 4)));
        u16(type);
        const qsizetype lenAt = d_.size();
        u32(0);
        body();
        qToLittleEndian(static_cast<uint32_t>(d_.size() - lenAt - 4), d_.data() + lenAt);
    }
    void bytes(const QByteArray& a) { d_ += a; }
    // Data longer than a record holds: the first part as `type`, the rest in CONTINUE records.
    void longRecord(uint16_t type, const QByteArray& data) {
        constexpr qsizetype kMax = 8224;
        // The at == 0 test writes one record even for empty data; 20000 bytes give 8224 in the
        // first record, then 8224 and 3552 in two CONTINUE records.
        for (qsizetype at = 0; at == 0 || at < data.size(); at += kMax)
            record(at == 0 ? type : 0x003C, [&] { d_ += data.mid(at, kMax); });
    }
    qsizetype size() const { return d_.size(); }
    QByteArray& data() { return d_; }

  private:
    QByteArray d_;
};

// Texts a single record can hold (BIFF8 records carry at most 8224 bytes).
QString biffText(const QString& s, int max) {
    // Carriage returns are dropped and the text is cut to max characters; with 4000 UTF-16
    // characters a LABEL body stays at 8009 bytes, under the record limit.
    QString t = s;
    t.replace(QLatin1Char('\r'), QString());
    return t.left(max);
}

// Opens a substream; each one is closed by an EOF record (0x000A) at the end of the globals and of
// each sheet.
void bof(Biff& b, uint16_t kind) {
    b.record(0x0809, [&] {
        b.u16(0x0600);  // BIFF8
        b.u16(kind);    // 0x0005 workbook globals, 0x0010 worksheet
        b.u16(0x0DBB);
        b.u16(0x07CC);
        b.u32(0);
        b.u32(0x06);
    });
}

void font(Biff& b, const FontSpec& f, uint16_t colour = 0x7FFF) {
    b.record(0x0031, [&] {
        // Height in twentieths of a point, clamped to 1..400 points: a 10-point font gives 200.
        b.u16(static_cast<uint16_t>(std::clamp(f.size * 20.0, 20.0, 8000.0)));
        b.u16(f.italic ? 0x0002 : 0x0000);
        b.u16(colour);  // palette index; 0x7FFF automatic
        b.u16(f.bold ? 700 : 400);
        b.u16(0);  // no super/subscript
        b.u8(f.underline ? 1 : 0);
        b.u8(0);
        b.u8(204);  // Cyrillic character set
        b.u8(0);
        // The name is cut to 63 characters and stored as a character count followed by the UTF-16
        // flag and the characters.
        const QString name = f.family.left(63);
        b.u8(static_cast<uint8_t>(name.size()));
        b.u8(1);  // UTF-16
        b.utf16(name);
    });
}

// The colours of the cell looks in a custom palette (indexes 8..63); others fall back to black.
struct BiffPalette {
    std::vector<uint32_t> colours;
    // Colours are compared without alpha: a known colour keeps its index, a new one takes the next
    // index from 8 on, and once 56 are held every further colour gets index 8.
    uint16_t index(uint32_t argb) {
        const uint32_t c = argb & 0xFFFFFFu;
        auto it = std::find(colours.begin(), colours.end(), c);
        if (it != colours.end()) return static_cast<uint16_t>(8 + (it - colours.begin()));
        if (colours.size() >= 56) return 8;
        colours.push_back(c);
        return static_cast<uint16_t>(8 + colours.size() - 1);
    }
};

// A cell or style XF (20 bytes): font, alignment, borders and solid fill.
void xf(Biff& b, uint16_t fontIndex, bool style, const CellLook* look = nullptr,
        BiffPalette* palette = nullptr, uint16_t numberFormat = 0) {
    // XF records are positional: the order in which they are written gives the indexes that cells
    // refer to.
    b.record(0x00E0, [&] {
        b.u16(fontIndex);
        b.u16(numberFormat);  // 0: General
        b.u16(style ? 0xFFF5 : 0x0001);  // style XF / cell XF with parent 0, locked
        uint8_t align = 0x20;            // bottom, general
        uint32_t border1 = 0, border2 = 0;
        uint16_t pattern = 0x20C0;  // automatic colours, no fill
        // Without a look the XF keeps bottom alignment, no borders and no fill, as the style XFs
        // and the default cell XF do.
        if (look && palette) {
            const uint8_t h = look->align == HAlign::Right    ? 3
                              : look->align == HAlign::Center ? 2
                                                              : 1;
            align = static_cast<uint8_t>(h | 0x08);  // top, wrapped
            if (look->frame.lines) {
                // Line style by width: under 1.5 gives 1, under 2.5 gives 2, otherwise 5; each
                // side's style and palette colour go into its own bits of the two border words.
                const uint32_t line = look->frame.width >= 2.5 ? 5 : look->frame.width >= 1.5 ? 2 : 1;
                const uint32_t icv = palette->index(look->frame.color);
                if (look->frame.lines & Frame::Left) border1 |= line | (icv << 16);
                if (look->frame.lines & Frame::Right) border1 |= (line << 4) | (icv << 23);
                if (look->frame.lines & Frame::Top) border1 |= line << 8, border2 |= icv;
                if (look->frame.lines & Frame::Bottom) border1 |= line << 12, border2 |= icv << 7;
            }
            if (look->fill != kNoColor) {
                // A fill sets the solid pattern bit and puts the fill's palette index in the low
                // bits of the pattern colours.
                border2 |= 1u << 26;  // solid pattern
                pattern = static_cast<uint16_t>(palette->index(look->fill) | (0x41 << 7));
            }
        }
        b.u8(align);
        b.u8(0);                            // rotation
        b.u8(0);                            // indent
        b.u8(style ? 0 : 0xF8);             // attributes of this XF
        b.u32(border1);
        b.u32(border2);
        b.u16(pattern);
    });
}

// A compound file (version 3, 512-byte sectors) holding one stream "Workbook".
bool compoundFile(QByteArray stream, QByteArray* out, QString* error) {
    // Sector ids count from the end of the 512-byte header: the stream takes sectors 0 to nStream
    // - 1, the directory sector nStream, and the FAT the sectors after it.
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
    // Streams under 4096 bytes, the cutoff written at offset 56, would belong in a mini stream, so
    // the workbook is padded to that size instead.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));  // no mini stream
    // The directory records this size: the stream with the 4096-byte padding but before rounding
    // up to whole sectors.
    const uint32_t streamSize = static_cast<uint32_t>(stream.size());
    if (stream.size() % 512) stream.append(QByteArray(512 - stream.size() % 512, '\0'));
    const uint32_t nStream = static_cast<uint32_t>(stream.size() / 512);
    uint32_t nFat = 1;
    while ((nStream + 1 + nFat + 127) / 128 > nFat) ++nFat;
    // Only the 109 FAT slots in the header are used, so the stream can take at most 13842 sectors,
    // about 7 MB.
    if (nFat > 109) {
        if (error) *error = QStringLiteral("workbook too large for the file format");
        return false;
    }
    const uint32_t dirSector = nStream;
    const uint32_t firstFat = nStream + 1;
    QByteArray f(512, '\0');
    auto put16 = [](QByteArray& a, int at, uint16_t v) { qToLittleEndian(v, a.data() + at); };
    auto put32 = [](QByteArray& a, int at, uint32_t v) { qToLittleEndian(v, a.data() + at); };
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(f.data(), sig, 8);
    // Offset 30 holds the sector shift, 9 for 512-byte sectors; offset 44 the FAT sector count and
    // offset 48 the directory's first sector.
    put16(f, 24, 0x003E);
    put16(f, 26, 0x0003);
    put16(f, 28, 0xFFFE);
    put16(f, 30, 9);
    put16(f, 32, 6);
    put32(f, 44, nFat);
    put32(f, 48, dirSector);
    put32(f, 56, 4096);
    put32(f, 60, kEnd);
    put32(f, 64, 0);
    put32(f, 68, kEnd);
    put32(f, 72, 0);
    // The header lists the FAT sectors, which follow the directory; unused slots are marked free.
    for (int i = 0; i < 109; ++i)
        put32(f, 76 + 4 * i, i < static_cast<int>(nFat) ? firstFat + i : kFree);
    f += stream;
    QByteArray dir(512, '\0');
    auto entry = [&](int i, const QString& name, uint8_t type, uint32_t child, uint32_t start,
                     uint32_t size) {
        const int at = i * 128;
        for (int k = 0; k < name.size(); ++k) put16(dir, at + 2 * k, name[k].unicode());
        // The name length counts bytes including the terminating zero, so "Workbook" gives 18.
        put16(dir, at + 64, name.isEmpty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
        dir[at + 66] = static_cast<char>(type);
        dir[at + 67] = 1;  // black
        put32(dir, at + 68, kFree);
        put32(dir, at + 72, kFree);
        put32(dir, at + 76, child);
        put32(dir, at + 116, start);
        put32(dir, at + 120, size);
    };
    // The root has no mini stream and the workbook entry as its only child; the two empty entries
    // fill the directory sector's four 128-byte slots.
    entry(0, QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(1, QStringLiteral("Workbook"), 2, kFree, 0, streamSize);
    entry(2, QString(), 0, kFree, 0, 0);
    entry(3, QString(), 0, kFree, 0, 0);
    f += dir;
    QByteArray fat(static_cast<qsizetype>(nFat) * 512, '\xFF');
    // The stream sectors form one chain ending in kEnd, the directory is a one-sector chain, and
    // the FAT sectors are marked as such; every other entry stays free from the 0xFF fill.
    for (uint32_t s = 0; s < nStream; ++s)
        put32(fat, static_cast<int>(4 * s), s + 1 < nStream ? s + 1 : kEnd);
    put32(fat, static_cast<int>(4 * dirSector), kEnd);
    for (uint32_t k = 0; k < nFat; ++k) put32(fat, static_cast<int>(4 * (firstFat + k)), kFatSect);
    f += fat;
    *out = f;
    return true;
}

}  // namespace

namespace {

// A picture of a sheet: its row of its own, its PNG, its index in the workbook's picture store.
struct BiffPicture {
    // The picture's index among the sheet's rows, which is also its spreadsheet row.
    uint16_t row = 0;
    const ImageItem* item = nullptr;
    QByteArray png;
    // Its place in the workbook's picture store, counted across all sheets.
    uint32_t blip = 0;  // 1-based
};

// The height of a picture's row in units: the picture and a little room, at most the 409 points
// a row can have (a taller picture is fitted into it).
double biffPictureRowHeight(const ImageItem& im) {
    // 545 units are 408.75 points; a picture 100 units tall gets a row of 104.
    return std::min(im.rect.height() + 4, 545.0);
}

// A sheet's rows: grid rows and the rows of the pictures that have an image.
struct BiffSheet {
    std::vector<SheetRow> rows;
    std::vector<BiffPicture> pictures;
};

// The picture store of the workbook (MSODRAWINGGROUP): one PNG blip per picture, and the shape
// id clusters of the sheets' drawings.
QByteArray biffDrawingGroup(const std::vector<BiffSheet>& sheets) {
    Biff g;
    // Only sheets with pictures get a drawing, numbered from 1 in sheet order; each drawing holds
    // its group shape and one shape per picture, with ids from drawing * 1024.
    uint32_t drawings = 0, shapes = 0, lastSpid = 0, blips = 0;
    for (const BiffSheet& s : sheets)
        if (!s.pictures.empty()) {
            ++drawings;
            shapes += static_cast<uint32_t>(s.pictures.size()) + 1;
            lastSpid = drawings * 1024 + static_cast<uint32_t>(s.pictures.size());
            blips += static_cast<uint32_t>(s.pictures.size());
        }
    g.art(0xF000, 0xF, 0, [&] {
        g.art(0xF006, 0, 0, [&] {
            // The next free shape id, the cluster count plus one, the shape total and the drawing
            // count, followed by one cluster per drawing giving its number and its picture count
            // plus 2.
            g.u32(lastSpid + 1);
            g.u32(drawings + 1);
            g.u32(shapes);
            g.u32(drawings);
            uint32_t dg = 0;
            for (const BiffSheet& s : sheets)
                if (!s.pictures.empty()) {
                    g.u32(++dg);
                    g.u32(static_cast<uint32_t>(s.pictures.size()) + 2);
                }
        });
        g.art(0xF001, 0xF, static_cast<uint16_t>(blips), [&] {
            // Blips are stored in the same sheet-then-picture order in which biffWorkbook numbered
            // them, so blip k is store entry k.
            for (const BiffSheet& s : sheets)
                for (const BiffPicture& pic : s.pictures) {
                    // The MD5 of the PNG serves as the picture's unique id and is written both in
                    // the blip and in its store entry.
                    const QByteArray uid = QCryptographicHash::hash(pic.png, QCryptographicHash::Md5);
                    Biff blip;
                    blip.art(0xF01E, 0, 0x6E0, [&] {  // PNG with one id
                        blip.bytes(uid);
                        blip.u8(0xFF);
                        blip.bytes(pic.png);
                    });
                    g.art(0xF007, 2, 6, [&] {  // BSE of a PNG
                        g.u8(6);
                        g.u8(6);
                        g.bytes(uid);
                        g.u16(0xFF);
                        // The entry carries the size of the whole blip record, its 8-byte header
                        // included, and then the blip itself.
                        g.u32(static_cast<uint32_t>(blip.size()));
                        g.u32(1);  // referenced once
                        g.u32(0);
                        g.u32(0);  // unused, no name, unused, unused
                        g.bytes(blip.data());
                    });
                }
        });
    });
    return g.data();
}

// A sheet's drawing: the drawing container with its group shape and the first picture in one
// MSODRAWING record, each further picture in its own, each followed by its OBJ record.
void biffDrawing(Biff& b, uint32_t drawing, const BiffSheet& sheet, const PageGrid& g,
                 const std::vector<double>& widths) {
    // Columns past the grid get a width of 64 units and a left edge of 0.
    auto columnWidth = [&](int c) {
        return c < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(c)] : 64.0;
    };
    auto columnLeft = [&](int c) {
        return c < static_cast<int>(g.columns.size()) ? g.columns[static_cast<size_t>(c)] : 0.0;
    };
    std::vector<QByteArray> shapes;
    for (size_t i = 0; i < sheet.pictures.size(); ++i) {
        const BiffPicture& pic = sheet.pictures[i];
        const QRectF& rc = pic.item->rect;
        const double rowHeight = biffPictureRowHeight(*pic.item);
        const int colL = gridColumnAt(g, rc.left());
        const int colR = gridColumnAt(g, rc.right());
        // An x offset is the fraction of its column in 1/1024, clamped to 0..1023: x 140 in a
        // column starting at 100 and 80 wide gives 512.
        auto dx = [&](int c, double x) {
            return static_cast<uint16_t>(
                std::clamp((x - columnLeft(c)) / columnWidth(c) * 1024.0, 0.0, 1023.0));
        };
        Biff sp;
        sp.art(0xF004, 0xF, 0, [&] {
            sp.art(0xF00A, 2, 75, [&] {  // a picture frame with an anchor and a type
                // Picture shape ids follow the group shape's id drawing * 1024, so picture i of
                // drawing 2 gets 2049 + i.
                sp.u32(drawing * 1024 + 1 + static_cast<uint32_t>(i));
                sp.u32(0x0A00);
            });
            sp.art(0xF00B, 3, 1, [&] {
                sp.u16(0x4104);  // the picture: entry of the store
                sp.u32(pic.blip);
            });
            sp.art(0xF010, 0, 0, [&] {  // anchored in the picture's row, 2 units below its top
                sp.u16(0);
                sp.u16(static_cast<uint16_t>(colL));
                sp.u16(dx(colL, rc.left()));
                sp.u16(pic.row);
                // Row offsets are in 1/256 of the row: for a picture 100 units tall in its
                // 104-unit row, the top is 2 / 104 * 256, about 4, and the bottom 102 / 104 * 256,
                // about 251, capped at 255.
                sp.u16(static_cast<uint16_t>(2.0 / rowHeight * 256.0));
                sp.u16(static_cast<uint16_t>(colR));
                sp.u16(dx(colR, rc.right()));
                sp.u16(pic.row);
                sp.u16(static_cast<uint16_t>(
                    std::min(255.0, (std::min(rc.height(), rowHeight - 4) + 2) / rowHeight * 256.0)));
            });
            sp.art(0xF011, 0, 0, [] {});
        });
        shapes.push_back(sp.data());
    }
    Biff group;
    group.art(0xF004, 0xF, 0, [&] {
        group.art(0xF009, 1, 0, [&] {
            for (int k = 0; k < 4; ++k) group.u32(0);
        });
        group.art(0xF00A, 2, 0, [&] {
            group.u32(drawing * 1024);
            group.u32(0x0005);  // the group of the sheet
        });
    });
    // spgr is the length of the shape group container's body: the group shape and every picture
    // shape, although the pictures are written in later records.
    qsizetype spgr = group.size();
    for (const QByteArray& sp : shapes) spgr += sp.size();
    Biff head;
    head.u16(0x000F);
    head.u16(0xF002);
    // The drawing container's length covers the 16-byte drawing record, the 8-byte group container
    // header and the group body.
    head.u32(static_cast<uint32_t>(16 + 8 + spgr));
    head.art(0xF008, 0, static_cast<uint16_t>(drawing), [&] {
        head.u32(static_cast<uint32_t>(shapes.size()) + 1);
        // The shape count includes the group shape; the last id is that of the last picture.
        head.u32(drawing * 1024 + static_cast<uint32_t>(shapes.size()));
    });
    head.u16(0x000F);
    head.u16(0xF003);
    head.u32(static_cast<uint32_t>(spgr));
    head.bytes(group.data());
    // Each picture shape goes into its own MSODRAWING record, the first preceded by the container
    // headers and the group shape, and each is followed by its OBJ record.
    for (size_t i = 0; i < shapes.size(); ++i) {
        b.record(0x00EC, [&] {
            if (i == 0) b.bytes(head.data());
            b.bytes(shapes[i]);
        });
        b.record(0x005D, [&] {  // OBJ: a picture
            b.u16(0x15);
            b.u16(0x12);
            b.u16(8);
            // Object ids count the sheet's pictures from 1.
            b.u16(static_cast<uint16_t>(i + 1));
            b.u16(0x6011);
            for (int k = 0; k < 3; ++k) b.u32(0);
            b.u16(0x07);  // clipboard format: unspecified
            b.u16(2);
            b.u16(0xFFFF);
            b.u16(0x08);  // picture option flags: automatic picture
            b.u16(2);
            b.u16(0x0001);
            b.u32(0);  // end
        });
    }
}

}  // namespace

bool biffWorkbook(const PreparedReport& r, QByteArray* out, QString* error) {
    Biff b;
    std::vector<PageGrid> grids;
    for (const auto& pg : r.pages()) grids.push_back(buildGrid(pg));
    std::vector<BiffSheet> sheets(grids.size());
    uint32_t blips = 0;
    // All sheet rows and pictures are gathered before any record is written, because the picture
    // store in the globals needs every picture first.
    for (size_t p = 0; p < grids.size(); ++p)
        for (const SheetRow& row : sheetRows(r.pages()[p], grids[p])) {
            // A sheet keeps at most 65535 rows; the rest of the page is dropped.
            if (sheets[p].rows.size() >= 65535) break;
            if (row.picture) {
                // A drawing numbers at most 1024 shapes, the picture store 4095 pictures.
                if (sheets[p].pictures.size() >= 1000 || blips >= 4000) continue;
                QByteArray png = picturePng(r, *row.picture);
                // A picture that cannot be encoded is skipped and gets no row.
                if (png.isEmpty()) continue;
                // The picture's row is the current row count, which is the index the row gets just
                // below; blip numbers run from 1 across all sheets.
                sheets[p].pictures.push_back({static_cast<uint16_t>(sheets[p].rows.size()),
                                              row.picture, std::move(png), ++blips});
            }
            sheets[p].rows.push_back(row);
        }
    std::vector<FontSpec> fonts = r.fonts();
    if (fonts.empty()) fonts.push_back(FontSpec{});
    // At most 4000 report fonts are used; an empty list gets one default font so that every look
    // has a font to point to.
    fonts.resize(std::min<size_t>(fonts.size(), 4000));
    // Globals.
    bof(b, 0x0005);
    b.record(0x0042, [&] { b.u16(1200); });  // code page: UTF-16
    b.record(0x003D, [&] {                   // WINDOW1
        b.u16(0);
        b.u16(0);
        b.u16(0x3000);
        b.u16(0x2000);
        b.u16(0x0038);
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(600);
    });
    // Font 4 does not exist in the format: fonts 0-3 are Arial 10, whose digits (7 pixels) are
    // the unit of column widths, then all fonts of the report.
    for (int i = 0; i < 4; ++i) font(b, FontSpec{});
    // Report font k gets index 5 + k because index 4 is skipped; look i then gets font 5 +
    // fonts.size() + i, e.g. 7 for the first look with two report fonts.
    for (const auto& f : fonts) font(b, f);
    // A font record per look (its font in its colour) after the report's fonts, and a cell XF
    // per look from 16 on.
    const std::vector<CellLook> looks = cellLooks(grids);
    BiffPalette palette;
    const size_t lookCount = std::min<size_t>(looks.size(), 3000);
    // Looks are capped at 3000; their text colours enter the palette here, before border and fill
    // colours.
    for (size_t i = 0; i < lookCount; ++i)
        font(b, fonts[std::min<size_t>(static_cast<size_t>(looks[i].font), fonts.size() - 1)],
             palette.index(looks[i].color));
    // The number formats of the looks, as user formats from 164 on.
    QStringList formats;
    // User formats get indexes from 164 on in order of first use; past 200 formats no more are
    // written, and looks using them fall back to General.
    for (size_t i = 0; i < lookCount; ++i)
        if (!looks[i].numberFormat.isEmpty() && !formats.contains(looks[i].numberFormat) &&
            formats.size() < 200) {
            formats << looks[i].numberFormat;
            b.record(0x041E, [&] {  // FORMAT
                b.u16(static_cast<uint16_t>(163 + formats.size()));
                b.u16(static_cast<uint16_t>(formats.last().size()));
                b.u8(1);
                b.utf16(formats.last());
            });
        }
    // XFs 0 to 14 are style XFs, 15 is the default cell XF, and look i is XF 16 + i.
    for (int i = 0; i < 15; ++i) xf(b, 0, true);
    xf(b, 0, false);  // 15: default cell format
    for (size_t i = 0; i < lookCount; ++i) {
        const qsizetype f = formats.indexOf(looks[i].numberFormat);
        xf(b, static_cast<uint16_t>(5 + fonts.size() + i), false, &looks[i], &palette,
           f < 0 ? 0 : static_cast<uint16_t>(164 + f));
    }
    // Written after the XFs, since xf adds border and fill colours to the palette; unused entries
    // are black.
    b.record(0x0092, [&] {  // PALETTE
        b.u16(56);
        for (size_t i = 0; i < 56; ++i) {
            const uint32_t c = i < palette.colours.size() ? palette.colours[i] : 0;
            b.u8(static_cast<uint8_t>(c >> 16));
            b.u8(static_cast<uint8_t>(c >> 8));
            b.u8(static_cast<uint8_t>(c));
            b.u8(0);
        }
    });
    b.record(0x0293, [&] {
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
    });  // built-in style "Normal"
    // Each BOUNDSHEET's stream position is written as 0 and its offset kept, to be patched once
    // the sheet's BOF position is known.
    std::vector<qsizetype> sheetOffsetAt;
    for (size_t p = 0; p < grids.size(); ++p) {
        b.record(0x0085, [&] {
            sheetOffsetAt.push_back(b.size());
            b.u32(0);
            b.u16(0);
            const QString name = QStringLiteral("Page %1").arg(p + 1);
            b.u8(static_cast<uint8_t>(name.size()));
            b.u8(1);
            b.utf16(name);
        });
    }
    // The picture store is written only when some sheet has a picture, and may run on in CONTINUE
    // records.
    if (blips) b.longRecord(0x00EB, biffDrawingGroup(sheets));
    b.record(0x000A, [] {});
    // Sheets.
    uint32_t drawing = 0;
    for (size_t p = 0; p < grids.size(); ++p) {
        // Points this sheet's BOUNDSHEET at the BOF written next, an offset from the start of the
        // workbook stream.
        qToLittleEndian(static_cast<uint32_t>(b.size()), b.data().data() + sheetOffsetAt[p]);
        const PageGrid& g = grids[p];
        bof(b, 0x0010);
        const BiffSheet& sheet = sheets[p];
        const std::vector<double> widths = columnWidths(g, r.pages()[p]);
        // At most 255 columns get a COLINFO; a width of 70 units gives 2560, one unit counting as
        // a pixel of the 7-pixel character, and 15 is the default cell XF.
        for (size_t c = 0; c < std::min<size_t>(widths.size(), 255); ++c)
            b.record(0x007D, [&] {  // COLINFO: width in 1/256 of a 7-pixel character
                b.u16(static_cast<uint16_t>(c));
                b.u16(static_cast<uint16_t>(c));
                b.u16(static_cast<uint16_t>(std::min(65535.0, widths[c] / 7.0 * 256.0)));
                b.u16(15);
                b.u16(0);
                b.u16(0);
            });
        const uint32_t rows = static_cast<uint32_t>(sheet.rows.size());
        const uint16_t cols = static_cast<uint16_t>(std::min<size_t>(g.columns.size(), 255));
        b.record(0x0200, [&] {
            b.u32(0);
            b.u32(rows);
            b.u16(0);
            b.u16(cols);
            b.u16(0);
        });
        // Only picture rows get ROW records; heights are in twips, 15 per unit of 0.75 point, so a
        // 104-unit row is 1560.
        for (const BiffPicture& pic : sheet.pictures)
            b.record(0x0208, [&] {  // ROW: a picture's row as tall as the picture
                b.u16(pic.row);
                b.u16(0);
                b.u16(0);
                b.u16(static_cast<uint16_t>(std::lround(biffPictureRowHeight(*pic.item) * 15.0)));
                b.u16(0);
                b.u16(0);
                b.u32(0x000F0140);  // custom height, default format
            });
        struct Merge {
            uint16_t row, first, last;
        };
        std::vector<Merge> merges;
        // The index ri among the sheet rows is the spreadsheet row, so cells and pictures share
        // one numbering.
        for (uint32_t ri = 0; ri < rows; ++ri) {
            if (!sheet.rows[ri].row) continue;
            for (const GridCell& c : sheet.rows[ri].row->cells) {
                // Cells come ordered by column, so the first one at column 255 ends the row;
                // merges are cut at column 254.
                if (c.column >= 255) break;
                const size_t look = static_cast<size_t>(lookIndex(looks, c));
                // A cell whose look is past the 3000 cap uses the default cell XF 15.
                const uint16_t xfi = look < lookCount ? static_cast<uint16_t>(16 + look) : 15;
                if (c.span > 1)
                    merges.push_back({static_cast<uint16_t>(ri), static_cast<uint16_t>(c.column),
                                      static_cast<uint16_t>(std::min(254, c.column + c.span - 1))});
                if (c.number) {
                    b.record(0x0203, [&] {
                        b.u16(static_cast<uint16_t>(ri));
                        b.u16(static_cast<uint16_t>(c.column));
                        b.u16(xfi);
                        b.f64(*c.number);
                    });
                } else {
                    const QString t = biffText(c.text, 4000);
                    b.record(0x0204, [&] {
                        b.u16(static_cast<uint16_t>(ri));
                        b.u16(static_cast<uint16_t>(c.column));
                        b.u16(xfi);
                        b.u16(static_cast<uint16_t>(t.size()));
                        b.u8(1);
                        b.utf16(t);
                    });
                }
            }
        }
        // Drawings are numbered from 1 in sheet order, matching the clusters and blips of
        // biffDrawingGroup.
        if (!sheet.pictures.empty()) biffDrawing(b, ++drawing, sheet, g, widths);
        b.record(0x023E, [&] {  // WINDOW2
            b.u16(p == 0 ? 0x06B6 : 0x00B6);
            b.u16(0);
            b.u16(0);
            b.u16(0x40);
            b.u16(0);
            b.u16(0);
            b.u32(0);
        });
        // 1026 ranges of 8 bytes plus the 2-byte count make 8210 bytes, under the record limit.
        for (size_t at = 0; at < merges.size(); at += 1026)  // MERGEDCELLS, 1026 a record
            b.record(0x00E5, [&] {
                const size_t n = std::min<size_t>(1026, merges.size() - at);
                b.u16(static_cast<uint16_t>(n));
                for (size_t k = at; k < at + n; ++k) {
                    b.u16(merges[k].row);
                    b.u16(merges[k].row);
                    b.u16(merges[k].first);
                    b.u16(merges[k].last);
                }
            });
        b.record(0x000A, [] {});
    }
    // The workbook stream, with every offset relative to its start, becomes the compound file's
    // only stream.
    return compoundFile(b.data(), out, error);
}

}  // namespace tiberlan::engine::detail
