// Public interface of the signalling library TavroRtcSdk: XMPP and Jingle over
// one secure WebSocket to the conference service.
//
// Threads: operations may be called from any thread. Every callback is raised
// on the library's I/O thread: while an inbound frame is handled, or, for
// onNetworkError, when the current connection closed or failed or a send on it
// failed. A connection that the client closed itself (Disconnect, a newer
// ConnectToServer) raises nothing.
#pragma once

#include <string>
#include <vector>

#include "TavroRtcSdk/TavroRtcTypes.h"

#define TAVRO_RTC_API __attribute__((visibility("default")))

// Implemented by the library's user and registered with SetCallback. The
// library never creates or deletes it; its owner keeps it alive until the
// signalling client is gone.
class TAVRO_RTC_API TavroRtcCallback {
public:
    virtual ~TavroRtcCallback() {}

    virtual void onSessionInitiate(const std::string &from, const std::string &to, const std::string &sdp) = 0;
    virtual void onTransportInfo(const std::string &from, const std::string &to, const std::string &candidate) = 0;
    virtual void onSourceAdd(const std::string &from, const std::string &to,
                             const std::vector<source_info> &sources) = 0;
    virtual void onSourceRemove(const std::string &from, const std::string &to,
                                const std::vector<source_info> &sources) = 0;
    virtual void onStat(const std::string &jid, unsigned bitrateDownload, unsigned bitrateUpload, int packetLossTotal,
                        int packetLossDownload, int packetLossUpload) = 0;
    virtual void onSipRef(int uri) = 0;
    virtual void onGrantAdmin() = 0;
    virtual void onKickout() = 0;
    virtual void onMuteAudio(bool mute) = 0;
    virtual void onMuteVideo(bool mute) = 0;
    virtual void onControlMsg(const std::string &type, const std::string &value) = 0;
    virtual void onUpdateUserList(const user_info &user) = 0;
    virtual void onRemoveUserList(const std::string &jid) = 0;
    // from: the sender's address, so that the receiver can check that a
    // moderator sent it (as for onAnnotate and onRingCall's userJid).
    virtual void onWhiteBoard(const std::string &action, const std::string &url, const std::string &from) = 0;
    virtual void onAnnotate(const std::string &action, const std::string &url, const std::string &from) = 0;
    virtual void onNotifyRecord(const std::string &jid, bool on) = 0;
    virtual void onChangeNickname(const std::string &nickname) = 0;
    virtual void onChat(const std::string &nickname, const std::string &message) = 0;
    virtual void onRingCall(const std::string &userJid, const std::string &type, const std::string &roomId,
                            const std::string &nickname, int callType, int isCaller,
                            const std::string &meetPassword) = 0;
    virtual void onPresence(const std::string &userId, bool onLine) = 0;
    virtual void onConferencePartipants(const std::string &stageJid, bool screen, const std::string &ssrc,
                                        int splitScreen, const std::string &partipants) = 0;
    virtual void onHandsUp(const std::string &action, const std::string &userjid, const std::string &nickname) = 0;
    virtual void onNetworkError() = 0;
};

// The signalling client. Made by CreateNew; the caller owns it and deletes it
// through the virtual destructor.
//
// Result codes of the int operations: 0 the stanza was handed to the
// WebSocket; -1 sending failed, a conversion failed, the connection address
// could not be used, or the operation's own precondition is missing; -2 the
// WebSocket is not open.
class TAVRO_RTC_API TavroRtcSdkInterface {
public:
    TavroRtcSdkInterface() {}
    TavroRtcSdkInterface(const TavroRtcSdkInterface &) {}
    TavroRtcSdkInterface &operator=(const TavroRtcSdkInterface &) { return *this; }

    virtual ~TavroRtcSdkInterface() {}

    virtual void SetCallback(TavroRtcCallback *callback) = 0;
    virtual int ConnectToServer(const std::string &server, const std::string &port, const std::string &uid,
                                const std::string &domain, const std::string &endpoint, const std::string &t) = 0;
    virtual int JoinConference(const std::string &ownJid, const std::string &roomJid, const std::string &nickname,
                               const conference_info *conference) = 0;
    virtual int leave() = 0;
    virtual int unavailable() = 0;
    virtual int Disconnect() = 0;
    virtual int SendPing() = 0;
    // Bytes of stanzas taken for sending that the connection has not been
    // handed yet (0 when none or no connection): a caller that sends much at
    // once (a replay of a drawing) sends more only while this is small.
    virtual size_t UnsentBytes() const = 0;
    virtual int SendGroupMessage(const std::string &body, const std::string &text, const std::string &nickname) = 0;
    virtual int SendSourceAdd(const std::string &label, const std::string &sdp) = 0;
    virtual int SendSourceRemove(const std::string &label) = 0;
    virtual int SendHardRemove(const std::string &label) = 0;
    virtual int SendSessionAccept(const std::string &sdp) = 0;
    virtual int presence(presence_info info, int withRecord) = 0;
    virtual int SendICE(const std::string &mid, int mlineIndex, const std::string &candidate, const std::string &pwd,
                        const std::string &hash, const std::string &fingerprint) = 0;
    virtual int SendGrantAdmin(const std::string &jid) = 0;
    virtual int sendModerator(const std::string &text) = 0;
    virtual int SendSip(const std::string &gatewayJid, const std::string &number, const std::string &password) = 0;
    virtual int SendEndSip(const std::string &gatewayJid, const std::string &number) = 0;
    virtual int audioMute(const std::string &jid, bool mute) = 0;
    virtual int videoMute(const std::string &jid, bool mute) = 0;
    virtual int SendKickout(const std::string &jid) = 0;
    virtual int SendRingCall(const std::string &to, const std::string &type, const std::string &roomID,
                             const std::string &nickname, int callType, int isCaller, const std::string &createTime,
                             const std::string &meetPassword) = 0;
    virtual std::string GetScreenLabel() = 0;
    virtual int SendWhiteboard(const std::string &action, const std::string &type, const std::string &message) = 0;
    virtual int SendAnnotate(const std::string &action, const std::string &type, const std::string &message,
                             const std::string &to) = 0;
    virtual int SendChatMessage(const std::string &nickname, const std::string &body) = 0;

    static TavroRtcSdkInterface *CreateNew();
};
