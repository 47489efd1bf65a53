// The client object without a service: result codes before any connection,
// addresses that cannot be used, callback registration and lifecycle.
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "rtc_test_util.h"

using namespace std::chrono_literals;

TEST(RtcClient, FactoryMakesAClientThatSendsNothingBeforeConnecting)
{
    std::unique_ptr<TavroRtcSdkInterface> client(TavroRtcSdkInterface::CreateNew());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->SendPing(), -2);
    EXPECT_EQ(client->Disconnect(), 0);
    EXPECT_EQ(client->GetScreenLabel(), "");
    EXPECT_EQ(static_cast<TavroRtcSignal *>(client.get())->SendStanza("<presence/>"), -2);
}

TEST(RtcClient, UnusableAddressesAreRefusedAfterThreeTries)
{
    struct Case {
        const char *server;
        const char *port;
    };
    const Case cases[] = {
        {"", "443"},                // no server name
        {"127.0.0.1", "44x"},       // port is not a number
        {"127.0.0.1", ""},          // no port
        {"127.0.0.1", "70000"},     // port out of range
        {"evil.example/x?", "443"}, // the server would change the path
        {"127.0.0.1:1", "443"},     // the server would change the port
    };
    // Each case waits 3 x 500 ms; run them side by side.
    std::vector<std::future<std::pair<int, std::chrono::milliseconds>>> results;
    for (const Case &c : cases) {
        results.push_back(std::async(std::launch::async, [c] {
            ErrorCountingCallback callback;
            TavroRtcSignal client;
            client.SetCallback(&callback);
            auto start = std::chrono::steady_clock::now();
            int ret = client.ConnectToServer(c.server, c.port, "u1", "example.org", "ep1", "1");
            auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            EXPECT_EQ(callback.errors(), 0);
            EXPECT_EQ(client.SendPing(), -2);
            return std::make_pair(ret, took);
        }));
    }
    for (size_t i = 0; i < results.size(); ++i) {
        auto [ret, took] = results[i].get();
        EXPECT_EQ(ret, -1) << cases[i].server << ":" << cases[i].port;
        EXPECT_GE(took, 1400ms) << cases[i].server << ":" << cases[i].port;
    }
}

TEST(RtcClient, ConnectKeepsTheOwnAddress)
{
    TavroRtcSignal client;
    client.ConnectToServer("", "1", "u1", "example.org", "ep1", "1");
    EXPECT_EQ(client.Server(), "");
    EXPECT_EQ(client.Uid(), "u1");
    EXPECT_EQ(client.Endpoint(), "ep1");
    EXPECT_EQ(client.OwnJid(), "u1@/ep1");
}

TEST(RtcClient, SecondCallbackReplacesTheFirstAndNoneDropsEvents)
{
    TavroRtcSignal client;
    client.onNetworkError(); // no callback yet: dropped

    ErrorCountingCallback first, second;
    client.SetCallback(&first);
    client.onNetworkError();
    client.SetCallback(&second);
    client.onNetworkError();
    client.onNetworkError();
    EXPECT_EQ(first.errors(), 1);
    EXPECT_EQ(second.errors(), 2);
}

TEST(RtcClient, ManyClientsComeAndGoWithoutConnecting)
{
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<TavroRtcSdkInterface> client(TavroRtcSdkInterface::CreateNew());
        EXPECT_EQ(client->SendPing(), -2);
    }
}
