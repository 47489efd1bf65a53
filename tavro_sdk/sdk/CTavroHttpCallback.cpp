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
// Temporary: their routing is completed with the event-routing work; until
// then they are dropped with a log line.

namespace {
void NotAvailableYet(const char *event)
{
    LOG(WARNING) << "CTavroHttpCallback " << event << " not available yet";
}
}  // namespace

void CTavroHttpCallback::onGrantAdmin(int, std::string)
{
    NotAvailableYet("onGrantAdmin");
}

void CTavroHttpCallback::onGetModerator(int)
{
    NotAvailableYet("onGetModerator");
}

void CTavroHttpCallback::onGetConferences(int, conferences *)
{
    NotAvailableYet("onGetConferences");
}

void CTavroHttpCallback::onCreateConference(int)
{
    NotAvailableYet("onCreateConference");
}

void CTavroHttpCallback::onReserved() {}

void CTavroHttpCallback::onGetUser(int, account_info *) {}

void CTavroHttpCallback::onRecordCall(int)
{
    NotAvailableYet("onRecordCall");
}

void CTavroHttpCallback::onRecordClose(int)
{
    NotAvailableYet("onRecordClose");
}

void CTavroHttpCallback::onGetFriends(int, conference_contacts *)
{
    NotAvailableYet("onGetFriends");
}

void CTavroHttpCallback::onSelectFriends(int, conference_contacts *)
{
    NotAvailableYet("onSelectFriends");
}
