// The program's view: through getTavroInterface alone, log in to the local
// service, join a room with the stand-in media engine, leave and log out,
// many times in a row.
#include "sdk_test_support.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

namespace {

using namespace sdk_test;

// The local service with its room router and focus: a join is answered with
// a session-initiate, which the facade answers through the media engine.
class PublicInterfaceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        focus = std::make_unique<tavro_test::Focus>(*service);
    }
    void TearDown() override
    {
        focus.reset();
        router.reset();
        ServiceFixture::TearDown();
    }

    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
};

TEST_F(PublicInterfaceTest, LoginJoinLeaveLogoutManyTimes)
{
    TavroInterface *sdk = getTavroInterface();
    ASSERT_NE(sdk, nullptr);
    RecordingCallback callback;
    sdk->SetCallback(&callback);
    // As the program does: the local camera and microphone stream starts
    // inside the join report.
    render_info own;
    callback.joinHook = [&](int code, const join_result &) {
        if (code == 200) {
            own.window = 0x4200001;
            device_info camera, microphone, speaker;
            EXPECT_EQ(sdk->AddVideoToLocalStream(&own, &camera, &microphone, &speaker, 1280, 720, 30, 2048), 0);
        }
    };
    EXPECT_FALSE(sdk->IsModerator());

    LogCapture log;
    int last = 0;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        callback.clear();
        ASSERT_EQ(sdk->Login(server(), "alice", "alice-demo", server()), 0);
        auto connection = service->waitForConnection(kWaitLimit, last);
        ASSERT_TRUE(connection);
        last = *connection;
        // Login returns once the signalling connection has been started; the
        // room join needs it open, so a join that finds it still opening
        // (-2) is left and tried again.
        int joined = -1;
        ASSERT_TRUE(waitUntil([&] {
            joined = sdk->JoinConference("9000001", "");
            if (joined == -2) {
                sdk->LeaveConference();
            }
            return joined != -2;
        }));
        ASSERT_EQ(joined, 0);
        EXPECT_TRUE(sdk->IsModerator());
        // The session starts: the focus's offer is answered and accepted.
        auto started = focus->waitForSession(
            *connection, [](const tavro_test::FocusSession &s) { return s.accepted; }, kWaitLimit);
        ASSERT_TRUE(started);
        EXPECT_TRUE(started->problems.empty()) << started->problems.front();
        EXPECT_TRUE(router->waitForMembers("9000001@conference.127.0.0.1", 1, kWaitLimit));
        ASSERT_EQ(sdk->LeaveConference(), 0);
        EXPECT_TRUE(focus->waitForSession(
            *connection, [](const tavro_test::FocusSession &s) { return s.left; }, kWaitLimit));
        EXPECT_TRUE(router->waitForMembers("9000001@conference.127.0.0.1", 0, kWaitLimit));
        EXPECT_EQ(sdk->LeaveConference(), -1);
        ASSERT_EQ(sdk->Logout(), 0);
        EXPECT_TRUE(service->waitForClosed(*connection, kWaitLimit));
        // The session's own reports, in order; the close that the logout
        // asked for is no network error.
        EXPECT_EQ(callback.count("onNetworkError"), 0);
        std::vector<std::string> session;
        for (const std::string &name : callback.names()) {
            if (name == "onLogin" || name == "onJoinConference" || name == "onLeaveConference") {
                session.push_back(name);
            }
        }
        ASSERT_GE(session.size(), 3u);
        EXPECT_EQ(session.front(), "onLogin");
        EXPECT_EQ(session[session.size() - 2], "onJoinConference");
        EXPECT_EQ(session.back(), "onLeaveConference");
        EXPECT_EQ(callback.lastLogin().jid, "10001@127.0.0.1/pc-10001");
        EXPECT_EQ(callback.lastJoin().room, "9000001");
    }
    delete sdk;
}

} // namespace
