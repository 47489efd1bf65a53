// Public interface of the client SDK TavroSdk.
//
// The program obtains one facade with getTavroInterface() and drives
// everything through TavroInterface: the REST client, the signalling client
// and the media engine behind it. Events come back through the program's
// TavroCallback, registered with SetCallback right after the facade is made.
//
// Threads: the program calls the operations on its GUI thread. Callbacks are
// raised on the thread that caused them, without marshalling: REST answers
// inside the facade call that made the request, signalling events on the
// signalling library's I/O thread, media events on the media engine's threads.
// The facade holds no lock while it calls out, so a callback may call back
// into the facade.
//
// Results: an int operation returns 0 for success and -1 for failure, or the
// unchanged result of the one lower-layer call that decides it (a REST
// operation's 0 or -1, a signalling operation's 0, -1 or -2, the media
// engine's own value). The bool operations return false when no media engine
// exists. No operation throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <TavroHttpSdkInterface.h>     // conferences, conference_item, conference_contacts
#include <TavroRtcSdk/TavroRtcTypes.h> // user_info
#include <tavro_webrtc_interface.h>    // tavro_audio_capture_data_db_observer

#define TAVRO_SDK_API __attribute__((visibility("default")))

// ---- records -----------------------------------------------------------------
// Plain structures of UTF-8 texts, integers and flags. A record passed by
// value is the receiver's own copy; a record passed by pointer stays the
// caller's.

// What onLogin reports of a login answer.
struct login_result {
    std::string jid;       // own XMPP address: user id "@" message server "/" endpoint
    std::string cNumber;   // personal meeting number
    std::string mUserName; // display name
    std::string phone;
    std::string email;
    std::string photo; // picture address
    int videoNum = 0;
};

// What onJoinConference reports of a create-or-join answer.
struct join_result {
    std::string room;       // room number
    std::string bandwidth;  // decimal kbit/s chosen for the resolution
    std::string resolution; // the service's resolution (a height), unchanged
    std::string width;      // decimal width chosen for the resolution
    std::string stageJid;
    std::string conferenceType;
    std::string maxViewNum;
    bool hasRecord = false;
    bool withAudio = false;
    bool withVideo = false;
};

// A meeting to create, or to edit when mConferenceId is not empty.
struct reservation_request {
    std::string title;
    int64_t startTime = 0;     // milliseconds since the epoch
    uint32_t lengthTime = 0;   // seconds
    std::string autoRecord;    // "CRAO" on, "CRAC" off
    std::string ownerPassword; // moderator password
    std::string meetPassword;
    uint32_t cycle = 0;        // 1 for a repeating meeting
    uint32_t cycleDmy = 0;     // 0 daily, 1 weekly, 2 monthly
    uint32_t cycleStart = 0;   // daily start, seconds after midnight
    int64_t cycleEndDay = 0;   // last day, milliseconds since the epoch
    std::string mConferenceId; // empty for a new meeting
    int videoNum = 0;          // 0: not given
};

// One camera, microphone or speaker as the media engine lists it.
struct device_info {
    int index = 0;    // the engine's device index
    std::string name; // shown to the user
    std::string id;   // the engine's device id
};

// A native window handle (an X11 window id).
typedef std::uintptr_t tavro_window;

// A render target. The media engine writes renderId when rendering starts
// (0 means none); the facade writes label for the own streams; the caller
// sets window.
struct render_info {
    uint32_t renderId = 0;
    std::string label;
    tavro_window window = 0;
};

// ---- the program's callback interface -----------------------------------------
// Implemented by the program and registered with TavroInterface::SetCallback;
// the facade never deletes it. Each operation runs on the thread that raised
// the event (see the top of this file). Pointers to lists are valid only
// during the call.
class TAVRO_SDK_API TavroCallback {
public:
    virtual void onLogin(int code, login_result result) = 0;
    virtual void onJoinConference(int code, join_result result) = 0;
    virtual void onLeaveConference() = 0;
    virtual void onNetworkError() = 0;
    virtual void onGetModerator(int code) = 0;
    virtual void onCreateConference(int code) = 0;
    virtual void onUpdateMyConferences(int code, conferences *list) = 0;
    virtual void onRecordCall(int code) = 0;
    virtual void onRecordClose(int code) = 0;
    virtual void onNotifyRecord(bool recording) = 0;
    virtual void onStat(std::string jid, unsigned bitrateDownload, unsigned bitrateUpload, int packetLossTotal,
                        int packetLossDownload, int packetLossUpload) = 0;
    virtual void onAddStream(const std::string &label) = 0;
    virtual void onRemoveStream(const std::string &label) = 0;
    // from: the sender's full address, so that the program acts only on a
    // board drawn by a moderator.
    virtual void onWhiteBoard(std::string action, std::string data, std::string from) = 0;
    virtual void onAnnotate(std::string action, std::string data, std::string from) = 0;
    virtual void onChat(std::string nickname, std::string message) = 0;
    virtual void onUpdateUserList(user_info user) = 0;
    virtual void onRemoveUserList(std::string jid) = 0;
    virtual void onControlMsg(std::string type, bool flag, std::string value) = 0;
    virtual void onSipRef(int ref) = 0;
    virtual void onGrantAdmin() = 0;
    virtual void onKickout() = 0;
    virtual void onMuteAudio(bool mute) = 0;
    virtual void onMuteVideo(bool mute) = 0;
    virtual void onChangeNickname(std::string nickname) = 0;
    virtual void onGetContacts(int code, conference_contacts *contacts) = 0;
    virtual void onGetSearchContacts(int code, conference_contacts *contacts) = 0;
    virtual void onRingCall(std::string userJid, std::string type, std::string roomId, std::string nickname,
                            int callType, int isCaller, std::string meetPassword) = 0;
    virtual void onPresence(std::string userId, bool onLine) = 0;
    virtual void onConferencePartipants(std::string stageJid, bool screen, std::string ssrc, int splitScreen,
                                        std::string partipants) = 0;
    virtual void onHandsUp(std::string action, std::string userJid, std::string nickname) = 0;
};

// ---- the facade ------------------------------------------------------------------
class TAVRO_SDK_API TavroInterface {
public:
    // Session and conference.
    virtual void SetCallback(TavroCallback *callback) = 0;
    virtual int Login(std::string server, std::string userName, std::string password, std::string domain) = 0;
    virtual int Logout() = 0;
    virtual int StartOwnConference() = 0;
    virtual int JoinConference(std::string room, std::string password) = 0;
    virtual int AnonymousJoinConference(std::string server, std::string room, std::string password,
                                        std::string nickname) = 0;
    virtual int LeaveConference() = 0;
    virtual int LockConference(bool lock) = 0;

    // Meetings, contacts and the account.
    virtual int GetConferenceList(int count, std::string date, int page, std::string type, std::string status,
                                  std::string search) = 0;
    virtual int CreateConference(reservation_request request) = 0;
    virtual int GetConferenceDetail(std::string conferenceId, conference_item &item) = 0;
    virtual int DeleteConference(std::string conferenceId) = 0;
    virtual int GetFriendList() = 0;
    virtual int SearchUsers(std::string search) = 0;
    virtual int AddFriend(std::string friendId, std::string nickname) = 0;
    virtual int SetMeetingPasswords(std::string meetPassword, std::string ownerPassword) = 0;
    virtual int GetUserInfo(std::string &meetPassword, std::string &ownerPassword) = 0;

    // In-conference operations.
    virtual int StartRecord(std::string rule) = 0;
    virtual int StopRecord() = 0;
    virtual int SetStage(std::string jid, bool screen) = 0;
    virtual int SetSplitScreen(int mode) = 0;
    virtual int SelectParticipants(std::string participants) = 0;
    virtual int HandsUp(std::string action, std::string userJid, std::string nickname) = 0;
    virtual int ExtendConference(std::string room, int minutes) = 0;
    virtual int GetModerator(std::string room, std::string password) = 0;
    virtual int SipCallOut(std::string number) = 0;
    virtual int PhoneCallOut(std::string number, int *code) = 0;
    virtual int SipHangUp(std::string number) = 0;
    virtual int MuteRemoteAudio(std::string jid, bool mute) = 0;
    virtual int MuteRemoteVideo(std::string jid, bool mute) = 0;
    virtual int GrantAdmin(std::string jid) = 0;
    virtual int KickOut(std::string jid) = 0;
    virtual int RingCall(std::string to, std::string type, std::string roomId, std::string nickname, int callType,
                         int isCaller, std::string createTime, std::string meetPassword) = 0;
    virtual int SendWhiteboard(std::string action, std::string type, std::string message) = 0;
    virtual int SendAnnotate(std::string action, std::string type, std::string message, std::string to) = 0;
    virtual int SendChatMessage(std::string message) = 0;
    // Bytes of messages taken for sending that the signalling connection has
    // not been handed yet: a replay of a drawing goes on only while this is
    // small, so that it never fills what the connection may hold.
    virtual size_t UnsentBytes() = 0;

    // Devices, local streams and renders.
    virtual int GetVideoDevices(std::vector<device_info> &devices) = 0;
    virtual int GetMicrophoneDevices(std::vector<device_info> &devices) = 0;
    virtual int GetSpeakerDevices(std::vector<device_info> &devices) = 0;
    virtual bool GetRenderResolution(uint32_t renderId, int &width, int &height) = 0;
    virtual int SendReOffer() = 0;
    virtual int RemoveLocalSource(std::string label) = 0;
    virtual bool TestCamera(device_info *camera) = 0;
    virtual int AddSecondVideoStream(render_info *target, device_info *camera, int width, int height, int frameRate,
                                     int bandwidth) = 0;
    virtual int AddVideoToLocalStream(render_info *target, device_info *camera, device_info *microphone,
                                      device_info *speaker, int width, int height, int frameRate, int bandwidth) = 0;
    virtual int CloseLocalStream(render_info target) = 0;
    virtual int ChangeCameraResolution(const std::string &label, int width, int height, int frameRate) = 0;
    virtual int AddAudioToLocalStream(render_info *target, device_info *microphone, device_info *speaker) = 0;
    virtual int DeleteLocalStream(render_info target) = 0;
    virtual int StartScreenShare(const std::string &label, bool isScreen, int frameRate, int sourceId,
                                 int windowId) = 0;
    virtual int StopScreenShare(const std::string &label) = 0;
    virtual bool StartRenderStream(tavro_window window, render_info *target, const std::string &label, bool screen) = 0;
    virtual bool StopRenderStream(uint32_t renderId, const std::string &label) = 0;
    virtual int PassThroughCall(int command, int value1, int value2) = 0;
    virtual bool EnableLocalAudio(bool enable) = 0;
    virtual bool EnableLocalVideo(bool enable) = 0;
    virtual int SetAudioCaptureDataDbObserver(tavro_audio_capture_data_db_observer *observer) = 0;
    virtual int SetAudioCaptureDataDbMode(int mode) = 0;
    virtual int PassThroughTextCall(std::string text, int value1, int value2) = 0;

    // Audio devices and volumes, handed to the media engine. The queries
    // return 0 when the value they write is valid.
    virtual int SetSpeakerDevice(int index) = 0;
    virtual int SetMicrophoneDevice(int index) = 0;
    virtual int StartMicrophoneCapture() = 0;
    virtual int StopSpeakerPlayout() = 0;
    virtual int InitMicrophoneCapture() = 0;
    virtual int StopMicrophoneCapture() = 0;
    virtual int IsSpeakerPlaying(bool *playing) = 0;
    virtual int IsMicrophoneCapturing(bool *capturing) = 0;
    virtual int MicrophoneVolumeIsAvailable(bool *available) = 0;
    virtual int GetMinMicrophoneVolume(uint32_t *volume) = 0;
    virtual int GetMaxMicrophoneVolume(uint32_t *volume) = 0;
    virtual int SetMicrophoneVolume(uint32_t volume) = 0;
    virtual int GetMicrophoneVolume(uint32_t *volume) = 0;
    virtual int SpeakerVolumeIsAvailable(bool *available) = 0;
    virtual int GetMinSpeakerVolume(uint32_t *volume) = 0;
    virtual int GetMaxSpeakerVolume(uint32_t *volume) = 0;
    virtual int SetSpeakerVolume(uint32_t volume) = 0;
    virtual int GetSpeakerVolume(uint32_t *volume) = 0;

    // Whether the user currently holds the moderator role (a plain read).
    virtual bool IsModerator() = 0;

    virtual ~TavroInterface() {}
};

// A new facade on every call; the caller owns it.
TAVRO_SDK_API TavroInterface *getTavroInterface();
