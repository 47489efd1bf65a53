/*
 * Implements tavro_webrtc_interface as MediaEngine, which keeps the state of a session with one
 * peer: device lists, local streams and tracks, remote sources taken from an offer, window
 * renders, and audio flags and volumes. Public calls lock m_mutex, change that state and post
 * observer callbacks to the EventThread, so callbacks run on that thread in post order and never
 * under m_mutex. Negotiation goes from setRemoteDescription (an offer) through createAnswer to
 * setLocalDescription, which also posts ICE candidates once for each set of credentials.
 * Statistics are produced from the bookkeeping with random spread. Microphone levels are measured
 * by a PulseAudio meter when one can record; m_captureMutex serialises the meter's start and stop
 * and is taken before m_mutex.
 */
#include "media_engine.h"
#include "screen_source.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

tavro_webrtc_interface *tavro_webrtc_interface::createNew()
{
    // Each call builds a new engine from the devices that the environment and the sound server
    // give at that moment.
    return new tavro_webrtc_media::MediaEngine();
}

namespace tavro_webrtc_media {

namespace {

void logLine(const std::string &text)
{
    std::fprintf(stderr, "tavro_webrtc_media: %s\n", text.c_str());
}

// Render ids are unique in the process, so an id kept from an engine that is
// gone never names a render of a later engine.
std::uint32_t nextRenderId()
{
    // Shared by every engine in the process.
    static std::atomic<std::uint32_t> counter{0};
    std::uint32_t id = ++counter;
    // Skips 0 when the counter wraps around, so no render is ever given id 0.
    while (id == 0) {
        id = ++counter;
    }
    return id;
}

DeviceTable devicesFromEnvironment()
{
    std::vector<std::string> problems;
    // getenv gives null when the variable is unset, which devicesFrom turns into the defaults.
    DeviceTable table = devicesFrom(std::getenv(kDevicesVariable), &problems);
    for (const auto &problem : problems) {
        logLine(problem);
    }
    std::vector<PulseDevice> sinks, sources;
    // The sound server is asked only when the variable left at least one audio list open; when
    // listing fails, the table keeps what devicesFrom gave.
    if ((!table.microphonesGiven || !table.speakersGiven) && listPulseDevices(&sinks, &sources)) {
        usePulseDevices(&table, sinks, sources);
    }
    return table;
}

// Alphabets for randomText: the ICE credentials use all 62 letters and digits, the cname only
// letters.
const char kAlphaNumeric[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Kbit/s of one remote track and of a local track without its own figure.
constexpr int kRemoteVideoKbps = 900;
constexpr int kAudioKbps = 40;
// Screen tracks are always counted at this rate.
constexpr int kScreenKbps = 1500;

} // namespace

// Namespace-scope definitions of the static constexpr members, for odr-use before C++17.
constexpr const char *MediaEngine::kPeerName;
constexpr std::uint32_t MediaEngine::kMaxVolume;

MediaEngine::MediaEngine() : MediaEngine(devicesFromEnvironment()) {}

MediaEngine::MediaEngine(DeviceTable devices)
    : m_events(EventThread::start()), m_devices(std::move(devices)), m_random(std::random_device{}())
{
    // The first device of each kind is chosen by default; -1 means none, which makes the audio
    // device calls below fail.
    m_microphone = m_devices.microphones.empty() ? -1 : 0;
    m_speaker = m_devices.speakers.empty() ? -1 : 0;
    // Both bounds have 19 digits, so the session id is always a 19-digit decimal number.
    std::uniform_int_distribution<std::uint64_t> sessionIds(1000000000000000000ull, 9000000000000000000ull);
    m_sessionId = std::to_string(sessionIds(m_random));
    m_cname = randomText(16, kLetters);
    std::string fingerprint;
    std::uniform_int_distribution<int> byte(0, 255);
    // 32 random bytes as upper-case hex pairs joined by colons, such as "0A:FF:…": 32 × 3 − 1 = 95
    // characters. hex[4] holds ":XX" and its terminator.
    for (int i = 0; i < 32; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : ":%02X", byte(m_random));
        fingerprint += hex;
    }
    m_fingerprint = fingerprint;
    newIceCredentials();
}

MediaEngine::~MediaEngine()
{
    // deInit returns at once when it already ran, so an explicit deInit before deletion is
    // harmless.
    deInit();
}

// ---- session -------------------------------------------------------------

int MediaEngine::init(tavro_webrtc::tavro_media_observer *observer,
                      const std::vector<tavro_webrtc::ice_server> &iceServers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // init succeeds once only, never after deInit, and needs an observer.
    if (observer == nullptr || m_initialised || m_deInitialised) {
        return -1;
    }
    m_initialised = true;
    m_iceServers = iceServers;
    // Events posted before this point were dropped by EventThread::post.
    m_events->setObserver(observer);
    return 0;
}

int MediaEngine::deInit()
{
    // Drawers are moved out here so their threads are joined after m_mutex is released.
    std::vector<std::unique_ptr<WindowRender>> drawers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_deInitialised) {
            return 0;
        }
        m_deInitialised = true;
        m_capturing = false;
        m_microphoneReady = false;
        m_playing = false;
        // The renders stay known, but nothing is drawn any more.
        for (auto &render : m_renders) {
            if (render.second.drawer) {
                drawers.push_back(std::move(render.second.drawer));
            }
        }
    }
    // Outside m_mutex: an event that is running may still call in.
    m_events->stop();
    drawers.clear(); // stops and joins each drawing thread
    // Taken so the meter is not reset while startMicrophoneCapture or stopMicrophoneCapture
    // replaces it.
    std::lock_guard<std::mutex> capture(m_captureMutex);
    // By now the event thread has dropped its own reference to the meter.
    m_meter.reset();
    return 0;
}

int MediaEngine::setIceServers(const std::vector<tavro_webrtc::ice_server> &iceServers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iceServers = iceServers;
    return 0;
}

// ---- devices -------------------------------------------------------------

namespace {

int listDevices(const std::vector<Device> &table, std::vector<tavro_webrtc::device_info> &out)
{
    // Cleared first, so an empty list returns 0 with an empty vector.
    out.clear();
    for (const auto &device : table) {
        out.push_back(device.info);
    }
    return static_cast<int>(out.size());
}

// Makes `index` the chosen device of `table`; -1 for a position outside it.
int chooseDevice(const std::vector<Device> &table, int index, int *chosen)
{
    // On failure *chosen keeps the device chosen before.
    if (index < 0 || index >= static_cast<int>(table.size())) {
        return -1;
    }
    *chosen = index;
    return 0;
}

} // namespace

int MediaEngine::getVideoDevices(std::vector<tavro_webrtc::device_info> &devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return listDevices(m_devices.cameras, devices);
}

int MediaEngine::getMicrophoneDevices(std::vector<tavro_webrtc::device_info> &devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return listDevices(m_devices.microphones, devices);
}

int MediaEngine::getSpeakerDevices(std::vector<tavro_webrtc::device_info> &devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return listDevices(m_devices.speakers, devices);
}

int MediaEngine::setMicrophoneDevice(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return chooseDevice(m_devices.microphones, index, &m_microphone);
}

int MediaEngine::setSpeakerDevice(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return chooseDevice(m_devices.speakers, index, &m_speaker);
}

// ---- local streams -------------------------------------------------------

MediaEngine::LocalStream *MediaEngine::findStream(const std::string &label)
{
    // The pointer stays usable only while m_mutex is held and the entry is not erased.
    auto found = m_streams.find(label);
    return found == m_streams.end() ? nullptr : &found->second;
}

std::uint32_t MediaEngine::newSsrc()
{
    // 0 is never drawn. A draw is retried until it matches no remote source (compared as decimal
    // text) and no local track.
    std::uniform_int_distribution<std::uint32_t> ssrcs(1, 0xFFFFFFFFu);
    const auto remote = sourcesOf(m_remote);
    while (true) {
        const std::uint32_t ssrc = ssrcs(m_random);
        bool used = std::any_of(remote.begin(), remote.end(),
                                [&](const tavro_webrtc::source_info &s) { return s.ssrc == std::to_string(ssrc); });
        for (const auto &stream : m_streams) {
            for (const auto &track : stream.second.tracks) {
                used = used || track.ssrc == ssrc;
            }
        }
        if (!used) {
            return ssrc;
        }
    }
}

std::string MediaEngine::randomText(std::size_t length, const char *alphabet)
{
    const std::string letters(alphabet);
    // Each character is picked uniformly from the alphabet.
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += letters[pick(m_random)];
    }
    return text;
}

void MediaEngine::newIceCredentials()
{
    m_iceUfrag = randomText(8, kAlphaNumeric);
    m_icePassword = randomText(24, kAlphaNumeric);
    // New credentials mean that setLocalDescription must send candidates again.
    m_candidatesSent = false;
}

std::vector<std::pair<std::string, const MediaEngine::LocalTrack *>> MediaEngine::orderedTracks() const
{
    // Audio, then screens ahead of cameras: the signalling side finds a
    // screen stream by the first ssrc line that holds its label.
    std::vector<std::pair<std::string, const LocalTrack *>> tracks;
    // Example: stream "a" holds a camera and a microphone track, stream "b" a screen track; the
    // order is (a, audio), (b, screen), (a, camera).
    for (TrackKind kind : {TrackKind::Audio, TrackKind::Screen, TrackKind::Camera}) {
        for (const auto &stream : m_streams) {
            for (const auto &track : stream.second.tracks) {
                if (track.kind == kind) {
                    tracks.emplace_back(stream.first, &track);
                }
            }
        }
    }
    return tracks;
}

void MediaEngine::localTracksChanged()
{
    // Renders follow the new camera and screen sizes.
    refreshRenderSizes();
    // Renegotiation is only asked for once a remote offer exists.
    if (m_haveRemote) {
        m_events->post([](tavro_webrtc::tavro_media_observer &observer) { observer.onRenegotiationNeeded(kPeerName); });
    }
}

int MediaEngine::createLocalStream(const std::string &streamLabel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Empty, duplicate or multi-line labels are refused; the label is written into the answer's
    // lines by createAnswer.
    if (streamLabel.empty() || hasLineBreak(streamLabel) || findStream(streamLabel) != nullptr) {
        return -1;
    }
    // operator[] creates the empty stream.
    m_streams[streamLabel];
    return 0;
}

int MediaEngine::deleteLocalStream(const std::string &streamLabel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_streams.find(streamLabel);
    if (found == m_streams.end()) {
        return -1;
    }
    // Erasing a stream without tracks changes no answer, so no renegotiation is requested.
    const bool hadTracks = !found->second.tracks.empty();
    m_streams.erase(found);
    refreshRenderSizes();
    if (hadTracks) {
        localTracksChanged();
    }
    return 0;
}

int MediaEngine::addVideoTrack(const std::string &streamLabel, const std::string &trackLabel,
                               const tavro_webrtc::device_info *camera, int width, int height, int frameRate,
                               int bandwidthKbps)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    LocalStream *stream = findStream(streamLabel);
    // A bandwidth of 0 is allowed; statistics then counts such a track at kAudioKbps.
    if (stream == nullptr || camera == nullptr || trackLabel.empty() || hasLineBreak(trackLabel) || width <= 0 ||
        height <= 0 || frameRate <= 0 || bandwidthKbps < 0) {
        return -1;
    }
    // The camera is found by its index in the table; its other fields are not checked.
    if (camera->index < 0 || camera->index >= static_cast<int>(m_devices.cameras.size())) {
        return -1;
    }
    // -3 is reserved for a camera marked occupied ("!" in TAVRO_MEDIA_DEVICES).
    if (m_devices.cameras[camera->index].occupied) {
        return -3;
    }
    // A label must be unique within its stream only; another stream may reuse it.
    for (const auto &track : stream->tracks) {
        if (track.label == trackLabel) {
            return -1;
        }
    }
    LocalTrack track;
    track.label = trackLabel;
    track.kind = TrackKind::Camera;
    track.ssrc = newSsrc();
    track.width = width;
    track.height = height;
    track.frameRate = frameRate;
    track.bandwidthKbps = bandwidthKbps;
    track.deviceIndex = camera->index;
    stream->tracks.push_back(track);
    localTracksChanged();
    return 0;
}

int MediaEngine::addAudioTrack(const std::string &streamLabel, const std::string &trackLabel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    LocalStream *stream = findStream(streamLabel);
    // Needs a chosen microphone, but the track does not store which one.
    if (stream == nullptr || trackLabel.empty() || hasLineBreak(trackLabel) || m_microphone < 0) {
        return -1;
    }
    for (const auto &track : stream->tracks) {
        if (track.label == trackLabel) {
            return -1;
        }
    }
    LocalTrack track;
    track.label = trackLabel;
    track.kind = TrackKind::Audio;
    track.ssrc = newSsrc();
    track.bandwidthKbps = kAudioKbps;
    stream->tracks.push_back(track);
    localTracksChanged();
    return 0;
}

int MediaEngine::createLocalChannel(const std::string &channelLabel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (channelLabel.empty() || hasLineBreak(channelLabel)) {
        return -1;
    }
    // Adding a label that is already there still returns 0.
    m_channels.insert(channelLabel);
    return 0;
}

int MediaEngine::addScreenTrack(const std::string &streamLabel, const std::string &trackLabel, bool isScreen,
                                int frameRate, int sourceId, int /*windowId*/)
{
    // The track has its source's size; a window that is not there cannot be
    // captured. Without a desktop to ask, a screen is 1920 x 1080 and a
    // window 1280 x 720.
    int width = isScreen ? 1920 : 1280;
    int height = isScreen ? 1080 : 720;
    // Window ids go through uint32_t before widening, so sourceId −1 becomes 4294967295; screen
    // ids keep their sign. The source is looked up before m_mutex is taken.
    if (screenSourceSize(isScreen,
                         isScreen ? sourceId : static_cast<std::int64_t>(static_cast<std::uint32_t>(sourceId)), &width,
                         &height) == SourceSize::Gone) {
        std::fprintf(stderr, "tavro_webrtc_media: screen track refused: source %d is not there\n", sourceId);
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    LocalStream *stream = findStream(streamLabel);
    if (stream == nullptr || trackLabel.empty() || hasLineBreak(trackLabel) || frameRate <= 0) {
        return -1;
    }
    for (const auto &track : stream->tracks) {
        if (track.label == trackLabel) {
            return -1;
        }
    }
    LocalTrack track;
    track.label = trackLabel;
    track.kind = TrackKind::Screen;
    track.ssrc = newSsrc();
    track.width = width;
    track.height = height;
    track.frameRate = frameRate;
    track.bandwidthKbps = kScreenKbps;
    track.sourceId = sourceId;
    stream->tracks.push_back(track);
    localTracksChanged();
    return 0;
}

int MediaEngine::removeScreenTrack(const std::string &streamLabel, const std::string &trackLabel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    LocalStream *stream = findStream(streamLabel);
    if (stream == nullptr) {
        return -1;
    }
    // Only a screen track matches; camera or audio tracks with the same label stay.
    auto found = std::find_if(stream->tracks.begin(), stream->tracks.end(), [&](const LocalTrack &track) {
        return track.label == trackLabel && track.kind == TrackKind::Screen;
    });
    if (found == stream->tracks.end()) {
        return -1;
    }
    stream->tracks.erase(found);
    localTracksChanged();
    return 0;
}

// ---- renders -------------------------------------------------------------

bool MediaEngine::startRenderStream(tavro_webrtc::native_window window, tavro_webrtc::render_info *target,
                                    const std::string &streamLabel, bool screen, bool /*reserved*/)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Window 0 is refused.
    if (target == nullptr || window == 0 || streamLabel.empty()) {
        return false;
    }
    bool known = findStream(streamLabel) != nullptr;
    if (!known) {
        // A label is also accepted when a remote source carries it.
        for (const auto &source : sourcesOf(m_remote)) {
            known = known || streamLabelOf(source) == streamLabel;
        }
    }
    if (!known) {
        return false;
    }
    const std::uint32_t id = nextRenderId();
    // The id is new, so operator[] creates a fresh entry.
    Render &render = m_renders[id];
    render.label = streamLabel;
    render.window = window;
    render.screen = screen;
    target->renderId = id;
    // Drawing needs a display; without one the render is bookkeeping only.
    const char *display = std::getenv("DISPLAY");
    // The parent is a 32-bit window id, and no drawer is made after deInit.
    if (display != nullptr && *display != '\0' && !m_deInitialised && window <= 0xffffffffu) {
        WindowRender::Params params;
        params.renderId = id;
        params.label = streamLabel;
        // A local stream that holds screen tracks and no camera track is also drawn as a screen.
        params.screen = screen || isLocalScreen(streamLabel);
        params.parent = static_cast<std::uint32_t>(window);
        params.display = display;
        // When the size is not known yet, the Params defaults stay.
        resolutionOf(render, &params.width, &params.height);
        render.drawer = std::make_unique<WindowRender>(std::move(params));
    }
    return true;
}

bool MediaEngine::stopRenderStream(std::uint32_t renderId, const std::string &streamLabel)
{
    // Declared first, so the drawing thread is stopped after m_mutex is
    // released.
    std::unique_ptr<WindowRender> drawer;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_renders.find(renderId);
    // Both the id and the label must match.
    if (found == m_renders.end() || found->second.label != streamLabel) {
        return false;
    }
    drawer = std::move(found->second.drawer);
    m_renders.erase(found);
    return true;
}

// A local stream reports its first camera track, or its first screen track when it has no camera:
// [screen 1920×1080, camera 640×480] gives 640×480. Audio only gives false. A remote video stream
// gets a fixed size set by render.screen.
bool MediaEngine::resolutionOf(const Render &render, int *width, int *height)
{
    if (const LocalStream *stream = findStream(render.label)) {
        const LocalTrack *best = nullptr;
        for (const auto &track : stream->tracks) {
            if (track.kind == TrackKind::Camera && (best == nullptr || best->kind != TrackKind::Camera)) {
                best = &track;
            } else if (track.kind == TrackKind::Screen && best == nullptr) {
                best = &track;
            }
        }
        if (best == nullptr) {
            return false;
        }
        *width = best->width;
        *height = best->height;
        return true;
    }
    for (const auto &source : sourcesOf(m_remote)) {
        if (source.media == "video" && streamLabelOf(source) == render.label) {
            *width = render.screen ? 1920 : 1280;
            *height = render.screen ? 1080 : 720;
            return true;
        }
    }
    return false;
}

void MediaEngine::refreshRenderSizes()
{
    // A drawer whose size cannot be found gets 0 × 0.
    for (auto &render : m_renders) {
        if (render.second.drawer) {
            int width = 0;
            int height = 0;
            resolutionOf(render.second, &width, &height);
            render.second.drawer->setStreamSize(width, height);
        }
    }
}

// True only with at least one screen track and no camera track; audio tracks do not count.
bool MediaEngine::isLocalScreen(const std::string &label)
{
    const LocalStream *stream = findStream(label);
    if (stream == nullptr) {
        return false;
    }
    bool screen = false;
    for (const auto &track : stream->tracks) {
        if (track.kind == TrackKind::Camera) {
            return false;
        }
        screen = screen || track.kind == TrackKind::Screen;
    }
    return screen;
}

bool MediaEngine::getRenderResolution(std::uint32_t renderId, int &width, int &height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_renders.find(renderId);
    if (found == m_renders.end()) {
        return false;
    }
    int w = 0;
    int h = 0;
    // width and height are left untouched on failure.
    if (!resolutionOf(found->second, &w, &h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// ---- negotiation ---------------------------------------------------------

void MediaEngine::postStreamChanges(const std::vector<tavro_webrtc::source_info> &before,
                                    const std::vector<tavro_webrtc::source_info> &after)
{
    using Key = std::pair<std::string, std::string>; // kind, stream label
    // Keys are (media, stream label) pairs without repeats; sources without a label are ignored.
    auto streams = [](const std::vector<tavro_webrtc::source_info> &sources) {
        std::vector<Key> keys;
        for (const auto &source : sources) {
            Key key(source.media, streamLabelOf(source));
            if (!key.second.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(key);
            }
        }
        return keys;
    };
    const auto old = streams(before);
    const auto now = streams(after);
    // Removals are posted before additions. A stream going from audio only to audio and video
    // gives just onAddStream("video", label).
    for (const auto &key : old) {
        if (std::find(now.begin(), now.end(), key) == now.end()) {
            m_events->post([key](tavro_webrtc::tavro_media_observer &observer) {
                observer.onRemoveStream(key.first, key.second);
            });
        }
    }
    for (const auto &key : now) {
        if (std::find(old.begin(), old.end(), key) == old.end()) {
            m_events->post(
                [key](tavro_webrtc::tavro_media_observer &observer) { observer.onAddStream(key.first, key.second); });
        }
    }
}

bool MediaEngine::setRemoteDescription(const std::string &sdp, const std::string &type)
{
    // Only an offer is answered; the local side never offers.
    if (type != "offer") {
        logLine("setRemoteDescription: only an offer can be answered, not \"" + type.substr(0, 20) + "\"");
        return false;
    }
    SessionDescription offer;
    std::string error;
    // Parsed before m_mutex is taken; a refused offer leaves every state unchanged.
    if (!parseSessionDescription(sdp, offer, &error)) {
        logLine("setRemoteDescription: offer refused: " + error);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto before = sourcesOf(m_remote);
    const std::string ufrag = offer.iceUfrag();
    // The ufrag is compared with the one from the previous offer.
    if (m_haveRemote && ufrag != m_remoteUfrag) {
        // The remote side restarted ICE: so does this side.
        newIceCredentials();
    }
    m_remoteUfrag = ufrag;
    m_remote = std::move(offer);
    m_haveRemote = true;
    for (const auto &section : m_remote.sections) {
        // Playing is switched on by an accepted audio section while a speaker is chosen; an offer
        // never switches it off.
        if (section.media == "audio" && acceptsSection(section) && m_speaker >= 0) {
            m_playing = true;
        }
    }
    // Posted in this order: stream removals, additions, then onRemoteDescriptionSet.
    postStreamChanges(before, sourcesOf(m_remote));
    refreshRenderSizes();
    m_events->post([](tavro_webrtc::tavro_media_observer &observer) { observer.onRemoteDescriptionSet(kPeerName); });
    return true;
}

std::string MediaEngine::getRemoteDescription()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Empty until an offer is set.
    return m_haveRemote ? m_remote.toText() : std::string();
}

int MediaEngine::createAnswer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_haveRemote) {
        return -1;
    }
    AnswerParams params;
    params.sessionId = m_sessionId;
    // Every answer gets a higher session version.
    params.sessionVersion = ++m_sessionVersion;
    params.iceUfrag = m_iceUfrag;
    params.icePassword = m_icePassword;
    params.fingerprint = m_fingerprint;
    params.cname = m_cname;
    for (const auto &entry : orderedTracks()) {
        const LocalTrack &track = *entry.second;
        params.tracks.push_back(
            AnswerTrack{track.kind == TrackKind::Audio ? "audio" : "video", track.ssrc, entry.first, track.label});
    }
    const std::string answer = buildAnswer(m_remote, params);
    // The answer reaches the caller only through the observer.
    m_events->post(
        [answer](tavro_webrtc::tavro_media_observer &observer) { observer.onAnswerCreated(kPeerName, answer); });
    return 0;
}

int MediaEngine::setLocalDescription(const std::string &sdp, const std::string &type)
{
    if (type != "answer" || sdp.empty()) {
        return -1;
    }
    SessionDescription answer;
    std::string error;
    if (!parseSessionDescription(sdp, answer, &error)) {
        logLine("setLocalDescription: answer refused: " + error);
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_haveRemote) {
        return -1;
    }
    // Replaced by each answer: statistics reports only local tracks whose ssrc is listed here.
    m_negotiatedSsrcs.clear();
    for (const auto &source : sourcesOf(answer)) {
        if (isValidSource(source)) {
            m_negotiatedSsrcs.insert(static_cast<std::uint32_t>(std::stoull(source.ssrc)));
        }
    }
    m_haveLocal = true;
    m_events->post(
        [sdp](tavro_webrtc::tavro_media_observer &observer) { observer.onLocalDescriptionSet(kPeerName, sdp); });

    std::string mid;
    int index = 0;
    // Candidates go out once for each set of credentials, and only when candidateSection finds a
    // section in the offer.
    if (m_candidatesSent || !candidateSection(m_remote, &mid, &index)) {
        return 0;
    }
    m_candidatesSent = true;
    std::uniform_int_distribution<std::uint32_t> foundations(100000000u, 4000000000u);
    std::uniform_int_distribution<int> ports(49152, 65535);
    // A UDP host candidate on a random port in 49152–65535 and a TCP host candidate on port 9,
    // each with a fixed priority.
    const std::vector<std::string> candidates = {
        hostCandidate(std::to_string(foundations(m_random)), "udp", 2122260223u, ports(m_random), m_iceUfrag),
        hostCandidate(std::to_string(foundations(m_random)), "tcp", 1518280447u, 9, m_iceUfrag),
    };
    // Copied so the lambdas read no engine member on the event thread.
    const std::string password = m_icePassword;
    const std::string fingerprint = m_fingerprint;
    // The observer sees checking, both candidates, then connected.
    m_events->post([](tavro_webrtc::tavro_media_observer &observer) {
        observer.onIceConnectionChange(kPeerName, tavro_webrtc::ice_connection_checking);
    });
    for (const auto &candidate : candidates) {
        m_events->post([=](tavro_webrtc::tavro_media_observer &observer) {
            observer.onIceCandidate(candidate, mid, index, password, "sha-256", fingerprint);
        });
    }
    m_events->post([](tavro_webrtc::tavro_media_observer &observer) {
        observer.onIceConnectionChange(kPeerName, tavro_webrtc::ice_connection_connected);
    });
    return 0;
}

int MediaEngine::changeRemoteSources(const std::vector<tavro_webrtc::source_info> &sources, bool add)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_haveRemote) {
        return -1;
    }
    const auto before = sourcesOf(m_remote);
    int result = 0;
    for (const auto &source : sources) {
        // Bad sources are skipped with result −1, but the valid ones are still applied.
        if (!isValidSource(source)) {
            logLine(std::string(add ? "addRemoteSources" : "removeRemoteSources") +
                    ": source dropped (media, ssrc or a line break)");
            result = -1;
            continue;
        }
        if (add) {
            addSourceLines(m_remote, source);
        } else {
            removeSourceLines(m_remote, source.media, source.ssrc);
        }
    }
    // Renders and stream events follow the changed source list.
    postStreamChanges(before, sourcesOf(m_remote));
    refreshRenderSizes();
    return result;
}

int MediaEngine::addRemoteSources(const std::vector<tavro_webrtc::source_info> &sources)
{
    return changeRemoteSources(sources, true);
}

int MediaEngine::removeRemoteSources(const std::vector<tavro_webrtc::source_info> &sources)
{
    return changeRemoteSources(sources, false);
}

// ---- own media and statistics --------------------------------------------

namespace {

// Turns every track of `kind` in `stream` on or off; false when there is none.
template <typename Stream, typename Kind>
bool enableTracks(Stream *stream, Kind kind, bool enable)
{
    bool found = false;
    if (stream != nullptr) {
        for (auto &track : stream->tracks) {
            if (track.kind == kind) {
                track.enabled = enable;
                found = true;
            }
        }
    }
    return found;
}

} // namespace

bool MediaEngine::enableLocalAudio(const std::string &streamLabel, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return enableTracks(findStream(streamLabel), TrackKind::Audio, enable);
}

bool MediaEngine::enableLocalVideo(const std::string &streamLabel, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only camera tracks; screen tracks are not affected.
    return enableTracks(findStream(streamLabel), TrackKind::Camera, enable);
}

bool MediaEngine::changeCameraResolution(const std::string &streamLabel, int width, int height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    LocalStream *stream = findStream(streamLabel);
    if (stream == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    bool found = false;
    for (auto &track : stream->tracks) {
        if (track.kind == TrackKind::Camera) {
            track.width = width;
            track.height = height;
            found = true;
        }
    }
    // Renders are refreshed even when no camera track changed.
    refreshRenderSizes();
    return found;
}

bool MediaEngine::setBandwidth(const std::string &kind, int kbps)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A cap is always positive once set; statistics treats 0 as no cap.
    if (kbps <= 0) {
        return false;
    }
    if (kind == "video") {
        m_videoBandwidthCap = kbps;
        return true;
    }
    if (kind == "audio") {
        m_audioBandwidthCap = kbps;
        return true;
    }
    return false;
}

int MediaEngine::randomAround(int value, int percent)
{
    if (value <= 0) {
        return 0;
    }
    // value 900, percent 8: spread 72, result 828 to 972. value 10 at 8% gives 0, raised to a
    // spread of 1.
    const int spread = std::max(1, value * percent / 100);
    std::uniform_int_distribution<int> offset(-spread, spread);
    return std::max(0, value + offset(m_random));
}

tavro_webrtc::stats_info MediaEngine::statistics()
{
    // Called with m_mutex held.
    tavro_webrtc::stats_info stats;
    int upload = 0;
    int download = 0;
    for (const auto &entry : orderedTracks()) {
        const LocalTrack &track = *entry.second;
        // Tracks missing from the local description are not reported.
        if (m_negotiatedSsrcs.count(track.ssrc) == 0) {
            continue;
        }
        const bool audio = track.kind == TrackKind::Audio;
        stats.sources.push_back(
            tavro_webrtc::media_source{audio ? "audio" : "video", std::to_string(track.ssrc), "sendrecv"});
        // A disabled track is listed but adds no upload.
        if (!track.enabled) {
            continue;
        }
        // Example: a camera track at 2000 kbps with a video cap of 1200 counts 1200.
        int kbps = track.bandwidthKbps > 0 ? track.bandwidthKbps : kAudioKbps;
        const int cap = audio ? m_audioBandwidthCap : m_videoBandwidthCap;
        if (cap > 0) {
            kbps = std::min(kbps, cap);
        }
        upload += kbps;
    }
    int lossDown = 0;
    int lossUp = 0;
    // Before a local description, download stays 0 and upload is forced to 0.
    if (m_haveLocal) {
        for (const auto &source : sourcesOf(m_remote)) {
            // Each remote source counts 900 kbps for video and 40 for audio.
            download += source.media == "video" ? kRemoteVideoKbps : kAudioKbps;
        }
        std::uniform_int_distribution<int> loss(0, 2);
        lossDown = download > 0 ? loss(m_random) : 0;
        lossUp = upload > 0 ? loss(m_random) : 0;
    } else {
        upload = 0;
    }
    stats.bitrateDownload = std::to_string(randomAround(download, 8));
    stats.bitrateUpload = std::to_string(randomAround(upload, 8));
    // The total loss is the sum of both directions, 0 to 4.
    stats.packetLossTotal = std::to_string(lossDown + lossUp);
    stats.packetLossDownload = std::to_string(lossDown);
    stats.packetLossUpload = std::to_string(lossUp);
    return stats;
}

int MediaEngine::requestStats()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Refused before init and after deInit.
    if (!m_initialised || m_deInitialised) {
        return -1;
    }
    const tavro_webrtc::stats_info stats = statistics();
    m_events->post([stats](tavro_webrtc::tavro_media_observer &observer) { observer.onStats(stats); });
    return 0;
}

// ---- audio level and devices ----------------------------------------------

int MediaEngine::setAudioCaptureDataDbObserver(tavro_webrtc::tavro_audio_capture_data_db_observer *observer)
{
    // Not under m_mutex: this may wait for a reading that is running.
    m_events->setLevelObserver(observer);
    return 0;
}

int MediaEngine::setAudioCaptureDataDbMode(int mode)
{
    // Mode 0 is accepted and stops the readings, since the event thread needs a nonzero mode.
    if (mode < 0) {
        return -1;
    }
    m_events->setLevelMode(mode);
    return 0;
}

int MediaEngine::passThroughCall(int, int, int)
{
    // Pass-through calls are not supported.
    return -1;
}

int MediaEngine::passThroughTextCall(const std::string &, int, int)
{
    return -1;
}

namespace {

// The audio device calls below answer -1 when no device of the kind is chosen.

int reportAvailable(int device, bool *available)
{
    if (available == nullptr) {
        return -1;
    }
    *available = device >= 0;
    return 0;
}

int reportVolume(int device, std::uint32_t value, std::uint32_t *volume)
{
    if (volume == nullptr || device < 0) {
        return -1;
    }
    *volume = value;
    return 0;
}

int storeVolume(int device, std::uint32_t volume, std::uint32_t max, std::uint32_t *setting)
{
    // A volume above the maximum, or no chosen device, leaves the setting as it was.
    if (volume > max || device < 0) {
        return -1;
    }
    *setting = volume;
    return 0;
}

} // namespace

int MediaEngine::initMicrophoneCapture()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_microphone < 0 || m_deInitialised) {
        return -1;
    }
    // startMicrophoneCapture needs this first.
    m_microphoneReady = true;
    return 0;
}

int MediaEngine::startMicrophoneCapture()
{
    // Held for the whole call, so meter replacement is serialised with stopMicrophoneCapture and
    // deInit.
    std::lock_guard<std::mutex> capture(m_captureMutex);
    std::string source;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_microphoneReady || m_deInitialised) {
            return -1;
        }
        // The index is inside the list: m_microphoneReady is only set while a microphone is
        // chosen, and chooseDevice stores only positions within the list.
        source = m_devices.microphones[static_cast<std::size_t>(m_microphone)].pulseName;
    }
    // The level of a PulseAudio source is measured; without a server that
    // records it, the readings are made up.
    if (source.empty() || source != m_meterSource || !m_meter) {
        // The event thread lets go of the old meter before it is reset.
        m_events->setLevelMeter(nullptr);
        m_meter.reset();
        m_meterSource.clear();
        if (!source.empty()) {
            m_meter = PulseLevelMeter::start(source);
            if (m_meter) {
                m_meterSource = source;
            } else {
                logLine("cannot record " + source + "; the level readings are made up");
            }
        }
        // Null here makes the readings made up.
        m_events->setLevelMeter(m_meter);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked again: deInit may have run while m_mutex was released.
    if (!m_microphoneReady || m_deInitialised) {
        return -1;
    }
    m_capturing = true;
    // The engine flag and the event thread's flag are set together.
    m_events->setCapturing(true);
    return 0;
}

int MediaEngine::stopMicrophoneCapture()
{
    std::lock_guard<std::mutex> capture(m_captureMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_capturing = false;
        // The next start needs initMicrophoneCapture again.
        m_microphoneReady = false;
        m_events->setCapturing(false);
    }
    // The meter is released only after the event thread has let go of it.
    m_events->setLevelMeter(nullptr);
    m_meter.reset();
    m_meterSource.clear();
    return 0;
}

int MediaEngine::stopSpeakerPlayout()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only new offers switch playing back on.
    m_playing = false;
    return 0;
}

int MediaEngine::isSpeakerPlaying(bool *playing)
{
    if (playing == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    *playing = m_playing;
    return 0;
}

int MediaEngine::isMicrophoneCapturing(bool *capturing)
{
    if (capturing == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    *capturing = m_capturing;
    return 0;
}

int MediaEngine::microphoneVolumeIsAvailable(bool *available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return reportAvailable(m_microphone, available);
}

int MediaEngine::getMinMicrophoneVolume(std::uint32_t *volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both the microphone and the speaker use a volume range from 0 to kMaxVolume.
    return reportVolume(m_microphone, 0, volume);
}

int MediaEngine::getMaxMicrophoneVolume(std::uint32_t *volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return reportVolume(m_microphone, kMaxVolume, volume);
}

int MediaEngine::setMicrophoneVolume(std::uint32_t volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeVolume(m_microphone, volume, kMaxVolume, &m_microphoneVolume);
}

int MediaEngine::getMicrophoneVolume(std::uint32_t *volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return reportVolume(m_microphone, m_microphoneVolume, volume);
}

int MediaEngine::speakerVolumeIsAvailable(bool *available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return reportAvailable(m_speaker, available);
}

int MediaEngine::getMinSpeakerVolume(std::uint32_t *volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return reportVolume(m_speaker, 0, volume);
}

int MediaEngine::getMaxSpeakerVolume(std::uint32_t *volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return reportVolume(m_speaker, kMaxVolume, volume);
}

int MediaEngine::setSpeakerVolume(std::uint32_t volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return storeVolume(m_speaker, volume, kMaxVolume, &m_speakerVolume);
}

int MediaEngine::getSpeakerVolume(std::uint32_t *volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return reportVolume(m_speaker, m_speakerVolume, volume);
}

} // namespace tavro_webrtc_media
