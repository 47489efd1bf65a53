/*
 * Plays a conference focus for tests: it builds the Jingle offers, source updates and stage
 * messages that the clients get, and checks what the clients send back. Focus::State is fed by the
 * service's frame, close and notice hooks and, in routed mode, by the room router's join and leave
 * hooks. Each connection gets one FocusSession when it joins a room, through a conference iq or a
 * router join. Its session-initiate lists the fixed participants, the provider's room participants
 * and the sources the room's other clients have announced. Replies are checked field by field and
 * each deviation goes into the session's problems, while the frames they cause are gathered under
 * the mutex in an Outbox and pushed only after it is released. Tests read copies of the sessions,
 * or wait on the condition variable that every frame, close and join signals.
 */
#include "tavro_test/focus.h"

#include "tavro_test/rest_routes.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include <tinyxml2.h>

namespace tavro_test {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Namespaces the focus writes and checks against; every received xmlns is compared to these as an
// exact string.
const char kClientNs[] = "jabber:client";
const char kFocusNs[] = "http://jitsi.org/protocol/focus";
const char kJingleNs[] = "urn:xmpp:jingle:1";
const char kRtpNs[] = "urn:xmpp:jingle:apps:rtp:1";
const char kSsmaNs[] = "urn:xmpp:jingle:apps:rtp:ssma:0";
const char kGroupingNs[] = "urn:xmpp:jingle:apps:grouping:0";
const char kDtlsNs[] = "urn:xmpp:jingle:apps:dtls:0";
const char kRtcpFbNs[] = "urn:xmpp:jingle:apps:rtp:rtcp-fb:0";
const char kHdrextNs[] = "urn:xmpp:jingle:apps:rtp:rtp-hdrext:0";
const char kIceUdpNs[] = "urn:xmpp:jingle:transports:ice-udp:1";
const char kSctpNs[] = "urn:xmpp:jingle:transports:dtls-sctp:1";
const char kStageNs[] = "http://igniterealtime.org/protocol/stage";
const char kStreamSsrcNs[] = "http://igniterealtime.org/protocol/streamssrc";
const char kSplitScreenNs[] = "http://igniterealtime.org/protocol/splitScreen";
const char kDisplayNs[] = "http://igniterealtime.org/protocol/display";

// The same fingerprint text goes into every transport of every offer.
const char kFingerprint[] =
    "7C:0A:3E:91:5B:D2:6F:48:A4:1C:8E:57:0B:93:F6:2D:C5:19:74:E8:AB:36:0F:D1:62:8A:4B:F7:95:2E:C3:E1";

// Everything before the first slash; a jid without one comes back whole, e.g. "room@host/alice"
// gives "room@host".
std::string Bare(const std::string &jid)
{
    return jid.substr(0, jid.find('/'));
}

// Everything after the last slash, or the whole string when there is none, so a bare resource
// passed in stays as it is.
std::string Resource(const std::string &jid)
{
    size_t slash = jid.rfind('/');
    return slash == std::string::npos ? jid : jid.substr(slash + 1);
}

// A null element and a missing attribute both give "", so callers cannot tell an absent attribute
// from an empty one.
std::string Attr(const XMLElement *element, const char *name)
{
    const char *value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// Like Attr: no element or no text both give "".
std::string Text(const XMLElement *element)
{
    const char *value = element ? element->GetText() : nullptr;
    return value ? value : "";
}

// Creates the child in the parent's document, sets the attributes in the order given and appends
// it as the last child; it returns the child so calls can be nested.
XMLElement *Add(XMLElement *parent, const char *name, std::initializer_list<std::pair<const char *, std::string>> attrs)
{
    XMLElement *child = parent->GetDocument()->NewElement(name);
    for (const auto &a : attrs) {
        child->SetAttribute(a.first, a.second.c_str());
    }
    parent->InsertEndChild(child);
    return child;
}

// Compact printing: one line with no indentation, as each frame is sent.
std::string Print(const XMLDocument &doc)
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    return printer.CStr();
}

// Makes the iq the document's root, so each document takes one NewIq.
XMLElement *NewIq(XMLDocument &doc, const std::string &type, const std::string &from, const std::string &to,
                  const std::string &id)
{
    XMLElement *iq = doc.NewElement("iq");
    iq->SetAttribute("xmlns", kClientNs);
    iq->SetAttribute("type", type.c_str());
    iq->SetAttribute("from", from.c_str());
    iq->SetAttribute("to", to.c_str());
    iq->SetAttribute("id", id.c_str());
    doc.InsertEndChild(iq);
    return iq;
}

// A process-wide atomic counter, so ids ("focus-1", "focus-2", ...) do not repeat across threads
// or Focus instances.
std::string NextId()
{
    static std::atomic<int> counter{0};
    return "focus-" + std::to_string(++counter);
}

// The jid attribute is left out for an empty owner; cname is the stream name plus "-cname" and
// msid joins stream and track with a space, e.g. "ep-stream ep-video".
void AddSource(XMLElement *description, uint32_t ssrc, const std::string &owner, const std::string &stream,
               const std::string &track, bool screen)
{
    XMLElement *source = Add(description, "source", {{"xmlns", kSsmaNs}, {"ssrc", std::to_string(ssrc)}});
    if (!owner.empty()) {
        source->SetAttribute("jid", owner.c_str());
    }
    if (screen) {
        source->SetAttribute("screen", "true");
    }
    const std::string cname = stream + "-cname";
    const std::pair<const char *, std::string> parameters[] = {{"cname", cname},
                                                               {"msid", stream + " " + track},
                                                               {"mslabel", stream},
                                                               {"label", track}};
    for (const auto &p : parameters) {
        Add(source, "parameter", {{"xmlns", kSsmaNs}, {"name", p.first}, {"value", p.second}});
    }
}

// The camera ssrc comes first in the FID group and its retransmission ssrc second.
void AddFid(XMLElement *description, uint32_t video, uint32_t rtx)
{
    XMLElement *group = Add(description, "ssrc-group", {{"xmlns", kSsmaNs}, {"semantics", "FID"}});
    Add(group, "source", {{"ssrc", std::to_string(video)}});
    Add(group, "source", {{"ssrc", std::to_string(rtx)}});
}

// Audio, camera (with its retransmission source) and screen sources of one
// participant, in the audio or the video description.
void AddParticipantSources(XMLElement *description, bool video, const std::string &room, const FocusParticipant &p)
{
    const std::string owner = room + "/" + p.resource;
    // Audio and camera share one stream name, so they are grouped as one stream; the screen below
    // gets a stream of its own.
    const std::string stream = p.resource + "-stream";
    if (!video) {
        if (p.audioSsrc) {
            AddSource(description, p.audioSsrc, owner, stream, p.resource + "-audio", false);
        }
        return;
    }
    if (p.videoSsrc) {
        AddSource(description, p.videoSsrc, owner, stream, p.resource + "-video", false);
        // The retransmission source and its FID group only go out together with a camera source.
        if (p.rtxSsrc) {
            AddSource(description, p.rtxSsrc, owner, stream, p.resource + "-video", false);
            AddFid(description, p.videoSsrc, p.rtxSsrc);
        }
    }
    if (p.screenSsrc) {
        AddSource(description, p.screenSsrc, owner, p.resource + "-screen", p.resource + "-screen-video", true);
    }
}

// A source that a client of the room announced, owned by its address in the
// room; marked as a screen only where a source-add or session-initiate says so.
void AddMemberSource(XMLElement *description, const FocusMemberSource &member, bool markScreen)
{
    // The ssrc goes out as the text the client sent, with the owner as its address in the room.
    XMLElement *source = Add(description, "source",
                             {{"xmlns", kSsmaNs}, {"ssrc", member.source.ssrc}, {"jid", member.owner}});
    if (markScreen && member.screen) {
        source->SetAttribute("screen", "true");
    }
    const std::pair<const char *, std::string> parameters[] = {{"cname", member.source.cname},
                                                               {"msid", member.source.msid},
                                                               {"mslabel", member.source.mslabel},
                                                               {"label", member.source.label}};
    for (const auto &p : parameters) {
        Add(source, "parameter", {{"xmlns", kSsmaNs}, {"name", p.first}, {"value", p.second}});
    }
}

// A source-add or source-remove of sources that one client of the room
// announced (`owner`, its address in the room).
std::string BuildMemberSourceRequest(const std::string &action, const std::string &from, const std::string &to,
                                     const std::string &sid, const std::string &owner,
                                     const std::vector<FocusMemberSource> &sources)
{
    XMLDocument doc;
    XMLElement *iq = NewIq(doc, "set", from, to, NextId());
    XMLElement *jingle = Add(iq, "jingle", {{"xmlns", kJingleNs}, {"action", action}, {"sid", sid}});
    // Audio content comes first, then video; each content is only made when a source of its kind
    // is listed, so a request of screens alone has just a video content.
    for (bool video : {false, true}) {
        XMLElement *description = nullptr;
        for (const FocusMemberSource &member : sources) {
            if (member.video != video) {
                continue;
            }
            if (!description) {
                const char *media = video ? "video" : "audio";
                XMLElement *content = Add(jingle, "content", {{"name", media}});
                description = Add(content, "description", {{"xmlns", kRtpNs}, {"media", media}});
            }
            // The screen flag is written only on source-add; a source-remove names the ssrc
            // without it.
            AddMemberSource(description, member, action == "source-add");
        }
    }
    // The owner goes last, as the text of a jid element inside a jid element.
    Add(Add(jingle, "jid", {{"xmlns", kJingleNs}}), "jid", {})->SetText(owner.c_str());
    return Print(doc);
}

// The ssrc and the parameters of a source element; the first value of each
// parameter counts.
FocusClientSource ReadSource(const XMLElement *source)
{
    FocusClientSource read;
    read.ssrc = Attr(source, "ssrc");
    for (const XMLElement *p = source ? source->FirstChildElement("parameter") : nullptr; p;
         p = p->NextSiblingElement("parameter")) {
        const std::string name = Attr(p, "name");
        // Parameter names other than these four are ignored.
        std::string *field = name == "cname"     ? &read.cname
                             : name == "msid"    ? &read.msid
                             : name == "mslabel" ? &read.mslabel
                             : name == "label"   ? &read.label
                                                 : nullptr;
        // A field is only written while it is still empty, so the first non-empty value is the one
        // kept.
        if (field && field->empty()) {
            *field = Attr(p, "value");
        }
    }
    return read;
}

// Every content gets the offer's one ufrag and pwd. The data content carries an sctpmap where the
// media contents carry rtcp-mux, and all three get the same fingerprint and the same three
// loopback candidates.
void AddTransport(XMLElement *content, const FocusOffer &offer, bool data)
{
    XMLElement *transport = Add(content, "transport",
                                {{"xmlns", kIceUdpNs}, {"ufrag", offer.ufrag}, {"pwd", offer.pwd}});
    if (data) {
        Add(transport, "sctpmap",
            {{"xmlns", kSctpNs}, {"number", "5000"}, {"protocol", "webrtc-datachannel"}, {"streams", "1024"}});
    } else {
        Add(transport, "rtcp-mux", {});
    }
    XMLElement *fingerprint = Add(transport, "fingerprint",
                                  {{"xmlns", kDtlsNs},
                                   {"hash", "sha-256"},
                                   {"setup", "actpass"},
                                   {"required", "false"}});
    fingerprint->SetText(kFingerprint);
    Add(transport, "candidate",
        {{"foundation", "1"},
         {"component", "1"},
         {"protocol", "udp"},
         {"priority", "2130706431"},
         {"ip", "127.0.0.1"},
         {"port", "10000"},
         {"type", "host"},
         {"generation", "0"},
         {"network", "1"},
         {"id", "6a5f31f7a1"}});
    Add(transport, "candidate",
        {{"foundation", "2"},
         {"component", "1"},
         {"protocol", "udp"},
         {"priority", "1694498815"},
         {"ip", "127.0.0.1"},
         {"port", "10000"},
         {"type", "srflx"},
         {"generation", "0"},
         {"rel-addr", "127.0.0.1"},
         {"rel-port", "10000"},
         {"id", "6a5f31f7a2"}});
    Add(transport, "candidate",
        {{"foundation", "3"},
         {"component", "1"},
         {"protocol", "ssltcp"},
         {"priority", "2130706431"},
         {"ip", "127.0.0.1"},
         {"port", "4443"},
         {"type", "host"},
         {"generation", "0"},
         {"network", "1"},
         {"tcptype", "passive"},
         {"id", "6a5f31f7a3"}});
}

// Pass null for channels to leave that attribute out, and a null feedback subtype to write only
// the type; parameters are written before feedback.
void AddPayload(XMLElement *description, const char *id, const char *name, const char *clockrate, const char *channels,
                std::initializer_list<std::pair<const char *, const char *>> feedback,
                std::initializer_list<std::pair<const char *, const char *>> parameters)
{
    XMLElement *payload = Add(description, "payload-type", {{"id", id}, {"name", name}, {"clockrate", clockrate}});
    if (channels) {
        payload->SetAttribute("channels", channels);
    }
    for (const auto &p : parameters) {
        Add(payload, "parameter", {{"name", p.first}, {"value", p.second}});
    }
    for (const auto &fb : feedback) {
        XMLElement *element = Add(payload, "rtcp-fb", {{"xmlns", kRtcpFbNs}, {"type", fb.first}});
        if (fb.second) {
            element->SetAttribute("subtype", fb.second);
        }
    }
}

void AddHdrext(XMLElement *description, const char *id, const char *uri)
{
    Add(description, "rtp-hdrext", {{"xmlns", kHdrextNs}, {"id", id}, {"uri", uri}});
}

} // namespace

// Participants are numbered from 1; the resource holds the three-digit index and eight hex digits
// of the index times a fixed constant, with unsigned wrap-around. Ssrcs start at 100000 + 10 ×
// index: participant 1 gets audio 100011, camera 100012, retransmission 100013 and, if 1 ≤
// screens, screen 100014. A count of zero or less gives an empty list, and screens of zero or less
// gives no screens.
std::vector<FocusParticipant> focusParticipants(int count, int screens)
{
    std::vector<FocusParticipant> out;
    for (int i = 1; i <= count; ++i) {
        FocusParticipant p;
        char resource[32];
        std::snprintf(resource, sizeof(resource), "ep-p%03d-%08x", i, static_cast<unsigned>(i) * 2654435761u);
        p.resource = resource;
        const uint32_t base = 100000u + static_cast<uint32_t>(i) * 10u;
        p.audioSsrc = base + 1;
        p.videoSsrc = base + 2;
        p.rtxSsrc = base + 3;
        p.screenSsrc = i <= screens ? base + 4 : 0;
        out.push_back(p);
    }
    return out;
}

// Content order is audio, video, data, matching the BUNDLE group that session-accept is checked
// against. In each media description the sources go in this order: the mixer, the fixed and
// provided participants, the other clients' announced sources, then the recorder.
std::string buildSessionInitiate(const FocusOffer &offer)
{
    XMLDocument doc;
    XMLElement *iq = NewIq(doc, "set", offer.from, offer.to, NextId());
    XMLElement *jingle = Add(iq, "jingle",
                             {{"xmlns", kJingleNs},
                              {"action", "session-initiate"},
                              {"initiator", offer.from},
                              {"sid", offer.sid}});
    XMLElement *group = Add(jingle, "group", {{"xmlns", kGroupingNs}, {"semantics", "BUNDLE"}});
    for (const char *name : {"audio", "video", "data"}) {
        Add(group, "content", {{"name", name}});
    }
    const std::string recorder = offer.room + "/recorder";
    const std::string mixer = offer.room + "/jvb";

    // Audio: opus in two channels first.
    XMLElement *content = Add(jingle, "content", {{"creator", "initiator"}, {"name", "audio"}, {"senders", "both"}});
    XMLElement *description = Add(content, "description", {{"xmlns", kRtpNs}, {"media", "audio"}, {"maxptime", "60"}});
    AddPayload(description, "111", "opus", "48000", "2", {{"transport-cc", nullptr}},
               {{"minptime", "10"}, {"useinbandfec", "1"}});
    AddPayload(description, "103", "ISAC", "16000", nullptr, {}, {});
    AddPayload(description, "104", "ISAC", "32000", nullptr, {}, {});
    AddPayload(description, "126", "telephone-event", "8000", nullptr, {}, {});
    AddHdrext(description, "1", "urn:ietf:params:rtp-hdrext:ssrc-audio-level");
    AddHdrext(description, "3", "http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time");
    // The mixer's sources are owned by the room's "jvb" occupant and the recorder's by its
    // "recorder" occupant.
    if (offer.mixed) {
        AddSource(description, 1757014965u, mixer, "mixedmslabel", "mixedlabelaudio0", false);
    }
    for (const FocusParticipant &p : offer.participants) {
        AddParticipantSources(description, false, offer.room, p);
    }
    for (const FocusMemberSource &member : offer.members) {
        // Only the announced audio sources go here; cameras and screens go into the video
        // description below.
        if (!member.video) {
            AddMemberSource(description, member, true);
        }
    }
    if (offer.recorder) {
        AddSource(description, 4000001u, recorder, "recorder-stream", "recorder-audio", false);
    }
    Add(description, "rtcp-mux", {});
    AddTransport(content, offer, false);

    // Video with feedback and header extensions.
    content = Add(jingle, "content", {{"creator", "initiator"}, {"name", "video"}, {"senders", "both"}});
    description = Add(content, "description", {{"xmlns", kRtpNs}, {"media", "video"}});
    AddPayload(description, "100", "VP8", "90000", nullptr,
               {{"ccm", "fir"}, {"nack", nullptr}, {"nack", "pli"}, {"goog-remb", nullptr}, {"transport-cc", nullptr}},
               {});
    AddPayload(description, "107", "H264", "90000", nullptr,
               {{"ccm", "fir"}, {"nack", nullptr}, {"nack", "pli"}, {"goog-remb", nullptr}},
               {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}});
    AddPayload(description, "96", "rtx", "90000", nullptr, {{"ccm", "fir"}, {"nack", nullptr}, {"nack", "pli"}},
               {{"apt", "100"}});
    AddHdrext(description, "3", "http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time");
    AddHdrext(description, "4", "urn:3gpp:video-orientation");
    AddHdrext(description, "5", "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01");
    if (offer.mixed) {
        AddSource(description, 2103949230u, mixer, "mixedmslabel", "mixedlabelvideo0", false);
    }
    for (const FocusParticipant &p : offer.participants) {
        AddParticipantSources(description, true, offer.room, p);
    }
    for (const FocusMemberSource &member : offer.members) {
        if (member.video) {
            AddMemberSource(description, member, true);
        }
    }
    if (offer.recorder) {
        AddSource(description, 4000002u, recorder, "recorder-stream", "recorder-video", true);
    }
    Add(description, "rtcp-mux", {});
    AddTransport(content, offer, false);

    // Data.
    content = Add(jingle, "content", {{"creator", "initiator"}, {"name", "data"}, {"senders", "both"}});
    AddTransport(content, offer, true);
    return Print(doc);
}

std::string buildSourceRequest(const std::string &action, const std::string &from, const std::string &to,
                               const std::string &sid, const std::string &room, const FocusParticipant &participant)
{
    XMLDocument doc;
    XMLElement *iq = NewIq(doc, "set", from, to, NextId());
    XMLElement *jingle = Add(iq, "jingle", {{"xmlns", kJingleNs}, {"action", action}, {"sid", sid}});
    for (bool video : {false, true}) {
        // A participant with only a screen still gets a video content; a content is left out only
        // when it would have no source.
        const bool has = video ? (participant.videoSsrc || participant.screenSsrc) : participant.audioSsrc != 0;
        if (!has) {
            continue;
        }
        const char *media = video ? "video" : "audio";
        XMLElement *content = Add(jingle, "content", {{"name", media}});
        XMLElement *description = Add(content, "description", {{"xmlns", kRtpNs}, {"media", media}});
        AddParticipantSources(description, video, room, participant);
    }
    XMLElement *owner = Add(jingle, "jid", {{"xmlns", kJingleNs}});
    Add(owner, "jid", {})->SetText((room + "/" + participant.resource).c_str());
    return Print(doc);
}

// Orders the entries to show. The entry matching stageJid, by full address or by resource, comes
// first; then the rest follow in input order when positions is empty. Otherwise positions is split
// at commas and each piece places at most one unplaced entry: "polling" takes the first one, a
// name takes the first whose userId or resource equals it, and an empty piece takes none. Entries
// not reached are left out. With A, B, C and positions "C,polling" the order is C, A; with
// stageJid B as well it is B, C, A.
std::vector<FocusStageEntry> stageOrder(const std::vector<FocusStageEntry> &participants, const FocusStage &stage)
{
    std::vector<FocusStageEntry> order;
    std::vector<bool> placed(participants.size(), false);
    auto place = [&](size_t i) {
        placed[i] = true;
        order.push_back(participants[i]);
    };
    if (!stage.stageJid.empty()) {
        const std::string resource = Resource(stage.stageJid);
        for (size_t i = 0; i < participants.size(); ++i) {
            if (participants[i].address == stage.stageJid || participants[i].resource == resource) {
                place(i);
                break;
            }
        }
    }
    if (stage.positions.empty()) {
        for (size_t i = 0; i < participants.size(); ++i) {
            if (!placed[i]) {
                place(i);
            }
        }
        return order;
    }
    size_t start = 0;
    // Using <= lets a trailing empty piece after a final comma be read; after the last piece start
    // is size + 1 and the loop ends, e.g. "a" gives one piece and "a," gives "a" and "".
    while (start <= stage.positions.size()) {
        size_t comma = stage.positions.find(',', start);
        if (comma == std::string::npos) {
            comma = stage.positions.size();
        }
        const std::string position = stage.positions.substr(start, comma - start);
        start = comma + 1;
        const bool polling = position == "polling";
        for (size_t i = 0; i < participants.size(); ++i) {
            const bool named = !position.empty() &&
                               (participants[i].userId == position || participants[i].resource == position);
            if (!placed[i] && (polling || named)) {
                place(i);
                break;
            }
        }
    }
    return order;
}

std::string buildStageMessage(const std::string &from, const std::string &to, const FocusStage &stage,
                              const std::vector<FocusStageEntry> &order)
{
    XMLDocument doc;
    XMLElement *message = doc.NewElement("message");
    message->SetAttribute("xmlns", kClientNs);
    message->SetAttribute("type", "groupchat");
    message->SetAttribute("from", from.c_str());
    message->SetAttribute("to", to.c_str());
    doc.InsertEndChild(message);
    // With no entries the body's jid and the ssrc text are both empty.
    const FocusStageEntry *front = order.empty() ? nullptr : &order.front();
    Add(message, "body",
        {{"xmlns", kStageNs}, {"jid", front ? front->address : ""}, {"screen", stage.screen ? "true" : "false"}});
    // In screen mode the front entry's screen ssrc is named, otherwise its camera ssrc; a zero
    // ssrc is written as empty text.
    const uint32_t ssrc = !front ? 0 : stage.screen ? front->screenSsrc : front->videoSsrc;
    Add(message, "ssrc", {{"xmlns", kStreamSsrcNs}})->SetText(ssrc ? std::to_string(ssrc).c_str() : "");
    Add(message, "splitScreen", {{"xmlns", kSplitScreenNs}})->SetText(std::to_string(stage.splitScreen).c_str());
    std::string pieces;
    // Display lists every entry in order as resource_cameraSsrc, e.g. "ep-a_100012,ep-b_100022".
    for (const FocusStageEntry &entry : order) {
        pieces += (pieces.empty() ? "" : ",") + entry.resource + "_" + std::to_string(entry.videoSsrc);
    }
    Add(message, "display", {{"xmlns", kDisplayNs}})->SetText(pieces.c_str());
    return Print(doc);
}

// ---- the focus ----

struct Focus::State {
    ConferenceService *service = nullptr;
    FocusOptions options;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // Keyed by connection id; a session that left stays here, marked left, until a new join on the
    // same connection replaces it.
    std::map<int, FocusSession> sessions;
    // Numbers the sids; it only grows, so sids stay unique within this focus.
    int sidCounter = 0;
    std::string frameText; // the frame being handled

    // Frames to push once the mutex is released.
    using Outbox = std::vector<std::pair<int, std::string>>;

    // When set, conference iqs are ignored and only router joins start sessions.
    bool routed = false; // sessions start from the room router's joins
    Focus::RoomParticipants roomParticipants;
    std::map<std::string, FocusStage> stages; // by room; absent: the defaults
    // Set when each session starts and never erased, so joinOrder.at() finds every session that
    // stageFrames sorts.
    std::map<int, long> joinOrder;            // by connection: when its session started
    long joinCounter = 0;
    // A client's screen on the stage, by room: whose, and the stage before.
    struct Share {
        int connection = 0;
        FocusStage before;
    };
    // At most one share per room; a later sharer takes the record over.
    std::map<std::string, Share> shares;

    // The address that a session speaks from.
    std::string addressOf(const FocusSession &s) const { return options.fromRoom ? s.room + "/focus" : options.jid; }
    // A client's address in its room: room "/" endpoint.
    static std::string occupantOf(const FocusSession &s) { return s.room + "/" + Resource(s.client); }
    // What the client announced of its own: its audio and camera (once
    // accepted) and its screens.
    static std::vector<FocusMemberSource> announcedBy(const FocusSession &s);
    // A source-add or source-remove of the client's sources to every other
    // client of its room.
    void announce(const FocusSession &s, const std::string &action, const std::vector<FocusMemberSource> &sources,
                  Outbox &out) const;
    // Puts the client's screen on its room's stage; takes it off again
    // (true when the stage changed).
    void stageShare(const FocusSession &s);
    bool unstageShare(const FocusSession &s);

    void onFrame(int connection, const std::string &text);
    void onClose(int connection);
    void onNotice(const std::string &kind, const ConferenceService::Fields &fields);
    // The stage notification to every client of the room.
    void stageFrames(const std::string &room, Outbox &out) const;
    // Marks the session left; a leave it had not made yet tells the room.
    void leave(FocusSession &s, Outbox &out);
    void push(const Outbox &out) const
    {
        for (const auto &frame : out) {
            service->push(frame.first, frame.second);
        }
    }
    void onJoin(const RoomMember &member);
    void startSession(int connection, const std::string &client, const std::string &room, Outbox &out);
    void onConferenceRequest(int connection, const XMLElement *iq, const XMLElement *conference, Outbox &out);
    void onJingle(int connection, const XMLElement *iq, const XMLElement *jingle, Outbox &out);
    void checkSessionAccept(FocusSession &s, const XMLElement *jingle);
    void checkTransportInfo(FocusSession &s, const XMLElement *jingle);
    void takeClientSource(FocusSession &s, const std::string &action, const XMLElement *jingle, Outbox &out);
};

void Focus::State::onFrame(int connection, const std::string &text)
{
    // Only text that starts with '<' is parsed.
    if (text.empty() || text[0] != '<') {
        return; // "ping" and the like
    }
    XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        return;
    }
    // Only an iq at the root is handled; other stanzas are dropped.
    const XMLElement *iq = doc.FirstChildElement("iq");
    if (!iq) {
        return;
    }
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Kept so that checkSessionAccept can store the raw accept text.
        frameText = text;
        const XMLElement *conference = iq->FirstChildElement("conference");
        // A conference iq is taken only when sessions do not come from the router; any other iq is
        // handled only if it carries a jingle child.
        if (conference && !routed) {
            onConferenceRequest(connection, iq, conference, out);
        } else if (const XMLElement *jingle = iq->FirstChildElement("jingle")) {
            onJingle(connection, iq, jingle, out);
        }
    }
    // Waiters are woken even when nothing changed; they re-check their predicate. The frames go
    // out only after the mutex is released.
    changed.notify_all();
    push(out);
}

void Focus::State::onClose(int connection)
{
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = sessions.find(connection);
        if (it != sessions.end()) {
            leave(it->second, out);
        }
    }
    changed.notify_all();
    push(out);
}

void Focus::State::leave(FocusSession &s, Outbox &out)
{
    // Marking left comes first, so a second close or leave does nothing and the stage frames below
    // skip this session.
    if (s.left) {
        return;
    }
    s.left = true;
    // A session that never accepted was never announced to the others, so only an accepted one
    // sends removals and new stage messages.
    if (s.accepted) {
        const std::vector<FocusMemberSource> gone = announcedBy(s);
        if (!gone.empty()) {
            announce(s, "source-remove", gone, out);
        }
        // Whether the stage went back is not needed here: the room gets the stage again in any
        // case, now without this client.
        unstageShare(s);
        stageFrames(s.room, out);
    }
}

std::vector<FocusMemberSource> Focus::State::announcedBy(const FocusSession &s)
{
    std::vector<FocusMemberSource> sources;
    const std::string owner = occupantOf(s);
    // Audio and camera count only after the accept and only with an ssrc; screens count from their
    // source-add on.
    if (s.accepted && !s.audioSource.ssrc.empty()) {
        sources.push_back({owner, false, false, s.audioSource});
    }
    if (s.accepted && !s.cameraSource.ssrc.empty()) {
        sources.push_back({owner, true, false, s.cameraSource});
    }
    for (const auto &screen : s.clientSources) {
        sources.push_back({owner, true, true, screen.second});
    }
    return sources;
}

void Focus::State::announce(const FocusSession &s, const std::string &action,
                            const std::vector<FocusMemberSource> &sources, Outbox &out) const
{
    for (const auto &entry : sessions) {
        const FocusSession &other = entry.second;
        // Every other live session of the same room gets its own request, from its own focus
        // address and with its own sid.
        if (entry.first != s.connection && !other.left && other.room == s.room) {
            out.emplace_back(entry.first, BuildMemberSourceRequest(action, addressOf(other), other.client, other.sid,
                                                                   occupantOf(s), sources));
        }
    }
}

void Focus::State::stageShare(const FocusSession &s)
{
    // Looking the room up creates a default stage when it has none yet.
    FocusStage &stage = stages[s.room];
    auto found = shares.find(s.room);
    if (found == shares.end()) {
        // The first share of a room remembers the stage it replaces; while a share is on record,
        // later sharers only take it over.
        shares[s.room] = {s.connection, stage};
    } else {
        found->second.connection = s.connection; // the stage before the first share stays
    }
    stage.stageJid = s.client;
    stage.screen = true;
}

bool Focus::State::unstageShare(const FocusSession &s)
{
    auto found = shares.find(s.room);
    // Only the connection on record as sharer can take the screen off.
    if (found == shares.end() || found->second.connection != s.connection) {
        return false;
    }
    const FocusStage before = found->second.before;
    // The share record is dropped even when the stage is not restored below.
    shares.erase(found);
    FocusStage &stage = stages[s.room];
    if (stage.stageJid != s.client || !stage.screen) {
        return false; // the moderator has set the stage since
    }
    // Only the staged jid and screen flag go back; splitScreen and positions stay as they are now.
    stage.stageJid = before.stageJid;
    stage.screen = before.screen;
    return true;
}

void Focus::State::onNotice(const std::string &kind, const ConferenceService::Fields &fields)
{
    if (kind != "stage") {
        return;
    }
    auto field = [&](const char *name) -> const std::string * {
        auto it = fields.find(name);
        return it == fields.end() ? nullptr : &it->second;
    };
    // A notice without a room field is dropped.
    const std::string *room = field("room");
    if (!room) {
        return;
    }
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(mutex);
        FocusStage &stage = stages[*room];
        // Each field present overrides its setting and absent ones keep theirs; screen is on only
        // for the exact text "true", and a non-numeric splitScreen becomes 0.
        if (const std::string *v = field("stageJid")) {
            stage.stageJid = *v;
        }
        if (const std::string *v = field("screen")) {
            stage.screen = *v == "true";
        }
        if (const std::string *v = field("splitScreen")) {
            stage.splitScreen = std::atoi(v->c_str());
        }
        if (const std::string *v = field("participants")) {
            stage.positions = *v;
        }
        // No waiters are woken here; only the clients of the room hear of the change.
        stageFrames(*room, out);
    }
    push(out);
}

void Focus::State::stageFrames(const std::string &room, Outbox &out) const
{
    std::vector<const FocusSession *> clients;
    for (const auto &entry : sessions) {
        if (entry.second.room == room && !entry.second.left) {
            clients.push_back(&entry.second);
        }
    }
    // With no live client in the room nothing is sent, and the stage is not even ordered.
    if (clients.empty()) {
        return;
    }
    // Clients are sorted by when their session started, so with no positions the earliest joiner
    // is listed first.
    std::sort(clients.begin(), clients.end(), [this](const FocusSession *a, const FocusSession *b) {
        return joinOrder.at(a->connection) < joinOrder.at(b->connection);
    });
    std::vector<FocusStageEntry> participants;
    for (const FocusSession *s : clients) {
        // A client that has not accepted yet still receives the message below, but is not listed
        // in it.
        if (!s->accepted) {
            continue; // no media yet
        }
        FocusStageEntry entry;
        entry.address = s->client;
        entry.resource = Resource(s->client);
        // The part of the client's jid before '@', or the whole jid if it has none.
        entry.userId = s->client.substr(0, s->client.find('@'));
        // strtoul turns a missing or non-numeric ssrc into 0.
        entry.videoSsrc = static_cast<uint32_t>(std::strtoul(s->videoSsrc.c_str(), nullptr, 10));
        if (!s->clientSources.empty()) {
            // Only the client's first screen in clientSources is shown.
            entry.screenSsrc = static_cast<uint32_t>(
                std::strtoul(s->clientSources.begin()->second.ssrc.c_str(), nullptr, 10));
        }
        participants.push_back(entry);
    }
    auto add = [&](const FocusParticipant &p, const std::string &userId) {
        if (p.videoSsrc == 0 && p.screenSsrc == 0) {
            return; // nothing to show
        }
        // Fixed and provided participants are addressed as room "/" resource; the fixed ones have
        // no userId.
        participants.push_back({room + "/" + p.resource, p.resource, userId, p.videoSsrc, p.screenSsrc});
    };
    for (const FocusParticipant &p : options.participants) {
        add(p, "");
    }
    if (roomParticipants) {
        // The provider is called with the mutex held, so it must not call back into this Focus.
        for (const FocusRoomParticipant &p : roomParticipants(room)) {
            add(p.media, p.userId);
        }
    }
    auto found = stages.find(room);
    // A room without an entry is shown with the default stage, and none is created for it.
    const FocusStage stage = found == stages.end() ? FocusStage() : found->second;
    const std::vector<FocusStageEntry> order = stageOrder(participants, stage);
    for (const FocusSession *s : clients) {
        // Each client gets its own copy, addressed from the focus address of its own session.
        out.emplace_back(s->connection, buildStageMessage(addressOf(*s), s->client, stage, order));
    }
}

void Focus::State::onConferenceRequest(int connection, const XMLElement *iq, const XMLElement *conference, Outbox &out)
{
    if (Attr(conference, "xmlns") != kFocusNs) {
        return;
    }
    const std::string from = Attr(iq, "from");
    // A leave is taken only from the session's own client and on its own connection, whatever the
    // iq type.
    if (Attr(conference, "type") == "leave") {
        auto it = sessions.find(connection);
        if (it != sessions.end() && it->second.client == from) {
            leave(it->second, out);
        }
        return;
    }
    // A join must be a set addressed to this focus; only the bare parts of the addresses are
    // compared.
    if (Attr(iq, "type") != "set" || Bare(Attr(iq, "to")) != Bare(options.jid)) {
        return;
    }
    const std::string room = Attr(conference, "room");
    if (options.answerJoin) {
        XMLDocument doc;
        // The result echoes the request's id and comes from the configured jid even when sessions
        // speak from the room.
        XMLElement *result = NewIq(doc, "result", options.jid, from, Attr(iq, "id"));
        Add(result, "conference", {{"xmlns", kFocusNs}, {"room", room}, {"ready", "true"}, {"focusjid", options.jid}});
        out.emplace_back(connection, Print(doc));
    }

    startSession(connection, from, room, out);
}

void Focus::State::onJoin(const RoomMember &member)
{
    // Joins whose request named another focus are ignored, by bare address.
    if (Bare(member.focus) != Bare(options.jid)) {
        return; // the request went to another focus
    }
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(mutex);
        startSession(member.connection, member.jid, member.room, out);
    }
    changed.notify_all();
    push(out);
}

void Focus::State::startSession(int connection, const std::string &client, const std::string &room, Outbox &out)
{
    auto previous = sessions.find(connection);
    if (previous != sessions.end()) {
        // The old session leaves while it is still in the map, so its removals reach its old room;
        // the new session then takes its place.
        leave(previous->second, out); // a connection is in one room at a time
    }
    joinOrder[connection] = ++joinCounter;
    FocusSession s;
    s.connection = connection;
    s.client = client;
    s.room = room;
    // E.g. the first session of this focus, on connection 7, gets sid "tavro1f7".
    s.sid = "tavro" + std::to_string(++sidCounter) + "f" + std::to_string(connection);
    FocusOffer offer;
    offer.from = addressOf(s);
    offer.to = client;
    offer.sid = s.sid;
    offer.room = room;
    // The fixed participants come first, then the provider's for this room.
    offer.participants = options.participants;
    if (roomParticipants) {
        for (FocusRoomParticipant &p : roomParticipants(room)) {
            offer.participants.push_back(std::move(p.media));
        }
    }
    for (const auto &entry : sessions) {
        const FocusSession &other = entry.second;
        if (entry.first != connection && !other.left && other.room == room) {
            // Accepted clients contribute their audio and camera; clients that have not accepted
            // yet contribute only their screens.
            for (FocusMemberSource &source : announcedBy(other)) {
                offer.members.push_back(std::move(source));
            }
        }
    }
    offer.recorder = options.recorder;
    offer.mixed = options.mixed;
    s.sessionInitiate = buildSessionInitiate(offer);
    if (options.fromRoom) {
        // The focus's occupant in the room, with the real address that the
        // room vouches for: the client takes Jingle from it only by that.
        XMLDocument doc;
        XMLElement *presence = doc.NewElement("presence");
        doc.InsertEndChild(presence);
        presence->SetAttribute("xmlns", "jabber:client");
        presence->SetAttribute("from", offer.from.c_str());
        presence->SetAttribute("to", client.c_str());
        addOccupantItem(presence, options.jid, "moderator");
        out.emplace_back(connection, Print(doc));
    }
    // The presence, when sent, is queued before the offer so the client knows the focus occupant
    // first.
    out.emplace_back(connection, s.sessionInitiate);
    sessions[connection] = s;
}

void Focus::State::onJingle(int connection, const XMLElement *iq, const XMLElement *jingle, Outbox &out)
{
    auto it = sessions.find(connection);
    // Jingle from a connection without a session gets no answer.
    if (it == sessions.end()) {
        return;
    }
    FocusSession &s = it->second;
    const std::string action = Attr(jingle, "action");
    const std::string from = Attr(iq, "from");
    auto problem = [&](const std::string &what) { s.problems.push_back(action + ": " + what); };

    // Problems are only recorded: the action is still handled and answered below.
    if (Attr(iq, "type") != "set") {
        problem("iq type \"" + Attr(iq, "type") + "\"");
    }
    if (from != s.client) {
        problem("from \"" + from + "\", not the client");
    }
    if (Attr(iq, "to") != addressOf(s)) {
        problem("to \"" + Attr(iq, "to") + "\", not the focus");
    }
    if (Attr(iq, "id").empty()) {
        problem("no iq id");
    }
    if (Attr(jingle, "xmlns") != kJingleNs) {
        problem("jingle namespace \"" + Attr(jingle, "xmlns") + "\"");
    }
    if (Attr(jingle, "sid") != s.sid) {
        problem("sid \"" + Attr(jingle, "sid") + "\", not \"" + s.sid + "\"");
    }

    bool started = false; // the first session-accept: the client's media is known now
    if (action == "session-accept") {
        started = !s.accepted;
        checkSessionAccept(s, jingle);
    } else if (action == "transport-info") {
        checkTransportInfo(s, jingle);
    } else if (action == "source-add" || action == "source-remove") {
        takeClientSource(s, action, jingle, out);
    } else {
        problem("unexpected action");
    }

    XMLDocument doc;
    // Every handled jingle iq gets a result with its own id, sent back to the address it came
    // from.
    NewIq(doc, "result", addressOf(s), from, Attr(iq, "id"));
    out.emplace_back(connection, Print(doc));
    if (started) {
        // The client's own audio and camera for the others in the room.
        std::vector<FocusMemberSource> own = announcedBy(s);
        own.erase(std::remove_if(own.begin(), own.end(), [](const FocusMemberSource &m) { return m.screen; }),
                  own.end());
        if (!own.empty()) {
            announce(s, "source-add", own, out);
        }
        stageFrames(s.room, out);
    }
}

void Focus::State::checkSessionAccept(FocusSession &s, const XMLElement *jingle)
{
    auto problem = [&](const std::string &what) { s.problems.push_back("session-accept: " + what); };
    // The accept counts even if the checks below find problems, and a repeated accept overwrites
    // what the first one stored.
    s.accepted = true;
    s.acceptText = frameText;
    if (Attr(jingle, "initiator") != addressOf(s)) {
        problem("initiator \"" + Attr(jingle, "initiator") + "\"");
    }
    if (Attr(jingle, "responder") != s.client) {
        problem("responder \"" + Attr(jingle, "responder") + "\"");
    }
    const XMLElement *group = jingle->FirstChildElement("group");
    std::string bundle;
    for (const XMLElement *c = group ? group->FirstChildElement("content") : nullptr; c;
         c = c->NextSiblingElement("content")) {
        bundle += Attr(c, "name") + " ";
    }
    // The names must appear exactly in the order audio, video, data; the trailing space comes from
    // the loop above.
    if (Attr(group, "xmlns") != kGroupingNs || Attr(group, "semantics") != "BUNDLE" || bundle != "audio video data ") {
        problem("bundle group \"" + bundle + "\"");
    }

    std::map<std::string, const XMLElement *> contents;
    for (const XMLElement *c = jingle->FirstChildElement("content"); c; c = c->NextSiblingElement("content")) {
        if (Attr(c, "creator") != "responder") {
            problem("content " + Attr(c, "name") + " creator \"" + Attr(c, "creator") + "\"");
        }
        // With two contents of the same name the last one is kept.
        contents[Attr(c, "name")] = c;
    }
    for (const char *name : {"audio", "video", "data"}) {
        if (!contents.count(name)) {
            problem(std::string("no ") + name + " content");
            // Without all three contents nothing further is read, so the stored transport and
            // source fields keep their earlier values.
            return;
        }
    }

    for (const char *media : {"audio", "video"}) {
        const XMLElement *content = contents[media];
        const std::string m = media;
        if (Attr(content, "senders") != "both") {
            problem(m + " senders \"" + Attr(content, "senders") + "\"");
        }
        const XMLElement *description = content->FirstChildElement("description");
        if (!description || Attr(description, "xmlns") != kRtpNs || Attr(description, "media") != m) {
            problem(m + " description");
            continue;
        }
        const XMLElement *payload = description->FirstChildElement("payload-type");
        if (!payload || Attr(payload, "id").empty() || Attr(payload, "name").empty() ||
            Attr(payload, "clockrate").empty()) {
            problem(m + " payload type");
        }
        const XMLElement *source = description->FirstChildElement("source");
        // The source's ssrc must equal the ssrc attribute on the description itself.
        if (!source || Attr(source, "xmlns") != kSsmaNs || Attr(source, "ssrc").empty() ||
            Attr(source, "ssrc") != Attr(description, "ssrc")) {
            problem(m + " source");
        }
        std::vector<std::string> parameters;
        for (const XMLElement *p = source ? source->FirstChildElement("parameter") : nullptr; p;
             p = p->NextSiblingElement("parameter")) {
            parameters.push_back(Attr(p, "name") + "=" + Attr(p, "value"));
        }
        if (parameters.empty()) {
            problem(m + " source without parameters");
        }
        const XMLElement *transport = content->FirstChildElement("transport");
        const XMLElement *fingerprint = transport ? transport->FirstChildElement("fingerprint") : nullptr;
        if (!transport || Attr(transport, "xmlns") != kIceUdpNs || Attr(transport, "ufrag").empty() ||
            Attr(transport, "pwd").empty()) {
            problem(m + " transport");
        }
        if (!fingerprint || Attr(fingerprint, "xmlns") != kDtlsNs || Attr(fingerprint, "hash").empty() ||
            Text(fingerprint).empty() || Attr(fingerprint, "setup") != "active") {
            problem(m + " fingerprint");
        }
        if (m == "audio") {
            // Stored so that later transport-info can be compared against the accept.
            s.audioUfrag = Attr(transport, "ufrag");
            s.audioPwd = Attr(transport, "pwd");
            s.audioSsrc = Attr(description, "ssrc");
            s.audioSource = ReadSource(source);
        } else {
            s.videoSsrc = Attr(description, "ssrc");
            s.videoParameters = parameters;
            s.cameraSource = ReadSource(source);
            if (payload && !payload->FirstChildElement("rtcp-fb")) {
                problem("video payload type without feedback");
            }
        }
    }

    // All three contents are known to exist by this point, so the lookup finds one.
    const XMLElement *transport = contents["data"]->FirstChildElement("transport");
    const XMLElement *sctpmap = transport ? transport->FirstChildElement("sctpmap") : nullptr;
    if (!sctpmap || Attr(sctpmap, "xmlns") != kSctpNs || Attr(sctpmap, "number") != "5000" ||
        Attr(sctpmap, "protocol") != "webrtc-datachannel") {
        problem("data sctpmap");
    }
    if (!transport || !transport->FirstChildElement("fingerprint")) {
        problem("data fingerprint");
    }
}

void Focus::State::checkTransportInfo(FocusSession &s, const XMLElement *jingle)
{
    auto problem = [&](const std::string &what) { s.problems.push_back("transport-info: " + what); };
    // Counted before any check, so malformed messages count too.
    ++s.transportInfos;
    if (Attr(jingle, "initiator") != addressOf(s)) {
        problem("initiator \"" + Attr(jingle, "initiator") + "\"");
    }
    // Only the first content is looked at, and it must be the audio one.
    const XMLElement *content = jingle->FirstChildElement("content");
    const XMLElement *transport = content ? content->FirstChildElement("transport") : nullptr;
    if (!transport || Attr(content, "name") != "audio" || Attr(content, "creator") != "responder" ||
        Attr(transport, "xmlns") != kIceUdpNs) {
        problem("content or transport");
        return;
    }
    // Before the accept there are no stored credentials, so nothing is compared.
    if (s.accepted && (Attr(transport, "ufrag") != s.audioUfrag || Attr(transport, "pwd") != s.audioPwd)) {
        problem("credentials differ from the session-accept");
    }
    const XMLElement *fingerprint = transport->FirstChildElement("fingerprint");
    if (!fingerprint || Attr(fingerprint, "xmlns") != kDtlsNs || Attr(fingerprint, "hash").empty() ||
        Attr(fingerprint, "required") != "true" || Text(fingerprint).empty()) {
        problem("fingerprint");
    }
    const XMLElement *c = transport->FirstChildElement("candidate");
    if (!c) {
        problem("no candidate");
    }
    // Every candidate is stored, incomplete or not; network is not required.
    for (; c; c = c->NextSiblingElement("candidate")) {
        FocusCandidate candidate{Attr(c, "foundation"), Attr(c, "component"),  Attr(c, "protocol"),
                                 Attr(c, "priority"),   Attr(c, "ip"),         Attr(c, "port"),
                                 Attr(c, "type"),       Attr(c, "generation"), Attr(c, "network"),
                                 Attr(c, "id")};
        if (candidate.foundation.empty() || candidate.component.empty() || candidate.protocol.empty() ||
            candidate.priority.empty() || candidate.ip.empty() || candidate.port.empty() || candidate.type.empty() ||
            candidate.id.empty()) {
            problem("incomplete candidate");
        }
        s.candidates.push_back(candidate);
    }
}

void Focus::State::takeClientSource(FocusSession &s, const std::string &action, const XMLElement *jingle, Outbox &out)
{
    auto problem = [&](const std::string &what) { s.problems.push_back(action + ": " + what); };
    const bool add = action == "source-add";
    const XMLElement *content = jingle->FirstChildElement("content");
    const XMLElement *description = content ? content->FirstChildElement("description") : nullptr;
    // Only the first content, description and source are read.
    const XMLElement *source = description ? description->FirstChildElement("source") : nullptr;
    if (!source || Attr(content, "name") != "video" || Attr(description, "media") != "video" ||
        Attr(description, "xmlns") != kRtpNs || Attr(source, "xmlns") != kSsmaNs) {
        problem("no video source");
        return;
    }
    FocusClientSource taken;
    taken.ssrc = Attr(source, "ssrc");
    if (Attr(source, "jid") != s.client) {
        problem("source jid \"" + Attr(source, "jid") + "\"");
    }
    // The screen flag must be exactly "true" on add and anything else on remove.
    if (add != (Attr(source, "screen") == "true")) {
        problem("screen attribute \"" + Attr(source, "screen") + "\"");
    }
    std::string names;
    for (const XMLElement *p = source->FirstChildElement("parameter"); p; p = p->NextSiblingElement("parameter")) {
        const std::string name = Attr(p, "name");
        names += name + " ";
        const std::string value = Attr(p, "value");
        if (name == "cname") {
            taken.cname = value;
        } else if (name == "msid") {
            taken.msid = value;
        } else if (name == "mslabel") {
            taken.mslabel = value;
        } else if (name == "label") {
            taken.label = value;
        }
    }
    // All four parameters must appear once each, in exactly this order.
    if (names != "cname msid mslabel label ") {
        problem("parameters \"" + names + "\"");
    }
    const XMLElement *owner = jingle->FirstChildElement("jid");
    // The owner element must name the client's full jid, not its address in the room.
    if (!owner || Attr(owner, "xmlns") != kJingleNs || Text(owner) != s.client) {
        problem("owner element");
    }
    s.sourceMessages.push_back(action + " " + taken.ssrc);
    if (add) {
        // Adding an ssrc again overwrites its entry.
        s.clientSources[taken.ssrc] = taken;
    } else if (!s.clientSources.erase(taken.ssrc)) {
        problem("ssrc " + taken.ssrc + " was not announced");
    }

    // Pass the screen on to the other clients of the room, and put it on
    // the stage while it runs.
    announce(s, action, {{occupantOf(s), true, true, taken}}, out);
    // A removal is passed on even for an ssrc that was never announced. The stage is only restored
    // once the client has no screens left and the stage still shows its share.
    if (add) {
        stageShare(s);
        stageFrames(s.room, out);
    } else if (s.clientSources.empty() && unstageShare(s)) {
        stageFrames(s.room, out);
    }
}

Focus::Focus(ConferenceService &service, FocusOptions options) : m_service(service), m_state(std::make_shared<State>())
{
    // An empty jid is replaced by the one derived from the service's host.
    if (options.jid.empty()) {
        options.jid = restFocusJid(service.host());
    }
    m_state->service = &service;
    m_state->options = std::move(options);
    std::shared_ptr<State> state = m_state;
    // Each hook holds its own reference to the state, so the state lives as long as any holder of
    // it.
    service.addFrameHook([state](int id, const std::string &text) { state->onFrame(id, text); });
    service.addCloseHook([state](int id, const WsConnection &) { state->onClose(id); });
    service.addNoticeHook(
        [state](const std::string &kind, const ConferenceService::Fields &fields) { state->onNotice(kind, fields); });
}

Focus::Focus(ConferenceService &service, RoomRouter &router, FocusOptions options)
    : m_service(service), m_state(std::make_shared<State>())
{
    if (options.jid.empty()) {
        options.jid = restFocusJid(service.host());
    }
    m_state->service = &service;
    m_state->options = std::move(options);
    m_state->routed = true;
    std::shared_ptr<State> state = m_state;
    service.addFrameHook([state](int id, const std::string &text) { state->onFrame(id, text); });
    service.addCloseHook([state](int id, const WsConnection &) { state->onClose(id); });
    service.addNoticeHook(
        [state](const std::string &kind, const ConferenceService::Fields &fields) { state->onNotice(kind, fields); });
    // Router joins start sessions; a router leave is treated like a closed connection.
    router.addJoinHook([state](const RoomMember &member) { state->onJoin(member); });
    router.addLeaveHook([state](const RoomMember &member) { state->onClose(member.connection); });
}

Focus::~Focus() = default;

const std::string &Focus::jid() const
{
    return m_state->options.jid;
}

std::string Focus::sessionJid(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->sessions.find(connection);
    // An empty string when the connection has no session.
    return it == m_state->sessions.end() ? std::string() : m_state->addressOf(it->second);
}

// Copies, taken under the mutex; left sessions are included.
std::vector<FocusSession> Focus::sessions() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<FocusSession> out;
    for (const auto &entry : m_state->sessions) {
        out.push_back(entry.second);
    }
    return out;
}

std::optional<FocusSession> Focus::session(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->sessions.find(connection);
    if (it == m_state->sessions.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<FocusSession> Focus::waitForSession(int connection, const std::function<bool(const FocusSession &)> &pred,
                                                  std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    std::optional<FocusSession> found;
    // The predicate runs with the mutex held at each wake-up (after a frame, close or join), so it
    // must not call into this Focus; on timeout this returns nullopt.
    m_state->changed.wait_for(lock, timeout, [&] {
        auto it = m_state->sessions.find(connection);
        if (it != m_state->sessions.end() && pred(it->second)) {
            found = it->second;
            return true;
        }
        return false;
    });
    return found;
}

bool Focus::sendSourceAdd(int connection, const FocusParticipant &participant)
{
    // The session and its address are read under two separate locks, so they can belong to
    // different sessions if one starts in between.
    std::optional<FocusSession> s = session(connection);
    if (!s) {
        return false;
    }
    // The request carries the participant's sources under room "/" resource, and the result is
    // whatever the service's push returns.
    return m_service.push(connection, buildSourceRequest("source-add", sessionJid(connection), s->client, s->sid,
                                                         s->room, participant));
}

void Focus::setRoomParticipants(RoomParticipants provider)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->roomParticipants = std::move(provider);
}

FocusStage Focus::stage(const std::string &room) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto found = m_state->stages.find(room);
    return found == m_state->stages.end() ? FocusStage() : found->second;
}

// Replaces the whole stage of the room, including positions and splitScreen, and tells every live
// client.
void Focus::setStage(const std::string &room, const FocusStage &stage)
{
    State::Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stages[room] = stage;
        m_state->stageFrames(room, out);
    }
    m_state->push(out);
}

// Returns the number of frames sent: one per live client of the room, or 0 when it has none.
int Focus::sendStage(const std::string &room)
{
    State::Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stageFrames(room, out);
    }
    m_state->push(out);
    return static_cast<int>(out.size());
}

bool Focus::sendSourceRemove(int connection, const FocusParticipant &participant)
{
    std::optional<FocusSession> s = session(connection);
    if (!s) {
        return false;
    }
    // Same as sendSourceAdd, with source-remove.
    return m_service.push(connection, buildSourceRequest("source-remove", sessionJid(connection), s->client, s->sid,
                                                         s->room, participant));
}

} // namespace tavro_test
