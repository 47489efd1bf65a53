// The client's own Jingle messages built from the media engine's SDP:
// session-accept, transport-info and the local screen source records.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "jingle_samples.h"
#include "jingle_test_util.h"
#include "tavro_test_support/log_capture.h"

using namespace jingle_test;

namespace {

// Its ufrag Ab12 becomes the transport's ufrag and network-id 1 becomes network="1"; network-cost
// does not appear in the element.
const char kHostCandidate[] =
    "candidate:842163049 1 udp 2122260223 10.0.0.2 46154 typ host generation 0 ufrag Ab12 network-id 1 network-cost 10";
// No network-id, so no network attribute; raddr and rport are not carried either.
const char kSrflxCandidate[] = "candidate:1467250027 1 udp 1686052607 203.0.113.7 46154 typ srflx raddr 10.0.0.2 "
                               "rport 46154 generation 0 ufrag Ab12 network-cost 50";
// tcptype active is dropped from the element, network-id 2 is kept.
const char kTcpCandidate[] =
    "candidate:3 1 tcp 1518280447 10.0.0.2 9 typ host tcptype active generation 0 ufrag Ab12 network-id 2";
// Passed as the ICE password; it comes back as the transport's pwd attribute.
const char kPassword[] = "Zx9kLm3nQp7rSt1uVw5yXa2b";
// Comes back as the text of the fingerprint element, next to hash="sha-256".
const char kAnswerFingerprint[] =
    "5D:19:E2:0C:47:AA:81:3B:F6:92:0E:7D:C4:58:B1:26:9F:03:EA:74:1C:D8:65:B0:2F:49:A7:E3:18:CB:56:90";

class LocalJingleTest : public ::testing::Test {
protected:
    // The expected messages carry this full focus JID both as the iq's to and as the jingle
    // initiator, and this sid.
    void SetUp() override { client.setSession(kFocusFullJid, "7q2kd0mla3f7b"); }

    // Asserts a successful build (0) and returns the message with its iq id and candidate ids
    // fixed by Normalized.
    std::string accept(const std::string &answer)
    {
        std::string message;
        EXPECT_EQ(client.SDPToSessionAccept(answer, message), 0);
        return Normalized(message);
    }

    // Never connected: the Send calls return -2 once a message is built.
    JingleSignal client;
};

TEST_F(LocalJingleTest, SessionAcceptFromAnEngineAnswer)
{
    EXPECT_EQ(accept(kEngineAnswer), kEngineAnswerAccept);
}

TEST_F(LocalJingleTest, AnswerWithoutDataSectionGivesABareDataTransport)
{
    // Erasing from m=application to the end removes the whole data section.
    std::string answer = kEngineAnswer;
    answer.erase(answer.find("m=application"));
    const std::string message = accept(answer);

    // A data content is still written, with sctpmap 5000, webrtc-datachannel, 1024 streams and a
    // fingerprint carrying only setup="active".
    const char *data = R"(        <content creator="responder" name="data">
            <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1">
                <sctpmap xmlns="urn:xmpp:jingle:transports:dtls-sctp:1" number="5000" protocol="webrtc-datachannel" streams="1024"/>
                <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" setup="active"/>
            </transport>
        </content>
)";
    EXPECT_NE(message.find(data), std::string::npos) << message;
}

TEST_F(LocalJingleTest, AnswerWithoutAudioOrVideoGivesNoSessionAccept)
{
    std::string noAudio = kEngineAnswer;
    // Cuts from m=audio up to m=video, leaving video and data.
    noAudio.erase(noAudio.find("m=audio"), noAudio.find("m=video") - noAudio.find("m=audio"));
    std::string noVideo = kEngineAnswer;
    noVideo.erase(noVideo.find("m=video"), noVideo.find("m=application") - noVideo.find("m=video"));
    // A media line the parser cannot read opens no section.
    std::string unreadVideo = ReplaceFirst(kEngineAnswer, "m=video 1 RTP/SAVPF", "m=video 9 UDP/TLS/RTP/SAVPF");

    // Each answer yields -1 from both calls and an empty message; SendSessionAccept fails while
    // building, before the missing connection could yield -2.
    for (const std::string &answer : {noAudio, noVideo, unreadVideo, std::string(), std::string("garbage")}) {
        std::string message;
        EXPECT_EQ(client.SDPToSessionAccept(answer, message), -1);
        EXPECT_EQ(message, "");
        EXPECT_EQ(client.SendSessionAccept(answer), -1);
    }
}

TEST_F(LocalJingleTest, SectionsWithoutDetailsGiveElementsWithoutThem)
{
    // Minimal sections: payload type 0 with no rtpmap, and a fingerprint line with a hash but no
    // value.
    const std::string message = accept("m=audio 1 RTP/SAVPF 0\r\n"
                                       "a=fingerprint:sha-256\r\n"
                                       "m=video 1 RTP/SAVPF 0\r\n");
    // Even without rtpmap or ssrc lines the description gets a payload-type with channels="1" and
    // an empty source element.
    EXPECT_NE(message.find("<description xmlns=\"urn:xmpp:jingle:apps:rtp:1\" media=\"audio\">\n"
                           "                <payload-type channels=\"1\"/>\n"
                           "                <source xmlns=\"urn:xmpp:jingle:apps:rtp:ssma:0\"/>\n"),
              std::string::npos)
        << message;
    // The fingerprint element keeps only setup="active"; 501 checks that no hash attribute is
    // written anywhere.
    EXPECT_NE(message.find("<transport xmlns=\"urn:xmpp:jingle:transports:ice-udp:1\">\n"
                           "                <fingerprint xmlns=\"urn:xmpp:jingle:apps:dtls:0\" setup=\"active\"/>"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("hash="), std::string::npos);
}

TEST_F(LocalJingleTest, SessionAcceptIsNotSentWithoutConnection)
{
    // The answer builds, so the refusal is -2 for the missing connection rather than -1.
    EXPECT_EQ(client.SendSessionAccept(kEngineAnswer), -2);
}

TEST_F(LocalJingleTest, TransportInfoForOneCandidate)
{
    std::string message;
    // The ufrag is not a parameter; it is taken from the candidate line.
    ASSERT_EQ(client.SDPToTransportInfo(std::string("m=audio 1 RTP/SAVPF 0\r\na=") + kHostCandidate, message, "audio",
                                        kPassword, "sha-256", kAnswerFingerprint),
              0);
    const char *expected =
        R"(<iq xmlns="jabber:client" type="set" to="focus@auth.tavro.local/focus" id="ID:win" from="10001@tavro.local/ep-alice">
    <jingle xmlns="urn:xmpp:jingle:1" sid="7q2kd0mla3f7b" action="transport-info" initiator="focus@auth.tavro.local/focus">
        <content creator="responder" name="audio">
            <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="Ab12" pwd="Zx9kLm3nQp7rSt1uVw5yXa2b">
                <candidate foundation="842163049" component="1" protocol="udp" priority="2122260223" ip="10.0.0.2" port="46154" type="host" generation="0" network="1" id="N"/>
                <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" required="true">5D:19:E2:0C:47:AA:81:3B:F6:92:0E:7D:C4:58:B1:26:9F:03:EA:74:1C:D8:65:B0:2F:49:A7:E3:18:CB:56:90</fingerprint>
            </transport>
        </content>
    </jingle>
</iq>
)";
    EXPECT_EQ(Normalized(message), expected);
}

TEST_F(LocalJingleTest, TransportInfoCandidateForms)
{
    struct Case {
        const char *candidate;
        const char *element;
    };
    const Case cases[] = {
        // No network id: no network attribute.
        {kSrflxCandidate,
         R"(<candidate foundation="1467250027" component="1" protocol="udp" priority="1686052607" ip="203.0.113.7" port="46154" type="srflx" generation="0" id="N"/>)"},
        // The tcp type is not carried.
        {kTcpCandidate,
         R"(<candidate foundation="3" component="1" protocol="tcp" priority="1518280447" ip="10.0.0.2" port="9" type="host" generation="0" network="2" id="N"/>)"},
    };
    for (const Case &c : cases) {
        std::string message;
        // The result is not checked; only the candidate element inside the message counts.
        client.SDPToTransportInfo(std::string("m=audio 1 RTP/SAVPF 0\r\na=") + c.candidate, message, "audio", kPassword,
                                  "sha-256", kAnswerFingerprint);
        EXPECT_NE(Normalized(message).find(c.element), std::string::npos) << message;
    }
}

TEST_F(LocalJingleTest, TransportInfoOnlyForTheAudioMediaId)
{
    struct Case {
        const char *mid;
        const char *candidate;
        int result;
    };
    // Only mid "audio" is accepted; a good audio candidate reaches the send step and gets -2,
    // while every other case fails with -1 before it.
    const Case cases[] = {
        {"audio", kHostCandidate, -2}, // built; not connected
        {"video", kHostCandidate, -1},
        {"data", kHostCandidate, -1},
        {"0", kHostCandidate, -1},
        {"audio", "candidate:x y udp 1 1.2.3.4 5 typ host", -1}, // unreadable candidate
        {"audio", "", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(client.SendICE(c.mid, 0, c.candidate, kPassword, "sha-256", kAnswerFingerprint), c.result)
            << c.mid << " " << c.candidate;
    }
}

TEST_F(LocalJingleTest, SplitStringKeepsTheNonEmptyPieces)
{
    using V = std::vector<std::string>;
    // Splits on the whole delimiter and drops empty pieces: "a::b::" gives {"a", "b"}, an empty
    // text gives nothing, and an empty delimiter returns the text whole.
    EXPECT_EQ(TavroRtcSignal::SplitString("sha-256 AB:CD", " "), (V{"sha-256", "AB:CD"}));
    EXPECT_EQ(TavroRtcSignal::SplitString("  a  b ", " "), (V{"a", "b"}));
    EXPECT_EQ(TavroRtcSignal::SplitString("AB:CD", " "), (V{"AB:CD"}));
    EXPECT_EQ(TavroRtcSignal::SplitString("", " "), V{});
    EXPECT_EQ(TavroRtcSignal::SplitString("a::b::", "::"), (V{"a", "b"}));
    EXPECT_EQ(TavroRtcSignal::SplitString("abc", ""), (V{"abc"}));
}

// The screen stream's description as the engine writes it after a screen
// track was added: the screen source ahead of the camera in the video
// section.
std::string ScreenDescription(const std::string &screenCname)
{
    std::string sdp = kEngineAnswer;
    // Only the first ssrc 1001 cname line changes; with "alice-cname" the answer stays as it is.
    return ReplaceFirst(sdp, "a=ssrc:1001 cname:alice-cname", "a=ssrc:1001 cname:" + screenCname);
}

TEST_F(LocalJingleTest, SourceAddKeepsTheFirstRecordOfAnSsrc)
{
    // -2 means the source was recorded but not sent; the second call, with another cname, leaves
    // the first entry of ssrc 1001 in place.
    EXPECT_EQ(client.SendSourceAdd("alice-screen", ScreenDescription("alice-cname")), -2);
    EXPECT_EQ(client.SendSourceAdd("alice-screen", ScreenDescription("second-cname")), -2);

    auto sources = client.localSources();
    ASSERT_EQ(sources.size(), 1u);
    // The stored record has an empty media field; msid joins the stream and track labels, mslabel
    // holds the stream and label the track.
    EXPECT_EQ(Field(sources["1001"]),
              "|1001|alice-cname|alice-screen alice-screen-video|alice-screen|alice-screen-video");

    source_info found;
    ASSERT_TRUE(client.FindLocalSource("alice-screen", found));
    EXPECT_EQ(found.ssrc, "1001");
    // The lookup needs the whole name; the prefix "alice-scr" finds nothing.
    EXPECT_FALSE(client.FindLocalSource("alice-scr", found));
}

TEST_F(LocalJingleTest, SourceAddFindsTheLabelInsideAnyParameterValue)
{
    // The track label matches inside the msid value of the camera source.
    EXPECT_EQ(client.SendSourceAdd("alice-video", kEngineAnswer), -2);
    auto sources = client.localSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources.begin()->first, "1002");
    EXPECT_EQ(sources.begin()->second.mslabel, "alice-stream");
}

TEST_F(LocalJingleTest, SourceAddWithoutTheLabelOrVideoStoresNothing)
{
    std::string noVideo = kEngineAnswer;
    noVideo.erase(noVideo.find("m=video"), noVideo.find("m=application") - noVideo.find("m=video"));
    // No ssrc line of the answer carries "bob-screen", so nothing is found.
    EXPECT_EQ(client.SendSourceAdd("bob-screen", kEngineAnswer), -1);
    // Audio ssrc lines do not count.
    EXPECT_EQ(client.SendSourceAdd("alice-audio", kEngineAnswer), -1);
    // Without a video section even a label present in the answer is not found.
    EXPECT_EQ(client.SendSourceAdd("alice-screen", noVideo), -1);
    EXPECT_EQ(client.SendSourceAdd("alice-screen", ""), -1);
    EXPECT_TRUE(client.localSources().empty());
}

TEST_F(LocalJingleTest, SourceRemoveNeedsAnAnnouncedSource)
{
    // Removing before any add fails with -1; after the add each remove builds its message and gets
    // -2, and the entry stays stored.
    EXPECT_EQ(client.SendSourceRemove("alice-screen"), -1);
    ASSERT_EQ(client.SendSourceAdd("alice-screen", kEngineAnswer), -2);
    EXPECT_EQ(client.SendSourceRemove("alice-screen"), -2);
    EXPECT_EQ(client.SendSourceRemove("alice-screen"), -2);       // the entry stays
    EXPECT_EQ(client.SendSourceRemove("alice-screen-video"), -1); // the stream label counts
    EXPECT_EQ(client.localSources().size(), 1u);
}

// A client that keeps every frame it sends, as if connected.
class SendingSignal : public JingleSignal {
public:
    // Reporting success lets the Send calls return 0 as if the frame went out.
    int SendFrame(const std::string &text) override
    {
        std::lock_guard<std::mutex> lock(m_sentMutex);
        m_sent.push_back(text);
        return 0;
    }
    // The Jingle frames sent so far.
    std::vector<std::string> jingleSent() const
    {
        std::lock_guard<std::mutex> lock(m_sentMutex);
        std::vector<std::string> out;
        for (const std::string &frame : m_sent) {
            if (frame.find("<jingle") != std::string::npos) {
                out.push_back(frame);
            }
        }
        return out;
    }

private:
    mutable std::mutex m_sentMutex;
    std::vector<std::string> m_sent;
};

// The media engine answers on its own threads, so its answer, its
// candidates or its screen source may come after the leave, or after the
// next join before that conference's offer: none of them is sent, whatever
// the moment, and each is dropped with a log line.
TEST(LocalJingleSession, NothingIsSentOutsideARunningSession)
{
    // Every case starts from a running session that has already sent one source-add for the
    // screen, then applies its own step.
    struct Case {
        const char *name;
        std::function<void(SendingSignal &)> after; // from a running session with an announced screen
    } cases[] = {
        {"no session-initiate yet", [](SendingSignal &c) { c.setSession("", ""); }},
        {"the leave", [](SendingSignal &c) { EXPECT_EQ(c.leave(), 0); }},
        {"the next join, before its offer",
         [](SendingSignal &c) {
             EXPECT_EQ(c.leave(), 0);
             EXPECT_EQ(c.JoinConference(kOwnJid, kRoomJid, "alice", nullptr), 0);
         }},
        {"the leave, then the old session's identity again",
         [](SendingSignal &c) {
             EXPECT_EQ(c.leave(), 0);
             // Restoring the old initiator and sid after the leave does not restart the session:
             // the calls below are still refused.
             c.setSession(kFocusFullJid, "7q2kd0mla3f7b");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SendingSignal client;
        client.setSession(kFocusFullJid, "7q2kd0mla3f7b");
        ASSERT_EQ(client.SendSourceAdd("alice-screen", kEngineAnswer), 0);
        ASSERT_EQ(client.jingleSent().size(), 1u);
        c.after(client);

        // The capture starts after the setup, so only the refusals below are counted.
        tavro_test::LogCapture log;
        // -1 rather than -2: the session check refuses before anything is built or sent, and the
        // count of Jingle frames stays at one.
        EXPECT_EQ(client.SendSessionAccept(kEngineAnswer), -1);
        EXPECT_EQ(client.SendICE("audio", 0, kHostCandidate, kPassword, "sha-256", kAnswerFingerprint), -1);
        EXPECT_EQ(client.SendSourceAdd("alice-screen", kEngineAnswer), -1);
        EXPECT_EQ(client.SendSourceRemove("alice-screen"), -1);
        EXPECT_EQ(client.jingleSent().size(), 1u) << client.jingleSent().back();
        // Each refusal writes exactly one line with its own prefix.
        EXPECT_EQ(log.countStartingWith("RtcSDK SendSessionAccept== no Jingle session runs"), 1u);
        EXPECT_EQ(log.countStartingWith("RtcSDK SendICE === no Jingle session runs"), 1u);
        EXPECT_EQ(log.countStartingWith("RtcSDK SendSourceAdd== no Jingle session runs"), 1u);
        EXPECT_EQ(log.countStartingWith("RtcSDK SendSourceRemove== no Jingle session runs"), 1u);
    }
}

// In a running session the same calls each send one message of it.
TEST(LocalJingleSession, ARunningSessionSendsEachMessageWithItsIdentity)
{
    SendingSignal client;
    client.setSession(kFocusFullJid, "7q2kd0mla3f7b");
    EXPECT_EQ(client.SendSessionAccept(kEngineAnswer), 0);
    EXPECT_EQ(client.SendICE("audio", 0, kHostCandidate, kPassword, "sha-256", kAnswerFingerprint), 0);
    EXPECT_EQ(client.SendSourceAdd("alice-screen", kEngineAnswer), 0);
    EXPECT_EQ(client.SendSourceRemove("alice-screen"), 0);
    // Session-accept, transport-info, source-add and source-remove make four frames, each
    // addressed to the full focus JID and carrying the sid.
    const std::vector<std::string> sent = client.jingleSent();
    ASSERT_EQ(sent.size(), 4u);
    for (const std::string &frame : sent) {
        EXPECT_NE(frame.find("to=\"focus@auth.tavro.local/focus\""), std::string::npos) << frame;
        EXPECT_NE(frame.find("sid=\"7q2kd0mla3f7b\""), std::string::npos) << frame;
    }
}

} // namespace
