// The signalling client's events, routed to the media engine, the facade's
// own state and the program.
//
// Every event runs on the signalling I/O thread. The engine is used only
// through UseEngine, so
// that it is never deleted under a call. Mute, kick-out, moderator grant and
// conference control reach this object only from senders that the signalling
// library has accepted (the service, the focus, or a moderator of the room),
// and Jingle only from the focus of the session; whiteboard and annotation
// messages are handed on with their sender, whom the program checks.
#include "CTavroRtcCallback.h"

#include <glog/logging.h>

#include "CTavroHttpCallback.h"
#include "TavroSdk.h"

namespace {

std::vector<tavro_webrtc::source_info> ToEngineSources(const std::vector<source_info> &sources)
{
    std::vector<tavro_webrtc::source_info> out;
    out.reserve(sources.size());
    for (const source_info &source : sources) {
        tavro_webrtc::source_info entry;
        entry.media = source.media;
        entry.ssrc = source.ssrc;
        entry.cname = source.cname;
        entry.msid = source.msid;
        entry.mslabel = source.mslabel;
        entry.label = source.label;
        out.push_back(entry);
    }
    return out;
}

} // namespace

CTavroRtcCallback::CTavroRtcCallback(TavroSdk *sdk) : m_sdk(sdk) {}

CTavroRtcCallback::~CTavroRtcCallback() {}

// ---- Jingle ----------------------------------------------------------------------

void CTavroRtcCallback::onSessionInitiate(const std::string &, const std::string &, const std::string &sdp)
{
    // The engine answers on its own thread (TavroObserver); without an
    // engine the offer is dropped.
    if (!m_sdk->UseEngine([&](tavro_webrtc_interface *engine) { engine->setRemoteDescription(sdp, "offer"); })) {
        LOG(WARNING) << "CTavroRtcCallback onSessionInitiate: no media engine, the offer is dropped";
    }
}

void CTavroRtcCallback::onTransportInfo(const std::string &, const std::string &, const std::string &) {}

void CTavroRtcCallback::onSourceAdd(const std::string &, const std::string &, const std::vector<source_info> &sources)
{
    const std::vector<tavro_webrtc::source_info> list = ToEngineSources(sources);
    m_sdk->UseEngine([&](tavro_webrtc_interface *engine) { engine->addRemoteSources(list); });
}

void CTavroRtcCallback::onSourceRemove(const std::string &, const std::string &,
                                       const std::vector<source_info> &sources)
{
    const std::vector<tavro_webrtc::source_info> list = ToEngineSources(sources);
    m_sdk->UseEngine([&](tavro_webrtc_interface *engine) { engine->removeRemoteSources(list); });
}

// ---- room and control --------------------------------------------------------------

void CTavroRtcCallback::onStat(const std::string &jid, unsigned bitrateDownload, unsigned bitrateUpload,
                               int packetLossTotal, int packetLossDownload, int packetLossUpload)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onStat(jid, bitrateDownload, bitrateUpload, packetLossTotal, packetLossDownload, packetLossUpload);
    }
}

void CTavroRtcCallback::onSipRef(int uri)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onSipRef(uri);
    }
}

void CTavroRtcCallback::onGrantAdmin()
{
    m_sdk->HttpCallback()->Session().isModerator.store(true);
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onGrantAdmin();
    }
}

void CTavroRtcCallback::onKickout()
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onKickout();
    }
}

void CTavroRtcCallback::onMuteAudio(bool mute)
{
    m_sdk->HttpCallback()->Session().audioMuted.store(mute);
    m_sdk->EnableLocalAudio(!mute);
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onMuteAudio(mute);
    }
}

void CTavroRtcCallback::onMuteVideo(bool mute)
{
    m_sdk->HttpCallback()->Session().videoMuted.store(mute);
    m_sdk->EnableLocalVideo(!mute);
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onMuteVideo(mute);
    }
}

void CTavroRtcCallback::onControlMsg(const std::string &type, const std::string &value)
{
    const bool flag = m_sdk->ControlMsgFlag(type, value);
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onControlMsg(type, flag, value);
    }
}

void CTavroRtcCallback::onUpdateUserList(const user_info &user)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onUpdateUserList(user);
    }
}

void CTavroRtcCallback::onRemoveUserList(const std::string &jid)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onRemoveUserList(jid);
    }
}

void CTavroRtcCallback::onWhiteBoard(const std::string &action, const std::string &url, const std::string &from)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onWhiteBoard(action, url, from);
    }
}

void CTavroRtcCallback::onAnnotate(const std::string &action, const std::string &url, const std::string &from)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onAnnotate(action, url, from);
    }
}

void CTavroRtcCallback::onNotifyRecord(const std::string &jid, bool on)
{
    // Also when the recorder left: a later StopRecord names it.
    m_sdk->m_recorderJid.Set(jid);
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onNotifyRecord(on);
    }
}

void CTavroRtcCallback::onChangeNickname(const std::string &nickname)
{
    // Chat and presence carry the new name from now on.
    m_sdk->HttpCallback()->SetUserName(nickname);
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onChangeNickname(nickname);
    }
}

void CTavroRtcCallback::onChat(const std::string &nickname, const std::string &message)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onChat(nickname, message);
    }
}

void CTavroRtcCallback::onRingCall(const std::string &userJid, const std::string &type, const std::string &roomId,
                                   const std::string &nickname, int callType, int isCaller,
                                   const std::string &meetPassword)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onRingCall(userJid, type, roomId, nickname, callType, isCaller, meetPassword);
    }
}

void CTavroRtcCallback::onPresence(const std::string &userId, bool onLine)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onPresence(userId, onLine);
    }
}

void CTavroRtcCallback::onConferencePartipants(const std::string &stageJid, bool screen, const std::string &ssrc,
                                               int splitScreen, const std::string &partipants)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onConferencePartipants(stageJid, screen, ssrc, splitScreen, partipants);
    }
}

void CTavroRtcCallback::onHandsUp(const std::string &action, const std::string &userjid, const std::string &nickname)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onHandsUp(action, userjid, nickname);
    }
}

void CTavroRtcCallback::onNetworkError()
{
    // The keep-alive and ping threads end; reconnecting is the program's
    // choice.
    m_sdk->StopSessionThreads();
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onNetworkError();
    }
}
