// Inbound stanzas read into records, and the session-initiate's record
// written as offer text (see rtc_inbound.h).
#include "rtc_inbound.h"

#include <cstring>

#include "rtc_namespaces.h"
#include "rtc_xml.h"

namespace rtc_inbound {

using namespace rtc_xml;
using tinyxml2::XMLElement;

// ---- room presence ----

PresenceRecord ReadPresence(const tinyxml2::XMLDocument &doc)
{
    // Each early return leaves the record's kind as None, so a document without a presence root
    // reads as None with every other field at its default.
    PresenceRecord record;
    const XMLElement *presence = doc.FirstChildElement("presence");
    if (!presence) {
        return record;
    }
    // The ofmeet x keeps the first such child only, while the items are gathered from every
    // muc#user x. For example, items with jids "a@h/r" and then "b@h/r" set conflictingItems. An
    // item without a jid reads as an empty string, so it conflicts with any item that names an
    // address.
    record.from = Attr(presence, "from");
    // The presence's x children: the room's own record and the sender's state,
    // in either order.
    const XMLElement *x = nullptr;
    bool anyItem = false;
    for (const XMLElement *child = presence->FirstChildElement("x"); child; child = child->NextSiblingElement("x")) {
        const std::string ns = Attr(child, "xmlns");
        if (ns == rtc_ns::kMucUser) {
            for (const XMLElement *item = child->FirstChildElement("item"); item;
                 item = item->NextSiblingElement("item")) {
                const std::string jid = Attr(item, "jid");
                if (!anyItem) {
                    anyItem = true;
                    record.realJid = jid;
                } else if (jid != record.realJid) {
                    record.conflictingItems = true;
                }
            }
        } else if (ns == rtc_ns::kOfmeet && !x) {
            x = child;
        }
    }
    // An address is vouched for only when all items agree, so a conflict leaves realJid empty even
    // though the first item set it.
    if (record.conflictingItems) {
        record.realJid.clear();
    }
    // The recording check runs before the type checks, so a presence of type "unavailable" that
    // also carries the recording child reads as Recording.
    const std::string type = Attr(presence, "type");
    const XMLElement *recording = presence->FirstChildElement("refIqStatus");
    // The text "301" is looked for in a refIqStatus nested inside the outer refIqStatus, not in
    // the outer element's own text.
    if (recording && Text(recording->FirstChildElement("refIqStatus")) == "301") {
        record.kind = PresenceRecord::Kind::Recording;
        return record;
    }
    if (type == "unavailable") {
        record.kind = PresenceRecord::Kind::Unavailable;
        return record;
    }
    if (type == "available") {
        record.kind = PresenceRecord::Kind::Available;
        return record;
    }
    // From here on, a presence without a type, or with a type other than the two above, is Other
    // unless its first ofmeet x holds a nick in the nick namespace.
    record.kind = PresenceRecord::Kind::Other;
    if (!x) {
        return record;
    }
    const XMLElement *nick = x->FirstChildElement("nick");
    if (!nick || Attr(nick, "xmlns") != rtc_ns::kNick) {
        return record;
    }
    record.kind = PresenceRecord::Kind::Participant;
    user_info &user = record.user;
    // The participant's address is the stanza's from, not realJid; realJid stays in the record
    // beside it.
    user.userJid = record.from;
    user.nickname = tavro_text::Name(Text(nick));
    const XMLElement *role = x->FirstChildElement("configRole");
    // Any configRole whose text is not exactly "NONE" marks a moderator; without the element, the
    // flag stays false.
    user.isModerator = role && Text(role) != "NONE";
    const XMLElement *audio = x->FirstChildElement("audiomuted");
    user.audioMuted = audio && Text(audio) == "true";
    const XMLElement *video = x->FirstChildElement("videomuted");
    user.videoMuted = video && Text(video) == "true";

    if (const XMLElement *stats = x->FirstChildElement("stats")) {
        record.hasStats = true;
        // A stat is matched by substring, and the table order decides on the first hit. A name
        // such as "peer_bitrate_upload" fills stats[1]. A later stat that matches the same entry
        // overwrites the earlier value, and an unmatched stat is ignored.
        static const char *const kNames[5] = {"bitrate_download", "bitrate_upload", "packetLoss_total",
                                              "packetLoss_download", "packetLoss_upload"};
        for (const XMLElement *stat = stats->FirstChildElement("stat"); stat; stat = stat->NextSiblingElement("stat")) {
            const std::string name = Attr(stat, "name");
            for (int i = 0; i < 5; ++i) {
                if (Contains(name, kNames[i])) {
                    record.stats[i] = IntAttribute(stat, "value");
                    break;
                }
            }
        }
    }
    return record;
}

// ---- session-initiate: reading ----

namespace {

// Reads values that go into the offer and remembers whether any of them
// held a line break.
class Values {
public:
    // Every read goes through check, so once any value holds a CR or LF, clean stays false for the
    // rest of the read. A missing attribute and an empty one both come back as "", which is why
    // callers test presence separately.
    std::string attr(const XMLElement *element, const char *name)
    {
        return check(element ? element->Attribute(name) : nullptr);
    }
    std::string text(const XMLElement *element) { return check(element ? element->GetText() : nullptr); }
    // The same without a copy: the view points into the document.
    std::string_view view(const XMLElement *element, const char *name)
    {
        // The view borrows the attribute's storage inside the document, so it dangles once the
        // document is destroyed. It takes part in the same line-break check as the copying reads.
        const char *value = element ? element->Attribute(name) : nullptr;
        if (!value) {
            return std::string_view();
        }
        if (m_clean && std::strpbrk(value, "\r\n")) {
            m_clean = false;
        }
        return value;
    }
    bool clean() const { return m_clean; }

private:
    std::string check(const char *value)
    {
        if (!value) {
            return std::string();
        }
        if (m_clean && std::strpbrk(value, "\r\n")) {
            m_clean = false;
        }
        return value;
    }

    bool m_clean = true;
};

// Candidates keep document order, and each is appended even when some of its attributes are
// missing; those attributes come out as empty strings.
void ReadCandidates(Values &values, const XMLElement *transport, std::vector<Candidate> &out)
{
    for (const XMLElement *c = transport->FirstChildElement("candidate"); c; c = c->NextSiblingElement("candidate")) {
        Candidate candidate;
        candidate.foundation = values.attr(c, "foundation");
        candidate.component = values.attr(c, "component");
        candidate.protocol = values.attr(c, "protocol");
        candidate.priority = values.attr(c, "priority");
        candidate.ip = values.attr(c, "ip");
        candidate.port = values.attr(c, "port");
        candidate.type = values.attr(c, "type");
        candidate.generation = values.attr(c, "generation");
        // The has flag is read directly from the element because the empty string from values.attr
        // cannot tell an absent attribute from an empty one.
        candidate.hasNetwork = c->Attribute("network") != nullptr;
        candidate.network = values.attr(c, "network");
        candidate.hasTcptype = c->Attribute("tcptype") != nullptr;
        candidate.tcptype = values.attr(c, "tcptype");
        out.push_back(std::move(candidate));
    }
}

void ReadTransport(Values &values, const XMLElement *element, Transport &transport)
{
    // The offer's data section writes ufrag and pwd only when these flags are set, while the audio
    // and video sections write them unconditionally.
    transport.hasUfrag = element->Attribute("ufrag") != nullptr;
    transport.ufrag = values.attr(element, "ufrag");
    transport.hasPwd = element->Attribute("pwd") != nullptr;
    transport.pwd = values.attr(element, "pwd");
    ReadCandidates(values, element, transport.candidates);
    // Only the first fingerprint and the first sctpmap child are read; further ones are skipped.
    if (const XMLElement *fingerprint = element->FirstChildElement("fingerprint")) {
        transport.hasFingerprint = true;
        transport.hash = values.attr(fingerprint, "hash");
        transport.fingerprint = values.text(fingerprint);
        transport.setup = values.attr(fingerprint, "setup");
    }
    if (const XMLElement *sctpmap = element->FirstChildElement("sctpmap")) {
        transport.hasSctpmap = true;
        transport.sctpNumber = values.attr(sctpmap, "number");
    }
}

Source ReadSource(Values &values, const XMLElement *element)
{
    Source source;
    // ssrc and the parameter names and values are views into the document, which keeps a
    // session-initiate with hundreds of sources from copying each text.
    source.ssrc = values.view(element, "ssrc");
    // The jid is read outside Values, so a line break in it does not turn the result into
    // LineBreak. The jid is never written into the offer; it is only tested for recorders and used
    // as the stream owner.
    const char *jid = element->Attribute("jid");
    source.hasJid = jid != nullptr;
    source.jid = jid ? jid : "";
    source.screen = element->Attribute("screen") != nullptr;
    for (const XMLElement *p = element->FirstChildElement("parameter"); p; p = p->NextSiblingElement("parameter")) {
        source.params.emplace_back(values.view(p, "name"), values.view(p, "value"));
    }
    return source;
}

void ReadRtpContent(Values &values, const XMLElement *description, const XMLElement *transport, bool video,
                    RtpContent &content)
{
    ReadTransport(values, transport, content.transport);
    for (const XMLElement *pt = description->FirstChildElement("payload-type"); pt;
         pt = pt->NextSiblingElement("payload-type")) {
        PayloadType payload;
        payload.id = values.attr(pt, "id");
        payload.name = values.attr(pt, "name");
        payload.clockrate = values.attr(pt, "clockrate");
        payload.hasChannels = pt->Attribute("channels") != nullptr;
        payload.channels = values.attr(pt, "channels");
        for (const XMLElement *fb = pt->FirstChildElement("rtcp-fb"); fb; fb = fb->NextSiblingElement("rtcp-fb")) {
            Feedback feedback;
            feedback.type = values.attr(fb, "type");
            feedback.hasSubtype = fb->Attribute("subtype") != nullptr;
            feedback.subtype = values.attr(fb, "subtype");
            payload.feedback.push_back(std::move(feedback));
        }
        content.payloadTypes.push_back(std::move(payload));
    }
    for (const XMLElement *ext = description->FirstChildElement("rtp-hdrext"); ext;
         ext = ext->NextSiblingElement("rtp-hdrext")) {
        content.extensions.emplace_back(values.attr(ext, "id"), values.attr(ext, "uri"));
    }
    // Audio: every element from the first source on; video: the sources.
    for (const XMLElement *source = description->FirstChildElement("source"); source;
         source = video ? source->NextSiblingElement("source") : source->NextSiblingElement()) {
        content.sources.push_back(ReadSource(values, source));
    }
}

} // namespace

ReadResult ReadSessionInitiate(const tinyxml2::XMLDocument &doc, SessionInitiate &out)
{
    const XMLElement *iq = doc.FirstChildElement("iq");
    const XMLElement *jingle = iq ? iq->FirstChildElement("jingle") : nullptr;
    // A document whose root is not an iq, or whose first jingle child has another action, leaves
    // out untouched.
    if (!jingle || Attr(jingle, "action") != "session-initiate") {
        return ReadResult::NotSessionInitiate;
    }
    // The contents are taken by position: audio, video, data.
    const XMLElement *audio = jingle->FirstChildElement("content");
    const XMLElement *video = audio ? audio->NextSiblingElement("content") : nullptr;
    const XMLElement *data = video ? video->NextSiblingElement("content") : nullptr;
    const XMLElement *audioDescription = audio ? audio->FirstChildElement("description") : nullptr;
    const XMLElement *audioTransport = audio ? audio->FirstChildElement("transport") : nullptr;
    const XMLElement *videoDescription = video ? video->FirstChildElement("description") : nullptr;
    const XMLElement *videoTransport = video ? video->FirstChildElement("transport") : nullptr;
    const XMLElement *dataTransport = data ? data->FirstChildElement("transport") : nullptr;
    // All five parts must exist before anything is written into out, so MissingContent also leaves
    // out as it was.
    if (!audioDescription || !audioTransport || !videoDescription || !videoTransport || !dataTransport) {
        return ReadResult::MissingContent;
    }
    // One Values object spans all three contents, so a line break anywhere yields LineBreak. In
    // that case out is still fully filled, and the caller must not use it for the offer.
    Values values;
    // The sid is read outside Values; it does not go into the offer, so its line breaks are not
    // counted.
    out.sid = Attr(jingle, "sid");
    ReadRtpContent(values, audioDescription, audioTransport, false, out.audio);
    ReadRtpContent(values, videoDescription, videoTransport, true, out.video);
    ReadTransport(values, dataTransport, out.data);
    return values.clean() ? ReadResult::Read : ReadResult::LineBreak;
}

// ---- session-initiate: the offer ----

namespace {

bool IsRecorder(const Source &source)
{
    // Any jid that contains "recorder" as a substring counts as a recorder. A source without a jid
    // attribute never does.
    return source.hasJid && source.jid.find("recorder") != std::string_view::npos;
}

void WriteCandidates(const Transport &transport, bool withNetwork, std::string &out)
{
    for (const Candidate &c : transport.candidates) {
        out += "a=candidate:";
        out += c.foundation;
        out += ' ';
        out += c.component;
        out += ' ';
        out += c.protocol;
        out += ' ';
        out += c.priority;
        out += ' ';
        out += c.ip;
        out += ' ';
        out += c.port;
        out += " typ ";
        out += c.type;
        out += " generation ";
        out += c.generation;
        if (withNetwork && c.hasNetwork) {
            out += " network-id ";
            out += c.network;
        }
        if (c.hasTcptype) {
            out += " tcptype ";
            out += c.tcptype;
        }
        out += "\r\n";
    }
}

void WriteFingerprint(const Transport &transport, std::string &out)
{
    // Without a fingerprint child, neither the fingerprint line nor the setup line is written.
    if (!transport.hasFingerprint) {
        return;
    }
    out += "a=fingerprint:";
    out += transport.hash;
    out += ' ';
    out += transport.fingerprint;
    out += "\r\na=setup:";
    out += transport.setup;
    out += "\r\n";
}

void WriteSsrcLines(const Source &source, std::string &out)
{
    // Each parameter becomes its own line. For example, ssrc 1234 with (cname, abc) gives
    // "a=ssrc:1234 cname:abc", and a source without parameters writes nothing.
    for (const auto &param : source.params) {
        out += "a=ssrc:";
        out += source.ssrc;
        out += ' ';
        out += param.first;
        out += ':';
        out += param.second;
        out += "\r\n";
    }
}

void WriteRtpSection(const RtpContent &content, bool video, std::string &out)
{
    // The payload ids follow in document order, separated by single spaces. For example, ids 111
    // and 103 give "m=audio 1 RTP/SAVPF 111 103".
    out += video ? "m=video 1 RTP/SAVPF " : "m=audio 1 RTP/SAVPF ";
    for (size_t i = 0; i < content.payloadTypes.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += content.payloadTypes[i].id;
    }
    out += "\r\n"
           "c=IN IP4 0.0.0.0\r\n"
           "a=rtcp:1 IN IP4 0.0.0.0\r\n"
           "a=ice-ufrag:";
    out += content.transport.ufrag;
    out += "\r\na=ice-pwd:";
    out += content.transport.pwd;
    out += "\r\n";
    WriteCandidates(content.transport, video, out);
    WriteFingerprint(content.transport, out);
    // The mid values match the names in the BUNDLE group written by WriteOffer.
    out += video ? "a=mid:video\r\nb=AS:128\r\n" : "a=mid:audio\r\nb=AS:64\r\n";
    for (const auto &ext : content.extensions) {
        out += "a=extmap:";
        out += ext.first;
        out += ' ';
        out += ext.second;
        out += "\r\n";
    }
    out += "a=sendrecv\r\n"
           "a=rtcp-mux\r\n";
    for (const PayloadType &pt : content.payloadTypes) {
        out += "a=rtpmap:";
        out += pt.id;
        out += ' ';
        out += pt.name;
        out += '/';
        out += pt.clockrate;
        // Channels are appended only for audio; for example, "a=rtpmap:111 opus/48000/2". Feedback
        // lines are written only for video, even when audio payload types carry rtcp-fb children.
        if (!video && pt.hasChannels) {
            out += '/';
            out += pt.channels;
        }
        out += "\r\n";
        if (video) {
            for (const Feedback &fb : pt.feedback) {
                out += "a=rtcp-fb:";
                out += pt.id;
                out += ' ';
                out += fb.type;
                if (fb.hasSubtype) {
                    out += ' ';
                    out += fb.subtype;
                }
                out += "\r\n";
            }
        }
    }
    // Every audio source, recorders' included; video sources but recorders'.
    for (const Source &source : content.sources) {
        // Audio never filters recorders, so a recorder's audio ssrc lines still reach the offer.
        if (!video || !IsRecorder(source)) {
            WriteSsrcLines(source, out);
        }
    }
}

void WriteDataSection(const Transport &transport, std::string &out)
{
    out += "m=application 1 DTLS/SCTP ";
    // Without an sctpmap, the m line ends right after the protocol and a trailing space.
    if (transport.hasSctpmap) {
        out += transport.sctpNumber;
    }
    out += "\r\n"
           "c=IN IP4 0.0.0.0\r\n"
           "a=rtcp:1 IN IP4 0.0.0.0\r\n";
    if (transport.hasUfrag) {
        out += "a=ice-ufrag:";
        out += transport.ufrag;
        out += "\r\n";
    }
    if (transport.hasPwd) {
        out += "a=ice-pwd:";
        out += transport.pwd;
        out += "\r\n";
    }
    WriteCandidates(transport, true, out);
    WriteFingerprint(transport, out);
    out += "a=mid:data\r\n"
           "a=sendrecv\r\n"
           "a=rtcp-mux\r\n";
}

} // namespace

std::string WriteOffer(const SessionInitiate &session, size_t sizeHint)
{
    std::string out;
    // A sizeHint of 0 reserves nothing, and the offer simply grows as it is appended.
    out.reserve(sizeHint);
    out = "v=0\r\n"
          "o=- 1923518516 2 IN IP4 0.0.0.0\r\n"
          "s=-\r\n"
          "t=0 0\r\n"
          "a=group:BUNDLE audio video data\r\n";
    // The sections are written in the order the BUNDLE line names them: audio, video, data.
    WriteRtpSection(session.audio, false, out);
    WriteRtpSection(session.video, true, out);
    WriteDataSection(session.data, out);
    return out;
}

// Only video sources are examined, recorders are skipped, and only "mslabel" parameters produce
// changes.
SourceChanges ChangesOf(const SessionInitiate &session)
{
    SourceChanges changes;
    for (const Source &source : session.video.sources) {
        if (IsRecorder(source)) {
            continue;
        }
        for (const auto &param : source.params) {
            if (param.first != "mslabel") {
                continue;
            }
            // Every screen mslabel overwrites screenLabel, so the last one wins. For example, a
            // screen source with ssrc 10, jid "a@h" and mslabel "s1" sets screenLabel to "s1" and
            // adds {true, "a@h", {"10", "s1"}}. A screen without a jid still sets the label but
            // adds no stream.
            if (source.screen) {
                changes.hasScreenLabel = true;
                changes.screenLabel = std::string(param.second);
                if (source.hasJid && !source.jid.empty()) {
                    changes.streams.push_back(
                        {true, std::string(source.jid), {std::string(source.ssrc), std::string(param.second)}});
                }
            } else if (source.hasJid && !source.jid.empty() && param.second != "mixedmslabel") {
                changes.streams.push_back(
                    {false, std::string(source.jid), {std::string(source.ssrc), std::string(param.second)}});
            }
        }
    }
    return changes;
}

} // namespace rtc_inbound
