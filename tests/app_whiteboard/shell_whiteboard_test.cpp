// The main window's receiving whiteboard offscreen, with a recording facade:
// what each received whiteboard event does, and when the board closes.

#include "WhiteboardTestSupport.h"

#include "DrawMessage.h"
#include "MainTestSupport.h"
#include "LoginWidget.h"
#include "MainWindow.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

#include <memory>

using namespace whiteboardtest;

namespace {

// Both addresses name the same room and differ only in the part after the slash. receive() uses
// kModerator as its default sender, so each board opened here is the one whose sender's departure
// the last test checks.
const char kModerator[] = "9000001@conference.127.0.0.1/pc-10001";
const char kOther[] = "9000001@conference.127.0.0.1/pc-10002";
// kPage is the data of every "create" and "destroy". The tests check only what the action does,
// never the page itself.
const char kPage[] = "static/apps/drawing/index.html";

class ShellWhiteboardTest : public ::testing::Test {
protected:
    // The fake facade and the login, conference and board flags are all set before the MainWindow
    // is constructed, and each test builds a fresh window.
    void SetUp() override
    {
        CTavroCallback::registerMetaTypes();
        g_interface = &fake;
        g_isLogin = true;
        g_isInConference = true;
        g_isWhiteboardOpen = false;
        MainWindow::setPingProgram("false");
        maintest::keepUpdateCheckLocal();
        window = std::make_unique<MainWindow>();
        window->loginWidget()->hide();
    }
    // The window is destroyed and posted events are settled before the globals are reset. This
    // way, queued work from the window still finds g_interface pointing at the fake.
    void TearDown() override
    {
        window.reset();
        maintest::settle();
        g_isInConference = false;
        g_isWhiteboardOpen = false;
        g_interface = nullptr;
    }

    void receive(const std::string &action, const std::string &data, const std::string &from = kModerator)
    {
        // The signal is emitted directly, and then deferred deletions are flushed. That flush is
        // why a QPointer to a board closed by "destroy" reads null on the very next check.
        emit window->sigWhiteBoard(action, data, from);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    WhiteboardWidget *board()
    {
        // A second open board fails the current test, so a duplicate "create" cannot pass
        // unnoticed. No board gives nullptr.
        const std::vector<WhiteboardWidget *> open = boards();
        EXPECT_LE(open.size(), 1u);
        return open.empty() ? nullptr : open.front();
    }

    WhiteboardFake fake;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ShellWhiteboardTest, CreateOpensOneReceivingBoardAndDestroyClosesIt)
{
    // The spy records each emission. Argument 0 is true when the conference window is to be shown
    // and false when the board takes its place.
    QSignalSpy show(window.get(), &MainWindow::sigShowVideoWidget);

    // "destroy" without a board still shows the conference window.
    receive("destroy", kPage);
    ASSERT_EQ(show.size(), 1);
    EXPECT_TRUE(show.at(0).at(0).toBool());

    // The board opened by "create" receives only, so canDraw() is false. The spy's second entry
    // turns the conference window off.
    receive("create", kPage);
    QPointer<WhiteboardWidget> opened = board();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->canDraw());
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(g_isWhiteboardOpen);
    ASSERT_EQ(show.size(), 2);
    EXPECT_FALSE(show.at(1).at(0).toBool());

    // A second "create" changes nothing.
    receive("create", kPage);
    EXPECT_EQ(board(), opened.data());
    EXPECT_EQ(show.size(), 2);

    receive("destroy", kPage);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(g_isWhiteboardOpen);
    ASSERT_EQ(show.size(), 3);
    EXPECT_TRUE(show.at(2).at(0).toBool());

    // Leaving the conference closes the board as well.
    receive("create", kPage);
    opened = board();
    ASSERT_TRUE(opened);
    // closeWhiteboard() does not go through receive(), so the deferred deletion that closes the
    // board has to be flushed by hand.
    window->closeWhiteboard();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(g_isWhiteboardOpen);
}

// The receiving board stands in for the conference window: a second start
// of the program brings it back when it is minimised, and the conference
// window hears of the start too.
TEST_F(ShellWhiteboardTest, ASecondStartBringsBackAMinimisedBoard)
{
    // The old-style SIGNAL string counts emissions of sigMacVideoWidget. One emission is expected
    // for the single second-start message.
    QSignalSpy toView(window.get(), SIGNAL(sigMacVideoWidget()));
    receive("create", kPage);
    QPointer<WhiteboardWidget> opened = board();
    ASSERT_TRUE(opened);
    opened->showMinimized();
    ASSERT_TRUE(opened->isMinimized());
    window->slotReceiveMessage("message from other instance.");
    EXPECT_FALSE(opened->isMinimized());
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(toView.count(), 1);
}

TEST_F(ShellWhiteboardTest, EachMessageKindHasItsEffectOnTheBoard)
{
    using DrawMessage::strokeBody;
    using DrawMessage::textBody;
    // wrap() builds the envelope. With an empty body it leaves out "message": wrap("getInit", "")
    // gives {"type":"getInit"}. Otherwise the body is pasted in unquoted, so it must already be
    // JSON.
    auto wrap = [](const std::string &type, const std::string &body) {
        return body.empty() ? R"j({"type":")j" + type + R"j("})j"
                            : R"j({"message":)j" + body + R"j(,"type":")j" + type + R"j("})j";
    };
    struct Case {
        const char *name;
        std::string data;
        size_t lines;
        size_t texts;
        int getInits;
        bool cleared;
    };
    const std::string stroke = strokeBody({1, 2}, {3, 4}, "#ff0000", 8, false);
    // The expected counts include the one line and one text drawn before each message. A stroke
    // gives 2 lines and 1 text, a clear gives 0 and 0, and kinds the board ignores or JSON it
    // cannot read leave 1 and 1.
    const Case cases[] = {
        {"stroke", wrap("Whiteboard", stroke), 2, 1, 0, false},
        {"replayed stroke", wrap("init", stroke), 2, 1, 0, false},
        {"text", wrap("Whiteboard Text", textBody({5, 6}, "hi")), 1, 2, 0, false},
        {"replayed text", wrap("init Text", textBody({5, 6}, "hi")), 1, 2, 0, false},
        {"getInit", wrap("getInit", ""), 1, 1, 1, false},
        {"clear", wrap("ClearWhiteboard", ""), 0, 0, 0, true},
        {"clear with its blank", wrap("Clear Whiteboard", ""), 1, 1, 0, false},
        {"lower-case kind", wrap("whiteboard", stroke), 1, 1, 0, false},
        {"annotation kind", wrap("Annotate", stroke), 1, 1, 0, false},
        {"no JSON", "{\"type\":\"Whiteboard\"", 1, 1, 0, false},
        {"body no object", R"j({"message":"x","type":"Whiteboard"})j", 1, 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh board and closes it at the end, so nothing drawn carries over to
        // the next case.
        receive("create", kPage);
        WhiteboardWidget *b = board();
        ASSERT_NE(b, nullptr);
        // What the board holds before: one line, one text.
        b->slotDrawWhiteboard({0, 0}, {9, 9}, "source-over", "#000000", 4);
        b->slotTextWhiteboard({0, 0}, "before");
        QSignalSpy getInit(window.get(), &MainWindow::sigGetInit);
        // Clearing fake.sent here leaves only what the received message itself makes the facade
        // send.
        fake.sent.clear();

        receive("message", c.data);
        EXPECT_EQ(lines(*b).size(), c.lines);
        EXPECT_EQ(texts(*b).size(), c.texts);
        EXPECT_EQ(getInit.size(), c.getInits);
        // A received clear is never sent on, although this user's facade
        // would pass it.
        EXPECT_TRUE(fake.sent.empty());
        receive("destroy", kPage);
    }
}

TEST_F(ShellWhiteboardTest, TheBoardClosesWhenItsModeratorLeavesOrHandsTheRoleOn)
{
    QSignalSpy show(window.get(), &MainWindow::sigShowVideoWidget);
    receive("create", kPage, kModerator);
    ASSERT_NE(board(), nullptr);

    // Another participant leaves; the moderator is named again: it stays.
    emit window->sigRemoveUser(kOther);
    // The transfer names the moderator's user and resource without the conference part, and the
    // board stays open.
    emit window->sigTransferModerator("9000001@127.0.0.1/pc-10001");
    EXPECT_NE(board(), nullptr);

    // The moderator leaves.
    emit window->sigRemoveUser(kModerator);
    EXPECT_EQ(board(), nullptr);
    EXPECT_FALSE(g_isWhiteboardOpen);
    EXPECT_TRUE(show.last().at(0).toBool());

    // The moderator hands the role to another participant, or to this user.
    receive("create", kPage, kModerator);
    ASSERT_NE(board(), nullptr);
    // The moderator role passing to someone else closes the board, and so does this user being
    // granted admin. The board is reopened with "create" before each of these checks.
    emit window->sigTransferModerator("bob@127.0.0.1/pc-10002");
    EXPECT_EQ(board(), nullptr);
    receive("create", kPage, kModerator);
    ASSERT_NE(board(), nullptr);
    emit window->sigGrantAdmin();
    EXPECT_EQ(board(), nullptr);
    // The spy's last entry is true: after every close, the conference window is shown again.
    EXPECT_TRUE(show.last().at(0).toBool());
}

} // namespace
