#include "CWebsocket.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

#include <boost/asio/ssl/host_name_verification.hpp>
#include <glog/logging.h>
#include <openssl/ssl.h>

namespace {

// How long the destructor waits for a clean close before it stops the loop.
constexpr auto kShutdownGrace = std::chrono::milliseconds(2000);

// The host name that the certificate must name. websocketpp asks for the TLS
// context while get_connection() builds the connection, on the thread that
// calls Connect and before the connection knows its address.
thread_local const std::string *t_connectHost = nullptr;

bool SameHandle(const websocketpp::connection_hdl &a, const websocketpp::connection_hdl &b)
{
    std::owner_less<websocketpp::connection_hdl> less;
    return !less(a, b) && !less(b, a);
}

} // namespace

CWebsocket::CWebsocket()
{
    clear_access_channels(websocketpp::log::alevel::all);
    clear_error_channels(websocketpp::log::elevel::all);

    init_asio();

    set_tls_init_handler([this](websocketpp::connection_hdl hdl) { return on_tls_init(hdl); });
    set_open_handler([this](websocketpp::connection_hdl hdl) { on_open(hdl); });
    set_message_handler([this](websocketpp::connection_hdl hdl, message_ptr msg) { on_message(hdl, msg); });
    set_close_handler([this](websocketpp::connection_hdl hdl) { on_close(hdl); });
    set_fail_handler([this](websocketpp::connection_hdl hdl) { on_fail(hdl); });

    start_perpetual();

    auto done = std::make_shared<std::promise<void>>();
    m_loopDone = done->get_future();
    m_thread = std::make_shared<std::thread>([this, done]() {
        for (;;) {
            try {
                run();
                break;
            } catch (const std::exception &e) {
                std::cout << "websocket loop: " << e.what() << std::endl;
            } catch (...) {
                std::cout << "websocket loop: unknown exception" << std::endl;
            }
            if (stopped()) {
                break;
            }
        }
        done->set_value();
    });
}

CWebsocket::~CWebsocket()
{
    Shutdown();
}

void CWebsocket::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_shutDown) {
            return;
        }
        m_shutDown = true;
    }
    stop_perpetual();

    // An open connection is closed cleanly and the loop ends once the close
    // handshake is done. A connection still being opened has nobody to close
    // it cleanly: the loop is stopped at once.
    bool open;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        open = m_state == kStateOpen && !m_closed;
    }
    if (open) {
        Close();
    } else {
        stop();
    }

    if (m_loopDone.valid() && m_loopDone.wait_for(kShutdownGrace) != std::future_status::ready) {
        LOG(WARNING) << "websocket: close did not finish in time, stopping the I/O loop";
        stop();
    }
    if (m_thread && m_thread->joinable()) {
        m_thread->join();
    }
}

int CWebsocket::State() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}

bool CWebsocket::IsCurrent(const websocketpp::connection_hdl &hdl) const
{
    return SameHandle(hdl, m_hdl);
}

int CWebsocket::Connect(const std::string &uri)
{
    websocketpp::lib::error_code ec;
    connection_ptr con;
    websocketpp::uri parsed(uri);
    if (!parsed.get_valid()) {
        LOG(WARNING) << "websocket: the address is refused";
        return -1;
    }
    const std::string host = parsed.get_host();
    try {
        t_connectHost = &host;
        con = get_connection(uri, ec);
        t_connectHost = nullptr;
    } catch (const std::exception &e) {
        t_connectHost = nullptr;
        std::cout << "websocket connect: " << e.what() << std::endl;
        return -1;
    }
    if (ec || !con) {
        LOG(WARNING) << "websocket: the address is refused: " << ec.message();
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_shutDown) {
            return -1;
        }
        m_hdl = con->get_handle();
        // The new connection is not open yet and may be closed again.
        m_state = kStateNew;
        m_closed = false;
        m_closeWhenOpen = false;
        m_lossReported[m_hdl] = false;
    }
    try {
        connect(con);
    } catch (const std::exception &e) {
        std::cout << "websocket connect: " << e.what() << std::endl;
        return -1;
    }
    return 0;
}

bool CWebsocket::TakeLossReport(const websocketpp::connection_hdl &hdl, bool forget)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_lossReported.find(hdl);
    if (it == m_lossReported.end()) {
        return false;
    }
    bool first = !it->second;
    it->second = true;
    if (forget) {
        m_lossReported.erase(it);
    }
    return first;
}

void CWebsocket::ReportLoss()
{
    if (m_networkErrorHandler) {
        try {
            m_networkErrorHandler();
        } catch (const std::exception &e) {
            std::cout << "network error handler: " << e.what() << std::endl;
        } catch (...) {
            std::cout << "network error handler: unknown exception" << std::endl;
        }
    }
}

int CWebsocket::Send(const std::string &text)
{
    websocketpp::connection_hdl hdl;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_state != kStateOpen) {
            return -2;
        }
        hdl = m_hdl;
    }
    websocketpp::lib::error_code ec;
    try {
        connection_ptr con = get_con_from_hdl(hdl, ec);
        if (!ec && con) {
            ec = con->send(text, websocketpp::frame::opcode::text);
        }
    } catch (const std::exception &e) {
        std::cout << "websocket send: " << e.what() << std::endl;
    }
    if (ec) {
        LOG(WARNING) << "websocket: send failed: " << ec.message();
        if (TakeLossReport(hdl, false)) {
            ReportLoss();
        }
        Close();
        return -1;
    }
    return 0;
}

void CWebsocket::Close()
{
    websocketpp::connection_hdl hdl;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_state == kStateNew && !m_closed && m_lossReported.count(m_hdl) != 0) {
            // Still in its handshake: close it as soon as it opens.
            m_closeWhenOpen = true;
            return;
        }
        if (m_state != kStateOpen || m_closed) {
            return;
        }
        m_closed = true;
        hdl = m_hdl;
    }
    websocketpp::lib::error_code ec;
    try {
        close(hdl, websocketpp::close::status::normal, "", ec);
    } catch (const std::exception &e) {
        std::cout << "websocket close: " << e.what() << std::endl;
    }
    if (ec) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (IsCurrent(hdl)) {
            m_state = kStateClosed;
        }
    }
}

WsContextPtr CWebsocket::on_tls_init(websocketpp::connection_hdl hdl)
{
    namespace ssl = boost::asio::ssl;
    auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
    try {
        // TLS 1.2 or later, the default workarounds, no compression.
        SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
        ctx->set_options(ssl::context::default_workarounds | ssl::context::no_compression | ssl::context::no_sslv2 |
                         ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);

        // The peer must present a certificate that chains to the system CAs
        // or to the CAs of TAVRO_CA_FILE, issued for the host we dialled.
        ctx->set_verify_mode(ssl::verify_peer);
        boost::system::error_code ec;
        ctx->set_default_verify_paths(ec);
        if (ec) {
            LOG(WARNING) << "websocket: system CA store not loaded: " << ec.message();
        }
        const char *caFile = std::getenv("TAVRO_CA_FILE");
        if (caFile && *caFile) {
            ctx->load_verify_file(caFile, ec);
            if (ec) {
                LOG(WARNING) << "websocket: CA file " << caFile << " not loaded: " << ec.message();
            }
        }
        // Without a known host name no certificate passes.
        std::string host;
        if (t_connectHost) {
            host = *t_connectHost;
        } else {
            websocketpp::lib::error_code conEc;
            connection_ptr con = get_con_from_hdl(hdl, conEc);
            if (!conEc && con && con->get_uri()) {
                host = con->get_uri()->get_host();
            }
        }
        if (host.empty()) {
            LOG(WARNING) << "websocket: no host name to verify the certificate against";
        }
        ctx->set_verify_callback(ssl::host_name_verification(host));
    } catch (const std::exception &e) {
        // Verification stays required (verify_peer is set first); a context
        // that could not be completed fails the handshake.
        std::cout << "websocket tls init: " << e.what() << std::endl;
    }
    return ctx;
}

void CWebsocket::on_open(websocketpp::connection_hdl hdl)
{
    bool stale;
    bool closeNow = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        stale = !IsCurrent(hdl);
        if (stale) {
            // Opened after a newer Connect replaced it: close it quietly.
            m_lossReported[hdl] = true;
        } else {
            m_state = kStateOpen;
            // Closed while its handshake ran: finish that close now; its
            // completion is reported like any other close.
            closeNow = m_closeWhenOpen;
            m_closeWhenOpen = false;
            m_closed = closeNow;
        }
    }
    if (stale || closeNow) {
        websocketpp::lib::error_code ec;
        close(hdl, websocketpp::close::status::normal, "", ec);
        return;
    }
    Send("ping");
}

void CWebsocket::on_message(websocketpp::connection_hdl, WsTlsClient::message_ptr msg)
{
    if (!msg) {
        return;
    }
    std::string text = msg->get_payload();
    if (m_messageHandler) {
        try {
            m_messageHandler(text);
        } catch (const std::exception &e) {
            std::cout << "message handler: " << e.what() << std::endl;
        } catch (...) {
            std::cout << "message handler: unknown exception" << std::endl;
        }
    }
}

void CWebsocket::on_close(websocketpp::connection_hdl hdl)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (IsCurrent(hdl)) {
            m_state = kStateClosed;
        }
    }
    try {
        websocketpp::lib::error_code ec;
        connection_ptr con = get_con_from_hdl(hdl, ec);
        if (!ec && con) {
            LOG(INFO) << "websocket closed: code " << con->get_remote_close_code() << ", " << con->get_ec().message();
        }
    } catch (const std::exception &e) {
        std::cout << "websocket close info: " << e.what() << std::endl;
    }
    bool report = TakeLossReport(hdl, true);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (IsCurrent(hdl)) {
            m_closed = true;
        }
    }
    if (report) {
        ReportLoss();
    }
}

void CWebsocket::on_fail(websocketpp::connection_hdl hdl)
{
    try {
        websocketpp::lib::error_code ec;
        connection_ptr con = get_con_from_hdl(hdl, ec);
        if (!ec && con) {
            LOG(WARNING) << "websocket connection failed: " << con->get_ec().message();
        }
    } catch (const std::exception &e) {
        std::cout << "websocket fail info: " << e.what() << std::endl;
    }
    bool report = TakeLossReport(hdl, true);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (IsCurrent(hdl)) {
            m_state = kStateFailed;
        }
    }
    if (report) {
        ReportLoss();
    }
}
