// Fuzz target of the SDP text parser: any bytes must parse without a crash,
// a throw or undefined behaviour, into a tree that keeps its shape (only the
// root and media records hold children, media records only under the root).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "sdp/sdp.h"

namespace {

// Every log statement runs (verbose ones too), but nothing is written.
void quietLogging()
{
    static const bool done = [] {
        google::InitGoogleLogging("sdp_parse_fuzzer");
        for (int severity = google::GLOG_INFO; severity < google::NUM_SEVERITIES; ++severity)
            google::SetLogDestination(severity, "");
        FLAGS_logtostderr = false;
        FLAGS_alsologtostderr = false;
        FLAGS_stderrthreshold = google::GLOG_FATAL;
        FLAGS_v = 1;
        return true;
    }();
    (void)done;
}

void checkShape(const sdp::Line &root, size_t lineCount)
{
    size_t records = 0;
    for (const auto &child : root.children) {
        ++records;
        if (child->type != sdp::LineType::Media && !child->children.empty())
            std::abort();
        for (const auto &grandchild : child->children) {
            ++records;
            if (grandchild->type == sdp::LineType::Media || !grandchild->children.empty())
                std::abort();
        }
    }
    if (records > lineCount)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    quietLogging();
    const std::string text(reinterpret_cast<const char *>(data), size);
    sdp::Line root(sdp::LineType::Session);
    const int result = sdp::parse(text, root);
    if (result != (text.empty() ? -1 : 0))
        std::abort();
    std::vector<std::string> lines;
    sdp::splitLines(text, lines);
    checkShape(root, lines.size());
    return 0;
}
