// An inbound room presence frame (statistics and media sources, about 1.5 KB)
// from its text to onUpdateUserList, next to tinyxml2's parse of the same
// text alone.
//
// Two frames of the same participant alternate, differing in the audio mute
// flag, so that every frame changes the participant and is reported. The
// informational log lines are formatted as in the program; none is written.
// Like the program, the benchmark sets TZ=:/etc/localtime when TZ is unset
// (glibc then reads the time zone once, not at every log line).
//
// Target: the whole path within 3 times the bare parse, both measured in the
// same run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include "TavroRtcSignal.h"
#include "null_rtc_callback.h"

namespace {

std::string PresenceFrame(bool audioMuted)
{
    std::string text =
        "<presence xmlns=\"jabber:client\" to=\"10001@127.0.0.1/pc-10001\" "
        "from=\"9000001@conference.127.0.0.1/pc-10002\">\n"
        "    <x xmlns=\"http://igniterealtime.org/protocol/ofmeet\">\n"
        "        <user-agent xmlns=\"http://jitsi.org/jitmeet/user-agent\">windows desktop</user-agent>\n"
        "        <userId>10002</userId>\n"
        "        <configRole>NONE</configRole>\n"
        "        <nick xmlns=\"http://jabber.org/protocol/nick\">Bob Example</nick>\n"
        "        <audiomuted xmlns=\"http://jitsi.org/jitmeet/audio\">";
    text += audioMuted ? "true" : "false";
    text += "</audiomuted>\n"
            "        <videomuted xmlns=\"http://jitsi.org/jitmeet/video\">false</videomuted>\n"
            "        <stats xmlns=\"http://jitsi.org/jitmeet/stats\">\n"
            "            <stat name=\"bitrate_download\" value=\"1843\"/>\n"
            "            <stat name=\"bitrate_upload\" value=\"912\"/>\n"
            "            <stat name=\"packetLoss_total\" value=\"3\"/>\n"
            "            <stat name=\"packetLoss_download\" value=\"2\"/>\n"
            "            <stat name=\"packetLoss_upload\" value=\"1\"/>\n"
            "        </stats>\n"
            "        <media xmlns=\"http://estos.de/ns/mjs\">\n";
    const char *const sources[][3] = {
        {"audio", "2936461234", "sendrecv"}, {"video", "3371920455", "sendrecv"}, {"video", "1208433019", "sendrecv"},
        {"video", "4011873302", "sendrecv"}, {"video", "2750311826", "sendrecv"}, {"screen", "2281746930", "sendonly"},
        {"video", "1563009284", "sendonly"},
    };
    for (const auto &s : sources) {
        text += std::string("            <source type=\"") + s[0] + "\" ssrc=\"" + s[1] + "\" direction=\"" + s[2] +
                "\"/>\n";
    }
    text += "        </media>\n"
            "    </x>\n"
            "</presence>\n";
    return text;
}

// A client in the room that the presence frames come from.
class RoomSignal : public TavroRtcSignal {
public:
    RoomSignal()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_roomJid = "9000001@conference.127.0.0.1";
    }
};

class CountingCallback : public NullRtcCallback {
public:
    void onStat(const std::string &, unsigned, unsigned, int, int, int) override { ++stats; }
    void onUpdateUserList(const user_info &user) override
    {
        ++updates;
        benchmark::DoNotOptimize(user.nickname.data());
    }

    long updates = 0;
    long stats = 0;
};

void BM_TinyXml2Parse(benchmark::State &state)
{
    const std::string frames[2] = {PresenceFrame(true), PresenceFrame(false)};
    size_t i = 0;
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        const std::string &text = frames[i++ & 1];
        benchmark::DoNotOptimize(doc.Parse(text.data(), text.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames[0].size()));
    state.counters["frame_bytes"] = static_cast<double>(frames[0].size());
}

void BM_PresenceToUpdateUserList(benchmark::State &state)
{
    const std::string frames[2] = {PresenceFrame(true), PresenceFrame(false)};
    RoomSignal client;
    CountingCallback callback;
    client.SetCallback(&callback);
    client.on_message(frames[1]); // the participant is known from here on
    callback.updates = 0;
    size_t i = 0;
    for (auto _ : state) {
        client.on_message(frames[i++ & 1]);
    }
    if (callback.updates != static_cast<long>(state.iterations())) {
        state.SkipWithError("not every frame reached onUpdateUserList");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames[0].size()));
    state.counters["frame_bytes"] = static_cast<double>(frames[0].size());
}

BENCHMARK(BM_TinyXml2Parse);
BENCHMARK(BM_PresenceToUpdateUserList);

// Console output, then the ratio of the two from the same run with the
// spread over the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                m_times[run.run_name.str()].push_back(run.GetAdjustedRealTime() * 1e9 /
                                                      benchmark::GetTimeUnitMultiplier(run.time_unit));
            }
        }
    }

    void printSummary() const
    {
        std::vector<double> parse = sorted("BM_TinyXml2Parse");
        std::vector<double> path = sorted("BM_PresenceToUpdateUserList");
        if (parse.empty() || path.empty()) {
            return;
        }
        const double ratio = path[path.size() / 2] / parse[parse.size() / 2];
        std::printf("\npresence frame to onUpdateUserList: %.1f us, %.2f times the bare parse (target <= 3)%s\n",
                    path[path.size() / 2] / 1000.0, ratio, ratio <= 3.0 ? "" : ", OVER TARGET");
        std::printf("  spread over %zu repetitions: bare parse %.1f to %.1f us, presence %.1f to %.1f us\n",
                    path.size(), parse.front() / 1000.0, parse.back() / 1000.0, path.front() / 1000.0,
                    path.back() / 1000.0);
    }

private:
    std::vector<double> sorted(const std::string &name) const
    {
        const auto found = m_times.find(name);
        std::vector<double> times = found == m_times.end() ? std::vector<double>() : found->second;
        std::sort(times.begin(), times.end());
        return times;
    }

    std::map<std::string, std::vector<double>> m_times;
};

// glog formats every line as the program's log would, and writes none.
void QuietLogging()
{
    google::InitGoogleLogging("rtc_room_bench");
    for (int severity = google::GLOG_INFO; severity < google::NUM_SEVERITIES; ++severity) {
        google::SetLogDestination(severity, "");
    }
    FLAGS_logtostderr = false;
    FLAGS_alsologtostderr = false;
    FLAGS_stderrthreshold = google::GLOG_FATAL;
}

} // namespace

int main(int argc, char **argv)
{
    const bool tzSet = std::getenv("TZ") == nullptr;
    if (tzSet) {
        setenv("TZ", ":/etc/localtime", 1);
    }
    benchmark::Initialize(&argc, argv);
    QuietLogging();
    std::printf("TZ=%s (%s)\n", std::getenv("TZ"),
                tzSet ? "set by the benchmark, as the program does when TZ is unset" : "from the environment");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
