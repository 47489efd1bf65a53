// Placing and stacking the program's windows on a desktop whose window
// manager decorates them: positions are those of the frame that it reports
// (title bar and borders included), never of a guessed title-bar height, and
// a window that belongs to another is its transient, which the window
// manager keeps above it (in full screen too). GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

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

// Where the frame round a top-level window that is on screen lies now, as
// the X server has it: the window manager may have placed or moved it
// before Qt has heard of it (a window hidden right after its first show).
// Off X11, Qt's frame position. None for a window that is not on screen.
std::optional<QPoint> frameTopLeftNow(const QWidget *window);

// Shows a top-level window in its normal state, never minimised, whatever
// was done to it before it was hidden: Qt's minimised state is dropped, and
// on X11 so is an iconic start that its native window still asks of the
// window manager (Qt asks for one when it minimises a window, and a window
// list that restores it leaves the request in place, so that the next map
// would be iconic).
void showNormalState(QWidget *window);

} // namespace WindowPlacement
