// Shared pieces of the Jingle tests: a client that believes it has joined a
// room without connecting, a callback that records the Jingle and participant
// events, and text helpers for comparing stanzas.
#pragma once

#include <atomic>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "TavroRtcSignal.h"
#include "rtc_test_util.h"

namespace jingle_test {

inline const char kOwnJid[] = "10001@tavro.local/ep-alice";
inline const char kEndpoint[] = "ep-alice";
inline const char kRoomJid[] = "9000001@conference.tavro.local";
inline const char kFocusJid[] = "focus@auth.tavro.local";
inline const char kFocusFullJid[] = "focus@auth.tavro.local/focus";

// A client with its own JID, room and focus set as after a login and a join.
class JingleSignal : public TavroRtcSignal {
public:
    JingleSignal()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = "tavro.local";
        m_uid = "10001";
        m_endpoint = kEndpoint;
        m_ownJid = kOwnJid;
        m_roomJid = kRoomJid;
        m_focusJid = kFocusJid;
    }
    ~JingleSignal() override { StopTransport(); }

    void setFocus(const std::string &focus)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_focusJid = focus;
    }
    void setSession(const std::string &initiator, const std::string &sid)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initiator = initiator;
        m_sid = sid;
    }
    void addRecorder(const std::string &jid)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recorders.push_back(jid);
    }
    std::vector<std::string> recorders() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_recorders;
    }
    std::map<std::string, source_info> localSources() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_localSources;
    }
    std::vector<user_info> users() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_users;
    }
};

// Records the Jingle and participant events in arrival order.
class RecordingCallback : public NullRtcCallback {
public:
    struct SourceEvent {
        std::string from, to;
        std::vector<source_info> sources;
    };

    void onSessionInitiate(const std::string &from, const std::string &to, const std::string &sdp) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        events.push_back("SessionInitiate");
        offers.push_back(sdp);
        offerFrom = from;
        offerTo = to;
        m_changed.notify_all();
    }
    void onSourceAdd(const std::string &from, const std::string &to, const std::vector<source_info> &s) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        events.push_back("SourceAdd");
        added.push_back({from, to, s});
        m_changed.notify_all();
    }
    void onSourceRemove(const std::string &from, const std::string &to, const std::vector<source_info> &s) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        events.push_back("SourceRemove");
        removed.push_back({from, to, s});
        m_changed.notify_all();
    }
    void onUpdateUserList(const user_info &user) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        events.push_back("UpdateUser " + user.userJid);
        updates.push_back(user);
        m_changed.notify_all();
    }
    void onAnnotate(const std::string &action, const std::string &, const std::string &from) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        events.push_back("Annotate " + action + " " + from);
        m_changed.notify_all();
    }
    void onNotifyRecord(const std::string &jid, bool on) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        events.push_back(std::string("NotifyRecord ") + jid + (on ? " on" : " off"));
        m_changed.notify_all();
    }
    // Counted apart from the events: a connection attempt that fails.
    void onNetworkError() override { ++networkErrors; }
    std::atomic<int> networkErrors{0};

    // Waits until `count` events start with prefix.
    bool waitFor(const std::string &prefix, std::chrono::milliseconds timeout, size_t count = 1)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] {
            size_t found = 0;
            for (const auto &e : events) {
                if (e.rfind(prefix, 0) == 0) {
                    ++found;
                }
            }
            return found >= count;
        });
    }

    // Written under m_lock; tests read them once the client is idle (direct
    // calls) or after waitFor.
    std::vector<std::string> events;
    std::vector<std::string> offers;
    std::string offerFrom, offerTo;
    std::vector<SourceEvent> added, removed;
    std::vector<user_info> updates;

    std::mutex m_lock;

private:
    std::condition_variable m_changed;
};

// The stanza with its random numbers (iq ids, candidate ids) made fixed.
inline std::string Normalized(const std::string &stanza)
{
    static const std::regex iqId("id=\"[0-9]+:win\"");
    static const std::regex candidateId("(<candidate [^>]*) id=\"[0-9]+\"");
    std::string out = std::regex_replace(stanza, iqId, "id=\"ID:win\"");
    return std::regex_replace(out, candidateId, "$1 id=\"N\"");
}

// The text with the first occurrence of `what` replaced (unchanged when
// there is none).
inline std::string ReplaceFirst(std::string text, const std::string &what, const std::string &with)
{
    size_t pos = text.find(what);
    if (pos != std::string::npos) {
        text.replace(pos, what.size(), with);
    }
    return text;
}

inline std::string Field(const source_info &s)
{
    return s.media + "|" + s.ssrc + "|" + s.cname + "|" + s.msid + "|" + s.mslabel + "|" + s.label;
}

} // namespace jingle_test
