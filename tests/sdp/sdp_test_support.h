// Helpers shared by the SDP parser tests: a readable dump of a record tree,
// structural checks, a log capture and realistic sample texts.
#pragma once

#include <string>
#include <vector>

#include "sdp/sdp.h"
#include "tavro_test_support/log_capture.h"

namespace sdp_test {

// One line per record, children indented by two blanks. Enumerations and
// codes are written as their numbers, texts in brackets so blanks show.
std::string describe(const sdp::Line &line);
std::string dump(const sdp::Line &root);

// Records of one section (root or media record) of the given kind, in order.
template <typename Record>
std::vector<const Record *> attributes(const sdp::Line &section, sdp::AttributeKind kind)
{
    std::vector<const Record *> found;
    for (const auto &child : section.children) {
        if (child->type != sdp::LineType::Attribute)
            continue;
        const auto &attribute = static_cast<const sdp::AttributeLine &>(*child);
        if (attribute.kind == kind)
            found.push_back(static_cast<const Record *>(&attribute));
    }
    return found;
}

// The first "other" attribute of a section with that name, or null.
const sdp::AttributeLine *findAttribute(const sdp::Line &section, const std::string &name);

// Media records of the root, in order.
std::vector<const sdp::MediaLine *> mediaSections(const sdp::Line &root);

// Checks every structural promise of a parsed tree (record classes match
// their codes, codes and enumerations are from their tables, only the root
// and media records hold children, media records only under the root).
// Returns an empty text when the tree is sound, else what is wrong.
std::string checkTree(const sdp::Line &root);

// Counts the records under root, root excluded.
size_t countRecords(const sdp::Line &root);

// Collects the library's log messages (every level, verbose ones included)
// while it lives; count() counts the messages that start with prefix.
class LogCapture : public tavro_test::LogCapture {
public:
    std::vector<std::string> messages() const { return lines(); }
    size_t count(const std::string &prefix) const { return countStartingWith(prefix); }
};

// Realistic texts: an offer of a conference service (audio, video with
// simulcast and retransmission sources, data; candidates with network ids
// and a tcp candidate), a browser engine's answer to it, and candidate lines
// as the engine reports them.
extern const char *const kConferenceOffer;
extern const char *const kEngineAnswer;
extern const char *const kEngineCandidates[];
extern const size_t kEngineCandidateCount;

} // namespace sdp_test
