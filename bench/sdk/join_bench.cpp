// The join as the program makes it, timed from JoinConference to the moment
// the local focus holds the session-accept: the REST create-or-join over
// loopback TLS, the program's own camera and microphone stream made inside
// onJoinConference, the room request, the focus's session-initiate, the SDP
// offer, the media engine stand-in's answer and the session-accept. One
// login, then repeated joins and leaves on the same signalling connection;
// the median is reported.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TavroInterface.h"
#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"
#include "tavro_test_support/ignoring_callback.h"

namespace {

using namespace std::chrono_literals;

// The program's side: starts its local media in onJoinConference, ignores
// the rest.
class Program : public tavro_test::IgnoringCallback {
public:
    TavroInterface *sdk = nullptr;

    void onJoinConference(int code, join_result) override
    {
        if (code != 200) {
            return;
        }
        render_info own;
        own.window = 0x4200001;
        device_info camera, microphone, speaker;
        sdk->AddVideoToLocalStream(&own, &camera, &microphone, &speaker, 1280, 720, 30, 2048);
    }
};

void BM_JoinToSessionAccept(benchmark::State &state)
{
    tavro_test::trustTestCa();
    tavro_test::ConferenceService service;
    tavro_test::installDemo(service);
    tavro_test::RoomRouter router(service);
    tavro_test::Focus focus(service);

    std::unique_ptr<TavroInterface> sdk(getTavroInterface());
    FLAGS_minloglevel = 2; // the stanza lines would swamp the output
    Program program;
    program.sdk = sdk.get();
    sdk->SetCallback(&program);
    const std::string server = "127.0.0.1:" + std::to_string(service.httpsPort());
    if (sdk->Login(server, "alice", "alice-demo", server) != 0) {
        state.SkipWithError("login failed");
        return;
    }
    const std::optional<int> connection = service.waitForConnection(5000ms);
    if (!connection) {
        state.SkipWithError("no signalling connection");
        return;
    }

    std::vector<double> millis;
    std::string lastSid;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int joined = sdk->JoinConference("9000001", "");
        while (joined == -2) { // the first join may find the connection still opening
            sdk->LeaveConference();
            std::this_thread::sleep_for(1ms);
            joined = sdk->JoinConference("9000001", "");
        }
        auto session = focus.waitForSession(
            *connection, [&](const tavro_test::FocusSession &s) { return s.accepted && s.sid != lastSid; }, 5000ms);
        const auto end = std::chrono::steady_clock::now();
        if (joined != 0 || !session) {
            state.SkipWithError("the join did not reach the session-accept");
            break;
        }
        lastSid = session->sid;
        const double elapsed = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(elapsed);
        millis.push_back(elapsed * 1000.0);
        sdk->LeaveConference();
    }
    std::sort(millis.begin(), millis.end());
    if (!millis.empty()) {
        state.counters["median_ms"] = millis[millis.size() / 2];
        state.counters["p90_ms"] = millis[millis.size() * 9 / 10];
    }
    sdk->Logout();
}
BENCHMARK(BM_JoinToSessionAccept)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
