/*
 * Rebuilds a TrueType file from chosen tables of a QRawFont, loads it into HarfBuzz, and keeps its
 * PDF metrics and the characters each glyph stands for. fontSource caches one FontSource per
 * family, style and head table behind a mutex, so each distinct font is assembled once per
 * process. makeSource turns the head, hhea, OS/2 and post tables into FontFacts in 1/1000 em. It
 * then maps glyphs back to text through the character map and by shaping common ligatures.
 * glyphWidth, glyphText and subsetFont read only from that cached face, font and table.
 */
#include "pdf/PdfFonts.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <map>

namespace tiberlan::engine::pdf {

// Owns the HarfBuzz face and font made from the assembled file; the destructor releases both, so
// dropping the shared_ptr frees them. `text` has one entry per glyph of the face.
struct FontSource {
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    FontFacts facts;
    std::vector<QString> text;  // per glyph
    ~FontSource() {
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
};

namespace {

// Big-endian unsigned read; a read past the end gives 0, so a missing or short table yields zero
// fields instead of an out-of-range access. Bytes 0x01 0x2C give 300.
quint16 be16(const QByteArray& t, int at) {
    if (at + 2 > t.size()) return 0;
    return quint16((uchar(t[at]) << 8) | uchar(t[at + 1]));
}
// Same bits taken as signed: 0xFF38 gives -200.
qint16 sbe16(const QByteArray& t, int at) {
    return qint16(be16(t, at));
}
// Two 16-bit halves, each zero on its own when out of range.
quint32 be32(const QByteArray& t, int at) {
    return (quint32(be16(t, at)) << 16) | be16(t, at + 2);
}
void put16(QByteArray& b, quint16 v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v >> 16));
    put16(b, quint16(v & 0xffff));
}

// The tables a PDF font program and our character lookups need, as one sfnt file.
QByteArray assembleFont(const QRawFont& font) {
    // Listed in ASCII order (upper case before lower case), so the table directory written below
    // comes out sorted by tag, as sfnt files require.
    static const char* const kTags[] = {"GDEF", "GSUB", "OS/2", "cmap", "glyf", "head",
                                        "hhea", "hmtx", "loca", "maxp", "name", "post"};
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    for (const char* tag : kTags) {
        QByteArray data = font.fontTable(tag);
        if (!data.isEmpty()) tables.emplace_back(QByteArray(tag, 4), std::move(data));
    }
    auto has = [&](const char* tag) {
        return std::any_of(tables.begin(), tables.end(), [&](auto& t) { return t.first == tag; });
    };
    // Without these outline and metric tables (a CFF-outlined font has no glyf), the result is
    // empty and makeSource returns null.
    for (const char* needed : {"glyf", "loca", "head", "hhea", "hmtx", "maxp"})
        if (!has(needed)) return {};
    // searchRange, entrySelector and rangeShift of the sfnt header: pow2 is the largest power of
    // two not above n. With 12 tables, pow2 8 and log2 3 give 128, 3 and 12*16-128 = 64.
    const quint16 n = quint16(tables.size());
    quint16 pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n) {
        pow2 *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, quint16(pow2 * 16));
    put16(out, log2);
    put16(out, quint16(n * 16 - pow2 * 16));
    // Table data starts after the 12-byte header and one 16-byte entry per table: 204 for 12
    // tables.
    quint32 offset = 12 + 16 * n;
    for (const auto& [tag, data] : tables) {
        // Checksum is the wrapping sum of big-endian 32-bit words, with the last word zero-padded.
        quint32 sum = 0;
        for (int i = 0; i < data.size(); i += 4) {
            quint32 w = 0;
            for (int k = 0; k < 4; ++k) w = (w << 8) | (i + k < data.size() ? uchar(data[i + k]) : 0);
            sum += w;
        }
        out.append(tag);
        put32(out, sum);
        put32(out, offset);
        put32(out, quint32(data.size()));
        // Rounds each size up to a multiple of 4 (54 becomes 56), matching the padding appended
        // below, so every offset stays 4-byte aligned.
        offset += (quint32(data.size()) + 3) & ~3u;
    }
    // Data goes in directory order so the offsets computed above hold.
    for (const auto& t : tables) {
        out.append(t.second);
        while (out.size() % 4) out.append('\0');
    }
    return out;
}

// Name ID 6 if the font has it, else family-style; then only letters, digits and '-' are kept,
// with "Font" if nothing is left. A fallback "Noto Sans-Bold" becomes "NotoSans-Bold".
QByteArray postscriptName(hb_face_t* face, const QRawFont& font) {
    char buf[128];
    unsigned len = sizeof buf;
    QByteArray name;
    if (hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, buf))
        name = QByteArray(buf, int(len));
    if (name.isEmpty()) name = (font.familyName() + QLatin1Char('-') + font.styleName()).toLatin1();
    QByteArray clean;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            clean.append(c);
    return clean.isEmpty() ? QByteArray("Font") : clean;
}

std::shared_ptr<FontSource> makeSource(const QRawFont& raw) {
    const QByteArray file = assembleFont(raw);
    if (file.isEmpty()) return nullptr;
    auto src = std::make_shared<FontSource>();
    // Duplicate mode copies the bytes, which is needed because `file` is a local that ends with
    // this function.
    hb_blob_t* blob = hb_blob_create(file.constData(), unsigned(file.size()),
                                     HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
    src->face = hb_face_create(blob, 0);
    // The face holds its own reference to the blob, so ours can go now.
    hb_blob_destroy(blob);
    src->font = hb_font_create(src->face);
    const unsigned upem = hb_face_get_upem(src->face);
    const unsigned glyphCount = hb_face_get_glyph_count(src->face);
    // A zero em size would divide by zero in em(); returning here still frees face and font
    // through the destructor.
    if (upem == 0 || glyphCount == 0) return nullptr;

    FontFacts& f = src->facts;
    f.unitsPerEm = int(upem);
    // Font units to 1/1000 em, rounded: 1900 units at 2048 per em gives lround(927.7) = 928.
    auto em = [upem](double v) { return int(std::lround(v * 1000.0 / upem)); };
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray post = raw.fontTable("post");
    // head offsets 36 to 42 hold xMin, yMin, xMax, yMax; hhea offsets 4 and 6 hold ascender and
    // descender.
    f.bbox[0] = em(sbe16(head, 36));
    f.bbox[1] = em(sbe16(head, 38));
    f.bbox[2] = em(sbe16(head, 40));
    f.bbox[3] = em(sbe16(head, 42));
    f.ascent = em(sbe16(hhea, 4));
    f.descent = em(sbe16(hhea, 6));
    // Only OS/2 version 2 and later have sCapHeight at offset 88; a missing OS/2 reads version 0
    // and falls back to the ascent.
    f.capHeight = be16(os2, 0) >= 2 ? em(sbe16(os2, 88)) : f.ascent;
    // post italicAngle is 16.16 fixed; the division truncates toward zero, so -12.5 degrees
    // (0xFFF38000) gives -12.
    f.italicAngle = int(qint32(be32(post, 4)) / 65536);
    // PDF descriptor flags: 4 is Symbolic, 1 FixedPitch (post isFixedPitch nonzero), 64 Italic
    // (head macStyle bit 1).
    f.flags = 4;
    if (be32(post, 12) != 0) f.flags |= 1;
    if (be16(head, 44) & 2) f.flags |= 64;
    f.postscriptName = postscriptName(src->face, raw);

    // Characters per glyph: the character map read backwards (the lowest code point wins, so a
    // space stays a space), then the common Latin ligatures.
    src->text.resize(glyphCount);
    hb_set_t* unicodes = hb_set_create();
    hb_face_collect_unicodes(src->face, unicodes);
    hb_codepoint_t u = HB_SET_VALUE_INVALID;
    // hb_set_next walks code points in ascending order; glyph 0 (.notdef) and out-of-range glyphs
    // get no text.
    while (hb_set_next(unicodes, &u)) {
        hb_codepoint_t g = 0;
        if (!hb_font_get_nominal_glyph(src->font, u, &g) || g == 0 || g >= glyphCount) continue;
        if (src->text[g].isEmpty()) src->text[g] = QString::fromUcs4(reinterpret_cast<const char32_t*>(&u), 1);
    }
    hb_set_destroy(unicodes);
    // A ligature glyph is recognised only when the whole string shapes to exactly one glyph;
    // otherwise glyphCount serves as a sentinel and the string is skipped.
    for (const char* lig : {"ffi", "ffl", "ff", "fi", "fl", "ft", "fj", "st"}) {
        hb_buffer_t* buf = hb_buffer_create();
        hb_buffer_add_utf8(buf, lig, -1, 0, -1);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(src->font, buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_codepoint_t glyph = n == 1 ? info[0].codepoint : glyphCount;
        hb_buffer_destroy(buf);
        if (glyph >= glyphCount) continue;
        // Letters rather than the presentation-form character (U+FB00...) a font may also map.
        QString& t = src->text[glyph];
        // A glyph mapped from U+FB01 gets "fi" in place of that character.
        if (t.isEmpty() || (t.size() == 1 && t[0].unicode() >= 0xFB00 && t[0].unicode() <= 0xFB06))
            t = QString::fromLatin1(lig);
    }
    return src;
}

}  // namespace

// The lock covers makeSource as well, so two threads never assemble the same font at once. Entries
// are never removed, and a null result is stored too, so a font without outlines is not tried
// again.
std::shared_ptr<const FontSource> fontSource(const QRawFont& font) {
    static QMutex mutex;
    static std::map<QByteArray, std::shared_ptr<FontSource>> cache;
    // The font's own header tells files of one family apart (version, checksum, dates).
    const QByteArray key = (font.familyName() + QLatin1Char('\x1f') + font.styleName()).toUtf8() +
                           '\x1f' + font.fontTable("head");
    QMutexLocker lock(&mutex);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, makeSource(font)).first;
    return it->second;
}

const FontFacts& fontFacts(const FontSource& source) {
    return source.facts;
}

// The font keeps HarfBuzz's default scale of one unit per font unit, so the advance is converted
// to 1/1000 em: 1139 at 2048 per em gives 556.
int glyphWidth(const FontSource& source, unsigned gid) {
    return int(std::lround(hb_font_get_glyph_h_advance(source.font, gid) * 1000.0 /
                           source.facts.unitsPerEm));
}

// A glyph number past the table gives an empty string.
QString glyphText(const FontSource& source, unsigned gid) {
    return gid < source.text.size() ? source.text[gid] : QString();
}

QByteArray subsetFont(const FontSource& source, const std::vector<unsigned>& gids) {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return {};
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    // Glyph 0 (.notdef) is kept in every subset.
    hb_set_add(glyphs, 0);
    for (unsigned g : gids) hb_set_add(glyphs, g);
    // Glyph numbers stay as laid out, so the page streams need no renumbering.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    // Layout tables are left out: the page streams name glyphs directly, so no shaping runs on the
    // embedded program.
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GDEF", "GPOS", "name"})
        hb_set_add(drop, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    hb_face_t* sub = hb_subset_or_fail(source.face, input);
    hb_subset_input_destroy(input);
    if (!sub) return {};
    // The subset face's blob holds the serialized font; it is copied into the QByteArray before
    // blob and face are released.
    hb_blob_t* blob = hb_face_reference_blob(sub);
    unsigned len = 0;
    const char* data = hb_blob_get_data(blob, &len);
    QByteArray out(data, int(len));
    hb_blob_destroy(blob);
    hb_face_destroy(sub);
    return out;
}

}  // namespace tiberlan::engine::pdf
