// The room router of the local conference service (see room_router.h).
#include "tavro_test/room_router.h"

#include <tinyxml2.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace tavro_test {

namespace {

const char kFocusNs[] = "http://jitsi.org/protocol/focus";

// Returns the attribute's value, or an empty string when the element is null or lacks the
// attribute, so callers cannot tell an absent attribute from an empty one.
std::string attr(const tinyxml2::XMLElement *element, const char *name)
{
    const char *value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// Cuts at the first '/', so "u@d/e" gives "u@d"; an address with no '/' comes back whole.
std::string bareOf(const std::string &jid)
{
    return jid.substr(0, jid.find('/'));
}

// For "u@d/e" this gives "e"; with no '/' the result is empty, which callers read as "no
// resource".
std::string resourceOf(const std::string &jid)
{
    const size_t slash = jid.find('/');
    return slash == std::string::npos ? std::string() : jid.substr(slash + 1);
}

std::string print(const tinyxml2::XMLDocument &doc)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating null, so one is dropped to keep it out of the string; an
    // empty printer gives an empty string.
    return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

// The stanza with its "from" replaced.
std::string withFrom(tinyxml2::XMLDocument &doc, const std::string &from)
{
    // Changes the document in place, so the next print of `doc` also carries this sender; the root
    // element must exist.
    doc.RootElement()->SetAttribute("from", from.c_str());
    return print(doc);
}

// Builds the presence a room member receives when `occupant` leaves: addressed to that member's
// own address, with the leaver's real address in an item whose role is "none".
std::string unavailableFrom(const std::string &occupant, const std::string &realJid, const std::string &to)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *presence = doc.NewElement("presence");
    doc.InsertEndChild(presence);
    presence->SetAttribute("xmlns", "jabber:client");
    presence->SetAttribute("from", occupant.c_str());
    presence->SetAttribute("to", to.c_str());
    presence->SetAttribute("type", "unavailable");
    addOccupantItem(presence, realJid, "none");
    return print(doc);
}

const char kMucUserNs[] = "http://jabber.org/protocol/muc#user";

} // namespace

// Appends a muc#user <x> holding one <item> that carries the real address, affiliation "none" and
// the given role; elements are made by the presence's own document so they can be inserted into
// it.
void addOccupantItem(tinyxml2::XMLElement *presence, const std::string &realJid, const char *role)
{
    tinyxml2::XMLDocument *doc = presence->GetDocument();
    tinyxml2::XMLElement *x = doc->NewElement("x");
    presence->InsertEndChild(x);
    x->SetAttribute("xmlns", kMucUserNs);
    tinyxml2::XMLElement *item = doc->NewElement("item");
    x->InsertEndChild(item);
    item->SetAttribute("jid", realJid.c_str());
    item->SetAttribute("affiliation", "none");
    item->SetAttribute("role", role);
}

// Shared with the service's hook lambdas through a shared_ptr, so it stays alive while those hooks
// may still run, even after the RoomRouter itself is gone.
struct RoomRouter::State {
    // One open socket: its full address, the bare part, and the "endpoint" query value, which
    // becomes the resource of its address in a room.
    struct Connection {
        std::string jid;
        std::string bare;
        std::string endpoint;
    };
    using Outgoing = std::vector<std::pair<int, std::string>>;

    ConferenceService *service = nullptr;
    RoomRouterOptions options;
    // Guards every container below; the service is never called and no hook is run while it is
    // held.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // Set by the router's destructor; from then on opens, frames, leaves and notices are ignored.
    bool detached = false;
    std::map<int, Connection> connections;
    // A connection has at most one entry, because join removes any earlier membership of the same
    // connection before adding the new one.
    std::vector<RoomMember> members;         // every room's members, in joining order
    std::map<int, std::string> lastPresence; // by connection, as the others received it
    std::vector<MemberHook> joinHooks;
    std::vector<MemberHook> leaveHooks;
    // Counter for the ids of control iqs; it is pre-incremented, so the first id is 1.
    int noticeIds = 0;

    // ---- needs mutex ----
    const RoomMember *memberOf(int id) const
    {
        // Linear scan; the returned pointer is valid only while the mutex is held and `members` is
        // unchanged.
        for (const auto &m : members) {
            if (m.connection == id) {
                return &m;
            }
        }
        return nullptr;
    }
    bool isRoom(const std::string &bare) const
    {
        // A room exists only through its members: once the last one leaves, the bare address no
        // longer counts as a room.
        return std::any_of(members.begin(), members.end(), [&](const RoomMember &m) { return m.room == bare; });
    }
    // Removes the member; the others' unavailable presences go to `out`.
    std::optional<RoomMember> removeMember(int id, Outgoing &out)
    {
        // Only the first match is removed, which is enough given at most one entry per connection.
        auto it = std::find_if(members.begin(), members.end(), [&](const RoomMember &m) { return m.connection == id; });
        if (it == members.end()) {
            return std::nullopt;
        }
        RoomMember gone = *it;
        members.erase(it);
        lastPresence.erase(id);
        for (const auto &m : members) {
            if (m.room == gone.room) {
                // Each member still in the room gets its own presence, addressed to that member's
                // real address.
                out.emplace_back(m.connection, unavailableFrom(gone.occupant, gone.jid, m.jid));
            }
        }
        // Wakes any waitForMembers caller so it can recheck its count.
        changed.notify_all();
        return gone;
    }

    // ---- without the mutex ----
    void push(const Outgoing &out)
    {
        // Called after the lock is released, so the service's push runs without the router's mutex
        // held.
        for (const auto &frame : out) {
            service->push(frame.first, frame.second);
        }
    }
    void runHooks(bool join, const RoomMember &member)
    {
        std::vector<MemberHook> hooks;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The hooks are copied under the lock and run outside it; a hook may therefore call
            // members() or addJoinHook() without deadlocking on the non-recursive mutex.
            hooks = join ? joinHooks : leaveHooks;
        }
        for (auto &hook : hooks) {
            hook(member);
        }
    }
    // After a member left: the leave hooks, then the notice "left" for the
    // service's other modules (the REST side knows the room's moderator).
    void afterLeave(const RoomMember &gone)
    {
        // Leave hooks run before the notice, so they see the member gone before other modules hear
        // of it.
        runHooks(false, gone);
        service->notice("left", {{"room", gone.room}, {"jid", gone.jid}, {"occupant", gone.occupant}});
    }

    void onOpen(int id, const WsConnection &conn);
    void onClose(int id);
    void onFrame(int id, const std::string &text);
    void onNotice(const std::string &kind, const ConferenceService::Fields &fields);

private:
    void join(int id, const Connection &sender, tinyxml2::XMLElement *iq, tinyxml2::XMLElement *conference);
    void leave(int id);
    void route(int id, const Connection &sender, tinyxml2::XMLDocument &doc);
};

void RoomRouter::State::onOpen(int id, const WsConnection &conn)
{
    Connection c;
    // The address and endpoint are worked out before taking the lock; a repeated open of the same
    // id simply overwrites the entry.
    c.jid = connectionJid(conn);
    c.bare = bareOf(c.jid);
    auto endpoint = conn.query.find("endpoint");
    c.endpoint = endpoint == conn.query.end() ? std::string() : endpoint->second;
    std::lock_guard<std::mutex> lock(mutex);
    if (!detached) {
        connections[id] = c;
    }
}

void RoomRouter::State::onClose(int id)
{
    // The membership is dropped first, while the connection is still listed, so the room hears the
    // unavailable presences; the entry is erased even after detach.
    leave(id);
    std::lock_guard<std::mutex> lock(mutex);
    connections.erase(id);
}

void RoomRouter::State::leave(int id)
{
    Outgoing out;
    std::optional<RoomMember> gone;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // After detach nothing is removed or sent, and no hooks run.
        if (detached) {
            return;
        }
        gone = removeMember(id, out);
    }
    // The unavailable presences go out before the leave hooks and the "left" notice.
    push(out);
    if (gone) {
        afterLeave(*gone);
    }
}

void RoomRouter::State::onFrame(int id, const std::string &text)
{
    // Only frames that start with '<' are treated as XML; anything else is dropped silently.
    if (text.empty() || text[0] != '<') {
        return; // "ping" and other keep-alive words
    }
    Connection sender;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (detached) {
            return;
        }
        auto it = connections.find(id);
        if (it == connections.end()) {
            // Frames from a connection that was never opened here are ignored.
            return;
        }
        // A copy is taken so the rest of the handling needs no lock.
        sender = it->second;
    }
    tinyxml2::XMLDocument doc;
    // Frames that fail to parse or have no root element are dropped without any reply.
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        return;
    }
    tinyxml2::XMLElement *root = doc.RootElement();
    if (std::string(root->Name()) == "iq") {
        tinyxml2::XMLElement *conference = root->FirstChildElement("conference");
        // A focus-namespace conference iq is handled here and never routed: a "leave" type leaves,
        // a "set" naming a room joins, and anything else is dropped.
        if (conference && attr(conference, "xmlns") == kFocusNs) {
            if (attr(conference, "type") == "leave") {
                leave(id);
            } else if (attr(root, "type") == "set" && !attr(conference, "room").empty()) {
                join(id, sender, root, conference);
            }
            return;
        }
    }
    route(id, sender, doc);
}

void RoomRouter::State::join(int id, const Connection &sender, tinyxml2::XMLElement *iq,
                             tinyxml2::XMLElement *conference)
{
    RoomMember member;
    member.connection = id;
    member.jid = sender.jid;
    member.endpoint = sender.endpoint;
    member.room = bareOf(attr(conference, "room"));
    member.occupant = member.room + "/" + sender.endpoint;
    member.focus = attr(iq, "to");
    for (auto *p = conference->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
        // When several "nick" properties are present, the last one wins.
        if (attr(p, "name") == "nick") {
            member.nickname = attr(p, "value");
        }
    }

    // The success answer is built outside the lock; if the endpoint turns out to be taken, it is
    // rewritten in place into an error.
    tinyxml2::XMLDocument result;
    tinyxml2::XMLElement *answer = result.NewElement("iq");
    result.InsertEndChild(answer);
    answer->SetAttribute("xmlns", "jabber:client");
    answer->SetAttribute("type", "result");
    answer->SetAttribute("from", member.focus.c_str());
    answer->SetAttribute("to", sender.jid.c_str());
    answer->SetAttribute("id", attr(iq, "id").c_str());
    tinyxml2::XMLElement *ready = result.NewElement("conference");
    answer->InsertEndChild(ready);
    ready->SetAttribute("xmlns", kFocusNs);
    ready->SetAttribute("room", member.room.c_str());
    ready->SetAttribute("ready", "true");
    ready->SetAttribute("focusjid", member.focus.c_str());

    Outgoing out;
    std::optional<RoomMember> previous;
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The endpoint "focus" is always reserved; another member counts only when it is in the
        // same room with the same endpoint, so a connection rejoining its own room is never in
        // conflict with itself.
        const bool taken = member.endpoint == "focus" ||
                           std::any_of(members.begin(), members.end(), [&](const RoomMember &m) {
                               return m.room == member.room && m.endpoint == member.endpoint && m.connection != id;
                           });
        // Without uniqueEndpoints a clash is allowed, and two members can share an occupant
        // address.
        if (options.uniqueEndpoints && taken) {
            // As a multi-user room answers a nickname in use.
            answer->SetAttribute("type", "error");
            // The error keeps <conference room="..."> but drops the ready flag and the focus
            // address.
            ready->DeleteAttribute("ready");
            ready->DeleteAttribute("focusjid");
            tinyxml2::XMLElement *error = result.NewElement("error");
            answer->InsertEndChild(error);
            error->SetAttribute("type", "cancel");
            tinyxml2::XMLElement *conflict = result.NewElement("conflict");
            error->InsertEndChild(conflict);
            conflict->SetAttribute("xmlns", "urn:ietf:params:xml:ns:xmpp-stanzas");
            out.emplace_back(id, print(result));
            refused = true;
        } else {
            // Joining again, whether the same room or another, first leaves the old room; its
            // members get unavailable presences queued before the result.
            previous = removeMember(id, out);
            out.emplace_back(id, print(result));
            // The newcomer is not in `members` yet, so it receives every existing member's last
            // presence but never its own.
            for (const auto &m : members) {
                if (m.room == member.room) {
                    auto presence = lastPresence.find(m.connection);
                    if (presence != lastPresence.end()) {
                        out.emplace_back(id, presence->second);
                    }
                }
            }
            members.push_back(member);
            changed.notify_all();
        }
    }
    if (!refused) {
        // Told before the member learns that it is in: what it asks next may
        // depend on it.
        service->notice("joined", {{"room", member.room}, {"jid", member.jid}, {"occupant", member.occupant}});
    }
    // The order is: result, earlier presences, then the leave of any old room and the join hooks.
    push(out);
    if (refused) {
        // A refused join sends only the error: no notice and no hooks.
        return;
    }
    if (previous) {
        afterLeave(*previous);
    }
    runHooks(true, member);
}

void RoomRouter::State::route(int id, const Connection &sender, tinyxml2::XMLDocument &doc)
{
    tinyxml2::XMLElement *root = doc.RootElement();
    const std::string name = root->Name();
    const std::string to = attr(root, "to");
    const std::string toBare = bareOf(to);
    const std::string toResource = resourceOf(to);
    Outgoing out;
    bool leaving = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const RoomMember *self = memberOf(id);
        // The target counts as a room when members are in it, or when the sender itself sits
        // there.
        const bool toRoom = isRoom(toBare) || (self && self->room == toBare);
        if (toRoom && (name == "presence" || (name == "message" && toResource.empty()))) {
            // Room presence and messages to the room: members only.
            if (!self || self->room != toBare) {
                // Non-members cannot write to a room or send presence to it; such stanzas are
                // dropped without an answer.
                return;
            }
            if (name == "presence" && attr(root, "type") == "unavailable") {
                // Nothing is queued here; leave() below sends the unavailable presences to the
                // rest of the room.
                leaving = true;
            } else {
                if (name == "presence") {
                    // The room's record of the sender replaces any that it wrote.
                    for (tinyxml2::XMLElement *x = root->FirstChildElement("x"); x;) {
                        tinyxml2::XMLElement *next = x->NextSiblingElement("x");
                        if (attr(x, "xmlns") == kMucUserNs) {
                            root->DeleteChild(x);
                        }
                        x = next;
                    }
                    addOccupantItem(root, self->jid, "participant");
                }
                // Every member sees the sender by its room address, not by its real address.
                const std::string text = withFrom(doc, self->occupant);
                // A groupchat message is echoed back to its sender too; other room stanzas go only
                // to the other members.
                const bool everyone = name == "message" && attr(root, "type") == "groupchat";
                for (const auto &m : members) {
                    if (m.room == self->room && (everyone || m.connection != id)) {
                        out.emplace_back(m.connection, text);
                    }
                }
                if (name == "presence") {
                    // Kept so that members who join later receive it from join().
                    lastPresence[id] = text;
                }
            }
        } else if (toRoom) {
            // One member, by its address in the room.
            const std::string from = self && self->room == toBare ? self->occupant : sender.jid;
            for (const auto &m : members) {
                // The resource is matched against endpoints, so when endpoints are not unique,
                // every member with that endpoint receives a copy.
                if (m.room == toBare && m.endpoint == toResource) {
                    out.emplace_back(m.connection, withFrom(doc, from));
                }
            }
        } else if (!toBare.empty()) {
            // A user: every connection, or the one with that full address.
            std::string text;
            for (const auto &c : connections) {
                // A presence is never sent back to the connection that sent it; other stanzas to
                // one's own address are.
                const bool self = c.first == id && name == "presence";
                if (!self && c.second.bare == toBare && (toResource.empty() || c.second.jid == to)) {
                    if (text.empty()) {
                        // Rewritten once and shared, since each matching copy carries the same
                        // sender.
                        text = withFrom(doc, sender.jid);
                    }
                    out.emplace_back(c.first, text);
                }
            }
        }
    }
    // Leaving runs after the lock is released, because leave() takes the mutex itself.
    if (leaving) {
        leave(id);
        return;
    }
    push(out);
}

namespace {

// A missing key reads as an empty string.
std::string field(const ConferenceService::Fields &fields, const char *key)
{
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}

// An iq of the conference component to one member, holding `child`.
std::string componentSet(int id, const std::string &component, const std::string &to, tinyxml2::XMLDocument &doc,
                         tinyxml2::XMLElement *child)
{
    tinyxml2::XMLElement *iq = doc.NewElement("iq");
    doc.InsertEndChild(iq);
    iq->SetAttribute("xmlns", "jabber:client");
    iq->SetAttribute("type", "set");
    // For example, id 3 gives "ctrl3".
    iq->SetAttribute("id", ("ctrl" + std::to_string(id)).c_str());
    iq->SetAttribute("from", component.c_str());
    iq->SetAttribute("to", to.c_str());
    // The child must come from `doc`, because tinyxml2 nodes belong to the document that made
    // them.
    iq->InsertEndChild(child);
    return print(doc);
}

// A control notice of the conference component to one member:
// <iq type="set"><conferenceCtrl xmlns="NS" moderator="true">TEXT</...></iq>,
// the moderator flag only on a moderator notice.
std::string controlNotice(int id, const std::string &component, const std::string &to, const char *xmlns,
                          bool moderatorFlag, const std::string &text)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *ctrl = doc.NewElement("conferenceCtrl");
    ctrl->SetAttribute("xmlns", xmlns);
    if (moderatorFlag) {
        ctrl->SetAttribute("moderator", "true");
    }
    ctrl->SetText(text.c_str());
    return componentSet(id, component, to, doc, ctrl);
}

// The service's unmute of a member's microphone.
std::string controlUnmute(int id, const std::string &component, const std::string &to)
{
    // Turns the member's microphone mute off, carried in the same kind of component iq as the
    // notices.
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *mute = doc.NewElement("mute");
    mute->SetAttribute("xmlns", "http://jitsi.org/jitmeet/audio");
    mute->SetText("false");
    return componentSet(id, component, to, doc, mute);
}

} // namespace

void RoomRouter::State::onNotice(const std::string &kind, const ConferenceService::Fields &fields)
{
    const std::string room = field(fields, "room");
    // The service speaks from its conference component (the room's domain).
    const std::string component = room.substr(room.find('@') + 1);
    Outgoing out;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (detached) {
            return;
        }
        if (kind == "moderator") {
            // The new moderator by its own address: a member named by its
            // address in the room is looked up.
            std::string moderator = field(fields, "jid");
            for (const auto &m : members) {
                if (m.room == room && m.occupant == moderator) {
                    moderator = m.jid;
                }
            }
            for (const auto &m : members) {
                if (m.room != room) {
                    continue;
                }
                // Each member's notice gets its own id from the shared counter.
                out.emplace_back(m.connection,
                                 controlNotice(++noticeIds, component, m.jid,
                                               "http://igniterealtime.org/protocol/moderator", true, moderator));
            }
        } else if (kind == "toClose") {
            // The closing warning goes to the room's moderator only (named by
            // its own address or its address in the room).
            const std::string moderator = field(fields, "jid");
            for (const auto &m : members) {
                // Only a member whose real or room address matches receives it; if none matches,
                // nothing is sent.
                if (m.room != room || (m.jid != moderator && m.occupant != moderator)) {
                    continue;
                }
                out.emplace_back(m.connection, controlNotice(++noticeIds, component, m.jid,
                                                             "http://igniterealtime.org/protocol/toClose", false,
                                                             field(fields, "value")));
            }
        } else if (kind == "lostModerator") {
            // The room's moderator left: every member that stays is told,
            // with the address that left.
            for (const auto &m : members) {
                // The moderator has already been removed from `members`, so only the remaining
                // members are told.
                if (m.room != room) {
                    continue;
                }
                out.emplace_back(m.connection, controlNotice(++noticeIds, component, m.jid,
                                                             "http://igniterealtime.org/protocol/lostModerator", false,
                                                             field(fields, "jid")));
            }
        } else if (kind == "handsUp") {
            for (const auto &m : members) {
                if (m.room != room) {
                    continue;
                }
                tinyxml2::XMLDocument doc;
                tinyxml2::XMLElement *message = doc.NewElement("message");
                doc.InsertEndChild(message);
                message->SetAttribute("xmlns", "jabber:client");
                message->SetAttribute("type", "chat");
                message->SetAttribute("from", component.c_str());
                message->SetAttribute("to", m.jid.c_str());
                tinyxml2::XMLElement *body = doc.NewElement("body");
                message->InsertEndChild(body);
                body->SetAttribute("xmlns", "http://igniterealtime.org/protocol/handsUp");
                body->SetAttribute("type", field(fields, "action").c_str());
                // The nickname attribute is left out when the notice carries none.
                if (!field(fields, "nickname").empty()) {
                    body->SetAttribute("nickname", field(fields, "nickname").c_str());
                }
                body->SetText(field(fields, "jid").c_str());
                out.emplace_back(m.connection, print(doc));
                // Only the member whose hand was granted also gets the unmute iq, right after its
                // copy of the message.
                if (field(fields, "action") == "agree" &&
                    (m.jid == field(fields, "jid") || m.occupant == field(fields, "jid"))) {
                    // A granted hand: the service unmutes the member's microphone.
                    out.emplace_back(m.connection, controlUnmute(++noticeIds, component, m.jid));
                }
            }
        }
    }
    // Unknown notice kinds reach this point with nothing queued.
    push(out);
}

// ---- RoomRouter ----

RoomRouter::RoomRouter(ConferenceService &service, RoomRouterOptions options)
    : m_service(service), m_state(std::make_shared<State>())
{
    // Options and service are stored before the hooks are added, because a hook may fire as soon
    // as it is registered.
    m_state->service = &service;
    m_state->options = options;
    // The lambdas capture this shared_ptr, not `this`, so they stay valid after the router is
    // destroyed.
    std::shared_ptr<State> state = m_state;
    service.addOpenHook([state](int id, const WsConnection &conn) { state->onOpen(id, conn); });
    service.addFrameHook([state](int id, const std::string &text) { state->onFrame(id, text); });
    service.addCloseHook([state](int id, const WsConnection &) { state->onClose(id); });
    service.addNoticeHook(
        [state](const std::string &kind, const ConferenceService::Fields &fields) { state->onNotice(kind, fields); });
    // Connections that opened before the router existed.
    for (int id : service.connections()) {
        if (auto conn = service.connection(id)) {
            // A connection that opens between the hooks being added and this loop is registered
            // twice; the second time just overwrites the same entry.
            m_state->onOpen(id, *conn);
        }
    }
}

RoomRouter::~RoomRouter()
{
    // The service still holds the hooks; marking the state as detached makes them do nothing, and
    // clearing the lists stops user callbacks from running later.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->detached = true;
    m_state->joinHooks.clear();
    m_state->leaveHooks.clear();
}

void RoomRouter::addJoinHook(MemberHook hook)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->joinHooks.push_back(std::move(hook));
}

void RoomRouter::addLeaveHook(MemberHook hook)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->leaveHooks.push_back(std::move(hook));
}

std::vector<std::string> RoomRouter::rooms() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<std::string> out;
    for (const auto &m : m_state->members) {
        // Rooms come out in the order their first member joined, each once.
        if (std::find(out.begin(), out.end(), m.room) == out.end()) {
            out.push_back(m.room);
        }
    }
    return out;
}

std::vector<RoomMember> RoomRouter::members(const std::string &room) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<RoomMember> out;
    for (const auto &m : m_state->members) {
        if (m.room == room) {
            // Copies are returned, so the caller keeps them after the lock is released.
            out.push_back(m);
        }
    }
    return out;
}

std::optional<RoomMember> RoomRouter::member(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const RoomMember *m = m_state->memberOf(connection);
    return m ? std::optional<RoomMember>(*m) : std::nullopt;
}

bool RoomRouter::waitForMembers(const std::string &room, size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // The count must match exactly, so waiting for 2 while 3 are in waits until one leaves; the
    // predicate is checked first and after every join or removal, and false means the timeout
    // passed.
    return m_state->changed.wait_for(lock, timeout, [&] {
        return static_cast<size_t>(std::count_if(m_state->members.begin(), m_state->members.end(),
                                                 [&](const RoomMember &m) { return m.room == room; })) == count;
    });
}

bool RoomRouter::sendTo(int connection, const std::string &text)
{
    // Goes straight to the service and bypasses the router state; the result is the service's
    // answer.
    return m_service.push(connection, text);
}

int RoomRouter::sendToRoom(const std::string &room, const std::string &text, int except)
{
    int sent = 0;
    // The members are copied under the lock and then pushed without it; the count includes only
    // pushes that succeeded.
    for (const auto &m : members(room)) {
        if (m.connection != except && m_service.push(m.connection, text)) {
            ++sent;
        }
    }
    return sent;
}

std::string RoomRouter::connectionJid(const WsConnection &conn)
{
    auto value = [&](const char *key) {
        auto it = conn.query.find(key);
        return it == conn.query.end() ? std::string() : it->second;
    };
    // For uid "u1", domain "d" and endpoint "e" this gives "u1@d/e"; missing keys leave empty
    // parts, so no query at all gives "@/".
    return value("uid") + "@" + value("domain") + "/" + value("endpoint");
}

} // namespace tavro_test
