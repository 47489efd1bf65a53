/*
 * Runs one worker thread that delivers queued observer events in post order and, while capture is
 * on, the level mode is nonzero and a level observer is set, one microphone level reading every
 * kLevelInterval. Any thread queues events with post() and changes the level state through the
 * setters, each of which notifies m_cond so the loop checks again. The loop drains all queued
 * events before it takes a reading, and it releases m_mutex around every observer call, so
 * callbacks may call back into this object. stop() clears all state, then joins the thread, or
 * detaches it when called on the event thread itself.
 */
#include "event_thread.h"

#include <cmath>

namespace tavro_webrtc_media {

// Namespace-scope definition of the static constexpr member, needed before C++17 whenever it is
// odr-used, as when operator+ in run() binds it by reference.
constexpr std::chrono::milliseconds EventThread::kLevelInterval;

// Seeded from random_device, so made-up readings differ from run to run.
EventThread::EventThread() : m_levelRandom(std::random_device{}()) {}

std::shared_ptr<EventThread> EventThread::start()
{
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<EventThread> self(new EventThread());
    // Held while the thread starts: run() locks m_mutex before it does anything else, so it cannot
    // test onEventThread() before m_threadId is written below.
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // The lambda holds its own shared_ptr copy, which keeps the object alive until run() returns.
    self->m_thread = std::thread([self] { self->run(); });
    self->m_threadId = self->m_thread.get_id();
    return self;
}

EventThread::~EventThread()
{
    // The last reference goes either with the engine (after stop() joined)
    // or with the thread itself (after stop() detached it).
    if (m_thread.joinable()) {
        // A std::thread that is still joinable when destroyed calls std::terminate.
        m_thread.detach();
    }
}

void EventThread::setObserver(tavro_webrtc::tavro_media_observer *observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observer = observer;
}

void EventThread::post(Event event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped || m_observer == nullptr) {
        return;
    }
    m_events.push_back(std::move(event));
    m_cond.notify_all();
}

void EventThread::setLevelObserver(tavro_webrtc::tavro_audio_capture_data_db_observer *observer)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The setter on the event thread skips the wait, because the reading that would clear
    // m_levelCallTarget is the caller itself. Any other thread sleeps until no reading targets the
    // replaced observer.
    auto *previous = m_levelObserver;
    m_levelObserver = observer;
    m_cond.notify_all();
    if (previous == nullptr || previous == observer || onEventThread()) {
        return;
    }
    m_cond.wait(lock, [&] { return m_levelCallTarget != previous; });
}

void EventThread::setLevelMode(int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_levelMode = mode;
    m_cond.notify_all();
}

void EventThread::setCapturing(bool capturing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capturing = capturing;
    m_cond.notify_all();
}

void EventThread::setLevelMeter(std::shared_ptr<const PulseLevelMeter> meter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_levelMeter = std::move(meter);
}

void EventThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_events.clear();
        m_observer = nullptr;
        m_levelObserver = nullptr;
        m_levelMeter.reset();
        m_cond.notify_all();
    }
    if (!m_thread.joinable()) {
        return;
    }
    // Joining from the thread itself raises std::system_error, so the running loop is detached
    // instead and ends after the current event returns.
    if (onEventThread()) {
        // Stopped from inside an event: the loop ends once it returns.
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

bool EventThread::onEventThread() const
{
    return std::this_thread::get_id() == m_threadId;
}

bool EventThread::levelsActive() const
{
    return m_capturing && m_levelMode != 0 && m_levelObserver != nullptr;
}

int EventThread::nextLevel(const PulseLevelMeter *meter)
{
    if (meter != nullptr) {
        return meter->level();
    }
    // A voice-like level: a slow swell with some noise, roughly 40 to 85.
    ++m_levelStep;
    // swell lies in [-1, 1], so the result is 62 ± 18 ± 5, from 39 to 85. One swell spans about
    // 126 steps, which is about 1.26 s at 10 ms per reading.
    const double swell = std::sin(static_cast<double>(m_levelStep) * 0.05);
    std::uniform_int_distribution<int> noise(-5, 5);
    return 62 + static_cast<int>(std::lround(swell * 18.0)) + noise(m_levelRandom);
}

void EventThread::run()
{
    // The first reading is due at once.
    auto nextReading = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopped) {
        if (!m_events.empty()) {
            Event event = std::move(m_events.front());
            m_events.pop_front();
            // The observer is read under the lock, but the event runs without it.
            auto *observer = m_observer;
            lock.unlock();
            if (observer != nullptr) {
                event(*observer);
            }
            lock.lock();
            // Goes back to check m_stopped and takes any further event before a reading.
            continue;
        }
        if (levelsActive()) {
            const auto now = std::chrono::steady_clock::now();
            if (now < nextReading) {
                // A notify, such as a new event, wakes this early and the loop decides again.
                m_cond.wait_until(lock, nextReading);
                continue;
            }
            // Timed from now, so a slow callback delays the next reading instead of bunching
            // readings together.
            nextReading = now + kLevelInterval;
            auto *target = m_levelObserver;
            // Marks the observer being called, for setLevelObserver's wait.
            m_levelCallTarget = target;
            // This copy keeps the meter alive for the call even if setLevelMeter replaces it
            // meanwhile.
            const std::shared_ptr<const PulseLevelMeter> meter = m_levelMeter;
            lock.unlock();
            target->onCaptureDataDB(nextLevel(meter.get()));
            lock.lock();
            m_levelCallTarget = nullptr;
            // Wakes any setLevelObserver that waits for this reading to end.
            m_cond.notify_all();
            continue;
        }
        // Nothing is due: sleep until post() or a setter notifies.
        m_cond.wait(lock);
    }
}

} // namespace tavro_webrtc_media
