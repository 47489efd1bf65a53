// Session-initiate from the focus to SDP offer text: golden offers, the
// session state kept for the answer, the participants' streams, and the
// requests that are refused.
#include <gtest/gtest.h>

#include "jingle_samples.h"
#include "jingle_test_util.h"

using namespace jingle_test;

namespace {

class SessionInitiateTest : public ::testing::Test {
protected:
    void SetUp() override { client.SetCallback(&callback); }

    // Feeds one frame through the whole inbound path.
    void receive(const std::string &text) { client.on_message(text); }

    JingleSignal client;
    RecordingCallback callback;
};

TEST_F(SessionInitiateTest, ConferenceOfferIsWrittenLineByLine)
{
    receive(kSessionInitiate);

    ASSERT_EQ(callback.offers.size(), 1u);
    EXPECT_EQ(callback.offers[0], kSessionInitiateOffer);
    EXPECT_EQ(callback.offerFrom, kFocusFullJid);
    EXPECT_EQ(callback.offerTo, kOwnJid);
    EXPECT_EQ(client.Sid(), "7q2kd0mla3f7b");
    EXPECT_EQ(client.Initiator(), kFocusFullJid);
    EXPECT_EQ(client.GetScreenLabel(), "carol-screen");
}

TEST_F(SessionInitiateTest, ContentsAreTakenByPosition)
{
    receive(kReorderedSessionInitiate);

    ASSERT_EQ(callback.offers.size(), 1u);
    EXPECT_EQ(callback.offers[0], kReorderedOffer);
    EXPECT_EQ(client.Sid(), "r-sid");
    // The screen source sat in the first content, which the offer reads as
    // audio: no screen label from it.
    EXPECT_EQ(client.GetScreenLabel(), "");
}

TEST_F(SessionInitiateTest, ContentsWithoutDetailsGiveTheFixedLinesOnly)
{
    receive(kBareSessionInitiate);

    ASSERT_EQ(callback.offers.size(), 1u);
    EXPECT_EQ(callback.offers[0], kBareOffer);
}

TEST_F(SessionInitiateTest, ParticipantsFollowTheVideoSourcesBeforeTheOffer)
{
    receive(kSessionInitiate);

    // bob's and carol's cameras, then carol's screen; no recorder, no mixed
    // stream, no source without an owner; all before the offer.
    std::vector<std::string> expected = {"UpdateUser 9000001@conference.tavro.local/ep-bob",
                                         "UpdateUser 9000001@conference.tavro.local/ep-carol",
                                         "UpdateUser 9000001@conference.tavro.local/ep-carol", "SessionInitiate"};
    EXPECT_EQ(callback.events, expected);
    ASSERT_EQ(callback.updates.size(), 3u);
    EXPECT_EQ(callback.updates[0].video.ssrc, "2222");
    EXPECT_EQ(callback.updates[0].video.label, "bob-stream");
    EXPECT_EQ(callback.updates[0].screen.label, "");
    EXPECT_EQ(callback.updates[1].video.ssrc, "3330");
    EXPECT_EQ(callback.updates[1].video.label, "carol-stream");
    EXPECT_EQ(callback.updates[2].screen.ssrc, "3333");
    EXPECT_EQ(callback.updates[2].screen.label, "carol-screen");

    user_info carol;
    ASSERT_TRUE(client.FindUser("9000001@conference.tavro.local/ep-carol", carol));
    EXPECT_EQ(carol.video.label, "carol-stream");
    EXPECT_EQ(carol.screen.label, "carol-screen");
    user_info other;
    EXPECT_FALSE(client.FindUser("9000001@conference.tavro.local/ep-dave", other));
    EXPECT_FALSE(client.FindUser("9000001@conference.tavro.local/recorder-1", other));
    EXPECT_EQ(client.users().size(), 2u);
}

// One session per conference: once one runs, a session-initiate from
// another address of the focus or for another session is refused; the
// running session's own is taken again.
TEST_F(SessionInitiateTest, ASecondSessionIsRefused)
{
    receive(kSessionInitiate);
    ASSERT_EQ(callback.offers.size(), 1u);
    const std::string otherInitiator = ReplaceFirst(kSessionInitiate, "from=\"focus@auth.tavro.local/focus\"",
                                                    "from=\"focus@auth.tavro.local/other\"");
    const std::string otherSession = ReplaceFirst(kSessionInitiate, "sid=\"7q2kd0mla3f7b\"", "sid=\"second\"");
    ASSERT_NE(otherInitiator, kSessionInitiate);
    ASSERT_NE(otherSession, kSessionInitiate);
    receive(otherInitiator);
    receive(otherSession);
    EXPECT_EQ(callback.offers.size(), 1u);
    EXPECT_EQ(client.Initiator(), kFocusFullJid);
    EXPECT_EQ(client.Sid(), "7q2kd0mla3f7b");
    receive(kSessionInitiate);
    EXPECT_EQ(callback.offers.size(), 2u);
}

// After the leave the conference negotiates nothing more: its focus's
// session-initiate (one that was on its way) and source changes are
// dropped, so the next conference's media engine never answers them. The
// next join's own session-initiate is taken.
TEST_F(SessionInitiateTest, ALeftConferenceTakesNoMoreJingle)
{
    receive(kSessionInitiate);
    ASSERT_EQ(callback.offers.size(), 1u);
    ASSERT_EQ(client.leave(), -2); // sent into no connection; left all the same
    EXPECT_EQ(client.Sid(), "");
    callback.events.clear();

    receive(kSessionInitiate);
    receive(ReplaceFirst(kSessionInitiate, "action=\"session-initiate\"", "action=\"source-add\""));
    receive(ReplaceFirst(kSessionInitiate, "action=\"session-initiate\"", "action=\"source-remove\""));
    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(client.Sid(), "");
    EXPECT_EQ(client.Initiator(), "");

    client.JoinConference(kOwnJid, kRoomJid, "alice", nullptr);
    client.setFocus(kFocusJid);
    receive(kSessionInitiate);
    EXPECT_EQ(callback.offers.size(), 2u);
    EXPECT_EQ(client.Sid(), "7q2kd0mla3f7b");
}

TEST_F(SessionInitiateTest, TwoContentsGiveNoOfferAndKeepTheSession)
{
    client.setSession("focus@auth.tavro.local/focus", "earlier-sid");
    std::string text = kSessionInitiate;
    // Drop the data content.
    size_t data = text.find("<content creator=\"initiator\" name=\"data\"");
    size_t end = text.find("</content>", data) + std::string("</content>").size();
    text.erase(data, end - data);

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_TRUE(client.HandleJingle(doc, text));

    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(client.Sid(), "earlier-sid");
    EXPECT_EQ(client.GetScreenLabel(), "");
    std::string offer;
    EXPECT_EQ(client.SessionInitToSDP(text, offer), -1);
    EXPECT_EQ(offer, "");
}

TEST_F(SessionInitiateTest, OfferIsAppendedToTheOutText)
{
    std::string offer = "kept";
    ASSERT_EQ(client.SessionInitToSDP(kSessionInitiate, offer), 0);
    EXPECT_EQ(offer, std::string("kept") + kSessionInitiateOffer);
}

TEST_F(SessionInitiateTest, OtherActionsAndOtherStanzasAreNotTaken)
{
    client.setSession("focus@auth.tavro.local/focus", "s1");
    const char *transportInfo =
        R"(<iq type="set" from="focus@auth.tavro.local/focus" to="10001@tavro.local/ep-alice"><jingle xmlns="urn:xmpp:jingle:1" action="transport-info" sid="s2"/></iq>)";
    const char *terminate =
        R"(<iq type="set" from="elsewhere@tavro.local/x" to="10001@tavro.local/ep-alice"><jingle xmlns="urn:xmpp:jingle:1" action="session-terminate" sid="s3"/></iq>)";
    const char *noJingle = R"(<iq type="result" from="focus@auth.tavro.local/focus" to="10001@tavro.local/ep-alice"/>)";
    for (const char *text : {transportInfo, terminate, noJingle}) {
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(text), tinyxml2::XML_SUCCESS);
        EXPECT_FALSE(client.HandleJingle(doc, text)) << text;
    }
    EXPECT_EQ(client.Initiator(), "focus@auth.tavro.local/focus");
    EXPECT_EQ(client.Sid(), "s1");
    EXPECT_TRUE(callback.events.empty());
}

// Jingle requests count only when they come from the focus that the
// conference request went to.
TEST_F(SessionInitiateTest, RequestsFromAnyoneButTheFocusAreDropped)
{
    struct Case {
        const char *focus; // the focus of the conference request
        const char *from;  // the sender of the session-initiate
        // The real address that the room's presence gave the sender, when
        // it is an occupant; null: no such presence arrived.
        const char *real;
        bool taken;
    };
    const Case cases[] = {
        {"focus@auth.tavro.local", "focus@auth.tavro.local/focus", nullptr, true},
        {"focus@auth.tavro.local", "focus@auth.tavro.local", nullptr, true},
        {"focus@auth.tavro.local/focus", "focus@auth.tavro.local/focus", nullptr, true},
        {"focus.tavro.local", "focus.tavro.local", nullptr, true},
        // A room occupant speaks for the focus only when the room names the
        // focus as its real address, whatever its endpoint.
        {"focus@auth.tavro.local", "9000001@conference.tavro.local/focus", "focus@auth.tavro.local/focus", true},
        {"focus@auth.tavro.local", "9000001@conference.tavro.local/focus", "10003@tavro.local/focus", false},
        {"focus@auth.tavro.local", "9000001@conference.tavro.local/focus", nullptr, false},
        {"focus@auth.tavro.local", "9000002@conference.tavro.local/focus", "focus@auth.tavro.local/focus", false},
        {"focus@auth.tavro.local", "9000001@conference.tavro.local/ep-mallory", "10003@tavro.local/ep-mallory", false},
        {"focus@auth.tavro.local", "focus@auth.tavro.local.evil.example/focus", nullptr, false},
        {"focus@auth.tavro.local", "focus@auth.tavro.loca/focus", nullptr, false},
        {"focus@auth.tavro.local", "", nullptr, false},
        {"", "focus@auth.tavro.local/focus", nullptr, false}, // no conference request yet
    };
    for (const Case &c : cases) {
        JingleSignal fresh;
        RecordingCallback events;
        fresh.SetCallback(&events);
        fresh.setFocus(c.focus);
        if (c.real) {
            fresh.on_message(std::string("<presence from=\"") + c.from +
                             "\"><x xmlns=\"http://jabber.org/protocol/muc#user\"><item jid=\"" + c.real +
                             "\"/></x></presence>");
        }
        const std::string text = ReplaceFirst(kSessionInitiate, "from=\"focus@auth.tavro.local/focus\"",
                                              std::string("from=\"") + c.from + "\"");
        fresh.on_message(text);

        SCOPED_TRACE(std::string(c.focus) + " <- " + c.from);
        EXPECT_EQ(events.offers.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(fresh.Initiator(), c.taken ? std::string(c.from) : "");
        EXPECT_EQ(fresh.Sid(), c.taken ? "7q2kd0mla3f7b" : "");
        EXPECT_EQ(fresh.GetScreenLabel(), c.taken ? "carol-screen" : "");
        EXPECT_EQ(fresh.users().size(), c.taken ? 2u : 0u);
    }
}

// A value that would end its SDP line and start another refuses the whole
// session-initiate: no offer, no session or participant change.
TEST_F(SessionInitiateTest, ValuesWithLineBreaksRefuseTheOffer)
{
    struct Case {
        const char *what;
        const char *original;
        const char *replacement;
    };
    const Case cases[] = {
        {"payload name", "name=\"opus\"", "name=\"opus/48000&#13;&#10;a=crypto:1\""},
        {"clock rate", "clockrate=\"90000\"", "clockrate=\"90000&#10;a=x\""},
        {"candidate ip", "ip=\"10.20.0.4\"", "ip=\"10.20.0.4&#10;a=candidate:9 1 udp 1 6.6.6.6 1 typ host\""},
        {"ice pwd", "pwd=\"1o3m3h0ohg4c3vq4bmmph07oam\"", "pwd=\"x&#13;y\""},
        {"fingerprint text", ">7C:0A:", ">&#10;7C:0A:"},
        {"ssrc parameter", "value=\"carol-screen\"", "value=\"carol-screen&#10;a=ssrc:1 cname:x\""},
        {"source ssrc", "ssrc=\"2222\"", "ssrc=\"2222&#10;\""},
        {"header extension", "uri=\"urn:3gpp:video-orientation\"", "uri=\"urn:3gpp:video-orientation&#13;\""},
        {"feedback subtype", "subtype=\"pli\"", "subtype=\"pli&#10;a=rtcp-fb:100 x\""},
        {"sctp port", "number=\"5000\"", "number=\"5000&#10;\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = ReplaceFirst(kSessionInitiate, c.original, c.replacement);
        ASSERT_NE(text, kSessionInitiate);

        JingleSignal fresh;
        RecordingCallback events;
        fresh.SetCallback(&events);
        fresh.on_message(text);

        EXPECT_TRUE(events.events.empty());
        EXPECT_EQ(fresh.Sid(), "");
        EXPECT_EQ(fresh.Initiator(), "");
        EXPECT_EQ(fresh.GetScreenLabel(), "");
        EXPECT_TRUE(fresh.users().empty());
        std::string offer;
        EXPECT_EQ(fresh.SessionInitToSDP(text, offer), -1);
    }
}

TEST_F(SessionInitiateTest, RecorderVideoSourcesGiveNoLinesEvenAsScreens)
{
    receive(kSessionInitiate);
    ASSERT_EQ(callback.offers.size(), 1u);
    const std::string &offer = callback.offers[0];
    size_t video = offer.find("m=video");
    ASSERT_NE(video, std::string::npos);
    EXPECT_EQ(offer.find("a=ssrc:4001", video), std::string::npos);
    EXPECT_EQ(offer.find("rec-stream", video), std::string::npos);
    EXPECT_NE(offer.find("a=ssrc:4000 mslabel:rec-stream"), std::string::npos); // audio keeps it
    EXPECT_NE(client.GetScreenLabel(), "rec-stream");
}

TEST_F(SessionInitiateTest, MalformedFramesStopNothing)
{
    const char *frames[] = {
        "<iq from=\"focus@auth.tavro.local/focus\"><jingle action=\"session-initiate\">",
        "<iq from=\"focus@auth.tavro.local/focus\"><jingle action=\"session-initiate\"/></iq>",
        "<iq from=\"focus@auth.tavro.local/focus\"><jingle action=\"session-initiate\"><content/><content/><content/>"
        "</jingle></iq>",
        "<jingle action=\"session-initiate\"/>",
    };
    for (const char *frame : frames) {
        receive(frame);
    }
    EXPECT_TRUE(callback.events.empty());
    receive(kSessionInitiate);
    EXPECT_EQ(callback.offers.size(), 1u);
}

} // namespace
