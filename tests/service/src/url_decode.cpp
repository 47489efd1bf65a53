/*
 * Decodes HTTP request targets. percentDecode turns %XX escapes into bytes. decodeTarget drops any
 * fragment, decodes the path without plus handling, and splits the query into decoded key/value
 * pairs.
 */
#include "url_decode.h"

namespace tavro_test {
namespace detail {

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string percentDecode(const std::string &in, bool plusIsSpace)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        // An escape needs two characters after the '%'. With fewer characters, or with a non-hex
        // digit as in "%zz", the '%' is copied as is, and the characters after it are read as
        // ordinary input.
        if (c == '%' && i + 2 < in.size()) {
            int hi = hexValue(in[i + 1]);
            int lo = hexValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

DecodedTarget decodeTarget(const std::string &target)
{
    DecodedTarget out;
    std::string rest = target;
    size_t hash = rest.find('#');
    if (hash != std::string::npos)
        rest.erase(hash);
    size_t q = rest.find('?');
    out.path = percentDecode(rest.substr(0, q), false);
    if (q == std::string::npos)
        return out;
    std::string query = rest.substr(q + 1);
    size_t pos = 0;
    // The <= comparison lets the item after the last '&' be read. Empty items, as in "a&&b" or
    // from a trailing '&', are skipped below.
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        if (amp == std::string::npos)
            amp = query.size();
        std::string item = query.substr(pos, amp - pos);
        if (!item.empty()) {
            size_t eq = item.find('=');
            std::string key = percentDecode(item.substr(0, eq), true);
            // A key with no '=' gets an empty value, as "flag" does. emplace keeps the first value
            // of a repeated key in query, while items holds every pair in order.
            std::string value = eq == std::string::npos ? std::string() : percentDecode(item.substr(eq + 1), true);
            out.items.emplace_back(key, value);
            out.query.emplace(key, value);
        }
        pos = amp + 1;
    }
    return out;
}

} // namespace detail
} // namespace tavro_test
