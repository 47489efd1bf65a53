/*
 * Computes picker positions from counts alone: surroundRow and tilesGrid choose sizes and shapes,
 * and tilesRects turns a grid into centred rectangles.
 */
#include "LayoutPositions.h"

namespace LayoutPositions {

std::vector<RowPicker> surroundRow(int count)
{
    if (count == 0) {
        return {{0, 250}};
    }
    std::vector<RowPicker> row;
    const int width = count < 6 ? 200 : 115;
    for (int position = 1; position < count; ++position) {
        row.push_back({position, width});
    }
    return row;
}

std::optional<Grid> tilesGrid(int count)
{
    if (count > 9) {
        return std::nullopt;
    }
    if (count == 2) {
        return Grid{2, 1};
    }
    if (count == 5 || count == 6) {
        return Grid{3, 2};
    }
    if (count >= 7) {
        return Grid{3, 3};
    }
    return Grid{2, 2};
}

std::vector<QRect> tilesRects(int count, int width, int height)
{
    const std::optional<Grid> grid = tilesGrid(count);
    std::vector<QRect> rects;
    if (!grid) {
        return rects;
    }
    // The block is the grid's tiles plus a 40 px margin; for 4 positions in 600 x 400, x0 =
    // (600-400-40)/2 = 80 and y0 = (400-260-40)/2 = 50.
    const int x0 = (width - grid->columns * 200 - 40) / 2;
    const int y0 = (height - grid->rows * 130 - 40) / 2;
    for (int i = 0; i < count; ++i) {
        const int row = i / grid->columns;
        const int column = i % grid->columns;
        // In that example, position 3 (row 1, column 1) lands at (80+220-20, 50+140-10) = (280,
        // 180).
        rects.emplace_back(x0 + column * 220 - 20, y0 + row * 140 - 10, 200, 130);
    }
    return rects;
}

std::string entryUserId(const std::string &entry)
{
    // With no "_", find gives npos and substr keeps the whole entry.
    return entry.substr(0, entry.find('_'));
}

} // namespace LayoutPositions
