// Whole calls against the local conference service with the real libraries:
// the program (main window, real facade, real callback bridge) calls the
// demo accounts that accept and join, answer busy, refuse and never answer,
// and a second real client calls the program; both ends reach their
// meeting, the words of a third party change nothing, and every call lands
// in the program's recent calls. The program and a second client that call
// each other at once meet in one meeting; a repeated call press rings once;
// invite floods cost a bounded number of pop-ups, answers and rows, a
// contact still rings after a flood of strangers, and a contact who calls
// again and again rings each time; a call button pressed on a user whose
// call rings here answers that call.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "CallBook.h"
#include "Clock.h"
#include "ContactItem.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "RingCallWidget.h"
#include "RecentsItem.h"
#include "RingingWidget.h"
#include "ui_MainWindow.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/demo_calls.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"
#include "tavro_test_support/ignoring_callback.h"
#include "tavro_test_support/sign_in.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

using maintest::waitFor;
using namespace std::chrono_literals;

namespace {

// A second client: the real facade with a callback that keeps the call words.
class WordLog : public tavro_test::IgnoringCallback {
public:
    struct Word {
        std::string from, type, room, nickname, password;
        int isCaller;
    };
    void onRingCall(std::string from, std::string type, std::string room, std::string nickname, int, int isCaller,
                    std::string password) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_words.push_back({from, type, room, nickname, password, isCaller});
    }
    void onLogin(int code, login_result result) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (code == 200) {
            m_jid = result.jid;
        }
    }
    void onNetworkError() override { ++m_networkErrors; }
    std::vector<Word> words() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_words;
    }
    // The address of the last successful sign-in.
    std::string jid() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_jid;
    }
    int networkErrors() const { return m_networkErrors.load(); }
    std::optional<Word> find(const std::string &type) const
    {
        for (const Word &w : words()) {
            if (w.type == type) {
                return w;
            }
        }
        return std::nullopt;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Word> m_words;
    std::string m_jid;
    std::atomic<int> m_networkErrors{0};
};

RingCallWidget *popup()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<RingCallWidget *>(w); p != nullptr && p->isVisible()) {
            return p;
        }
    }
    return nullptr;
}

// Counts the incoming pop-ups that were shown.
class PopupShows : public QObject {
public:
    PopupShows() { qApp->installEventFilter(this); }
    ~PopupShows() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<RingCallWidget *>(watched) != nullptr) {
            ++count;
        }
        return false;
    }
};

RingingWidget *outgoing()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *r = qobject_cast<RingingWidget *>(w); r != nullptr && r->isVisible()) {
            return r;
        }
    }
    return nullptr;
}

struct Crossing;

class CallsService : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavro_test::trustTestCa();
        tavro_test::ServiceOptions options;
        m_service = std::make_unique<tavro_test::ConferenceService>(options);
        tavro_test::installDemo(*m_service);
        m_router = std::make_unique<tavro_test::RoomRouter>(*m_service);
        m_focus = std::make_unique<tavro_test::Focus>(*m_service, *m_router);
        tavro_test::DemoCallOptions calls;
        calls.answerDelay = 300ms;
        calls.stay = 1500ms;
        m_calls = std::make_unique<tavro_test::DemoCalls>(*m_service, *m_router, calls);
        maintest::keepUpdateCheckLocal();
        g_isLogin = false;
        g_isInConference = false;
        g_ringUserId.clear();
        CGlobalInstance::getInterface();
        m_window = std::make_unique<MainWindow>();
        CGlobalInstance::setMainWindow(m_window.get());
        m_window->loginWidget()->hide();
    }

    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<RingCallWidget *>(w) != nullptr || qobject_cast<RingingWidget *>(w) != nullptr) {
                w->close();
            }
        }
        maintest::closeMessageBoxes();
        if (m_peer != nullptr) {
            m_peer->LeaveConference();
            m_peer->Logout();
            delete m_peer;
            m_peer = nullptr;
        }
        if (g_isLogin) {
            m_window->logout();
        }
        CGlobalInstance::setMainWindow(nullptr);
        CGlobalInstance::releaseInterface();
        m_window.reset();
        maintest::settle();
        m_calls.reset();
        m_focus.reset();
        m_router.reset();
        m_service.reset();
        g_isInConference = false;
        CGlobalInstance::clearUserList();
        Clock::reset();
    }

    std::string server() const { return "127.0.0.1:" + std::to_string(m_service->httpsPort()); }

    void signIn(const std::string &user, const std::string &password)
    {
        CGlobalInstance::setSessionText(&user_session::server, server());
        CGlobalInstance::setSessionText(&user_session::loginName, user);
        CGlobalInstance::setSessionText(&user_session::password, password);
        ASSERT_EQ(CGlobalInstance::getInterface()->Login(server(), user, password, server()), 0);
        // Signed in once the service has the program's signalling open:
        // nothing sent to the program before reaches it. (On a loaded
        // machine the first handshake may run out; the program then
        // connects again.)
        ASSERT_TRUE(waitFor([&] { return signallingOpen(CGlobalInstance::sessionText(&user_session::userJid)); }))
            << "the program's signalling never opened";
    }

    // Whether the service holds an open signalling connection of the user
    // whose address is jid.
    bool signallingOpen(const std::string &jid) const
    {
        const std::string uid = jid.substr(0, jid.find('@'));
        for (int id : m_service->connections()) {
            const auto connection = m_service->connection(id);
            if (!uid.empty() && connection && connection->query.count("uid") != 0 &&
                connection->query.at("uid") == uid) {
                return true;
            }
        }
        return false;
    }

    // The second client, signed in as `user` once the service has its
    // signalling open, as the program above. A handshake that runs out is
    // reported to it as a network error; it then signs in again, as the
    // program does.
    void signInPeer(const std::string &user)
    {
        m_peer = getTavroInterface();
        m_peer->SetCallback(&m_peerWords);
        ASSERT_TRUE(
            tavro_test::signInUntilOpen([&] { return m_peer->Login(server(), user, user + "-demo", server()) == 0; },
                                        [&] { return signallingOpen(m_peerWords.jid()); },
                                        [&] { return m_peerWords.networkErrors(); },
                                        [](const std::function<bool()> &pred) { waitFor(pred); }))
            << "the signalling of " << user << " never opened";
    }

    // The call button of the contact row of userId (video: the video
    // button, else the audio one) as the contacts list shows it now; each
    // contact list that comes makes the rows again.
    QToolButton *findCallButton(const std::string &userId, bool video) const
    {
        for (ContactItem *item : m_window->findChildren<ContactItem *>()) {
            if (item->userId() == userId) {
                return item->findChild<QToolButton *>(video ? "btnVideo" : "btnAudio");
            }
        }
        return nullptr;
    }

    // The same, once the contacts page shows the row.
    QToolButton *callButton(const std::string &userId, bool video)
    {
        m_window->selectPage(4);
        QToolButton *button = nullptr;
        waitFor([&] {
            button = findCallButton(userId, video);
            return button != nullptr;
        });
        return button;
    }

    // Presses a call button of the contact row of userId, as the user does,
    // until the outgoing window opens.
    void call(const std::string &userId, bool video)
    {
        ASSERT_NE(callButton(userId, video), nullptr);
        // The signalling connection of a fresh sign-in may still be opening.
        ASSERT_TRUE(waitFor([&] {
            if (QToolButton *button = findCallButton(userId, video)) {
                button->click();
            }
            return outgoing() != nullptr;
        }));
    }

    // The recent-call rows of the main window, by user id.
    std::vector<RecentsItem *> recentRows(const std::string &userId) const
    {
        std::vector<RecentsItem *> rows;
        for (RecentsItem *item : m_window->findChildren<RecentsItem *>()) {
            if (item->userId() == userId) {
                rows.push_back(item);
            }
        }
        return rows;
    }

    // The call words of `type` that the program sent to `to` (a full address,
    // or a bare one for every device), as the service received them.
    int sentWords(const std::string &type, const std::string &to) const
    {
        const std::string programJid = CGlobalInstance::sessionText(&user_session::userJid);
        int count = 0;
        for (int id : m_service->connections()) {
            const std::optional<tavro_test::WsConnection> conn = m_service->connection(id);
            if (!conn || tavro_test::RoomRouter::connectionJid(*conn) != programJid) {
                continue;
            }
            for (const std::string &frame : m_service->frames(id)) {
                if (frame.find("type=\"" + type + "\"") != std::string::npos &&
                    (frame.find("to=\"" + to + "\"") != std::string::npos ||
                     frame.find("to=\"" + to + "/") != std::string::npos)) {
                    ++count;
                }
            }
        }
        return count;
    }

    // Retries a join that the just-opened connection refuses with -2.
    static int whenOpen(const std::function<int()> &join, const std::function<void()> &undo)
    {
        int result = -2;
        waitFor([&] {
            result = join();
            if (result == -2) {
                undo();
            }
            return result != -2;
        });
        return result;
    }

    // Both sides call at once (below).
    void crossingCall(const Crossing &c);

    std::unique_ptr<tavro_test::ConferenceService> m_service;
    std::unique_ptr<tavro_test::RoomRouter> m_router;
    std::unique_ptr<tavro_test::Focus> m_focus;
    std::unique_ptr<tavro_test::DemoCalls> m_calls;
    std::unique_ptr<MainWindow> m_window;
    TavroInterface *m_peer = nullptr;
    WordLog m_peerWords;
};

TEST_F(CallsService, AnAcceptedCallMeetsInTheCallersMeetingAndLandsInTheRecentCalls)
{
    signIn("demo", "demo-demo");
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    call("10021", true);
    // Ann accepts; the program starts its meeting, sends the room, and the
    // outgoing window closes.
    ASSERT_TRUE(waitFor([] { return g_isInConference.load(); }));
    ASSERT_TRUE(waitFor([] { return outgoing() == nullptr; }));
    const std::string room = CGlobalInstance::meetingText(&meeting_info::conferenceId);
    EXPECT_EQ(room, "8000009");
    // Ann comes into the room and, after a while, leaves: the call ends answered.
    ASSERT_TRUE(waitFor([&] { return recents.count() == 1; }));
    const RECENTITEM item = recents.at(0).at(0).value<RECENTITEM>();
    EXPECT_EQ(item.userid, "10021");
    EXPECT_EQ(item.username, "Ann Answer");
    EXPECT_EQ(item.calltype, 1);
    EXPECT_TRUE(m_window->callRecords().empty());
    EXPECT_EQ(recentRows("10021").size(), 1u);
}

TEST_F(CallsService, BusyRefusedAndUnansweredCallsEachEndOnceWithoutDuration)
{
    signIn("demo", "demo-demo");
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    const struct {
        const char *id;
        const char *name;
        const char *shown; // the answer the window shows, empty for none
    } cases[] = {
        {"10022", "Bill Busy", "Bill Busyis busy,Please ring later"},
        {"10023", "Rita Refuse", "Rita Refuseis rejected,Please ring later"},
        {"10024", "Nora Silent", ""},
    };
    int done = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        call(c.id, false);
        QPointer<RingingWidget> window = outgoing();
        ASSERT_NE(window, nullptr);
        auto *text = window->findChild<QLabel *>("lblWaiting");
        if (*c.shown != '\0') {
            // The answer stays on screen until the test has read it; the
            // window's own minute for an answer does not run out meanwhile.
            window->findChild<QTimer *>("answerShownTimer")->setInterval(3600000);
            ASSERT_TRUE(waitFor([&] { return text->text() == c.shown; }));
            ASSERT_TRUE(maintest::runOut(window, "answerShownTimer"));
        } else {
            // Nobody answers: the minute runs out.
            ASSERT_TRUE(maintest::runOut(window, "timeoutTimer"));
            ASSERT_TRUE(waitFor([] { return maintest::showsMessage(600111); }));
        }
        ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
        ++done;
        ASSERT_EQ(recents.count(), done);
        EXPECT_EQ(recents.at(done - 1).at(0).value<RECENTITEM>().userid, c.id);
        EXPECT_EQ(recents.at(done - 1).at(0).value<RECENTITEM>().duration, 0);
    }
    EXPECT_FALSE(g_isInConference);
    QTest::qWait(500);
    EXPECT_EQ(recents.count(), 3);
    EXPECT_EQ(m_window->form()->recentsListWidget->count(), 3);

    // A recent-call row calls again.
    ASSERT_EQ(recentRows("10022").size(), 1u);
    QToolButton *again = recentRows("10022")[0]->findChild<QToolButton *>("btnAudio");
    ASSERT_NE(again, nullptr);
    again->click();
    QPointer<RingingWidget> window = outgoing();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
    EXPECT_EQ(recents.count(), 4);
}

TEST_F(CallsService, ASecondClientCallsTheProgramWhichJoinsItsMeetingAndThirdPartiesChangeNothing)
{
    signIn("demo", "demo-demo");
    signInPeer("carol");
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    const std::string programJid = CGlobalInstance::sessionText(&user_session::userJid);
    const std::string programBare = programJid.substr(0, programJid.find('/'));
    const std::string eve = "10004@" + programBare.substr(programBare.find('@') + 1) + "/pc-eve";

    // Carol rings the demo user; the pop-up names her as the contact list
    // does, which the program has asked for at the sign-in.
    ASSERT_TRUE(waitFor([&] { return !m_window->contactList().empty(); }));
    ASSERT_EQ(whenOpen([&] { return m_peer->RingCall("10009", "invite", "", "Demo User", 0, 0, "1700000000", ""); },
                       [] {}),
              0);
    ASSERT_TRUE(waitFor([] { return popup() != nullptr; }));
    EXPECT_EQ(popup()->findChild<QLabel *>("lblRingTitle")->text(), "Carol Video call");

    // Someone else withdraws Carol's call, sends a room, or says it was
    // handled: the pop-up rings on and nothing is joined.
    m_calls->sendWord(eve, programBare, "reject", "", "Eve", 0, 1);
    m_calls->sendWord(eve, programBare, "join", "8000004", "Eve", 0, 0, "x");
    m_calls->sendWord(eve, programBare, "processed", "", "");
    QTest::qWait(500);
    ASSERT_NE(popup(), nullptr);
    EXPECT_FALSE(g_isInConference);

    // The demo user accepts; Carol starts her meeting and sends its room.
    QTest::mouseClick(popup()->findChild<QPushButton *>("btnAccept"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return m_peerWords.find("accept").has_value(); }));
    const WordLog::Word accept = *m_peerWords.find("accept");
    EXPECT_EQ(accept.from, programJid);
    ASSERT_EQ(whenOpen([&] { return m_peer->StartOwnConference(); }, [&] { m_peer->LeaveConference(); }), 0);
    ASSERT_EQ(m_peer->RingCall(accept.from, "join", "8000003", "Carol", 0, 0, "", ""), 0);
    ASSERT_TRUE(waitFor([] { return g_isInConference.load(); }));
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::conferenceId), "8000003");
    EXPECT_EQ(g_ringUserId, "10003");

    // Carol leaves: the program's call ends answered.
    m_peer->LeaveConference();
    ASSERT_TRUE(waitFor([&] { return recents.count() == 1; }));
    const RECENTITEM item = recents.at(0).at(0).value<RECENTITEM>();
    EXPECT_EQ(item.userid, "10003");
    EXPECT_EQ(item.calltype, 0);
    EXPECT_EQ(recentRows("10003").size(), 1u);
}

TEST_F(CallsService, ACallFromInsideAConferenceBringsTheCalleeIntoThatConference)
{
    signIn("demo", "demo-demo");
    TavroInterface *facade = CGlobalInstance::getInterface();
    ASSERT_EQ(CGlobalInstance::checkDevices(), 0); // as the join button does first
    ASSERT_EQ(whenOpen([&] { return facade->JoinConference("9000091", ""); }, [&] { facade->LeaveConference(); }), 0);
    CGlobalInstance::setMeetingText(&meeting_info::joinPassword, "");
    ASSERT_TRUE(g_isInConference);
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));

    call("10021", true);
    ASSERT_TRUE(waitFor([] { return outgoing() == nullptr; }));
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::conferenceId), "9000091");
    // Ann comes into this room and leaves again.
    auto annPresent = [] {
        for (const auto &entry : CGlobalInstance::getUserList()) {
            if (entry.second.nickname == "Ann Answer") {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(waitFor(annPresent));
    ASSERT_TRUE(waitFor([&] { return recents.count() == 1; }));
    EXPECT_EQ(recents.at(0).at(0).value<RECENTITEM>().userid, "10021");
    EXPECT_FALSE(annPresent());
    EXPECT_TRUE(g_isInConference);
}

TEST_F(CallsService, ARepeatedCallPressOpensOneWindowAndSendsOneInvite)
{
    signIn("demo", "demo-demo");
    const std::string programJid = CGlobalInstance::sessionText(&user_session::userJid);
    const std::string programBare = programJid.substr(0, programJid.find('/'));
    const std::string nora = "10024@" + programBare.substr(programBare.find('@') + 1);
    call("10024", false);
    QPointer<RingingWidget> window = outgoing();
    ASSERT_NE(window, nullptr);
    ContactItem *row = nullptr;
    for (ContactItem *item : m_window->findChildren<ContactItem *>()) {
        if (item->userId() == "10024") {
            row = item;
        }
    }
    ASSERT_NE(row, nullptr);
    for (int press = 0; press < 3; ++press) {
        row->findChild<QToolButton *>("btnAudio")->click();
        row->findChild<QToolButton *>("btnVideo")->click();
    }
    maintest::settle();
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        windows += qobject_cast<RingingWidget *>(w) != nullptr && w->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(windows, 1);

    // Hang up: one withdrawal follows the one invite on the wire.
    QTest::mouseClick(window->findChild<QPushButton *>("btnHangup"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return sentWords("reject", nora) == 1; }));
    EXPECT_EQ(sentWords("invite", nora), 1);
    maintest::settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(outgoing(), nullptr);
}

// Carol rings the program; before anyone presses Accept, the user presses
// call on Carol's contact row: that answers her call, and Carol's meeting
// takes them both.
TEST_F(CallsService, CallingAUserWhoseCallRingsHereAnswersThatCall)
{
    signIn("demo", "demo-demo");
    signInPeer("carol");
    ASSERT_EQ(whenOpen([&] { return m_peer->RingCall("10009", "invite", "", "Demo User", 0, 0, "1700000000", ""); },
                       [] {}),
              0);
    ASSERT_TRUE(waitFor([] { return popup() != nullptr; }));
    const std::string programJid = CGlobalInstance::sessionText(&user_session::userJid);

    QPointer<QToolButton> button = callButton("10003", false);
    ASSERT_FALSE(button.isNull());
    button->click();
    ASSERT_TRUE(waitFor([&] { return m_peerWords.find("accept").has_value(); }));
    EXPECT_EQ(m_peerWords.find("accept")->from, programJid);
    EXPECT_FALSE(m_peerWords.find("invite").has_value());
    EXPECT_EQ(outgoing(), nullptr);
    EXPECT_EQ(popup(), nullptr);

    // Carol goes on as for any accept: her meeting, then its room.
    ASSERT_EQ(whenOpen([&] { return m_peer->StartOwnConference(); }, [&] { m_peer->LeaveConference(); }), 0);
    ASSERT_EQ(m_peer->RingCall(programJid, "join", "8000003", "Carol", 0, 0, "", ""), 0);
    ASSERT_TRUE(waitFor([] { return g_isInConference.load(); }));
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::conferenceId), "8000003");
    auto together = [&] {
        for (const std::string &r : m_router->rooms()) {
            if (r.rfind("8000003@", 0) != 0) {
                continue;
            }
            bool program = false, carol = false;
            for (const tavro_test::RoomMember &m : m_router->members(r)) {
                program = program || m.jid.rfind("10009@", 0) == 0;
                carol = carol || m.jid.rfind("10003@", 0) == 0;
            }
            return program && carol;
        }
        return false;
    };
    EXPECT_TRUE(waitFor(together));
    for (const WordLog::Word &w : m_peerWords.words()) {
        EXPECT_NE(w.type, "reject");
        EXPECT_NE(w.type, "busy");
    }
}

// The program and a second client call each other at the same moment. The
// second client speaks as this program does: the side whose address sorts
// first answers the other's invite with "accept"; the other side takes it as
// the answer to its own call and sends its meeting. Either way round, both
// end in one meeting and nobody waits for the time-out.
struct Crossing {
    const char *program; // signs in the program
    const char *programId;
    const char *peer; // signs in the second client
    const char *peerId;
    const char *peerRoom; // the second client's own meeting
    bool programAnswers;  // the program's address sorts first
};

void CallsService::crossingCall(const Crossing &c)
{
    signIn(c.program, std::string(c.program) + "-demo");
    signInPeer(c.peer);
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));

    // Both press call.
    call(c.peerId, true);
    ASSERT_EQ(whenOpen([&] { return m_peer->RingCall(c.programId, "invite", "", "Peer", 0, 0, "1700000000", ""); },
                       [] {}),
              0);
    ASSERT_TRUE(waitFor([&] { return m_peerWords.find("invite").has_value(); }));
    const std::string programJid = m_peerWords.find("invite")->from;

    std::string room;
    if (c.programAnswers) {
        // The program answers the crossing invite; the peer starts its
        // meeting and sends the room.
        ASSERT_TRUE(waitFor([&] { return m_peerWords.find("accept").has_value(); }));
        EXPECT_EQ(m_peerWords.find("accept")->from, programJid);
        ASSERT_EQ(whenOpen([&] { return m_peer->StartOwnConference(); }, [&] { m_peer->LeaveConference(); }), 0);
        room = c.peerRoom;
        ASSERT_EQ(m_peer->RingCall(programJid, "join", room, c.peer, 0, 0, "", ""), 0);
    } else {
        // The peer answers; the program starts its meeting and sends the room.
        ASSERT_EQ(m_peer->RingCall(programJid, "accept", "", c.peer, 0, 0, "", ""), 0);
        ASSERT_TRUE(waitFor([&] { return m_peerWords.find("join").has_value(); }));
        const WordLog::Word join = *m_peerWords.find("join");
        room = join.room;
        ASSERT_EQ(whenOpen([&] { return m_peer->JoinConference(join.room, join.password); },
                           [&] { m_peer->LeaveConference(); }),
                  0);
    }
    ASSERT_TRUE(waitFor([] { return g_isInConference.load(); }));
    EXPECT_EQ(CGlobalInstance::meetingText(&meeting_info::conferenceId), room);
    ASSERT_TRUE(waitFor([] { return outgoing() == nullptr; }));
    EXPECT_EQ(popup(), nullptr);

    // One room holds both.
    auto together = [&] {
        for (const std::string &r : m_router->rooms()) {
            if (r.rfind(room + "@", 0) != 0) {
                continue;
            }
            bool program = false, peer = false;
            for (const tavro_test::RoomMember &m : m_router->members(r)) {
                program = program || m.jid.rfind(std::string(c.programId) + "@", 0) == 0;
                peer = peer || m.jid.rfind(std::string(c.peerId) + "@", 0) == 0;
            }
            return program && peer;
        }
        return false;
    };
    EXPECT_TRUE(waitFor(together));
    // Nothing was withdrawn or refused, and no call ended unanswered.
    for (const WordLog::Word &w : m_peerWords.words()) {
        EXPECT_NE(w.type, "reject");
        EXPECT_NE(w.type, "busy");
    }
    EXPECT_EQ(recents.count(), 0);
    EXPECT_FALSE(maintest::showsMessage(600111));
}

TEST_F(CallsService, CrossingCallsMeetInThePeersMeetingWhenTheProgramSortsFirst)
{
    crossingCall({"carol", "10003", "demo", "10009", "8000009", true});
}

TEST_F(CallsService, CrossingCallsMeetInTheProgramsMeetingWhenThePeerSortsFirst)
{
    crossingCall({"demo", "10009", "carol", "10003", "8000003", false});
}

// Invite floods through the service, from strangers that the room router
// delivers as any address: what each sender x stanza costs the program.
TEST_F(CallsService, InviteFloodsCostABoundedNumberOfPopupsAnswersAndRows)
{
    signIn("demo", "demo-demo");
    const std::string programJid = CGlobalInstance::sessionText(&user_session::userJid);
    const std::string programBare = programJid.substr(0, programJid.find('/'));
    const std::string domain = programBare.substr(programBare.find('@') + 1);
    const std::string nora = tavro_test::DemoCalls::deviceOf("10024", domain);
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    auto rowsOf = [&](const std::string &userId) {
        int rows = 0;
        for (const QList<QVariant> &r : recents) {
            rows += r.at(0).value<RECENTITEM>().userid.toStdString() == userId ? 1 : 0;
        }
        return rows;
    };

    const struct {
        const char *name;
        std::vector<std::string> senders; // user ids
        int repeat;                       // invites per sender
        bool withdraw;                    // each invite followed by the caller's "reject"
        bool inConference;
        int popupsShown;
        int onScreen;
        std::vector<int> busy; // "busy" answers per sender
        std::vector<int> rows; // missed-call rows per sender
    } cases[] = {
        {"one caller, 20 invite/withdraw pairs", {"10101"}, 20, true, false, 3, 0, {1}, {1}},
        // The test screen (800 x 600) holds three pop-ups: strangers ring in
        // two of them.
        {"six callers at once",
         {"10111", "10112", "10113", "10114", "10115", "10116"},
         1,
         false,
         false,
         2,
         2,
         {0, 0, 1, 1, 1, 1},
         {0, 0, 1, 1, 1, 1}},
        {"one caller, 20 invites during a conference", {"10121"}, 20, false, true, 0, 0, {1}, {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inConference && !g_isInConference) {
            TavroInterface *facade = CGlobalInstance::getInterface();
            ASSERT_EQ(whenOpen([&] { return facade->JoinConference("9000091", ""); },
                               [&] { facade->LeaveConference(); }),
                      0);
            ASSERT_TRUE(g_isInConference);
        }
        // The program calls Nora (who never answers); her "busy" after the
        // flood marks the end of it: words are handled in order.
        call("10024", false);
        QPointer<RingingWidget> marker = outgoing();
        ASSERT_NE(marker, nullptr);
        const int processedBefore = sentWords("processed", programBare);

        PopupShows shows;
        for (int i = 0; i < c.repeat; ++i) {
            for (const std::string &sender : c.senders) {
                const std::string from = sender + "@" + domain + "/pc-flood";
                m_calls->sendWord(from, programBare, "invite", "", "Demo User", 0, 0);
                if (c.withdraw) {
                    m_calls->sendWord(from, programBare, "reject", "", "Demo User", 0, 1);
                }
            }
        }
        m_calls->sendWord(nora, programBare, "busy", "", "Nora Silent");
        auto *text = marker->findChild<QLabel *>("lblWaiting");
        ASSERT_TRUE(waitFor([&] { return marker.isNull() || text->text().contains("busy"); }));
        // The program's answers before the marker's reached the service.
        ASSERT_TRUE(waitFor([&] { return sentWords("processed", programBare) > processedBefore; }));

        EXPECT_EQ(shows.count, c.popupsShown);
        int onScreen = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            onScreen += qobject_cast<RingCallWidget *>(w) != nullptr && w->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(onScreen, c.onScreen);
        for (size_t i = 0; i < c.senders.size(); ++i) {
            SCOPED_TRACE(c.senders[i]);
            EXPECT_EQ(sentWords("busy", c.senders[i] + "@" + domain), c.busy[i]);
            EXPECT_EQ(rowsOf(c.senders[i]), c.rows[i]);
        }
        // The pop-ups still ringing go, as the user closes them.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<RingCallWidget *>(w) != nullptr && w->isVisible()) {
                w->close();
            }
        }
        ASSERT_TRUE(waitFor([&] { return marker.isNull(); }));
    }
}

// Twelve strangers ring at once and take the pop-up places and answers that
// strangers may have; Carol, a contact, calls a few seconds later: her call
// rings, and when she gives up it is a recent call.
TEST_F(CallsService, AContactStillRingsAndIsRecordedAfterAFloodOfStrangers)
{
    signIn("demo", "demo-demo");
    const std::string programJid = CGlobalInstance::sessionText(&user_session::userJid);
    const std::string programBare = programJid.substr(0, programJid.find('/'));
    const std::string domain = programBare.substr(programBare.find('@') + 1);
    // The program knows its contacts after the sign-in, whichever page shows.
    ASSERT_TRUE(waitFor([&] { return !m_window->contactList().empty(); }));
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    PopupShows shows;

    for (int i = 0; i < 12; ++i) {
        m_calls->sendWord(std::to_string(10131 + i) + "@" + domain + "/pc-flood", programBare, "invite", "",
                          "Demo User", 0, 0);
    }
    auto strangersAnswered = [&] {
        int busy = 0;
        for (int i = 0; i < 12; ++i) {
            busy += sentWords("busy", std::to_string(10131 + i) + "@" + domain);
        }
        return busy;
    };
    // The test screen holds three pop-ups; strangers ring in two of them,
    // and the busy answers that strangers may have go to the others.
    ASSERT_TRUE(waitFor([&] { return strangersAnswered() == 10; }));
    ASSERT_EQ(shows.count, 2);

    const std::string carol = "10003@" + domain + "/pc-carol";
    m_calls->sendWord(carol, programBare, "invite", "", "Demo User", 0, 0);
    ASSERT_TRUE(waitFor([&] { return shows.count == 3; }));
    RingCallWidget *ringing = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<RingCallWidget *>(w); p != nullptr && p->isVisible() && p->userJid() == carol) {
            ringing = p;
        }
    }
    ASSERT_NE(ringing, nullptr);
    EXPECT_EQ(sentWords("busy", "10003@" + domain), 0);

    m_calls->sendWord(carol, programBare, "reject", "", "Demo User", 0, 1);
    auto carolsRows = [&] {
        int rows = 0;
        for (const QList<QVariant> &r : recents) {
            rows += r.at(0).value<RECENTITEM>().userid == "10003" ? 1 : 0;
        }
        return rows;
    };
    ASSERT_TRUE(waitFor([&] { return carolsRows() == 1; }));
    EXPECT_EQ(recentRows("10003").size(), 1u);
}

// Carol, a contact, calls five times within one minute (the clock stands
// still), each call ended before the next, by her or by the user: each
// rings, none is answered "busy", and each is a recent call.
TEST_F(CallsService, AContactCallingAgainAndAgainRingsEachTime)
{
    signIn("demo", "demo-demo");
    const std::string programJid = CGlobalInstance::sessionText(&user_session::userJid);
    const std::string programBare = programJid.substr(0, programJid.find('/'));
    const std::string domain = programBare.substr(programBare.find('@') + 1);
    ASSERT_TRUE(waitFor([&] { return !m_window->contactList().empty(); }));
    Clock::setFixed(Clock::nowSeconds());
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    PopupShows shows;
    const std::string carol = "10003@" + domain + "/pc-carol";

    for (int call = 1; call <= 5; ++call) {
        SCOPED_TRACE(call);
        const bool withdrawn = call % 2 == 1; // else the user refuses it
        m_calls->sendWord(carol, programBare, "invite", "", "Demo User", 0, 0);
        ASSERT_TRUE(waitFor([&] { return shows.count == call; }));
        QPointer<RingCallWidget> ringing = popup();
        ASSERT_NE(ringing, nullptr);
        EXPECT_EQ(ringing->userJid(), carol);
        if (withdrawn) {
            m_calls->sendWord(carol, programBare, "reject", "", "Demo User", 0, 1);
        } else {
            QTest::mouseClick(ringing->findChild<QPushButton *>("btnReject"), Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] { return recents.count() == call; }));
        ASSERT_TRUE(waitFor([&] { return ringing.isNull() || !ringing->isVisible(); }));
        const RECENTITEM row = recents.at(call - 1).at(0).value<RECENTITEM>();
        EXPECT_EQ(row.userid, "10003");
        EXPECT_EQ(row.duration, 0);
    }
    EXPECT_EQ(recentRows("10003").size(), 5u);
    EXPECT_EQ(sentWords("busy", "10003@" + domain), 0);
    EXPECT_EQ(sentWords("reject", "10003@" + domain), 2);
}

} // namespace
