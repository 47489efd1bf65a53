// Inbound dispatch: which handler is offered each stanza, in which order, and
// that frames of any shape are dropped without harm.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtc_test_util.h"

namespace {

using Calls = std::vector<std::string>;

// name labels failures, stanza is the XML fed to the handler, taken is the handler's expected
// return (whether it claims the stanza), and calls is the exact ordered list of notes the stanza
// should leave.
struct DispatchCase {
    const char *name;
    const char *stanza;
    bool taken;
    Calls calls;
};

// The participant list's events, noted among the handler calls.
class ParticipantEvents : public NullRtcCallback {
public:
    // Holds a reference to the fixture's client. In RtcDispatch, events is declared after client,
    // so it is built after client and destroyed before it.
    explicit ParticipantEvents(RecordingSignal &client) : m_client(client) {}
    // Only recording switched on leaves a note, so an off event is indistinguishable from no event
    // in the expected calls.
    void onNotifyRecord(const std::string &jid, bool on) override
    {
        if (on) {
            m_client.note("Recorder:" + jid);
        }
    }
    void onRemoveUserList(const std::string &jid) override { m_client.note("RemoveUser:" + jid); }

private:
    RecordingSignal &m_client;
};

class RtcDispatch : public ::testing::Test {
protected:
    // These values are what the cases test against. "to='u@x/ep1'" addresses this endpoint,
    // "from='100@conf/abc'" lies inside the room, "kickout='ep1'" targets this endpoint, and stage
    // messages count only from the full focus address.
    void SetUp() override
    {
        client.setEndpoint("ep1");
        client.setFocus("focus@x/f");
        client.setRoom("100@conf");
        client.SetCallback(&events);
    }
    // events is destroyed before client, so the callback is cleared first to keep client from
    // holding a pointer to a destroyed object.
    void TearDown() override { client.SetCallback(nullptr); }

    // A stanza that fails to parse is reported with its text, but the document is still returned
    // so the case runs to its end.
    static tinyxml2::XMLDocument *Parse(tinyxml2::XMLDocument &doc, const char *text)
    {
        EXPECT_EQ(doc.Parse(text), tinyxml2::XML_SUCCESS) << text;
        return &doc;
    }

    RecordingSignal client;
    ParticipantEvents events{client};
};

} // namespace

// The cases show HandleIq's rules. A rayo ref with uri '301' is a recorder; any other uri is a SIP
// reference, and an unparsable uri gives 0. An iq addressed to another endpoint is claimed
// silently. A jingle iq for this endpoint is not claimed, which leaves it for the later handlers.
TEST_F(RtcDispatch, IqCasesInTheirOrder)
{
    const DispatchCase cases[] = {
        {"system sender", "<iq from='system' to='a@b/other'><mute xmlns='x'>true</mute></iq>", true, {}},
        {"focus ready", "<iq type='result' from='focus'><conference ready='true'/></iq>", true, {}},
        {"focus not ready", "<iq type='result' from='focus'><conference ready='false'/></iq>", false, {}},
        {"participant leaves",
         "<iq type='set' from='100@conf/abc'><conference type='leave'/></iq>",
         true,
         {"RemoveUser:100@conf/abc"}},
        {"leave from outside the room", "<iq type='set' from='u9@x/abc'><conference type='leave'/></iq>", true, {}},
        {"conference kick-out",
         "<iq type='set' from='focus'><conference type='kickout' kickout='ep1'/></iq>",
         true,
         {"Kickout"}},
        {"other conference type", "<iq type='set'><conference type='other'/></iq>", false, {}},
        {"conference control",
         "<iq type='set'><conferenceCtrl xmlns='urn:x:lock'>true</conferenceCtrl></iq>",
         true,
         {"Ctrl"}},
        {"recorder reference",
         "<iq from='rec.x/r'><ref xmlns='urn:xmpp:rayo:1' uri='301'/></iq>",
         true,
         {"Recorder:rec.x/r"}},
        {"sip reference", "<iq from='gw'><ref xmlns='urn:xmpp:rayo:1' uri='7'/></iq>", true, {"SipRef:7"}},
        {"unreadable sip reference", "<iq from='gw'><ref xmlns='urn:xmpp:rayo:1' uri='x'/></iq>", true, {"SipRef:0"}},
        {"foreign ref", "<iq from='gw'><ref xmlns='urn:other' uri='7'/></iq>", false, {}},
        {"mute for another endpoint",
         "<iq to='u@x/other'><mute xmlns='http://jitsi.org/jitmeet/audio'>true</mute></iq>",
         true,
         {}},
        {"jingle for another endpoint", "<iq to='u@x/other'><jingle action='source-add'/></iq>", true, {}},
        {"mute for this endpoint",
         "<iq to='u@x/ep1'><mute xmlns='http://jitsi.org/jitmeet/audio'>true</mute></iq>",
         true,
         {"Mute"}},
        {"mute without to", "<iq><mute xmlns='http://jitsi.org/jitmeet/video'>false</mute></iq>", true, {"Mute"}},
        {"mute without namespace", "<iq to='u@x/ep1'><mute>true</mute></iq>", false, {}},
        {"jingle for this endpoint", "<iq to='u@x/ep1'><jingle action='session-initiate'/></iq>", false, {}},
        {"no iq", "<message type='chat'><body>hi</body></message>", false, {}},
    };
    // Each case starts with cleared notes and a fresh document, so no case depends on the one
    // before it.
    for (const DispatchCase &c : cases) {
        client.clear();
        tinyxml2::XMLDocument doc;
        EXPECT_EQ(client.HandleIq(*Parse(doc, c.stanza)), c.taken) << c.name;
        EXPECT_EQ(client.calls(), c.calls) << c.name;
    }
}

// Message types compare case-insensitively ("GroupChat"). The stage sender must equal the focus
// address exactly, not merely contain it. Body namespaces are matched by contained words, and
// grantAdmin is checked before eject. A plain chat is noted but returns false, so it is not
// claimed.
TEST_F(RtcDispatch, MessageCasesInTheirOrder)
{
    const DispatchCase cases[] = {
        {"stage from focus",
         "<message type='groupchat' from='focus@x/f'><body xmlns='urn:x:stage' jid='a'/></message>",
         true,
         {"Stage"}},
        {"stage from a participant",
         "<message type='GroupChat' from='100@conf/abc'><body xmlns='urn:x:stage' jid='a'/></message>",
         false,
         {}},
        {"stage from an address that only contains the word",
         "<message type='groupchat' from='focus@x.evil/f'><body xmlns='urn:x:stage' jid='a'/></message>",
         false,
         {}},
        {"group chat in other letter case",
         "<message type='GroupChat'><body>hello</body><nick xmlns='http://jabber.org/protocol/nick'>Ann</nick>"
         "</message>",
         true,
         {"Chat:Ann:hello"}},
        {"group chat without nick", "<message type='groupchat'><body>hello</body></message>", true, {}},
        {"group chat without body", "<message type='groupchat'><nick>Ann</nick></message>", true, {}},
        {"ringing call",
         "<message type='chat'><call xmlns='http://igniterealtime.org/protocol/ringing'/></message>",
         true,
         {"RingCall"}},
        {"other call", "<message type='chat'><call xmlns='urn:other'/></message>", true, {}},
        {"chat without body", "<message type='chat'><nick>Ann</nick></message>", false, {}},
        {"plain chat", "<message type='chat'><body>hi</body><nick>Bob</nick></message>", false, {"Chat:Bob:hi"}},
        {"plain chat without nick", "<message type='chat'><body>hi</body></message>", false, {}},
        {"grant admin",
         "<message type='chat'><body xmlns='http://igniterealtime.org/protocol/grantAdmin'/></message>",
         true,
         {"GrantAdmin"}},
        {"eject",
         "<message type='chat'><body xmlns='http://igniterealtime.org/protocol/eject'/></message>",
         true,
         {"Eject"}},
        {"nickname change",
         "<message type='chat'><body xmlns='urn:x:changeNickname'>N</body></message>",
         true,
         {"ChangeNickname"}},
        {"hands up",
         "<message type='chat'><body xmlns='urn:x:handsUp' type='up'>j</body></message>",
         true,
         {"HandsUp"}},
        {"grant admin wins over eject",
         "<message type='chat'><body xmlns='urn:grantAdmin:eject'/></message>",
         true,
         {"GrantAdmin"}},
        {"unknown chat namespace", "<message type='chat'><body xmlns='urn:other'/></message>", true, {}},
        {"other message type", "<message type='normal'><body>hi</body><nick>A</nick></message>", false, {}},
        {"no message", "<presence/>", false, {}},
    };
    for (const DispatchCase &c : cases) {
        client.clear();
        tinyxml2::XMLDocument doc;
        EXPECT_EQ(client.HandleMessage(*Parse(doc, c.stanza)), c.taken) << c.name;
        EXPECT_EQ(client.calls(), c.calls) << c.name;
    }
}

// on_message parses the frame and tries HandleIq first. Next come the presence, jingle and
// app-share handlers, which note their names and stop the chain when their flag is set. The
// message handler is last. Take "jingle taken": HandleIq declines the iq for ep1, presence
// declines, jingle takes it, and the calls are Presence, Jingle.
TEST_F(RtcDispatch, FramesAreOfferedInOrderUntilOneTakesThem)
{
    struct FrameCase {
        const char *name;
        const char *frame;
        bool presence, jingle, appShare; // which of them take it
        Calls calls;
    };
    const FrameCase cases[] = {
        {"iq taken by the iq handler", "<iq from='system'/>", false, false, false, {}},
        {"presence taken", "<presence from='r@c/x'/>", true, false, false, {"Presence"}},
        {"presence passed on", "<presence from='r@c/x'/>", false, false, false, {"Presence", "Jingle", "AppShare"}},
        {"jingle taken",
         "<iq to='u@x/ep1'><jingle action='session-initiate'/></iq>",
         false,
         true,
         false,
         {"Presence", "Jingle"}},
        {"whiteboard taken before chat",
         "<message type='groupchat'><appshare action='create' url='u'/><body>x</body><nick>A</nick></message>",
         false,
         false,
         true,
         {"Presence", "Jingle", "AppShare"}},
        {"chat reaches the message handler last",
         "<message type='groupchat'><body>x</body><nick>A</nick></message>",
         false,
         false,
         false,
         {"Presence", "Jingle", "AppShare", "Chat:A:x"}},
        {"stanza whose text holds pong",
         "<message type='groupchat'><body>ping pong</body><nick>pong</nick></message>",
         false,
         false,
         false,
         {"Presence", "Jingle", "AppShare", "Chat:pong:ping pong"}},
        {"keep-alive answer", "pong", false, false, false, {}},
        {"other bare text", "ping", false, false, false, {}},
        {"empty frame", "", false, false, false, {}},
        {"blank frame", " \r\n ", false, false, false, {}},
        {"unclosed element", "<message type='chat'><body>hi", false, false, false, {}},
        {"two roots", "<iq from='system'/><iq from='system'/>", false, false, false, {}},
        {"declaration only", "<?xml version='1.0'?>", false, false, false, {"Presence", "Jingle", "AppShare"}},
        {"unknown root", "<stream:features/>", false, false, false, {"Presence", "Jingle", "AppShare"}},
    };
    for (const FrameCase &c : cases) {
        client.clear();
        // The three flags are set fresh for every case, so one case's takers never carry over into
        // the next.
        client.presenceTakes = c.presence;
        client.jingleTakes = c.jingle;
        client.appShareTakes = c.appShare;
        client.on_message(c.frame);
        EXPECT_EQ(client.calls(), c.calls) << c.name;
    }
}

TEST_F(RtcDispatch, OversizedAndDeeplyNestedFramesAreHandledWithoutHarm)
{
    // The 8 MiB body still reaches the chat handler, but the expected note keeps only the nick and
    // the body's first 40 characters.
    const std::string big(8 * 1024 * 1024, 'x');
    client.on_message("<message type='groupchat'><body>" + big + "</body><nick>A</nick></message>");
    EXPECT_EQ(client.calls(), (Calls{"Presence", "Jingle", "AppShare", "Chat:A:" + big.substr(0, 40)}));

    client.clear();
    std::string deep;
    // 100000 unclosed nested elements, both bare and under an iq, reach no handler at all.
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    client.on_message(deep);
    client.on_message("<iq>" + deep);
    EXPECT_TRUE(client.calls().empty());

    client.clear();
    std::string binary;
    // 37 is odd, so i × 37 mod 256 runs through all 256 byte values in every 256 steps, NUL and
    // invalid UTF-8 bytes included.
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>(i * 37);
    }
    client.on_message(binary);
    // The explicit length 40 keeps the embedded NUL and the text after it. Built from the literal
    // alone, the string would end at the NUL.
    client.on_message(std::string("<message type='chat'>\0<body/></message>", 40));
    // The test passes only if every call above returned without crashing.
    SUCCEED();
}

TEST(RtcDispatchHandlers, EveryKindOfStanzaIsSafeWithoutCallbackOrConnection)
{
    // The library's own handlers with no callback registered and no
    // connection: nothing may crash or throw.
    TavroRtcSignal client;
    // One frame for each branch the dispatch tables cover, including a kick-out with an empty
    // target and presence both leaving and carrying a nick.
    const char *frames[] = {
        "<iq from='system'/>",
        "<iq type='set' from='100@conf/abc'><conference type='leave'/></iq>",
        "<iq type='set'><conference type='kickout' kickout=''/></iq>",
        "<iq><conferenceCtrl xmlns='urn:x/moderator' moderator='true'>ep</conferenceCtrl></iq>",
        "<iq from='rec'><ref xmlns='urn:xmpp:rayo:1' uri='301'/></iq>",
        "<iq from='gw'><ref xmlns='urn:xmpp:rayo:1' uri='5'/></iq>",
        "<iq><mute xmlns='http://jitsi.org/jitmeet/audio'>true</mute></iq>",
        "<iq from='focus' to='me'><jingle action='session-initiate' sid='s'/></iq>",
        "<iq from='focus'><jingle action='source-add'><content name='video'/></jingle></iq>",
        "<presence from='100@conf/abc' type='unavailable'/>",
        "<presence from='100@conf/abc'><x xmlns='http://igniterealtime.org/protocol/ofmeet'>"
        "<nick xmlns='http://jabber.org/protocol/nick'>A</nick></x></presence>",
        "<message type='groupchat' from='focus'><body xmlns='stage'/></message>",
        "<message type='groupchat'><appshare action='create' url='u'/></message>",
        "<message type='groupchat'><annotate action='create' url='u'/></message>",
        "<message type='chat'><call xmlns='ringing' type='invite'/></message>",
        "<message type='chat'><body xmlns='grantAdmin'/></message>",
        "<message type='chat'><body xmlns='eject'/></message>",
        "<message type='chat'><body xmlns='changeNickname'/></message>",
        "<message type='chat'><body xmlns='handsUp'/></message>",
    };
    for (const char *frame : frames) {
        EXPECT_NO_THROW(client.on_message(frame)) << frame;
    }
}

TEST(RtcDispatchStubs, HostileFramesNeverThrow)
{
    // The real handlers with a callback registered: numbers beyond every
    // type, invalid UTF-8, NUL bytes and nesting past the XML reader's limit
    // end as dropped or ordinary stanzas, never as an exception.
    NullRtcCallback callback;
    // With NullRtcCallback registered, events reach the callback and are dropped, so only the
    // parsing and dispatch around them is exercised.
    TavroRtcSignal client;
    client.SetCallback(&callback);
    // 20000 nested elements under an iq of type 'set'.
    std::string deep = "<iq type='set'>";
    for (int i = 0; i < 20000; ++i) {
        deep += "<a>";
    }
    const std::vector<std::string> frames = {
        deep,
        "<iq from='gw'><ref xmlns='urn:xmpp:rayo:1' uri='99999999999999999999999999'/></iq>",
        "<iq from='gw'><ref xmlns='urn:xmpp:rayo:1' uri='-1e999'/></iq>",
        "<presence from='100@conf/abc'><stats xmlns='http://jitsi.org/jitmeet/stats'>"
        "<stat name='bitrate_download' value='99999999999999999999999'/></stats></presence>",
        "<message type='groupchat' from='100@conf/abc'><body>\xff\xfe\xc0</body><nick>\xed\xa0\x80</nick></message>",
        std::string("<message type='chat' from='a\0b'><body xmlns='handsUp'>x</body></message>", 70),
        "<iq from='focus' type='set'><jingle xmlns='urn:xmpp:jingle:1' action='session-initiate' sid='s'>"
        "<content name='audio'><description xmlns='urn:xmpp:jingle:apps:rtp:1' media='audio' "
        "ssrc='99999999999999999999'><payload-type id='99999999999' clockrate='-1' name='\xff'/></description>"
        "</content></jingle></iq>",
    };
    // Only the first 80 characters are logged, since the nested frame alone runs past 60000.
    for (const std::string &frame : frames) {
        EXPECT_NO_THROW(client.on_message(frame)) << frame.substr(0, 80);
    }
}
