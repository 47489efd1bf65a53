// Shared pieces of the facade's tests: a program callback that records every
// event, the shared log capture and waits, the process's thread
// count, and a fixture with a local conference service.
#pragma once

#include <dirent.h>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TavroInterface.h"
#include <TavroRtcSdk/TavroRtcSdkInterface.h>
#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test_support/event_recorder.h"
#include "tavro_test_support/log_capture.h"
#include "tavro_test_support/sign_in.h"
#include "tavro_test_support/wait.h"

namespace sdk_test {

using namespace std::chrono_literals;

using tavro_test::kWaitLimit;
using tavro_test::waitUntil;

// Names of the threads of this process (for failure messages).
inline std::string threadNames()
{
    std::string names;
    if (DIR *dir = opendir("/proc/self/task")) {
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            std::string comm;
            if (FILE *f = fopen(("/proc/self/task/" + std::string(entry->d_name) + "/comm").c_str(), "r")) {
                char buffer[64] = {0};
                if (fgets(buffer, sizeof(buffer), f)) {
                    comm = buffer;
                }
                fclose(f);
            }
            while (!comm.empty() && comm.back() == '\n') {
                comm.pop_back();
            }
            names += comm + " ";
        }
        closedir(dir);
    }
    return names;
}

// Number of threads of this process.
inline int threadCount()
{
    int count = 0;
    if (DIR *dir = opendir("/proc/self/task")) {
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                ++count;
            }
        }
        closedir(dir);
    }
    return count;
}

struct Event {
    std::string name;
    int code = 0;
    std::thread::id thread;
};

// The program's side: records every event, with the thread that raised it.
class RecordingCallback : public TavroCallback {
public:
    // Called inside onLogin / onJoinConference, after the event is recorded.
    std::function<void(int, const login_result &)> loginHook;
    std::function<void(int, const join_result &)> joinHook;
    std::function<void()> leaveHook;

    std::vector<Event> events() const { return m_events.events(); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Event &event : events()) {
            out.push_back(event.name);
        }
        return out;
    }
    int count(const std::string &name) const
    {
        int n = 0;
        for (const Event &event : events()) {
            n += event.name == name;
        }
        return n;
    }
    size_t size() const { return m_events.size(); }
    void clear() { m_events.clear(); }
    login_result lastLogin() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_login;
    }
    join_result lastJoin() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_join;
    }

    void onLogin(int code, login_result result) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_login = result;
        }
        add("onLogin", code);
        if (loginHook) {
            loginHook(code, result);
        }
    }
    void onJoinConference(int code, join_result result) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_join = result;
        }
        add("onJoinConference", code);
        if (joinHook) {
            joinHook(code, result);
        }
    }
    void onLeaveConference() override
    {
        add("onLeaveConference");
        if (leaveHook) {
            leaveHook();
        }
    }
    void onNetworkError() override { add("onNetworkError"); }
    void onGetModerator(int code) override { add("onGetModerator", code); }
    void onCreateConference(int code) override { add("onCreateConference", code); }
    void onUpdateMyConferences(int code, conferences *) override { add("onUpdateMyConferences", code); }
    void onRecordCall(int code) override { add("onRecordCall", code); }
    void onRecordClose(int code) override { add("onRecordClose", code); }
    void onNotifyRecord(bool) override { add("onNotifyRecord"); }
    void onStat(std::string, unsigned, unsigned, int, int, int) override { add("onStat"); }
    void onAddStream(const std::string &) override { add("onAddStream"); }
    void onRemoveStream(const std::string &) override { add("onRemoveStream"); }
    void onWhiteBoard(std::string, std::string, std::string) override { add("onWhiteBoard"); }
    void onAnnotate(std::string, std::string, std::string) override { add("onAnnotate"); }
    void onChat(std::string, std::string) override { add("onChat"); }
    void onUpdateUserList(user_info) override { add("onUpdateUserList"); }
    void onRemoveUserList(std::string) override { add("onRemoveUserList"); }
    void onControlMsg(std::string, bool, std::string) override { add("onControlMsg"); }
    void onSipRef(int) override { add("onSipRef"); }
    void onGrantAdmin() override { add("onGrantAdmin"); }
    void onKickout() override { add("onKickout"); }
    void onMuteAudio(bool) override { add("onMuteAudio"); }
    void onMuteVideo(bool) override { add("onMuteVideo"); }
    void onChangeNickname(std::string) override { add("onChangeNickname"); }
    void onGetContacts(int code, conference_contacts *) override { add("onGetContacts", code); }
    void onGetSearchContacts(int code, conference_contacts *) override { add("onGetSearchContacts", code); }
    void onRingCall(std::string, std::string, std::string, std::string, int, int, std::string) override
    {
        add("onRingCall");
    }
    void onPresence(std::string, bool) override { add("onPresence"); }
    void onConferencePartipants(std::string, bool, std::string, int, std::string) override
    {
        add("onConferencePartipants");
    }
    void onHandsUp(std::string, std::string, std::string) override { add("onHandsUp"); }

private:
    void add(const std::string &name, int code = 0) { m_events.add({name, code, std::this_thread::get_id()}); }

    tavro_test::EventRecorder<Event> m_events;
    mutable std::mutex m_mutex; // the last login and join records
    login_result m_login;
    join_result m_join;
};

// Captures the log lines of the process while it is registered; its tail
// leaves the REST exchanges out.
class LogCapture : public tavro_test::LogCapture {
public:
    std::string tail(size_t n = 30) const
    {
        return tavro_test::LogCapture::tail(n, {"cur_easy_perform==", "recv==", "https://"});
    }
};

// The facade's signalling connection is open once a ping can be sent (the
// connect returns when the attempt has started; the handshakes end later).
inline bool waitSignallingOpen(TavroRtcSdkInterface *rtc)
{
    return waitUntil([rtc] { return rtc->SendPing() == 0; });
}

// Number of network errors that the signalling library has reported.
inline int networkErrorsLogged(const LogCapture &log)
{
    return log.count("======onNetworkError=======");
}

// Demo accounts of the local service.
struct Account {
    std::string userName, password, userId, nickname, meetingNumber;
};
inline Account alice()
{
    return {"alice", "alice-demo", "10001", "Alice", "8000001"};
}
inline Account bob()
{
    return {"bob", "bob-demo", "10002", "Bob", "8000002"};
}

// Logs a facade in until its signalling is open. On a loaded machine the
// handshakes can outlast the client's own limit for them: the client then
// gives the connection up, reports a network error, and the login is made
// again. Returns the network errors that cost, or -1 when it never opened.
template <typename Facade>
int loginUntilOpen(Facade &sdk, const std::string &server, const Account &account)
{
    LogCapture log;
    const bool open = tavro_test::signInUntilOpen(
        [&] { return sdk.Login(server, account.userName, account.password, server) == 0; },
        [&] { return sdk.Rtc()->SendPing() == 0; }, [&] { return networkErrorsLogged(log); },
        [](const std::function<bool()> &pred) { waitUntil(pred); });
    return open ? networkErrorsLogged(log) : -1;
}

// A local conference service with the demo data set, trusted through the
// test CA.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavro_test::trustTestCa();
        service = std::make_unique<tavro_test::ConferenceService>();
        tavro_test::installDemo(*service);
    }
    void TearDown() override { service.reset(); }

    // The REST client adds the scheme itself.
    std::string server() const { return "127.0.0.1:" + std::to_string(service->httpsPort()); }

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

    std::unique_ptr<tavro_test::ConferenceService> service;
};

} // namespace sdk_test
