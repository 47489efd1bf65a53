/*
 * Tests the conference service's HTTPS side with the libcurl client from clients.h. The cases
 * cover routes with fixed or computed answers, recording of each request with its decoded path and
 * query and lower-case header names, 404 for unregistered paths or methods, and bodies of several
 * megabytes. Further cases check that clients which cannot verify the server, or that meet a TLS
 * 1.0-only server, get no request through. The last two show that a delayed answer neither blocks
 * other connections nor holds up the service's destructor.
 */
#include "clients.h"

#include "tavro_test/conference_service.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <openssl/ssl.h>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using service_tests::CurlRequest;
using service_tests::CurlResult;
using service_tests::perform;
using tavro_test::CertKind;
using tavro_test::ConferenceService;
using tavro_test::HttpRequest;
using tavro_test::HttpResponse;
using tavro_test::ServiceOptions;
using tavro_test::testCerts;

namespace {

// Builds a GET to the service's own base URL that trusts the test CA; each test changes method,
// body or CA as it needs.
CurlRequest request(const ConferenceService &service, const std::string &target)
{
    CurlRequest r;
    r.url = service.baseUrl() + target;
    r.caFile = testCerts().caFile;
    return r;
}

} // namespace

TEST(HttpsService, RegisteredRouteAnswersAndRecordsTheRequest)
{
    ConferenceService service;
    // Routes are keyed by the decoded path, so the client's "%20" reaches this route.
    // query.at("name") yields the first of the two name values.
    service.route("POST", "/user/a b", [](const HttpRequest &req) {
        HttpResponse res;
        res.body = "{\"echo\":\"" + req.query.at("name") + "\"}";
        return res;
    });

    CurlRequest r = request(service, "/user/a%20b?name=Li%20Lei&city=x+y&empty=&flag&name=second");
    r.method = "POST";
    r.body = "{\"k\":1}";
    r.headers = {"X-Tavro-Test: yes", "Content-Type: application/json"};
    CurlResult result = perform(r);
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "{\"echo\":\"Li Lei\"}");

    auto recorded = service.requests();
    ASSERT_EQ(recorded.size(), 1u);
    const HttpRequest &req = recorded[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/user/a b");
    EXPECT_EQ(req.rawTarget, "/user/a%20b?name=Li%20Lei&city=x+y&empty=&flag&name=second");
    // query keeps the first value of each key and gives "flag", which has no '=', an empty value.
    // The '+' in "x+y" became a space.
    const std::map<std::string, std::string> query{{"name", "Li Lei"}, {"city", "x y"}, {"empty", ""}, {"flag", ""}};
    EXPECT_EQ(req.query, query);
    const std::vector<std::pair<std::string, std::string>> items{{"name", "Li Lei"},
                                                                 {"city", "x y"},
                                                                 {"empty", ""},
                                                                 {"flag", ""},
                                                                 {"name", "second"}};
    // queryItems keeps all five pairs in request order, including the repeated name.
    EXPECT_EQ(req.queryItems, items);
    // Header names are looked up in lower case, whatever case the client sent.
    EXPECT_EQ(req.headers.at("x-tavro-test"), "yes");
    EXPECT_EQ(req.headers.at("content-type"), "application/json");
    EXPECT_EQ(req.headers.at("host"), "127.0.0.1:" + std::to_string(service.httpsPort()));
    EXPECT_EQ(req.body, "{\"k\":1}");

    // The request is already recorded, so a 10 ms wait is enough.
    ASSERT_TRUE(service.waitForRequest([](const HttpRequest &q) { return q.path == "/user/a b"; }, 10ms));
    service.clearRequests();
    EXPECT_TRUE(service.requests().empty());
}

TEST(HttpsService, FixedJsonRouteAndLocalhostName)
{
    ConferenceService service;
    service.route("GET", "/clientApi/version", std::string("{\"version\":\"1\"}"));
    CurlRequest r;
    r.url = "https://localhost:" + std::to_string(service.httpsPort()) + "/clientApi/version";
    r.resolve = "localhost:" + std::to_string(service.httpsPort()) + ":127.0.0.1";
    r.caFile = testCerts().caFile;
    CurlResult result = perform(r);
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "{\"version\":\"1\"}");
}

TEST(HttpsService, UnknownRouteOrMethodIs404AndRecorded)
{
    ConferenceService service;
    service.route("POST", "/known", std::string("{}"));
    for (const char *method : {"GET", "POST"}) {
        // A GET on a POST-only path and a POST on an unknown path both answer 404 and are still
        // recorded.
        CurlRequest r = request(service, method == std::string("GET") ? "/known" : "/unknown");
        r.method = method;
        CurlResult result = perform(r);
        ASSERT_EQ(result.code, CURLE_OK) << result.error;
        EXPECT_EQ(result.status, 404) << method;
    }
    EXPECT_EQ(service.requests().size(), 2u);
}

TEST(HttpsService, LargeBodyIsRecordedWhole)
{
    ConferenceService service;
    service.route("PUT", "/upload", std::string("{}"));
    CurlRequest r = request(service, "/upload");
    r.method = "PUT";
    // The body is three MiB, with one byte changed at offset 12345, so a body pieced together in
    // the wrong order would not compare equal.
    r.body.assign(3 * 1024 * 1024, 'x');
    r.body[12345] = 'y';
    CurlResult result = perform(r);
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    EXPECT_EQ(result.status, 200);
    auto recorded = service.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].body, r.body);
}

// Clients that must not get through: each row names the server's certificate
// and what the client trusts.
TEST(HttpsService, ClientsThatCannotVerifyTheServerAreRefused)
{
    struct Case {
        const char *name;
        ServiceOptions options;
        std::string caFile;
        CURLcode expected;
    };
    ServiceOptions good;
    ServiceOptions wrongHost;
    wrongHost.cert = CertKind::WrongHost;
    ServiceOptions unknownCa;
    unknownCa.cert = CertKind::UnknownCa;
    ServiceOptions expired;
    expired.cert = CertKind::Expired;
    ServiceOptions tls10;
    tls10.tls10Only = true;
    // The first four cases fail certificate verification. The TLS 1.0 server fails earlier, in the
    // handshake, because perform asks for at least TLS 1.2.
    const Case cases[] = {
        {"client does not trust the test CA", good, testCerts().unknownCaFile, CURLE_PEER_FAILED_VERIFICATION},
        {"certificate for another host", wrongHost, testCerts().caFile, CURLE_PEER_FAILED_VERIFICATION},
        {"certificate from an unknown CA", unknownCa, testCerts().caFile, CURLE_PEER_FAILED_VERIFICATION},
        {"expired certificate", expired, testCerts().caFile, CURLE_PEER_FAILED_VERIFICATION},
        {"server speaks TLS 1.0 only", tls10, testCerts().caFile, CURLE_SSL_CONNECT_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConferenceService service(c.options);
        service.route("GET", "/clientApi/version", std::string("{}"));
        CurlRequest r = request(service, "/clientApi/version");
        r.caFile = c.caFile;
        CurlResult result = perform(r);
        EXPECT_EQ(result.code, c.expected) << result.error;
        // The refusal ends the connection before any HTTP request, so nothing is recorded.
        EXPECT_TRUE(service.requests().empty());
    }
}

// The refusal above must come from the protocol version, not from a broken
// server: a client that allows TLS 1.0 completes the handshake.
TEST(HttpsService, Tls10ServerSpeaksTls10)
{
    namespace asio = boost::asio;
    namespace ssl = boost::asio::ssl;
    ServiceOptions options;
    options.tls10Only = true;
    ConferenceService service(options);

    asio::io_context ioc;
    ssl::context ctx(ssl::context::tls_client);
    // Security level 0, set on the context and in the cipher string, lets OpenSSL offer the older
    // ciphers TLS 1.0 needs, and the min and max calls pin the version. Verification stays on, so
    // the handshake also shows the certificate is accepted.
    SSL_CTX_set_security_level(ctx.native_handle(), 0);
    SSL_CTX_set_cipher_list(ctx.native_handle(), "DEFAULT:@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(ctx.native_handle(), TLS1_VERSION);
    SSL_CTX_set_max_proto_version(ctx.native_handle(), TLS1_VERSION);
    ctx.load_verify_file(testCerts().caFile);
    ctx.set_verify_mode(ssl::verify_peer);
    ctx.set_verify_callback(ssl::host_name_verification("127.0.0.1"));
    ssl::stream<asio::ip::tcp::socket> stream(ioc, ctx);
    stream.lowest_layer().connect({asio::ip::make_address("127.0.0.1"), service.httpsPort()});
    boost::system::error_code ec;
    stream.handshake(ssl::stream_base::client, ec);
    EXPECT_FALSE(ec) << ec.message();
    // SSL_get_version names TLS 1.0 "TLSv1".
    EXPECT_STREQ(SSL_get_version(stream.native_handle()), "TLSv1");
}

TEST(HttpsService, DelayedAnswerDoesNotHoldOtherConnections)
{
    // The delay is far longer than the test: the slow answer is still held
    // back when the fast one has come, however slow the machine.
    auto service = std::make_unique<ConferenceService>();
    HttpResponse slow;
    slow.body = "slow";
    slow.delay = 60s;
    service->route("GET", "/slow", [slow](const HttpRequest &) { return slow; });
    service->route("GET", "/fast", std::string("fast"));

    std::atomic<bool> slowDone{false};
    CurlRequest slowRequest = request(*service, "/slow");
    slowRequest.timeoutMs = 120000; // the client waits as long as the service holds it
    auto slowResult = std::async(std::launch::async, [&] {
        CurlResult r = perform(slowRequest);
        slowDone = true;
        return r;
    });
    // Waiting until the slow request is recorded ensures it is already being held before the fast
    // one is sent.
    ASSERT_TRUE(service->waitForRequest([](const HttpRequest &r) { return r.path == "/slow"; }, 10s));
    CurlResult fast = perform(request(*service, "/fast"));
    EXPECT_EQ(fast.body, "fast");
    // The slow client is still waiting after the fast answer arrived, so the held answer did not
    // block the other connection.
    EXPECT_FALSE(slowDone.load());
    // The service ends the held answer with itself.
    service.reset();
    // The slow answer is never delivered; the client gets something else, or an error with an
    // empty body.
    EXPECT_NE(slowResult.get().body, "slow");
}

TEST(HttpsService, DestructorDoesNotWaitForAStalledAnswer)
{
    auto service = std::make_unique<ConferenceService>();
    HttpResponse stalled;
    stalled.delay = 60s;
    service->route("GET", "/stall", [stalled](const HttpRequest &) { return stalled; });
    CurlRequest r = request(*service, "/stall");
    // The 30 s client timeout lies above the 10 s bound below, so the bound measures the service's
    // stop, not the client giving up.
    r.timeoutMs = 30000;
    auto pending = std::async(std::launch::async, [r] { return perform(r); });
    ASSERT_TRUE(service->waitForRequest([](const HttpRequest &q) { return q.path == "/stall"; }, 10s));

    auto before = std::chrono::steady_clock::now();
    service.reset();
    // A hang here would be the fault; the bound is far above a normal stop.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    // The stopped service ends the connection without an answer, so curl reports an error.
    EXPECT_NE(pending.get().code, CURLE_OK);
}
