// Room, presence and participants.
//
// Not available yet: this file holds temporary bodies that log and refuse.
#include <glog/logging.h>

#include "TavroRtcSignal.h"

int TavroRtcSignal::JoinConference(const std::string &, const std::string &, const std::string &,
                                   const conference_info *)
{
    LOG(WARNING) << "RtcSDK JoinConference== not available yet";
    return -1;
}

int TavroRtcSignal::leave()
{
    LOG(WARNING) << "====RtcSDK leave==== not available yet";
    return -1;
}

int TavroRtcSignal::unavailable()
{
    LOG(WARNING) << "RtcSDK unavailable== not available yet";
    return -1;
}

int TavroRtcSignal::presence(presence_info, int)
{
    LOG(WARNING) << "RtcSDK presence === not available yet";
    return -1;
}

int TavroRtcSignal::sendModerator(const std::string &)
{
    LOG(WARNING) << "RtcSDK sendModerator == not available yet";
    return -1;
}

bool TavroRtcSignal::HandlePresence(const tinyxml2::XMLDocument &doc)
{
    if (!doc.FirstChildElement("presence")) {
        return false;
    }
    LOG(INFO) << "HandlePresence: presence handling not available yet, stanza dropped";
    return true;
}

void TavroRtcSignal::AddRecorder(const std::string &)
{
    LOG(INFO) << "AddRecorder: recording status not available yet, stanza dropped";
}

std::string TavroRtcSignal::GetResource(const std::string &)
{
    LOG(WARNING) << "GetResource: not available yet";
    return std::string();
}

bool TavroRtcSignal::HasUser(const std::string &) const
{
    LOG(WARNING) << "HasUser: not available yet";
    return false;
}

bool TavroRtcSignal::FindUser(const std::string &, user_info &) const
{
    LOG(WARNING) << "FindUser: not available yet";
    return false;
}

void TavroRtcSignal::AddUserList(const user_info &)
{
    LOG(WARNING) << "AddUserList: not available yet";
}

void TavroRtcSignal::UpdateUserList(user_info)
{
    LOG(WARNING) << "UpdateUserList: not available yet";
}

void TavroRtcSignal::SetUserScreen(const std::string &, const stream_info &)
{
    LOG(WARNING) << "SetUserScreen: not available yet";
}

void TavroRtcSignal::RemoveUser(const std::string &)
{
    LOG(INFO) << "RemoveUser: participant list not available yet, stanza dropped";
}
