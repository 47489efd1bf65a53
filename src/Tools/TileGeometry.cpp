// Geometry of the conference window (see TileGeometry.h). Integer arithmetic
// throughout: every division truncates toward zero, as the layout expects.
#include "TileGeometry.h"

#include <algorithm>

#include "CGlobalInstance.h"

namespace TileGeometry {

namespace {
constexpr int kStripTiles = 8;
constexpr int kStripGap = 20;
constexpr int kSummaryHeight = 80;
constexpr int kNicknameStatsWidth = 190;
} // namespace

Grid tileGrid(int count)
{
    if (count == 1) {
        return {1, 1};
    }
    if (count == 2) {
        return {2, 1};
    }
    if (count <= 4) {
        return {2, 2};
    }
    if (count <= 6) {
        return {3, 2};
    }
    if (count <= 9) {
        return {3, 3};
    }
    return {1, 1};
}

int videoAreaWidth(int windowWidth, bool chatVisible, int chatWidth, bool infoVisible, int infoWidth)
{
    if (chatVisible) {
        return windowWidth - chatWidth;
    }
    if (infoVisible) {
        return windowWidth - infoWidth;
    }
    return windowWidth;
}

QRect stripTile(int width, int height, int index)
{
    const int w = (width - (kStripTiles + 1) * kStripGap) / kStripTiles;
    const int h = (w * 9) / 16;
    return QRect(CGlobalInstance::calcSubVideoX(width, index), height - h - kStripGap, w, h);
}

QRect gridTile(int width, int height, int count, int index)
{
    const Grid grid = tileGrid(count);
    const int tw = width / grid.columns;
    int th = (tw * 9) / 16;
    int top = (height - grid.rows * th) / 2;
    if (top < 0) {
        top = 0;
        th = height / grid.rows;
    }
    return QRect(tw * (index % grid.columns), top + th * (index / grid.columns), tw, th);
}

std::optional<QRect> sidePanelOpened(int screenWidth, int baseWidth, int y, int height, int panelWidth)
{
    if (screenWidth - baseWidth < panelWidth) {
        return std::nullopt;
    }
    return QRect((screenWidth - baseWidth - panelWidth) / 2, y, baseWidth + panelWidth, height);
}

std::optional<QRect> sidePanelClosed(int screenWidth, int windowWidth, int baseWidth, int y, int height, int panelWidth)
{
    if (windowWidth - baseWidth != panelWidth) {
        return std::nullopt;
    }
    return QRect((screenWidth - baseWidth) / 2, y, baseWidth, height);
}

QRect statisticsOverTile(int x, int y, int tileWidth, int overlayHeight, bool moderator)
{
    if (moderator) {
        return QRect(x, y - overlayHeight - 10, tileWidth, overlayHeight);
    }
    return QRect(x, y - 90, tileWidth, kSummaryHeight);
}

QRect statisticsUnderNickname(int x, int y, int overlayHeight, bool moderator)
{
    return QRect(x, y + 35, kNicknameStatsWidth, moderator ? overlayHeight : kSummaryHeight);
}

int controlBarX(int screenWidth, int barWidth)
{
    return (screenWidth - barWidth) / 2;
}

QRect controlBarRect(const QRect &anchor, int barWidth, int minWidth, int barHeight, int offset)
{
    const int width = std::max(minWidth, std::min(barWidth, anchor.width()));
    return QRect(anchor.x() + controlBarX(anchor.width(), width), anchor.y() + offset, width, barHeight);
}

} // namespace TileGeometry
