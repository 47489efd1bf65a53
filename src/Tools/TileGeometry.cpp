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

// For example 5 tiles give three columns by two rows; counts above 9 fall back to 1 by 1, while 0
// and negatives reach the 2 by 2 branch.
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
    // When both panels are visible only the chat width is subtracted.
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
    // Eight tiles with nine gaps: at width 1920, w = (1920 - 180) / 8 = 217 and h = 217 * 9 / 16 =
    // 122, placed 20 above the bottom edge.
    const int w = (width - (kStripTiles + 1) * kStripGap) / kStripTiles;
    const int h = (w * 9) / 16;
    return QRect(CGlobalInstance::calcSubVideoX(width, index), height - h - kStripGap, w, h);
}

QRect gridTile(int width, int height, int count, int index)
{
    const Grid grid = tileGrid(count);
    const int tw = width / grid.columns;
    // Tiles start at 16:9 and are centred vertically; for width 1200, height 500 and 4 tiles, th
    // 337 would give top -87, so top becomes 0 and th 250, giving up the ratio.
    int th = (tw * 9) / 16;
    int top = (height - grid.rows * th) / 2;
    if (top < 0) {
        top = 0;
        th = height / grid.rows;
    }
    // Tiles are laid out row by row: index 4 in a 3-column grid is column 1 of row 1.
    return QRect(tw * (index % grid.columns), top + th * (index / grid.columns), tw, th);
}

std::optional<QRect> sidePanelOpened(const QRect &available, const QRect &frame, int panelWidth)
{
    // The frame grows by the panel width and shifts left by half of it to stay centred, clamped
    // inside the available area; nullopt when it cannot fit at all.
    const int width = frame.width() + panelWidth;
    if (width > available.width()) {
        return std::nullopt;
    }
    const int x = std::clamp(frame.x() - panelWidth / 2, available.x(), available.x() + available.width() - width);
    return QRect(x, frame.y(), width, frame.height());
}

std::optional<QRect> sidePanelClosed(const QRect &available, const QRect &frame, const QRect &beforeOpening,
                                     int panelWidth)
{
    // Any width other than exactly the opened width means the window was resized meanwhile, and
    // the caller gets nullopt.
    if (frame.width() - beforeOpening.width() != panelWidth) {
        return std::nullopt;
    }
    // If the frame is still exactly where opening put it, the old geometry comes back unchanged;
    // otherwise it shifts right by half the panel and keeps its current y and height.
    if (sidePanelOpened(available, beforeOpening, panelWidth) == frame) {
        return beforeOpening;
    }
    return QRect(frame.x() + panelWidth / 2, frame.y(), beforeOpening.width(), frame.height());
}

QRect statisticsOverTile(int x, int y, int tileWidth, int overlayHeight, bool moderator)
{
    if (moderator) {
        // The moderator's overlay sits 10 above the tile at the given height; others get the fixed
        // 80-high summary 90 above.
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

QRect controlBarRect(const QRect &anchor, const QRect &bounds, int barWidth, int minWidth, int barHeight, int offset)
{
    // minWidth wins over a narrower anchor; only non-empty bounds can then shrink the bar and keep
    // it inside them.
    int width = std::max(minWidth, std::min(barWidth, anchor.width()));
    int x = anchor.x() + controlBarX(anchor.width(), width);
    if (!bounds.isEmpty()) {
        width = std::min(width, bounds.width());
        x = std::clamp(x, bounds.left(), bounds.left() + bounds.width() - width);
    }
    return QRect(x, anchor.y() + offset, width, barHeight);
}

QRect noticeArea(const QRect &window, const QRect &bar, int noticeWidth)
{
    QRect area = window;
    // Where QNoticeWidget::noticePosition puts a notice.
    const int columnLeft = window.right() - noticeWidth - 20;
    const int columnRight = columnLeft + noticeWidth - 1;
    // The notice column starts 20 from the window's right edge; when the bar overlaps it
    // horizontally and reaches into the window, the area starts 10 below the bar.
    if (!bar.isEmpty() && bar.left() <= columnRight && bar.right() >= columnLeft && bar.bottom() >= window.top()) {
        area.setTop(std::max(window.top(), bar.bottom() + 1 + 10));
    }
    return area;
}

int panelTopMargin(const QRect &bar, const QRect &panel, int margin)
{
    // The margin grows only when the bar crosses the panel's top row, by how far the bar reaches
    // below that row.
    if (bar.isEmpty() || panel.isEmpty() || !bar.intersects(QRect(panel.x(), panel.y(), panel.width(), 1))) {
        return margin;
    }
    return bar.y() + bar.height() - panel.y() + margin;
}

QPoint nicknameClearOfBar(const QRect &bar, const QPoint &preferred, const QSize &nickname)
{
    if (!bar.intersects(QRect(preferred, nickname))) {
        return preferred;
    }
    // The nickname moves below the bar, keeping its offset from the bar's top: a bar at y 0 and
    // height 60 with preferred y 10 gives y 70.
    return QPoint(preferred.x(), bar.y() + bar.height() + std::max(0, preferred.y() - bar.y()));
}

} // namespace TileGeometry
