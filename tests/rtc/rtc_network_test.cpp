// The client against the local conference service over wss with the test CA:
// connection address, keep-alive, result codes, loss reports, refused and
// unreachable endpoints, and shutdown.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <glog/logging.h>
#include <gtest/gtest.h>

#include "rtc_test_util.h"
#include "tavro_test/conference_service.h"
#include "tavro_test_support/sign_in.h"
#include "tavro_test_support/wait.h"

using namespace std::chrono_literals;
using tavro_test::CertKind;
using tavro_test::ConferenceService;
using tavro_test::ServiceOptions;

namespace {

using Calls = std::vector<std::string>;

constexpr auto kWait = tavro_test::kWaitLimit;
// Time given to a second, wrong report to show up after the first one.
constexpr auto kSettle = 300ms;

class RtcNetwork : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tavro_test::trustTestCa(); }

    void SetUp() override
    {
        callback.client = &client;
        client.SetCallback(&callback);
    }
    void TearDown() override { client.SetCallback(nullptr); }

    std::string Port(const ConferenceService &s) const { return std::to_string(s.wssPort()); }

    // Connects and waits until the client has sent its first frame; returns
    // the service's connection id. On a loaded machine the handshake can
    // outlast the client's own limit for it: the client then reports a loss,
    // which `reported` counts, and connects again. `handshakeLosses` counts
    // those, for the tests that count losses.
    int ConnectOpen(ErrorCountingCallback &reported, const std::string &endpoint = "ep1")
    {
        std::optional<int> id;
        const int before = reported.errors();
        const bool opened = tavro_test::signInUntilOpen(
            [&] {
                return client.ConnectToServer("127.0.0.1", Port(service), "u1", "example.org", endpoint,
                                              "1700000000000") == 0;
            },
            [&] { return (id = service.openedClient(last)).has_value(); }, [&] { return reported.errors(); },
            [](const std::function<bool()> &pred) { tavro_test::waitUntil(pred, kWait); });
        handshakeLosses += reported.errors() - before;
        EXPECT_TRUE(opened) << "the connection never opened";
        if (!opened) {
            return -1;
        }
        last = *id;
        return *id;
    }
    int ConnectOpen(const std::string &endpoint = "ep1") { return ConnectOpen(callback, endpoint); }

    // Also notes the participant list's removals among the client's calls.
    class NetworkCallback : public ErrorCountingCallback {
    public:
        RecordingSignal *client = nullptr;
        void onRemoveUserList(const std::string &jid) override { client->note("RemoveUser:" + jid); }
    };

    int last = 0;
    int handshakeLosses = 0;
    ConferenceService service;
    NetworkCallback callback;
    RecordingSignal client;
};

uint16_t UnusedPort()
{
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

} // namespace

namespace {

// Keeps the log lines written while it lives.
class LogLines : public google::LogSink {
public:
    LogLines() { google::AddLogSink(this); }
    ~LogLines() override { google::RemoveLogSink(this); }
    using google::LogSink::send;
    void send(google::LogSeverity, const char *, const char *, int, const google::LogMessageTime &, const char *message,
              size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_text.append(message, length).append("\n");
    }
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_text;
    }

private:
    mutable std::mutex m_lock;
    std::string m_text;
};

} // namespace

TEST_F(RtcNetwork, ConnectsWithTheEncodedAddressAndQueryKeys)
{
    LogLines logged;
    ASSERT_EQ(client.ConnectToServer("127.0.0.1", Port(service), "u 1&x=y", "example.org", "ep/1?#", "1700000000000"),
              0);
    std::optional<int> id = service.waitForConnection(kWait);
    ASSERT_TRUE(id);
    std::optional<tavro_test::WsConnection> conn = service.connection(*id);
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->path, "/websocket");
    EXPECT_EQ(conn->target, "/websocket?uid=u%201%26x%3Dy&domain=example.org&endpoint=ep%2F1%3F%23&t=1700000000000");
    EXPECT_EQ(conn->query, (std::map<std::string, std::string>{{"uid", "u 1&x=y"},
                                                               {"domain", "example.org"},
                                                               {"endpoint", "ep/1?#"},
                                                               {"t", "1700000000000"}}));
    EXPECT_EQ(client.OwnJid(), "u 1&x=y@127.0.0.1/ep/1?#");
    // The logged address hides the token that makes the service trust the
    // connection.
    EXPECT_NE(logged.text().find("endpoint=ep%2F1%3F%23&t=***"), std::string::npos) << logged.text();
    EXPECT_EQ(logged.text().find("1700000000000"), std::string::npos);
}

TEST_F(RtcNetwork, PingComesFirstOnEveryConnectionAndPongIsDropped)
{
    int first = ConnectOpen();
    ASSERT_GT(first, 0);
    EXPECT_EQ(service.frames(first).at(0), "ping");

    // The service's "pong" to that ping arrives before this stanza; only the
    // stanza reaches the handlers, although its texts say "pong".
    ASSERT_TRUE(service.push(first, "<message type='groupchat'><body>pong</body><nick>pong</nick></message>"));
    ASSERT_TRUE(client.waitForCall("Chat:", kWait));
    EXPECT_EQ(client.calls(), (Calls{"Presence", "Jingle", "AppShare", "Chat:pong:pong"}));

    EXPECT_EQ(client.SendPing(), 0);
    EXPECT_TRUE(service.waitForFrame(
        first, [](const std::string &f) { return f == "ping"; }, kWait));

    EXPECT_EQ(client.Disconnect(), 0);
    ASSERT_TRUE(service.waitForClosed(first, kWait));

    int second = ConnectOpen();
    ASSERT_GT(second, first);
    EXPECT_EQ(service.frames(second).at(0), "ping");
    // The new connection can be closed again. A close that the client asked
    // for is no network error.
    EXPECT_EQ(client.Disconnect(), 0);
    EXPECT_TRUE(service.waitForClosed(second, kWait));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(callback.errors(), handshakeLosses);
}

TEST_F(RtcNetwork, SendsAndReceivesStanzas)
{
    client.setRoom("100@conference.example.org");
    int id = ConnectOpen();
    ASSERT_GT(id, 0);
    const std::string out = "<presence xmlns=\"jabber:client\" to=\"100@conference.example.org\"/>\n";
    EXPECT_EQ(client.SendStanza(out), 0);
    EXPECT_TRUE(service.waitForFrame(
        id, [&](const std::string &f) { return f == out; }, kWait));

    ASSERT_TRUE(service.push(id, "<presence from='100@conference.example.org/abc'/>"));
    ASSERT_TRUE(
        service.push(id, "<iq type='set' from='100@conference.example.org/abc'><conference type='leave'/></iq>"));
    ASSERT_TRUE(client.waitForCall("RemoveUser:", kWait));
    EXPECT_EQ(client.calls(), (Calls{"Presence", "Jingle", "AppShare", "RemoveUser:100@conference.example.org/abc"}));
}

TEST_F(RtcNetwork, NothingIsSentBeforeOpenDuringTheHandshakeOrAfterAClose)
{
    EXPECT_EQ(client.SendPing(), -2);

    service.setStallHandshake(true);
    ASSERT_EQ(client.ConnectToServer("127.0.0.1", Port(service), "u1", "example.org", "ep1", "1"), 0);
    // The service holds the upgrade (turned off earlier, the stall would let
    // this attempt open after all).
    ASSERT_TRUE(tavro_test::waitUntil([&] { return service.stalledHandshakes() == 1; }, kWait));
    EXPECT_EQ(client.SendPing(), -2);
    EXPECT_EQ(client.SendStanza("<presence/>"), -2);
    EXPECT_EQ(client.Disconnect(), 0); // not open: nothing to close

    service.setStallHandshake(false);
    int id = ConnectOpen();
    ASSERT_GT(id, 0);
    EXPECT_EQ(client.SendPing(), 0);
    service.close(id);
    ASSERT_TRUE(callback.waitForErrors(1, kWait));
    EXPECT_EQ(client.SendPing(), -2);
    EXPECT_EQ(client.SendStanza("<presence/>"), -2);
}

TEST_F(RtcNetwork, ADisconnectDuringTheHandshakeClosesTheConnectionOnceItOpens)
{
    // A log-out right after a log-in: the close must not be lost while the
    // TLS and WebSocket handshakes are still running.
    ASSERT_EQ(client.ConnectToServer("127.0.0.1", Port(service), "u1", "example.org", "ep1", "1"), 0);
    EXPECT_EQ(client.Disconnect(), 0);
    std::optional<int> id = service.waitForConnection(kWait);
    ASSERT_TRUE(id);
    tavro_test::waitUntil([&] { return service.connections().empty(); }, kWait);
    EXPECT_TRUE(service.connections().empty());
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(callback.errors(), 0); // asked for: no network error
    EXPECT_EQ(client.SendPing(), -2);
}

TEST_F(RtcNetwork, EachLostConnectionIsReportedOnce)
{
    // The client's own close is no loss and is not reported.
    enum class Loss { Disconnect, ServiceClose, ServiceDrop, DropWhileSending };
    for (Loss loss : {Loss::Disconnect, Loss::ServiceClose, Loss::ServiceDrop, Loss::DropWhileSending}) {
        SCOPED_TRACE(static_cast<int>(loss));
        const int reports = loss == Loss::Disconnect ? 0 : 1;
        ErrorCountingCallback counted;
        client.SetCallback(&counted);
        handshakeLosses = 0;
        int id = ConnectOpen(counted);
        ASSERT_GT(id, 0);

        std::vector<std::thread> senders;
        std::atomic<bool> stop{false};
        switch (loss) {
        case Loss::Disconnect:
            client.Disconnect();
            client.Disconnect(); // a second close does nothing more
            break;
        case Loss::ServiceClose:
            service.close(id);
            break;
        case Loss::ServiceDrop:
            service.drop(id);
            break;
        case Loss::DropWhileSending:
            for (int t = 0; t < 4; ++t) {
                senders.emplace_back([&] {
                    while (!stop && client.SendPing() == 0) {
                    }
                });
            }
            service.drop(id);
            break;
        }
        EXPECT_TRUE(service.waitForClosed(id, kWait));
        EXPECT_TRUE(counted.waitForErrors(handshakeLosses + reports, kWait));
        stop = true;
        for (auto &t : senders) {
            t.join();
        }
        std::this_thread::sleep_for(kSettle);
        EXPECT_EQ(counted.errors(), handshakeLosses + reports);
        EXPECT_EQ(client.SendPing(), -2);
    }
}

TEST_F(RtcNetwork, AnUnreachablePortIsReportedAsALoss)
{
    ASSERT_EQ(client.ConnectToServer("127.0.0.1", std::to_string(UnusedPort()), "u1", "example.org", "ep1", "1"), 0);
    EXPECT_TRUE(callback.waitForErrors(1, kWait));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(callback.errors(), 1);
    EXPECT_EQ(client.SendPing(), -2);
}

TEST_F(RtcNetwork, ARefusedUpgradeIsReportedAsALoss)
{
    service.setRefuseHandshake(true);
    ASSERT_EQ(client.ConnectToServer("127.0.0.1", Port(service), "u1", "example.org", "ep1", "1"), 0);
    EXPECT_TRUE(callback.waitForErrors(1, kWait));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(callback.errors(), 1);
    EXPECT_EQ(client.SendPing(), -2);
    EXPECT_FALSE(service.waitForConnection(0ms));
}

TEST_F(RtcNetwork, UntrustedServersAreRefused)
{
    struct Case {
        const char *name;
        ServiceOptions options;
    };
    std::vector<Case> cases(4);
    cases[0] = {"unknown CA", {}};
    cases[0].options.cert = CertKind::UnknownCa;
    cases[1] = {"wrong host name", {}};
    cases[1].options.cert = CertKind::WrongHost;
    cases[2] = {"expired", {}};
    cases[2].options.cert = CertKind::Expired;
    cases[3] = {"TLS 1.0 only", {}};
    cases[3].options.tls10Only = true;

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConferenceService untrusted(c.options);
        ErrorCountingCallback counted;
        TavroRtcSignal refused;
        refused.SetCallback(&counted);
        ASSERT_EQ(refused.ConnectToServer("127.0.0.1", Port(untrusted), "u1", "example.org", "ep1", "1"), 0);
        EXPECT_TRUE(counted.waitForErrors(1, kWait));
        EXPECT_EQ(refused.SendPing(), -2);
        EXPECT_FALSE(untrusted.waitForConnection(0ms));
        refused.SetCallback(nullptr);
    }
}

TEST_F(RtcNetwork, DestroyingAClientReturnsPromptly)
{
    // Connected: the close handshake ends the I/O thread.
    {
        ErrorCountingCallback counted;
        auto connected = std::make_unique<TavroRtcSignal>();
        connected->SetCallback(&counted);
        ASSERT_EQ(connected->ConnectToServer("127.0.0.1", Port(service), "u1", "example.org", "ep1", "1"), 0);
        std::optional<int> id = service.waitForConnection(kWait);
        ASSERT_TRUE(id);
        ASSERT_TRUE(service.waitForFrame(
            *id, [](const std::string &f) { return f == "ping"; }, kWait));
        auto done = std::async(std::launch::async, [&] { connected.reset(); });
        ASSERT_EQ(done.wait_for(kWait), std::future_status::ready);
        EXPECT_EQ(counted.errors(), 0); // the client's own close is not reported
        EXPECT_TRUE(service.waitForClosed(*id, kWait));
    }
    // Still in the handshake: the attempt is cancelled.
    {
        service.setStallHandshake(true);
        auto stalled = std::make_unique<TavroRtcSignal>();
        ASSERT_EQ(stalled->ConnectToServer("127.0.0.1", Port(service), "u1", "example.org", "ep1", "1"), 0);
        ASSERT_TRUE(tavro_test::waitUntil([&] { return service.stalledHandshakes() == 1; }, kWait));
        auto done = std::async(std::launch::async, [&] { stalled.reset(); });
        ASSERT_EQ(done.wait_for(kWait), std::future_status::ready);
    }
}

TEST_F(RtcNetwork, WhatWasSentBeforeADisconnectStillGoesOutWhenTheClientIsDestroyedAtOnce)
{
    // As a program that leaves its meeting, signs out and quits at once.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ErrorCountingCallback counted;
        auto quitting = std::make_unique<TavroRtcSignal>();
        quitting->SetCallback(&counted);
        ASSERT_EQ(quitting->ConnectToServer("127.0.0.1", Port(service), "u1", "example.org", "ep1", "1"), 0);
        std::optional<int> id = service.waitForConnection(kWait, last);
        ASSERT_TRUE(id);
        last = *id;
        ASSERT_TRUE(service.waitForFrame(
            *id, [](const std::string &f) { return f == "ping"; }, kWait));
        const size_t before = service.frames(*id).size();
        const int sent = 20;
        for (int i = 0; i < sent; ++i) {
            ASSERT_EQ(quitting->SendPing(), 0);
        }
        quitting->Disconnect();
        quitting.reset();
        EXPECT_TRUE(tavro_test::waitUntil([&] { return service.frames(*id).size() >= before + sent; }, kWait))
            << service.frames(*id).size() - before << " of " << sent << " frames arrived";
        EXPECT_TRUE(service.waitForClosed(*id, kWait));
        EXPECT_EQ(counted.errors(), 0);
    }
}

TEST_F(RtcNetwork, AConnectionWhoseCloseIsNeverAnsweredIsDroppedOnceTheCloseRunsOut)
{
    // A service that stopped handling the connection: the client's close
    // runs out, and the client hangs up instead of waiting for the service
    // to end it. A connect that comes after it finds no old connection left.
    service.setHoldFrames(true);
    ASSERT_EQ(client.ConnectToServer("127.0.0.1", Port(service), "u1", "example.org", "ep1", "1"), 0);
    std::optional<int> held = service.waitForConnection(kWait);
    ASSERT_TRUE(held);
    ASSERT_TRUE(tavro_test::waitUntil([&] { return client.SendPing() == 0; }, kWait));
    EXPECT_EQ(client.Disconnect(), 0);
    EXPECT_TRUE(service.waitForClosed(*held, kWait));
    EXPECT_EQ(callback.errors(), 0); // asked for: no network error
}

TEST_F(RtcNetwork, ANewConnectClosesTheOldConnectionQuietly)
{
    int first = ConnectOpen();
    ASSERT_GT(first, 0);
    int second = ConnectOpen();
    ASSERT_GT(second, first);
    EXPECT_TRUE(service.waitForClosed(first, kWait));
    // A frame still sent on the old connection reaches nobody.
    service.push(first, "<message type='groupchat'><body>old</body><nick>n</nick></message>");
    ASSERT_TRUE(service.push(second, "<message type='groupchat'><body>new</body><nick>n</nick></message>"));
    ASSERT_TRUE(client.waitForCall("Chat:", kWait));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(client.calls(), (Calls{"Presence", "Jingle", "AppShare", "Chat:n:new"}));
    EXPECT_EQ(service.connections(), std::vector<int>{second});
    EXPECT_EQ(callback.errors(), handshakeLosses);
}

TEST_F(RtcNetwork, SendsFromManyThreadsWhileAnotherReconnects)
{
    // Every websocketpp call runs on the client's I/O thread, so senders,
    // closes and connects from other threads never meet inside a connection
    // (ThreadSanitizer checks this run). The senders keep a pace that a
    // link carries: one that floods the queue up to its bound loses the
    // connection.
    ASSERT_GT(ConnectOpen(), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t) {
        senders.emplace_back([&, t] {
            const std::string stanza = "<presence xmlns=\"jabber:client\" id=\"" + std::to_string(t) + "\"/>";
            while (!stop) {
                int ret = (t % 2 == 0) ? client.SendPing() : client.SendStanza(stanza);
                EXPECT_TRUE(ret == 0 || ret == -2) << ret;
                if (ret == 0) {
                    ++sent;
                }
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    std::thread reconnecting([&] {
        for (int round = 0; round < 25; ++round) {
            client.Disconnect();
            EXPECT_EQ(client.ConnectToServer("127.0.0.1", Port(service), "u1", "example.org", "ep1", "1"), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
        }
    });
    reconnecting.join();
    // The last connection opens and carries frames while the senders go on:
    // it is the one that receives a stanza sent now. (An earlier connection
    // that the service has not seen close yet may still be listed: on a
    // loaded machine its close can come after the last one's open.)
    const std::string marker = "<presence xmlns=\"jabber:client\" id=\"last\"/>";
    std::optional<int> lastId;
    const auto deadline = std::chrono::steady_clock::now() + 4 * kWait;
    bool markerSent = false;
    while (!lastId && std::chrono::steady_clock::now() < deadline) {
        markerSent = markerSent || client.SendStanza(marker) == 0;
        for (int id : service.connections()) {
            const std::vector<std::string> frames = service.frames(id);
            if (std::find(frames.begin(), frames.end(), marker) != frames.end()) {
                lastId = id;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    stop = true;
    for (auto &t : senders) {
        t.join();
    }
    ASSERT_TRUE(lastId);
    EXPECT_GT(sent.load(), 0);
    // Every earlier connection goes; the last one stays.
    EXPECT_TRUE(tavro_test::waitUntil([&] { return service.connections() == std::vector<int>{*lastId}; }, 4 * kWait));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(service.connections(), std::vector<int>{*lastId});
    EXPECT_EQ(callback.errors(), handshakeLosses);
}

TEST_F(RtcNetwork, WhileTheIoThreadIsHeldSendsCloseAndConnectReturnAtOnceAndKeepTheirOrder)
{
    // The first inbound frame holds the I/O thread in its handler until the
    // test lets it go, as a slow program callback would.
    struct Hold {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false, released = false;
    } hold;
    std::atomic<int> losses{0};
    CWebsocket ws;
    ws.m_messageHandler = [&](const std::string &) {
        std::unique_lock<std::mutex> lock(hold.lock);
        hold.entered = true;
        hold.changed.notify_all();
        hold.changed.wait(lock, [&] { return hold.released; });
    };
    ws.m_networkErrorHandler = [&] { ++losses; };
    const std::string address = service.wssUrl() + "/websocket?uid=u1&domain=example.org&endpoint=ep1&t=1";
    ASSERT_EQ(ws.Connect(address), 0);
    std::optional<int> first = service.waitForConnection(kWait);
    ASSERT_TRUE(first);
    ASSERT_TRUE(service.waitForFrame(
        *first, [](const std::string &f) { return f == "ping"; }, kWait));
    {
        std::unique_lock<std::mutex> lock(hold.lock);
        ASSERT_TRUE(hold.changed.wait_for(lock, kWait, [&] { return hold.entered; })); // the answer "pong"
    }

    // Each answer comes from the state, not from the held thread: frames are
    // taken while the connection is open, and refused from the close on,
    // also on the connection that replaces it until that one opens.
    EXPECT_EQ(ws.Send("<a/>"), 0);
    EXPECT_EQ(ws.Send("<b/>"), 0);
    EXPECT_EQ(ws.Send("<c/>"), 0);
    ws.Close();
    EXPECT_EQ(ws.Send("<after-close/>"), -2);
    EXPECT_EQ(ws.Connect(address), 0);
    EXPECT_EQ(ws.Send("<before-open/>"), -2);
    EXPECT_EQ(ws.Connect(address), 0); // replaces the one before, which is never made
    EXPECT_EQ(service.frames(*first), std::vector<std::string>{"ping"});
    {
        std::lock_guard<std::mutex> lock(hold.lock);
        hold.released = true;
    }
    hold.changed.notify_all();

    // Once free, the I/O thread does what was asked, in order: the frames
    // on the first connection, its close, the last connection.
    EXPECT_TRUE(service.waitForClosed(*first, kWait));
    EXPECT_EQ(service.frames(*first), (std::vector<std::string>{"ping", "<a/>", "<b/>", "<c/>"}));
    std::optional<int> second = service.waitForConnection(kWait, *first);
    ASSERT_TRUE(second);
    ASSERT_TRUE(service.waitForFrame(
        *second, [](const std::string &f) { return f == "ping"; }, kWait));
    EXPECT_EQ(ws.Send("<d/>"), 0);
    ASSERT_TRUE(service.waitForFrame(
        *second, [](const std::string &f) { return f == "<d/>"; }, kWait));
    EXPECT_EQ(service.frames(*second), (std::vector<std::string>{"ping", "<d/>"}));
    EXPECT_FALSE(service.waitForConnection(0ms, *second));
    EXPECT_EQ(losses.load(), 0);
}

namespace {

// A transport whose TLS context cannot be completed.
class BrokenTlsWebsocket : public CWebsocket {
public:
    ~BrokenTlsWebsocket() override { Shutdown(); }

protected:
    void CompleteTlsContext(boost::asio::ssl::context &, const std::string &) override
    {
        throw std::runtime_error("no CA store");
    }
};

} // namespace

TEST_F(RtcNetwork, ATlsContextThatCannotBeCompletedFailsTheHandshake)
{
    std::atomic<int> losses{0};
    BrokenTlsWebsocket ws;
    ws.m_networkErrorHandler = [&] { ++losses; };
    ASSERT_EQ(ws.Connect(service.wssUrl() + "/websocket?uid=u1&domain=example.org&endpoint=ep1&t=1"), 0);
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (losses == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(losses.load(), 1);
    EXPECT_EQ(ws.State(), CWebsocket::kStateFailed);
    EXPECT_EQ(ws.Send("ping"), -2);
    EXPECT_FALSE(service.waitForConnection(0ms));
}

TEST_F(RtcNetwork, DestroyingATransportWhoseHandlerIsStuckReturnsWithinItsLimit)
{
    // The handler blocks until released; its state outlives the transport.
    struct Stuck {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false, released = false, left = false;
    };
    auto stuck = std::make_shared<Stuck>();
    auto ws = std::make_unique<CWebsocket>();
    ws->m_messageHandler = [stuck](const std::string &) {
        std::unique_lock<std::mutex> lock(stuck->lock);
        stuck->entered = true;
        stuck->changed.notify_all();
        stuck->changed.wait(lock, [&] { return stuck->released; });
        stuck->left = true;
        stuck->changed.notify_all();
    };
    ASSERT_EQ(ws->Connect(service.wssUrl() + "/websocket?uid=u1&domain=example.org&endpoint=ep1&t=1"), 0);
    std::optional<int> id = service.waitForConnection(kWait);
    ASSERT_TRUE(id);
    ASSERT_TRUE(service.push(*id, "<presence/>"));
    {
        std::unique_lock<std::mutex> lock(stuck->lock);
        ASSERT_TRUE(stuck->changed.wait_for(lock, kWait, [&] { return stuck->entered; }));
    }
    const auto start = std::chrono::steady_clock::now();
    auto done = std::async(std::launch::async, [&] { ws.reset(); });
    EXPECT_EQ(done.wait_for(15s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // The handler returns later, on the thread left behind.
    std::unique_lock<std::mutex> lock(stuck->lock);
    stuck->released = true;
    stuck->changed.notify_all();
    EXPECT_TRUE(stuck->changed.wait_for(lock, kWait, [&] { return stuck->left; }));
    lock.unlock();
    // Once it has, nothing holds the connection any more: the service sees
    // it end, as it does the user leave.
    EXPECT_TRUE(service.waitForClosed(*id, kWait));
    std::this_thread::sleep_for(kSettle); // the left-behind thread ends
}
