// Many join and leave, and login and logout, cycles in a row: the threads
// come back to their start and nothing goes out after a leave.
#include <algorithm>
#include <optional>

#include "TavroSdk.h"
#include "sdk_test_support.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

namespace {

using namespace sdk_test;

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

class LifecycleTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        focus = std::make_unique<tavro_test::Focus>(*service);
        SessionIntervals intervals;
        intervals.keepAlive = 25ms;
        intervals.ping = 250ms;
        intervals.stats = 5ms; // often enough to race a leave
        sdk = std::make_unique<TavroSdk>(intervals);
        sdk->SetCallback(&callback);
    }
    void TearDown() override
    {
        sdk.reset();
        focus.reset();
        router.reset();
        ServiceFixture::TearDown();
    }

    // One login and logout: the signalling client's resolver thread, which
    // stays for the client's life, starts with its first connection.
    void warmUp()
    {
        LogCapture log;
        const int losses = loginUntilOpen(*sdk, server(), alice());
        ASSERT_GE(losses, 0);
        sdk->Logout();
        ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; }));
        ASSERT_TRUE(waitUntil([&] { return service->connections().empty(); }));
        EXPECT_EQ(networkErrorsLogged(log), losses); // the client's own close is none
        callback.clear();
    }

    // The join and leave reports, in order.
    std::vector<std::string> sessionEvents() const
    {
        std::vector<std::string> out;
        for (const std::string &name : callback.names()) {
            if (name == "onJoinConference" || name == "onLeaveConference") {
                out.push_back(name);
            }
        }
        return out;
    }

    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
    RecordingCallback callback;
    std::unique_ptr<TavroSdk> sdk;
};

TEST_F(LifecycleTest, FiftyJoinAndLeaveCycles)
{
    LogCapture log;
    warmUp();
    std::string lastSid;
    const int threadsBefore = threadCount();
    const std::string namesBefore = threadNames();
    ASSERT_EQ(sdk->Login(server(), "alice", "alice-demo", server()), 0);
    auto connection = service->waitForConnection(kWaitLimit, *service->waitForConnection(0ms));
    ASSERT_TRUE(connection);
    ASSERT_TRUE(waitSignallingOpen(sdk->Rtc()));
    // The keep-alive thread and the ping thread stay while signed in.
    const int signedInWorkers = 2;
    // The local stream starts inside the join report, as in the program, so
    // the focus's offer is answered with media.
    render_info own;
    callback.joinHook = [&](int code, const join_result &) {
        if (code == 200) {
            own.window = 0x4200001;
            device_info camera, microphone, speaker;
            EXPECT_EQ(sdk->AddVideoToLocalStream(&own, &camera, &microphone, &speaker, 1280, 720, 30, 2048), 0);
        }
    };
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        callback.clear();
        ASSERT_EQ(sdk->JoinConference("9000001", ""), 0);
        if (i % 5 == 0) {
            // Every fifth time the session starts before the leave; the
            // others leave while the offer and the answer are under way.
            ASSERT_TRUE(focus->waitForSession(
                *connection,
                [&](const tavro_test::FocusSession &s) { return s.accepted && !s.left && s.sid != lastSid; }, 30000ms));
            lastSid = focus->session(*connection)->sid;
            std::this_thread::sleep_for(15ms); // let the statistics thread tick
        }
        ASSERT_EQ(sdk->LeaveConference(), 0);
        EXPECT_EQ(sessionEvents(), (std::vector<std::string>{"onJoinConference", "onLeaveConference"}));
        EXPECT_EQ(sdk->Engine(), nullptr);
        // The statistics thread ends without another query, and the media
        // engine reports nothing after the leave.
        ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == signedInWorkers; }, 30000ms))
            << sdk->RunningWorkers() << "\n"
            << log.tail();
        const std::vector<std::string> names = callback.names();
        const auto leave = std::find(names.begin(), names.end(), "onLeaveConference");
        EXPECT_EQ(std::count(leave, names.end(), "onAddStream") + std::count(leave, names.end(), "onRemoveStream"), 0);
    }
    EXPECT_EQ(sdk->Logout(), 0);
    ASSERT_TRUE(service->waitForClosed(*connection, kWaitLimit));
    ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= threadsBefore; })) << namesBefore << "-> " << threadNames();

    // Every leave request is followed by the next join request, never by a
    // presence or a Jingle message of a conference already left (the
    // engine's events send into the room through TavroSdk::InConference, which
    // the leave closes, and the signalling library sends Jingle only in a
    // running session, which the leave ends).
    const std::vector<std::string> frames = service->frames(*connection);
    bool left = false;
    int leaves = 0;
    for (const std::string &frame : frames) {
        if (contains(frame, "type=\"leave\"")) {
            left = true;
            ++leaves;
        } else if (contains(frame, "<conference")) {
            left = false;
        } else if (left) {
            EXPECT_FALSE(contains(frame, "<presence") || contains(frame, "<jingle")) << frame;
        }
    }
    EXPECT_EQ(leaves, 50);
    for (const tavro_test::FocusSession &session : focus->sessions()) {
        EXPECT_TRUE(session.problems.empty()) << session.problems.front();
    }
}

TEST_F(LifecycleTest, TwentyLoginAndLogoutCycles)
{
    // Pings go while connections open and close: refused ones end nothing.
    SessionIntervals intervals;
    intervals.keepAlive = 25ms;
    intervals.ping = 30ms;
    sdk = std::make_unique<TavroSdk>(intervals);
    sdk->SetCallback(&callback);
    warmUp();
    const int threadsBefore = threadCount();
    const std::string namesBefore = threadNames();
    LogCapture log;
    int last = *service->waitForConnection(0ms);
    int losses = 0; // handshakes that ran out; each login made again ends threads too
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const int lost = loginUntilOpen(*sdk, server(), alice());
        ASSERT_GE(lost, 0);
        losses += lost;
        std::optional<int> connection;
        ASSERT_TRUE(waitUntil([&] { return (connection = service->openedClient(last)).has_value(); }));
        last = *connection;
        EXPECT_EQ(sdk->RunningWorkers(), 2);
        if (i % 5 == 0) {
            std::this_thread::sleep_for(300ms); // let the keep-alive tick
        }
        EXPECT_EQ(sdk->Logout(), 0);
        ASSERT_TRUE(service->waitForClosed(*connection, kWaitLimit));
        ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; }));
    }
    EXPECT_EQ(networkErrorsLogged(log), losses);
    EXPECT_EQ(log.count("keepAlive over"), 20 + losses);
    EXPECT_EQ(log.count("sendPing over"), 20 + losses);
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= threadsBefore; })) << namesBefore << "-> " << threadNames();
}

TEST_F(LifecycleTest, LogoutAndLoginWithoutPauseLeaveOneLiveSession)
{
    SessionIntervals intervals;
    intervals.keepAlive = 50ms;
    intervals.ping = 30ms;
    RecordingCallback cb;
    TavroSdk facade(intervals);
    facade.SetCallback(&cb);
    LogCapture log;
    ASSERT_EQ(facade.Login(server(), "alice", "alice-demo", server()), 0);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(facade.Logout(), 0);
        ASSERT_EQ(facade.Login(server(), "alice", "alice-demo", server()), 0);
    }
    ASSERT_TRUE(waitSignallingOpen(facade.Rtc()));
    // The last session's threads run, and keep-alives arrive.
    service->clearRequests();
    EXPECT_TRUE(service->waitForRequest(
        [](const tavro_test::HttpRequest &q) { return q.path.rfind("/clientApi/keepAlive/", 0) == 0; }, kWaitLimit));
    EXPECT_EQ(facade.RunningWorkers(), 2);
    // The older connections are closed at the service; only the last stays,
    // and its pings go on arriving. (The service may count the last one a
    // moment after the client has it open, so the one counted alone first
    // may be an older one still closing.)
    int last = -1;
    size_t framesBefore = 0;
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<int> open = service->connections();
        if (open.size() != 1) {
            return false;
        }
        if (open.front() != last) { // another one alone now: looked at afresh
            last = open.front();
            framesBefore = service->frames(last).size();
            return false;
        }
        return service->frames(last).size() > framesBefore;
    }));
    EXPECT_EQ(service->connections(), std::vector<int>{last});
    EXPECT_EQ(cb.count("onNetworkError"), 0);
    EXPECT_EQ(networkErrorsLogged(log), 0);
}

TEST_F(LifecycleTest, FacadesComeAndGo)
{
    const int threadsBefore = threadCount();
    const std::string namesBefore = threadNames();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        RecordingCallback cb;
        TavroSdk facade;
        facade.SetCallback(&cb);
        ASSERT_GE(loginUntilOpen(facade, server(), bob()), 0);
        ASSERT_EQ(facade.JoinConference("9000003", ""), 0);
        // Destroyed while logged in and in the conference.
    }
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= threadsBefore; })) << namesBefore << "-> " << threadNames();
}

} // namespace
