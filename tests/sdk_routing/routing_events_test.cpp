// Signalling events into the facade's signalling callback, and what comes out:
// the program callbacks with their arguments, and the side effects on the
// facade's state, the media engine and what reaches the room.
#include "CTavroRtcCallback.h"
#include "TavroObserver.h"
#include "routing_conference.h"

namespace {

using namespace routing_test;

class EventFixture : public FacadeFixture {
public:
    // For the checks of the table's rows.
    TavroSdk &facade() { return *sdk; }
    RecordingCallback &program() { return callback; }
    // Frames sent into the room since the event that hold every part.
    std::vector<std::string> sent(const std::vector<std::string> &parts) const
    {
        return framesWith(connection, parts, framesBefore);
    }
    bool waitSent(const std::vector<std::string> &parts)
    {
        return waitForFrame(connection, parts, framesBefore).has_value();
    }
    std::vector<tavro_test::HttpRequest> rest(const std::string &prefix) const { return requestsTo(prefix); }

protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        login();
        joinWithMedia(); // up to the focus's stage notification, the last thing of the join
        callback.clear();
        rtcEvents = std::make_unique<CTavroRtcCallback>(sdk.get());
        framesBefore = service->frames(connection).size();
    }
    void TearDown() override
    {
        rtcEvents.reset();
        FacadeFixture::TearDown();
    }

    std::unique_ptr<CTavroRtcCallback> rtcEvents;
    size_t framesBefore = 0;
};

// ---- one table: event in, program callbacks and side effects out ---------------------

struct EventRow {
    std::string name;
    std::function<void(CTavroRtcCallback &)> fire;
    // The program callbacks that the event raises, in order.
    std::vector<std::pair<std::string, std::vector<std::string>>> raised;
    // Checks of the side effects, run once the callbacks have come.
    std::function<void(EventFixture &)> effects;
};

void PrintTo(const EventRow &row, std::ostream *os)
{
    *os << row.name;
}

user_info Bob()
{
    user_info user;
    user.userJid = kBobOccupant;
    user.nickname = "Bob";
    user.video = {"11002", "ep-bob-stream"};
    user.screen = {"", ""};
    user.audioMuted = true;
    return user;
}

source_info DanVideo()
{
    return {"video", "13002", "dan-cname", "ep-dan-stream ep-dan-video", "ep-dan-stream", "ep-dan-video"};
}

std::vector<EventRow> Rows()
{
    return {
        // Routed unchanged.
        {"Stat",
         [](CTavroRtcCallback &e) { e.onStat(kBobOccupant, 900, 300, 2, 1, 3); },
         {{"onStat", {kBobOccupant, "900", "300", "2", "1", "3"}}},
         nullptr},
        {"SipRef", [](CTavroRtcCallback &e) { e.onSipRef(302); }, {{"onSipRef", {"302"}}}, nullptr},
        {"Kickout", [](CTavroRtcCallback &e) { e.onKickout(); }, {{"onKickout", {}}}, nullptr},
        {"UpdateUserList",
         [](CTavroRtcCallback &e) { e.onUpdateUserList(Bob()); },
         {{"onUpdateUserList", {kBobOccupant, "Bob", "ep-bob-stream", "", "false", "true", "false"}}},
         nullptr},
        {"RemoveUserList",
         [](CTavroRtcCallback &e) { e.onRemoveUserList(kBobOccupant); },
         {{"onRemoveUserList", {kBobOccupant}}},
         nullptr},
        // The "getInit" answer to a create is the signalling library's: the
        // facade sends nothing.
        {"WhiteBoardCreate",
         [](CTavroRtcCallback &e) { e.onWhiteBoard("create", "", kBobOccupant); },
         {{"onWhiteBoard", {"create", "", kBobOccupant}}},
         [](EventFixture &f) { EXPECT_TRUE(f.sent({"getInit"}).empty()); }},
        {"Annotate",
         [](CTavroRtcCallback &e) { e.onAnnotate("message", "{\"type\":\"ClearAnnotate\"}", kBobOccupant); },
         {{"onAnnotate", {"message", "{\"type\":\"ClearAnnotate\"}", kBobOccupant}}},
         nullptr},
        {"Chat",
         [](CTavroRtcCallback &e) { e.onChat("Bob", "hello \xe4\xbd\xa0\xe5\xa5\xbd"); },
         {{"onChat", {"Bob", "hello \xe4\xbd\xa0\xe5\xa5\xbd"}}},
         nullptr},
        {"RingCall",
         [](CTavroRtcCallback &e) {
             e.onRingCall("10002@127.0.0.1/pc-10002", "invite", "9000003", "Bob", 1, 0, "2468");
         },
         {{"onRingCall", {"10002@127.0.0.1/pc-10002", "invite", "9000003", "Bob", "1", "0", "2468"}}},
         nullptr},
        {"Presence",
         [](CTavroRtcCallback &e) { e.onPresence("10002", true); },
         {{"onPresence", {"10002", "true"}}},
         nullptr},
        {"ConferencePartipants",
         [](CTavroRtcCallback &e) { e.onConferencePartipants(kBobOccupant, true, "12004", 5, "10001,10002,polling"); },
         {{"onConferencePartipants", {kBobOccupant, "true", "12004", "5", "10001,10002,polling"}}},
         nullptr},
        {"HandsUp",
         [](CTavroRtcCallback &e) { e.onHandsUp("apply", kBobOccupant, "Bob"); },
         {{"onHandsUp", {"apply", kBobOccupant, "Bob"}}},
         nullptr},
        {"TransportInfo", [](CTavroRtcCallback &e) { e.onTransportInfo("focus", "me", "candidate"); }, {}, nullptr},

        // With side effects.
        {"GrantAdmin",
         [](CTavroRtcCallback &e) { e.onGrantAdmin(); },
         {{"onGrantAdmin", {}}},
         [](EventFixture &f) { EXPECT_TRUE(f.facade().IsModerator()); }},
        {"MuteAudio",
         [](CTavroRtcCallback &e) { e.onMuteAudio(true); },
         {{"onMuteAudio", {"true"}}},
         [](EventFixture &f) {
             EXPECT_TRUE(f.facade().HttpCallback()->Session().audioMuted.load());
             // The engine switched the microphone off and the room hears of it.
             EXPECT_TRUE(f.waitSent({"<presence", ">true</audiomuted>", ">false</videomuted>"}));
         }},
        {"MuteVideo",
         [](CTavroRtcCallback &e) { e.onMuteVideo(true); },
         {{"onMuteVideo", {"true"}}},
         [](EventFixture &f) {
             EXPECT_TRUE(f.facade().HttpCallback()->Session().videoMuted.load());
             EXPECT_TRUE(f.waitSent({"<presence", ">false</audiomuted>", ">true</videomuted>"}));
         }},
        {"UnmuteAudio",
         [](CTavroRtcCallback &e) {
             e.onMuteAudio(true);
             e.onMuteAudio(false);
         },
         {{"onMuteAudio", {"true"}}, {"onMuteAudio", {"false"}}},
         [](EventFixture &f) {
             EXPECT_FALSE(f.facade().HttpCallback()->Session().audioMuted.load());
             EXPECT_TRUE(f.waitSent({"<presence", ">false</audiomuted>"}));
         }},
        {"NotifyRecordLeft",
         [](CTavroRtcCallback &e) { e.onNotifyRecord("recorder-7@127.0.0.1/rec", false); },
         {{"onNotifyRecord", {"false"}}},
         [](EventFixture &f) {
             // A later StopRecord names the recorder that left.
             f.facade().StopRecord();
             auto close = f.rest("/clientApi/record/close/");
             ASSERT_EQ(close.size(), 1u);
             EXPECT_EQ(close[0].query.at("recordJid"), "recorder-7@127.0.0.1/rec");
         }},
        {"ChangeNickname",
         [](CTavroRtcCallback &e) { e.onChangeNickname("Alicia"); },
         {{"onChangeNickname", {"Alicia"}}},
         [](EventFixture &f) {
             EXPECT_EQ(f.facade().HttpCallback()->UserName(), "Alicia");
             // Chat and presence carry the new name.
             EXPECT_EQ(f.facade().SendChatMessage("hi"), 0);
             EXPECT_TRUE(f.waitSent({"<message", "groupchat", "<body>hi</body>", ">Alicia</nick>"}));
             EXPECT_TRUE(f.facade().EnableLocalAudio(true));
             EXPECT_TRUE(f.waitSent({"<presence", ">Alicia</nick>"}));
         }},
        {"NetworkError",
         [](CTavroRtcCallback &e) { e.onNetworkError(); },
         {{"onNetworkError", {}}},
         [](EventFixture &f) {
             // The keep-alive and ping threads end; the statistics thread of
             // the conference stays.
             EXPECT_TRUE(waitUntil([&] { return f.facade().RunningWorkers() == 1; }));
         }},
        {"SourceAddAndRemove",
         [](CTavroRtcCallback &e) {
             e.onSourceAdd("focus", "me", {DanVideo()});
             e.onSourceRemove("focus", "me", {DanVideo()});
         },
         {{"onAddStream", {"ep-dan-stream"}}, {"onRemoveStream", {"ep-dan-stream"}}},
         [](EventFixture &f) {
             // Raised by the engine on its own thread.
             for (const Event &event : f.program().named("onAddStream")) {
                 EXPECT_NE(event.thread, std::this_thread::get_id());
             }
         }},
    };
}

class EventTableTest : public EventFixture, public ::testing::WithParamInterface<EventRow> {};

TEST_P(EventTableTest, RaisesItsCallbacksWithTheirSideEffects)
{
    const EventRow &row = GetParam();
    if (row.name == "GrantAdmin") {
        sdk->HttpCallback()->Session().isModerator.store(false);
    }
    row.fire(*rtcEvents);
    // Everything but the engine's events arrives inside the call.
    for (size_t i = 0; i < row.raised.size(); ++i) {
        const auto &expected = row.raised[i];
        ASSERT_TRUE(waitUntil([&] { return callback.events().size() > i; }, kWait)) << "missing " << expected.first;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> raised;
    for (const Event &event : callback.events()) {
        raised.emplace_back(event.name, event.args);
    }
    EXPECT_EQ(raised, row.raised);
    if (row.effects) {
        row.effects(*this);
    }
}

INSTANTIATE_TEST_SUITE_P(Events, EventTableTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<EventRow> &info) { return info.param.name; });

} // namespace

// ---- the control-message flag ----------------------------------------------------------

namespace {

struct ControlRow {
    std::string type;
    std::string value;
    bool moderatorBefore;
    bool flag;
    bool moderatorAfter;
};

void PrintTo(const ControlRow &row, std::ostream *os)
{
    *os << row.type << "=" << row.value;
}

const char kOwnJid[] = "10001@127.0.0.1/pc-10001";

class ControlMessageTest : public ::testing::TestWithParam<ControlRow> {};

TEST_P(ControlMessageTest, FlagAndModeratorRole)
{
    const ControlRow &row = GetParam();
    TavroSdk sdk;
    RecordingCallback callback;
    sdk.SetCallback(&callback);
    sdk.HttpCallback()->Session().jid.Set(kOwnJid);
    sdk.HttpCallback()->Session().isModerator.store(row.moderatorBefore);
    CTavroRtcCallback events(&sdk);

    events.onControlMsg(row.type, row.value);

    const std::vector<Event> raised = callback.events();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].name, "onControlMsg");
    EXPECT_EQ(raised[0].args, (std::vector<std::string>{row.type, flag(row.flag), row.value}));
    EXPECT_EQ(sdk.IsModerator(), row.moderatorAfter);
}

// The first word that the type holds decides; only "moderator" touches the
// role.
INSTANTIATE_TEST_SUITE_P(
    Rule, ControlMessageTest,
    ::testing::Values(
        ControlRow{"audio", "true", true, true, true}, ControlRow{"video", "false", true, false, true},
        ControlRow{"allAudio", "false", false, false, false}, ControlRow{"allVideo", "is true now", false, true, false},
        // "audio" comes before "moderator" in the rule.
        ControlRow{"audioModerator", kOwnJid, false, false, false}, ControlRow{"lostModerator", "", false, true, false},
        ControlRow{"lostModerator", "false", true, true, true}, ControlRow{"moderator", kOwnJid, false, true, true},
        ControlRow{"moderator", "10002@127.0.0.1/pc-10002", true, false, false},
        // Exactly the own address: no prefix, no other case.
        ControlRow{"moderator", "10001@127.0.0.1/pc-100011", true, false, false},
        ControlRow{"moderator", "10001@127.0.0.1", true, false, false},
        // Case-sensitive: "Moderator" is none of the words.
        ControlRow{"Moderator", kOwnJid, false, false, false}, ControlRow{"lock", "true", false, true, false},
        ControlRow{"lock", "false", true, false, true}, ControlRow{"groupChat", "true", false, false, false},
        ControlRow{"privateChat", "true", true, false, true}, ControlRow{"", "true", false, false, false}));

// An event that arrives before the program registers its callback changes
// the facade's state and reaches nobody.
TEST(RoutingWithoutCallback, EventsAreDroppedButActOnTheFacade)
{
    TavroSdk sdk;
    sdk.HttpCallback()->Session().jid.Set(kOwnJid);
    CTavroRtcCallback events(&sdk);
    events.onControlMsg("moderator", kOwnJid);
    EXPECT_TRUE(sdk.IsModerator());
    events.onChangeNickname("Alicia");
    EXPECT_EQ(sdk.HttpCallback()->UserName(), "Alicia");
    events.onMuteAudio(true); // no engine: only the flag changes
    EXPECT_TRUE(sdk.HttpCallback()->Session().audioMuted.load());
    events.onSessionInitiate("focus", "me", "v=0\r\n"); // no engine: dropped
    events.onSourceAdd("focus", "me", {DanVideo()});
    events.onNetworkError();
    events.onKickout();
}

} // namespace

// ---- media engine events -----------------------------------------------------------

namespace {

class ObserverTest : public EventFixture {
protected:
    // Session-accepts sent from the start of the test on.
    size_t Accepts() const { return sent({"action=\"session-accept\""}).size(); }
};

// Negotiation events of a peer connection other than "well" change nothing;
// those of "well" run the answer again.
TEST_F(ObserverTest, NegotiationOnlyForTheOnePeer)
{
    TavroObserver observer(sdk.get());
    observer.onRemoteDescriptionSet("other");
    observer.onAnswerCreated("other", "v=0\r\n");
    observer.onLocalDescriptionSet("other", "v=0\r\n");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Accepts(), 0u);
    EXPECT_TRUE(sent({"<presence"}).empty());

    observer.onRemoteDescriptionSet("well"); // the engine answers again
    EXPECT_TRUE(waitUntil([&] { return Accepts() == 1; }));
    EXPECT_TRUE(waitSent({"<presence", "<stats"})); // with the statistics after it
}

// Candidates go out as transport-info whatever the peer.
TEST_F(ObserverTest, CandidatesBecomeTransportInfo)
{
    TavroObserver observer(sdk.get());
    observer.onIceCandidate("candidate:7 1 udp 2130706431 127.0.0.1 50007 typ host generation 0", "audio", 0,
                            "icepwd0123456789abcdef", "sha-256", "AB:CD:EF");
    auto frame = waitForFrame(connection, {"action=\"transport-info\"", "port=\"50007\""}, framesBefore);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(contains(*frame, "name=\"audio\""));
    EXPECT_TRUE(contains(*frame, ">AB:CD:EF</fingerprint>"));
}

// Remote streams reach the program for video only.
TEST_F(ObserverTest, OnlyVideoStreamsReachTheProgram)
{
    TavroObserver observer(sdk.get());
    observer.onAddStream("audio", "ep-zed-stream");
    observer.onRemoveStream("audio", "ep-zed-stream");
    observer.onIceConnectionChange("well", 2);
    observer.onRenegotiationNeeded("well");
    observer.onAddStream("video", "ep-zed-stream");
    observer.onRemoveStream("video", "ep-zed-stream");
    std::vector<std::pair<std::string, std::vector<std::string>>> raised;
    for (const Event &event : callback.events()) {
        raised.emplace_back(event.name, event.args);
    }
    EXPECT_EQ(raised,
              (std::vector<std::pair<std::string, std::vector<std::string>>>{{"onAddStream", {"ep-zed-stream"}},
                                                                             {"onRemoveStream", {"ep-zed-stream"}}}));
}

// A statistics report becomes the room presence: the own id, name, role and
// mute flags, the five figures and the sources.
TEST_F(ObserverTest, StatisticsBecomeThePresence)
{
    sdk->HttpCallback()->Session().videoMuted.store(true);
    tavro_webrtc::stats_info stats;
    stats.bitrateDownload = "901";
    stats.bitrateUpload = "302";
    stats.packetLossTotal = "3";
    stats.packetLossDownload = "1";
    stats.packetLossUpload = "2";
    stats.sources = {{"audio", "1111", "sendrecv"}, {"video", "2222", "sendrecv"}};
    TavroObserver observer(sdk.get());
    observer.onStats(stats);
    auto frame = waitForFrame(connection, {"<presence", "value=\"901\""}, framesBefore);
    ASSERT_TRUE(frame);
    for (const std::string &part :
         {std::string("<userId>10001</userId>"), std::string(">Alice</nick>"), std::string("<configRole>CRUO"),
          std::string(">false</audiomuted>"), std::string(">true</videomuted>"),
          std::string("name=\"bitrate_upload\" value=\"302\""), std::string("name=\"packetLoss_total\" value=\"3\""),
          std::string("name=\"packetLoss_download\" value=\"1\""),
          std::string("name=\"packetLoss_upload\" value=\"2\""), std::string("type=\"audio\" ssrc=\"1111\""),
          std::string("type=\"video\" ssrc=\"2222\"")}) {
        EXPECT_TRUE(contains(*frame, part)) << part;
    }
    // As a participant the role word is "NONE".
    sdk->HttpCallback()->Session().isModerator.store(false);
    stats.bitrateDownload = "903";
    observer.onStats(stats);
    frame = waitForFrame(connection, {"<presence", "value=\"903\""}, framesBefore);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(contains(*frame, "<configRole>NONE"));
}

} // namespace
