// The call book: which arriving call word may do what, from whom, in which
// state of the call with its sender; and that every call ends once.

#include "CallBook.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Action = CallBook::Action;
using State = CallBook::State;

const std::string kOwn = "10001@meet.example/pc-a";      // this client
const std::string kOwnOther = "10001@meet.example/pc-b"; // another device of this user
const std::string kBob = "10002@meet.example/pc-1";
const std::string kBobOther = "10002@meet.example/phone"; // Bob's second device
const std::string kEve = "10666@meet.example/pc-9";       // a stranger

// Builds an arriving event from `from` with the given type, fixed values for the third and fourth
// fields, call type 0, the given caller flag and an empty password; only the sender, the type and
// the caller flag vary across the tests.
RingEvent word(const std::string &from, const std::string &type, int isCaller = 0)
{
    return readRingEvent(from, type, "8000002", "Nick", 0, isCaller, "");
}

TEST(CallBookReading, TheFirstOfTheSixWordsInTheTypeDecides)
{
    const struct {
        const char *type;
        RingWord word;
    } cases[] = {
        {"invite", RingWord::Invite},
        {"accept", RingWord::Accept},
        {"reject", RingWord::Reject},
        {"busy", RingWord::Busy},
        {"join", RingWord::Join},
        {"processed", RingWord::Processed},
        {"x-invite-accept", RingWord::Invite}, // both words: the first in the order wins
        {"acceptjoin", RingWord::Accept},
        {"prefix-busy-suffix", RingWord::Busy},
        {"Invite", RingWord::None}, // substrings are exact
        {"ring", RingWord::None},
        {"", RingWord::None},
    };
    // The streamed type names the failing row, which matters for the empty type.
    for (const auto &c : cases) {
        EXPECT_EQ(ringWordOf(c.type), c.word) << c.type;
    }

    // The peer key is lowercased and loses the part after the slash, while userId keeps the
    // original case of the part before the '@'; the sixth argument becomes isCaller and the last
    // one meetPassword.
    const RingEvent e = readRingEvent("Bob.Smith@Meet.Example/PC-1", "reject", "8000002", "Bob", 1, 1, "pw");
    EXPECT_EQ(e.word, RingWord::Reject);
    EXPECT_EQ(e.peer, "bob.smith@meet.example");
    EXPECT_EQ(e.userId, "Bob.Smith");
    EXPECT_EQ(e.isCaller, 1);
    EXPECT_EQ(e.meetPassword, "pw");
}

TEST(CallBookReading, UserIdsCompareWholeAndIgnoringCase)
{
    EXPECT_TRUE(sameUserId("alice", "ALICE"));
    EXPECT_FALSE(sameUserId("li", "alice"));
    EXPECT_FALSE(sameUserId("alice", "alice2"));
    // Two empty ids never match, so two events that both lack an id are not taken for the same
    // user.
    EXPECT_FALSE(sameUserId("", ""));
    // Without an '@' in the first argument, keyOf joins it to the domain; with one, as on the next
    // line, the domain argument is ignored and only the lowercased address without its resource is
    // kept.
    EXPECT_EQ(CallBook::keyOf("Bob", "meet.example"), "bob@meet.example");
    EXPECT_EQ(CallBook::keyOf("bob@Meet.Example/pc", "other"), "bob@meet.example");
}

// A book with one call with Bob in `state` (none when nullopt), at time 1000.
struct Given {
    std::optional<State> state;
    // The clock value that decide sees after setup; the default equals the setup time, so
    // {State::Accepted, 1030} means 30 seconds after the accept.
    int64_t now = 1000;
};

class Book {
public:
    // m_now is declared before m_book, so it is initialised before the book takes the lambda. The
    // lambda reads m_now through `this` on every call, so setting m_now later moves the book's
    // clock. Because it holds `this`, a copied Book would read the source's clock, so each case
    // constructs its Book in place.
    explicit Book(Given given) : m_now(1000), m_book([this]() { return m_now; })
    {
        if (!given.state) {
            return;
        }
        // Each state is reached only through the public calls that lead to it: Calling by callOut,
        // Ringing by an incoming invite, Accepted by an invite followed by accepted, and Answered
        // by callOut followed by answered.
        switch (*given.state) {
        case State::Calling:
            m_book.callOut("10002", "meet.example", "Bob");
            break;
        case State::Ringing:
            m_book.ringIn(word(kBob, "invite"));
            break;
        case State::Accepted:
            m_book.ringIn(word(kBob, "invite"));
            m_book.accepted("10002@meet.example");
            break;
        case State::Answered:
            m_book.callOut("10002", "meet.example", "Bob");
            m_book.answered("10002@meet.example", kBob);
            break;
        }
        // The clock moves only after setup, so acceptedAt stays 1000 and each case time is an
        // offset from it. For example, 1061 is 61 seconds after the accept and falls outside the
        // join window, while 1060 still falls inside it.
        m_now = given.now;
    }
    CallBook &book() { return m_book; }

private:
    int64_t m_now;
    CallBook m_book;
};

TEST(CallBookDecisions, EachWordActsOnlyFromThePeerOfACallInTheMatchingState)
{
    // An empty optional gives a book with no call at all.
    const std::optional<State> none;
    const struct {
        const char *name;
        Given given;
        std::string from;
        std::string type;
        int isCaller;
        bool inConference;
        Action expected;
    } cases[] = {
        // Invites.
        {"invite, no call", {none}, kBob, "invite", 0, false, Action::ShowPopup},
        {"invite in a conference", {none}, kBob, "invite", 0, true, Action::AnswerBusy},
        {"second invite while ringing: one pop-up per caller",
         {State::Ringing},
         kBob,
         "invite",
         0,
         false,
         Action::KeepPopup},
        {"second invite from the caller's other device",
         {State::Ringing},
         kBobOther,
         "invite",
         0,
         false,
         Action::KeepPopup},
        {"invite while calling that user (crossing calls)",
         {State::Calling},
         kBob,
         "invite",
         0,
         false,
         Action::AnswerCrossing},
        {"invite while its join is awaited", {State::Accepted, 1030}, kBob, "invite", 0, false, Action::Ignore},
        {"invite after an accept that never led anywhere",
         {State::Accepted, 1061},
         kBob,
         "invite",
         0,
         false,
         Action::ShowPopup},
        // Accept: only from the user this client is calling.
        {"accept from the callee", {State::Calling}, kBob, "accept", 0, false, Action::StartAndJoin},
        {"accept from the callee, in a conference", {State::Calling}, kBob, "accept", 0, true, Action::StartAndJoin},
        {"spoofed accept: no call", {none}, kBob, "accept", 0, false, Action::Ignore},
        {"spoofed accept: a stranger", {State::Calling}, kEve, "accept", 0, false, Action::Ignore},
        {"accept for an incoming call", {State::Ringing}, kBob, "accept", 0, false, Action::Ignore},
        {"second accept after the join went out", {State::Answered}, kBob, "accept", 0, false, Action::Ignore},
        // Join: only shortly after this client accepted, outside a conference.
        {"join after accept", {State::Accepted, 1030}, kBob, "join", 0, false, Action::JoinConference},
        {"join at the end of the window", {State::Accepted, 1060}, kBob, "join", 0, false, Action::JoinConference},
        {"join after 60 s", {State::Accepted, 1061}, kBob, "join", 0, false, Action::Ignore},
        {"join with a clock that went back", {State::Accepted, 990}, kBob, "join", 0, false, Action::Ignore},
        {"join in a conference", {State::Accepted, 1010}, kBob, "join", 0, true, Action::Ignore},
        {"spoofed join: not accepted", {State::Ringing}, kBob, "join", 0, false, Action::Ignore},
        {"spoofed join: no call", {none}, kBob, "join", 0, false, Action::Ignore},
        {"spoofed join: a stranger", {State::Accepted, 1010}, kEve, "join", 0, false, Action::Ignore},
        {"join to a caller", {State::Calling}, kBob, "join", 0, false, Action::Ignore},
        // Reject and busy.
        {"callee refuses", {State::Calling}, kBob, "reject", 0, false, Action::ShowRejected},
        {"callee is busy", {State::Calling}, kBob, "busy", 0, false, Action::ShowBusy},
        {"caller withdraws while ringing", {State::Ringing}, kBob, "reject", 1, false, Action::ClosePopup},
        {"caller withdraws after the accept", {State::Accepted, 1010}, kBob, "reject", 1, false, Action::ClosePopup},
        {"caller-flag reject to a caller", {State::Calling}, kBob, "reject", 1, false, Action::Ignore},
        {"refusal for an incoming call", {State::Ringing}, kBob, "reject", 0, false, Action::Ignore},
        {"reject from a stranger", {State::Calling}, kEve, "reject", 0, false, Action::Ignore},
        {"withdrawal from a stranger", {State::Ringing}, kEve, "reject", 1, false, Action::Ignore},
        {"busy from a stranger", {State::Calling}, kEve, "busy", 0, false, Action::Ignore},
        {"busy without a call", {none}, kBob, "busy", 0, false, Action::Ignore},
        // Processed: only from another device of this user.
        {"processed from the other device", {State::Ringing}, kOwnOther, "processed", 0, false, Action::CloseAllPopups},
        {"processed echoed to this device", {State::Ringing}, kOwn, "processed", 0, false, Action::Ignore},
        {"processed from someone else", {State::Ringing}, kBob, "processed", 0, false, Action::Ignore},
        // Words that are none of the six.
        {"unknown word", {State::Calling}, kBob, "hello", 0, false, Action::Ignore},
        {"no sender", {State::Calling}, "", "accept", 0, false, Action::Ignore},
    };
    // A fresh book per case keeps calls from leaking between rows. decide always gets this
    // client's own address kOwn, which the processed rows need: kOwnOther shares its key but not
    // its resource.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Book book(c.given);
        EXPECT_EQ(book.book().decide(word(c.from, c.type, c.isCaller), c.inConference, kOwn), c.expected);
    }
}

// Two users call each other at once: each side holds its own call
// (Calling) when the other's invite arrives. Exactly one of them answers it.
TEST(CallBookCrossing, ExactlyOneOfTwoCrossingCallsIsAnswered)
{
    const struct {
        const char *name;
        std::string own;  // this client
        std::string peer; // the caller whose invite crosses this client's call
        int callType;     // of the peer's invite: 2 when the peer calls from a conference
        bool inConference;
        Action expected;
    } cases[] = {
        {"own address sorts first", "10001@meet.example/pc", "10002@meet.example/pc", 0, false, Action::AnswerCrossing},
        {"own address sorts last", "10003@meet.example/pc", "10002@meet.example/pc", 1, false, Action::AwaitCrossing},
        {"case does not count", "Alice@Meet.Example/pc", "bob@meet.example/pc", 0, false, Action::AnswerCrossing},
        {"case does not count, other way", "bob@meet.example/pc", "ALICE@meet.example/pc", 0, false,
         Action::AwaitCrossing},
        {"the domain counts after the user id", "10002@a.example/pc", "10002@b.example/pc", 0, false,
         Action::AnswerCrossing},
        {"the peer calls from its conference: this side answers", "10003@meet.example/pc", "10002@meet.example/pc", 2,
         false, Action::AnswerCrossing},
        {"this side is in a conference: busy, as to any invite", "10001@meet.example/pc", "10002@meet.example/pc", 0,
         true, Action::AnswerBusy},
        {"both in conferences: both answer busy", "10003@meet.example/pc", "10002@meet.example/pc", 2, true,
         Action::AnswerBusy},
        {"own address unknown: wait", "", "10002@meet.example/pc", 0, false, Action::AwaitCrossing},
    };
    // callOut receives a full address with an empty domain, which works only because keyOf ignores
    // the domain once an '@' is present.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CallBook book([] { return int64_t(1000); });
        book.callOut(c.peer, "", "Peer");
        // The caller flag is 0, so only the address order, the call type and inConference choose
        // between answering, waiting and busy.
        const RingEvent invite = readRingEvent(c.peer, "invite", "", "Me", c.callType, 0, "");
        EXPECT_EQ(book.decide(invite, c.inConference, c.own), c.expected);
    }

    // Both sides of every pair, outside conferences: one answers, one waits.
    const std::string users[] = {"10002@meet.example/a", "10010@meet.example/b", "Zed@meet.example/c",
                                 "ann@other.example/d"};
    // Every ordered pair of distinct addresses is tried, including a capitalised user id and a
    // second domain, so the address order must be a strict total order that ignores case.
    for (const std::string &a : users) {
        for (const std::string &b : users) {
            if (a == b) {
                continue;
            }
            SCOPED_TRACE(a + " and " + b);
            CallBook atA([] { return int64_t(1000); });
            CallBook atB([] { return int64_t(1000); });
            atA.callOut(b, "", "B");
            atB.callOut(a, "", "A");
            // A's book receives B's invite with call type 0, and B's book receives A's with call
            // type 1. The case "own address sorts last" shows that call type 1, unlike 2, still
            // leaves the choice to the address order.
            const Action actA = atA.decide(readRingEvent(b, "invite", "", "A", 0, 0, ""), false, a);
            const Action actB = atB.decide(readRingEvent(a, "invite", "", "B", 1, 0, ""), false, b);
            // Together with the two checks below, unequal actions drawn from a set of two mean
            // that exactly one side answers.
            EXPECT_NE(actA, actB);
            EXPECT_TRUE(actA == Action::AnswerCrossing || actA == Action::AwaitCrossing);
            EXPECT_TRUE(actB == Action::AnswerCrossing || actB == Action::AwaitCrossing);
        }
    }
}

// The side that answered takes the peer's "join" like a callee; the side that
// waited takes the peer's "accept" like a caller.
TEST(CallBookCrossing, BothSidesGoOnAsCalleeAndCaller)
{
    // The clock is captured by reference, so the later assignments to now move the book's clock.
    int64_t now = 1000;
    CallBook answering([&now] { return now; });
    answering.callOut("10002", "meet.example", "Bob");
    const RingEvent invite = word(kBob, "invite");
    // acceptedCrossing turns the Calling record into an Accepted one, stamped with acceptedAt 1000
    // and the invite sender as userJid, so the join at 1030 falls inside the window.
    answering.acceptedCrossing(invite);
    const CallBook::Call *call = answering.find("10002@meet.example");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->state, State::Accepted);
    EXPECT_EQ(call->userJid, kBob);
    EXPECT_EQ(call->direction, 1); // still this user's own call in the recent calls
    now = 1030;
    EXPECT_EQ(answering.decide(word(kBob, "join"), false, kOwn), Action::JoinConference);
    // Once the call has left Calling, the peer's accept and busy words no longer act on it.
    EXPECT_EQ(answering.decide(word(kBob, "accept"), false, kOwn), Action::Ignore);
    EXPECT_EQ(answering.decide(word(kBob, "busy"), false, kOwn), Action::Ignore); // its own call was busy meanwhile

    CallBook waiting([&now] { return now; });
    waiting.callOut("10001", "meet.example", "Alice");
    // crossed only sets the flag and the record stays in Calling, so the peer's later accept is
    // still taken.
    waiting.crossed("10001@meet.example");
    EXPECT_TRUE(waiting.find("10001@meet.example")->crossed);
    // The accept comes from Alice's other device and this client's own address is kBob; matching
    // is by key, so a resource different from the one called does not matter.
    EXPECT_EQ(waiting.decide(word(kOwnOther, "accept"), false, kBob), Action::StartAndJoin);
}

TEST(CallBookDecisions, KeysIgnoreTheCaseOfTheAddress)
{
    CallBook book([] { return int64_t(1000); });
    book.callOut("Bob", "Meet.Example", "Bob");
    // The mixed-case callOut is stored under a lowercased key, so lowercase and uppercase senders
    // both find it.
    EXPECT_EQ(book.decide(word("bob@meet.example/pc-1", "accept"), false, kOwn), Action::StartAndJoin);
    EXPECT_EQ(book.find("bob@meet.example")->userId, "Bob"); // the record keeps the row's id
    // The accept above returned StartAndJoin without moving the call out of Calling, since busy
    // still yields ShowBusy; decide alone leaves the state as it was.
    EXPECT_EQ(book.decide(word("BOB@MEET.EXAMPLE/pc-1", "busy"), false, kOwn), Action::ShowBusy);
}

TEST(CallBookLifecycle, EveryCallEndsOnceAndAnsweredPeersAreKnownByTheirEndpoint)
{
    int64_t now = 1000;
    CallBook book([&now] { return now; });
    // An incoming call and an outgoing call are held at once under different keys; accepted stamps
    // acceptedAt from the clock.
    book.ringIn(word(kBob, "invite"));
    book.callOut("10003", "meet.example", "Carol");
    book.accepted("10002@meet.example");
    EXPECT_EQ(book.find("10002@meet.example")->state, State::Accepted);
    EXPECT_EQ(book.find("10002@meet.example")->acceptedAt, 1000);

    // answered records Bob's full endpoint. An occupant whose resource is pc-1 is matched to him;
    // another resource, no resource at all, or Bob's own bare address finds nothing.
    book.answered("10002@meet.example", kBob);
    // The occupant that joined the room from Bob's device is Bob; the room
    // number in its address never is.
    const CallBook::Call *found = book.findOccupant("8000001@conference.meet.example/pc-1");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->userId, "10002");
    EXPECT_EQ(book.findOccupant("8000001@conference.meet.example/pc-2"), nullptr);
    EXPECT_EQ(book.findOccupant("8000001@conference.meet.example"), nullptr);
    EXPECT_EQ(book.findOccupant("10002@meet.example"), nullptr);

    // finish removes the call and returns it, and a second finish on the same key returns nothing,
    // so each call ends once.
    ASSERT_TRUE(book.finish("10002@meet.example").has_value());
    EXPECT_FALSE(book.finish("10002@meet.example").has_value());

    // Calling an open key again keeps the existing record, nickname included.
    book.callOut("10003", "meet.example", "Carol again"); // an open call stays as it is
    EXPECT_EQ(book.find("10003@meet.example")->nickname, "Carol");
    book.answered("10003@meet.example", "10003@meet.example/x");
    book.callOut("10004", "meet.example", "Dan");
    // finishAll removes and returns only the calls in the given state: Carol's answered call goes,
    // while Dan's Calling call stays behind, as size() shows.
    const std::vector<CallBook::Call> left = book.finishAll(State::Answered);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].userId, "10003");
    EXPECT_TRUE(book.finishAll(State::Answered).empty());
    EXPECT_EQ(book.size(), 1u);
    book.clear();
    EXPECT_EQ(book.size(), 0u);
}

} // namespace
