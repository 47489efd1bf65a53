// The media engine's events, relayed to the signalling client and the program.
#include "TavroObserver.h"

#include <glog/logging.h>

#include "TavroSdk.h"

// Temporary: the relay of these events is completed with the media relay
// work; until then they are dropped.
TavroObserver::TavroObserver(TavroSdk *sdk) : m_sdk(sdk) {}

TavroObserver::~TavroObserver() {}

void TavroObserver::onAddStream(const std::string &, const std::string &) {}

void TavroObserver::onRemoveStream(const std::string &, const std::string &) {}

void TavroObserver::onIceConnectionChange(const std::string &, int) {}

void TavroObserver::onRenegotiationNeeded(const std::string &) {}

void TavroObserver::onAnswerCreated(const std::string &, const std::string &) {}

void TavroObserver::onLocalDescriptionSet(const std::string &, const std::string &) {}

void TavroObserver::onRemoteDescriptionSet(const std::string &) {}

void TavroObserver::onIceCandidate(const std::string &, const std::string &, int, const std::string &,
                                   const std::string &, const std::string &)
{
}

void TavroObserver::onStats(const tavro_webrtc::stats_info &)
{
    (void)m_sdk;
}
