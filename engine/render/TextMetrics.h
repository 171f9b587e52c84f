// Text measuring shared by the layout and the renderer, so both wrap lines alike.
#pragma once

#include <QString>

class QImage;

#include "engine/Model.h"

namespace tiberlan::engine::detail {

// Inner gap between a memo's frame and its text, in report units.
constexpr double kTextPadX = 2.0;
constexpr double kTextPadY = 1.0;

// A 96 dpi paint device: one pixel is one report unit. Everything measures text on it.
const QImage& measuringDevice();

int alignmentFlags(HAlign h, VAlign v, bool wordWrap);

// Height the text needs inside a memo `width` units wide (padding included).
double memoTextHeight(const FontSpec& font, const QString& text, double width, bool wordWrap);

// The text with line breaks put into every word wider than a line of a memo `width` units
// wide, so that it wraps at the frame instead of running past it (after a '/', '\\', '_', '-'
// or '.' when one is near the end of the line). Other text is returned as it is.
QString breakLongWords(const FontSpec& font, const QString& text, double width);

// Splits a memo's text after the last line that fits in `maxHeight` (padding included).
// False when not even the first line fits or everything fits.
bool splitText(const FontSpec& font, const QString& text, double width, bool wordWrap,
               double maxHeight, QString* head, QString* tail);

}  // namespace tiberlan::engine::detail
