// Records that cross the signalling library's interface. Plain structures of
// UTF-8 texts, integers, flags and vectors; the receiver copies what it keeps.
#pragma once

#include <string>
#include <vector>

// One media stream of a participant: synchronisation source id (decimal text)
// and stream label (its mslabel). An empty label means "no such stream".
struct stream_info {
    std::string ssrc;
    std::string label;
};

// One conference participant.
struct user_info {
    std::string userJid;      // full JID as the service sends it (room JID "/" resource)
    std::string nickname;     // from room presence
    stream_info video;        // camera stream
    stream_info screen;       // shared-screen stream
    bool isModerator = false; // configRole present and not "NONE"
    bool audioMuted = false;
    bool videoMuted = false;
};

// One local media source announced in room presence.
struct media_source {
    std::string type; // media kind word ("audio", "video"; "screen" on the wire for local screen sources)
    std::string ssrc;
    std::string direction;
};

// The local participant's room presence, built by the facade from each
// statistics report of the media engine.
struct presence_info {
    std::string userId;
    std::string nick;
    std::string configRole; // "CRUO" for a moderator, "NONE" otherwise
    bool audioMuted = false;
    bool videoMuted = false;
    std::string bitrateDownload;
    std::string bitrateUpload;
    std::string packetLossTotal;
    std::string packetLossDownload;
    std::string packetLossUpload;
    std::vector<media_source> sources;
};

// One Jingle source.
struct source_info {
    std::string media; // "audio" or "video" (empty for local screen sources)
    std::string ssrc;  // decimal text
    std::string cname;
    std::string msid;
    std::string mslabel; // stream label
    std::string label;   // track label
};

// The create-or-join answer of the REST client library; the room join reads
// its focusJid, vb, audioEncoding, videoEncoding and title.
struct conference_info;
