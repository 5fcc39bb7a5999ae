// Where the window goes when its column opens: the whole frame on the screen's free area, moved
// left and up only as far as it must, never past the area's top left, the column narrowed but
// never below its least width.
#include <gtest/gtest.h>

#include "tools/window_placement.h"

namespace {

// A form 700 pixels wide with a 12-pixel gap; a column of 575 that may narrow to 296; a frame of
// 1 pixel at the sides and 20 on top (a window manager's), round a window 611 high.
constexpr int kForm = 700, kGap = 12;
constexpr ColumnWidths kColumn{575, 296};
const QSize kClient(kForm, 611);

QRect FrameAt(int x, int y) { return QRect(x, y, kClient.width() + 2, kClient.height() + 21); }

struct PlacementCase {
    const char* what;
    QRect available;
    QRect frame;
    int column;
    QPoint topLeft;
};

TEST(WindowPlacementTest, TheGrownFrameStaysInTheAvailableArea) {
    const PlacementCase cases[] = {
        {"room where it is: it stays", QRect(0, 0, 1920, 1080), FrameAt(100, 50), 575, QPoint(100, 50)},
        {"centred on 1366 x 768: moves left until its right edge is the screen's", QRect(0, 0, 1366, 768),
         FrameAt(323, 19), 575, QPoint(1366 - 1289, 19)},
        {"against the right edge", QRect(0, 0, 1366, 768), FrameAt(1366 - 702, 19), 575, QPoint(77, 19)},
        {"1920 x 1080 at 1.5 (1280 x 720): the column narrows to what is left", QRect(0, 0, 1280, 720), FrameAt(290, 44),
         1280 - 2 - kForm - kGap, QPoint(0, 44)},
        {"1024 x 768: at the left edge, the column narrowed", QRect(0, 0, 1024, 768), FrameAt(161, 19), 310, QPoint(0, 19)},
        {"too small even then: the least column, at the left edge", QRect(0, 0, 900, 600), FrameAt(100, 0), 296,
         QPoint(0, 0)},
        {"below the bottom: moves up", QRect(0, 0, 1920, 1080), FrameAt(100, 700), 575, QPoint(100, 1080 - 632)},
        {"taller than the area: its top at the area's top", QRect(0, 0, 1920, 600), FrameAt(100, 30), 575, QPoint(100, 0)},
        {"a panel on the left and on top: never past the area's top left", QRect(48, 30, 1100, 700), FrameAt(300, 10), 1100 - 2 - kForm - kGap,
         QPoint(48, 30)},
        {"off the left edge: brought in", QRect(0, 0, 1920, 1080), FrameAt(-40, 50), 575, QPoint(0, 50)},
        {"a second screen right of the first", QRect(1920, 0, 1366, 768), FrameAt(2600, 19), 575, QPoint(1920 + 1366 - 1289, 19)},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const GrownWindow grown = PlaceGrownWindow(c.available, c.frame, kClient, kForm, kGap, kColumn);
        EXPECT_EQ(grown.columnWidth, c.column);
        EXPECT_EQ(grown.frameTopLeft, c.topLeft);
        const QRect frame(grown.frameTopLeft, QSize(2 + kForm + kGap + grown.columnWidth, c.frame.height()));
        if (grown.columnWidth > kColumn.least && c.frame.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width();
        }
    }
}

}  // namespace
