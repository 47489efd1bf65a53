// Conference control messages: mute, kick-out, moderator grant, conference
// control, nickname change, hands up, stage, chat, ringing calls, SIP call-out
// and hard remove.
//
// Threads: the Send* operations run on the caller's thread; the Handle*
// functions run on the I/O thread. The presence record is changed under
// m_mutex and resent after the lock is released.
#include <algorithm>
#include <cctype>
#include <iterator>

#include <glog/logging.h>

#include "TavroRtcSignal.h"
#include "rtc_namespaces.h"
#include "rtc_xml.h"

using namespace rtc_xml;

namespace {

// Creates the document's root iq of type "set" from `from` to `to` and returns it so the caller
// can append the payload. SendSip, SendEndSip, audioMute and videoMute all build on it.
tinyxml2::XMLElement *NewIq(tinyxml2::XMLDocument &doc, const std::string &to, const std::string &from)
{
    tinyxml2::XMLElement *iq = doc.NewElement("iq");
    doc.InsertEndChild(iq);
    TavroRtcSignal::SetIqHeader(iq, to, "set", from);
    return iq;
}

// Appends a header child carrying a name/value attribute pair. The Rayo dial and hangup requests
// pass their room name, title, password and number this way.
tinyxml2::XMLElement *AddHeader(tinyxml2::XMLElement *parent, const char *name, const std::string &value)
{
    tinyxml2::XMLElement *header = AddChild(parent, "header");
    header->SetAttribute("name", name);
    header->SetAttribute("value", value.c_str());
    return header;
}

// The word of a ringing call's type that decides what it is: the first of
// these that the type contains; empty for none.
std::string RingWord(const std::string &type)
{
    // The list order decides when a type holds several words. For example, "acceptjoin" holds no
    // "invite" but does hold "accept", so it counts as an accept. The sender and the receiver both
    // use this function, so they classify a type the same way.
    for (const char *candidate : {"invite", "accept", "reject", "busy", "join", "processed"}) {
        if (Contains(type, candidate)) {
            return candidate;
        }
    }
    // An empty result makes HandleRingCall drop the message, and it makes SendRingCall record no
    // pending call.
    return std::string();
}

} // namespace

// ---- sender check ----

std::string TavroRtcSignal::ModeratorJid() const
{
    // The I/O thread rewrites m_moderatorJid in HandleConferenceCtrl, so the value is copied out
    // under the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_moderatorJid;
}

std::string TavroRtcSignal::RealJidOf(const std::string &from) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return RealJidOfLocked(from);
}

// The caller must hold m_mutex. An address that is not an occupant of the joined room comes back
// unchanged. This covers the case where no room is joined, another bare JID, or no resource. The
// own room address gives empty. Any other occupant gives the real address recorded in
// m_occupantJids, or empty if none is recorded. An empty result means the sender vouches for no
// one.
std::string TavroRtcSignal::RealJidOfLocked(const std::string &from) const
{
    // For example, with room "r@conf", "a@host/x" and "r@conf" (no resource) are both returned as
    // they are, because neither names an occupant.
    if (m_roomJid.empty() || BareJid(from) != m_roomJid || ResourceOf(from).empty()) {
        return from;
    }
    if (ResourceOf(from) == m_endpoint) {
        // The own address in the room vouches for no one (IsOwnOccupant).
        return std::string();
    }
    // An occupant whose real address the room never reported gives empty, so it fails both the
    // moderator check and the focus check.
    const auto found = m_occupantJids.find(std::string(ParticipantKey(from)));
    return found != m_occupantJids.end() ? found->second : std::string();
}

// The caller must hold m_mutex, and an empty moderator matches nobody. If the named moderator has
// no resource, any resource of that bare address matches. For example, "bob@host" matches a real
// "bob@host/phone". If the moderator has a resource, the full addresses must be equal, so
// "bob@host/phone" does not match "bob@host/tab".
bool TavroRtcSignal::IsModeratorLocked(const std::string &from, const std::string &moderator) const
{
    if (moderator.empty()) {
        return false;
    }
    const std::string real = RealJidOfLocked(from);
    if (real.empty()) {
        return false;
    }
    return ResourceOf(moderator).empty() ? BareJid(real) == moderator : real == moderator;
}

// Compares bare addresses, so any resource of the focus counts. FocusJid and RealJidOf each take
// the lock on their own, so the two reads are not one atomic step.
bool TavroRtcSignal::IsFocus(const std::string &from) const
{
    const std::string focus = FocusJid();
    if (focus.empty()) {
        return false;
    }
    const std::string real = RealJidOf(from);
    return !real.empty() && BareJid(real) == BareJid(focus);
}

bool TavroRtcSignal::IsService(const std::string &from) const
{
    // The own server (a stanza without a sender comes from it) and its
    // components have addresses without a node. An occupant counts only by
    // the real address that the room gave it.
    const std::string real = RealJidOf(from);
    // A non-empty sender whose real address is empty is the own occupant or an unknown occupant,
    // and neither is treated as the service. An empty sender keeps an empty real address, which
    // holds no '@', so it passes as the own server.
    if (real.empty() && !from.empty()) {
        return false;
    }
    // For example, "focus.host" has no node and counts as the service. An occupant whose real
    // address is the focus's counts through IsFocus.
    return BareJid(real).find('@') == std::string::npos || IsFocus(from);
}

// Checks only the form of the address (joined room, non-empty resource), not whether a participant
// with that resource is known.
bool TavroRtcSignal::IsOccupant(const std::string &from) const
{
    const std::string room = RoomJid();
    return !room.empty() && BareJid(from) == room && !ResourceOf(from).empty();
}

bool TavroRtcSignal::IsModerator(const std::string &from, const std::string &moderator) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return IsModeratorLocked(from, moderator);
}

bool TavroRtcSignal::IsNamedModerator(const std::string &from) const
{
    return IsModerator(from, ModeratorJid());
}

// The gate for every moderator-only request: the service or its components, or the moderator that
// the service last named.
bool TavroRtcSignal::MayControl(const std::string &from) const
{
    return IsService(from) || IsNamedModerator(from);
}

bool TavroRtcSignal::IsOwnOccupant(const std::string &from) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Requiring a non-empty room and endpoint keeps an empty endpoint from matching a bare room
    // address.
    return !m_roomJid.empty() && !m_endpoint.empty() && BareJid(from) == m_roomJid && ResourceOf(from) == m_endpoint;
}

// ---- own echoes ----

std::string TavroRtcSignal::EchoKey(const tinyxml2::XMLElement *message)
{
    // The key joins its fields with line breaks. For example, a chat from nick "Ann" with body
    // "hi" gives "chat\nAnn\nhi". This is why the senders refuse nicknames holding a line break:
    // such a nickname could shift the field borders and make two different messages share a key.
    if (!message) {
        return std::string();
    }
    // An appshare or annotate child takes precedence over any chat body, and only its action and
    // url attributes form the key.
    for (const char *name : {"appshare", "annotate"}) {
        if (const tinyxml2::XMLElement *child = message->FirstChildElement(name)) {
            return std::string(name) + '\n' + Attr(child, "action") + '\n' + Attr(child, "url");
        }
    }
    const tinyxml2::XMLElement *body = message->FirstChildElement("body");
    const tinyxml2::XMLElement *nick = message->FirstChildElement("nick");
    // A body carrying an xmlns attribute is a control body, such as hard remove, so it gives no
    // key and is never awaited as an echo.
    if (!body || !nick || body->Attribute("xmlns")) {
        return std::string();
    }
    return "chat\n" + Text(nick) + '\n' + Text(body);
}

int TavroRtcSignal::SendNotedToRoom(const std::string &text)
{
    // The key as the echo will give it: read from the text that goes out.
    tinyxml2::XMLDocument doc;
    std::string key;
    // If the text does not parse, the key stays empty and the text is sent without being noted.
    if (doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS) {
        key = EchoKey(doc.FirstChildElement("message"));
    }
    if (!key.empty()) {
        // Noted before it goes: the echo may be handled before the send returns.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_awaitedEchoes.push_back(key);
        // The queue holds at most kAwaitedEchoes keys, and the oldest is dropped first. The echo
        // of a dropped key is then handled as an ordinary message.
        if (m_awaitedEchoes.size() > kAwaitedEchoes) {
            m_awaitedEchoes.pop_front();
        }
    }
    const int ret = SendStanza(text);
    if (ret != 0 && !key.empty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Searches from the back so that the entry just pushed is removed, while older identical
        // keys stay for their own echoes. std::next(found).base() is the forward iterator to that
        // same element.
        const auto found = std::find(m_awaitedEchoes.rbegin(), m_awaitedEchoes.rend(), key);
        if (found != m_awaitedEchoes.rend()) {
            m_awaitedEchoes.erase(std::next(found).base());
        }
    }
    return ret;
}

// Consumes one awaited key per echo. Two identical messages therefore leave two keys, and each
// echo takes one. The type is compared case-insensitively.
bool TavroRtcSignal::TakeOwnEcho(const tinyxml2::XMLElement *message)
{
    std::string type = Attr(message, "type");
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only group messages from the own room address can be echoes. A private message never
    // consumes a key.
    if (type != "groupchat" || !IsOwnOccupant(Attr(message, "from"))) {
        return false;
    }
    const std::string key = EchoKey(message);
    if (key.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = std::find(m_awaitedEchoes.begin(), m_awaitedEchoes.end(), key);
    if (found == m_awaitedEchoes.end()) {
        return false;
    }
    m_awaitedEchoes.erase(found);
    return true;
}

// ---- outbound ----

int TavroRtcSignal::ResendPresence()
{
    // The record is copied under the lock and sent after the lock is released, so the send does
    // not run while m_mutex is held.
    presence_info copy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        copy = m_presence;
    }
    return presence(copy, 0);
}

int TavroRtcSignal::SendGroupMessage(const std::string &body, const std::string &, const std::string &nickname)
{
    // Only the nickname is checked. The body is the key's last field, so its line breaks cannot
    // collide with another field. The second parameter is not used.
    if (HasLineBreak({&nickname})) {
        LOG(WARNING) << "RtcSDK SendGroupMessage== refused: the nickname holds a line break";
        return -1;
    }
    tinyxml2::XMLDocument doc;
    // The message goes to the room from the own address and is noted, so its echo is shown under
    // the own nickname and is not taken for another participant's.
    tinyxml2::XMLElement *message = NewGroupChat(doc, RoomJid(), OwnJid());
    AddChild(message, "body", nullptr, &body);
    AddChild(message, "nick", rtc_ns::kNick, &nickname);
    return SendNotedToRoom(PrintStanza(doc));
}

int TavroRtcSignal::SendChatMessage(const std::string &nickname, const std::string &body)
{
    if (HasLineBreak({&nickname})) {
        LOG(WARNING) << "RtcSDK SendChatMessage==== refused: the nickname holds a line break";
        return -1;
    }
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *message = NewGroupChat(doc, RoomJid(), OwnJid());
    AddChild(message, "body", nullptr, &body);
    AddChild(message, "nick", rtc_ns::kNick, &nickname);
    const std::string text = PrintStanza(doc);
    LOG(INFO) << "RtcSDK SendChatMessage====" << text;
    return SendNotedToRoom(text);
}

int TavroRtcSignal::SendHardRemove(const std::string &label)
{
    source_info source;
    // Only a source announced locally can be removed, and an unknown label returns -1 without
    // sending anything.
    if (!FindLocalSource(label, source)) {
        LOG(WARNING) << "RtcSDK SendHardRemove== no local source with the label " << label;
        return -1;
    }
    const std::string endpoint = Endpoint();
    const std::string ownJid = OwnJid();
    tinyxml2::XMLDocument doc;
    // The body carries the own address as an attribute and the endpoint as text. Its xmlns gives
    // it no echo key, so it is sent without being noted.
    tinyxml2::XMLElement *message = NewMessage(doc, RoomJid(), "groupchat", ownJid);
    tinyxml2::XMLElement *body = AddChild(message, "body", rtc_ns::kHardremove);
    body->SetAttribute("jid", ownJid.c_str());
    body->SetText(endpoint.c_str());
    AddChild(message, "resource", rtc_ns::kEndpoint, &endpoint);
    AddChild(message, "ssrc", rtc_ns::kStreamssrc, &source.ssrc);
    return SendStanza(PrintStanza(doc));
}

int TavroRtcSignal::SendGrantAdmin(const std::string &jid)
{
    if (HasLineBreak({&jid})) {
        LOG(WARNING) << "RtcSDK SendGrantAdmin === refused: the address holds a line break";
        return -1;
    }
    tinyxml2::XMLDocument doc;
    // Sent to the room's bare address as type "chat". The target is named only in the body's jid
    // attribute.
    tinyxml2::XMLElement *message = NewMessage(doc, RoomJid(), "chat", OwnJid());
    tinyxml2::XMLElement *body = AddChild(message, "body", rtc_ns::kGrantAdmin);
    body->SetAttribute("jid", jid.c_str());
    body->SetText("true");
    const std::string text = PrintStanza(doc);
    LOG(INFO) << "RtcSDK SendGrantAdmin === " << text;
    int ret = SendStanza(text);
    // The own role drops to "NONE" only after the grant has gone out. If the send fails, the role
    // and presence stay unchanged. On success, the value returned is that of the presence resend.
    if (ret == 0) {
        // The role has been handed on.
        presence_info copy;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_presence.configRole = "NONE";
            copy = m_presence;
        }
        ret = presence(copy, 0);
    }
    return ret;
}

int TavroRtcSignal::SendSip(const std::string &gatewayJid, const std::string &number, const std::string &password)
{
    // All three values are checked because each is written into an attribute of the outgoing
    // request.
    if (HasControlCharacter({&gatewayJid, &number, &password})) {
        LOG(WARNING) << "RtcSDK SendSip== refused: a value holds a control character";
        return -1;
    }
    const std::string roomJid = RoomJid();
    tinyxml2::XMLDocument doc;
    // The iq goes to the gateway. The dial's "to" is the number and its "from" is the room, so the
    // gateway knows where to bring the call.
    tinyxml2::XMLElement *iq = NewIq(doc, gatewayJid, OwnJid());
    tinyxml2::XMLElement *dial = AddChild(iq, "dial", rtc_ns::kRayo);
    dial->SetAttribute("to", number.c_str());
    dial->SetAttribute("from", roomJid.c_str());
    AddHeader(dial, "JvbRoomName", roomJid);
    AddHeader(dial, "JvbRoomInfo", Title());
    // The password header is added only when a password is given.
    if (!password.empty()) {
        AddHeader(dial, "JvbRoomPassword", password);
    }
    const std::string text = PrintStanza(doc);
    // The text is logged through RedactSecrets because it may carry the room password.
    LOG(INFO) << "RtcSDK SendSip==" << RedactSecrets(text);
    return SendStanza(text);
}

int TavroRtcSignal::SendEndSip(const std::string &gatewayJid, const std::string &number)
{
    if (HasControlCharacter({&gatewayJid, &number})) {
        LOG(WARNING) << "RtcSDK SendEndSip== refused: a value holds a control character";
        return -1;
    }
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *iq = NewIq(doc, gatewayJid, OwnJid());
    tinyxml2::XMLElement *hangup = AddChild(iq, "hangup", rtc_ns::kRayo);
    // The hangup names the room and the number, the same values the dial gave.
    AddHeader(hangup, "JvbRoomName", RoomJid());
    AddHeader(hangup, "JvbHandUpName", number);
    const std::string text = PrintStanza(doc);
    LOG(INFO) << "RtcSDK SendEndSip==" << text;
    return SendStanza(text);
}

int TavroRtcSignal::audioMute(const std::string &jid, bool mute)
{
    // Only line breaks are refused here, unlike the SIP and ringing senders, which refuse every
    // control character.
    if (HasLineBreak({&jid})) {
        LOG(WARNING) << "RtcSDK audioMute == refused: the address holds a line break";
        return -1;
    }
    tinyxml2::XMLDocument doc;
    // The iq goes straight to the participant's address. Its mute child carries the audio
    // namespace and the text "true" or "false", which HandleMute on the other side reads.
    tinyxml2::XMLElement *iq = NewIq(doc, jid, OwnJid());
    const std::string value = mute ? "true" : "false";
    AddChild(iq, "mute", rtc_ns::kAudio, &value);
    const std::string text = PrintStanza(doc);
    LOG(INFO) << "RtcSDK audioMute ==" << text;
    return SendStanza(text);
}

int TavroRtcSignal::videoMute(const std::string &jid, bool mute)
{
    if (HasLineBreak({&jid})) {
        LOG(WARNING) << "RtcSDK videoMute === refused: the address holds a line break";
        return -1;
    }
    tinyxml2::XMLDocument doc;
    // The same as audioMute, except that the namespace is the video one, so the receiver changes
    // its video state.
    tinyxml2::XMLElement *iq = NewIq(doc, jid, OwnJid());
    const std::string value = mute ? "true" : "false";
    AddChild(iq, "mute", rtc_ns::kVideo, &value);
    const std::string text = PrintStanza(doc);
    LOG(INFO) << "RtcSDK videoMute ===" << text;
    return SendStanza(text);
}

int TavroRtcSignal::SendKickout(const std::string &jid)
{
    if (HasLineBreak({&jid})) {
        LOG(WARNING) << "RtcSDK SendKickout === refused: the address holds a line break";
        return -1;
    }
    tinyxml2::XMLDocument doc;
    // Addressed to the participant itself, with its address repeated in the eject body. On the
    // receiving side, HandleEject checks only the sender.
    tinyxml2::XMLElement *message = NewMessage(doc, jid, "chat", OwnJid());
    tinyxml2::XMLElement *body = AddChild(message, "body", rtc_ns::kEject);
    body->SetAttribute("jid", jid.c_str());
    body->SetText("true");
    const std::string text = PrintStanza(doc);
    LOG(INFO) << "RtcSDK SendKickout === " << text;
    return SendStanza(text);
}

int TavroRtcSignal::SendRingCall(const std::string &to, const std::string &type, const std::string &roomID,
                                 const std::string &nickname, int callType, int isCaller, const std::string &createTime,
                                 const std::string &meetPassword)
{
    if (HasControlCharacter({&to, &type, &roomID, &nickname, &createTime, &meetPassword})) {
        LOG(WARNING) << "RtcSDK SendRingCall == refused: a value holds a control character";
        return -1;
    }
    const std::string server = Server();
    // A bare user id is completed with the own server. For example, "1001" with server "host"
    // becomes "1001@host". An id that already holds '@' is used as given.
    const std::string target = Contains(to, "@") ? to : to + "@" + server;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *message = NewMessage(doc, target, "chat", OwnJid());
    tinyxml2::XMLElement *call = AddChild(message, "call", rtc_ns::kRinging);
    call->SetAttribute("type", type.c_str());
    // A "processed" notice carries only its type. Every other type carries the room, a resource
    // built as roomID "@" server, and the nickname, plus extra attributes that depend on the type.
    if (!Contains(type, "processed")) {
        call->SetAttribute("roomID", roomID.c_str());
        call->SetAttribute("resource", (roomID + "@" + server).c_str());
        call->SetAttribute("nickname", nickname.c_str());
        if (Contains(type, "invite")) {
            call->SetAttribute("callType", callType);
            call->SetAttribute("createTime", createTime.c_str());
            // The meeting password is added only when one is given, both for an invite and for a
            // join.
            if (!meetPassword.empty()) {
                call->SetAttribute("meetPassword", meetPassword.c_str());
            }
        } else if (Contains(type, "reject")) {
            call->SetAttribute("isCaller", isCaller);
        } else if (Contains(type, "join") && !meetPassword.empty()) {
            call->SetAttribute("meetPassword", meetPassword.c_str());
        }
    }
    const std::string text = PrintStanza(doc);
    LOG(INFO) << "RtcSDK SendRingCall == " << RedactSecrets(text);
    const int ret = SendStanza(text);
    // Pending calls are recorded only after a successful send, keyed by bare address so that any
    // resource of the peer can answer. A join or processed notice records nothing.
    if (ret == 0) {
        // An invite waits for the peer's "accept", an accept for the peer's
        // "join"; turning a call down ends both. (The first word that the
        // type contains decides, as inbound.)
        const std::string peer = BareJid(target);
        const std::string kind = RingWord(type);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (kind == "invite") {
            m_invitedPeers.insert(peer);
        } else if (kind == "accept") {
            m_acceptedPeers.insert(peer);
        } else if (kind == "reject" || kind == "busy") {
            m_invitedPeers.erase(peer);
            m_acceptedPeers.erase(peer);
        }
    }
    return ret;
}

// ---- inbound ----

void TavroRtcSignal::HandleConferenceKickout(const tinyxml2::XMLElement *iq, const tinyxml2::XMLElement *conference)
{
    const std::string from = Attr(iq, "from");
    // A kick-out that names another endpoint is ignored silently, before any sender check.
    if (GetResource(Attr(conference, "kickout")) != Endpoint()) {
        return;
    }
    if (!MayControl(from)) {
        // A refusal is logged only when Repeated yields a line for this sender and reason. The
        // same pattern is used by every handler below.
        if (const auto line = Repeated(from, "kick-out refused")) {
            LOG(WARNING) << "HandleConferenceKickout: ignored, sent by " << Clip(from) << ", who is no moderator"
                         << line;
        }
        return;
    }
    if (TavroRtcCallback *callback = Callback()) {
        callback->onKickout();
    }
}

void TavroRtcSignal::HandleConferenceCtrl(const tinyxml2::XMLElement *iq, const tinyxml2::XMLElement *ctrl)
{
    const std::string from = Attr(iq, "from");
    // Every control message, of any type, needs a permitted sender.
    if (!MayControl(from)) {
        if (const auto line = Repeated(from, "conference control refused")) {
            LOG(WARNING) << "HandleConferenceCtrl: ignored, sent by " << Clip(from) << ", who is no moderator" << line;
        }
        return;
    }
    const std::string ns = Attr(ctrl, "xmlns");
    const size_t slash = ns.rfind('/');
    // The type is the last path segment of the namespace. For example, ".../moderator" gives
    // "moderator". A namespace without a slash is used whole.
    const std::string type = slash == std::string::npos ? ns : ns.substr(slash + 1);
    const std::string value = Text(ctrl);
    if (TavroRtcCallback *callback = Callback()) {
        callback->onControlMsg(type, value);
    }
    // Every accepted control reaches the callback, but only types containing "moderator" go on to
    // change the moderator and role state.
    if (!Contains(type, "moderator")) {
        return;
    }
    const bool fromService = IsService(from);
    // A moderator named by its address in the room is kept by the real
    // address that the room gave it, so that a later occupant of that
    // endpoint is not taken for it.
    // The service naming this client's own address in the room names the
    // user.
    std::string named = value;
    // The own room address is replaced by OwnJid, because RealJidOf gives empty for it. An
    // occupant with no known real address keeps the address the message named.
    if (fromService && IsOccupant(value)) {
        const std::string real = IsOwnOccupant(value) ? OwnJid() : RealJidOf(value);
        if (!real.empty()) {
            named = real;
        }
    }
    bool resend = false;
    std::vector<std::string> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the service changes which moderator is accepted. A named moderator's own message
        // can change only this client's role mark. The previous moderator is kept for
        // HandleGrantAdmin.
        if (fromService) {
            // The service names the moderator whose control is accepted from now on.
            m_previousModeratorJid = m_moderatorJid;
            m_moderatorJid = named;
            // The annotation of a moderator who is no longer one ends with her
            // role, whether or not her own "destroy" comes.
            for (auto it = m_openAnnotations.begin(); it != m_openAnnotations.end();) {
                // An annotation stays open if its sender is still a moderator under the new name.
                // The ended ones are collected here and closed after the lock is released.
                if (IsModeratorLocked(*it, m_previousModeratorJid) && !IsModeratorLocked(*it, m_moderatorJid)) {
                    ended.push_back(*it);
                    it = m_openAnnotations.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // If another endpoint is named, the own "CRUO" role is dropped. If the own endpoint is
        // named, the role is raised only when the moderator attribute is true. A false attribute
        // leaves the role as it was.
        if (GetResource(value) != m_endpoint) {
            // Another participant became moderator.
            if (Contains(m_presence.configRole, "CRUO")) {
                m_presence.configRole = "NONE";
                resend = true;
            }
        } else if (BoolAttribute(ctrl, "moderator")) {
            m_presence.configRole = "CRUO";
            resend = true;
        }
    }
    // The callbacks, mark refresh and presence resend run outside m_mutex. The mutex is not
    // recursive, and each of these calls takes the lock itself.
    EndAnnotations(ended);
    if (fromService) {
        RefreshModeratorMarks();
    }
    if (resend) {
        ResendPresence();
    }
}

// Changed users are copied under the lock and reported after it is released. A user without a
// nickname gets the new mark silently, with no list update.
void TavroRtcSignal::RefreshModeratorMarks()
{
    // Each participant's mark follows the moderator that the service named.
    std::vector<user_info> changed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (user_info &user : m_users) {
            const bool named = IsModeratorLocked(user.userJid, m_moderatorJid);
            if (user.isModerator != named) {
                user.isModerator = named;
                if (!user.nickname.empty()) {
                    changed.push_back(user);
                }
            }
        }
    }
    for (const user_info &user : changed) {
        UpdateUserList(user);
    }
}

void TavroRtcSignal::HandleSipRef(const tinyxml2::XMLElement *, int uri)
{
    // The reference is passed on without any sender check.
    if (TavroRtcCallback *callback = Callback()) {
        callback->onSipRef(uri);
    }
}

void TavroRtcSignal::HandleMute(const tinyxml2::XMLElement *iq, const tinyxml2::XMLElement *mute)
{
    const std::string from = Attr(iq, "from");
    if (!MayControl(from)) {
        if (const auto line = Repeated(from, "mute refused")) {
            LOG(WARNING) << "HandleMute: ignored, sent by " << Clip(from) << ", who is no moderator" << line;
        }
        return;
    }
    const std::string ns = Attr(mute, "xmlns");
    // Only the exact text "true" mutes, so any other text, including "TRUE", unmutes.
    const bool value = Text(mute) == "true";
    TavroRtcCallback *callback = Callback();
    // The callback hears the new state before the presence record takes it. The presence is resent
    // even when the namespace names neither audio nor video, in which case it is unchanged.
    if (Contains(ns, "audio")) {
        if (callback) {
            callback->onMuteAudio(value);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_presence.audioMuted = value;
    } else if (Contains(ns, "video")) {
        if (callback) {
            callback->onMuteVideo(value);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_presence.videoMuted = value;
    }
    ResendPresence();
}

void TavroRtcSignal::HandleStage(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body)
{
    // No sender check is made here. Screen is set only by the exact text "true".
    const std::string stageJid = Attr(body, "jid");
    const bool screen = Attr(body, "screen") == "true";
    std::string ssrc;
    const tinyxml2::XMLElement *ssrcElement = message->FirstChildElement("ssrc");
    // Each optional child is read only when its namespace contains the expected word, and
    // otherwise it is left at its default.
    if (ssrcElement && Contains(Attr(ssrcElement, "xmlns"), "streamssrc")) {
        ssrc = Text(ssrcElement);
    }
    int splitScreen = 0;
    const tinyxml2::XMLElement *split = message->FirstChildElement("splitScreen");
    if (split && Contains(Attr(split, "xmlns"), "splitScreen")) {
        // A missing or non-integer splitScreen value counts as 0.
        if (split->QueryIntText(&splitScreen) != tinyxml2::XML_SUCCESS) {
            splitScreen = 0;
        }
    }
    std::string partipants;
    const tinyxml2::XMLElement *display = message->FirstChildElement("display");
    if (display && Contains(Attr(display, "xmlns"), "display")) {
        // The display text is passed on as it is, without parsing.
        partipants = Text(display);
    }
    if (TavroRtcCallback *callback = Callback()) {
        callback->onConferencePartipants(stageJid, screen, ssrc, splitScreen, partipants);
    }
}

void TavroRtcSignal::HandleChat(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body,
                                const tinyxml2::XMLElement *nick)
{
    const std::string from = Attr(message, "from");
    std::string type = Attr(message, "type");
    // The type is compared case-insensitively, so "GroupChat" counts as a group message.
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool group = type == "groupchat";
    std::string nickname;
    bool known = false;
    // An occupant is named by its room presence, or by the own nickname when the message is the
    // echo of the own send. TakeOwnEcho locks m_mutex itself, so it is called before the lock
    // here.
    if (IsOccupant(from)) {
        // Under the nickname that the room presence gave the occupant; the
        // echo of the own sending under the own.
        const bool echo = group && TakeOwnEcho(message);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (echo) {
            known = true;
            nickname = m_presence.nick;
        } else if (const user_info *user = FindUserLocked(from); user && !user->nickname.empty()) {
            known = true;
            nickname = user->nickname;
        }
    } else if (!group && IsService(from)) {
        known = true;
        nickname = tavro_text::Name(Text(nick));
    } else if (!group) {
        // A participant writing from its own address.
        std::lock_guard<std::mutex> lock(m_mutex);
        // The scan compares full real addresses and stops at the first match, even if that user
        // has no nickname yet, in which case the message is refused.
        for (const auto &occupant : m_occupantJids) {
            if (occupant.second == from) {
                const auto index = m_userIndex.find(occupant.first);
                if (index != m_userIndex.end() && !m_users[index->second].nickname.empty()) {
                    known = true;
                    nickname = m_users[index->second].nickname;
                }
                break;
            }
        }
    }
    // A message from an unknown sender is dropped, never shown under a nickname it chose itself.
    if (!known) {
        if (const auto line = Repeated(from, group ? "group chat refused" : "chat refused")) {
            LOG(WARNING) << "HandleChat: " << (group ? "group chat" : "chat") << " from \"" << Clip(from)
                         << "\", who is no participant of the joined room, ignored" << line;
        }
        return;
    }
    // A long message is cut: kept whole, a few of them hold the window for
    // seconds.
    const std::string text = Text(body);
    const std::string kept = tavro_text::ChatBody(text);
    // The log reports the original length in bytes against the limit in characters, so the two
    // numbers differ in unit.
    if (kept.size() != text.size()) {
        if (const auto line = Repeated(from, "long chat cut")) {
            LOG(WARNING) << "HandleChat: a message of " << text.size() << " bytes from \"" << Clip(from) << "\" cut to "
                         << tavro_text::kChatBodyLimit << " characters" << line;
        }
    }
    if (TavroRtcCallback *callback = Callback()) {
        callback->onChat(nickname, kept);
    }
}

void TavroRtcSignal::HandleRingCall(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *call)
{
    const std::string word = Attr(call, "type");
    const std::string from = Attr(message, "from");
    const std::string roomId = Attr(call, "roomID");
    const std::string nickname = tavro_text::Name(Attr(call, "nickname"));
    const std::string kind = RingWord(word);
    // A type with none of the known words is dropped without a log.
    if (kind.empty()) {
        return;
    }
    // An accept answers this client's invite, a join this client's accept;
    // a peer's own invite makes nothing of its own pending.
    const std::string peer = BareJid(from);
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An accept is taken only for a peer this client invited, and erasing the entry makes a
        // second accept count as unsolicited. A join likewise needs this client's earlier accept.
        // A peer's invite or processed notice changes nothing here.
        if (kind == "accept") {
            pending = m_invitedPeers.erase(peer) > 0;
        } else if (kind == "join") {
            pending = m_acceptedPeers.erase(peer) > 0;
        } else if (kind == "reject" || kind == "busy") {
            m_invitedPeers.erase(peer);
            m_acceptedPeers.erase(peer);
        }
    }
    if ((kind == "accept" || kind == "join") && !pending) {
        if (const auto line = Repeated(from, "call " + kind + " refused")) {
            LOG(WARNING) << "HandleRingCall: " << kind << " from " << Clip(from) << ", to which this client "
                         << (kind == "accept" ? "sent no invite" : "accepted no invite") << ", ignored" << line;
        }
        return;
    }
    // A processed notice is taken only from another resource of this user. For example, own
    // "u@host/pc" accepts one from "u@host/phone".
    if (kind == "processed" && peer != BareJid(OwnJid())) {
        if (const auto line = Repeated(from, "call processed refused")) {
            LOG(WARNING) << "HandleRingCall: processed from " << Clip(from) << ", not this user's own address, ignored"
                         << line;
        }
        return;
    }
    TavroRtcCallback *callback = Callback();
    if (!callback) {
        return;
    }
    // Each kind receives only the attributes its sender writes: callType and password for an
    // invite, isCaller for a reject, and password for a join. A processed notice receives only the
    // sender and the type.
    if (kind == "invite") {
        callback->onRingCall(from, word, roomId, nickname, IntAttribute(call, "callType"), 0,
                             Attr(call, "meetPassword"));
    } else if (kind == "accept" || kind == "busy") {
        callback->onRingCall(from, word, roomId, nickname, 0, 0, "");
    } else if (kind == "reject") {
        callback->onRingCall(from, word, roomId, nickname, 0, IntAttribute(call, "isCaller"), "");
    } else if (kind == "join") {
        callback->onRingCall(from, word, roomId, nickname, 0, 0, Attr(call, "meetPassword"));
    } else {
        callback->onRingCall(from, word, "", "", 0, 0, "");
    }
}

void TavroRtcSignal::HandleGrantAdmin(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body)
{
    // Grants naming another endpoint are ignored before any sender check.
    if (GetResource(Attr(body, "jid")) != Endpoint()) {
        return;
    }
    const std::string from = Attr(message, "from");
    // The service may name this endpoint before the old moderator's grant
    // arrives; that grant, of what the service already vouched for, is
    // taken from the moderator it replaced.
    std::string moderator;
    std::string previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        moderator = m_moderatorJid;
        previous = m_previousModeratorJid;
    }
    // If the service has already named an address whose resource is this endpoint, a grant from
    // the moderator it replaced is still taken, even though that sender no longer passes
    // MayControl.
    const bool handedOn = ResourceOf(moderator) == Endpoint() && IsModerator(from, previous);
    if (!MayControl(from) && !handedOn) {
        if (const auto line = Repeated(from, "grant refused")) {
            LOG(WARNING) << "HandleGrantAdmin: ignored, sent by " << Clip(from) << ", who is no moderator" << line;
        }
        return;
    }
    if (TavroRtcCallback *callback = Callback()) {
        callback->onGrantAdmin();
    }
    // Answered only after the callback has run.
    sendModerator(std::string());
}

void TavroRtcSignal::HandleEject(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *)
{
    const std::string from = Attr(message, "from");
    // The eject body is not read. Once the sender passes, the callback fires.
    if (!MayControl(from)) {
        if (const auto line = Repeated(from, "eject refused")) {
            LOG(WARNING) << "HandleEject: ignored, sent by " << Clip(from) << ", who is no moderator" << line;
        }
        return;
    }
    if (TavroRtcCallback *callback = Callback()) {
        callback->onKickout();
    }
}

void TavroRtcSignal::HandleChangeNickname(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body)
{
    const std::string from = Attr(message, "from");
    if (!MayControl(from)) {
        if (const auto line = Repeated(from, "rename refused")) {
            LOG(WARNING) << "HandleChangeNickname: ignored, sent by " << Clip(from) << ", who is no moderator" << line;
        }
        return;
    }
    const std::string nickname = tavro_text::Name(Text(body));
    // The nickname goes into the own presence and into echo keys, so a line break is refused here
    // just as the senders refuse one.
    if (HasLineBreak({&nickname})) {
        if (const auto line = Repeated(from, "rename with a line break refused")) {
            LOG(WARNING) << "HandleChangeNickname: ignored, the nickname holds a line break" << line;
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored before the resend, so that the presence sent out carries the new name.
        m_presence.nick = nickname;
    }
    if (TavroRtcCallback *callback = Callback()) {
        callback->onChangeNickname(nickname);
    }
    ResendPresence();
}

void TavroRtcSignal::HandleHandsUp(const tinyxml2::XMLElement *message, const tinyxml2::XMLElement *body)
{
    // Hands go up over REST; the service relays them as its own messages.
    const std::string from = Attr(message, "from");
    // Moderators are refused here. Only the service may relay a raised hand.
    if (!IsService(from)) {
        if (const auto line = Repeated(from, "hands up refused")) {
            LOG(WARNING) << "HandleHandsUp: ignored, sent by " << Clip(from) << ", which is not the service" << line;
        }
        return;
    }
    if (TavroRtcCallback *callback = Callback()) {
        // Passes the body's type attribute, its text and its cleaned nickname attribute.
        callback->onHandsUp(Attr(body, "type"), Text(body), tavro_text::Name(Attr(body, "nickname")));
    }
}
