// Sends a drawing's replay list (the whiteboard's or the annotation's) to
// the members who ask for it, a slice per turn of the event loop and only
// while the signalling connection holds little unsent, so that a replay
// never holds the window, never fills what the connection may hold, and
// leaves room for the user's own live drawing. Lives on the GUI thread.
//
// Requests are coalesced per requester (its address; one key for a replay
// that goes to the whole room): requests within kGatherMs make one replay;
// a request while the requester's replay is being sent makes at most one
// more, after it; a request while one waits adds nothing. A requester's next
// replay starts no sooner than kRepeatPauseMs after her last one ended, so a
// member who asks in a loop costs at most one replay at a time, with pauses.
// Replays run one after another, in the order asked.
//
// The owner keeps the list and says when an entry goes (removed, cleared):
// a running replay sends the entries that were there when it started and are
// still there; entries added since went to the room as they were drawn.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>

class QTimer;

class ReplaySender : public QObject {
    Q_OBJECT

public:
    // Requests that arrive within this time of the first make one replay.
    static constexpr int kGatherMs = 500;
    // A requester's next replay starts at least this long after her last.
    static constexpr int kRepeatPauseMs = 5000;
    // More is sent only while the connection holds fewer unsent bytes.
    static constexpr std::size_t kUnsentHighWater = 256 * 1024;
    // Entries sent in one turn of the event loop at most.
    static constexpr int kItemsPerTurn = 200;
    // How long to wait for the connection to take what it holds.
    static constexpr int kDrainPauseMs = 50;

    struct Hooks {
        std::function<std::size_t()> itemCount;
        // Sends entry `index` to `requester` (its key): the send's result.
        std::function<int(std::size_t index, const std::string &requester)> sendItem;
        // What the connection holds unsent (TavroInterface::UnsentBytes).
        std::function<std::size_t()> unsentBytes;
    };

    struct Timing {
        int gatherMs = kGatherMs;
        int repeatPauseMs = kRepeatPauseMs;
    };

    ReplaySender(Hooks hooks, Timing timing, QObject *parent);

    void request(const std::string &requester);
    // Entry `index` of the list was removed.
    void removed(std::size_t index);
    // The list was emptied: the running replay ends (its requester has been
    // sent the clear); waiting ones send what is drawn from now on.
    void cleared();
    // The requester left: her replay ends where it is, a waiting one of hers
    // goes.
    void forget(const std::string &requester);

    bool idle() const;
    std::string running() const { return m_running; }
    std::size_t waitingCount() const { return m_waiting.size(); }

private:
    void step();
    void finishRunning();
    void startNext();
    void schedule(int ms);

    Hooks m_hooks;
    Timing m_timing;
    QTimer *m_timer = nullptr; // child, single shot
    QElapsedTimer m_clock;

    bool m_isRunning = false;
    std::string m_running;                     // the requester whose replay is being sent
    std::size_t m_next = 0;                    // its next entry
    std::size_t m_end = 0;                     // one past its last entry
    bool m_runningAgain = false;               // its requester asked again meanwhile
    std::deque<std::string> m_waiting;         // requesters whose replay waits, in order
    std::map<std::string, qint64> m_lastEnded; // requester -> when her last replay ended (ms)
    qint64 m_gatherUntil = 0;                  // no replay starts before (ms)
};
