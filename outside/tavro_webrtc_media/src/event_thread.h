// The engine's own thread: it raises every observer event and every
// microphone level reading.
#ifndef TAVRO_WEBRTC_MEDIA_EVENT_THREAD_H
#define TAVRO_WEBRTC_MEDIA_EVENT_THREAD_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "pulse_audio.h"
#include "tavro_webrtc_interface.h"

namespace tavro_webrtc_media {

// Threads: the event thread owns the level generator (the meter it reads
// keeps its own thread) and is the only thread
// that calls the observers. Every other member is guarded by m_mutex, which
// is never held while an observer runs. Any thread may call the public
// operations, the event thread too (from inside an event).
//
// The running thread holds a shared_ptr to its EventThread, so an engine that
// is deleted from inside one of its own events leaves the thread a valid
// object to finish on.
class EventThread : public std::enable_shared_from_this<EventThread> {
public:
    using Event = std::function<void(tavro_webrtc::tavro_media_observer &)>;

    // Makes the object and starts its thread.
    static std::shared_ptr<EventThread> start();

    EventThread(const EventThread &) = delete;
    EventThread &operator=(const EventThread &) = delete;
    ~EventThread();

    // The observer that later events go to; events posted while none is set
    // are dropped.
    void setObserver(tavro_webrtc::tavro_media_observer *observer);

    // Queues one event; dropped after stop() or while no observer is set.
    void post(Event event);

    // Replaces the level observer. When this returns, the observer that was
    // replaced is not being called and will not be called again (unless the
    // caller is the event thread itself, inside that very reading).
    void setLevelObserver(tavro_webrtc::tavro_audio_capture_data_db_observer *observer);
    void setLevelMode(int mode);
    void setCapturing(bool capturing);
    // The meter whose level later readings report; null: made-up readings.
    void setLevelMeter(std::shared_ptr<const PulseLevelMeter> meter);

    // Ends the thread: queued events are dropped, and when this returns no
    // event or reading runs any more (called from the event thread itself,
    // the current one is the last).
    void stop();

    bool onEventThread() const;

    static constexpr std::chrono::milliseconds kLevelInterval{10};

private:
    EventThread();
    void run();
    bool levelsActive() const;                   // m_mutex held
    int nextLevel(const PulseLevelMeter *meter); // event thread only

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Event> m_events;
    tavro_webrtc::tavro_media_observer *m_observer = nullptr;
    tavro_webrtc::tavro_audio_capture_data_db_observer *m_levelObserver = nullptr;
    tavro_webrtc::tavro_audio_capture_data_db_observer *m_levelCallTarget = nullptr;
    int m_levelMode = 0;
    bool m_capturing = false;
    std::shared_ptr<const PulseLevelMeter> m_levelMeter;
    bool m_stopped = false;
    std::thread m_thread;
    std::thread::id m_threadId;

    // Event thread only.
    std::mt19937 m_levelRandom;
    unsigned m_levelStep = 0;
};

} // namespace tavro_webrtc_media

#endif
