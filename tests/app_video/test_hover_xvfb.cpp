// What the pointer brings of the conference window on a desktop with a
// window manager (the suite's Xvfb with openbox and xcompmgr), seen from
// outside the program through X: the control bar, its tooltip, a tile's mask
// with the nickname and the statistics overlay come only while the pointer
// is over the window itself. Where another program's window covers the
// conference window, or the program's own modal layout dialog does (also
// after the window was minimised and restored), the pointer is over that
// window, and nothing of the program is mapped above it; over the uncovered
// part of the window they come as before.
#include "ConferenceHost.h"
#include "XServer.h"

#include "CGlobalInstance.h"
#include "QStaticsWidget.h"
#include "SubVideoWidget.h"
#include "TipWidget.h"
#include "VideoControlWidget.h"
#include "WhiteboardWidget.h"
#include "tavro_test_support/pointer.h"
#include "tavro_test_support/xcb_frames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using videotest::pumpUntil;

xcb_window_t nativeOf(const QWidget *window)
{
    return static_cast<xcb_window_t>(window->winId());
}

std::string text(const QPoint &p)
{
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

QRect rectOf(const tavro_test::RootRect &r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

class HoverOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "no Xvfb to draw on";
        }
        ASSERT_TRUE(x.ok());
        int connection = 0;
        joined = true;
        ASSERT_TRUE(videotest::signInAndJoin(host, demo, &connection)); // alice moderates
        view = host.view;
        ASSERT_NE(view, nullptr);
        bar = view->controlBar();
        ASSERT_TRUE(pumpUntil([&] {
            const auto frame = tavro_test::frameRect(x.view(), nativeOf(view));
            return view->isVisible() && frame && rectOf(*frame) == view->frameGeometry();
        }));
        // Both demo participants in the strip of tiles under the stage.
        ASSERT_TRUE(pumpUntil([&] { return stripTiles().size() == 2; })) << stripTiles().size() << " tiles";
        QObject::connect(view->hoverTimer(), &QTimer::timeout, &ticksScope, [this] { ++ticks; });
    }
    void TearDown() override
    {
        if (other != XCB_WINDOW_NONE) {
            xcb_destroy_window(x.view().connection(), other);
            xcb_flush(x.view().connection());
        }
        if (view) {
            QPointer<VideoWidget> watched = view;
            CGlobalInstance::getInterface()->LeaveConference();
            pumpUntil([&] { return watched.isNull(); });
        }
        if (joined) {
            CGlobalInstance::getInterface()->Logout();
            CGlobalInstance::setMainWindow(nullptr);
            CGlobalInstance::releaseInterface();
        }
    }

    // The visible tiles of the strip, left to right.
    std::vector<SubVideoWidget *> stripTiles() const
    {
        std::vector<SubVideoWidget *> shown;
        for (SubVideoWidget *tile : view->tiles()) {
            if (tile->isVisible() && tile->getIndex() != -1) {
                shown.push_back(tile);
            }
        }
        std::sort(shown.begin(), shown.end(),
                  [](const SubVideoWidget *a, const SubVideoWidget *b) { return a->x() < b->x(); });
        return shown;
    }
    static QPoint centreOf(const QWidget *widget) { return widget->mapToGlobal(widget->rect().center()); }

    // Moves the pointer and lets the hover watcher look at it a few times.
    bool pointerAt(const QPoint &point)
    {
        if (!tavro_test::movePointer({point.x(), point.y()})) {
            return false;
        }
        const int seen = ticks;
        return pumpUntil([&] { return ticks >= seen + 3; });
    }

    bool viewable(const QWidget *window)
    {
        return window != nullptr && window->testAttribute(Qt::WA_WState_Created) && x.isViewable(nativeOf(window));
    }

    // The program's windows that the X server shows above `covering` where
    // they overlap it, by class, once what the program asked for has reached
    // the server and the window manager.
    std::string programWindowsAbove(xcb_window_t covering)
    {
        QGuiApplication::sync();
        if (!tavro_test::syncWithWindowManager(x.view())) {
            return "(no answer from the window manager)";
        }
        const int coveringIndex = tavro_test::stackingIndex(x.view(), covering);
        const auto coveringFrame = tavro_test::frameRect(x.view(), covering);
        if (coveringIndex < 0 || !coveringFrame) {
            return "(the covering window is gone)";
        }
        std::string above;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window == &host || !viewable(window) || nativeOf(window) == covering) {
                continue;
            }
            const auto frame = tavro_test::frameRect(x.view(), nativeOf(window));
            if (frame && rectOf(*frame).intersects(rectOf(*coveringFrame)) &&
                tavro_test::stackingIndex(x.view(), nativeOf(window)) > coveringIndex) {
                above += std::string(window->metaObject()->className()) + " ";
            }
        }
        return above;
    }

    // The program's window whose frame is under the pointer, by class.
    std::string underPointer()
    {
        const xcb_window_t top = tavro_test::topLevelUnderPointer(x.view());
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->testAttribute(Qt::WA_WState_Created) &&
                tavro_test::frameOf(x.view(), nativeOf(window)) == top) {
                return window->metaObject()->className();
            }
        }
        return top == XCB_WINDOW_NONE ? "nothing" : "another window";
    }

    bool barOnTheEdge()
    {
        return pumpUntil([&] {
            const auto frame = tavro_test::frameRect(x.view(), nativeOf(bar));
            return viewable(bar) && frame && frame->y == view->geometry().y();
        });
    }

    // A plain window of another client (the test's own connection) at
    // `frame`, where the user put it, made the active one.
    xcb_window_t coverWith(const QRect &frame)
    {
        xcb_connection_t *c = x.view().connection();
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t white[] = {x.view().screen()->white_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x.view().screen()->root, static_cast<int16_t>(frame.x()),
                          static_cast<int16_t>(frame.y()), static_cast<uint16_t>(frame.width()),
                          static_cast<uint16_t>(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          x.view().screen()->root_visual, XCB_CW_BACK_PIXEL, white);
        // ICCCM's user-given position and size.
        const std::uint32_t hints[18] = {1 | 2, static_cast<std::uint32_t>(frame.x()),
                                         static_cast<std::uint32_t>(frame.y()),
                                         static_cast<std::uint32_t>(frame.width()),
                                         static_cast<std::uint32_t>(frame.height())};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                            hints);
        xcb_map_window(c, window);
        xcb_flush(c);
        if (!pumpUntil([&] { return x.isViewable(window); })) {
            return window;
        }
        tavro_test::requestActivate(x.view(), window);
        pumpUntil([&] { return !view->isActiveWindow() && !bar->isActiveWindow(); });
        return window;
    }

    videotest::XView x; // the checking connection first: see test_conference_xvfb.cpp
    videotest::DemoService demo{2};
    videotest::ConferenceHost host;
    QPointer<VideoWidget> view;
    QPointer<VideoControlWidget> bar;
    xcb_window_t other = XCB_WINDOW_NONE;
    int ticks = 0;      // the hover watcher's
    QObject ticksScope; // ends the count's connection with the test
    bool joined = false;
};

TEST_F(HoverOnX, AnotherProgramsWindowOverTheConferenceWindowGetsNothingOfItAbove)
{
    const std::vector<SubVideoWidget *> tiles = stripTiles();
    SubVideoWidget *covered = tiles.front();
    SubVideoWidget *uncovered = tiles.back();
    // Over the left part of the window, its top edge where the bar rests
    // and the first tile included; the second tile stays uncovered.
    const QRect window = view->geometry();
    const QRect coveredTile(covered->mapToGlobal(QPoint()), covered->size());
    ASSERT_LT(coveredTile.right() + 20, uncovered->mapToGlobal(QPoint()).x());
    other = coverWith(QRect(window.left() - 30, window.top() - 30, coveredTile.right() + 20 - (window.left() - 30),
                            window.height() + 60));
    ASSERT_TRUE(x.isViewable(other));
    const auto otherFrame = tavro_test::frameRect(x.view(), other);
    ASSERT_TRUE(otherFrame);
    ASSERT_TRUE(rectOf(*otherFrame).contains(coveredTile));

    // The bar away, the pointer over the other window: where the bar would
    // rest, the middle, the tile beneath.
    bar->hide(); // as at the end of its slide out
    ASSERT_TRUE(pumpUntil([&] { return !viewable(bar); }));
    const QPoint sweep[] = {QPoint(window.left() + 60, window.top() + 20),
                            QPoint(window.left() + 80, window.center().y()), coveredTile.center(),
                            QPoint(window.left() + 40, window.top() + 45)};
    for (const QPoint &point : sweep) {
        SCOPED_TRACE("pointer at " + text(point));
        ASSERT_TRUE(pointerAt(point));
        EXPECT_EQ(programWindowsAbove(other), "");
        EXPECT_FALSE(bar->isVisible());
        EXPECT_FALSE(view->staticsWidget()->isVisible());
    }

    // Over the uncovered part of the window the bar comes, and over the
    // uncovered tile its mask and the statistics overlay.
    ASSERT_TRUE(pointerAt(centreOf(uncovered)));
    EXPECT_TRUE(barOnTheEdge()) << "the bar does not come over the window itself";
    EXPECT_TRUE(pumpUntil([&] { return viewable(view->staticsWidget()); })) << "no statistics over the tile";

    // Back over the other window (below the bar, which stays on top: over
    // the bar itself the pointer is over the bar): all of it goes.
    int turn = 0;
    for (const QPoint &point : {coveredTile.center(), QPoint(window.left() + 60, window.top() + 90)}) {
        SCOPED_TRACE("back over the other window at " + text(point));
        ASSERT_TRUE(pointerAt(centreOf(uncovered) + QPoint(++turn, 0))); // a move: the bar comes
        ASSERT_TRUE(barOnTheEdge());
        ASSERT_TRUE(tavro_test::movePointer({point.x(), point.y()}));
        std::string above;
        EXPECT_TRUE(pumpUntil([&] {
            above = programWindowsAbove(other);
            return above.empty() && !bar->isVisible();
        })) << above;
        ASSERT_TRUE(pointerAt(point + QPoint(3, 3)));
        EXPECT_EQ(programWindowsAbove(other), "");
    }
}

TEST_F(HoverOnX, WhatThePointerBringsFromTheUncoveredPartStaysBelowTheWindowOverTheTop)
{
    enum class Shows { AsOpened, FullScreen, AfterARestore };
    const struct {
        const char *name;
        Shows shows;
    } cases[] = {
        {"as opened", Shows::AsOpened},
        {"minimised and restored", Shows::AfterARestore},
        {"full screen", Shows::FullScreen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shows == Shows::FullScreen) {
            view->showFullScreen();
            ASSERT_TRUE(pumpUntil([&] {
                const auto frame = tavro_test::frameRect(x.view(), nativeOf(view));
                return view->isFullScreen() && frame && rectOf(*frame) == view->screen()->geometry() &&
                       view->geometry() == view->screen()->geometry();
            }));
        } else if (c.shows == Shows::AfterARestore) {
            QGuiApplication::sync();
            tavro_test::requestIconify(x.view(), nativeOf(view));
            ASSERT_TRUE(pumpUntil([&] { return view->isMinimized() && !x.isViewable(nativeOf(view)); }));
            tavro_test::requestActivate(x.view(), nativeOf(view));
            ASSERT_TRUE(pumpUntil([&] {
                const auto frame = tavro_test::frameRect(x.view(), nativeOf(view));
                return !view->isMinimized() && x.isViewable(nativeOf(view)) && frame &&
                       rectOf(*frame) == view->frameGeometry();
            }));
        }
        bar->hide(); // as at the end of its slide out
        ASSERT_TRUE(pumpUntil([&] { return !viewable(bar); }));
        // Another program's window over the top half of the meeting, where
        // the bar rests, and active; the tiles below it stay uncovered.
        const QRect window = view->geometry();
        const std::vector<SubVideoWidget *> tiles = stripTiles();
        ASSERT_FALSE(tiles.empty());
        const int tilesTop = tiles.front()->mapToGlobal(QPoint()).y();
        const int coverBottom = std::min(window.top() + window.height() / 2, tilesTop - 40);
        other = coverWith(
            QRect(window.left() + 40, window.top() - 30, window.width() - 80, coverBottom - (window.top() - 30)));
        ASSERT_TRUE(x.isViewable(other));

        // The pointer on the uncovered part: the bar slides in, the tile's
        // mask and the statistics overlay come, all below the other window.
        const QPoint uncovered(window.center().x(), (coverBottom + tilesTop) / 2);
        ASSERT_TRUE(pointerAt(uncovered));
        ASSERT_TRUE(pumpUntil([&] { return viewable(bar); })) << "the bar does not come";
        EXPECT_EQ(programWindowsAbove(other), "");
        ASSERT_TRUE(pointerAt(centreOf(tiles.back())));
        ASSERT_TRUE(pumpUntil([&] { return viewable(view->staticsWidget()); })) << "no statistics over the tile";
        EXPECT_EQ(programWindowsAbove(other), "");

        // On the other window where the bar lies below: a click there is
        // the other program's.
        const QPoint barUnder(bar->geometry().center().x(), bar->geometry().center().y());
        ASSERT_TRUE(tavro_test::movePointer({barUnder.x(), barUnder.y()}));
        EXPECT_TRUE(pumpUntil([&] {
            return tavro_test::topLevelUnderPointer(x.view()) == tavro_test::frameOf(x.view(), other);
        })) << "under the pointer: "
            << underPointer();
        ASSERT_TRUE(pointerAt(barUnder + QPoint(2, 2)));
        EXPECT_EQ(programWindowsAbove(other), "");

        xcb_destroy_window(x.view().connection(), other);
        xcb_flush(x.view().connection());
        other = XCB_WINDOW_NONE;
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

TEST_F(HoverOnX, TheModalLayoutDialogOverTheTilesGetsNoStatisticsAboveItAlsoAfterARestore)
{
    ASSERT_TRUE(pointerAt(view->geometry().center()));
    ASSERT_TRUE(barOnTheEdge());
    bar->findChild<QToolButton *>("m_btnLayout")->click();
    ASSERT_EQ(bar->openDialogs().size(), 1u);
    QPointer<QWidget> dialog = bar->openDialogs()[0];
    ASSERT_TRUE(pumpUntil([&] { return viewable(dialog); }));
    const std::vector<SubVideoWidget *> tiles = stripTiles();
    SubVideoWidget *covered = tiles.front();
    SubVideoWidget *uncovered = tiles.back();
    // Over the first tile, clear of the second.
    const QRect coveredTile(covered->mapToGlobal(QPoint()), covered->size());
    const QRect uncoveredTile(uncovered->mapToGlobal(QPoint()), uncovered->size());
    dialog->move(coveredTile.right() + 10 - dialog->frameGeometry().width(), coveredTile.top() - 120);
    std::optional<tavro_test::RootRect> frame;
    ASSERT_TRUE(pumpUntil([&] {
        frame = tavro_test::frameRect(x.view(), nativeOf(dialog));
        return frame && rectOf(*frame).contains(coveredTile.center()) && !rectOf(*frame).intersects(uncoveredTile);
    })) << "dialog at "
        << (frame ? text(rectOf(*frame).topLeft()) : "none");
    const xcb_window_t window = nativeOf(view);

    enum class Restore { None, Activation, SecondStart };
    const struct {
        const char *name;
        Restore restore;
    } cases[] = {
        {"as opened", Restore::None},
        {"minimised, activated", Restore::Activation},
        {"minimised, brought back by a second start", Restore::SecondStart},
    };
    int turn = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.restore != Restore::None) {
            QGuiApplication::sync();
            tavro_test::requestIconify(x.view(), window);
            ASSERT_TRUE(pumpUntil([&] { return view->isMinimized() && !x.isViewable(window); }));
            if (c.restore == Restore::Activation) {
                tavro_test::requestActivate(x.view(), window);
            } else {
                emit host.sigMacVideoWidget(); // what the main window makes of the second start's message
            }
            ASSERT_TRUE(pumpUntil([&] { return !view->isMinimized() && x.isViewable(window) && viewable(dialog); }));
        }
        // Over the dialog where the tile lies beneath it.
        ++turn;
        for (const QPoint &point : {coveredTile.center() + QPoint(turn, 0), coveredTile.topLeft() + QPoint(8, turn)}) {
            SCOPED_TRACE("pointer at " + text(point));
            ASSERT_TRUE(pointerAt(point));
            EXPECT_EQ(programWindowsAbove(nativeOf(dialog)), "");
            EXPECT_FALSE(view->staticsWidget()->isVisible());
        }
        // The uncovered tile still brings the statistics overlay.
        ASSERT_TRUE(pointerAt(centreOf(uncovered) + QPoint(turn, 0)));
        EXPECT_TRUE(pumpUntil([&] { return viewable(view->staticsWidget()); })) << "no statistics over the tile";
        if (::testing::Test::HasFailure()) {
            break;
        }
    }

    // The dialog just above the uncovered tile, where the overlay of that
    // tile comes: the overlay stays below the dialog.
    ASSERT_TRUE(pointerAt(view->geometry().topLeft() + QPoint(5, 5)));
    ASSERT_TRUE(pumpUntil([&] { return !view->staticsWidget()->isVisible(); }));
    const QPoint corner(uncoveredTile.left() + 20, uncoveredTile.top() - 5 - dialog->frameGeometry().height());
    dialog->move(corner);
    ASSERT_TRUE(pumpUntil([&] {
        frame = tavro_test::frameRect(x.view(), nativeOf(dialog));
        return frame && rectOf(*frame).topLeft() == corner;
    }));
    ASSERT_TRUE(pointerAt(centreOf(uncovered)));
    std::string above;
    EXPECT_TRUE(pumpUntil([&] {
        above = programWindowsAbove(nativeOf(dialog));
        return viewable(view->staticsWidget()) && above.empty();
    })) << above;
    dialog->close();
    ASSERT_TRUE(pumpUntil([&] { return dialog.isNull(); }));
}

TEST_F(HoverOnX, OverTheWhiteboardTheBarsTooltipStaysBelowAnotherProgramsWindow)
{
    // A whiteboard stands in for the conference window, the bar over it.
    auto *board = new WhiteboardWidget(false, nullptr);
    board->show();
    g_isWhiteboardOpen = true;
    emit host.sigShowVideoWidget(false);
    ASSERT_TRUE(pumpUntil([&] { return !viewable(view) && viewable(board) && viewable(bar); }));
    // Another program's window over the board, and active; the bar's tooltip
    // shows where it lies.
    const QRect boardRect = board->geometry();
    other = coverWith(boardRect.adjusted(40, 80, -40, -40));
    ASSERT_TRUE(x.isViewable(other));
    TipWidget *tip = bar->tipWidget();
    tip->move(boardRect.center());
    tip->show();
    EXPECT_TRUE(pumpUntil([&] { return viewable(tip); }));
    EXPECT_EQ(programWindowsAbove(other), "");
    tip->hide();
    g_isWhiteboardOpen = false;
    emit host.sigShowVideoWidget(true);
    delete board;
    EXPECT_TRUE(pumpUntil([&] { return viewable(view); }));
}

} // namespace
