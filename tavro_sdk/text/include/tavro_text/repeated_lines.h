#pragma once

// Log lines that repeat: a line of one kind from one sender (the same refusal,
// the same kind of stanza) is written once per interval; the lines left out
// meanwhile are counted, and the next line of that kind and sender that is
// written says how many there were. A storm from one sender costs one line per
// interval instead of one per stanza.
//
// Threads: any; one mutex guards the table, held only for the lookup.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <unordered_map>

namespace tavro_text {

// How often a repeating line is written.
inline constexpr std::chrono::seconds kRepeatInterval{10};

// What RepeatedLines::Take answers: whether to write the line, and how many of
// its kind were left out since the last one written.
struct RepeatedLine {
    bool due = false;
    uint64_t left = 0;
    explicit operator bool() const { return due; }
};

// Written at the end of a line that is due: nothing when none was left out.
inline std::ostream &operator<<(std::ostream &out, const RepeatedLine &line)
{
    if (line.left > 0) {
        out << " (" << line.left << " more like it not logged)";
    }
    return out;
}

class RepeatedLines {
public:
    using Clock = std::chrono::steady_clock;

    // At most maxKeys senders and kinds are told apart; past that, the lines of
    // the senders and kinds not yet known share one entry, whatever their kind
    // (a sender names the kinds of its stanzas, so they cannot grow the
    // table).
    explicit RepeatedLines(Clock::duration interval = kRepeatInterval, size_t maxKeys = 1024)
        : m_interval(interval), m_maxKeys(maxKeys < 2 ? 2 : maxKeys)
    {
    }

    // The line of `kind` from `sender` (an address; only its first 100 bytes
    // tell senders apart).
    RepeatedLine Take(const std::string &sender, const std::string &kind) { return Take(sender, kind, Clock::now()); }

    RepeatedLine Take(const std::string &sender, const std::string &kind, Clock::time_point now)
    {
        std::string key = sender.substr(0, 100);
        key += '\n';
        key += kind;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_entries.find(key);
        if (found == m_entries.end()) {
            if (m_entries.size() + 1 >= m_maxKeys) {
                Forget(now);
            }
            if (m_entries.size() + 1 >= m_maxKeys) {
                key = "(other senders)";
                found = m_entries.find(key);
            }
        }
        if (found == m_entries.end()) {
            m_entries.emplace(std::move(key), Entry{now, 0});
            return RepeatedLine{true, 0};
        }
        Entry &entry = found->second;
        if (now - entry.written < m_interval) {
            ++entry.left;
            return RepeatedLine{false, 0};
        }
        RepeatedLine line{true, entry.left};
        entry.written = now;
        entry.left = 0;
        return line;
    }

    void SetInterval(Clock::duration interval)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interval = interval;
    }

private:
    struct Entry {
        Clock::time_point written;
        uint64_t left;
    };

    // Drops the entries whose interval is over and that left nothing out
    // (needs m_mutex).
    void Forget(Clock::time_point now)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.left == 0 && now - it->second.written >= m_interval) {
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    Clock::duration m_interval;
    size_t m_maxKeys;
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace tavro_text
