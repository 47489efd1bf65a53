// The session-initiate read into its record (XML in, record out), the record
// written as offer text (record in, SDP out), and the participant changes
// that its video sources make; no client involved.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtc_inbound.h"

namespace {

using namespace rtc_inbound;

// For every row below the expected offer begins with these session lines unchanged, so the origin
// line and the BUNDLE group of audio, video and data do not depend on the record's contents (sid
// "sid1" appears nowhere in them).
const char kSession[] = "v=0\r\no=- 1923518516 2 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE audio video data\r\n";
// Connection and rtcp lines that each of the three sections carries right after its m= line.
const char kLines[] = "c=IN IP4 0.0.0.0\r\na=rtcp:1 IN IP4 0.0.0.0\r\n";

// A small session: one payload type each, one candidate each, a source each.
SessionInitiate Small()
{
    SessionInitiate s;
    s.sid = "sid1";
    // One candidate shared by audio, video and data; its "3" shows up as network-id only in the
    // video and data lines of the expected offer, and its last two fields are the tcp type that
    // the tcp row switches on.
    Candidate c{"1", "1", "udp", "100", "10.0.0.1", "5000", "host", "0", true, "3", false, ""};
    // Pointers let one loop give audio and video the same credentials, candidate, fingerprint and
    // setup.
    for (RtpContent *content : {&s.audio, &s.video}) {
        content->transport.hasUfrag = content->transport.hasPwd = true;
        content->transport.ufrag = "uf";
        content->transport.pwd = "pw";
        content->transport.candidates = {c};
        content->transport.hasFingerprint = true;
        content->transport.hash = "sha-256";
        content->transport.fingerprint = "AA:BB";
        content->transport.setup = "actpass";
    }
    // Channels "2" end up in the rtpmap (opus/48000/2), while the transport-cc feedback entry is
    // not written for audio; video below writes its feedback but no channels.
    s.audio.payloadTypes = {{"111", "opus", "48000", true, "2", {{"transport-cc", false, ""}}}};
    s.audio.extensions = {{"1", "urn:ietf:params:rtp-hdrext:ssrc-audio-level"}};
    // This source belongs to a recorder, yet the expected audio section still writes its ssrc
    // line.
    s.audio.sources = {{"11", true, "r@c/rec-1", false, {{"cname", "c1"}}}};
    s.video.payloadTypes = {{"100", "VP8", "90000", true, "2", {{"ccm", true, "fir"}, {"nack", false, ""}}}};
    // Bob's source yields a cname line and an mslabel line; the recorder's source 31 leaves no
    // trace in the expected video section.
    s.video.sources = {{"21", true, "r@c/bob", false, {{"cname", "c2"}, {"mslabel", "bob-stream"}}},
                       {"31", true, "r@c/recorder-1", false, {{"mslabel", "rec"}}}};
    // With hasSctpmap the number 5000 closes the m=application line; data has its own candidate
    // list and no credentials.
    s.data.hasSctpmap = true;
    s.data.sctpNumber = "5000";
    s.data.candidates = {c};
    return s;
}

TEST(OfferRecord, RecordInOfferOut)
{
    struct Row {
        const char *name;
        SessionInitiate session;
        std::string audio, video, data; // the three sections
    };
    // The audio candidate line ends at generation 0, with no network-id, unlike the video and data
    // lines.
    const std::string audioTransport = std::string(kLines) +
                                       "a=ice-ufrag:uf\r\na=ice-pwd:pw\r\n"
                                       "a=candidate:1 1 udp 100 10.0.0.1 5000 typ host generation 0\r\n"
                                       "a=fingerprint:sha-256 AA:BB\r\na=setup:actpass\r\n";
    const std::string videoTransport = std::string(kLines) +
                                       "a=ice-ufrag:uf\r\na=ice-pwd:pw\r\n"
                                       "a=candidate:1 1 udp 100 10.0.0.1 5000 typ host generation 0 network-id 3\r\n"
                                       "a=fingerprint:sha-256 AA:BB\r\na=setup:actpass\r\n";
    // Audio keeps channels and no feedback, writes recorders' sources; video
    // the other way round, without the recorder's source.
    const std::string audio = "m=audio 1 RTP/SAVPF 111\r\n" + audioTransport +
                              "a=mid:audio\r\nb=AS:64\r\n"
                              "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\n"
                              "a=sendrecv\r\na=rtcp-mux\r\na=rtpmap:111 opus/48000/2\r\na=ssrc:11 cname:c1\r\n";
    const std::string video = "m=video 1 RTP/SAVPF 100\r\n" + videoTransport +
                              "a=mid:video\r\nb=AS:128\r\na=sendrecv\r\na=rtcp-mux\r\na=rtpmap:100 VP8/90000\r\n"
                              "a=rtcp-fb:100 ccm fir\r\na=rtcp-fb:100 nack\r\n"
                              "a=ssrc:21 cname:c2\r\na=ssrc:21 mslabel:bob-stream\r\n";
    const std::string data = "m=application 1 DTLS/SCTP 5000\r\n" + std::string(kLines) +
                             "a=candidate:1 1 udp 100 10.0.0.1 5000 typ host generation 0 network-id 3\r\n"
                             "a=mid:data\r\na=sendrecv\r\na=rtcp-mux\r\n";

    // Only the audio candidate gets a tcp type; 14 is the length of "generation 0\r\n", and find
    // hits the single candidate line in the audio text.
    SessionInitiate tcp = Small();
    tcp.audio.transport.candidates[0].hasTcptype = true;
    tcp.audio.transport.candidates[0].tcptype = "passive";
    std::string tcpAudio = audio;
    tcpAudio.replace(tcpAudio.find("generation 0\r\n"), 14, "generation 0 tcptype passive\r\n");

    // Credentials on data are written just before its candidate, and without sctpmap the
    // m=application line keeps its trailing space but loses the number.
    SessionInitiate dataCredentials = Small();
    dataCredentials.data.hasUfrag = dataCredentials.data.hasPwd = true;
    dataCredentials.data.ufrag = "du";
    dataCredentials.data.pwd = "dp";
    dataCredentials.data.hasSctpmap = false;
    std::string credentialData = data;
    // Replaces the m= line up to, but not including, its CRLF.
    credentialData.replace(0, credentialData.find("\r\n"), "m=application 1 DTLS/SCTP ");
    credentialData.insert(credentialData.find("a=candidate"), "a=ice-ufrag:du\r\na=ice-pwd:dp\r\n");

    // Without payload types the m=audio line ends in a space; dropping the fingerprint also drops
    // the setup line; with no payload types and no sources nothing follows a=rtcp-mux, while
    // extmap stays.
    SessionInitiate bare = Small();
    bare.audio.payloadTypes.clear();
    bare.audio.sources.clear();
    bare.audio.transport.hasFingerprint = false;
    std::string bareAudio = audio;
    bareAudio.replace(0, bareAudio.find("\r\n"), "m=audio 1 RTP/SAVPF ");
    bareAudio.erase(bareAudio.find("a=fingerprint"),
                    std::string("a=fingerprint:sha-256 AA:BB\r\na=setup:actpass\r\n").size());
    bareAudio.erase(bareAudio.find("a=rtpmap"));

    const Row rows[] = {
        {"audio, video and data", Small(), audio, video, data},
        {"a tcp candidate", tcp, tcpAudio, video, data},
        {"data with credentials and no sctpmap", dataCredentials, audio, video, credentialData},
        {"audio without payload types, sources or fingerprint", bare, bareAudio, video, data},
    };
    // Sections are expected in the fixed order audio, video, data after the session lines.
    for (const Row &row : rows) {
        EXPECT_EQ(WriteOffer(row.session), kSession + row.audio + row.video + row.data) << row.name;
    }
}

// Contents are named video, audio, data, but they are read by position: the first fills s.audio,
// the second s.video; the first content's ssrc-group sits between its sources.
const char kStanza[] = R"(<iq type="set" from="focus@x/focus"><jingle action="session-initiate" sid="s7">
<content name="video"><description><payload-type id="111" name="opus" clockrate="48000" channels="2"/>
<source ssrc="1"><parameter name="cname" value="a"/></source><ssrc-group semantics="FID"><source ssrc="1"/></ssrc-group>
<source ssrc="2" jid="r@c/bob"/></description>
<transport ufrag="u" pwd="p"><candidate foundation="f" network="1"/><fingerprint hash="h" setup="s">FP</fingerprint></transport></content>
<content name="audio"><description>
<source ssrc="3" jid="r@c/bob" screen="false"><parameter name="mslabel" value="bob-screen"/></source><ssrc-group semantics="FID"/>
<source ssrc="4" jid="r@c/cid"><parameter name="mslabel" value="mixedmslabel"/></source>
<source ssrc="5" jid="r@c/cid"><parameter name="mslabel" value="cid-stream"/></source>
<source ssrc="6" jid="r@c/recorder-1" screen="true"><parameter name="mslabel" value="rec"/></source>
</description><transport/></content>
<content name="data"><transport><sctpmap number="5000"/></transport></content></jingle></iq>)";

TEST(OfferRecord, StanzaInRecordOut)
{
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(kStanza), tinyxml2::XML_SUCCESS);
    SessionInitiate s;
    ASSERT_EQ(ReadSessionInitiate(doc, s), ReadResult::Read);
    EXPECT_EQ(s.sid, "s7");
    // Contents by position, whatever their names.
    ASSERT_EQ(s.audio.payloadTypes.size(), 1u);
    EXPECT_TRUE(s.audio.payloadTypes[0].hasChannels);
    EXPECT_EQ(s.audio.transport.candidates.at(0).network, "1");
    EXPECT_EQ(s.audio.transport.fingerprint, "FP");
    // Audio: every element from the first source on; video: sources only.
    std::vector<std::string> audioSsrcs;
    for (const Source &source : s.audio.sources) {
        audioSsrcs.push_back(std::string(source.ssrc));
    }
    EXPECT_EQ(audioSsrcs, (std::vector<std::string>{"1", "", "2"}));
    // In the second content only source elements count: ssrc 3 to 6 make four, and the empty
    // ssrc-group is left out.
    EXPECT_EQ(s.video.sources.size(), 4u);
    // screen="false" still sets screen: the attribute's presence decides.
    EXPECT_TRUE(s.video.sources[0].screen); // any value of the attribute
    EXPECT_TRUE(s.data.hasSctpmap);
    EXPECT_FALSE(s.data.hasUfrag);

    // ChangesOf derives participant streams and the screen label from the video sources.
    const SourceChanges changes = ChangesOf(s);
    EXPECT_TRUE(changes.hasScreenLabel);
    // Source 6 of recorder-1 also carries a screen attribute, yet bob's label wins.
    EXPECT_EQ(changes.screenLabel, "bob-screen"); // the recorder's screen is skipped
    // Of the four video sources only ssrc 3 and 5 become streams; ssrc 4 (label mixedmslabel) and
    // the recorder's ssrc 6 are absent.
    ASSERT_EQ(changes.streams.size(), 2u);
    EXPECT_TRUE(changes.streams[0].screen);
    EXPECT_EQ(changes.streams[0].jid + "|" + changes.streams[0].stream.ssrc + "|" + changes.streams[0].stream.label,
              "r@c/bob|3|bob-screen");
    EXPECT_FALSE(changes.streams[1].screen);
    EXPECT_EQ(changes.streams[1].jid + "|" + changes.streams[1].stream.ssrc + "|" + changes.streams[1].stream.label,
              "r@c/cid|5|cid-stream");
}

TEST(OfferRecord, RequestsWithoutAnOfferAreRefused)
{
    // Removing the data content leaves two contents, which the reader refuses as MissingContent.
    std::string twoContents = kStanza;
    twoContents.erase(twoContents.find("<content name=\"data\">"), std::string("<content name=\"data\"><transport>"
                                                                               "<sctpmap number=\"5000\"/></transport>"
                                                                               "</content>")
                                                                       .size());
    std::string lineBreak = kStanza;
    // 9 is the length of value="a"; the character reference &#10; puts a newline into the
    // parameter value after XML parsing.
    lineBreak.replace(lineBreak.find("value=\"a\""), 9, "value=\"a&#10;b\"");
    std::string transportInfo = kStanza;
    // 16 is the length of "session-initiate"; any other action is refused as NotSessionInitiate.
    transportInfo.replace(transportInfo.find("session-initiate"), 16, "transport-info");
    const std::pair<std::string, ReadResult> rows[] = {
        {twoContents, ReadResult::MissingContent},
        {lineBreak, ReadResult::LineBreak},
        {transportInfo, ReadResult::NotSessionInitiate},
    };
    for (const auto &row : rows) {
        // A fresh document and record for each row, so no state carries over.
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(row.first.c_str()), tinyxml2::XML_SUCCESS);
        SessionInitiate s;
        EXPECT_EQ(ReadSessionInitiate(doc, s), row.second) << row.first;
    }
}

} // namespace
