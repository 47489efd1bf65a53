// An inbound room presence frame (statistics and media sources, about 1.5 KB)
// from its text to onUpdateUserList, next to tinyxml2's parse of the same
// text alone.
//
// Two frames of the same participant alternate, differing in the audio mute
// flag, so that every frame changes the participant and is reported. Log
// output is switched off (the log lines are still built).
//
// Target: the whole path within 3 times the bare parse.
#include <cstdio>
#include <string>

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

} // namespace

int main(int argc, char **argv)
{
    FLAGS_minloglevel = 3; // no log output; the lines are still built
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
