#pragma once

// Bounds for text that comes from outside (the service, a participant, a
// file): how much of it the libraries keep and how much a log line shows.
// Pure functions; any thread.

#include <cstddef>
#include <string>

namespace tavro_text {

// A nickname or a title keeps at most this many characters.
inline constexpr size_t kNameLimit = 256;

// How much of one outside text (a nickname, an address, a title) a log line
// keeps, in bytes.
inline constexpr size_t kLoggedTextLimit = 100;

inline bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The text cut to at most `limit` characters (UTF-8 sequences); a sequence is
// never split. Invalid bytes count as one character each.
inline std::string CutCharacters(const std::string &text, size_t limit = kNameLimit)
{
    if (text.size() <= limit) {
        return text;
    }
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuationByte(text[i]) && characters++ == limit) {
            return text.substr(0, i);
        }
    }
    return text;
}

// In place, for records read from outside.
inline void CutName(std::string &text)
{
    if (text.size() > kNameLimit) {
        text = CutCharacters(text, kNameLimit);
    }
}

// The text as a log line shows it: at most kLoggedTextLimit bytes, cut
// before a UTF-8 continuation byte, with the full length added when cut.
inline std::string Clip(const std::string &text)
{
    if (text.size() <= kLoggedTextLimit) {
        return text;
    }
    size_t cut = kLoggedTextLimit;
    while (cut > 0 && IsContinuationByte(text[cut])) {
        --cut;
    }
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

} // namespace tavro_text
