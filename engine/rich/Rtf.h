// Reading rich-text content (the RTF subset real title/closing blocks use) into paragraphs of
// formatted runs that the layout turns into text items.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "engine/Model.h"

namespace tiberlan::engine::detail {

struct RichRun {
    QString text;
    FontSpec font;
    uint32_t color = kBlack;
    bool operator==(const RichRun&) const = default;
};

struct RichCell {
    std::vector<RichRun> runs;
    double right = 0;  // right edge from the paragraph's left, in report units (0: share evenly)
};

struct RichParagraph {
    std::vector<RichRun> runs;  // text; '\t' tabs, U+2028 line breaks
    HAlign align = HAlign::Left;
    std::vector<RichCell> cells;  // a table row when not empty
};

struct RichDocument {
    std::vector<RichParagraph> paragraphs;
    bool wasRtf = false;
    QString warning;       // set when RTF could not be read and the content shows as plain text
    QString text() const;  // all text, paragraphs and cells separated by '\n' / '\t'
};

// Groups nested deeper than this make the content unreadable RTF (shown as plain text).
constexpr int kMaxRtfDepth = 512;

// RTF (when the data starts with "{\rtf") or plain text; never fails: unreadable RTF comes back
// as its plain text with a warning.
RichDocument readRichText(const RichText& rt);
// The RTF reader alone: false when the data is not well-formed RTF.
bool parseRtf(const QByteArray& data, const FontSpec& base, uint32_t baseColor, RichDocument* out,
              QString* error);

}  // namespace tiberlan::engine::detail
