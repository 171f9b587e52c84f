// Fonts for the PDF writer: the font behind a laid-out glyph run, its glyph widths and
// characters (for the ToUnicode map), and TrueType subsets made with HarfBuzz.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QRawFont;

namespace tiberlan::engine::pdf {

struct FontSource;

// The font file behind `font`, read once per process. Null for fonts without TrueType outlines.
std::shared_ptr<const FontSource> fontSource(const QRawFont& font);

struct FontFacts {
    QByteArray postscriptName;  // letters, digits and '-' only
    int unitsPerEm = 1000;
    int bbox[4] = {0, 0, 0, 0};  // in 1/1000 em, as every number of the font dictionaries
    int ascent = 0, descent = 0, capHeight = 0, italicAngle = 0;
    int flags = 4;
};
const FontFacts& fontFacts(const FontSource& source);

// Advance of glyph `gid` in whole 1/1000 em, as the font's width table in the PDF says; the page
// streams correct the rest.
int glyphWidth(const FontSource& source, unsigned gid);

// The characters glyph `gid` stands for (a ligature stands for several); empty when unknown.
QString glyphText(const FontSource& source, unsigned gid);

// A TrueType font holding the glyphs `gids` under their own numbers (plus what composite glyphs
// need); empty on failure.
QByteArray subsetFont(const FontSource& source, const std::vector<unsigned>& gids);

}  // namespace tiberlan::engine::pdf
