// The call limits: what a flood of invites, from one caller or from many, may
// still make this client do (pop-ups, "busy" answers, missed-call rows) over a
// sliding minute, what the user's contacts still get whatever strangers used
// up, and that a contact calling again is an ordinary call.

#include "CallLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Invite = CallLimits::Invite;
using Party = CallLimits::Party;

enum class Ask { Popup, Busy, Row };

const char *const kBob = "10002@meet.example";
const char *const kCarol = "10003@meet.example";
// The pop-up places of a screen 1080 pixels high.
constexpr int kPlaces = 6;

TEST(CallLimits, EachCallerRingsAndIsAnsweredAndRecordedAFewTimesAMinute)
{
    int64_t now = 0;
    CallLimits limits([&now] { return now; });
    const struct {
        int64_t at;
        const char *peer;
        Ask ask;
        int ringing;  // strangers' calls pending (Popup only)
        int expected; // an Invite for Popup and Busy; 1 or 0 for Row
    } steps[] = {
        // Bob rings three times in a minute, then is answered "busy" once,
        // then nothing.
        {0, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {1, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {2, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {3, kBob, Ask::Popup, 0, int(Invite::Busy)},
        {4, kBob, Ask::Popup, 0, int(Invite::Drop)},
        {4, kBob, Ask::Busy, 0, int(Invite::Drop)},
        // Carol is not held back by Bob, but by the strangers' calls pending.
        {5, kCarol, Ask::Popup, 3, int(Invite::Busy)},
        {6, kCarol, Ask::Popup, 2, int(Invite::Popup)},
        {7, kCarol, Ask::Busy, 0, int(Invite::Drop)},
        // A minute after each of Bob's pop-ups and his busy answer, he rings
        // and is answered again.
        {60, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {62, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {62, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {63, kBob, Ask::Popup, 0, int(Invite::Busy)},
        // A clock that went back keeps what was counted.
        {50, kBob, Ask::Busy, 0, int(Invite::Drop)},
        // One missed-call row per caller per minute.
        {100, kBob, Ask::Row, 0, 1},
        {120, kBob, Ask::Row, 0, 0},
        {121, kCarol, Ask::Row, 0, 1},
        {159, kBob, Ask::Row, 0, 0},
        {160, kBob, Ask::Row, 0, 1},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.peer) + " at " + std::to_string(s.at));
        now = s.at;
        switch (s.ask) {
        case Ask::Popup:
            EXPECT_EQ(int(limits.admitPopup(s.peer, Party::Stranger, s.ringing, kPlaces)), s.expected);
            break;
        case Ask::Busy:
            EXPECT_EQ(int(limits.admitBusy(s.peer, Party::Stranger)), s.expected);
            break;
        case Ask::Row:
            EXPECT_EQ(limits.admitMissedRow(s.peer, Party::Stranger) ? 1 : 0, s.expected);
            break;
        }
    }
}

TEST(CallLimits, ManyCallersTogetherAreBoundedToo)
{
    int64_t now = 100;
    CallLimits limits([&now] { return now; });
    int popups = 0, busy = 0, rows = 0;
    // 1000 callers, each ringing once within the same minute.
    for (int i = 0; i < 1000; ++i) {
        const std::string peer = std::to_string(20000 + i) + "@meet.example";
        switch (limits.admitPopup(peer, Party::Stranger, 0, kPlaces)) {
        case Invite::Popup:
            ++popups;
            break;
        case Invite::Busy:
            ++busy;
            break;
        case Invite::Drop:
            break;
        }
        rows += limits.admitMissedRow(peer, Party::Stranger) ? 1 : 0;
        if (i % 100 == 99) {
            now += 5;
        }
    }
    EXPECT_EQ(popups, CallLimits::kPopupsOverall);
    EXPECT_EQ(busy, CallLimits::kBusyOverall);
    EXPECT_EQ(rows, CallLimits::kMissedOverall);
    // The next minute opens again.
    now = 100 + CallLimits::kWindowSeconds;
    EXPECT_EQ(limits.admitPopup("30000@meet.example", Party::Stranger, 0, kPlaces), Invite::Popup);
}

TEST(CallLimits, ContactsHaveLimitsOfTheirOwnThatStrangersCannotUseUp)
{
    int64_t now = 0;
    CallLimits limits([&now] { return now; });
    // Strangers ring as fast as they can: three pop-ups stay on screen,
    // the rest of the pop-ups, answers and rows go.
    int strangerPopups = 0;
    for (int i = 0; i < 40; ++i) {
        const std::string stranger = std::to_string(20000 + i) + "@meet.example";
        if (limits.admitPopup(stranger, Party::Stranger, std::min(strangerPopups, 3), kPlaces) == Invite::Popup) {
            ++strangerPopups;
        }
        limits.admitBusy(stranger, Party::Stranger);
        limits.admitMissedRow(stranger, Party::Stranger);
    }
    ASSERT_EQ(strangerPopups, CallLimits::kPopupsOnScreen);
    ASSERT_EQ(limits.admitBusy("20099@meet.example", Party::Stranger), Invite::Drop);
    ASSERT_FALSE(limits.admitMissedRow("20099@meet.example", Party::Stranger));

    const struct {
        int64_t at;
        const char *peer;
        Ask ask;
        int ringing;  // the strangers' calls pending (Popup only)
        int expected; // an Invite for Popup and Busy; 1 or 0 for Row
    } steps[] = {
        // Five seconds later Bob, a contact, rings, and so does Carol.
        {5, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {6, kCarol, Ask::Popup, 1, int(Invite::Popup)},
        // The strangers' calls pending hold no contact back.
        {7, "10004@meet.example", Ask::Popup, 3, int(Invite::Popup)},
        {8, "10005@meet.example", Ask::Popup, 3, int(Invite::Popup)},
        // A contact's busy answer during a conference.
        {9, "10006@meet.example", Ask::Busy, 0, int(Invite::Busy)},
        // Each contact's missed call is a row, the same contact twice in a
        // minute too.
        {10, kBob, Ask::Row, 0, 1},
        {11, kBob, Ask::Row, 0, 1},
        {12, kCarol, Ask::Row, 0, 1},
        // Bob calling again after each call ended rings each time: his
        // fifth invite in the minute is neither answered "busy" nor dropped.
        {13, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {14, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {15, kBob, Ask::Popup, 0, int(Invite::Popup)},
        {16, kBob, Ask::Popup, 0, int(Invite::Popup)},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.peer) + " at " + std::to_string(s.at));
        now = s.at;
        switch (s.ask) {
        case Ask::Popup:
            EXPECT_EQ(int(limits.admitPopup(s.peer, Party::Contact, s.ringing, kPlaces)), s.expected);
            break;
        case Ask::Busy:
            EXPECT_EQ(int(limits.admitBusy(s.peer, Party::Contact)), s.expected);
            break;
        case Ask::Row:
            EXPECT_EQ(limits.admitMissedRow(s.peer, Party::Contact) ? 1 : 0, s.expected);
            break;
        }
    }

    // Many contacts together are bounded far above what people do, never
    // answered "busy" while the user is free, and what they use leaves the
    // strangers' own budget as the strangers left it.
    int popups = 0, busy = 0;
    for (int i = 0; i < 2 * CallLimits::kContactCallsOverall; ++i) {
        const std::string contact = std::to_string(30000 + i) + "@meet.example";
        const Invite invite = limits.admitPopup(contact, Party::Contact, 0, kPlaces);
        popups += invite == Invite::Popup ? 1 : 0;
        busy += invite == Invite::Busy ? 1 : 0;
    }
    EXPECT_EQ(popups, CallLimits::kContactCallsOverall - 8);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(limits.admitPopup("20100@meet.example", Party::Stranger, 0, kPlaces), Invite::Popup);
}

TEST(CallLimits, AContactCallingAgainIsAnOrdinaryCall)
{
    int64_t now = 0;
    CallLimits limits([&now] { return now; });
    // Five calls within a minute, each ended before the next: each rings
    // (or, during a conference, is answered "busy") and is a row.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        now = 10 * i;
        EXPECT_EQ(limits.admitPopup(kBob, Party::Contact, CallLimits::kPopupsOnScreen, 1), Invite::Popup);
        EXPECT_EQ(limits.admitBusy(kCarol, Party::Contact), Invite::Busy);
        EXPECT_TRUE(limits.admitMissedRow(kBob, Party::Contact));
    }

    // Far beyond what a person does, two calls a second for a minute: one a
    // second rings, the rest is dropped, none is answered "busy"; a minute
    // after the first of them he rings again.
    int rang = 0;
    for (int i = 0; i < 2 * CallLimits::kContactCallsPerCaller; ++i) {
        now = 1000 + i / 2;
        const Invite invite = limits.admitPopup(kBob, Party::Contact, 0, kPlaces);
        EXPECT_NE(invite, Invite::Busy) << i;
        rang += invite == Invite::Popup ? 1 : 0;
    }
    EXPECT_EQ(rang, CallLimits::kContactCallsPerCaller);
    now = 1000 + CallLimits::kWindowSeconds;
    EXPECT_EQ(limits.admitPopup(kBob, Party::Contact, 0, kPlaces), Invite::Popup);
}

// A contact who calls and withdraws again and again, faster than any person:
// his missed calls leave a few rows over ten minutes (the main window renews
// his latest one for the rest); one call a minute always has its row, and
// nobody else's rows are touched.
TEST(CallLimits, AContactsMissedCallRowsAreBoundedOverTenMinutes)
{
    int64_t now = 0;
    CallLimits limits([&now] { return now; });
    int rows = 0;
    for (int i = 0; i < 90; ++i) {
        now = i * 2 / 3; // 90 calls in a minute
        rows += limits.admitMissedRow(kBob, Party::Contact) ? 1 : 0;
    }
    EXPECT_EQ(rows, CallLimits::kContactRowsPerCaller);
    EXPECT_TRUE(limits.admitMissedRow(kCarol, Party::Contact));
    const struct {
        int64_t at;
        bool row;
    } later[] = {
        {599, false},                            // his first rows are not ten minutes old
        {600, true},                             // his first two rows were at 0
        {600, true},  {600, false}, {601, true}, // his third row was at 1
        {601, false},
    };
    for (const auto &l : later) {
        now = l.at;
        EXPECT_EQ(limits.admitMissedRow(kBob, Party::Contact), l.row) << l.at;
    }
    // A call a minute, all day: a row for each.
    for (int minute = 20; minute < 24 * 60; ++minute) {
        now = 60 * minute;
        ASSERT_TRUE(limits.admitMissedRow(kBob, Party::Contact)) << minute;
    }
}

// How many strangers' calls may be pending: never every place the screen
// holds, so that a contact always finds one.
TEST(CallLimits, StrangersLeaveAContactAPlaceOnScreen)
{
    const struct {
        int places;
        int strangers;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, CallLimits::kPopupsOnScreen}, {13, CallLimits::kPopupsOnScreen}};
    for (const auto &c : cases) {
        EXPECT_EQ(CallLimits::strangerPlaces(c.places), c.strangers) << c.places;
        int64_t now = 0;
        CallLimits limits([&now] { return now; });
        int pending = 0;
        for (int i = 0; i < 5; ++i) {
            pending += limits.admitPopup(std::to_string(20000 + i) + "@meet.example", Party::Stranger, pending,
                                         c.places) == Invite::Popup;
        }
        EXPECT_EQ(pending, c.strangers) << c.places;
        EXPECT_EQ(limits.admitPopup(kBob, Party::Contact, pending, c.places), Invite::Popup) << c.places;
    }
}

TEST(CallLimits, DroppedInvitesAreReportedOnceAMinuteWithTheirCount)
{
    int64_t now = 1000;
    CallLimits limits([&now] { return now; });
    EXPECT_EQ(limits.noteDropped(), 1);
    for (int i = 0; i < 499; ++i) {
        EXPECT_EQ(limits.noteDropped(), 0);
    }
    now += CallLimits::kWindowSeconds;
    EXPECT_EQ(limits.noteDropped(), 500);
    EXPECT_EQ(limits.noteDropped(), 0);
}

} // namespace
