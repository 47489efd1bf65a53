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
// - Senders are held back only when the I/O thread lags far behind: a
//   connection that has kWriteBacklog bytes not yet written is given no more
//   frames until it has (unless it is to be closed or replaced), and a Send
//   that finds kQueueLimit frames queued waits for room (see Send).
// - m_state, m_accepting, m_shutDown, m_queue, m_queuedEnds, m_pumpPosted,
//   m_backlogged and m_requestGen are guarded by m_lock, which is never held
//   while a handler, a websocketpp call or a log line runs. m_hdl, m_closed,
//   m_closingHdl, m_connectHost, m_connectGen, m_pumping and m_backlogTimer
//   are I/O-thread only. The two handler functions are installed once,
//   before the first Connect, and only read afterwards.
// - Shutdown alone waits for the I/O thread, within limits: it ends it.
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
#include <condition_variable>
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
    // the frames taken before it), -2 not open. -1 when a send made on the I/O
    // thread failed (the loss is reported and the connection closed), or when
    // kQueueLimit frames wait and the I/O thread takes none within kCallLimit.
    int Send(const std::string &text);
    // Closes the current connection (code 1000 when open, after the frames
    // taken for it) and detaches it: its close is not reported. Nothing when
    // there is none. Send refuses from the moment this is called.
    void Close();
    // Ends the I/O thread: closes the connection, cancels one still being
    // opened and joins the thread; a handler that does not return within a
    // limit is left behind. Called by the destructor; the owner calls it first
    // when its handlers use members that die before this object.
    void Shutdown();

    int State() const;

    std::function<void(const std::string &)> m_messageHandler;
    std::function<void()> m_networkErrorHandler;

    // How long a sender waits for room in a full queue (the I/O thread holds
    // kQueueLimit frames that it has not written yet).
    static constexpr std::chrono::milliseconds kCallLimit{5000};
    static constexpr size_t kQueueLimit = 1024;
    // What a connection may hold unwritten before no further frame is handed
    // to it, and how often it is looked at again then.
    static constexpr size_t kWriteBacklog = 512 * 1024;
    static constexpr std::chrono::milliseconds kBacklogPause{5};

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
    };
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
    int WriteOnLoop(const std::string &text);
    void CloseOnLoop();

    bool OnLoopThread() const;
    // Runs task on the I/O thread (inline when already there) and returns its
    // result; onTimeout when the I/O thread has not finished it within
    // limit. With cancel, a task not yet started by then never runs.
    int CallOnLoop(std::function<int()> task, int onTimeout, bool cancel, const char *what,
                   std::chrono::milliseconds limit);

    bool IsCurrent(const websocketpp::connection_hdl &hdl) const;
    // Forgets the current connection (it is closed by the caller).
    void Detach();
    // Sets the connection's state; any state but open stops Send taking frames.
    void SetState(int state);
    void ReportLoss();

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

    mutable std::mutex m_lock;
    std::condition_variable m_roomChanged; // m_queue shrank, or Send stopped taking frames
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
};
