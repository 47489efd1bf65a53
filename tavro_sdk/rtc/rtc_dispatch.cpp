// Inbound path: every text frame is parsed as one stanza and offered to the
// handlers in a fixed order; the first that takes it ends the dispatch.
#include <algorithm>
#include <cctype>
#include <cstring>

#include <glog/logging.h>

#include "TavroRtcSignal.h"
#include "rtc_namespaces.h"
#include "rtc_xml.h"
#include "tavro_text/xml_text.h"

using namespace rtc_xml;

bool TavroRtcSignal::IsKeepAliveAnswer(const std::string &text)
{
    // The transport matches the answers to its pings; the dispatch drops them.
    return CWebsocket::IsKeepAliveAnswer(text);
}

namespace {

// The kind of an inbound stanza, as its log line is repeated: its name, type,
// first child and that child's action or type ("iq/set/jingle/source-add",
// "presence//x/").
std::string StanzaKind(const tinyxml2::XMLElement *root)
{
    const tinyxml2::XMLElement *child = root ? root->FirstChildElement() : nullptr;
    std::string action = Attr(child, "action");
    if (action.empty()) {
        action = Attr(child, "type");
    }
    return Clip(Name(root)) + '/' + Clip(Attr(root, "type")) + '/' + Clip(Name(child)) + '/' + Clip(action);
}

} // namespace

void TavroRtcSignal::on_message(const std::string &text)
{
    if (IsKeepAliveAnswer(text)) {
        return;
    }
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLError parsed = doc.Parse(text.data(), text.size());
    if (parsed != tinyxml2::XML_SUCCESS) {
        if (const auto line = Repeated(std::string(), "unreadable frame")) {
            LOG(WARNING) << "on_message: the frame is no XML stanza (" << tinyxml2::XMLDocument::ErrorIDToName(parsed)
                         << "), dropped" << line;
        }
        return;
    }
    // A stanza that holds what XML does not allow, whether as bytes that a
    // lenient service passed on or as a character reference that the reader
    // turned into a surrogate, a NUL or a noncharacter, is refused whole:
    // nothing of it is acted on, echoed or written to the log.
    if (!tavro_text::IsXmlStanzaText(text)) {
        const std::string from = Attr(doc.RootElement(), "from");
        if (const auto line = Repeated(from, "stanza with a character XML does not allow refused")) {
            LOG(WARNING) << "on_message: a stanza from \""
                         << (tavro_text::IsXmlText(from) ? Clip(from) : std::string("(unreadable)"))
                         << "\" holds invalid UTF-8 or a character that XML does not allow, dropped" << line;
        }
        return;
    }
    // A stanza of one kind from one sender is logged once per interval; the
    // frame is redacted only when its line is written.
    if (InfoLogged()) {
        const tinyxml2::XMLElement *root = doc.RootElement();
        if (const auto line = Repeated(Attr(root, "from"), StanzaKind(root))) {
            LOG(INFO) << "====on_message====" << RedactForLog(text) << line;
        }
    }

    if (HandleIq(doc)) {
        return;
    }
    if (HandlePresence(doc)) {
        return;
    }
    if (HandleJingle(doc, text)) {
        return;
    }
    if (HandleAppShare(doc)) {
        return;
    }
    if (HandleMessage(doc)) {
        return;
    }
    if (const auto line = Repeated(Attr(doc.RootElement(), "from"), "stanza no handler took")) {
        LOG(INFO) << "on_message: no handler took the stanza, dropped" << line;
    }
}

bool TavroRtcSignal::HandleIq(const tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *iq = doc.FirstChildElement("iq");
    if (!iq) {
        return false;
    }
    const std::string from = Attr(iq, "from");
    if (from == "system") {
        return true;
    }

    if (const tinyxml2::XMLElement *conference = iq->FirstChildElement("conference")) {
        if (Attr(iq, "type") == "result") {
            // The focus's answer to the join request.
            return Attr(conference, "ready") == "true";
        }
        const std::string type = Attr(conference, "type");
        if (type == "leave") {
            // Only an occupant of the joined room leaves it; an address
            // elsewhere that shares a participant's resource removes no one.
            if (IsOccupant(from)) {
                RemoveUser(from);
                ForgetOccupant(from, true);
            } else if (const auto line = Repeated(from, "leave outside the room refused")) {
                LOG(WARNING) << "HandleIq: leave from \"" << Clip(from) << "\", outside the joined room, ignored"
                             << line;
            }
            return true;
        }
        if (type == "kickout") {
            HandleConferenceKickout(iq, conference);
            return true;
        }
        return false;
    }

    if (const tinyxml2::XMLElement *ctrl = iq->FirstChildElement("conferenceCtrl")) {
        HandleConferenceCtrl(iq, ctrl);
        return true;
    }

    if (const tinyxml2::XMLElement *ref = iq->FirstChildElement("ref")) {
        if (Attr(ref, "xmlns") != rtc_ns::kRayo) {
            return false;
        }
        // Rayo answers, the recorder's among them, come from the service.
        if (!IsService(from)) {
            if (const auto line = Repeated(from, "Rayo reference refused")) {
                LOG(WARNING) << "HandleIq: Rayo reference from \"" << Clip(from)
                             << "\", which is not the service, ignored" << line;
            }
            return true;
        }
        int uri = 0;
        ref->QueryIntAttribute("uri", &uri);
        if (uri == 301) {
            AddRecorder(from);
        } else {
            HandleSipRef(iq, uri);
        }
        return true;
    }

    if (const char *to = iq->Attribute("to")) {
        if (GetResource(to) != Endpoint()) {
            // Meant for another endpoint (the resource names it exactly).
            return true;
        }
    }

    const tinyxml2::XMLElement *mute = iq->FirstChildElement("mute");
    if (mute && mute->Attribute("xmlns")) {
        HandleMute(iq, mute);
        return true;
    }
    return false;
}

bool TavroRtcSignal::HandleMessage(const tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *message = doc.FirstChildElement("message");
    if (!message) {
        return false;
    }
    std::string type = Attr(message, "type");
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const tinyxml2::XMLElement *body = message->FirstChildElement("body");
    const tinyxml2::XMLElement *nick = message->FirstChildElement("nick");

    if (type == "groupchat") {
        if (!body) {
            return true;
        }
        const char *ns = body->Attribute("xmlns");
        if (ns && Contains(ns, "stage")) {
            // Only the focus sets the stage, not an address that merely
            // contains the word.
            const std::string from = Attr(message, "from");
            if (!IsFocus(from)) {
                if (const auto line = Repeated(from, "stage refused")) {
                    LOG(WARNING) << "HandleMessage: stage message from \"" << Clip(from)
                                 << "\", which is not the focus, ignored" << line;
                }
                return false;
            }
            HandleStage(message, body);
            return true;
        }
        if (nick) {
            HandleChat(message, body, nick);
        }
        return true;
    }

    if (type == "chat") {
        if (const tinyxml2::XMLElement *call = message->FirstChildElement("call")) {
            if (Contains(Attr(call, "xmlns"), "ringing")) {
                HandleRingCall(message, call);
            }
            return true;
        }
        if (!body) {
            return false;
        }
        const char *ns = body->Attribute("xmlns");
        if (!ns) {
            if (nick) {
                HandleChat(message, body, nick);
            }
            return false;
        }
        if (Contains(ns, "grantAdmin")) {
            HandleGrantAdmin(message, body);
        } else if (Contains(ns, "eject")) {
            HandleEject(message, body);
        } else if (Contains(ns, "changeNickname")) {
            HandleChangeNickname(message, body);
        } else if (Contains(ns, "handsUp")) {
            HandleHandsUp(message, body);
        }
        return true;
    }
    return false;
}
