// Where the main window docks at a screen edge and where it slides to.

#include "DockGeometry.h"

#include <gtest/gtest.h>

namespace {

using DockGeometry::Edge;

TEST(DockGeometry, EdgesSlideOutAndBackLeavingTwoPixels)
{
    const int screen = 1920;
    const struct {
        const char *name;
        QRect window;
        bool cursorInside;
        Edge edge;
        QPoint hidden;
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
        const Edge edge = DockGeometry::edgeFor(c.window, screen, c.cursorInside);
        EXPECT_EQ(edge, c.edge);
        EXPECT_EQ(DockGeometry::hiddenPosition(edge, c.window, screen), c.hidden);
        EXPECT_EQ(DockGeometry::shownPosition(edge, c.window, screen), c.shown);
    }
}

} // namespace
