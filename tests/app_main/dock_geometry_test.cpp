// Where the main window docks at a screen edge and where it slides to, and
// where a dialog opens over the window it belongs to.

#include "DockGeometry.h"

#include <gtest/gtest.h>

namespace {

using DockGeometry::Edge;

// Each row puts a 376x731 window on a 1920-wide screen and gives the edge and the two positions
// expected. A gap of up to 4 px docks and 5 px does not, and a window the cursor is still inside
// never docks.
TEST(DockGeometry, EdgesSlideOutAndBackLeavingTwoPixels)
{
    const int screen = 1920;
    const struct {
        const char *name;
        QRect window;
        bool cursorInside;
        Edge edge;
        // Hidden keeps 2 px on screen: at the top y = 2 - 731 = -729, and on the right x = 1920 -
        // 2 = 1918.
        QPoint hidden;
        // Shown puts the window flush with its edge: on the right x = 1920 - 376 = 1544. With
        // Edge::None both positions stay at the window's own.
        QPoint shown;
    } cases[] = {
        {"top corner: top wins", QRect(2, 3, 376, 731), false, Edge::Top, QPoint(2, 2 - 731), QPoint(2, 0)},
        {"top", QRect(600, 4, 376, 731), false, Edge::Top, QPoint(600, -729), QPoint(600, 0)},
        {"left", QRect(4, 100, 376, 731), false, Edge::Left, QPoint(2 - 376, 100), QPoint(0, 100)},
        {"right, 4 px away", QRect(screen - 376 - 4, 100, 376, 731), false, Edge::Right, QPoint(screen - 2, 100),
         QPoint(screen - 376, 100)},
        {"5 px away is not docked", QRect(5, 5, 376, 731), false, Edge::None, QPoint(5, 5), QPoint(5, 5)},
        {"right, 5 px away", QRect(screen - 376 - 5, 100, 376, 731), false, Edge::None, QPoint(screen - 376 - 5, 100),
         QPoint(screen - 376 - 5, 100)},
        {"cursor still inside", QRect(0, 0, 376, 731), true, Edge::None, QPoint(0, 0), QPoint(0, 0)},
        {"off the top", QRect(300, -729, 376, 731), false, Edge::Top, QPoint(300, -729), QPoint(300, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both positions are asked of the edge found here, so a wrong edge shows in all three
        // checks.
        const Edge edge = DockGeometry::edgeFor(c.window, screen, c.cursorInside);
        EXPECT_EQ(edge, c.edge);
        EXPECT_EQ(DockGeometry::hiddenPosition(edge, c.window, screen), c.hidden);
        EXPECT_EQ(DockGeometry::shownPosition(edge, c.window, screen), c.shown);
    }
}

// Each expected point is the owner's top-left plus the integer half of the size difference, then
// pulled inside the available area: 360 + 300 / 2 = 510 and 180 + 161 / 2 = 260.
TEST(DockGeometry, ADialogOpensCentredOverItsWindowAndInsideTheAvailableArea)
{
    // 1920 x 1080 with a 30 px panel at the bottom.
    const QRect available(0, 0, 1920, 1050);
    const struct {
        const char *name;
        QRect owner;
        QSize dialog;
        // For the window low on the screen, 700 + 80 = 780 would pass 1050 - 545 = 505, so y is
        // 505.
        QPoint at;
    } cases[] = {
        {"centred over the window", QRect(360, 180, 1200, 706), QSize(900, 545), QPoint(510, 260)},
        {"odd sizes: integer halves", QRect(361, 181, 1201, 707), QSize(900, 545), QPoint(511, 262)},
        {"full-screen window", QRect(0, 0, 1920, 1080), QSize(900, 545), QPoint(510, 267)},
        {"window low on the screen: kept above the panel", QRect(300, 700, 1200, 706), QSize(900, 545),
         QPoint(450, 505)},
        {"window off the left edge", QRect(-900, 100, 1200, 706), QSize(900, 545), QPoint(0, 180)},
        {"window off the right edge", QRect(1500, 100, 1200, 706), QSize(900, 545), QPoint(1020, 180)},
        {"window above the top", QRect(300, -600, 1200, 706), QSize(900, 545), QPoint(450, 0)},
        {"dialog taller than the area: its top on the area's", QRect(360, 180, 1200, 706), QSize(400, 1200),
         QPoint(760, 0)},
    };
    // A dialog taller than the area (1200 > 1050) gets y = 0, so its top stays reachable.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = DockGeometry::centredOver(c.owner, c.dialog, available);
        EXPECT_EQ(at, c.at) << at.x() << "," << at.y();
    }
    // On a second screen right of the first, the area is that screen's.
    EXPECT_EQ(DockGeometry::centredOver(QRect(2500, 900, 1200, 706), QSize(900, 545), QRect(1920, 0, 1920, 1080)),
              QPoint(2650, 535));
}

} // namespace
