#include "http_url.h"

namespace tavro_http {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string encode(const std::string &value, bool keepSlash)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (isUnreserved(c) || c == '@' || c == ':' || (keepSlash && c == '/')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High nibble, then low nibble: a blank (0x20) becomes "%20" and the byte 0xC3 becomes
            // "%C3".
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

} // namespace

std::string encodePathSegment(const std::string &value)
{
    return encode(value, false);
}

std::string encodeQueryValue(const std::string &value)
{
    return encode(value, true);
}

UrlBuilder::UrlBuilder(const std::string &server) : url_("https://" + server) {}

UrlBuilder &UrlBuilder::lit(const char *text)
{
    url_ += text;
    return *this;
}

UrlBuilder &UrlBuilder::seg(const std::string &value)
{
    url_ += encodePathSegment(value);
    return *this;
}

UrlBuilder &UrlBuilder::val(const std::string &value)
{
    url_ += encodeQueryValue(value);
    return *this;
}

UrlBuilder &UrlBuilder::num(int value)
{
    url_ += std::to_string(value);
    return *this;
}

UrlBuilder &UrlBuilder::opt(const char *key, const std::string &value)
{
    // An empty value drops its key too, so opt("&x=", "") appends nothing.
    if (!value.empty()) {
        url_ += key;
        url_ += encodeQueryValue(value);
    }
    return *this;
}

} // namespace tavro_http
