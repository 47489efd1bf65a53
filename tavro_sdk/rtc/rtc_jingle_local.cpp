// The client's own Jingle messages to the focus: session-accept from the
// local SDP answer, transport-info for each local candidate, and the
// source-add and source-remove of the local screen stream.
//
// Called on the media engine's threads, several at once and alongside the
// I/O thread. The session (initiator and sid) is read as one locked copy and
// the own JID through its getter; m_localSources is read and written under
// m_mutex. Nothing is held while a message is sent. A message goes out only
// in the running session (RunningSession): the engine answers on its own
// threads and may do so after the leave or after the next join, and such an
// answer or candidate is dropped with a log line.
#include <string>
#include <vector>

#include <glog/logging.h>

#include "TavroRtcSignal.h"
#include "rtc_namespaces.h"
#include "rtc_xml.h"
#include "sdp/sdp.h"

namespace {

using rtc_xml::AddChild;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The attributes of one media section that the messages need.
struct SectionAttributes {
    // False when the SDP has no media section of the kind; every other field then stays empty or
    // null, so callers test it first. The pointers refer into the parsed line tree and are valid
    // only while that tree lives. The vectors keep every matching line in section order, while the
    // single pointers keep only the first match.
    bool found = false;
    std::vector<const sdp::SsrcAttribute *> ssrcs;
    std::vector<const sdp::ExtmapAttribute *> extmaps;
    std::vector<const sdp::RtcpFbAttribute *> rtcpFbs;
    std::vector<const sdp::CandidateAttribute *> candidates;
    const sdp::AttributeLine *fingerprint = nullptr;
    const sdp::RtpmapAttribute *rtpmap = nullptr;
    const sdp::AttributeLine *iceUfrag = nullptr;
    const sdp::AttributeLine *icePwd = nullptr;
};

// The first media section of the kind, with its attributes.
SectionAttributes FindSection(const sdp::Line &root, sdp::MediaType media)
{
    // Finds the section in two passes. The first pass scans the top-level lines and stops at the
    // first media line of the requested type. The second pass sorts that section's attribute lines
    // by kind. Later sections of the same type are never looked at.
    SectionAttributes section;
    const sdp::MediaLine *found = nullptr;
    for (const auto &child : root.children) {
        // The static_cast relies on the type tag: only lines tagged Media are treated as
        // MediaLine.
        if (child->type == sdp::LineType::Media && static_cast<const sdp::MediaLine &>(*child).media == media) {
            found = static_cast<const sdp::MediaLine *>(child.get());
            break;
        }
    }
    if (!found) {
        return section;
    }
    section.found = true;
    for (const auto &child : found->children) {
        // Non-attribute lines inside the section, such as connection lines, carry nothing the
        // messages need.
        if (child->type != sdp::LineType::Attribute) {
            continue;
        }
        const auto &attribute = static_cast<const sdp::AttributeLine &>(*child);
        switch (attribute.kind) {
        case sdp::AttributeKind::Ssrc:
            section.ssrcs.push_back(static_cast<const sdp::SsrcAttribute *>(&attribute));
            break;
        case sdp::AttributeKind::Extmap:
            section.extmaps.push_back(static_cast<const sdp::ExtmapAttribute *>(&attribute));
            break;
        case sdp::AttributeKind::RtcpFb:
            section.rtcpFbs.push_back(static_cast<const sdp::RtcpFbAttribute *>(&attribute));
            break;
        case sdp::AttributeKind::Candidate:
            section.candidates.push_back(static_cast<const sdp::CandidateAttribute *>(&attribute));
            break;
        case sdp::AttributeKind::Rtpmap:
            // Only the first rtpmap is kept, so the payload-type written later describes the
            // section's first codec alone.
            if (!section.rtpmap) {
                section.rtpmap = static_cast<const sdp::RtpmapAttribute *>(&attribute);
            }
            break;
        case sdp::AttributeKind::IceUfrag:
            if (!section.iceUfrag) {
                section.iceUfrag = &attribute;
            }
            break;
        case sdp::AttributeKind::IcePwd:
            if (!section.icePwd) {
                section.icePwd = &attribute;
            }
            break;
        default:
            // The fingerprint has no kind of its own here, so it is matched by name in the default
            // branch. It is the first attribute called "fingerprint" whose kind is none of those
            // listed above.
            if (!section.fingerprint && attribute.name == "fingerprint") {
                section.fingerprint = &attribute;
            }
            break;
        }
    }
    return section;
}

// Lets the builders pass std::string values straight to tinyxml2, which takes C strings.
void SetAttr(XMLElement *element, const char *name, const std::string &value)
{
    element->SetAttribute(name, value.c_str());
}

// "payload-type" from the section's first rtpmap; channels always "1".
XMLElement *AddPayloadType(XMLElement *description, const SectionAttributes &section)
{
    // Without an rtpmap only channels is written. The element is returned so that the video
    // content can hang its fmtp parameters and rtcp-fb children under it.
    XMLElement *payload = AddChild(description, "payload-type");
    if (section.rtpmap) {
        SetAttr(payload, "name", section.rtpmap->encodingName);
        SetAttr(payload, "clockrate", section.rtpmap->clockRate);
        SetAttr(payload, "id", section.rtpmap->payloadType);
    }
    payload->SetAttribute("channels", "1");
    return payload;
}

// "source" with one parameter per ssrc line of the section.
void AddSource(XMLElement *description, const SectionAttributes &section)
{
    // The source element is written even when the section has no ssrc lines; it then has neither
    // an ssrc attribute nor parameters.
    XMLElement *source = AddChild(description, "source");
    source->SetAttribute("xmlns", rtc_ns::kJingleSsma);
    if (!section.ssrcs.empty()) {
        SetAttr(source, "ssrc", section.ssrcs.front()->ssrc);
    }
    // Parameters come from every ssrc line of the section, in order, while the element's own ssrc
    // is that of the first line.
    for (const sdp::SsrcAttribute *ssrc : section.ssrcs) {
        XMLElement *parameter = AddChild(source, "parameter");
        SetAttr(parameter, "name", ssrc->paramName);
        SetAttr(parameter, "value", ssrc->paramValue);
    }
}

// "fingerprint": hash and text from the section's fingerprint attribute when
// it has both parts; setup always "active".
void AddFingerprint(XMLElement *transport, const SectionAttributes &section)
{
    XMLElement *fingerprint = AddChild(transport, "fingerprint");
    fingerprint->SetAttribute("xmlns", rtc_ns::kJingleDtls);
    if (section.fingerprint) {
        // A fingerprint value such as "sha-256 12:AB" splits into the hash "sha-256" and the text
        // "12:AB". With fewer than two pieces, the element keeps only its xmlns and setup.
        std::vector<std::string> parts = TavroRtcSignal::SplitString(section.fingerprint->value, " ");
        if (parts.size() >= 2) {
            SetAttr(fingerprint, "hash", parts[0]);
            fingerprint->SetText(parts[1].c_str());
        }
    }
    fingerprint->SetAttribute("setup", "active");
}

XMLElement *AddIceTransport(XMLElement *content, const SectionAttributes &section)
{
    // ufrag and pwd are set only when the section has them. The transport is returned so that the
    // fingerprint, and for data the sctpmap, nest inside it.
    XMLElement *transport = AddChild(content, "transport");
    transport->SetAttribute("xmlns", rtc_ns::kJingleIceUdp);
    if (section.iceUfrag) {
        SetAttr(transport, "ufrag", section.iceUfrag->value);
    }
    if (section.icePwd) {
        SetAttr(transport, "pwd", section.icePwd->value);
    }
    return transport;
}

// senders is true for audio and video; the data content gets no senders attribute.
XMLElement *AddContent(XMLElement *jingle, const char *name, bool senders)
{
    XMLElement *content = AddChild(jingle, "content");
    content->SetAttribute("creator", "responder");
    content->SetAttribute("name", name);
    if (senders) {
        content->SetAttribute("senders", "both");
    }
    return content;
}

XMLElement *AddRtpDescription(XMLElement *content, const char *media, const SectionAttributes &section)
{
    // The description's ssrc is the first ssrc line's, the same value AddSource gives its source
    // element.
    XMLElement *description = AddChild(content, "description");
    description->SetAttribute("xmlns", rtc_ns::kJingleRtp);
    description->SetAttribute("media", media);
    if (!section.ssrcs.empty()) {
        SetAttr(description, "ssrc", section.ssrcs.front()->ssrc);
    }
    return description;
}

// The iq of the session and its jingle child, addressed to the focus.
XMLElement *NewJingleIq(XMLDocument &doc, const TavroRtcSignal::JingleSession &session, const std::string &ownJid,
                        const std::string &action, const std::string &initiator, const std::string &responder)
{
    // session.initiator goes into the iq header, while the initiator and responder arguments go to
    // the jingle element; the source messages pass empty ones for the latter.
    XMLElement *iq = doc.NewElement("iq");
    doc.InsertEndChild(iq);
    TavroRtcSignal::SetIqHeader(iq, session.initiator, "set", ownJid);
    XMLElement *jingle = AddChild(iq, "jingle");
    TavroRtcSignal::SetJingleHeader(jingle, session.sid, action, initiator, responder);
    return jingle;
}

// The session as it stands, running or not.
TavroRtcSignal::JingleSession CurrentSession(const TavroRtcSignal &client)
{
    // Backs the overloads that take no session. Unlike RunningSession it checks nothing, so it
    // returns whatever the two getters hold at that moment.
    return {client.Initiator(), client.Sid()};
}

// The source-add or source-remove of one local screen source.
std::string BuildLocalSourceMessage(const TavroRtcSignal &client, const TavroRtcSignal::JingleSession &session,
                                    const std::string &action, const source_info &source, bool screen)
{
    // The own JID is read once, so the source's jid attribute and the trailing jid element always
    // agree.
    const std::string ownJid = client.OwnJid();
    XMLDocument doc;
    XMLElement *jingle = NewJingleIq(doc, session, ownJid, action, "", "");
    XMLElement *content = AddChild(jingle, "content");
    content->SetAttribute("name", "video");
    XMLElement *description = AddChild(content, "description");
    description->SetAttribute("xmlns", rtc_ns::kJingleRtp);
    description->SetAttribute("media", "video");
    XMLElement *element = AddChild(description, "source");
    element->SetAttribute("xmlns", rtc_ns::kJingleSsma);
    SetAttr(element, "ssrc", source.ssrc);
    // Only the source-add marks the source as a screen; the source-remove passes false and sends
    // no screen attribute.
    if (screen) {
        element->SetAttribute("screen", "true");
    }
    SetAttr(element, "jid", ownJid);
    // All four parameters are written in this fixed order, even when a value is empty.
    const std::pair<const char *, const std::string *> parameters[] = {{"cname", &source.cname},
                                                                       {"msid", &source.msid},
                                                                       {"mslabel", &source.mslabel},
                                                                       {"label", &source.label}};
    for (const auto &p : parameters) {
        XMLElement *parameter = AddChild(element, "parameter");
        parameter->SetAttribute("xmlns", rtc_ns::kJingleSsma);
        parameter->SetAttribute("name", p.first);
        SetAttr(parameter, "value", *p.second);
    }
    XMLElement *jid = AddChild(jingle, "jid");
    jid->SetAttribute("xmlns", rtc_ns::kJingle);
    jid->SetText(ownJid.c_str());
    return TavroRtcSignal::PrintStanza(doc);
}

} // namespace

// Empty pieces are dropped. For example, "a  b" split on " " gives "a" and "b", and "a " gives
// just "a". An empty delimiter returns the whole text as one piece, or nothing when the text is
// empty.
std::vector<std::string> TavroRtcSignal::SplitString(const std::string &text, const std::string &delimiter)
{
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        if (!text.empty()) {
            pieces.push_back(text);
        }
        return pieces;
    }
    size_t start = 0;
    // The loop ends once start passes the end. After the last piece, start becomes at least
    // text.size() + delimiter.size(), which is past the end.
    while (start <= text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + delimiter.size();
    }
    return pieces;
}

int TavroRtcSignal::SDPToSessionAccept(const std::string &answer, std::string &message)
{
    // Uses the session as it stands without checking that one runs; SendSessionAccept passes its
    // checked copy to the overload instead.
    return SDPToSessionAccept(CurrentSession(*this), answer, message);
}

int TavroRtcSignal::SDPToSessionAccept(const JingleSession &session, const std::string &answer, std::string &message)
{
    // The parse result is not checked. A text that yields no audio or video section is refused
    // below; a missing data section is not.
    sdp::Line root(sdp::LineType::Session);
    sdp::parse(answer, root);
    const SectionAttributes audio = FindSection(root, sdp::MediaType::Audio);
    if (!audio.found) {
        LOG(WARNING) << "SDPToSessionAccept: the answer has no audio section";
        return -1;
    }
    const SectionAttributes video = FindSection(root, sdp::MediaType::Video);
    if (!video.found) {
        LOG(WARNING) << "SDPToSessionAccept: the answer has no video section";
        return -1;
    }
    // The data section is optional. When it is missing, its transport gets no ufrag or pwd and its
    // fingerprint no hash or text, yet the content is still written.
    const SectionAttributes data = FindSection(root, sdp::MediaType::Application);

    XMLDocument doc;
    const std::string ownJid = OwnJid();
    XMLElement *jingle = NewJingleIq(doc, session, ownJid, "session-accept", session.initiator, ownJid);

    XMLElement *group = AddChild(jingle, "group");
    group->SetAttribute("xmlns", rtc_ns::kJingleGrouping);
    group->SetAttribute("semantics", "BUNDLE");
    // The bundle group always names all three contents, whether or not the answer had a data
    // section.
    for (const char *name : {"audio", "video", "data"}) {
        AddChild(group, "content")->SetAttribute("name", name);
    }

    // Audio.
    XMLElement *content = AddContent(jingle, "audio", true);
    XMLElement *description = AddRtpDescription(content, "audio", audio);
    AddPayloadType(description, audio);
    AddSource(description, audio);
    // rtcp-mux is added unconditionally, whatever the answer's section says.
    AddChild(description, "rtcp-mux");
    for (const sdp::ExtmapAttribute *extmap : audio.extmaps) {
        XMLElement *ext = AddChild(description, "rtp-hdrext");
        ext->SetAttribute("xmlns", rtc_ns::kJingleRtpHdrext);
        SetAttr(ext, "uri", extmap->uri);
        SetAttr(ext, "id", extmap->id);
    }
    AddFingerprint(AddIceTransport(content, audio), audio);

    // Video.
    content = AddContent(jingle, "video", true);
    description = AddRtpDescription(content, "video", video);
    XMLElement *payload = AddPayloadType(description, video);
    // These three fixed fmtp values are written as they stand, whatever payload id the section's
    // own rtpmap gives.
    for (const char *value :
         {"98 x-google-max-bitrate=2000", "98 x-google-min-bitrate=400", "98 x-google-start-bitrate=400"}) {
        XMLElement *parameter = AddChild(payload, "parameter");
        parameter->SetAttribute("name", "fmtp");
        parameter->SetAttribute("value", value);
    }
    // Every rtcp-fb line of the video section is hung under the one payload-type, whatever payload
    // it names. The subtype is left out when it is empty.
    for (const sdp::RtcpFbAttribute *fb : video.rtcpFbs) {
        XMLElement *feedback = AddChild(payload, "rtcp-fb");
        feedback->SetAttribute("xmlns", rtc_ns::kJingleRtcpFb);
        SetAttr(feedback, "type", fb->feedbackType);
        if (!fb->feedbackSubtype.empty()) {
            SetAttr(feedback, "subtype", fb->feedbackSubtype);
        }
    }
    AddSource(description, video);
    AddChild(description, "rtcp-mux");
    for (const sdp::ExtmapAttribute *extmap : video.extmaps) {
        XMLElement *ext = AddChild(description, "rtp-hdrext");
        ext->SetAttribute("xmlns", rtc_ns::kJingleRtpHdrext);
        SetAttr(ext, "id", extmap->id);
        SetAttr(ext, "uri", extmap->uri);
    }
    AddFingerprint(AddIceTransport(content, video), video);

    // Data.
    content = AddContent(jingle, "data", false);
    XMLElement *transport = AddIceTransport(content, data);
    XMLElement *sctpmap = AddChild(transport, "sctpmap");
    sctpmap->SetAttribute("xmlns", rtc_ns::kJingleDtlsSctp);
    sctpmap->SetAttribute("number", "5000");
    sctpmap->SetAttribute("protocol", "webrtc-datachannel");
    sctpmap->SetAttribute("streams", "1024");
    AddFingerprint(transport, data);

    // Once audio and video were found, the method always succeeds and replaces message with the
    // printed stanza.
    message = PrintStanza(doc);
    return 0;
}

int TavroRtcSignal::SDPToTransportInfo(const std::string &sdpText, std::string &message, const std::string &mid,
                                       const std::string &pwd, const std::string &hash, const std::string &fingerprint)
{
    // Like the session-accept overload, this takes the current session without checking that it
    // runs.
    return SDPToTransportInfo(CurrentSession(*this), sdpText, message, mid, pwd, hash, fingerprint);
}

int TavroRtcSignal::SDPToTransportInfo(const JingleSession &session, const std::string &sdpText, std::string &message,
                                       const std::string &mid, const std::string &pwd, const std::string &hash,
                                       const std::string &fingerprint)
{
    sdp::Line root(sdp::LineType::Session);
    // The text is expected to be the one-section SDP that SendICE builds. A section is found only
    // when its media line parses as audio, so every other media id yields no message.
    sdp::parse(sdpText, root);
    // Only the audio media id names a section here ("data" is no media word).
    const SectionAttributes audio = FindSection(root, sdp::MediaType::Audio);
    // Returns 0 and leaves message untouched, so callers tell "nothing to send" by an empty
    // message, not by the return value.
    if (!audio.found || audio.candidates.empty()) {
        return 0;
    }

    XMLDocument doc;
    XMLElement *jingle = NewJingleIq(doc, session, OwnJid(), "transport-info", session.initiator, "");
    XMLElement *content = AddChild(jingle, "content");
    content->SetAttribute("creator", "responder");
    SetAttr(content, "name", mid);
    XMLElement *transport = AddChild(content, "transport");
    transport->SetAttribute("xmlns", rtc_ns::kJingleIceUdp);
    // The ufrag comes from the first candidate only, while pwd, hash and fingerprint come from the
    // caller's arguments.
    SetAttr(transport, "ufrag", audio.candidates.front()->ufrag);
    SetAttr(transport, "pwd", pwd);
    for (const sdp::CandidateAttribute *c : audio.candidates) {
        XMLElement *candidate = AddChild(transport, "candidate");
        SetAttr(candidate, "foundation", c->foundation);
        SetAttr(candidate, "component", std::to_string(c->component));
        SetAttr(candidate, "protocol", c->transport);
        SetAttr(candidate, "priority", std::to_string(c->priority));
        SetAttr(candidate, "ip", c->address);
        SetAttr(candidate, "port", std::to_string(c->port));
        SetAttr(candidate, "type", c->candidateType);
        SetAttr(candidate, "generation", c->generation);
        if (!c->networkId.empty()) {
            SetAttr(candidate, "network", c->networkId);
        }
        // Each candidate gets its own id from TimeSeededNumber.
        SetAttr(candidate, "id", std::to_string(TimeSeededNumber()));
    }
    XMLElement *element = AddChild(transport, "fingerprint");
    element->SetAttribute("xmlns", rtc_ns::kJingleDtls);
    SetAttr(element, "hash", hash);
    // The DTLS fingerprint is sent with required set to true, and its text is the caller's value.
    element->SetAttribute("required", "true");
    element->SetText(fingerprint.c_str());

    message = PrintStanza(doc);
    return 0;
}

// Searches by mslabel, not by the key the sources are stored under, and copies the first match
// found in iteration order while holding the lock.
bool TavroRtcSignal::FindLocalSource(const std::string &label, source_info &out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &entry : m_localSources) {
        if (entry.second.mslabel == label) {
            out = entry.second;
            return true;
        }
    }
    return false;
}

int TavroRtcSignal::SendSessionAccept(const std::string &sdpText)
{
    // RunningSession fills a copy of the session, and the message is built from that copy. The
    // answer therefore names the session that was checked, even if another thread changes it
    // meanwhile.
    JingleSession session;
    if (!RunningSession(session)) {
        LOG(WARNING) << "RtcSDK SendSessionAccept== no Jingle session runs (none started yet, or the conference was "
                        "left): the answer is dropped";
        return -1;
    }
    std::string message;
    if (SDPToSessionAccept(session, sdpText, message) != 0) {
        LOG(WARNING) << "RtcSDK SendSessionAccept== no session-accept from the answer";
        return -1;
    }
    // SendStanza's result is returned as is; only the parse and section checks above produce this
    // method's own -1.
    int ret = SendStanza(message);
    LOG(INFO) << "RtcSDK SendSessionAccept== " << RedactSecrets(message) << ",ret = " << ret;
    return ret;
}

// The unnamed int is ignored. The candidate line is wrapped into a one-section SDP under a media
// line named after mid. For example, mid "audio" yields an audio section holding the candidate,
// while mid "video" yields a video section that the transport-info builder skips, so -1 is
// returned.
int TavroRtcSignal::SendICE(const std::string &mid, int, const std::string &candidate, const std::string &pwd,
                            const std::string &hash, const std::string &fingerprint)
{
    JingleSession session;
    if (!RunningSession(session)) {
        LOG(WARNING) << "RtcSDK SendICE === no Jingle session runs (none started yet, or the conference was left): "
                        "the candidate is dropped";
        return -1;
    }
    const std::string sdpText = "m=" + mid + " 1 RTP/SAVPF 0\r\na=" + candidate;
    std::string message;
    // Its return value carries no signal here; only an empty message shows that nothing was built.
    SDPToTransportInfo(session, sdpText, message, mid, pwd, hash, fingerprint);
    if (message.empty()) {
        LOG(INFO) << "RtcSDK SendICE === no transport-info for media id \"" << mid << "\"";
        return -1;
    }
    LOG(INFO) << "RtcSDK SendICE === " << RedactSecrets(message);
    int ret = SendStanza(message);
    LOG(INFO) << "RtcSDK SendICE === ret = " << ret;
    return ret;
}

int TavroRtcSignal::SendSourceAdd(const std::string &label, const std::string &sdpText)
{
    JingleSession session;
    if (!RunningSession(session)) {
        LOG(WARNING) << "RtcSDK SendSourceAdd== no Jingle session runs (none started yet, or the conference was "
                        "left): nothing is announced";
        return -1;
    }
    sdp::Line root(sdp::LineType::Session);
    sdp::parse(sdpText, root);
    // Only the first video section of the description is searched.
    const SectionAttributes video = FindSection(root, sdp::MediaType::Video);
    if (!video.found) {
        LOG(WARNING) << "RtcSDK SendSourceAdd== the description has no video section";
        return -1;
    }
    std::string ssrc;
    bool found = false;
    for (const sdp::SsrcAttribute *line : video.ssrcs) {
        // Matches the first ssrc line whose value contains label anywhere, whatever the
        // parameter's name. For example, label "ab" also matches a value "xabx".
        if (line->paramValue.find(label) != std::string::npos) {
            ssrc = line->ssrc;
            found = true;
            break;
        }
    }
    if (!found) {
        LOG(WARNING) << "RtcSDK SendSourceAdd== no video source with the label \"" << label << "\"";
        return -1;
    }
    source_info source;
    source.ssrc = ssrc;
    // The second pass gathers every line of the matched ssrc. Parameter names other than these
    // four are ignored, and a repeated name keeps its last value.
    for (const sdp::SsrcAttribute *line : video.ssrcs) {
        if (line->ssrc != ssrc) {
            continue;
        }
        if (line->paramName == "cname") {
            source.cname = line->paramValue;
        } else if (line->paramName == "msid") {
            source.msid = line->paramValue;
        } else if (line->paramName == "mslabel") {
            source.mslabel = line->paramValue;
        } else if (line->paramName == "label") {
            source.label = line->paramValue;
        }
    }
    {
        // The source is recorded before sending, whatever SendStanza returns, so a later
        // SendSourceRemove can find it by its mslabel.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_localSources.emplace(ssrc, source);
    }
    // Passes the session copy checked above, not the one current at build time, so the
    // announcement belongs to the running session.
    const std::string message = BuildLocalSourceMessage(*this, session, "source-add", source, true);
    int ret = SendStanza(message);
    LOG(INFO) << "RtcSDK SendSourceAdd== " << message << ",ret = " << ret;
    return ret;
}

int TavroRtcSignal::SendSourceRemove(const std::string &label)
{
    JingleSession session;
    if (!RunningSession(session)) {
        LOG(WARNING) << "RtcSDK SendSourceRemove== no Jingle session runs (none started yet, or the conference was "
                        "left): nothing is withdrawn";
        return -1;
    }
    source_info source;
    // The label must equal a stored mslabel exactly. This is stricter than SendSourceAdd, which
    // matched any ssrc value containing the label.
    if (!FindLocalSource(label, source)) {
        LOG(WARNING) << "RtcSDK SendSourceRemove== no local source with the label \"" << label << "\"";
        return -1;
    }
    // Sends the stored source with all four parameters, without the screen mark that the
    // source-add carried.
    const std::string message = BuildLocalSourceMessage(*this, session, "source-remove", source, false);
    int ret = SendStanza(message);
    LOG(INFO) << "RtcSDK SendSourceRemove== " << message << ",ret = " << ret;
    return ret;
}
