// Decoding of request targets, shared by the HTTPS and the WebSocket side.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavro_test {
namespace detail {

// Percent-decodes `in`; with `plusIsSpace` a '+' becomes a blank (query
// values). A malformed escape is kept as it is.
std::string percentDecode(const std::string &in, bool plusIsSpace);

struct DecodedTarget {
    std::string path;                                       // decoded
    std::vector<std::pair<std::string, std::string>> items; // decoded, in order
    std::map<std::string, std::string> query;               // first value of each key
};

DecodedTarget decodeTarget(const std::string &target);

} // namespace detail
} // namespace tavro_test
