// Stanza framing: header helpers, printed layout, the id rule, the redaction
// of secrets in logged text and the recognition of the keep-alive answer.
#include <ctime>
#include <regex>
#include <string>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include "TavroRtcSignal.h"
#include "rtc_namespaces.h"

namespace {

// Replaces the id attribute's value by "ID" so that goldens can be compared.
std::string MaskId(const std::string &text)
{
    // Only ids of digits followed by ":win" are masked, so an id of any other form stays in the
    // text and the golden comparison fails. For example, id="4821:win" becomes id="ID".
    return std::regex_replace(text, std::regex("id=\"[0-9]+:win\""), "id=\"ID\"");
}

} // namespace

// The header attributes print in the order xmlns, type, to, id, from, whatever order SetIqHeader
// takes them in.
TEST(RtcStanza, IqHeaderAndPropertiesPrintInOrderAndLayout)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *iq = doc.NewElement("iq");
    doc.InsertEndChild(iq);
    // The arguments are given as to, type, from, while the printed order puts the generated id
    // between to and from.
    TavroRtcSignal::SetIqHeader(iq, "focus.example.org", "set", "u1@example.org/ep1");
    tinyxml2::XMLElement *conference = doc.NewElement("conference");
    conference->SetAttribute("xmlns", rtc_ns::kFocus);
    conference->SetAttribute("room", "100@conference.example.org");
    iq->InsertEndChild(conference);
    // Properties print in the order they are inserted, and each carries its name before its value.
    for (const auto &p : {std::make_pair("bridge", "jvb.example.org"), std::make_pair("action", "join")}) {
        tinyxml2::XMLElement *property = doc.NewElement("property");
        TavroRtcSignal::AddProperty(property, p.first, p.second);
        conference->InsertEndChild(property);
    }
    tinyxml2::XMLElement *nick = doc.NewElement("nick");
    // The text checks escaping: "&", "<" and ">" must come out as entities in the printed stanza.
    nick->SetText("A & <B>");
    iq->InsertEndChild(nick);

    const std::string printed = TavroRtcSignal::PrintStanza(doc);
    // Each nesting level indents by four spaces, childless elements close with "/>", and every
    // line, the last included, ends with a newline.
    EXPECT_EQ(
        MaskId(printed),
        "<iq xmlns=\"jabber:client\" type=\"set\" to=\"focus.example.org\" id=\"ID\" from=\"u1@example.org/ep1\">\n"
        "    <conference xmlns=\"http://jitsi.org/protocol/focus\" room=\"100@conference.example.org\">\n"
        "        <property name=\"bridge\" value=\"jvb.example.org\"/>\n"
        "        <property name=\"action\" value=\"join\"/>\n"
        "    </conference>\n"
        "    <nick>A &amp; &lt;B&gt;</nick>\n"
        "</iq>\n");
    // The unmasked id is checked separately because MaskId accepts any number of digits, while
    // this bounds them to one to five.
    EXPECT_TRUE(std::regex_search(printed, std::regex("id=\"[0-9]{1,5}:win\"")));
}

TEST(RtcStanza, JingleHeaderLeavesOutEmptyInitiatorAndResponder)
{
    struct Case {
        const char *initiator;
        const char *responder;
        const char *expected;
    };
    // The four cases cover every combination of an empty and a non-empty initiator and responder.
    const Case cases[] = {
        {"focus@x/f", "me@x/e",
         "<jingle xmlns=\"urn:xmpp:jingle:1\" sid=\"s1\" action=\"session-accept\" initiator=\"focus@x/f\" "
         "responder=\"me@x/e\"/>\n"},
        {"focus@x/f", "",
         "<jingle xmlns=\"urn:xmpp:jingle:1\" sid=\"s1\" action=\"session-accept\" initiator=\"focus@x/f\"/>\n"},
        {"", "me@x/e",
         "<jingle xmlns=\"urn:xmpp:jingle:1\" sid=\"s1\" action=\"session-accept\" responder=\"me@x/e\"/>\n"},
        {"", "", "<jingle xmlns=\"urn:xmpp:jingle:1\" sid=\"s1\" action=\"session-accept\"/>\n"},
    };
    for (const Case &c : cases) {
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement *jingle = doc.NewElement("jingle");
        doc.InsertEndChild(jingle);
        // An empty string leaves its attribute out entirely rather than printing it with an empty
        // value.
        TavroRtcSignal::SetJingleHeader(jingle, "s1", "session-accept", c.initiator, c.responder);
        EXPECT_EQ(TavroRtcSignal::PrintStanza(doc), c.expected)
            << "initiator \"" << c.initiator << "\", responder \"" << c.responder << "\"";
    }
}

TEST(RtcStanza, IdsAreTimeSeededAndRepeatWithinOneSecond)
{
    // Ids follow the clock's second, so two ids are only comparable when both were built within
    // one second. A pair that straddles a second boundary proves nothing, and the loop tries
    // again, up to five times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::time_t before = std::time(nullptr);
        std::string a = TavroRtcSignal::NewIqId();
        std::string b = TavroRtcSignal::NewIqId();
        std::time_t after = std::time(nullptr);
        ASSERT_TRUE(std::regex_match(a, std::regex("[0-9]{1,5}:win")));
        // Equal readings before and after mean both ids came from the same second, so they must
        // match.
        if (before == after) {
            EXPECT_EQ(a, b);
            return;
        }
    }
    // This is reached only when all five attempts straddled a second boundary.
    FAIL() << "no two ids could be built within one second";
}

TEST(RtcStanza, SecretsAreRedactedInLoggedText)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // A secret value becomes "***" and keeps its own quote style. Names that merely begin with a
    // secret name, such as pwdHint, are left alone. An SDP ice-pwd value is replaced up to its
    // line end.
    const Case cases[] = {
        {"<transport ufrag=\"Ab12\" pwd=\"s3cret\"/>", "<transport ufrag=\"Ab12\" pwd=\"***\"/>"},
        {"<call type=\"invite\" meetPassword='1234' nickname=\"n\"/>",
         "<call type=\"invite\" meetPassword='***' nickname=\"n\"/>"},
        {"<header name=\"JvbRoomPassword\" value=\"9999\"/><header name=\"JvbRoomName\" value=\"r@c\"/>",
         "<header name=\"JvbRoomPassword\" value=\"***\"/><header name=\"JvbRoomName\" value=\"r@c\"/>"},
        {"v=0\r\na=ice-ufrag:Ab12\r\na=ice-pwd:xyz123\r\na=mid:audio\r\n",
         "v=0\r\na=ice-ufrag:Ab12\r\na=ice-pwd:***\r\na=mid:audio\r\n"},
        {"<x pwdHint=\"keep\" password = \"p\"/>", "<x pwdHint=\"keep\" password = \"***\"/>"},
        {"<body>no secrets, pwd only as a word</body>", "<body>no secrets, pwd only as a word</body>"},
        {"<x pwd=\"unterminated", "<x pwd=\"***"},
        // a tag cut short hides every value: its name attribute may be lost
        {"<a t=\"1\"/><header value=\"99>9\" na", "<a t=\"1\"/><header value=\"***\" na"},
        // the header's value whatever the order of its attributes
        {"<header value=\"9999\" name=\"JvbRoomPassword\"/><header value=\"r\" name=\"JvbRoomName\"/>",
         "<header value=\"***\" name=\"JvbRoomPassword\"/><header value=\"r\" name=\"JvbRoomName\"/>"},
        // a password element's text; an empty one stays empty
        {"<query><username>u</username><password xmlns='x'>s3cret</password></query>",
         "<query><username>u</username><password xmlns='x'>***</password></query>"},
        {"<password/><password></password>", "<password/><password></password>"},
        // a quoted ">" does not end the tag early
        {"<x title=\"a>b\" pwd=\"s\">t</x>", "<x title=\"a>b\" pwd=\"***\">t</x>"},
    };
    for (const Case &c : cases) {
        // The input is printed on failure, so the failing case can be told apart.
        EXPECT_EQ(TavroRtcSignal::RedactSecrets(c.in), c.out) << c.in;
    }
}

// A text longer than a log line keeps is redacted up to that length; the
// header cut before its name does not let its value through.
TEST(RtcStanza, LongTextsAreRedactedAsFarAsTheLogKeepsThem)
{
    // glog keeps at most this many bytes of one message.
    const size_t limit = google::LogMessage::kMaxLogMessageLen;
    std::string head = "<iq>";
    // Each chunk is 17 bytes, and filling stops within 20 bytes of the limit. The header tag that
    // follows therefore straddles the cut: its value may lie before the cut, while its name starts
    // past it.
    while (head.size() < limit - 20) {
        head += "<x pwd=\"s3cret\"/>";
    }
    const std::string text = head + "<header value=\"9999\" name=\"JvbRoomPassword\"/></iq>";
    const std::string logged = TavroRtcSignal::RedactForLog(text);
    EXPECT_EQ(logged.find("s3cret"), std::string::npos);
    EXPECT_EQ(logged.find("9999"), std::string::npos);
    // The slack beyond the limit leaves room for the appended note giving the full size.
    EXPECT_LE(logged.size(), limit + 32);
    // The note gives the length of the whole input, not of the part kept. On failure, the tail
    // around the cut is shown.
    EXPECT_NE(logged.find("(" + std::to_string(text.size()) + " bytes)"), std::string::npos)
        << logged.substr(limit - 64);
    // A short text is not cut, and its single-quoted value is still redacted.
    EXPECT_EQ(TavroRtcSignal::RedactForLog("<x pwd='a'/>"), "<x pwd='***'/>");
}

TEST(RtcStanza, OnlyTheBareKeepAliveAnswerCountsAsPong)
{
    // Surrounding whitespace is ignored, but "pong" inside a body, a nick or an address does not
    // count.
    EXPECT_TRUE(TavroRtcSignal::IsKeepAliveAnswer("pong"));
    EXPECT_TRUE(TavroRtcSignal::IsKeepAliveAnswer(" pong\n"));
    EXPECT_FALSE(TavroRtcSignal::IsKeepAliveAnswer("ping"));
    EXPECT_FALSE(TavroRtcSignal::IsKeepAliveAnswer(""));
    EXPECT_FALSE(TavroRtcSignal::IsKeepAliveAnswer(
        "<message type=\"groupchat\"><body>ping pong</body><nick xmlns=\"http://jabber.org/protocol/nick\">pong"
        "</nick></message>"));
    EXPECT_FALSE(TavroRtcSignal::IsKeepAliveAnswer("\n  <presence from=\"r@c/pongo\"/>"));
}
