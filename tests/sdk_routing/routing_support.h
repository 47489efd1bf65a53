// Shared pieces of the routing tests: a program callback that records every
// event with its arguments and thread, waits, and a fixture with the local
// conference service (REST routes of the demo data, room router and focus).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TavroInterface.h"
#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"
#include "tavro_test_support/event_recorder.h"
#include "tavro_test_support/wait.h"

namespace routing_test {

using namespace std::chrono_literals;

// Generous: a join runs TLS, the signalling, the focus and the media engine on
// threads of their own, which a loaded machine may hold back for seconds.
constexpr std::chrono::milliseconds kWait = tavro_test::kWaitLimit;

inline bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

using tavro_test::waitUntil;

// One program callback: its name and its arguments as text, in order
// (flags as "true"/"false", numbers in decimal, a list by its size).
struct Event {
    std::string name;
    std::vector<std::string> args;
    std::thread::id thread;
};

inline void PrintTo(const Event &event, std::ostream *os)
{
    *os << event.name << "(";
    for (size_t i = 0; i < event.args.size(); ++i) {
        *os << (i ? ", " : "") << '"' << event.args[i] << '"';
    }
    *os << ")";
}

inline std::string flag(bool value)
{
    return value ? "true" : "false";
}

// The program's side: records every event.
class RecordingCallback : public TavroCallback {
public:
    // Called inside onJoinConference after the event is recorded, so that a
    // test can start its local media there, as the program does.
    std::function<void(int, const join_result &)> joinHook;

    std::vector<Event> events() const { return m_events.events(); }
    std::vector<Event> named(const std::string &name) const
    {
        return m_events.matching([&](const Event &event) { return event.name == name; });
    }
    int count(const std::string &name) const { return static_cast<int>(named(name).size()); }
    size_t size() const { return m_events.size(); }
    // Forgets the events after the first `count` (a login tried again).
    void forgetAfter(size_t count) { m_events.truncate(count); }
    void clear()
    {
        m_events.clear();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_users.clear();
    }
    // The first event called name for which pred holds, once it has come.
    bool waitFor(const std::string &name, const std::function<bool(const Event &)> &pred = nullptr,
                 std::chrono::milliseconds timeout = kWait, Event *out = nullptr) const
    {
        const std::optional<Event> found = m_events.waitForFirst(
            [&](const Event &event) { return event.name == name && (!pred || pred(event)); }, timeout);
        if (found && out) {
            *out = *found;
        }
        return found.has_value();
    }
    // Every participant report, in order.
    std::vector<user_info> users() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_users;
    }

    void onLogin(int code, login_result result) override { add("onLogin", {std::to_string(code), result.jid}); }
    void onJoinConference(int code, join_result result) override
    {
        add("onJoinConference", {std::to_string(code), result.room});
        if (joinHook) {
            joinHook(code, result);
        }
    }
    void onLeaveConference() override { add("onLeaveConference", {}); }
    void onNetworkError() override { add("onNetworkError", {}); }
    void onGetModerator(int code) override { add("onGetModerator", {std::to_string(code)}); }
    void onCreateConference(int code) override { add("onCreateConference", {std::to_string(code)}); }
    void onUpdateMyConferences(int code, conferences *list) override
    {
        add("onUpdateMyConferences", {std::to_string(code), list ? std::to_string(list->items.size()) : "null"});
    }
    void onRecordCall(int code) override { add("onRecordCall", {std::to_string(code)}); }
    void onRecordClose(int code) override { add("onRecordClose", {std::to_string(code)}); }
    void onNotifyRecord(bool recording) override { add("onNotifyRecord", {flag(recording)}); }
    void onStat(std::string jid, unsigned down, unsigned up, int lossTotal, int lossDown, int lossUp) override
    {
        add("onStat", {jid, std::to_string(down), std::to_string(up), std::to_string(lossTotal),
                       std::to_string(lossDown), std::to_string(lossUp)});
    }
    void onAddStream(const std::string &label) override { add("onAddStream", {label}); }
    void onRemoveStream(const std::string &label) override { add("onRemoveStream", {label}); }
    void onWhiteBoard(std::string action, std::string data, std::string from) override
    {
        add("onWhiteBoard", {action, data, from});
    }
    void onAnnotate(std::string action, std::string data, std::string from) override
    {
        add("onAnnotate", {action, data, from});
    }
    void onChat(std::string nickname, std::string message) override { add("onChat", {nickname, message}); }
    void onUpdateUserList(user_info user) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_users.push_back(user);
        }
        add("onUpdateUserList", {user.userJid, user.nickname, user.video.label, user.screen.label,
                                 flag(user.isModerator), flag(user.audioMuted), flag(user.videoMuted)});
    }
    void onRemoveUserList(std::string jid) override { add("onRemoveUserList", {jid}); }
    void onControlMsg(std::string type, bool value, std::string text) override
    {
        add("onControlMsg", {type, flag(value), text});
    }
    void onSipRef(int ref) override { add("onSipRef", {std::to_string(ref)}); }
    void onGrantAdmin() override { add("onGrantAdmin", {}); }
    void onKickout() override { add("onKickout", {}); }
    void onMuteAudio(bool mute) override { add("onMuteAudio", {flag(mute)}); }
    void onMuteVideo(bool mute) override { add("onMuteVideo", {flag(mute)}); }
    void onChangeNickname(std::string nickname) override { add("onChangeNickname", {nickname}); }
    void onGetContacts(int code, conference_contacts *contacts) override
    {
        add("onGetContacts", {std::to_string(code), contacts ? std::to_string(contacts->size()) : "null"});
    }
    void onGetSearchContacts(int code, conference_contacts *contacts) override
    {
        add("onGetSearchContacts", {std::to_string(code), contacts ? std::to_string(contacts->size()) : "null"});
    }
    void onRingCall(std::string userJid, std::string type, std::string roomId, std::string nickname, int callType,
                    int isCaller, std::string meetPassword) override
    {
        add("onRingCall",
            {userJid, type, roomId, nickname, std::to_string(callType), std::to_string(isCaller), meetPassword});
    }
    void onPresence(std::string userId, bool onLine) override { add("onPresence", {userId, flag(onLine)}); }
    void onConferencePartipants(std::string stageJid, bool screen, std::string ssrc, int splitScreen,
                                std::string partipants) override
    {
        add("onConferencePartipants", {stageJid, flag(screen), ssrc, std::to_string(splitScreen), partipants});
    }
    void onHandsUp(std::string action, std::string userJid, std::string nickname) override
    {
        add("onHandsUp", {action, userJid, nickname});
    }

private:
    void add(const std::string &name, std::vector<std::string> args)
    {
        m_events.add({name, std::move(args), std::this_thread::get_id()});
    }

    tavro_test::EventRecorder<Event> m_events;
    mutable std::mutex m_mutex; // m_users
    std::vector<user_info> m_users;
};

// Demo accounts of the local service.
struct Account {
    std::string userName, password, userId, nickname;
    std::string jid() const { return userId + "@127.0.0.1/pc-" + userId; }
};
inline Account alice()
{
    return {"alice", "alice-demo", "10001", "Alice"};
}
inline Account bob()
{
    return {"bob", "bob-demo", "10002", "Bob"};
}

// Alice's meeting without a password; she is its moderator.
const char kRoom[] = "9000001";
const char kRoomJid[] = "9000001@conference.127.0.0.1";
// Alice and Bob in it (their endpoints are "pc-" and their user ids).
const std::string kAliceOccupant = std::string(kRoomJid) + "/pc-10001";
const std::string kBobOccupant = std::string(kRoomJid) + "/pc-10002";

// The local conference service with the demo data set, its room router and
// its focus, trusted through the test CA.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavro_test::trustTestCa();
        service = std::make_unique<tavro_test::ConferenceService>();
        tavro_test::installDemo(*service);
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        focus = std::make_unique<tavro_test::Focus>(*service, focusOptions());
    }
    void TearDown() override
    {
        focus.reset();
        router.reset();
        service.reset();
    }
    virtual tavro_test::FocusOptions focusOptions() const { return tavro_test::FocusOptions(); }

    // What the program passes as the server: host and port.
    std::string server() const { return service->host() + ":" + std::to_string(service->httpsPort()); }

    // Requests whose path starts with prefix.
    std::vector<tavro_test::HttpRequest> requestsTo(const std::string &prefix) const
    {
        std::vector<tavro_test::HttpRequest> out;
        for (const auto &request : service->requests()) {
            if (request.path.rfind(prefix, 0) == 0) {
                out.push_back(request);
            }
        }
        return out;
    }

    // Frames of a connection from index `from` on that hold every part.
    std::vector<std::string> framesWith(int connection, const std::vector<std::string> &parts, size_t from = 0) const
    {
        std::vector<std::string> out;
        const std::vector<std::string> frames = service->frames(connection);
        for (size_t i = from; i < frames.size(); ++i) {
            bool all = true;
            for (const std::string &part : parts) {
                all = all && contains(frames[i], part);
            }
            if (all) {
                out.push_back(frames[i]);
            }
        }
        return out;
    }

    // The next frame from index `from` on that holds every part.
    std::optional<std::string> waitForFrame(int connection, const std::vector<std::string> &parts, size_t from = 0,
                                            std::chrono::milliseconds timeout = kWait)
    {
        return service->waitForFrame(
            connection,
            [&](const std::string &frame) {
                for (const std::string &part : parts) {
                    if (!contains(frame, part)) {
                        return false;
                    }
                }
                return true;
            },
            timeout, from);
    }

    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
};

// Logs `sdk` in as `account` and returns the new signalling connection's id
// once the facade has opened it (0 on failure); `after` is the last
// connection id seen before. A handshake that runs out (websocketpp gives it
// 5 s, which a loaded machine under a sanitizer can take) reaches `events` as
// a network error; the program then logs in again, and so does this, and
// what the failed attempt reported is forgotten.
inline int loginAndConnect(TavroInterface &sdk, RecordingCallback &events, tavro_test::ConferenceService &service,
                           const Account &account, int after)
{
    const std::string server = service.host() + ":" + std::to_string(service.httpsPort());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const size_t before = events.size();
        const int failures = events.count("onNetworkError");
        const int ret = sdk.Login(server, account.userName, account.password, server);
        if (ret != 0) {
            ADD_FAILURE() << "Login returned " << ret;
            return 0;
        }
        std::optional<int> id;
        waitUntil([&] {
            id = service.openedClient(after);
            return id || events.count("onNetworkError") > failures;
        });
        if (id) {
            return *id;
        }
        if (events.count("onNetworkError") == failures) {
            break; // neither opened nor failed
        }
        events.forgetAfter(before);
    }
    ADD_FAILURE() << "the signalling connection of " << account.userName << " never opened";
    return 0;
}

// One user on the program's side: the facade, its recording callback, its
// camera and microphone stream and its signalling connection.
struct Participant {
    Account account;
    std::unique_ptr<TavroInterface> sdk;
    RecordingCallback events;
    render_info own; // the camera and microphone stream
    int connection = 0;
};

// getTavroInterface, the callback, the login and the signalling connection;
// the stream is made inside onJoinConference, as the program makes its local
// media there. `lastConnection` is the last connection id seen before, and
// becomes this participant's.
inline void startParticipant(Participant &p, const Account &account, tavro_test::ConferenceService &service,
                             int &lastConnection)
{
    p.account = account;
    p.sdk.reset(getTavroInterface());
    ASSERT_NE(p.sdk, nullptr);
    p.sdk->SetCallback(&p.events);
    p.connection = loginAndConnect(*p.sdk, p.events, service, account, lastConnection);
    ASSERT_NE(p.connection, 0);
    lastConnection = p.connection;
    Participant *self = &p;
    p.events.joinHook = [self](int code, const join_result &) {
        if (code != 200) {
            return;
        }
        self->own.window = 0x4200000 + static_cast<tavro_window>(self->connection);
        device_info camera, microphone, speaker;
        EXPECT_EQ(self->sdk->AddVideoToLocalStream(&self->own, &camera, &microphone, &speaker, 1280, 720, 30, 2048), 0);
    };
}

// Joins the room; a join that finds the signalling connection still opening
// (-2) is left and tried again.
inline int joinRoom(TavroInterface &sdk, const std::string &room, const std::string &password = "")
{
    int joined = -1;
    waitUntil([&] {
        joined = sdk.JoinConference(room, password);
        if (joined == -2) {
            sdk.LeaveConference();
        }
        return joined != -2;
    });
    return joined;
}

} // namespace routing_test
