// The shared whiteboard end to end against the local conference service:
// the program (its main window, the real facade and callback bridge) as a
// participant, a latecomer and the moderator; the scripted moderator and a
// participant who declares itself moderator as processes of their own; a
// second participant as a bare facade that records what reaches it.

#include "WhiteboardTestSupport.h"

#include "LoginWidget.h"
#include "MainTestSupport.h"
#include "MainWindow.h"
#include "ScriptedModerator.h"
#include "VideoControlWidget.h"
#include "VideoWidget.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"
#include "tavro_test_support/ignoring_callback.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <chrono>
#include <memory>
#include <mutex>

using namespace whiteboardtest;

namespace {

const char kRoom[] = "9000001"; // alice's meeting: alice is its moderator

// A participant that is only a facade: records the whiteboard messages that
// reach it.
class Recorder : public tavro_test::IgnoringCallback {
public:
    void onWhiteBoard(std::string action, std::string data, std::string) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(action + " " + data);
    }
    int count(const std::string &part) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const std::string &seen : m_seen) {
            n += seen.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

class WhiteboardService : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTavroCallback::registerMetaTypes();
        tavro_test::trustTestCa();
        service = std::make_unique<tavro_test::ConferenceService>();
        tavro_test::installDemo(*service);
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        tavro_test::FocusOptions focusOptions;
        focusOptions.participants.clear();
        focus = std::make_unique<tavro_test::Focus>(*service, *router, focusOptions);
        maintest::keepUpdateCheckLocal();
        g_isLogin = false;
        g_isInConference = false;
        g_isWhiteboardOpen = false;
        window = std::make_unique<MainWindow>();
        CGlobalInstance::getInterface();
        CGlobalInstance::setMainWindow(window.get());
        window->loginWidget()->hide();
    }
    void TearDown() override
    {
        maintest::closeMessageBoxes();
        moderator.reset();
        if (other) {
            other->LeaveConference();
            other->Logout();
            other.reset();
        }
        if (g_isInConference) {
            g_interface->LeaveConference();
        }
        ScriptedModerator::waitFor([] { return !g_isInConference; }, 5000);
        if (g_isLogin) {
            window->logout();
        }
        // Events the bridge queued before the leave (the focus's last stage
        // notification among them) reach the closing conference window while
        // the facade still exists.
        maintest::settle();
        CGlobalInstance::setMainWindow(nullptr);
        // Events already queued for the windows (the focus's stage reports)
        // run while the facade still exists.
        maintest::settle();
        window.reset();
        maintest::settle();
        CGlobalInstance::releaseInterface();
        focus.reset();
        router.reset();
        service.reset();
        g_isWhiteboardOpen = false;
    }

    QString server() const { return QString("127.0.0.1:%1").arg(service->httpsPort()); }

    void startModerator(const char *user = "alice", bool rogue = false)
    {
        moderator = std::make_unique<ScriptedModerator>(server(), user, QString(user) + "-demo", kRoom, rogue);
        ASSERT_TRUE(moderator->joined());
    }

    // The program signs in and joins the room through its own windows.
    void programJoins(const std::string &user)
    {
        const std::string host = server().toStdString();
        CGlobalInstance::setSessionText(&user_session::server, host);
        CGlobalInstance::setSessionText(&user_session::loginName, user);
        CGlobalInstance::setSessionText(&user_session::password, user + "-demo");
        TavroInterface *facade = CGlobalInstance::getInterface();
        ASSERT_EQ(facade->Login(host, user, user + "-demo", host), 0);
        CGlobalInstance::refreshDevices();
        int result = -2;
        auto signedIn = std::chrono::steady_clock::now();
        ASSERT_TRUE(ScriptedModerator::waitFor([&] {
            result = facade->JoinConference(kRoom, "");
            // -2: the signalling is not open yet. On a loaded machine its
            // handshake may run out (after 5 s); well past that, signed in
            // again, as the program does when it finds the network lost.
            if (result == -2 && std::chrono::steady_clock::now() - signedIn > std::chrono::seconds(8)) {
                facade->Login(host, user, user + "-demo", host);
                signedIn = std::chrono::steady_clock::now();
            }
            return result != -2;
        }));
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(ScriptedModerator::waitFor([] { return bool(g_isInConference); }));
    }

    // Another participant, a bare facade.
    void otherJoins(const std::string &user)
    {
        other.reset(getTavroInterface());
        other->SetCallback(&recorder);
        const std::string host = server().toStdString();
        ASSERT_EQ(other->Login(host, user, user + "-demo", host), 0);
        int result = -2;
        ASSERT_TRUE(ScriptedModerator::waitFor([&] {
            result = other->JoinConference(kRoom, "");
            if (result == -2) {
                other->LeaveConference();
            }
            return result != -2;
        }));
        ASSERT_EQ(result, 0);
    }

    // Waits until the room has `count` members: a message to the room
    // reaches only those who are in it.
    bool membersInRoom(size_t count)
    {
        return ScriptedModerator::waitFor([&] {
            for (const std::string &room : router->rooms()) {
                if (room.rfind(kRoom, 0) == 0) {
                    return router->members(room).size() == count;
                }
            }
            return false;
        });
    }

    WhiteboardWidget *theBoard()
    {
        const std::vector<WhiteboardWidget *> open = boards();
        return open.size() == 1 ? open.front() : nullptr;
    }

    // Frames that the service received, from every connection, holding text.
    int framesWith(const std::string &text) const
    {
        int n = 0;
        for (int id : service->connections()) {
            for (const std::string &frame : service->frames(id)) {
                n += frame.find(text) != std::string::npos ? 1 : 0;
            }
        }
        return n;
    }

    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ScriptedModerator> moderator;
    std::unique_ptr<TavroInterface> other;
    Recorder recorder;
};

TEST_F(WhiteboardService, TheModeratorsDrawingReachesEveryParticipantAndOneClearClearsAll)
{
    startModerator();
    ASSERT_TRUE(moderator->isModerator());
    programJoins("bob");
    otherJoins("carol");
    ASSERT_TRUE(membersInRoom(3));
    // A participant the moderator sees after its board opened gets the
    // board again, and every member asks for a replay once more.
    ASSERT_TRUE(moderator->saw("Bob"));
    ASSERT_TRUE(moderator->saw("Carol"));

    ASSERT_EQ(moderator->run("open"), 0);
    // Every member asks for the drawing so far (the moderator too, on the
    // room's echo): three empty replays before anything is drawn.
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return theBoard() != nullptr && moderator->replays() == 3; }))
        << "boards " << boards().size() << ", replays " << moderator->replays() << ", create at carol "
        << recorder.count("create");
    WhiteboardWidget *board = theBoard();
    EXPECT_FALSE(board->canDraw());
    EXPECT_TRUE(g_isWhiteboardOpen);

    ASSERT_EQ(moderator->run("stroke 10 10 200 120 #ff0000 8"), 0);
    ASSERT_EQ(moderator->run("stroke 200 120 300 300 #ffffff 16"), 0);
    ASSERT_EQ(moderator->run("text 50 60 Hello \"board\" {x} 白板"), 0);
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return lines(*board).size() == 2 && texts(*board).size() == 1; }));
    EXPECT_EQ(lines(*board)[0].color, "#ff0000");
    EXPECT_EQ(lines(*board)[1].color, "#ffffff");
    EXPECT_EQ(lines(*board)[1].width, 16);
    EXPECT_EQ(texts(*board)[0]->toPlainText(), QString::fromUtf8("Hello \"board\" {x} 白板"));
    EXPECT_EQ(texts(*board)[0]->pos(), QPointF(50, 60));
    ASSERT_TRUE(ScriptedModerator::waitFor(
        [&] { return recorder.count("\"type\":\"Whiteboard\"") == 2 && recorder.count("Whiteboard Text") == 1; }));

    // The clear empties every board; nobody sends it on.
    ASSERT_EQ(moderator->run("clear"), 0);
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return board->scene()->items().isEmpty(); }));
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return recorder.count("ClearWhiteboard") == 1; }));
    maintest::settle();
    EXPECT_EQ(framesWith("ClearWhiteboard"), 1);

    // "destroy" closes the receiving board.
    ASSERT_EQ(moderator->run("close"), 0);
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return boards().empty(); }));
    EXPECT_FALSE(g_isWhiteboardOpen);
}

TEST_F(WhiteboardService, ALatecomerGetsTheLinesAndTextsReplayed)
{
    startModerator();
    ASSERT_EQ(moderator->run("open"), 0);
    ASSERT_EQ(moderator->run("stroke 10 10 100 100 #00aa00 8"), 0);
    ASSERT_EQ(moderator->run("stroke 100 100 150 50 #00aaff 4"), 0);
    ASSERT_EQ(moderator->run("text 300 40 Agenda"), 0);
    ASSERT_EQ(moderator->run("text 300 80 Next steps"), 0);

    // The program joins later: the moderator opens the board for it again
    // and replays what it drew on the request that follows.
    programJoins("bob");
    ASSERT_TRUE(ScriptedModerator::waitFor([&] {
        WhiteboardWidget *board = theBoard();
        return board != nullptr && lines(*board).size() >= 2 && texts(*board).size() >= 2;
    }));
    WhiteboardWidget *board = theBoard();
    EXPECT_EQ(lines(*board)[0].color, "#00aa00");
    EXPECT_EQ(lines(*board)[1].end, QPointF(150, 50));
    EXPECT_EQ(texts(*board)[0]->toPlainText(), "Agenda");
    EXPECT_EQ(texts(*board)[1]->toPlainText(), "Next steps");
    EXPECT_GE(moderator->replays(), 1);
}

TEST_F(WhiteboardService, AParticipantWhoDeclaresItselfModeratorChangesNothing)
{
    startModerator();
    programJoins("bob");
    ScriptedModerator rogue(server(), "carol", "carol-demo", kRoom, true);
    ASSERT_TRUE(rogue.joined());
    ASSERT_TRUE(membersInRoom(3));
    ASSERT_TRUE(moderator->saw("Bob"));
    ASSERT_TRUE(moderator->saw("Carol"));
    EXPECT_FALSE(rogue.isModerator());

    // Its "create" opens nothing.
    ASSERT_EQ(rogue.run("open"), 0);
    ASSERT_EQ(rogue.run("stroke 1 1 2 2 #000000 8"), 0);
    maintest::settle();
    EXPECT_TRUE(boards().empty());

    // The moderator's board opens (the requests of all three members have
    // had their empty replay) and draws; the rogue's strokes, clear and
    // destroy change nothing on it.
    ASSERT_EQ(moderator->run("open"), 0);
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return theBoard() != nullptr && moderator->replays() == 3; }));
    maintest::settle();
    ASSERT_EQ(moderator->run("stroke 10 10 20 20 #ff0000 8"), 0);
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return lines(*theBoard()).size() == 1; }));
    WhiteboardWidget *board = theBoard();
    ASSERT_EQ(rogue.run("stroke 30 30 40 40 #000000 8"), 0);
    ASSERT_EQ(rogue.run("text 5 5 rogue"), 0);
    ASSERT_EQ(rogue.run("clear"), 0);
    ASSERT_EQ(rogue.run("close"), 0);
    // The moderator's next stroke arrives after the rogue's stanzas.
    ASSERT_EQ(moderator->run("stroke 20 20 30 30 #ff0000 8"), 0);
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return lines(*board).size() == 2; }));
    EXPECT_EQ(theBoard(), board);
    EXPECT_TRUE(texts(*board).empty());
    EXPECT_EQ(lines(*board)[1].start, QPointF(20, 20));
}

TEST_F(WhiteboardService, TheProgramAsModeratorDrawsOnItsOwnBoardOnly)
{
    programJoins("alice");
    ASSERT_TRUE(g_interface->IsModerator());
    otherJoins("carol");
    ASSERT_TRUE(membersInRoom(2));
    VideoWidget *view = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        view = view ? view : qobject_cast<VideoWidget *>(widget);
    }
    ASSERT_NE(view, nullptr);
    // The program has taken Carol's arrival first: the moderator opens the
    // board again for a participant who arrives while it is open, so an
    // arrival taken after the click would send her a second "create".
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return view->rowItems().size() == 2; }));
    view->controlBar()->findChild<QAbstractButton *>("m_btnWhiteboard")->click();
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return recorder.count("create") == 1; }));
    // Carol's request for the drawing so far, and the room's echo of the
    // "create", have come back by now: one board, the drawing one.
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return framesWith("getInit") >= 2; }));
    maintest::settle();
    WhiteboardWidget *board = theBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->canDraw());

    board->slotMousePress({10, 10});
    board->slotMouseMove({60, 40});
    board->slotMouseRelease({60, 40});
    ASSERT_TRUE(ScriptedModerator::waitFor([&] { return recorder.count("\"type\":\"Whiteboard\"") == 1; }));
    EXPECT_EQ(boards().size(), 1u);
}

} // namespace
