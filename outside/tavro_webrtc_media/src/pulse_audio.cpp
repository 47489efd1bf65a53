/*
 * Talks to a PulseAudio server through a private mainloop that the calling thread runs in bounded
 * slices. listPulseDevices connects, requests the sink and source lists together and runs the loop
 * until both report their end. PulseLevelMeter::start makes the same kind of connection on its own
 * thread, opens a 16 kHz mono record stream, and turns each 10 ms window of samples into a level
 * through levelOf. Connection owns the mainloop, context and stream and frees them together. Every
 * wait is bounded by one deadline taken from the caller's limit, so a missing server ends in false
 * or null rather than a hang.
 */
#include "pulse_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>

#include <pulse/pulseaudio.h>

namespace tavro_webrtc_media {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 16000;
// 16000 / 100 = 160 samples; onRead publishes a level each time this many have accumulated.
constexpr std::size_t kWindow = kRate / 100; // samples in 10 ms
// Caps how long one poll may block, so the deadline and the meter's stop flag are checked at least
// this often.
constexpr std::chrono::milliseconds kSlice{20};
// Longer than this without data and the recording loop forces the level to 0, so a stalled source
// does not keep showing its last reading.
constexpr std::chrono::milliseconds kQuiet{200};

// One client connection on a mainloop of its own that this thread runs in
// bounded slices; everything is freed by the destructor.
class Connection {
public:
    Connection() : m_loop(pa_mainloop_new())
    {
        if (m_loop != nullptr) {
            m_context = pa_context_new(pa_mainloop_get_api(m_loop), "tavro_webrtc_media");
        }
    }
    // Freed in dependency order: the stream belongs to the context, and the context runs on the
    // loop's API.
    ~Connection()
    {
        if (m_stream != nullptr) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context != nullptr) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop != nullptr) {
            pa_mainloop_free(m_loop);
        }
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs the loop for at most one slice; false when the loop failed.
    bool runSlice()
    {
        // The timeout here is in microseconds: 20 ms becomes 20000.
        if (pa_mainloop_prepare(m_loop, static_cast<int>(kSlice.count()) * 1000) < 0) {
            return false;
        }
        return pa_mainloop_poll(m_loop) >= 0 && pa_mainloop_dispatch(m_loop) >= 0;
    }

    // Runs the loop until `done` holds (true), or it failed, `failed` holds,
    // or the deadline passed (false).
    bool runUntil(const std::function<bool()> &done, const std::function<bool()> &failed, Clock::time_point deadline)
    {
        while (!done()) {
            // Checking `failed` before each slice returns at once when the context or stream has
            // gone bad, instead of waiting out the deadline.
            if (failed() || Clock::now() >= deadline || !runSlice()) {
                return false;
            }
        }
        return true;
    }

    // Connects without starting a server; false when none is ready by then.
    bool connect(Clock::time_point deadline)
    {
        if (m_context == nullptr || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return false;
        }
        return runUntil([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; },
                        [this] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)); }, deadline);
    }

    pa_context *context() const { return m_context; }
    pa_stream *m_stream = nullptr; // owned

private:
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};

struct Listing {
    std::vector<PulseDevice> *sinks;
    std::vector<PulseDevice> *sources;
    // listPulseDevices waits for this to reach 2, one end per list.
    int done = 0; // lists finished
    bool failed = false;
};

template <typename Info>
void addDevice(const Info *info, int eol, Listing *listing, std::vector<PulseDevice> *into)
{
    if (eol != 0) {
        // A negative eol marks a failed request; once set, failed stays true, and the end still
        // counts toward done.
        listing->failed = listing->failed || eol < 0;
        ++listing->done;
        return;
    }
    if (info != nullptr && info->name != nullptr) {
        // Falls back to the name when the server gives no description.
        into->push_back({info->name, info->description != nullptr ? info->description : info->name});
    }
}

// The recording side of one meter: the samples of the window being filled.
struct Recording {
    std::atomic<int> *level;
    std::vector<std::int16_t> window;
    Clock::time_point lastData = Clock::now();
};

// Samples carry over between calls: 250 samples arriving yield one level after the first 160, and
// the other 90 wait for the next fragment.
void onRead(pa_stream *stream, size_t, void *userdata)
{
    auto *recording = static_cast<Recording *>(userdata);
    const void *data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0) {
            return;
        }
        if (bytes == 0) {
            return;
        }
        // A null pointer with a nonzero size is a gap with no samples, but it must still be
        // dropped to move on.
        if (data != nullptr) {
            const auto *samples = static_cast<const std::int16_t *>(data);
            for (std::size_t i = 0; i < bytes / sizeof(std::int16_t); ++i) {
                recording->window.push_back(samples[i]);
                if (recording->window.size() == kWindow) {
                    recording->level->store(levelOf(recording->window.data(), kWindow));
                    recording->window.clear();
                }
            }
            recording->lastData = Clock::now();
        }
        pa_stream_drop(stream);
    }
}

} // namespace

std::string listedName(const PulseDevice &device)
{
    // For example, {"alsa_input.x", "Mic"} lists as "Mic (alsa_input.x)", while an empty
    // description or one equal to the name gives the name alone.
    if (device.description.empty() || device.description == device.name) {
        return device.name;
    }
    return device.description + " (" + device.name + ")";
}

bool listPulseDevices(std::vector<PulseDevice> *sinks, std::vector<PulseDevice> *sources,
                      std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    Connection connection;
    if (!connection.connect(deadline)) {
        return false;
    }
    Listing listing{sinks, sources};
    // Both requests are issued before the loop runs, so one wait under one deadline answers both.
    pa_operation *sinkList = pa_context_get_sink_info_list(
        connection.context(),
        [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
            auto *l = static_cast<Listing *>(userdata);
            addDevice(info, eol, l, l->sinks);
        },
        &listing);
    pa_operation *sourceList = pa_context_get_source_info_list(
        connection.context(),
        [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
            auto *l = static_cast<Listing *>(userdata);
            addDevice(info, eol, l, l->sources);
        },
        &listing);
    const bool started = sinkList != nullptr && sourceList != nullptr;
    const bool done = started &&
                      connection.runUntil([&] { return listing.done == 2; }, [&] { return listing.failed; }, deadline);
    // Both operations are cancelled even after success, so no callback can write into the
    // stack-held Listing once this function returns.
    for (pa_operation *operation : {sinkList, sourceList}) {
        if (operation != nullptr) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
        }
    }
    return done && !listing.failed;
}

int levelOf(const std::int16_t *samples, std::size_t count)
{
    // An empty window counts as silence.
    if (count == 0) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double s = samples[i] / 32768.0;
        sum += s * s;
    }
    const double rms = std::sqrt(sum / static_cast<double>(count));
    if (rms <= 0) {
        return 0;
    }
    // A full-scale sample gives an RMS near 1 and a level near 100. An RMS of 0.01 gives 100 - 40
    // = 60. Anything below 1e-5 goes negative and is clamped to 0.
    const double level = 100.0 + 20.0 * std::log10(rms);
    return static_cast<int>(std::lround(std::clamp(level, 0.0, 100.0)));
}

std::unique_ptr<PulseLevelMeter> PulseLevelMeter::start(const std::string &source, std::chrono::milliseconds limit)
{
    std::unique_ptr<PulseLevelMeter> meter(new PulseLevelMeter());
    std::promise<bool> ready;
    std::future<bool> answer = ready.get_future();
    // The thread reaches the meter through this pointer, so the meter must outlive it; the
    // destructor joins the thread.
    PulseLevelMeter *self = meter.get();
    meter->m_thread = std::thread([self, source, limit, ready = std::move(ready)]() mutable {
        const auto deadline = Clock::now() + limit;
        Connection connection;
        Recording recording{&self->m_level, {}};
        recording.window.reserve(kWindow);
        bool ok = connection.connect(deadline);
        if (ok) {
            const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, kRate, 1};
            connection.m_stream = pa_stream_new(connection.context(), "level", &sampleFormat, nullptr);
            ok = connection.m_stream != nullptr;
        }
        if (ok) {
            pa_stream *stream = connection.m_stream;
            pa_stream_set_read_callback(stream, onRead, &recording);
            pa_buffer_attr attr;
            attr.maxlength = static_cast<uint32_t>(-1);
            attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
            // Asks the server to deliver one window's bytes (320) at a time;
            // PA_STREAM_ADJUST_LATENCY lets the server size its buffering to match.
            attr.fragsize = static_cast<uint32_t>(kWindow * sizeof(std::int16_t));
            ok = pa_stream_connect_record(stream, source.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) >= 0 &&
                 connection.runUntil([stream] { return pa_stream_get_state(stream) == PA_STREAM_READY; },
                                     [stream] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)); }, deadline);
        }
        // The result is reported exactly once, before any recording, so start can wait on it.
        ready.set_value(ok);
        if (!ok) {
            return;
        }
        // Restarts the quiet timer, so the time spent connecting is not taken for silence.
        recording.lastData = Clock::now();
        while (!self->m_stop.load() && connection.runSlice()) {
            if (Clock::now() - recording.lastData > kQuiet) {
                self->m_level.store(0);
            }
        }
        // Unhooked before `recording`, which lives on this thread's stack, goes away while the
        // stream still exists until the Connection destructor.
        pa_stream_set_read_callback(connection.m_stream, nullptr, nullptr);
    });
    // The thread answers by the deadline; the margin covers a loaded machine.
    if (answer.wait_for(limit + std::chrono::seconds(5)) != std::future_status::ready || !answer.get()) {
        // Destroying the meter sets the stop flag and joins, so a thread still connecting ends by
        // its own deadline.
        meter.reset();
        return nullptr;
    }
    return meter;
}

PulseLevelMeter::~PulseLevelMeter()
{
    // The recording loop reads this between slices, so the join waits at most about one slice plus
    // dispatch.
    m_stop.store(true);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace tavro_webrtc_media
