// tavro_webrtc_media: the media engine interface.
//
// One engine object serves one conference's media: local streams and their
// tracks, renders into native windows, the one peer connection "well" that
// answers the remote offer, remote sources, statistics, devices and the
// audio-level readings of the microphone.
//
// Threads: every operation may be called from any thread, also from inside an
// observer event. Observer events and audio-level readings are raised on the
// engine's own event thread, never inside the call that caused them, and none
// after deInit() has returned.
#ifndef TAVRO_WEBRTC_INTERFACE_H
#define TAVRO_WEBRTC_INTERFACE_H

#include <cstdint>
#include <string>
#include <vector>

#define TAVRO_WEBRTC_API __attribute__((visibility("default")))

namespace tavro_webrtc {

// A native window handle (an X11 window id).
using native_window = std::uintptr_t;

// One STUN or TURN server.
struct ice_server {
    std::string url;
    std::string username;
    std::string credential;
};

// One camera, microphone or speaker. `index` is the engine's device index,
// the value that setMicrophoneDevice and setSpeakerDevice take.
struct device_info {
    int index = 0;
    std::string name;
    std::string id;
};

// A render target: startRenderStream writes `renderId` (never 0, never reused
// within the process); `label` names the rendered stream; `window` is where
// it is drawn.
struct render_info {
    std::uint32_t renderId = 0;
    std::string label;
    native_window window = 0;
};

// One remote source as the signalling side announces it. `media` is "audio"
// or "video"; `ssrc` the decimal synchronisation source; the other four are
// the values of the ssrc parameters of the same names.
struct source_info {
    std::string media;
    std::string ssrc;
    std::string cname;
    std::string msid;
    std::string mslabel;
    std::string label;
};

// One local media source that the negotiated session sends.
struct media_source {
    std::string type;      // "audio" or "video"
    std::string ssrc;      // decimal
    std::string direction; // "sendrecv"
};

// A statistics report: five decimal integers (kbit/s and percent) and the
// local sources in the session.
struct stats_info {
    std::string bitrateDownload;
    std::string bitrateUpload;
    std::string packetLossTotal;
    std::string packetLossDownload;
    std::string packetLossUpload;
    std::vector<media_source> sources;
};

// Values of onIceConnectionChange's state.
enum ice_connection_state {
    ice_connection_new = 0,
    ice_connection_checking = 1,
    ice_connection_connected = 2,
    ice_connection_closed = 3,
};

// Events of the engine. `peer` names the peer connection ("well").
class TAVRO_WEBRTC_API tavro_media_observer {
public:
    virtual ~tavro_media_observer() {}
    // A remote stream gained its first track of `kind` ("audio" or "video").
    virtual void onAddStream(const std::string &kind, const std::string &label) = 0;
    // A remote stream lost its last track of `kind`.
    virtual void onRemoveStream(const std::string &kind, const std::string &label) = 0;
    // The transport's connection state changed (ice_connection_state).
    virtual void onIceConnectionChange(const std::string &peer, int state) = 0;
    // Local tracks changed while a remote description is in force.
    virtual void onRenegotiationNeeded(const std::string &peer) = 0;
    // createAnswer's result.
    virtual void onAnswerCreated(const std::string &peer, const std::string &sdp) = 0;
    // setLocalDescription's answer is in force.
    virtual void onLocalDescriptionSet(const std::string &peer, const std::string &sdp) = 0;
    // setRemoteDescription's offer is in force.
    virtual void onRemoteDescriptionSet(const std::string &peer) = 0;
    // One local candidate line (starting with "candidate:") for the media
    // section `mid` at `mlineIndex`, with the local ICE password and the
    // local DTLS fingerprint (hash name and value).
    virtual void onIceCandidate(const std::string &candidate, const std::string &mid, int mlineIndex,
                                const std::string &icePassword, const std::string &fingerprintHash,
                                const std::string &fingerprint) = 0;
    // requestStats' report.
    virtual void onStats(const stats_info &stats) = 0;
};

// Microphone level readings, one per call, about every 10 ms while the
// microphone captures and the level mode is not 0.
class TAVRO_WEBRTC_API tavro_audio_capture_data_db_observer {
public:
    virtual ~tavro_audio_capture_data_db_observer() {}
    virtual void onCaptureDataDB(int db) = 0;
};

} // namespace tavro_webrtc

// The level observer is also known by its bare name.
using tavro_webrtc::tavro_audio_capture_data_db_observer;

// The engine. Results: int operations return 0 for success and a negative
// value for failure unless noted; bool operations return true for success.
class TAVRO_WEBRTC_API tavro_webrtc_interface {
public:
    // A new engine; the caller owns it and deletes it after deInit().
    static tavro_webrtc_interface *createNew();

    virtual ~tavro_webrtc_interface() {}

    // Session.
    virtual int init(tavro_webrtc::tavro_media_observer *observer,
                     const std::vector<tavro_webrtc::ice_server> &iceServers) = 0;
    virtual int deInit() = 0;
    virtual int setIceServers(const std::vector<tavro_webrtc::ice_server> &iceServers) = 0;

    // Devices: the list is replaced; the result is the number of devices.
    virtual int getVideoDevices(std::vector<tavro_webrtc::device_info> &devices) = 0;
    virtual int getMicrophoneDevices(std::vector<tavro_webrtc::device_info> &devices) = 0;
    virtual int getSpeakerDevices(std::vector<tavro_webrtc::device_info> &devices) = 0;
    virtual int setMicrophoneDevice(int index) = 0;
    virtual int setSpeakerDevice(int index) = 0;

    // Local streams and tracks. addVideoTrack returns -3 when the camera is
    // occupied.
    virtual int createLocalStream(const std::string &streamLabel) = 0;
    virtual int deleteLocalStream(const std::string &streamLabel) = 0;
    virtual int addVideoTrack(const std::string &streamLabel, const std::string &trackLabel,
                              const tavro_webrtc::device_info *camera, int width, int height, int frameRate,
                              int bandwidthKbps) = 0;
    virtual int addAudioTrack(const std::string &streamLabel, const std::string &trackLabel) = 0;
    virtual int createLocalChannel(const std::string &channelLabel) = 0;
    // isScreen: a whole screen (true) or one window (false); sourceId: the
    // screen or window to capture; windowId: the caller's own window.
    virtual int addScreenTrack(const std::string &streamLabel, const std::string &trackLabel, bool isScreen,
                               int frameRate, int sourceId, int windowId) = 0;
    virtual int removeScreenTrack(const std::string &streamLabel, const std::string &trackLabel) = 0;

    // Renders of local or remote streams into native windows (a test
    // pattern while a display is there). `reserved` has no meaning in this
    // engine (callers pass false).
    virtual bool startRenderStream(tavro_webrtc::native_window window, tavro_webrtc::render_info *target,
                                   const std::string &streamLabel, bool screen, bool reserved) = 0;
    virtual bool stopRenderStream(std::uint32_t renderId, const std::string &streamLabel) = 0;
    virtual bool getRenderResolution(std::uint32_t renderId, int &width, int &height) = 0;

    // Negotiation of the peer connection "well".
    virtual bool setRemoteDescription(const std::string &sdp, const std::string &type) = 0;
    virtual std::string getRemoteDescription() = 0;
    virtual int createAnswer() = 0;
    virtual int setLocalDescription(const std::string &sdp, const std::string &type) = 0;
    virtual int addRemoteSources(const std::vector<tavro_webrtc::source_info> &sources) = 0;
    virtual int removeRemoteSources(const std::vector<tavro_webrtc::source_info> &sources) = 0;

    // Own media.
    virtual bool enableLocalAudio(const std::string &streamLabel, bool enable) = 0;
    virtual bool enableLocalVideo(const std::string &streamLabel, bool enable) = 0;
    virtual bool changeCameraResolution(const std::string &streamLabel, int width, int height) = 0;
    virtual bool setBandwidth(const std::string &kind, int kbps) = 0;
    virtual int requestStats() = 0;

    // Audio level readings.
    virtual int setAudioCaptureDataDbObserver(tavro_webrtc::tavro_audio_capture_data_db_observer *observer) = 0;
    virtual int setAudioCaptureDataDbMode(int mode) = 0;

    // Commands without a meaning in this engine: always -1.
    virtual int passThroughCall(int command, int value1, int value2) = 0;
    virtual int passThroughTextCall(const std::string &text, int value1, int value2) = 0;

    // Audio devices. The query operations return 0 when the value they
    // write is valid.
    virtual int startMicrophoneCapture() = 0;
    virtual int stopSpeakerPlayout() = 0;
    virtual int initMicrophoneCapture() = 0;
    virtual int stopMicrophoneCapture() = 0;
    virtual int isSpeakerPlaying(bool *playing) = 0;
    virtual int isMicrophoneCapturing(bool *capturing) = 0;
    virtual int microphoneVolumeIsAvailable(bool *available) = 0;
    virtual int getMinMicrophoneVolume(std::uint32_t *volume) = 0;
    virtual int getMaxMicrophoneVolume(std::uint32_t *volume) = 0;
    virtual int setMicrophoneVolume(std::uint32_t volume) = 0;
    virtual int getMicrophoneVolume(std::uint32_t *volume) = 0;
    virtual int speakerVolumeIsAvailable(bool *available) = 0;
    virtual int getMinSpeakerVolume(std::uint32_t *volume) = 0;
    virtual int getMaxSpeakerVolume(std::uint32_t *volume) = 0;
    virtual int setSpeakerVolume(std::uint32_t volume) = 0;
    virtual int getSpeakerVolume(std::uint32_t *volume) = 0;
};

#endif // TAVRO_WEBRTC_INTERFACE_H
