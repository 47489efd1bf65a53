// Transfers that fail: nothing listening, certificates the client must not
// accept, an old protocol, a service that stops answering, no server at all.
// Each ends as a failure with status 0 and leaves the held records alone.
// And the connections that transfers keep open between them.
#include "http_test_support.h"
#include "http_tls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

namespace http_test {
namespace {

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
uint16_t closedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return 0;
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

const char kGoodLogin[] = R"({"mcode":200,"obj":{"mUserId":"GOOD"}})";

struct Failure {
    const char *name;
    tavro_test::ServiceOptions options;
    bool closed;         // talk to a closed port instead of the service
    bool stall;          // the service waits longer than the stall limit
    bool distrustTestCa; // run without TAVRO_CA_FILE
    int curlCode;        // the transfer result the log must show
};

TEST(TransferTest, FailedTransfersReportStatusZero)
{
    tavro_test::trustTestCa();
    tavro_test::ServiceOptions good;
    tavro_test::ServiceOptions unknownCa;
    unknownCa.cert = tavro_test::CertKind::UnknownCa;
    tavro_test::ServiceOptions wrongHost;
    wrongHost.cert = tavro_test::CertKind::WrongHost;
    tavro_test::ServiceOptions expired;
    expired.cert = tavro_test::CertKind::Expired;
    tavro_test::ServiceOptions tls10;
    tls10.tls10Only = true;

    const std::vector<Failure> failures = {
        {"closed port", good, true, false, false, CURLE_COULDNT_CONNECT},
        {"certificate from an unknown CA", unknownCa, false, false, false, CURLE_PEER_FAILED_VERIFICATION},
        {"certificate for another host name", wrongHost, false, false, false, CURLE_PEER_FAILED_VERIFICATION},
        {"expired certificate", expired, false, false, false, CURLE_PEER_FAILED_VERIFICATION},
        {"TLS 1.0 only", tls10, false, false, false, CURLE_SSL_CONNECT_ERROR},
        {"test CA not trusted", good, false, false, true, CURLE_PEER_FAILED_VERIFICATION},
        {"stalled answer", good, false, true, false, CURLE_OPERATION_TIMEDOUT},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        // The record of a good login on a trusted service must survive.
        tavro_test::ConferenceService trusted;
        trusted.route("GET", "/clientApi/loginClient", kGoodLogin);
        RecordingCallback callback;
        TavroHttpSignal client;
        client.setCallback(&callback);
        TavroHttpSignal::TransferLimits limits;
        limits.lowSpeedTimeSeconds = 1;
        client.setTransferLimits(limits);
        ASSERT_EQ(0, client.loginClient("127.0.0.1:" + std::to_string(trusted.httpsPort()), "u", "p", "pc-win", "d",
                                        false));
        callback.calls.clear();

        tavro_test::ConferenceService service(f.options);
        service.route("GET", "/clientApi/loginClient", [&f](const tavro_test::HttpRequest &) {
            tavro_test::HttpResponse r;
            r.body = R"({"mcode":200,"obj":{"mUserId":"BAD"}})";
            if (f.stall)
                r.delay = std::chrono::milliseconds(60000); // far past the client's stall limit
            return r;
        });
        uint16_t port = f.closed ? closedPort() : service.httpsPort();
        ASSERT_NE(0, port);
        if (f.distrustTestCa)
            ::unsetenv("TAVRO_CA_FILE");
        LogCapture log;
        EXPECT_EQ(-1, client.loginClient("127.0.0.1:" + std::to_string(port), "u", "p", "pc-win", "d", false));
        tavro_test::trustTestCa();

        ASSERT_EQ(1u, callback.calls.size());
        EXPECT_EQ(0, callback.calls[0].code);
        EXPECT_EQ("GOOD", callback.login.mUserId);
        EXPECT_EQ("GOOD", client.heldLoginInfo().mUserId);
        EXPECT_NE(std::string::npos, log.all().find("cur_easy_perform==" + std::to_string(f.curlCode) + "\n"))
            << log.all();
        if (!f.closed && !f.stall) {
            EXPECT_TRUE(service.requests().empty()) << "a request went over an unverified connection";
        }
    }
}

// Every transfer is bounded in time and in answer size, whatever the service
// does: a service that trickles its answer, one that sends far too much. In
// each case the bound under test is the only one that can end the transfer,
// whatever the machine's speed: the other is far out of reach.
TEST(TransferTest, EveryTransferIsBoundedInTimeAndSize)
{
    tavro_test::trustTestCa();
    using std::chrono::milliseconds;
    struct Bound {
        const char *name;
        milliseconds trickle; // one piece of 2 bytes per interval
        uint64_t filler;      // blanks after the body
        milliseconds limit;   // time limit of the client
        size_t cap;           // answer cap of the client
        int result;           // loginClient's result
        int curlCode;
        const char *logLine;
    };
    const char kBody[] = R"({"mcode":200,"obj":{"mUserId":"NEW"}})";
    const milliseconds kOutOfReach = std::chrono::minutes(10);
    const std::vector<Bound> bounds = {
        // The whole answer would take a minute; the limit ends it first.
        {"trickled answer", milliseconds(100), 1200, milliseconds(1500), 16u << 20, -1, CURLE_OPERATION_TIMEDOUT,
         "within its time limit"},
        {"answer of 100 MB", milliseconds(0), 100ull << 20, kOutOfReach, 16u << 20, -1, CURLE_WRITE_ERROR,
         "answer longer than 16777216 bytes"},
        {"answer just under the cap", milliseconds(0), (1u << 20) - 100, kOutOfReach, 1u << 20, 0, CURLE_OK, ""},
    };
    for (const Bound &b : bounds) {
        SCOPED_TRACE(b.name);
        tavro_test::ConferenceService service;
        service.route("GET", "/clientApi/loginClient", kGoodLogin);
        RecordingCallback callback;
        TavroHttpSignal client;
        client.setCallback(&callback);
        const std::string server = "127.0.0.1:" + std::to_string(service.httpsPort());
        ASSERT_EQ(0, client.loginClient(server, "u", "p", "pc-win", "d", false));
        callback.calls.clear();

        service.route("GET", "/clientApi/loginClient", [&](const tavro_test::HttpRequest &) {
            tavro_test::HttpResponse r;
            r.body = kBody;
            r.trickleInterval = b.trickle;
            r.fillerBytes = b.filler;
            return r;
        });
        TavroHttpSignal::TransferLimits limits;
        limits.totalTimeoutMs = static_cast<long>(b.limit.count());
        limits.lowSpeedTimeSeconds = static_cast<long>(kOutOfReach.count() / 1000);
        limits.maxAnswerBytes = b.cap;
        client.setTransferLimits(limits);
        LogCapture log;
        EXPECT_EQ(b.result, client.loginClient(server, "u", "p", "pc-win", "d", false));

        ASSERT_EQ(1u, callback.calls.size());
        EXPECT_EQ(b.result == 0 ? 200 : 0, callback.calls[0].code);
        EXPECT_EQ(b.result == 0 ? "NEW" : "GOOD", client.heldLoginInfo().mUserId);
        EXPECT_NE(std::string::npos, log.all().find("cur_easy_perform==" + std::to_string(b.curlCode) + "\n"))
            << log.all();
        EXPECT_NE(std::string::npos, log.all().find(b.logLine)) << log.all();
    }
}

// The same failures for an operation without a failure callback and for the
// keep-alive, which reports nothing.
TEST(TransferTest, RequestsBeforeAnyLoginFail)
{
    RecordingCallback callback;
    TavroHttpSignal client;
    client.setCallback(&callback);
    LogCapture log;
    EXPECT_EQ(-1, client.getFriends("U1"));
    ASSERT_EQ(1u, callback.calls.size());
    EXPECT_EQ(0, callback.calls[0].code);
    EXPECT_EQ(0, client.keepAlive("U1", "pc-1", "1"));
    std::string text = "old";
    int code = -1;
    EXPECT_EQ(-1, client.phone("9000001", "j", "100", text, code));
    EXPECT_EQ(0, code);
    EXPECT_EQ("old", text);
    EXPECT_EQ(std::string::npos, log.all().find("cur_easy_perform==0\n")) << log.all();
}

// The trust store holds the system's CAs and, on top, the test CA.
TEST(TransferTest, TrustStoreIsSystemCasPlusTheConfiguredFile)
{
    TavroHttpSignal client; // libcurl's global state
    ::unsetenv("TAVRO_CA_FILE");
    const int system = tavro_http::trustedCertificateCount();
    tavro_test::trustTestCa();
    const int withTestCa = tavro_http::trustedCertificateCount();
    EXPECT_GT(system, 10);
    EXPECT_EQ(system + 1, withTestCa);
}

// Calls go over the connection an earlier call opened, from either thread
// that makes them; a service that went away and came back at the same
// address is reached on a new one; and once the trust store changes, no
// connection verified under the old one carries another request.
TEST(TransferTest, ConnectionsAreReusedWhileTheyAndTheirTrustHold)
{
    tavro_test::trustTestCa();
    RecordingCallback callback;
    TavroHttpSignal client;
    client.setCallback(&callback);
    auto login = [&client](uint16_t port) {
        return client.loginClient("127.0.0.1:" + std::to_string(port), "u", "p", "pc-win", "d", false);
    };
    uint16_t port = 0;
    {
        tavro_test::ConferenceService service;
        service.route("GET", "/clientApi/loginClient", kGoodLogin);
        port = service.httpsPort();
        ASSERT_EQ(0, login(port));
        ASSERT_EQ(0, login(port));
        // The keep-alive thread and the GUI thread at once.
        int keptAlive = 0;
        std::thread keepAlive([&] {
            for (int i = 0; i < 20; ++i)
                keptAlive += client.keepAlive("U1", "pc-1", std::to_string(i)) == 0 ? 1 : 0;
        });
        int loggedIn = 0;
        for (int i = 0; i < 20; ++i)
            loggedIn += login(port) == 0 ? 1 : 0;
        keepAlive.join();
        EXPECT_EQ(20, keptAlive);
        EXPECT_EQ(20, loggedIn);
        const std::vector<tavro_test::HttpRequest> requests = service.requests();
        ASSERT_EQ(42u, requests.size());
        EXPECT_EQ(requests[0].connection, requests[1].connection);
        std::set<int> connections;
        for (const tavro_test::HttpRequest &r : requests)
            connections.insert(r.connection);
        EXPECT_LE(connections.size(), 2u) << "a connection per thread at most";
    }

    tavro_test::ServiceOptions samePort;
    samePort.httpsPort = port;
    tavro_test::ConferenceService restarted(samePort);
    restarted.route("GET", "/clientApi/loginClient", kGoodLogin);
    EXPECT_EQ(0, login(port)) << "the connection to the stopped service was used again";
    ASSERT_EQ(1u, restarted.requests().size());

    ::unsetenv("TAVRO_CA_FILE");
    LogCapture log;
    EXPECT_EQ(-1, login(port));
    tavro_test::trustTestCa();
    EXPECT_EQ(1u, restarted.requests().size())
        << "a request went over a connection the trust store no longer vouches for";
    EXPECT_NE(std::string::npos,
              log.all().find("cur_easy_perform==" + std::to_string(CURLE_PEER_FAILED_VERIFICATION) + "\n"))
        << log.all();
}

TEST(TransferTest, KeepAliveReturnsZeroWhenTheServiceIsUnreachable)
{
    TavroHttpSignal client;
    RecordingCallback callback;
    client.setCallback(&callback);
    client.loginClient("127.0.0.1:" + std::to_string(closedPort()), "u", "p", "pc-win", "d", false);
    EXPECT_EQ(0, client.keepAlive("U1", "pc-1", "1"));
}

} // namespace
} // namespace http_test
