/*
 * Provides TLS clients for the tests. perform runs one blocking libcurl request with peer and host
 * verification and at least TLS 1.2. WsClient drives a websocketpp secure WebSocket client on its
 * own thread. Its handlers run on that thread and write connection events and received messages
 * into Impl under its mutex, then wake the condition variable; the wait methods and accessors read
 * that state from the test's thread. Without connect no thread runs the io_service, so send and
 * close wait out their ten seconds and report false.
 */
#include "clients.h"

#include <boost/asio/ssl.hpp>

#include <future>
#include <openssl/ssl.h>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>

namespace service_tests {

namespace {
// libcurl write callback that appends each chunk to the std::string given as WRITEDATA. Returning
// the full size tells libcurl the data was taken; anything less would stop the transfer with a
// write error.
size_t collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}
} // namespace

// Uses one easy handle per call, so concurrent requests share no state. On failure code and error
// describe it, and status stays 0 when no response arrived.
CurlResult perform(const CurlRequest &request)
{
    CurlResult result;
    CURL *curl = curl_easy_init();
    char error[CURL_ERROR_SIZE] = {};
    curl_slist *headers = nullptr;
    for (const auto &h : request.headers)
        headers = curl_slist_append(headers, h.c_str());
    curl_slist *resolve = nullptr;
    if (!request.resolve.empty())
        resolve = curl_slist_append(resolve, request.resolve.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (!request.body.empty()) {
        // POSTFIELDS does not copy, so the body must stay alive until curl_easy_perform returns.
        // The explicit size lets bodies that contain zero bytes go out whole.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    // With signals off, libcurl's timeouts work while requests run on several threads, as they do
    // in the tests that use std::async.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

    result.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.error = error;
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    curl_slist_free_all(resolve);
    return result;
}

using Client = websocketpp::client<websocketpp::config::asio_tls_client>;

struct WsClient::Impl {
    std::string caFile;
    std::string verifyHost;
    Client client;
    std::thread thread;
    websocketpp::connection_hdl hdl;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool opened = false;
    bool failed = false;
    bool closed = false;
    int responseCode = 0;
    int closeCode = 0;
    std::vector<std::string> messages;

    // websocketpp's connection state is touched by its I/O handlers without
    // a lock, so every call into the connection runs on the client's thread.
    template <typename Fn>
    bool onClientThread(Fn fn)
    {
        // The promise is shared so the posted handler can still set it after a timed-out caller
        // has returned. The result is false on a ten-second timeout or when fn reports failure.
        auto done = std::make_shared<std::promise<bool>>();
        std::future<bool> result = done->get_future();
        client.get_io_service().post([fn, done] { done->set_value(fn()); });
        return result.wait_for(std::chrono::seconds(10)) == std::future_status::ready && result.get();
    }

    template <typename Pred>
    bool wait(std::chrono::milliseconds timeout, Pred pred)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate runs under the mutex, both before waiting and after each wake-up, so a
        // state change that happened before the call is seen at once.
        return changed.wait_for(lock, timeout, pred);
    }

    void update(const std::function<void()> &change)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

WsClient::WsClient(std::string caFile, std::string verifyHost) : d(std::make_unique<Impl>())
{
    d->caFile = std::move(caFile);
    d->verifyHost = std::move(verifyHost);
    Client &c = d->client;
    c.clear_access_channels(websocketpp::log::alevel::all);
    c.clear_error_channels(websocketpp::log::elevel::all);
    c.init_asio();
    // The handlers keep a raw Impl pointer. Impl stays on the heap until the WsClient is
    // destroyed, and the destructor joins the thread before then.
    Impl *impl = d.get();
    c.set_tls_init_handler([impl](websocketpp::connection_hdl) {
        namespace ssl = boost::asio::ssl;
        // Each connection gets a fresh context: at least TLS 1.2, the peer must chain to caFile,
        // and the certificate must match verifyHost.
        auto ctx = websocketpp::lib::make_shared<ssl::context>(ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
        ctx->load_verify_file(impl->caFile);
        ctx->set_verify_mode(ssl::verify_peer);
        ctx->set_verify_callback(ssl::host_name_verification(impl->verifyHost));
        return ctx;
    });
    c.set_open_handler([impl](websocketpp::connection_hdl) { impl->update([impl] { impl->opened = true; }); });
    c.set_fail_handler([impl](websocketpp::connection_hdl h) {
        int code = static_cast<int>(impl->client.get_con_from_hdl(h)->get_response_code());
        impl->update([impl, code] {
            impl->failed = true;
            impl->responseCode = code;
        });
    });
    c.set_close_handler([impl](websocketpp::connection_hdl h) {
        int code = impl->client.get_con_from_hdl(h)->get_remote_close_code();
        impl->update([impl, code] {
            impl->closed = true;
            impl->closeCode = code;
        });
    });
    c.set_message_handler([impl](websocketpp::connection_hdl, Client::message_ptr msg) {
        std::string text = msg->get_payload();
        // text is captured by reference; update runs the change before it returns, so the local is
        // still alive.
        impl->update([impl, &text] { impl->messages.push_back(text); });
    });
}

WsClient::~WsClient()
{
    // stop_perpetual lets run() end once its work is done, and stop ends it at once. The thread
    // started by connect is then joined.
    d->client.stop_perpetual();
    d->client.stop();
    if (d->thread.joinable())
        d->thread.join();
}

bool WsClient::connect(const std::string &url)
{
    websocketpp::lib::error_code ec;
    Client::connection_ptr con = d->client.get_connection(url, ec);
    if (ec)
        return false;
    d->hdl = con->get_handle();
    d->client.connect(con);
    // Perpetual mode keeps run() going after the connection ends, so calls posted later still
    // execute.
    d->client.start_perpetual();
    d->thread = std::thread([impl = d.get()] { impl->client.run(); });
    return true;
}

bool WsClient::send(const std::string &text)
{
    Impl *impl = d.get();
    return d->onClientThread([impl, text] {
        websocketpp::lib::error_code ec;
        impl->client.send(impl->hdl, text, websocketpp::frame::opcode::text, ec);
        return !ec;
    });
}

void WsClient::close()
{
    Impl *impl = d.get();
    d->onClientThread([impl] {
        websocketpp::lib::error_code ec;
        impl->client.close(impl->hdl, websocketpp::close::status::normal, "", ec);
        return !ec;
    });
}

bool WsClient::waitOpen(std::chrono::milliseconds timeout)
{
    // Returns early on a failure and then reports false. It is true only if the open event came.
    return d->wait(timeout, [this] { return d->opened || d->failed; }) && d->opened;
}

bool WsClient::waitFailed(std::chrono::milliseconds timeout)
{
    return d->wait(timeout, [this] { return d->failed || d->opened; }) && d->failed;
}

bool WsClient::waitClosed(std::chrono::milliseconds timeout)
{
    return d->wait(timeout, [this] { return d->closed || d->failed; });
}

std::optional<std::string> WsClient::waitForMessage(const std::function<bool(const std::string &)> &pred,
                                                    std::chrono::milliseconds timeout)
{
    std::optional<std::string> found;
    // Scans every message received so far, older ones included, and yields the first match. pred
    // runs under the mutex, and the result is empty on timeout.
    d->wait(timeout, [&] {
        for (const auto &m : d->messages) {
            if (pred(m)) {
                found = m;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool WsClient::opened() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->opened;
}

bool WsClient::failed() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->failed;
}

int WsClient::responseCode() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->responseCode;
}

int WsClient::remoteCloseCode() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->closeCode;
}

std::vector<std::string> WsClient::messages() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->messages;
}

} // namespace service_tests
