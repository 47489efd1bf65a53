// The call limits: what a flood of invites, from one caller or from many, may
// still make this client do (pop-ups, "busy" answers, missed-call rows) over a
// sliding minute.

#include "CallLimits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Invite = CallLimits::Invite;

enum class Ask { Popup, Busy, Row };

const char *const kBob = "10002@meet.example";
const char *const kCarol = "10003@meet.example";

TEST(CallLimits, EachCallerRingsAndIsAnsweredAndRecordedAFewTimesAMinute)
{
    int64_t now = 0;
    CallLimits limits([&now] { return now; });
    const struct {
        int64_t at;
        const char *peer;
        Ask ask;
        int ringing;  // pop-ups on screen (Popup only)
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
        // Carol is not held back by Bob, but by a full screen.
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
            EXPECT_EQ(int(limits.admitPopup(s.peer, s.ringing)), s.expected);
            break;
        case Ask::Busy:
            EXPECT_EQ(int(limits.admitBusy(s.peer)), s.expected);
            break;
        case Ask::Row:
            EXPECT_EQ(limits.admitMissedRow(s.peer) ? 1 : 0, s.expected);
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
        switch (limits.admitPopup(peer, 0)) {
        case Invite::Popup:
            ++popups;
            break;
        case Invite::Busy:
            ++busy;
            break;
        case Invite::Drop:
            break;
        }
        rows += limits.admitMissedRow(peer) ? 1 : 0;
        if (i % 100 == 99) {
            now += 5;
        }
    }
    EXPECT_EQ(popups, CallLimits::kPopupsOverall);
    EXPECT_EQ(busy, CallLimits::kBusyOverall);
    EXPECT_EQ(rows, CallLimits::kMissedOverall);
    // The next minute opens again.
    now = 100 + CallLimits::kWindowSeconds;
    EXPECT_EQ(limits.admitPopup("30000@meet.example", 0), Invite::Popup);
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
