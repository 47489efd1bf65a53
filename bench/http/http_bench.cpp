// REST client figures: a whole request against the local service over
// loopback TLS (median per request), and reading a meeting-list answer of
// 500 meetings with 5 members each.
#include "TavroHttpSignal.h"
#include "http_answer.h"
#include "http_redact.h"
#include "tavro_test/conference_service.h"

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Builds a meeting-list answer body: an object with mcode and code 200, msg holding the meeting
// count as text, and obj an array of `meetings` meetings, each with `members` users; ids run from
// "8f3c2a10-100000" upward, so meetingList(2, 1) yields ids ending 100000 and 100001.
std::string meetingList(int meetings, int members)
{
    std::string obj;
    for (int m = 0; m < meetings; ++m) {
        const std::string id = "8f3c2a10-" + std::to_string(100000 + m);
        std::string users;
        for (int u = 0; u < members; ++u) {
            // A comma goes before every user but the first, so the array has no trailing comma;
            // the same holds for meetings below.
            if (u)
                users += ",";
            // Only user 0 of each meeting is marked owner "CRUO"; the rest are "NONE".
            users += R"({"mUserId":"8A1F)" + std::to_string(1000 + u) + R"(","mConferenceId":")" + id +
                     R"(","owner":")" + (u == 0 ? "CRUO" : "NONE") + R"(","userName":"Participant )" +
                     std::to_string(u) + R"("})";
        }
        if (m)
            obj += ",";
        obj += R"({"mConferenceId":")" + id + R"(","cNumber":")" + std::to_string(9000000 + m) +
               R"(","status":"0","title":"Weekly planning )" + std::to_string(m) +
               R"(","startTime":"2024-05-01 09:00:00","lengthTime":60,"number":1,"meetPassword":"1234",)"
               R"("ownerPassword":"5678","cycle":1,"cycleDmy":2,"cycleStartPre":"09:00","cycleEndDay":"2024-06-01",)"
               R"("layout":0,"createTime":"2024-04-01 10:00:00","updateTime":"2024-04-02 10:00:00","type":"1",)"
               R"("notice":1,"ownerUserId":"8A1F1000","mConferenceUsers":[)" +
               users + "]}";
    }
    return R"({"mcode":200,"code":200,"msg":")" + std::to_string(meetings) + R"(","obj":[)" + obj + "]}";
}

void BM_RestRequestOverLoopbackTls(benchmark::State &state)
{
    // Level 1 drops glog INFO lines and keeps warnings and errors.
    FLAGS_minloglevel = 1; // request lines would swamp the output
    tavro_test::trustTestCa();
    tavro_test::ConferenceService service;
    // The login answer names user U1, the same id that the friends route below and getFriends use.
    service.route("GET", "/clientApi/loginClient", R"({"mcode":200,"obj":{"mUserId":"U1"}})");
    service.route("GET", "/clientApi/friends/U1",
                  R"({"mcode":200,"obj":[{"mUserId":"U2","userName":"Bob","onLine":true,"clientType":"pc-win"},)"
                  R"({"mUserId":"U3","userName":"Carol","onLine":false,"clientType":"android"}]})");
    TavroHttpSignal client;
    client.loginClient("127.0.0.1:" + std::to_string(service.httpsPort()), "u", "p", "pc-win", "d", false);
    std::vector<double> micros;
    for (auto _ : state) {
        // Only the getFriends call is timed; login happened once, before the loop.
        auto start = std::chrono::steady_clock::now();
        int r = client.getFriends("U1");
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (r != 0)
            state.SkipWithError("request failed");
        service.clearRequests();
    }
    // Sorting gives the median at index size / 2, which is index 100 of the 200 samples.
    std::sort(micros.begin(), micros.end());
    // If no iteration ran, no median is reported rather than indexing an empty vector.
    if (!micros.empty())
        state.counters["median_us"] = micros[micros.size() / 2];
}
// A fixed 200 iterations gives the median the same number of samples on every run.
BENCHMARK(BM_RestRequestOverLoopbackTls)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ParseMeetingList500x5(benchmark::State &state)
{
    // The body is built once outside the loop, so only readAnswer and readConferences are timed.
    const std::string body = meetingList(500, 5);
    for (auto _ : state) {
        tavro_http::Answer answer = tavro_http::readAnswer(body);
        conferences list = tavro_http::readConferences(answer.root);
        benchmark::DoNotOptimize(list);
        // A result without exactly 500 meetings marks the run as an error instead of reporting a
        // figure.
        if (list.items.size() != 500)
            state.SkipWithError("wrong count");
    }
    // Bytes processed is iterations times body size, so the library can report parsing throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
    state.counters["body_kB"] = static_cast<double>(body.size()) / 1024.0;
}
BENCHMARK(BM_ParseMeetingList500x5)->Unit(benchmark::kMillisecond);

// Every answer body is logged with its secrets masked; the same list.
void BM_RedactMeetingList500x5(benchmark::State &state)
{
    const std::string body = meetingList(500, 5);
    // DoNotOptimize keeps the redacted string from being discarded unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(tavro_http::redactForLog(body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_RedactMeetingList500x5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
