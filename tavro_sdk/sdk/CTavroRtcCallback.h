// The facade's receiver of the signalling client's events.
//
// Threads: every operation runs on the signalling library's I/O thread. The
// object holds only
// the pointer back to the facade, which it never changes.
#pragma once

#include <string>
#include <vector>

#include <TavroRtcSdk/TavroRtcSdkInterface.h>

class TavroSdk;

// TavroSdk declares this class a friend, so the handlers can reach the facade's private members.
// Because they run on the signalling I/O thread, any use of the media engine must go through
// TavroSdk::UseEngine under m_mutex, since the GUI thread may delete the engine.
class CTavroRtcCallback : public TavroRtcCallback {
public:
    // The facade's constructor creates this object with itself as the argument, then registers it
    // with the signalling client through SetCallback. The facade owns the object and deletes it.
    explicit CTavroRtcCallback(TavroSdk *sdk);
    // The facade deletes the signalling client before this object, so no event still in flight can
    // reach a destroyed receiver.
    ~CTavroRtcCallback() override;
    CTavroRtcCallback(const CTavroRtcCallback &) = delete;
    CTavroRtcCallback &operator=(const CTavroRtcCallback &) = delete;

    // ---- TavroRtcCallback, in its order ----
    void onSessionInitiate(const std::string &from, const std::string &to, const std::string &sdp) override;
    void onTransportInfo(const std::string &from, const std::string &to, const std::string &candidate) override;
    void onSourceAdd(const std::string &from, const std::string &to, const std::vector<source_info> &sources) override;
    void onSourceRemove(const std::string &from, const std::string &to,
                        const std::vector<source_info> &sources) override;
    void onStat(const std::string &jid, unsigned bitrateDownload, unsigned bitrateUpload, int packetLossTotal,
                int packetLossDownload, int packetLossUpload) override;
    void onSipRef(int uri) override;
    void onGrantAdmin() override;
    void onKickout() override;
    void onMuteAudio(bool mute) override;
    void onMuteVideo(bool mute) override;
    void onControlMsg(const std::string &type, const std::string &value) override;
    void onUpdateUserList(const user_info &user) override;
    void onRemoveUserList(const std::string &jid) override;
    void onWhiteBoard(const std::string &action, const std::string &url, const std::string &from) override;
    void onAnnotate(const std::string &action, const std::string &url, const std::string &from) override;
    void onNotifyRecord(const std::string &jid, bool on) override;
    void onChangeNickname(const std::string &nickname) override;
    void onChat(const std::string &nickname, const std::string &message) override;
    void onRingCall(const std::string &userJid, const std::string &type, const std::string &roomId,
                    const std::string &nickname, int callType, int isCaller, const std::string &meetPassword) override;
    void onPresence(const std::string &userId, bool onLine) override;
    void onConferencePartipants(const std::string &stageJid, bool screen, const std::string &ssrc, int splitScreen,
                                const std::string &partipants) override;
    void onHandsUp(const std::string &action, const std::string &userjid, const std::string &nickname) override;
    void onNetworkError() override;

private:
    // This pointer is not owned. The facade outlives the object because the facade's destructor is
    // what deletes it.
    TavroSdk *m_sdk;
};
