// Demo participants of the local conference service, as a real client sees
// them: presence and camera sources of the occupants that fill a joined
// room, and the one who leaves and comes back.
#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "TavroHttpSdkInterface.h"
#include "room_test_util.h"
#include "tavro_test/conference_service.h"
#include "tavro_test/demo_participants.h"
#include "tavro_test/demo_share.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

namespace {

using namespace std::chrono_literals;

const std::string kHost = "127.0.0.1";
const std::string kRoom = "9000001@conference.127.0.0.1";

using roomtest::Client;

// A user's view: "onUpdateUserList|jid|nick|video ssrc|video label|screen ssrc|screen label|flags".
std::string userLine(const std::string &resource, const std::string &nick, const std::string &ssrc,
                     const std::string &flags)
{
    return "onUpdateUserList|" + kRoom + "/" + resource + "|" + nick + "|" + ssrc + "|" + resource + "-stream|||" +
           flags;
}

bool eventually(const std::function<bool()> &check)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class DemoParticipantsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tavro_test::trustTestCa(); }

    // The service in demo mode with `count` participants.
    void Start(int count, std::chrono::milliseconds interval)
    {
        options.demoParticipants = count;
        options.demoRejoinInterval = interval;
        tavro_test::FocusOptions focusOptions;
        focusOptions.participants.clear();
        focus = std::make_unique<tavro_test::Focus>(service, router, focusOptions);
        demo = std::make_unique<tavro_test::DemoParticipants>(service, router, *focus, options);
        share = std::make_unique<tavro_test::DemoShare>(service, router, *focus, *demo, options);
    }

    void TearDown() override
    {
        clients.clear();
        share.reset();
        demo.reset();
        focus.reset();
    }

    Client &Join(const std::string &uid, const std::string &endpoint)
    {
        clients.push_back(roomtest::Connect(service, lastConnection, uid, endpoint));
        Client &c = *clients.back();
        conference_info conf;
        conf.focusJid = focus->jid();
        conf.vb = "jvb.127.0.0.1";
        EXPECT_EQ(c.signal.JoinConference(uid + "@" + kHost + "/" + endpoint, kRoom, uid, &conf), 0);
        return c;
    }

    tavro_test::ServiceOptions options;
    tavro_test::ConferenceService service;
    tavro_test::RoomRouter router{service};
    std::unique_ptr<tavro_test::Focus> focus;
    std::unique_ptr<tavro_test::DemoParticipants> demo;
    std::unique_ptr<tavro_test::DemoShare> share;
    std::vector<std::unique_ptr<Client>> clients;
    int lastConnection = 0;
};

TEST_F(DemoParticipantsTest, AJoinedRoomHoldsTheDemoParticipants)
{
    Start(3, 1h);
    Client &alice = Join("10001", "pc-a");
    EXPECT_FALSE(alice.log.waitFor("onSessionInitiate|").empty());
    // Each with nickname, mute flags and camera: presence and sources merged.
    EXPECT_FALSE(alice.log.waitFor(userLine("ep-demo-grace", "Grace Lin", "21002", "000")).empty());
    EXPECT_FALSE(alice.log.waitFor(userLine("ep-demo-omar", "Omar Haddad", "22002", "010")).empty());
    EXPECT_FALSE(alice.log.waitFor(userLine("ep-demo-ines", "Ines Moreau", "23002", "000")).empty());
    const auto session = focus->waitForSession(
        alice.connection, [](const auto &) { return true; }, 5s);
    ASSERT_TRUE(session.has_value());
    EXPECT_NE(std::string::npos, session->sessionInitiate.find("ep-demo-ines-video"));

    // A later member meets them too; the room's real members are untouched.
    Client &bob = Join("10002", "pc-b");
    EXPECT_FALSE(bob.log.waitFor(userLine("ep-demo-grace", "Grace Lin", "21002", "000")).empty());
    EXPECT_EQ(2u, router.members(kRoom).size());

    // The room forgets them when its last member has left.
    EXPECT_EQ(3u, demo->present(kRoom).size());
    clients.clear();
    EXPECT_TRUE(eventually([&] { return demo->present(kRoom).empty(); }));
}

TEST_F(DemoParticipantsTest, TheLastOneLeavesAndComesBack)
{
    Start(2, 300ms);
    Client &alice = Join("10001", "pc-a");
    ASSERT_FALSE(alice.log.waitFor(userLine("ep-demo-omar", "Omar Haddad", "22002", "010")).empty());
    EXPECT_TRUE(alice.log.has(userLine("ep-demo-grace", "Grace Lin", "21002", "000")));
    EXPECT_FALSE(alice.log.has("onUpdateUserList|" + kRoom + "/ep-demo-ines"));
    alice.log.clear();

    // Omar goes: his sources are withdrawn and he leaves the list.
    EXPECT_EQ("onSourceRemove|" + focus->jid() + "|2", alice.log.waitFor("onSourceRemove|"));
    EXPECT_EQ("onRemoveUserList|" + kRoom + "/ep-demo-omar", alice.log.waitFor("onRemoveUserList|"));
    // And comes back with his camera and his presence.
    EXPECT_EQ("onSourceAdd|" + focus->jid() + "|2", alice.log.waitFor("onSourceAdd|"));
    EXPECT_FALSE(alice.log.waitFor(userLine("ep-demo-omar", "Omar Haddad", "22002", "010")).empty());
    EXPECT_FALSE(alice.log.has("onRemoveUserList|" + kRoom + "/ep-demo-grace"));
}

// The service's other modules are told who of them is in a room, as the
// router tells them of its members: in when the room fills, out and in
// again as the last one comes and goes, and out when the room is left.
TEST_F(DemoParticipantsTest, TheServiceIsToldWhoIsInTheRoom)
{
    // Shared with the hook, which the service keeps after the test's end.
    struct Told {
        std::mutex lock;
        std::vector<std::string> lines; // "joined|jid|occupant" or "left|jid|occupant"
    };
    auto told = std::make_shared<Told>();
    service.addNoticeHook([told](const std::string &kind, const tavro_test::ConferenceService::Fields &fields) {
        if (kind == "joined" || kind == "left") {
            std::lock_guard<std::mutex> guard(told->lock);
            EXPECT_EQ(kRoom, fields.at("room"));
            told->lines.push_back(kind + "|" + fields.at("jid") + "|" + fields.at("occupant"));
        }
    });
    const auto count = [told](const std::string &line) {
        std::lock_guard<std::mutex> guard(told->lock);
        return std::count(told->lines.begin(), told->lines.end(), line);
    };
    const std::string alice = "joined|10001@" + kHost + "/pc-a|" + kRoom + "/pc-a";
    const std::string grace = "|20001@" + kHost + "/ep-demo-grace|" + kRoom + "/ep-demo-grace";
    const std::string omar = "|20002@" + kHost + "/ep-demo-omar|" + kRoom + "/ep-demo-omar";

    Start(2, 300ms);
    Join("10001", "pc-a");
    EXPECT_TRUE(eventually([&] { return count(alice) == 1 && count("joined" + grace) == 1; }));
    // Omar goes and comes back.
    EXPECT_TRUE(eventually([&] { return count("left" + omar) >= 1 && count("joined" + omar) >= 2; }));

    clients.clear();
    EXPECT_TRUE(eventually([&] { return demo->present(kRoom).empty(); }));
    // Each told out as often as in.
    EXPECT_TRUE(
        eventually([&] { return count("left" + grace) == 1 && count("joined" + omar) == count("left" + omar); }));
}

TEST_F(DemoParticipantsTest, TheFocusTellsTheRoomWhoIsOnScreen)
{
    Start(3, 1h);
    Client &alice = Join("10001", "pc-a");
    ASSERT_TRUE(focus->waitForSession(
        alice.connection, [](const auto &) { return true; }, 10s));
    // This client makes no session-accept, so it has no stream on screen.
    const std::string stage = "onConferencePartipants|" + kRoom + "/";
    EXPECT_EQ(1, focus->sendStage(kRoom));
    EXPECT_EQ(stage + "ep-demo-grace|0|21002|0|ep-demo-grace_21002,ep-demo-omar_22002,ep-demo-ines_23002",
              alice.log.waitFor(stage));
    alice.log.clear();

    // The service's REST side moves Ines to the main screen in the tiles
    // layout, then picks Omar for the first position and any other after.
    service.notice("stage", {{"room", kRoom}, {"stageJid", kRoom + "/ep-demo-ines"}, {"splitScreen", "5"}});
    EXPECT_EQ(stage + "ep-demo-ines|0|23002|5|ep-demo-ines_23002,ep-demo-grace_21002,ep-demo-omar_22002",
              alice.log.waitFor(stage));
    alice.log.clear();
    service.notice("stage", {{"room", kRoom}, {"participants", "20002,polling"}});
    EXPECT_EQ(stage + "ep-demo-ines|0|23002|5|ep-demo-ines_23002,ep-demo-omar_22002,ep-demo-grace_21002",
              alice.log.waitFor(stage));
    EXPECT_EQ("20002,polling", focus->stage(kRoom).positions);
}

TEST_F(DemoParticipantsTest, TheFirstOneSharesAScreenAndDrawsOnItInRounds)
{
    options.demoShareInterval = 6s;
    Start(3, 1h);
    Client &alice = Join("10001", "pc-a");
    const std::string grace = kRoom + "/ep-demo-grace";
    // The screen beside the camera, on the stage.
    EXPECT_FALSE(
        alice.log.waitFor("onUpdateUserList|" + grace + "|Grace Lin|21002|ep-demo-grace-stream|21004|").empty());
    EXPECT_FALSE(alice.log.waitFor("onConferencePartipants|" + grace + "|1|21004|").empty());
    // The signalling library passes the sharer's drawing on: a round, then
    // the clear, then the next round (whose "create" finds the annotation
    // open: it is for those who joined since).
    EXPECT_EQ("onAnnotate|create|1920x1080|" + grace, alice.log.waitFor("onAnnotate|create|"));
    const std::string stroke = alice.log.waitFor("onAnnotate|message|{\"message\":{\"mouse\":[[1220,540],");
    EXPECT_NE(std::string::npos, stroke.find("\"penColor\":\"#ff0000\",\"penSize\":8,\"penType\":\"source-over\"},"
                                             "\"type\":\"Annotate\"}|" +
                                             grace))
        << stroke;
    EXPECT_FALSE(alice.log
                     .waitFor("onAnnotate|message|{\"message\":{\"mouse\":[810,190],\"text\":\"Look at this\"},"
                              "\"type\":\"Annotate Text\"}|" +
                              grace)
                     .empty());
    EXPECT_EQ("onAnnotate|message|{\"type\":\"ClearAnnotate\"}|" + grace,
              alice.log.waitFor("onAnnotate|message|{\"type\":\"ClearAnnotate\"}"));
    alice.log.clear();
    EXPECT_FALSE(alice.log.waitFor("onAnnotate|message|{\"message\":{\"mouse\":[[1220,540],").empty());
    EXPECT_FALSE(alice.log.has("onAnnotate|create|"));
}

TEST(FocusStageOrder, StageFirstThenThePositions)
{
    using tavro_test::FocusStage;
    using tavro_test::FocusStageEntry;
    const std::vector<FocusStageEntry> room = {{"10001@h/pc-a", "pc-a", "10001", 1, 0},
                                               {"10002@h/pc-b", "pc-b", "10002", 2, 0},
                                               {kRoom + "/ep-x", "ep-x", "20001", 3, 4}};
    struct Case {
        const char *name;
        FocusStage stage;
        std::string resources;
    } cases[] = {
        {"defaults", {}, "pc-a pc-b ep-x "},
        {"stage by address", {"10002@h/pc-b", false, 0, ""}, "pc-b pc-a ep-x "},
        {"stage by resource", {kRoom + "/pc-b", false, 0, ""}, "pc-b pc-a ep-x "},
        {"stage no longer in the room", {"10003@h/pc-c", false, 5, ""}, "pc-a pc-b ep-x "},
        {"positions", {"", false, 0, "20001,10001"}, "ep-x pc-a "},
        {"positions by resource", {"", false, 0, "pc-b,ep-x"}, "pc-b ep-x "},
        {"polling fills in order", {"ep-x", false, 0, "polling,20001,polling"}, "ep-x pc-a pc-b "},
        {"unknown and empty positions stay empty", {"", false, 0, "99999,,10002"}, "pc-b "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string resources;
        for (const FocusStageEntry &e : tavro_test::stageOrder(room, c.stage)) {
            resources += e.resource + " ";
        }
        EXPECT_EQ(c.resources, resources);
    }
}

TEST_F(DemoParticipantsTest, OrdinaryServicesHaveNone)
{
    EXPECT_EQ(0, options.demoParticipants);
    EXPECT_EQ(8u, tavro_test::demoParticipants(9).size());
    EXPECT_TRUE(tavro_test::demoParticipants(-1).empty());
    Start(options.demoParticipants, 50ms);
    Client &alice = Join("10001", "pc-a");
    const auto session = focus->waitForSession(
        alice.connection, [](const auto &s) { return !s.sessionInitiate.empty(); }, 5s);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(std::string::npos, session->sessionInitiate.find("ep-demo-"));
    EXPECT_TRUE(demo->present(kRoom).empty());
}

} // namespace
