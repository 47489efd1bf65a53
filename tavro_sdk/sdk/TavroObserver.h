// The facade's observer of the media engine.
//
// Threads: every event runs on the media engine's own event thread. The
// object holds only the pointer back to the facade. It exists exactly while
// the engine exists; the engine's deInit() returns only when no event runs,
// so an event may use the facade's engine without taking the facade's lock.
#pragma once

#include <string>

#include <tavro_webrtc_interface.h>

class TavroSdk;

class TavroObserver : public tavro_webrtc::tavro_media_observer {
public:
    explicit TavroObserver(TavroSdk *sdk);
    ~TavroObserver() override;
    TavroObserver(const TavroObserver &) = delete;
    TavroObserver &operator=(const TavroObserver &) = delete;

    // ---- tavro_media_observer, in its order ----
    void onAddStream(const std::string &kind, const std::string &label) override;
    void onRemoveStream(const std::string &kind, const std::string &label) override;
    void onIceConnectionChange(const std::string &peer, int state) override;
    void onRenegotiationNeeded(const std::string &peer) override;
    void onAnswerCreated(const std::string &peer, const std::string &sdp) override;
    void onLocalDescriptionSet(const std::string &peer, const std::string &sdp) override;
    void onRemoteDescriptionSet(const std::string &peer) override;
    void onIceCandidate(const std::string &candidate, const std::string &mid, int mlineIndex,
                        const std::string &icePassword, const std::string &fingerprintHash,
                        const std::string &fingerprint) override;
    void onStats(const tavro_webrtc::stats_info &stats) override;

private:
    TavroSdk *m_sdk;
};
