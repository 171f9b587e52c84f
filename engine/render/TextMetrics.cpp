#include "render/TextMetrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <cmath>

#include "engine/Render.h"

namespace tiberlan::engine::detail {

int alignmentFlags(HAlign h, VAlign v, bool wordWrap) {
    int f = 0;
    switch (h) {
        case HAlign::Left:
            f |= Qt::AlignLeft;
            break;
        case HAlign::Center:
            f |= Qt::AlignHCenter;
            break;
        case HAlign::Right:
            f |= Qt::AlignRight;
            break;
        case HAlign::Justify:
            f |= Qt::AlignJustify;
            break;
    }
    switch (v) {
        case VAlign::Top:
            f |= Qt::AlignTop;
            break;
        case VAlign::Center:
            f |= Qt::AlignVCenter;
            break;
        case VAlign::Bottom:
            f |= Qt::AlignBottom;
            break;
    }
    if (wordWrap) f |= Qt::TextWordWrap;
    return f;
}

double memoTextHeight(const FontSpec& spec, const QString& text, double width, bool wordWrap) {
    // Measured on a 96 dpi device, where one pixel is one report unit.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    installFontSubstitutions();
    QFontMetricsF fm(makeFont(spec, 96.0), &device);
    if (text.isEmpty()) return fm.height() + 2 * kTextPadY;
    const double inner = std::max(1.0, width - 2 * kTextPadX);
    QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e7),
                               alignmentFlags(HAlign::Left, VAlign::Top, wordWrap), text);
    return std::ceil(r.height()) + 2 * kTextPadY;
}

}  // namespace tiberlan::engine::detail
