#pragma once

// The calls between this user and other users outside a conference: one
// entry per peer, keyed by the peer's bare address lower-cased, from the
// invite (either way) until the call ends. The main window reads each
// arriving call word into a RingEvent, asks the book what the word may do
// (decide), acts, and then tells the book what happened. The book decides
// who may do what: an answer counts only from the peer of a call in the
// matching state, a "join" only shortly after this client accepted, and a
// "processed" only from another device of this user.
//
// Two users who call each other at the same moment: each receives the
// other's "invite" while its own call rings. Exactly one side answers the
// crossing invite with "accept", which the other side takes as the answer to
// its own call (it starts the meeting and sends "join"); the other side only
// waits for that accept. The side that answers is the one outside a
// conference when the peer calls from inside one (call type 2: only that
// conference can take both), else the one whose bare address sorts first. A
// side in a conference answers "busy" as to any invite.
// Lives on the GUI thread. The clock is injected (seconds since the epoch).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class RingWord { None, Invite, Accept, Reject, Busy, Join, Processed };

// One call word as it arrived.
struct RingEvent {
    RingWord word = RingWord::None;
    std::string userJid; // the sender's full address
    std::string peer;    // its bare address, lower-cased: the book's key
    std::string userId;  // the part before "@"
    std::string roomId;
    std::string nickname;
    int callType = 0;
    int isCaller = 0;
    std::string meetPassword;
};

// The first of "invite", "accept", "reject", "busy", "join", "processed"
// that type contains (in that order), or None.
RingWord ringWordOf(const std::string &type);
const char *ringWordText(RingWord word);

// Reads one arriving call word. Pure.
RingEvent readRingEvent(const std::string &userJid, const std::string &type, const std::string &roomId,
                        const std::string &nickname, int callType, int isCaller, const std::string &meetPassword);

// An address cut before its first "/", lower-cased (ASCII letters only).
std::string bareKey(const std::string &jid);
// The resource of a full address (after its first "/"); empty without one.
std::string resourceOf(const std::string &jid);
// Whether two user ids are the same, ignoring case (whole ids, not parts).
bool sameUserId(const std::string &a, const std::string &b);

class CallBook {
public:
    using ClockFunction = std::function<int64_t()>;

    // A "join" counts this long after this client sent "accept".
    static constexpr int64_t kJoinWindowSeconds = 60;

    enum class State {
        Calling,  // this user rings the peer; the outgoing window is open
        Ringing,  // the peer rings this user; the pop-up rings or waits for a place on screen
        Accepted, // this user accepted; the peer's "join" is awaited
        Answered, // both are (or are about to be) in one conference
    };

    struct Call {
        std::string peer;     // key
        std::string userId;   // the user id of the call record
        std::string userJid;  // the peer's full address as its words came (empty before the first)
        std::string nickname; // shown name
        int direction = 0;    // 0 incoming, 1 outgoing
        State state = State::Calling;
        int64_t acceptedAt = 0; // when this client sent "accept"
        bool crossed = false;   // the peer's invite crossed this user's call; the peer answers it
    };

    // What an arriving word may do.
    enum class Action {
        Ignore,         // nothing (a word this state does not take, or from a stranger)
        AnswerBusy,     // this user is in a conference: answer "busy"
        ShowPopup,      // a new incoming call: open the pop-up
        KeepPopup,      // the caller rings again: its pop-up is already open
        AnswerCrossing, // the peer calls while this user calls it, and this side answers: send "accept"
        AwaitCrossing,  // the peer calls while this user calls it, and the peer answers: wait for its accept
        StartAndJoin,   // the callee accepted: make sure a conference runs, send "join"
        ShowBusy,       // the callee is busy
        ShowRejected,   // the callee refused
        ClosePopup,     // the caller withdrew
        JoinConference, // the caller's conference is ready: join it
        CloseAllPopups, // another device of this user handled the call
    };

    explicit CallBook(ClockFunction clock = {});

    // What `event` may do in the book's current state. ownJid is this
    // client's full address. Pure: changes nothing.
    Action decide(const RingEvent &event, bool inConference, const std::string &ownJid) const;

    // This user calls userId (a user id or an address; domain completes a
    // bare user id). An open call with that peer stays as it is.
    void callOut(const std::string &userId, const std::string &domain, const std::string &nickname);
    // An invite from event's sender is ringing here.
    void ringIn(const RingEvent &event);
    // This client sent "accept" to peer.
    void accepted(const std::string &peer);
    // This client answered the peer's crossing invite (event) with "accept":
    // its own call becomes an accepted one, the peer's "join" awaited.
    void acceptedCrossing(const RingEvent &event);
    // The peer's invite crossed this user's call and the peer answers it.
    void crossed(const std::string &peer);
    // The call with peer reached a conference (the peer's full address is
    // kept to know its occupant).
    void answered(const std::string &peer, const std::string &userJid);

    // Ends the call with peer: the call as it was, once; nothing when there
    // is none.
    std::optional<Call> finish(const std::string &peer);
    // Ends every call in state `state`.
    std::vector<Call> finishAll(State state);
    // Forgets every call (a lost network).
    void clear();

    const Call *find(const std::string &peer) const;
    // The answered call whose peer is the room occupant roomJid (room "/"
    // endpoint): matched by the endpoint of the peer's own full address.
    const Call *findOccupant(const std::string &roomJid) const;
    // The key of userId as callOut makes it.
    static std::string keyOf(const std::string &userId, const std::string &domain);

    size_t size() const { return m_calls.size(); }

private:
    // Whether this side answers a crossing invite (see the top of this file).
    static bool answersCrossing(const RingEvent &event, const std::string &ownJid);
    bool joinWindowOpen(const Call &call) const;

    ClockFunction m_clock;
    std::map<std::string, Call> m_calls;
};
