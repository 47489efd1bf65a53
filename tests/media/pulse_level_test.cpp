// The sound devices and the measured microphone level, against the PulseAudio
// server of scripts/pulse-env with a null output of the test's own (skipped
// when the audio tests are off).

#include "media_engine.h"
#include "pulse_audio.h"
#include "recording_observer.h"

#include "tavro_test_support/null_sink.h"
#include "tavro_test_support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using media_test::CountingLevelObserver;
using tavro_webrtc_media::levelOf;

namespace {

// The amplitude is a fraction of full scale, 16 samples per period, rounded to the nearest sample;
// at 16000 samples per second that is a 1 kHz tone.
std::vector<std::int16_t> sine(double amplitude, std::size_t count)
{
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * 32767.0 * std::sin(i * 2 * M_PI / 16.0)));
    }
    return samples;
}

// The expected levels are 100 plus the RMS in dB of full scale, rounded: full-scale square RMS 1
// gives 100; the 0.001 sine peaks at 33, RMS about 0.00071, -63 dB, 37; plus or minus one gives
// RMS 1/32767, about -90 dB, 10.
TEST(PulseLevel, LevelIsHundredPlusDecibelsOfFullScale)
{
    const std::vector<std::int16_t> silence(160, 0);
    const std::vector<std::int16_t> square{32767, -32767, 32767, -32767};
    const struct {
        const char *what;
        std::vector<std::int16_t> samples;
        int level;
    } cases[] = {
        {"silence", silence, 0},
        {"nothing", {}, 0},
        {"full-scale square", square, 100},
        {"sine at 0.1", sine(0.1, 160), 77}, // RMS 0.0707: -23 dB
        {"sine at 0.001", sine(0.001, 160), 37},
        {"one step of noise", {1, -1, 1, -1}, 10},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(levelOf(c.samples.data(), c.samples.size()), c.level) << c.what;
    }
}

// A tone written into a sink by pacat until stopped.
class Tone {
public:
    explicit Tone(const std::string &sink)
    {
        const std::string command = "pacat --playback --device=" + sink +
                                    " --format=s16le --rate=16000 --channels=1 --raw 2>/dev/null";
        // pacat reads raw signed 16-bit little-endian mono at 16000 Hz from the pipe and plays it
        // into the sink.
        m_pipe = ::popen(command.c_str(), "w");
        if (m_pipe != nullptr) {
            m_thread = std::thread([this] {
                // Each chunk holds 1600 samples, 0.1 s at 16000 Hz, at 0.3 of full scale.
                const std::vector<std::int16_t> chunk = sine(0.3, 1600);
                // Writing stops on the flag or on a short write, for instance when pacat exits.
                while (!m_stop.load() &&
                       std::fwrite(chunk.data(), sizeof(std::int16_t), chunk.size(), m_pipe) == chunk.size()) {
                    // The flush pushes each chunk to pacat at once instead of leaving it in the
                    // stdio buffer.
                    std::fflush(m_pipe);
                }
            });
        }
    }
    ~Tone() { stop(); }
    bool ok() const { return m_pipe != nullptr; }
    void stop()
    {
        // The writer thread is joined before pclose, so it never writes to a closed stream; a
        // second call finds nothing to join or close.
        m_stop.store(true);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_pipe != nullptr) {
            ::pclose(m_pipe);
            m_pipe = nullptr;
        }
    }

private:
    FILE *m_pipe = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(PulseLevel, EngineListsTheServersDevicesAndMeasuresTheChosenInput)
{
    tavro_test::NullSink sink("tavro_level_");
    if (!sink.ok()) {
        GTEST_SKIP() << "no PulseAudio server for the audio tests";
    }
    // The variable named by kDevicesVariable is cleared before the engine is built without a
    // device argument; the lists below must then contain the test's sink and its monitor.
    unsetenv(tavro_webrtc_media::kDevicesVariable);
    tavro_webrtc_media::MediaEngine engine;
    std::vector<tavro_webrtc::device_info> speakers, microphones;
    engine.getSpeakerDevices(speakers);
    engine.getMicrophoneDevices(microphones);
    auto find = [](const std::vector<tavro_webrtc::device_info> &list, const std::string &name) {
        return std::find_if(list.begin(), list.end(),
                            [&](const tavro_webrtc::device_info &d) { return d.name.find(name) != std::string::npos; });
    };
    EXPECT_NE(find(speakers, sink.name()), speakers.end());
    // The sink's monitor captures what is played into the sink, so it is chosen as microphone to
    // measure the tone.
    const auto monitor = find(microphones, sink.monitor());
    ASSERT_NE(monitor, microphones.end());

    CountingLevelObserver levels;
    ASSERT_EQ(0, engine.setMicrophoneDevice(monitor->index));
    ASSERT_EQ(0, engine.setAudioCaptureDataDbObserver(&levels));
    ASSERT_EQ(0, engine.setAudioCaptureDataDbMode(1));
    ASSERT_EQ(0, engine.initMicrophoneCapture());
    ASSERT_EQ(0, engine.startMicrophoneCapture());

    // Silence: low readings.
    ASSERT_TRUE(levels.waitFor(30));
    auto last = [&](std::size_t n) {
        const std::vector<int> all = levels.levels();
        // Returns the last n readings, or all of them when fewer exist; the cast is for iterator
        // arithmetic.
        return std::vector<int>(all.end() - static_cast<long>(std::min(n, all.size())), all.end());
    };
    for (int db : last(20)) {
        EXPECT_LT(db, 30);
    }

    // A tone at 0.3 of full scale reads about 100 - 13.
    Tone tone(sink.name());
    ASSERT_TRUE(tone.ok());
    EXPECT_TRUE(tavro_test::waitUntil(
        [&] {
            const std::vector<int> recent = last(1);
            return !recent.empty() && recent[0] >= 80 && recent[0] <= 92;
        },
        20s));
    tone.stop();
    // After the tone stops, the last five readings must fall back below 30.
    EXPECT_TRUE(tavro_test::waitUntil(
        [&] {
            const std::vector<int> recent = last(5);
            return std::all_of(recent.begin(), recent.end(), [](int db) { return db < 30; });
        },
        20s));

    // The observer is cleared and capture stopped before deInit, the reverse of the setup order.
    ASSERT_EQ(0, engine.setAudioCaptureDataDbObserver(nullptr));
    ASSERT_EQ(0, engine.stopMicrophoneCapture());
    engine.deInit();
}

} // namespace
