// Conference control messages: mute, kick-out, moderator grant, conference
// control, nickname change, hands up, stage, chat, ringing calls, SIP call-out
// and hard remove.
//
// Not available yet: this file holds temporary bodies that log and refuse.
#include <glog/logging.h>

#include "TavroRtcSignal.h"

int TavroRtcSignal::ResendPresence()
{
    presence_info copy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        copy = m_presence;
    }
    return presence(copy, 0);
}

int TavroRtcSignal::SendGroupMessage(const std::string &, const std::string &, const std::string &)
{
    LOG(WARNING) << "RtcSDK SendGroupMessage== not available yet";
    return -1;
}

int TavroRtcSignal::SendHardRemove(const std::string &)
{
    LOG(WARNING) << "RtcSDK SendHardRemove== not available yet";
    return -1;
}

int TavroRtcSignal::SendGrantAdmin(const std::string &)
{
    LOG(WARNING) << "RtcSDK SendGrantAdmin === not available yet";
    return -1;
}

int TavroRtcSignal::SendSip(const std::string &, const std::string &, const std::string &)
{
    LOG(WARNING) << "RtcSDK SendSip== not available yet";
    return -1;
}

int TavroRtcSignal::SendEndSip(const std::string &, const std::string &)
{
    LOG(WARNING) << "RtcSDK SendEndSip== not available yet";
    return -1;
}

int TavroRtcSignal::audioMute(const std::string &, bool)
{
    LOG(WARNING) << "RtcSDK audioMute == not available yet";
    return -1;
}

int TavroRtcSignal::videoMute(const std::string &, bool)
{
    LOG(WARNING) << "RtcSDK videoMute === not available yet";
    return -1;
}

int TavroRtcSignal::SendKickout(const std::string &)
{
    LOG(WARNING) << "RtcSDK SendKickout === not available yet";
    return -1;
}

int TavroRtcSignal::SendRingCall(const std::string &, const std::string &, const std::string &, const std::string &,
                                 int, int, const std::string &, const std::string &)
{
    LOG(WARNING) << "RtcSDK SendRingCall == not available yet";
    return -1;
}

int TavroRtcSignal::SendChatMessage(const std::string &, const std::string &)
{
    LOG(WARNING) << "RtcSDK SendChatMessage==== not available yet";
    return -1;
}

void TavroRtcSignal::HandleConferenceKickout(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleConferenceKickout: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleConferenceCtrl(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleConferenceCtrl: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleSipRef(const tinyxml2::XMLElement *, int)
{
    LOG(INFO) << "HandleSipRef: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleMute(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleMute: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleStage(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleStage: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleChat(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *,
                                const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleChat: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleRingCall(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleRingCall: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleGrantAdmin(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleGrantAdmin: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleEject(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleEject: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleChangeNickname(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleChangeNickname: not available yet, stanza dropped";
}

void TavroRtcSignal::HandleHandsUp(const tinyxml2::XMLElement *, const tinyxml2::XMLElement *)
{
    LOG(INFO) << "HandleHandsUp: not available yet, stanza dropped";
}
