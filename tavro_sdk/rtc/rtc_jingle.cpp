// Jingle requests from the focus: session-initiate (to SDP offer text),
// source-add and source-remove (to source lists).
//
// Runs on the transport's I/O thread. Each conversion first reads the whole
// request into a result of its own and only then changes the client's state
// (session id, screen label, participants, recorders), so that a refused
// request changes nothing. m_mutex is taken only for the short updates of the
// texts and lists; the participant operations and the callbacks run without
// it.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <glog/logging.h>

#include "TavroRtcSignal.h"
#include "rtc_xml.h"

namespace {

using namespace rtc_xml;
using tinyxml2::XMLElement;

// Reads values that are copied into SDP lines or source records and
// remembers whether any of them held a line break.
class ValueReader {
public:
    // The attribute's value, empty when the element lacks it.
    const char *raw(const XMLElement *element, const char *name)
    {
        const char *value = element ? element->Attribute(name) : nullptr;
        return check(value ? value : "");
    }
    std::string attr(const XMLElement *element, const char *name) { return raw(element, name); }
    // Appends the attribute's value to out.
    void put(std::string &out, const XMLElement *element, const char *name) { out += raw(element, name); }
    void putText(std::string &out, const XMLElement *element)
    {
        const char *value = element ? element->GetText() : nullptr;
        out += check(value ? value : "");
    }
    bool clean() const { return m_clean; }

private:
    const char *check(const char *value)
    {
        if (m_clean && std::strpbrk(value, "\r\n")) {
            m_clean = false;
        }
        return value;
    }

    bool m_clean = true;
};

// A change of the participant list found while reading a request, applied
// once the whole request has been read.
struct ParticipantChange {
    bool screen = false; // SetUserScreen, otherwise AddUserList
    std::string jid;
    stream_info stream;
};

const XMLElement *JingleOf(const tinyxml2::XMLDocument &doc)
{
    const XMLElement *iq = doc.FirstChildElement("iq");
    return iq ? iq->FirstChildElement("jingle") : nullptr;
}

// ---- session-initiate ----

struct Offer {
    std::string sdp;
    std::string sid;
    bool hasScreenLabel = false;
    std::string screenLabel;
    std::vector<ParticipantChange> changes;
};

enum class Section { Audio, Video, Data };

void AppendCandidates(ValueReader &values, const XMLElement *transport, bool withNetwork, std::string &out)
{
    for (const XMLElement *c = transport->FirstChildElement("candidate"); c; c = c->NextSiblingElement("candidate")) {
        out += "a=candidate:";
        values.put(out, c, "foundation");
        out += ' ';
        values.put(out, c, "component");
        out += ' ';
        values.put(out, c, "protocol");
        out += ' ';
        values.put(out, c, "priority");
        out += ' ';
        values.put(out, c, "ip");
        out += ' ';
        values.put(out, c, "port");
        out += " typ ";
        values.put(out, c, "type");
        out += " generation ";
        values.put(out, c, "generation");
        if (withNetwork && c->Attribute("network")) {
            out += " network-id ";
            values.put(out, c, "network");
        }
        if (c->Attribute("tcptype")) {
            out += " tcptype ";
            values.put(out, c, "tcptype");
        }
        out += "\r\n";
    }
}

void AppendFingerprint(ValueReader &values, const XMLElement *transport, std::string &out)
{
    const XMLElement *fingerprint = transport->FirstChildElement("fingerprint");
    if (!fingerprint) {
        return;
    }
    out += "a=fingerprint:";
    values.put(out, fingerprint, "hash");
    out += ' ';
    values.putText(out, fingerprint);
    out += "\r\na=setup:";
    values.put(out, fingerprint, "setup");
    out += "\r\n";
}

void AppendSsrcLine(ValueReader &values, const char *ssrc, const XMLElement *parameter, std::string &out)
{
    out += "a=ssrc:";
    out += ssrc;
    out += ' ';
    values.put(out, parameter, "name");
    out += ':';
    values.put(out, parameter, "value");
    out += "\r\n";
}

// The audio or video section of the offer.
void AppendRtpSection(ValueReader &values, Section section, const XMLElement *description, const XMLElement *transport,
                      Offer &offer)
{
    const bool video = section == Section::Video;
    std::string &out = offer.sdp;

    out += video ? "m=video 1 RTP/SAVPF " : "m=audio 1 RTP/SAVPF ";
    bool first = true;
    for (const XMLElement *pt = description->FirstChildElement("payload-type"); pt;
         pt = pt->NextSiblingElement("payload-type")) {
        if (!first) {
            out += ' ';
        }
        first = false;
        values.put(out, pt, "id");
    }
    out += "\r\n";
    out += "c=IN IP4 0.0.0.0\r\n"
           "a=rtcp:1 IN IP4 0.0.0.0\r\n";
    out += "a=ice-ufrag:";
    values.put(out, transport, "ufrag");
    out += "\r\na=ice-pwd:";
    values.put(out, transport, "pwd");
    out += "\r\n";
    AppendCandidates(values, transport, video, out);
    AppendFingerprint(values, transport, out);
    out += video ? "a=mid:video\r\nb=AS:128\r\n" : "a=mid:audio\r\nb=AS:64\r\n";
    for (const XMLElement *ext = description->FirstChildElement("rtp-hdrext"); ext;
         ext = ext->NextSiblingElement("rtp-hdrext")) {
        out += "a=extmap:";
        values.put(out, ext, "id");
        out += ' ';
        values.put(out, ext, "uri");
        out += "\r\n";
    }
    out += "a=sendrecv\r\n"
           "a=rtcp-mux\r\n";
    for (const XMLElement *pt = description->FirstChildElement("payload-type"); pt;
         pt = pt->NextSiblingElement("payload-type")) {
        const char *id = values.raw(pt, "id");
        out += "a=rtpmap:";
        out += id;
        out += ' ';
        values.put(out, pt, "name");
        out += '/';
        values.put(out, pt, "clockrate");
        if (!video && pt->Attribute("channels")) {
            out += '/';
            values.put(out, pt, "channels");
        }
        out += "\r\n";
        if (video) {
            for (const XMLElement *fb = pt->FirstChildElement("rtcp-fb"); fb; fb = fb->NextSiblingElement("rtcp-fb")) {
                out += "a=rtcp-fb:";
                out += id;
                out += ' ';
                values.put(out, fb, "type");
                if (fb->Attribute("subtype")) {
                    out += ' ';
                    values.put(out, fb, "subtype");
                }
                out += "\r\n";
            }
        }
    }

    if (!video) {
        // Every audio source, recorders' included; the walk goes on over the
        // siblings that follow the first source.
        for (const XMLElement *source = description->FirstChildElement("source"); source;
             source = source->NextSiblingElement()) {
            const char *ssrc = values.raw(source, "ssrc");
            for (const XMLElement *p = source->FirstChildElement("parameter"); p;
                 p = p->NextSiblingElement("parameter")) {
                AppendSsrcLine(values, ssrc, p, out);
            }
        }
        return;
    }

    for (const XMLElement *source = description->FirstChildElement("source"); source;
         source = source->NextSiblingElement("source")) {
        const char *jidAttr = source->Attribute("jid");
        const std::string jid = jidAttr ? jidAttr : "";
        if (jidAttr && std::strstr(jidAttr, "recorder")) {
            continue;
        }
        const char *ssrc = values.raw(source, "ssrc");
        for (const XMLElement *p = source->FirstChildElement("parameter"); p; p = p->NextSiblingElement("parameter")) {
            AppendSsrcLine(values, ssrc, p, out);
            if (!p->Attribute("name", "mslabel")) {
                continue;
            }
            const std::string value = Attr(p, "value");
            if (source->Attribute("screen")) {
                offer.hasScreenLabel = true;
                offer.screenLabel = value;
                if (!jid.empty()) {
                    offer.changes.push_back({true, jid, {ssrc, value}});
                }
            } else if (!jid.empty() && value != "mixedmslabel") {
                offer.changes.push_back({false, jid, {ssrc, value}});
            }
        }
    }
}

void AppendDataSection(ValueReader &values, const XMLElement *transport, std::string &out)
{
    out += "m=application 1 DTLS/SCTP ";
    if (const XMLElement *sctpmap = transport->FirstChildElement("sctpmap")) {
        values.put(out, sctpmap, "number");
    }
    out += "\r\n";
    out += "c=IN IP4 0.0.0.0\r\n"
           "a=rtcp:1 IN IP4 0.0.0.0\r\n";
    if (transport->Attribute("ufrag")) {
        out += "a=ice-ufrag:";
        values.put(out, transport, "ufrag");
        out += "\r\n";
    }
    if (transport->Attribute("pwd")) {
        out += "a=ice-pwd:";
        values.put(out, transport, "pwd");
        out += "\r\n";
    }
    AppendCandidates(values, transport, true, out);
    AppendFingerprint(values, transport, out);
    out += "a=mid:data\r\n"
           "a=sendrecv\r\n"
           "a=rtcp-mux\r\n";
}

// Reads a session-initiate into an offer. False when the request has no
// offer (not a session-initiate, a content missing, a refused value).
bool ReadSessionInitiate(const tinyxml2::XMLDocument &doc, size_t sizeHint, Offer &offer)
{
    const XMLElement *jingle = JingleOf(doc);
    if (!jingle || Attr(jingle, "action") != "session-initiate") {
        return false;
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
    if (!audioDescription || !audioTransport || !videoDescription || !videoTransport || !dataTransport) {
        LOG(WARNING) << "SessionInitToSDP: the session-initiate lacks its audio, video or data content, dropped";
        return false;
    }

    offer.sid = Attr(jingle, "sid");
    offer.sdp.reserve(sizeHint);
    offer.sdp = "v=0\r\n"
                "o=- 1923518516 2 IN IP4 0.0.0.0\r\n"
                "s=-\r\n"
                "t=0 0\r\n"
                "a=group:BUNDLE audio video data\r\n";
    ValueReader values;
    AppendRtpSection(values, Section::Audio, audioDescription, audioTransport, offer);
    AppendRtpSection(values, Section::Video, videoDescription, videoTransport, offer);
    AppendDataSection(values, dataTransport, offer.sdp);
    if (!values.clean()) {
        LOG(WARNING) << "SessionInitToSDP: a value of the session-initiate holds a line break, dropped";
        return false;
    }
    return true;
}

// ---- source-add and source-remove ----

struct SourceRequest {
    std::string owner; // empty: none
    std::vector<source_info> sources;
    bool hasScreenLabel = false;
    std::string screenLabel;
    std::vector<ParticipantChange> changes;
    // Source-add: the request names a recorder's video source. Source-remove:
    // the recorder `owner` leaves the recording.
    bool recorder = false;
    bool clean = true;
};

// Reads the sources of one content's description.
void ReadContentSources(ValueReader &values, const XMLElement *content, const char *media, bool sourceAdd,
                        SourceRequest &request)
{
    const XMLElement *description = content->FirstChildElement("description");
    if (!description) {
        return;
    }
    const bool video = std::string(media) == "video";
    // Only "source" elements are sources: the ssrc-group elements that
    // follow them (FID, SIM) name no source of their own.
    for (const XMLElement *source = description->FirstChildElement("source"); source;
         source = source->NextSiblingElement("source")) {
        source_info record;
        record.media = media;
        if (source->Attribute("ssrc")) {
            record.ssrc = values.attr(source, "ssrc");
        }
        for (const XMLElement *p = source->FirstChildElement("parameter"); p; p = p->NextSiblingElement()) {
            const std::string name = Attr(p, "name");
            if (name == "cname") {
                record.cname = values.attr(p, "value");
            } else if (name == "msid") {
                record.msid = values.attr(p, "value");
            } else if (name == "label") {
                record.label = values.attr(p, "value");
            } else if (name == "mslabel") {
                record.mslabel = values.attr(p, "value");
                if (!sourceAdd || !video) {
                    continue;
                }
                if (source->Attribute("screen")) {
                    request.hasScreenLabel = true;
                    request.screenLabel = record.mslabel;
                    if (!request.owner.empty()) {
                        request.changes.push_back({true, request.owner, {Attr(source, "ssrc"), record.mslabel}});
                    }
                } else if (Contains(request.owner, "recorder")) {
                    request.recorder = true;
                    return;
                } else if (!request.owner.empty() && record.mslabel != "mixedmslabel") {
                    request.changes.push_back({false, request.owner, {Attr(source, "ssrc"), record.mslabel}});
                }
            }
        }
        request.sources.push_back(record);
    }
}

// Reads a source-add or source-remove. False when the request is not one or
// has no content.
bool ReadSourceRequest(const tinyxml2::XMLDocument &doc, const char *action, SourceRequest &request)
{
    const XMLElement *jingle = JingleOf(doc);
    if (!jingle) {
        return false;
    }
    if (const XMLElement *outer = jingle->FirstChildElement("jid")) {
        if (const XMLElement *inner = outer->FirstChildElement("jid")) {
            const char *text = inner->GetText();
            request.owner = text ? text : "";
        }
    }
    const XMLElement *first = jingle->FirstChildElement("content");
    if (Attr(jingle, "action") != action || !first) {
        return false;
    }
    const bool sourceAdd = std::string(action) == "source-add";
    ValueReader values;
    // The walk goes over the first content and every element after it, up
    // to the first "jid".
    for (const XMLElement *element = first; element; element = element->NextSiblingElement()) {
        if (Name(element) == "jid") {
            break;
        }
        const std::string name = Attr(element, "name");
        if (name == "audio") {
            ReadContentSources(values, element, "audio", sourceAdd, request);
        } else if (name == "video") {
            if (!sourceAdd && Contains(request.owner, "recorder")) {
                request.recorder = true;
                break;
            }
            ReadContentSources(values, element, "video", sourceAdd, request);
        }
        if (request.recorder) {
            break;
        }
    }
    request.clean = values.clean();
    return true;
}

} // namespace

std::string TavroRtcSignal::FocusJid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_focusJid;
}

bool TavroRtcSignal::HandleJingle(const tinyxml2::XMLDocument &doc, const std::string &text)
{
    const XMLElement *iq = doc.FirstChildElement("iq");
    const XMLElement *jingle = iq ? iq->FirstChildElement("jingle") : nullptr;
    if (!jingle) {
        return false;
    }
    const std::string from = Attr(iq, "from");
    const std::string to = Attr(iq, "to");
    const std::string action = Attr(jingle, "action");
    if (action != "session-initiate" && action != "source-add" && action != "source-remove") {
        return false;
    }

    // Only the focus that the conference request went to negotiates media:
    // from its own address, or from the joined room's occupant "focus".
    if (!IsFocus(from)) {
        LOG(WARNING) << "HandleJingle: " << action << " from \"" << from << "\", which is not the focus \""
                     << FocusJid() << "\", dropped";
        return true;
    }

    TavroRtcCallback *callback = nullptr;
    if (action == "session-initiate") {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_initiator = from;
        }
        // The conversions read the document that the dispatch parsed.
        std::string offer;
        if (SessionInitFromDocument(doc, text.size(), offer) == 0 && !offer.empty() && (callback = Callback())) {
            callback->onSessionInitiate(from, to, offer);
        }
    } else if (action == "source-add") {
        std::vector<source_info> sources;
        if (SourceAddFromDocument(doc, sources) == 0 && !sources.empty() && (callback = Callback())) {
            callback->onSourceAdd(from, to, sources);
        }
    } else {
        std::vector<source_info> sources;
        if (SourceRemoveFromDocument(doc, sources) == 0 && !sources.empty() && (callback = Callback())) {
            callback->onSourceRemove(from, to, sources);
        }
    }
    return true;
}

int TavroRtcSignal::SessionInitToSDP(const std::string &text, std::string &offer)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        return -1;
    }
    return SessionInitFromDocument(doc, text.size(), offer);
}

int TavroRtcSignal::SessionInitFromDocument(const tinyxml2::XMLDocument &doc, size_t textSize, std::string &offer)
{
    Offer read;
    // The offer takes well under half of the stanza's size.
    if (!ReadSessionInitiate(doc, textSize / 2, read)) {
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sid = read.sid;
        if (read.hasScreenLabel) {
            m_screenLabel = read.screenLabel;
        }
    }
    for (const ParticipantChange &change : read.changes) {
        if (change.screen) {
            SetUserScreen(change.jid, change.stream);
        } else {
            LOG(INFO) << "===session-init===" << change.stream.label;
            user_info user;
            user.userJid = change.jid;
            user.video = change.stream;
            AddUserList(user);
        }
    }
    LOG_IF(INFO, InfoLogged()) << "SessionInitToSDP == " << RedactForLog(read.sdp);
    if (offer.empty()) {
        offer = std::move(read.sdp);
    } else {
        offer += read.sdp;
    }
    return 0;
}

namespace {

void ApplySourceAdd(TavroRtcSignal &client, const SourceRequest &request)
{
    for (const ParticipantChange &change : request.changes) {
        if (change.screen) {
            client.SetUserScreen(change.jid, change.stream);
        } else {
            LOG(INFO) << "===source-add===" << change.stream.label;
            user_info user;
            user.userJid = change.jid;
            user.video = change.stream;
            client.AddUserList(user);
        }
    }
}

} // namespace

int TavroRtcSignal::ParseSourceAdd(const std::string &text, std::vector<source_info> &sources)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        return -1;
    }
    return SourceAddFromDocument(doc, sources);
}

int TavroRtcSignal::SourceAddFromDocument(const tinyxml2::XMLDocument &doc, std::vector<source_info> &sources)
{
    SourceRequest request;
    if (!ReadSourceRequest(doc, "source-add", request)) {
        return -1;
    }
    if (!request.clean) {
        LOG(WARNING) << "ParseSourceAdd: a value of the source-add holds a line break, dropped";
        return -1;
    }
    if (request.hasScreenLabel) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenLabel = request.screenLabel;
    }
    ApplySourceAdd(*this, request);
    if (request.recorder) {
        LOG(INFO) << "ParseSourceAdd: a recorder's source (" << request.owner << "), not reported";
        return -1;
    }
    sources.insert(sources.end(), request.sources.begin(), request.sources.end());
    return 0;
}

int TavroRtcSignal::ParseSourceRemove(const std::string &text, std::vector<source_info> &sources)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        return -1;
    }
    return SourceRemoveFromDocument(doc, sources);
}

int TavroRtcSignal::SourceRemoveFromDocument(const tinyxml2::XMLDocument &doc, std::vector<source_info> &sources)
{
    SourceRequest request;
    if (!ReadSourceRequest(doc, "source-remove", request)) {
        return -1;
    }
    if (request.recorder) {
        bool emptied = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_recorders.begin(); it != m_recorders.end(); ++it) {
                if (*it == request.owner) {
                    m_recorders.erase(it);
                    emptied = m_recorders.empty();
                    break;
                }
            }
        }
        LOG(INFO) << "ParseSourceRemove: the recorder " << request.owner << " left, not reported";
        TavroRtcCallback *callback = Callback();
        if (emptied && callback) {
            callback->onNotifyRecord(request.owner, false);
        }
        return -1;
    }
    if (!request.clean) {
        LOG(WARNING) << "ParseSourceRemove: a value of the source-remove holds a line break, dropped";
        return -1;
    }
    sources.insert(sources.end(), request.sources.begin(), request.sources.end());
    return 0;
}
