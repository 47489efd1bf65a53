// Qt tells widgets that the pointer entered or left them when the pointer
// moves, and when a widget under it is shown, hidden or deleted; a widget
// that moves under a still pointer (a list row pushed down by a row inserted
// above it) hears nothing, and neither does the neighbour that slid under
// the pointer in its place. refreshSoon() lets Qt look at the pointer where
// it stands once the widgets have settled, as if it had just moved there:
// the widget under it and the one it has left get their enter and leave
// events. GUI thread only.
#pragma once

class QWidget;

namespace PointerTracking {

// `moved` has moved or changed its size: once the events now waiting have
// run, the pointer is looked at again over its window (once for all the
// widgets of that window that moved meanwhile). Nothing happens while a
// mouse button is held, or when the pointer is not over that window.
void refreshSoon(QWidget *moved);

} // namespace PointerTracking
