// The media engine relay: devices, local streams, renders, the re-offer for
// the own screen stream, the own microphone and camera, camera resolution.
//
// Threads: these operations run on the program's GUI thread, which alone
// deletes the engine, so they use it without a lock. The exceptions take
// m_mutex through UseEngine: EnableLocalAudio and EnableLocalVideo, which the
// signalling I/O thread also calls (a remote mute), and the re-offer, whose
// read and re-application of the remote description must not interleave with
// the focus's source changes applied on the I/O thread.
#include "TavroSdk.h"

#include <random>

#include <glog/logging.h>

#include "CTavroHttpCallback.h"

namespace {

// Labels are numbers from 0 to 9999 as decimal text. One generator for the
// process, seeded from the system's random source.
std::mutex g_labelMutex;

std::mt19937 &LabelGenerator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

// Two labels collide when one holds the other: the signalling library finds
// a stream's source by searching the label in the source's parameters.
bool Collides(const std::string &label, const std::string &other)
{
    return !other.empty() && (label.find(other) != std::string::npos || other.find(label) != std::string::npos);
}

std::vector<device_info> ToDevices(const std::vector<tavro_webrtc::device_info> &list)
{
    std::vector<device_info> out;
    out.reserve(list.size());
    for (const tavro_webrtc::device_info &entry : list) {
        device_info device;
        device.index = entry.index;
        device.name = entry.name;
        device.id = entry.id;
        out.push_back(device);
    }
    return out;
}

// One of the engine's device lists in the facade's form; -1 without an engine.
int ListDevices(tavro_webrtc_interface *engine,
                int (tavro_webrtc_interface::*list)(std::vector<tavro_webrtc::device_info> &),
                std::vector<device_info> &devices)
{
    if (!engine) {
        return -1;
    }
    std::vector<tavro_webrtc::device_info> found;
    const int ret = (engine->*list)(found);
    devices = ToDevices(found);
    return ret;
}

// The engine's form of a device; false for none.
bool ToEngineDevice(const device_info *device, tavro_webrtc::device_info &out)
{
    if (!device) {
        return false;
    }
    out.index = device->index;
    out.name = device->name;
    out.id = device->id;
    return true;
}

// Starts rendering the stream `label` into `window`; of the target only the
// render id is the engine's to write.
bool RenderInto(tavro_webrtc_interface *engine, tavro_window window, render_info *target, const std::string &label,
                bool screen)
{
    tavro_webrtc::render_info render;
    render.renderId = target->renderId;
    render.label = target->label;
    render.window = target->window;
    const bool ok = engine->startRenderStream(window, &render, label, screen, false);
    target->renderId = render.renderId;
    return ok;
}

} // namespace

// ---- labels, bandwidth ---------------------------------------------------------

std::string TavroSdk::MakeRandomLabel()
{
    const std::string mainLabel = m_mainLabel.Get();
    const std::string secondLabel = m_secondLabel.Get();
    std::uniform_int_distribution<int> number(0, 9999);
    std::lock_guard<std::mutex> lock(g_labelMutex);
    std::string label;
    // At most two labels are avoided, so a free one comes within a few draws;
    // the bound only keeps a pathological pair of labels from spinning.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        label = std::to_string(number(LabelGenerator()));
        if (!Collides(label, mainLabel) && !Collides(label, secondLabel)) {
            break;
        }
    }
    return label;
}

bool TavroSdk::SetVideoBandwidth(int kbps)
{
    tavro_webrtc_interface *engine = Engine();
    return engine && engine->setBandwidth("video", kbps);
}

int TavroSdk::BandwidthFor(const conference_info &conference, int width, int height)
{
    for (const resolution_info &entry : conference.rbwc) {
        if (entry.width == width && entry.height == height) {
            return entry.bandwidth;
        }
    }
    for (const resolution_info &entry : conference.rbwc) {
        if (entry.height == height) {
            return entry.bandwidth;
        }
    }
    for (const resolution_info &entry : conference.rbwc) {
        if (entry.width == width) {
            return entry.bandwidth;
        }
    }
    return 256;
}

// ---- devices -----------------------------------------------------------------------

int TavroSdk::GetVideoDevices(std::vector<device_info> &devices)
{
    EnsureMediaEngine();
    return ListDevices(Engine(), &tavro_webrtc_interface::getVideoDevices, devices);
}

int TavroSdk::GetMicrophoneDevices(std::vector<device_info> &devices)
{
    EnsureMediaEngine();
    return ListDevices(Engine(), &tavro_webrtc_interface::getMicrophoneDevices, devices);
}

int TavroSdk::GetSpeakerDevices(std::vector<device_info> &devices)
{
    EnsureMediaEngine();
    return ListDevices(Engine(), &tavro_webrtc_interface::getSpeakerDevices, devices);
}

bool TavroSdk::TestCamera(device_info *camera)
{
    EnsureMediaEngine();
    tavro_webrtc_interface *engine = Engine();
    tavro_webrtc::device_info device;
    if (!engine || !ToEngineDevice(camera, device)) {
        return false;
    }
    const std::string label = MakeRandomLabel();
    engine->createLocalStream(label);
    const int ret = engine->addVideoTrack(label, label + "_video", &device, 640, 480, 30, 2048);
    engine->deleteLocalStream(label);
    return ret == -3; // the engine's answer for a camera in use
}

// ---- own streams -------------------------------------------------------------------

int TavroSdk::AddVideoToLocalStream(render_info *target, device_info *camera, device_info *microphone,
                                    device_info *speaker, int width, int height, int frameRate, int bandwidth)
{
    EnsureMediaEngine();
    tavro_webrtc_interface *engine = Engine();
    if (!engine || !target) {
        return -1;
    }
    const std::string label = MakeRandomLabel();
    target->label = label;
    m_mainLabel.Set(label);
    int ret = engine->createLocalStream(label);
    if (ret != 0) {
        return ret;
    }
    tavro_webrtc::device_info device;
    const bool hasCamera = ToEngineDevice(camera, device);
    ret = engine->addVideoTrack(label, label + "_video", hasCamera ? &device : nullptr, width, height, frameRate,
                                bandwidth);
    LOG(INFO) << "AddVideoToLocalStream == " << ret;
    engine->addAudioTrack(label, label + "_audio");
    if (microphone) {
        engine->setMicrophoneDevice(microphone->index);
    }
    if (speaker) {
        engine->setSpeakerDevice(speaker->index);
    }
    ret = engine->createLocalChannel("local_channel_label");
    if (!RenderInto(engine, target->window, target, label, false)) {
        return -1;
    }
    return ret;
}

int TavroSdk::AddSecondVideoStream(render_info *target, device_info *camera, int width, int height, int frameRate,
                                   int bandwidth)
{
    EnsureMediaEngine();
    tavro_webrtc_interface *engine = Engine();
    if (!engine || !target) {
        return -1;
    }
    const std::string label = MakeRandomLabel();
    target->label = label;
    m_secondLabel.Set(label);
    const int ret = engine->createLocalStream(label);
    if (ret != 0) {
        return ret;
    }
    tavro_webrtc::device_info device;
    const bool hasCamera = ToEngineDevice(camera, device);
    engine->addVideoTrack(label, label + "_video", hasCamera ? &device : nullptr, width, height, frameRate, bandwidth);
    RenderInto(engine, target->window, target, label, false);
    return 0;
}

int TavroSdk::AddAudioToLocalStream(render_info *target, device_info *microphone, device_info *speaker)
{
    EnsureMediaEngine();
    tavro_webrtc_interface *engine = Engine();
    if (!engine || !target) {
        return -1;
    }
    const std::string label = MakeRandomLabel();
    target->label = label;
    m_mainLabel.Set(label);
    int ret = engine->createLocalStream(label);
    if (ret == 0) {
        ret = engine->addAudioTrack(label, label + "_audio");
        ret += microphone ? engine->setMicrophoneDevice(microphone->index) : -1;
        ret += speaker ? engine->setSpeakerDevice(speaker->index) : -1;
    }
    return ret < 0 ? -1 : ret;
}

int TavroSdk::CloseLocalStream(render_info target)
{
    tavro_webrtc_interface *engine = Engine();
    if (!engine) {
        return -1;
    }
    if (!engine->stopRenderStream(target.renderId, target.label)) {
        return -1;
    }
    return engine->deleteLocalStream(target.label);
}

int TavroSdk::DeleteLocalStream(render_info target)
{
    tavro_webrtc_interface *engine = Engine();
    if (!engine) {
        return -1;
    }
    return engine->deleteLocalStream(target.label);
}

// ---- renders ---------------------------------------------------------------------

bool TavroSdk::StartRenderStream(tavro_window window, render_info *target, const std::string &label, bool screen)
{
    tavro_webrtc_interface *engine = Engine();
    if (!engine || !target) {
        return false;
    }
    return RenderInto(engine, window, target, label, screen);
}

bool TavroSdk::StopRenderStream(uint32_t renderId, const std::string &label)
{
    tavro_webrtc_interface *engine = Engine();
    return engine && engine->stopRenderStream(renderId, label);
}

bool TavroSdk::GetRenderResolution(uint32_t renderId, int &width, int &height)
{
    tavro_webrtc_interface *engine = Engine();
    return engine && engine->getRenderResolution(renderId, width, height);
}

// ---- own screen stream and re-offer ----------------------------------------------

int TavroSdk::StartScreenShare(const std::string &label, bool isScreen, int frameRate, int sourceId, int windowId)
{
    EnsureMediaEngine();
    tavro_webrtc_interface *engine = Engine();
    if (!engine) {
        return -1;
    }
    // Only a moderator may announce a screen; a refused share starts no
    // capture at all.
    if (!IsModerator()) {
        LOG(WARNING) << "TavroSdk StartScreenShare refused: the user is not moderator";
        return -1;
    }
    const std::string previousLabel = m_secondLabel.Get();
    m_secondLabel.Set(label);
    // The stream may exist already; then it is not ours to delete.
    const bool created = engine->createLocalStream(label) == 0;
    const int ret = engine->addScreenTrack(label, label + "_video", isScreen, frameRate, sourceId, windowId);
    int result = ret;
    if (ret == 0) {
        result = SendReOffer();
        if (result != 0) {
            engine->removeScreenTrack(label, label + "_video");
        }
    }
    if (result != 0) {
        LOG(WARNING) << "TavroSdk StartScreenShare failed: " << result;
        if (created) {
            engine->deleteLocalStream(label);
        }
        m_secondLabel.Set(previousLabel);
    }
    return result;
}

int TavroSdk::SendReOffer()
{
    if (!IsModerator()) {
        return -1;
    }
    int result = -1;
    UseEngine([&](tavro_webrtc_interface *engine) {
        // The remote offer now in force, applied again: the engine answers
        // once more, and the answer, now with the screen track, is announced
        // as a source-add (TavroObserver::onLocalDescriptionSet).
        const std::string offer = engine->getRemoteDescription();
        if (offer.empty()) {
            return;
        }
        // The mode is on before the engine can answer; it stays on, and the
        // count goes up, only when the offer was accepted.
        const bool wasOn = m_reOffer.exchange(true);
        if (!engine->setRemoteDescription(offer, "offer")) {
            m_reOffer.store(wasOn);
            return;
        }
        m_shareCount.fetch_add(1);
        result = 0;
    });
    return result;
}

int TavroSdk::StopScreenShare(const std::string &label)
{
    tavro_webrtc_interface *engine = Engine();
    if (!engine) {
        return -1;
    }
    engine->removeScreenTrack(label, label + "_video");
    const int ret = engine->deleteLocalStream(label);
    if (ret != 0) {
        return ret;
    }
    return RemoveLocalSource(label);
}

int TavroSdk::RemoveLocalSource(std::string label)
{
    // One own screen fewer; the count never goes below zero, and the mode
    // ends with the last screen.
    int count = m_shareCount.load();
    while (count > 0 && !m_shareCount.compare_exchange_weak(count, count - 1)) {
    }
    if (count == 1) {
        m_reOffer.store(false);
    }
    if (!m_rtcSdk) {
        return -1;
    }
    const int ret = m_rtcSdk->SendHardRemove(label);
    if (ret != 0) {
        return ret;
    }
    return m_rtcSdk->SendSourceRemove(label);
}

// ---- own microphone and camera -----------------------------------------------------

bool TavroSdk::EnableLocalAudio(bool enable)
{
    const std::string label = m_mainLabel.Get();
    bool ok = false;
    UseEngine([&](tavro_webrtc_interface *engine) {
        ok = engine->enableLocalAudio(label, enable);
        if (ok) {
            m_httpCallback->Session().audioMuted.store(!enable);
            engine->requestStats(); // the presence tells the room
        }
    });
    return ok;
}

bool TavroSdk::EnableLocalVideo(bool enable)
{
    const std::string label = m_mainLabel.Get();
    bool ok = false;
    UseEngine([&](tavro_webrtc_interface *engine) {
        ok = engine->enableLocalVideo(label, enable);
        if (ok) {
            m_httpCallback->Session().videoMuted.store(!enable);
            engine->requestStats();
        }
    });
    return ok;
}

// ---- camera resolution -----------------------------------------------------------

int TavroSdk::ChangeCameraResolution(const std::string &label, int width, int height, int /*frameRate*/)
{
    tavro_webrtc_interface *engine = Engine();
    if (!engine || label.empty() || !engine->changeCameraResolution(label, width, height)) {
        return -1;
    }
    const int bandwidth = BandwidthFor(m_httpCallback->ConferenceRecord(), width, height);
    LOG(INFO) << "TavroSdk ChangeCameraResolution == " << width << "," << height << "," << bandwidth;
    if (!SetVideoBandwidth(bandwidth)) {
        return -1;
    }
    LOG(INFO) << "TavroSdk ChangeCameraResolution success ";
    return 0;
}
