// REST, signalling and media engine pass-through operations.
#include "TavroSdk.h"

#include <glog/logging.h>

// Temporary: these operations are completed with the event-routing work.
namespace {
void NotAvailableYet(const char *operation)
{
    LOG(WARNING) << "TavroSdk " << operation << " not available yet";
}
}  // namespace

int TavroSdk::LockConference(bool /*lock*/)
{
    NotAvailableYet("LockConference");
    return -1;
}

int TavroSdk::GetConferenceList(int /*count*/, std::string /*date*/, int /*page*/, std::string /*type*/, std::string /*status*/, std::string /*search*/)
{
    NotAvailableYet("GetConferenceList");
    return -1;
}

int TavroSdk::CreateConference(reservation_request /*request*/)
{
    NotAvailableYet("CreateConference");
    return -1;
}

int TavroSdk::GetConferenceDetail(std::string /*conferenceId*/, conference_item & /*item*/)
{
    NotAvailableYet("GetConferenceDetail");
    return -1;
}

int TavroSdk::DeleteConference(std::string /*conferenceId*/)
{
    NotAvailableYet("DeleteConference");
    return -1;
}

int TavroSdk::GetFriendList()
{
    NotAvailableYet("GetFriendList");
    return -1;
}

int TavroSdk::SearchUsers(std::string /*search*/)
{
    NotAvailableYet("SearchUsers");
    return -1;
}

int TavroSdk::AddFriend(std::string /*friendId*/, std::string /*nickname*/)
{
    NotAvailableYet("AddFriend");
    return -1;
}

int TavroSdk::SetMeetingPasswords(std::string /*meetPassword*/, std::string /*ownerPassword*/)
{
    NotAvailableYet("SetMeetingPasswords");
    return -1;
}

int TavroSdk::StartRecord(std::string /*rule*/)
{
    NotAvailableYet("StartRecord");
    return -1;
}

int TavroSdk::StopRecord()
{
    NotAvailableYet("StopRecord");
    return -1;
}

int TavroSdk::SetStage(std::string /*jid*/, bool /*screen*/)
{
    NotAvailableYet("SetStage");
    return -1;
}

int TavroSdk::SetSplitScreen(int /*mode*/)
{
    NotAvailableYet("SetSplitScreen");
    return -1;
}

int TavroSdk::SelectParticipants(std::string /*participants*/)
{
    NotAvailableYet("SelectParticipants");
    return -1;
}

int TavroSdk::HandsUp(std::string /*action*/, std::string /*userJid*/, std::string /*nickname*/)
{
    NotAvailableYet("HandsUp");
    return -1;
}

int TavroSdk::ExtendConference(std::string /*room*/, int /*minutes*/)
{
    NotAvailableYet("ExtendConference");
    return -1;
}

int TavroSdk::GetModerator(std::string /*room*/, std::string /*password*/)
{
    NotAvailableYet("GetModerator");
    return -1;
}

int TavroSdk::SipCallOut(std::string /*number*/)
{
    NotAvailableYet("SipCallOut");
    return -1;
}

int TavroSdk::PhoneCallOut(std::string /*number*/, int * /*code*/)
{
    NotAvailableYet("PhoneCallOut");
    return -1;
}

int TavroSdk::SipHangUp(std::string /*number*/)
{
    NotAvailableYet("SipHangUp");
    return -1;
}

int TavroSdk::MuteRemoteAudio(std::string /*jid*/, bool /*mute*/)
{
    NotAvailableYet("MuteRemoteAudio");
    return -1;
}

int TavroSdk::MuteRemoteVideo(std::string /*jid*/, bool /*mute*/)
{
    NotAvailableYet("MuteRemoteVideo");
    return -1;
}

int TavroSdk::GrantAdmin(std::string /*jid*/)
{
    NotAvailableYet("GrantAdmin");
    return -1;
}

int TavroSdk::KickOut(std::string /*jid*/)
{
    NotAvailableYet("KickOut");
    return -1;
}

int TavroSdk::RingCall(std::string /*to*/, std::string /*type*/, std::string /*roomId*/, std::string /*nickname*/, int /*callType*/, int /*isCaller*/, std::string /*createTime*/, std::string /*meetPassword*/)
{
    NotAvailableYet("RingCall");
    return -1;
}

int TavroSdk::SendWhiteboard(std::string /*action*/, std::string /*type*/, std::string /*message*/)
{
    NotAvailableYet("SendWhiteboard");
    return -1;
}

int TavroSdk::SendAnnotate(std::string /*action*/, std::string /*type*/, std::string /*message*/, std::string /*to*/)
{
    NotAvailableYet("SendAnnotate");
    return -1;
}

int TavroSdk::SendChatMessage(std::string /*message*/)
{
    NotAvailableYet("SendChatMessage");
    return -1;
}

int TavroSdk::PassThroughCall(int /*command*/, int /*value1*/, int /*value2*/)
{
    NotAvailableYet("PassThroughCall");
    return -1;
}

int TavroSdk::SetAudioCaptureDataDbObserver(tavro_audio_capture_data_db_observer * /*observer*/)
{
    NotAvailableYet("SetAudioCaptureDataDbObserver");
    return -1;
}

int TavroSdk::SetAudioCaptureDataDbMode(int /*mode*/)
{
    NotAvailableYet("SetAudioCaptureDataDbMode");
    return -1;
}

int TavroSdk::PassThroughTextCall(std::string /*text*/, int /*value1*/, int /*value2*/)
{
    NotAvailableYet("PassThroughTextCall");
    return -1;
}

int TavroSdk::SetSpeakerDevice(int /*index*/)
{
    NotAvailableYet("SetSpeakerDevice");
    return -1;
}

int TavroSdk::SetMicrophoneDevice(int /*index*/)
{
    NotAvailableYet("SetMicrophoneDevice");
    return -1;
}

int TavroSdk::StartMicrophoneCapture()
{
    NotAvailableYet("StartMicrophoneCapture");
    return -1;
}

int TavroSdk::StopSpeakerPlayout()
{
    NotAvailableYet("StopSpeakerPlayout");
    return -1;
}

int TavroSdk::InitMicrophoneCapture()
{
    NotAvailableYet("InitMicrophoneCapture");
    return -1;
}

int TavroSdk::StopMicrophoneCapture()
{
    NotAvailableYet("StopMicrophoneCapture");
    return -1;
}

int TavroSdk::IsSpeakerPlaying(bool * /*playing*/)
{
    NotAvailableYet("IsSpeakerPlaying");
    return -1;
}

int TavroSdk::IsMicrophoneCapturing(bool * /*capturing*/)
{
    NotAvailableYet("IsMicrophoneCapturing");
    return -1;
}

int TavroSdk::MicrophoneVolumeIsAvailable(bool * /*available*/)
{
    NotAvailableYet("MicrophoneVolumeIsAvailable");
    return -1;
}

int TavroSdk::GetMinMicrophoneVolume(uint32_t * /*volume*/)
{
    NotAvailableYet("GetMinMicrophoneVolume");
    return -1;
}

int TavroSdk::GetMaxMicrophoneVolume(uint32_t * /*volume*/)
{
    NotAvailableYet("GetMaxMicrophoneVolume");
    return -1;
}

int TavroSdk::SetMicrophoneVolume(uint32_t /*volume*/)
{
    NotAvailableYet("SetMicrophoneVolume");
    return -1;
}

int TavroSdk::GetMicrophoneVolume(uint32_t * /*volume*/)
{
    NotAvailableYet("GetMicrophoneVolume");
    return -1;
}

int TavroSdk::SpeakerVolumeIsAvailable(bool * /*available*/)
{
    NotAvailableYet("SpeakerVolumeIsAvailable");
    return -1;
}

int TavroSdk::GetMinSpeakerVolume(uint32_t * /*volume*/)
{
    NotAvailableYet("GetMinSpeakerVolume");
    return -1;
}

int TavroSdk::GetMaxSpeakerVolume(uint32_t * /*volume*/)
{
    NotAvailableYet("GetMaxSpeakerVolume");
    return -1;
}

int TavroSdk::SetSpeakerVolume(uint32_t /*volume*/)
{
    NotAvailableYet("SetSpeakerVolume");
    return -1;
}

int TavroSdk::GetSpeakerVolume(uint32_t * /*volume*/)
{
    NotAvailableYet("GetSpeakerVolume");
    return -1;
}

bool TavroSdk::ControlMsgFlag(const std::string & /*type*/, const std::string & /*value*/)
{
    NotAvailableYet("ControlMsgFlag");
    return false;
}

std::string TavroSdk::MeetingBody(const reservation_request & /*request*/, const std::string & /*userId*/,
                                  const std::string & /*server*/)
{
    NotAvailableYet("MeetingBody");
    return std::string();
}

std::string TavroSdk::ContactBody(const std::string & /*nickname*/)
{
    NotAvailableYet("ContactBody");
    return std::string();
}

std::string TavroSdk::PasswordBody(const std::string & /*userId*/, const std::string & /*meetPassword*/,
                                   const std::string & /*ownerPassword*/)
{
    NotAvailableYet("PasswordBody");
    return std::string();
}

std::string TavroSdk::UpperCase(std::string text)
{
    NotAvailableYet("UpperCase");
    return text;
}
