// The signalling library's one connection to the conference service: a
// secure WebSocket client (websocketpp, asio TLS transport) with an I/O thread
// of its own for the object's whole life.
//
// Threads: the I/O thread (m_thread) is the only thread that touches a
// websocketpp connection. It runs every handler below (TCP set-up, TLS
// initialisation, open, message, close, fail) and with them the whole inbound
// path, and it carries out Connect, Send and Close: called from another
// thread, these post their work to the I/O thread and wait for its result
// within a limit; called on the I/O thread (from a handler) they run inline.
// m_hdl, m_closed and m_connectHost are therefore I/O-thread only. m_state and
// m_shutDown are read by any thread and guarded by m_lock, which is never held
// while a handler, a send or a close runs. The two handler functions are
// installed once, before the first Connect, and only read afterwards.
//
// Connections: only the connection made by the last Connect is current.
// Close, a newer Connect and a loss detach it; a detached connection is
// closed quietly and none of its events (frames, close, failure) reaches the
// handlers.
//
// The object must not be destroyed from inside its own handlers (that is, on
// its I/O thread): the destructor joins that thread.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
    // the address (or the I/O thread did not take the request in time). A
    // current connection, open or still opening, is closed first. The
    // handshakes finish later; their outcome arrives through the open or the
    // fail handler.
    int Connect(const std::string &uri);
    // Sends one text frame: 0 sent, -1 send failed (the loss is reported and
    // the connection closed) or the I/O thread did not take the frame in time,
    // -2 not open.
    int Send(const std::string &text);
    // Closes the current connection (code 1000 when open) and detaches it: its
    // close is not reported. Nothing when there is none.
    void Close();
    // Ends the I/O thread: closes the connection, cancels one still being
    // opened and joins the thread; a handler that does not return within a
    // limit is left behind. Called by the destructor; the owner calls it first
    // when its handlers use members that die before this object.
    void Shutdown();

    int State() const;

    std::function<void(const std::string &)> m_messageHandler;
    std::function<void()> m_networkErrorHandler;

    // How long a caller waits for the I/O thread to carry out its request.
    static constexpr std::chrono::milliseconds kCallLimit{5000};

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

    // The bodies of Connect, Send and Close, on the I/O thread.
    int ConnectOnLoop(const std::string &uri);
    int SendOnLoop(const std::string &text);
    void CloseOnLoop();

    bool OnLoopThread() const;
    // Runs task on the I/O thread (inline when already there) and returns its
    // result; onTimeout when the I/O thread has not finished it within
    // limit. With cancel, a task not yet started by then never runs.
    int CallOnLoop(std::function<int()> task, int onTimeout, bool cancel, const char *what,
                   std::chrono::milliseconds limit = kCallLimit);

    bool IsCurrent(const websocketpp::connection_hdl &hdl) const;
    // Forgets the current connection (it is closed by the caller).
    void Detach();
    void SetState(int state);
    void ReportLoss();

    std::shared_ptr<std::thread> m_thread;
    std::thread::id m_loopId;
    std::future<void> m_loopDone;

    websocketpp::connection_hdl m_hdl; // I/O thread only
    bool m_closed = false;             // I/O thread only
    std::string m_connectHost;         // I/O thread only: host of the connection being made

    mutable std::mutex m_lock;
    int m_state = kStateNew;
    bool m_shutDown = false;
};
