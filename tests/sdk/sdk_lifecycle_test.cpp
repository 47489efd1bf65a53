// Many join and leave, and login and logout, cycles in a row: the threads
// come back to their start and nothing goes out after a leave.
#include <algorithm>

#include "TavroSdk.h"
#include "sdk_test_support.h"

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
        SessionIntervals intervals;
        intervals.keepAlive = 25ms;
        intervals.ping = 25ms;
        intervals.stats = 5ms;  // often enough to race a leave
        sdk = std::make_unique<TavroSdk>(intervals);
        sdk->SetCallback(&callback);
    }
    void TearDown() override
    {
        sdk.reset();
        ServiceFixture::TearDown();
    }

    // One login and logout: the signalling client's resolver thread, which
    // stays for the client's life, starts with its first connection.
    void warmUp()
    {
        LogCapture log;
        ASSERT_EQ(sdk->Login(server(), "alice", "alice-demo", server()), 0);
        ASSERT_TRUE(waitSignallingOpen(sdk->Rtc()));
        sdk->Logout();
        ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; }));
        ASSERT_TRUE(waitCloseReported(log, 1));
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

    RecordingCallback callback;
    std::unique_ptr<TavroSdk> sdk;
};

TEST_F(LifecycleTest, FiftyJoinAndLeaveCycles)
{
    LogCapture log;
    warmUp();
    const int threadsBefore = threadCount();
    const std::string namesBefore = threadNames();
    ASSERT_EQ(sdk->Login(server(), "alice", "alice-demo", server()), 0);
    auto connection = service->waitForConnection(5000ms, *service->waitForConnection(0ms));
    ASSERT_TRUE(connection);
    ASSERT_TRUE(waitSignallingOpen(sdk->Rtc()));
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        callback.clear();
        ASSERT_EQ(sdk->JoinConference("9000001", ""), 0);
        if (i % 5 == 0) {
            std::this_thread::sleep_for(15ms);  // let the statistics thread tick
        }
        ASSERT_EQ(sdk->LeaveConference(), 0);
        EXPECT_EQ(sessionEvents(), (std::vector<std::string>{"onJoinConference", "onLeaveConference"}));
        EXPECT_EQ(sdk->Engine(), nullptr);
        // The statistics thread ends without another query, and the media
        // engine reports nothing after the leave.
        ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 2; })) << sdk->RunningWorkers() << "\n" << log.tail();
        const std::vector<std::string> names = callback.names();
        const auto leave = std::find(names.begin(), names.end(), "onLeaveConference");
        EXPECT_EQ(std::count(leave, names.end(), "onAddStream") + std::count(leave, names.end(), "onRemoveStream"), 0);
    }
    EXPECT_EQ(sdk->Logout(), 0);
    ASSERT_TRUE(service->waitForClosed(*connection, 5000ms));
    ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= threadsBefore; })) << namesBefore << "-> " << threadNames();

    // Every leave request is followed by the next join request, never by a
    // presence of a conference already left (the engine's events send into
    // the room through TavroSdk::RoomSend, which the leave closes).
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
            EXPECT_FALSE(contains(frame, "<presence")) << frame;
        }
    }
    EXPECT_EQ(leaves, 50);
}

TEST_F(LifecycleTest, TwentyLoginAndLogoutCycles)
{
    warmUp();
    const int threadsBefore = threadCount();
    const std::string namesBefore = threadNames();
    LogCapture log;
    int last = *service->waitForConnection(0ms);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(sdk->Login(server(), "alice", "alice-demo", server()), 0);
        auto connection = service->waitForConnection(5000ms, last);
        ASSERT_TRUE(connection);
        last = *connection;
        ASSERT_TRUE(waitSignallingOpen(sdk->Rtc()));
        EXPECT_EQ(sdk->RunningWorkers(), 2);
        if (i % 4 == 0) {
            std::this_thread::sleep_for(40ms);  // let both threads tick
        }
        EXPECT_EQ(sdk->Logout(), 0);
        ASSERT_TRUE(service->waitForClosed(*connection, 5000ms));
        ASSERT_TRUE(waitUntil([&] { return sdk->RunningWorkers() == 0; }));
        ASSERT_TRUE(waitCloseReported(log, i + 1));
    }
    EXPECT_EQ(log.count("keepAlive over"), 20);
    EXPECT_EQ(log.count("sendPing over"), 20);
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= threadsBefore; })) << namesBefore << "-> " << threadNames();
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
        ASSERT_EQ(facade.Login(server(), "bob", "bob-demo", server()), 0);
        ASSERT_TRUE(waitSignallingOpen(facade.Rtc()));
        ASSERT_EQ(facade.JoinConference("9000003", ""), 0);
        // Destroyed while logged in and in the conference.
    }
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= threadsBefore; })) << namesBefore << "-> " << threadNames();
}

}  // namespace
