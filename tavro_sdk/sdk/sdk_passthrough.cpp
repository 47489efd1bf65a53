// REST, signalling and media engine pass-through operations, the control
// message flag and the JSON bodies that the facade writes.
//
// Threads: the operations run on the program's GUI thread, which alone
// deletes the media engine, so the engine pass-throughs use it without a
// lock. ControlMsgFlag runs on the signalling I/O thread.
#include "TavroSdk.h"

#include <cctype>
#include <utility>

#include <glog/logging.h>
#include <json/json.h>

#include "CTavroHttpCallback.h"

namespace {

bool Contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

// The engine's answer to one call; -1 without an engine.
template <typename... Params, typename... Args>
int CallEngine(tavro_webrtc_interface *engine, int (tavro_webrtc_interface::*call)(Params...), Args &&...args)
{
    return engine ? (engine->*call)(std::forward<Args>(args)...) : -1;
}

// JsonCpp's styled writer: indented, members in byte order of their keys.
std::string Styled(const Json::Value &value)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
    return writer.write(value);
#pragma GCC diagnostic pop
}

} // namespace

// ---- REST ------------------------------------------------------------------------

int TavroSdk::LockConference(bool lock)
{
    return m_httpSdk->lockConference(m_httpCallback->UserId(), m_httpCallback->Room(), lock);
}

int TavroSdk::GetConferenceList(int count, std::string date, int page, std::string type, std::string status,
                                std::string search)
{
    // The user id goes second, after the page size; the list itself is not returned here.
    return m_httpSdk->getConferences(count, m_httpCallback->UserId(), date, page, type, status, search);
}

int TavroSdk::CreateConference(reservation_request request)
{
    const std::string userId = m_httpCallback->UserId();
    // The user id is upper-cased for the request's own argument and again inside the body, so
    // "ab12" is sent as "AB12" in both places; the body's domain is the server kept from login.
    return m_httpSdk->createConference(UpperCase(userId), MeetingBody(request, userId, m_server.Get()));
}

int TavroSdk::GetConferenceDetail(std::string conferenceId, conference_item &item)
{
    return m_httpSdk->getConference(m_httpCallback->UserId(), conferenceId, item);
}

int TavroSdk::DeleteConference(std::string conferenceId)
{
    return m_httpSdk->deleteConference(m_httpCallback->UserId(), conferenceId);
}

int TavroSdk::GetFriendList()
{
    return m_httpSdk->getFriends(m_httpCallback->UserId());
}

int TavroSdk::SearchUsers(std::string search)
{
    return m_httpSdk->selectFriends(m_httpCallback->UserId(), search);
}

int TavroSdk::AddFriend(std::string friendId, std::string nickname)
{
    return m_httpSdk->addFriend(m_httpCallback->UserId(), friendId, ContactBody(nickname));
}

int TavroSdk::SetMeetingPasswords(std::string meetPassword, std::string ownerPassword)
{
    const std::string userId = m_httpCallback->UserId();
    // The line names the account, never the passwords.
    LOG(INFO) << "TavroSdk SetMeetingPasswords == " << PasswordBody(userId, "***", "***");
    // Only the logged copy carries the masks; the request gets the body with the real passwords.
    return m_httpSdk->updateUser(PasswordBody(userId, meetPassword, ownerPassword));
}

int TavroSdk::StartRecord(std::string rule)
{
    const std::string room = m_httpCallback->Room();
    const std::string ownJid = m_ownJid.Get();
    std::string gateway;
    std::string record;
    m_httpSdk->getConferenceResources(room, ownJid, gateway, record); // its answer is not needed
    // The record address comes from the conference record held by the HTTP callback, not from the
    // resources query above; the meeting password is the one kept by the facade.
    return m_httpSdk->recordCall(m_httpCallback->UserId(), room, m_httpCallback->ConferenceRecord().record, ownJid,
                                 m_meetPassword.Get(), rule);
}

int TavroSdk::StopRecord()
{
    // The recorder's address must already be known to the facade, since the close request names it
    // with the own address and the room.
    return m_httpSdk->recordClose(m_httpCallback->UserId(), m_ownJid.Get(), m_httpCallback->Room(),
                                  m_recorderJid.Get());
}

int TavroSdk::SetStage(std::string jid, bool screen)
{
    return m_httpSdk->stage(m_httpCallback->Room(), m_ownJid.Get(), jid, screen);
}

int TavroSdk::SetSplitScreen(int mode)
{
    // The mode goes out as decimal text, so 4 is sent as "4".
    return m_httpSdk->splitScreen(m_httpCallback->Room(), m_ownJid.Get(), std::to_string(mode));
}

int TavroSdk::SelectParticipants(std::string participants)
{
    return m_httpSdk->selectParticipants(m_httpCallback->Room(), m_ownJid.Get(), participants);
}

int TavroSdk::HandsUp(std::string action, std::string userJid, std::string nickname)
{
    // Unlike the other stage calls, the participant is the caller's userJid rather than the own
    // address.
    return m_httpSdk->handsUp(action, m_httpCallback->Room(), userJid, nickname);
}

int TavroSdk::ExtendConference(std::string room, int minutes)
{
    // The room is the one given, which need not be the room the HTTP callback holds now.
    return m_httpSdk->extendConference(room, m_httpCallback->UserId(), minutes);
}

int TavroSdk::GetModerator(std::string room, std::string password)
{
    return m_httpSdk->getModerator(room, m_ownJid.Get(), password);
}

int TavroSdk::GrantAdmin(std::string jid)
{
    if (!m_httpSdk) {
        // This -1 is the same value a failed REST call returns, so the caller cannot tell the two
        // apart.
        return -1;
    }
    // On success CTavroHttpCallback::onGrantAdmin tells the participant.
    return m_httpSdk->grantAdmin(m_httpCallback->Room(), jid, m_httpCallback->UserId());
}

// ---- SIP, H.323 and telephone call-out ---------------------------------------------

namespace {

// The digits of a phone number typed with the usual separators ("(010)
// 1234-5678" gives "01012345678"), as the service's answer holds them; empty
// for any other text (a SIP or H.323 address, a number with letters).
std::string PhoneDigits(const std::string &number)
{
    std::string digits;
    for (const char c : number) {
        if ((c >= '0' && c <= '9') || c == '*' || c == '#') {
            digits += c;
        } else if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '.' && c != '+') {
            return std::string();
        }
    }
    return digits;
}

} // namespace

// The gateway is queried again on every call; a failed query is returned unchanged and nothing is
// sent.
int TavroSdk::SipCallOut(std::string number)
{
    if (!m_rtcSdk) {
        return -1;
    }
    std::string gateway;
    std::string record;
    const int ret = m_httpSdk->getConferenceResources(m_httpCallback->Room(), m_ownJid.Get(), gateway, record);
    if (ret != 0) {
        return ret;
    }
    // The meeting password goes with the call so that the gateway can enter the room.
    return m_rtcSdk->SendSip(gateway, number, m_meetPassword.Get());
}

int TavroSdk::PhoneCallOut(std::string number, int *code)
{
    // The answer's text replaces the kept one (a failed request may leave it).
    std::string text = m_phoneText.Get();
    int answerCode = 0;
    const int ret = m_httpSdk->phone(m_httpCallback->Room(), m_ownJid.Get(), number, text, answerCode);
    // The code pointer may be null; the answer's code is then dropped.
    if (code) {
        *code = answerCode;
    }
    // The text is kept even when the request failed, and SipHangUp later matches numbers against
    // it.
    m_phoneText.Set(text);
    // Only -1 stops here; any other result still dials what the service answered.
    if (ret == -1) {
        return -1;
    }
    // The service answers with what to dial.
    return SipCallOut(text);
}

int TavroSdk::SipHangUp(std::string number)
{
    if (!m_rtcSdk) {
        return -1;
    }
    std::string gateway;
    std::string record;
    const int ret = m_httpSdk->getConferenceResources(m_httpCallback->Room(), m_ownJid.Get(), gateway, record);
    if (ret != 0) {
        return ret;
    }
    const std::string phoneText = m_phoneText.Get();
    const std::string digits = PhoneDigits(number);
    // A number counts as dialled by phone when the kept text holds it as typed or as its digits.
    // For example, "(010) 1234-5678" is also looked up as "01012345678". An empty number is found
    // in any kept text.
    const bool dialledByPhone = phoneText.find(number) != std::string::npos ||
                                (!digits.empty() && phoneText.find(digits) != std::string::npos);
    // A phone call is ended under the service's text, because that was what SipCallOut dialled;
    // otherwise the number is ended as given.
    return m_rtcSdk->SendEndSip(gateway, dialledByPhone ? phoneText : number);
}

// ---- signalling --------------------------------------------------------------------

int TavroSdk::MuteRemoteAudio(std::string jid, bool mute)
{
    // This is the signalling client's result unchanged: 0, -1 or -2, or -1 when there is no
    // client.
    return m_rtcSdk ? m_rtcSdk->audioMute(jid, mute) : -1;
}

int TavroSdk::MuteRemoteVideo(std::string jid, bool mute)
{
    return m_rtcSdk ? m_rtcSdk->videoMute(jid, mute) : -1;
}

int TavroSdk::KickOut(std::string jid)
{
    return m_rtcSdk ? m_rtcSdk->SendKickout(jid) : -1;
}

int TavroSdk::RingCall(std::string to, std::string type, std::string roomId, std::string nickname, int callType,
                       int isCaller, std::string createTime, std::string meetPassword)
{
    // All arguments, including createTime and the meeting password, pass to the signalling client
    // unchanged.
    return m_rtcSdk->SendRingCall(to, type, roomId, nickname, callType, isCaller, createTime, meetPassword);
}

int TavroSdk::SendWhiteboard(std::string action, std::string type, std::string message)
{
    // The role is the session flag that ControlMsgFlag keeps, so the check is a plain read and is
    // refused locally without sending anything.
    if (!IsModerator()) {
        return -1;
    }
    return m_rtcSdk->SendWhiteboard(action, type, message);
}

int TavroSdk::SendAnnotate(std::string action, std::string type, std::string message, std::string to)
{
    // Only the moderator draws; the end of her own annotation goes out also
    // once the role has moved on, so that the room drops her layer.
    if (!IsModerator() && action != "destroy") {
        return -1;
    }
    return m_rtcSdk->SendAnnotate(action, type, message, to);
}

size_t TavroSdk::UnsentBytes()
{
    // This is the signalling client's own count, read on the calling thread.
    return m_rtcSdk->UnsentBytes();
}

int TavroSdk::SendChatMessage(std::string message)
{
    // The nickname sent with the message is the user name held by the HTTP callback.
    return m_rtcSdk->SendChatMessage(m_httpCallback->UserName(), message);
}

// ---- media engine ------------------------------------------------------------------
// Each needs an engine and makes none: -1 without one.

int TavroSdk::PassThroughCall(int command, int value1, int value2)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::passThroughCall, command, value1, value2);
}

int TavroSdk::SetAudioCaptureDataDbObserver(tavro_audio_capture_data_db_observer *observer)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::setAudioCaptureDataDbObserver, observer);
}

int TavroSdk::SetAudioCaptureDataDbMode(int mode)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::setAudioCaptureDataDbMode, mode);
}

int TavroSdk::PassThroughTextCall(std::string text, int value1, int value2)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::passThroughTextCall, text, value1, value2);
}

int TavroSdk::SetSpeakerDevice(int index)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::setSpeakerDevice, index);
}

int TavroSdk::SetMicrophoneDevice(int index)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::setMicrophoneDevice, index);
}

int TavroSdk::StartMicrophoneCapture()
{
    return CallEngine(Engine(), &tavro_webrtc_interface::startMicrophoneCapture);
}

int TavroSdk::StopSpeakerPlayout()
{
    return CallEngine(Engine(), &tavro_webrtc_interface::stopSpeakerPlayout);
}

int TavroSdk::InitMicrophoneCapture()
{
    return CallEngine(Engine(), &tavro_webrtc_interface::initMicrophoneCapture);
}

int TavroSdk::StopMicrophoneCapture()
{
    return CallEngine(Engine(), &tavro_webrtc_interface::stopMicrophoneCapture);
}

int TavroSdk::IsSpeakerPlaying(bool *playing)
{
    // Without an engine the pointee is left untouched and -1 returns, which the header treats as
    // "value not valid".
    return CallEngine(Engine(), &tavro_webrtc_interface::isSpeakerPlaying, playing);
}

int TavroSdk::IsMicrophoneCapturing(bool *capturing)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::isMicrophoneCapturing, capturing);
}

int TavroSdk::MicrophoneVolumeIsAvailable(bool *available)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::microphoneVolumeIsAvailable, available);
}

int TavroSdk::GetMinMicrophoneVolume(uint32_t *volume)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::getMinMicrophoneVolume, volume);
}

int TavroSdk::GetMaxMicrophoneVolume(uint32_t *volume)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::getMaxMicrophoneVolume, volume);
}

int TavroSdk::SetMicrophoneVolume(uint32_t volume)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::setMicrophoneVolume, volume);
}

int TavroSdk::GetMicrophoneVolume(uint32_t *volume)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::getMicrophoneVolume, volume);
}

int TavroSdk::SpeakerVolumeIsAvailable(bool *available)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::speakerVolumeIsAvailable, available);
}

int TavroSdk::GetMinSpeakerVolume(uint32_t *volume)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::getMinSpeakerVolume, volume);
}

int TavroSdk::GetMaxSpeakerVolume(uint32_t *volume)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::getMaxSpeakerVolume, volume);
}

int TavroSdk::SetSpeakerVolume(uint32_t volume)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::setSpeakerVolume, volume);
}

int TavroSdk::GetSpeakerVolume(uint32_t *volume)
{
    return CallEngine(Engine(), &tavro_webrtc_interface::getSpeakerVolume, volume);
}

// ---- control message flag ------------------------------------------------------------

bool TavroSdk::ControlMsgFlag(const std::string &type, const std::string &value)
{
    // The first word that the type holds decides (case-sensitive).
    if (Contains(type, "allAudio") || Contains(type, "allVideo") || Contains(type, "audio") ||
        Contains(type, "video")) {
        // The match is case-sensitive, so a value of "True" gives false.
        return Contains(value, "true");
    }
    if (Contains(type, "lostModerator")) {
        // Losing the role returns true but leaves isModerator as it was.
        return true;
    }
    if (Contains(type, "moderator")) {
        // Names the participant who holds the role now.
        const bool own = value == m_httpCallback->Session().jid.Get();
        m_httpCallback->Session().isModerator.store(own);
        return own;
    }
    if (Contains(type, "lock")) {
        return Contains(value, "true");
    }
    // Unknown types give false.
    return false;
}

// ---- JSON bodies -------------------------------------------------------------------

std::string TavroSdk::UpperCase(std::string text)
{
    for (char &c : text) {
        // The cast to unsigned char keeps bytes above 127 valid for toupper; in the default locale
        // such UTF-8 bytes pass unchanged.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string TavroSdk::MeetingBody(const reservation_request &request, const std::string &userId,
                                  const std::string &server)
{
    Json::Value body(Json::objectValue);
    body["title"] = request.title;
    // Json::Int64 keeps the full 64-bit millisecond count.
    body["startTime"] = Json::Value(static_cast<Json::Int64>(request.startTime));
    body["lengthTime"] = Json::Value(static_cast<Json::UInt>(request.lengthTime));
    // Every reservation is sent with number 1.
    body["number"] = 1;
    body["meetPassword"] = request.meetPassword;
    body["ownerPassword"] = request.ownerPassword;
    body["cycle"] = Json::Value(static_cast<Json::UInt>(request.cycle));
    body["cycleDmy"] = Json::Value(static_cast<Json::UInt>(request.cycleDmy));
    body["cycleStart"] = Json::Value(static_cast<Json::UInt>(request.cycleStart));
    body["cycleEndDay"] = Json::Value(static_cast<Json::Int64>(request.cycleEndDay));
    body["domain"] = server;
    body["autoRecord"] = request.autoRecord;
    // An empty id is sent too; the request record treats empty as a new meeting.
    body["mConferenceId"] = request.mConferenceId;
    // A zero means "not given", so the key is left out rather than sent as 0.
    if (request.videoNum != 0) {
        body["videoNum"] = request.videoNum;
    }
    Json::Value user(Json::objectValue);
    // The user list always has one member, the caller, with the id upper-cased as in the request.
    user["mUserId"] = UpperCase(userId);
    Json::Value users(Json::arrayValue);
    users.append(user);
    body["mConferenceUsers"] = users;
    // The styled writer orders the keys by their bytes, so the body's key order does not follow
    // the order set here.
    return Styled(body);
}

std::string TavroSdk::ContactBody(const std::string &nickname)
{
    Json::Value body(Json::objectValue);
    body["nickname"] = nickname;
    return Styled(body);
}

std::string TavroSdk::PasswordBody(const std::string &userId, const std::string &meetPassword,
                                   const std::string &ownerPassword)
{
    Json::Value body(Json::objectValue);
    // The id is upper-cased the same way as in MeetingBody.
    body["mUserId"] = UpperCase(userId);
    body["meetPassword"] = meetPassword;
    body["ownerPassword"] = ownerPassword;
    return Styled(body);
}
