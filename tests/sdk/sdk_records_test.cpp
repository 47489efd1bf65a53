// The records that the facade builds for the program, the manual-reset event,
// and a facade that never logged in.
#include "CTavroHttpCallback.h"
#include "TavroSdk.h"
#include "sdk_test_support.h"

namespace {

using namespace sdk_test;

// ---- join_result ---------------------------------------------------------------

struct JoinCase {
    // Each case names itself for the test suffix, gives the resolution text and rbwc list put into
    // conference_info, and the bandwidth and width text expected back.
    const char *name;
    std::string resolution;
    std::vector<resolution_info> rbwc;
    std::string bandwidth;
    std::string width;
};

class JoinResultTest : public ::testing::TestWithParam<JoinCase> {};

// Only resolution and rbwc are set, so these alone decide the outcome: the first rbwc entry whose
// height equals the resolution text supplies the bandwidth and width, and with no such entry the
// result falls back to "2048" and "1920".
TEST_P(JoinResultTest, BandwidthAndWidthFollowTheResolution)
{
    const JoinCase &c = GetParam();
    conference_info info;
    info.resolution = c.resolution;
    info.rbwc = c.rbwc;
    const join_result result = CTavroHttpCallback::MakeJoinResult(info);
    EXPECT_EQ(result.bandwidth, c.bandwidth);
    EXPECT_EQ(result.width, c.width);
    EXPECT_EQ(result.resolution, c.resolution);
}

// In first_match_wins, "720" skips the 360 entry, takes {1280, 720, 1024} and never reaches {960,
// 720, 900}, giving "1024" and "1280". Each name field becomes the test's suffix, so names must be
// distinct identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, JoinResultTest,
    ::testing::Values(
        JoinCase{"match", "720", {{1280, 720, 1024}}, "1024", "1280"},
        JoinCase{"first_match_wins", "720", {{640, 360, 512}, {1280, 720, 1024}, {960, 720, 900}}, "1024", "1280"},
        JoinCase{"no_match", "480", {{1280, 720, 1024}}, "2048", "1920"},
        JoinCase{"empty_list", "720", {}, "2048", "1920"},
        JoinCase{"empty_resolution", "", {{1280, 720, 1024}}, "2048", "1920"},
        // The text must equal the height exactly: no leading zeros, no blanks.
        JoinCase{"leading_zero", "0720", {{1280, 720, 1024}}, "2048", "1920"},
        JoinCase{"trailing_blank", "720 ", {{1280, 720, 1024}}, "2048", "1920"},
        JoinCase{"width_is_not_height", "1280", {{1280, 720, 1024}}, "2048", "1920"}),
    [](const ::testing::TestParamInfo<JoinCase> &info) { return std::string(info.param.name); });

TEST(JoinResult, CopiesTheAnswer)
{
    conference_info info;
    info.r = "9000001";
    info.stageJid = "9000001@conference.example/ep-1";
    info.conferenceType = "2";
    info.maxViewNum = "9";
    info.withAudio = true;
    info.withVideo = false;
    const join_result plain = CTavroHttpCallback::MakeJoinResult(info);
    EXPECT_EQ(plain.room, "9000001");
    EXPECT_EQ(plain.stageJid, info.stageJid);
    EXPECT_EQ(plain.conferenceType, "2");
    EXPECT_EQ(plain.maxViewNum, "9");
    EXPECT_TRUE(plain.withAudio);
    EXPECT_FALSE(plain.withVideo);
    EXPECT_FALSE(plain.hasRecord);

    // hasRecord is false while record keeps its default and true once it holds an address.
    info.record = "recorder@example/rec";
    EXPECT_TRUE(CTavroHttpCallback::MakeJoinResult(info).hasRecord);
}

// ---- login_result --------------------------------------------------------------

TEST(LoginResult, OwnAddressAndFields)
{
    login_info info;
    info.mUserId = "10001";
    info.messageServer = "meet.example";
    info.endpoint = "pc-10001";
    info.cNumber = "8000001";
    info.mUserName = "Alice";
    info.phone = "138";
    info.email = "alice@example.com";
    info.photo = "https://meet.example/p.png";
    info.videoNum = 9;
    // The own address is user id, "@", message server, "/", endpoint: "10001" + "@meet.example" +
    // "/pc-10001".
    EXPECT_EQ(CTavroHttpCallback::OwnJid(info), "10001@meet.example/pc-10001");
    const login_result result = CTavroHttpCallback::MakeLoginResult(info);
    EXPECT_EQ(result.jid, "10001@meet.example/pc-10001");
    EXPECT_EQ(result.cNumber, "8000001");
    EXPECT_EQ(result.mUserName, "Alice");
    EXPECT_EQ(result.phone, "138");
    EXPECT_EQ(result.email, "alice@example.com");
    EXPECT_EQ(result.photo, info.photo);
    EXPECT_EQ(result.videoNum, 9);
}

// ---- ManualResetEvent ------------------------------------------------------------

TEST(ManualResetEvent, StaysSetUntilReset)
{
    ManualResetEvent event;
    EXPECT_FALSE(event.IsSet());
    // An unset event lets WaitFor run out its whole limit and return false.
    EXPECT_FALSE(event.WaitFor(10ms));
    event.Set();
    EXPECT_TRUE(event.WaitFor(0ms));
    // A wait does not consume the set state, so later waits still return true at once until Reset.
    EXPECT_TRUE(event.WaitFor(10ms)); // manual reset: every wait sees it
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(1ms));
}

TEST(ManualResetEvent, WakesEveryWaiter)
{
    ManualResetEvent event;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (event.WaitFor(10s)) {
                ++woken;
            }
        });
    }
    // The pause gives the four threads time to block in WaitFor before Set, so the test covers
    // waking blocked waiters.
    std::this_thread::sleep_for(20ms);
    const auto start = std::chrono::steady_clock::now();
    event.Set();
    for (auto &waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(woken.load(), 4);
    // Finishing well under the 10s limit shows Set woke the waiters rather than their timeouts
    // ending the waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// ---- a facade that never logged in ---------------------------------------------

TEST(FreshFacade, NothingHappensWithoutALogin)
{
    // The callback is declared before the facade so it outlives it, even if reset never ran.
    RecordingCallback callback;
    auto sdk = std::make_unique<TavroSdk>();
    // Events before SetCallback are dropped without failing.
    EXPECT_FALSE(sdk->IsModerator());
    // No engine exists before a successful join.
    EXPECT_EQ(sdk->Engine(), nullptr);
    sdk->SetCallback(&callback);
    EXPECT_EQ(sdk->LeaveConference(), -1);
    EXPECT_EQ(sdk->JoinConference("9000001", ""), -1); // no login: no request, no report
    EXPECT_EQ(sdk->Engine(), nullptr);
    EXPECT_EQ(sdk->RunningWorkers(), 0);
    // Destroying the facade runs its leave and logout, and the empty record below shows neither
    // reports to the callback.
    sdk.reset(); // Leave and Logout inside report nothing
    EXPECT_EQ(callback.size(), 0u);
}

TEST(FreshFacade, DestructionStopsTheSignallingThread)
{
    // Each facade starts a signalling thread and its destructor stops it. The count is polled
    // because the threads may take a moment to end after the destructor returns.
    const int before = threadCount();
    for (int i = 0; i < 5; ++i) {
        TavroSdk sdk;
        EXPECT_EQ(sdk.Logout(), 0);
    }
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; })) << threadCount() << " > " << before;
}

} // namespace
