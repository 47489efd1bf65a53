/*
 * Decides from plain rectangles where a frameless window docks and slides, and where a dialog
 * opens. edgeFor() picks the edge, and hiddenPosition() and shownPosition() take that edge with
 * the same rectangle and screen width, falling back to the window's corner for None. centredOver()
 * clamps each axis with keepInside().
 */
#include "DockGeometry.h"

#include <algorithm>

namespace DockGeometry {

namespace {
const int kSnap = 5;    // closer than this to an edge docks
const int kVisible = 2; // pixels left on screen when slid out
} // namespace

Edge edgeFor(const QRect &window, int screenWidth, bool cursorInside)
{
    if (cursorInside) {
        return None;
    }
    // Top is tested first, so a window in the top-left corner docks Top.
    if (window.y() < kSnap) {
        return Top;
    }
    if (window.x() < kSnap) {
        return Left;
    }
    // This is the gap to the right edge: on a 1920-pixel screen, a window at x 1500 that is 418
    // wide leaves 2 pixels and docks Right.
    if (screenWidth - window.x() - window.width() < kSnap) {
        return Right;
    }
    return None;
}

QPoint hiddenPosition(Edge edge, const QRect &window, int screenWidth)
{
    switch (edge) {
    case Top:
        return QPoint(window.x(), kVisible - window.height());
    case Left:
        return QPoint(kVisible - window.width(), window.y());
    case Right:
        return QPoint(screenWidth - kVisible, window.y());
    case None:
        break;
    }
    return window.topLeft();
}

QPoint shownPosition(Edge edge, const QRect &window, int screenWidth)
{
    switch (edge) {
    case Top:
        return QPoint(window.x(), 0);
    case Left:
        return QPoint(0, window.y());
    case Right:
        return QPoint(screenWidth - window.width(), window.y());
    case None:
        break;
    }
    return window.topLeft();
}

namespace {
// `start` moved into [low, low + room - length]; the low end wins when the
// length does not fit.
int keepInside(int start, int length, int low, int room)
{
    // For example, start 1800, length 300, low 0 and room 1920: min gives 1620 and max keeps it.
    // With length 2000, min gives -80 and max returns 0.
    return std::max(low, std::min(start, low + room - length));
}
} // namespace

QPoint centredOver(const QRect &owner, const QSize &frameSize, const QRect &available)
{
    const int x = owner.x() + (owner.width() - frameSize.width()) / 2;
    const int y = owner.y() + (owner.height() - frameSize.height()) / 2;
    return QPoint(keepInside(x, frameSize.width(), available.x(), available.width()),
                  keepInside(y, frameSize.height(), available.y(), available.height()));
}

} // namespace DockGeometry
