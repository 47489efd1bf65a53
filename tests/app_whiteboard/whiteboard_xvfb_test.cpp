// The whiteboard on a real X server (its own Xvfb with openbox and
// xcompmgr): strokes dragged with xdotool on the moderator's board reach the
// main window's receiving board, whose pixels they colour; the text entry
// shows under the pointer; a saved picture has the board's size. The facade
// hands each whiteboard message back to the main window as the room would
// deliver it to another participant.

#include "WhiteboardTestSupport.h"

#include "LoginWidget.h"
#include "MainTestSupport.h"
#include "MainWindow.h"
#include "QWhiteboardLineEdit.h"
#include "XServer.h"
#include "tavro_test_support/pointer.h"
#include "ui_WhiteboardWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace whiteboardtest;

namespace {

const char kModeratorJid[] = "9000001@conference.127.0.0.1/pc-10001";

// Generous: on a loaded machine the window manager, the compositor and the
// program may each be late by seconds.
constexpr int kLimitMs = 60000;

// Every whiteboard send reaches the main window as the received message of
// another participant: the page for "create" and "destroy", the wrapped
// body for a drawing message (a clear without its blank).
class RoomFacade : public WhiteboardFake {
public:
    QPointer<MainWindow> window;

    int SendWhiteboard(std::string action, std::string type, std::string message) override
    {
        WhiteboardFake::SendWhiteboard(action, type, message);
        std::string data = type;
        if (action == "message") {
            if (message.empty()) {
                type.erase(std::remove(type.begin(), type.end(), ' '), type.end());
                data = "{\"type\":\"" + type + "\"}";
            } else {
                data = "{\"message\":" + message + ",\"type\":\"" + type + "\"}";
            }
        }
        QPointer<MainWindow> target = window;
        QTimer::singleShot(0, [target, action, data] {
            if (target) {
                emit target->sigWhiteBoard(action, data, kModeratorJid);
            }
        });
        return 0;
    }
};

tavro_test::RootPoint rootPoint(QPoint global)
{
    return {global.x(), global.y()};
}

// Drags with the left button along the view points of `board`.
bool drag(WhiteboardWidget &board, const std::vector<QPoint> &points)
{
    QWidget *view = board.form()->graphicsView->viewport();
    std::vector<tavro_test::RootPoint> onScreen;
    for (const QPoint &point : points) {
        onScreen.push_back(rootPoint(view->mapToGlobal(point)));
    }
    return tavro_test::drag(onScreen);
}

// The colour on screen at a view point of `board`.
videotest::Rgb colourAt(videotest::XView &x, WhiteboardWidget &board, QPoint point)
{
    const QPoint global = board.form()->graphicsView->viewport()->mapToGlobal(point);
    return x.pixel(global.x(), global.y());
}

// Waits until the window manager has placed the board where Qt has it (a
// pointer position is then where Qt maps it) and the board is mapped (a
// click then reaches it, not what lies under a window still being framed).
bool placed(videotest::XView &x, WhiteboardWidget &board)
{
    const auto id = static_cast<xcb_window_t>(board.winId());
    return maintest::waitFor(
        [&] {
            const auto geometry = x.rootGeometry(id);
            const QPoint origin = board.mapToGlobal(QPoint(0, 0));
            return board.isVisible() && x.isViewable(id) && geometry && geometry->first.first == origin.x() &&
                   geometry->first.second == origin.y();
        },
        kLimitMs);
}

bool isRed(const videotest::Rgb &c)
{
    return c.red > 200 && c.green < 60 && c.blue < 60;
}

bool isWhite(const videotest::Rgb &c)
{
    return c.red > 240 && c.green > 240 && c.blue > 240;
}

class WhiteboardOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "no Xvfb to draw on";
        }
        CTavroCallback::registerMetaTypes();
        g_interface = &facade;
        g_isLogin = true;
        g_isInConference = true;
        MainWindow::setPingProgram("false");
        maintest::keepUpdateCheckLocal();
        window = std::make_unique<MainWindow>();
        window->loginWidget()->hide();
        window->hide();
        facade.window = window.get();
    }
    void TearDown() override
    {
        moderatorBoard.reset();
        window.reset();
        maintest::settle();
        g_isInConference = false;
        g_isWhiteboardOpen = false;
        g_interface = nullptr;
    }

    RoomFacade facade;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WhiteboardWidget> moderatorBoard;
};

TEST_F(WhiteboardOnX, DraggedStrokesColourTheReceivingBoardAndTheEraserWhitensThem)
{
    videotest::XView x;
    ASSERT_TRUE(x.ok());
    moderatorBoard = std::make_unique<WhiteboardWidget>(true);
    moderatorBoard->move(20, 20);
    moderatorBoard->show();
    facade.SendWhiteboard("create", "static/apps/drawing/index.html", "");
    ASSERT_TRUE(maintest::waitFor([&] { return boards().size() == 2; }, kLimitMs));
    WhiteboardWidget *receiver = nullptr;
    for (WhiteboardWidget *board : boards()) {
        receiver = board->canDraw() ? receiver : board;
    }
    ASSERT_NE(receiver, nullptr);
    receiver->move(1000, 20);
    ASSERT_TRUE(placed(x, *moderatorBoard));
    ASSERT_TRUE(placed(x, *receiver));
    ASSERT_TRUE(maintest::waitFor([&] { return isWhite(colourAt(x, *receiver, {250, 300})); }, kLimitMs));

    // Red, the thickest pen, dragged across the moderator's board.
    moderatorBoard->form()->btnRed->click();
    moderatorBoard->form()->btnXXXL->click();
    ASSERT_TRUE(drag(*moderatorBoard, {{100, 300}, {200, 300}, {300, 300}, {400, 300}}));
    ASSERT_TRUE(maintest::waitFor(
        [&] {
            return isRed(colourAt(x, *receiver, {250, 300}));
        },
        kLimitMs))
        << "receiving board at the stroke: " << colourAt(x, *receiver, {250, 300}).red;
    // The moderator's own board is composited on its own time.
    EXPECT_TRUE(maintest::waitFor([&] { return isRed(colourAt(x, *moderatorBoard, {250, 300})); }, kLimitMs));
    EXPECT_TRUE(isWhite(colourAt(x, *receiver, {250, 400}))) << "away from the stroke the board stays white";
    EXPECT_FALSE(lines(*receiver).empty());

    // The eraser over the same path leaves white behind.
    moderatorBoard->form()->btnErase->click();
    ASSERT_TRUE(drag(*moderatorBoard, {{100, 300}, {200, 300}, {300, 300}, {400, 300}}));
    ASSERT_TRUE(maintest::waitFor([&] { return isWhite(colourAt(x, *receiver, {250, 300})); }, kLimitMs));
    EXPECT_TRUE(maintest::waitFor([&] { return isWhite(colourAt(x, *moderatorBoard, {250, 300})); }, kLimitMs));
}

TEST_F(WhiteboardOnX, TheEntryShowsUnderThePointerAndASavedPictureHasTheBoardsSize)
{
    videotest::XView x;
    ASSERT_TRUE(x.ok());
    moderatorBoard = std::make_unique<WhiteboardWidget>(true);
    moderatorBoard->move(20, 20);
    moderatorBoard->show();
    ASSERT_TRUE(placed(x, *moderatorBoard));

    moderatorBoard->form()->btnText->click();
    QWidget *view = moderatorBoard->form()->graphicsView->viewport();
    const QPoint pressed = view->mapToGlobal(QPoint(300, 200));
    ASSERT_TRUE(tavro_test::click(rootPoint(pressed)));
    QWhiteboardLineEdit *entry = moderatorBoard->entry();
    ASSERT_TRUE(maintest::waitFor([&] { return entry->isVisible(); }, kLimitMs));
    EXPECT_EQ(entry->mapToGlobal(QPoint(0, 0)), pressed);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("saved.png");
    ASSERT_TRUE(moderatorBoard->saveTo(path));
    EXPECT_EQ(QImage(path).size(), moderatorBoard->size());
}

// Boards placed before their first show, one after another as a user opens
// and closes the whiteboard: each stands where Qt maps its points.
TEST_F(WhiteboardOnX, ABoardPlacedBeforeItsFirstShowIsWhereItsPointsMap)
{
    videotest::XView x;
    ASSERT_TRUE(x.ok());
    for (int round = 0; round < 3; ++round) {
        moderatorBoard.reset();
        moderatorBoard = std::make_unique<WhiteboardWidget>(true);
        moderatorBoard->move(249, 175);
        moderatorBoard->show();
        const auto id = static_cast<xcb_window_t>(moderatorBoard->winId());
        ASSERT_TRUE(maintest::waitFor([&] { return x.isViewable(id); }, kLimitMs)) << "board " << round;
        // The window manager's later notices (the frame around the board,
        // the board mapped in it) must not move it in Qt's eyes.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const auto geometry = x.rootGeometry(id);
        ASSERT_TRUE(geometry);
        EXPECT_EQ(QPoint(geometry->first.first, geometry->first.second), moderatorBoard->mapToGlobal(QPoint(0, 0)))
            << "board " << round;
    }
}

} // namespace
