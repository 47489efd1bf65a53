// The local conference service: a real HTTPS + secure WebSocket server on
// 127.0.0.1 that stands in for the conference service in tests and in the
// demo program. Test infrastructure only.
//
// Threads: the service runs its own I/O thread(s). Every public member may be
// called from any thread; recorded requests and frames are guarded by the
// service's mutex, which is never held while a handler or hook runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro_test {

// Certificates generated once per process (OpenSSL, into a temporary folder).
struct TestCerts {
    std::string dir;
    std::string caFile;                      // PEM of the test CA
    std::string serverCert, serverKey;       // CN/SAN localhost, 127.0.0.1
    std::string wrongHostCert, wrongHostKey; // signed by the test CA, SAN other.invalid
    std::string unknownCaFile;               // a second CA that clients do not trust
    std::string unknownCaCert, unknownCaKey; // localhost, signed by the unknown CA
    std::string expiredCert, expiredKey;     // localhost, test CA, already expired
};
const TestCerts &testCerts();

// Called before the first testCerts(): the test CA (ca.pem, and its key
// ca.key, mode 0600) is read from `dir`, or made there once, and stays there,
// so that clients that trust it keep trusting a service started again. The
// server certificates are still made per process. Several processes may
// share one folder (a lock file orders them). Throws when the folder cannot
// be used.
void keepTestCa(const std::string &dir);

// Points TAVRO_CA_FILE at the test CA (process environment).
void trustTestCa();

enum class CertKind { Good, WrongHost, UnknownCa, Expired };

struct ServiceOptions {
    CertKind cert = CertKind::Good;
    bool tls10Only = false; // the server speaks TLS 1.0 only (refusal tests)
    uint16_t httpsPort = 0; // 0: ephemeral
    uint16_t wssPort = 0;   // 0: ephemeral
    // The receive buffer of the WebSocket connections' sockets (bytes); 0
    // leaves it to the system. Small, a stalled or slow peer holds little.
    int wsReceiveBuffer = 0;
    // Demo mode (DemoParticipants): participants that fill each joined room
    // (0 to 8), and how long the one that comes and goes stays, and stays
    // away, each time.
    int demoParticipants = 0;
    std::chrono::milliseconds demoRejoinInterval{20000};
    // The first demo participant shares a screen and annotates it once per
    // interval (DemoShare); zero: no share.
    std::chrono::milliseconds demoShareInterval{0};
};

struct HttpRequest {
    std::string method;                                          // "GET", "POST", ...
    std::string path;                                            // decoded path, no query
    std::string rawTarget;                                       // target as received
    std::map<std::string, std::string> query;                    // decoded query keys and values
    std::vector<std::pair<std::string, std::string>> queryItems; // in order, decoded
    std::map<std::string, std::string> headers;                  // lower-case names
    std::string body;
    int connection = 0; // the HTTPS connection that carried it, numbered from 1 by the service
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json;charset=UTF-8";
    std::string body;
    std::chrono::milliseconds delay{0}; // sleep before the answer (stall tests)
    // Trickle mode: the body goes out trickleBytes at a time, one piece per
    // trickleInterval (slow-service tests).
    std::chrono::milliseconds trickleInterval{0};
    size_t trickleBytes = 2;
    // Huge-answer mode: this many blanks follow the body (JSON stays valid);
    // they are generated while written, never held.
    uint64_t fillerBytes = 0;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest &)>;

struct WsConnection {
    int id = 0;
    std::string target;                       // e.g. "/websocket?uid=...&..."
    std::string path;                         // "/websocket"
    std::map<std::string, std::string> query; // decoded uid, domain, endpoint, t
};

class ConferenceService {
public:
    explicit ConferenceService(ServiceOptions options = {});
    ~ConferenceService(); // stops and joins its threads
    ConferenceService(const ConferenceService &) = delete;
    ConferenceService &operator=(const ConferenceService &) = delete;

    std::string host() const { return "127.0.0.1"; }
    uint16_t httpsPort() const;
    uint16_t wssPort() const;
    std::string baseUrl() const; // "https://127.0.0.1:<port>"
    std::string wssUrl() const;  // "wss://127.0.0.1:<port>"

    // ---- HTTPS ----
    // Registers (or replaces) the answer for method + path; unknown routes: 404.
    void route(const std::string &method, const std::string &path, HttpHandler handler);
    void route(const std::string &method, const std::string &path, const std::string &jsonBody);
    // Answers every path that starts with `prefix` and has no route of its own
    // (the first registered prefix that matches wins).
    void routePrefix(const std::string &method, const std::string &prefix, HttpHandler handler);
    // Requests are recorded before their handler runs; the waits look at
    // everything recorded so far and return the first match.
    std::vector<HttpRequest> requests() const;
    void clearRequests();
    std::optional<HttpRequest> waitForRequest(const std::function<bool(const HttpRequest &)> &pred,
                                              std::chrono::milliseconds timeout);

    // ---- secure WebSocket ("/websocket" only) ----
    void setAnswerPing(bool on);      // "ping" -> "pong" (default on)
    void setRefuseHandshake(bool on); // answer the upgrade with 403
    // On: accept TCP+TLS, do not answer the upgrade. Off again: the upgrades
    // held so far are answered now.
    void setStallHandshake(bool on);
    int stalledHandshakes() const; // upgrades held unanswered so far
    // Connections opened from now on are held: what their clients send is
    // never handled nor answered (a close neither); only a hang-up ends them.
    void setHoldFrames(bool on);
    // How the service treats its open connections, those open now and those
    // to come. Normal: reads and writes as it can. Stalled: a frozen peer:
    // reads nothing more and writes nothing (what it has to send waits), so
    // the kernel's buffers fill, until the mode changes; a client's hang-up
    // is noticed only then. Slow: reads at most `bytesPerSecond`. Deaf: a
    // peer that stops reading but goes on writing (a handler that hangs on
    // the connection while room traffic still reaches it): reads nothing
    // more, sends what it is given (push, answers to frames read before).
    enum class PeerMode { Normal, Stalled, Slow, Deaf };
    void setPeerMode(PeerMode mode, size_t bytesPerSecond = 64 * 1024);
    std::vector<int> connections() const;                 // open connection ids
    std::optional<WsConnection> connection(int id) const; // also for closed ones
    std::optional<int> waitForConnection(std::chrono::milliseconds timeout, int after = 0);
    // The first connection after `after` that is open and whose first frame,
    // handled, is "ping": a signalling client whose open handler has run. A
    // connection whose client gave up on the handshake is never one.
    std::optional<int> openedClient(int after = 0) const;
    // Text frames received. A stanza that holds what XML does not allow
    // (invalid UTF-8 or a character outside XML's Char set, as bytes or as a
    // character reference) is recorded, but no hook sees it: the service
    // answers with a "not-well-formed" stream error and a close element, and
    // ends the sender's connection, whose later frames reach no hook either.
    std::vector<std::string> frames(int id) const;
    // Sends a text frame; false when the connection is not open, or when the
    // text holds what XML does not allow (it is never sent).
    bool push(int id, const std::string &text);
    std::optional<std::string> waitForFrame(int id, const std::function<bool(const std::string &)> &pred,
                                            std::chrono::milliseconds timeout);
    // The same, looking only at frames from index `from` on (0 is the first
    // frame of the connection), to wait for the next one of a kind.
    std::optional<std::string> waitForFrame(int id, const std::function<bool(const std::string &)> &pred,
                                            std::chrono::milliseconds timeout, size_t from);
    bool waitForClosed(int id, std::chrono::milliseconds timeout); // true once the connection has ended
    void drop(int id);                                             // close the TCP connection abruptly
    void close(int id);                                            // WebSocket close, code 1000

    // Hooks for the room router and the focus (run on the service's I/O thread,
    // without the service's mutex). Every registered hook sees every event.
    // waitForConnection, waitForFrame and waitForClosed report an event only
    // after every hook has run for it; frames() and connections() show it
    // at once.
    using FrameHook = std::function<void(int id, const std::string &text)>;
    using ConnHook = std::function<void(int id, const WsConnection &conn)>;
    void addFrameHook(FrameHook hook);
    void addOpenHook(ConnHook hook);
    void addCloseHook(ConnHook hook);

    // Notices between the service's own modules: the REST side tells the room
    // side what a request changed ("moderator": room, jid; "handsUp": room,
    // action, jid, nickname; "lostModerator": room, jid), the room side tells
    // the REST side who joined or left a room ("joined", "left": room, jid,
    // occupant). notice()
    // runs every notice hook on the calling thread, without the service's
    // mutex.
    using Fields = std::map<std::string, std::string>;
    using NoticeHook = std::function<void(const std::string &kind, const Fields &fields)>;
    void addNoticeHook(NoticeHook hook);
    void notice(const std::string &kind, const Fields &fields);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tavro_test
