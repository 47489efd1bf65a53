// The whole Jingle exchange over a real secure WebSocket against the local
// conference service's focus: the conference request, the session-initiate
// turned into an offer for the media engine stand-in, the engine's answer
// and candidates sent back as session-accept and transport-info, remote
// source-add and source-remove, and the local screen stream's source-add,
// hard remove and source-remove.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TavroHttpSdkInterface.h"
#include "jingle_samples.h"
#include "jingle_test_util.h"
#include "tavro_test/conference_service.h"
#include "tavro_test/focus.h"
#include "tavro_test/rest_routes.h"
#include "tavro_test/room_router.h"
#include "tavro_test_support/event_recorder.h"
#include "tavro_test_support/log_capture.h"
#include "tavro_test_support/wait.h"
#include "tavro_webrtc_interface.h"

using namespace jingle_test;
using namespace std::chrono_literals;
using tavro_test::ConferenceService;
using tavro_test::Focus;
using tavro_test::FocusOptions;
using tavro_test::FocusParticipant;
using tavro_test::FocusSession;

namespace {

constexpr auto kWait = tavro_test::kWaitLimit;
const char kRoom[] = "9000001@conference.127.0.0.1";

// A client that stops its transport before its members go. Declared after
// the callback it reports to, so that no event reaches a callback that is
// gone.
class Client : public TavroRtcSignal {
public:
    ~Client() override { StopTransport(); }
    void stop() { StopTransport(); }
};

// What the facade does between the signalling client and the media engine,
// reduced to the negotiation: offers go to the engine, its answer and
// candidates go back, remote sources go to the engine; a re-offer announces
// the screen source.
class Negotiator : public RecordingCallback, public tavro_webrtc::tavro_media_observer {
public:
    explicit Negotiator(TavroRtcSignal &client) : m_client(client), m_engine(tavro_webrtc_interface::createNew())
    {
        m_engine->init(this, {});
    }
    ~Negotiator() override
    {
        stop();
        delete m_engine;
    }
    // No engine event follows.
    void stop()
    {
        if (!m_stopped) {
            m_stopped = true;
            m_engine->deInit();
        }
    }

    tavro_webrtc_interface &engine() { return *m_engine; }
    std::atomic<bool> reoffer{false};
    std::string screenLabel;

    // Streams the engine reports, "+video label" and "-video label".
    bool waitForStream(const std::string &event)
    {
        return m_streams.waitFor([&](const std::string &seen) { return seen == event; }, kWait);
    }

    // ---- signalling events (I/O thread) ----
    void onSessionInitiate(const std::string &from, const std::string &to, const std::string &sdp) override
    {
        RecordingCallback::onSessionInitiate(from, to, sdp);
        m_engine->setRemoteDescription(sdp, "offer");
    }
    void onSourceAdd(const std::string &from, const std::string &to, const std::vector<source_info> &s) override
    {
        RecordingCallback::onSourceAdd(from, to, s);
        m_engine->addRemoteSources(Copy(s));
    }
    void onSourceRemove(const std::string &from, const std::string &to, const std::vector<source_info> &s) override
    {
        RecordingCallback::onSourceRemove(from, to, s);
        m_engine->removeRemoteSources(Copy(s));
    }

    // ---- engine events (engine thread) ----
    void onAddStream(const std::string &kind, const std::string &label) override { stream("+" + kind + " " + label); }
    void onRemoveStream(const std::string &kind, const std::string &label) override
    {
        stream("-" + kind + " " + label);
    }
    void onIceConnectionChange(const std::string &, int) override {}
    void onRenegotiationNeeded(const std::string &) override {}
    void onAnswerCreated(const std::string &, const std::string &sdp) override
    {
        m_engine->setLocalDescription(sdp, "answer");
    }
    void onLocalDescriptionSet(const std::string &, const std::string &sdp) override
    {
        if (reoffer) {
            m_client.SendSourceAdd(screenLabel, sdp);
        } else {
            m_client.SendSessionAccept(sdp);
        }
    }
    void onRemoteDescriptionSet(const std::string &) override { m_engine->createAnswer(); }
    void onIceCandidate(const std::string &candidate, const std::string &mid, int index, const std::string &pwd,
                        const std::string &hash, const std::string &fingerprint) override
    {
        m_client.SendICE(mid, index, candidate, pwd, hash, fingerprint);
    }
    void onStats(const tavro_webrtc::stats_info &) override {}

private:
    static std::vector<tavro_webrtc::source_info> Copy(const std::vector<source_info> &sources)
    {
        std::vector<tavro_webrtc::source_info> out;
        for (const auto &s : sources) {
            out.push_back({s.media, s.ssrc, s.cname, s.msid, s.mslabel, s.label});
        }
        return out;
    }
    void stream(const std::string &event) { m_streams.add(event); }

    TavroRtcSignal &m_client;
    tavro_webrtc_interface *m_engine;
    bool m_stopped = false;
    tavro_test::EventRecorder<std::string> m_streams;
};

// A client with the negotiator between it and its media engine. The engine
// stops first (no more answers or candidates to send), then the client's
// transport (no more events), before either goes.
struct Party {
    Party() { client.SetCallback(&negotiator); }
    ~Party()
    {
        negotiator.stop();
        client.stop();
    }
    Client client;
    Negotiator negotiator{client};
};

// Run twice: the focus sends its Jingle from its own address, and from the
// room's occupant "focus" as some conference services do.
class FocusExchangeTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { tavro_test::trustTestCa(); }

    // A focus that starts its sessions from the router's joins.
    static FocusOptions Routed()
    {
        FocusOptions options;
        options.fromRoom = GetParam();
        return options;
    }

    // A focus on its own, answering the conference requests itself.
    static FocusOptions Standalone()
    {
        FocusOptions options = Routed();
        options.answerJoin = true;
        return options;
    }

    // Connects `client` as uid/endpoint and returns the service's connection
    // once the client has opened it. A handshake that runs out (websocketpp
    // gives it 5 s, which a loaded machine under a sanitizer can take) is
    // reported to `events` as a network error; the client then connects
    // again, as the facade does by logging in again.
    int Connect(TavroRtcSignal &client, RecordingCallback &events, const std::string &uid, const std::string &endpoint)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int failures = events.networkErrors.load();
            EXPECT_EQ(client.ConnectToServer("127.0.0.1", std::to_string(service.wssPort()), uid, "127.0.0.1", endpoint,
                                             "1700000000000"),
                      0);
            std::optional<int> id;
            tavro_test::waitUntil(
                [&] {
                    id = service.openedClient(last);
                    return id || events.networkErrors.load() > failures;
                },
                kWait);
            if (id) {
                last = *id;
                return *id;
            }
            if (events.networkErrors.load() == failures) {
                break; // neither opened nor failed
            }
        }
        ADD_FAILURE() << "the connection of " << uid << " never opened";
        return -1;
    }

    int Join(TavroRtcSignal &client, const std::string &nickname)
    {
        conference_info conference;
        conference.focusJid = tavro_test::restFocusJid(service.host());
        conference.vb = tavro_test::restBridgeJid(service.host());
        conference.audioEncoding = "opus";
        conference.videoEncoding = "vp8";
        conference.title = "Weekly planning";
        return client.JoinConference(client.OwnJid(), kRoom, nickname, &conference);
    }

    std::optional<std::string> WaitForFrame(int connection, const std::string &word, size_t from = 0)
    {
        return service.waitForFrame(
            connection, [&](const std::string &f) { return f.find(word) != std::string::npos; }, kWait, from);
    }

    ConferenceService service;
    tavro_test::RoomRouter router{service};
    int last = 0;
};

TEST_P(FocusExchangeTest, NegotiationWithTheMediaEngine)
{
    Focus focus(service, router, Routed());
    Party party;
    Client &client = party.client;
    Negotiator &negotiator = party.negotiator;

    tavro_webrtc_interface &engine = negotiator.engine();
    std::vector<tavro_webrtc::device_info> cameras;
    engine.getVideoDevices(cameras);
    ASSERT_FALSE(cameras.empty());
    ASSERT_EQ(engine.createLocalStream("alice-stream"), 0);
    ASSERT_EQ(engine.addAudioTrack("alice-stream", "alice-audio"), 0);
    ASSERT_EQ(engine.addVideoTrack("alice-stream", "alice-video", &cameras[0], 640, 480, 30, 512), 0);

    const int connection = Connect(client, party.negotiator, "10001", "ep-alice");
    ASSERT_EQ(Join(client, "Alice"), 0);

    // The engine takes the offer; its answer and both candidates come back.
    std::optional<FocusSession> session = focus.waitForSession(
        connection, [](const FocusSession &s) { return s.accepted && s.transportInfos >= 2; }, kWait);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->problems, std::vector<std::string>{});
    EXPECT_EQ(session->client, "10001@127.0.0.1/ep-alice");
    EXPECT_EQ(client.Sid(), session->sid);
    EXPECT_EQ(client.Initiator(), focus.sessionJid(connection));
    EXPECT_EQ(client.Initiator(), GetParam() ? std::string(kRoom) + "/focus" : focus.jid());
    EXPECT_FALSE(session->audioSsrc.empty());
    EXPECT_FALSE(session->videoSsrc.empty());
    std::set<std::string> protocols;
    for (const auto &c : session->candidates) {
        EXPECT_EQ(c.ip, "127.0.0.1");
        protocols.insert(c.protocol);
    }
    EXPECT_EQ(protocols, (std::set<std::string>{"tcp", "udp"}));

    // The offer's remote streams reached the engine; the participants and
    // the screen label follow the offer's sources.
    EXPECT_TRUE(negotiator.waitForStream("+video ep-bob-stream"));
    EXPECT_TRUE(negotiator.waitForStream("+video ep-carol-screen"));
    EXPECT_EQ(client.GetScreenLabel(), "ep-carol-screen");
    user_info carol;
    ASSERT_TRUE(client.FindUser(std::string(kRoom) + "/ep-carol", carol));
    EXPECT_EQ(carol.video.label, "ep-carol-stream");
    EXPECT_EQ(carol.screen.label, "ep-carol-screen");

    // A participant joins with camera and screen, and leaves again.
    FocusParticipant dan{"ep-dan", 13001, 13002, 0, 13004};
    ASSERT_TRUE(focus.sendSourceAdd(connection, dan));
    EXPECT_TRUE(negotiator.waitForStream("+video ep-dan-screen"));
    EXPECT_TRUE(negotiator.waitForStream("+video ep-dan-stream"));
    EXPECT_EQ(client.GetScreenLabel(), "ep-dan-screen");
    user_info found;
    ASSERT_TRUE(client.FindUser(std::string(kRoom) + "/ep-dan", found));
    EXPECT_EQ(found.video.ssrc, "13002");
    EXPECT_EQ(found.screen.ssrc, "13004");

    ASSERT_TRUE(focus.sendSourceRemove(connection, dan));
    EXPECT_TRUE(negotiator.waitForStream("-video ep-dan-stream"));
    EXPECT_TRUE(negotiator.waitForStream("-video ep-dan-screen"));

    // A recorder's camera is not reported to the engine; the next
    // participant's is.
    ASSERT_TRUE(focus.sendSourceAdd(connection, FocusParticipant{"recorder-2", 0, 14002, 0, 0}));
    ASSERT_TRUE(focus.sendSourceAdd(connection, FocusParticipant{"ep-erin", 15001, 0, 0, 0}));
    ASSERT_TRUE(negotiator.waitFor("SourceAdd", kWait, 2));
    {
        std::lock_guard<std::mutex> lock(negotiator.m_lock);
        ASSERT_EQ(negotiator.added.size(), 2u);
        ASSERT_EQ(negotiator.added[1].sources.size(), 1u);
        EXPECT_EQ(negotiator.added[1].sources[0].ssrc, "15001");
    }
}

TEST_P(FocusExchangeTest, LocalScreenSourceAddHardRemoveAndSourceRemove)
{
    Focus focus(service, router, Routed());
    Party party;
    Client &client = party.client;
    Negotiator &negotiator = party.negotiator;
    tavro_webrtc_interface &engine = negotiator.engine();
    std::vector<tavro_webrtc::device_info> cameras;
    engine.getVideoDevices(cameras);
    ASSERT_FALSE(cameras.empty());
    ASSERT_EQ(engine.createLocalStream("alice-stream"), 0);
    ASSERT_EQ(engine.addAudioTrack("alice-stream", "alice-audio"), 0);
    ASSERT_EQ(engine.addVideoTrack("alice-stream", "alice-video", &cameras[0], 640, 480, 30, 512), 0);

    const int connection = Connect(client, party.negotiator, "10001", "ep-alice");
    ASSERT_EQ(Join(client, "Alice"), 0);
    ASSERT_TRUE(focus.waitForSession(
        connection, [](const FocusSession &s) { return s.accepted; }, kWait));

    // Screen sharing: a screen track and the offer in force applied again.
    ASSERT_EQ(engine.createLocalStream("alice-screen"), 0);
    ASSERT_EQ(engine.addScreenTrack("alice-screen", "alice-screen-video", true, 15, 0, 0), 0);
    negotiator.screenLabel = "alice-screen";
    negotiator.reoffer = true;
    ASSERT_TRUE(engine.setRemoteDescription(engine.getRemoteDescription(), "offer"));

    std::optional<FocusSession> session = focus.waitForSession(
        connection, [](const FocusSession &s) { return !s.clientSources.empty(); }, kWait);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->problems, std::vector<std::string>{});
    ASSERT_EQ(session->clientSources.size(), 1u);
    const auto screen = session->clientSources.begin()->second;
    EXPECT_EQ(screen.mslabel, "alice-screen");
    source_info stored;
    ASSERT_TRUE(client.FindLocalSource("alice-screen", stored));
    EXPECT_EQ(stored.ssrc, screen.ssrc);

    // Stopping the share: hard remove to the room, then source-remove.
    const size_t before = service.frames(connection).size();
    ASSERT_EQ(client.SendHardRemove("alice-screen"), 0);
    ASSERT_EQ(client.SendSourceRemove("alice-screen"), 0);
    std::optional<std::string> hardRemove = WaitForFrame(connection, "protocol/hardremove", before);
    ASSERT_TRUE(hardRemove.has_value());
    EXPECT_NE(hardRemove->find(">" + screen.ssrc + "<"), std::string::npos) << *hardRemove;
    session = focus.waitForSession(
        connection, [](const FocusSession &s) { return s.sourceMessages.size() >= 2; }, kWait);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->sourceMessages,
              (std::vector<std::string>{"source-add " + screen.ssrc, "source-remove " + screen.ssrc}));
    EXPECT_TRUE(session->clientSources.empty());
    EXPECT_EQ(session->problems, std::vector<std::string>{});
    // The stored source stays, so a second stop finds it again.
    EXPECT_TRUE(client.FindLocalSource("alice-screen", stored));
}

// The media engine answers on its own threads: its answer to an offer, and
// candidates, that come after the leave reach nothing, however late they
// come.
TEST_P(FocusExchangeTest, TheEnginesLateAnswerAfterTheLeaveNeverReachesTheFocus)
{
    Focus focus(service, router, Routed());
    Party party;
    Client &client = party.client;
    tavro_webrtc_interface &engine = party.negotiator.engine();
    std::vector<tavro_webrtc::device_info> cameras;
    engine.getVideoDevices(cameras);
    ASSERT_FALSE(cameras.empty());
    ASSERT_EQ(engine.createLocalStream("alice-stream"), 0);
    ASSERT_EQ(engine.addAudioTrack("alice-stream", "alice-audio"), 0);
    ASSERT_EQ(engine.addVideoTrack("alice-stream", "alice-video", &cameras[0], 640, 480, 30, 512), 0);
    const int connection = Connect(client, party.negotiator, "10001", "ep-alice");
    ASSERT_EQ(Join(client, "Alice"), 0);
    ASSERT_TRUE(focus.waitForSession(
        connection, [](const FocusSession &s) { return s.accepted && s.transportInfos >= 2; }, kWait));

    ASSERT_EQ(client.leave(), 0);
    ASSERT_TRUE(WaitForFrame(connection, "type=\"leave\"").has_value());
    const size_t left = service.frames(connection).size();
    tavro_test::LogCapture log;
    // The engine's answer to the offer, once more and now late, on its own
    // thread; then candidates of the session.
    ASSERT_TRUE(engine.setRemoteDescription(engine.getRemoteDescription(), "offer"));
    ASSERT_TRUE(tavro_test::waitUntil([&] { return log.countStartingWith("RtcSDK SendSessionAccept==") > 0; }))
        << log.tail();
    const char candidate[] = "candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host generation 0 ufrag u1";
    EXPECT_EQ(client.SendICE("audio", 0, candidate, "pwd", "sha-256", "AB:CD"), -1);
    EXPECT_EQ(client.SendSourceAdd("alice-stream", engine.getRemoteDescription()), -1);

    // Whatever was sent came before the ping that follows.
    ASSERT_EQ(client.SendPing(), 0);
    ASSERT_TRUE(service.waitForFrame(
        connection, [](const std::string &f) { return f == "ping"; }, kWait, left));
    const std::vector<std::string> frames = service.frames(connection);
    for (size_t i = left; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].find("<jingle"), std::string::npos) << frames[i];
    }
    EXPECT_EQ(focus.session(connection)->problems, std::vector<std::string>{});
}

TEST_P(FocusExchangeTest, LocalSourceMessagesOnTheWire)
{
    Focus focus(service, router, Routed());
    RecordingCallback callback;
    Client client;
    client.SetCallback(&callback);
    const int connection = Connect(client, callback, "10001", "ep-alice");
    ASSERT_EQ(Join(client, "Alice"), 0);
    ASSERT_TRUE(callback.waitFor("SessionInitiate", kWait));
    const std::string sid = client.Sid();

    const size_t before = service.frames(connection).size();
    ASSERT_EQ(client.SendSourceAdd("alice-screen", kEngineAnswer), 0);
    ASSERT_EQ(client.SendSourceRemove("alice-screen"), 0);
    std::optional<std::string> add = WaitForFrame(connection, "\"source-add\"", before);
    std::optional<std::string> remove = WaitForFrame(connection, "\"source-remove\"", before);
    ASSERT_TRUE(add && remove);

    const std::string expectedAdd = Fill(
        R"(<iq xmlns="jabber:client" type="set" to="{FOCUS}" id="ID:win" from="10001@127.0.0.1/ep-alice">
    <jingle xmlns="urn:xmpp:jingle:1" sid="{SID}" action="source-add">
        <content name="video">
            <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="video">
                <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="1001" screen="true" jid="10001@127.0.0.1/ep-alice">
                    <parameter xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" name="cname" value="alice-cname"/>
                    <parameter xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" name="msid" value="alice-screen alice-screen-video"/>
                    <parameter xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" name="mslabel" value="alice-screen"/>
                    <parameter xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" name="label" value="alice-screen-video"/>
                </source>
            </description>
        </content>
        <jid xmlns="urn:xmpp:jingle:1">10001@127.0.0.1/ep-alice</jid>
    </jingle>
</iq>
)",
        "SID", sid);
    EXPECT_EQ(Normalized(*add), Fill(expectedAdd, "FOCUS", focus.sessionJid(connection)));
    std::string expectedRemove = ReplaceFirst(Fill(expectedAdd, "FOCUS", focus.sessionJid(connection)),
                                              "\"source-add\"", "\"source-remove\"");
    expectedRemove = ReplaceFirst(expectedRemove, " screen=\"true\"", "");
    EXPECT_EQ(Normalized(*remove), expectedRemove);

    ASSERT_TRUE(focus.waitForSession(
        connection, [](const FocusSession &s) { return s.sourceMessages.size() >= 2; }, kWait));
    EXPECT_EQ(focus.session(connection)->problems, std::vector<std::string>{});
}

// The focus passes one client's screen source on to the others in the room;
// they see it as a remote screen of that participant.
TEST_P(FocusExchangeTest, ScreenSourceReachesTheOtherClient)
{
    Focus focus(service, router, Routed());
    RecordingCallback aliceEvents, bobEvents;
    Client alice, bob;
    alice.SetCallback(&aliceEvents);
    bob.SetCallback(&bobEvents);
    const int aliceConnection = Connect(alice, aliceEvents, "10001", "ep-alice");
    const int bobConnection = Connect(bob, bobEvents, "10002", "ep-bob2");
    ASSERT_EQ(Join(alice, "Alice"), 0);
    ASSERT_EQ(Join(bob, "Bob"), 0);
    ASSERT_TRUE(aliceEvents.waitFor("SessionInitiate", kWait));
    ASSERT_TRUE(bobEvents.waitFor("SessionInitiate", kWait));
    // bob knows alice from her presence in a real room; here from her camera.
    FocusParticipant aliceCamera{"ep-alice", 0, 1002, 0, 0};
    ASSERT_TRUE(focus.sendSourceAdd(bobConnection, aliceCamera));
    ASSERT_TRUE(bobEvents.waitFor("SourceAdd", kWait));

    ASSERT_EQ(alice.SendSourceAdd("alice-screen", kEngineAnswer), 0);
    tavro_test::waitUntil([&] { return bob.GetScreenLabel() == "alice-screen"; }, kWait);
    EXPECT_EQ(bob.GetScreenLabel(), "alice-screen");
    user_info seen;
    ASSERT_TRUE(bob.FindUser(std::string(kRoom) + "/ep-alice", seen));
    EXPECT_EQ(seen.video.ssrc, "1002");
    EXPECT_EQ(seen.screen.ssrc, "1001");
    EXPECT_EQ(seen.screen.label, "alice-screen");
    EXPECT_EQ(aliceEvents.added.size(), 0u);
    EXPECT_EQ(focus.session(aliceConnection)->problems, std::vector<std::string>{});
}

// The focus's checks: messages with the wrong session, addresses or
// contents are reported, not taken silently. (A focus without a room
// router.)
TEST_P(FocusExchangeTest, FocusReportsFaultyMessages)
{
    Focus focus(service, Standalone());
    RecordingCallback callback;
    Client client;
    client.SetCallback(&callback);
    const int connection = Connect(client, callback, "10001", "ep-alice");
    ASSERT_EQ(Join(client, "Alice"), 0);
    ASSERT_TRUE(callback.waitFor("SessionInitiate", kWait));
    const std::string own = client.OwnJid();

    // A session-accept for another session, without its data content.
    std::string accept;
    ASSERT_EQ(client.SDPToSessionAccept(kEngineAnswer, accept), 0);
    accept = ReplaceFirst(accept, "sid=\"" + client.Sid() + "\"", "sid=\"other\"");
    accept.erase(accept.find("        <content creator=\"responder\" name=\"data\">"),
                 accept.find("    </jingle>") - accept.find("        <content creator=\"responder\" name=\"data\">"));
    ASSERT_EQ(client.SendStanza(accept), 0);
    // A candidate whose password is not the session-accept's.
    std::string info;
    client.SDPToTransportInfo(
        "m=audio 1 RTP/SAVPF 0\r\na=candidate:1 1 udp 5 127.0.0.1 9 typ host generation 0 ufrag Ab12", info, "audio",
        "wrong-password", "sha-256", "AA:BB");
    ASSERT_EQ(client.SendStanza(info), 0);
    // The removal of a source that was never announced.
    const std::string remove =
        "<iq xmlns=\"jabber:client\" type=\"set\" to=\"" + focus.sessionJid(connection) + "\" id=\"1:win\" from=\"" +
        own + "\"><jingle xmlns=\"urn:xmpp:jingle:1\" sid=\"" + client.Sid() +
        "\" action=\"source-remove\"><content name=\"video\"><description xmlns=\"urn:xmpp:jingle:apps:rtp:1\" "
        "media=\"video\"><source xmlns=\"urn:xmpp:jingle:apps:rtp:ssma:0\" ssrc=\"77\" jid=\"" +
        own +
        "\"><parameter name=\"cname\" value=\"c\"/><parameter name=\"msid\" value=\"m t\"/><parameter "
        "name=\"mslabel\" value=\"m\"/><parameter name=\"label\" value=\"t\"/></source></description></content><jid "
        "xmlns=\"urn:xmpp:jingle:1\">" +
        own + "</jid></jingle></iq>";
    ASSERT_EQ(client.SendStanza(remove), 0);

    std::optional<FocusSession> session = focus.waitForSession(
        connection, [](const FocusSession &s) { return s.transportInfos >= 1 && !s.sourceMessages.empty(); }, kWait);
    ASSERT_TRUE(session.has_value());
    const std::vector<std::string> expected = {
        "session-accept: sid \"other\", not \"" + session->sid + "\"",
        "session-accept: no data content",
        "transport-info: credentials differ from the session-accept",
        "source-remove: ssrc 77 was not announced",
    };
    EXPECT_EQ(session->problems, expected);
}

INSTANTIATE_TEST_SUITE_P(FromEither, FocusExchangeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "FromTheRoomsFocusOccupant" : "FromTheFocusAddress";
                         });

} // namespace
