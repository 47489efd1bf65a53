#include "CWebsocket.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <glog/logging.h>
#include <openssl/ssl.h>

namespace {

// How long the destructor waits for a clean close before it stops the loop,
// and then for a handler still running to return.
constexpr auto kShutdownGrace = std::chrono::milliseconds(2000);
constexpr auto kStuckLimit = std::chrono::milliseconds(3000);

bool SameHandle(const websocketpp::connection_hdl &a, const websocketpp::connection_hdl &b)
{
    std::owner_less<websocketpp::connection_hdl> less;
    return !less(a, b) && !less(b, a);
}

// Verification callback of a TLS context that could not be completed: no
// certificate passes, so the handshake fails.
int RejectEveryCertificate(int, X509_STORE_CTX *)
{
    return 0;
}

// One request handed to the I/O thread. Whoever sets `claimed` first owns it:
// the I/O thread runs the task, or a caller that gave up cancels it.
struct LoopCall {
    std::mutex lock;
    std::condition_variable finished;
    bool claimed = false;
    bool done = false;
    int result = 0;
};

} // namespace

CWebsocket::CWebsocket()
{
    clear_access_channels(websocketpp::log::alevel::all);
    clear_error_channels(websocketpp::log::elevel::all);

    init_asio(m_io.get());

    set_tls_init_handler([this](websocketpp::connection_hdl hdl) { return on_tls_init(hdl); });
    set_tcp_pre_init_handler([this](websocketpp::connection_hdl hdl) { on_tcp_init(hdl); });
    set_open_handler([this](websocketpp::connection_hdl hdl) { on_open(hdl); });
    set_message_handler([this](websocketpp::connection_hdl hdl, message_ptr msg) { on_message(hdl, msg); });
    set_close_handler([this](websocketpp::connection_hdl hdl) { on_close(hdl); });
    set_fail_handler([this](websocketpp::connection_hdl hdl) { on_fail(hdl); });
    // A control frame from the service (websocketpp answers its ping) shows
    // only that the service writes: it answers no "ping" of ours.

    start_perpetual();

    // The loop holds the I/O service itself, not this object: a thread left
    // behind by Shutdown touches nothing of it once its handler returns.
    auto done = std::make_shared<std::promise<void>>();
    m_loopDone = done->get_future();
    std::shared_ptr<boost::asio::io_service> io = m_io;
    m_thread = std::make_shared<std::thread>([io, done]() {
        for (;;) {
            try {
                io->run();
                break;
            } catch (const LeftBehind &) {
                break; // the owner is gone: nothing more runs
            } catch (const std::exception &e) {
                std::cout << "websocket loop: " << e.what() << std::endl;
            } catch (...) {
                std::cout << "websocket loop: unknown exception" << std::endl;
            }
            if (io->stopped()) {
                break;
            }
        }
        done->set_value();
    });
    m_loopId = m_thread->get_id();
}

CWebsocket::~CWebsocket()
{
    Shutdown();
}

bool CWebsocket::OnLoopThread() const
{
    return std::this_thread::get_id() == m_loopId;
}

int CWebsocket::CallOnLoop(std::function<int()> task, int onTimeout, bool cancel, const char *what,
                           std::chrono::milliseconds limit)
{
    auto guarded = [what, &task]() -> int {
        try {
            return task();
        } catch (const LeftBehind &) {
            throw;
        } catch (const std::exception &e) {
            LOG(WARNING) << "websocket " << what << ": " << e.what();
        } catch (...) {
            LOG(WARNING) << "websocket " << what << ": unknown exception";
        }
        return -1;
    };
    if (OnLoopThread()) {
        return guarded();
    }
    auto call = std::make_shared<LoopCall>();
    auto run = [call, task, what]() {
        {
            std::lock_guard<std::mutex> lock(call->lock);
            if (call->claimed) {
                return; // the caller gave up on it
            }
            call->claimed = true;
        }
        int result = -1;
        try {
            result = task();
        } catch (const LeftBehind &) {
            throw;
        } catch (const std::exception &e) {
            LOG(WARNING) << "websocket " << what << ": " << e.what();
        } catch (...) {
            LOG(WARNING) << "websocket " << what << ": unknown exception";
        }
        {
            std::lock_guard<std::mutex> lock(call->lock);
            call->result = result;
            call->done = true;
        }
        call->finished.notify_all();
    };
    try {
        m_io->post(run);
    } catch (const std::exception &e) {
        LOG(WARNING) << "websocket " << what << ": " << e.what();
        return onTimeout;
    }
    std::unique_lock<std::mutex> lock(call->lock);
    if (call->finished.wait_for(lock, limit, [&] { return call->done; })) {
        return call->result;
    }
    if (!call->claimed && cancel) {
        call->claimed = true;
    }
    LOG(WARNING) << "websocket " << what << ": the I/O thread did not answer within " << limit.count() << " ms";
    return onTimeout;
}

void CWebsocket::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_shutDown) {
            return;
        }
        m_shutDown = true;
        m_accepting = false;
        ++m_requestGen;
    }
    if (OnLoopThread()) {
        // Not allowed (see the header); keep the process alive at least.
        LOG(ERROR) << "websocket: shut down from its own I/O thread";
        m_io->stop();
        {
            std::lock_guard<std::mutex> lock(m_ownerCalls->lock);
            m_ownerCalls->leftBehind = true; // the handler that called this unwinds
        }
        m_thread->detach();
        return;
    }
    // What was asked for before goes first (frames, closes; a connect is
    // dropped). An open connection is then closed cleanly and the loop ends
    // once the close handshake is done; so it does when a Close came just
    // before, whose handshake is still going on (the frames sent before it
    // are still being written). A connection still being opened has nobody
    // to close it cleanly, and one that is not moving would not answer the
    // close: the loop is stopped at once.
    // The task does not own the service: one left in the queue of a stopped
    // loop would keep the service, and the connection in it, for ever.
    const int taken = CallOnLoop(
        [this]() {
            stop_perpetual();
            PumpOnLoop();
            const bool current = !m_hdl.expired();
            if (current && State() == kStateOpen && !m_closed) {
                CloseOnLoop();
                if (m_closingStalled) {
                    m_io->stop();
                }
            } else if (current || m_closingHdl.expired() || m_closingStalled) {
                m_io->stop();
            }
            return 0;
        },
        -1, true, "shutdown", kShutdownGrace);

    if (taken != 0 || m_loopDone.wait_for(kShutdownGrace) != std::future_status::ready) {
        LOG(WARNING) << "websocket: close did not finish in time, stopping the I/O loop";
        m_io->stop();
    }
    // The loop is stopped: the thread ends once the work in hand is done,
    // which on a loaded machine may take a while. Only an owner's handler
    // that does not return holds it for good; the thread is then left
    // behind. It holds the I/O service and m_ownerCalls, and unwinds when
    // the handler returns, touching nothing of this object.
    bool waitLogged = false;
    while (m_loopDone.wait_for(kStuckLimit) != std::future_status::ready) {
        bool stuck = false;
        {
            std::lock_guard<std::mutex> lock(m_ownerCalls->lock);
            if (m_ownerCalls->running > 0) {
                stuck = true;
                m_ownerCalls->leftBehind = true;
            }
        }
        if (stuck) {
            // Detached after the mark: a thread that has ended meanwhile is
            // detached all the same.
            LOG(ERROR) << "websocket: a handler is stuck, the I/O thread is left behind";
            m_thread->detach();
            return;
        }
        if (!waitLogged) {
            // Outside the owner's handlers the thread touches this object:
            // it is waited for, however long the work in hand takes.
            LOG(WARNING) << "websocket: the I/O thread has not ended yet, waiting for it";
            waitLogged = true;
        }
    }
    if (m_thread->joinable()) {
        m_thread->join();
    }
}

int CWebsocket::State() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}

void CWebsocket::SetState(int state)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_state = state;
        if (state != kStateOpen) {
            m_accepting = false;
        }
    }
}

bool CWebsocket::IsCurrent(const websocketpp::connection_hdl &hdl) const
{
    return SameHandle(hdl, m_hdl);
}

void CWebsocket::Detach()
{
    m_hdl.reset();
    boost::system::error_code ec;
    m_watchTimer.cancel(ec);
}

void CWebsocket::CallOwner(std::shared_ptr<OwnerCalls> calls, const std::function<void()> &call)
{
    {
        std::lock_guard<std::mutex> lock(calls->lock);
        ++calls->running;
    }
    call();
    std::lock_guard<std::mutex> lock(calls->lock);
    --calls->running;
    if (calls->leftBehind) {
        throw LeftBehind();
    }
}

void CWebsocket::ReportLoss()
{
    const std::function<void()> handler = m_networkErrorHandler;
    if (handler) {
        CallOwner(m_ownerCalls, [&handler]() {
            try {
                handler();
            } catch (const std::exception &e) {
                std::cout << "network error handler: " << e.what() << std::endl;
            } catch (...) {
                std::cout << "network error handler: unknown exception" << std::endl;
            }
        });
    }
}

// ---- operations ----------------------------------------------------------------

void CWebsocket::QueueLocked(Command command)
{
    if (command.kind != Command::Frame) {
        ++m_queuedEnds;
    }
    m_queue.push_back(std::move(command));
    if (!OnLoopThread()) {
        PostPumpLocked();
    } // otherwise the caller runs the queue, or a run further up its stack does
}

void CWebsocket::PostPumpLocked()
{
    if (m_pumpPosted || m_backlogged) {
        return; // a posted run, or the backlog's timer, runs the queue
    }
    try {
        m_io->post([this]() {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_pumpPosted = false;
            }
            PumpOnLoop();
        });
        m_pumpPosted = true;
    } catch (const std::exception &e) {
        // The commands stay queued; the next one posts the run again.
        std::cout << "websocket: the I/O thread was not reached: " << e.what() << std::endl;
    }
}

size_t CWebsocket::BufferedOnLoop(const websocketpp::connection_hdl &hdl)
{
    if (hdl.expired()) {
        return 0;
    }
    websocketpp::lib::error_code ec;
    connection_ptr con = get_con_from_hdl(hdl, ec);
    return !ec && con ? con->get_buffered_amount() : 0;
}

bool CWebsocket::KernelProgressOnLoop(TcpProgress &progress)
{
    if (m_hdl.expired()) {
        return false;
    }
    websocketpp::lib::error_code ec;
    connection_ptr con = get_con_from_hdl(m_hdl, ec);
    if (ec || !con) {
        return false;
    }
    auto &socket = con->get_raw_socket();
    return socket.is_open() && ReadTcpProgress(socket.native_handle(), progress);
}

bool CWebsocket::BackloggedOnLoop()
{
    return BufferedOnLoop(m_hdl) >= kWriteBacklog;
}

int CWebsocket::PumpOnLoop()
{
    if (m_pumping) {
        return 0;
    }
    m_pumping = true;
    // At most what is queued now; what comes while this runs waits for the
    // next run, after the handlers that are due (the writes themselves, a
    // loss), so that senders that keep the queue full never starve them.
    // Commands leave the queue one by one, as they are carried out: the
    // queue's room is what the connection has really been given.
    size_t budget = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        budget = m_queue.size();
    }
    int result = 0;
    size_t dropped = 0;
    bool backlogged = false;
    for (; budget > 0; --budget) {
        Command::Kind next = Command::Frame;
        bool ending = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_queue.empty()) {
                break;
            }
            next = m_queue.front().kind;
            ending = m_queuedEnds != 0 || m_shutDown;
        }
        // The connection has not written what it was given yet: the rest
        // waits (a frame is not written ahead of one before it, nor a close
        // ahead of a frame). Only this thread takes from the queue, so its
        // front stays what was looked at. Once the connection is to end, what
        // it was sent is handed over at once, and its close after it.
        if (next == Command::Frame && !ending && BackloggedOnLoop()) {
            backlogged = true;
            break;
        }
        Command command;
        bool shutDown = false;
        bool replaced = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            command = std::move(m_queue.front());
            m_queue.pop_front();
            shutDown = m_shutDown;
            if (command.kind != Command::Frame) {
                --m_queuedEnds;
            } else {
                m_queuedBytes -= command.text.size() + kFrameCost;
            }
            if (command.kind == Command::Connect) {
                // A connect that a later one replaces would only be closed
                // again before it could open: it is not made.
                for (const Command &later : m_queue) {
                    replaced = replaced || later.kind == Command::Connect;
                }
            }
        }
        try {
            switch (command.kind) {
            case Command::Frame: {
                const int ret = WriteOnLoop(command.text, command.ping);
                if (ret == -2) {
                    ++dropped; // its connection went before it was written
                } else if (ret != 0) {
                    result = ret;
                }
                break;
            }
            case Command::Connect:
                if (!shutDown && !replaced) {
                    ConnectOnLoop(command.text, command.generation);
                }
                break;
            case Command::Close:
                CloseOnLoop();
                break;
            }
        } catch (const LeftBehind &) {
            throw;
        } catch (const std::exception &e) {
            LOG(WARNING) << "websocket: " << e.what();
        } catch (...) {
            LOG(WARNING) << "websocket: unknown exception";
        }
    }
    m_pumping = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (backlogged) {
            m_backlogged = true;
        } else if (!m_queue.empty()) {
            PostPumpLocked();
        }
    }
    if (backlogged) {
        // websocketpp tells nobody when it has written: look again shortly.
        m_backlogTimer.expires_after(kBacklogPause);
        m_backlogTimer.async_wait([this](const boost::system::error_code &ec) {
            if (ec) {
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_backlogged = false;
            }
            PumpOnLoop();
        });
    }
    if (dropped != 0) {
        LOG(INFO) << "websocket: " << dropped << " frame(s) not sent, their connection closed first";
    }
    return result;
}

int CWebsocket::Connect(const std::string &uri)
{
    // The endpoint refuses exactly the addresses that do not parse.
    bool valid = false;
    try {
        valid = websocketpp::uri(uri).get_valid();
    } catch (const std::exception &e) {
        std::cout << "websocket connect: " << e.what() << std::endl;
    }
    if (!valid) {
        LOG(WARNING) << "websocket: the address is refused";
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_shutDown) {
            return -1;
        }
        m_accepting = false;
        QueueLocked({Command::Connect, uri, ++m_requestGen});
    }
    if (OnLoopThread()) {
        PumpOnLoop();
    }
    return 0;
}

void CWebsocket::ConnectOnLoop(const std::string &uri, uint64_t generation)
{
    // A connection still open or opening is not left behind at the service.
    CloseOnLoop();

    websocketpp::lib::error_code ec;
    // websocketpp asks for the TLS context while get_connection() builds the
    // connection, before the connection knows its address.
    m_connectHost = websocketpp::uri(uri).get_host();
    connection_ptr con = get_connection(uri, ec);
    m_connectHost.clear();
    if (ec || !con) {
        // Not the address (Connect checked it): the attempt failed.
        LOG(WARNING) << "websocket: no connection could be made: " << ec.message();
        SetState(kStateFailed);
        ReportLoss();
        return;
    }
    m_hdl = con->get_handle();
    m_connectGen = generation;
    m_closed = false;
    SetState(kStateNew);
    connect(con);
}

int CWebsocket::Send(const std::string &text)
{
    return Take(text, false);
}

int CWebsocket::Ping()
{
    return Take("ping", true);
}

bool CWebsocket::IsKeepAliveAnswer(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '<') {
        return false;
    }
    return text.find("pong") != std::string::npos;
}

int CWebsocket::Take(const std::string &text, bool ping)
{
    const bool onLoop = OnLoopThread();
    const size_t cost = text.size() + kFrameCost;
    enum { Taken, Oversized, Full } outcome = Taken;
    size_t waiting = 0;
    bool report = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_accepting) {
            return -2; // not open, being closed or replaced, or ending
        }
        waiting = m_queuedBytes;
        if (cost > m_limits.queueBytes) {
            outcome = Oversized; // no link would take it: the frame alone is refused
        } else if (m_queuedBytes > m_limits.queueBytes - cost) {
            // The program has queued more than the link has taken so far.
            // That says nothing about the link, which may be moving at its
            // own pace: this frame is refused, the connection stays. A link
            // that really stopped is judged by the watch.
            outcome = Full;
            report = !m_fullReported;
            m_fullReported = true;
        } else {
            m_queuedBytes += cost;
            if (m_queuedBytes < m_limits.queueBytes / 2) {
                m_fullReported = false; // the next refusal is a new episode
            }
            Command command{Command::Frame, text, 0};
            command.ping = ping;
            QueueLocked(std::move(command));
        }
    }
    switch (outcome) {
    case Taken:
        return onLoop ? PumpOnLoop() : 0;
    case Oversized:
        LOG(WARNING) << "websocket send: a frame of " << text.size() << " bytes is more than a connection may hold";
        return -1;
    case Full:
        if (report) {
            LOG(WARNING) << "websocket send: " << waiting << " bytes wait unwritten; frames are refused until the "
                         << "link has taken some (first refused: " << text.size() << " bytes)";
        }
        return -1;
    }
    return -1;
}

size_t CWebsocket::Unsent() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queuedBytes;
}

void CWebsocket::SetLimits(const Limits &limits)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_limits = limits;
}

CWebsocket::Limits CWebsocket::GetLimits() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_limits;
}

int CWebsocket::WriteOnLoop(const std::string &text, bool ping)
{
    if (State() != kStateOpen || m_hdl.expired()) {
        return -2;
    }
    websocketpp::connection_hdl hdl = m_hdl;
    websocketpp::lib::error_code ec;
    try {
        connection_ptr con = get_con_from_hdl(hdl, ec);
        if (!ec && con) {
            ec = con->send(text, websocketpp::frame::opcode::text);
        }
    } catch (const std::exception &e) {
        std::cout << "websocket send: " << e.what() << std::endl;
    }
    if (!ec) {
        m_link.handed += text.size();
        if (ping) {
            m_link.pings.push_back({LinkWatch::Clock::now(), m_link.handed});
        }
        return 0;
    }
    LOG(WARNING) << "websocket: send failed: " << ec.message();
    // The loss is reported once; the connection is then closed quietly.
    CloseOnLoop();
    SetState(kStateClosed);
    ReportLoss();
    return -1;
}

void CWebsocket::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_shutDown) {
            return; // Shutdown closes the connection itself
        }
        m_accepting = false;
        ++m_requestGen;
        QueueLocked({Command::Close, std::string(), 0});
    }
    if (OnLoopThread()) {
        PumpOnLoop();
    }
}

void CWebsocket::CloseOnLoop()
{
    if (m_hdl.expired()) {
        return;
    }
    websocketpp::connection_hdl hdl = m_hdl;
    const int state = State();
    Detach();
    if (state == kStateNew) {
        // Still in its handshakes: it closes itself once open (on_open sees
        // that it is no longer current), or fails.
        SetState(kStateClosed);
        return;
    }
    if (state != kStateOpen || m_closed) {
        return;
    }
    m_closed = true;
    m_closingStalled = NotMovingOnLoop(BufferedOnLoop(hdl));
    SetState(kStateClosed);
    websocketpp::lib::error_code ec;
    try {
        close(hdl, websocketpp::close::status::normal, "", ec);
    } catch (const std::exception &e) {
        std::cout << "websocket close: " << e.what() << std::endl;
    }
    if (ec) {
        LOG(INFO) << "websocket: close: " << ec.message();
    } else {
        m_closingHdl = hdl;
    }
}

void CWebsocket::LoseOnLoop(const char *why)
{
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_accepting = false;
        // The frames ahead of the first Close or Connect were taken for
        // this connection.
        while (!m_queue.empty() && m_queue.front().kind == Command::Frame) {
            m_queuedBytes -= m_queue.front().text.size() + kFrameCost;
            m_queue.pop_front();
            ++dropped;
        }
    }
    if (m_hdl.expired() || State() != kStateOpen) {
        return; // already gone, and reported by its own handler
    }
    LOG(WARNING) << "websocket: the connection is lost: " << why << "; " << dropped << " queued frame(s) dropped";
    websocketpp::connection_hdl hdl = m_hdl;
    Detach();
    m_closed = true;
    SetState(kStateClosed);
    websocketpp::lib::error_code ec;
    try {
        connection_ptr con = get_con_from_hdl(hdl, ec);
        if (!ec && con) {
            // No close handshake: nothing would carry it. websocketpp ends
            // the connection once its reads and writes are cancelled.
            boost::system::error_code closed;
            con->get_raw_socket().close(closed);
        }
    } catch (const std::exception &e) {
        std::cout << "websocket lose: " << e.what() << std::endl;
    }
    ReportLoss();
}

// ---- dead-link watch (I/O thread) ------------------------------------------------

void CWebsocket::StartWatchOnLoop()
{
    const auto now = LinkWatch::Clock::now();
    m_link = LinkWatch();
    m_link.limits = GetLimits();
    m_link.lastProof = now;
    m_link.lastTick = now;
    WatchOnLoop(m_hdl);
}

void CWebsocket::WatchOnLoop(websocketpp::connection_hdl hdl)
{
    m_watchTimer.expires_after(m_link.limits.watchTick);
    m_watchTimer.async_wait([this, hdl](const boost::system::error_code &ec) {
        if (ec || !IsCurrent(hdl)) {
            return;
        }
        CheckLinkOnLoop();
        if (IsCurrent(hdl)) {
            WatchOnLoop(hdl);
        }
    });
}

void CWebsocket::PongOnLoop()
{
    // An answer that no ping of this connection asked for answers nothing.
    if (!m_link.pings.empty()) {
        m_link.pings.pop_front();
    }
}

bool CWebsocket::NotMovingOnLoop(size_t buffered) const
{
    if (m_link.pings.empty() && buffered == 0) {
        return false;
    }
    const auto now = LinkWatch::Clock::now();
    auto since = m_link.waiting ? m_link.waitingSince : now;
    if (!m_link.pings.empty()) {
        since = std::min(since, m_link.pings.front().at);
    }
    return now - std::max(since, m_link.lastProof) >= kQuietBeforeClose;
}

void CWebsocket::CheckLinkOnLoop()
{
    const auto now = LinkWatch::Clock::now();
    const LinkWatch::Clock::duration sinceTick = now - m_link.lastTick;
    m_link.lastTick = now;
    // This thread was held (a slow handler, a loaded machine): what came in
    // meanwhile may still wait to be read. No judgement this time.
    if (sinceTick > 3 * m_link.limits.watchTick) {
        m_link.lastProof = now;
        for (LinkWatch::Ping &ping : m_link.pings) {
            ping.at = now;
        }
    }
    // websocketpp counts what it has not begun to write; it begins the next
    // batch only once the last one is written. So while something waited
    // behind a write, more begun means the network took bytes.
    const size_t buffered = BufferedOnLoop(m_hdl);
    const uint64_t begun = m_link.handed - buffered;
    if (m_link.buffered > 0 && begun > m_link.begun) {
        m_link.lastProof = now;
    }
    // A ping's answer is waited for from when the connection began to write
    // it; until then it waits behind data, which must move on its own.
    for (auto ping = m_link.pings.rbegin(); ping != m_link.pings.rend() && ping->end > begun; ++ping) {
        ping->at = now;
    }
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        queued = !m_queue.empty() && m_queue.front().kind == Command::Frame;
    }
    // websocketpp hands a batch to the socket in one write that completes
    // only once all of it is written: on a slow link with large buffers at
    // the peer that takes longer than the stall limit while the link moves.
    // The kernel tells: bytes of backed-up data the peer acknowledged (only
    // while data waited, so that small sends to a frozen peer whose kernel
    // still acknowledges prove nothing). A frozen peer acknowledges nothing
    // more once its receive buffer is full. Bytes that came in show only
    // that the peer writes.
    TcpProgress kernel;
    const bool kernelKnown = KernelProgressOnLoop(kernel);
    if (kernelKnown && m_link.kernelKnown) {
        const bool backedUp = m_link.buffered > 0 || m_link.queued || m_link.kernel.notSent > 0;
        if (backedUp && kernel.acked > m_link.kernel.acked) {
            m_link.lastProof = now;
        }
    }
    m_link.kernelKnown = kernelKnown;
    m_link.kernel = kernel;
    m_link.buffered = buffered;
    m_link.begun = begun;
    m_link.queued = queued;
    // Each direction on its own. Unwritten data needs the link to take it.
    const bool unwritten = queued || buffered > 0;
    if (!unwritten) {
        m_link.waiting = false;
    } else if (!m_link.waiting) {
        m_link.waiting = true;
        m_link.waitingSince = now;
    }
    auto quietFor = [&](LinkWatch::Clock::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - std::max(since, m_link.lastProof));
    };
    std::string why;
    if (unwritten && quietFor(m_link.waitingSince) >= m_link.limits.stallLimit) {
        why = "data waits unwritten and nothing of it has moved for " +
              std::to_string(quietFor(m_link.waitingSince).count()) + " ms";
    } else if (!m_link.pings.empty() && quietFor(m_link.pings.front().at) >= m_link.limits.stallLimit) {
        // The oldest ping needs its own answer; no inbound frame stands for
        // it. Written, it may still wait in the kernel behind earlier data:
        // while backed-up data is taken by the link, it may rightly wait.
        // (Data sent after it moves that way only until a peer that does not
        // read has its receive buffer full.)
        why = "a ping has had no answer for " + std::to_string(quietFor(m_link.pings.front().at).count()) + " ms";
    }
    if (!why.empty()) {
        LoseOnLoop(why.c_str());
    }
}

// ---- handlers (I/O thread) -----------------------------------------------------------

void CWebsocket::on_tcp_init(websocketpp::connection_hdl hdl)
{
    // Stanzas are small and answered at once: no waiting for a full segment.
    websocketpp::lib::error_code ec;
    connection_ptr con = get_con_from_hdl(hdl, ec);
    if (ec || !con) {
        return;
    }
    boost::system::error_code optionEc;
    con->get_raw_socket().set_option(boost::asio::ip::tcp::no_delay(true), optionEc);
    if (optionEc) {
        LOG(WARNING) << "websocket: TCP_NODELAY not set: " << optionEc.message();
    }
    const int sendBuffer = GetLimits().socketSendBuffer;
    if (sendBuffer > 0) {
        con->get_raw_socket().set_option(boost::asio::socket_base::send_buffer_size(sendBuffer), optionEc);
    }
}

void CWebsocket::CompleteTlsContext(boost::asio::ssl::context &ctx, const std::string &host)
{
    namespace ssl = boost::asio::ssl;
    // TLS 1.2 or later, the default workarounds, no compression.
    SSL_CTX_set_min_proto_version(ctx.native_handle(), TLS1_2_VERSION);
    ctx.set_options(ssl::context::default_workarounds | ssl::context::no_compression | ssl::context::no_sslv2 |
                    ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);

    // The peer must present a certificate that chains to the system CAs or to
    // the CAs of TAVRO_CA_FILE, issued for the host we dialled.
    boost::system::error_code ec;
    ctx.set_default_verify_paths(ec);
    if (ec) {
        LOG(WARNING) << "websocket: system CA store not loaded: " << ec.message();
    }
    const char *caFile = std::getenv("TAVRO_CA_FILE");
    if (caFile && *caFile) {
        ctx.load_verify_file(caFile, ec);
        if (ec) {
            LOG(WARNING) << "websocket: CA file " << caFile << " not loaded: " << ec.message();
        }
    }
    // Without a known host name no certificate passes.
    if (host.empty()) {
        LOG(WARNING) << "websocket: no host name to verify the certificate against";
    }
    ctx.set_verify_callback(ssl::host_name_verification(host));
}

WsContextPtr CWebsocket::on_tls_init(websocketpp::connection_hdl)
{
    namespace ssl = boost::asio::ssl;
    WsContextPtr ctx;
    try {
        ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
    } catch (const std::exception &e) {
        LOG(WARNING) << "websocket: no TLS context: " << e.what();
        return nullptr; // the connection is refused
    }
    // Verification is required before anything else can fail.
    SSL_CTX_set_verify(ctx->native_handle(), SSL_VERIFY_PEER, nullptr);
    try {
        CompleteTlsContext(*ctx, m_connectHost);
    } catch (const std::exception &e) {
        LOG(WARNING) << "websocket: the TLS context could not be completed, the handshake will fail: " << e.what();
        SSL_CTX_set_verify(ctx->native_handle(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
                           &RejectEveryCertificate);
    }
    return ctx;
}

void CWebsocket::on_open(websocketpp::connection_hdl hdl)
{
    if (!IsCurrent(hdl)) {
        // Closed or replaced while its handshakes ran: close it quietly.
        websocketpp::lib::error_code ec;
        close(hdl, websocketpp::close::status::normal, "", ec);
        return;
    }
    bool accepting = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_state = kStateOpen;
        // Frames are taken unless a Close, a newer Connect or Shutdown was
        // asked for while the handshakes ran (its command is still queued,
        // and nothing goes out before it closes this connection).
        m_accepting = !m_shutDown && m_requestGen == m_connectGen;
        accepting = m_accepting;
    }
    if (accepting) {
        StartWatchOnLoop();
        WriteOnLoop("ping", true);
    }
}

void CWebsocket::on_message(websocketpp::connection_hdl hdl, WsTlsClient::message_ptr msg)
{
    if (!msg || !IsCurrent(hdl)) {
        return;
    }
    std::string text = msg->get_payload();
    // Only its own answer clears a ping: any other frame shows that the
    // service writes, not that it has read what was sent.
    if (msg->get_opcode() == websocketpp::frame::opcode::text && IsKeepAliveAnswer(text)) {
        PongOnLoop();
    }
    // A copy runs, so that a handler still running when Shutdown gives up on
    // it does not run out of a destroyed object.
    const std::function<void(const std::string &)> handler = m_messageHandler;
    if (handler) {
        CallOwner(m_ownerCalls, [&handler, &text]() {
            try {
                handler(text);
            } catch (const std::exception &e) {
                std::cout << "message handler: " << e.what() << std::endl;
            } catch (...) {
                std::cout << "message handler: unknown exception" << std::endl;
            }
        });
    }
}

void CWebsocket::on_close(websocketpp::connection_hdl hdl)
{
    try {
        websocketpp::lib::error_code ec;
        connection_ptr con = get_con_from_hdl(hdl, ec);
        if (!ec && con) {
            LOG(INFO) << "websocket closed: code " << con->get_remote_close_code() << ", " << con->get_ec().message();
            // The connection has ended on this side: its socket goes now. A
            // client otherwise keeps it until the service hangs up, which a
            // service that never answered the close does not do.
            boost::system::error_code closed;
            con->get_raw_socket().close(closed);
        }
    } catch (const std::exception &e) {
        std::cout << "websocket close info: " << e.what() << std::endl;
    }
    if (!IsCurrent(hdl)) {
        return; // closed by this client, or replaced: nobody is told
    }
    Detach();
    m_closed = true;
    SetState(kStateClosed);
    ReportLoss();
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
    if (!IsCurrent(hdl)) {
        return;
    }
    Detach();
    SetState(kStateFailed);
    ReportLoss();
}
