#pragma once

// What callers can make this client do, bounded per caller and overall so
// that a flood of invites (from one caller or from many) costs a few
// windows, answers and rows instead of one of each per invite. Over any
// sliding minute:
// - a caller's pop-up opens at most kPopupsPerCaller times, and all callers'
//   pop-ups at most kPopupsOverall times; at most kPopupsOnScreen ring at
//   once (one per caller, which the call book sees to);
// - an invite that may not ring is answered "busy": at most kBusyPerCaller
//   answers per caller and kBusyOverall in all;
// - a caller leaves at most kMissedPerCaller missed-call rows, all callers
//   kMissedOverall.
// Whatever is over a bound is dropped. The main window asks before it opens
// a pop-up, answers "busy" or writes a missed call; each allowed action
// counts. Callers are known by their bare address (the call book's key).
// Lives on the GUI thread. The clock is injected (seconds since the epoch).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

class CallLimits {
public:
    using ClockFunction = std::function<int64_t()>;

    static constexpr int64_t kWindowSeconds = 60;
    static constexpr int kPopupsOnScreen = 3;
    static constexpr int kPopupsPerCaller = 3;
    static constexpr int kPopupsOverall = 10;
    static constexpr int kBusyPerCaller = 1;
    static constexpr int kBusyOverall = 10;
    static constexpr int kMissedPerCaller = 1;
    static constexpr int kMissedOverall = 10;

    // What an invite may do.
    enum class Invite {
        Popup, // ring: open the caller's pop-up
        Busy,  // answer "busy"
        Drop,  // nothing
    };

    explicit CallLimits(ClockFunction clock = {});

    // An invite from peer that would open a pop-up while `ringing` pop-ups
    // are on screen: Popup, else (the screen full, or the caller or all
    // callers over the pop-up bound) Busy when a busy answer may go out,
    // else Drop.
    Invite admitPopup(const std::string &peer, int ringing);
    // An invite from peer that is answered "busy" anyway (this user is in a
    // conference): Busy or Drop.
    Invite admitBusy(const std::string &peer);
    // Whether a missed call from peer may become a recent-call row.
    bool admitMissedRow(const std::string &peer);

    // Counts an invite that was dropped. Returns the number of drops to
    // report in one log line, 0 while a line was written less than a minute
    // ago (those drops are reported with the next line).
    int noteDropped();

private:
    // The times of the actions taken over the last minute, at most `max`.
    struct Window {
        std::deque<int64_t> times;
        bool allows(int64_t now, int max);
        void take(int64_t now) { times.push_back(now); }
    };
    struct Caller {
        Window popups;
        Window busy;
        Window missed;
    };

    // Takes one action from the caller's and the overall window when both allow it.
    bool admit(const std::string &peer, Window Caller::*kind, int perCaller, Window &overall, int overallMax);
    void prune(int64_t now);

    ClockFunction m_clock;
    std::map<std::string, Caller> m_callers; // only callers with an action in the last minute (pruned)
    Window m_popups;
    Window m_busy;
    Window m_missed;
    int64_t m_nextPrune = 0;
    int m_dropped = 0;        // drops not yet reported
    int64_t m_lastReport = 0; // 0: no drop reported yet
};
