// Jingle requests from the focus: session-initiate (to SDP offer text),
// source-add and source-remove (to source lists).
//
// Runs on the transport's I/O thread. Each conversion first reads the whole
// request into a result of its own and only then changes the client's state
// (session id, screen label, participants, recorders), so that a refused
// request changes nothing. m_mutex is taken only for the short updates of the
// texts and lists; the participant operations and the callbacks run without
// it.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <glog/logging.h>

#include "TavroRtcSignal.h"
#include "rtc_inbound.h"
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

    // A conference that this client has left negotiates nothing more: an
    // offer of it would be answered into the next conference.
    if (RoomLeft()) {
        if (const auto line = Repeated(from, "Jingle after the leave")) {
            LOG(WARNING) << "HandleJingle: " << action << " from \"" << Clip(from)
                         << "\" after the conference was left, dropped" << line;
        }
        return true;
    }

    // Only the focus that the conference record named negotiates media:
    // from its own address, or as the room occupant whose real address it is.
    if (!IsFocus(from)) {
        if (const auto line = Repeated(from, "Jingle refused")) {
            LOG(WARNING) << "HandleJingle: " << action << " from \"" << Clip(from) << "\", which is not the focus \""
                         << Clip(FocusJid()) << "\", dropped" << line;
        }
        return true;
    }

    TavroRtcCallback *callback = nullptr;
    if (action == "session-initiate") {
        // One session per conference: once one runs, another initiator or
        // another session is refused.
        std::string initiator;
        std::string sid;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            initiator = m_initiator;
            sid = m_sid;
        }
        if (!sid.empty() && (from != initiator || Attr(jingle, "sid") != sid)) {
            LOG(WARNING) << "HandleJingle: session-initiate from \"" << Clip(from) << "\" (session \""
                         << Clip(Attr(jingle, "sid")) << "\") while the session \"" << Clip(sid) << "\" runs, refused";
            return true;
        }
        // The conversions read the document that the dispatch parsed; the
        // initiator is kept once the request has been taken.
        std::string offer;
        if (SessionInitFromDocument(doc, text.size(), offer) == 0 && !offer.empty()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_initiator = from;
            }
            if ((callback = Callback())) {
                callback->onSessionInitiate(from, to, offer);
            }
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
    // Read the whole request, then apply it: a refused request changes nothing.
    rtc_inbound::SessionInitiate session;
    switch (rtc_inbound::ReadSessionInitiate(doc, session)) {
    case rtc_inbound::ReadResult::Read:
        break;
    case rtc_inbound::ReadResult::MissingContent:
        LOG(WARNING) << "SessionInitToSDP: the session-initiate lacks its audio, video or data content, dropped";
        return -1;
    case rtc_inbound::ReadResult::LineBreak:
        LOG(WARNING) << "SessionInitToSDP: a value of the session-initiate holds a line break, dropped";
        return -1;
    case rtc_inbound::ReadResult::NotSessionInitiate:
        return -1;
    }
    // The offer takes well under half of the stanza's size.
    std::string sdp = rtc_inbound::WriteOffer(session, textSize / 2);
    const rtc_inbound::SourceChanges changes = rtc_inbound::ChangesOf(session);
    bool left = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Left while the request was read (HandleJingle looked before): the
        // session of a left conference is not taken.
        left = m_roomLeft;
        if (!left) {
            m_sid = session.sid;
            if (changes.hasScreenLabel) {
                m_screenLabel = changes.screenLabel;
            }
        }
    }
    if (left) {
        LOG(WARNING) << "SessionInitToSDP: the conference was left, the session-initiate is dropped";
        return -1;
    }
    for (const rtc_inbound::StreamChange &change : changes.streams) {
        if (change.screen) {
            SetUserScreen(change.jid, change.stream);
        } else {
            LOG(INFO) << "===session-init===" << Clip(change.stream.label);
            user_info user;
            user.userJid = change.jid;
            user.video = change.stream;
            AddUserList(user);
        }
    }
    LOG_IF(INFO, InfoLogged()) << "SessionInitToSDP == " << RedactForLog(sdp);
    if (offer.empty()) {
        offer = std::move(sdp);
    } else {
        offer += sdp;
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
            LOG(INFO) << "===source-add===" << Clip(change.stream.label);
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
        LOG(INFO) << "ParseSourceAdd: a recorder's source (" << Clip(request.owner) << "), not reported";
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
        LOG(INFO) << "ParseSourceRemove: the recorder " << Clip(request.owner) << " left, not reported";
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
    // A shared screen that goes takes its sharer's annotation with it,
    // whether or not her own "destroy" comes.
    std::vector<std::string> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_openAnnotations.begin(); it != m_openAnnotations.end();) {
            const user_info *user = FindUserLocked(*it);
            const bool shareGone = user != nullptr && !user->screen.label.empty() &&
                                   std::any_of(request.sources.begin(), request.sources.end(),
                                               [&](const source_info &source) {
                                                   return source.mslabel == user->screen.label;
                                               });
            if (shareGone) {
                ended.push_back(*it);
                it = m_openAnnotations.erase(it);
            } else {
                ++it;
            }
        }
    }
    EndAnnotations(ended);
    sources.insert(sources.end(), request.sources.begin(), request.sources.end());
    return 0;
}
