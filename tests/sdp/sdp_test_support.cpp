/*
 * Test helpers for the SDP parser's record trees. describe renders one record as a single text
 * line, numbers for enumerations and brackets around texts, and dump applies it depth-first to
 * everything under a root. checkTree checks a parsed tree two levels deep: each record goes
 * through checkRecord, which matches the record's dynamic class against its type code and
 * range-checks its enumerations, and attributes go on to checkAttribute. The first problem found
 * comes back as text, and an empty text means none. A test environment registered at static
 * initialization quiets glog before any test runs.
 */
#include "sdp_test_support.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

namespace sdp_test {

namespace {

int code(sdp::LineType type)
{
    return static_cast<int>(type);
}
template <typename E>
int num(E value)
{
    return static_cast<int>(value);
}

// Brackets keep empty or blank-edged texts visible: "" becomes "[]", " a" becomes "[ a]".
std::string quoted(const std::string &text)
{
    return "[" + text + "]";
}

// The record passed in is never written, only its descendants. Children at depth 0 get no indent
// and their children get two blanks.
void dumpInto(const sdp::Line &line, int depth, std::ostringstream &out)
{
    for (const auto &child : line.children) {
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << describe(*child) << "\n";
        dumpInto(*child, depth + 1, out);
    }
}

// Silences the library's log in this test program and makes every log
// statement, verbose ones included, run (so sanitizer builds see them too).
class QuietLogging : public ::testing::Environment {
public:
    // Runs once, before the first test of the program.
    void SetUp() override
    {
        // glog may be initialized only once per process, so a test main that already did it is
        // respected.
        if (!google::IsGoogleLoggingInitialized())
            google::InitGoogleLogging("sdp_test");
        // An empty destination for each severity stops glog from writing log files.
        for (int severity = google::GLOG_INFO; severity < google::NUM_SEVERITIES; ++severity)
            google::SetLogDestination(severity, "");
        FLAGS_logtostderr = false;
        FLAGS_alsologtostderr = false;
        // Only fatal messages still reach stderr.
        FLAGS_stderrthreshold = google::GLOG_FATAL;
        // Enables VLOG(1) statements, so their argument expressions run in every test.
        FLAGS_v = 1;
    }
};

// Registration happens during static initialization, so it is in place before RUN_ALL_TESTS. gtest
// owns the environment, and the pointer is kept only to force the call.
[[maybe_unused]] const auto *const kQuietLogging = ::testing::AddGlobalTestEnvironment(new QuietLogging);

} // namespace

// Each cast is a static_cast chosen by the type code or attribute kind, so it relies on the code
// matching the class; checkRecord verifies that pairing with dynamic_cast.
std::string describe(const sdp::Line &line)
{
    std::ostringstream out;
    switch (line.type) {
    case sdp::LineType::Version:
        out << "v " << static_cast<const sdp::VersionLine &>(line).version;
        break;
    case sdp::LineType::Origin: {
        const auto &o = static_cast<const sdp::OriginLine &>(line);
        out << "o " << quoted(o.userName) << " " << quoted(o.sessionId) << " " << o.sessionVersion << " "
            << num(o.netType) << " " << num(o.addrType) << " " << quoted(o.unicastAddress);
        break;
    }
    case sdp::LineType::SessionName:
    case sdp::LineType::Information:
    case sdp::LineType::Uri:
    case sdp::LineType::Email:
    case sdp::LineType::Phone:
        // These five kinds share TextLine, so the output is "text" directly followed by the
        // numeric type code, which tells them apart.
        out << "text" << code(line.type) << " " << quoted(static_cast<const sdp::TextLine &>(line).text);
        break;
    case sdp::LineType::Connection: {
        const auto &c = static_cast<const sdp::ConnectionLine &>(line);
        out << "c " << num(c.netType) << " " << num(c.addrType) << " " << quoted(c.connectionAddress);
        break;
    }
    case sdp::LineType::Timing: {
        const auto &t = static_cast<const sdp::TimingLine &>(line);
        out << "t " << t.startTime << " " << t.stopTime;
        break;
    }
    case sdp::LineType::Media: {
        const auto &m = static_cast<const sdp::MediaLine &>(line);
        out << "m " << num(m.media) << " " << m.port << " " << num(m.proto) << " " << m.format;
        break;
    }
    case sdp::LineType::Attribute: {
        const auto &a = static_cast<const sdp::AttributeLine &>(line);
        switch (a.kind) {
        case sdp::AttributeKind::Rtcp: {
            const auto &r = static_cast<const sdp::RtcpAttribute &>(a);
            out << "rtcp " << r.port << " " << num(r.netType) << " " << num(r.addrType) << " " << quoted(r.address);
            break;
        }
        case sdp::AttributeKind::Candidate: {
            const auto &c = static_cast<const sdp::CandidateAttribute &>(a);
            out << "candidate " << quoted(c.foundation) << " " << c.component << " " << quoted(c.transport) << " "
                << c.priority << " " << quoted(c.address) << " " << c.port << " typ" << quoted(c.candidateType)
                << " generation" << quoted(c.generation) << " ufrag" << quoted(c.ufrag) << " network-id"
                << quoted(c.networkId);
            break;
        }
        case sdp::AttributeKind::Ssrc: {
            const auto &s = static_cast<const sdp::SsrcAttribute &>(a);
            out << "ssrc " << quoted(s.ssrc) << " " << quoted(s.paramName) << " " << quoted(s.paramValue);
            break;
        }
        case sdp::AttributeKind::RtcpFb: {
            const auto &f = static_cast<const sdp::RtcpFbAttribute &>(a);
            out << "rtcp-fb " << quoted(f.payload) << " " << quoted(f.feedbackType) << " " << quoted(f.feedbackSubtype);
            break;
        }
        case sdp::AttributeKind::Extmap: {
            const auto &e = static_cast<const sdp::ExtmapAttribute &>(a);
            out << "extmap " << quoted(e.id) << " " << quoted(e.uri);
            break;
        }
        case sdp::AttributeKind::Rtpmap: {
            const auto &r = static_cast<const sdp::RtpmapAttribute &>(a);
            out << "rtpmap " << quoted(r.payloadType) << " " << quoted(r.encodingName) << " " << quoted(r.clockRate);
            break;
        }
        default:
            // ice-ufrag, ice-pwd, other and any further kinds carry their content in the base name
            // and value, printed with the kind's number.
            out << "a" << num(a.kind) << " " << quoted(a.name) << " " << quoted(a.value);
            break;
        }
        break;
    }
    default:
        // Record types without a case here, such as Session, print only their code.
        out << "type " << code(line.type);
        break;
    }
    return out.str();
}

std::string dump(const sdp::Line &root)
{
    std::ostringstream out;
    dumpInto(root, 0, out);
    return out.str();
}

// Only kind Other is searched, so an attribute stored under its own kind (for example IceUfrag) is
// not found by name here.
const sdp::AttributeLine *findAttribute(const sdp::Line &section, const std::string &name)
{
    for (const auto *attribute : attributes<sdp::AttributeLine>(section, sdp::AttributeKind::Other)) {
        if (attribute->name == name)
            return attribute;
    }
    return nullptr;
}

// Only direct children of the root are scanned; the root's other records are skipped.
std::vector<const sdp::MediaLine *> mediaSections(const sdp::Line &root)
{
    std::vector<const sdp::MediaLine *> sections;
    for (const auto &child : root.children) {
        if (child->type == sdp::LineType::Media)
            sections.push_back(static_cast<const sdp::MediaLine *>(child.get()));
    }
    return sections;
}

namespace {

// Both bounds are inclusive: inRange(2, 1, 2) is true.
bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

std::string checkAttribute(const sdp::AttributeLine &a)
{
    // Kinds with their own class must leave the base name and value empty. Only IceUfrag, IcePwd
    // and Other carry content there.
    const bool derived = a.kind != sdp::AttributeKind::IceUfrag && a.kind != sdp::AttributeKind::IcePwd &&
                         a.kind != sdp::AttributeKind::Other;
    if (derived && (!a.name.empty() || !a.value.empty()))
        return "derived attribute with name or value: " + describe(a);
    switch (a.kind) {
    case sdp::AttributeKind::Rtcp: {
        const auto *r = dynamic_cast<const sdp::RtcpAttribute *>(&a);
        if (!r)
            return "rtcp kind on another class";
        // The network type must be In, and the address type's code must be 1 or 2.
        if (r->netType != sdp::NetType::In || !inRange(num(r->addrType), 1, 2))
            return "rtcp enumeration out of its table: " + describe(a);
        return {};
    }
    case sdp::AttributeKind::Candidate: {
        const auto *c = dynamic_cast<const sdp::CandidateAttribute *>(&a);
        if (!c)
            return "candidate kind on another class";
        if (c->component < 0 || c->port < 0)
            return "negative candidate number: " + describe(a);
        return {};
    }
    case sdp::AttributeKind::Ssrc:
        return dynamic_cast<const sdp::SsrcAttribute *>(&a) ? "" : "ssrc kind on another class";
    case sdp::AttributeKind::RtcpFb:
        return dynamic_cast<const sdp::RtcpFbAttribute *>(&a) ? "" : "rtcp-fb kind on another class";
    case sdp::AttributeKind::Extmap:
        return dynamic_cast<const sdp::ExtmapAttribute *>(&a) ? "" : "extmap kind on another class";
    case sdp::AttributeKind::Rtpmap:
        return dynamic_cast<const sdp::RtpmapAttribute *>(&a) ? "" : "rtpmap kind on another class";
    case sdp::AttributeKind::IceUfrag:
        return a.name == "ice-ufrag" ? "" : "ice-ufrag kind with name " + a.name;
    case sdp::AttributeKind::IcePwd:
        return a.name == "ice-pwd" ? "" : "ice-pwd kind with name " + a.name;
    // A name that has its own kind must not appear as Other. That would mean the parser failed to
    // classify it.
    case sdp::AttributeKind::Other: {
        static const char *const kNamed[] = {"rtcp",   "candidate", "ssrc",      "rtcp-fb",
                                             "extmap", "rtpmap",    "ice-ufrag", "ice-pwd"};
        for (const char *named : kNamed) {
            if (a.name == named)
                return "named attribute stored as other: " + a.name;
        }
        return {};
    }
    }
    // Reached only when the kind's value matches no enumerator, since every listed case returns.
    return "attribute kind out of its table: " + std::to_string(num(a.kind));
}

// underRoot is true for records directly under the root; only media records depend on it.
std::string checkRecord(const sdp::Line &line, bool underRoot)
{
    switch (line.type) {
    case sdp::LineType::Version:
        return dynamic_cast<const sdp::VersionLine *>(&line) ? "" : "version type on another class";
    case sdp::LineType::Origin: {
        const auto *o = dynamic_cast<const sdp::OriginLine *>(&line);
        if (!o)
            return "origin type on another class";
        return o->netType == sdp::NetType::In && inRange(num(o->addrType), 1, 2) ? "" : "origin enumeration";
    }
    case sdp::LineType::SessionName:
    case sdp::LineType::Information:
    case sdp::LineType::Uri:
    case sdp::LineType::Email:
    case sdp::LineType::Phone:
        return dynamic_cast<const sdp::TextLine *>(&line) ? "" : "text type on another class";
    case sdp::LineType::Connection: {
        const auto *c = dynamic_cast<const sdp::ConnectionLine *>(&line);
        if (!c)
            return "connection type on another class";
        return c->netType == sdp::NetType::In && inRange(num(c->addrType), 1, 2) ? "" : "connection enumeration";
    }
    case sdp::LineType::Timing:
        return dynamic_cast<const sdp::TimingLine *>(&line) ? "" : "timing type on another class";
    case sdp::LineType::Media: {
        const auto *m = dynamic_cast<const sdp::MediaLine *>(&line);
        if (!m)
            return "media type on another class";
        if (!underRoot)
            return "media record inside a section";
        // The media and protocol codes must lie in 1..5, and the format must not be negative.
        if (!inRange(num(m->media), 1, 5) || !inRange(num(m->proto), 1, 5) || m->format < 0)
            return "media fields out of range: " + describe(line);
        return {};
    }
    case sdp::LineType::Attribute: {
        const auto *a = dynamic_cast<const sdp::AttributeLine *>(&line);
        return a ? checkAttribute(*a) : "attribute type on another class";
    }
    // Session is the root's own type, so as a record it falls through to the out-of-table message.
    case sdp::LineType::Session:
        break;
    }
    return "record type out of its table: " + std::to_string(code(line.type));
}

} // namespace

// Returns the first problem in walk order. Null pointers are reported before they are
// dereferenced.
std::string checkTree(const sdp::Line &root)
{
    for (const auto &child : root.children) {
        if (!child)
            return "null child under root";
        std::string problem = checkRecord(*child, true);
        if (!problem.empty())
            return problem;
        // Only media records may hold children. Their children must be leaves, so the tree never
        // goes deeper than two levels.
        if (child->type != sdp::LineType::Media && !child->children.empty())
            return "children under " + describe(*child);
        for (const auto &grandchild : child->children) {
            if (!grandchild)
                return "null child in a section";
            problem = checkRecord(*grandchild, false);
            if (!problem.empty())
                return problem;
            if (!grandchild->children.empty())
                return "children under " + describe(*grandchild);
        }
    }
    return {};
}

// Recursive and counts at any depth. A root with two media records of three attributes each gives
// 2 + 6 = 8.
size_t countRecords(const sdp::Line &root)
{
    size_t count = 0;
    for (const auto &child : root.children)
        count += 1 + countRecords(*child);
    return count;
}

} // namespace sdp_test
