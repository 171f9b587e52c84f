// Picture rotation, frame and strips.
#include <gtest/gtest.h>

#include <QColor>
#include <random>

#include "reports/content/chrom_content.h"

using namespace tiberlan::reports;

// With a 650-unit page the cut-off lies between 680 and 681 pixels of width: the narrower image
// comes back at its own size, the wider one turned.
TEST(ContentPicture, RotatedOnlyWhenWiderThanThePage) {
    QImage narrow(680, 100, QImage::Format_RGB32);
    narrow.fill(Qt::white);
    QImage wide(681, 100, QImage::Format_RGB32);
    wide.fill(Qt::white);
    // Turned clockwise, a 681 x 100 image becomes 100 x 681 and pixel (x, y) moves to (99 - y, x),
    // so (5, 1) is read back at (98, 5).
    wide.setPixel(5, 1, qRgb(255, 0, 0));  // second row, just inside the frame line
    const QImage a = PreparedPicture(narrow, 650);
    EXPECT_EQ(a.size(), QSize(680, 100));
    const QImage b = PreparedPicture(wide, 650);
    ASSERT_EQ(b.size(), QSize(100, 681));
    EXPECT_EQ(b.format(), QImage::Format_RGB888);
    // Clockwise: the top edge becomes the right edge.
    EXPECT_EQ(b.pixelColor(98, 5), QColor(255, 0, 0));
    // A black frame along the border.
    EXPECT_EQ(b.pixelColor(0, 0), QColor(Qt::black));
    // The opposite corner of the turned image, (99, 680), lies on the frame too, while an inner
    // pixel stays white.
    EXPECT_EQ(b.pixelColor(99, 680), QColor(Qt::black));
    EXPECT_EQ(b.pixelColor(50, 300), QColor(Qt::white));
}

TEST(ContentPicture, OversizedPictureIsRefused) {
    // Mono format keeps this 20000-wide image small in memory; it must still come back null, as an
    // empty image does.
    QImage huge(20000, 2, QImage::Format_Mono);
    ASSERT_FALSE(huge.isNull());
    EXPECT_TRUE(PreparedPicture(huge, 650).isNull());
    EXPECT_TRUE(PreparedPicture(QImage(), 650).isNull());
}

TEST(ContentPicture, PictureExactlyOnePageHigh) {
    const int page = 1000, first = 640;
    // Three strips for a picture one page high: strip 0 takes the 640 rows left on the first page,
    // strip 1 the remaining 360, and strip 2 is empty, so the count can run above the strips
    // actually used.
    EXPECT_EQ(StripRowCount(1000, page), 3);
    const StripRows s0 = StripRowsOf(0, 1000, first, page);
    const StripRows s1 = StripRowsOf(1, 1000, first, page);
    const StripRows s2 = StripRowsOf(2, 1000, first, page);
    EXPECT_EQ(s0.first, 0);
    EXPECT_EQ(s0.count, 640);
    EXPECT_EQ(s1.first, 640);
    EXPECT_EQ(s1.count, 360);
    EXPECT_EQ(s2.count, 0);
}

TEST(ContentPicture, StripsCoverEveryRowOnce) {
    // The fixed seed makes the 2000 trials the same on each run; each checks that non-empty strips
    // start where the previous one ended and add up to the picture height.
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 2000; ++trial) {
        const int page = trial % 2 ? 650 : 1000;
        const int height = std::uniform_int_distribution<int>(1, 5000)(rng);
        const int first = std::uniform_int_distribution<int>(0, 1000)(rng);
        const int rows = StripRowCount(height, page);
        int next = 0;
        for (int k = 0; k < rows; ++k) {
            const StripRows s = StripRowsOf(k, height, first, page);
            ASSERT_GE(s.count, 0);
            if (s.count == 0) continue;
            ASSERT_EQ(s.first, next) << "height " << height << " first " << first << " strip " << k;
            next += s.count;
        }
        ASSERT_EQ(next, height) << "height " << height << " first " << first;
        // The same strip asked twice gives the same rows.
        const StripRows again = StripRowsOf(1, height, first, page);
        EXPECT_EQ(again.first, StripRowsOf(1, height, first, page).first);
    }
    // A negative strip index gives no rows, and a zero height gives no strips.
    EXPECT_EQ(StripRowsOf(-1, 100, 10, 650).count, 0);
    EXPECT_EQ(StripRowCount(0, 650), 0);
}

TEST(ContentPicture, FirstStripRoomBelowTheHeader) {
    // The room is the page height minus the header top minus the header height: 1000 - 300 - 20 =
    // 680; a negative result or a NaN top gives 0.
    EXPECT_EQ(FirstStripHeight(1000, 300, 20), 680);
    EXPECT_EQ(FirstStripHeight(650, 700, 20), 0);  // header below the page: no room, not 50
    EXPECT_EQ(FirstStripHeight(650, std::nan(""), 20), 0);
}
