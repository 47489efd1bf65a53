/*
 * Parses SDP text into session lines and media sections that keep their raw lines, reads and edits
 * the a=ssrc lines that announce sources, and builds an answer to an offer.
 * parseSessionDescription puts every line before the first m= line into sessionLines and every
 * later line into the latest section, and toText writes them back in that order. buildAnswer goes
 * through the offered sections in order: it refuses or accepts each one through acceptsSection,
 * copies the lines of the chosen codec, and then adds the BUNDLE group and msid-semantic session
 * lines. candidateSection and hostCandidate give the section and the text of a local candidate.
 */
#include "session_description.h"

#include <algorithm>
#include <sstream>

namespace tavro_webrtc_media {

namespace {

// Splits on any run of whitespace. Empty or all-blank text gives an empty vector.
std::vector<std::string> splitWords(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    // compare clamps the length to the text, so a text shorter than the prefix never matches.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isDecimal(const std::string &text)
{
    // Accepts only ASCII digits, with no sign. The empty string does not count as decimal.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "a=ssrc:<ssrc> <name>:<value>" split into its three parts.
bool readSsrcLine(const std::string &line, std::string *ssrc, std::string *name, std::string *value)
{
    static const std::string prefix = "a=ssrc:";
    if (!startsWith(line, prefix)) {
        return false;
    }
    // The ssrc ends at the first blank after the prefix; a line without one is not an ssrc
    // attribute.
    const auto blank = line.find(' ', prefix.size());
    if (blank == std::string::npos) {
        return false;
    }
    *ssrc = line.substr(prefix.size(), blank - prefix.size());
    // The colon is searched for after the blank, so "a=ssrc:1 cname:x:y" gives name "cname" and
    // value "x:y". A line without a colon gives a name with an empty value.
    const auto colon = line.find(':', blank + 1);
    if (colon == std::string::npos) {
        *name = line.substr(blank + 1);
        value->clear();
    } else {
        *name = line.substr(blank + 1, colon - blank - 1);
        *value = line.substr(colon + 1);
    }
    // The outputs are already written when this returns false, and callers skip them in that case.
    return isDecimal(*ssrc);
}

// The payload type that an "a=<name>:<pt> ..." value starts with.
std::string payloadOf(const std::string &value)
{
    // With no blank the whole value is returned, so "111" gives "111".
    return value.substr(0, value.find(' '));
}

} // namespace

// Goes through the lines in order and returns the first one that matches either the "a=name:" form
// or the bare flag "a=name". A null value only asks whether the attribute is there.
bool MediaSection::attribute(const std::string &name, std::string *value) const
{
    const std::string flag = "a=" + name;
    const std::string prefix = flag + ":";
    for (const auto &line : lines) {
        if (startsWith(line, prefix)) {
            if (value != nullptr) {
                *value = line.substr(prefix.size());
            }
            return true;
        }
        if (line == flag) {
            if (value != nullptr) {
                value->clear();
            }
            return true;
        }
    }
    return false;
}

std::vector<std::string> MediaSection::attributes(const std::string &name) const
{
    // The colon in the prefix keeps "a=rtcp-fb:" out of the results for "rtcp", and bare flags are
    // never included.
    const std::string prefix = "a=" + name + ":";
    std::vector<std::string> values;
    for (const auto &line : lines) {
        if (startsWith(line, prefix)) {
            values.push_back(line.substr(prefix.size()));
        }
    }
    return values;
}

std::string MediaSection::mid() const
{
    std::string value;
    // An "a=mid:" with an empty value also falls back to the media word.
    if (attribute("mid", &value) && !value.empty()) {
        return value;
    }
    return media;
}

std::string MediaSection::direction() const
{
    // The first direction in this list that is present wins, whatever order the lines have in the
    // section.
    for (const char *word : {"sendrecv", "sendonly", "recvonly", "inactive"}) {
        if (std::find(lines.begin(), lines.end(), std::string("a=") + word) != lines.end()) {
            return word;
        }
    }
    return "sendrecv";
}

std::string MediaSection::mediaLine() const
{
    // The media line is rebuilt from its parsed words, so runs of blanks in the original collapse
    // to single blanks.
    std::string line = "m=" + media + " " + port + " " + proto;
    for (const auto &format : formats) {
        line += " " + format;
    }
    return line;
}

std::string SessionDescription::toText() const
{
    std::string text;
    for (const auto &line : sessionLines) {
        text += line + "\r\n";
    }
    for (const auto &section : sections) {
        text += section.mediaLine() + "\r\n";
        for (const auto &line : section.lines) {
            text += line + "\r\n";
        }
    }
    return text;
}

std::string SessionDescription::iceUfrag() const
{
    // Section values come before session values, so a section's ufrag hides one given at session
    // level.
    std::string value;
    for (const auto &section : sections) {
        if (section.attribute("ice-ufrag", &value)) {
            return value;
        }
    }
    for (const auto &line : sessionLines) {
        if (startsWith(line, "a=ice-ufrag:")) {
            // 12 is the length of "a=ice-ufrag:".
            return line.substr(12);
        }
    }
    return std::string();
}

bool parseSessionDescription(const std::string &text, SessionDescription &out, std::string *error)
{
    SessionDescription description;
    std::size_t start = 0;
    // Each step takes the text up to the next "\n", or to the end, so a last line without a
    // newline is still read.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Only one trailing "\r" is removed; a "\r" left anywhere else in the line is rejected
        // below.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Blank lines, including a trailing newline at the end of the text, are skipped rather
        // than rejected.
        if (line.empty()) {
            continue;
        }
        // This requires a type letter followed by "=". The error quotes at most 40 characters of
        // the line.
        if (line.size() < 2 || line[1] != '=' || line.find('\r') != std::string::npos ||
            line.find('\0') != std::string::npos) {
            if (error != nullptr) {
                *error = "malformed line: " + line.substr(0, 40);
            }
            return false;
        }
        if (line[0] == 'm') {
            // At least media, port and protocol are required; any further words are the formats,
            // which may be none.
            const auto words = splitWords(line.substr(2));
            if (words.size() < 3) {
                if (error != nullptr) {
                    *error = "incomplete media line: " + line.substr(0, 40);
                }
                return false;
            }
            MediaSection section;
            section.media = words[0];
            section.port = words[1];
            section.proto = words[2];
            section.formats.assign(words.begin() + 3, words.end());
            description.sections.push_back(std::move(section));
        } else if (description.sections.empty()) {
            description.sessionLines.push_back(std::move(line));
        } else {
            description.sections.back().lines.push_back(std::move(line));
        }
    }
    if (description.sections.empty()) {
        if (error != nullptr) {
            *error = "no media section";
        }
        return false;
    }
    // out changes only on success; on any failure it keeps its earlier contents.
    out = std::move(description);
    return true;
}

std::vector<tavro_webrtc::source_info> sourcesOf(const SessionDescription &description)
{
    std::vector<tavro_webrtc::source_info> sources;
    for (const auto &section : description.sections) {
        if (section.media != "audio" && section.media != "video") {
            continue;
        }
        // Duplicates are only looked for within the current section, so the same ssrc in two
        // sections gives two sources.
        const auto firstOfSection = sources.size();
        for (const auto &line : section.lines) {
            std::string ssrc, name, value;
            if (!readSsrcLine(line, &ssrc, &name, &value)) {
                continue;
            }
            auto found = std::find_if(sources.begin() + firstOfSection, sources.end(),
                                      [&](const tavro_webrtc::source_info &s) { return s.ssrc == ssrc; });
            if (found == sources.end()) {
                tavro_webrtc::source_info source;
                source.media = section.media;
                source.ssrc = ssrc;
                sources.push_back(source);
                // A new ssrc becomes a source the first time any of its lines appears, even when
                // its attribute name is not one of the four read here.
                found = sources.end() - 1;
            }
            // Later lines for the same ssrc and name overwrite earlier values; other names are
            // ignored.
            if (name == "cname") {
                found->cname = value;
            } else if (name == "msid") {
                found->msid = value;
            } else if (name == "mslabel") {
                found->mslabel = value;
            } else if (name == "label") {
                found->label = value;
            }
        }
    }
    return sources;
}

std::string streamLabelOf(const tavro_webrtc::source_info &source)
{
    if (!source.mslabel.empty()) {
        return source.mslabel;
    }
    // With no blank the whole msid is returned, and an empty msid gives an empty label.
    return source.msid.substr(0, source.msid.find(' '));
}

bool hasLineBreak(const std::string &text)
{
    // The explicit length of 3 keeps the NUL in the set, which a C string would drop.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool isValidSource(const tavro_webrtc::source_info &source)
{
    if (source.media != "audio" && source.media != "video") {
        return false;
    }
    // The checks run in this order so that stoull only sees 1 to 10 digits and cannot throw. The
    // value limit then rejects, for example, "4294967296".
    if (!isDecimal(source.ssrc) || source.ssrc.size() > 10 || std::stoull(source.ssrc) > 0xFFFFFFFFull) {
        return false;
    }
    // The cname, msid, mslabel and label texts go into SDP lines, so a line break in any of them
    // is refused.
    for (const auto *text : {&source.cname, &source.msid, &source.mslabel, &source.label}) {
        if (hasLineBreak(*text)) {
            return false;
        }
    }
    return true;
}

bool addSourceLines(SessionDescription &description, const tavro_webrtc::source_info &source)
{
    // Only the first section of the source's media is used; later sections of the same media are
    // never touched.
    for (auto &section : description.sections) {
        if (section.media != source.media) {
            continue;
        }
        // The trailing blank keeps ssrc 12 from matching lines of ssrc 123.
        const std::string prefix = "a=ssrc:" + source.ssrc + " ";
        for (const auto &line : section.lines) {
            if (startsWith(line, prefix)) {
                return false;
            }
        }
        const std::pair<const char *, const std::string *> parameters[] = {
            {"cname", &source.cname},
            {"msid", &source.msid},
            {"mslabel", &source.mslabel},
            {"label", &source.label},
        };
        bool wrote = false;
        for (const auto &parameter : parameters) {
            if (!parameter.second->empty()) {
                // Lines are written in a fixed order, cname, msid, mslabel, label, and empty
                // parameters are skipped.
                section.lines.push_back(prefix + parameter.first + ":" + *parameter.second);
                wrote = true;
            }
        }
        if (!wrote) {
            // A source without parameters is still announced.
            section.lines.push_back(prefix + "cname:");
        }
        return true;
    }
    return false;
}

bool removeSourceLines(SessionDescription &description, const std::string &media, const std::string &ssrc)
{
    // Unlike addSourceLines, this goes through every section of that media, not only the first
    // one.
    const std::string prefix = "a=ssrc:" + ssrc + " ";
    bool removed = false;
    for (auto &section : description.sections) {
        if (section.media != media) {
            continue;
        }
        const auto before = section.lines.size();
        section.lines.erase(std::remove_if(section.lines.begin(), section.lines.end(),
                                           [&](const std::string &line) { return startsWith(line, prefix); }),
                            section.lines.end());
        // True once any section lost a line.
        removed = removed || section.lines.size() != before;
    }
    return removed;
}

bool acceptsSection(const MediaSection &section)
{
    if (section.media == "audio" || section.media == "video") {
        // Matching is by substring, so profiles such as "UDP/TLS/RTP/SAVPF" also count.
        return section.proto.find("RTP/SAVPF") != std::string::npos && !section.formats.empty();
    }
    if (section.media == "application") {
        return section.proto.find("DTLS/SCTP") != std::string::npos;
    }
    return false;
}

namespace {

// Example: an offer of "recvonly" with tracks gives "sendonly"; the same offer without tracks
// gives "inactive", and "sendrecv" without tracks gives "recvonly".
std::string answerDirection(const std::string &offered, bool haveTracks)
{
    const bool peerReceives = offered == "sendrecv" || offered == "recvonly";
    const bool peerSends = offered == "sendrecv" || offered == "sendonly";
    const bool send = haveTracks && peerReceives;
    if (send && peerSends) {
        return "sendrecv";
    }
    if (send) {
        return "sendonly";
    }
    return peerSends ? "recvonly" : "inactive";
}

void appendTransport(std::vector<std::string> &lines, const AnswerParams &params, const std::string &mid)
{
    // Every accepted section gets the same ICE credentials and fingerprint. "setup:active" makes
    // this side the DTLS client.
    lines.push_back("a=ice-ufrag:" + params.iceUfrag);
    lines.push_back("a=ice-pwd:" + params.icePassword);
    lines.push_back("a=fingerprint:sha-256 " + params.fingerprint);
    lines.push_back("a=setup:active");
    lines.push_back("a=mid:" + mid);
}

} // namespace

std::string buildAnswer(const SessionDescription &offer, const AnswerParams &params)
{
    SessionDescription answer;
    // The origin line carries the given session id and version with a fixed loopback address.
    answer.sessionLines = {
        "v=0",
        "o=- " + params.sessionId + " " + std::to_string(params.sessionVersion) + " IN IP4 127.0.0.1",
        "s=-",
        "t=0 0",
    };

    std::vector<std::string> acceptedMids;
    std::vector<std::string> sentStreams;
    bool audioDone = false;
    bool videoDone = false;
    for (const auto &offered : offer.sections) {
        MediaSection section;
        section.media = offered.media;
        section.proto = offered.proto;
        const std::string mid = offered.mid();
        // A refused section keeps its media, protocol, formats and mid, gets port 0, and carries
        // no other lines.
        if (!acceptsSection(offered)) {
            section.port = "0";
            section.formats = offered.formats;
            if (section.formats.empty()) {
                // A media line needs at least one format, so "0" fills in for an empty list.
                section.formats.push_back("0");
            }
            section.lines.push_back("a=mid:" + mid);
            answer.sections.push_back(std::move(section));
            continue;
        }
        acceptedMids.push_back(mid);
        section.port = "1";

        if (offered.media == "application") {
            // A numeric first format is kept as the SCTP port number. Otherwise, or when there are
            // no formats, 5000 is used.
            const bool numeric = !offered.formats.empty() && isDecimal(offered.formats.front());
            const std::string number = numeric ? offered.formats.front() : "5000";
            section.formats.push_back(number);
            section.lines.push_back("c=IN IP4 0.0.0.0");
            appendTransport(section.lines, params, mid);
            section.lines.push_back("a=sctpmap:" + number + " webrtc-datachannel 1024");
            answer.sections.push_back(std::move(section));
            continue;
        }

        // acceptsSection guarantees that an accepted audio or video section has at least one
        // format, so front() is safe here; only that first codec is answered.
        const std::string payload = offered.formats.front();
        section.formats.push_back(payload);
        section.lines.push_back("c=IN IP4 0.0.0.0");
        section.lines.push_back("a=rtcp:1 IN IP4 0.0.0.0");
        appendTransport(section.lines, params, mid);
        for (const auto &extmap : offered.attributes("extmap")) {
            section.lines.push_back("a=extmap:" + extmap);
        }

        // Only the first section of a media carries the tracks of that media.
        bool &done = offered.media == "audio" ? audioDone : videoDone;
        // A later section of the same media gets no tracks, so its direction can only be recvonly
        // or inactive.
        std::vector<const AnswerTrack *> tracks;
        if (!done) {
            for (const auto &track : params.tracks) {
                if (track.media == offered.media) {
                    tracks.push_back(&track);
                }
            }
            done = true;
        }
        const std::string direction = answerDirection(offered.direction(), !tracks.empty());
        section.lines.push_back("a=" + direction);
        section.lines.push_back("a=rtcp-mux");
        for (const auto &rtpmap : offered.attributes("rtpmap")) {
            // Only the first rtpmap for the payload is copied, but every fmtp below for it is
            // copied.
            if (payloadOf(rtpmap) == payload) {
                section.lines.push_back("a=rtpmap:" + rtpmap);
                break;
            }
        }
        for (const auto &fmtp : offered.attributes("fmtp")) {
            if (payloadOf(fmtp) == payload) {
                section.lines.push_back("a=fmtp:" + fmtp);
            }
        }
        for (const auto &feedback : offered.attributes("rtcp-fb")) {
            const auto target = payloadOf(feedback);
            // Feedback lines for "*" apply to all payloads and are kept along with those for the
            // chosen one.
            if (target == payload || target == "*") {
                section.lines.push_back("a=rtcp-fb:" + feedback);
            }
        }
        // Tracks are announced only when the direction includes sending; when they are, each track
        // gets four ssrc lines that share params.cname.
        if (direction == "sendrecv" || direction == "sendonly") {
            for (const auto *track : tracks) {
                const std::string prefix = "a=ssrc:" + std::to_string(track->ssrc) + " ";
                section.lines.push_back(prefix + "cname:" + params.cname);
                section.lines.push_back(prefix + "msid:" + track->streamLabel + " " + track->trackLabel);
                section.lines.push_back(prefix + "mslabel:" + track->streamLabel);
                section.lines.push_back(prefix + "label:" + track->trackLabel);
                // Each stream label is recorded once, in the order it was first sent, for the
                // msid-semantic line.
                if (std::find(sentStreams.begin(), sentStreams.end(), track->streamLabel) == sentStreams.end()) {
                    sentStreams.push_back(track->streamLabel);
                }
            }
        }
        answer.sections.push_back(std::move(section));
    }

    // Only the first BUNDLE group of the offer is answered, and it keeps only the mids that were
    // accepted, in the offer's order.
    for (const auto &line : offer.sessionLines) {
        if (!startsWith(line, "a=group:BUNDLE")) {
            continue;
        }
        std::string group = "a=group:BUNDLE";
        // 14 is the length of "a=group:BUNDLE".
        for (const auto &mid : splitWords(line.substr(14))) {
            if (std::find(acceptedMids.begin(), acceptedMids.end(), mid) != acceptedMids.end()) {
                group += " " + mid;
            }
        }
        answer.sessionLines.push_back(group);
        break;
    }
    // The msid-semantic line is left out entirely when no track is sent.
    if (!sentStreams.empty()) {
        std::string semantic = "a=msid-semantic: WMS";
        for (const auto &stream : sentStreams) {
            semantic += " " + stream;
        }
        answer.sessionLines.push_back(semantic);
    }
    return answer.toText();
}

bool candidateSection(const SessionDescription &offer, std::string *mid, int *index)
{
    // This uses the same test as buildAnswer, so the index points to the first section that the
    // answer gives port 1.
    for (std::size_t i = 0; i < offer.sections.size(); ++i) {
        if (acceptsSection(offer.sections[i])) {
            *mid = offer.sections[i].mid();
            *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

std::string hostCandidate(const std::string &foundation, const std::string &protocol, std::uint32_t priority, int port,
                          const std::string &ufrag)
{
    // The component is always 1 and the address always 127.0.0.1.
    std::string line = "candidate:" + foundation + " 1 " + protocol + " " + std::to_string(priority) + " 127.0.0.1 " +
                       std::to_string(port) + " typ host";
    // A TCP candidate is marked active, so it only opens outgoing connections.
    if (protocol == "tcp") {
        line += " tcptype active";
    }
    line += " generation 0 ufrag " + ufrag + " network-id 1";
    return line;
}

} // namespace tavro_webrtc_media
