// The chromatogram picture: rotation, frame and the rows of each strip.
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "reports/content/chrom_content.h"

namespace tiberlan::reports {

QImage PreparedPicture(const QImage& source, int limitPageWidth) {
    // A picture beyond any page a report prints is refused rather than copied and rotated.
    constexpr int kMaxSide = 16384;
    constexpr long long kMaxPixels = 64LL * 1024 * 1024;
    if (source.isNull() || source.width() > kMaxSide || source.height() > kMaxSide ||
        (long long)source.width() * source.height() > kMaxPixels)
        return QImage();
    QImage img = source.convertToFormat(QImage::Format_RGB888);
    if (img.width() > limitPageWidth + 30) {
        // Clockwise: the top edge becomes the right edge.
        img = img.transformed(QTransform().rotate(90)).convertToFormat(QImage::Format_RGB888);
    }
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    p.end();
    return img;
}

int StripRowCount(int pictureHeight, int pageHeight) {
    if (pageHeight <= 0 || pictureHeight <= 0) return 0;
    return (pictureHeight + pageHeight - 1) / pageHeight + 2;
}

StripRows StripRowsOf(int index, int pictureHeight, int firstHeight, int pageHeight) {
    StripRows r;
    if (index < 0 || pictureHeight <= 0) return r;
    firstHeight = std::max(0, firstHeight);
    pageHeight = std::max(1, pageHeight);
    // From the index alone, so a strip announced twice can never skip or repeat rows.
    long long first = index == 0 ? 0 : firstHeight + (long long)(index - 1) * pageHeight;
    long long height = index == 0 ? firstHeight : pageHeight;
    if (first >= pictureHeight) {
        r.first = pictureHeight;
        return r;
    }
    r.first = int(first);
    r.count = int(std::min<long long>(height, pictureHeight - first));
    return r;
}

int FirstStripHeight(int pageHeight, double headerTop, double headerHeight) {
    const double room = pageHeight - (headerTop + headerHeight);
    if (!std::isfinite(room) || room <= 0) return 0;
    return int(std::floor(room));
}

}  // namespace tiberlan::reports
