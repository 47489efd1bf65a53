// The REST client's answers: the stored login and conference records, the
// session record, and the answers routed to the program.
#include "CTavroHttpCallback.h"

#include <glog/logging.h>

#include "TavroSdk.h"

CTavroHttpCallback::CTavroHttpCallback(TavroSdk *sdk) : m_sdk(sdk) {}

CTavroHttpCallback::~CTavroHttpCallback() {}

// ---- login and join answers ------------------------------------------------

void CTavroHttpCallback::onLoginClient(int code, login_info *info)
{
    // The REST client hands the record of its last successful answer also
    // with a failure, so only a successful answer is taken from it.
    login_result result;
    if (code == 200 && info) {
        {
            std::lock_guard<std::mutex> lock(m_recordMutex);
            m_loginRecord = *info;
        }
        m_session.jid.Set(OwnJid(*info));
        result = MakeLoginResult(*info);
    }
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onLogin(code, result);
    }
}

void CTavroHttpCallback::onCreateOrJoinConference(int code, conference_info *info)
{
    join_result result;
    if (code == 200 && info) {
        {
            std::lock_guard<std::mutex> lock(m_recordMutex);
            m_conferenceRecord = *info;
        }
        m_session.isModerator.store(info->moderatorJid == m_session.jid.Get());
        result = MakeJoinResult(*info);
    }
    m_sdk->SetAudioCaptureDataDbMode(3);
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onJoinConference(code, result);
    }
}

// ---- stored records --------------------------------------------------------

login_info CTavroHttpCallback::LoginRecord() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_loginRecord;
}

conference_info CTavroHttpCallback::ConferenceRecord() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_conferenceRecord;
}

std::string CTavroHttpCallback::UserId() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_loginRecord.mUserId;
}

std::string CTavroHttpCallback::UserName() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_loginRecord.mUserName;
}

void CTavroHttpCallback::SetUserName(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_loginRecord.mUserName = name;
}

std::string CTavroHttpCallback::Room() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_conferenceRecord.r;
}

// ---- records handed to the program -------------------------------------------

std::string CTavroHttpCallback::OwnJid(const login_info &info)
{
    return info.mUserId + "@" + info.messageServer + "/" + info.endpoint;
}

login_result CTavroHttpCallback::MakeLoginResult(const login_info &info)
{
    login_result result;
    result.jid = OwnJid(info);
    result.cNumber = info.cNumber;
    result.mUserName = info.mUserName;
    result.phone = info.phone;
    result.email = info.email;
    result.photo = info.photo;
    result.videoNum = info.videoNum;
    return result;
}

join_result CTavroHttpCallback::MakeJoinResult(const conference_info &info)
{
    int bandwidth = 2048;
    int width = 1920;
    for (const resolution_info &entry : info.rbwc) {
        if (std::to_string(entry.height) == info.resolution) {
            bandwidth = entry.bandwidth;
            width = entry.width;
            break;
        }
    }
    join_result result;
    result.room = info.r;
    result.bandwidth = std::to_string(bandwidth);
    result.resolution = info.resolution;
    result.width = std::to_string(width);
    result.stageJid = info.stageJid;
    result.conferenceType = info.conferenceType;
    result.maxViewNum = info.maxViewNum;
    result.hasRecord = !info.record.empty();
    result.withAudio = info.withAudio;
    result.withVideo = info.withVideo;
    return result;
}

// ---- the other answers -----------------------------------------------------
// Routed to the program inside the facade call that made the request. The
// lists are the REST client's, handed on by pointer: valid during the call.

void CTavroHttpCallback::onGrantAdmin(int code, std::string jid)
{
    if (code != 200) {
        return;
    }
    // The service has handed the role on: tell the participant, and once
    // that was sent, this user is no moderator any more.
    TavroRtcSdkInterface *rtc = m_sdk->Rtc();
    if (rtc && rtc->SendGrantAdmin(jid) == 0) {
        m_session.isModerator.store(false);
    }
}

void CTavroHttpCallback::onGetModerator(int code)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onGetModerator(code);
    }
}

void CTavroHttpCallback::onGetConferences(int code, conferences *data)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onUpdateMyConferences(code, data);
    }
}

void CTavroHttpCallback::onCreateConference(int code)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onCreateConference(code);
    }
}

void CTavroHttpCallback::onReserved() {}

void CTavroHttpCallback::onGetUser(int, account_info *) {}

void CTavroHttpCallback::onRecordCall(int code)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onRecordCall(code);
    }
}

void CTavroHttpCallback::onRecordClose(int code)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onRecordClose(code);
    }
}

void CTavroHttpCallback::onGetFriends(int code, conference_contacts *data)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onGetContacts(code, data);
    }
}

void CTavroHttpCallback::onSelectFriends(int code, conference_contacts *data)
{
    if (TavroCallback *callback = m_sdk->Callback()) {
        callback->onGetSearchContacts(code, data);
    }
}
