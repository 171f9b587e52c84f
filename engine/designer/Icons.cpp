/*
 * Draws the designer's toolbar icons with QPainter on a 24-unit square. `icon` first gives a few
 * file and edit commands the current style's standard icons. Every other name is painted by `draw`
 * into two pixmaps. `draw` sends names beginning with Align, Same or Distribute to `alignIcon` and
 * paints the rest itself. A name `draw` does not handle makes it return false, and `icon` then
 * returns a null QIcon.
 */
#include "designer/Icons.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace tiberlan::engine::designer {

namespace {

// The three shared colours: kInk is the default outline pen, kAccent the edge lines and
// highlighted strokes, and kPaper the fill behind the outlined shapes.
const QColor kInk(0x30, 0x40, 0x58);
const QColor kAccent(0x2a, 0x6c, 0xc8);
const QColor kPaper(0xff, 0xff, 0xff);

// Alignment icons: two bars against an edge line.
void alignIcon(QPainter& p, const QString& n) {
    p.setPen(QPen(kAccent, 1.5));
    p.setBrush(kPaper);
    if (n == QLatin1String("AlignLeft")) {
        p.drawLine(QPointF(3, 2), QPointF(3, 22));
        p.setPen(QPen(kInk, 1.2));
        p.drawRect(QRectF(4, 5, 14, 5));
        p.drawRect(QRectF(4, 14, 9, 5));
    } else if (n == QLatin1String("AlignRight")) {
        p.drawLine(QPointF(21, 2), QPointF(21, 22));
        p.setPen(QPen(kInk, 1.2));
        p.drawRect(QRectF(6, 5, 14, 5));
        p.drawRect(QRectF(11, 14, 9, 5));
    } else if (n == QLatin1String("AlignTop")) {
        p.drawLine(QPointF(2, 3), QPointF(22, 3));
        p.setPen(QPen(kInk, 1.2));
        p.drawRect(QRectF(5, 4, 5, 14));
        p.drawRect(QRectF(14, 4, 5, 9));
    } else if (n == QLatin1String("AlignBottom")) {
        p.drawLine(QPointF(2, 21), QPointF(22, 21));
        p.setPen(QPen(kInk, 1.2));
        p.drawRect(QRectF(5, 6, 5, 14));
        p.drawRect(QRectF(14, 11, 5, 9));
    } else if (n == QLatin1String("AlignHCenter")) {
        p.drawLine(QPointF(12, 2), QPointF(12, 22));
        p.setPen(QPen(kInk, 1.2));
        p.drawRect(QRectF(4, 5, 16, 5));
        p.drawRect(QRectF(7, 14, 10, 5));
    } else if (n == QLatin1String("AlignVCenter")) {
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
        p.setPen(QPen(kInk, 1.2));
        p.drawRect(QRectF(5, 4, 5, 16));
        p.drawRect(QRectF(14, 7, 5, 10));
    } else if (n == QLatin1String("SameWidth")) {
        p.setPen(QPen(kInk, 1.2));
        p.drawRect(QRectF(4, 4, 16, 6));
        p.drawRect(QRectF(4, 14, 16, 6));
        p.setPen(QPen(kAccent, 1.5));
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
    } else if (n == QLatin1String("SameHeight")) {
        p.setPen(QPen(kInk, 1.2));
        p.drawRect(QRectF(4, 4, 6, 16));
        p.drawRect(QRectF(14, 4, 6, 16));
        p.setPen(QPen(kAccent, 1.5));
        p.drawLine(QPointF(12, 2), QPointF(12, 22));
    } else if (n == QLatin1String("DistributeH")) {
        p.setPen(QPen(kInk, 1.2));
        // Three bars 5 units wide at x 2, 9.5 and 17 leave equal gaps of 2.5 between them, which
        // is the picture of even spacing. DistributeV below does the same vertically.
        for (double x : {2.0, 9.5, 17.0}) p.drawRect(QRectF(x, 7, 5, 10));
    } else if (n == QLatin1String("DistributeV")) {
        p.setPen(QPen(kInk, 1.2));
        for (double y : {2.0, 9.5, 17.0}) p.drawRect(QRectF(7, y, 10, 5));
    }
}

// Paints the icon named `n` on `p` and reports whether the name was known. The caller supplies a
// fresh transparent pixmap for each call, so pen, brush and font changes made here never reach a
// later icon.
bool draw(QPainter& p, const QString& n) {
    p.setRenderHint(QPainter::Antialiasing);
    // A bold copy of the application font. Only the Memo and RichText branches give it a pixel
    // size and install it on the painter.
    QFont f = QApplication::font();
    f.setBold(true);
    // Prefix dispatch: any name with one of these prefixes counts as handled, even when
    // `alignIcon` has no branch for it.
    if (n.startsWith(QLatin1String("Align")) || n.startsWith(QLatin1String("Same")) ||
        n.startsWith(QLatin1String("Distribute"))) {
        alignIcon(p, n);
        return true;
    }
    // Default outline pen and paper fill shared by every branch below that does not set its own.
    p.setPen(QPen(kInk, 1.3));
    p.setBrush(kPaper);
    if (n == QLatin1String("Memo")) {
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(kAccent);
        p.drawText(QRectF(2.5, 4.5, 19, 15), Qt::AlignCenter, QStringLiteral("A"));
    } else if (n == QLatin1String("Picture")) {
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        QPainterPath hill;
        hill.moveTo(4, 18);
        hill.lineTo(10, 10);
        hill.lineTo(14, 15);
        hill.lineTo(16, 12);
        hill.lineTo(20, 18);
        hill.closeSubpath();
        p.fillPath(hill, QColor(0x4c, 0x9a, 0x52));
        p.setBrush(QColor(0xf0, 0xb4, 0x20));
        // The sun is drawn with the brush just set and no pen, so it has no outline.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(17, 8), 2, 2);
    } else if (n == QLatin1String("Line")) {
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(3, 20), QPointF(21, 4));
    } else if (n == QLatin1String("Shape")) {
        p.setBrush(QColor(0xdd, 0xe8, 0xf6));
        p.drawRoundedRect(QRectF(2.5, 6.5, 12, 12), 3, 3);
        p.drawEllipse(QRectF(10.5, 3.5, 11, 11));
    } else if (n == QLatin1String("RichText")) {
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        f.setPixelSize(11);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(QColor(0xb0, 0x30, 0x30));
        p.drawText(QRectF(2.5, 4.5, 10, 15), Qt::AlignCenter, QStringLiteral("R"));
        p.setPen(kAccent);
        p.drawText(QRectF(11, 4.5, 10, 15), Qt::AlignCenter, QStringLiteral("T"));
    } else if (n == QLatin1String("Chart")) {
        p.drawLine(QPointF(3, 3), QPointF(3, 21));
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        p.setPen(QPen(kAccent, 1.6));
        QPainterPath peak;
        peak.moveTo(4, 19);
        peak.lineTo(8, 18);
        peak.cubicTo(10, 18, 10, 5, 12, 5);
        peak.cubicTo(14, 5, 14, 18, 16, 18);
        peak.lineTo(21, 17);
        p.setBrush(Qt::NoBrush);
        p.drawPath(peak);
    } else if (n == QLatin1String("Subreport")) {
        p.drawRect(QRectF(2.5, 2.5, 19, 19));
        p.setBrush(QColor(0xdd, 0xe8, 0xf6));
        p.drawRect(QRectF(7.5, 8.5, 11, 9));
    } else if (n == QLatin1String("Bands")) {
        const QColor colours[] = {QColor(0xf4, 0xe6, 0xc8), QColor(0xdd, 0xe8, 0xf6),
                                  QColor(0xe2, 0xf2, 0xdd)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            p.drawRect(QRectF(2.5, 2.5 + i * 6.5, 19, 5.5));
        }
    } else if (n == QLatin1String("Front") || n == QLatin1String("Back")) {
        const bool front = n == QLatin1String("Front");
        p.setBrush(front ? QColor(0xdd, 0xdd, 0xdd) : kAccent);
        p.drawRect(QRectF(2.5, 2.5, 12, 12));
        p.setBrush(front ? kAccent : QColor(0xdd, 0xdd, 0xdd));
        // With DestinationOver, the second square is painted only where nothing is yet. It
        // therefore appears behind the accent square that was drawn before it.
        if (!front) p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.drawRect(QRectF(9.5, 9.5, 12, 12));
    } else if (n == QLatin1String("Cut")) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7, 18), 3.2, 3.2);
        p.drawEllipse(QPointF(17, 18), 3.2, 3.2);
        p.setPen(QPen(kInk, 1.6));
        p.drawLine(QPointF(9, 15.5), QPointF(16, 3));
        p.drawLine(QPointF(15, 15.5), QPointF(8, 3));
    } else if (n == QLatin1String("Copy")) {
        p.drawRect(QRectF(3.5, 2.5, 11, 14));
        p.drawRect(QRectF(9.5, 7.5, 11, 14));
        for (double y : {11.5, 14.5, 17.5}) p.drawLine(QPointF(12, y), QPointF(18, y));
    } else if (n == QLatin1String("Paste")) {
        p.setBrush(QColor(0xd8, 0xb0, 0x70));
        p.drawRoundedRect(QRectF(3.5, 3.5, 15, 18), 2, 2);
        p.setBrush(QColor(0xdd, 0xdd, 0xdd));
        p.drawRect(QRectF(7.5, 2, 7, 4));
        p.setBrush(kPaper);
        p.drawRect(QRectF(10.5, 9.5, 11, 13));
    } else if (n == QLatin1String("Grid")) {
        p.setPen(QPen(kInk, 1));
        for (double v : {4.5, 9.5, 14.5, 19.5}) {
            p.drawLine(QPointF(v, 2), QPointF(v, 22));
            p.drawLine(QPointF(2, v), QPointF(22, v));
        }
    } else if (n == QLatin1String("Snap")) {
        p.setPen(QPen(kInk, 1));
        for (double v : {4.5, 12.5, 20.5})
            for (double w : {4.5, 12.5, 20.5}) p.drawPoint(QPointF(v, w));
        p.setBrush(kAccent);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(4.5, 4.5, 8, 8));
    } else if (n == QLatin1String("Preview")) {
        p.drawRect(QRectF(3.5, 2.5, 13, 17));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kAccent, 2));
        p.drawEllipse(QPointF(15, 14), 4.5, 4.5);
        p.drawLine(QPointF(18, 17), QPointF(22, 21));
    } else if (n == QLatin1String("Properties")) {
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        for (double y : {8.0, 12.0, 16.0}) {
            p.drawLine(QPointF(6, y), QPointF(10, y));
            p.drawLine(QPointF(12, y), QPointF(18, y));
        }
    } else if (n == QLatin1String("ZoomIn") || n == QLatin1String("ZoomOut")) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kInk, 2));
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        // ZoomOut keeps only the horizontal bar of the lens; ZoomIn adds the vertical bar to make
        // a plus.
        if (n == QLatin1String("ZoomIn")) p.drawLine(QPointF(10, 7), QPointF(10, 13));
    } else if (n == QLatin1String("FitWidth") || n == QLatin1String("FitPage")) {
        p.drawRect(QRectF(5.5, 2.5, 13, 19));
        p.setPen(QPen(kAccent, 1.6));
        p.drawLine(QPointF(1, 12), QPointF(23, 12));
        // FitWidth shows only the horizontal arrow line across the page; FitPage adds the vertical
        // one.
        if (n == QLatin1String("FitPage")) p.drawLine(QPointF(12, 0), QPointF(12, 24));
    } else {
        // Unknown name: nothing has been drawn, and `icon` turns this into a null QIcon.
        return false;
    }
    return true;
}

}  // namespace

// Returns the named icon. Standard names come from the style; drawn icons are built from `draw` at
// two resolutions.
QIcon icon(const QString& name) {
    QStyle* style = QApplication::style();
    // The file and edit commands look as in every other program.
    const std::pair<const char*, QStyle::StandardPixmap> standard[] = {
        {"New", QStyle::SP_FileIcon},        {"Open", QStyle::SP_DialogOpenButton},
        {"Save", QStyle::SP_DialogSaveButton}, {"Undo", QStyle::SP_ArrowBack},
        {"Redo", QStyle::SP_ArrowForward},   {"Delete", QStyle::SP_TrashIcon},
    };
    // These names take the platform look and never reach `draw`.
    for (const auto& [n, pixmap] : standard)
        if (name == QLatin1String(n)) return style->standardIcon(pixmap);
    QIcon result;
    // Scale 1 gives a 24×24 pixmap and scale 2 a 48×48 one with device pixel ratio 2. Both are 24
    // logical units, so `draw` uses the same coordinates, and the icon can pick the sharper pixmap
    // on high-density screens.
    for (int scale : {1, 2}) {
        QPixmap pm(24 * scale, 24 * scale);
        pm.setDevicePixelRatio(scale);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before painting.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        // An unknown name fails on the first pass, before anything has been added to `result`.
        if (!draw(p, name)) return {};
        // Painting is ended before the pixmap is handed to the icon.
        p.end();
        result.addPixmap(pm);
    }
    return result;
}

}  // namespace tiberlan::engine::designer
