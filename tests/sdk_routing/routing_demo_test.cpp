// Two real users in one room of the local service in demo mode, each through
// the facade (getTavroInterface) as the program drives it: they see each
// other's camera, a member's screen reaches the other's stage, a moderator
// role handed over acts, and a granted hand unmutes. The service is set up
// as its demo program sets it up (rooms, the focus, demo participants and
// their moderation), without the scripted screen share. And the demo
// program itself, as scripts/run starts it: a room names only its members
// and the demo participants.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "routing_support.h"
#include "tavro_test/demo_moderation.h"
#include "tavro_test/demo_participants.h"
#include "tavro_test_support/demo_program.h"

namespace {

using namespace routing_test;

class DemoRoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavro_test::trustTestCa();
        options.demoParticipants = 3;
        options.demoRejoinInterval = std::chrono::hours(1); // nobody comes and goes
        options.demoShareInterval = std::chrono::milliseconds(0);
        service = std::make_unique<tavro_test::ConferenceService>(options);
        tavro_test::installDemo(*service);
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        tavro_test::FocusOptions focusOptions;
        focusOptions.participants.clear(); // the demo participants take their place
        focus = std::make_unique<tavro_test::Focus>(*service, *router, focusOptions);
        demo = std::make_unique<tavro_test::DemoParticipants>(*service, *router, *focus, options);
        moderation = std::make_unique<tavro_test::DemoModeration>(*service, *router, *focus, *demo,
                                                                  options.demoParticipants);
    }
    void TearDown() override
    {
        for (Participant *m : {&alice, &bob}) {
            m->sdk.reset();
        }
        moderation.reset();
        demo.reset();
        focus.reset();
        router.reset();
        service.reset();
    }

    // Signs in and joins the demo room with a camera and microphone stream
    // made inside onJoinConference, as the program does; returns once the
    // focus has the session-accept.
    void enter(Participant &m, const Account &account)
    {
        ASSERT_NO_FATAL_FAILURE(startParticipant(m, account, *service, lastConnection));
        ASSERT_EQ(joinRoom(*m.sdk, kRoom), 0);
        ASSERT_TRUE(focus->waitForSession(
            m.connection, [](const tavro_test::FocusSession &s) { return s.accepted; }, kWait));
        ASSERT_FALSE(m.own.label.empty());
    }

    // Both in the room, each knowing the other from the room presence.
    void enterBoth()
    {
        ASSERT_NO_FATAL_FAILURE(enter(alice, routing_test::alice()));
        ASSERT_NO_FATAL_FAILURE(enter(bob, routing_test::bob()));
        ASSERT_TRUE(alice.events.waitFor("onUpdateUserList", [](const Event &e) {
            return e.args[0] == kBobOccupant && e.args[1] == "Bob";
        }));
        ASSERT_TRUE(bob.events.waitFor("onUpdateUserList", [](const Event &e) {
            return e.args[0] == kAliceOccupant && e.args[1] == "Alice";
        }));
    }

    // The last stage notification of a member once `pred` holds for one.
    bool waitForStage(Participant &m, const std::function<bool(const Event &)> &pred)
    {
        return m.events.waitFor("onConferencePartipants", pred);
    }

    // The stream of `who` as `viewer` was told of it.
    static user_info streamsOf(const Participant &viewer, const std::string &who)
    {
        user_info found;
        for (const user_info &user : viewer.events.users()) {
            if (user.userJid == who) {
                found.video = user.video.label.empty() ? found.video : user.video;
                found.screen = user.screen.label.empty() ? found.screen : user.screen;
            }
        }
        return found;
    }

    tavro_test::ServiceOptions options;
    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
    std::unique_ptr<tavro_test::DemoParticipants> demo;
    std::unique_ptr<tavro_test::DemoModeration> moderation;
    Participant alice, bob;
    int lastConnection = 0;
};

// The first in the room learns of the second by a source-add, the second of
// the first by the session-initiate; each renders the other's camera. When
// one leaves, the other's stream of it goes.
TEST_F(DemoRoomTest, EachMemberRendersTheOthersCameraUntilItLeaves)
{
    enterBoth();
    struct Case {
        Participant *viewer;
        Participant *seen;
        std::string occupant;
    };
    for (const Case &c : {Case{&alice, &bob, kBobOccupant}, Case{&bob, &alice, kAliceOccupant}}) {
        SCOPED_TRACE(c.viewer->account.userName + " sees " + c.seen->account.userName);
        const std::string label = c.seen->own.label;
        ASSERT_TRUE(c.viewer->events.waitFor("onAddStream", [&](const Event &e) { return e.args[0] == label; }));
        EXPECT_TRUE(c.viewer->events.waitFor("onUpdateUserList", [&](const Event &e) {
            return e.args[0] == c.occupant && e.args[2] == label;
        }));
        render_info render;
        EXPECT_TRUE(c.viewer->sdk->StartRenderStream(0x4300000, &render, label, false));
        int width = 0, height = 0;
        EXPECT_TRUE(c.viewer->sdk->GetRenderResolution(render.renderId, width, height));
        EXPECT_EQ(width, 1280);
        EXPECT_EQ(height, 720);
    }

    ASSERT_EQ(bob.sdk->LeaveConference(), 0);
    EXPECT_TRUE(alice.events.waitFor("onRemoveStream", [&](const Event &e) { return e.args[0] == bob.own.label; }));
    for (const auto &session : focus->sessions()) {
        EXPECT_TRUE(session.problems.empty()) << session.client << ": " << session.problems.front();
    }
}

// The moderator puts bob on the stage; her screen share takes the stage for
// bob's program, with her screen's stream, and gives it back to bob's camera
// when it ends.
TEST_F(DemoRoomTest, AMembersScreenReachesTheOthersStageWhileItIsShared)
{
    enterBoth();
    const std::string bobJid = bob.account.jid();
    ASSERT_EQ(alice.sdk->SetStage(kBobOccupant, false), 0);
    ASSERT_TRUE(waitForStage(bob, [&](const Event &e) { return e.args[0] == bobJid && e.args[1] == "false"; }));

    const std::string screen = "4417";
    ASSERT_EQ(alice.sdk->StartScreenShare(screen, true, 20, 0, 0), 0);
    ASSERT_TRUE(bob.events.waitFor("onUpdateUserList",
                                   [&](const Event &e) { return e.args[0] == kAliceOccupant && e.args[3] == screen; }));
    const std::string screenSsrc = streamsOf(bob, kAliceOccupant).screen.ssrc;
    ASSERT_FALSE(screenSsrc.empty());
    EXPECT_TRUE(waitForStage(bob, [&](const Event &e) {
        return e.args[0] == alice.account.jid() && e.args[1] == "true" && e.args[2] == screenSsrc;
    }));
    render_info render;
    EXPECT_TRUE(bob.sdk->StartRenderStream(0x4300000, &render, screen, true));

    const int stages = bob.events.count("onConferencePartipants");
    ASSERT_EQ(alice.sdk->StopScreenShare(screen), 0);
    EXPECT_TRUE(bob.events.waitFor("onRemoveStream", [&](const Event &e) { return e.args[0] == screen; }));
    const std::string bobCamera = focus->session(bob.connection)->videoSsrc;
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<Event> seen = bob.events.named("onConferencePartipants");
        const Event &last = seen.back();
        return static_cast<int>(seen.size()) > stages && last.args[0] == bobJid && last.args[1] == "false" &&
               last.args[2] == bobCamera;
    }));
}

// The role handed to bob is the role the service checks: his layout request
// acts, hers is refused from then on.
TEST_F(DemoRoomTest, AHandedOverModeratorsLayoutRequestActs)
{
    enterBoth();
    ASSERT_EQ(alice.sdk->GrantAdmin(kBobOccupant), 0);
    ASSERT_TRUE(waitUntil([&] { return bob.sdk->IsModerator(); }));

    EXPECT_EQ(bob.sdk->SetSplitScreen(5), 0);
    for (Participant *m : {&alice, &bob}) {
        EXPECT_TRUE(waitForStage(*m, [](const Event &e) { return e.args[3] == "5"; })) << m->account.userName;
    }
    EXPECT_NE(alice.sdk->SetSplitScreen(0), 0);
}

// A muted member's hand: a refusal leaves the microphone muted, a grant
// unmutes it (the unmute comes after the answer on the same connection, so
// one unmute in all says that the refusal sent none).
TEST_F(DemoRoomTest, AnAgreedHandUnmutesTheMember)
{
    enterBoth();
    const std::string bobJid = bob.account.jid();
    ASSERT_EQ(alice.sdk->MuteRemoteAudio(kBobOccupant, true), 0);
    ASSERT_TRUE(bob.events.waitFor("onMuteAudio", [](const Event &e) { return e.args[0] == "true"; }));

    for (const char *answer : {"refuse", "agree"}) {
        SCOPED_TRACE(answer);
        ASSERT_EQ(bob.sdk->HandsUp("apply", bobJid, "Bob"), 0);
        ASSERT_EQ(alice.sdk->HandsUp(answer, bobJid, ""), 0);
        EXPECT_TRUE(bob.events.waitFor("onHandsUp", [&](const Event &e) { return e.args[0] == answer; }));
    }
    ASSERT_TRUE(bob.events.waitFor("onMuteAudio", [](const Event &e) { return e.args[0] == "false"; }));
    EXPECT_EQ(bob.events.named("onMuteAudio").size(), 2u);
    // His room presence says so: the moderator sees him muted, then not.
    EXPECT_TRUE(waitUntil([&] {
        bool muted = false;
        std::string last;
        for (const Event &e : alice.events.named("onUpdateUserList")) {
            if (e.args[0] == kBobOccupant) {
                muted = muted || e.args[5] == "true";
                last = e.args[5];
            }
        }
        return muted && last == "false";
    }));
}

// The demo program with N demo participants: the room that a member joins
// names, in its participants and in the focus's stage, that member and the
// N demo participants, and nobody else (with none, nobody else at all: no
// participant without presence or picture).
TEST(DemoProgramRoom, TheRoomNamesItsMembersAndTheDemoParticipantsAlone)
{
    std::string dir = (std::filesystem::temp_directory_path() / "tavro-demo-room-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const char *trusted = std::getenv("TAVRO_CA_FILE");
    const std::string before = trusted != nullptr ? trusted : "";
    const struct {
        const char *participants;
        std::set<std::string> others; // besides alice's own endpoint
    } cases[] = {
        {"0", {}},
        {"2", {"ep-demo-grace", "ep-demo-omar"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("--demo-participants ") + c.participants);
        tavro_test::DemoProgram program(TAVRO_DEMO_PROGRAM, dir + "/service.log");
        ASSERT_TRUE(program.start({"--demo-participants", c.participants, "--demo-rejoin", "86400", "--demo-share", "0",
                                   "--ca-dir", dir + "/ca"}))
            << program.output();
        setenv("TAVRO_CA_FILE", program.caFile().c_str(), 1);

        RecordingCallback events;
        std::unique_ptr<TavroInterface> sdk(getTavroInterface());
        sdk->SetCallback(&events);
        render_info own;
        events.joinHook = [&](int code, const join_result &) {
            if (code == 200) {
                own.window = 0x4200001;
                device_info camera, microphone, speaker;
                EXPECT_EQ(sdk->AddVideoToLocalStream(&own, &camera, &microphone, &speaker, 640, 480, 30, 512), 0);
            }
        };
        ASSERT_EQ(sdk->Login(program.server(), "alice", "alice-demo", program.server()), 0);
        ASSERT_EQ(joinRoom(*sdk, kRoom), 0);
        // The focus names the room's media once alice's answer is in, and the
        // demo participants are there with their presence.
        ASSERT_TRUE(events.waitFor("onConferencePartipants", [](const Event &e) {
            return contains(e.args[4], "pc-10001_");
        })) << program.output();
        for (const std::string &other : c.others) {
            EXPECT_TRUE(events.waitFor("onUpdateUserList", [&](const Event &e) {
                return e.args[0] == std::string(kRoomJid) + "/" + other && !e.args[1].empty();
            })) << other;
        }

        std::set<std::string> named;
        for (const user_info &user : events.users()) {
            named.insert(user.userJid.substr(user.userJid.rfind('/') + 1));
        }
        for (const Event &stage : events.named("onConferencePartipants")) {
            size_t start = 0;
            while (start < stage.args[4].size()) {
                size_t end = stage.args[4].find(',', start);
                end = end == std::string::npos ? stage.args[4].size() : end;
                const std::string entry = stage.args[4].substr(start, end - start);
                named.insert(entry.substr(0, entry.rfind('_')));
                start = end + 1;
            }
        }
        named.erase("pc-10001");
        EXPECT_EQ(named, c.others);

        EXPECT_EQ(sdk->LeaveConference(), 0);
        sdk->Logout();
        sdk.reset();
        program.stop();
    }
    if (trusted != nullptr) {
        setenv("TAVRO_CA_FILE", before.c_str(), 1);
    } else {
        unsetenv("TAVRO_CA_FILE");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
