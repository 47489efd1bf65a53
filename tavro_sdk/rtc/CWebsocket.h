// The signalling library's one connection to the conference service: a
// secure WebSocket client (websocketpp, asio TLS transport) with an I/O thread
// of its own for the object's whole life.
//
// Threads and what they own:
// - The I/O thread (m_thread) is the only thread that touches websocketpp. It
//   runs every handler below (TCP set-up, TLS initialisation, open, message,
//   close, fail) and with them the whole inbound path, and it carries out the
//   work that Connect, Send and Close ask for.
// - Connect, Send and Close never wait for the I/O thread. Each decides its
//   result at once from the state under m_lock, appends its work to m_queue
//   and returns; the I/O thread runs the queue in order (PumpOnLoop). Called
//   on the I/O thread itself (from a handler), they run the queue at once.
// - Hence the order: frames go out in the order in which their Sends were
//   taken; a frame taken before a Close or a Connect goes out on its own
//   connection before that connection's close; no frame is taken before the
//   open handler of its connection has run, nor after a Close, a Connect or
//   Shutdown was asked for (Send returns -2).
// - A write that fails on the I/O thread closes the connection and is
//   reported there, through m_networkErrorHandler; the sender, which has
//   already returned, is not told. Frames still queued when their connection
//   goes are dropped.
// - No sender is ever held back. What waits unwritten (in m_queue, costed
//   by kFrameCost each on top of its text) is bounded in bytes by
//   Limits::queueBytes: a Send that would pass the bound is refused (-1) and
//   the connection stays (what the program queued says nothing of the link;
//   the dead-link watch judges that). A connection that has kWriteBacklog bytes not yet written is
//   given no more frames until it has (unless it is to be closed or
//   replaced): the rest waits in m_queue.
// - Dead link: each direction is judged on its own. Data that waits
//   unwritten needs the link to take it: nothing of a backed-up write taken
//   by the network and no byte of backed-up data acknowledged by the peer's
//   kernel for Limits::stallLimit, and the connection is taken as lost the
//   same way. A "ping" needs its own "pong" (answers are matched to pings in
//   order) within Limits::stallLimit of when the connection began to write
//   it (before that it is data waiting unwritten), or of the last time the
//   backed-up data that it may wait behind moved. Other inbound frames
//   prove only that the service writes, never that it reads: a service that
//   goes on sending room traffic while it takes nothing is lost all the
//   same. The I/O thread looks every Limits::watchTick (m_watchTimer).
// - m_state, m_accepting, m_shutDown, m_queue, m_queuedEnds, m_queuedBytes,
//   m_fullReported, m_limits, m_pumpPosted, m_backlogged and m_requestGen are
//   guarded by m_lock, which is never held while a handler, a websocketpp
//   call or a log line runs. m_hdl, m_closed, m_closingHdl, m_closingStalled,
//   m_connectHost, m_connectGen, m_pumping, m_backlogTimer, m_watchTimer and
//   m_link are I/O-thread only. The two handler functions are installed
//   once, before the first Connect, and only read afterwards.
// - Shutdown alone waits for the I/O thread, within limits: it ends it. It
//   leaves the thread behind only while one of the owner's handlers runs on
//   it and does not return; what the thread then still reads (the I/O
//   service, m_ownerCalls) is shared with it, and once that handler returns
//   the thread unwinds at once (LeftBehind) without touching this object.
//
// Connections: only the connection made by the last Connect is current.
// Close, a newer Connect and a loss detach it; a detached connection is
// closed quietly and none of its events (frames, close, failure) reaches the
// handlers. A Connect that a newer one replaces before the I/O thread has
// come to it is not made at all.
//
// The object must not be destroyed from inside its own handlers (that is, on
// its I/O thread): the destructor joins that thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/steady_timer.hpp>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>

#include "tcp_progress.h"

using WsTlsClient = websocketpp::client<websocketpp::config::asio_tls_client>;
using WsContextPtr = std::shared_ptr<boost::asio::ssl::context>;

// Owns the I/O service. A base class listed before the endpoint, so that the
// service outlives the endpoint's own members that refer to it.
struct CWebsocketIo {
    std::shared_ptr<boost::asio::io_service> m_io = std::make_shared<boost::asio::io_service>();
};

class CWebsocket : private CWebsocketIo, public WsTlsClient {
public:
    // Values of m_state.
    enum : int { kStateNew = 0, kStateOpen = 1, kStateClosed = 3, kStateFailed = 4 };

    CWebsocket();
    virtual ~CWebsocket();
    CWebsocket(const CWebsocket &) = delete;
    CWebsocket &operator=(const CWebsocket &) = delete;

    // Starts a connection to uri: 0 when started, -1 when the endpoint refuses
    // the address or the object is shut down. A current connection, open or
    // still opening, is closed first (after the frames taken for it). The
    // handshakes finish later; their outcome arrives through the open or the
    // fail handler.
    int Connect(const std::string &uri);
    // Takes one text frame for the open connection: 0 taken (it goes out after
    // the frames taken before it), -2 not open. -1 refused: the frame would
    // pass the bound of what may wait unwritten (the connection stays; the
    // caller may try again once the link has taken some), or a send made on
    // the I/O thread failed (the loss is reported and the connection closed).
    // Never waits.
    int Send(const std::string &text);
    // Bytes taken by Send that wait to be handed to the connection (with
    // kFrameCost each): what a caller that sends much (a replay) paces by.
    size_t Unsent() const;
    // Send("ping"), the keep-alive: the service must answer it with its own
    // "pong" within Limits::stallLimit, or the connection is lost.
    int Ping();
    // The service's answer to "ping": a bare text frame containing "pong". A
    // stanza is never taken for it, whatever its text contains.
    static bool IsKeepAliveAnswer(const std::string &text);
    // Closes the current connection (code 1000 when open, after the frames
    // taken for it) and detaches it: its close is not reported. Nothing when
    // there is none. Send refuses from the moment this is called.
    void Close();
    // Ends the I/O thread: closes the connection, cancels one still being
    // opened and joins the thread; a handler that does not return within a
    // limit is left behind. A connection that is not moving (data waits
    // unwritten, or its ping is unanswered) is dropped without waiting for
    // its close to be answered. Called by the destructor; the owner calls it
    // first when its handlers use members that die before this object.
    void Shutdown();

    int State() const;

    std::function<void(const std::string &)> m_messageHandler;
    std::function<void()> m_networkErrorHandler;

    // What a connection may hold unwritten (bytes) and how long it may stay
    // without moving while something is outstanding, before it counts as
    // lost. A working meeting queues kilobytes; a latecomer's replay of tens
    // of thousands of strokes some ten megabytes, which a link of 64 KB/s
    // takes in minutes while moving all the time.
    // The stall limit rides out a dropout of 20 s: TCP retransmits after its
    // timeout (RTO) and doubles it each time, so a segment lost at the start
    // of a dropout goes again at 1, 3, 7, 15, 31 RTOs. With an RTO of 1 to
    // 5 s (a mobile link with seconds of jitter) the first retransmission
    // after a 20 s dropout comes at most 35 s after the last movement (31 s
    // at 1 s, 30 s at 2 s, 21 s at 3 s, 28 s at 4 s, 35 s at 5 s); 45 s
    // leaves ten seconds for the answer and the watch's tick on top. A
    // frozen service is still noticed within about a minute: the
    // keep-alive's next "ping" goes at most 10 s after it froze, and is
    // given up on 45 s later (a tick at most on top: 56 s at worst).
    struct Limits {
        size_t queueBytes = 64u * 1024 * 1024;
        std::chrono::milliseconds stallLimit{45000};
        std::chrono::milliseconds watchTick{1000};
        // The sockets' send buffer (bytes; 0 leaves it to the system). Fixed
        // and moderate: the system's own grows to megabytes, which a slow
        // link empties in minutes, and which hides for as long whether the
        // link moves at all (the socket takes more only once a third of it
        // is free).
        int socketSendBuffer = 256 * 1024;
    };
    // Applies to connections opened from now on (tests shorten them).
    void SetLimits(const Limits &limits);
    Limits GetLimits() const;

    // What a queued frame costs beyond its text (its node and bookkeeping).
    static constexpr size_t kFrameCost = 64;
    // What a connection may hold unwritten before no further frame is handed
    // to it, and how often it is looked at again then. Small, so that a slow
    // link shows its progress often.
    static constexpr size_t kWriteBacklog = 64 * 1024;
    static constexpr std::chrono::milliseconds kBacklogPause{5};
    // How long a connection may have been still before Shutdown gives up
    // waiting for its close to be answered.
    static constexpr std::chrono::milliseconds kQuietBeforeClose{1000};

protected:
    // Completes a TLS context whose peer verification is already required:
    // protocol versions, trusted CAs and the host name check. May throw; the
    // handshake then fails.
    virtual void CompleteTlsContext(boost::asio::ssl::context &ctx, const std::string &host);

private:
    WsContextPtr on_tls_init(websocketpp::connection_hdl hdl);
    void on_tcp_init(websocketpp::connection_hdl hdl);
    void on_open(websocketpp::connection_hdl hdl);
    void on_message(websocketpp::connection_hdl hdl, WsTlsClient::message_ptr msg);
    void on_close(websocketpp::connection_hdl hdl);
    void on_fail(websocketpp::connection_hdl hdl);

    // Work that Connect, Send and Close leave for the I/O thread.
    struct Command {
        enum Kind { Frame, Connect, Close } kind = Frame;
        std::string text; // the frame, or the address to connect to
        uint64_t generation = 0;
        bool ping = false; // a keep-alive frame
    };
    int Take(const std::string &text, bool ping);
    // Appends a command (m_lock held) and, called off the I/O thread, makes
    // sure that the I/O thread runs the queue.
    void QueueLocked(Command command);
    // Posts a run of the queue to the I/O thread unless one is posted already
    // or the backlog's timer runs it (m_lock held).
    void PostPumpLocked();
    // The current connection holds kWriteBacklog bytes or more that it has
    // not written yet.
    bool BackloggedOnLoop();
    // Carries out the commands queued so far, in order, on the I/O thread,
    // and posts a further run for those that came meanwhile: -1 when a
    // frame's write failed, otherwise 0. A Connect that a later queued one
    // replaces is not made. While the connection is backlogged the rest stays
    // queued, and the run is tried again after kBacklogPause. Does nothing
    // when it is already running further up the I/O thread's stack (that run
    // sees to the new commands).
    int PumpOnLoop();

    // The bodies of the commands, on the I/O thread.
    void ConnectOnLoop(const std::string &uri, uint64_t generation);
    // Writes one frame on the current connection: 0, -2 not open, -1 failed
    // (closed and reported).
    int WriteOnLoop(const std::string &text, bool ping = false);
    void CloseOnLoop();
    // Takes the current connection as lost: the frames queued for it are
    // dropped, its socket is closed at once and the loss is reported.
    void LoseOnLoop(const char *why);

    // The dead-link watch of the current connection.
    void StartWatchOnLoop();
    void WatchOnLoop(websocketpp::connection_hdl hdl);
    void CheckLinkOnLoop();
    // Something is outstanding on the current connection (a ping, or
    // `buffered` bytes not yet written) and nothing has moved for
    // kQuietBeforeClose: its close would not be answered either.
    bool NotMovingOnLoop(size_t buffered) const;
    // The service answered the oldest "ping" still unanswered.
    void PongOnLoop();
    // Bytes handed to the current connection that it has not begun to write.
    size_t BufferedOnLoop(const websocketpp::connection_hdl &hdl);
    // The kernel's counters of the current connection's socket; false when
    // they cannot be read.
    bool KernelProgressOnLoop(TcpProgress &progress);

    bool OnLoopThread() const;
    // Runs task on the I/O thread (inline when already there) and returns its
    // result; onTimeout when the I/O thread has not finished it within
    // limit. With cancel, a task not yet started by then never runs.
    int CallOnLoop(std::function<int()> task, int onTimeout, bool cancel, const char *what,
                   std::chrono::milliseconds limit);

    bool IsCurrent(const websocketpp::connection_hdl &hdl) const;
    // Forgets the current connection (it is closed by the caller) and stops
    // its watch.
    void Detach();
    // Sets the connection's state; any state but open stops Send taking frames.
    void SetState(int state);
    void ReportLoss();

    // The owner's handlers running on the I/O thread, and whether Shutdown
    // has left that thread behind in one of them. Shared with the thread, so
    // that it can read it after this object is gone; guarded by its lock.
    struct OwnerCalls {
        std::mutex lock;
        int running = 0;
        bool leftBehind = false;
    };
    // Thrown on a left-behind I/O thread once the owner's handler returns:
    // it unwinds the thread out of the I/O service without touching this
    // object. Not a std::exception, so that no handler takes it for an error.
    struct LeftBehind {};
    // Runs one of the owner's handlers (a copy) on the I/O thread; throws
    // LeftBehind when Shutdown left the thread behind meanwhile.
    // `calls` is a copy: the member may be gone by the time the call returns.
    static void CallOwner(std::shared_ptr<OwnerCalls> calls, const std::function<void()> &call);
    std::shared_ptr<OwnerCalls> m_ownerCalls = std::make_shared<OwnerCalls>();

    std::shared_ptr<std::thread> m_thread;
    std::thread::id m_loopId;
    std::future<void> m_loopDone;

    websocketpp::connection_hdl m_hdl; // I/O thread only
    bool m_closed = false;             // I/O thread only
    // I/O thread only: the last connection whose close handshake this client
    // began; it expires once websocketpp is done with the connection.
    websocketpp::connection_hdl m_closingHdl;
    std::string m_connectHost; // I/O thread only: host of the connection being made
    uint64_t m_connectGen = 0; // I/O thread only: m_requestGen of the current connection's Connect
    bool m_pumping = false;    // I/O thread only: PumpOnLoop is running
    boost::asio::steady_timer m_backlogTimer{*m_io}; // I/O thread only once it runs
    boost::asio::steady_timer m_watchTimer{*m_io};   // I/O thread only once it runs
    // I/O thread only: the closing connection was not moving when its close
    // began (NotMovingOnLoop; Shutdown does not wait for it).
    bool m_closingStalled = false;
    // I/O thread only: what the watch knows of the current connection.
    struct LinkWatch {
        using Clock = std::chrono::steady_clock;
        Limits limits;
        // The pings not yet answered, oldest first: a "pong" answers the
        // front one.
        struct Ping {
            Clock::time_point at; // handed over, or last seen not begun yet
            uint64_t end = 0;     // `handed` once it was handed over
        };
        std::deque<Ping> pings;
        Clock::time_point lastProof; // backed-up data taken by the link
        Clock::time_point lastTick;
        bool waiting = false; // something is outstanding since waitingSince
        Clock::time_point waitingSince;
        uint64_t handed = 0;      // bytes handed to the connection
        uint64_t begun = 0;       // of those, the ones it had begun to write at the last look
        size_t buffered = 0;      // not yet begun at the last look
        bool queued = false;      // frames waited in m_queue at the last look
        bool kernelKnown = false; // `kernel` holds the last look's counters
        TcpProgress kernel;
    } m_link;

    mutable std::mutex m_lock;
    int m_state = kStateNew;
    bool m_shutDown = false;
    // Send takes frames: the current connection is open and no Close,
    // Connect or Shutdown has been asked for since its Connect.
    bool m_accepting = false;
    // Counts the Connect, Close and Shutdown requests.
    uint64_t m_requestGen = 0;
    std::deque<Command> m_queue;
    bool m_pumpPosted = false; // a PumpOnLoop task is posted and has not started
    bool m_backlogged = false; // m_backlogTimer runs the queue next
    size_t m_queuedEnds = 0;   // Connect and Close commands in m_queue
    size_t m_queuedBytes = 0;  // the frames in m_queue, with kFrameCost each
    // A refusal for the bound has been logged; cleared once the queue is
    // below half the bound again.
    bool m_fullReported = false;
    Limits m_limits;
};
