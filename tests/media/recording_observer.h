// An observer that records every engine event with the thread it came on.
#ifndef TAVRO_TESTS_MEDIA_RECORDING_OBSERVER_H
#define TAVRO_TESTS_MEDIA_RECORDING_OBSERVER_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tavro_test_support/event_recorder.h"
#include "tavro_webrtc_interface.h"

namespace media_test {

// One recorded callback: `texts` holds its string arguments in callback order, `number` its
// integer argument, `stats` its statistics.
struct Event {
    Event(std::string n, std::vector<std::string> t = {}) : name(std::move(n)), texts(std::move(t)) {}

    std::string name; // the operation without "on"
    std::vector<std::string> texts;
    int number = 0;
    tavro_webrtc::stats_info stats;
    std::thread::id thread;
};

class RecordingObserver : public tavro_webrtc::tavro_media_observer {
public:
    // Runs inside every event, after it was recorded (on the event thread).
    std::function<void(const Event &)> hook;

    void onAddStream(const std::string &kind, const std::string &label) override
    {
        record({"AddStream", {kind, label}});
    }
    void onRemoveStream(const std::string &kind, const std::string &label) override
    {
        record({"RemoveStream", {kind, label}});
    }
    void onIceConnectionChange(const std::string &peer, int state) override
    {
        // The connection state goes into `number`; the peer is the only text.
        Event e{"IceConnectionChange", {peer}};
        e.number = state;
        record(e);
    }
    void onRenegotiationNeeded(const std::string &peer) override { record({"RenegotiationNeeded", {peer}}); }
    void onAnswerCreated(const std::string &peer, const std::string &sdp) override
    {
        record({"AnswerCreated", {peer, sdp}});
    }
    void onLocalDescriptionSet(const std::string &peer, const std::string &sdp) override
    {
        record({"LocalDescriptionSet", {peer, sdp}});
    }
    void onRemoteDescriptionSet(const std::string &peer) override { record({"RemoteDescriptionSet", {peer}}); }
    void onIceCandidate(const std::string &candidate, const std::string &mid, int index, const std::string &password,
                        const std::string &hash, const std::string &fingerprint) override
    {
        // The index is left out of `texts`, so the password is texts[2], the hash texts[3] and the
        // fingerprint texts[4].
        Event e{"IceCandidate", {candidate, mid, password, hash, fingerprint}};
        e.number = index;
        record(e);
    }
    void onStats(const tavro_webrtc::stats_info &stats) override
    {
        Event e{"Stats"};
        e.stats = stats;
        record(e);
    }

    std::vector<Event> events() const { return m_events.events(); }

    std::vector<Event> named(const std::string &name) const
    {
        return m_events.matching([&](const Event &e) { return e.name == name; });
    }

    // Waits (at most 5 s) until `count` events of that name have arrived.
    bool waitFor(const std::string &name, std::size_t count = 1) const
    {
        return m_events.waitFor([&](const Event &e) { return e.name == name; }, tavro_test::kWaitLimit, count);
    }

    void clear() { m_events.clear(); }

private:
    // The thread id is stamped before the event is stored, and the hook runs only after storing,
    // so a waiter can see the event while the hook still blocks the engine thread.
    void record(Event e)
    {
        e.thread = std::this_thread::get_id();
        m_events.add(e);
        if (hook) {
            hook(e);
        }
    }

    tavro_test::EventRecorder<Event> m_events;
};

// Counts level readings; optionally slow, to catch a reading in flight.
class CountingLevelObserver : public tavro_webrtc::tavro_audio_capture_data_db_observer {
public:
    explicit CountingLevelObserver(std::chrono::milliseconds delay = std::chrono::milliseconds(0)) : m_delay(delay) {}

    // The reading and the thread are stored together under the lock, so index i of both lists
    // belongs to one call; the delay runs without the lock, so count() and inside() can be read
    // while a callback is still in flight.
    void onCaptureDataDB(int db) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_inside = true;
            m_levels.push_back(db);
            m_threads.push_back(std::this_thread::get_id());
        }
        m_cond.notify_all();
        std::this_thread::sleep_for(m_delay);
        std::lock_guard<std::mutex> lock(m_mutex);
        // `inside` falls back to false only after the delay, which is what the clearing test looks
        // at.
        m_inside = false;
    }

    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_levels.size();
    }
    bool inside() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_inside;
    }
    std::vector<int> levels() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_levels;
    }
    std::vector<std::thread::id> threads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    bool waitFor(std::size_t n) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits at most 5 s for at least n readings in total, not n new ones; it returns false on
        // timeout.
        return m_cond.wait_for(lock, std::chrono::seconds(5), [&] { return m_levels.size() >= n; });
    }

private:
    std::chrono::milliseconds m_delay;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    bool m_inside = false;
    std::vector<int> m_levels;
    std::vector<std::thread::id> m_threads;
};

} // namespace media_test

#endif
