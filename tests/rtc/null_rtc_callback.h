// A signalling callback that ignores every event; tests, benchmarks and the
// fuzz target derive from it and keep the events they look at.
#pragma once

#include <string>
#include <vector>

#include "TavroRtcSdk/TavroRtcSdkInterface.h"

// Ignores every event except the ones a test looks at.
class NullRtcCallback : public TavroRtcCallback {
public:
    // Every override has an empty body, so a derived test overrides just the events it records and
    // every other event has no effect.
    void onSessionInitiate(const std::string &, const std::string &, const std::string &) override {}
    void onTransportInfo(const std::string &, const std::string &, const std::string &) override {}
    void onSourceAdd(const std::string &, const std::string &, const std::vector<source_info> &) override {}
    void onSourceRemove(const std::string &, const std::string &, const std::vector<source_info> &) override {}
    // The statistics arguments are unnamed because nothing here reads them.
    void onStat(const std::string &, unsigned, unsigned, int, int, int) override {}
    void onSipRef(int) override {}
    void onGrantAdmin() override {}
    void onKickout() override {}
    void onMuteAudio(bool) override {}
    void onMuteVideo(bool) override {}
    void onControlMsg(const std::string &, const std::string &) override {}
    void onUpdateUserList(const user_info &) override {}
    // ParticipantEvents in the dispatch tests overrides this one, along with onNotifyRecord, to
    // note participant removals among the handler calls.
    void onRemoveUserList(const std::string &) override {}
    void onWhiteBoard(const std::string &, const std::string &, const std::string &) override {}
    void onAnnotate(const std::string &, const std::string &, const std::string &) override {}
    void onNotifyRecord(const std::string &, bool) override {}
    void onChangeNickname(const std::string &) override {}
    void onChat(const std::string &, const std::string &) override {}
    void onRingCall(const std::string &, const std::string &, const std::string &, const std::string &, int, int,
                    const std::string &) override
    {
    }
    void onPresence(const std::string &, bool) override {}
    // The name must match the base declaration exactly, or the override specifier stops this from
    // compiling.
    void onConferencePartipants(const std::string &, bool, const std::string &, int, const std::string &) override {}
    void onHandsUp(const std::string &, const std::string &, const std::string &) override {}
    // This is the only event taking no arguments besides onGrantAdmin and onKickout. A derived
    // class can count it without keeping any data.
    void onNetworkError() override {}
};
