// The engine's answer and candidates as the signalling library's SDP parser
// reads them: what its session-accept, transport-info and source-add take.
#include <gtest/gtest.h>

#include <sdp/sdp.h>

#include <map>

#include "engine_fixture.h"

using namespace media_test;

namespace {

// mediaOf keeps the root's direct children tagged Media, in document order, so indexes 0, 1 and 2
// follow the m-line order of the offer. Session-level attributes are skipped. The static_cast is
// sound only because it sits behind the type tag check.
std::vector<const sdp::MediaLine *> mediaOf(const sdp::Line &root)
{
    std::vector<const sdp::MediaLine *> media;
    for (const auto &child : root.children) {
        if (child->type == sdp::LineType::Media) {
            media.push_back(static_cast<const sdp::MediaLine *>(child.get()));
        }
    }
    return media;
}

// recordsOf scans only the direct attribute children of one media section and returns those of the
// given kind, in document order. The order matters to callers that read ssrcs[0] as the cname
// line. The caller must pick a Record type that matches the kind, since the downcast does not
// check it.
template <typename Record>
std::vector<const Record *> recordsOf(const sdp::MediaLine &section, sdp::AttributeKind kind)
{
    std::vector<const Record *> records;
    for (const auto &child : section.children) {
        if (child->type != sdp::LineType::Attribute) {
            continue;
        }
        const auto *attribute = static_cast<const sdp::AttributeLine *>(child.get());
        if (attribute->kind == kind) {
            records.push_back(static_cast<const Record *>(attribute));
        }
    }
    return records;
}

// Attributes without a kind of their own, such as the fingerprint, are found by name. The first
// match wins, and an empty string comes back when there is none.
std::string otherAttribute(const sdp::MediaLine &section, const std::string &name)
{
    for (const auto *attribute : recordsOf<sdp::AttributeLine>(section, sdp::AttributeKind::Other)) {
        if (attribute->name == name) {
            return attribute->value;
        }
    }
    return std::string();
}

// Returns an empty string when the section has no attribute of this kind, so the emptiness checks
// below catch a missing ufrag or pwd.
std::string firstValue(const sdp::MediaLine &section, sdp::AttributeKind kind)
{
    const auto records = recordsOf<sdp::AttributeLine>(section, kind);
    return records.empty() ? std::string() : records[0]->value;
}

} // namespace

// Checks the answer to the conference offer with one local stream, "4821". It must have the
// offer's three sections in the same order, with formats 111, 100 and 5000 and the SAVPF and
// DTLS/SCTP profiles.
TEST_F(EngineTest, TheSignallingParserReadsTheAnswer)
{
    addMainStream("4821");
    const std::string answer = answerTo(conferenceOffer());
    sdp::Line root(sdp::LineType::Session);
    ASSERT_EQ(0, sdp::parse(answer, root));
    const auto media = mediaOf(root);
    ASSERT_EQ(3u, media.size());
    EXPECT_EQ(sdp::MediaType::Audio, media[0]->media);
    EXPECT_EQ(sdp::MediaType::Video, media[1]->media);
    EXPECT_EQ(sdp::MediaType::Application, media[2]->media);
    EXPECT_EQ(sdp::MediaProto::RtpSavpf, media[0]->proto);
    EXPECT_EQ(sdp::MediaProto::RtpSavpf, media[1]->proto);
    EXPECT_EQ(sdp::MediaProto::DtlsSctp, media[2]->proto);
    EXPECT_EQ(111, media[0]->format);
    EXPECT_EQ(100, media[1]->format);
    EXPECT_EQ(5000, media[2]->format);

    // The audio section supplies the reference ICE ufrag, pwd and fingerprint, and the loop then
    // requires the very same values in every section, the audio one included.
    const std::string ufrag = firstValue(*media[0], sdp::AttributeKind::IceUfrag);
    const std::string password = firstValue(*media[0], sdp::AttributeKind::IcePwd);
    const std::string fingerprint = otherAttribute(*media[0], "fingerprint");
    EXPECT_FALSE(ufrag.empty());
    EXPECT_FALSE(password.empty());
    // rfind with position 0 can only match at the start, so this is a prefix test on "sha-256 ".
    // An empty fingerprint fails it.
    EXPECT_EQ(0u, fingerprint.rfind("sha-256 ", 0));
    for (const auto *section : media) {
        EXPECT_EQ(ufrag, firstValue(*section, sdp::AttributeKind::IceUfrag));
        EXPECT_EQ(password, firstValue(*section, sdp::AttributeKind::IcePwd));
        EXPECT_EQ(fingerprint, otherAttribute(*section, "fingerprint"));
    }

    // The offer lists audio payloads 111, 103 and 0, but the answer must carry a single rtpmap,
    // for opus on 111. For video there is likewise a single rtpmap, VP8, with three rtcp-fb lines,
    // the same count the offer gives payload 100. Audio keeps both extmaps offered.
    const auto audioMap = recordsOf<sdp::RtpmapAttribute>(*media[0], sdp::AttributeKind::Rtpmap);
    ASSERT_EQ(1u, audioMap.size());
    EXPECT_EQ("111", audioMap[0]->payloadType);
    EXPECT_EQ("opus", audioMap[0]->encodingName);
    EXPECT_EQ("48000/2", audioMap[0]->clockRate);
    const auto videoMap = recordsOf<sdp::RtpmapAttribute>(*media[1], sdp::AttributeKind::Rtpmap);
    ASSERT_EQ(1u, videoMap.size());
    EXPECT_EQ("VP8", videoMap[0]->encodingName);
    EXPECT_EQ(3u, recordsOf<sdp::RtcpFbAttribute>(*media[1], sdp::AttributeKind::RtcpFb).size());
    EXPECT_EQ(2u, recordsOf<sdp::ExtmapAttribute>(*media[0], sdp::AttributeKind::Extmap).size());

    // The audio and video sections each carry exactly four lines for one ssrc, in the order cname,
    // msid, mslabel, label. The msid is "<stream> <track>", and the track is the stream label plus
    // "_audio" or "_video", as addMainStream named them.
    for (int i = 0; i < 2; ++i) {
        const auto ssrcs = recordsOf<sdp::SsrcAttribute>(*media[i], sdp::AttributeKind::Ssrc);
        ASSERT_EQ(4u, ssrcs.size());
        const std::string track = i == 0 ? "4821_audio" : "4821_video";
        EXPECT_EQ("cname", ssrcs[0]->paramName);
        EXPECT_EQ("msid", ssrcs[1]->paramName);
        EXPECT_EQ("4821 " + track, ssrcs[1]->paramValue);
        EXPECT_EQ("mslabel", ssrcs[2]->paramName);
        EXPECT_EQ("4821", ssrcs[2]->paramValue);
        EXPECT_EQ("label", ssrcs[3]->paramName);
        EXPECT_EQ(track, ssrcs[3]->paramValue);
        for (const auto *ssrc : ssrcs) {
            EXPECT_EQ(ssrcs[0]->ssrc, ssrc->ssrc);
        }
    }
    // Nothing of a section strays to the session level.
    for (const auto &child : root.children) {
        // At session level only "group" and "msid-semantic" may appear. Any other attribute there
        // belongs to a section and has leaked out.
        if (child->type == sdp::LineType::Attribute) {
            const auto *attribute = static_cast<const sdp::AttributeLine *>(child.get());
            EXPECT_TRUE(attribute->name == "group" || attribute->name == "msid-semantic") << attribute->name;
        }
    }
}

// Adds a screen track "48_video" on stream "48" and applies the engine's current remote
// description again as a new offer. The answer's video section must then expose that screen source
// the way the source-add reads it.
TEST_F(EngineTest, TheSignallingParserFindsTheScreenSourceOfAReOfferAnswer)
{
    addMainStream("4821");
    answerTo(conferenceOffer());
    ASSERT_EQ(0, engine->createLocalStream("48"));
    ASSERT_EQ(0, engine->addScreenTrack("48", "48_video", true, 20, 1, 77));
    const std::string answer = answerTo(engine->getRemoteDescription());

    sdp::Line root(sdp::LineType::Session);
    sdp::parse(answer, root);
    const auto media = mediaOf(root);
    ASSERT_EQ(3u, media.size());
    // The source-add's search: the first video ssrc line whose value holds
    // the label, then every line of that ssrc.
    const auto ssrcs = recordsOf<sdp::SsrcAttribute>(*media[1], sdp::AttributeKind::Ssrc);
    const sdp::SsrcAttribute *hit = nullptr;
    for (const auto *ssrc : ssrcs) {
        if (ssrc->paramValue.find("48") != std::string::npos) {
            hit = ssrc;
            break;
        }
    }
    ASSERT_NE(nullptr, hit);
    // Gathers every line of the found ssrc, keyed by parameter name, into one source. A repeated
    // name keeps its last value.
    std::map<std::string, std::string> source;
    for (const auto *ssrc : ssrcs) {
        if (ssrc->ssrc == hit->ssrc) {
            source[ssrc->paramName] = ssrc->paramValue;
        }
    }
    EXPECT_EQ("48 48_video", source["msid"]);
    EXPECT_EQ("48", source["mslabel"]);
    EXPECT_EQ("48_video", source["label"]);
    EXPECT_FALSE(source["cname"].empty());
}

// Applying the answer locally starts candidate gathering. Each candidate reported as an
// IceCandidate event must then parse as the transport-info conversion would parse it.
TEST_F(EngineTest, TheSignallingParserReadsTheCandidates)
{
    addMainStream("4821");
    const std::string answer = answerTo(conferenceOffer());
    ASSERT_EQ(0, engine->setLocalDescription(answer, "answer"));
    ASSERT_TRUE(observer->waitFor("IceCandidate", 2));
    std::string ufrag;
    {
        sdp::Line root(sdp::LineType::Session);
        sdp::parse(answer, root);
        ufrag = firstValue(*mediaOf(root)[0], sdp::AttributeKind::IceUfrag);
    }
    // From how the text is built, texts[1] is the section name placed after "m=", and texts[0] is
    // the candidate line without "a=". The " 1 RTP/SAVPF 0" part only gives the parser a section
    // to hang the candidate on, and the checks ignore its port and format.
    for (const auto &event : observer->named("IceCandidate")) {
        // The text that the transport-info conversion parses.
        const std::string text = "m=" + event.texts[1] + " 1 RTP/SAVPF 0\r\na=" + event.texts[0];
        sdp::Line root(sdp::LineType::Session);
        sdp::parse(text, root);
        const auto media = mediaOf(root);
        ASSERT_EQ(1u, media.size());
        // Every event is expected under the audio section, so every candidate is reported against
        // that section's name.
        EXPECT_EQ(sdp::MediaType::Audio, media[0]->media);
        const auto candidates = recordsOf<sdp::CandidateAttribute>(*media[0], sdp::AttributeKind::Candidate);
        ASSERT_EQ(1u, candidates.size()) << event.texts[0];
        const auto &c = *candidates[0];
        // Component 1 only, host type on loopback, generation 0, network-id 1, and the same ufrag
        // as the answer, so the candidate matches the credentials sent in the answer.
        EXPECT_EQ(1, c.component);
        EXPECT_TRUE(c.transport == "udp" || c.transport == "tcp");
        EXPECT_GT(c.priority, 0u);
        EXPECT_EQ("127.0.0.1", c.address);
        EXPECT_GT(c.port, 0);
        EXPECT_EQ("host", c.candidateType);
        EXPECT_EQ("0", c.generation);
        EXPECT_EQ(ufrag, c.ufrag);
        EXPECT_EQ("1", c.networkId);
    }
}
