// A silent PulseAudio output of a test's own on the server that
// scripts/pulse-env set up, so that what the test plays and measures is not
// mixed with the sound of other tests running at the same time.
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

} // namespace tavro_test
