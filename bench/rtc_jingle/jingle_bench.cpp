// Jingle conversions of the signalling client.
//
// - The session-initiate of a 100-participant conference (about 190 KB: per
//   participant an audio source and a camera with its retransmission source,
//   ten screens, a recorder and the bridge's mixed streams) converted to SDP
//   offer text, next to tinyxml2's bare parse of the same text in the same
//   run. Shown as well: the same stanza without source owners (the
//   conversion without the participant list's updates), and the inbound
//   path (the dispatch's own parse, then the conversion).
// - A 6 KB local answer (audio, video with simulcast and retransmission
//   sources and a screen, data) converted to a session-accept.
//
// Targets: the offer within 3 times the bare parse; the inbound frame to the
// offer within 4 times; the session-accept under 0.5 ms.
//
// Like the program, the benchmark sets TZ=:/etc/localtime when TZ is unset
// (glibc then reads the time zone once, not at every log line) and formats
// the informational log lines as the program does.
//
// The SDP parser writes its diagnostics to standard output; they go to
// /dev/null here and the report goes to the original standard output. glog
// formats every line but writes none.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <ext/stdio_filebuf.h>

#include <benchmark/benchmark.h>
#include <glog/logging.h>
#include <tinyxml2.h>

#include "TavroRtcSignal.h"
#include "tavro_test/focus.h"

namespace {

// The same three addresses fill both the client's session fields in BenchSignal and the
// session-initiate's from, to and room, so the stanza and the client agree on the parties.
const char kOwnJid[] = "10001@127.0.0.1/ep-alice";
const char kFocusJid[] = "focus@auth.127.0.0.1/focus";
const char kRoom[] = "9000001@conference.127.0.0.1";

// A TavroRtcSignal whose session fields are set directly under m_mutex in the constructor, without
// any transport; its destructor calls StopTransport.
class BenchSignal : public TavroRtcSignal {
public:
    BenchSignal()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_endpoint = "ep-alice";
        m_ownJid = kOwnJid;
        m_roomJid = kRoom;
        m_focusJid = kFocusJid;
        m_initiator = kFocusJid;
        // Matches offer.sid in SessionInitiate, so the stanza carries the session id the client
        // holds.
        m_sid = "tavro1f1";
    }
    ~BenchSignal() override { StopTransport(); }
};

// One client shared by every benchmark, built on the first call and never deleted, so ~BenchSignal
// does not run at exit; any state one benchmark leaves in the client is still there for the next.
BenchSignal &Client()
{
    static BenchSignal *client = new BenchSignal();
    return *client;
}

const std::string &SessionInitiate()
{
    // Built once, on the first call, and reused, so building the 100-participant stanza stays
    // outside every timed loop.
    static const std::string text = [] {
        tavro_test::FocusOffer offer;
        offer.from = kFocusJid;
        offer.to = kOwnJid;
        offer.sid = "tavro1f1";
        offer.room = kRoom;
        offer.participants = tavro_test::focusParticipants(100, 10);
        return tavro_test::buildSessionInitiate(offer);
    }();
    return text;
}

// The same session-initiate with no owner on any source: the conversion
// without the participant list's updates.
const std::string &SessionInitiateWithoutOwners()
{
    static const std::string text = [] {
        std::string out = SessionInitiate();
        // Each pass removes one ` jid="…"` attribute: the value runs from pos + 6 to the next
        // quote. For ` jid="a@b"` at pos 10, the closing quote is at 19, so 19 + 1 - 10 = 10
        // characters go. The search restarts at pos because erase moved the rest of the text down
        // to it. The leading space keeps names that merely end in jid from matching.
        for (size_t pos = out.find(" jid=\""); pos != std::string::npos; pos = out.find(" jid=\"", pos)) {
            out.erase(pos, out.find('"', pos + 6) + 1 - pos);
        }
        return out;
    }();
    return text;
}

// Four a=ssrc lines for one source, all with the same cname: the msid with stream and track, the
// mslabel and the label.
void AppendSsrc(std::string &out, const std::string &ssrc, const std::string &stream, const std::string &track)
{
    out += "a=ssrc:" + ssrc + " cname:Hk3vQm9xZp2LrT7w\r\n";
    out += "a=ssrc:" + ssrc + " msid:" + stream + " " + track + "\r\n";
    out += "a=ssrc:" + ssrc + " mslabel:" + stream + "\r\n";
    out += "a=ssrc:" + ssrc + " label:" + track + "\r\n";
}

// The transport lines each of the answer's three m-sections repeats: the connection address, rtcp,
// the ICE credentials, the fingerprint and setup:active.
const char kTransport[] = "c=IN IP4 0.0.0.0\r\n"
                          "a=rtcp:1 IN IP4 0.0.0.0\r\n"
                          "a=ice-ufrag:Ab12\r\n"
                          "a=ice-pwd:Zx9kLm3nQp7rSt1uVw5yXa2b\r\n"
                          "a=fingerprint:sha-256 5D:19:E2:0C:47:AA:81:3B:F6:92:0E:7D:C4:58:B1:26:9F:03:EA:74:1C:D8:"
                          "65:B0:2F:49:A7:E3:18:CB:56:90\r\n"
                          "a=setup:active\r\n";

// A local answer as a browser-grade engine writes it.
const std::string &Answer()
{
    // Built once and reused. The three m-sections follow the order of the BUNDLE group: audio,
    // video, data.
    static const std::string text = [] {
        const std::string stream = "d7a1e0c2-5b3f-4e8a-9c6d-1f2e3a4b5c6d";
        const std::string screen = "8f9e0d1c-2b3a-4c5d-6e7f-8091a2b3c4d5";
        std::string out = "v=0\r\n"
                          "o=- 4611731400430051336 2 IN IP4 127.0.0.1\r\n"
                          "s=-\r\n"
                          "t=0 0\r\n"
                          "a=group:BUNDLE audio video data\r\n"
                          "a=msid-semantic: WMS " +
                          stream + " " + screen + "\r\n";
        out += "m=audio 1 RTP/SAVPF 111 103 104 9 0 8 106 105 13 110 112 113 126\r\n";
        out += kTransport;
        out += "a=mid:audio\r\n"
               "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\n"
               "a=extmap:2 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
               "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\r\n"
               "a=sendrecv\r\n"
               "a=rtcp-mux\r\n"
               "a=rtpmap:111 opus/48000/2\r\n"
               "a=rtcp-fb:111 transport-cc\r\n"
               "a=fmtp:111 minptime=10;useinbandfec=1\r\n"
               "a=rtpmap:103 ISAC/16000\r\n"
               "a=rtpmap:104 ISAC/32000\r\n"
               "a=rtpmap:9 G722/8000\r\n"
               "a=rtpmap:0 PCMU/8000\r\n"
               "a=rtpmap:8 PCMA/8000\r\n"
               "a=rtpmap:106 CN/32000\r\n"
               "a=rtpmap:105 CN/16000\r\n"
               "a=rtpmap:13 CN/8000\r\n"
               "a=rtpmap:110 telephone-event/48000\r\n"
               "a=rtpmap:112 telephone-event/32000\r\n"
               "a=rtpmap:113 telephone-event/16000\r\n"
               "a=rtpmap:126 telephone-event/8000\r\n";
        AppendSsrc(out, "3735928559", stream, "a0b1c2d3-audio");
        out += "m=video 1 RTP/SAVPF 100 101 107 99 108 35 96 97 102 98 109 36 127 125\r\n";
        out += kTransport;
        out += "a=mid:video\r\n"
               "a=extmap:14 urn:ietf:params:rtp-hdrext:toffset\r\n"
               "a=extmap:2 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
               "a=extmap:13 urn:3gpp:video-orientation\r\n"
               "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\r\n"
               "a=extmap:12 http://www.webrtc.org/experiments/rtp-hdrext/playout-delay\r\n"
               "a=sendrecv\r\n"
               "a=rtcp-mux\r\n";
        // Each of the six codecs gets an rtpmap at 90000 and five rtcp-fb lines: 6 + 30 = 36
        // lines.
        const std::pair<const char *, const char *> codecs[] = {{"100", "VP8"}, {"101", "VP9"},  {"107", "H264"},
                                                                {"99", "H264"}, {"108", "H264"}, {"35", "AV1X"}};
        for (const auto &codec : codecs) {
            out += std::string("a=rtpmap:") + codec.first + " " + codec.second + "/90000\r\n";
            for (const char *fb : {"goog-remb", "transport-cc", "ccm fir", "nack", "nack pli"}) {
                out += std::string("a=rtcp-fb:") + codec.first + " " + fb + "\r\n";
            }
        }
        out += "a=fmtp:107 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f\r\n"
               "a=fmtp:99 level-asymmetry-allowed=1;packetization-mode=0;profile-level-id=42e01f\r\n"
               "a=rtpmap:96 rtx/90000\r\na=fmtp:96 apt=100\r\n"
               "a=rtpmap:97 rtx/90000\r\na=fmtp:97 apt=101\r\n"
               "a=rtpmap:102 rtx/90000\r\na=fmtp:102 apt=107\r\n"
               "a=rtpmap:98 rtx/90000\r\na=fmtp:98 apt=99\r\n"
               "a=fmtp:108 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=4d001f\r\n"
               "a=rtpmap:109 rtx/90000\r\na=fmtp:109 apt=108\r\n"
               "a=rtpmap:36 rtx/90000\r\na=fmtp:36 apt=35\r\n"
               "a=rtpmap:127 red/90000\r\n"
               "a=rtpmap:125 ulpfec/90000\r\n";
        // A SIM group of the three layers, then one FID group pairing each layer with its
        // retransmission source, then the screen's own FID pair. The sources follow: 2 for the
        // screen and 6 for the camera, giving 8 × 4 = 32 a=ssrc lines.
        const char *layers[] = {"2847103201", "2847103202", "2847103203"};
        const char *rtx[] = {"3958204311", "3958204312", "3958204313"};
        out += std::string("a=ssrc-group:SIM ") + layers[0] + " " + layers[1] + " " + layers[2] + "\r\n";
        for (int i = 0; i < 3; ++i) {
            out += std::string("a=ssrc-group:FID ") + layers[i] + " " + rtx[i] + "\r\n";
        }
        out += "a=ssrc-group:FID 1197604411 1197604412\r\n";
        AppendSsrc(out, "1197604411", screen, "e4f5a6b7-screen");
        AppendSsrc(out, "1197604412", screen, "e4f5a6b7-screen");
        for (int i = 0; i < 3; ++i) {
            AppendSsrc(out, layers[i], stream, "c8d9e0f1-video");
            AppendSsrc(out, rtx[i], stream, "c8d9e0f1-video");
        }
        // The data section closes the answer; BM_SessionAccept checks for its sctpmap line in the
        // converted message.
        out += "m=application 1 DTLS/SCTP 5000\r\n";
        out += kTransport;
        out += "a=mid:data\r\n"
               "a=sctpmap:5000 webrtc-datachannel 1024\r\n";
        return out;
    }();
    return text;
}

// The baseline: a fresh XMLDocument each iteration, so its allocation is timed as well.
// DoNotOptimize on the first child keeps the parse from being dropped.
void BM_TinyXmlParse(benchmark::State &state)
{
    const std::string &text = SessionInitiate();
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.FirstChild());
    }
    // The input size in thousands of bytes, e.g. 190 000 bytes gives 190.
    state.counters["kB"] = static_cast<double>(text.size()) / 1000.0;
}

void BM_SessionInitiateToOffer(benchmark::State &state)
{
    const std::string &text = SessionInitiate();
    {
        // An untimed conversion first. A non-zero return, or an offer without its data section,
        // skips the benchmark, so no time is reported for a failed conversion; it also records the
        // offer's size.
        std::string offer;
        if (Client().SessionInitToSDP(text, offer) != 0 || offer.find("m=application") == std::string::npos) {
            state.SkipWithError("the session-initiate did not convert");
            return;
        }
        state.counters["offer_kB"] = static_cast<double>(offer.size()) / 1000.0;
    }
    // The timed loop ignores the return value; the check above stands for it.
    for (auto _ : state) {
        std::string offer;
        Client().SessionInitToSDP(text, offer);
        benchmark::DoNotOptimize(offer.data());
    }
    state.counters["kB"] = static_cast<double>(text.size()) / 1000.0;
}

void BM_SessionInitiateWithoutOwners(benchmark::State &state)
{
    const std::string &text = SessionInitiateWithoutOwners();
    for (auto _ : state) {
        std::string offer;
        Client().SessionInitToSDP(text, offer);
        benchmark::DoNotOptimize(offer.data());
    }
    state.counters["kB"] = static_cast<double>(text.size()) / 1000.0;
}

void BM_InboundSessionInitiate(benchmark::State &state)
{
    // The client's own inbound dispatch on the whole stanza each iteration. Its result is not
    // checked here, and printSummary compares it with the bare parse.
    const std::string &text = SessionInitiate();
    for (auto _ : state) {
        Client().on_message(text);
    }
}

void BM_SessionAccept(benchmark::State &state)
{
    const std::string &answer = Answer();
    {
        std::string message;
        // A non-zero return, or a message without the data section's sctpmap, skips the benchmark
        // before any timing.
        if (Client().SDPToSessionAccept(answer, message) != 0 || message.find("sctpmap") == std::string::npos) {
            state.SkipWithError("the answer did not convert");
            return;
        }
    }
    for (auto _ : state) {
        std::string message;
        Client().SDPToSessionAccept(answer, message);
        benchmark::DoNotOptimize(message.data());
    }
    state.counters["kB"] = static_cast<double>(answer.size()) / 1000.0;
}

// Reported in microseconds. TargetReporter converts back to nanoseconds through
// GetTimeUnitMultiplier, so the unit does not change the ratios.
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionInitiateToOffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionInitiateWithoutOwners)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InboundSessionInitiate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionAccept)->Unit(benchmark::kMicrosecond);

// Console output plus the figures against their targets, from the same run.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    // Prints the console output first, then keeps per benchmark the real time per iteration, in
    // nanoseconds, of each repetition and of the "median" aggregate. Errored runs and other
    // aggregates, such as mean or stddev, are not kept.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const bool repetition = run.run_type == Run::RT_Iteration;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!repetition && !median) {
                continue;
            }
            // The adjusted real time is in run.time_unit. For microseconds the multiplier is 1e6,
            // so 850 us becomes 850 × 1e9 / 1e6 = 850 000 ns.
            const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_times[run.run_name.str()].push_back(ns);
        }
    }

    // Each line is printed only when the medians it needs are positive; median returns 0 for a
    // benchmark that was filtered out or skipped with an error. Times are in nanoseconds, and
    // /1000 gives microseconds. Example: parse 300 000 and offer 810 000 give 300.0 us, 810.0 us
    // and ratio 2.70, with no OVER TARGET suffix.
    void printSummary(std::ostream &out) const
    {
        const double parse = median("BM_TinyXmlParse");
        const double offer = median("BM_SessionInitiateToOffer");
        const double inbound = median("BM_InboundSessionInitiate");
        const double accept = median("BM_SessionAccept");
        // snprintf truncates anything longer than 255 characters, so an over-long line is cut
        // rather than overrunning the buffer.
        char line[256];
        if (parse > 0 && offer > 0) {
            std::snprintf(line, sizeof(line),
                          "\nsession-initiate %.1f kB: bare parse %.1f us, offer %.1f us, ratio %.2f (target <= 3)%s\n",
                          static_cast<double>(SessionInitiate().size()) / 1000.0, parse / 1000.0, offer / 1000.0,
                          offer / parse, offer / parse <= 3.0 ? "" : ", OVER TARGET");
            out << line;
        }
        const double withoutOwners = median("BM_SessionInitiateWithoutOwners");
        if (parse > 0 && withoutOwners > 0) {
            std::snprintf(line, sizeof(line),
                          "the same without source owners (no participant list updates): %.1f us, %.2f times\n",
                          withoutOwners / 1000.0, withoutOwners / parse);
            out << line;
        }
        if (parse > 0 && inbound > 0) {
            std::snprintf(line, sizeof(line), "inbound frame to offer: %.1f us, %.2f times the bare parse\n",
                          inbound / 1000.0, inbound / parse);
            out << line;
            // The lowest and highest values come from every kept time, the median aggregate
            // included.
            std::snprintf(line, sizeof(line),
                          "  spread over the repetitions: bare parse %.1f to %.1f us, inbound %.1f to %.1f us; "
                          "target <= 4 times%s\n",
                          lowest("BM_TinyXmlParse") / 1000.0, highest("BM_TinyXmlParse") / 1000.0,
                          lowest("BM_InboundSessionInitiate") / 1000.0, highest("BM_InboundSessionInitiate") / 1000.0,
                          inbound / parse <= 4.0 ? "" : ", OVER TARGET");
            out << line;
        }
        if (accept > 0) {
            // The target of 500 us is 500 000 ns, compared as nanoseconds.
            std::snprintf(line, sizeof(line), "answer %.1f kB to session-accept: %.1f us (target < 500 us)%s\n",
                          static_cast<double>(Answer().size()) / 1000.0, accept / 1000.0,
                          accept < 500000.0 ? "" : ", OVER TARGET");
            out << line;
        }
    }

private:
    // 0 when the name has no times, like median; printSummary only calls lowest and highest once
    // the inbound median is positive.
    double lowest(const std::string &name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() || found->second.empty()
                   ? 0
                   : *std::min_element(found->second.begin(), found->second.end());
    }
    double highest(const std::string &name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() || found->second.empty()
                   ? 0
                   : *std::max_element(found->second.begin(), found->second.end());
    }

    // Sorts a copy and takes the element at size / 2. For an even count that is the upper of the
    // two middle values: {3, 5, 7, 9} gives index 2, which is 7. A single value is returned as it
    // is.
    double median(const std::string &name) const
    {
        const auto found = m_times.find(name);
        if (found == m_times.end() || found->second.empty()) {
            return 0;
        }
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    // Nanoseconds per iteration, keyed by run name. ReportRuns fills it during
    // RunSpecifiedBenchmarks, and printSummary reads it only afterwards.
    std::map<std::string, std::vector<double>> m_times;
};

void QuietLogging()
{
    google::InitGoogleLogging("rtc_jingle_bench");
    // An empty base name turns off the log file for each severity from INFO through the last. The
    // three flags keep every line below FATAL off standard error. The minimum log level is not
    // raised, so informational lines are still formatted.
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
    // tzSet is true when TZ was absent and the benchmark sets it, before any benchmark or log line
    // asks for local time.
    const bool tzSet = std::getenv("TZ") == nullptr;
    if (tzSet) {
        setenv("TZ", ":/etc/localtime", 1);
    }
    // Initialize removes the benchmark's own flags from argv; any argument left over that it does
    // not recognise ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QuietLogging();
    // The report keeps the original standard output, written through a
    // copy of its descriptor: the same open file and offset, so that output
    // sent to a file follows what came before instead of overwriting it. The
    // parser's diagnostics go to /dev/null.
    std::fflush(stdout);
    // The flush above sends anything already buffered to the original output before stdout is
    // redirected. The copy has to be made before freopen, or it would point at /dev/null.
    const int reportFd = dup(STDOUT_FILENO);
    if (reportFd < 0) {
        return 1;
    }
    // A libstdc++ stream buffer over the copied descriptor, so the report can be written as a
    // std::ostream.
    __gnu_cxx::stdio_filebuf<char> reportBuffer(reportFd, std::ios::out);
    std::ostream report(&reportBuffer);
    // From here on, anything written through stdout, including the parser's diagnostics, goes to
    // /dev/null.
    if (!std::freopen("/dev/null", "w", stdout)) {
        return 1;
    }
    // Colours only on a terminal: output sent to a file stays plain text.
    TargetReporter reporter(isatty(reportFd) ? benchmark::ConsoleReporter::OO_Defaults
                                             : benchmark::ConsoleReporter::OO_Tabular);
    // Both the output and the error stream go through the copy, so error messages also survive the
    // redirection.
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    // Not null here: TZ was either set above or already present.
    report << "TZ=" << std::getenv("TZ")
           << (tzSet ? " (set by the benchmark, as the program does when TZ is unset)" : " (from the environment)")
           << "\n";
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Run after RunSpecifiedBenchmarks returns, once ReportRuns has collected every time.
    reporter.printSummary(report);
    benchmark::Shutdown();
    return 0;
}
