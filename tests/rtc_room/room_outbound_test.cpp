// Every outbound room, control, whiteboard and annotation stanza against its
// exact text, and the refusals of the sending operations.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "TavroHttpSdkInterface.h"
#include "room_test_util.h"

namespace {

// kRoom is the room that every client in this file is set to, and kBob is a full occupant address
// inside it, used as the target of the per-participant requests.
const char kRoom[] = "9001@conference.example.org";
const char kBob[] = "9001@conference.example.org/ep2";

// A golden text written as a raw string that starts with a line break.
std::string G(const char *text)
{
    // Every golden text opens with a line break right after R"( so that its XML can start on a
    // line of its own; substr(1) drops exactly that one character. An empty argument would make
    // substr throw std::out_of_range, so every caller here passes a text that starts with the
    // break.
    std::string s(text);
    return s.substr(1);
}

// Attribute value escaping of the printer, for url texts.
std::string XmlAttr(const std::string &text)
{
    // Escapes all five XML specials, including both quote kinds, as an attribute value needs. The
    // chat body case shows that text content keeps its double quotes, so this helper fits only the
    // url attribute. For example, {"type":"x"} becomes {&quot;type&quot;:&quot;x&quot;}.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Fills every field that PresenceText prints, with only the role left to the caller. The third
// source has ssrc 3333, the same ssrc that the fixture registers as a local source, which is why
// the expected texts can type it "screen" rather than "video".
presence_info SamplePresence(const std::string &role)
{
    presence_info p;
    p.userId = "u1";
    p.nick = "Alice";
    p.configRole = role;
    p.audioMuted = true;
    p.videoMuted = false;
    p.bitrateDownload = "1200";
    p.bitrateUpload = "800";
    p.packetLossTotal = "3";
    p.packetLossDownload = "2";
    p.packetLossUpload = "1";
    p.sources = {{"audio", "1111", "sendrecv"}, {"video", "2222", "sendrecv"}, {"video", "3333", "sendonly"}};
    return p;
}

// Builds the expected room presence from four choices: the role, the type written for the third
// source (ssrc 3333), whether the recording child follows the x element, and the nick. Each stat
// and source line matches a value from SamplePresence.
std::string PresenceText(const char *role, const char *screenType, bool record, const char *nick = "Alice")
{
    std::string text =
        std::string(R"(<presence xmlns="jabber:client" to="9001@conference.example.org" from="u1@example.org/ep1">
    <x xmlns="http://igniterealtime.org/protocol/ofmeet">
        <user-agent xmlns="http://jitsi.org/jitmeet/user-agent">windows desktop</user-agent>
        <userId>u1</userId>
        <configRole>)") +
        role + R"(</configRole>
        <nick xmlns="http://jabber.org/protocol/nick">)" +
        nick + R"(</nick>
        <audiomuted xmlns="http://jitsi.org/jitmeet/audio">true</audiomuted>
        <videomuted xmlns="http://jitsi.org/jitmeet/video">false</videomuted>
        <stats xmlns="http://jitsi.org/jitmeet/stats">
            <stat name="bitrate_download" value="1200"/>
            <stat name="bitrate_upload" value="800"/>
            <stat name="packetLoss_total" value="3"/>
            <stat name="packetLoss_download" value="2"/>
            <stat name="packetLoss_upload" value="1"/>
        </stats>
        <media xmlns="http://estos.de/ns/mjs">
            <source type="audio" ssrc="1111" direction="sendrecv"/>
            <source type="video" ssrc="2222" direction="sendrecv"/>
            <source type=")" +
        screenType + R"(" ssrc="3333" direction="sendonly"/>
        </media>
    </x>
)";
    // The record flag matches a second argument of 1 to presence(); with 0 the presence closes
    // right after the x element.
    if (record) {
        text += R"(    <refIqStatus xmlns="">
        <refIqStatus>301</refIqStatus>
    </refIqStatus>
)";
    }
    return text + "</presence>\n";
}

// The call element is self-closing, and only its attribute list changes from case to case. The
// message itself is always a one-to-one chat to the given address.
std::string RingText(const char *to, const char *callAttributes)
{
    return std::string(R"(<message xmlns="jabber:client" to=")") + to +
           R"(" type="chat" from="u1@example.org/ep1">
    <call xmlns="http://igniterealtime.org/protocol/ringing" )" +
           callAttributes + "/>\n</message>\n";
}

// Whiteboard and annotation stanzas share this shape and are typed groupchat even when the address
// is one occupant. The url attribute goes through XmlAttr, so a JSON url appears with &quot; in
// the expected text.
std::string DrawText(const char *element, const char *ns, const std::string &to, const std::string &action,
                     const std::string &url)
{
    return R"(<message xmlns="jabber:client" to=")" + to +
           R"(" from="u1@example.org/ep1" type="groupchat">
    <)" + element +
           R"( xmlns=")" + ns + R"(" action=")" + action + R"(" url=")" + XmlAttr(url) + "\"/>\n</message>\n";
}

// A sample stroke body. It is valid JSON, so it is wrapped into the url as it stands.
const char kStroke[] = R"({"mouse":[[10,20],[30,40]],"penColor":"#ff0000","penSize":3,"penType":"source-over"})";

// name labels the case in SCOPED_TRACE, send performs one operation and returns its result code,
// and frames lists every stanza expected from takeSent(), in order.
struct OutboundCase {
    const char *name;
    std::function<int(CapturingSignal &)> send;
    std::vector<std::string> frames;
};

class RoomOutbound : public ::testing::Test {
protected:
    // Gives each test a joined room plus one local source, whose label "screen-label"
    // SendHardRemove looks up and whose ssrc the presence texts type as "screen".
    void SetUp() override
    {
        client.setRoom(kRoom, "focus.example.org", "Weekly");
        client.addLocalSource("3333", "screen-label");
    }
    CapturingSignal client;
};

// Each case is compared byte for byte, indentation and attribute order included. The expected ids
// are always the word ID, while IqIdsFollowTheIdRule below checks the raw id taken from sent().
TEST_F(RoomOutbound, EveryStanzaHasItsExactText)
{
    const std::vector<OutboundCase> cases = {
        {"conference request",
         [](CapturingSignal &c) {
             // The expected iq shows vb as the bridge property, the two encodings, and the nick
             // from the third argument. The title does not appear in it.
             conference_info conf;
             conf.focusJid = "focus.example.org";
             conf.vb = "jvb.example.org";
             conf.audioEncoding = "opus";
             conf.videoEncoding = "VP8";
             conf.title = "Weekly";
             return c.JoinConference("u1@example.org/ep1", kRoom, "Alice", &conf);
         },
         {G(R"(
<iq xmlns="jabber:client" type="set" to="focus.example.org" id="ID" from="u1@example.org/ep1">
    <conference xmlns="http://jitsi.org/protocol/focus" room="9001@conference.example.org">
        <property name="bridge" value="jvb.example.org"/>
        <property name="channelLastN" value="-1"/>
        <property name="adaptiveLastN" value="false"/>
        <property name="adaptiveSimulcast" value="false"/>
        <property name="openSctp" value="true"/>
        <property name="enableFirefoxHacks" value="false"/>
        <property name="simulcastMode" value="rewriting"/>
        <property name="audioEncoding" value="opus"/>
        <property name="videoEncoding" value="VP8"/>
        <property name="action" value="join"/>
        <property name="nick" value="Alice"/>
    </conference>
</iq>
)")}},
        {"leave request", [](CapturingSignal &c) { return c.leave(); }, {G(R"(
<iq xmlns="jabber:client" type="set" to="9001@conference.example.org" id="ID" from="u1@example.org/ep1">
    <conference type="leave" xmlns="http://jitsi.org/protocol/focus" room="9001@conference.example.org"/>
</iq>
)")}},
        {"unavailable presence goes to the bare own address", [](CapturingSignal &c) { return c.unavailable(); }, {G(R"(
<presence xmlns="jabber:client" to="u1@example.org" from="u1@example.org/ep1" type="unavailable"/>
)")}},
        {"room presence, local screen source typed screen",
         [](CapturingSignal &c) { return c.presence(SamplePresence("CRUO"), 0); },
         {PresenceText("CRUO", "screen", false)}},
        {"room presence with the recording child",
         [](CapturingSignal &c) { return c.presence(SamplePresence("NONE"), 1); },
         {PresenceText("NONE", "screen", true)}},
        {"moderator presence keeps the stored source types",
         [](CapturingSignal &c) {
             // Stores a record with role NONE and the recording flag, then drops its frame. The
             // expected frame from sendModerator carries role CRUO, a third source typed "video"
             // and no recording child, and the string argument appears nowhere in it.
             c.presence(SamplePresence("NONE"), 1);
             c.takeSent();
             return c.sendModerator("ignored");
         },
         {PresenceText("CRUO", "video", false)}},
        {"audio mute", [](CapturingSignal &c) { return c.audioMute(kBob, true); }, {G(R"(
<iq xmlns="jabber:client" type="set" to="9001@conference.example.org/ep2" id="ID" from="u1@example.org/ep1">
    <mute xmlns="http://jitsi.org/jitmeet/audio">true</mute>
</iq>
)")}},
        {"video unmute", [](CapturingSignal &c) { return c.videoMute(kBob, false); }, {G(R"(
<iq xmlns="jabber:client" type="set" to="9001@conference.example.org/ep2" id="ID" from="u1@example.org/ep1">
    <mute xmlns="http://jitsi.org/jitmeet/video">false</mute>
</iq>
)")}},
        {"kick-out", [](CapturingSignal &c) { return c.SendKickout(kBob); }, {G(R"(
<message xmlns="jabber:client" to="9001@conference.example.org/ep2" type="chat" from="u1@example.org/ep1">
    <body xmlns="http://igniterealtime.org/protocol/eject" jid="9001@conference.example.org/ep2">true</body>
</message>
)")}},
        {"grant admin, then the own presence with role NONE",
         [](CapturingSignal &c) {
             // A stored CRUO presence is needed first. A successful grant is followed by that same
             // presence resent with role NONE, so a single call yields two frames.
             c.presence(SamplePresence("CRUO"), 0);
             c.takeSent();
             return c.SendGrantAdmin(kBob);
         },
         {G(R"(
<message xmlns="jabber:client" to="9001@conference.example.org" type="chat" from="u1@example.org/ep1">
    <body xmlns="http://igniterealtime.org/protocol/grantAdmin" jid="9001@conference.example.org/ep2">true</body>
</message>
)"),
          PresenceText("NONE", "screen", false)}},
        {"chat message, body escaped by the printer",
         [](CapturingSignal &c) { return c.SendChatMessage("Alice", "hello <world> & \"you\"\nsecond line"); },
         {G(R"(
<message xmlns="jabber:client" to="9001@conference.example.org" from="u1@example.org/ep1" type="groupchat">
    <body>hello &lt;world&gt; &amp; "you"
second line</body>
    <nick xmlns="http://jabber.org/protocol/nick">Alice</nick>
</message>
)")}},
        {"group message ignores its second argument",
         [](CapturingSignal &c) { return c.SendGroupMessage("hi", "unused", "Alice"); },
         {G(R"(
<message xmlns="jabber:client" to="9001@conference.example.org" from="u1@example.org/ep1" type="groupchat">
    <body>hi</body>
    <nick xmlns="http://jabber.org/protocol/nick">Alice</nick>
</message>
)")}},
        {"ring invite to a bare user id",
         [](CapturingSignal &c) {
             return c.SendRingCall("u2", "invite", "8000001", "Alice", 1, 1, "1700000000", "2468");
         },
         {RingText(
             "u2@example.org",
             R"(type="invite" roomID="8000001" resource="8000001@example.org" nickname="Alice" callType="1" createTime="1700000000" meetPassword="2468")")}},
        {"ring invite without password carries none",
         [](CapturingSignal &c) { return c.SendRingCall("u2", "invite", "8000001", "Alice", 2, 0, "17", ""); },
         {RingText(
             "u2@example.org",
             R"(type="invite" roomID="8000001" resource="8000001@example.org" nickname="Alice" callType="2" createTime="17")")}},
        {"ring reject to a full address",
         [](CapturingSignal &c) {
             // An address that already holds a domain is used unchanged. A reject carries
             // isCaller, and none of callType, createTime or the password.
             return c.SendRingCall("u2@other.org", "reject", "8000001", "Alice", 1, 1, "17", "x");
         },
         {RingText("u2@other.org",
                   R"(type="reject" roomID="8000001" resource="8000001@example.org" nickname="Alice" isCaller="1")")}},
        {"ring accept",
         [](CapturingSignal &c) { return c.SendRingCall("u2", "accept", "8000001", "Alice", 1, 1, "17", "x"); },
         {RingText("u2@example.org",
                   R"(type="accept" roomID="8000001" resource="8000001@example.org" nickname="Alice")")}},
        {"ring join with password",
         [](CapturingSignal &c) { return c.SendRingCall("u2", "join", "8000001", "Alice", 1, 1, "17", "2468"); },
         {RingText(
             "u2@example.org",
             R"(type="join" roomID="8000001" resource="8000001@example.org" nickname="Alice" meetPassword="2468")")}},
        {"ring join without password",
         [](CapturingSignal &c) { return c.SendRingCall("u2", "join", "8000001", "Alice", 1, 1, "17", ""); },
         {RingText("u2@example.org",
                   R"(type="join" roomID="8000001" resource="8000001@example.org" nickname="Alice")")}},
        {"ring processed carries the type only",
         [](CapturingSignal &c) { return c.SendRingCall("u1", "processed", "8000001", "Alice", 1, 1, "17", "pw"); },
         {RingText("u1@example.org", R"(type="processed")")}},
        {"SIP dial without password: two headers",
         [](CapturingSignal &c) { return c.SendSip("gw.example.org", "13800000000", ""); },
         {G(R"(
<iq xmlns="jabber:client" type="set" to="gw.example.org" id="ID" from="u1@example.org/ep1">
    <dial xmlns="urn:xmpp:rayo:1" to="13800000000" from="9001@conference.example.org">
        <header name="JvbRoomName" value="9001@conference.example.org"/>
        <header name="JvbRoomInfo" value="Weekly"/>
    </dial>
</iq>
)")}},
        {"SIP dial with password: three headers",
         [](CapturingSignal &c) { return c.SendSip("gw.example.org", "13800000000", "secret"); },
         {G(R"(
<iq xmlns="jabber:client" type="set" to="gw.example.org" id="ID" from="u1@example.org/ep1">
    <dial xmlns="urn:xmpp:rayo:1" to="13800000000" from="9001@conference.example.org">
        <header name="JvbRoomName" value="9001@conference.example.org"/>
        <header name="JvbRoomInfo" value="Weekly"/>
        <header name="JvbRoomPassword" value="secret"/>
    </dial>
</iq>
)")}},
        {"SIP hang-up", [](CapturingSignal &c) { return c.SendEndSip("gw.example.org", "13800000000"); }, {G(R"(
<iq xmlns="jabber:client" type="set" to="gw.example.org" id="ID" from="u1@example.org/ep1">
    <hangup xmlns="urn:xmpp:rayo:1">
        <header name="JvbRoomName" value="9001@conference.example.org"/>
        <header name="JvbHandUpName" value="13800000000"/>
    </hangup>
</iq>
)")}},
        {"hard remove of the local screen stream",
         [](CapturingSignal &c) { return c.SendHardRemove("screen-label"); },
         {G(R"(
<message xmlns="jabber:client" to="9001@conference.example.org" type="groupchat" from="u1@example.org/ep1">
    <body xmlns="http://igniterealtime.org/protocol/hardremove" jid="u1@example.org/ep1">ep1</body>
    <resource xmlns="http://igniterealtime.org/protocol/endpoint">ep1</resource>
    <ssrc xmlns="http://igniterealtime.org/protocol/streamssrc">3333</ssrc>
</message>
)")}},
        {"whiteboard create sends the page address as url",
         [](CapturingSignal &c) { return c.SendWhiteboard("create", "static/apps/drawing/index.html", ""); },
         {DrawText("appshare", "http://igniterealtime.org/protocol/appshare", kRoom, "create",
                   "static/apps/drawing/index.html")}},
        {"whiteboard stroke",
         [](CapturingSignal &c) { return c.SendWhiteboard("message", "Whiteboard", kStroke); },
         {DrawText("appshare", "http://igniterealtime.org/protocol/appshare", kRoom, "message",
                   std::string(R"({"message":)") + kStroke + R"(,"type":"Whiteboard"})")}},
        {"whiteboard clear loses its blank",
         [](CapturingSignal &c) { return c.SendWhiteboard("message", "Clear Whiteboard", ""); },
         {DrawText("appshare", "http://igniterealtime.org/protocol/appshare", kRoom, "message",
                   R"({"type":"ClearWhiteboard"})")}},
        {"annotation to the room",
         [](CapturingSignal &c) { return c.SendAnnotate("message", "Annotate", kStroke, ""); },
         {DrawText("annotate", "http://igniterealtime.org/protocol/annotate", kRoom, "message",
                   std::string(R"({"message":)") + kStroke + R"(,"type":"Annotate"})")}},
        {"annotation create to one participant stays a group chat",
         [](CapturingSignal &c) { return c.SendAnnotate("create", "640x480", "", kBob); },
         {DrawText("annotate", "http://igniterealtime.org/protocol/annotate", kBob, "create", "640x480")}},
        {"annotation destroy with empty texts",
         [](CapturingSignal &c) { return c.SendAnnotate("destroy", "", "", ""); },
         {DrawText("annotate", "http://igniterealtime.org/protocol/annotate", kRoom, "destroy", "")}},
    };
    // Each case builds its own client instead of using the fixture's, so a record or frame left by
    // one case cannot reach the next. The two setup calls repeat SetUp exactly.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CapturingSignal client;
        client.setRoom(kRoom, "focus.example.org", "Weekly");
        client.addLocalSource("3333", "screen-label");
        // A zero result alone is not enough, because the next line also requires the exact frames
        // in their exact order.
        EXPECT_EQ(c.send(client), 0);
        EXPECT_EQ(client.takeSent(), c.frames);
    }
}

// A result of -1 must come with no frame, and 0 with one whiteboard and one annotation frame. Both
// senders get the same body.
TEST_F(RoomOutbound, HostileDrawBodiesNeverThrow)
{
    // A body that JsonCpp cannot read (nesting past its limit throws inside
    // the reader) is refused, and so is one that no stanza may hold; the
    // others go as written. Nothing escapes.
    struct Case {
        const char *name;
        std::string message;
        int result;
    };
    const std::vector<Case> cases = {
        {"nested far too deep", std::string(100000, '[') + std::string(100000, ']'), -1},
        {"objects nested too deep",
         [] {
             // Builds 5000 levels of {"a": closed by 5000 braces, which is nesting through objects
             // rather than arrays.
             std::string s;
             for (int i = 0; i < 5000; ++i) {
                 s += "{\"a\":";
             }
             return s + "1" + std::string(5000, '}');
         }(),
         -1},
        {"number beyond every type", R"({"x":1e999999})", -1},
        {"integer beyond 64 bits", R"({"y":123456789012345678901234567890})", 0},
        {"invalid UTF-8 in a text", "{\"t\":\"\xff\xfe\xc0\"}", -1}, // no stanza may hold it
        {"NUL byte inside", std::string("{\"t\":1}\0{", 9), -1},
        {"not JSON at all", "\x01\x02<>", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        client.takeSent();
        // A sentinel of 99 means that a throw which skips the assignment also fails the result
        // checks below.
        int whiteboard = 99, annotate = 99;
        EXPECT_NO_THROW(whiteboard = client.SendWhiteboard("message", "Whiteboard", c.message));
        EXPECT_NO_THROW(annotate = client.SendAnnotate("message", "Annotate", c.message, kBob));
        EXPECT_EQ(whiteboard, c.result);
        EXPECT_EQ(annotate, c.result);
        // Both operations ran, so success means exactly two frames and refusal means none.
        EXPECT_EQ(client.takeSent().size(), c.result == 0 ? 2u : 0u);
    }
}

TEST_F(RoomOutbound, IqIdsFollowTheIdRule)
{
    // The fixture's client has sent nothing before this point, so its first frame is the mute iq.
    ASSERT_EQ(client.audioMute(kBob, true), 0);
    const std::string frame = client.sent().at(0);
    // The id must be one to five digits followed by ":win".
    EXPECT_TRUE(std::regex_search(frame, std::regex(R"( id="[0-9]{1,5}:win")"))) << frame;
}

TEST_F(RoomOutbound, TheSendResultIsPassedOn)
{
    // Every later send reports -2, and the operations must return that value unchanged.
    client.sendResult = -2;
    EXPECT_EQ(client.SendKickout(kBob), -2);
    EXPECT_EQ(client.SendChatMessage("Alice", "hi"), -2);
    // A grant that was not sent keeps the own role and sends no presence.
    client.setRole("CRUO");
    EXPECT_EQ(client.SendGrantAdmin(kBob), -2);
    EXPECT_EQ(client.presenceRecord().configRole, "CRUO");
    // Three frames means the kick-out, the chat message and the grant message were each recorded
    // despite the -2. The presence that a successful grant adds is not among them.
    EXPECT_EQ(client.sent().size(), 3u);
}

TEST_F(RoomOutbound, PreconditionsRefuseWithoutSending)
{
    // fresh never had setRoom called, so leave() has no room to leave.
    CapturingSignal fresh;
    EXPECT_EQ(fresh.leave(), -1); // no room joined
    // Only "screen-label" was registered in SetUp, so an unknown label is refused.
    EXPECT_EQ(client.SendHardRemove("never-announced"), -1);
    EXPECT_EQ(client.SendWhiteboard("message", "Whiteboard", "not json"), -1);
    // The closing brace is missing, so the body is not JSON.
    EXPECT_EQ(client.SendAnnotate("message", "Annotate", R"({"mouse":[1,2])", ""), -1);
    // Values that would go into an attribute or address with a line break.
    EXPECT_EQ(client.audioMute("9001@conference.example.org/ep2\n<x/>", true), -1);
    EXPECT_EQ(client.SendKickout("a\rb"), -1);
    EXPECT_EQ(client.SendGrantAdmin("a\nb"), -1);
    EXPECT_EQ(client.SendRingCall("u2", "invite", "800\n0001", "Alice", 1, 1, "17", ""), -1);
    EXPECT_EQ(client.SendSip("gw.example.org", "138", "pass\nword"), -1);
    EXPECT_EQ(client.SendEndSip("gw.example.org", "13\n8"), -1);
    // The call-out and ringing values refuse every control character, which
    // a strict server closes the stream for.
    EXPECT_EQ(client.SendSip("gw.example.org",
                             "sip:10\x01"
                             "01",
                             ""),
              -1);
    // The [ after \x1b is not a hex digit, so this literal needs no split.
    EXPECT_EQ(client.SendSip("gw.example.org", "sip:1001\x1b[2J", ""), -1);
    // Split for the same reason as above, so that \x7f stays one byte followed by "01".
    EXPECT_EQ(client.SendEndSip("gw.example.org", "sip:10\x7f"
                                                  "01"),
              -1);
    // An empty room id and no password are used here, so the control byte in the nick is the only
    // cause of refusal.
    EXPECT_EQ(client.SendRingCall("u2", "invite", "", "Al\x01ice", 1, 0, "17", ""), -1);
    // The empty texts and zero flags leave the escape byte in the room id as the only cause.
    EXPECT_EQ(client.SendRingCall("u2", "busy",
                                  "8000\x1b"
                                  "001",
                                  "Alice", 0, 0, "", ""),
              -1);
    // The C1 character is written as its two UTF-8 bytes, so each byte alone is not a control
    // byte.
    EXPECT_EQ(client.SendRingCall("u2", "reject", "", "Al\xC2\x85ice", 0, 1, "", ""), -1); // C1: NEL
    EXPECT_EQ(client.SendRingCall("u2", "join", "8000001", "Alice", 0, 0, "", "12\t34"), -1);
    EXPECT_EQ(client.SendChatMessage("Al\nice", "hi"), -1);
    // The body is JSON with a raw line break inside a string, and it is refused like the non-JSON
    // bodies.
    EXPECT_EQ(client.SendWhiteboard("message", "Whiteboard", "{\"text\":\"a\nb\"}"), -1);
    presence_info bad = SamplePresence("NONE");
    bad.nick = "Al\nice";
    EXPECT_EQ(client.presence(bad, 0), -1);
    // No refusal in this test produces a frame on either client.
    EXPECT_TRUE(fresh.sent().empty());
    EXPECT_TRUE(client.sent().empty());
}

// A presence or a join with a text that XML does not allow is refused before
// anything is kept: the last record stays for the presences that follow (the
// answers to mute requests), and the joined room stays the room.
TEST_F(RoomOutbound, ARefusedPresenceOrJoinKeepsWhatWasThere)
{
    // This presence is both the record that must survive and the single frame counted after the
    // loop.
    ASSERT_EQ(client.presence(SamplePresence("NONE"), 0), 0);
    // Each nick is refused by presence() and by JoinConference(), and neither refusal may replace
    // the stored record or the room.
    for (const std::string nick : {"Al\xEF\xBF\xBF", "Al\xED\xA0\x80", "Al\x85", "Al\x01"}) {
        SCOPED_TRACE(testing::PrintToString(nick));
        presence_info bad = SamplePresence("NONE");
        bad.nick = nick;
        EXPECT_EQ(client.presence(bad, 0), -1);
        EXPECT_EQ(client.presenceRecord().nick, SamplePresence("NONE").nick);
        conference_info conference;
        conference.focusJid = "focus.example.org";
        // The join names another room, so an unchanged RoomJid shows that the refusal came before
        // the room was stored.
        EXPECT_EQ(client.JoinConference("u1@example.org/ep1", "9002@conference.example.org", nick, &conference), -1);
        EXPECT_EQ(client.RoomJid(), kRoom);
    }
    // The frame sent before the loop is the only one, so none of the eight refused calls sent
    // anything.
    EXPECT_EQ(client.sent().size(), 1u);
    // Resending works and adds one frame, which shows that the stored record is still the good
    // one.
    EXPECT_EQ(client.ResendPresence(), 0);
    EXPECT_EQ(client.sent().size(), 2u);
}

TEST_F(RoomOutbound, LeaveEmptiesTheListWithoutCallbacks)
{
    EventLog log;
    // The log is attached before the user is added, so any callback from leave() would be
    // recorded.
    client.SetCallback(&log);
    client.AddUserList({"9001@conference.example.org/ep2", "Bob", {}, {}, false, false, false});
    // Clears the events caused by adding the user, so that only what leave() causes is checked.
    log.clear();
    EXPECT_EQ(client.leave(), 0);
    EXPECT_TRUE(client.users().empty());
    EXPECT_TRUE(log.events().empty());
    EXPECT_EQ(client.RoomJid(), kRoom); // the room fields stay
}

TEST_F(RoomOutbound, JoinWithoutConferenceRecordStillSends)
{
    // Passing nullptr is allowed, and the iq is still sent, with an empty to attribute as the next
    // check shows.
    EXPECT_EQ(client.JoinConference("u1@example.org/ep1", "9002@conference.example.org", "Alice", nullptr), 0);
    const auto frames = client.takeSent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].find(R"(<iq xmlns="jabber:client" type="set" to="" id="ID")"), std::string::npos);
    // The join stores the new room even without a conference record.
    EXPECT_EQ(client.RoomJid(), "9002@conference.example.org");
}

// The url of an action "message": a JSON text that every JSON reader takes
// back to the body and the kind word as they were given.
struct WrapCase {
    // type is the kind word passed to WrapDrawMessage, message is the raw body, and url is the
    // exact expected JSON text.
    const char *type;
    std::string message;
    std::string url;
};

// The body is spliced in verbatim after "message": and the kind follows as an escaped JSON string.
// With an empty body only the type member appears, and the clear kinds lose their blank while
// "Whiteboard Text" keeps it.
TEST(RoomWrap, DrawMessagesKeepTheirTexts)
{
    const std::string text = R"({"mouse":[5,6],"text":"a b"})";
    // The body holds escaped quotes, a backslash, braces and "message": inside a string value, so
    // a reader that split the url by text position instead of parsing it would pick the wrong
    // value.
    const std::string tricky = R"({"mouse":[1,1],"text":"say \"hi\" \\ {x} }, \"message\":"})";
    const std::string unicode = "{\"mouse\":[1,2],\"text\":\"\xE4\xBD\xA0\xE5\xA5\xBD\"}";
    const std::string nested = R"({"a":{"b":{"c":1}},"d":2})";
    const std::vector<WrapCase> cases = {
        {"getInit", "", R"({"type":"getInit"})"},
        {"Clear Whiteboard", "", R"({"type":"ClearWhiteboard"})"},
        {"Clear Annotate", "", R"({"type":"ClearAnnotate"})"},
        {"Whiteboard", kStroke, std::string(R"({"message":)") + kStroke + R"(,"type":"Whiteboard"})"},
        {"Whiteboard Text", text, R"({"message":{"mouse":[5,6],"text":"a b"},"type":"Whiteboard Text"})"},
        {"init Text", tricky, R"({"message":)" + tricky + R"(,"type":"init Text"})"},
        {"Annotate Text", unicode, R"({"message":)" + unicode + R"(,"type":"Annotate Text"})"},
        {"init", nested, R"({"message":)" + nested + R"(,"type":"init"})"},
        {"odd \"kind\" \\", R"([1,2])", R"({"message":[1,2],"type":"odd \"kind\" \\"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Only the kind and body differ between cases. The element name passed here is "appshare"
        // in every case.
        const std::string url = TavroRtcSignal::WrapDrawMessage("appshare", c.type, c.message);
        EXPECT_EQ(url, c.url);

        Json::Value parsed;
        std::string errors;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // The exact-text check alone would not show that the url is valid JSON, so it is also
        // parsed here.
        ASSERT_TRUE(reader->parse(url.data(), url.data() + url.size(), &parsed, &errors)) << errors;
        if (c.message.empty()) {
            // With an empty body the url holds only the type. Its value is not compared to c.type
            // here, because the clear kinds drop their blank.
            EXPECT_FALSE(parsed.isMember("message"));
        } else {
            Json::Value body;
            ASSERT_TRUE(reader->parse(c.message.data(), c.message.data() + c.message.size(), &body, &errors));
            // Json::Value equality compares by structure, so the spliced body must parse back to
            // the same value that the body alone gives.
            EXPECT_EQ(parsed["message"], body);
            EXPECT_EQ(parsed["type"].asString(), c.type);
        }
    }
}

} // namespace
