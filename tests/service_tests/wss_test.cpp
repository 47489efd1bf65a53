/*
 * Tests the conference service's secure WebSocket side with WsClient from clients.h. The
 * WssConnected fixture opens one verified client on /websocket and waits until both ends see the
 * connection. Each fixture test then checks one feature: the recorded target and decoded query,
 * the ping answer and its switch, pushes and frame waits, a drop versus a normal close, and a
 * close from the client. Separate tests cover the open, frame and close hooks, the XML check on
 * frames in both directions, handshakes refused with an HTTP status or for certificate reasons,
 * and a stalled handshake that ends only when the service is destroyed.
 */
#include "clients.h"

#include "tavro_test/conference_service.h"
#include "tavro_test_support/wait.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;
using service_tests::WsClient;
using tavro_test::CertKind;
using tavro_test::ConferenceService;
using tavro_test::ServiceOptions;
using tavro_test::testCerts;
using tavro_test::WsConnection;

namespace {

// RefusedHandshakes shows the service needs at least uid and t. "u%201" decodes to the uid "u 1".
const std::string kQuery = "/websocket?uid=u%201&domain=example.org&endpoint=desk&t=1700000000";

auto equals(const std::string &want)
{
    // Returns a predicate that matches exact text. want is copied into it, so a temporary argument
    // is fine.
    return [want](const std::string &text) { return text == want; };
}

// A service with one verified client connected to "/websocket".
struct WssConnected : ::testing::Test {
    ConferenceService service;
    // client is declared after service, so it is destroyed first and disconnects while the service
    // still runs.
    WsClient client{testCerts().caFile};
    int id = 0;

    void SetUp() override
    {
        // Waits for both ends: waitOpen for the client, and waitForConnection for the id the
        // service gives the new connection.
        ASSERT_TRUE(client.connect(service.wssUrl() + kQuery));
        ASSERT_TRUE(client.waitOpen(10s));
        auto found = service.waitForConnection(10s);
        ASSERT_TRUE(found);
        id = *found;
    }
};

} // namespace

TEST_F(WssConnected, RecordsQueryKeysAndAnswersPing)
{
    auto conn = service.connection(id);
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->id, id);
    EXPECT_EQ(conn->path, "/websocket");
    // target is the raw, still-encoded request target, while query holds the decoded values.
    EXPECT_EQ(conn->target, kQuery);
    const std::map<std::string, std::string> query{{"uid", "u 1"},
                                                   {"domain", "example.org"},
                                                   {"endpoint", "desk"},
                                                   {"t", "1700000000"}};
    EXPECT_EQ(conn->query, query);
    EXPECT_EQ(service.connections(), std::vector<int>{id});

    ASSERT_TRUE(client.send("ping"));
    EXPECT_TRUE(client.waitForMessage(equals("pong"), 10s));
    // frames records only what the client sent, not the service's pong.
    EXPECT_EQ(service.frames(id), std::vector<std::string>{"ping"});
}

TEST_F(WssConnected, PushAndWaitForFrame)
{
    EXPECT_TRUE(service.push(id, "hello client"));
    EXPECT_TRUE(client.waitForMessage(equals("hello client"), 10s));
    // A push to an id with no connection returns false.
    EXPECT_FALSE(service.push(id + 100, "nobody"));

    for (const char *text : {"a", "b1", "b2"})
        ASSERT_TRUE(client.send(text));
    auto startsWithB = [](const std::string &t) { return !t.empty() && t[0] == 'b'; };
    EXPECT_EQ(service.waitForFrame(id, startsWithB, 10s), "b1");
    // The fourth argument picks the nth matching frame. "b1" is the first frame starting with 'b'
    // and "b2" the second, and the predicate skips "a".
    EXPECT_EQ(service.waitForFrame(id, startsWithB, 10s, 2), "b2");
    // A frame that was never sent, or an unknown id, gives an empty result once the timeout
    // passes.
    EXPECT_FALSE(service.waitForFrame(id, equals("never sent"), 50ms));
    EXPECT_FALSE(service.waitForFrame(id + 100, equals("a"), 10ms));
}

TEST_F(WssConnected, PingAnswerCanBeSwitchedOff)
{
    service.setAnswerPing(false);
    ASSERT_TRUE(client.send("ping"));
    ASSERT_TRUE(service.waitForFrame(id, equals("ping"), 10s));
    // Frames leave in order: a pong would arrive before this marker.
    ASSERT_TRUE(service.push(id, "marker"));
    ASSERT_TRUE(client.waitForMessage(equals("marker"), 10s));
    // Only the marker arrived, so the service sent no pong for the ping.
    EXPECT_EQ(client.messages(), std::vector<std::string>{"marker"});
}

TEST_F(WssConnected, DropCutsTheConnectionWithoutCloseFrame)
{
    service.drop(id);
    ASSERT_TRUE(client.waitClosed(10s));
    // A drop sends no close frame, so the client sees a code other than 1000, the normal closure.
    EXPECT_NE(client.remoteCloseCode(), 1000);
    ASSERT_TRUE(service.waitForClosed(id, 10s));
    EXPECT_TRUE(service.connections().empty());
    // The connection's record survives the close, but the connection is gone from connections()
    // and pushes to it fail.
    EXPECT_TRUE(service.connection(id)); // still known after the close
    EXPECT_FALSE(service.push(id, "late"));
}

TEST_F(WssConnected, CloseSendsNormalClosure)
{
    service.close(id);
    ASSERT_TRUE(client.waitClosed(10s));
    EXPECT_EQ(client.remoteCloseCode(), 1000);
    EXPECT_TRUE(service.waitForClosed(id, 10s));
}

TEST_F(WssConnected, ClientCloseIsNoticed)
{
    client.close();
    EXPECT_TRUE(service.waitForClosed(id, 10s));
}

TEST(WssService, HooksRunOnTheServiceThreadAndMayPush)
{
    ConferenceService service;
    // These are atomics because the hooks run on the service thread while the test reads the
    // values here.
    std::atomic<int> opened{0}, closedId{0}, frameHookCalls{0};
    service.addOpenHook([&](int id, const WsConnection &conn) {
        opened = id;
        // The open hook sees the decoded query, so the welcome says "u 1". Pushing from inside a
        // hook works.
        service.push(id, "welcome " + conn.query.at("uid"));
    });
    service.addFrameHook([&](int id, const std::string &text) { service.push(id, "echo:" + text); });
    // Both frame hooks run for the one frame, which the count of 1 below confirms.
    service.addFrameHook([&](int, const std::string &) { ++frameHookCalls; });
    service.addCloseHook([&](int id, const WsConnection &) { closedId = id; });

    {
        WsClient client(testCerts().caFile);
        ASSERT_TRUE(client.connect(service.wssUrl() + kQuery));
        ASSERT_TRUE(client.waitForMessage(equals("welcome u 1"), 10s));
        ASSERT_TRUE(client.send("x"));
        ASSERT_TRUE(client.waitForMessage(equals("echo:x"), 10s));
        EXPECT_EQ(frameHookCalls.load(), 1);
        client.close();
        // The client is destroyed at the end of the block, after the service has seen the close.
        ASSERT_TRUE(service.waitForClosed(opened, 10s));
    }
    EXPECT_NE(opened.load(), 0);
    EXPECT_EQ(closedId.load(), opened.load());
}

// A stanza that XML does not allow ends its sender's stream with a stream
// error, as an XMPP service does, and no hook sees it; the service pushes no
// such frame to anyone.
TEST(WssService, WhatXmlDoesNotAllowEndsTheSendersStreamAndIsNeverSent)
{
    ConferenceService service;
    std::atomic<int> frameHookCalls{0};
    service.addFrameHook([&](int, const std::string &) { ++frameHookCalls; });
    WsClient client(testCerts().caFile);
    ASSERT_TRUE(client.connect(service.wssUrl() + kQuery));
    ASSERT_TRUE(client.waitOpen(10s)); // the service may see it open first
    auto id = service.waitForConnection(10s);
    ASSERT_TRUE(id);
    // The first two pushes carry text the XML check rejects: they return false and send nothing.
    // The one with an allowed character reference goes out.
    EXPECT_FALSE(service.push(*id, "<message><body>a&#xFFFF;</body></message>"));
    EXPECT_FALSE(service.push(*id, "<message><body>a\xED\xA0\x80</body></message>"));
    ASSERT_TRUE(service.push(*id, "<message><body>a&#xFFFD;</body></message>"));

    // The client sends a stanza the check rejects. The service answers with a stream error and a
    // framing close element, then closes the WebSocket with code 1000.
    ASSERT_TRUE(client.send("<message to='x@y'><body>a&#xD800;</body></message>"));
    ASSERT_TRUE(client.waitClosed(10s));
    EXPECT_EQ(client.remoteCloseCode(), 1000);
    EXPECT_TRUE(service.waitForClosed(*id, 10s));
    EXPECT_EQ(frameHookCalls.load(), 0);
    const std::vector<std::string> received = client.messages();
    // The three messages arrive in order: the allowed push, the stream error naming
    // not-well-formed, and the close element.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], "<message><body>a&#xFFFD;</body></message>");
    EXPECT_NE(received[1].find("<stream:error"), std::string::npos);
    EXPECT_NE(received[1].find("<not-well-formed"), std::string::npos);
    EXPECT_EQ(received[2], "<close xmlns=\"urn:ietf:params:xml:ns:xmpp-framing\"/>");
}

// Handshakes that the service turns down answer with an HTTP status.
TEST(WssService, RefusedHandshakes)
{
    struct Case {
        const char *name;
        bool refuse;
        std::string target;
        int status;
    };
    const Case cases[] = {
        {"refusal switched on", true, kQuery, 403},
        {"other path", false, "/other?uid=1&domain=d&endpoint=e&t=2", 404},
        {"query key t missing", false, "/websocket?uid=1&domain=d&endpoint=e", 400},
        {"query key uid missing", false, "/websocket?domain=d&endpoint=e&t=2", 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConferenceService service;
        // Each case builds its own service. Only the first case switches refusal on; the others
        // fail on the path or on a missing query key.
        service.setRefuseHandshake(c.refuse);
        WsClient client(testCerts().caFile);
        ASSERT_TRUE(client.connect(service.wssUrl() + c.target));
        // waitFailed is true only for a failed handshake, and responseCode then holds the HTTP
        // status the service sent.
        ASSERT_TRUE(client.waitFailed(10s));
        EXPECT_EQ(client.responseCode(), c.status);
        EXPECT_FALSE(service.waitForConnection(10ms));
    }
}

TEST(WssService, ClientsThatCannotVerifyTheServerAreRefused)
{
    struct Case {
        const char *name;
        CertKind cert;
        std::string caFile;
        std::string verifyHost;
    };
    // Two cases fail because of the client's settings (an untrusted CA, another expected host) and
    // two because of the server's certificate (another host, expired).
    const Case cases[] = {
        {"client does not trust the test CA", CertKind::Good, testCerts().unknownCaFile, "127.0.0.1"},
        {"client expects another host", CertKind::Good, testCerts().caFile, "other.invalid"},
        {"certificate for another host", CertKind::WrongHost, testCerts().caFile, "127.0.0.1"},
        {"expired certificate", CertKind::Expired, testCerts().caFile, "127.0.0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ServiceOptions options;
        options.cert = c.cert;
        ConferenceService service(options);
        WsClient client(c.caFile, c.verifyHost);
        ASSERT_TRUE(client.connect(service.wssUrl() + kQuery));
        EXPECT_TRUE(client.waitFailed(10s));
        EXPECT_FALSE(service.waitForConnection(10ms));
    }
}

TEST(WssService, StalledHandshakeHoldsUntilTheServiceStops)
{
    auto service = std::make_unique<ConferenceService>();
    service->setStallHandshake(true);
    WsClient client(testCerts().caFile);
    ASSERT_TRUE(client.connect(service->wssUrl() + kQuery));
    // The service holds the upgrade.
    ASSERT_TRUE(tavro_test::waitUntil([&] { return service->stalledHandshakes() == 1; }));
    // While the upgrade is held, the client neither opens nor fails, and the service lists no
    // connection.
    EXPECT_FALSE(client.waitOpen(300ms));
    EXPECT_FALSE(client.failed());
    EXPECT_FALSE(service->waitForConnection(10ms));

    auto before = std::chrono::steady_clock::now();
    service.reset();
    // A hang here would be the fault; the bound is far above a normal stop.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    // Stopping the service ends the held upgrade, which the client sees as a failed handshake.
    EXPECT_TRUE(client.waitFailed(10s));
}
