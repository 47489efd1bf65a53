// The focus of the local conference service: the Jingle side of a
// conference. Test infrastructure only.
//
// After a client's conference request (an iq with a focus "conference" child
// sent to the focus's address) the focus sends that client a session-initiate
// with the conference's audio, video and data contents and the sources of the
// other participants, then checks what comes back: the session-accept, the
// transport-info messages and the client's own source-add and source-remove,
// each answered with an iq result. Tests can send source-add and
// source-remove of other participants.
//
// The clients of a room see each other as they see the other participants:
// once a client's session-accept has named its own audio and camera sources,
// the focus announces them to the other clients of the room (a source-add,
// owned by the client's address in the room, room "/" endpoint), and every
// later session-initiate for that room lists them. A client's own source-add
// and source-remove (its shared screen) are passed on to the others alike.
// When a client leaves, the others receive a source-remove of everything it
// had announced.
//
// The stage notification: a group chat message from the focus to every
// client of a room that says who is on the main screen, the layout and the
// streams on screen in the order of positions (see sendStage). The focus
// sends it when a client's session is accepted (the first one starts the
// conference), when a client leaves, when a room participant comes or goes
// (sendStage from the demo), and when the room's stage settings change: the
// service's notice "stage" (fields "room" and any of "stageJid", "screen",
// "splitScreen", "participants") or setStage. A client that starts sharing
// its screen (its source-add) is put on the stage with that screen; when it
// stops (its source-remove, or it leaves) the stage goes back to the
// participant and stream it showed before, unless the stage was changed in
// the meantime.
//
// Membership belongs to the room router: with a router, the focus starts a
// session for every member whose conference request went to the focus's
// address, once the router has answered the request. A focus without a
// router watches the conference requests itself and may answer them
// (FocusOptions::answerJoin).
//
// Threads: the focus works in the service's frame, open and close hooks on
// the service's I/O thread. Its state is guarded by one mutex, never held
// while a frame is pushed; every public member may be called from any
// thread. The hooks keep the state alive, so the focus may be destroyed
// before the service.
#pragma once

#include "tavro_test/conference_service.h"
#include "tavro_test/room_router.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro_test {

// One participant whose media the focus announces. Its stream label is
// resource "-stream" (tracks resource "-audio" and "-video"); its screen
// stream's label is resource "-screen".
struct FocusParticipant {
    std::string resource;    // the participant's resource in the room ("ep-bob")
    uint32_t audioSsrc = 0;  // 0: no audio source
    uint32_t videoSsrc = 0;  // 0: no camera source
    uint32_t rtxSsrc = 0;    // 0: no retransmission source for the camera
    uint32_t screenSsrc = 0; // 0: no screen source
};

// A participant of a room that is no client of the service (a demo
// participant): its media and its user id.
struct FocusRoomParticipant {
    FocusParticipant media;
    std::string userId;
};

// What a room shows, as the moderator set it through the service.
struct FocusStage {
    // The participant on the main screen (an address whose resource is the
    // participant's); empty or absent from the room: the first position.
    std::string stageJid;
    bool screen = false; // the stage participant's shared screen, not its camera
    int splitScreen = 0; // 0 surround, otherwise tiles
    // Comma-separated positions, each a user id, a resource or "polling"
    // (the next participant not yet placed); empty: everybody in the
    // default order.
    std::string positions;
};

// The order of positions of a room: `participants` in their default order
// (the room's clients in joining order, then the other participants),
// arranged by `stage`: the stage participant first, then the positions (or
// everybody else). Pure; what the stage notification lists.
struct FocusStageEntry {
    std::string address; // the client's own address, or room "/" resource
    std::string resource;
    std::string userId;
    uint32_t videoSsrc = 0;
    uint32_t screenSsrc = 0;
};
std::vector<FocusStageEntry> stageOrder(const std::vector<FocusStageEntry> &participants, const FocusStage &stage);

// The stage notification to `to` from `from`: the body (namespace "stage")
// names the stage participant's address and screen flag; the "ssrc",
// "splitScreen" and "display" children carry its stream's ssrc, the layout
// and the "resource_ssrc" pieces of `order`, comma-separated.
std::string buildStageMessage(const std::string &from, const std::string &to, const FocusStage &stage,
                              const std::vector<FocusStageEntry> &order);

// `count` participants ("ep-p001-" and eight hex digits, ...) with audio and a camera with its
// retransmission source; the first `screens` of them also share a screen.
std::vector<FocusParticipant> focusParticipants(int count, int screens);

// One source of the client's own source-add.
struct FocusClientSource {
    std::string ssrc, cname, msid, mslabel, label;
};

// A source that a client of the room announced (its session-accept or its
// own source-add), as the focus passes it on to the other clients.
struct FocusMemberSource {
    std::string owner;  // the client's address in the room: room "/" endpoint
    bool video = false; // in the video content, else in the audio content
    bool screen = false;
    FocusClientSource source;
};

// Everything a session-initiate says.
struct FocusOffer {
    std::string from; // the focus
    std::string to;   // the client
    std::string sid;
    std::string room; // the room JID; sources are owned by room "/" resource
    std::string ufrag = "2f7kd0an3vq8e";
    std::string pwd = "5ovlc3p6m1ohd5h0ssg0rldbbm";
    std::vector<FocusParticipant> participants;
    std::vector<FocusMemberSource> members; // the other clients' sources, after the participants'
    bool recorder = true;                   // a recorder's audio and video source
    bool mixed = true;                      // the bridge's mixed audio and video ("mixedmslabel")
};

// The session-initiate stanza (compact XML, as the focus sends it).
std::string buildSessionInitiate(const FocusOffer &offer);

// A source-add or source-remove of the participant's sources, owned by
// room "/" resource.
std::string buildSourceRequest(const std::string &action, const std::string &from, const std::string &to,
                               const std::string &sid, const std::string &room, const FocusParticipant &participant);

struct FocusOptions {
    // The focus's address: the "to" of the conference requests it takes and
    // the "from" of its Jingle messages. Empty: the focus that the REST
    // answers name (restFocusJid of the service's host).
    std::string jid;
    // Without a room router: answer the conference request with its result.
    bool answerJoin = false;
    // The participants announced in every session-initiate: by default bob
    // (camera) and carol (camera and screen).
    std::vector<FocusParticipant> participants = {{"ep-bob", 11001, 11002, 11003, 0},
                                                  {"ep-carol", 12001, 12002, 0, 12004}};
    bool recorder = true;
    bool mixed = true;
    // Send the Jingle messages from the room's occupant "focus" (room
    // "/focus"), as some conference services do, instead of the focus's own
    // address; the client's Jingle messages are then expected there. That
    // occupant's room presence, naming the focus's own address as its real
    // address, goes before each session-initiate.
    bool fromRoom = false;
};

// One candidate of a transport-info.
struct FocusCandidate {
    std::string foundation, component, protocol, priority, ip, port, type, generation, network, id;
};

// What the focus saw of one client's session.
struct FocusSession {
    int connection = 0;
    std::string client; // the client's full JID (the conference request's "from")
    std::string room;
    std::string sid;
    std::string sessionInitiate; // the stanza sent
    bool left = false;           // the client left the room or its connection ended

    bool accepted = false;  // a session-accept arrived
    std::string acceptText; // the last one
    std::string audioUfrag, audioPwd;
    std::string audioSsrc, videoSsrc;         // the "ssrc" of each description
    std::vector<std::string> videoParameters; // "name=value" of the video source's parameters
    // The audio and camera sources that the session-accept named (the first
    // value of each parameter), which the focus announces to the room.
    FocusClientSource audioSource, cameraSource;

    int transportInfos = 0;
    std::vector<FocusCandidate> candidates;

    std::map<std::string, FocusClientSource> clientSources; // by ssrc: announced and not removed
    std::vector<std::string> sourceMessages;                // "source-add <ssrc>", "source-remove <ssrc>"

    // What the checks found wrong in the client's Jingle messages; empty
    // while everything was as it should be.
    std::vector<std::string> problems;
};

class Focus {
public:
    // A focus that watches the conference requests itself.
    explicit Focus(ConferenceService &service, FocusOptions options = {});
    // A focus that starts its sessions from the router's joins.
    Focus(ConferenceService &service, RoomRouter &router, FocusOptions options = {});
    ~Focus();
    Focus(const Focus &) = delete;
    Focus &operator=(const Focus &) = delete;

    const std::string &jid() const;
    // The address that the connection's session speaks from: jid(), or
    // room "/focus" with FocusOptions::fromRoom. Empty without a session.
    std::string sessionJid(int connection) const;

    std::vector<FocusSession> sessions() const;
    std::optional<FocusSession> session(int connection) const;
    // The connection's session once `pred` holds for it, or nothing after
    // the timeout.
    std::optional<FocusSession> waitForSession(int connection, const std::function<bool(const FocusSession &)> &pred,
                                               std::chrono::milliseconds timeout) const;

    // Sends the connection's client a source-add or source-remove of a
    // participant in its room; false without a session on that connection.
    bool sendSourceAdd(int connection, const FocusParticipant &participant);
    bool sendSourceRemove(int connection, const FocusParticipant &participant);

    // Participants of a room that each session-initiate for that room
    // announces after FocusOptions::participants (the demo's occupants),
    // with their user ids. Runs under the focus's lock, so it must not call
    // the focus; empty: none.
    using RoomParticipants = std::function<std::vector<FocusRoomParticipant>(const std::string &room)>;
    void setRoomParticipants(RoomParticipants provider);

    // The room's stage settings; a room starts with the defaults.
    FocusStage stage(const std::string &room) const;
    // Replaces the room's stage settings and sends the stage notification.
    void setStage(const std::string &room, const FocusStage &stage);
    // Sends every client in the room (a session not left) the stage
    // notification as it stands; the number of clients it went to.
    int sendStage(const std::string &room);

    struct State;

private:
    ConferenceService &m_service;
    std::shared_ptr<State> m_state;
};

} // namespace tavro_test
