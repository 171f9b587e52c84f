#include "render/TextMetrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <cmath>
#include <vector>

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

const QImage& measuringDevice() {
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return device;
}

namespace {

// A font description's font bound to the measuring device, made once per description and
// thread: a font made afresh for every memo looks its engines up again each time, which was
// most of the cost of measuring.
const QFont& measuringFont(const FontSpec& fontSpec) {
    // Never destroyed: fonts must not outlive the application object at program end.
    thread_local auto* cache = new std::vector<std::pair<FontSpec, QFont>>;
    for (const auto& [s, f] : *cache)
        if (s == fontSpec) return f;
    if (cache->size() >= 64) cache->clear();
    return cache->emplace_back(fontSpec, QFont(makeFont(fontSpec, 96.0), &measuringDevice()))
        .second;
}

}  // namespace

double memoTextHeight(const FontSpec& fontSpec, const QString& text, double width, bool wordWrap) {
    const QFontMetricsF fm = measuringMetrics(fontSpec);
    if (text.isEmpty()) return fm.height() + 2 * kTextPadY;
    const double inner = std::max(1.0, width - 2 * kTextPadX);
    QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e7),
                               alignmentFlags(HAlign::Left, VAlign::Top, wordWrap), text);
    return std::ceil(r.height()) + 2 * kTextPadY;
}

bool splitText(const FontSpec& fontSpec, const QString& text, double width, bool wordWrap,
               double maxHeight, QString* head, QString* tail) {
    installFontSubstitutions();
    const QFont& font = measuringFont(fontSpec);
    const double inner = std::max(1.0, width - 2 * kTextPadX);
    const double room = maxHeight - 2 * kTextPadY;
    // Lay the paragraphs out line by line, as the renderer wraps them.
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font, const_cast<QImage*>(&measuringDevice()));
    QTextOption opt;
    opt.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(opt);
    layout.beginLayout();
    double y = 0;
    int end = -1;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(inner);
        if (y + line.height() > room + 0.01) break;
        y += line.height();
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (end <= 0 || end >= text.size()) return false;
    *head = text.left(end);
    *tail = text.mid(end);
    while (head->endsWith(QLatin1Char('\n')) || head->endsWith(QLatin1Char(' '))) head->chop(1);
    while (tail->startsWith(QLatin1Char('\n'))) tail->remove(0, 1);
    return true;
}

}  // namespace tiberlan::engine::detail

namespace tiberlan::engine {

QFontMetricsF measuringMetrics(const FontSpec& fontSpec) {
    installFontSubstitutions();
    return QFontMetricsF(detail::measuringFont(fontSpec), &detail::measuringDevice());
}

}  // namespace tiberlan::engine
