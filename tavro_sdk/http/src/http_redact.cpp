#include "http_redact.h"

#include <cctype>
#include <cstring>

namespace tavro_http {

namespace {

const char *const kSecretKeys[] =
    {"password",      "p",          "op",          "roompassword", "meetpassword", "ownerpassword",
     "loginpassword", "credential", "accesstoken", "md5meetpass"};

const char kMask[] = "***";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Index just past the JSON string token that starts with the quote at i (or
// text.size() when it never closes).
size_t skipString(const std::string &text, size_t i)
{
    ++i;
    while (i < text.size()) {
        if (text[i] == '\\') {
            i += 2;
            continue;
        }
        if (text[i] == '"')
            return i + 1;
        ++i;
    }
    return text.size();
}

// Index just past the JSON value that starts at i: a string, an object or
// array (brackets matched, strings honoured), or a bare literal.
size_t skipValue(const std::string &text, size_t i)
{
    if (i >= text.size())
        return i;
    char c = text[i];
    if (c == '"')
        return skipString(text, i);
    if (c == '{' || c == '[') {
        int depth = 0;
        while (i < text.size()) {
            char d = text[i];
            if (d == '"') {
                i = skipString(text, i);
                continue;
            }
            if (d == '{' || d == '[')
                ++depth;
            if (d == '}' || d == ']') {
                if (--depth == 0)
                    return i + 1;
            }
            ++i;
        }
        return i;
    }
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isSpace(text[i]))
        ++i;
    return i;
}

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

// A query key with its percent escapes decoded ("login%50assword" is a key
// the service reads as "loginPassword").
std::string percentDecoded(const std::string &key)
{
    std::string out;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '%' && i + 2 < key.size() && hexValue(key[i + 1]) >= 0 && hexValue(key[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(key[i + 1]) * 16 + hexValue(key[i + 2])));
            i += 2;
        } else {
            out.push_back(key[i]);
        }
    }
    return out;
}

// A JSON key's text (between its quotes) with its escapes decoded; a "\u"
// escape beyond ASCII becomes a byte no secret key holds.
std::string jsonDecoded(const std::string &raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 >= raw.size()) {
            out.push_back(raw[i]);
            continue;
        }
        const char e = raw[++i];
        if (e == 'u' && i + 4 < raw.size()) {
            int code = 0;
            bool hex = true;
            for (size_t k = 1; k <= 4 && hex; ++k) {
                const int v = hexValue(raw[i + k]);
                hex = v >= 0;
                code = code * 16 + v;
            }
            if (hex) {
                out.push_back(code < 0x80 ? static_cast<char>(code) : '\x01');
                i += 4;
                continue;
            }
        }
        out.push_back(e);
    }
    return out;
}

} // namespace

bool isSecretKey(const std::string &key)
{
    for (const char *secret : kSecretKeys) {
        if (key.size() != std::strlen(secret))
            continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(key[i])) == secret[i];
        if (same)
            return true;
    }
    return false;
}

std::string redactQueryPairs(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        out.push_back(c);
        ++i;
        if (c != '?' && c != '&')
            continue;
        size_t eq = i;
        while (eq < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[eq])) || text[eq] == '_' || text[eq] == '%'))
            ++eq;
        if (eq >= text.size() || text[eq] != '=' || !isSecretKey(percentDecoded(text.substr(i, eq - i))))
            continue;
        size_t end = eq + 1;
        while (end < text.size() && text[end] != '&' && text[end] != '#' && text[end] != '"' && text[end] != '<' &&
               text[end] != '\'' && !isSpace(text[end]))
            ++end;
        out.append(text, i, eq + 1 - i);
        if (end > eq + 1)
            out += kMask;
        i = end;
    }
    return out;
}

std::string redactJsonMembers(const std::string &text)
{
    // Every quote is tried as the start of a key, whatever came before, so a
    // broken document (a stray quote, a cut) cannot hide a secret member.
    const size_t kLongestRawKey = 32 * 6;
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out.push_back(text[i++]);
            continue;
        }
        // The key's closing quote, escapes honoured, looked for within the
        // longest key written with escapes ("\\u0077" for "w").
        size_t close = i + 1;
        while (close < text.size() && text[close] != '"' && close - i - 1 <= kLongestRawKey)
            close += text[close] == '\\' ? 2 : 1;
        if (close < text.size() && text[close] == '"' && close - i - 1 <= kLongestRawKey &&
            isSecretKey(jsonDecoded(text.substr(i + 1, close - i - 1)))) {
            size_t colon = close + 1;
            while (colon < text.size() && isSpace(text[colon]))
                ++colon;
            if (colon < text.size() && text[colon] == ':') {
                size_t valueStart = colon + 1;
                while (valueStart < text.size() && isSpace(text[valueStart]))
                    ++valueStart;
                size_t valueEnd = skipValue(text, valueStart);
                out.append(text, i, valueStart - i);
                if (valueEnd > valueStart) {
                    bool quoted = text[valueStart] == '"';
                    if (quoted)
                        out.push_back('"');
                    out += kMask;
                    if (quoted)
                        out.push_back('"');
                }
                i = valueEnd;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string redactForLog(const std::string &text)
{
    return redactJsonMembers(redactQueryPairs(text));
}

} // namespace tavro_http
