// Geometry of the conference window: where the video tiles go in the strip
// (surround layout) and in the grid (tiles layout), where a side panel opens
// or closes the window, and where the statistics overlay sits over a video.
// Pure functions of their arguments: no widgets, no state.
#pragma once

#include <QRect>

#include <optional>

namespace TileGeometry {

// The tiles layout's columns and rows for n participants on screen. Up to 9
// fill a near-square grid; any count of 0 or below is laid out as 2 x 2, and
// 10 or more as one column (the service refuses more than 9, so those tiles
// simply fall below the visible area).
struct Grid {
    int columns;
    int rows;
};
Grid tileGrid(int count);

// The width left to the videos: the window less the one side panel that is
// open (the chat panel is looked at first).
int videoAreaWidth(int windowWidth, bool chatVisible, int chatWidth, bool infoVisible, int infoWidth);

// A strip tile of the surround layout in an area of width x height: always
// laid out for 8 tiles of 16:9 with 20 px gaps, 20 px above the bottom edge.
QRect stripTile(int width, int height, int index);

// A grid tile of the tiles layout for `count` participants: the grid is
// centred vertically with 16:9 tiles of full column width; when it would not
// fit, it starts at the top and the tiles share the height instead.
QRect gridTile(int width, int height, int count, int index);

// Opening a side panel of `panelWidth` beside a window whose frame (as the
// window manager reports it, title bar and borders included) is `frame`:
// the frame grows by the panel about its own centre, keeps its top, and
// moves sideways only as far as it must to lie inside `available` (the
// screen's available area). No value when the area is too narrow for the
// wider window (the window keeps its size).
std::optional<QRect> sidePanelOpened(const QRect &available, const QRect &frame, int panelWidth = 280);

// Closing the panel: the frame goes back to `beforeOpening` (the frame that
// opening started from) while it is still where and as big as opening left
// it, so that opening and closing leave the window where it was; after the
// user moved it, it narrows by the panel about its centre. No value when
// it is not exactly the panel wider than before (the user resized it, or
// there was no room to grow): its size is left alone.
std::optional<QRect> sidePanelClosed(const QRect &available, const QRect &frame, const QRect &beforeOpening,
                                     int panelWidth = 280);

// The statistics overlay just above a tile whose global top-left corner is
// (x, y): a moderator's full overlay, or the 80 px summary of the others.
QRect statisticsOverTile(int x, int y, int tileWidth, int overlayHeight, bool moderator);

// The statistics overlay of the master video, below the nickname overlay at
// global (x, y).
QRect statisticsUnderNickname(int x, int y, int overlayHeight, bool moderator);

// x of the control bar centred on a screen.
int controlBarX(int screenWidth, int barWidth);

// The control bar on the top edge of `anchor` (the screen while the
// conference window is hidden, else the window's video area, beside an open
// side panel, in full screen too): centred on it, as wide as `barWidth` but
// no wider than the anchor (never below `minWidth`), `offset` pixels below
// the edge (negative while it slides in or out above it). A bar that its
// buttons make wider than the anchor stays within `bounds` (the window, or
// the screen), over a side panel rather than past the window's edge, and is
// never wider than `bounds`.
QRect controlBarRect(const QRect &anchor, const QRect &bounds, int barWidth, int minWidth, int barHeight, int offset);

// The rectangle whose top-right corner the notices stand in (see
// QNoticeWidget::noticePosition): the window's `window`, its top moved below
// the control bar resting at `bar` (same coordinates) where the bar lies over
// the notices' column, `noticeWidth` wide and 20 in from the right edge. The
// bar is see-through: a notice under it is hard to read.
QRect noticeArea(const QRect &window, const QRect &bar, int noticeWidth);

// The top margin of a side panel at `panel` whose own margin is `margin`:
// where the control bar resting at `bar` (in the same coordinates) lies over
// the panel's top (a video area too narrow for the bar's buttons), the
// panel's content starts below the bar; elsewhere it keeps its margin.
int panelTopMargin(const QRect &bar, const QRect &panel, int margin);

// The nickname overlay of the master video (size `nickname`) at its
// `preferred` top-left corner, or, where the control bar resting at `bar`
// (in the same coordinates) would lie over it, as far below the bar as it
// would have stood below the bar's top: the bar is see-through.
QPoint nicknameClearOfBar(const QRect &bar, const QPoint &preferred, const QSize &nickname);

} // namespace TileGeometry
