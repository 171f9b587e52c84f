#include "render/TextMetrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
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

QString breakLongWords(const FontSpec& fontSpec, const QString& text, double width) {
    const QFontMetricsF fm = measuringMetrics(fontSpec);
    const double inner = std::max(1.0, width - 2 * kTextPadX);
    // Most words are too short to be wider than any character times their length: only the
    // others are measured.
    const double widest = std::max(1.0, fm.maxWidth());
    const qsizetype safe = qsizetype(inner / widest);
    if (text.size() <= safe) return text;
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\n') ||
                                        c == QLatin1Char('\t') || c == QChar::LineSeparator; };
    auto isJoint = [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_') ||
               c == QLatin1Char('-') || c == QLatin1Char('.');
    };
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !isBlank(text[end])) ++end;
        QString word = text.mid(i, end - i);
        // A number is never cut in two: a reader would take the halves for two values.
        static const QRegularExpression number(
            QStringLiteral("^[-+]?[0-9]+([.,][0-9]+)?([eE][-+]?[0-9]+)?%?$"));
        if (word.size() <= safe || number.match(word).hasMatch()) {
            out += word;
            i = end;
            continue;
        }
        while (fm.horizontalAdvance(word) > inner && word.size() > 1) {
            // The longest head that fits (at least one character, never half a surrogate pair).
            qsizetype n = 1;
            while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= inner) ++n;
            if (n < word.size() && word[n].isLowSurrogate()) --n;
            if (n < 1) n = word[0].isHighSurrogate() && word.size() > 1 ? 2 : 1;
            for (qsizetype k = n; k > n * 2 / 3; --k)
                if (isJoint(word[k - 1])) {
                    n = k;
                    break;
                }
            out += word.left(n);
            out += QLatin1Char('\n');
            word.remove(0, n);
        }
        out += word;
        i = end;
    }
    return out;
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
