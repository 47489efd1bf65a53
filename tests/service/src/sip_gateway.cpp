// The SIP gateway of the local conference service (see sip_gateway.h).
#include "tavro_test/sip_gateway.h"

#include "tavro_test/demo_participants.h"

#include <tinyxml2.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace tavro_test {

namespace {

// Frames that do not contain this namespace anywhere are dropped before any XML parsing, and dial
// and hangup children must also carry it as their xmlns.
const char kRayoNs[] = "urn:xmpp:rayo:1";

// Gives an empty string for a missing element or attribute, so callers compare against "" instead
// of checking for null.
std::string attr(const tinyxml2::XMLElement *element, const char *name)
{
    const char *value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// The value of a Rayo header child.
std::string header(const tinyxml2::XMLElement *parent, const std::string &name)
{
    // Only the first header child whose name matches is used; an empty string comes back when none
    // matches.
    for (const tinyxml2::XMLElement *h = parent->FirstChildElement("header"); h; h = h->NextSiblingElement("header")) {
        if (attr(h, "name") == name) {
            return attr(h, "value");
        }
    }
    return std::string();
}

// A dial target starting with sip: or h323: is kept whole as the nickname; otherwise the part
// before '@' is used, e.g. "1234@pbx" gives "1234", and a target with no '@' is kept whole because
// find returns npos.
std::string nicknameFor(const std::string &dial)
{
    if (dial.rfind("sip:", 0) == 0 || dial.rfind("h323:", 0) == 0) {
        return dial;
    }
    return dial.substr(0, dial.find('@'));
}

// The acknowledgement echoes the request id and answers from the gateway address the request was
// sent to.
std::string result(const std::string &id, const std::string &from, const std::string &to)
{
    return "<iq xmlns=\"jabber:client\" type=\"result\" id=\"" + id + "\" from=\"" + from + "\" to=\"" + to + "\"/>";
}

std::string unavailable(const std::string &occupant, const std::string &to)
{
    return "<presence xmlns=\"jabber:client\" from=\"" + occupant + "\" to=\"" + to + "\" type=\"unavailable\"/>";
}

// The call appears as an ordinary room occupant under its own resource, with the user id
// "gateway".
DemoParticipant participantOf(const GatewayCall &call)
{
    DemoParticipant p;
    p.media.resource = call.resource;
    p.userId = "gateway";
    p.nickname = call.nickname;
    return p;
}

} // namespace

// Shared by pointer with the registered hooks, so they stay valid after the SipGateway is
// destroyed; the detached flag then turns them into no-ops.
struct SipGateway::State {
    ConferenceService *service = nullptr;
    RoomRouter *router = nullptr;
    mutable std::mutex mutex;
    bool detached = false;
    std::vector<GatewayCall> calls;
    // Only ever grows, so resources are not reused within one gateway: the first dial gets
    // "ep-gw-1", the next "ep-gw-2".
    int nextCall = 1;

    void onFrame(int id, const std::string &text);
    void onJoin(const RoomMember &member);
    void onLeaveRoom(const RoomMember &member);
};

void SipGateway::State::onFrame(int id, const std::string &text)
{
    if (text.find(kRayoNs) == std::string::npos) {
        return;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        return;
    }
    const tinyxml2::XMLElement *iq = doc.RootElement();
    const std::string to = attr(iq, "to");
    // Only iq stanzas addressed to a JID starting with "sip-gateway." are handled.
    if (std::string(iq->Name()) != "iq" || to.rfind("sip-gateway.", 0) != 0) {
        return;
    }
    const tinyxml2::XMLElement *dial = iq->FirstChildElement("dial");
    const tinyxml2::XMLElement *hangup = iq->FirstChildElement("hangup");
    if ((dial && attr(dial, "xmlns") != kRayoNs) || (hangup && attr(hangup, "xmlns") != kRayoNs)) {
        return;
    }
    // A connection the router does not know gets no reply, and nothing changes.
    const std::optional<RoomMember> sender = router->member(id);
    std::vector<std::pair<int, std::string>> out;
    if (sender) {
        out.emplace_back(id, result(attr(iq, "id"), to, sender->jid));
    }
    {
        // Frames are collected in out and pushed only after this block ends, so service->push
        // never runs while the mutex is held; when detached, even the queued result is dropped.
        std::lock_guard<std::mutex> lock(mutex);
        if (detached || !sender) {
            return;
        }
        if (dial) {
            GatewayCall call;
            call.room = sender->room;
            call.dial = attr(dial, "to");
            call.resource = "ep-gw-" + std::to_string(nextCall++);
            call.nickname = nicknameFor(call.dial);
            calls.push_back(call);
            // Every current member of the room, the dialler included, gets the new participant's
            // presence.
            for (const RoomMember &m : router->members(call.room)) {
                out.emplace_back(m.connection, demoPresence(participantOf(call), call.room, m.jid));
            }
        } else if (hangup) {
            // The call to end is the one in the sender's room whose dialled string equals the
            // JvbHandUpName header; only the first match is removed, and with no match only the
            // result is sent.
            const std::string number = header(hangup, "JvbHandUpName");
            auto it = std::find_if(calls.begin(), calls.end(),
                                   [&](const GatewayCall &c) { return c.room == sender->room && c.dial == number; });
            if (it != calls.end()) {
                for (const RoomMember &m : router->members(it->room)) {
                    // The occupant address is the room followed by "/" and the call's resource,
                    // the same resource its presence used.
                    out.emplace_back(m.connection, unavailable(it->room + "/" + it->resource, m.jid));
                }
                calls.erase(it);
            }
        }
    }
    for (const auto &frame : out) {
        service->push(frame.first, frame.second);
    }
}

// A member who joins later is sent a presence for each call already active in its room.
void SipGateway::State::onJoin(const RoomMember &member)
{
    std::vector<std::string> out;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (detached) {
            return;
        }
        for (const GatewayCall &call : calls) {
            if (call.room == member.room) {
                out.push_back(demoPresence(participantOf(call), call.room, member.jid));
            }
        }
    }
    for (const std::string &frame : out) {
        service->push(member.connection, frame);
    }
}

void SipGateway::State::onLeaveRoom(const RoomMember &member)
{
    // A room that its last client left ends its calls.
    std::lock_guard<std::mutex> lock(mutex);
    // Calls are dropped only when the router reports no members left in the room, and no
    // unavailable presence is sent because there is nobody in the room to receive it.
    if (detached || !router->members(member.room).empty()) {
        return;
    }
    calls.erase(std::remove_if(calls.begin(), calls.end(), [&](const GatewayCall &c) { return c.room == member.room; }),
                calls.end());
}

// Each hook captures its own copy of the shared pointer, so State lives as long as any registered
// hook does.
SipGateway::SipGateway(ConferenceService &service, RoomRouter &router) : m_state(std::make_shared<State>())
{
    m_state->service = &service;
    m_state->router = &router;
    std::shared_ptr<State> state = m_state;
    service.addFrameHook([state](int id, const std::string &text) { state->onFrame(id, text); });
    router.addJoinHook([state](const RoomMember &member) { state->onJoin(member); });
    router.addLeaveHook([state](const RoomMember &member) { state->onLeaveRoom(member); });
}

// The hooks stay registered; setting detached under the lock makes every later hook call return
// without acting.
SipGateway::~SipGateway()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->detached = true;
}

// Returns a copy taken under the lock, so callers can read it while hooks keep running.
std::vector<GatewayCall> SipGateway::calls() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->calls;
}

} // namespace tavro_test
