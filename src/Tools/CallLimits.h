#pragma once

// What callers can make this client do, bounded per caller and overall so
// that a flood of invites (from one caller or from many) costs a few
// windows, answers and rows instead of one of each per invite. The user's
// contacts and everyone else (strangers) are two parties with bounds of
// their own: a flood of strangers never uses up what a contact's call needs.
// Over any sliding minute, a stranger:
// - has his pop-up open at most kPopupsPerCaller times, all strangers
//   kPopupsOverall times; at most kPopupsOnScreen strangers' calls are
//   pending at once (ringing, or waiting for a place on screen), and never
//   so many that they would take every place the screen holds;
// - when he may not ring, is answered "busy": at most kBusyPerCaller answers
//   per stranger and kBusyOverall for all strangers;
// - leaves at most kMissedPerCaller missed-call rows, all strangers
//   kMissedOverall; a missed call over that bound updates the caller's latest
//   row instead.
// A contact calling again after a call ended makes an ordinary call: his
// invite rings whenever none of his calls rings here (the call book sees to
// that), it is never answered "busy" while the user is free, and his missed
// calls have their rows. His bounds (kContactCallsPerCaller pop-ups, and as
// many "busy" answers during a conference, all contacts kContactCallsOverall
// of each, over a minute; kContactRowsPerCaller missed-call rows over
// kContactRowsSeconds) lie far above what a person does; an invite over them
// is dropped, and the main window renews that contact's latest missed-call
// row for it, as for a missed call over his rows.
// Whatever else is over a bound is dropped. The main window asks before it
// opens a pop-up, answers "busy" or writes a missed call; each allowed
// action counts. Callers are known by their bare address (the call book's
// key). Lives on the GUI thread. The clock is injected (seconds since the
// epoch).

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
    // A contact: one call a second for a whole minute.
    static constexpr int kContactCallsPerCaller = 60;
    static constexpr int kContactCallsOverall = 120;
    // A contact's missed calls: ten rows within ten minutes, so one who
    // calls once a minute, all day, has a row for each call.
    static constexpr int kContactRowsPerCaller = 10;
    static constexpr int64_t kContactRowsSeconds = 600;

    // What an invite may do.
    enum class Invite {
        Popup, // ring: open the caller's pop-up
        Busy,  // answer "busy"
        Drop,  // nothing
    };

    // Whom a call comes from.
    enum class Party {
        Stranger,
        Contact, // in the user's contact list
    };

    explicit CallLimits(ClockFunction clock = {});

    // An invite from peer that would open a pop-up while `pending` calls of
    // strangers ring or wait here, on a screen of `places` pop-up places. A
    // stranger: Popup, else (the strangers' calls all pending, or the caller
    // or all strangers over the pop-up bound) Busy when a busy answer may go
    // out, else Drop. A contact: Popup within his bounds, else Drop; never
    // Busy (`pending` and `places` do not count).
    Invite admitPopup(const std::string &peer, Party party, int pending, int places);
    // How many strangers' calls may be pending on a screen of `places`:
    // kPopupsOnScreen, less where that would leave a contact no place.
    static int strangerPlaces(int places);
    // An invite from peer that is answered "busy" anyway (this user is in a
    // conference): Busy or Drop.
    Invite admitBusy(const std::string &peer, Party party);
    // Whether a missed call from peer may become a recent-call row of its
    // own.
    bool admitMissedRow(const std::string &peer, Party party);

    // Counts an invite that was dropped. Returns the number of drops to
    // report in one log line, 0 while a line was written less than a minute
    // ago (those drops are reported with the next line).
    int noteDropped();

private:
    // The times of the actions taken over the last `span` seconds, at most
    // `max`.
    struct Window {
        std::deque<int64_t> times;
        bool allows(int64_t now, int max, int64_t span = kWindowSeconds);
        void take(int64_t now) { times.push_back(now); }
    };
    struct Caller {
        Window popups;
        Window busy;
        Window missed;
        Window contactRows; // over kContactRowsSeconds
    };

    // Takes one action from the caller's and the overall window when both allow it.
    bool admit(const std::string &peer, Window Caller::*kind, int perCaller, Window &overall, int overallMax);
    void prune(int64_t now);

    ClockFunction m_clock;
    std::map<std::string, Caller> m_callers; // only callers with an action in their windows (pruned)
    // The overall windows of each party, by Party; rows are bounded overall
    // for strangers only (a contact's per caller).
    Window m_popups[2];
    Window m_busy[2];
    Window m_strangerRows;
    int64_t m_nextPrune = 0;
    int m_dropped = 0;        // drops not yet reported
    int64_t m_lastReport = 0; // 0: no drop reported yet
};
