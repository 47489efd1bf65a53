// SDP text parser of the signalling library.
//
// Reads the SDP text that the media engine produces (local answers, single
// candidate lines, local stream descriptions) into a tree of typed records:
// the root (made by the caller) holds the session-level records and one
// record per media section, and each media record holds the lines of its
// section. Only the lines the Jingle conversions need are read field by
// field; every other attribute is kept as a name and a value.
//
// The parser is lenient: a line that cannot be read is logged and dropped,
// the rest of the text is still read. Token readers throw ParseException;
// the line readers catch it, so nothing thrown while reading a line leaves
// parse().
//
// Threads: the parser keeps no state between calls. Every call works on its
// own reader and records, so any number of threads may parse at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sdp {

// Type code of a record; the root is a Session record.
enum class LineType : int32_t {
    Session = 1,
    Origin = 2,      // o=
    Version = 3,     // v=
    SessionName = 4, // s=
    Information = 5, // i=
    Uri = 6,         // u=
    Email = 7,       // e=
    Phone = 8,       // p=
    Connection = 9,  // c=
    Timing = 10,     // t=
    Media = 11,      // m=
    Attribute = 17,  // a=
};

// Attribute kind, by attribute name. Independent of LineType.
enum class AttributeKind : int32_t {
    Rtcp = 1,       // "rtcp"
    Candidate = 15, // "candidate"
    Ssrc = 16,      // "ssrc"
    RtcpFb = 17,    // "rtcp-fb"
    Extmap = 18,    // "extmap"
    Rtpmap = 19,    // "rtpmap"
    IceUfrag = 20,  // "ice-ufrag"
    IcePwd = 21,    // "ice-pwd"
    Other = 23,     // any other name
};

enum class MediaType : int32_t {
    Video = 1,       // "video"
    Audio = 2,       // "audio"
    Text = 3,        // "text"
    Application = 4, // "application"
    Message = 5,     // "message"
};

enum class MediaProto : int32_t {
    Udp = 1,      // "udp"
    RtpAvp = 2,   // "RTP/AVP"
    RtpSavp = 3,  // "RTP/SAVP"
    RtpSavpf = 4, // "RTP/SAVPF"
    DtlsSctp = 5, // "DTLS/SCTP"
};

enum class NetType : int32_t {
    In = 1, // "IN"
};

enum class AddrType : int32_t {
    Ip4 = 1, // "IP4"
    Ip6 = 2, // "IP6"
};

// Base of every record. A record owns its children; only the root and media
// records ever have any.
struct Line {
    explicit Line(LineType lineType) : type(lineType) {}
    virtual ~Line() = default;
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;

    LineType type;
    std::vector<std::unique_ptr<Line>> children;
};

struct VersionLine : Line {
    VersionLine() : Line(LineType::Version) {}
    int32_t version = 0;
};

struct OriginLine : Line {
    OriginLine() : Line(LineType::Origin) {}
    std::string userName;
    std::string sessionId; // kept as written, never converted
    uint64_t sessionVersion = 1;
    NetType netType = NetType::In;
    AddrType addrType = AddrType::Ip4;
    std::string unicastAddress;
};

// s=, i=, u=, e= and p=: the first blank-separated word of the value.
struct TextLine : Line {
    explicit TextLine(LineType lineType) : Line(lineType) {}
    std::string text;
};

struct ConnectionLine : Line {
    ConnectionLine() : Line(LineType::Connection) {}
    NetType netType = NetType::In;
    AddrType addrType = AddrType::Ip4;
    std::string connectionAddress;
};

struct TimingLine : Line {
    TimingLine() : Line(LineType::Timing) {}
    uint64_t startTime = 0;
    uint64_t stopTime = 0;
};

// m= line; its children are the lines of its media section.
struct MediaLine : Line {
    MediaLine() : Line(LineType::Media) {}
    MediaType media{};
    uint16_t port = 0;
    MediaProto proto{};
    int32_t format = 0; // the first format of the line only
};

// a= line. Also the record of "ice-ufrag", "ice-pwd" and of every attribute
// without a record of its own (name and value set). The derived records
// leave name and value empty.
struct AttributeLine : Line {
    explicit AttributeLine(AttributeKind attributeKind) : Line(LineType::Attribute), kind(attributeKind) {}
    AttributeKind kind;
    std::string name;
    std::string value;
};

struct RtcpAttribute : AttributeLine {
    RtcpAttribute() : AttributeLine(AttributeKind::Rtcp) {}
    uint16_t port = 0;
    NetType netType = NetType::In;
    AddrType addrType = AddrType::Ip4;
    std::string address;
};

struct CandidateAttribute : AttributeLine {
    CandidateAttribute() : AttributeLine(AttributeKind::Candidate) {}
    std::string foundation;
    std::string generation;
    std::string ufrag;
    std::string networkId;
    int64_t component = 0;
    std::string transport;
    uint64_t priority = 0;
    std::string address;
    int32_t port = 0;
    std::string candidateType;
};

struct SsrcAttribute : AttributeLine {
    SsrcAttribute() : AttributeLine(AttributeKind::Ssrc) {}
    std::string ssrc; // the decimal number as written
    std::string paramName;
    std::string paramValue; // the rest of the line, blanks included
};

struct RtcpFbAttribute : AttributeLine {
    RtcpFbAttribute() : AttributeLine(AttributeKind::RtcpFb) {}
    std::string payload;
    std::string feedbackType;
    std::string feedbackSubtype;
};

struct ExtmapAttribute : AttributeLine {
    ExtmapAttribute() : AttributeLine(AttributeKind::Extmap) {}
    std::string id; // "2/sendrecv" stays whole
    std::string uri;
};

struct RtpmapAttribute : AttributeLine {
    RtpmapAttribute() : AttributeLine(AttributeKind::Rtpmap) {}
    std::string encodingName;
    std::string clockRate; // "48000/2" keeps its channel count
    std::string payloadType;
};

// One line and how much of it has been consumed.
struct LineReader {
    LineReader() = default;
    explicit LineReader(std::string text) : line(std::move(text)) {}
    std::string line;
    size_t cursor = 0;
};

struct ParseException : std::exception {
    explicit ParseException(std::string text) : message(std::move(text)) {}
    const char *what() const noexcept override { return message.c_str(); }
    std::string message;
};

// Parses text into root's children. The caller makes the root
// (sdp::Line root(sdp::LineType::Session)) and owns it; releasing it releases
// every record the parser made. Records before the first media line go under
// the root, later ones under the media record of their section; a media line
// that does not read opens no section. Returns -1 for an empty text (root stays
// untouched), -2 when splitting yields no line, 0 otherwise (also when no
// line could be read).
int parse(std::string text, Line &root);

// Appends the lines of text to out, without their line ends ("\n", and a
// "\r" before it). Returns 0 when at least one line was produced, -1 if none.
int splitLines(const std::string &text, std::vector<std::string> &out);

// Reads one line by its first letter; null when the letter has no reader or
// the line cannot be read.
std::unique_ptr<Line> parseLine(LineReader &reader);

// Line readers: null unless the line starts with their own letter and reads.
std::unique_ptr<VersionLine> readVersion(LineReader &reader);
std::unique_ptr<OriginLine> readOrigin(LineReader &reader);
std::unique_ptr<TextLine> readSessionName(LineReader &reader);
std::unique_ptr<TextLine> readInformation(LineReader &reader);
std::unique_ptr<TextLine> readUri(LineReader &reader);
std::unique_ptr<TextLine> readEmail(LineReader &reader);
std::unique_ptr<TextLine> readPhone(LineReader &reader);
std::unique_ptr<ConnectionLine> readConnection(LineReader &reader);
std::unique_ptr<TimingLine> readTiming(LineReader &reader);
std::unique_ptr<MediaLine> readMedia(LineReader &reader);
std::unique_ptr<AttributeLine> readAttribute(LineReader &reader);

// Token readers. readToken collects up to the delimiter (consumed, not
// returned) or the end of the line; the others throw ParseException.
std::string readToken(LineReader &reader, char delimiter);
int32_t readInt(LineReader &reader);
uint64_t readU64(LineReader &reader);
NetType readNetType(LineReader &reader);
AddrType readAddrType(LineReader &reader);
MediaType readMediaType(LineReader &reader);
MediaProto readMediaProto(LineReader &reader);

// The word after the first occurrence of key anywhere in the line (one
// separator character skipped), up to the next blank; empty when the key does
// not occur or nothing follows it. The cursor does not move.
std::string readKeyValue(const LineReader &reader, std::string_view key);

// True when text is not empty and holds only the digits 0 to 9.
bool isNumeric(std::string_view text);

} // namespace sdp
