/*
 * Pairs XMPP Jingle stanzas with SDP texts that describe the same media session, and adds a helper
 * that fills named placeholders in a text. Each of the three session-initiate stanzas is followed
 * by an offer carrying its ICE ufrag and pwd, candidates, DTLS fingerprint and setup role, payload
 * types and SSRC sources. The three are a full audio, video and data session, one whose contents
 * come in another order with their own credentials, and one cut down to empty content elements. A
 * local SDP answer is then paired with a session-accept stanza that replies to the first session
 * under the same sid and initiator. The strings are literals with static storage, so their
 * pointers stay valid for the whole run, and Fill works on its own copy of the text.
 */
#include "jingle_samples.h"

namespace jingle_test {

// Replaces every occurrence of the marker built from key, such as {ssrc} for key ssrc, with value
// and returns the result. Because text is taken by value, the caller's string is never changed,
// and a text with no marker comes back exactly as given. For example, Fill("a{x}b{x}", "x", "12")
// first finds the marker at 1 and gives "a12b{x}". It then resumes at 3, finds the marker at 4 and
// gives "a12b12", and stops when the search from 6 finds nothing.
std::string Fill(std::string text, const std::string &key, const std::string &value)
{
    // The key is wrapped in braces as given, with no escaping, so an empty key makes the marker
    // "{}" and replaces that pair of braces wherever it appears.
    const std::string marker = "{" + key + "}";
    // The next search starts just past the inserted value, not at pos, so a value that itself
    // contains the marker is never rescanned and the loop cannot run forever. For example,
    // Fill("{k}", "k", "{k}") makes one replacement and returns "{k}". With an empty value the
    // search restarts at pos, which still works because the marker there is already gone and the
    // text after it has shifted into its place.
    for (size_t pos = text.find(marker); pos != std::string::npos; pos = text.find(marker, pos + value.size())) {
        // Replacing exactly marker.size() characters removes the whole marker, both braces
        // included. The string grows or shrinks by the difference between value.size() and
        // marker.size(), which is why each position is found again by find after the edit instead
        // of being computed up front.
        text.replace(pos, marker.size(), value);
    }
    // Returning the by-value parameter moves it out rather than copying it, since C++11 treats a
    // returned function parameter as an rvalue.
    return text;
}

// ---- session-initiate ----

const char *const kSessionInitiate =
    R"(<iq xmlns="jabber:client" type="set" from="focus@auth.tavro.local/focus" to="10001@tavro.local/ep-alice" id="q8Ze1-42">
  <jingle xmlns="urn:xmpp:jingle:1" action="session-initiate" initiator="focus@auth.tavro.local/focus" sid="7q2kd0mla3f7b">
    <group xmlns="urn:xmpp:jingle:apps:grouping:0" semantics="BUNDLE">
      <content name="audio"/>
      <content name="video"/>
      <content name="data"/>
    </group>
    <content creator="initiator" name="audio" senders="both">
      <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="audio" maxptime="60">
        <payload-type id="111" name="opus" clockrate="48000" channels="2">
          <parameter name="minptime" value="10"/>
          <parameter name="useinbandfec" value="1"/>
          <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="transport-cc"/>
        </payload-type>
        <payload-type id="103" name="ISAC" clockrate="16000"/>
        <payload-type id="126" name="telephone-event" clockrate="8000"/>
        <rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" id="1" uri="urn:ietf:params:rtp-hdrext:ssrc-audio-level"/>
        <rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" id="3" uri="http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time"/>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="1111" jid="9000001@conference.tavro.local/ep-bob">
          <parameter name="cname" value="bob-cname"/>
          <parameter name="msid" value="bob-stream bob-audio"/>
          <parameter name="mslabel" value="bob-stream"/>
          <parameter name="label" value="bob-audio"/>
        </source>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="4000" jid="9000001@conference.tavro.local/recorder-1">
          <parameter name="cname" value="rec-cname"/>
          <parameter name="mslabel" value="rec-stream"/>
        </source>
        <rtcp-mux/>
      </description>
      <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="5ls8p1eg0vvnrb" pwd="1o3m3h0ohg4c3vq4bmmph07oam">
        <rtcp-mux/>
        <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="actpass" required="false">7C:0A:3E:91:5B:D2:6F:48:A4:1C:8E:57:0B:93:F6:2D:C5:19:74:E8:AB:36:0F:D1:62:8A:4B:F7:95:2E:C3:E1</fingerprint>
        <candidate foundation="1" component="1" protocol="udp" priority="2130706431" ip="10.20.0.4" port="10000" type="host" generation="0" network="1" id="3f2a1"/>
        <candidate foundation="3" component="1" protocol="ssltcp" priority="2130706431" ip="198.51.100.20" port="4443" type="host" generation="0" network="2" tcptype="passive" id="3f2a3"/>
      </transport>
    </content>
    <content creator="initiator" name="video" senders="both">
      <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="video">
        <payload-type id="100" name="VP8" clockrate="90000">
          <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="ccm" subtype="fir"/>
          <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="nack"/>
          <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="nack" subtype="pli"/>
          <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="goog-remb"/>
        </payload-type>
        <payload-type id="96" name="rtx" clockrate="90000" channels="1">
          <parameter name="apt" value="100"/>
          <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="ccm" subtype="fir"/>
        </payload-type>
        <rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" id="3" uri="http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time"/>
        <rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" id="4" uri="urn:3gpp:video-orientation"/>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="2222" jid="9000001@conference.tavro.local/ep-bob">
          <parameter name="cname" value="bob-cname"/>
          <parameter name="msid" value="bob-stream bob-video"/>
          <parameter name="mslabel" value="bob-stream"/>
          <parameter name="label" value="bob-video"/>
        </source>
        <ssrc-group xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" semantics="FID">
          <source ssrc="2222"/>
          <source ssrc="2223"/>
        </ssrc-group>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="3330" jid="9000001@conference.tavro.local/ep-carol">
          <parameter name="cname" value="carol-cname"/>
          <parameter name="msid" value="carol-stream carol-video"/>
          <parameter name="mslabel" value="carol-stream"/>
          <parameter name="label" value="carol-video"/>
        </source>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="3333" jid="9000001@conference.tavro.local/ep-carol" screen="true">
          <parameter name="cname" value="carol-cname"/>
          <parameter name="msid" value="carol-screen carol-screen-video"/>
          <parameter name="mslabel" value="carol-screen"/>
          <parameter name="label" value="carol-screen-video"/>
        </source>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="4001" jid="9000001@conference.tavro.local/recorder-1" screen="true">
          <parameter name="cname" value="rec-cname"/>
          <parameter name="mslabel" value="rec-stream"/>
        </source>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="5555" jid="9000001@conference.tavro.local/ep-dave">
          <parameter name="cname" value="mixed"/>
          <parameter name="mslabel" value="mixedmslabel"/>
          <parameter name="label" value="mixedlabelvideo0"/>
        </source>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="6666">
          <parameter name="cname" value="jvb"/>
          <parameter name="mslabel" value="jvb-stream"/>
        </source>
        <rtcp-mux/>
      </description>
      <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="5ls8p1eg0vvnrb" pwd="1o3m3h0ohg4c3vq4bmmph07oam">
        <rtcp-mux/>
        <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="actpass" required="false">7C:0A:3E:91:5B:D2:6F:48:A4:1C:8E:57:0B:93:F6:2D:C5:19:74:E8:AB:36:0F:D1:62:8A:4B:F7:95:2E:C3:E1</fingerprint>
        <candidate foundation="1" component="1" protocol="udp" priority="2130706431" ip="10.20.0.4" port="10000" type="host" generation="0" network="1" id="3f2a1"/>
        <candidate foundation="2" component="1" protocol="udp" priority="1694498815" ip="198.51.100.20" port="10000" type="srflx" generation="0" rel-addr="10.20.0.4" rel-port="10000" id="3f2a2"/>
        <candidate foundation="3" component="1" protocol="ssltcp" priority="2130706431" ip="198.51.100.20" port="4443" type="host" generation="0" network="2" tcptype="passive" id="3f2a3"/>
      </transport>
    </content>
    <content creator="initiator" name="data" senders="both">
      <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="application"/>
      <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="5ls8p1eg0vvnrb" pwd="1o3m3h0ohg4c3vq4bmmph07oam">
        <sctpmap xmlns="urn:xmpp:jingle:transports:dtls-sctp:1" number="5000" protocol="webrtc-datachannel" streams="1024"/>
        <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="actpass" required="false">7C:0A:3E:91:5B:D2:6F:48:A4:1C:8E:57:0B:93:F6:2D:C5:19:74:E8:AB:36:0F:D1:62:8A:4B:F7:95:2E:C3:E1</fingerprint>
        <candidate foundation="1" component="1" protocol="udp" priority="2130706431" ip="10.20.0.4" port="10000" type="host" generation="0" network="1" id="3f2a1"/>
        <candidate foundation="3" component="1" protocol="ssltcp" priority="2130706431" ip="198.51.100.20" port="4443" type="host" generation="0" network="2" tcptype="passive" id="3f2a3"/>
      </transport>
    </content>
  </jingle>
</iq>
)";

// Matches kSessionInitiate: one m= section per content in stanza order, each repeating the shared
// ufrag, pwd, fingerprint and actpass setup, with payload ids on the m= line in payload-type
// order. These stanza details get no line: maxptime, the opus parameters and transport-cc
// feedback, the rtx apt parameter, the FID ssrc-group and source 4001. Candidates carry network-id
// only in the video and data sections, the srflx candidate has no rel-addr or rel-port, and b=AS
// lines appear though no element gives a bandwidth. The data m= line takes 5000 from the sctpmap
// number, with no sctpmap line. The o= line recurs in all three offers.
const char *const kSessionInitiateOffer =
    "v=0\r\n"
    "o=- 1923518516 2 IN IP4 0.0.0.0\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=group:BUNDLE audio video data\r\n"
    "m=audio 1 RTP/SAVPF 111 103 126\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=rtcp:1 IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:5ls8p1eg0vvnrb\r\n"
    "a=ice-pwd:1o3m3h0ohg4c3vq4bmmph07oam\r\n"
    "a=candidate:1 1 udp 2130706431 10.20.0.4 10000 typ host generation 0\r\n"
    "a=candidate:3 1 ssltcp 2130706431 198.51.100.20 4443 typ host generation 0 tcptype passive\r\n"
    "a=fingerprint:sha-256 "
    "7C:0A:3E:91:5B:D2:6F:48:A4:1C:8E:57:0B:93:F6:2D:C5:19:74:E8:AB:36:0F:D1:62:8A:4B:F7:95:2E:C3:E1\r\n"
    "a=setup:actpass\r\n"
    "a=mid:audio\r\n"
    "b=AS:64\r\n"
    "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\n"
    "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
    "a=sendrecv\r\n"
    "a=rtcp-mux\r\n"
    "a=rtpmap:111 opus/48000/2\r\n"
    "a=rtpmap:103 ISAC/16000\r\n"
    "a=rtpmap:126 telephone-event/8000\r\n"
    "a=ssrc:1111 cname:bob-cname\r\n"
    "a=ssrc:1111 msid:bob-stream bob-audio\r\n"
    "a=ssrc:1111 mslabel:bob-stream\r\n"
    "a=ssrc:1111 label:bob-audio\r\n"
    "a=ssrc:4000 cname:rec-cname\r\n"
    "a=ssrc:4000 mslabel:rec-stream\r\n"
    "m=video 1 RTP/SAVPF 100 96\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=rtcp:1 IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:5ls8p1eg0vvnrb\r\n"
    "a=ice-pwd:1o3m3h0ohg4c3vq4bmmph07oam\r\n"
    "a=candidate:1 1 udp 2130706431 10.20.0.4 10000 typ host generation 0 network-id 1\r\n"
    "a=candidate:2 1 udp 1694498815 198.51.100.20 10000 typ srflx generation 0\r\n"
    "a=candidate:3 1 ssltcp 2130706431 198.51.100.20 4443 typ host generation 0 network-id 2 tcptype passive\r\n"
    "a=fingerprint:sha-256 "
    "7C:0A:3E:91:5B:D2:6F:48:A4:1C:8E:57:0B:93:F6:2D:C5:19:74:E8:AB:36:0F:D1:62:8A:4B:F7:95:2E:C3:E1\r\n"
    "a=setup:actpass\r\n"
    "a=mid:video\r\n"
    "b=AS:128\r\n"
    "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
    "a=extmap:4 urn:3gpp:video-orientation\r\n"
    "a=sendrecv\r\n"
    "a=rtcp-mux\r\n"
    "a=rtpmap:100 VP8/90000\r\n"
    "a=rtcp-fb:100 ccm fir\r\n"
    "a=rtcp-fb:100 nack\r\n"
    "a=rtcp-fb:100 nack pli\r\n"
    "a=rtcp-fb:100 goog-remb\r\n"
    "a=rtpmap:96 rtx/90000\r\n"
    "a=rtcp-fb:96 ccm fir\r\n"
    "a=ssrc:2222 cname:bob-cname\r\n"
    "a=ssrc:2222 msid:bob-stream bob-video\r\n"
    "a=ssrc:2222 mslabel:bob-stream\r\n"
    "a=ssrc:2222 label:bob-video\r\n"
    "a=ssrc:3330 cname:carol-cname\r\n"
    "a=ssrc:3330 msid:carol-stream carol-video\r\n"
    "a=ssrc:3330 mslabel:carol-stream\r\n"
    "a=ssrc:3330 label:carol-video\r\n"
    "a=ssrc:3333 cname:carol-cname\r\n"
    "a=ssrc:3333 msid:carol-screen carol-screen-video\r\n"
    "a=ssrc:3333 mslabel:carol-screen\r\n"
    "a=ssrc:3333 label:carol-screen-video\r\n"
    "a=ssrc:5555 cname:mixed\r\n"
    "a=ssrc:5555 mslabel:mixedmslabel\r\n"
    "a=ssrc:5555 label:mixedlabelvideo0\r\n"
    "a=ssrc:6666 cname:jvb\r\n"
    "a=ssrc:6666 mslabel:jvb-stream\r\n"
    "m=application 1 DTLS/SCTP 5000\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=rtcp:1 IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:5ls8p1eg0vvnrb\r\n"
    "a=ice-pwd:1o3m3h0ohg4c3vq4bmmph07oam\r\n"
    "a=candidate:1 1 udp 2130706431 10.20.0.4 10000 typ host generation 0 network-id 1\r\n"
    "a=candidate:3 1 ssltcp 2130706431 198.51.100.20 4443 typ host generation 0 network-id 2 tcptype passive\r\n"
    "a=fingerprint:sha-256 "
    "7C:0A:3E:91:5B:D2:6F:48:A4:1C:8E:57:0B:93:F6:2D:C5:19:74:E8:AB:36:0F:D1:62:8A:4B:F7:95:2E:C3:E1\r\n"
    "a=setup:actpass\r\n"
    "a=mid:data\r\n"
    "a=sendrecv\r\n"
    "a=rtcp-mux\r\n";

// Contents come as video, audio, data, and each transport has its own ufrag, pwd and fingerprint,
// one of them sha-1, so every value in kReorderedOffer can be traced to the content it came from.
// There is no group element, yet the offer still has a=group:BUNDLE audio video data. The audio
// description has no maxptime, the data content has no description, and the candidates differ from
// the first stanza in generation, network and tcptype. Source 77 keeps screen="true" and source 88
// has none, and both carry only an mslabel parameter, which is the single ssrc line each gets in
// the offer.
const char *const kReorderedSessionInitiate =
    R"(<iq xmlns="jabber:client" type="set" from="focus@auth.tavro.local/focus" to="10001@tavro.local/ep-alice" id="r1">
  <jingle xmlns="urn:xmpp:jingle:1" action="session-initiate" initiator="focus@auth.tavro.local/focus" sid="r-sid">
    <content creator="initiator" name="video" senders="both">
      <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="video">
        <payload-type id="100" name="VP8" clockrate="90000" channels="3">
          <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="nack"/>
        </payload-type>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="77" jid="9000001@conference.tavro.local/ep-erin" screen="true">
          <parameter name="mslabel" value="erin-screen"/>
        </source>
      </description>
      <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="u1" pwd="p1">
        <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-1" setup="actpass">AA:BB</fingerprint>
        <candidate foundation="9" component="1" protocol="tcp" priority="5" ip="10.0.0.9" port="443" type="host" generation="1" network="7" tcptype="active"/>
      </transport>
    </content>
    <content creator="initiator" name="audio" senders="both">
      <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="audio">
        <payload-type id="111" name="opus" clockrate="48000" channels="2">
          <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="transport-cc"/>
        </payload-type>
        <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="88" jid="9000001@conference.tavro.local/ep-erin">
          <parameter name="mslabel" value="erin-stream"/>
        </source>
      </description>
      <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="u2" pwd="p2">
        <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="passive">CC:DD</fingerprint>
        <candidate foundation="8" component="1" protocol="udp" priority="6" ip="10.0.0.8" port="9" type="host" generation="0" network="4"/>
      </transport>
    </content>
    <content creator="initiator" name="data" senders="both">
      <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1">
        <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="passive">EE:FF</fingerprint>
      </transport>
    </content>
  </jingle>
</iq>
)";

// The first content makes the audio section whatever its name: no rtcp-fb
// lines and no network-id there, its channels kept; the second makes the
// video section, channels dropped. The data transport has no ufrag, pwd or
// sctpmap.
const char *const kReorderedOffer = "v=0\r\n"
                                    "o=- 1923518516 2 IN IP4 0.0.0.0\r\n"
                                    "s=-\r\n"
                                    "t=0 0\r\n"
                                    "a=group:BUNDLE audio video data\r\n"
                                    "m=audio 1 RTP/SAVPF 100\r\n"
                                    "c=IN IP4 0.0.0.0\r\n"
                                    "a=rtcp:1 IN IP4 0.0.0.0\r\n"
                                    "a=ice-ufrag:u1\r\n"
                                    "a=ice-pwd:p1\r\n"
                                    "a=candidate:9 1 tcp 5 10.0.0.9 443 typ host generation 1 tcptype active\r\n"
                                    "a=fingerprint:sha-1 AA:BB\r\n"
                                    "a=setup:actpass\r\n"
                                    "a=mid:audio\r\n"
                                    "b=AS:64\r\n"
                                    "a=sendrecv\r\n"
                                    "a=rtcp-mux\r\n"
                                    "a=rtpmap:100 VP8/90000/3\r\n"
                                    "a=ssrc:77 mslabel:erin-screen\r\n"
                                    "m=video 1 RTP/SAVPF 111\r\n"
                                    "c=IN IP4 0.0.0.0\r\n"
                                    "a=rtcp:1 IN IP4 0.0.0.0\r\n"
                                    "a=ice-ufrag:u2\r\n"
                                    "a=ice-pwd:p2\r\n"
                                    "a=candidate:8 1 udp 6 10.0.0.8 9 typ host generation 0 network-id 4\r\n"
                                    "a=fingerprint:sha-256 CC:DD\r\n"
                                    "a=setup:passive\r\n"
                                    "a=mid:video\r\n"
                                    "b=AS:128\r\n"
                                    "a=sendrecv\r\n"
                                    "a=rtcp-mux\r\n"
                                    "a=rtpmap:111 opus/48000\r\n"
                                    "a=rtcp-fb:111 transport-cc\r\n"
                                    "a=ssrc:88 mslabel:erin-stream\r\n"
                                    "m=application 1 DTLS/SCTP \r\n"
                                    "c=IN IP4 0.0.0.0\r\n"
                                    "a=rtcp:1 IN IP4 0.0.0.0\r\n"
                                    "a=fingerprint:sha-256 EE:FF\r\n"
                                    "a=setup:passive\r\n"
                                    "a=mid:data\r\n"
                                    "a=sendrecv\r\n"
                                    "a=rtcp-mux\r\n";

// The same kind of session cut down to bare elements on one line. There is no jabber:client
// namespace, no id and no initiator. The content elements have no name, creator or senders
// attribute: the first two hold an empty description and an empty transport, and the third holds
// only an empty transport. Only the jingle namespace, the action and the sid are left.
const char *const kBareSessionInitiate =
    R"(<iq type="set" from="focus@auth.tavro.local/focus" to="10001@tavro.local/ep-alice"><jingle xmlns="urn:xmpp:jingle:1" action="session-initiate" sid="bare"><content><description/><transport/></content><content><description/><transport/></content><content><transport/></content></jingle></iq>)";

// What kBareSessionInitiate maps to. The sections still get the mids audio, video and data and the
// BUNDLE group by position, and each m= line ends in a space with no payload ids after it. The
// first two sections still carry ice-ufrag and ice-pwd lines with nothing after the colon, while
// the data section has neither, as in the data section of kReorderedOffer. With no transport
// children there is no candidate, fingerprint or setup line, but the b=AS, sendrecv and rtcp-mux
// lines appear as in the fuller offers.
const char *const kBareOffer = "v=0\r\n"
                               "o=- 1923518516 2 IN IP4 0.0.0.0\r\n"
                               "s=-\r\n"
                               "t=0 0\r\n"
                               "a=group:BUNDLE audio video data\r\n"
                               "m=audio 1 RTP/SAVPF \r\n"
                               "c=IN IP4 0.0.0.0\r\n"
                               "a=rtcp:1 IN IP4 0.0.0.0\r\n"
                               "a=ice-ufrag:\r\n"
                               "a=ice-pwd:\r\n"
                               "a=mid:audio\r\n"
                               "b=AS:64\r\n"
                               "a=sendrecv\r\n"
                               "a=rtcp-mux\r\n"
                               "m=video 1 RTP/SAVPF \r\n"
                               "c=IN IP4 0.0.0.0\r\n"
                               "a=rtcp:1 IN IP4 0.0.0.0\r\n"
                               "a=ice-ufrag:\r\n"
                               "a=ice-pwd:\r\n"
                               "a=mid:video\r\n"
                               "b=AS:128\r\n"
                               "a=sendrecv\r\n"
                               "a=rtcp-mux\r\n"
                               "m=application 1 DTLS/SCTP \r\n"
                               "c=IN IP4 0.0.0.0\r\n"
                               "a=rtcp:1 IN IP4 0.0.0.0\r\n"
                               "a=mid:data\r\n"
                               "a=sendrecv\r\n"
                               "a=rtcp-mux\r\n";

// ---- the local answer and its session-accept ----

const char *const kEngineAnswer =
    "v=0\r\n"
    "o=- 4611731400430051336 2 IN IP4 127.0.0.1\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=group:BUNDLE audio video data\r\n"
    "a=msid-semantic: WMS alice-stream alice-screen\r\n"
    "m=audio 1 RTP/SAVPF 111\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=rtcp:1 IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:Ab12\r\n"
    "a=ice-pwd:Zx9kLm3nQp7rSt1uVw5yXa2b\r\n"
    "a=fingerprint:sha-256 "
    "5D:19:E2:0C:47:AA:81:3B:F6:92:0E:7D:C4:58:B1:26:9F:03:EA:74:1C:D8:65:B0:2F:49:A7:E3:18:CB:56:90\r\n"
    "a=setup:active\r\n"
    "a=mid:audio\r\n"
    "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\n"
    "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
    "a=extmap:5 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\r\n"
    "a=sendrecv\r\n"
    "a=rtcp-mux\r\n"
    "a=rtpmap:111 opus/48000/2\r\n"
    "a=rtcp-fb:111 transport-cc\r\n"
    "a=fmtp:111 minptime=10;useinbandfec=1\r\n"
    "a=ssrc:3735928559 cname:alice-cname\r\n"
    "a=ssrc:3735928559 msid:alice-stream alice-audio\r\n"
    "a=ssrc:3735928559 mslabel:alice-stream\r\n"
    "a=ssrc:3735928559 label:alice-audio\r\n"
    "m=video 1 RTP/SAVPF 100 96\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=rtcp:1 IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:Ab12\r\n"
    "a=ice-pwd:Zx9kLm3nQp7rSt1uVw5yXa2b\r\n"
    "a=fingerprint:sha-256 "
    "5D:19:E2:0C:47:AA:81:3B:F6:92:0E:7D:C4:58:B1:26:9F:03:EA:74:1C:D8:65:B0:2F:49:A7:E3:18:CB:56:90\r\n"
    "a=setup:active\r\n"
    "a=mid:video\r\n"
    "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
    "a=extmap:4 urn:3gpp:video-orientation\r\n"
    "a=sendrecv\r\n"
    "a=rtcp-mux\r\n"
    "a=rtpmap:100 VP8/90000\r\n"
    "a=rtcp-fb:100 ccm fir\r\n"
    "a=rtcp-fb:100 nack\r\n"
    "a=rtcp-fb:100 nack pli\r\n"
    "a=rtcp-fb:100 goog-remb\r\n"
    "a=rtpmap:96 rtx/90000\r\n"
    "a=rtcp-fb:96 nack\r\n"
    "a=fmtp:96 apt=100\r\n"
    "a=ssrc:1001 cname:alice-cname\r\n"
    "a=ssrc:1001 msid:alice-screen alice-screen-video\r\n"
    "a=ssrc:1001 mslabel:alice-screen\r\n"
    "a=ssrc:1001 label:alice-screen-video\r\n"
    "a=ssrc:1002 cname:alice-cname\r\n"
    "a=ssrc:1002 msid:alice-stream alice-video\r\n"
    "a=ssrc:1002 mslabel:alice-stream\r\n"
    "a=ssrc:1002 label:alice-video\r\n"
    "m=application 1 DTLS/SCTP 5000\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:Ab12\r\n"
    "a=ice-pwd:Zx9kLm3nQp7rSt1uVw5yXa2b\r\n"
    "a=fingerprint:sha-256 "
    "5D:19:E2:0C:47:AA:81:3B:F6:92:0E:7D:C4:58:B1:26:9F:03:EA:74:1C:D8:65:B0:2F:49:A7:E3:18:CB:56:90\r\n"
    "a=setup:active\r\n"
    "a=mid:data\r\n"
    "a=sctpmap:5000 webrtc-datachannel 1024\r\n";

// Jingle form of kEngineAnswer, addressed back to the focus under the sid and initiator of
// kSessionInitiate, with a responder attribute and creator responder on every content. Each
// transport keeps the answer's ufrag, pwd, fingerprint and active setup, and each extmap line
// becomes an rtp-hdrext with the same id and uri, id 5 included though the offer had none. The
// answer has no candidate lines, and no transport here has a candidate. Each description's ssrc
// attribute repeats its first source, 3735928559 for audio and 1001 for video. The data content
// has only a transport, holding the sctpmap from the a=sctpmap line.
const char *const kEngineAnswerAccept =
    R"(<iq xmlns="jabber:client" type="set" to="focus@auth.tavro.local/focus" id="ID:win" from="10001@tavro.local/ep-alice">
    <jingle xmlns="urn:xmpp:jingle:1" sid="7q2kd0mla3f7b" action="session-accept" initiator="focus@auth.tavro.local/focus" responder="10001@tavro.local/ep-alice">
        <group xmlns="urn:xmpp:jingle:apps:grouping:0" semantics="BUNDLE">
            <content name="audio"/>
            <content name="video"/>
            <content name="data"/>
        </group>
        <content creator="responder" name="audio" senders="both">
            <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="audio" ssrc="3735928559">
                <payload-type name="opus" clockrate="48000/2" id="111" channels="1"/>
                <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="3735928559">
                    <parameter name="cname" value="alice-cname"/>
                    <parameter name="msid" value="alice-stream alice-audio"/>
                    <parameter name="mslabel" value="alice-stream"/>
                    <parameter name="label" value="alice-audio"/>
                </source>
                <rtcp-mux/>
                <rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" uri="urn:ietf:params:rtp-hdrext:ssrc-audio-level" id="1"/>
                <rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" uri="http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time" id="3"/>
                <rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" uri="http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01" id="5"/>
            </description>
            <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="Ab12" pwd="Zx9kLm3nQp7rSt1uVw5yXa2b">
                <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="active">5D:19:E2:0C:47:AA:81:3B:F6:92:0E:7D:C4:58:B1:26:9F:03:EA:74:1C:D8:65:B0:2F:49:A7:E3:18:CB:56:90</fingerprint>
            </transport>
        </content>
        <content creator="responder" name="video" senders="both">
            <description xmlns="urn:xmpp:jingle:apps:rtp:1" media="video" ssrc="1001">
                <payload-type name="VP8" clockrate="90000" id="100" channels="1">
                    <parameter name="fmtp" value="98 x-google-max-bitrate=2000"/>
                    <parameter name="fmtp" value="98 x-google-min-bitrate=400"/>
                    <parameter name="fmtp" value="98 x-google-start-bitrate=400"/>
                    <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="ccm" subtype="fir"/>
                    <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="nack"/>
                    <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="nack" subtype="pli"/>
                    <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="goog-remb"/>
                    <rtcp-fb xmlns="urn:xmpp:jingle:apps:rtp:rtcp-fb:0" type="nack"/>
                </payload-type>
                <source xmlns="urn:xmpp:jingle:apps:rtp:ssma:0" ssrc="1001">
                    <parameter name="cname" value="alice-cname"/>
                    <parameter name="msid" value="alice-screen alice-screen-video"/>
                    <parameter name="mslabel" value="alice-screen"/>
                    <parameter name="label" value="alice-screen-video"/>
                    <parameter name="cname" value="alice-cname"/>
                    <parameter name="msid" value="alice-stream alice-video"/>
                    <parameter name="mslabel" value="alice-stream"/>
                    <parameter name="label" value="alice-video"/>
                </source>
                <rtcp-mux/>
                <rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" id="3" uri="http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time"/>
                <rtp-hdrext xmlns="urn:xmpp:jingle:apps:rtp:rtp-hdrext:0" id="4" uri="urn:3gpp:video-orientation"/>
            </description>
            <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="Ab12" pwd="Zx9kLm3nQp7rSt1uVw5yXa2b">
                <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="active">5D:19:E2:0C:47:AA:81:3B:F6:92:0E:7D:C4:58:B1:26:9F:03:EA:74:1C:D8:65:B0:2F:49:A7:E3:18:CB:56:90</fingerprint>
            </transport>
        </content>
        <content creator="responder" name="data">
            <transport xmlns="urn:xmpp:jingle:transports:ice-udp:1" ufrag="Ab12" pwd="Zx9kLm3nQp7rSt1uVw5yXa2b">
                <sctpmap xmlns="urn:xmpp:jingle:transports:dtls-sctp:1" number="5000" protocol="webrtc-datachannel" streams="1024"/>
                <fingerprint xmlns="urn:xmpp:jingle:apps:dtls:0" hash="sha-256" setup="active">5D:19:E2:0C:47:AA:81:3B:F6:92:0E:7D:C4:58:B1:26:9F:03:EA:74:1C:D8:65:B0:2F:49:A7:E3:18:CB:56:90</fingerprint>
            </transport>
        </content>
    </jingle>
</iq>
)";

} // namespace jingle_test
