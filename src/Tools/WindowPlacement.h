// Placing and stacking the program's windows on a desktop whose window
// manager decorates them: positions are those of the frame that it reports
// (title bar and borders included), never of a guessed title-bar height, and
// a window that belongs to another is its transient, which the window
// manager keeps above it (in full screen too). GUI thread only.
#pragma once

#include <QRect>

class QWidget;

namespace WindowPlacement {

// Makes `companion` (a top-level window of the tool or dialog kind: a plain
// window is nobody's transient on X11) a transient of `owner`, so that it
// stays above it. Both get their native windows here.
void keepAbove(QWidget *companion, QWidget *owner);

// Gives a shown top-level window the frame `frame`: its client area keeps
// its place inside the frame.
void setFrameGeometry(QWidget *window, const QRect &frame);

// The available area of the screen that `window` is on.
QRect availableArea(const QWidget *window);

// Readies a dialog that is not shown yet: of the dialog kind and a
// transient of `above`, which the window manager keeps above that window and
// in its layer (above a window that stays on top, in full screen too); its
// frame centred over `over`'s frame and inside the available area of
// `over`'s screen. Its frame is taken to be as much larger than its client
// area as `over`'s (both are decorated by the same window manager). Either
// window may be null: that part is left out.
void placeDialog(QWidget *dialog, QWidget *above, const QWidget *over);

} // namespace WindowPlacement
