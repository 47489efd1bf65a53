#include "DockGeometry.h"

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
    if (window.y() < kSnap) {
        return Top;
    }
    if (window.x() < kSnap) {
        return Left;
    }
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

} // namespace DockGeometry
