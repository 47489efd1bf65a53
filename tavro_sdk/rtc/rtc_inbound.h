// Inbound stanzas read into plain records by pure functions (no client
// state, no callbacks, no log lines), and the session-initiate's record
// written as SDP offer text. The handlers of TavroRtcSignal read with these,
// then apply the record to the client (internal header).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <tinyxml2.h>

#include "TavroRtcSdk/TavroRtcSdkInterface.h"

namespace rtc_inbound {

// ---- room presence ----

struct PresenceRecord {
    enum class Kind {
        None,        // no presence element
        Recording,   // carries the recording child (refIqStatus 301)
        Unavailable, // type "unavailable"
        Available,   // type "available"
        Participant, // the ofmeet x with a nick: a participant's state
        Other,       // anything else
    };
    Kind kind = Kind::None;
    std::string from;
    // The occupant's real address as the room vouches for it: the jid of the
    // item in the room's own x (muc#user); empty when the room names none.
    // A room adds its item to what the occupant sent, and a room that keeps
    // an item the occupant wrote puts its own after it: when the items of the
    // presence (in every muc#user x) do not all name the same address (an
    // item without jid names none), nothing is vouched for, realJid stays
    // empty and conflictingItems is set; the presence is refused.
    std::string realJid;
    bool conflictingItems = false;
    // Participant: userJid (the sender), nickname and the three flags.
    user_info user;
    // Participant: the statistics, when the x has a stats child. In order
    // bitrate_download, bitrate_upload, packetLoss_total,
    // packetLoss_download, packetLoss_upload; 0 for those no stat names.
    bool hasStats = false;
    int stats[5] = {0, 0, 0, 0, 0};
};

PresenceRecord ReadPresence(const tinyxml2::XMLDocument &doc);

// ---- session-initiate ----

struct Candidate {
    std::string foundation, component, protocol, priority, ip, port, type, generation;
    bool hasNetwork = false;
    std::string network;
    bool hasTcptype = false;
    std::string tcptype;
};

struct Transport {
    bool hasUfrag = false;
    std::string ufrag;
    bool hasPwd = false;
    std::string pwd;
    std::vector<Candidate> candidates;
    bool hasFingerprint = false;
    std::string hash, fingerprint, setup;
    bool hasSctpmap = false; // data transport only
    std::string sctpNumber;
};

struct Feedback {
    std::string type;
    bool hasSubtype = false;
    std::string subtype;
};

struct PayloadType {
    std::string id, name, clockrate;
    bool hasChannels = false;
    std::string channels;
    std::vector<Feedback> feedback;
};

// The texts of a source point into the document it was read from (a
// session-initiate holds hundreds of them); the record is valid while the
// document lives.
struct Source {
    std::string_view ssrc;
    bool hasJid = false;
    std::string_view jid;
    bool screen = false;                                               // has a "screen" attribute, whatever its value
    std::vector<std::pair<std::string_view, std::string_view>> params; // name, value
};

struct RtpContent {
    Transport transport;
    std::vector<PayloadType> payloadTypes;
    std::vector<std::pair<std::string, std::string>> extensions; // id, uri
    // Audio: the first "source" and every element after it. Video: the
    // "source" elements.
    std::vector<Source> sources;
};

struct SessionInitiate {
    std::string sid;
    RtpContent audio; // the first content
    RtpContent video; // the next
    Transport data;   // the transport of the one after that
};

enum class ReadResult { Read, NotSessionInitiate, MissingContent, LineBreak };

// The contents are taken by position. A value that would go into the offer
// and holds a line break refuses the whole request.
ReadResult ReadSessionInitiate(const tinyxml2::XMLDocument &doc, SessionInitiate &out);

// The offer text; sizeHint reserves room for it.
std::string WriteOffer(const SessionInitiate &session, size_t sizeHint = 0);

// What the video sources change: a screen's label (the last one), and the
// participants' camera and screen streams by owner, in document order.
struct StreamChange {
    bool screen = false; // the owner's screen stream, otherwise its camera
    std::string jid;
    stream_info stream;
};
struct SourceChanges {
    bool hasScreenLabel = false;
    std::string screenLabel;
    std::vector<StreamChange> streams;
};
SourceChanges ChangesOf(const SessionInitiate &session);

} // namespace rtc_inbound
