// The positions of the layout dialog: which pickers a Surround row holds and
// how wide they are, and where the Tiles grid puts its pickers inside the
// dialog's tab area. Pure functions of their arguments: no widgets, no state.
#pragma once

#include <QRect>

#include <optional>
#include <string>
#include <vector>

namespace LayoutPositions {

// One picker of a Surround row: the position it fills (0 is the master
// screen) and its fixed width.
struct RowPicker {
    int position;
    int width;
};

// The pickers of one Surround row. count 0 is the master row: position 0,
// 250 px. Any other count is the sub-video row of a layout of `count`
// positions: positions 1 to count - 1, 200 px each below 6 positions and
// 115 px from 6 on (a count of 1 or less gives an empty row).
std::vector<RowPicker> surroundRow(int count);

// The Tiles grid for `count` positions: 2 x 1 for 2, 3 x 2 for 5 and 6,
// 3 x 3 for 7 to 9, 2 x 2 for every other count up to 4; nothing over 9.
struct Grid {
    int columns;
    int rows;
};
std::optional<Grid> tilesGrid(int count);

// The rectangles of the Tiles pickers (200 x 130, in position order) inside
// an area of width x height, centred as a block with 220 x 140 steps; empty
// when tilesGrid has no grid for the count.
std::vector<QRect> tilesRects(int count, int width, int height);

// The part of a stage entry ("<user id>_<ssrc>") before its first "_"; the
// whole entry when it holds none.
std::string entryUserId(const std::string &entry);

} // namespace LayoutPositions
