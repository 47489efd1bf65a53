#pragma once

// Where a frameless window docks at a screen edge and where it slides to,
// and where a dialog opens over the window it belongs to. Pure functions of
// rectangles, no state. GUI thread only (no Qt objects).

#include <QPoint>
#include <QRect>
#include <QSize>

namespace DockGeometry {

enum Edge { None = 0, Left = 1, Top = 2, Right = 3 };

// The edge a window at `window` sits against on a screen `screenWidth`
// pixels wide: within 5 pixels of the top (tested first), the left or the
// right edge. A cursor inside the window means no edge.
Edge edgeFor(const QRect &window, int screenWidth, bool cursorInside);

// Top-left corner of the window slid out of view: 2 pixels stay visible.
QPoint hiddenPosition(Edge edge, const QRect &window, int screenWidth);

// Top-left corner of the window slid back against its edge; with no edge,
// where it is.
QPoint shownPosition(Edge edge, const QRect &window, int screenWidth);

// Top-left corner of a dialog's frame of `frameSize` centred over `owner`
// (the frame of the window it belongs to), moved the least that keeps it
// inside `available` (the screen's available area). A dialog larger than
// the area keeps its top-left corner on the area's, so that its title bar
// stays reachable.
QPoint centredOver(const QRect &owner, const QSize &frameSize, const QRect &available);

} // namespace DockGeometry
