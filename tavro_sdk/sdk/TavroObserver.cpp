// The media engine's events, relayed to the signalling client and the program:
// the answer to the focus's offer, the local candidates, the room presence
// with the statistics, and the remote video streams.
//
// Every event runs on the engine's event thread and uses the engine without
// the facade's lock (see TavroObserver.h); nothing here takes m_mutex.
#include "TavroObserver.h"

#include <glog/logging.h>

#include "CTavroHttpCallback.h"
#include "TavroSdk.h"

namespace {
// The facade's one peer connection.
const char kPeer[] = "well";
} // namespace

TavroObserver::TavroObserver(TavroSdk *sdk) : m_sdk(sdk) {}

TavroObserver::~TavroObserver() {}

void TavroObserver::onAddStream(const std::string &kind, const std::string &label)
{
    if (kind != "video") {
        return;
    }
    m_sdk->InConference([&] {
        if (TavroCallback *callback = m_sdk->Callback()) {
            callback->onAddStream(label);
        }
    });
}

void TavroObserver::onRemoveStream(const std::string &kind, const std::string &label)
{
    if (kind != "video") {
        return;
    }
    m_sdk->InConference([&] {
        if (TavroCallback *callback = m_sdk->Callback()) {
            callback->onRemoveStream(label);
        }
    });
}

void TavroObserver::onIceConnectionChange(const std::string &, int) {}

void TavroObserver::onRenegotiationNeeded(const std::string &) {}

void TavroObserver::onAnswerCreated(const std::string &peer, const std::string &sdp)
{
    if (peer != kPeer) {
        return;
    }
    if (tavro_webrtc_interface *engine = m_sdk->Engine()) {
        engine->setLocalDescription(sdp, "answer");
    }
}

void TavroObserver::onLocalDescriptionSet(const std::string &peer, const std::string &sdp)
{
    if (peer != kPeer) {
        return;
    }
    if (TavroRtcSdkInterface *rtc = m_sdk->Rtc()) {
        m_sdk->InConference([&] {
            if (m_sdk->m_reOffer.load()) {
                // The answer to the re-applied offer carries the own screen.
                rtc->SendSourceAdd(m_sdk->m_secondLabel.Get(), sdp);
            } else {
                rtc->SendSessionAccept(sdp);
            }
        });
    }
    // The first room presence follows the first answer.
    if (tavro_webrtc_interface *engine = m_sdk->Engine()) {
        engine->requestStats();
    }
}

void TavroObserver::onRemoteDescriptionSet(const std::string &peer)
{
    if (peer != kPeer) {
        return;
    }
    if (tavro_webrtc_interface *engine = m_sdk->Engine()) {
        engine->createAnswer();
    }
}

void TavroObserver::onIceCandidate(const std::string &candidate, const std::string &mid, int mlineIndex,
                                   const std::string &icePassword, const std::string &fingerprintHash,
                                   const std::string &fingerprint)
{
    if (TavroRtcSdkInterface *rtc = m_sdk->Rtc()) {
        m_sdk->InConference(
            [&] { rtc->SendICE(mid, mlineIndex, candidate, icePassword, fingerprintHash, fingerprint); });
    }
}

void TavroObserver::onStats(const tavro_webrtc::stats_info &stats)
{
    CTavroHttpCallback *http = m_sdk->HttpCallback();
    TavroRtcSdkInterface *rtc = m_sdk->Rtc();
    if (!http || !rtc) {
        return;
    }
    const login_info login = http->LoginRecord();
    session_info &session = http->Session();
    presence_info info;
    info.userId = login.mUserId;
    info.nick = login.mUserName;
    info.configRole = session.isModerator.load() ? "CRUO" : "NONE";
    info.audioMuted = session.audioMuted.load();
    info.videoMuted = session.videoMuted.load();
    info.bitrateDownload = stats.bitrateDownload;
    info.bitrateUpload = stats.bitrateUpload;
    info.packetLossTotal = stats.packetLossTotal;
    info.packetLossDownload = stats.packetLossDownload;
    info.packetLossUpload = stats.packetLossUpload;
    info.sources.reserve(stats.sources.size());
    for (const tavro_webrtc::media_source &source : stats.sources) {
        media_source entry;
        entry.type = source.type;
        entry.ssrc = source.ssrc;
        entry.direction = source.direction;
        info.sources.push_back(entry);
    }
    m_sdk->InConference([&] { rtc->presence(info, 0); });
}
