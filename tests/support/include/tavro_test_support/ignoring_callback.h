// A program callback that ignores every report of the facade: a test or a
// benchmark derives from it and overrides only the reports it looks at.
// Header only; for suites that link the facade (TavroSdk), whose
// TavroInterface.h it needs.
#pragma once

#include <TavroInterface.h>

#include <string>

namespace tavro_test {

class IgnoringCallback : public TavroCallback {
public:
    void onLogin(int, login_result) override {}
    void onJoinConference(int, join_result) override {}
    void onLeaveConference() override {}
    void onNetworkError() override {}
    void onGetModerator(int) override {}
    void onCreateConference(int) override {}
    void onUpdateMyConferences(int, conferences *) override {}
    void onRecordCall(int) override {}
    void onRecordClose(int) override {}
    void onNotifyRecord(bool) override {}
    void onStat(std::string, unsigned, unsigned, int, int, int) override {}
    void onAddStream(const std::string &) override {}
    void onRemoveStream(const std::string &) override {}
    void onWhiteBoard(std::string, std::string, std::string) override {}
    void onAnnotate(std::string, std::string, std::string) override {}
    void onChat(std::string, std::string) override {}
    void onUpdateUserList(user_info) override {}
    void onRemoveUserList(std::string) override {}
    void onControlMsg(std::string, bool, std::string) override {}
    void onSipRef(int) override {}
    void onGrantAdmin() override {}
    void onKickout() override {}
    void onMuteAudio(bool) override {}
    void onMuteVideo(bool) override {}
    void onChangeNickname(std::string) override {}
    void onGetContacts(int, conference_contacts *) override {}
    void onGetSearchContacts(int, conference_contacts *) override {}
    void onRingCall(std::string, std::string, std::string, std::string, int, int, std::string) override {}
    void onPresence(std::string, bool) override {}
    void onConferencePartipants(std::string, bool, std::string, int, std::string) override {}
    void onHandsUp(std::string, std::string, std::string) override {}
};

} // namespace tavro_test
