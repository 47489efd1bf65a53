// The facade object behind TavroInterface.
//
// Source files:
//   TavroSdk.cpp          construction, destruction, SetCallback, IsModerator, getTavroInterface
//   sdk_session.cpp       login, anonymous join, create-or-join, room join, leave, logout,
//                         GetUserInfo, StartOwnConference, the media engine's creation, the
//                         keep-alive, ping and statistics threads, ManualResetEvent
//   sdk_media.cpp         the media engine relay: devices, local streams, renders, re-offer,
//                         own microphone and camera, camera resolution
//   sdk_passthrough.cpp   REST, signalling and media engine pass-through operations
//   CTavroHttpCallback.cpp, CTavroRtcCallback.cpp, TavroObserver.cpp   event routing
//
// Threads and what they own:
// - The program calls every TavroInterface operation on its GUI thread. The
//   GUI thread alone creates and deletes the media engine and its observer,
//   both under m_mutex; it may use the engine without a lock.
// - The signalling I/O thread (CTavroRtcCallback), the statistics thread and
//   any other thread but the media engine's use the engine only while holding
//   m_mutex (UseEngine), so that it is never deleted under them. m_mutex is
//   held only for short, non-blocking engine calls, never across a call into
//   the program or a send of the signalling client.
// - The media engine's event thread (TavroObserver) uses the engine without a
//   lock: the engine is deleted only after deInit(), which returns when no
//   event runs and none follows. Code on that thread never takes m_mutex.
// - m_engine and m_callback are atomic pointers; the flags are atomic; the
//   texts are SharedText (whole copies); the REST client's stored records
//   live behind CTavroHttpCallback's own lock.
// - The worker threads' stop events and the worker list are guarded by
//   m_workerMutex. A worker thread uses the facade, the REST client and the
//   signalling client; the destructor stops and joins every worker before it
//   deletes any of them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <TavroHttpSdkInterface.h>
#include <TavroRtcSdk/TavroRtcSdkInterface.h>
#include <tavro_webrtc_interface.h>

#include "TavroInterface.h"
#include "sdk_sync.h"

class CTavroHttpCallback;
class CTavroRtcCallback;
class TavroObserver;

// How often the worker threads act, and how long a leave waits for the
// effects of the conference under way (gateWait). The defaults are the
// product's; tests construct the facade with shorter ones.
struct SessionIntervals {
    std::chrono::milliseconds keepAlive{600000};
    std::chrono::milliseconds ping{10000};
    std::chrono::milliseconds stats{10000};
    std::chrono::milliseconds gateWait{10000};
};

class TavroSdk : public TavroInterface {
public:
    explicit TavroSdk(SessionIntervals intervals = SessionIntervals());
    ~TavroSdk() override;
    TavroSdk(const TavroSdk &) = delete;
    TavroSdk &operator=(const TavroSdk &) = delete;

    // ---- TavroInterface, in its order ----
    void SetCallback(TavroCallback *callback) override; // TavroSdk.cpp
    int Login(std::string server, std::string userName, std::string password, std::string domain) override; // session
    int Logout() override;                                                                                  // session
    int StartOwnConference() override;                                                                      // session
    int JoinConference(std::string room, std::string password) override;                                    // session
    int AnonymousJoinConference(std::string server, std::string room, std::string password,
                                std::string nickname) override; // session
    int LeaveConference() override;                             // session
    int LockConference(bool lock) override;                     // passthrough
    int GetConferenceList(int count, std::string date, int page, std::string type, std::string status,
                          std::string search) override;                                    // passthrough
    int CreateConference(reservation_request request) override;                            // passthrough
    int GetConferenceDetail(std::string conferenceId, conference_item &item) override;     // passthrough
    int DeleteConference(std::string conferenceId) override;                               // passthrough
    int GetFriendList() override;                                                          // passthrough
    int SearchUsers(std::string search) override;                                          // passthrough
    int AddFriend(std::string friendId, std::string nickname) override;                    // passthrough
    int SetMeetingPasswords(std::string meetPassword, std::string ownerPassword) override; // passthrough
    int GetUserInfo(std::string &meetPassword, std::string &ownerPassword) override;       // session
    int StartRecord(std::string rule) override;                                            // passthrough
    int StopRecord() override;                                                             // passthrough
    int SetStage(std::string jid, bool screen) override;                                   // passthrough
    int SetSplitScreen(int mode) override;                                                 // passthrough
    int SelectParticipants(std::string participants) override;                             // passthrough
    int HandsUp(std::string action, std::string userJid, std::string nickname) override;   // passthrough
    int ExtendConference(std::string room, int minutes) override;                          // passthrough
    int GetModerator(std::string room, std::string password) override;                     // passthrough
    int SipCallOut(std::string number) override;                                           // passthrough
    int PhoneCallOut(std::string number, int *code) override;                              // passthrough
    int SipHangUp(std::string number) override;                                            // passthrough
    int MuteRemoteAudio(std::string jid, bool mute) override;                              // passthrough
    int MuteRemoteVideo(std::string jid, bool mute) override;                              // passthrough
    int GrantAdmin(std::string jid) override;                                              // passthrough
    int KickOut(std::string jid) override;                                                 // passthrough
    int RingCall(std::string to, std::string type, std::string roomId, std::string nickname, int callType, int isCaller,
                 std::string createTime, std::string meetPassword) override;                // passthrough
    int SendWhiteboard(std::string action, std::string type, std::string message) override; // passthrough
    size_t UnsentBytes() override;                                                          // passthrough
    int SendAnnotate(std::string action, std::string type, std::string message,
                     std::string to) override;                                     // passthrough
    int SendChatMessage(std::string message) override;                             // passthrough
    int GetVideoDevices(std::vector<device_info> &devices) override;               // media
    int GetMicrophoneDevices(std::vector<device_info> &devices) override;          // media
    int GetSpeakerDevices(std::vector<device_info> &devices) override;             // media
    bool GetRenderResolution(uint32_t renderId, int &width, int &height) override; // media
    int SendReOffer() override;                                                    // media
    int RemoveLocalSource(std::string label) override;                             // media
    bool TestCamera(device_info *camera) override;                                 // media
    int AddSecondVideoStream(render_info *target, device_info *camera, int width, int height, int frameRate,
                             int bandwidth) override; // media
    int AddVideoToLocalStream(render_info *target, device_info *camera, device_info *microphone, device_info *speaker,
                              int width, int height, int frameRate,
                              int bandwidth) override;                                                      // media
    int CloseLocalStream(render_info target) override;                                                      // media
    int ChangeCameraResolution(const std::string &label, int width, int height, int frameRate) override;    // media
    int AddAudioToLocalStream(render_info *target, device_info *microphone, device_info *speaker) override; // media
    int DeleteLocalStream(render_info target) override;                                                     // media
    int StartScreenShare(const std::string &label, bool isScreen, int frameRate, int sourceId,
                         int windowId) override;            // media
    int StopScreenShare(const std::string &label) override; // media
    bool StartRenderStream(tavro_window window, render_info *target, const std::string &label,
                           bool screen) override;                                               // media
    bool StopRenderStream(uint32_t renderId, const std::string &label) override;                // media
    int PassThroughCall(int command, int value1, int value2) override;                          // passthrough
    bool EnableLocalAudio(bool enable) override;                                                // media
    bool EnableLocalVideo(bool enable) override;                                                // media
    int SetAudioCaptureDataDbObserver(tavro_audio_capture_data_db_observer *observer) override; // passthrough
    int SetAudioCaptureDataDbMode(int mode) override;                                           // passthrough
    int PassThroughTextCall(std::string text, int value1, int value2) override;                 // passthrough
    int SetSpeakerDevice(int index) override;                                                   // passthrough
    int SetMicrophoneDevice(int index) override;                                                // passthrough
    int StartMicrophoneCapture() override;                                                      // passthrough
    int StopSpeakerPlayout() override;                                                          // passthrough
    int InitMicrophoneCapture() override;                                                       // passthrough
    int StopMicrophoneCapture() override;                                                       // passthrough
    int IsSpeakerPlaying(bool *playing) override;                                               // passthrough
    int IsMicrophoneCapturing(bool *capturing) override;                                        // passthrough
    int MicrophoneVolumeIsAvailable(bool *available) override;                                  // passthrough
    int GetMinMicrophoneVolume(uint32_t *volume) override;                                      // passthrough
    int GetMaxMicrophoneVolume(uint32_t *volume) override;                                      // passthrough
    int SetMicrophoneVolume(uint32_t volume) override;                                          // passthrough
    int GetMicrophoneVolume(uint32_t *volume) override;                                         // passthrough
    int SpeakerVolumeIsAvailable(bool *available) override;                                     // passthrough
    int GetMinSpeakerVolume(uint32_t *volume) override;                                         // passthrough
    int GetMaxSpeakerVolume(uint32_t *volume) override;                                         // passthrough
    int SetSpeakerVolume(uint32_t volume) override;                                             // passthrough
    int GetSpeakerVolume(uint32_t *volume) override;                                            // passthrough
    bool IsModerator() override;                                                                // TavroSdk.cpp

    // ---- session internals (sdk_session.cpp) ----
    // The login core: REST login, then the signalling connection.
    int RtcConnectToServer(const std::string &server, const std::string &userName, const std::string &password,
                           const std::string &clientType, const std::string &domain, bool anonymous);
    // The join core: create-or-join over REST, then the room join. With
    // freshConnection (the login has just started the signalling
    // connection) the room join waits, within a bound, for it to open.
    int SendIqConference(const std::string &room, const std::string &password, const std::string &ownerPassword,
                         bool freshConnection = false);
    // The room join of the current conference record.
    int SendJoinConference();
    // Makes the media engine and its observer when none exists (GUI thread).
    void EnsureMediaEngine();
    // Ensures the engine and hands it the login record's ICE servers.
    void SetIceServers();
    // Sets the keep-alive and ping stop events (nothing when none is held).
    void StopSessionThreads();
    // Sets the statistics stop event (nothing when none is held).
    void StopStatThread();
    // Number of worker threads that have not ended yet.
    int RunningWorkers() const;

    // ---- media relay internals (sdk_media.cpp) ----
    // A new stream label: the decimal text of a number from 0 to 9999.
    std::string MakeRandomLabel();
    // setBandwidth("video", kbps) on the engine; false without one.
    bool SetVideoBandwidth(int kbps);
    // Bandwidth for a camera size from the conference record's rbwc list:
    // width and height, else height, else width, else 256.
    static int BandwidthFor(const conference_info &conference, int width, int height);

    // ---- routing internals (sdk_passthrough.cpp) ----
    // The flag handed to the program with a control message.
    bool ControlMsgFlag(const std::string &type, const std::string &value);
    // The JSON bodies the facade writes (styled, keys in byte order).
    static std::string MeetingBody(const reservation_request &request, const std::string &userId,
                                   const std::string &server);
    static std::string ContactBody(const std::string &nickname);
    static std::string PasswordBody(const std::string &userId, const std::string &meetPassword,
                                    const std::string &ownerPassword);
    // Each byte through toupper.
    static std::string UpperCase(std::string text);

    // ---- effects of an ongoing conference (sdk_session.cpp) ----
    // Every effect of an engine event outside the engine (session-accept,
    // source-add, transport-info and presence sent into the room; streams
    // reported to the program) goes through InConference: it runs f() only
    // while the facade is in a conference and returns whether it ran.
    // LeaveConference closes the gate and waits for the calls under way
    // (at most SessionIntervals::gateWait, then it goes on with a log line)
    // before it sends the leave and reports it, so nothing of a conference
    // follows its leave. No lock is held while f() runs; a program callback
    // made inside f() must not wait for the GUI thread (the program queues).
    template <typename F>
    bool InConference(F &&f)
    {
        if (!EnterConferenceGate()) {
            return false;
        }
        f();
        ExitConferenceGate();
        return true;
    }
    bool EnterConferenceGate();
    void ExitConferenceGate();

    // ---- shared access for the callback objects and the workers ----
    TavroCallback *Callback() const { return m_callback.load(); }
    tavro_webrtc_interface *Engine() const { return m_engine.load(); }
    TavroHttpSdkInterface *Http() const { return m_httpSdk; }
    TavroRtcSdkInterface *Rtc() const { return m_rtcSdk; }
    CTavroHttpCallback *HttpCallback() const { return m_httpCallback; }
    // Runs f(engine) under m_mutex when an engine exists; false when none
    // exists. For every thread but the GUI thread and the engine's own.
    template <typename F>
    bool UseEngine(F &&f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tavro_webrtc_interface *engine = m_engine.load();
        if (!engine) {
            return false;
        }
        f(engine);
        return true;
    }

private:
    friend class CTavroHttpCallback;
    friend class CTavroRtcCallback;
    friend class TavroObserver;

    // One worker thread; done is set as the thread's last act, after which
    // it touches nothing of the facade.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Starts body(stop) on a new worker thread that owns stop.
    void StartWorker(const std::shared_ptr<ManualResetEvent> &stop,
                     void (TavroSdk::*body)(const std::shared_ptr<ManualResetEvent> &));
    // Joins the workers that have ended (caller holds m_workerMutex).
    void ReapWorkersLocked();
    // Clears field when it still holds event (the thread's own, at its end).
    void ReleaseEvent(std::shared_ptr<ManualResetEvent> &field, const std::shared_ptr<ManualResetEvent> &event);
    // Opens or closes the gate of InConference; closing waits for the calls
    // under way.
    void OpenConferenceGate();
    void CloseConferenceGate();
    // Whether the ping thread of the current login runs and has not been told
    // to stop: the signalling connection is open or still opening.
    bool SignallingPending() const;
    void keepAlive(const std::shared_ptr<ManualResetEvent> &stop);
    void sendPing(const std::shared_ptr<ManualResetEvent> &stop);
    void getStatPresence(const std::shared_ptr<ManualResetEvent> &stop);

    // ---- fields, in their order ----
    std::atomic<TavroCallback *> m_callback{nullptr};        // not owned
    std::atomic<tavro_webrtc_interface *> m_engine{nullptr}; // owned while a conference needs it
    TavroHttpSdkInterface *m_httpSdk = nullptr;              // owned
    TavroRtcSdkInterface *m_rtcSdk = nullptr;                // owned
    CTavroHttpCallback *m_httpCallback = nullptr;            // owned
    CTavroRtcCallback *m_rtcCallback = nullptr;              // owned
    TavroObserver *m_observer = nullptr;                     // owned; exists while the engine exists
    std::atomic<bool> m_reOffer{false};                      // renegotiating for the own screen stream
    std::atomic<int> m_shareCount{0};                        // own screen streams announced
    SharedText m_ownJid;                                     // set after each successful login
    SharedText m_mainLabel;                                  // own camera and microphone stream
    SharedText m_secondLabel;                                // own second video or screen stream
    std::mutex m_mutex;                                      // engine creation/deletion, remote offer
    SharedText m_server;                                     // server of the last login
    SharedText m_recorderJid;                                // last recorder reported
    SharedText m_phoneText;                                  // text of the last phone call-out
    SharedText m_meetPassword;                               // password of the last successful join
    // Stop events of the running workers (null while none runs) and the
    // worker list, under m_workerMutex.
    mutable std::mutex m_workerMutex;
    std::shared_ptr<ManualResetEvent> m_statPresenceEvent;
    std::shared_ptr<ManualResetEvent> m_keepAliveEvent;
    std::shared_ptr<ManualResetEvent> m_sendPingEvent;
    std::vector<Worker> m_workers;

    // The gate of InConference.
    std::mutex m_gateMutex;
    std::condition_variable m_gateIdle;
    bool m_gateOpen = false;
    int m_gateCalls = 0;

    const SessionIntervals m_intervals;
    // How long a room join waits for a signalling connection just started.
    static constexpr std::chrono::milliseconds kConnectWait{10000};
};
