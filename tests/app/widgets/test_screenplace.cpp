// Window placement: tool windows beside the main window, inside the available area of its screen.
#include "app/widgets/screenplace.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

#include <vector>

namespace lumenra::app {
namespace {

// Runs a table of frame sizes, main window rectangles and screen areas through PlaceBesideIn and
// compares the top left corner it returns with a fixed point. The inputs are plain rectangles, so
// no window is shown and no real screen matters.
TEST(ScreenPlace, ToolWindowsGoBesideTheMainWindowInsideTheScreen)
{
    // Areas of a 1920x1080 screen, of 1366x768 and of 1920x1080 at 150 % (1280x720),
    // each less a 40-pixel task bar.
    const QRect big(0, 0, 1920, 1040), small(0, 0, 1366, 728), scaled(0, 0, 1280, 680);
    // At 724 high, tools fits the 728 of small with 4 pixels to spare, hence the y of 4 expected
    // there.
    const QSize tools(732, 724), tdx(500, 420);
    struct Row {
        const char *what;
        QSize frame;
        QRect anchor, area;
        QList<QRect> avoid;
        // Includes a gap of 8 pixels to the anchor: on the right 100 + 721 + 8 = 829, on the left
        // 800 - 8 - 732 = 60.
        QPoint expected;
    } rows[] = {
        {"room on the right", tools, QRect(100, 100, 721, 600), big, {}, QPoint(829, 100)},
        {"no room on any side: moved inside where it covers least", tools, QRect(322, 64, 721, 600), small, {},
         QPoint(634, 4)},
        {"no room: the side that covers the least of the others", tdx, QRect(0, 0, 721, 600), small,
         {QRect(650, 0, 716, 724)}, QPoint(0, 308)},
        {"the right side taken by another tool window: the left", tools, QRect(800, 0, 721, 600), big,
         {QRect(1529, 0, 500, 420)}, QPoint(60, 0)},
        {"only below is free", tdx, QRect(0, 0, 1280, 200), scaled, {}, QPoint(0, 208)},
        {"larger than the area: its top left corner", QSize(2000, 800), QRect(10, 10, 721, 600), small, {}, QPoint(0, 0)},
        {"an area that does not start at 0", tdx, QRect(1366, 0, 721, 600), QRect(1366, 0, 1366, 728), {},
         QPoint(2095, 0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QPoint at = PlaceBesideIn(row.frame, row.anchor, row.area, row.avoid);
        EXPECT_EQ(at, row.expected);
        // A frame larger than the area, as 2000x800 in small, cannot be contained, so only its
        // corner is checked.
        if (row.frame.width() <= row.area.width() && row.frame.height() <= row.area.height()) {
            EXPECT_TRUE(row.area.contains(QRect(at, row.frame)));
        }
    }
}

}  // namespace
}  // namespace lumenra::app
