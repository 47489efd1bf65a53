// The signalling library's one connection to the conference service: a
// secure WebSocket client (websocketpp, asio TLS transport) with an I/O thread
// of its own for the object's whole life.
//
// Threads: the I/O thread (m_thread) runs every handler below (open, message,
// close, fail, TLS initialisation) and with them the whole inbound path.
// Connect, Send and Close may be called from any thread. m_hdl, m_state,
// m_closed and the per-connection loss flags are shared between the I/O
// thread and the calling threads and are guarded by m_lock, which is never
// held while a handler, a send or a close runs. The two handler functions are
// installed once, before the first Connect, and only read afterwards.
// The object must not be destroyed from inside its own handlers (that is, on
// its I/O thread): the destructor joins that thread.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>

using WsTlsClient = websocketpp::client<websocketpp::config::asio_tls_client>;
using WsContextPtr = std::shared_ptr<boost::asio::ssl::context>;

class CWebsocket : public WsTlsClient {
public:
    // Values of m_state.
    enum : int { kStateNew = 0, kStateOpen = 1, kStateClosed = 3, kStateFailed = 4 };

    CWebsocket();
    ~CWebsocket();
    CWebsocket(const CWebsocket &) = delete;
    CWebsocket &operator=(const CWebsocket &) = delete;

    // Starts a connection to uri on the I/O thread: 0 when queued, -1 when
    // the endpoint refuses the address. The handshakes finish later; their
    // outcome arrives through the open or the fail handler.
    int Connect(const std::string &uri);
    // Sends one text frame: 0 sent, -1 send failed (the loss is reported and
    // the connection closed), -2 not open.
    int Send(const std::string &text);
    // Starts a normal close (code 1000) of an open connection; otherwise
    // nothing.
    void Close();
    // Ends the I/O thread: closes the connection, cancels one still being
    // opened and joins the thread. Called by the destructor; the owner calls
    // it first when its handlers use members that die before this object.
    void Shutdown();

    int State() const;

    std::function<void(const std::string &)> m_messageHandler;
    std::function<void()> m_networkErrorHandler;

private:
    WsContextPtr on_tls_init(websocketpp::connection_hdl hdl);
    void on_open(websocketpp::connection_hdl hdl);
    void on_message(websocketpp::connection_hdl hdl, WsTlsClient::message_ptr msg);
    void on_close(websocketpp::connection_hdl hdl);
    void on_fail(websocketpp::connection_hdl hdl);

    bool IsCurrent(const websocketpp::connection_hdl &hdl) const; // needs m_lock
    // Marks the loss of connection hdl as reported; true when this call is
    // the first to do so. With forget, the connection's record is dropped.
    bool TakeLossReport(const websocketpp::connection_hdl &hdl, bool forget);
    void ReportLoss();

    websocketpp::connection_hdl m_hdl;
    int m_state = kStateNew;
    std::shared_ptr<std::thread> m_thread;
    bool m_closed = false;
    bool m_closeWhenOpen = false; // Close() came during the handshake

    mutable std::mutex m_lock;
    // Connections not yet ended, with whether their loss has been reported.
    std::map<websocketpp::connection_hdl, bool, std::owner_less<websocketpp::connection_hdl>> m_lossReported;
    std::future<void> m_loopDone;
    bool m_shutDown = false;
};
