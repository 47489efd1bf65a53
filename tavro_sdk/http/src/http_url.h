// URL building for REST requests: literals are written as they are, values
// taken from arguments are percent-encoded for the place they enter.
#pragma once

#include <string>

namespace tavro_http {

// Percent-encodes a value that fills one path segment: every byte except the
// unreserved characters (letters, digits, "-", ".", "_", "~") and "@" and ":"
// becomes %XX, so "/", "?", "#", "%", blanks and non-ASCII bytes cannot change
// the path.
std::string encodePathSegment(const std::string &value);

// Percent-encodes a query value: as a path segment, but "/" may stay as it is;
// "&", "=", "+", "#" and blanks are always encoded.
std::string encodeQueryValue(const std::string &value);

// Builds "https://" + server + path + query piece by piece.
class UrlBuilder {
public:
    explicit UrlBuilder(const std::string &server);

    UrlBuilder &lit(const char *text);         // a literal, as written
    UrlBuilder &seg(const std::string &value); // a path segment value
    UrlBuilder &val(const std::string &value); // a query value
    UrlBuilder &num(int value);                // a decimal integer

    // Optional query key: appends key literal and value only when value is
    // not empty.
    UrlBuilder &opt(const char *key, const std::string &value);

    const std::string &str() const { return url_; }

private:
    std::string url_;
};

} // namespace tavro_http
