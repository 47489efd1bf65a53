// Whole texts as the parser meets them: a conference service's offer, a
// browser engine's answer and the engine's candidate lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdp/sdp.h"
#include "sdp_test_support.h"

namespace {

using sdp::AttributeKind;
using sdp_test::attributes;
using sdp_test::describe;
using sdp_test::findAttribute;
using sdp_test::LogCapture;
using sdp_test::mediaSections;

// Turns each source record into its describe() text, keeping their order, so a whole list can be
// compared in one expectation.
std::vector<std::string> describeAll(const std::vector<const sdp::SsrcAttribute *> &records)
{
    std::vector<std::string> out;
    for (const auto *record : records)
        out.push_back(describe(*record));
    return out;
}

TEST(SdpRealistic, ConferenceOffer)
{
    // Collects log messages for the test's lifetime, so they can be counted after parsing.
    LogCapture log;
    sdp::Line root(sdp::LineType::Session);
    ASSERT_EQ(sdp::parse(sdp_test::kConferenceOffer, root), 0);
    EXPECT_EQ(sdp_test::checkTree(root), "");
    EXPECT_EQ(log.count("Error: "), 0u);
    // The two bandwidth lines have no reader; nothing else is left out.
    EXPECT_EQ(log.count("unhandled line: b=AS:"), 2u);
    EXPECT_EQ(log.count("unhandled line"), 2u);
    // 93 lines read, minus the two unhandled bandwidth lines, gives the 91 records counted below.
    EXPECT_TRUE(log.contains("handled lines: 93 lines"));
    EXPECT_EQ(sdp_test::countRecords(root), 91u);

    // Session level: v, o, s, t, the bundle group, then the three sections.
    ASSERT_EQ(root.children.size(), 8u);
    EXPECT_EQ(describe(*root.children[1]), "o [-] [1923518516] 2 1 1 [0.0.0.0]");
    EXPECT_EQ(describe(*root.children[4]), "a23 [group] [BUNDLE audio video data]");

    // mediaSections returns the m= records in text order, expected here as audio, video, then
    // data.
    const auto sections = mediaSections(root);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(describe(*sections[0]), "m 2 1 4 111");
    EXPECT_EQ(describe(*sections[1]), "m 1 1 4 100");
    EXPECT_EQ(describe(*sections[2]), "m 4 1 5 5000");

    // Audio: candidates without network ids, a tcp candidate with its tcptype
    // left unread, four codecs and two sources.
    const sdp::MediaLine &audio = *sections[0];
    // The third candidate has no ufrag or network-id key, so those fields stay empty; its tcp type
    // is not among the keys read.
    const auto audioCandidates = attributes<sdp::CandidateAttribute>(audio, AttributeKind::Candidate);
    ASSERT_EQ(audioCandidates.size(), 3u);
    EXPECT_EQ(describe(*audioCandidates[2]),
              "candidate [3] 1 [ssltcp] 2130706431 [198.51.100.20] 4443 typ[host] generation[0] ufrag[] network-id[]");
    const auto rtpmaps = attributes<sdp::RtpmapAttribute>(audio, AttributeKind::Rtpmap);
    ASSERT_EQ(rtpmaps.size(), 4u);
    EXPECT_EQ(describe(*rtpmaps[0]), "rtpmap [111] [opus] [48000/2]");
    EXPECT_EQ(describe(*rtpmaps[3]), "rtpmap [126] [telephone-event] [8000]");
    // attributes returns only the records of the given kind under the given section, so these
    // counts are per section.
    EXPECT_EQ(attributes<sdp::SsrcAttribute>(audio, AttributeKind::Ssrc).size(), 8u);
    EXPECT_EQ(attributes<sdp::ExtmapAttribute>(audio, AttributeKind::Extmap).size(), 2u);
    const auto rtcp = attributes<sdp::RtcpAttribute>(audio, AttributeKind::Rtcp);
    ASSERT_EQ(rtcp.size(), 1u);
    EXPECT_EQ(describe(*rtcp[0]), "rtcp 1 1 1 [0.0.0.0]");
    // The ASSERT_NE stops the test before the next line dereferences a missing attribute.
    ASSERT_NE(findAttribute(audio, "setup"), nullptr);
    EXPECT_EQ(findAttribute(audio, "setup")->value, "actpass");

    // Video: network ids on every candidate, simulcast and retransmission
    // groups kept as text, every source line read.
    const sdp::MediaLine &video = *sections[1];
    const auto videoCandidates = attributes<sdp::CandidateAttribute>(video, AttributeKind::Candidate);
    ASSERT_EQ(videoCandidates.size(), 3u);
    // Unlike the audio ones, the video candidates carry network-id keys, so the field is filled.
    EXPECT_EQ(videoCandidates[0]->networkId, "1");
    EXPECT_EQ(describe(*videoCandidates[2]),
              "candidate [3] 1 [ssltcp] 2130706431 [198.51.100.20] 4443 typ[host] generation[0] ufrag[] network-id[2]");
    // Group lines have no reader of their own and arrive as Other records, so they are filtered
    // here by name; the expected order is the text's order.
    const auto groups = attributes<sdp::AttributeLine>(video, AttributeKind::Other);
    std::vector<std::string> groupValues;
    for (const auto *group : groups) {
        if (group->name == "ssrc-group")
            groupValues.push_back(group->value);
    }
    EXPECT_EQ(groupValues,
              (std::vector<std::string>{"SIM 3162421781 3162421782 3162421783", "FID 3162421781 1040318871",
                                        "FID 3162421782 1040318872", "FID 3162421783 1040318873"}));
    const auto videoSources = attributes<sdp::SsrcAttribute>(video, AttributeKind::Ssrc);
    // Eighteen source lines; index 5 and the last one show that msid values keep their inner
    // space.
    ASSERT_EQ(videoSources.size(), 18u);
    EXPECT_EQ(describe(*videoSources[5]), "ssrc [3162421781] [msid] [alice-7f3e2a video-alice-7f3e2a]");
    EXPECT_EQ(describe(*videoSources[17]), "ssrc [1040318873] [msid] [alice-7f3e2a video-alice-7f3e2a]");
    const auto feedback = attributes<sdp::RtcpFbAttribute>(video, AttributeKind::RtcpFb);
    ASSERT_EQ(feedback.size(), 7u);
    // A feedback line with no second word, as in feedback[1], leaves the subtype empty.
    EXPECT_EQ(describe(*feedback[0]), "rtcp-fb [100] [ccm] [fir]");
    EXPECT_EQ(describe(*feedback[1]), "rtcp-fb [100] [nack] []");
    EXPECT_EQ(describe(*feedback[6]), "rtcp-fb [107] [nack] [pli]");

    // Data: ice credentials and candidates of its own.
    const sdp::MediaLine &data = *sections[2];
    // The data section has an ice-ufrag record and two candidates of its own.
    const auto ufrags = attributes<sdp::AttributeLine>(data, AttributeKind::IceUfrag);
    ASSERT_EQ(ufrags.size(), 1u);
    EXPECT_EQ(ufrags[0]->value, "5ls8p1eg0vvnrb");
    EXPECT_EQ(attributes<sdp::CandidateAttribute>(data, AttributeKind::Candidate).size(), 2u);
    ASSERT_NE(findAttribute(data, "mid"), nullptr);
    EXPECT_EQ(findAttribute(data, "mid")->value, "data");
}

// What the session-accept is built from: per section the sources, header
// extensions, feedback, first codec, credentials and fingerprint.
TEST(SdpRealistic, EngineAnswer)
{
    LogCapture log;
    sdp::Line root(sdp::LineType::Session);
    ASSERT_EQ(sdp::parse(sdp_test::kEngineAnswer, root), 0);
    EXPECT_EQ(sdp_test::checkTree(root), "");
    EXPECT_EQ(log.count("Error: "), 0u);
    // Unlike the offer, every line of the answer has a reader, so no line may be left unhandled.
    EXPECT_EQ(log.count("unhandled line"), 0u);

    // msid-semantic comes before the first m= line, so it is found at root level.
    ASSERT_NE(findAttribute(root, "msid-semantic"), nullptr);
    EXPECT_EQ(findAttribute(root, "msid-semantic")->value, "WMS 9c4b7f0e-stream");

    const auto sections = mediaSections(root);
    ASSERT_EQ(sections.size(), 3u);
    const sdp::MediaLine &audio = *sections[0];
    const sdp::MediaLine &video = *sections[1];
    const sdp::MediaLine &data = *sections[2];
    EXPECT_EQ(audio.media, sdp::MediaType::Audio);
    // port and format are numbers read from the m= line's second and fourth fields.
    EXPECT_EQ(audio.port, 9);
    EXPECT_EQ(video.media, sdp::MediaType::Video);
    EXPECT_EQ(video.format, 100);
    EXPECT_EQ(data.media, sdp::MediaType::Application);
    EXPECT_EQ(data.proto, sdp::MediaProto::DtlsSctp);

    // All four audio source lines share one ssrc and differ only in name and value, in the text's
    // order.
    EXPECT_EQ(describeAll(attributes<sdp::SsrcAttribute>(audio, AttributeKind::Ssrc)),
              (std::vector<std::string>{"ssrc [3570614608] [cname] [4TOk42mSjXCkVIa6]",
                                        "ssrc [3570614608] [msid] [9c4b7f0e-stream 2a5f6c1d-audio]",
                                        "ssrc [3570614608] [mslabel] [9c4b7f0e-stream]",
                                        "ssrc [3570614608] [label] [2a5f6c1d-audio]"}));
    const auto extmaps = attributes<sdp::ExtmapAttribute>(audio, AttributeKind::Extmap);
    ASSERT_EQ(extmaps.size(), 3u);
    EXPECT_EQ(describe(*extmaps[2]),
              "extmap [3] [http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01]");
    const auto audioCodecs = attributes<sdp::RtpmapAttribute>(audio, AttributeKind::Rtpmap);
    ASSERT_FALSE(audioCodecs.empty());
    EXPECT_EQ(describe(*audioCodecs[0]), "rtpmap [111] [opus] [48000/2]");
    ASSERT_NE(findAttribute(audio, "fingerprint"), nullptr);
    EXPECT_EQ(
        findAttribute(audio, "fingerprint")->value,
        "sha-256 D2:FA:0E:C3:22:59:5E:14:95:69:92:3D:13:B4:84:24:2C:C2:A2:C0:3E:FD:34:8E:5E:EA:6F:AF:52:CE:E6:0F");
    // at(0) throws when no record exists, so a missing credential fails the test instead of
    // reading from an empty vector.
    EXPECT_EQ(attributes<sdp::AttributeLine>(audio, AttributeKind::IceUfrag).at(0)->value, "EsAw");
    EXPECT_EQ(attributes<sdp::AttributeLine>(audio, AttributeKind::IcePwd).at(0)->value, "P2uYro0UCOQ4zxjKXaWCBui1");
    EXPECT_EQ(findAttribute(audio, "fmtp")->value, "111 minptime=10;useinbandfec=1");

    const auto videoSources = attributes<sdp::SsrcAttribute>(video, AttributeKind::Ssrc);
    ASSERT_EQ(videoSources.size(), 8u);
    // ssrc is kept as text, so it is compared with a string.
    EXPECT_EQ(videoSources[0]->ssrc, "2231627014");
    EXPECT_EQ(videoSources[4]->ssrc, "632943048");
    std::vector<std::string> feedback;
    // Joining type and subtype with '/' shows an empty subtype as a trailing slash, as in
    // "goog-remb/".
    for (const auto *record : attributes<sdp::RtcpFbAttribute>(video, AttributeKind::RtcpFb))
        feedback.push_back(record->feedbackType + "/" + record->feedbackSubtype);
    EXPECT_EQ(feedback, (std::vector<std::string>{"goog-remb/", "transport-cc/", "ccm/fir", "nack/", "nack/pli"}));
    EXPECT_EQ(describe(*attributes<sdp::RtpmapAttribute>(video, AttributeKind::Rtpmap).at(0)),
              "rtpmap [100] [VP8] [90000]");

    // The data section carries the same ufrag as audio.
    EXPECT_EQ(attributes<sdp::AttributeLine>(data, AttributeKind::IceUfrag).at(0)->value, "EsAw");
    EXPECT_EQ(findAttribute(data, "sctpmap")->value, "5000 webrtc-datachannel 1024");
}

// A candidate travels as a one-line media section followed by the engine's
// candidate line.
TEST(SdpRealistic, EngineCandidates)
{
    const char *const expected[] = {
        "candidate [1467250027] 1 [udp] 2122260223 [192.168.1.5] 56143 typ[host] generation[0] ufrag[EsAw] "
        "network-id[1]",
        "candidate [842163049] 1 [udp] 1686052607 [203.0.113.7] 56143 typ[srflx] generation[0] ufrag[EsAw] "
        "network-id[1]",
        "candidate [435653019] 1 [tcp] 1518280447 [192.168.1.5] 9 typ[host] generation[0] ufrag[EsAw] network-id[1]",
        "candidate [3600347451] 1 [udp] 2122194687 [2001:db8::5] 56144 typ[host] generation[0] ufrag[EsAw] "
        "network-id[2]",
        "candidate [1109431531] 1 [udp] 25108223 [198.51.100.30] 3478 typ[relay] generation[0] ufrag[EsAw] "
        "network-id[1]",
    };
    // Keeps the loop from indexing expected past its end if the two lists differ in length.
    ASSERT_EQ(sdp_test::kEngineCandidateCount, std::size(expected));
    for (size_t i = 0; i < sdp_test::kEngineCandidateCount; ++i) {
        sdp::Line root(sdp::LineType::Session);
        // The candidate strings begin at "candidate:", so "a=" is prepended. The m= line opens a
        // section for the record to join; without it the candidate would land at the root and
        // mediaSections would be empty.
        const std::string text = std::string("m=audio 1 RTP/SAVPF 0\r\na=") + sdp_test::kEngineCandidates[i];
        ASSERT_EQ(sdp::parse(text, root), 0);
        const auto sections = mediaSections(root);
        ASSERT_EQ(sections.size(), 1u);
        const auto candidates = attributes<sdp::CandidateAttribute>(*sections[0], AttributeKind::Candidate);
        // Each wrapped text must yield exactly one candidate, and the whole text is printed on
        // failure.
        ASSERT_EQ(candidates.size(), 1u) << text;
        EXPECT_EQ(describe(*candidates[0]), expected[i]);
    }
}

// An answer in today's browser form: its media protocols are not in the
// parser's table, so no section opens and every attribute lands at session
// level.
TEST(SdpRealistic, AnswerWithUnlistedProtocolsOpensNoSection)
{
    const std::string text = "v=0\r\n"
                             "o=- 4611731400430051336 2 IN IP4 127.0.0.1\r\n"
                             "s=-\r\n"
                             "t=0 0\r\n"
                             "a=group:BUNDLE 0 1\r\n"
                             "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
                             "c=IN IP4 0.0.0.0\r\n"
                             "a=mid:0\r\n"
                             "a=rtpmap:111 opus/48000/2\r\n"
                             "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
                             "c=IN IP4 0.0.0.0\r\n"
                             "a=mid:1\r\n"
                             "a=sctp-port:5000\r\n";
    LogCapture log;
    sdp::Line root(sdp::LineType::Session);
    ASSERT_EQ(sdp::parse(text, root), 0);
    // Neither m= line is accepted, so each logs one "Invalid media proto" error, and the remaining
    // 13 - 2 = 11 lines all become children of the root.
    EXPECT_TRUE(mediaSections(root).empty());
    EXPECT_EQ(log.count("Error: Invalid media proto"), 2u);
    EXPECT_EQ(root.children.size(), 11u);
    EXPECT_EQ(sdp_test::checkTree(root), "");
}

} // namespace
