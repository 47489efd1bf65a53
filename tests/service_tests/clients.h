// Real TLS clients for the service's own tests: libcurl for HTTPS and a
// websocketpp client for the secure WebSocket, both verifying the server.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

namespace service_tests {

struct CurlRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
    std::vector<std::string> headers; // "Name: value"
    std::string caFile;               // trusted CAs (PEM)
    std::string resolve;              // "host:port:address" for CURLOPT_RESOLVE
    long timeoutMs = 10000;
};

struct CurlResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string error;
};

CurlResult perform(const CurlRequest &request);

// A websocketpp TLS client on its own thread. Verification is on: the peer
// must chain to `caFile` and carry `verifyHost`.
class WsClient {
public:
    WsClient(std::string caFile, std::string verifyHost = "127.0.0.1");
    ~WsClient();
    WsClient(const WsClient &) = delete;
    WsClient &operator=(const WsClient &) = delete;

    bool connect(const std::string &url);
    bool send(const std::string &text);
    void close();

    bool waitOpen(std::chrono::milliseconds timeout);
    bool waitFailed(std::chrono::milliseconds timeout);
    bool waitClosed(std::chrono::milliseconds timeout);
    std::optional<std::string> waitForMessage(const std::function<bool(const std::string &)> &pred,
                                              std::chrono::milliseconds timeout);

    bool opened() const;
    bool failed() const;
    int responseCode() const;    // HTTP status of a refused upgrade
    int remoteCloseCode() const; // close code sent by the server, or 1006
    std::vector<std::string> messages() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace service_tests
