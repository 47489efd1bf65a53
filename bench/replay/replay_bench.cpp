// An ordinary meeting on a slow link: the moderator's board holds 10 MB of
// strokes, eight latecomers arrive 20 s apart and each asks for the drawing,
// the link reads 64 KB/s, and the moderator goes on drawing (10 strokes a
// second). The replays go through the program's pacing (ReplaySender) into
// the signalling transport with the production bounds, against the local
// conference service. Reported: links lost, live strokes refused, replay
// sends refused, replays started, the most that waited unsent, the longest
// hold of the event loop, and the time until the last replay had arrived
// (the link's own pace: two replays of 10 MB at 64 KB/s, some 330 s).
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "CWebsocket.h"
#include "ReplaySender.h"
#include "tavro_test/conference_service.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using PeerMode = tavro_test::ConferenceService::PeerMode;

// A whiteboard segment as the program sends it (about 440 bytes).
std::string Stroke(int i, const char *type)
{
    return "<message xmlns=\"jabber:client\" to=\"9000001@conference.127.0.0.1\" type=\"groupchat\" id=\"wb" +
           std::to_string(i) +
           "\"><appshare xmlns=\"http://igniterealtime.org/protocol/appshare\" action=\"message\" "
           "url=\"{&quot;message&quot;:{&quot;mouse&quot;:[[" +
           std::to_string(i % 1000) + ",200],[" + std::to_string(i % 1000 + 1) +
           ",201]],&quot;penColor&quot;:&quot;#FF0000&quot;,&quot;penSize&quot;:3,&quot;penType&quot;:&quot;source-"
           "over&quot;},&quot;type&quot;:&quot;" +
           type + "&quot;}\"/><nick xmlns=\"http://jabber.org/protocol/nick\">Alice</nick></message>";
}

void BM_BoardReplayedToLatecomersOverASlowLink(benchmark::State &state)
{
    tavro_test::trustTestCa();
    FLAGS_minloglevel = 1; // warnings: a loss or a refusal says why
    int argc = 1;
    char name[] = "replay_bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::size_t boardBytes = 10u * 1024 * 1024;
    for (auto _ : state) {
        tavro_test::ConferenceService service;
        CWebsocket ws;
        std::atomic<int> losses{0};
        ws.m_networkErrorHandler = [&] { ++losses; };
        if (ws.Connect(service.wssUrl() + "/websocket?uid=u1&domain=example.org&endpoint=ep1&t=1") != 0) {
            state.SkipWithError("no connection");
            return;
        }
        std::optional<int> id;
        const auto openBy = Clock::now() + 10s;
        while (Clock::now() < openBy && (!(id = service.openedClient()) || ws.State() != CWebsocket::kStateOpen)) {
            std::this_thread::sleep_for(2ms);
        }
        if (!id || ws.State() != CWebsocket::kStateOpen) {
            state.SkipWithError("no connection");
            return;
        }
        service.setPeerMode(PeerMode::Slow, 64 * 1024);

        int items = 0;
        for (std::size_t bytes = 0; bytes < boardBytes; ++items) {
            bytes += Stroke(items, "init").size();
        }
        int replaySends = 0, replayRefused = 0, replaysStarted = 0;
        std::size_t mostUnsent = 0;
        ReplaySender::Hooks hooks;
        hooks.itemCount = [&] { return static_cast<std::size_t>(items); };
        hooks.sendItem = [&](std::size_t index, const std::string &) {
            replaysStarted += index == 0 ? 1 : 0;
            const int ret = ws.Send(Stroke(static_cast<int>(index), "init"));
            (ret == 0 ? replaySends : replayRefused)++;
            return ret;
        };
        hooks.unsentBytes = [&] {
            const std::size_t unsent = ws.Unsent();
            mostUnsent = std::max(mostUnsent, unsent);
            return unsent;
        };
        ReplaySender replay(std::move(hooks), ReplaySender::Timing(), nullptr);

        const auto start = Clock::now();
        int latecomers = 0, live = 0, liveRefused = 0;
        QTimer arrivals;
        QObject::connect(&arrivals, &QTimer::timeout, [&] {
            if (latecomers < 8) {
                ++latecomers;
                replay.request(std::string());
            }
        });
        arrivals.start(20000);
        replay.request(std::string()); // the first arrives at once
        latecomers = 1;
        QTimer drawing;
        QObject::connect(&drawing, &QTimer::timeout, [&] {
            live += 1;
            liveRefused += ws.Send(Stroke(live, "Whiteboard")) == 0 ? 0 : 1;
        });
        drawing.start(100);

        // Until every replay is sent and has arrived, or the link is lost, or
        // 15 minutes have passed.
        double longestTurnMs = 0;
        const auto end = start + 900s;
        while (losses == 0 && Clock::now() < end) {
            QElapsedTimer turn;
            turn.start();
            app.processEvents(QEventLoop::AllEvents, 50);
            longestTurnMs = std::max(longestTurnMs, static_cast<double>(turn.nsecsElapsed()) / 1e6);
            if (latecomers == 8 && replay.idle() && ws.Unsent() == 0 &&
                service.frames(*id).size() - 1 >= static_cast<std::size_t>(replaySends + live - liveRefused)) {
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        state.counters["board_strokes"] = items;
        state.counters["losses"] = losses.load();
        state.counters["live_strokes"] = live;
        state.counters["live_refused"] = liveRefused;
        state.counters["replays_started"] = replaysStarted;
        state.counters["replay_sends"] = replaySends;
        state.counters["replay_refused"] = replayRefused;
        state.counters["most_unsent_kb"] = static_cast<double>(mostUnsent) / 1024;
        state.counters["longest_turn_ms"] = longestTurnMs;
        state.counters["done_after_s"] = std::chrono::duration<double>(Clock::now() - start).count();
    }
}

BENCHMARK(BM_BoardReplayedToLatecomersOverASlowLink)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
