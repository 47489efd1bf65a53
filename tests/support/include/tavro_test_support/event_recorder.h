// Events that other threads report (callbacks, observers), kept in arrival
// order for a test to read and to wait for. Any thread adds; every member
// takes the recorder's lock, and no predicate may call back into it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavro_test_support/wait.h"

namespace tavro_test {

template <typename Event>
class EventRecorder {
public:
    using Predicate = std::function<bool(const Event &)>;

    // Notifies under the lock: a waiter that sees the event may destroy the
    // recorder at once, so add() touches nothing of it after the unlock.
    void add(Event event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(event));
        m_changed.notify_all();
    }
    std::vector<Event> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    // Forgets every event after the first `count`: what a setup step that
    // was tried again reported the first time.
    void truncate(size_t count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (count < m_events.size()) {
            m_events.resize(count);
        }
    }
    // The events for which pred holds, in order.
    std::vector<Event> matching(const Predicate &pred) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Event> out;
        for (const Event &event : m_events) {
            if (pred(event)) {
                out.push_back(event);
            }
        }
        return out;
    }
    // True once `count` recorded events satisfy pred; false when the limit
    // passes first.
    bool waitFor(const Predicate &pred, std::chrono::milliseconds limit = kWaitLimit, size_t count = 1) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] {
            size_t found = 0;
            for (const Event &event : m_events) {
                found += pred(event) ? 1 : 0;
            }
            return found >= count;
        });
    }
    // The first event that satisfies pred, once it has come; nothing when
    // the limit passes first.
    std::optional<Event> waitForFirst(const Predicate &pred, std::chrono::milliseconds limit = kWaitLimit) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::optional<Event> found;
        m_changed.wait_for(lock, limit, [&] {
            for (const Event &event : m_events) {
                if (pred(event)) {
                    found = event;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// For recorders of text events: the event starts with prefix.
inline std::function<bool(const std::string &)> startsWith(std::string prefix)
{
    return [prefix = std::move(prefix)](const std::string &event) { return event.rfind(prefix, 0) == 0; };
}

} // namespace tavro_test
