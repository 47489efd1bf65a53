// A facade (the core, with its internals reachable) logged in as alice and,
// on request, inside her room with her camera and microphone stream, the
// focus's session accepted.
#pragma once

#include "CTavroHttpCallback.h"
#include "TavroSdk.h"
#include "routing_support.h"

namespace routing_test {

class FacadeFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        sdk = std::make_unique<TavroSdk>(intervals());
        sdk->SetCallback(&callback);
    }
    void TearDown() override
    {
        sdk.reset();
        ServiceFixture::TearDown();
    }
    // No worker thread acts during a test unless it asks for it.
    virtual SessionIntervals intervals() const
    {
        SessionIntervals slow;
        slow.keepAlive = 600000ms;
        slow.ping = 600000ms;
        slow.stats = 600000ms;
        return slow;
    }

    // Logs in and waits until the signalling connection is open.
    void login(const Account &account = alice())
    {
        connection = loginAndConnect(*sdk, callback, *service, account, connection);
        ASSERT_NE(connection, 0);
        ASSERT_TRUE(waitUntil([&] { return sdk->Rtc()->SendPing() == 0; }));
    }

    // Joins the room with a camera and microphone stream made inside
    // onJoinConference, and waits for the focus's session to be accepted, the
    // first room presence and the focus's stage notification.
    void joinWithMedia(const std::string &room = kRoom)
    {
        callback.joinHook = [&](int code, const join_result &) {
            if (code == 200) {
                own.window = 0x4200001;
                device_info camera, microphone, speaker;
                EXPECT_EQ(sdk->AddVideoToLocalStream(&own, &camera, &microphone, &speaker, 1280, 720, 30, 2048), 0);
            }
        };
        const size_t from = service->frames(connection).size();
        const int stages = callback.count("onConferencePartipants");
        const auto earlier = focus->session(connection);
        const std::string earlierSid = earlier ? earlier->sid : std::string();
        ASSERT_EQ(sdk->JoinConference(room, ""), 0);
        callback.joinHook = nullptr;
        ASSERT_TRUE(focus->waitForSession(
            connection, [&](const tavro_test::FocusSession &s) { return s.accepted && s.sid != earlierSid; }, kWait));
        ASSERT_TRUE(waitForFrame(connection, {"<presence", "<stats"}, from));
        // The stage notification, sent once the session is accepted, is the
        // last thing of the join on its way (on a loaded machine it may come
        // after the first presence): what a test records from here on is its
        // own.
        ASSERT_TRUE(waitUntil([&] { return callback.count("onConferencePartipants") > stages; }, kWait));
    }

    std::unique_ptr<TavroSdk> sdk;
    RecordingCallback callback;
    render_info own;
    int connection = 0;
};

} // namespace routing_test
