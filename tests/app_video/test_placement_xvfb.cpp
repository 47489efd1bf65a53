// Where the conference window and the windows around it stand on a desktop
// with a window manager (the suite's Xvfb with openbox and xcompmgr), seen
// from outside the program through X: the control bar above a full-screen
// window and beside its open participant panel, side panels that leave the
// window where it was, dialogs from the bar centred over the window and
// inside the screen, a layout dialog without a maximise, a whiteboard that a
// second start brings back with its bar while the window stays where it was,
// the hands-up list that closes with its last row, the bar's tooltips that
// go with the pointer and with the bar, and a first click on the bar that
// acts whether the bar rests, has just slid in or is away and whichever
// window is active.
#include "ConferenceHost.h"
#include "XServer.h"

#include "CGlobalInstance.h"
#include "DockGeometry.h"
#include "HandsUpItem.h"
#include "MessageBox.h"
#include "QChatWidget.h"
#include "QHandsUpWidget.h"
#include "ScreenShareWidget.h"
#include "VideoControlWidget.h"
#include "tavro_test_support/pointer.h"
#include "tavro_test_support/xcb_frames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using videotest::pumpUntil;

// How far a dialog's frame may differ from the size it was placed with.
constexpr int kFrameSlack = 4;

// The desktop as X tells it: the window manager's frames below the root.
class Desktop {
public:
    bool ok() const { return m_view.ok(); }

    // The frame of a widget's window as the window manager placed it.
    std::optional<QRect> frameRect(const QWidget *window)
    {
        const auto frame = tavro_test::frameRect(m_view, id(window));
        return frame ? std::optional<QRect>(QRect(frame->x, frame->y, frame->width, frame->height)) : std::nullopt;
    }
    bool isViewable(const QWidget *window) { return m_view.isViewable(id(window)); }
    bool isViewable(xcb_window_t window) { return m_view.isViewable(window); }
    int stackingIndex(const QWidget *window) { return tavro_test::stackingIndex(m_view, id(window)); }
    tavro_test::XcbView &view() { return m_view; }
    bool underPointer(const QWidget *window)
    {
        return tavro_test::topLevelUnderPointer(m_view) == tavro_test::frameOf(m_view, id(window));
    }

private:
    static xcb_window_t id(const QWidget *window) { return static_cast<xcb_window_t>(window->winId()); }

    tavro_test::XcbView m_view;
};

std::string text(const std::optional<QRect> &r)
{
    if (!r) {
        return "none";
    }
    return std::to_string(r->x()) + "," + std::to_string(r->y()) + " " + std::to_string(r->width()) + "x" +
           std::to_string(r->height());
}

// Whether the window manager keeps `window` above the others
// (_NET_WM_STATE_ABOVE in its _NET_WM_STATE).
bool keptOnTop(tavro_test::XcbView &view, xcb_window_t window)
{
    xcb_connection_t *c = view.connection();
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c,
                                                               xcb_intern_atom(c, 0,
                                                                               static_cast<uint16_t>(std::strlen(name)),
                                                                               name),
                                                               nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c,
                                                             xcb_get_property(c, 0, window, atom("_NET_WM_STATE"),
                                                                              XCB_ATOM_ATOM, 0, 32),
                                                             nullptr);
    bool found = false;
    if (reply != nullptr && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        found = std::find(atoms, atoms + xcb_get_property_value_length(reply) / 4, above) !=
                atoms + xcb_get_property_value_length(reply) / 4;
    }
    std::free(reply);
    return found;
}

tavro_test::RootPoint rootPoint(const QPoint &p)
{
    return {p.x(), p.y()};
}

class PlacementOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "no Xvfb to draw on";
        }
        ASSERT_TRUE(desktop.ok());
        int connection = 0;
        joined = true;
        ASSERT_TRUE(videotest::signInAndJoin(host, demo, &connection)); // alice moderates
        view = host.view;
        ASSERT_NE(view, nullptr);
        bar = view->controlBar();
        // Shown and framed by the window manager.
        ASSERT_TRUE(pumpUntil([&] {
            const auto frame = desktop.frameRect(view);
            return view->isVisible() && frame && *frame == view->frameGeometry() && *frame != view->geometry();
        })) << "frame "
            << text(desktop.frameRect(view));
    }
    void TearDown() override
    {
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

    QToolButton *button(const char *name) { return bar->findChild<QToolButton *>(name); }

    // Brings the bar in as a user does, by moving the pointer over the
    // window, and waits until it has slid onto its edge.
    bool barShown(const QPoint &pointer)
    {
        if (!tavro_test::movePointer(rootPoint(pointer))) {
            return false;
        }
        // At the end of its slide: on the window's top edge, or the screen's.
        return pumpUntil([&] {
            const int edge = view->isFullScreen() ? 0 : view->geometry().y();
            const auto frame = desktop.frameRect(bar);
            return bar->isVisible() && frame && frame->y() == edge && bar->geometry().y() == edge;
        });
    }

    // Puts the conference window's frame at `frame` and waits until the
    // window manager has it there.
    bool frameAt(const QRect &frame)
    {
        view->move(frame.topLeft());
        return pumpUntil([&] { return desktop.frameRect(view) == frame; });
    }

    Desktop desktop; // the checking connection first: see test_conference_xvfb.cpp
    videotest::DemoService demo{1};
    videotest::ConferenceHost host;
    QPointer<VideoWidget> view;
    QPointer<VideoControlWidget> bar;
    bool joined = false; // the program's facade was used
};

TEST_F(PlacementOnX, TheBarStaysAboveTheFullScreenWindow)
{
    button("m_btnFullScreen")->click();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(pumpUntil([&] { return view->isFullScreen() && desktop.frameRect(view) == screen; }))
        << text(desktop.frameRect(view));
    ASSERT_TRUE(barShown(screen.center()));

    // The user clicks the full-screen video: the window manager raises the
    // window it activates, and the bar must still be above it.
    ASSERT_TRUE(tavro_test::click(rootPoint(screen.center() + QPoint(0, 200))));
    ASSERT_TRUE(pumpUntil([&] { return view->isActiveWindow(); }));
    ASSERT_TRUE(tavro_test::movePointer(rootPoint(bar->geometry().center())));
    EXPECT_TRUE(pumpUntil([&] { return desktop.underPointer(bar); }))
        << "the full-screen window is over the bar: " << desktop.underPointer(view);
    EXPECT_GT(desktop.stackingIndex(bar), desktop.stackingIndex(view));

    // The participant panel opened in full screen: the bar moves over the
    // video area beside it, clear of the panel's header.
    button("m_btnPatipants")->click();
    const QWidget *videoArea = view->findChild<QWidget *>("videoWidget");
    const QWidget *panel = view->findChild<QWidget *>("m_infoWidget");
    ASSERT_TRUE(pumpUntil([&] {
        const QRect video(videoArea->mapToGlobal(QPoint(0, 0)), videoArea->size());
        const auto frame = desktop.frameRect(bar);
        return panel->isVisible() && frame && video.contains(*frame) &&
               std::abs(frame->center().x() - video.center().x()) <= 1;
    })) << "bar at "
        << text(desktop.frameRect(bar));
    for (const char *name : {"slabelBasic", "slabelMeetId", "lblInfoId"}) {
        const auto *label = view->findChild<QLabel *>(name);
        EXPECT_FALSE(desktop.frameRect(bar)->intersects(QRect(label->mapToGlobal(QPoint(0, 0)), label->size())))
            << name;
    }
    button("m_btnPatipants")->click();

    // A button of the bar answers there: full screen ends. Clicked once the
    // bar has settled back on the screen's edge where the X server has it.
    ASSERT_TRUE(pumpUntil([&] {
        const auto frame = desktop.frameRect(bar);
        return bar->isVisible() && frame && *frame == bar->geometry() && frame->y() == 0 &&
               std::abs(frame->center().x() - screen.center().x()) <= 1;
    })) << "bar at "
        << text(desktop.frameRect(bar));
    const QToolButton *fullScreen = button("m_btnFullScreen");
    ASSERT_TRUE(tavro_test::click(rootPoint(fullScreen->mapToGlobal(fullScreen->rect().center()))));
    EXPECT_TRUE(pumpUntil([&] { return !view->isFullScreen(); }));
}

TEST_F(PlacementOnX, SixPanelTogglesLeaveTheWindowWhereItWas)
{
    // Placed by the user somewhere off the screen's centre.
    const QRect start(QPoint(300, 250), view->frameGeometry().size());
    ASSERT_TRUE(frameAt(start)) << text(desktop.frameRect(view));
    // Participants, chat (which closes the participants), participants
    // (which closes the chat), and both closed again.
    const char *const clicks[] = {"m_btnPatipants", "m_btnPatipants", "m_btnChat",
                                  "m_btnPatipants", "m_btnChat",      "m_btnChat"};
    // Participants open, closed, chat open, participants open, chat open, closed.
    const bool wide[] = {true, false, true, true, true, false};
    for (size_t i = 0; i < std::size(clicks); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + clicks[i]);
        button(clicks[i])->click();
        // The window manager has handled what the click asked for: a toggle
        // that swaps panels narrows the window and widens it again, and a
        // frame that the window manager has not moved yet already looks
        // like the one expected.
        QGuiApplication::sync();
        ASSERT_TRUE(tavro_test::syncWithWindowManager(desktop.view()));
        const QRect expected = wide[i] ? QRect(start.x() - 140, start.y(), start.width() + 280, start.height()) : start;
        // Settled on the desktop and in the program (which hears of each
        // step of a toggle from the window manager later).
        EXPECT_TRUE(pumpUntil([&] { return desktop.frameRect(view) == expected && view->frameGeometry() == expected; }))
            << "frame " << text(desktop.frameRect(view)) << ", in the program " << text(view->frameGeometry())
            << ", expected " << text(expected);
    }
    EXPECT_EQ(desktop.frameRect(view), start);
}

TEST_F(PlacementOnX, DialogsFromTheBarOpenCentredOverTheWindowInsideTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    bar->slotLostModerator(true);                             // offers the moderator claim
    bar->slotHandsUp("apply", "bob@127.0.0.1/ep-bob", "Bob"); // offers the hands-up list
    // The window in the middle of the screen, and low on it.
    const QPoint places[] = {QPoint(300, 160), QPoint(500, available.bottom() - 300)};
    const char *const buttons[] = {"m_btnLayout",    "m_btnSip",  "m_btnCallPhone",
                                   "m_btnModerator", "m_btnRing", "m_btnShare"};
    int turn = 0;
    for (const QPoint &place : places) {
        const QRect frame(place, view->frameGeometry().size());
        ASSERT_TRUE(frameAt(frame)) << text(desktop.frameRect(view));
        for (const char *name : buttons) {
            SCOPED_TRACE(std::string(name) + " over " + text(frame));
            ASSERT_TRUE(barShown(view->geometry().center() + QPoint(++turn, 0)));
            button(name)->click();
            // The share picker is the conference window's; the bar keeps the others.
            QPointer<QWidget> dialog = view->sharePicker();
            if (dialog.isNull()) {
                ASSERT_EQ(bar->openDialogs().size(), 1u);
                dialog = bar->openDialogs()[0];
            }
            std::optional<QRect> opened;
            ASSERT_TRUE(pumpUntil([&] {
                opened = desktop.frameRect(dialog);
                return desktop.isViewable(dialog) && opened && *opened != dialog->geometry();
            }));
            // Placed before the window manager framed it, with a frame as
            // much larger than its client area as the window's: a dialog of
            // fixed size has no resize handle, so its frame is a few pixels
            // shorter. The frame's size is read with its place: the window
            // manager may show the frame before it has grown it to take the
            // title bar.
            QPoint expected;
            EXPECT_TRUE(pumpUntil([&] {
                opened = desktop.frameRect(dialog);
                if (!opened) {
                    return false;
                }
                expected = DockGeometry::centredOver(frame, opened->size(), available);
                return std::abs(opened->x() - expected.x()) <= kFrameSlack &&
                       std::abs(opened->y() - expected.y()) <= kFrameSlack;
            })) << "frame "
                << text(opened) << ", expected at " << expected.x() << "," << expected.y();
            EXPECT_TRUE(available.contains(*opened)) << text(opened);
            // Above the bar, which lies across the window's top edge.
            EXPECT_GT(desktop.stackingIndex(dialog), desktop.stackingIndex(bar));
            dialog->close();
            ASSERT_TRUE(pumpUntil([&] { return dialog.isNull(); }));
        }
    }
}

// While the whiteboard stands in for the hidden conference window, the bar
// over it goes when the board is minimised, and a second start of the
// program brings the board back where it was with the bar over it, leaving
// the conference window hidden; when the board closes, the window comes
// back where it was.
TEST_F(PlacementOnX, ASecondStartBringsBackAMinimisedWhiteboardAndTheWindowStaysWhereItWas)
{
    // Where the window manager placed it (a window that the program never
    // placed is placed anew at each map).
    const std::optional<QRect> placed = desktop.frameRect(view);
    ASSERT_TRUE(placed.has_value());
    const QRect start = *placed;
    button("m_btnWhiteboard")->click();
    QPointer<QWidget> board = bar->whiteboard();
    ASSERT_FALSE(board.isNull());
    const xcb_window_t boardWindow = static_cast<xcb_window_t>(board->winId());
    auto boardState = [&] { return tavro_test::wmState(desktop.view(), boardWindow).value_or(0); };
    std::optional<QRect> boardFrame;
    ASSERT_TRUE(pumpUntil([&] {
        boardFrame = desktop.frameRect(board);
        return desktop.isViewable(board) && boardState() == tavro_test::kNormalState && !desktop.isViewable(view) &&
               desktop.isViewable(bar);
    }));
    // Over the board, and with it, not above every other program.
    QGuiApplication::sync();
    ASSERT_TRUE(tavro_test::syncWithWindowManager(desktop.view()));
    EXPECT_FALSE(keptOnTop(desktop.view(), static_cast<xcb_window_t>(bar->winId())));
    EXPECT_GT(desktop.stackingIndex(bar), desktop.stackingIndex(board));

    QGuiApplication::sync();
    tavro_test::requestIconify(desktop.view(), boardWindow);
    ASSERT_TRUE(pumpUntil([&] {
        return boardState() == tavro_test::kIconicState && !desktop.isViewable(board) && board->isMinimized();
    }));
    QGuiApplication::sync();
    ASSERT_TRUE(tavro_test::syncWithWindowManager(desktop.view()));
    EXPECT_FALSE(desktop.isViewable(bar)) << "the bar stands over the desktop";
    emit host.sigMacVideoWidget(); // what the main window makes of the second start's message
    EXPECT_TRUE(pumpUntil([&] {
        return boardState() == tavro_test::kNormalState && desktop.isViewable(board) && !board->isMinimized() &&
               desktop.frameRect(board) == boardFrame;
    })) << "board state "
        << boardState() << ", frame " << text(desktop.frameRect(board)) << ", was " << text(boardFrame);
    EXPECT_TRUE(pumpUntil([&] { return desktop.isViewable(bar); }));
    EXPECT_GT(desktop.stackingIndex(bar), desktop.stackingIndex(board));
    QGuiApplication::sync();
    ASSERT_TRUE(tavro_test::syncWithWindowManager(desktop.view()));
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(desktop.isViewable(view));

    // Closed from the bar (confirmed): the window is back where it was.
    button("m_btnWhiteboard")->click();
    QPointer<MessageBox> question;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<MessageBox *>(window); box != nullptr && box->isVisible()) {
            question = box;
        }
    }
    ASSERT_FALSE(question.isNull());
    emit question->sigOk();
    question->close();
    EXPECT_TRUE(board.isNull());
    EXPECT_TRUE(pumpUntil([&] { return desktop.isViewable(view) && desktop.frameRect(view) == start; }))
        << "frame " << text(desktop.frameRect(view)) << ", was " << text(start);
    EXPECT_EQ(bar->windowHandle()->transientParent(), view->windowHandle());
}

TEST_F(PlacementOnX, TheHandsUpListClosesWithItsLastRow)
{
    bar->slotHandsUp("apply", "bob@127.0.0.1/ep-bob", "Bob");
    button("m_btnRing")->click();
    ASSERT_EQ(bar->openDialogs().size(), 1u);
    QPointer<QHandsUpWidget> list = qobject_cast<QHandsUpWidget *>(bar->openDialogs()[0]);
    ASSERT_NE(list, nullptr);
    const xcb_window_t window = static_cast<xcb_window_t>(list->winId());
    ASSERT_TRUE(pumpUntil([&] { return desktop.isViewable(list); }));

    // Ignoring the last request leaves nothing to answer: the list goes.
    ASSERT_EQ(list->rows().size(), 1u);
    list->rows()[0]->findChild<QPushButton *>("btnIgnore")->click();
    EXPECT_TRUE(pumpUntil([&] { return list.isNull() && !desktop.isViewable(window); }));
}

TEST_F(PlacementOnX, TheFirstClickOnABarButtonActs)
{
    // Where the bar rests on the window's edge, and the centre of a button
    // there once it rests.
    ASSERT_TRUE(barShown(view->geometry().center()));
    const QRect resting = bar->geometry();
    auto centreOf = [&](const char *name) {
        return rootPoint(bar->geometry().topLeft() + button(name)->geometry().center());
    };
    auto barAway = [&] {
        bar->hide(); // as at the end of its slide out, once the pointer rested
        return pumpUntil([&] { return !desktop.isViewable(bar); });
    };
    auto barAtRest = [&] {
        return pumpUntil([&] {
            const auto frame = desktop.frameRect(bar);
            return bar->isVisible() && desktop.isViewable(bar) && frame && frame->y() == resting.y();
        });
    };

    // The bar slides in under the pointer resting over the upper part of a
    // button's place (its tooltip shows on the way), and the user clicks the
    // button as soon as it rests.
    ASSERT_TRUE(barAway());
    const QToolButton *participants = button("m_btnPatipants");
    const QPoint upperPart = resting.topLeft() + participants->geometry().center() -
                             QPoint(0, participants->height() / 3);
    ASSERT_TRUE(tavro_test::movePointer(rootPoint(upperPart)));
    ASSERT_TRUE(pumpUntil([&] {
        const auto frame = desktop.frameRect(bar);
        return bar->isVisible() && frame && frame->y() == resting.y() && bar->geometry() == resting;
    }));
    // Its tooltip went with it: under the bar, not over its buttons.
    TipWidget *tip = bar->tipWidget();
    std::optional<QRect> tipFrame;
    std::optional<QRect> barFrame;
    EXPECT_TRUE(pumpUntil([&] {
        tipFrame = desktop.frameRect(tip);
        barFrame = desktop.frameRect(bar);
        return tip->isVisible() && desktop.isViewable(tip) && tipFrame && barFrame &&
               !tipFrame->intersects(*barFrame) && tipFrame->top() == barFrame->bottom() + 1;
    })) << "tooltip "
        << text(tipFrame) << ", bar " << text(barFrame) << " (at rest " << text(resting)
        << "); as the program has them: tooltip " << text(tip->geometry()) << ", bar " << text(bar->geometry());
    ASSERT_TRUE(tavro_test::click(centreOf("m_btnPatipants")));
    EXPECT_TRUE(pumpUntil([&] { return view->infoPanel()->isVisible(); })) << "the first click did nothing";
    ASSERT_TRUE(barShown(view->geometry().center()));

    // Another program's window is the active one.
    xcb_connection_t *c = desktop.view().connection();
    const xcb_window_t other = xcb_generate_id(c);
    const std::uint32_t white[] = {desktop.view().screen()->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, other, desktop.view().screen()->root, 1400, 700, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, desktop.view().screen()->root_visual, XCB_CW_BACK_PIXEL, white);
    // Placed where the user put it (ICCCM's user-given position and size).
    const std::uint32_t hints[18] = {1 | 2, 1400, 700, 300, 200};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, other, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    xcb_map_window(c, other);
    xcb_flush(c);
    ASSERT_TRUE(pumpUntil([&] { return desktop.isViewable(other); }));
    const auto otherFrame = tavro_test::frameRect(desktop.view(), other);
    ASSERT_TRUE(otherFrame);
    ASSERT_FALSE(
        QRect(otherFrame->x, otherFrame->y, otherFrame->width, otherFrame->height).intersects(bar->geometry()));
    auto otherActive = [&] {
        tavro_test::requestActivate(desktop.view(), other);
        return pumpUntil([&] { return !view->isActiveWindow() && !bar->isActiveWindow(); });
    };

    // The bar on screen: the first click acts.
    ASSERT_TRUE(otherActive());
    ASSERT_TRUE(barShown(view->geometry().center() + QPoint(5, 5)));
    ASSERT_TRUE(tavro_test::click(centreOf("m_btnPatipants")));
    EXPECT_TRUE(pumpUntil([&] { return view->infoPanel()->isHidden(); })) << "the first click did nothing";

    // The bar away, as a moment after the pointer rested: the first click
    // where a button of it rests brings it back, and the button acts.
    ASSERT_TRUE(otherActive());
    ASSERT_TRUE(barShown(view->geometry().center() + QPoint(9, 9)));
    const tavro_test::RootPoint chat = centreOf("m_btnChat");
    ASSERT_TRUE(barAway());
    ASSERT_TRUE(tavro_test::click(chat));
    EXPECT_TRUE(pumpUntil([&] { return view->chatPanel()->isVisible(); })) << "the first click did nothing";
    EXPECT_TRUE(barAtRest());

    // And so does the leave button.
    ASSERT_TRUE(otherActive());
    ASSERT_TRUE(barShown(view->geometry().center() + QPoint(13, 13)));
    const tavro_test::RootPoint leave = centreOf("m_btnClose");
    ASSERT_TRUE(barAway());
    QPointer<VideoWidget> watched = view;
    ASSERT_TRUE(tavro_test::click(leave));
    EXPECT_TRUE(pumpUntil([&] { return watched.isNull(); })) << "the first click did nothing";
    xcb_destroy_window(c, other);
    xcb_flush(c);
}

TEST_F(PlacementOnX, TheBarsTooltipGoesWhenThePointerLeavesItsButton)
{
    TipWidget *tip = bar->tipWidget();
    enum class Then { PointerMoves, ClickOpensADialog, BarHides };
    const struct {
        const char *name;
        const char *button;
        Then then;
    } cases[] = {
        {"the pointer moves on", "m_btnMicPhone", Then::PointerMoves},
        {"a click opens a modal dialog, the pointer moves on", "m_btnSip", Then::ClickOpensADialog},
        // As the end of its slide does; the pointer does not move, so no
        // leave is ever told.
        {"the bar goes from under the resting pointer", "m_btnLocal", Then::BarHides},
    };
    int turn = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(barShown(view->geometry().center() + QPoint(++turn, 0)));
        QToolButton *over = button(c.button);
        ASSERT_TRUE(tavro_test::movePointer(rootPoint(over->mapToGlobal(over->rect().center()))));
        ASSERT_TRUE(pumpUntil([&] { return tip->isVisible() && desktop.isViewable(tip); }));
        switch (c.then) {
        case Then::PointerMoves:
            break;
        case Then::ClickOpensADialog:
            ASSERT_TRUE(tavro_test::xdotool({"click", "1"}));
            ASSERT_TRUE(
                pumpUntil([&] { return bar->openDialogs().size() == 1 && desktop.isViewable(bar->openDialogs()[0]); }));
            break;
        case Then::BarHides:
            bar->hide();
            break;
        }
        if (c.then != Then::BarHides) {
            // Down to the window's corner, clear of the bar and of the dialog.
            ASSERT_TRUE(tavro_test::movePointer(rootPoint(view->geometry().bottomLeft() + QPoint(40, -40))));
        }
        EXPECT_TRUE(pumpUntil([&] { return !tip->isVisible() && !desktop.isViewable(tip); }));
        for (QWidget *dialog : bar->openDialogs()) {
            dialog->close();
        }
    }
}

} // namespace
