// Shared pieces of the REST client tests: a callback that records every
// call, the shared log capture, and a fixture with a local
// conference service and a client pointed at it.
#pragma once

#include "TavroHttpSignal.h"
#include "tavro_test/conference_service.h"
#include "tavro_test_support/log_capture.h"
#include "tavro_test_support/wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace http_test {

struct Call {
    std::string name;
    int code = 0;
};

// Records every callback with its code and copies the records it is given.
class RecordingCallback : public TavroHttpCallback {
public:
    std::vector<Call> calls;
    login_info login;
    const login_info *loginPtr = nullptr;
    conference_info conference;
    const conference_info *conferencePtr = nullptr;
    conferences meetings;
    conference_contacts contacts;
    account_info account;
    std::string grantedJid;

    void onLoginClient(int code, login_info *info) override
    {
        add("onLoginClient", code);
        login = *info;
        loginPtr = info;
    }
    void onCreateOrJoinConference(int code, conference_info *info) override
    {
        add("onCreateOrJoinConference", code);
        conference = *info;
        conferencePtr = info;
    }
    void onGrantAdmin(int code, std::string jid) override
    {
        add("onGrantAdmin", code);
        grantedJid = jid;
    }
    void onGetModerator(int code) override { add("onGetModerator", code); }
    void onGetConferences(int code, conferences *data) override
    {
        add("onGetConferences", code);
        meetings = *data;
    }
    void onCreateConference(int code) override { add("onCreateConference", code); }
    void onReserved() override { add("onReserved", 0); }
    void onGetUser(int code, account_info *info) override
    {
        add("onGetUser", code);
        account = *info;
    }
    void onRecordCall(int code) override { add("onRecordCall", code); }
    void onRecordClose(int code) override { add("onRecordClose", code); }
    void onGetFriends(int code, conference_contacts *data) override
    {
        add("onGetFriends", code);
        contacts = *data;
    }
    void onSelectFriends(int code, conference_contacts *data) override
    {
        add("onSelectFriends", code);
        contacts = *data;
    }

private:
    void add(const char *name, int code) { calls.push_back({name, code}); }
};

// Captures the text of every glog line written while it is alive.
using LogCapture = tavro_test::LogCapture;

// Points a client at a freshly started local service. The client's server is
// set by a first login against a fixed route, as the facade does.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavro_test::trustTestCa();
        service = std::make_unique<tavro_test::ConferenceService>();
        client = std::make_unique<TavroHttpSignal>();
        client->setCallback(&callback);
        // The transfer limits are the transfer tests' matter: here a loaded
        // machine must not end a transfer, so they are as long as any wait.
        TavroHttpSignal::TransferLimits limits;
        limits.connectTimeoutSeconds = generousSeconds();
        limits.lowSpeedTimeSeconds = generousSeconds();
        limits.totalTimeoutMs = static_cast<long>(tavro_test::kWaitLimit.count());
        client->setTransferLimits(limits);
    }
    static long generousSeconds() { return static_cast<long>(tavro_test::kWaitLimit.count() / 1000); }

    // "127.0.0.1:<port>", the server text as the program would give it.
    std::string server() const { return service->host() + ":" + std::to_string(service->httpsPort()); }

    // Sets the client's server with a login that the service answers with 200.
    void logIn()
    {
        service->route("GET", "/clientApi/loginClient",
                       R"({"mcode":200,"msg":"ok","obj":{"mUserId":"U1","endpoint":"pc-1"}})");
        ASSERT_EQ(0, client->loginClient(server(), "user", "pw", "pc-win", "example.org", false));
        callback.calls.clear();
        service->clearRequests();
    }

    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<TavroHttpSignal> client;
    RecordingCallback callback;
};

} // namespace http_test
