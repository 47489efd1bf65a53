// Jingle stanzas as the focus sends them and SDP texts as the media engine
// writes them, for the Jingle tests (and the inbound fuzzer's seeds).
#pragma once

#include <string>

namespace jingle_test {

inline const char kFingerprint[] =
    "7C:0A:3E:91:5B:D2:6F:48:A4:1C:8E:57:0B:93:F6:2D:C5:19:74:E8:AB:36:0F:D1:62:8A:4B:F7:95:2E:C3:E1";

// A conference offer: audio with two channels, video with feedback and
// header extensions, data; candidates with network and tcp attributes;
// sources of bob (camera), carol (camera and screen), a recorder, the
// bridge's mixed stream and a source without an owner.
extern const char *const kSessionInitiate;
// The offer that kSessionInitiate converts to.
extern const char *const kSessionInitiateOffer;

// Contents in the order video, audio, data (names do not count).
extern const char *const kReorderedSessionInitiate;
extern const char *const kReorderedOffer;

// Contents without payload types, sources, candidates or fingerprints.
extern const char *const kBareSessionInitiate;
extern const char *const kBareOffer;

// A local answer of the media engine to kSessionInitiateOffer: audio and
// video with two ssrc numbers each (camera and screen), feedback and header
// extensions, and the data section.
extern const char *const kEngineAnswer;
// The session-accept of kEngineAnswer (iq id made fixed).
extern const char *const kEngineAnswerAccept;

// Replaces every "{KEY}" in text.
std::string Fill(std::string text, const std::string &key, const std::string &value);

} // namespace jingle_test
