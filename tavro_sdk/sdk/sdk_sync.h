// Small synchronisation helpers of the facade.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

// A manual-reset event: once set it stays set, and every wait returns at
// once, until Reset. Any thread may call any member.
class ManualResetEvent {
public:
    ManualResetEvent() = default;
    ManualResetEvent(const ManualResetEvent &) = delete;
    ManualResetEvent &operator=(const ManualResetEvent &) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set or the timeout has passed; true when set.
    bool WaitFor(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    bool m_set = false;
};

// A text that one thread replaces while others read it: every read is a
// whole copy, never a torn one.
class SharedText {
public:
    SharedText() = default;
    SharedText(const SharedText &) = delete;
    SharedText &operator=(const SharedText &) = delete;

    std::string Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }
    void Set(std::string text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.swap(text);
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};
