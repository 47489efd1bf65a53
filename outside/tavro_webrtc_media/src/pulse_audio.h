// The engine's view of a PulseAudio server: its sinks and sources, and the
// level of one source, measured while the microphone captures.
#ifndef TAVRO_WEBRTC_MEDIA_PULSE_AUDIO_H
#define TAVRO_WEBRTC_MEDIA_PULSE_AUDIO_H

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavro_webrtc_media {

struct PulseDevice {
    std::string name;        // the server's name, e.g. "tavro_null.monitor"
    std::string description; // what the server shows to people
};

// The name the engine lists for a device: the description followed by the
// server's name in brackets, or the name alone when the two are equal, so
// that the name a sound system gives (which is the server's name) is
// contained in it.
std::string listedName(const PulseDevice &device);

// Asks the server that PULSE_SERVER (or the user's default) names for its
// sinks and sources, in its order. Starts no server. False when none answers
// within `limit`.
bool listPulseDevices(std::vector<PulseDevice> *sinks, std::vector<PulseDevice> *sources,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

// The level reading of 16-bit samples: 100 plus their RMS in dB of full
// scale, within 0 and 100 (silence is 0, a full-scale square wave 100).
int levelOf(const std::int16_t *samples, std::size_t count);

// Records one source on a thread of its own and keeps the level of the last
// 10 ms. Threads: the recording thread writes m_level and reads m_stop; any
// thread may read level().
class PulseLevelMeter {
public:
    // Starts recording `source`; null when the server does not answer or the
    // source cannot be recorded within `limit`.
    static std::unique_ptr<PulseLevelMeter> start(const std::string &source,
                                                  std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    ~PulseLevelMeter(); // stops recording and joins the thread

    PulseLevelMeter(const PulseLevelMeter &) = delete;
    PulseLevelMeter &operator=(const PulseLevelMeter &) = delete;

    // The level of the last 10 ms recorded; 0 when nothing came for 200 ms.
    int level() const { return m_level.load(); }

private:
    PulseLevelMeter() = default;

    std::atomic<int> m_level{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace tavro_webrtc_media

#endif
