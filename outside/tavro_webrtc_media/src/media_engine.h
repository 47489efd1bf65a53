// The engine behind tavro_webrtc_interface.
#ifndef TAVRO_WEBRTC_MEDIA_MEDIA_ENGINE_H
#define TAVRO_WEBRTC_MEDIA_MEDIA_ENGINE_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "device_table.h"
#include "event_thread.h"
#include "session_description.h"
#include "tavro_webrtc_interface.h"
#include "window_render.h"

namespace tavro_webrtc_media {

// Threads: callers on any thread (the facade's GUI, signalling and worker
// threads, and the event thread from inside an event) run the operations;
// every member below m_mutex is guarded by it, and it is never held while an
// observer runs or while waiting for the event thread. The event thread
// (m_events) owns the delivery of events and level readings; events are
// queued under m_mutex, so they arrive in the order of the changes that
// caused them. m_events itself is set once in the constructor. Each render
// that draws has its own drawing thread (WindowRender), started by
// startRenderStream and ended by stopRenderStream or deInit outside m_mutex.
// While the microphone captures a PulseAudio source, a PulseLevelMeter
// records it on its own thread; the event thread reads its level.
class MediaEngine final : public tavro_webrtc_interface {
public:
    // Devices from TAVRO_MEDIA_DEVICES, and from the PulseAudio server for
    // the sound lists it does not give (or the defaults).
    MediaEngine();
    explicit MediaEngine(DeviceTable devices);
    ~MediaEngine() override;

    int init(tavro_webrtc::tavro_media_observer *observer,
             const std::vector<tavro_webrtc::ice_server> &iceServers) override;
    int deInit() override;
    int setIceServers(const std::vector<tavro_webrtc::ice_server> &iceServers) override;

    int getVideoDevices(std::vector<tavro_webrtc::device_info> &devices) override;
    int getMicrophoneDevices(std::vector<tavro_webrtc::device_info> &devices) override;
    int getSpeakerDevices(std::vector<tavro_webrtc::device_info> &devices) override;
    int setMicrophoneDevice(int index) override;
    int setSpeakerDevice(int index) override;

    int createLocalStream(const std::string &streamLabel) override;
    int deleteLocalStream(const std::string &streamLabel) override;
    int addVideoTrack(const std::string &streamLabel, const std::string &trackLabel,
                      const tavro_webrtc::device_info *camera, int width, int height, int frameRate,
                      int bandwidthKbps) override;
    int addAudioTrack(const std::string &streamLabel, const std::string &trackLabel) override;
    int createLocalChannel(const std::string &channelLabel) override;
    int addScreenTrack(const std::string &streamLabel, const std::string &trackLabel, bool isScreen, int frameRate,
                       int sourceId, int windowId) override;
    int removeScreenTrack(const std::string &streamLabel, const std::string &trackLabel) override;

    bool startRenderStream(tavro_webrtc::native_window window, tavro_webrtc::render_info *target,
                           const std::string &streamLabel, bool screen, bool reserved) override;
    bool stopRenderStream(std::uint32_t renderId, const std::string &streamLabel) override;
    bool getRenderResolution(std::uint32_t renderId, int &width, int &height) override;

    bool setRemoteDescription(const std::string &sdp, const std::string &type) override;
    std::string getRemoteDescription() override;
    int createAnswer() override;
    int setLocalDescription(const std::string &sdp, const std::string &type) override;
    int addRemoteSources(const std::vector<tavro_webrtc::source_info> &sources) override;
    int removeRemoteSources(const std::vector<tavro_webrtc::source_info> &sources) override;

    bool enableLocalAudio(const std::string &streamLabel, bool enable) override;
    bool enableLocalVideo(const std::string &streamLabel, bool enable) override;
    bool changeCameraResolution(const std::string &streamLabel, int width, int height) override;
    bool setBandwidth(const std::string &kind, int kbps) override;
    int requestStats() override;

    int setAudioCaptureDataDbObserver(tavro_webrtc::tavro_audio_capture_data_db_observer *observer) override;
    int setAudioCaptureDataDbMode(int mode) override;

    int passThroughCall(int command, int value1, int value2) override;
    int passThroughTextCall(const std::string &text, int value1, int value2) override;

    int startMicrophoneCapture() override;
    int stopSpeakerPlayout() override;
    int initMicrophoneCapture() override;
    int stopMicrophoneCapture() override;
    int isSpeakerPlaying(bool *playing) override;
    int isMicrophoneCapturing(bool *capturing) override;
    int microphoneVolumeIsAvailable(bool *available) override;
    int getMinMicrophoneVolume(std::uint32_t *volume) override;
    int getMaxMicrophoneVolume(std::uint32_t *volume) override;
    int setMicrophoneVolume(std::uint32_t volume) override;
    int getMicrophoneVolume(std::uint32_t *volume) override;
    int speakerVolumeIsAvailable(bool *available) override;
    int getMinSpeakerVolume(std::uint32_t *volume) override;
    int getMaxSpeakerVolume(std::uint32_t *volume) override;
    int setSpeakerVolume(std::uint32_t volume) override;
    int getSpeakerVolume(std::uint32_t *volume) override;

    static constexpr const char *kPeerName = "well";
    static constexpr std::uint32_t kMaxVolume = 255;

private:
    enum class TrackKind { Audio, Camera, Screen };

    struct LocalTrack {
        std::string label;
        TrackKind kind = TrackKind::Audio;
        std::uint32_t ssrc = 0;
        bool enabled = true;
        int width = 0;
        int height = 0;
        int frameRate = 0;
        int bandwidthKbps = 0;
        int deviceIndex = -1; // camera tracks
        int sourceId = 0;     // screen tracks
    };

    struct LocalStream {
        std::vector<LocalTrack> tracks;
    };

    struct Render {
        std::string label;
        tavro_webrtc::native_window window = 0;
        bool screen = false;
        // The drawing into the window, while a display is there to draw on.
        std::unique_ptr<WindowRender> drawer;
    };

    // All below: m_mutex held.
    LocalStream *findStream(const std::string &label);
    std::uint32_t newSsrc();
    std::string randomText(std::size_t length, const char *alphabet);
    void newIceCredentials();
    void localTracksChanged();
    // Every local track with its stream label, in the order of the answer.
    std::vector<std::pair<std::string, const LocalTrack *>> orderedTracks() const;
    // Posts onRemoveStream/onAddStream for the difference of the remote
    // streams between the two source lists.
    void postStreamChanges(const std::vector<tavro_webrtc::source_info> &before,
                           const std::vector<tavro_webrtc::source_info> &after);
    int changeRemoteSources(const std::vector<tavro_webrtc::source_info> &sources, bool add);
    bool resolutionOf(const Render &render, int *width, int *height);
    // Tells every drawing render the size of its stream.
    void refreshRenderSizes();
    // True when the local stream `label` has a screen track and no camera.
    bool isLocalScreen(const std::string &label);
    tavro_webrtc::stats_info statistics();
    int randomAround(int value, int percent);

    std::shared_ptr<EventThread> m_events;

    // Serialises starting and stopping the capture, which opens the sound
    // server outside m_mutex; taken before m_mutex, never inside it.
    std::mutex m_captureMutex;
    std::shared_ptr<PulseLevelMeter> m_meter; // m_captureMutex held; null while none records
    std::string m_meterSource;                // m_captureMutex held

    std::mutex m_mutex;
    DeviceTable m_devices;
    std::mt19937_64 m_random;
    bool m_initialised = false;
    bool m_deInitialised = false;
    std::vector<tavro_webrtc::ice_server> m_iceServers;

    int m_microphone = -1; // position in m_devices.microphones
    int m_speaker = -1;    // position in m_devices.speakers
    bool m_microphoneReady = false;
    bool m_capturing = false;
    bool m_playing = false;
    std::uint32_t m_microphoneVolume = 200;
    std::uint32_t m_speakerVolume = 200;

    std::map<std::string, LocalStream> m_streams;
    std::set<std::string> m_channels;
    std::map<std::uint32_t, Render> m_renders;
    int m_videoBandwidthCap = 0; // kbit/s, 0 = none
    int m_audioBandwidthCap = 0;

    // Negotiation of the one peer connection.
    bool m_haveRemote = false;
    SessionDescription m_remote;
    std::string m_remoteUfrag;
    bool m_haveLocal = false;
    std::set<std::uint32_t> m_negotiatedSsrcs; // local ssrcs of the answer in force
    bool m_candidatesSent = false;
    std::string m_sessionId;
    std::uint64_t m_sessionVersion = 1;
    std::string m_iceUfrag;
    std::string m_icePassword;
    std::string m_fingerprint;
    std::string m_cname;
};

} // namespace tavro_webrtc_media

#endif
