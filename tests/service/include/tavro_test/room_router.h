// The room router of the local conference service: conference rooms and the
// stanzas between their members. Test infrastructure only.
//
// A client joins a room with the focus conference request (an iq with a focus
// "conference" child, whatever its "to"); the router raises the notice
// "joined" (room, jid, occupant) for the service's other modules, answers
// the request with the iq result (ready "true", from the address the request
// went to), sends the new member the last room presence of every other
// member, and then runs the join hooks (the focus hangs its session-initiate
// there).
//
// A member's address in the room is its endpoint, which is unique in the
// room as a nickname is in a multi-user room: a join whose endpoint another
// member of that room holds, or whose endpoint is "focus" (the focus's own),
// is answered with a "conflict" error and changes nothing
// (RoomRouterOptions::uniqueEndpoints turns this off, for tests of clients
// that meet a service which allows it).
//
// Routing, with every "from" set by the router (a client cannot speak for
// another address):
// - room presence (to the room's address) goes to the other members, from
//   the sender's address in the room (room "/" endpoint), with the room's
//   own record of the sender (an x in the muc#user namespace whose item
//   names the sender's own address as "jid"; one that the sender wrote is
//   dropped), and is kept for later members; so are the unavailable
//   presences that the router sends when a member leaves;
// - a message to the room's address goes to every member, the sender
//   included, when it is a group chat, and to every other member otherwise,
//   from the sender's address in the room;
// - a stanza to a member's address in a room (room "/" endpoint) reaches that
//   member, from the sender's address in the room when both are in it;
// - a stanza to a user's bare address (uid "@" domain) reaches every
//   connection of that user, to a full address (uid "@" domain "/" endpoint)
//   that connection, from the sender's own full address;
// - anything else (Jingle to the focus, for instance) is left to the other
//   hooks.
// The service's own messages, on the REST side's notices: after a moderator
// grant or claim every member of the room receives the conference control
// of type "moderator" naming the new moderator (by the connection's own
// address), a hands-up request goes to every member as a chat message (an
// agreed one also unmutes the member's microphone: an audio mute "false"), and a
// closing warning (notice "toClose": room, the moderator's jid, value) goes
// to that member alone as the conference control of type "toClose", and
// when the room's moderator has left (notice "lostModerator": room, the
// address that left) every member that stays receives the conference
// control of type "lostModerator" naming that address, all from the room's
// conference component.
// A member leaves with the focus leave request, an unavailable presence to
// the room, or the end of its connection; the others then receive an
// unavailable presence from its address in the room, the leave hooks run,
// and the router raises the notice "left" (room, jid, occupant) for the
// service's other modules.
// A connection is a member of one room at a time; joining another room leaves
// the first.
//
// Threads: the router works in the service's open, frame and close hooks on
// the service's I/O thread. Its state is guarded by one mutex, never held
// while a frame is pushed or a hook runs; every public member may be called
// from any thread. The service's hooks keep the state alive, so the router
// may be destroyed before the service (it then stops routing).
#pragma once

#include "tavro_test/conference_service.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tinyxml2.h>

namespace tavro_test {

struct RoomMember {
    int connection = 0;
    std::string jid;      // the connection's own address: uid "@" domain "/" endpoint
    std::string endpoint; // the connection's endpoint
    std::string room;     // the room's bare address
    std::string occupant; // the member's address in the room: room "/" endpoint
    std::string nickname; // the "nick" property of the conference request
    std::string focus;    // where the conference request went (its "to")
};

struct RoomRouterOptions {
    // Refuse a join whose endpoint is taken in the room or is "focus".
    bool uniqueEndpoints = true;
};

// Adds the room's record of an occupant to a presence: x (muc#user) with
// one item whose jid is the occupant's real address, with the role given.
void addOccupantItem(tinyxml2::XMLElement *presence, const std::string &realJid, const char *role);

class RoomRouter {
public:
    explicit RoomRouter(ConferenceService &service, RoomRouterOptions options = {});
    ~RoomRouter();
    RoomRouter(const RoomRouter &) = delete;
    RoomRouter &operator=(const RoomRouter &) = delete;

    using MemberHook = std::function<void(const RoomMember &member)>;
    // Runs after a member joined: its join result and the others' room
    // presence have been pushed to it.
    void addJoinHook(MemberHook hook);
    // Runs after a member left; the others have been told.
    void addLeaveHook(MemberHook hook);

    std::vector<std::string> rooms() const;
    // The members of a room, in joining order.
    std::vector<RoomMember> members(const std::string &room) const;
    std::optional<RoomMember> member(int connection) const;
    // True once the room has exactly `count` members.
    bool waitForMembers(const std::string &room, size_t count, std::chrono::milliseconds timeout) const;

    // Pushes a frame to one connection (a member or not); false when it is
    // not open.
    bool sendTo(int connection, const std::string &text);
    // Pushes a frame to every member of the room except `except` (0: none);
    // the number of members it went to.
    int sendToRoom(const std::string &room, const std::string &text, int except = 0);

    // uid "@" domain "/" endpoint of a connection.
    static std::string connectionJid(const WsConnection &conn);

    struct State;

private:
    ConferenceService &m_service;
    std::shared_ptr<State> m_state;
};

} // namespace tavro_test
