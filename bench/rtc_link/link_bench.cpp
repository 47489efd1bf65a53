// The signalling transport on a link that does not keep up, against the
// local conference service, with the production bounds:
// - BM_SendWithTheServiceFrozen: the service stops reading right after the
//   connection opens (a frozen service: the kernel's buffers fill), and the
//   sender goes on sending stroke-sized stanzas, 200 a second, as a user
//   drawing does, with the keep-alive every 10 s: how long the longest Send took, how
//   long all of them took together, how many were refused, and how long it
//   took until the loss was reported.
// - BM_ReplayOverASlowLink: a latecomer's replay, 25 000 strokes sent at
//   once over a link that reads 64 KB/s: the time the sender spent in Send,
//   the longest Send, the refused ones, and the time until the last stroke
//   had arrived (about three minutes: the link's own pace), with the
//   keep-alive every 10 s meanwhile: a link this slow is not lost.
// - BM_ChatWithTheServiceDeaf: the service stops reading the connection
//   but goes on writing the room's traffic to it (a presence every 5 s),
//   and the sender chats and draws, 20 sends a second, with the keep-alive
//   every 10 s: the sends taken and refused, and how long it took until the
//   loss was reported (within about a minute; -1: never, within 90 s).
// Each runs once (--benchmark_filter picks one).
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CWebsocket.h"
#include "tavro_test/conference_service.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using PeerMode = tavro_test::ConferenceService::PeerMode;

// A whiteboard segment as the program sends it (about 420 bytes).
std::string Stroke(int i)
{
    return "<message xmlns=\"jabber:client\" to=\"9000001@conference.127.0.0.1\" type=\"groupchat\" id=\"wb" +
           std::to_string(i) +
           "\"><body>whiteboard</body><appshare xmlns=\"http://igniterealtime.org/protocol/appshare\" "
           "action=\"whiteboard\" url=\"{&quot;mouse&quot;:[[" +
           std::to_string(i % 1000) + ",200],[" + std::to_string(i % 1000 + 1) +
           ",201]],&quot;penColor&quot;:&quot;#FF0000&quot;,&quot;penSize&quot;:3,&quot;penType&quot;:&quot;source-"
           "over&quot;,&quot;type&quot;:&quot;whiteboard&quot;}\"/><nick "
           "xmlns=\"http://jabber.org/protocol/nick\">Alice</nick></message>";
}

// The strokes among the frames the service received (not the pings).
size_t CountStrokes(const std::vector<std::string> &frames)
{
    return static_cast<size_t>(
        std::count_if(frames.begin(), frames.end(), [](const std::string &f) { return f != "ping"; }));
}

struct Link {
    tavro_test::ConferenceService service;
    CWebsocket ws;
    std::atomic<int> losses{0};
    Clock::time_point lostAt;
    std::optional<int> id;

    bool open()
    {
        ws.m_networkErrorHandler = [this] {
            lostAt = Clock::now();
            ++losses;
        };
        if (ws.Connect(service.wssUrl() + "/websocket?uid=u1&domain=example.org&endpoint=ep1&t=1") != 0) {
            return false;
        }
        const auto end = Clock::now() + 10s;
        while (Clock::now() < end && !(id = service.openedClient())) {
            std::this_thread::sleep_for(2ms);
        }
        while (Clock::now() < end && ws.State() != CWebsocket::kStateOpen) {
            std::this_thread::sleep_for(2ms);
        }
        return id && ws.State() == CWebsocket::kStateOpen;
    }
};

struct Sends {
    double longestMs = 0;
    double totalMs = 0;
    int taken = 0;
    int refused = 0;

    int send(CWebsocket &ws, const std::string &text)
    {
        const auto start = Clock::now();
        const int ret = ws.Send(text);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        longestMs = std::max(longestMs, ms);
        totalMs += ms;
        (ret == 0 ? taken : refused)++;
        return ret;
    }
};

void BM_SendWithTheServiceFrozen(benchmark::State &state)
{
    tavro_test::trustTestCa();
    FLAGS_minloglevel = 1; // warnings: a loss says why
    for (auto _ : state) {
        Link link;
        if (!link.open()) {
            state.SkipWithError("no connection");
            return;
        }
        link.service.setPeerMode(PeerMode::Stalled);
        const auto frozenAt = Clock::now();
        Sends sends;
        // Until the loss is reported, at most 60 s, and at most three sends
        // that held the sender a second or more.
        int held = 0;
        for (int i = 0; link.losses == 0 && Clock::now() - frozenAt < 60s && held < 3; ++i) {
            const double before = sends.longestMs;
            sends.send(link.ws, Stroke(i));
            held += sends.longestMs >= 1000 && sends.longestMs != before ? 1 : 0;
            if (i % 40 == 39) {
                std::this_thread::sleep_for(200ms); // 200 segments a second
            }
            if (i % 2000 == 0) {
                link.ws.Ping(); // the keep-alive, every 10 s
            }
        }
        const auto end = Clock::now() + 60s;
        while (link.losses == 0 && Clock::now() < end) {
            std::this_thread::sleep_for(10ms);
        }
        state.counters["longest_send_ms"] = sends.longestMs;
        state.counters["all_sends_ms"] = sends.totalMs;
        state.counters["taken"] = sends.taken;
        state.counters["refused"] = sends.refused;
        state.counters["lost_after_s"] = link.losses > 0 ? std::chrono::duration<double>(link.lostAt - frozenAt).count()
                                                         : -1.0;
    }
}

void BM_ReplayOverASlowLink(benchmark::State &state)
{
    tavro_test::trustTestCa();
    FLAGS_minloglevel = 1; // warnings: a loss says why
    const int strokes = 25000;
    for (auto _ : state) {
        Link link;
        if (!link.open()) {
            state.SkipWithError("no connection");
            return;
        }
        link.service.setPeerMode(PeerMode::Slow, 64 * 1024);
        Sends sends;
        size_t bytes = 0;
        const auto start = Clock::now();
        for (int i = 0; i < strokes; ++i) {
            const std::string stroke = Stroke(i);
            bytes += stroke.size();
            sends.send(link.ws, stroke);
        }
        // Everything taken arrives, unless the link is lost.
        const auto end = Clock::now() + 600s;
        size_t arrived = 0;
        auto nextPing = Clock::now() + 10s;
        while (link.losses == 0 && Clock::now() < end &&
               (arrived = CountStrokes(link.service.frames(*link.id))) < static_cast<size_t>(sends.taken)) {
            std::this_thread::sleep_for(100ms);
            if (Clock::now() >= nextPing) {
                link.ws.Ping(); // the keep-alive
                nextPing += 10s;
            }
        }
        state.counters["stroke_bytes"] = static_cast<double>(bytes) / strokes;
        state.counters["longest_send_ms"] = sends.longestMs;
        state.counters["all_sends_ms"] = sends.totalMs;
        state.counters["taken"] = sends.taken;
        state.counters["refused"] = sends.refused;
        state.counters["arrived"] = static_cast<double>(arrived);
        state.counters["losses"] = link.losses.load();
        state.counters["delivered_after_s"] = std::chrono::duration<double>(Clock::now() - start).count();
    }
}

void BM_ChatWithTheServiceDeaf(benchmark::State &state)
{
    tavro_test::trustTestCa();
    FLAGS_minloglevel = 1; // warnings: a loss says why
    for (auto _ : state) {
        Link link;
        if (!link.open()) {
            state.SkipWithError("no connection");
            return;
        }
        link.service.setPeerMode(PeerMode::Deaf);
        const auto deafAt = Clock::now();
        Sends sends;
        for (int i = 0; link.losses == 0 && Clock::now() - deafAt < 90s; ++i) {
            sends.send(link.ws, Stroke(i));
            if (i % 100 == 0) {
                link.service.push(*link.id, "<presence from=\"9000001@conference.127.0.0.1/other\"/>");
            }
            if (i % 200 == 0) {
                link.ws.Ping(); // the keep-alive, every 10 s
            }
            std::this_thread::sleep_for(50ms);
        }
        state.counters["taken"] = sends.taken;
        state.counters["refused"] = sends.refused;
        state.counters["lost_after_s"] = link.losses > 0 ? std::chrono::duration<double>(link.lostAt - deafAt).count()
                                                         : -1.0;
    }
}

BENCHMARK(BM_SendWithTheServiceFrozen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatWithTheServiceDeaf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayOverASlowLink)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
