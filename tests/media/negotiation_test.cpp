// Offer, answer, remote sources and candidates of the peer connection "well".
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "engine_fixture.h"
#include "session_description.h"

using namespace media_test;
using tavro_webrtc_media::MediaSection;
using tavro_webrtc_media::SessionDescription;

namespace {

SessionDescription parsed(const std::string &text)
{
    // On a parse failure the expectation records the parser's error and the test goes on, so
    // callers still check the section count themselves.
    SessionDescription description;
    std::string error;
    EXPECT_TRUE(tavro_webrtc_media::parseSessionDescription(text, description, &error)) << error;
    return description;
}

bool has(const std::vector<std::string> &lines, const std::string &line)
{
    // Only exact whole-line matches count; a prefix or a substring does not.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> ssrcLines(const MediaSection &section)
{
    std::vector<std::string> lines;
    for (const auto &line : section.lines) {
        // rfind from position 0 is a prefix test; matching lines keep the order they had in the
        // section.
        if (line.rfind("a=ssrc:", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The ssrc lines of one track: cname, msid, mslabel and label, in order.
void expectTrackLines(const std::vector<std::string> &lines, std::size_t at, const std::string &stream,
                      const std::string &track, const std::string &cname)
{
    // A failed ASSERT here returns only from this helper; the calling test keeps running with the
    // failure recorded.
    ASSERT_GE(lines.size(), at + 4);
    std::smatch match;
    // The ssrc is taken from the cname line, and the three lines after it must repeat that same
    // ssrc.
    ASSERT_TRUE(std::regex_match(lines[at], match, std::regex("a=ssrc:([0-9]+) cname:(.+)"))) << lines[at];
    const std::string ssrc = match[1];
    EXPECT_EQ(cname, match[2].str());
    EXPECT_EQ("a=ssrc:" + ssrc + " msid:" + stream + " " + track, lines[at + 1]);
    EXPECT_EQ("a=ssrc:" + ssrc + " mslabel:" + stream, lines[at + 2]);
    EXPECT_EQ("a=ssrc:" + ssrc + " label:" + track, lines[at + 3]);
}

} // namespace

TEST_F(EngineTest, AnswerHasOneSectionPerOfferSectionWithTheFirstCodec)
{
    // One local stream with an audio and a video track, so the answer has tracks to announce.
    addMainStream("4821");
    const std::string answer = answerTo(conferenceOffer());
    const auto description = parsed(answer);

    EXPECT_TRUE(has(description.sessionLines, "v=0"));
    // The answer bundles the three offered mids into one group.
    EXPECT_TRUE(has(description.sessionLines, "a=group:BUNDLE audio video data"));
    ASSERT_EQ(3u, description.sections.size());
    const auto &audio = description.sections[0];
    const auto &video = description.sections[1];
    const auto &data = description.sections[2];
    // Each media line carries only the first payload type of the offer and the placeholder port 1.
    EXPECT_EQ("m=audio 1 RTP/SAVPF 111", audio.mediaLine());
    EXPECT_EQ("m=video 1 RTP/SAVPF 100", video.mediaLine());
    EXPECT_EQ("m=application 1 DTLS/SCTP 5000", data.mediaLine());
    EXPECT_EQ("audio", audio.mid());
    EXPECT_EQ("video", video.mid());
    EXPECT_EQ("data", data.mid());

    // The same transport in every section.
    std::string ufrag, password, fingerprint;
    ASSERT_TRUE(audio.attribute("ice-ufrag", &ufrag));
    ASSERT_TRUE(audio.attribute("ice-pwd", &password));
    ASSERT_TRUE(audio.attribute("fingerprint", &fingerprint));
    // At least 4 characters for the ufrag and 22 for the password, the minimum lengths ICE sets.
    EXPECT_GE(ufrag.size(), 4u);
    EXPECT_GE(password.size(), 22u);
    // 32 colon-separated uppercase hex bytes, the size of a SHA-256 digest.
    EXPECT_TRUE(std::regex_match(fingerprint, std::regex("sha-256 [0-9A-F]{2}(:[0-9A-F]{2}){31}"))) << fingerprint;
    for (const auto &section : description.sections) {
        std::string value;
        // All sections share one set of credentials and one fingerprint, as a bundled transport
        // needs.
        EXPECT_TRUE(section.attribute("ice-ufrag", &value) && value == ufrag);
        EXPECT_TRUE(section.attribute("ice-pwd", &value) && value == password);
        EXPECT_TRUE(section.attribute("fingerprint", &value) && value == fingerprint);
        // The answerer takes the active DTLS role in every section.
        EXPECT_TRUE(section.attribute("setup", &value) && value == "active");
    }

    // First codec only, with its feedback; the offered header extensions.
    EXPECT_EQ(std::vector<std::string>{"111 opus/48000/2"}, audio.attributes("rtpmap"));
    EXPECT_EQ(std::vector<std::string>{"100 VP8/90000"}, video.attributes("rtpmap"));
    // The video feedback lines are kept only for payload type 100, the codec chosen.
    EXPECT_EQ((std::vector<std::string>{"100 ccm fir", "100 nack", "100 nack pli"}), video.attributes("rtcp-fb"));
    // The answer keeps both header extensions the audio section offered.
    EXPECT_EQ(2u, audio.attributes("extmap").size());
    EXPECT_TRUE(audio.attribute("sendrecv", nullptr));
    EXPECT_TRUE(audio.attribute("rtcp-mux", nullptr));
    EXPECT_TRUE(has(data.lines, "a=sctpmap:5000 webrtc-datachannel 1024"));

    // The local tracks, not the remote ones.
    std::string cname;
    const auto audioSsrc = ssrcLines(audio);
    const auto videoSsrc = ssrcLines(video);
    // Four ssrc lines per local track: cname, msid, mslabel and label.
    ASSERT_EQ(4u, audioSsrc.size());
    ASSERT_EQ(4u, videoSsrc.size());
    // Offset 6 is the length of "cname:"; both tracks must use this one cname.
    cname = audioSsrc[0].substr(audioSsrc[0].find("cname:") + 6);
    expectTrackLines(audioSsrc, 0, "4821", "4821_audio", cname);
    expectTrackLines(videoSsrc, 0, "4821", "4821_video", cname);
    // The offer's remote source must not be echoed in the answer.
    EXPECT_EQ(std::string::npos, answer.find("a=ssrc:2222 "));
    // The data section carries no media tracks, so it has no ssrc lines.
    EXPECT_TRUE(ssrcLines(data).empty());
}

TEST_F(EngineTest, AnswerWithoutLocalTracksOnlyReceives)
{
    const auto description = parsed(answerTo(conferenceOffer()));
    ASSERT_EQ(3u, description.sections.size());
    for (int i = 0; i < 2; ++i) {
        // With no local stream, audio and video are answered receive-only and announce no ssrc.
        EXPECT_TRUE(description.sections[i].attribute("recvonly", nullptr));
        EXPECT_TRUE(ssrcLines(description.sections[i]).empty());
    }
}

TEST_F(EngineTest, OfferSectionsThatCannotBeAnsweredAreRefusedInPlace)
{
    std::string offer = conferenceOffer();
    // A text section is appended, a kind that cannot be answered.
    offer += "m=text 1 RTP/AVP 98\r\na=mid:chat\r\n";
    // A data section without a port number.
    offer.replace(offer.find("DTLS/SCTP 5000"), 14, "DTLS/SCTP");
    const auto description = parsed(answerTo(offer));
    ASSERT_EQ(4u, description.sections.size());
    // The data section is still answered with port 5000.
    EXPECT_EQ("m=application 1 DTLS/SCTP 5000", description.sections[2].mediaLine());
    // The refused section stays at its position with port 0 and keeps its mid, since an answer
    // must mirror the offer's sections in order.
    EXPECT_EQ("m=text 0 RTP/AVP 98", description.sections[3].mediaLine());
    EXPECT_EQ("chat", description.sections[3].mid());
    // The refused mid is not added to the bundle group.
    EXPECT_TRUE(has(description.sessionLines, "a=group:BUNDLE audio video data"));
}

TEST_F(EngineTest, ReOfferAnswerCarriesTheScreenTrackFirstInTheVideoSection)
{
    addMainStream("4821");
    // The video ssrc lines of the first answer, which holds only the camera, for comparison after
    // the screen track is added.
    const auto before = ssrcLines(parsed(answerTo(conferenceOffer())).sections.at(1));
    ASSERT_EQ(4u, before.size());
    ASSERT_EQ(0, engine->createLocalStream("48"));
    ASSERT_EQ(0, engine->addScreenTrack("48", "48_video", true, 20, 1, 77));

    // The remote description in force serves as a re-offer.
    const std::string again = engine->getRemoteDescription();
    ASSERT_FALSE(again.empty());
    const auto description = parsed(answerTo(again));
    // Re-applying the offer in force changes no remote stream.
    EXPECT_TRUE(observer->named("AddStream").empty());
    EXPECT_TRUE(observer->named("RemoveStream").empty());

    const auto videoSsrc = ssrcLines(description.sections.at(1));
    // Eight lines: four for the screen track, then four for the camera.
    ASSERT_EQ(8u, videoSsrc.size());
    const std::string cname = videoSsrc[0].substr(videoSsrc[0].find("cname:") + 6);
    // The screen track of stream "48" comes first, and both tracks share one cname.
    expectTrackLines(videoSsrc, 0, "48", "48_video", cname);
    expectTrackLines(videoSsrc, 4, "4821", "4821_video", cname);
    // The audio section still announces only the camera stream's audio track.
    EXPECT_EQ(4u, ssrcLines(description.sections.at(0)).size());
    // The camera keeps its ssrc.
    EXPECT_EQ(before, std::vector<std::string>(videoSsrc.begin() + 4, videoSsrc.end()));
}

TEST_F(EngineTest, LocalDescriptionBringsHostCandidatesForTheFirstSectionOnce)
{
    addMainStream("4821");
    const std::string answer = answerTo(conferenceOffer());
    std::string password, fingerprint, ufrag;
    const auto description = parsed(answer);
    // The credentials of the first section, which the candidate events must repeat.
    description.sections[0].attribute("ice-pwd", &password);
    description.sections[0].attribute("ice-ufrag", &ufrag);
    description.sections[0].attribute("fingerprint", &fingerprint);

    ASSERT_EQ(0, engine->setLocalDescription(answer, "answer"));
    ASSERT_TRUE(observer->waitFor("LocalDescriptionSet"));
    // Two host candidates are expected, which the waits below depend on.
    ASSERT_TRUE(observer->waitFor("IceCandidate", 2));
    const auto set = observer->named("LocalDescriptionSet");
    // The first text is the peer name "well", the second the description exactly as it was set.
    EXPECT_EQ("well", set[0].texts[0]);
    EXPECT_EQ(answer, set[0].texts[1]);

    for (const auto &candidate : observer->named("IceCandidate")) {
        // Each candidate is a loopback host candidate of component 1 carrying the answer's ufrag;
        // TCP candidates may add "tcptype active".
        EXPECT_TRUE(std::regex_match(candidate.texts[0],
                                     std::regex("candidate:[0-9]+ 1 (udp|tcp) [0-9]+ 127\\.0\\.0\\.1 [0-9]+ typ host"
                                                "( tcptype active)? generation 0 ufrag " +
                                                ufrag + " network-id 1")))
            << candidate.texts[0];
        // Every candidate belongs to the first section: mid "audio", index 0.
        EXPECT_EQ("audio", candidate.texts[1]);
        EXPECT_EQ(0, candidate.number);
        EXPECT_EQ(password, candidate.texts[2]);
        EXPECT_EQ("sha-256", candidate.texts[3]);
        // The event carries the hash name separately, so the fingerprint value lacks the "sha-256
        // " prefix the SDP attribute has.
        EXPECT_EQ(fingerprint, "sha-256 " + candidate.texts[4]);
    }

    // A renegotiation on the same transport gathers nothing new.
    const std::string again = answerTo(engine->getRemoteDescription());
    ASSERT_EQ(0, engine->setLocalDescription(again, "answer"));
    ASSERT_TRUE(observer->waitFor("LocalDescriptionSet"));
    // Events arrive in call order, so once this Stats is recorded, any candidate caused by the
    // earlier call would already be recorded too.
    ASSERT_EQ(0, engine->requestStats());
    ASSERT_TRUE(observer->waitFor("Stats"));
    EXPECT_TRUE(observer->named("IceCandidate").empty());
}

TEST_F(EngineTest, AnEngineDrivenFromItsOwnEventsCompletesTheNegotiation)
{
    // What a facade does: each step from inside the previous event.
    addMainStream("77");
    auto *e = engine.get();
    // Calling the engine from inside its events works because calls do not wait for the events
    // they cause, as the first test of events_test checks.
    observer->hook = [e](const Event &event) {
        if (event.name == "RemoteDescriptionSet") {
            e->createAnswer();
        } else if (event.name == "AnswerCreated") {
            // The answer text is the second text of AnswerCreated.
            e->setLocalDescription(event.texts[1], "answer");
        } else if (event.name == "LocalDescriptionSet") {
            e->requestStats();
        }
    };
    // One call starts the chain: remote set, answer created, local set, then statistics.
    ASSERT_TRUE(engine->setRemoteDescription(conferenceOffer(), "offer"));
    ASSERT_TRUE(observer->waitFor("Stats"));
    ASSERT_TRUE(observer->waitFor("IceCandidate", 2));
    const auto stats = observer->named("Stats")[0].stats;
    // Only the two local tracks are listed as sources, audio first.
    ASSERT_EQ(2u, stats.sources.size());
    EXPECT_EQ("audio", stats.sources[0].type);
    EXPECT_EQ("video", stats.sources[1].type);
    EXPECT_EQ("sendrecv", stats.sources[0].direction);
    const auto answer = observer->named("AnswerCreated")[0].texts[1];
    // The source ssrcs must be the ones the answer announced for the tracks of stream "77".
    EXPECT_NE(std::string::npos, answer.find("a=ssrc:" + stats.sources[0].ssrc + " label:77_audio"));
    EXPECT_NE(std::string::npos, answer.find("a=ssrc:" + stats.sources[1].ssrc + " label:77_video"));
    // The bitrates are numbers in text form and must be positive once negotiation has finished.
    EXPECT_GT(std::stoi(stats.bitrateUpload), 0);
    EXPECT_GT(std::stoi(stats.bitrateDownload), 0);
}

TEST_F(EngineTest, StatisticsBeforeNegotiationShowNothingFlowing)
{
    addMainStream("77");
    ASSERT_EQ(0, engine->requestStats());
    ASSERT_TRUE(observer->waitFor("Stats"));
    const auto stats = observer->named("Stats")[0].stats;
    // Before any description is set the figures are the text "0" and no source is listed.
    EXPECT_EQ("0", stats.bitrateUpload);
    EXPECT_EQ("0", stats.bitrateDownload);
    EXPECT_EQ("0", stats.packetLossTotal);
    EXPECT_TRUE(stats.sources.empty());
}

TEST_F(EngineTest, RefusedDescriptionsRaiseNothing)
{
    struct Case {
        const char *what;
        std::string sdp;
        std::string type;
    };
    // An answer where an offer is needed, and four malformed texts; each must be refused.
    const Case cases[] = {
        {"an answer", conferenceOffer(), "answer"},
        {"empty text", "", "offer"},
        {"no media section", "v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n", "offer"},
        {"a line without '='", "v=0\r\nm=audio 1 RTP/SAVPF 0\r\ngarbage\r\n", "offer"},
        {"an incomplete media line", "v=0\r\nm=audio 1\r\n", "offer"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(engine->setRemoteDescription(c.sdp, c.type)) << c.what;
    }
    // No refused description is stored.
    EXPECT_EQ("", engine->getRemoteDescription());
    // Without a remote offer, creating an answer, setting a local description and adding sources
    // all fail.
    EXPECT_EQ(-1, engine->createAnswer());
    EXPECT_EQ(-1, engine->setLocalDescription("v=0\r\nm=audio 1 RTP/SAVPF 0\r\n", "answer"));
    EXPECT_EQ(-1, engine->addRemoteSources({{"video", "5", "c", "s t", "s", "t"}}));
    // Stats acts as a barrier: events follow call order, so only this one event may be recorded.
    ASSERT_EQ(0, engine->requestStats());
    ASSERT_TRUE(observer->waitFor("Stats"));
    EXPECT_EQ(1u, observer->events().size());
}

TEST_F(EngineTest, RemoteSourcesBecomeStreamsOfTheRemoteDescription)
{
    answerTo(conferenceOffer());
    // The offer's streams, once per kind and label.
    auto added = observer->named("AddStream");
    // One AddStream per kind and label: audio of "mixedmslabel", video of "streamA".
    ASSERT_EQ(2u, added.size());
    EXPECT_EQ((std::vector<std::string>{"audio", "mixedmslabel"}), added[0].texts);
    EXPECT_EQ((std::vector<std::string>{"video", "streamA"}), added[1].texts);

    observer->clear();
    const std::vector<tavro_webrtc::source_info> sources = {
        {"video", "5555", "peerB", "streamB trackB", "streamB", "trackB"},
        {"audio", "5556", "peerB", "streamB trackB2", "streamB", "trackB2"},
        {"video", "5557", "peerB", "streamB\r\na=evil x", "streamB", "trackB"},
        {"video", "12x", "peerB", "streamC trackC", "streamC", "trackC"},
    };
    // -1 reports that not every source was taken, while the valid ones are still added.
    EXPECT_EQ(-1, engine->addRemoteSources(sources)); // the last two are dropped
    ASSERT_TRUE(observer->waitFor("AddStream", 2));
    added = observer->named("AddStream");
    // The events list audio before video, although the source list names the video source first.
    EXPECT_EQ((std::vector<std::string>{"audio", "streamB"}), added[0].texts);
    EXPECT_EQ((std::vector<std::string>{"video", "streamB"}), added[1].texts);

    const std::string remote = engine->getRemoteDescription();
    EXPECT_NE(std::string::npos, remote.find("a=ssrc:5555 msid:streamB trackB\r\n"));
    // Neither the rejected ssrc nor the injected attribute text reaches the stored description.
    EXPECT_EQ(std::string::npos, remote.find("5557"));
    EXPECT_EQ(std::string::npos, remote.find("evil"));
    const auto description = parsed(remote);
    // Each section now holds eight ssrc lines, four for the offer's stream and four for streamB.
    EXPECT_EQ(4u, ssrcLines(description.sections[1]).size() - 4); // streamA + streamB
    EXPECT_EQ(4u, ssrcLines(description.sections[0]).size() - 4);

    // Adding a known source again changes nothing; removing it ends the stream.
    observer->clear();
    // A source that is already known is accepted with 0 and raises no AddStream.
    EXPECT_EQ(0, engine->addRemoteSources({sources[0]}));
    EXPECT_EQ(0, engine->removeRemoteSources({sources[0]}));
    ASSERT_TRUE(observer->waitFor("RemoveStream"));
    ASSERT_EQ(0, engine->requestStats());
    // The Stats barrier again proves that no AddStream came before it.
    ASSERT_TRUE(observer->waitFor("Stats"));
    EXPECT_TRUE(observer->named("AddStream").empty());
    const auto removed = observer->named("RemoveStream");
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ((std::vector<std::string>{"video", "streamB"}), removed[0].texts);
    // The removed source's lines leave the stored description.
    EXPECT_EQ(std::string::npos, engine->getRemoteDescription().find("a=ssrc:5555 "));

    // A new offer without streamA ends it.
    observer->clear();
    std::string offer = conferenceOffer();
    // Deletes every line of ssrc 2222, streamA's source in the offer.
    offer = std::regex_replace(offer, std::regex("a=ssrc:2222 [^\r]*\r\n"), "");
    answerTo(offer);
    const auto gone = observer->named("RemoveStream");
    // A new offer replaces the remote sources: streamA is missing from it, and so is streamB's
    // audio added earlier by addRemoteSources; audio is reported first.
    ASSERT_EQ(2u, gone.size()); // streamA, and streamB's audio added above
    EXPECT_EQ((std::vector<std::string>{"audio", "streamB"}), gone[0].texts);
    EXPECT_EQ((std::vector<std::string>{"video", "streamA"}), gone[1].texts);
}

TEST_F(EngineTest, LocalTrackChangesDuringASessionAskForRenegotiation)
{
    ASSERT_EQ(0, engine->createLocalStream("9"));
    answerTo(conferenceOffer());
    observer->clear();
    // Adding a screen track once a session exists raises RenegotiationNeeded for the peer "well".
    ASSERT_EQ(0, engine->addScreenTrack("9", "9_video", false, 15, 3, 0));
    ASSERT_TRUE(observer->waitFor("RenegotiationNeeded"));
    EXPECT_EQ("well", observer->named("RenegotiationNeeded")[0].texts[0]);
    EXPECT_EQ(0, engine->removeScreenTrack("9", "9_video"));
    // Removing the same track a second time fails, and the first removal raised a second
    // RenegotiationNeeded.
    EXPECT_EQ(-1, engine->removeScreenTrack("9", "9_video"));
    ASSERT_TRUE(observer->waitFor("RenegotiationNeeded", 2));
}

TEST_F(EngineTest, AnIceRestartOfTheRemoteSideGathersAgain)
{
    addMainStream("1");
    const std::string first = answerTo(conferenceOffer());
    ASSERT_EQ(0, engine->setLocalDescription(first, "answer"));
    ASSERT_TRUE(observer->waitFor("IceCandidate", 2));

    std::string offer = conferenceOffer();
    // A new remote ufrag is an ICE restart.
    offer = std::regex_replace(offer, std::regex("ice-ufrag:focus1"), "ice-ufrag:focus2");
    const std::string second = answerTo(offer);
    std::string ufrag1, ufrag2;
    parsed(first).sections[0].attribute("ice-ufrag", &ufrag1);
    parsed(second).sections[0].attribute("ice-ufrag", &ufrag2);
    // The answer to a restart carries new local credentials.
    EXPECT_NE(ufrag1, ufrag2);
    ASSERT_EQ(0, engine->setLocalDescription(second, "answer"));
    // The restart gathers candidates again, and they carry the new ufrag.
    ASSERT_TRUE(observer->waitFor("IceCandidate", 2));
    EXPECT_NE(std::string::npos, observer->named("IceCandidate")[0].texts[0].find("ufrag " + ufrag2 + " "));
}
