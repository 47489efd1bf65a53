// SDP as the engine keeps it: session lines and media sections of raw lines,
// the sources that a description announces, and the answer to an offer.
#ifndef TAVRO_WEBRTC_MEDIA_SESSION_DESCRIPTION_H
#define TAVRO_WEBRTC_MEDIA_SESSION_DESCRIPTION_H

#include <cstdint>
#include <string>
#include <vector>

#include "tavro_webrtc_interface.h"

namespace tavro_webrtc_media {

struct MediaSection {
    std::string media; // "audio", "video", "application", ...
    std::string port;
    std::string proto;                // "RTP/SAVPF", "DTLS/SCTP", ...
    std::vector<std::string> formats; // in the order of the media line
    std::vector<std::string> lines;   // every line after the media line

    // The value of the first "a=<name>:<value>" line; true when the
    // attribute is there (also as a flag "a=<name>").
    bool attribute(const std::string &name, std::string *value) const;
    // The values of every "a=<name>:<value>" line.
    std::vector<std::string> attributes(const std::string &name) const;
    // a=mid, or the media word when there is none.
    std::string mid() const;
    // sendrecv, sendonly, recvonly or inactive (sendrecv when none is given).
    std::string direction() const;
    std::string mediaLine() const;
};

struct SessionDescription {
    std::vector<std::string> sessionLines;
    std::vector<MediaSection> sections;

    std::string toText() const; // every line ends in "\r\n"
    // The first a=ice-ufrag of the description (sections, then session).
    std::string iceUfrag() const;
};

// Reads SDP text (lines end in "\n" or "\r\n"). False with a reason when a
// line is not of the form "<letter>=", a media line lacks its media, port or
// protocol, or there is no media line at all.
bool parseSessionDescription(const std::string &text, SessionDescription &out, std::string *error);

// The sources that the a=ssrc lines of the audio and video sections announce,
// one per ssrc of a section, in order of first appearance.
std::vector<tavro_webrtc::source_info> sourcesOf(const SessionDescription &description);

// The stream a source belongs to: its mslabel, or the first word of its msid.
std::string streamLabelOf(const tavro_webrtc::source_info &source);

// True when the text holds a line break or a NUL.
bool hasLineBreak(const std::string &text);

// A source that may be written into SDP: media "audio" or "video", a decimal
// 32-bit ssrc and no line breaks in its texts.
bool isValidSource(const tavro_webrtc::source_info &source);

// Adds the source's ssrc lines to the first section of its media. False when
// there is no such section or that ssrc is already announced there.
bool addSourceLines(SessionDescription &description, const tavro_webrtc::source_info &source);

// Removes the ssrc lines of that ssrc from the sections of that media. False
// when there were none.
bool removeSourceLines(SessionDescription &description, const std::string &media, const std::string &ssrc);

// One local track that the answer announces.
struct AnswerTrack {
    std::string media; // "audio" or "video"
    std::uint32_t ssrc = 0;
    std::string streamLabel;
    std::string trackLabel;
};

struct AnswerParams {
    std::string sessionId;
    std::uint64_t sessionVersion = 2;
    std::string iceUfrag;
    std::string icePassword;
    std::string fingerprint; // sha-256, "AB:CD:..."
    std::string cname;
    std::vector<AnswerTrack> tracks; // written in this order
};

// Whether the answer accepts an offered section: audio and video over an
// RTP/SAVPF profile with at least one format, application over DTLS/SCTP.
bool acceptsSection(const MediaSection &section);

// The answer to an offer: one section per offered section in the same order
// and with the same mid; an accepted audio or video section keeps the first
// offered codec (its rtpmap, fmtp and rtcp-fb lines) and the offered header
// extensions, and announces the tracks of its media when it sends; a data
// section answers "DTLS/SCTP" with the offered port number (5000 when none);
// a refused section gets port 0.
std::string buildAnswer(const SessionDescription &offer, const AnswerParams &params);

// The section whose transport the candidates belong to: the first accepted
// one. False when none is accepted.
bool candidateSection(const SessionDescription &offer, std::string *mid, int *index);

// A host candidate line on 127.0.0.1, starting with "candidate:".
std::string hostCandidate(const std::string &foundation, const std::string &protocol, std::uint32_t priority, int port,
                          const std::string &ufrag);

} // namespace tavro_webrtc_media

#endif
