// Annotation end to end on the suite's X server (openbox and xcompmgr)
// against the local conference service: the program and a second
// participant (a bare facade) in one room. As a viewer (of a demo
// participant's shared screen) the program's layer draws the sharer's
// strokes at the mapped points on screen, lets clicks through to a dialog
// over it, stays under that dialog, and shows only while the master area
// shows the shared screen and the conference window is up, and comes back
// with that window however the user restores it (while it is minimised,
// nothing of the program shows wherever the pointer goes), and after the
// user's own annotation of his own share has ended; as the sharer
// its layer covers the shared screen or the shared window's client area,
// what it drawn there reaches the other participant, its palette and the
// control bar stay above it after real strokes, and stopping the share
// takes the layer away, as closing the shared window does, which ends the
// share.
#include "ConferenceHost.h"
#include "XServer.h"

#include "CGlobalInstance.h"
#include "ConferenceActions.h"
#include "DrawMessage.h"
#include "QScreenshareWhiteboard.h"
#include "ScreenShareWidget.h"
#include "SubVideoWidget.h"
#include "VideoControlWidget.h"
#include "WhiteboardMenuWidget.h"
#include "WhiteboardWidget.h"
#include "tavro_test/demo_share.h"
#include "tavro_test_support/ignoring_callback.h"
#include "tavro_test_support/join.h"
#include "tavro_test_support/pointer.h"
#include "tavro_test_support/sign_in.h"
#include "tavro_test_support/wait.h"
#include "tavro_test_support/xcb_frames.h"
#include "ui_ScreenShareWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace {

using videotest::pumpUntil;

// The other participant: records the annotation messages that reach it.
class Recorder : public tavro_test::IgnoringCallback {
public:
    void onAnnotate(std::string action, std::string data, std::string) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(action + " " + data);
    }
    std::string all() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string out;
        for (const std::string &seen : m_seen) {
            out += seen + "\n";
        }
        return out;
    }
    void onNetworkError() override { ++m_networkErrors; }
    // The remote streams that come and go, among the annotation messages.
    void onAddStream(const std::string &label) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back("stream added " + label);
    }
    void onRemoveStream(const std::string &label) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back("stream removed " + label);
    }
    int networkErrors() const { return m_networkErrors.load(); }
    bool saw(const std::string &part) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string &seen : m_seen) {
            if (seen.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_seen;
    std::atomic<int> m_networkErrors{0};
};

bool isRed(const videotest::Rgb &rgb)
{
    return rgb.red > 200 && rgb.green < 60 && rgb.blue < 60;
}

// The position (bottom first) of the window manager's frame around a window
// among the root's children, -1 when that frame is not on screen.
int stackPosition(videotest::XView &x, xcb_window_t window)
{
    const auto frame = tavro_test::frameOf(x.view(), window);
    return frame && x.isViewable(*frame) ? tavro_test::stackingIndex(x.view(), window) : -1;
}

xcb_window_t nativeOf(QWidget *widget)
{
    return static_cast<xcb_window_t>(widget->winId());
}

// The centre of a widget on the root window.
tavro_test::RootPoint centreOf(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return {at.x(), at.y()};
}

class AnnotationOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "no Xvfb to draw on";
        }
    }
    void TearDown() override
    {
        if (other) {
            other->LeaveConference();
            other->Logout();
            other.reset();
        }
        if (host.view) {
            QPointer<VideoWidget> watched = host.view;
            CGlobalInstance::getInterface()->LeaveConference();
            pumpUntil([&] { return watched.isNull(); });
        }
        if (joined) {
            CGlobalInstance::getInterface()->Logout();
            CGlobalInstance::setMainWindow(nullptr);
            CGlobalInstance::releaseInterface();
        }
    }

    // The program joins as `user` and the other participant as `otherUser`;
    // the room's first member is its moderator.
    void join(const std::string &user, const std::string &otherUser, bool otherFirst)
    {
        if (!otherFirst) {
            ASSERT_NO_FATAL_FAILURE(programJoins(user));
        }
        other.reset(getTavroInterface());
        other->SetCallback(&recorder);
        const std::string server = demo.server();
        // Joined once its signalling is open; a handshake that runs out on a
        // loaded machine is reported as a network error, and the other
        // participant signs in again.
        int result = -2;
        ASSERT_TRUE(tavro_test::signInUntilOpen(
            [&] { return other->Login(server, otherUser, otherUser + "-demo", server) == 0; },
            [&] { return (result = tavro_test::tryJoin(*other, videotest::kDemoRoom)) != -2; },
            [&] { return recorder.networkErrors(); }, [](const std::function<bool()> &pred) { pumpUntil(pred); }));
        ASSERT_EQ(result, 0);
        if (otherFirst) {
            ASSERT_NO_FATAL_FAILURE(programJoins(user));
        }
        // A message to the room reaches only those in it.
        ASSERT_TRUE(pumpUntil([&] {
            for (const std::string &room : demo.router->rooms()) {
                if (room.rfind(videotest::kDemoRoom, 0) == 0) {
                    return demo.router->members(room).size() == 2;
                }
            }
            return false;
        }));
    }
    void programJoins(const std::string &user)
    {
        joined = true;
        int first = 0; // the program's own signalling connection
        ASSERT_TRUE(videotest::signInAndJoin(host, demo, &first, user));
        const std::string own = CGlobalInstance::sessionText(&user_session::userJid);
        ASSERT_TRUE(pumpUntil([&] {
            for (const tavro_test::RoomMember &member : demo.router->members(demoRoom())) {
                if (member.jid == own) {
                    connection = member.connection;
                }
            }
            return connection != 0;
        }));
        // The media session is up (the focus's offer taken and answered):
        // a share started before it has no offer to add its screen to.
        ASSERT_TRUE(pumpUntil([&] {
            const std::optional<tavro_test::FocusSession> session = demo.focus->session(connection);
            return session && session->accepted;
        }));
    }
    std::string demoRoom() const
    {
        for (const std::string &room : demo.router->rooms()) {
            if (room.rfind(videotest::kDemoRoom, 0) == 0) {
                return room;
            }
        }
        return std::string();
    }
    // The demo participant Grace shares her screen (the focus announces it):
    // the focus puts it on the stage, so the master area shows it.
    void graceSharesHerScreen()
    {
        const std::string room = demoRoom();
        ASSERT_FALSE(room.empty());
        ASSERT_TRUE(pumpUntil([] {
            const auto users = CGlobalInstance::getUserList();
            const auto grace = users.find("ep-demo-grace");
            return grace != users.end() && !grace->second.screen.label.empty();
        }));
        showOnStage("ep-demo-grace", true);
    }
    void showOnStage(const std::string &resource, bool screen)
    {
        const std::string room = demoRoom();
        tavro_test::FocusStage stage = demo.focus->stage(room);
        stage.stageJid = room + "/" + resource;
        stage.screen = screen;
        demo.focus->setStage(room, stage);
        VideoWidget *view = host.view;
        ASSERT_TRUE(pumpUntil([&] {
            return (view->masterTarget().label.find("screen") != std::string::npos) == screen &&
                   view->masterTarget().label.find(resource) != std::string::npos;
        }));
    }
    // Grace's annotation messages of one round ("create", a red circle, a
    // text), as the room passes them on to the program.
    void graceAnnotates()
    {
        const std::string room = demoRoom();
        std::string to;
        for (const tavro_test::RoomMember &member : demo.router->members(room)) {
            if (member.connection == connection) {
                to = member.jid;
            }
        }
        ASSERT_FALSE(to.empty());
        for (const std::string &frame : tavro_test::demoAnnotationRound(room + "/ep-demo-grace", to)) {
            demo.service->push(connection, frame);
        }
    }

    // Another program's window (the test's own connection), titled, at
    // 300,200 and 640 x 400, mapped.
    xcb_window_t otherProgramsWindow(const std::string &title)
    {
        xcb_connection_t *c = x.view().connection();
        const xcb_screen_t *screen = x.view().screen();
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t white[] = {screen->white_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 300, 200, 640, 400, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, white);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_map_window(c, window);
        xcb_flush(c);
        return window;
    }
    // The window manager's state of a window (WM_STATE): 0 while withdrawn.
    std::uint32_t state(QWidget *widget) { return tavro_test::wmState(x.view(), nativeOf(widget)).value_or(0); }
    // Opens the layout dialog as the user does: the pointer over the window
    // brings the bar, and the bar's layout button is clicked. Null when it
    // does not open.
    QPointer<QWidget> openLayoutDialog(VideoWidget *view)
    {
        VideoControlWidget *bar = view->controlBar();
        const QPoint inside = view->geometry().center();
        // Clicked once the bar stands over a shown annotation layer on screen
        // as well: its settle over the layers comes after theirs, a turn or
        // more later on a loaded machine.
        QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
        auto barOnTop = [&] {
            if (layer.isNull() || !x.isViewable(nativeOf(layer))) {
                return true;
            }
            QGuiApplication::sync();
            return tavro_test::syncWithWindowManager(x.view()) &&
                   stackPosition(x, nativeOf(bar)) > stackPosition(x, nativeOf(layer));
        };
        if (!tavro_test::movePointer({inside.x(), inside.y()}) || !pumpUntil([&] {
                return x.isViewable(nativeOf(bar)) && bar->geometry().y() == view->geometry().y() && barOnTop();
            }) ||
            !tavro_test::click(centreOf(bar->findChild<QToolButton *>("m_btnLayout"))) ||
            !pumpUntil([&] { return bar->openDialogs().size() == 1u; })) {
            return nullptr;
        }
        return bar->openDialogs()[0];
    }
    // The program's windows that the X server shows now, by class, once what
    // the program asked for has reached the server and the window manager
    // (the stand-in main window aside: the program hides its main window
    // during a conference).
    std::string mappedWindows()
    {
        QGuiApplication::sync();
        if (!tavro_test::syncWithWindowManager(x.view())) {
            return "(no answer from the window manager)";
        }
        std::string mapped;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != &host && window->testAttribute(Qt::WA_WState_Created) && x.isViewable(nativeOf(window))) {
                mapped += std::string(window->metaObject()->className()) + " ";
            }
        }
        return mapped;
    }

    // The ways a user brings back the minimised conference window.
    enum class Restore { Activation, SecondStart, Mapping };
    void restore(Restore how, xcb_window_t window)
    {
        switch (how) {
        case Restore::Activation:
            tavro_test::requestActivate(x.view(), window);
            break;
        case Restore::SecondStart:
            emit host.sigMacVideoWidget(); // what the main window makes of the second start's message
            break;
        case Restore::Mapping:
            xcb_map_window(x.view().connection(), window);
            xcb_flush(x.view().connection());
            break;
        }
    }

    // Checking connection first: see test_conference_xvfb.cpp.
    videotest::XView x;
    videotest::DemoService demo{1, true}; // Grace's screen is announced
    videotest::ConferenceHost host;
    Recorder recorder;
    std::unique_ptr<TavroInterface> other;
    int connection = 0;  // the program's signalling connection
    bool joined = false; // the program's facade was used
};

TEST_F(AnnotationOnX, AViewersLayerDrawsTheSharersStrokesAndLetsClicksThroughToADialogOverIt)
{
    ASSERT_TRUE(x.ok());
    join("bob", "alice", true);
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(graceSharesHerScreen());

    ASSERT_NO_FATAL_FAILURE(graceAnnotates());
    ASSERT_TRUE(pumpUntil([&] { return view->annotateOverlay() != nullptr; }));
    QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
    EXPECT_EQ(layer->sharerSize(), QSize(1920, 1080));
    ASSERT_TRUE(pumpUntil([&] { return layer->paintedCount() >= 36; }));
    // The circle's rightmost point (1220, 540) on screen.
    const auto mapped = QScreenshareWhiteboard::mapRemotePoint({1220, 540}, 8, layer->size(), {1920, 1080});
    ASSERT_TRUE(mapped.has_value());
    ASSERT_TRUE(pumpUntil([&] { return layer->isVisible() && layer->geometry() == layer->frameGeometry(); }));
    const QPoint onScreen = layer->geometry().topLeft() + mapped->point;
    videotest::Rgb seen;
    EXPECT_TRUE(pumpUntil([&] {
        seen = x.pixel(onScreen.x(), onScreen.y());
        return isRed(seen);
    })) << "at "
        << onScreen.x() << "," << onScreen.y() << ": " << seen.red << "," << seen.green << "," << seen.blue;
    // Away from the stroke the layer shows what lies below it.
    EXPECT_FALSE(isRed(x.pixel(onScreen.x() - 60, onScreen.y())));

    // A dialog opened over the layer stands above it, and its buttons take
    // the click (the share picker's Cancel closes it).
    view->slotShareStream(true);
    QPointer<ScreenShareWidget> picker = view->sharePicker();
    ASSERT_NE(picker, nullptr);
    const QRect area = layer->geometry().adjusted(40, 60, -40, -40);
    const QPoint target = area.center() - QPoint(picker->width() / 2, picker->height() / 2);
    picker->move(target);
    QPushButton *cancel = picker->form()->btnScreenCancel;
    // Cancel's centre where the X server has put the picker, over the layer.
    const QPoint inPicker = cancel->mapTo(picker, cancel->rect().center());
    tavro_test::RootPoint cancelAt{-1, -1};
    ASSERT_TRUE(pumpUntil([&] {
        const auto placed = x.rootGeometry(nativeOf(picker));
        if (!picker->isVisible() || !placed || !x.isViewable(nativeOf(picker))) {
            return false;
        }
        cancelAt = {placed->first.first + inPicker.x(), placed->first.second + inPicker.y()};
        return QPoint(placed->first.first, placed->first.second) == target &&
               area.contains(cancelAt.first, cancelAt.second);
    }));
    EXPECT_GT(stackPosition(x, nativeOf(picker)), stackPosition(x, nativeOf(layer)));
    EXPECT_GT(stackPosition(x, nativeOf(layer)), stackPosition(x, nativeOf(view)));
    ASSERT_TRUE(tavro_test::click(cancelAt));
    EXPECT_TRUE(pumpUntil([&] { return picker.isNull() || !picker->isVisible(); }))
        << "the click did not reach the dialog";

    // The pointer over the layer is the conference window's: a click there
    // raises the conference window, and the layer with it.
    const tavro_test::RootPoint besideStroke{onScreen.x() - 60, onScreen.y()};
    ASSERT_TRUE(tavro_test::movePointer(besideStroke));
    EXPECT_EQ(tavro_test::topLevelUnderPointer(x.view()), tavro_test::frameOf(x.view(), nativeOf(view)));
    ASSERT_TRUE(tavro_test::click(besideStroke));
    EXPECT_TRUE(pumpUntil([&] { return stackPosition(x, nativeOf(layer)) > stackPosition(x, nativeOf(view)); }));

    // The stage shows a camera: the layer hides; the screen again: it shows
    // with what it drew, and below the bar on screen.
    ASSERT_NO_FATAL_FAILURE(showOnStage("ep-demo-grace", false));
    EXPECT_TRUE(pumpUntil([&] { return !x.isViewable(nativeOf(layer)); }));
    VideoControlWidget *bar = view->controlBar();
    bar->show();
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(nativeOf(bar)); }));
    ASSERT_NO_FATAL_FAILURE(showOnStage("ep-demo-grace", true));
    EXPECT_TRUE(pumpUntil([&] { return x.isViewable(nativeOf(layer)) && isRed(x.pixel(onScreen.x(), onScreen.y())); }));
    EXPECT_TRUE(pumpUntil([&] {
        QGuiApplication::sync();
        return tavro_test::syncWithWindowManager(x.view()) &&
               stackPosition(x, nativeOf(bar)) > stackPosition(x, nativeOf(layer)) &&
               stackPosition(x, nativeOf(layer)) > stackPosition(x, nativeOf(view));
    })) << "bar "
        << stackPosition(x, nativeOf(bar)) << ", layer " << stackPosition(x, nativeOf(layer))
        << ", the conference window " << stackPosition(x, nativeOf(view));
    // Shown again, it still takes no input (the pointer is still where it
    // was clicked).
    EXPECT_TRUE(pumpUntil(
        [&] { return tavro_test::topLevelUnderPointer(x.view()) == tavro_test::frameOf(x.view(), nativeOf(view)); }));
    // A whiteboard opens, as the main window opens one it receives, and the
    // conference window hides: so does the layer. The board closes.
    auto *board = new WhiteboardWidget(false, nullptr);
    board->show();
    g_isWhiteboardOpen = true;
    emit host.sigShowVideoWidget(false);
    EXPECT_TRUE(pumpUntil([&] { return !x.isViewable(nativeOf(layer)) && x.isViewable(nativeOf(board)); }));
    board->close();
    delete board;
    g_isWhiteboardOpen = false;
    emit host.sigShowVideoWidget(true);
    // Back, it stands above its window again, and shows the drawing.
    EXPECT_TRUE(pumpUntil([&] {
        return x.isViewable(nativeOf(layer)) && stackPosition(x, nativeOf(layer)) > stackPosition(x, nativeOf(view));
    }));

    // Another program's window over the meeting, and active: the layer shown
    // again (the screen back on the stage) stays below it.
    const xcb_window_t cover = otherProgramsWindow("another program");
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(cover); }));
    tavro_test::requestActivate(x.view(), cover);
    ASSERT_TRUE(pumpUntil([&] { return stackPosition(x, cover) > stackPosition(x, nativeOf(layer)); }));
    ASSERT_NO_FATAL_FAILURE(showOnStage("ep-demo-grace", false));
    ASSERT_TRUE(pumpUntil([&] { return !x.isViewable(nativeOf(layer)); }));
    ASSERT_NO_FATAL_FAILURE(showOnStage("ep-demo-grace", true));
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(nativeOf(layer)); }));
    EXPECT_TRUE(pumpUntil([&] {
        return stackPosition(x, cover) > stackPosition(x, nativeOf(layer)) &&
               stackPosition(x, nativeOf(layer)) > stackPosition(x, nativeOf(view));
    })) << "layer "
        << stackPosition(x, nativeOf(layer)) << ", the other program's window " << stackPosition(x, cover)
        << ", the conference window " << stackPosition(x, nativeOf(view));
    xcb_destroy_window(x.view().connection(), cover);
    xcb_flush(x.view().connection());
}

// In full screen, the chat panel narrows the master area within the window:
// the shared picture is centred anew, and the sharer's circle with it.
TEST_F(AnnotationOnX, AViewersStrokesFollowTheSharedPictureWhenAPanelOpensInFullScreen)
{
    ASSERT_TRUE(x.ok());
    join("bob", "alice", true);
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(graceSharesHerScreen());
    view->controlBar()->setFullScreenState(true);
    view->showFullScreen();
    ASSERT_TRUE(pumpUntil([&] { return view->isFullScreen() && view->geometry() == QRect(0, 0, 1920, 1080); }));

    ASSERT_NO_FATAL_FAILURE(graceAnnotates());
    ASSERT_TRUE(pumpUntil([&] { return view->annotateOverlay() != nullptr; }));
    QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
    ASSERT_TRUE(pumpUntil([&] { return layer->paintedCount() >= 36; }));
    // The circle's rightmost point (1220, 540) on screen, where the X server
    // has the layer.
    auto onScreen = [&] {
        const auto placed = x.rootGeometry(nativeOf(layer));
        const auto mapped = QScreenshareWhiteboard::mapRemotePoint({1220, 540}, 8, layer->size(), {1920, 1080});
        return placed && mapped ? QPoint(placed->first.first, placed->first.second) + mapped->point : QPoint(-1, -1);
    };
    QPoint before;
    ASSERT_TRUE(pumpUntil([&] {
        before = onScreen();
        return x.isViewable(nativeOf(layer)) && isRed(x.pixel(before.x(), before.y()));
    })) << "at "
        << before.x() << "," << before.y();

    view->slotShowChatWidget(true);
    QPoint after;
    videotest::Rgb seen;
    EXPECT_TRUE(pumpUntil([&] {
        after = onScreen();
        seen = x.pixel(after.x(), after.y());
        return std::abs(after.x() - before.x()) > 40 && isRed(seen) && !isRed(x.pixel(before.x(), before.y()));
    })) << "the circle's edge maps from "
        << before.x() << "," << before.y() << " to " << after.x() << "," << after.y() << ": " << seen.red << ","
        << seen.green << "," << seen.blue;
    EXPECT_TRUE(view->isFullScreen());
}

TEST_F(AnnotationOnX, TheWindowComesBackWithItsLayerBarAndDialogHoweverItIsRestored)
{
    ASSERT_TRUE(x.ok());
    join("alice", "bob", false); // the moderator, who can open the layout dialog
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(graceSharesHerScreen());
    ASSERT_NO_FATAL_FAILURE(graceAnnotates());
    ASSERT_TRUE(pumpUntil([&] { return view->annotateOverlay() != nullptr; }));
    QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
    VideoControlWidget *bar = view->controlBar();
    const xcb_window_t window = nativeOf(view);
    auto upWithLayer = [&] {
        return state(view) == tavro_test::kNormalState && !view->isMinimized() && x.isViewable(window) &&
               state(layer) == tavro_test::kNormalState && x.isViewable(nativeOf(layer));
    };
    ASSERT_TRUE(pumpUntil(upWithLayer));
    QPointer<QWidget> dialog = openLayoutDialog(view);
    ASSERT_FALSE(dialog.isNull());
    auto dialogUp = [&] { return x.isViewable(nativeOf(dialog)) && state(dialog) == tavro_test::kNormalState; };
    ASSERT_TRUE(pumpUntil(dialogUp));

    const struct {
        const char *name;
        Restore restore;
        bool throughDialog; // minimised with the dialog's button, which takes its window down too
    } cases[] = {
        {"activated (_NET_ACTIVE_WINDOW)", Restore::Activation, false},
        {"a second start of the program", Restore::SecondStart, false},
        {"mapped, as a window list does", Restore::Mapping, false},
        {"minimised through the dialog, activated", Restore::Activation, true},
        {"minimised through the dialog, a second start", Restore::SecondStart, true},
    };
    int turn = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The bar on screen, as the pointer over the window brings it.
        const QPoint over = view->geometry().center() + QPoint(++turn * 7, 40);
        ASSERT_TRUE(tavro_test::movePointer({over.x(), over.y()}));
        ASSERT_TRUE(pumpUntil([&] { return x.isViewable(nativeOf(bar)) && state(bar) == tavro_test::kNormalState; }));

        // The modal dialog has the focus (a window it blocks hands on its
        // activation to it: the window manager would restore a window
        // minimised meanwhile).
        ASSERT_TRUE(pumpUntil([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }));

        // Minimised as the title bar's button does it: the layer (hidden by
        // the program) and the bar go with it, and no slide of the bar is
        // left running.
        auto minimised = [&] {
            const auto slides = bar->findChildren<QPropertyAnimation *>();
            return state(view) == tavro_test::kIconicState && view->isMinimized() && !layer->isVisible() &&
                   !x.isViewable(nativeOf(layer)) && state(layer) == 0 && !x.isViewable(nativeOf(bar)) &&
                   std::none_of(slides.begin(), slides.end(),
                                [](auto *slide) { return slide->state() == QAbstractAnimation::Running; });
        };
        // The program has read what the window manager did before (the
        // dialog's activation), as it has when a user's next click comes. A
        // focus change of that activation read while the window manager is
        // minimising would still be handed on to the dialog, which would
        // bring the window back: Qt does it before it hears the dialog go.
        QGuiApplication::sync();
        tavro_test::requestIconify(x.view(), c.throughDialog ? nativeOf(dialog) : window);
        ASSERT_TRUE(pumpUntil(minimised)) << "window state " << state(view) << ", layer state " << state(layer);
        restore(c.restore, window);
        // Back with its layer and the dialog, all in the normal state (the
        // window manager took that of the layer as it mapped it), and the
        // bar with the pointer.
        EXPECT_TRUE(pumpUntil(upWithLayer)) << "window state " << state(view) << ", layer state " << state(layer);
        EXPECT_TRUE(pumpUntil(dialogUp)) << "dialog state " << state(dialog);
        const QPoint moved = over + QPoint(0, 30);
        ASSERT_TRUE(tavro_test::movePointer({moved.x(), moved.y()}));
        EXPECT_TRUE(pumpUntil([&] {
            const auto frame = tavro_test::frameRect(x.view(), nativeOf(bar));
            return x.isViewable(nativeOf(bar)) && state(bar) == tavro_test::kNormalState && frame &&
                   frame->y == view->geometry().y();
        })) << "the bar is not on the window's edge";
        EXPECT_EQ(state(view), tavro_test::kNormalState);
        EXPECT_TRUE(upWithLayer());
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    dialog->close();
    ASSERT_TRUE(pumpUntil([&] { return dialog.isNull(); }));
    // Clicks still pass the layer.
    ASSERT_TRUE(x.isViewable(nativeOf(layer)));
    const QPoint overLayer = layer->geometry().center();
    ASSERT_TRUE(tavro_test::movePointer({overLayer.x(), overLayer.y()}));
    EXPECT_TRUE(
        pumpUntil([&] { return tavro_test::topLevelUnderPointer(x.view()) == tavro_test::frameOf(x.view(), window); }));
}

// Minimised, the window shows nothing of its own wherever the pointer goes:
// not the bar (the layer's band at the top of the screen, or where the
// window was, would bring it), its tooltip, a tile's mask or the statistics
// overlay. Restored, the bar comes with the pointer as before.
TEST_F(AnnotationOnX, AMinimisedWindowShowsNothingOfItsOwnWhereverThePointerGoes)
{
    ASSERT_TRUE(x.ok());
    join("bob", "alice", true);
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(graceSharesHerScreen());
    ASSERT_NO_FATAL_FAILURE(graceAnnotates());
    ASSERT_TRUE(pumpUntil([&] { return view->annotateOverlay() != nullptr; }));
    QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
    VideoControlWidget *bar = view->controlBar();
    const xcb_window_t window = nativeOf(view);
    auto upWithLayer = [&] {
        return state(view) == tavro_test::kNormalState && !view->isMinimized() && x.isViewable(window) &&
               x.isViewable(nativeOf(layer));
    };
    ASSERT_TRUE(pumpUntil(upWithLayer));
    // A tile in the strip under the stage, whose mask the pointer brings.
    SubVideoWidget *tile = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (SubVideoWidget *shown : view->tiles()) {
            tile = shown->isVisible() && shown->getIndex() != -1 ? shown : tile;
        }
        return tile != nullptr;
    }));
    int ticks = 0;
    // The count's connection ends with the test's own locals: the window,
    // and its timer, live on into the tear-down.
    QObject ticksScope;
    QObject::connect(view->hoverTimer(), &QTimer::timeout, &ticksScope, [&ticks] { ++ticks; });
    auto barOnTheEdge = [&] {
        const auto frame = tavro_test::frameRect(x.view(), nativeOf(bar));
        return x.isViewable(nativeOf(bar)) && frame && frame->y == view->geometry().y();
    };

    const struct {
        const char *name;
        bool barOnEdge; // when minimised; else slid out
        Restore restore;
    } cases[] = {
        {"the bar slid out, restored by activation", false, Restore::Activation},
        {"the bar on the window's edge, restored by a second start", true, Restore::SecondStart},
        {"the bar slid out, restored by mapping", false, Restore::Mapping},
    };
    int turn = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint over = view->geometry().center() + QPoint(++turn * 7, 40);
        ASSERT_TRUE(tavro_test::movePointer({over.x(), over.y()}));
        ASSERT_TRUE(pumpUntil(barOnTheEdge));
        if (!c.barOnEdge) {
            bar->hide(); // as at the end of its slide out, once the pointer rested
            ASSERT_TRUE(pumpUntil([&] { return !x.isViewable(nativeOf(bar)); }));
        }
        // Where the pointer goes meanwhile: the band at the top of the screen
        // where the bar would come over a layer, where the window and its
        // tile were, and away from all of it.
        const QPoint sweep[] = {QPoint(bar->geometry().center().x(), 40), view->geometry().center(),
                                tile->mapToGlobal(tile->rect().center()), QPoint(1910, 1070)};

        QGuiApplication::sync();
        tavro_test::requestIconify(x.view(), window);
        ASSERT_TRUE(pumpUntil([&] {
            return state(view) == tavro_test::kIconicState && view->isMinimized() && !x.isViewable(window);
        })) << "window state "
            << state(view);
        for (const QPoint &point : sweep) {
            SCOPED_TRACE("pointer at " + std::to_string(point.x()) + "," + std::to_string(point.y()));
            ASSERT_TRUE(tavro_test::movePointer({point.x(), point.y()}));
            const int seen = ticks;
            ASSERT_TRUE(pumpUntil([&] { return ticks >= seen + 2; }));
            EXPECT_EQ(mappedWindows(), "");
        }

        restore(c.restore, window);
        EXPECT_TRUE(pumpUntil(upWithLayer)) << "window state " << state(view);
        const QPoint moved = over + QPoint(0, 30);
        ASSERT_TRUE(tavro_test::movePointer({moved.x(), moved.y()}));
        EXPECT_TRUE(pumpUntil(barOnTheEdge)) << "the bar does not come with the pointer";
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

// Minimised while the program is busy: the window manager has taken the
// window and its dialog down before the program reads what came just
// before (a focus change on a window that the dialog blocks; the restore
// that a second start of the program asked for). Read late, none of it
// brings the window back, and the program knows the window is minimised;
// restored, the window gives the activation to its dialog.
TEST_F(AnnotationOnX, WhatTheProgramReadsAfterTheWindowWasMinimisedBringsNothingBack)
{
    ASSERT_TRUE(x.ok());
    join("alice", "bob", false); // the moderator, who can open the layout dialog
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);
    const xcb_window_t window = nativeOf(view);
    // Placed by the window manager, where the program has it.
    ASSERT_TRUE(pumpUntil([&] {
        const auto placed = x.rootGeometry(window);
        return state(view) == tavro_test::kNormalState && placed &&
               QPoint(placed->first.first, placed->first.second) == view->geometry().topLeft();
    }));
    QPointer<QWidget> dialog = openLayoutDialog(view);
    ASSERT_FALSE(dialog.isNull());
    auto upWithDialog = [&] {
        return state(view) == tavro_test::kNormalState && x.isViewable(window) && x.isViewable(nativeOf(dialog)) &&
               QGuiApplication::focusWindow() == dialog->windowHandle();
    };
    ASSERT_TRUE(pumpUntil(upWithDialog));
    ASSERT_TRUE(host.isVisible() && host.windowHandle() != nullptr);
    // Waits on the X server alone: the program reads nothing meanwhile.
    auto unread = [](const std::function<bool()> &done) {
        return tavro_test::waitUntil(done, tavro_test::kWaitLimit, std::chrono::milliseconds(10));
    };
    auto down = [&] { return state(view) == tavro_test::kIconicState && !x.isViewable(nativeOf(dialog)); };

    enum class Before { FocusChange, SecondStart };
    const struct {
        const char *name;
        Before before;
    } cases[] = {
        {"a focus change on a window that the dialog blocks", Before::FocusChange},
        {"the restore that a second start asked for", Before::SecondStart},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.before) {
        case Before::FocusChange:
            tavro_test::sendFocusOut(x.view(), nativeOf(&host));
            break;
        case Before::SecondStart:
            tavro_test::requestIconify(x.view(), window);
            ASSERT_TRUE(pumpUntil([&] { return down() && view->isMinimized(); }));
            emit host.sigMacVideoWidget(); // what the main window makes of the second start's message
            ASSERT_TRUE(unread([&] { return state(view) == tavro_test::kNormalState && x.isViewable(window); }));
            break;
        }
        tavro_test::requestIconify(x.view(), window);
        ASSERT_TRUE(unread(down)) << "window state " << state(view);
        // The program reads it all, and the window manager handles what the
        // program sent meanwhile.
        EXPECT_TRUE(pumpUntil([&] { return view->isMinimized(); })) << "window state " << state(view);
        QGuiApplication::sync();
        ASSERT_TRUE(tavro_test::syncWithWindowManager(x.view()));
        EXPECT_TRUE(down()) << "window state " << state(view);
        EXPECT_TRUE(view->isMinimized());

        tavro_test::requestActivate(x.view(), window);
        EXPECT_TRUE(pumpUntil([&] { return upWithDialog() && !view->isMinimized(); }))
            << "window state " << state(view);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

TEST_F(AnnotationOnX, TheSharersLayerCoversTheScreenAndStoppingTheShareRemovesIt)
{
    ASSERT_TRUE(x.ok());
    join("alice", "bob", false);
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);

    ASSERT_EQ(CGlobalInstance::getInterface()->StartScreenShare("5150", true, 15, 0, 0), 0);
    view->slotAddSecondStream("5150");
    auto *annotate = view->controlBar()->findChild<QToolButton *>("m_btnAnnotate");
    ASSERT_TRUE(annotate->isVisibleTo(view->controlBar())) << "no compositing manager on the test display";
    VideoControlWidget *bar = view->controlBar();
    QWindow *barParent = bar->windowHandle() != nullptr ? bar->windowHandle()->transientParent() : nullptr;
    annotate->click();
    QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(layer->palette()->isVisible());
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("create 1920x1080"); }));

    // Drawn over the screen in red: seen there, and by the other participant.
    layer->palette()->button("btnRed")->click();
    layer->palette()->button("btnXXXL")->click();
    const QPoint from(600, 700);
    const QPoint to(900, 700);
    QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layer.data(), &press);
    QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layer.data(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(layer.data(), &release);
    videotest::Rgb seen;
    EXPECT_TRUE(pumpUntil([&] {
        seen = x.pixel(750, 700);
        return isRed(seen);
    })) << seen.red
        << "," << seen.green << "," << seen.blue;
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("[[600,700],[900,700]]"); }));

    // After real strokes (the window manager raises the layer for each click)
    // the palette and the bar still stand above it, and the palette takes
    // the next click.
    ASSERT_TRUE(tavro_test::drag({{600, 800}, {700, 820}, {800, 800}}));
    // (The X server may merge the pointer's moves into one.)
    ASSERT_TRUE(pumpUntil([&] { return recorder.saw(",[800,800]],"); })) << recorder.all();
    WhiteboardMenuWidget *palette = layer->palette();
    EXPECT_GT(stackPosition(x, nativeOf(palette)), stackPosition(x, nativeOf(layer)));
    // The bar slides in and out with the pointer: whenever it is on screen.
    EXPECT_TRUE(pumpUntil([&] {
        const int barAt = stackPosition(x, nativeOf(bar));
        return (!bar->isVisible() && barAt < 0) || barAt > stackPosition(x, nativeOf(layer));
    }));
    EXPECT_EQ(bar->windowHandle()->transientParent(), layer->windowHandle());
    ASSERT_TRUE(tavro_test::click(centreOf(palette->button("btnGreen"))));
    EXPECT_TRUE(pumpUntil([&] { return layer->colorName() == "#00aa00"; })) << "the click did not reach the palette";

    // Stopping the share ends annotation first.
    view->slotShareStream(false);
    EXPECT_EQ(view->annotateOverlay(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return layer.isNull(); }));
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("destroy"); }));
    EXPECT_TRUE(pumpUntil([&] { return !isRed(x.pixel(750, 700)); }));
    // The bar has its former relation back.
    EXPECT_EQ(bar->windowHandle()->transientParent(), barParent);
}

// A participant shares and draws; the user shares his own screen, annotates
// it, leaves through the palette's exit and stops sharing. Her screen is
// back on the stage with her layer, which draws what she draws next,
// though the "create" of her next round stops in the signalling library
// (her annotation is still open there).
TEST_F(AnnotationOnX, ASharersDrawingIsShownAgainOnceTheUsersOwnAnnotationAndShareEnd)
{
    ASSERT_TRUE(x.ok());
    join("alice", "bob", false); // the moderator, who may annotate
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(graceSharesHerScreen());
    ASSERT_NO_FATAL_FAILURE(graceAnnotates());
    ASSERT_TRUE(
        pumpUntil([&] { return view->annotateOverlay() != nullptr && view->annotateOverlay()->paintedCount() >= 36; }));

    ASSERT_EQ(CGlobalInstance::getInterface()->StartScreenShare("5152", true, 15, 0, 0), 0);
    view->slotAddSecondStream("5152");
    auto *annotate = view->controlBar()->findChild<QToolButton *>("m_btnAnnotate");
    ASSERT_TRUE(annotate->isVisibleTo(view->controlBar())) << "no compositing manager on the test display";
    annotate->click();
    QPointer<QScreenshareWhiteboard> own = view->annotateOverlay();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->palette()->isVisible());
    // She draws on while the user's own annotation is open.
    ASSERT_NO_FATAL_FAILURE(graceAnnotates());
    // The palette on screen where the program has it, above the layer.
    WhiteboardMenuWidget *palette = own->palette();
    ASSERT_TRUE(pumpUntil([&] {
        const auto placed = x.rootGeometry(nativeOf(palette));
        return placed && QPoint(placed->first.first, placed->first.second) == palette->geometry().topLeft() &&
               x.isViewable(nativeOf(palette)) && x.isViewable(nativeOf(own)) &&
               stackPosition(x, nativeOf(palette)) > stackPosition(x, nativeOf(own));
    }));
    ASSERT_TRUE(tavro_test::click(centreOf(palette->button("btnExit"))));
    ASSERT_TRUE(pumpUntil([&] { return own.isNull(); })) << "the click did not reach the palette's exit";
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("destroy"); }));
    view->slotShareStream(false);
    ASSERT_NO_FATAL_FAILURE(showOnStage("ep-demo-grace", true));

    ASSERT_NO_FATAL_FAILURE(graceAnnotates());
    // Her three rounds, 36 strokes and a text each, all on her layer: the
    // last one too, drawn after the own annotation ended.
    QPointer<QScreenshareWhiteboard> layer;
    ASSERT_TRUE(pumpUntil([&] {
        layer = view->annotateOverlay();
        return layer != nullptr && layer->paintedCount() >= 3 * 37;
    })) << "her strokes reach no layer";
    EXPECT_EQ(layer->sharerSize(), QSize(1920, 1080));
    EXPECT_FALSE(layer->palette()->isVisible());
    // The circle's rightmost point (1220, 540) on screen, where the X server
    // has the layer (Qt's own record of a top-level window's place may lag
    // behind the window manager's), and on the master area.
    const QWidget *area = view->findChild<QWidget *>("m_videoWidget");
    ASSERT_NE(area, nullptr);
    QPoint onScreen;
    videotest::Rgb seen;
    EXPECT_TRUE(pumpUntil([&] {
        const auto placed = x.rootGeometry(nativeOf(layer));
        const auto mapped = QScreenshareWhiteboard::mapRemotePoint({1220, 540}, 8, layer->size(), {1920, 1080});
        if (!placed || !mapped || !x.isViewable(nativeOf(layer))) {
            return false;
        }
        onScreen = QPoint(placed->first.first, placed->first.second) + mapped->point;
        seen = x.pixel(onScreen.x(), onScreen.y());
        return QRect(area->mapToGlobal(QPoint(0, 0)), area->size()).contains(onScreen) && isRed(seen);
    })) << "at "
        << onScreen.x() << "," << onScreen.y() << ": " << seen.red << "," << seen.green << "," << seen.blue;
}

TEST_F(AnnotationOnX, TheSharedWindowsLayerLiesOnItsClientArea)
{
    ASSERT_TRUE(x.ok());
    join("alice", "bob", false);
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);

    // Another program's window, framed and titled by the window manager.
    xcb_connection_t *c = x.view().connection();
    const xcb_window_t shared = otherProgramsWindow("Shared document");
    auto framed = [&] {
        const auto frame = tavro_test::frameOf(x.view(), shared);
        return frame && *frame != shared && x.isViewable(shared);
    };
    ASSERT_TRUE(pumpUntil(framed)) << "the window manager did not frame the window";
    const auto client = x.rootGeometry(shared);
    ASSERT_TRUE(client.has_value());

    ASSERT_EQ(CGlobalInstance::getInterface()->StartScreenShare("5151", false, 15, static_cast<int>(shared), 0), 0);
    g_shareWindowId = static_cast<int>(shared);
    view->slotAddSecondStream("5151");
    view->controlBar()->findChild<QToolButton *>("m_btnAnnotate")->click();
    QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(nativeOf(layer)); }));
    // Where the layer is on screen, as the X server has it.
    std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> placed;
    EXPECT_TRUE(pumpUntil([&] {
        placed = x.rootGeometry(nativeOf(layer));
        return placed && placed == x.rootGeometry(shared);
    })) << "layer at "
        << (placed ? placed->first.first : -1) << "," << (placed ? placed->first.second : -1)
        << ", the window's client area at " << client->first.first << "," << client->first.second;
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("create 640x400"); }));

    view->slotShareStream(false);
    xcb_destroy_window(c, shared);
    xcb_flush(c);
}

// The user closes the window he shares (here its program destroys it): the
// share ends as the share button ends it, with the annotation drawn on it,
// the other participant sees the screen stream go, and the program, whose
// capture looks at a window that is no longer there, runs on.
TEST_F(AnnotationOnX, ClosingTheSharedWindowEndsTheShare)
{
    ASSERT_TRUE(x.ok());
    join("alice", "bob", false);
    VideoWidget *view = host.view;
    ASSERT_NE(view, nullptr);

    xcb_connection_t *c = x.view().connection();
    const xcb_window_t shared = otherProgramsWindow("Shared notes");
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(shared); }));

    ASSERT_EQ(CGlobalInstance::getInterface()->StartScreenShare("5153", false, 15, static_cast<int>(shared), 0), 0);
    g_shareWindowId = static_cast<int>(shared);
    view->slotAddSecondStream("5153");
    VideoControlWidget *bar = view->controlBar();
    auto *shareButton = bar->findChild<QToolButton *>("m_btnShare");
    EXPECT_EQ(shareButton->styleSheet(), ConferenceActions::toggleStyle(true));
    ASSERT_TRUE(pumpUntil([&] { return recorder.saw("stream added 5153"); })) << recorder.all();
    bar->findChild<QToolButton *>("m_btnAnnotate")->click();
    QPointer<QScreenshareWhiteboard> layer = view->annotateOverlay();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("create 640x400"); }));
    // Covered, it is still there: the share goes on.
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(nativeOf(layer)); }));
    EXPECT_TRUE(g_isScreenSharing);

    xcb_destroy_window(c, shared);
    xcb_flush(c);
    EXPECT_TRUE(pumpUntil([] { return !g_isScreenSharing; })) << "the share goes on without its window";
    EXPECT_FALSE(view->notices().empty());
    EXPECT_EQ(g_shareWindowId, 0);
    EXPECT_FALSE(view->sharedWindowWatched());
    EXPECT_TRUE(pumpUntil([&] { return layer.isNull(); }));
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("destroy"); }));
    EXPECT_TRUE(pumpUntil([&] { return recorder.saw("stream removed 5153"); })) << recorder.all();
    EXPECT_EQ(shareButton->styleSheet(), ConferenceActions::toggleStyle(false));
    EXPECT_FALSE(bar->findChild<QToolButton *>("m_btnAnnotate")->isVisibleTo(bar));
    // The program runs on and shares again.
    EXPECT_EQ(CGlobalInstance::getInterface()->StartScreenShare("5154", true, 15, 0, 0), 0);
    view->slotAddSecondStream("5154");
    EXPECT_TRUE(g_isScreenSharing);
    view->slotShareStream(false);
}

} // namespace
