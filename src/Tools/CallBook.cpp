/*
 * Tracks one-to-one calls, each keyed by the peer's lower-cased bare address, and decides how each
 * ring event should be handled. readRingEvent turns the raw callback fields into a RingEvent.
 * decide then reads the event word and the stored call's state and returns an Action without
 * changing anything. The caller applies the outcome through callOut, ringIn, accepted,
 * acceptedCrossing, crossed, answered, finish or finishAll. Accepted calls carry a time stamp from
 * the injectable clock, which bounds how long a later join or invite is treated as part of the
 * same call.
 */
#include "CallBook.h"

#include "Clock.h"

#include <cctype>

namespace {

// Folds only A to Z, independent of locale. Other bytes, including those of multi-byte characters,
// are kept.
std::string lowerAscii(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

RingWord ringWordOf(const std::string &type)
{
    static const std::pair<const char *, RingWord> kWords[] = {
        {"invite", RingWord::Invite}, {"accept", RingWord::Accept}, {"reject", RingWord::Reject},
        {"busy", RingWord::Busy},     {"join", RingWord::Join},     {"processed", RingWord::Processed},
    };
    // Substring match in table order, so a type containing both "invite" and "accept" reads as
    // Invite.
    for (const auto &word : kWords) {
        if (type.find(word.first) != std::string::npos) {
            return word.second;
        }
    }
    return RingWord::None;
}

const char *ringWordText(RingWord word)
{
    switch (word) {
    case RingWord::Invite:
        return "invite";
    case RingWord::Accept:
        return "accept";
    case RingWord::Reject:
        return "reject";
    case RingWord::Busy:
        return "busy";
    case RingWord::Join:
        return "join";
    case RingWord::Processed:
        return "processed";
    case RingWord::None:
        break;
    }
    return "";
}

std::string bareKey(const std::string &jid)
{
    return lowerAscii(jid.substr(0, jid.find('/')));
}

std::string resourceOf(const std::string &jid)
{
    const std::string::size_type slash = jid.find('/');
    // Example: "a@b/res" gives "res". With no slash the result is empty rather than the whole
    // address.
    return slash == std::string::npos ? std::string() : jid.substr(slash + 1);
}

bool sameUserId(const std::string &a, const std::string &b)
{
    // An empty first argument never matches, even against an empty second one.
    return !a.empty() && lowerAscii(a) == lowerAscii(b);
}

RingEvent readRingEvent(const std::string &userJid, const std::string &type, const std::string &roomId,
                        const std::string &nickname, int callType, int isCaller, const std::string &meetPassword)
{
    RingEvent event;
    event.word = ringWordOf(type);
    event.userJid = userJid;
    event.peer = bareKey(userJid);
    // The text before '@', or the whole address when there is none.
    event.userId = userJid.substr(0, userJid.find('@'));
    event.roomId = roomId;
    event.nickname = nickname;
    event.callType = callType;
    event.isCaller = isCaller;
    event.meetPassword = meetPassword;
    return event;
}

// A null clock falls back to Clock::nowSeconds, so decide and accepted always have a time source.
CallBook::CallBook(ClockFunction clock) : m_clock(clock ? std::move(clock) : ClockFunction(&Clock::nowSeconds)) {}

std::string CallBook::keyOf(const std::string &userId, const std::string &domain)
{
    if (userId.find('@') != std::string::npos || domain.empty()) {
        return bareKey(userId);
    }
    return bareKey(userId + "@" + domain);
}

bool CallBook::joinWindowOpen(const Call &call) const
{
    // Example: accepted at 100 gives an open window from 100 to 100 plus kJoinWindowSeconds. A
    // clock that went back makes since negative, which counts as closed.
    const int64_t since = m_clock() - call.acceptedAt;
    return since >= 0 && since <= kJoinWindowSeconds;
}

bool CallBook::answersCrossing(const RingEvent &event, const std::string &ownJid)
{
    const std::string own = bareKey(ownJid);
    if (own.empty() || own == event.peer) {
        return false;
    }
    // Breaks a tie when both sides called each other at once. With callType other than 2 on both
    // sides, only the side whose bare key sorts lower answers: "alice@x" answers "bob@x", and bob
    // waits. callType 2 makes this side answer regardless.
    return event.callType == 2 || own < event.peer;
}

CallBook::Action CallBook::decide(const RingEvent &event, bool inConference, const std::string &ownJid) const
{
    if (event.peer.empty()) {
        return Action::Ignore;
    }
    const Call *call = find(event.peer);
    switch (event.word) {
    case RingWord::Invite:
        // Being in a conference overrides any stored call state for an invite.
        if (inConference) {
            return Action::AnswerBusy;
        }
        if (call == nullptr) {
            return Action::ShowPopup;
        }
        switch (call->state) {
        case State::Ringing:
            return Action::KeepPopup;
        case State::Calling:
            return answersCrossing(event, ownJid) ? Action::AnswerCrossing : Action::AwaitCrossing;
        case State::Accepted:
            // Within the join window a repeated invite is ignored. After it, the invite is shown
            // again.
            return joinWindowOpen(*call) ? Action::Ignore : Action::ShowPopup;
        case State::Answered:
            return Action::ShowPopup;
        }
        return Action::Ignore;
    case RingWord::Accept:
        return call != nullptr && call->state == State::Calling ? Action::StartAndJoin : Action::Ignore;
    case RingWord::Reject:
        if (call == nullptr) {
            return Action::Ignore;
        }
        // A reject sent by the caller withdraws our incoming ring. Any other reject answers our
        // own outgoing call.
        if (event.isCaller == 1) {
            return call->state == State::Ringing || call->state == State::Accepted ? Action::ClosePopup
                                                                                   : Action::Ignore;
        }
        return call->state == State::Calling ? Action::ShowRejected : Action::Ignore;
    case RingWord::Busy:
        return call != nullptr && call->state == State::Calling ? Action::ShowBusy : Action::Ignore;
    case RingWord::Join:
        // A join counts only for an accepted call still inside its window, and only while not
        // already in a conference.
        if (inConference || call == nullptr || call->state != State::Accepted || !joinWindowOpen(*call)) {
            return Action::Ignore;
        }
        return Action::JoinConference;
    case RingWord::Processed:
        // From another device of this user only: the room echoes a device's
        // own notice back to it, and that must not end its own call.
        if (ownJid.empty() || event.peer != bareKey(ownJid) || event.userJid == ownJid) {
            return Action::Ignore;
        }
        return Action::CloseAllPopups;
    case RingWord::None:
        break;
    }
    return Action::Ignore;
}

void CallBook::callOut(const std::string &userId, const std::string &domain, const std::string &nickname)
{
    const std::string key = keyOf(userId, domain);
    // Calling a peer who already has an entry keeps that entry and its state unchanged.
    if (key.empty() || m_calls.count(key) != 0) {
        return;
    }
    Call call;
    call.peer = key;
    call.userId = userId.substr(0, userId.find('@'));
    call.nickname = nickname;
    call.direction = 1;
    call.state = State::Calling;
    m_calls.emplace(key, call);
}

void CallBook::ringIn(const RingEvent &event)
{
    if (event.peer.empty()) {
        return;
    }
    Call call;
    call.peer = event.peer;
    call.userId = event.userId;
    call.userJid = event.userJid;
    call.nickname = event.nickname;
    call.direction = 0;
    call.state = State::Ringing;
    // Unlike callOut, this replaces any existing entry for the peer, including an outgoing one.
    m_calls[event.peer] = call;
}

void CallBook::accepted(const std::string &peer)
{
    auto it = m_calls.find(peer);
    if (it != m_calls.end()) {
        it->second.state = State::Accepted;
        // Unknown peers are ignored. The stamp starts the join window used by decide.
        it->second.acceptedAt = m_clock();
    }
}

void CallBook::acceptedCrossing(const RingEvent &event)
{
    auto it = m_calls.find(event.peer);
    if (it != m_calls.end()) {
        it->second.state = State::Accepted;
        it->second.acceptedAt = m_clock();
        // Also records the full address from the crossing invite, which findOccupant later
        // compares by resource.
        it->second.userJid = event.userJid;
    }
}

void CallBook::crossed(const std::string &peer)
{
    auto it = m_calls.find(peer);
    if (it != m_calls.end()) {
        it->second.crossed = true;
    }
}

void CallBook::answered(const std::string &peer, const std::string &userJid)
{
    auto it = m_calls.find(peer);
    if (it != m_calls.end()) {
        it->second.state = State::Answered;
        // An empty userJid keeps the address already stored.
        if (!userJid.empty()) {
            it->second.userJid = userJid;
        }
    }
}

std::optional<CallBook::Call> CallBook::finish(const std::string &peer)
{
    auto it = m_calls.find(peer);
    if (it == m_calls.end()) {
        return std::nullopt;
    }
    // Copied before erasing so the caller still gets the call's data. An unknown peer gives
    // nullopt.
    Call call = it->second;
    m_calls.erase(it);
    return call;
}

std::vector<CallBook::Call> CallBook::finishAll(State state)
{
    std::vector<Call> done;
    for (auto it = m_calls.begin(); it != m_calls.end();) {
        if (it->second.state == state) {
            done.push_back(it->second);
            // erase returns the next iterator, which keeps the loop valid while entries are
            // removed.
            it = m_calls.erase(it);
        } else {
            ++it;
        }
    }
    return done;
}

void CallBook::clear()
{
    m_calls.clear();
}

const CallBook::Call *CallBook::find(const std::string &peer) const
{
    auto it = m_calls.find(peer);
    // The pointer stays valid until that call is finished, erased or cleared.
    return it == m_calls.end() ? nullptr : &it->second;
}

const CallBook::Call *CallBook::findOccupant(const std::string &roomJid) const
{
    const std::string endpoint = resourceOf(roomJid);
    // A room address without a resource matches no call.
    if (endpoint.empty()) {
        return nullptr;
    }
    for (const auto &entry : m_calls) {
        const Call &call = entry.second;
        // Only answered calls are compared, by the resource of their stored address. The first
        // match is returned.
        if (call.state == State::Answered && resourceOf(call.userJid) == endpoint) {
            return &call;
        }
    }
    return nullptr;
}
