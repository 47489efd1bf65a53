// The conference window's geometry rules, as tables of pure functions.
#include "TileGeometry.h"

#include <gtest/gtest.h>

#include <optional>

#include <QRect>

#include <ostream>

// Lets GoogleTest print a QRect in failure messages as "(x, y, w x h)" rather than as raw bytes;
// it is declared in the global namespace beside QRect, so argument-dependent lookup finds it.
inline void PrintTo(const QRect &r, std::ostream *out)
{
    *out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

// Counts at or below zero get the 2 x 2 shape of four; one to nine grow through 1 x 1, 2 x 1, 2 x
// 2, 3 x 2 and 3 x 3; ten or more fall back to a single cell.
TEST(TileGeometry, GridShapeByParticipantCount)
{
    struct Row {
        int count, columns, rows;
    };
    // Each row is a participant count with the columns and rows expected for it; counts such as 8
    // and 11 to 24 are not listed.
    const Row rows[] = {{-3, 2, 2}, {0, 2, 2}, {1, 1, 1}, {2, 2, 1}, {3, 2, 2},  {4, 2, 2},
                        {5, 3, 2},  {6, 3, 2}, {7, 3, 3}, {9, 3, 3}, {10, 1, 1}, {25, 1, 1}};
    for (const Row &row : rows) {
        // Names the count in any failure, since one loop checks every row.
        SCOPED_TRACE(row.count);
        const TileGeometry::Grid grid = TileGeometry::tileGrid(row.count);
        EXPECT_EQ(grid.columns, row.columns);
        EXPECT_EQ(grid.rows, row.rows);
    }
}

// The rows agree with nine 20 px gaps around eight equal tiles of 16:9 height, 20 px above the
// bottom. For example, (1200 - 180) / 8 = 127.5 gives a width of 127 and 127 * 9 / 16 gives a
// height of 71. Tile 7 then starts at 20 + 7 * 147 = 1049, and the top is 675 - 71 - 20 = 584.
TEST(TileGeometry, StripTilesAreLaidOutForEightWhateverTheCount)
{
    struct Row {
        int width, height, index;
        QRect tile;
    };
    const Row rows[] = {
        {1200, 675, 0, QRect(20, 584, 127, 71)},
        {1200, 675, 1, QRect(167, 584, 127, 71)},
        {1200, 675, 7, QRect(1049, 584, 127, 71)},
        // The chat panel takes 280 px of a 1480 px window.
        {1200, 900, 2, QRect(314, 809, 127, 71)},
        // Narrower than the gaps: the tile width truncates toward zero.
        {170, 300, 0, QRect(20, 280, -1, 0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.width << "x" << row.height << " #" << row.index);
        EXPECT_EQ(TileGeometry::stripTile(row.width, row.height, row.index), row.tile);
    }
}

// The rows agree with tiles of width / columns at 16:9 height, the block centred vertically when
// it fits. Two tiles are 600 x 337 and start at (675 - 337) / 2 = 169. Five or six are 400 x 225
// in a 450 block starting at 112. At 1200 x 600 two rows of 337 exceed 600, so each row gets 300.
TEST(TileGeometry, GridTilesCentreOrFillTheHeight)
{
    struct Row {
        const char *name;
        int width, height, count, index;
        QRect tile;
    };
    // Indices past the last cell are not clipped: with ten the grid is one cell, so index 1 lands
    // at y 675, just below the area, and index 3 of three still gets the fourth cell.
    const Row rows[] = {
        {"one fills the area", 1200, 675, 1, 0, QRect(0, 0, 1200, 675)},
        {"two side by side, centred", 1200, 675, 2, 0, QRect(0, 169, 600, 337)},
        {"two, the second", 1200, 675, 2, 1, QRect(600, 169, 600, 337)},
        {"three: 2 x 2 from the top", 1200, 675, 3, 2, QRect(0, 337, 600, 337)},
        {"four, the last", 1200, 675, 4, 3, QRect(600, 337, 600, 337)},
        {"five: 3 x 2 centred", 1200, 675, 5, 4, QRect(400, 337, 400, 225)},
        {"six, the first", 1200, 675, 6, 0, QRect(0, 112, 400, 225)},
        {"seven: 3 x 3 from the top", 1200, 675, 7, 6, QRect(0, 450, 400, 225)},
        {"nine, the last", 1200, 675, 9, 8, QRect(800, 450, 400, 225)},
        {"too low: tiles share the height", 1200, 600, 3, 3, QRect(600, 300, 600, 300)},
        {"ten: one column, first on top", 1200, 675, 10, 0, QRect(0, 0, 1200, 675)},
        {"ten: the second lies below the area", 1200, 675, 10, 1, QRect(0, 675, 1200, 675)},
        {"no participants: as four", 1200, 675, 0, 1, QRect(600, 0, 600, 337)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TileGeometry::gridTile(row.width, row.height, row.count, row.index), row.tile);
    }
}

// Either open panel takes its width off the window, 1480 - 280 = 1200; with none open the width
// passes through unchanged.
TEST(TileGeometry, VideoAreaLosesTheOpenPanel)
{
    EXPECT_EQ(TileGeometry::videoAreaWidth(1480, true, 280, false, 280), 1200);
    EXPECT_EQ(TileGeometry::videoAreaWidth(1480, false, 280, true, 280), 1200);
    EXPECT_EQ(TileGeometry::videoAreaWidth(1200, false, 280, false, 280), 1200);
}

// Opening widens the frame by 280 px, 140 each side, keeping top and height, and slides it only as
// far as needed to stay inside the available area. For example, 700 - 140 = 560 would end at 2042,
// so it moves to 1920 - 1482 = 438. When 1700 + 280 = 1980 cannot fit, no frame is returned.
TEST(TileGeometry, ASidePanelGrowsTheFrameAboutItsCentreAndClosingPutsItBack)
{
    // Frames as the window manager reports them; 1920 x 1080 with a 30 px
    // panel at the bottom.
    const QRect available(0, 0, 1920, 1050);
    // The frame before opening, which the closing table passes as the frame to go back to.
    const QRect centred(359, 150, 1202, 706);
    const struct {
        const char *name;
        QRect frame;
        std::optional<QRect> opened;
    } opening[] = {
        {"centred: 140 px each side, the top stays", centred, QRect(219, 150, 1482, 706)},
        {"near the left edge: moved right only as far as it must", QRect(40, 300, 1202, 706), QRect(0, 300, 1482, 706)},
        {"near the right edge", QRect(700, 150, 1202, 706), QRect(438, 150, 1482, 706)},
        {"partly off the left edge: brought inside", QRect(-300, 150, 1202, 706), QRect(0, 150, 1482, 706)},
        {"no room: the window keeps its size", QRect(100, 150, 1700, 706), std::nullopt},
        {"full screen", QRect(0, 0, 1920, 1080), std::nullopt},
    };
    for (const auto &c : opening) {
        SCOPED_TRACE(c.name);
        const auto opened = TileGeometry::sidePanelOpened(available, c.frame);
        EXPECT_EQ(opened, c.opened);
        // Even where opening was pushed to an edge (40 moved to 0), closing an unchanged grown
        // frame restores the saved frame exactly, not one narrowed about its centre, which would
        // start at 140.
        if (opened) {
            // Closing right after opening: back where it was.
            EXPECT_EQ(TileGeometry::sidePanelClosed(available, *opened, c.frame), c.frame);
        }
    }
    // Exactly the panel's width to spare still fits.
    EXPECT_EQ(TileGeometry::sidePanelOpened(QRect(0, 0, 1482, 1050), QRect(0, 40, 1202, 706)), QRect(0, 40, 1482, 706));

    // A frame still 280 px wider than the saved one is narrowed by 140 each side, keeping its own
    // top: 100 + 140 = 240. A width of 1500 or the saved 1202 gives no frame.
    const struct {
        const char *name;
        QRect frame;
        std::optional<QRect> closed;
    } closing[] = {
        {"moved by the user meanwhile: narrowed about its centre", QRect(100, 200, 1482, 706),
         QRect(240, 200, 1202, 706)},
        {"resized by the user: left alone", QRect(219, 150, 1500, 706), std::nullopt},
        {"never grew", QRect(219, 150, 1202, 706), std::nullopt},
    };
    for (const auto &c : closing) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TileGeometry::sidePanelClosed(available, c.frame, centred), c.closed);
    }
}

// The overlay's bottom sits 10 px above the y passed in: with true the passed height 240 gives 600
// - 240 - 10 = 350, and with false the height is 80, giving 510. Under the nickname it starts 35
// px below y 10 at width 190. The bar's x centres 1296 in 1920: (1920 - 1296) / 2 = 312.
TEST(TileGeometry, StatisticsOverlayPlacement)
{
    EXPECT_EQ(TileGeometry::statisticsOverTile(100, 600, 127, 240, true), QRect(100, 350, 127, 240));
    EXPECT_EQ(TileGeometry::statisticsOverTile(100, 600, 127, 240, false), QRect(100, 510, 127, 80));
    EXPECT_EQ(TileGeometry::statisticsUnderNickname(20, 10, 240, true), QRect(20, 45, 190, 240));
    EXPECT_EQ(TileGeometry::statisticsUnderNickname(20, 10, 240, false), QRect(20, 45, 190, 80));
    EXPECT_EQ(TileGeometry::controlBarX(1920, 1296), 312);
}

TEST(TileGeometry, ControlBarOnTheTopEdge)
{
    // Full screen: centred on the screen; in a window: on its top edge,
    // never wider than it unless its content needs more.
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(TileGeometry::controlBarRect(screen, screen, 1296, 0, 60, 0), QRect(312, 0, 1296, 60));
    // In a 1400 window the 1296 bar is centred, 100 + (1400 - 1296) / 2 = 152. In the next case a
    // 1200 window is narrower than 1296 but wider than the 900 minimum, so the bar shrinks to 1200
    // at the window's x.
    EXPECT_EQ(TileGeometry::controlBarRect(QRect(100, 200, 1400, 700), QRect(100, 200, 1400, 700), 1296, 900, 60, 0),
              QRect(152, 200, 1296, 60));
    EXPECT_EQ(TileGeometry::controlBarRect(QRect(100, 200, 1200, 675), QRect(100, 200, 1200, 675), 1296, 900, 60, 0),
              QRect(100, 200, 1200, 60));
    // Sliding: above the edge.
    EXPECT_EQ(TileGeometry::controlBarRect(QRect(100, 200, 1400, 700), QRect(100, 200, 1400, 700), 1296, 900, 60, -60),
              QRect(152, 140, 1296, 60));

    // A video area narrower than the bar's buttons (a side panel open in a
    // window that had no room to grow): the bar lies over the panel, never
    // past the window's edge, and is never wider than the window.
    const struct {
        const char *name;
        QRect anchor, window;
        int minWidth;
        QRect expected;
    } narrow[] = {
        {"no window to keep within", QRect(100, 200, 800, 675), QRect(), 900, QRect(50, 200, 900, 60)},
        {"chat panel on the right", QRect(100, 200, 920, 675), QRect(100, 200, 1200, 675), 1100,
         QRect(100, 200, 1100, 60)},
        {"participant panel on the left", QRect(380, 200, 920, 675), QRect(100, 200, 1200, 675), 1100,
         QRect(200, 200, 1100, 60)},
        {"window narrower than the buttons", QRect(380, 200, 720, 675), QRect(100, 200, 1000, 675), 1100,
         QRect(100, 200, 1000, 60)},
        {"full screen with a panel", QRect(280, 0, 744, 768), QRect(0, 0, 1024, 768), 1100, QRect(0, 0, 1024, 60)},
    };
    // The rows agree with a bar of minWidth centred on the anchor, then kept inside the window and
    // cut to its width. For the left panel, 380 + (920 - 1100) / 2 = 290 would end at 1390, past
    // 1300, so it moves to 200. With a null window, 100 + (800 - 900) / 2 = 50 stands.
    for (const auto &c : narrow) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TileGeometry::controlBarRect(c.anchor, c.window, 1296, c.minWidth, 60, 0), c.expected);
    }
}

// The notice area starts 10 px below a bar that reaches the notice column: bar bottom 260 gives
// 270, and a bar sliding in at 160 gives 230. A bar wholly above the window, or ending at width
// 879, leaves the top at 200.
TEST(TileGeometry, NoticesStandBelowABarThatLiesOverTheirColumn)
{
    // Notices 300 wide stand 20 in from the window's right edge.
    const QRect window(100, 200, 1200, 675);
    const struct {
        const char *name;
        QRect bar;
        int top;
    } cases[] = {
        {"bar away", QRect(), 200},
        {"bar over the column", QRect(100, 200, 1200, 60), 270},
        {"bar ends one pixel inside the column", QRect(100, 200, 880, 60), 270},
        {"bar ends just left of the column", QRect(100, 200, 879, 60), 200},
        {"bar sliding in, partly above the window", QRect(100, 160, 1200, 60), 230},
        {"bar slid out above the window", QRect(100, 100, 1200, 60), 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect area = TileGeometry::noticeArea(window, c.bar, 300);
        // The area keeps the window's x and width; only the top moves down, and the height shrinks
        // by the same amount so the bottom stays at 875.
        EXPECT_EQ(area, QRect(100, c.top, 1200, 675 - (c.top - 200)));
    }
}

// A bar over a panel's columns raises its top margin to the bar's 60 px plus the panel's own
// margin. Info spans x 0 to 279, so a bar from 280 leaves 15 and one from 279 gives 75. Chat
// starts at 520, so a bar ending at 519 leaves 0 and one reaching 567 gives 60.
TEST(TileGeometry, ASidePanelStartsBelowABarThatLiesOverItsTop)
{
    // In the conference window's coordinates: the participant panel at the
    // left (own margin 15), the chat panel at the right (own margin 0).
    const QRect info(0, 0, 280, 600);
    const QRect chat(520, 0, 280, 600);
    const struct {
        const char *name;
        QRect bar;
        QRect panel;
        int margin;
        int expected;
    } cases[] = {
        {"the bar beside the participant panel", QRect(280, 0, 520, 60), info, 15, 15},
        {"the bar one pixel over it", QRect(279, 0, 520, 60), info, 15, 75},
        {"a bar wider than the video area, centred on it", QRect(233, 0, 615, 60), info, 15, 75},
        {"the bar beside the chat panel", QRect(0, 0, 520, 60), chat, 0, 0},
        {"a bar over the chat panel's top", QRect(-47, 0, 615, 60), chat, 0, 60},
        {"no bar", QRect(), info, 15, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TileGeometry::panelTopMargin(c.bar, c.panel, c.margin), c.expected);
    }
}

// A nickname the bar covers moves below it to y 70. It spans x 20 to 169, so a bar from 169 covers
// it and one from 170 does not.
TEST(TileGeometry, TheNicknameStaysClearOfTheSeeThroughBar)
{
    // In the conference window's coordinates; the nickname is 150 x 30.
    const QSize nickname(150, 30);
    const struct {
        const char *name;
        QRect bar;
        QPoint preferred;
        QPoint placed;
    } cases[] = {
        {"a bar as wide as the window covers the corner: below it", QRect(0, 0, 1200, 60), QPoint(20, 10),
         QPoint(20, 70)},
        {"the same with the participant panel open", QRect(280, 0, 1200, 60), QPoint(300, 10), QPoint(300, 70)},
        {"a bar centred in a wide window leaves the corner", QRect(200, 0, 1296, 60), QPoint(20, 10), QPoint(20, 10)},
        {"a bar that just reaches the nickname's right edge", QRect(169, 0, 1000, 60), QPoint(20, 10), QPoint(20, 70)},
        {"a bar that ends one pixel short of it", QRect(170, 0, 1000, 60), QPoint(20, 10), QPoint(20, 10)},
        {"a bar as wide as its content, wider than a narrow window", QRect(-50, 0, 900, 60), QPoint(20, 10),
         QPoint(20, 70)},
        {"no bar", QRect(), QPoint(20, 10), QPoint(20, 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint placed = TileGeometry::nicknameClearOfBar(c.bar, c.preferred, nickname);
        EXPECT_EQ(placed, c.placed);
        // Whatever the row, the placed nickname must not touch the bar, which also checks each
        // expected point.
        EXPECT_FALSE(c.bar.intersects(QRect(placed, nickname)));
    }
}

} // namespace
