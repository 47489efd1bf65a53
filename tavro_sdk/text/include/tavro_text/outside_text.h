#pragma once

// Bounds for text that comes from outside (the service, a participant, a
// file): how much of it the libraries keep and how much a log line shows.
// Pure functions; any thread.

#include <cstddef>
#include <string>

namespace tavro_text {

// A nickname or a title keeps at most this many characters.
inline constexpr size_t kNameLimit = 256;

// A chat message keeps at most this many characters; a longer one is cut
// and ends with kCutMark.
inline constexpr size_t kChatBodyLimit = 4096;

// What ends a text that was cut: a horizontal ellipsis (U+2026).
inline constexpr const char *kCutMark = "\xE2\x80\xA6";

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

// True for the bidirectional embedding, override and isolate controls
// (U+202A-U+202E, U+2066-U+2069) that start at text[i] (three bytes).
inline bool IsBidiControlAt(const std::string &text, size_t i)
{
    if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xE2) {
        return false;
    }
    const unsigned char second = static_cast<unsigned char>(text[i + 1]);
    const unsigned char third = static_cast<unsigned char>(text[i + 2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

// The text without bidirectional embedding, override and isolate controls,
// so that a name shown inside other text cannot turn the direction of what
// follows it. Marks (U+200E, U+200F) stay: they change no other text.
inline std::string RemoveBidiControls(const std::string &text)
{
    if (text.find('\xE2') == std::string::npos) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsBidiControlAt(text, i)) {
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A nickname or a title from outside as the libraries keep it: without
// bidirectional controls, cut to kNameLimit characters.
inline std::string Name(const std::string &text)
{
    return CutCharacters(RemoveBidiControls(text), kNameLimit);
}

// A chat message from outside as the libraries keep it: at most
// kChatBodyLimit characters, a longer one cut and marked with kCutMark.
inline std::string ChatBody(const std::string &text)
{
    if (text.size() <= kChatBodyLimit) {
        return text;
    }
    const std::string cut = CutCharacters(text, kChatBodyLimit);
    return cut.size() == text.size() ? text : cut + kCutMark;
}

// True when the text holds a control character: C0 (U+0000-U+001F, line
// breaks and tabs too), DEL or C1 (U+0080-U+009F). An XML stanza cannot
// carry most of them, and a strict server closes the stream for one.
inline bool HasControlCharacter(const std::string &text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
        if (c == 0xC2 && i + 1 < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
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
