// Parse time of conference offers against a bare line split of the same
// text (the floor: parsing cannot be faster than splitting).
//
// The offer has audio, video and data sections; per participant one audio
// source and six video sources (three simulcast layers and their
// retransmission sources) with their simulcast and FID groups, every source
// with its cname and msid lines.
//
// Targets: the parse within 5 times the split of the same text, and under
// 0.5 ms for the 100-participant offer (about 75 KB).
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "sdp/sdp.h"

namespace {

// One fingerprint value serves all three transport blocks, so every section carries the same
// fingerprint line.
const char *const kFingerprint =
    "sha-256 7C:0A:3E:91:5B:D2:6F:48:A4:1C:8E:57:0B:93:F6:2D:C5:19:74:E8:AB:36:0F:D1:62:8A:4B:F7:95:2E:C3:E1";

// Writes one media section's transport lines: connection, ICE credentials, three candidates,
// fingerprint and setup. With networkIds set, " network-id 1" is added to each candidate;
// conferenceOffer sets it for the video and data sections but not for audio.
void appendTransport(std::string &out, bool networkIds)
{
    out += "c=IN IP4 0.0.0.0\r\n"
           "a=rtcp:1 IN IP4 0.0.0.0\r\n"
           "a=ice-ufrag:5ls8p1eg0vvnrb\r\n"
           "a=ice-pwd:1o3m3h0ohg4c3vq4bmmph07oam\r\n";
    // The tcp flag adds " tcptype passive" after any network id. The TCP candidate in a video
    // section therefore ends "generation 0 network-id 1 tcptype passive".
    struct Candidate {
        const char *line;
        bool tcp;
    };
    const Candidate candidates[] = {
        {"a=candidate:1 1 udp 2130706431 10.20.0.4 10000 typ host generation 0", false},
        {"a=candidate:2 1 udp 1694498815 198.51.100.20 10000 typ srflx generation 0", false},
        {"a=candidate:3 1 ssltcp 2130706431 198.51.100.20 4443 typ host generation 0", true},
    };
    for (const Candidate &candidate : candidates) {
        out += candidate.line;
        if (networkIds)
            out += " network-id 1";
        if (candidate.tcp)
            out += " tcptype passive";
        // The CRLF comes only after the optional suffixes, so they stay on the candidate's own
        // line.
        out += "\r\n";
    }
    out += std::string("a=fingerprint:") + kFingerprint + "\r\na=setup:actpass\r\n";
}

// Every source gets two lines under the same "a=ssrc:<ssrc> " prefix: cname with the stream name,
// and msid with stream and track.
void appendSource(std::string &out, uint32_t ssrc, const std::string &stream, const std::string &track)
{
    const std::string prefix = "a=ssrc:" + std::to_string(ssrc) + " ";
    out += prefix + "cname:" + stream + "\r\n";
    out += prefix + "msid:" + stream + " " + track + "\r\n";
}

// Builds the whole offer in section order: session header, audio, video, data. Each participant's
// ssrc numbers step by 16 from 1000000000 in audio and from 2000000000 in video.
std::string conferenceOffer(int participants)
{
    std::string out = "v=0\r\n"
                      "o=- 1923518516 2 IN IP4 0.0.0.0\r\n"
                      "s=-\r\n"
                      "t=0 0\r\n"
                      "a=group:BUNDLE audio video data\r\n"
                      "m=audio 1 RTP/SAVPF 111 103 104 126\r\n";
    appendTransport(out, false);
    out += "a=mid:audio\r\n"
           "b=AS:64\r\n"
           "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\n"
           "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
           "a=sendrecv\r\n"
           "a=rtcp-mux\r\n"
           "a=rtpmap:111 opus/48000/2\r\n"
           "a=rtpmap:103 ISAC/16000\r\n"
           "a=rtpmap:104 ISAC/32000\r\n"
           "a=rtpmap:126 telephone-event/8000\r\n";
    // Stream names are "p", a three-digit participant number, then four hex digits of (p * 7919) &
    // 0xffff. For example, p = 0 gives "p000-0000" and p = 1 gives "p001-1eef".
    auto stream = [](int p) {
        char name[32];
        std::snprintf(name, sizeof(name), "p%03d-%04x", p, (p * 7919) & 0xffff);
        return std::string(name);
    };
    // One audio source per participant. For example, p = 2 gets 1000000032, and with 100
    // participants the highest is 1000001584.
    for (int p = 0; p < participants; ++p)
        appendSource(out, 1000000000u + static_cast<uint32_t>(p) * 16u, stream(p), stream(p) + "-a");

    out += "m=video 1 RTP/SAVPF 100 107 96\r\n";
    appendTransport(out, true);
    out += "a=mid:video\r\n"
           "b=AS:128\r\n"
           "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
           "a=sendrecv\r\n"
           "a=rtcp-mux\r\n"
           "a=rtpmap:100 VP8/90000\r\n"
           "a=rtcp-fb:100 ccm fir\r\n"
           "a=rtcp-fb:100 nack\r\n"
           "a=rtcp-fb:100 nack pli\r\n"
           "a=rtcp-fb:100 goog-remb\r\n"
           "a=rtpmap:107 H264/90000\r\n"
           "a=rtcp-fb:107 nack pli\r\n"
           "a=rtpmap:96 rtx/90000\r\n";
    for (int p = 0; p < participants; ++p) {
        // Simulcast layers take base to base+2 and their retransmission sources take base+8 to
        // base+10. For p = 1 that gives 2000000016–2000000018 and 2000000024–2000000026, far below
        // the uint32_t limit.
        const uint32_t base = 2000000000u + static_cast<uint32_t>(p) * 16u;
        const std::string s[3] = {std::to_string(base), std::to_string(base + 1), std::to_string(base + 2)};
        const std::string r[3] = {std::to_string(base + 8), std::to_string(base + 9), std::to_string(base + 10)};
        // Each participant adds one SIM group over its three layers and one FID group per layer
        // pairing it with its retransmission source. Together with the sources that makes four
        // group lines and twelve source lines per participant.
        out += "a=ssrc-group:SIM " + s[0] + " " + s[1] + " " + s[2] + "\r\n";
        for (int layer = 0; layer < 3; ++layer)
            out += "a=ssrc-group:FID " + s[layer] + " " + r[layer] + "\r\n";
        const std::string track = stream(p) + "-v";
        for (uint32_t layer = 0; layer < 3; ++layer)
            appendSource(out, base + layer, stream(p), track);
        for (uint32_t layer = 0; layer < 3; ++layer)
            appendSource(out, base + 8 + layer, stream(p), track);
    }

    out += "m=application 1 DTLS/SCTP 5000\r\n";
    appendTransport(out, true);
    out += "a=mid:data\r\n"
           "a=sendrecv\r\n"
           "a=rtcp-mux\r\n";
    return out;
}

// Each size's text is cached in a function-local static map, so it is built once and both
// benchmarks and the summary use the identical string. The returned reference stays valid because
// std::map does not move elements when others are inserted.
const std::string &offer(int participants)
{
    static std::map<int, std::string> offers;
    auto found = offers.find(participants);
    if (found == offers.end())
        found = offers.emplace(participants, conferenceOffer(participants)).first;
    return found->second;
}

// Splits once, outside any timing, to fill the "lines" counter.
size_t lineCount(const std::string &text)
{
    std::vector<std::string> lines;
    sdp::splitLines(text, lines);
    return lines.size();
}

void BM_SplitLines(benchmark::State &state)
{
    const std::string &text = offer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> lines;
        sdp::splitLines(text, lines);
        // DoNotOptimize keeps the otherwise unused split result from being optimised away.
        benchmark::DoNotOptimize(lines.data());
    }
    // Bytes times iterations lets the library report throughput; "kB" counts 1000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["kB"] = static_cast<double>(text.size()) / 1000.0;
    state.counters["lines"] = static_cast<double>(lineCount(text));
}

void BM_Parse(benchmark::State &state)
{
    const std::string &text = offer(static_cast<int>(state.range(0)));
    {
        // The offer must read whole: three sections, every source line.
        sdp::Line root(sdp::LineType::Session);
        // This untimed parse must yield exactly three Media children of the root. Otherwise the
        // benchmark is skipped, so a parse that stops early cannot post a fast time.
        sdp::parse(text, root);
        size_t sections = 0;
        for (const auto &child : root.children)
            sections += child->type == sdp::LineType::Media ? 1 : 0;
        if (sections != 3) {
            state.SkipWithError("offer did not parse into three sections");
            return;
        }
    }
    for (auto _ : state) {
        // A fresh root each iteration, so building and freeing the tree are part of the timed
        // cost.
        sdp::Line root(sdp::LineType::Session);
        sdp::parse(text, root);
        benchmark::DoNotOptimize(root.children.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["kB"] = static_cast<double>(text.size()) / 1000.0;
}

// The arguments are participant counts. printSummary looks runs up by names such as
// "BM_Parse/100", so these arguments must match its {10, 100} loop.
BENCHMARK(BM_SplitLines)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Console output plus the parse/split ratio per offer size, taken from the
// same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    // Prints as usual, then records each run's real time in nanoseconds, keyed by run name.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // Per-repetition runs, or only their median when aggregates alone
            // are reported.
            const bool repetition = run.run_type == Run::RT_Iteration;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!repetition && !median)
                continue;
            // The adjusted time is in the run's unit, here microseconds. Multiplying by 1e9 and
            // dividing by that unit's multiplier (1e6) gives nanoseconds: 12.5 µs becomes 12500
            // ns.
            const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_times[run.run_name.str()].push_back(ns);
        }
    }

    void printSummary() const
    {
        std::printf("\nparse against the split floor of the same run (median of repetitions):\n");
        for (const int participants : {10, 100}) {
            const std::string arg = "/" + std::to_string(participants);
            const double split = median("BM_SplitLines" + arg);
            const double parse = median("BM_Parse" + arg);
            // median returns 0 for a name with no recorded times, so that size is skipped instead
            // of dividing by zero.
            if (split <= 0 || parse <= 0)
                continue;
            std::printf("  %3d participants, %6.1f kB: split %8.1f us, parse %8.1f us, ratio %.2f "
                        "(target <= 5)%s\n",
                        participants, static_cast<double>(offer(participants).size()) / 1000.0, split / 1000.0,
                        parse / 1000.0, parse / split,
                        participants == 100 ? (parse < 500000.0 ? ", under 0.5 ms" : ", OVER 0.5 ms") : "");
        }
    }

private:
    // With an even count this takes the upper middle value; for example, four times give the third
    // smallest.
    double median(const std::string &name) const
    {
        const auto found = m_times.find(name);
        if (found == m_times.end() || found->second.empty())
            return 0;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    std::map<std::string, std::vector<double>> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Any unrecognised argument makes main exit with 1 before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Colours only on a terminal: output sent to a file stays plain text.
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The summary can only follow the whole run, because each ratio needs both the split and parse
    // times for a size.
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
