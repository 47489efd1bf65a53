// The local conference service: HTTPS and secure WebSocket on 127.0.0.1.
//
// Threads: one I/O thread runs the io_context; every socket, session and timer
// lives on it and is touched only there (the public members post to it). The
// recorded requests, connections, frames, routes, switches and hooks are
// guarded by Impl::mutex, which is released before a route handler or a hook
// runs.
#include "tavro_test/conference_service.h"

#include "url_decode.h"

#include "tavro_text/xml_text.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <set>
#include <thread>

namespace tavro_test {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

// Bounds the TLS handshake of both listeners, and the writing of a refused upgrade. The WebSocket
// upgrade answer itself has its own 5 s limit, set in WsSession::accept.
constexpr auto kHandshakeTimeout = 10s;
// Each read of a request header or body, and each write or streamed piece, resets this deadline.
// It is therefore a limit per step, not per connection: a trickled answer may take far longer in
// total.
constexpr auto kIoTimeout = 30s;
// A request body above 64 MiB makes the read fail. onRequest then closes the connection without an
// answer.
constexpr uint64_t kBodyLimit = 64ull * 1024 * 1024;

// The stream error for XML that is not well-formed, and the end of the
// stream that follows it (XMPP over WebSocket).
const char kNotWellFormed[] = "<stream:error xmlns:stream=\"http://etherx.jabber.org/streams\"><not-well-formed "
                              "xmlns=\"urn:ietf:params:xml:ns:xmpp-streams\"/></stream:error>";
// Follows kNotWellFormed on the refused stream. The WebSocket close is queued behind it.
const char kStreamClose[] = "<close xmlns=\"urn:ietf:params:xml:ns:xmpp-framing\"/>";

// Every live session can be cut off when the service stops.
class Session {
public:
    // Destroying a session through a Session pointer reaches the HTTPS or WebSocket session's own
    // destructor.
    virtual ~Session() = default;
    // Closes the socket at once, with no TLS or WebSocket closing exchange. Pending operations
    // then complete with an error, and their handlers end the session.
    virtual void shutdownNow() = 0;
};

// Small answers and frames go out at once, without waiting for the peer's
// acknowledgement of the previous write.
void noDelay(tcp::socket &socket)
{
    // A failure to set the option is ignored; the connection works either way, only with batched
    // small writes.
    beast::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
}

// Lower-cases header names, so "Content-Type" and "content-type" land on one key in
// HttpRequest::headers. Each byte is cast to unsigned char before std::tolower, because a negative
// char would be outside its allowed range.
std::string lower(beast::string_view s)
{
    std::string out(s.data(), s.size());
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

namespace {

// Declared ahead because Core keeps weak references to WebSocket sessions in liveWs and
// heldUpgrades.
class WsSession;

// Everything the sessions share; ConferenceService::Impl is this.
struct Core {
    // Only stores the options. TLS, the listeners and the thread are set up by the
    // ConferenceService constructor, in that order.
    explicit Core(ServiceOptions opts) : options(opts) {}

    ServiceOptions options;
    ssl::context tls{ssl::context::tls_server}; // outlives every stream below
    asio::io_context ioc;
    tcp::acceptor httpsAcceptor{ioc};
    tcp::acceptor wssAcceptor{ioc};
    uint16_t httpsPort = 0;
    uint16_t wssPort = 0;
    // Runs ioc.run() until the destructor stops the loop.
    std::thread thread;

    // I/O thread only.
    std::list<std::weak_ptr<Session>> sessions;
    // Keyed by connection id. An entry is added when the connection opens and removed in finish.
    // push, close, drop and setPeerMode find sessions here.
    std::map<int, std::weak_ptr<WsSession>> liveWs;
    // Sessions waiting in waitForHangUp; setStallHandshake(false) releases and clears them.
    std::list<std::weak_ptr<WsSession>> heldUpgrades; // stalled handshakes

    // Guarded by mutex.
    mutable std::mutex mutex;
    std::condition_variable changed;
    // Exact routes: method and decoded path (no query) must both match.
    std::map<std::pair<std::string, std::string>, HttpHandler> routes;
    // Tried in registration order, only when no exact route matched. The first prefix that matches
    // wins.
    std::vector<std::pair<std::pair<std::string, std::string>, HttpHandler>> prefixRoutes; // method, path prefix
    // Every request in arrival order, recorded before its handler runs. A request whose answer is
    // delayed or trickled is therefore already visible to waitForRequest.
    std::vector<HttpRequest> requests;
    bool answerPing = true;
    bool refuseHandshake = false;
    bool stallHandshake = false;
    bool holdFrames = false;
    ConferenceService::PeerMode peerMode = ConferenceService::PeerMode::Normal;
    size_t slowReadRate = 64 * 1024; // bytes per second in PeerMode::Slow
    // Counts every upgrade that was stalled so far; releasing them does not lower it.
    int stalledHandshakes = 0;
    // WebSocket connection ids start at 1 and only grow, so the "after" arguments of
    // waitForConnection and openedClient can rely on their order.
    int nextConnectionId = 1;
    int nextHttpsConnection = 1;             // I/O thread only
    // Records stay after a connection ends, so connection(id) still answers for a closed one.
    std::map<int, WsConnection> connections; // every connection that opened
    // Every text frame received, in order, including "ping" and frames refused as not XML. Binary
    // frames are not kept.
    std::map<int, std::vector<std::string>> frames;
    // Ids of connections that are open now; finish removes them, after which push refuses.
    std::set<int> open;
    // The waits report an event once every hook has seen it.
    std::set<int> announced;             // open hooks done
    // Number of frames per connection whose frame hooks have returned. waitForFrame looks only at
    // frames below this count.
    std::map<int, size_t> framesHandled; // frame hooks done
    std::set<int> ended;                 // close hooks done
    // Hook lists are copied under the mutex at each event and run without it. A hook added later
    // takes part from the next event on.
    std::vector<ConferenceService::FrameHook> frameHooks;
    std::vector<ConferenceService::ConnHook> openHooks;
    std::vector<ConferenceService::ConnHook> closeHooks;
    std::vector<ConferenceService::NoticeHook> noticeHooks;

    void setUpTls();
    void listen(tcp::acceptor &acceptor, uint16_t port);
    void acceptHttps();
    void acceptWss();
    void track(const std::shared_ptr<Session> &session);
    void shutdownAll();
    HttpResponse answer(const HttpRequest &request);

    // Holds the caller's lock while pred runs. pred is checked once before any wait, so an event
    // already recorded is found at once; the result is pred's last value.
    template <typename Pred>
    bool waitUntil(std::unique_lock<std::mutex> &lock, std::chrono::milliseconds timeout, Pred pred)
    {
        return changed.wait_for(lock, timeout, pred);
    }
};

using Impl = Core;
using FrameHook = ConferenceService::FrameHook;
using ConnHook = ConferenceService::ConnHook;

// One HTTPS connection: TLS handshake, then requests answered in turn.
class HttpSession : public Session, public std::enable_shared_from_this<HttpSession> {
public:
    // number_ counts HTTPS connections from 1. The constructor runs in the accept handler, so the
    // unguarded counter is touched only on the I/O thread.
    HttpSession(Impl &impl, tcp::socket socket)
        : impl_(impl), stream_(std::move(socket), impl.tls), timer_(impl.ioc), number_(impl.nextHttpsConnection++)
    {
    }

    // After a failed handshake nothing more is queued, so the session goes away with this
    // handler's reference.
    void start()
    {
        beast::get_lowest_layer(stream_).expires_after(kHandshakeTimeout);
        stream_.async_handshake(ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->readHeader();
        });
    }

    void shutdownNow() override
    {
        beast::error_code ec;
        timer_.cancel();
        beast::get_lowest_layer(stream_).socket().close(ec);
    }

private:
    // A new parser for every request, since a parser is used once. Bytes already read past the
    // last request stay in buffer_ and start the next one.
    void readHeader()
    {
        parser_.emplace();
        parser_->body_limit(kBodyLimit);
        beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
    }

    // A client that sent "Expect: 100-continue" waits for an interim 100 answer before sending its
    // body. continue_ is a member so it lives until that write completes.
    void onHeader(beast::error_code ec)
    {
        if (ec)
            return shutdownNow();
        auto expect = parser_->get()[http::field::expect];
        if (beast::iequals(expect, "100-continue")) {
            continue_ = http::response<http::empty_body>(http::status::continue_, parser_->get().version());
            http::async_write(stream_, continue_, [self = shared_from_this()](beast::error_code ec, size_t) {
                if (ec)
                    return self->shutdownNow();
                self->readBody();
            });
            return;
        }
        readBody();
    }

    // Continues with the same parser, so the header already parsed is kept and only the body is
    // read.
    void readBody()
    {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->onRequest(ec); });
    }

    // Turns the Beast request into HttpRequest: method, raw and decoded target, lower-cased
    // headers, body and HTTPS connection number. It records the request, asks the routes for an
    // answer, and sends it whole or streamed, after the answer's delay if any.
    void onRequest(beast::error_code ec)
    {
        if (ec)
            return shutdownNow();
        http::request<http::string_body> req = parser_->release();

        HttpRequest record;
        record.method = std::string(req.method_string());
        record.rawTarget = std::string(req.target());
        detail::DecodedTarget target = detail::decodeTarget(record.rawTarget);
        record.path = target.path;
        record.query = std::move(target.query);
        record.queryItems = std::move(target.items);
        for (const auto &field : req) {
            std::string name = lower(field.name_string());
            std::string value(field.value());
            // A repeated header is joined into one value: "Accept: a" then "Accept: b" gives "a,
            // b".
            auto [it, inserted] = record.headers.emplace(name, value);
            if (!inserted)
                it->second += ", " + value;
        }
        record.body = std::move(req.body());
        // Lets a test tell whether two requests came over one kept-alive connection.
        record.connection = number_;
        {
            std::lock_guard<std::mutex> lock(impl_.mutex);
            impl_.requests.push_back(record);
        }
        impl_.changed.notify_all();

        // The handler runs on the I/O thread. While it runs, no other connection makes progress.
        HttpResponse answer = impl_.answer(record);
        response_ = http::response<http::string_body>();
        response_.version(req.version());
        // Keeps the status within three digits: 0 becomes 100, 1200 becomes 999.
        response_.result(static_cast<unsigned>(std::clamp(answer.status, 100, 999)));
        response_.set(http::field::server, "tavro-test-service");
        if (!answer.contentType.empty())
            response_.set(http::field::content_type, answer.contentType);
        response_.keep_alive(req.keep_alive());
        // In streamed mode the length is set by hand, because the body goes out in pieces of its
        // own. For example, a body of 10 bytes with 1000 filler bytes announces 1010.
        streamed_ = answer.trickleInterval.count() > 0 || answer.fillerBytes > 0;
        if (streamed_) {
            trickleInterval_ = answer.trickleInterval;
            // At least one byte per piece, so a trickle always moves forward.
            trickleBytes_ = std::max<size_t>(answer.trickleBytes, 1);
            pending_ = std::move(answer.body);
            sent_ = 0;
            filler_ = answer.fillerBytes;
            response_.set(http::field::content_length, std::to_string(pending_.size() + filler_));
        } else {
            response_.body() = std::move(answer.body);
            response_.prepare_payload();
        }

        // A delayed answer is written when its timer fires. A cancelled timer (shutdownNow) writes
        // nothing.
        if (answer.delay.count() > 0) {
            // The stall waits on a timer, so other connections go on meanwhile.
            timer_.expires_after(answer.delay);
            timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
                if (!ec)
                    self->write();
            });
            return;
        }
        write();
    }

    // Streamed answers write only the header through the serializer. The body pieces then go as
    // raw bytes on the TLS stream, and the content length makes the client stop after the last
    // one.
    void write()
    {
        beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
        if (streamed_) {
            serializer_.emplace(response_);
            http::async_write_header(stream_, *serializer_, [self = shared_from_this()](beast::error_code ec, size_t) {
                if (ec)
                    return self->shutdownNow();
                self->writePiece();
            });
            return;
        }
        http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return self->shutdownNow();
            // Kept-alive connections go back to reading the next request; others end with a TLS
            // shutdown.
            if (self->response_.keep_alive())
                return self->readHeader();
            self->closeTls();
        });
    }

    // The streamed body: the text, then the filler, in pieces.
    void writePiece()
    {
        // Pieces are trickleBytes_ long when trickling, else 64 KiB. Example: text "abcde",
        // trickleBytes 2, filler 3 gives "ab", "cd", "e ", "  ", then an empty piece that ends the
        // answer, 8 bytes in all.
        const size_t limit = trickleInterval_.count() > 0 ? trickleBytes_ : size_t(64 * 1024);
        piece_.clear();
        const size_t fromText = std::min(limit, pending_.size() - sent_);
        piece_.append(pending_, sent_, fromText);
        sent_ += fromText;
        // Filler only fills what the text left of this piece, so filler starts after the whole
        // text has gone.
        const size_t fromFiller = static_cast<size_t>(std::min<uint64_t>(limit - fromText, filler_));
        piece_.append(fromFiller, ' ');
        filler_ -= fromFiller;
        // An empty piece means text and filler are both used up.
        if (piece_.empty()) {
            streamed_ = false;
            if (response_.keep_alive())
                return readHeader();
            return closeTls();
        }
        beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
        asio::async_write(stream_, asio::buffer(piece_), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return self->shutdownNow();
            // Filler without a trickle interval goes out piece after piece with no pause.
            if (self->trickleInterval_.count() == 0)
                return self->writePiece();
            self->timer_.expires_after(self->trickleInterval_);
            self->timer_.async_wait([self](beast::error_code ec) {
                if (!ec)
                    self->writePiece();
            });
        });
    }

    // Allows 2 s for the TLS close exchange. Whatever its outcome, the socket is then closed.
    void closeTls()
    {
        beast::get_lowest_layer(stream_).expires_after(2s);
        stream_.async_shutdown([self = shared_from_this()](beast::error_code) { self->shutdownNow(); });
    }

    Impl &impl_;
    beast::ssl_stream<beast::tcp_stream> stream_;
    asio::steady_timer timer_;
    const int number_; // of the HTTPS connections this service accepted, from 1
    beast::flat_buffer buffer_;
    // Re-created for each request in readHeader.
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::empty_body> continue_;
    http::response<http::string_body> response_;
    // Streamed answers (trickle and huge-answer modes).
    bool streamed_ = false;
    // Made for each streamed answer; it refers to response_, which must stay unchanged until the
    // header is written.
    std::optional<http::response_serializer<http::string_body>> serializer_;
    std::chrono::milliseconds trickleInterval_{0};
    size_t trickleBytes_ = 2;
    std::string pending_;
    size_t sent_ = 0;
    uint64_t filler_ = 0;
    std::string piece_;
};

// One secure WebSocket connection, from the TLS handshake to its close.
class WsSession : public Session, public std::enable_shared_from_this<WsSession> {
public:
    // The WebSocket stream runs over TLS over TCP. pace_ times the reads in PeerMode::Slow.
    WsSession(Impl &impl, tcp::socket socket) : impl_(impl), ws_(std::move(socket), impl.tls), pace_(impl.ioc) {}

    void start()
    {
        beast::get_lowest_layer(ws_).expires_after(kHandshakeTimeout);
        // A failed TLS handshake closes the socket; no upgrade is read.
        ws_.next_layer().async_handshake(ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return self->shutdownNow();
            self->readUpgrade();
        });
    }

    void shutdownNow() override
    {
        beast::error_code ec;
        pace_.cancel();
        beast::get_lowest_layer(ws_).socket().close(ec);
        held_.reset(); // the caller holds the session
    }

    // The peer mode changed: a connection held by PeerMode::Stalled goes on,
    // one held by PeerMode::Deaf goes on reading.
    void resume()
    {
        if (finished_ || stalled())
            return;
        if (readPaused_ && !deaf()) {
            readPaused_ = false;
            auto self = std::move(held_);
            continueReading(0);
        }
        if (!writing_ && !queue_.empty())
            writeNext();
    }

    // Frames go out one at a time, from queue_, since a WebSocket stream takes only one write at a
    // time. Once closing, new frames are dropped.
    void send(std::string text)
    {
        if (closing_ || finished_)
            return;
        queue_.push_back({false, std::move(text)});
        if (!writing_)
            writeNext();
    }

    // The close goes at the end of the queue, so frames queued before it are still sent.
    void close()
    {
        if (closing_ || finished_)
            return;
        closing_ = true;
        queue_.push_back({true, {}});
        if (!writing_)
            writeNext();
    }

private:
    struct Outgoing {
        bool close;
        std::string text;
    };

    // Reads the upgrade request itself, rather than letting async_accept read it. This way the
    // path and query can be checked, and a refusal answered as plain HTTP.
    void readUpgrade()
    {
        http::async_read(ws_.next_layer(), buffer_, upgrade_,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             if (ec)
                                 return self->shutdownNow();
                             self->onUpgrade();
                         });
    }

    // Checks run in this order: not an upgrade 400, path not "/websocket" 404, a missing key 400,
    // refusal switched on 403, stall, and otherwise accept. A request lacking "t" gets 400 even
    // while refusal is on.
    void onUpgrade()
    {
        target_ = std::string(upgrade_.target());
        detail::DecodedTarget decoded = detail::decodeTarget(target_);
        path_ = decoded.path;
        query_ = std::move(decoded.query);

        bool refuse = false;
        bool stall = false;
        {
            std::lock_guard<std::mutex> lock(impl_.mutex);
            refuse = impl_.refuseHandshake;
            stall = impl_.stallHandshake;
        }
        if (!websocket::is_upgrade(upgrade_))
            return refuseWith(http::status::bad_request, "not a WebSocket upgrade");
        if (path_ != "/websocket")
            return refuseWith(http::status::not_found, "unknown path");
        for (const char *key : {"uid", "domain", "endpoint", "t"}) {
            if (!query_.count(key))
                return refuseWith(http::status::bad_request, std::string("missing query key ") + key);
        }
        if (refuse)
            return refuseWith(http::status::forbidden, "refused");
        // No deadline, so the held upgrade lasts until released or until the client leaves.
        if (stall) {
            // Hold the connection without an answer; only notice when the
            // client goes away.
            {
                std::lock_guard<std::mutex> lock(impl_.mutex);
                ++impl_.stalledHandshakes;
            }
            impl_.changed.notify_all();
            beast::get_lowest_layer(ws_).expires_never();
            // The list holds a weak reference; the pending read in waitForHangUp keeps the session
            // alive.
            impl_.heldUpgrades.push_back(shared_from_this());
            return waitForHangUp();
        }
        accept();
    }

public:
    // A stalled handshake goes on (setStallHandshake(false)): its wait for a
    // hang-up ends, and the upgrade is answered.
    void releaseUpgrade()
    {
        if (finished_ || upgradeReleased_)
            return;
        upgradeReleased_ = true;
        beast::error_code ec;
        beast::get_lowest_layer(ws_).socket().cancel(ec);
    }

private:
    // With no idle timeout and no keep-alive pings, the service never ends a connection for the
    // client's silence. Only the accept's answer has a 5 s limit.
    void accept()
    {
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = 5s;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type &res) { res.set(http::field::server, "tavro-test-service"); }));
        ws_.async_accept(upgrade_, [self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return self->shutdownNow();
            self->onOpen();
        });
    }

    // The answer says "Connection: close", and a TLS shutdown of at most 2 s follows it. refusal_
    // is a member so it lives until the write completes.
    void refuseWith(http::status status, const std::string &why)
    {
        refusal_ = http::response<http::string_body>(status, upgrade_.version());
        refusal_.set(http::field::server, "tavro-test-service");
        refusal_.set(http::field::content_type, "text/plain");
        refusal_.body() = why;
        refusal_.keep_alive(false);
        refusal_.prepare_payload();
        beast::get_lowest_layer(ws_).expires_after(kHandshakeTimeout);
        http::async_write(ws_.next_layer(), refusal_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return self->shutdownNow();
            beast::get_lowest_layer(self->ws_).expires_after(2s);
            self->ws_.next_layer().async_shutdown([self](beast::error_code) { self->shutdownNow(); });
        });
    }

    // Reads and discards up to 64 bytes at a time until the read fails. Anything the client sends
    // during the stall is lost.
    void waitForHangUp()
    {
        ws_.next_layer().async_read_some(asio::buffer(probe_),
                                         [self = shared_from_this()](beast::error_code ec, size_t) {
                                             if (ec == asio::error::operation_aborted && self->upgradeReleased_)
                                                 return self->accept();
                                             if (ec)
                                                 return self->shutdownNow();
                                             self->waitForHangUp();
                                         });
    }

    // Gives the connection its id and record. The frames entry is made empty so waitForFrame finds
    // it, and the open hooks run without the mutex. Only then is the id announced, so
    // waitForConnection returns once every open hook has seen the connection.
    void onOpen()
    {
        WsConnection conn;
        conn.target = target_;
        conn.path = path_;
        conn.query = query_;
        std::vector<ConnHook> hooks;
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(impl_.mutex);
            hold = impl_.holdFrames;
            id_ = impl_.nextConnectionId++;
            conn.id = id_;
            impl_.connections[id_] = conn;
            impl_.frames[id_];
            impl_.open.insert(id_);
            hooks = impl_.openHooks;
        }
        // liveWs is used only on the I/O thread, so it is filled without the mutex.
        impl_.liveWs[id_] = shared_from_this();
        for (auto &hook : hooks)
            hook(id_, conn);
        {
            std::lock_guard<std::mutex> lock(impl_.mutex);
            impl_.announced.insert(id_);
        }
        impl_.changed.notify_all();
        // With holdFrames set when the connection opened, no frame is read as WebSocket: hooks
        // never see one, and no ping is answered.
        if (hold)
            return holdUntilHangUp();
        continueReading(0);
    }

    bool stalled() const
    {
        std::lock_guard<std::mutex> lock(impl_.mutex);
        return impl_.peerMode == ConferenceService::PeerMode::Stalled;
    }

    bool deaf() const
    {
        std::lock_guard<std::mutex> lock(impl_.mutex);
        return impl_.peerMode == ConferenceService::PeerMode::Deaf;
    }

    // Reads the next frame as the peer mode allows, `bytes` after the last
    // one: at once, once the slow pace has come to it, or, stalled, not
    // until the mode changes (resume).
    void continueReading(size_t bytes)
    {
        ConferenceService::PeerMode mode;
        size_t rate = 0;
        {
            std::lock_guard<std::mutex> lock(impl_.mutex);
            mode = impl_.peerMode;
            rate = impl_.slowReadRate;
        }
        if (mode == ConferenceService::PeerMode::Stalled || mode == ConferenceService::PeerMode::Deaf) {
            // Nothing waits on the socket now: the session keeps itself.
            readPaused_ = true;
            held_ = shared_from_this();
            return;
        }
        if (mode == ConferenceService::PeerMode::Slow && rate > 0) {
            const auto now = std::chrono::steady_clock::now();
            // A late timer is made up for, within a tenth of a second.
            nextReadAt_ = std::max(nextReadAt_, now - 100ms) +
                          std::chrono::microseconds(static_cast<int64_t>(bytes * 1000000 / rate));
            // A read due within a millisecond happens at once, without a timer.
            if (nextReadAt_ > now + 1ms) {
                pace_.expires_at(nextReadAt_);
                pace_.async_wait([self = shared_from_this()](beast::error_code ec) {
                    if (ec || self->finished_)
                        return;
                    self->continueReading(0);
                });
                return;
            }
        }
        read();
    }

    // Takes the bytes that come under the WebSocket, as a service that no
    // longer handles the connection: nothing is answered, a close neither.
    // Only the client's hang-up ends it.
    void holdUntilHangUp()
    {
        // Reads the raw TCP socket under TLS and WebSocket. Encrypted bytes are thrown away until
        // the client's hang-up fails the read, and finish then runs the close hooks.
        beast::get_lowest_layer(ws_).socket().async_read_some(asio::buffer(probe_),
                                                              [self = shared_from_this()](beast::error_code ec,
                                                                                          size_t) {
                                                                  if (ec)
                                                                      return self->finish();
                                                                  self->holdUntilHangUp();
                                                              });
    }

    void read()
    {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec)
    {
        if (ec)
            return finish();
        // Binary frames are discarded without a record, a hook or pacing.
        if (!ws_.got_text()) {
            buffer_.consume(buffer_.size());
            return read();
        }
        std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        // A stanza that holds what XML does not allow (as bytes or as a
        // character reference) is not well-formed: as an XMPP service does,
        // the service answers its sender with a stream error and ends that
        // stream, and no hook sees the stanza, so it reaches no one. Nothing
        // that the sender sends after it is taken either. (Invalid UTF-8 never
        // gets here: the WebSocket fails the connection for it.)
        const bool refused = streamFailed_ || !tavro_text::IsXmlStanzaText(text);
        bool pong = false;
        std::vector<FrameHook> hooks;
        {
            std::lock_guard<std::mutex> lock(impl_.mutex);
            // Refused frames are recorded as well, so frames(id) shows what the client sent.
            impl_.frames[id_].push_back(text);
            // Only a frame whose text is exactly "ping" is answered. It still goes on to the frame
            // hooks like any other frame.
            pong = impl_.answerPing && text == "ping";
            if (!refused)
                hooks = impl_.frameHooks;
        }
        if (pong)
            send("pong");
        // The stream error is sent only once: after close() marks the session as closing, later
        // sends are dropped. The queue thus holds the error, the framing close, then the WebSocket
        // close.
        if (refused && !streamFailed_) {
            streamFailed_ = true;
            std::fprintf(stderr,
                         "conference service: connection %d sent a stanza that XML does not allow; stream ended\n",
                         id_);
            send(kNotWellFormed);
            send(kStreamClose);
            close();
        }
        for (auto &hook : hooks)
            hook(id_, text);
        {
            std::lock_guard<std::mutex> lock(impl_.mutex);
            // Counted for refused frames too, so waitForFrame can match a frame that no hook saw.
            ++impl_.framesHandled[id_];
        }
        impl_.changed.notify_all();
        // Paces the next read by the size of the frame just read.
        continueReading(text.size());
    }

    // Writes stop while the peer mode is Stalled; resume starts them again. After a failed write,
    // the frames still queued are dropped.
    void writeNext()
    {
        if (queue_.empty() || finished_ || stalled()) {
            writing_ = false;
            return;
        }
        writing_ = true;
        Outgoing &next = queue_.front();
        if (next.close) {
            // After the WebSocket close the queue is emptied. The read loop then ends with the
            // peer's close or an error and calls finish.
            ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
                self->queue_.clear();
                self->writing_ = false;
            });
            return;
        }
        ws_.text(true);
        ws_.async_write(asio::buffer(next.text), [self = shared_from_this()](beast::error_code ec, size_t) {
            self->queue_.pop_front();
            if (ec) {
                self->queue_.clear();
                self->writing_ = false;
                return;
            }
            self->writeNext();
        });
    }

    // The read loop ended: the connection is gone, whoever closed it.
    void finish()
    {
        if (finished_)
            return;
        finished_ = true;
        shutdownNow();
        impl_.liveWs.erase(id_);
        WsConnection conn;
        std::vector<ConnHook> hooks;
        {
            std::lock_guard<std::mutex> lock(impl_.mutex);
            impl_.open.erase(id_);
            // The record stays in connections, so connection(id) still answers later.
            conn = impl_.connections[id_];
            hooks = impl_.closeHooks;
        }
        for (auto &hook : hooks)
            hook(id_, conn);
        {
            std::lock_guard<std::mutex> lock(impl_.mutex);
            impl_.ended.insert(id_);
        }
        impl_.changed.notify_all();
    }

    Impl &impl_;
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> upgrade_;
    http::response<http::string_body> refusal_;
    std::string target_;
    std::string path_;
    std::map<std::string, std::string> query_;
    std::deque<Outgoing> queue_;
    // Scratch space for reads whose bytes are thrown away (stalled upgrade, held frames).
    char probe_[64];
    // 0 until the connection has opened.
    int id_ = 0;
    bool writing_ = false;
    bool closing_ = false;
    bool finished_ = false;
    bool streamFailed_ = false; // the stream error has been sent
    bool upgradeReleased_ = false;
    // Peer modes: the slow pace, and a read held while stalled.
    asio::steady_timer pace_;
    // Starts at the clock's epoch, so the first paced read is reckoned from 100 ms ago.
    std::chrono::steady_clock::time_point nextReadAt_{};
    bool readPaused_ = false;
    std::shared_ptr<WsSession> held_; // while the read is held
};

} // namespace

// The public Impl is Core itself, with Core's constructor.
struct ConferenceService::Impl : Core {
    using Core::Core;
};

// ---- Core ----

void Core::setUpTls()
{
    // The cert kind picks a pair of PEM files; the server certificate and key are the default.
    const TestCerts &certs = testCerts();
    std::string cert = certs.serverCert;
    std::string key = certs.serverKey;
    switch (options.cert) {
    case CertKind::Good:
        break;
    case CertKind::WrongHost:
        cert = certs.wrongHostCert;
        key = certs.wrongHostKey;
        break;
    case CertKind::UnknownCa:
        cert = certs.unknownCaCert;
        key = certs.unknownCaKey;
        break;
    case CertKind::Expired:
        cert = certs.expiredCert;
        key = certs.expiredKey;
        break;
    }
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::single_dh_use);
    SSL_CTX *ctx = tls.native_handle();
    // The tls10Only server takes exactly TLS 1.0 at security level 0. Every other server takes TLS
    // 1.2 and later.
    if (options.tls10Only) {
        // Only this refusal-test server accepts the old protocol and ciphers.
        SSL_CTX_set_security_level(ctx, 0);
        SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(ctx, TLS1_VERSION);
    } else {
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    }
    // Loading a missing or broken file throws, so the ConferenceService constructor throws before
    // any thread starts.
    tls.use_certificate_chain_file(cert);
    tls.use_private_key_file(key, ssl::context::pem);
}

// Port 0 lets the system choose a free port. The constructor reads the chosen port back from the
// acceptor.
void Core::listen(tcp::acceptor &acceptor, uint16_t port)
{
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
}

void Core::track(const std::shared_ptr<Session> &session)
{
    sessions.remove_if([](const std::weak_ptr<Session> &s) { return s.expired(); });
    sessions.push_back(session);
}

// Each accept re-arms the next, after a failed accept too. The loop ends when the acceptor is
// cancelled or closed.
void Core::acceptHttps()
{
    httpsAcceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !httpsAcceptor.is_open())
            return;
        if (!ec) {
            noDelay(socket);
            auto session = std::make_shared<HttpSession>(*this, std::move(socket));
            track(session);
            session->start();
        }
        acceptHttps();
    });
}

void Core::acceptWss()
{
    wssAcceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !wssAcceptor.is_open())
            return;
        if (!ec) {
            noDelay(socket);
            auto session = std::make_shared<WsSession>(*this, std::move(socket));
            track(session);
            session->start();
        }
        acceptWss();
    });
}

// Runs on the I/O thread, posted by the destructor. Closing the acceptors ends both accept loops,
// and every session still alive is cut off.
void Core::shutdownAll()
{
    beast::error_code ec;
    httpsAcceptor.close(ec);
    wssAcceptor.close(ec);
    for (auto &weak : sessions) {
        if (auto session = weak.lock())
            session->shutdownNow();
    }
    sessions.clear();
    liveWs.clear();
}

// Looks up an exact route first, then the prefix routes in registration order: with prefixes "/a"
// then "/a/b", the path "/a/b/c" goes to "/a". The handler is copied under the mutex and run
// without it, so a handler may register routes. An unmatched request gets 404; an exception in a
// handler is logged and answered with 500.
HttpResponse Core::answer(const HttpRequest &request)
{
    HttpHandler handler;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = routes.find({request.method, request.path});
        if (it != routes.end())
            handler = it->second;
        for (auto p = prefixRoutes.begin(); !handler && p != prefixRoutes.end(); ++p)
            if (p->first.first == request.method && request.path.rfind(p->first.second, 0) == 0)
                handler = p->second;
    }
    if (!handler) {
        HttpResponse notFound;
        notFound.status = 404;
        notFound.contentType = "text/plain";
        notFound.body = "no route for " + request.method + " " + request.path;
        return notFound;
    }
    try {
        return handler(request);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "conference service: handler for %s %s threw: %s\n", request.method.c_str(),
                     request.path.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "conference service: handler for %s %s threw\n", request.method.c_str(),
                     request.path.c_str());
    }
    HttpResponse failure;
    failure.status = 500;
    failure.contentType = "text/plain";
    failure.body = "handler failed";
    return failure;
}

// ---- ConferenceService ----

ConferenceService::ConferenceService(ServiceOptions options) : d(std::make_unique<Impl>(options))
{
    // TLS and both listeners are set up before the thread starts, so a failure throws here.
    d->setUpTls();
    d->listen(d->httpsAcceptor, options.httpsPort);
    d->listen(d->wssAcceptor, options.wssPort);
    if (options.wsReceiveBuffer > 0) {
        // Set before any connection: accepted sockets take it from here.
        d->wssAcceptor.set_option(asio::socket_base::receive_buffer_size(options.wsReceiveBuffer));
    }
    // Holds the ports the system chose when the options asked for 0.
    d->httpsPort = d->httpsAcceptor.local_endpoint().port();
    d->wssPort = d->wssAcceptor.local_endpoint().port();
    d->acceptHttps();
    d->acceptWss();
    // An exception that escapes a handler is logged and the loop runs again. The thread ends only
    // when the destructor stops the io_context.
    d->thread = std::thread([impl = d.get()] {
        for (;;) {
            try {
                impl->ioc.run();
                return;
            } catch (const std::exception &e) {
                std::fprintf(stderr, "conference service: %s\n", e.what());
            }
        }
    });
}

// The shutdown is posted so that sockets are touched only on the I/O thread; the join waits until
// the loop has stopped.
ConferenceService::~ConferenceService()
{
    // Cut every connection (stalled ones too) and stop the loop; pending
    // timers and handlers are dropped with the io_context.
    asio::post(d->ioc, [impl = d.get()] {
        impl->shutdownAll();
        impl->ioc.stop();
    });
    if (d->thread.joinable())
        d->thread.join();
}

uint16_t ConferenceService::httpsPort() const
{
    return d->httpsPort;
}
uint16_t ConferenceService::wssPort() const
{
    return d->wssPort;
}

std::string ConferenceService::baseUrl() const
{
    // Uses the address, not a host name, so certificate host checks depend on the certificate
    // chosen in setUpTls.
    return "https://127.0.0.1:" + std::to_string(d->httpsPort);
}

std::string ConferenceService::wssUrl() const
{
    return "wss://127.0.0.1:" + std::to_string(d->wssPort);
}

// A second route for the same method and path replaces the first.
void ConferenceService::route(const std::string &method, const std::string &path, HttpHandler handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->routes[{method, path}] = std::move(handler);
}

// Prefix routes are only appended: an earlier prefix that matches keeps winning.
void ConferenceService::routePrefix(const std::string &method, const std::string &prefix, HttpHandler handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->prefixRoutes.emplace_back(std::make_pair(method, prefix), std::move(handler));
}

void ConferenceService::route(const std::string &method, const std::string &path, const std::string &jsonBody)
{
    // The answer takes every field but the body from HttpResponse's defaults.
    route(method, path, [jsonBody](const HttpRequest &) {
        HttpResponse res;
        res.body = jsonBody;
        return res;
    });
}

std::vector<HttpRequest> ConferenceService::requests() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requests;
}

void ConferenceService::clearRequests()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->requests.clear();
}

// Each wake scans every recorded request, including those from before the call, and returns the
// first match in arrival order; nullopt on timeout. clearRequests leaves only later requests to
// match.
std::optional<HttpRequest> ConferenceService::waitForRequest(const std::function<bool(const HttpRequest &)> &pred,
                                                             std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    std::optional<HttpRequest> found;
    d->waitUntil(lock, timeout, [&] {
        for (const auto &r : d->requests) {
            if (pred(r)) {
                found = r;
                return true;
            }
        }
        return false;
    });
    return found;
}

void ConferenceService::setAnswerPing(bool on)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->answerPing = on;
}

// Checked when an upgrade arrives; connections already open stay.
void ConferenceService::setRefuseHandshake(bool on)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->refuseHandshake = on;
}

// Turning the stall off posts the release of every held upgrade; turning it on affects only later
// upgrades.
void ConferenceService::setStallHandshake(bool on)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stallHandshake = on;
    }
    if (on)
        return;
    asio::post(d->ioc, [impl = d.get()] {
        for (auto &weak : impl->heldUpgrades) {
            if (auto session = weak.lock())
                session->releaseUpgrade();
        }
        impl->heldUpgrades.clear();
    });
}

// Read when a connection opens, so it acts only on connections opened afterwards.
void ConferenceService::setHoldFrames(bool on)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->holdFrames = on;
}

// Mode and rate change together. Every live session is then told, on the I/O thread, to pick up
// reading and writing as the new mode allows.
void ConferenceService::setPeerMode(PeerMode mode, size_t bytesPerSecond)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->peerMode = mode;
        d->slowReadRate = bytesPerSecond;
    }
    asio::post(d->ioc, [impl = d.get()] {
        for (auto &entry : impl->liveWs) {
            if (auto session = entry.second.lock())
                session->resume();
        }
    });
}

int ConferenceService::stalledHandshakes() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->stalledHandshakes;
}

// Open connection ids in ascending order.
std::vector<int> ConferenceService::connections() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return std::vector<int>(d->open.begin(), d->open.end());
}

std::optional<WsConnection> ConferenceService::connection(int id) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    auto it = d->connections.find(id);
    if (it == d->connections.end())
        return std::nullopt;
    return it->second;
}

// Returns the smallest announced id above `after`: with {1, 2, 3} announced and `after` 1, that is
// 2. An announced id stays even once its connection has closed.
std::optional<int> ConferenceService::waitForConnection(std::chrono::milliseconds timeout, int after)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    std::optional<int> found;
    d->waitUntil(lock, timeout, [&] {
        auto it = d->announced.upper_bound(after);
        if (it == d->announced.end())
            return false;
        found = *it;
        return true;
    });
    return found;
}

// The first announced id above `after` that is still open, whose first frame was "ping", and whose
// first frame the frame hooks have finished with.
std::optional<int> ConferenceService::openedClient(int after) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    for (auto it = d->announced.upper_bound(after); it != d->announced.end(); ++it) {
        const int id = *it;
        auto frames = d->frames.find(id);
        auto handled = d->framesHandled.find(id);
        if (d->open.count(id) != 0 && frames != d->frames.end() && !frames->second.empty() &&
            handled != d->framesHandled.end() && handled->second > 0 && frames->second.front() == "ping") {
            return id;
        }
    }
    return std::nullopt;
}

std::vector<std::string> ConferenceService::frames(int id) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    auto it = d->frames.find(id);
    return it == d->frames.end() ? std::vector<std::string>() : it->second;
}

// Checked on the caller's thread, before anything is queued. True means the frame was posted; a
// connection that ends before the post runs drops it.
bool ConferenceService::push(int id, const std::string &text)
{
    // Whatever a module builds from what others sent (a REST value, a
    // relayed stanza), the service never sends what XML does not allow, nor
    // a text frame that is not UTF-8, which makes the client's WebSocket
    // fail the connection.
    if (!tavro_text::IsXmlStanzaText(text)) {
        std::fprintf(stderr, "conference service: a frame for connection %d holds what XML does not allow; not sent\n",
                     id);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->open.count(id))
            return false;
    }
    asio::post(d->ioc, [impl = d.get(), id, text] {
        auto it = impl->liveWs.find(id);
        if (it == impl->liveWs.end())
            return;
        if (auto session = it->second.lock())
            session->send(text);
    });
    return true;
}

std::optional<std::string> ConferenceService::waitForFrame(int id, const std::function<bool(const std::string &)> &pred,
                                                           std::chrono::milliseconds timeout)
{
    return waitForFrame(id, pred, timeout, 0);
}

// Only frames whose hooks have finished are matched, from index `from` on. With 5 frames recorded
// and 4 handled, `from` 2 checks indices 2 and 3.
std::optional<std::string> ConferenceService::waitForFrame(int id, const std::function<bool(const std::string &)> &pred,
                                                           std::chrono::milliseconds timeout, size_t from)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    std::optional<std::string> found;
    d->waitUntil(lock, timeout, [&] {
        auto it = d->frames.find(id);
        if (it == d->frames.end())
            return false;
        size_t handled = std::min(it->second.size(), d->framesHandled[id]);
        for (size_t i = from; i < handled; ++i) {
            if (pred(it->second[i])) {
                found = it->second[i];
                return true;
            }
        }
        return false;
    });
    return found;
}

// True once the close hooks of the connection have all returned.
bool ConferenceService::waitForClosed(int id, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->waitUntil(lock, timeout, [&] { return d->ended.count(id) > 0; });
}

// Cuts the socket without a WebSocket close; the failed read then runs finish and the close hooks.
void ConferenceService::drop(int id)
{
    asio::post(d->ioc, [impl = d.get(), id] {
        auto it = impl->liveWs.find(id);
        if (it == impl->liveWs.end())
            return;
        if (auto session = it->second.lock())
            session->shutdownNow();
    });
}

// A normal WebSocket close, sent after the frames already queued.
void ConferenceService::close(int id)
{
    asio::post(d->ioc, [impl = d.get(), id] {
        auto it = impl->liveWs.find(id);
        if (it == impl->liveWs.end())
            return;
        if (auto session = it->second.lock())
            session->close();
    });
}

void ConferenceService::addFrameHook(FrameHook hook)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->frameHooks.push_back(std::move(hook));
}

void ConferenceService::addOpenHook(ConnHook hook)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->openHooks.push_back(std::move(hook));
}

void ConferenceService::addCloseHook(ConnHook hook)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->closeHooks.push_back(std::move(hook));
}

void ConferenceService::addNoticeHook(NoticeHook hook)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->noticeHooks.push_back(std::move(hook));
}

// Runs the notice hooks on the caller's thread, in registration order and without the mutex, so a
// notice hook may itself raise notices or push frames.
void ConferenceService::notice(const std::string &kind, const Fields &fields)
{
    std::vector<NoticeHook> hooks;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        hooks = d->noticeHooks;
    }
    for (auto &hook : hooks)
        hook(kind, fields);
}

} // namespace tavro_test
