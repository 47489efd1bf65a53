// An initialised engine with a recording observer, and a conference offer in
// the form that the signalling library writes from a Jingle session-initiate.
#ifndef TAVRO_TESTS_MEDIA_ENGINE_FIXTURE_H
#define TAVRO_TESTS_MEDIA_ENGINE_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device_table.h"
#include "media_engine.h"
#include "recording_observer.h"

namespace media_test {

// Three sections, audio, video and application over DTLS/SCTP, are bundled together and share one
// ICE ufrag, pwd and fingerprint. The audio and video sections each carry one loopback host
// candidate and one remote source, ssrc 1111 and 2222. The parser tests depend on the audio
// payloads 111, 103 and 0 and on the three rtcp-fb lines for video payload 100.
inline std::string conferenceOffer()
{
    const char *lines[] = {
        "v=0",
        "o=- 1923518516 2 IN IP4 0.0.0.0",
        "s=-",
        "t=0 0",
        "a=group:BUNDLE audio video data",
        "m=audio 1 RTP/SAVPF 111 103 0",
        "c=IN IP4 0.0.0.0",
        "a=rtcp:1 IN IP4 0.0.0.0",
        "a=ice-ufrag:focus1",
        "a=ice-pwd:focuspassword0123456789",
        "a=candidate:1 1 udp 2130706431 127.0.0.1 10000 typ host generation 0",
        "a=fingerprint:sha-256 01:23:45:67:89:AB:CD:EF",
        "a=setup:actpass",
        "a=mid:audio",
        "b=AS:64",
        "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level",
        "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time",
        "a=sendrecv",
        "a=rtcp-mux",
        "a=rtpmap:111 opus/48000/2",
        "a=rtpmap:103 ISAC/16000",
        "a=rtpmap:0 PCMU/8000",
        "a=ssrc:1111 cname:mixed",
        "a=ssrc:1111 msid:mixedmslabel mixedlabelaudio0",
        "a=ssrc:1111 mslabel:mixedmslabel",
        "a=ssrc:1111 label:mixedlabelaudio0",
        "m=video 1 RTP/SAVPF 100 116 117",
        "c=IN IP4 0.0.0.0",
        "a=rtcp:1 IN IP4 0.0.0.0",
        "a=ice-ufrag:focus1",
        "a=ice-pwd:focuspassword0123456789",
        "a=candidate:1 1 udp 2130706431 127.0.0.1 10000 typ host generation 0 network-id 1",
        "a=fingerprint:sha-256 01:23:45:67:89:AB:CD:EF",
        "a=setup:actpass",
        "a=mid:video",
        "b=AS:128",
        "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time",
        "a=sendrecv",
        "a=rtcp-mux",
        "a=rtpmap:100 VP8/90000",
        "a=rtcp-fb:100 ccm fir",
        "a=rtcp-fb:100 nack",
        "a=rtcp-fb:100 nack pli",
        "a=rtpmap:116 red/90000",
        "a=rtcp-fb:116 nack",
        "a=rtpmap:117 ulpfec/90000",
        "a=ssrc:2222 cname:peerA",
        "a=ssrc:2222 msid:streamA trackA",
        "a=ssrc:2222 mslabel:streamA",
        "a=ssrc:2222 label:trackA",
        "m=application 1 DTLS/SCTP 5000",
        "c=IN IP4 0.0.0.0",
        "a=rtcp:1 IN IP4 0.0.0.0",
        "a=ice-ufrag:focus1",
        "a=ice-pwd:focuspassword0123456789",
        "a=fingerprint:sha-256 01:23:45:67:89:AB:CD:EF",
        "a=setup:actpass",
        "a=mid:data",
        "a=sendrecv",
        "a=rtcp-mux",
    };
    std::string text;
    // Each line, the last one included, ends in "\r\n", the SDP line end that linesOf also splits
    // on.
    for (const char *line : lines) {
        text += std::string(line) + "\r\n";
    }
    return text;
}

// Every test gets a fresh engine on the default device table, reporting to a fresh
// RecordingObserver.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { start(tavro_webrtc_media::defaultDevices()); }

    // start can also be called with another device table. The old engine is destroyed first, so it
    // is never left holding a pointer to the observer that the next line replaces. An ASSERT
    // failure here returns only from start, and the test goes on with its failure recorded.
    void start(tavro_webrtc_media::DeviceTable devices)
    {
        engine.reset();
        observer = std::make_unique<RecordingObserver>();
        engine = std::make_unique<tavro_webrtc_media::MediaEngine>(std::move(devices));
        ASSERT_EQ(0, engine->init(observer.get(), {}));
    }

    void TearDown() override
    {
        // start may have left the engine null, and deInit runs only on an engine that exists.
        if (engine) {
            engine->deInit();
        }
        engine.reset();
    }

    // The first camera of the table, given by index only, with an empty name and id.
    tavro_webrtc::device_info camera() const { return tavro_webrtc::device_info{0, "", ""}; }

    // A main stream with a camera and a microphone track, as a join makes it.
    void addMainStream(const std::string &label)
    {
        // As in start, a failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(0, engine->createLocalStream(label));
        const auto cam = camera();
        ASSERT_EQ(0, engine->addVideoTrack(label, label + "_video", &cam, 1280, 720, 30, 1024));
        ASSERT_EQ(0, engine->addAudioTrack(label, label + "_audio"));
    }

    // Applies the offer and returns the answer that the engine creates.
    std::string answerTo(const std::string &offer)
    {
        // Clearing first means waitFor sees only this exchange's events, and back() takes the
        // answer made by this call. texts.at(1) holds the answer SDP and throws if the event has
        // fewer texts. With no AnswerCreated event the result is an empty string.
        observer->clear();
        EXPECT_TRUE(engine->setRemoteDescription(offer, "offer"));
        EXPECT_TRUE(observer->waitFor("RemoteDescriptionSet"));
        EXPECT_EQ(0, engine->createAnswer());
        EXPECT_TRUE(observer->waitFor("AnswerCreated"));
        const auto answers = observer->named("AnswerCreated");
        return answers.empty() ? std::string() : answers.back().texts.at(1);
    }

    // Declared before the engine, so at fixture destruction the engine goes first while its
    // observer still exists.
    std::unique_ptr<RecordingObserver> observer;
    std::unique_ptr<tavro_webrtc_media::MediaEngine> engine;
};

// The lines of an SDP text, without line ends.
inline std::vector<std::string> linesOf(const std::string &text)
{
    // Splits on "\r\n". A last line without a line end is kept, and a trailing "\r\n" adds no
    // empty line because start moves past the end. So "a\r\nb" and "a\r\nb\r\n" both give "a","b",
    // a blank line inside gives "", and a lone "\n" stays in its line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace media_test

#endif
