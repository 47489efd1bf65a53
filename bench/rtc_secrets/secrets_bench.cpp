// A hostile inbound frame full of secret attributes (pwd="x", 4 MB and 8 MB)
// through the signalling client's inbound path: the dispatch's parse, the
// redaction of the logged frame and the handlers, with informational log
// lines enabled as in the program (glog formats them; no log file is
// written). The redaction alone is timed as well.
//
// Target: the 8 MB frame through the inbound path in at most 1.5 times the
// bare parse of the same frame (a ratio, so the figure means the same on a
// slow or busy machine).
//
// Like the program, the benchmark sets TZ=:/etc/localtime when TZ is unset,
// so that glibc reads the time zone once instead of at every log line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glog/logging.h>
#include <tinyxml2.h>

#include "TavroRtcSignal.h"

namespace {

constexpr int kRuns = 5;

std::string SecretsFrame(size_t bytes)
{
    std::string text = "<message xmlns=\"jabber:client\" type=\"groupchat\" "
                       "from=\"9000001@conference.127.0.0.1/pc-b\" to=\"10001@127.0.0.1/pc-a\">";
    const std::string secret = "<t pwd=\"x\"/>";
    text.reserve(bytes + 64);
    while (text.size() + secret.size() < bytes) {
        text += secret;
    }
    text += "</message>";
    return text;
}

struct Spread {
    double min, median, max; // milliseconds
};

template <typename Run>
Spread Time(Run run)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

void QuietLogging()
{
    google::InitGoogleLogging("rtc_secrets_bench");
    for (int severity = google::GLOG_INFO; severity < google::NUM_SEVERITIES; ++severity) {
        google::SetLogDestination(severity, "");
    }
    FLAGS_logtostderr = false;
    FLAGS_alsologtostderr = false;
    FLAGS_stderrthreshold = google::GLOG_FATAL;
    FLAGS_minloglevel = google::GLOG_INFO;
}

} // namespace

int main()
{
    const bool tzSet = std::getenv("TZ") == nullptr;
    if (tzSet) {
        setenv("TZ", ":/etc/localtime", 1);
    }
    QuietLogging();
    std::printf("TZ=%s (%s)\n", std::getenv("TZ"),
                tzSet ? "set by the benchmark, as the program does when TZ is unset" : "from the environment");

    TavroRtcSignal client;
    for (size_t megabytes : {4, 8}) {
        const std::string frame = SecretsFrame(megabytes * 1000 * 1000);
        size_t redactedSize = 0;
        const Spread redact = Time([&] { redactedSize = TavroRtcSignal::RedactSecrets(frame).size(); });
        const Spread parse = Time([&] {
            tinyxml2::XMLDocument doc;
            doc.Parse(frame.data(), frame.size());
        });
        const Spread inbound = Time([&] { client.on_message(frame); });
        std::printf("%zu MB frame of secrets, median of %d runs (min to max): bare parse %.1f ms (%.1f to %.1f), "
                    "redaction %.1f ms (%.1f to %.1f), inbound path %.1f ms (%.1f to %.1f)\n",
                    megabytes, kRuns, parse.median, parse.min, parse.max, redact.median, redact.min, redact.max,
                    inbound.median, inbound.min, inbound.max);
        if (redactedSize == 0) {
            return 1;
        }
        if (megabytes == 8) {
            const double ratio = inbound.median / parse.median;
            std::printf("secrets_8mb_ratio=%.2f (inbound path over bare parse, target <= 1.5)%s\n", ratio,
                        ratio <= 1.5 ? "" : ", OVER TARGET");
        }
    }
    return 0;
}
