// Login, join, leave and logout through the facade against the local
// conference service, and the keep-alive, ping and statistics threads.
#include <algorithm>
#include <optional>

#include "CTavroHttpCallback.h"
#include "TavroObserver.h"
#include "TavroSdk.h"
#include "sdk_test_support.h"
#include "tavro_test/rest_routes.h"

namespace {

using namespace sdk_test;

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

bool isConferenceRequest(const std::string &frame)
{
    return contains(frame, "<conference") && contains(frame, "http://jitsi.org/protocol/focus") &&
           !contains(frame, "type=\"leave\"");
}

bool isLeaveRequest(const std::string &frame)
{
    return contains(frame, "<conference") && contains(frame, "type=\"leave\"");
}

// A facade with fast worker threads and a recording program callback.
class FacadeTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        makeSdk();
    }
    // (Re)makes the facade with the current intervals.
    void makeSdk()
    {
        sdk.reset();
        SessionIntervals intervals;
        intervals.keepAlive = keepAliveInterval;
        intervals.ping = pingInterval;
        intervals.stats = statsInterval;
        sdk = std::make_unique<TavroSdk>(intervals);
        sdk->SetCallback(&callback);
    }
    void TearDown() override
    {
        sdk.reset();
        ServiceFixture::TearDown();
    }

    // Logs in (again after a handshake that runs out) and returns the
    // signalling connection's id.
    int login(const Account &account)
    {
        const int before = lastConnection;
        std::optional<int> id;
        if (loginUntilOpen(*sdk, server(), account) >= 0 &&
            waitUntil([&] { return (id = service->openedClient(before)).has_value(); })) {
            lastConnection = *id;
            return lastConnection;
        }
        ADD_FAILURE() << "the signalling of " << account.userName << " never opened";
        return lastConnection;
    }

    std::vector<std::string> framesOf(int connection, const std::function<bool(const std::string &)> &pred)
    {
        std::vector<std::string> out;
        for (const std::string &frame : service->frames(connection)) {
            if (pred(frame)) {
                out.push_back(frame);
            }
        }
        return out;
    }

    std::chrono::milliseconds keepAliveInterval = 600000ms;
    std::chrono::milliseconds pingInterval = 10000ms;
    std::chrono::milliseconds statsInterval = 10000ms;
    RecordingCallback callback;
    std::unique_ptr<TavroSdk> sdk;
    int lastConnection = 0;
};

// ---- login -------------------------------------------------------------------------

TEST_F(FacadeTest, LoginReportsInsideTheCallAndConnectsTheSignalling)
{
    const std::thread::id caller = std::this_thread::get_id();
    bool insideLogin = false;
    bool hookRan = false;
    std::string meetPassword = "unset", ownerPassword = "unset";
    callback.loginHook = [&](int code, const login_result &) {
        hookRan = true;
        EXPECT_TRUE(insideLogin);
        EXPECT_EQ(code, 200);
        // Nothing has been dialled yet when the program learns the outcome.
        EXPECT_TRUE(service->connections().empty());
        // The program may call back into the facade from here.
        EXPECT_EQ(sdk->GetUserInfo(meetPassword, ownerPassword), 0);
    };
    insideLogin = true;
    ASSERT_EQ(sdk->Login(server(), "alice", "alice-demo", server()), 0);
    insideLogin = false;
    ASSERT_TRUE(hookRan);
    EXPECT_EQ(ownerPassword, "810001");

    const std::vector<Event> events = callback.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "onLogin");
    EXPECT_EQ(events[0].thread, caller);
    const login_result result = callback.lastLogin();
    EXPECT_EQ(result.jid, "10001@127.0.0.1/pc-10001");
    EXPECT_EQ(result.mUserName, "Alice");
    EXPECT_EQ(result.cNumber, "8000001");
    EXPECT_EQ(result.email, "alice@example.com");
    EXPECT_EQ(result.phone, "13800000001");
    EXPECT_EQ(result.videoNum, 9);

    const auto login = requestsTo("/clientApi/loginClient");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].query.at("clientType"), "pc-win");
    EXPECT_EQ(login[0].query.at("domain"), server());

    // wss://<message server>:<port>/websocket with uid, domain, endpoint and
    // the login answer's time stamp.
    auto id = service->waitForConnection(kWaitLimit);
    ASSERT_TRUE(id);
    auto connection = service->connection(*id);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->path, "/websocket");
    const login_info record = sdk->HttpCallback()->LoginRecord();
    ASSERT_FALSE(record.currentTimeMillis.empty());
    const std::map<std::string, std::string> expected = {{"uid", "10001"},
                                                         {"domain", "127.0.0.1"},
                                                         {"endpoint", "pc-10001"},
                                                         {"t", record.currentTimeMillis}};
    EXPECT_EQ(connection->query, expected);
    EXPECT_EQ(sdk->RunningWorkers(), 2); // keep-alive and ping
}

TEST_F(FacadeTest, WrongPasswordReportsTheCodeWithoutConnectionOrThreads)
{
    const int threadsBefore = threadCount();
    bool insideLogin = false;
    callback.loginHook = [&](int code, const login_result &) {
        EXPECT_TRUE(insideLogin);
        EXPECT_EQ(code, 601);
    };
    insideLogin = true;
    EXPECT_EQ(sdk->Login(server(), "alice", "wrong", server()), -1);
    insideLogin = false;
    ASSERT_EQ(callback.count("onLogin"), 1);
    // A failed answer carries no user: the record handed on is empty.
    EXPECT_EQ(callback.lastLogin().jid, "");
    EXPECT_EQ(callback.lastLogin().mUserName, "");
    EXPECT_FALSE(service->waitForConnection(300ms));
    EXPECT_EQ(sdk->RunningWorkers(), 0);
    EXPECT_EQ(threadCount(), threadsBefore);
    // Nobody is logged in, so a join asks nothing.
    EXPECT_EQ(sdk->JoinConference("9000001", ""), -1);
    EXPECT_TRUE(requestsTo("/clientApi/createOrJoinConference").empty());
}

TEST_F(FacadeTest, FailedLoginAfterASuccessfulOneReportsNoOldRecord)
{
    login(alice());
    callback.clear();
    EXPECT_EQ(sdk->Login(server(), "bob", "wrong", server()), -1);
    ASSERT_EQ(callback.count("onLogin"), 1);
    EXPECT_EQ(callback.events()[0].code, 601);
    EXPECT_EQ(callback.lastLogin().jid, "");
    // The stored record of the successful login stays.
    EXPECT_EQ(sdk->HttpCallback()->UserId(), "10001");
}

TEST_F(FacadeTest, KeepAliveAndPingRunUntilLogout)
{
    keepAliveInterval = 40ms;
    pingInterval = 30ms;
    makeSdk();
    auto log = std::make_unique<LogCapture>();
    const int connection = login(alice());
    // The connection sends a ping of its own when it opens; the thread's
    // come after it.
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<std::string> frames = service->frames(connection);
        return std::count(frames.begin(), frames.end(), "ping") >= 3;
    }));
    const std::string t = sdk->HttpCallback()->LoginRecord().currentTimeMillis;

    // The keep-alive sends the login answer's time stamp, not the current
    // time. A login made again after a handshake that ran out on a loaded
    // machine has its own stamp, and made its own pair of threads.
    auto keepAlive = service->waitForRequest(
        [&](const tavro_test::HttpRequest &q) { return q.path == "/clientApi/keepAlive/10001/pc-10001/" + t; },
        kWaitLimit);
    ASSERT_TRUE(keepAlive) << [&] {
        std::string sent;
        for (const tavro_test::HttpRequest &q : requestsTo("/clientApi/keepAlive/")) {
            sent += " " + q.path;
        }
        return "the stamp " + t + "; sent:" + sent;
    }();
    EXPECT_EQ(sdk->RunningWorkers(), 2) << log->tail();
    // One pair of threads for each login.
    const int made = log->count("==keepAlive thread==");
    EXPECT_EQ(static_cast<size_t>(made), requestsTo("/clientApi/loginClient").size());
    EXPECT_EQ(log->count("==sendPing thread=="), made);

    EXPECT_EQ(sdk->Logout(), 0);
    EXPECT_TRUE(log->count("====Logout====") == 1);
    ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; }));
    EXPECT_EQ(log->count("keepAlive over"), made);
    EXPECT_EQ(log->count("sendPing over"), made);
    EXPECT_TRUE(service->waitForClosed(connection, kWaitLimit));

    // Nothing more after the threads have ended.
    const size_t keepAlives = requestsTo("/clientApi/keepAlive/").size();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(requestsTo("/clientApi/keepAlive/").size(), keepAlives);
}

TEST_F(FacadeTest, ThePingThreadGoesOnAcrossRefusedPingsAndEndsWithItsConnection)
{
    // The upgrade is held: the thread's pings are refused while the
    // connection opens, and the thread goes on; once the upgrade is answered
    // its pings reach the service. The connection's loss ends it.
    pingInterval = 30ms;
    makeSdk();
    LogCapture log;
    service->setStallHandshake(true);
    ASSERT_EQ(sdk->Login(server(), "alice", "alice-demo", server()), 0);
    ASSERT_TRUE(waitUntil([&] { return log.count("sendPing == -2") == 1; })) << log.tail();
    service->setStallHandshake(false);
    std::optional<int> connection;
    ASSERT_TRUE(waitUntil([&] { return (connection = service->openedClient()).has_value(); })) << log.tail();
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<std::string> frames = service->frames(*connection);
        return std::count(frames.begin(), frames.end(), "ping") >= 3; // the open's and the thread's
    }));
    EXPECT_EQ(log.count("sendPing over"), 0);
    EXPECT_EQ(sdk->RunningWorkers(), 2);

    service->drop(*connection);
    EXPECT_TRUE(waitUntil([&] { return log.count("sendPing over") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; }));
}

TEST_F(FacadeTest, TheThreadsOfALoginEndWithAConnectionThatFailsInItsHandshakes)
{
    // The service refuses the upgrade: the connection fails on the I/O
    // thread while the login makes its threads, before or after it has made
    // them. Either way they end with it, and none waits for the next login.
    pingInterval = 30ms;
    makeSdk();
    LogCapture log;
    service->setRefuseHandshake(true);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(sdk->Login(server(), "alice", "alice-demo", server()), 0);
        EXPECT_TRUE(waitUntil([&] { return networkErrorsLogged(log) == i; })) << log.tail();
        EXPECT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; })) << log.tail();
        EXPECT_EQ(log.count("==sendPing thread=="), i);
        EXPECT_EQ(log.count("sendPing over"), i);
        EXPECT_EQ(log.count("keepAlive over"), i);
    }
}

TEST_F(FacadeTest, ASecondLoginReplacesTheThreadsOfTheFirst)
{
    keepAliveInterval = 40ms;
    pingInterval = 30ms;
    makeSdk();
    LogCapture log;
    login(alice());
    login(alice());
    // Every login but the last has ended its threads (a login made again
    // after a handshake that ran out is one more).
    ASSERT_TRUE(waitUntil([&] {
        const int made = log.count("==keepAlive thread==");
        return made >= 2 && log.count("keepAlive over") == made - 1 && log.count("sendPing over") == made - 1;
    }));
    EXPECT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 2; }));
    sdk->Logout();
    EXPECT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; }));
}

TEST_F(FacadeTest, LogoutWithoutLoginOnlyDisconnects)
{
    LogCapture log;
    EXPECT_EQ(sdk->Logout(), 0);
    EXPECT_EQ(log.count("====Logout===="), 1);
    EXPECT_EQ(sdk->RunningWorkers(), 0);
    EXPECT_EQ(callback.size(), 0u);
}

// ---- join --------------------------------------------------------------------------

TEST_F(FacadeTest, JoinReportsBeforeTheRoomRequest)
{
    const int connection = login(alice());
    callback.clear();
    bool insideJoin = false;
    bool hookRan = false;
    callback.joinHook = [&](int code, const join_result &) {
        hookRan = true;
        EXPECT_TRUE(insideJoin);
        EXPECT_EQ(code, 200);
        EXPECT_TRUE(framesOf(connection, isConferenceRequest).empty());
        // The media engine exists when the program starts its local media.
        EXPECT_NE(sdk->Engine(), nullptr);
    };
    insideJoin = true;
    ASSERT_EQ(sdk->JoinConference("9000001", ""), 0);
    insideJoin = false;
    ASSERT_TRUE(hookRan);
    EXPECT_EQ(callback.names(), std::vector<std::string>{"onJoinConference"});

    const join_result result = callback.lastJoin();
    EXPECT_EQ(result.room, "9000001");
    EXPECT_EQ(result.resolution, "720");
    EXPECT_EQ(result.width, "1280"); // the rbwc entry of height 720
    EXPECT_EQ(result.bandwidth, "2048");
    EXPECT_EQ(result.maxViewNum, "9");
    EXPECT_EQ(result.conferenceType, "2");
    EXPECT_TRUE(result.withAudio);
    EXPECT_TRUE(result.withVideo);
    EXPECT_FALSE(result.hasRecord);

    const auto join = requestsTo("/clientApi/createOrJoinConference");
    ASSERT_EQ(join.size(), 1u);
    EXPECT_EQ(join[0].query.at("j"), "10001@127.0.0.1/pc-10001");
    EXPECT_EQ(join[0].query.at("r"), "9000001");

    auto request = service->waitForFrame(connection, isConferenceRequest, kWaitLimit);
    ASSERT_TRUE(request);
    EXPECT_TRUE(contains(*request, "room=\"9000001@conference.127.0.0.1\"")) << *request;
    EXPECT_TRUE(contains(*request, "to=\"" + tavro_test::restFocusJid("127.0.0.1") + "\"")) << *request;
    EXPECT_TRUE(contains(*request, "from=\"10001@127.0.0.1/pc-10001\"")) << *request;
    for (const std::string &property :
         {"name=\"bridge\" value=\"" + tavro_test::restBridgeJid("127.0.0.1") + "\"",
          std::string("name=\"nick\" value=\"Alice\""), std::string("name=\"audioEncoding\" value=\"opus\""),
          std::string("name=\"videoEncoding\" value=\"VP8\""), std::string("name=\"action\" value=\"join\"")}) {
        EXPECT_TRUE(contains(*request, property)) << property << "\n" << *request;
    }
    EXPECT_TRUE(sdk->IsModerator());     // the owner of the meeting
    EXPECT_EQ(sdk->RunningWorkers(), 3); // keep-alive, ping, statistics
    EXPECT_EQ(framesOf(connection, isConferenceRequest).size(), 1u);
}

TEST_F(FacadeTest, ModeratorFlagFollowsOnlySuccessfulAnswers)
{
    // alice opens her meeting first and holds the role; bob joins it.
    RecordingCallback otherCallback;
    TavroSdk other;
    other.SetCallback(&otherCallback);
    ASSERT_EQ(other.Login(server(), "alice", "alice-demo", server()), 0);
    ASSERT_TRUE(waitSignallingOpen(other.Rtc()));
    ASSERT_EQ(other.JoinConference("9000001", ""), 0);
    EXPECT_TRUE(other.IsModerator());

    login(bob());
    ASSERT_EQ(sdk->JoinConference("9000003", ""), 0); // bob's own meeting
    EXPECT_TRUE(sdk->IsModerator());
    ASSERT_EQ(sdk->LeaveConference(), 0);
    EXPECT_TRUE(sdk->IsModerator());                                    // kept until the next join answer
    ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 2; })); // the statistics thread has ended

    // A refused join changes neither the flag nor the stored conference.
    callback.clear();
    EXPECT_EQ(sdk->JoinConference("9000002", "wrong"), -1);
    ASSERT_EQ(callback.count("onJoinConference"), 1);
    EXPECT_EQ(callback.events()[0].code, 406);
    EXPECT_EQ(callback.lastJoin().room, ""); // a refusal carries no conference
    EXPECT_TRUE(sdk->IsModerator());
    EXPECT_EQ(sdk->HttpCallback()->Room(), "9000003");
    // The engine made for the refused join stays until the leave.
    EXPECT_NE(sdk->Engine(), nullptr);
    EXPECT_EQ(sdk->RunningWorkers(), 2); // no statistics thread
    EXPECT_EQ(sdk->LeaveConference(), 0);

    ASSERT_EQ(sdk->JoinConference("9000001", ""), 0);
    EXPECT_FALSE(sdk->IsModerator()); // alice holds it
    sdk->LeaveConference();
    other.LeaveConference();
    other.Logout();
}

TEST_F(FacadeTest, StartOwnConferenceUsesTheAccountsPasswords)
{
    login(alice());
    ASSERT_EQ(sdk->StartOwnConference(), 0);
    const auto join = requestsTo("/clientApi/createOrJoinConference");
    ASSERT_EQ(join.size(), 1u);
    EXPECT_EQ(join[0].query.count("r"), 0u); // an empty room number is not sent
    EXPECT_EQ(join[0].query.at("op"), "810001");
    EXPECT_EQ(callback.lastJoin().room, "8000001");
    EXPECT_TRUE(sdk->IsModerator());
}

TEST_F(FacadeTest, AnonymousJoinLogsInUnderTheNicknameAndJoins)
{
    // On a loaded machine the handshakes can outlast the join's own wait for
    // the connection, which then returns -2 (the loss is reported later):
    // once that attempt has ended, the guest joins again, as a user would.
    LogCapture log;
    int result = -2;
    bool again = false;
    for (int attempt = 0; attempt < 3 && result == -2; ++attempt) {
        const int losses = networkErrorsLogged(log);
        again = attempt > 0;
        callback.clear();
        result = sdk->AnonymousJoinConference(server(), "9000001", "", "Guest");
        if (result == -2 &&
            !waitUntil([&] { return networkErrorsLogged(log) > losses || sdk->Rtc()->SendPing() == 0; })) {
            break; // the attempt neither opened nor failed
        }
    }
    ASSERT_EQ(result, 0);
    std::vector<std::string> names = callback.names();
    if (again && !names.empty() && names.front() == "onNetworkError") {
        names.erase(names.begin()); // the report of the loss before, handed on late
    }
    EXPECT_EQ(names, (std::vector<std::string>{"onLogin", "onJoinConference"}));
    const auto login = requestsTo("/clientApi/loginClientAnonymous");
    ASSERT_FALSE(login.empty());
    EXPECT_EQ(login.back().query.at("nickname"), "Guest");
    EXPECT_EQ(login.back().query.at("clientType"), "pc-win");
    EXPECT_EQ(callback.lastLogin().mUserName, "Guest");
    std::optional<int> id;
    ASSERT_TRUE(waitUntil([&] { return (id = service->openedClient()).has_value(); }));
    auto request = service->waitForFrame(*id, isConferenceRequest, kWaitLimit);
    ASSERT_TRUE(request);
    EXPECT_TRUE(contains(*request, "name=\"nick\" value=\"Guest\"")) << *request;
}

TEST_F(FacadeTest, AnonymousJoinWithoutNicknameFails)
{
    EXPECT_EQ(sdk->AnonymousJoinConference(server(), "9000001", "", ""), -1);
    EXPECT_EQ(callback.names(), std::vector<std::string>{"onLogin"});
    EXPECT_TRUE(requestsTo("/clientApi/createOrJoinConference").empty());
    EXPECT_EQ(sdk->Engine(), nullptr);
}

TEST_F(FacadeTest, RoomJoinWithoutConnectionReturnsItsResultAfterTheReport)
{
    LogCapture log;
    const int connection = login(alice());
    service->close(connection);
    ASSERT_TRUE(service->waitForClosed(connection, kWaitLimit));
    ASSERT_TRUE(waitUntil([&] { return sdk->Rtc()->SendPing() == -2; }));
    callback.clear();
    EXPECT_EQ(sdk->JoinConference("9000001", ""), -2);
    EXPECT_EQ(callback.count("onJoinConference"), 1);
    EXPECT_EQ(sdk->HttpCallback()->Room(), "9000001");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(log.count("==getStatPresence thread=="), 0); // no statistics thread
}

// ---- leave -------------------------------------------------------------------------

TEST_F(FacadeTest, LeaveReportsAndDeletesTheEngine)
{
    LogCapture log;
    const int connection = login(alice());
    ASSERT_EQ(sdk->JoinConference("9000001", ""), 0);
    callback.clear();
    const std::thread::id caller = std::this_thread::get_id();
    callback.leaveHook = [&] {
        // The program still finds the engine while it takes its views down.
        EXPECT_NE(sdk->Engine(), nullptr);
    };
    ASSERT_EQ(sdk->LeaveConference(), 0);
    const std::vector<Event> events = callback.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "onLeaveConference");
    EXPECT_EQ(events[0].thread, caller);
    EXPECT_EQ(sdk->Engine(), nullptr);
    EXPECT_TRUE(service->waitForFrame(connection, isLeaveRequest, kWaitLimit));
    EXPECT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 2; }));
    for (const char *line : {"====LeaveConference====", "====onLeaveConference====", "====DeInit====",
                             "====DeInit==over====", "====LeaveConference==over===="}) {
        EXPECT_EQ(log.count(line), 1) << line;
    }

    // A second leave sends and reports nothing.
    EXPECT_EQ(sdk->LeaveConference(), -1);
    EXPECT_EQ(callback.size(), 1u);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(framesOf(connection, isLeaveRequest).size(), 1u);
}

// The media engine answers on its own threads, whatever the moment: its
// answer and candidates that come after the leave, or after the next join
// before that conference's offer (this service has no focus, so none comes),
// reach nothing.
TEST_F(FacadeTest, TheEnginesLateAnswerReachesNothingOfALeftConference)
{
    const int connection = login(alice());
    ASSERT_EQ(sdk->JoinConference("9000001", ""), 0);
    ASSERT_EQ(sdk->LeaveConference(), 0);
    ASSERT_TRUE(service->waitForFrame(connection, isLeaveRequest, kWaitLimit));
    TavroObserver late(sdk.get()); // raises the engine's events as its threads do
    LogCapture log;
    auto answerLate = [&] {
        late.onLocalDescriptionSet("well", "m=audio 1 RTP/SAVPF 0\r\na=fingerprint:sha-256 AB:CD\r\n"
                                           "m=video 1 RTP/SAVPF 0\r\n");
        late.onIceCandidate("candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host generation 0 ufrag u1", "audio", 0,
                            "pwd", "sha-256", "AB:CD");
    };
    answerLate();
    ASSERT_EQ(sdk->JoinConference("9000001", ""), 0);
    ASSERT_TRUE(waitUntil([&] { return framesOf(connection, isConferenceRequest).size() == 2; }));
    answerLate();
    EXPECT_EQ(log.countStartingWith("RtcSDK SendSessionAccept== no Jingle session runs"), 1u);
    EXPECT_EQ(log.countStartingWith("RtcSDK SendICE === no Jingle session runs"), 1u);

    // Whatever was sent came before the ping that follows.
    const size_t before = service->frames(connection).size();
    ASSERT_EQ(sdk->Rtc()->SendPing(), 0);
    ASSERT_TRUE(service->waitForFrame(
        connection, [](const std::string &f) { return f == "ping"; }, kWaitLimit, before));
    EXPECT_EQ(framesOf(connection, [](const std::string &f) { return contains(f, "<jingle"); }),
              std::vector<std::string>{});
    EXPECT_EQ(sdk->LeaveConference(), 0);
}

TEST_F(FacadeTest, LeaveWaitsForAStuckConferenceCallOnlyWithinItsLimit)
{
    SessionIntervals intervals;
    intervals.gateWait = 300ms;
    TavroSdk facade(intervals);
    RecordingCallback cb;
    facade.SetCallback(&cb);
    LogCapture log;
    ASSERT_EQ(facade.Login(server(), "alice", "alice-demo", server()), 0);
    ASSERT_TRUE(waitSignallingOpen(facade.Rtc()));
    ASSERT_EQ(facade.JoinConference("9000001", ""), 0);

    // An effect of the conference that does not return (say, a program
    // callback that waits for the GUI thread) until the test lets it.
    ManualResetEvent release, entered;
    std::atomic<bool> returned{false};
    std::thread stuck([&] {
        facade.InConference([&] {
            entered.Set();
            release.WaitFor(600000ms);
        });
        returned = true;
    });
    ASSERT_TRUE(entered.WaitFor(kWaitLimit));
    EXPECT_EQ(facade.LeaveConference(), 0);
    EXPECT_FALSE(returned.load()); // the leave went on without it
    EXPECT_EQ(cb.count("onLeaveConference"), 1);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.find("still under way") != std::string::npos; }),
              1);
    // Nothing new enters once the gate is closed.
    EXPECT_FALSE(facade.InConference([] {}));
    release.Set();
    stuck.join();
}

TEST_F(FacadeTest, StatisticsThreadQueriesTheEngineUntilLeave)
{
    statsInterval = 20ms;
    makeSdk();
    LogCapture log;
    login(alice());
    ASSERT_EQ(sdk->JoinConference("9000001", ""), 0);
    EXPECT_TRUE(waitUntil([&] { return log.count("==getStatPresence thread==") == 1; }));
    std::this_thread::sleep_for(100ms); // several queries
    ASSERT_EQ(sdk->LeaveConference(), 0);
    EXPECT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 2; }));
}

TEST_F(FacadeTest, DestroyingTheFacadeInAConferenceEndsEverything)
{
    keepAliveInterval = 30ms;
    pingInterval = 30ms;
    statsInterval = 30ms;
    makeSdk();
    const int connection = login(alice());
    ASSERT_EQ(sdk->JoinConference("9000001", ""), 0);
    std::this_thread::sleep_for(100ms);
    sdk.reset();
    EXPECT_TRUE(callback.count("onLeaveConference") == 1);
    EXPECT_TRUE(service->waitForFrame(connection, isLeaveRequest, kWaitLimit));
    EXPECT_TRUE(service->waitForClosed(connection, kWaitLimit));
}

} // namespace
