// Shared pieces of the room, control and whiteboard tests: a client whose
// frames are taken instead of sent, a callback that writes every event as
// one line of text, and real clients of the local conference service.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TavroRtcSignal.h"
#include "tavro_test_support/event_recorder.h"
#include "tavro_test_support/sign_in.h"
#include "tavro_test_support/wait.h"

// Every event as "name|arg|arg...". Flags are 0 or 1.
class EventLog : public TavroRtcCallback {
public:
    static std::string User(const user_info &u)
    {
        return u.userJid + "|" + u.nickname + "|" + u.video.ssrc + "|" + u.video.label + "|" + u.screen.ssrc + "|" +
               u.screen.label + "|" + B(u.isModerator) + B(u.audioMuted) + B(u.videoMuted);
    }

    void onSessionInitiate(const std::string &from, const std::string &to, const std::string &) override
    {
        add("onSessionInitiate|" + from + "|" + to);
    }
    void onTransportInfo(const std::string &, const std::string &, const std::string &) override
    {
        add("onTransportInfo");
    }
    void onSourceAdd(const std::string &from, const std::string &, const std::vector<source_info> &s) override
    {
        add("onSourceAdd|" + from + "|" + std::to_string(s.size()));
    }
    void onSourceRemove(const std::string &from, const std::string &, const std::vector<source_info> &s) override
    {
        add("onSourceRemove|" + from + "|" + std::to_string(s.size()));
    }
    void onStat(const std::string &jid, unsigned down, unsigned up, int total, int lossDown, int lossUp) override
    {
        add("onStat|" + jid + "|" + std::to_string(down) + "|" + std::to_string(up) + "|" + std::to_string(total) +
            "|" + std::to_string(lossDown) + "|" + std::to_string(lossUp));
    }
    void onSipRef(int uri) override { add("onSipRef|" + std::to_string(uri)); }
    void onGrantAdmin() override { add("onGrantAdmin"); }
    void onKickout() override { add("onKickout"); }
    void onMuteAudio(bool mute) override { add("onMuteAudio|" + B(mute)); }
    void onMuteVideo(bool mute) override { add("onMuteVideo|" + B(mute)); }
    void onControlMsg(const std::string &type, const std::string &value) override
    {
        add("onControlMsg|" + type + "|" + value);
    }
    void onUpdateUserList(const user_info &user) override { add("onUpdateUserList|" + User(user)); }
    void onRemoveUserList(const std::string &jid) override { add("onRemoveUserList|" + jid); }
    void onWhiteBoard(const std::string &action, const std::string &url, const std::string &from) override
    {
        add("onWhiteBoard|" + action + "|" + url + "|" + from);
    }
    void onAnnotate(const std::string &action, const std::string &url, const std::string &from) override
    {
        add("onAnnotate|" + action + "|" + url + "|" + from);
    }
    void onNotifyRecord(const std::string &jid, bool on) override { add("onNotifyRecord|" + jid + "|" + B(on)); }
    void onChangeNickname(const std::string &nickname) override { add("onChangeNickname|" + nickname); }
    void onChat(const std::string &nickname, const std::string &message) override
    {
        add("onChat|" + nickname + "|" + message);
    }
    void onRingCall(const std::string &userJid, const std::string &type, const std::string &roomId,
                    const std::string &nickname, int callType, int isCaller, const std::string &meetPassword) override
    {
        add("onRingCall|" + userJid + "|" + type + "|" + roomId + "|" + nickname + "|" + std::to_string(callType) +
            "|" + std::to_string(isCaller) + "|" + meetPassword);
    }
    void onPresence(const std::string &userId, bool onLine) override { add("onPresence|" + userId + "|" + B(onLine)); }
    void onConferencePartipants(const std::string &stageJid, bool screen, const std::string &ssrc, int split,
                                const std::string &partipants) override
    {
        add("onConferencePartipants|" + stageJid + "|" + B(screen) + "|" + ssrc + "|" + std::to_string(split) + "|" +
            partipants);
    }
    void onHandsUp(const std::string &action, const std::string &userjid, const std::string &nickname) override
    {
        add("onHandsUp|" + action + "|" + userjid + "|" + nickname);
    }
    void onNetworkError() override { add("onNetworkError"); }

    std::vector<std::string> events() const { return m_events.events(); }
    void clear() { m_events.clear(); }
    // Waits until an event that starts with prefix has arrived; returns it.
    std::string waitFor(const std::string &prefix, std::chrono::milliseconds timeout = tavro_test::kWaitLimit)
    {
        return m_events.waitForFirst(tavro_test::startsWith(prefix), timeout).value_or(std::string());
    }
    bool has(const std::string &prefix) const { return !m_events.matching(tavro_test::startsWith(prefix)).empty(); }
    int networkErrors() const
    {
        return static_cast<int>(m_events.matching([](const std::string &e) { return e == "onNetworkError"; }).size());
    }

private:
    static std::string B(bool b) { return b ? "1" : "0"; }
    void add(const std::string &event) { m_events.add(event); }

    tavro_test::EventRecorder<std::string> m_events;
};

// A client that keeps its frames instead of sending them, with the identity
// that ConnectToServer would give it.
class CapturingSignal : public TavroRtcSignal {
public:
    CapturingSignal(const std::string &server = "example.org", const std::string &uid = "u1",
                    const std::string &endpoint = "ep1")
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = server;
        m_uid = uid;
        m_endpoint = endpoint;
        m_ownJid = uid + "@" + server + "/" + endpoint;
    }
    ~CapturingSignal() override { StopTransport(); }

    int SendFrame(const std::string &text) override
    {
        std::lock_guard<std::mutex> lock(m_sentLock);
        m_sent.push_back(text);
        return sendResult;
    }
    std::vector<std::string> sent() const
    {
        std::lock_guard<std::mutex> lock(m_sentLock);
        return m_sent;
    }
    // The frames sent so far, each with its iq id replaced by "ID"; cleared.
    std::vector<std::string> takeSent()
    {
        std::lock_guard<std::mutex> lock(m_sentLock);
        std::vector<std::string> out;
        for (const auto &s : m_sent) {
            out.push_back(std::regex_replace(s, std::regex("id=\"[0-9]+:win\""), "id=\"ID\""));
        }
        m_sent.clear();
        return out;
    }
    std::vector<user_info> users() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_users;
    }
    std::vector<std::string> recorders() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_recorders;
    }
    presence_info presenceRecord() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_presence;
    }
    void setRoom(const std::string &room, const std::string &focus = "focus.example.org",
                 const std::string &title = "Weekly")
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_roomJid = room;
        m_focusJid = focus;
        m_title = title;
    }
    // The moderator that the service named (the create-or-join answer).
    void setModerator(const std::string &jid)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_moderatorJid = jid;
    }
    void setRole(const std::string &role)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_presence.configRole = role;
    }
    void addLocalSource(const std::string &ssrc, const std::string &mslabel)
    {
        source_info s;
        s.ssrc = ssrc;
        s.mslabel = mslabel;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_localSources[ssrc] = s;
    }
    // The inbound path, as the I/O thread would run it.
    void feed(const std::string &text) { on_message(text); }

    int sendResult = 0;

private:
    mutable std::mutex m_sentLock;
    std::vector<std::string> m_sent;
};

namespace roomtest {

// The local conference service's host and the room its clients meet in.
const std::string kHost = "127.0.0.1";
const std::string kRoom = "9000001@conference.127.0.0.1";

// A real client of the local conference service.
struct Client {
    std::string uid, endpoint, nick;
    EventLog log; // outlives the client, which reports its close
    TavroRtcSignal signal;
    int connection = 0;
    presence_info own;

    std::string jid() const { return uid + "@" + kHost + "/" + endpoint; }
    std::string occupant() const { return kRoom + "/" + endpoint; }
};

// Connects a client to `service` (a tavro_test::ConferenceService: a
// template, so that the tests without the service need not link it) without
// joining the room, and waits for its first ping. `lastConnection` is the
// service's connection made before, and becomes this client's. On a loaded
// machine the handshake can outlast the client's own limit for it: the
// client then reports a network error and connects again.
template <typename Service>
std::unique_ptr<Client> Connect(Service &service, int &lastConnection, const std::string &uid,
                                const std::string &endpoint)
{
    auto c = std::make_unique<Client>();
    c->uid = uid;
    c->endpoint = endpoint;
    c->signal.SetCallback(&c->log);
    std::optional<int> id;
    const bool opened = tavro_test::signInUntilOpen(
        [&] {
            return c->signal.ConnectToServer(kHost, std::to_string(service.wssPort()), uid, kHost, endpoint, "17") == 0;
        },
        [&] { return (id = service.openedClient(lastConnection)).has_value(); }, [&] { return c->log.networkErrors(); },
        [](const std::function<bool()> &pred) { tavro_test::waitUntil(pred, tavro_test::kWaitLimit); });
    EXPECT_TRUE(opened) << "the connection of " << uid << " never opened";
    c->connection = id.value_or(0);
    lastConnection = std::max(lastConnection, c->connection);
    return c;
}

// Markers that a client sends after a stanza, on the same road: once the
// receiver has logged the marker, the stanza before it has been handled.
// A room member's marker is a group message `mark` under its nick.
inline void AwaitGroupMarker(Client &from, const std::string &mark, EventLog &receiver)
{
    ASSERT_EQ(from.signal.SendGroupMessage(mark, "", from.nick), 0);
    ASSERT_FALSE(receiver.waitFor("onChat|" + from.nick + "|" + mark).empty());
}

// One from outside the room is its presence to the receiver's address `to`.
inline void AwaitPresenceMarker(Client &from, const std::string &to, EventLog &receiver)
{
    ASSERT_EQ(from.signal.SendStanza("<presence xmlns=\"jabber:client\" type=\"available\" to=\"" + to + "\"/>"), 0);
    ASSERT_FALSE(receiver.waitFor("onPresence|" + from.uid + "|1").empty());
}

} // namespace roomtest
