// Shared pieces of the signalling library's tests: a callback that counts
// events, and a client whose inbound handlers record what they are offered.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "TavroRtcSignal.h"
#include "null_rtc_callback.h"
#include "tavro_test_support/event_recorder.h"

// Counts network errors and lets a test wait for them.
class ErrorCountingCallback : public NullRtcCallback {
public:
    void onNetworkError() override { m_errors.add("onNetworkError"); }
    int errors() const { return static_cast<int>(m_errors.size()); }
    // True once at least `count` errors arrived within the timeout.
    bool waitForErrors(int count, std::chrono::milliseconds timeout)
    {
        return m_errors.waitFor([](const std::string &) { return true; }, timeout, static_cast<size_t>(count));
    }

private:
    tavro_test::EventRecorder<std::string> m_errors;
};

// A client whose handlers record the stanzas they are offered. The bool
// handlers answer with the configured flag, so a test decides who takes a
// stanza.
class RecordingSignal : public TavroRtcSignal {
public:
    ~RecordingSignal() override { StopTransport(); }

    void setEndpoint(const std::string &endpoint)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_endpoint = endpoint;
    }
    void setFocus(const std::string &focus)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_focusJid = focus;
    }
    void setRoom(const std::string &room)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_roomJid = room;
    }
    std::vector<std::string> calls() const { return m_calls.events(); }
    void clear() { m_calls.clear(); }
    // Waits until some recorded call starts with prefix.
    bool waitForCall(const std::string &prefix, std::chrono::milliseconds timeout)
    {
        return m_calls.waitFor(tavro_test::startsWith(prefix), timeout);
    }

    std::atomic<bool> presenceTakes{false};
    std::atomic<bool> jingleTakes{false};
    std::atomic<bool> appShareTakes{false};

    bool HandlePresence(const tinyxml2::XMLDocument &) override { return record("Presence"), presenceTakes.load(); }
    bool HandleJingle(const tinyxml2::XMLDocument &, const std::string &) override
    {
        return record("Jingle"), jingleTakes.load();
    }
    bool HandleAppShare(const tinyxml2::XMLDocument &) override { return record("AppShare"), appShareTakes.load(); }
    void HandleConferenceKickout(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *) override
    {
        record("Kickout");
    }
    void HandleConferenceCtrl(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *) override { record("Ctrl"); }
    void HandleSipRef(const tinyxml2::XMLElement *, int uri) override { record("SipRef:" + std::to_string(uri)); }
    void HandleMute(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *) override { record("Mute"); }
    void HandleStage(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *) override { record("Stage"); }
    void HandleChat(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *body,
                    const tinyxml2::XMLElement *nick) override
    {
        const char *b = body->GetText();
        const char *n = nick->GetText();
        record("Chat:" + std::string(n ? n : "") + ":" + std::string(b ? b : "").substr(0, 40));
    }
    void HandleRingCall(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *) override { record("RingCall"); }
    void HandleGrantAdmin(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *) override { record("GrantAdmin"); }
    void HandleEject(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *) override { record("Eject"); }
    void HandleChangeNickname(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *) override
    {
        record("ChangeNickname");
    }
    void HandleHandsUp(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *) override { record("HandsUp"); }

    // Adds a call seen elsewhere (a callback's event).
    void note(const std::string &call) { record(call); }

private:
    void record(const std::string &call) { m_calls.add(call); }

    tavro_test::EventRecorder<std::string> m_calls;
};
