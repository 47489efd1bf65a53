// A silent PulseAudio output of a test's own on the server that
// scripts/pulse-env set up, so that what the test plays and measures is not
// mixed with the sound of other tests running at the same time; and the
// streams that a test's process has on that server.
#pragma once

#include <string>

namespace tavro_test {

class NullSink {
public:
    // Loads a null sink named `prefix` + the process id; ok() is false when
    // the audio tests are off (TAVRO_AUDIO_TESTS) or the server refused.
    explicit NullSink(const std::string &prefix);
    ~NullSink(); // unloads it
    NullSink(const NullSink &) = delete;
    NullSink &operator=(const NullSink &) = delete;

    bool ok() const { return !m_module.empty(); }
    const std::string &name() const { return m_name; }
    std::string monitor() const { return m_name + ".monitor"; }

private:
    std::string m_name;
    std::string m_module; // the server's module index
};

// How many streams of this process of a kind ("sink-inputs": what it plays,
// "source-outputs": what it records) the sound server has, or with
// `runningOnly` those not paused (corked); -1 when it cannot tell.
int ownStreams(const std::string &kind, bool runningOnly = false);

} // namespace tavro_test
