#pragma once

// Which text an XML stanza may hold: valid UTF-8 whose every character is in
// XML 1.0's Char set (#x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] |
// [#x10000-#x10FFFF]). A service closes the stream of a sender whose stanza
// holds anything else, and a WebSocket peer fails the connection on a text
// frame that is not UTF-8. Pure functions; any thread.

#include <cstddef>
#include <string_view>

namespace tavro_text {

inline constexpr bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The UTF-8 sequence that starts at text[i]: its length, and its code point
// in `c`. 0 for a sequence that is not UTF-8: a bare continuation byte, an
// overlong form (C0 81), a cut sequence (a lone C2), an encoded surrogate
// (ED A0 80) or a code point above U+10FFFF.
inline size_t Utf8SequenceAt(std::string_view text, size_t i, char32_t &c)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < length) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// True when the text is valid UTF-8 and holds only XML characters. A value
// that goes into a stanza (a typed dial text, a nickname) is judged so.
inline bool IsXmlText(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t length = Utf8SequenceAt(text, i, c);
        if (length == 0 || !IsXmlChar(c)) {
            return false;
        }
        i += length;
    }
    return true;
}

// True when a stanza's whole text is XML text and each of its character
// references ("&#" digits ";" or "&#x" hex digits ";") names an XML
// character: an XML reader turns "&#xD800;" into a surrogate and "&#x0;"
// into a NUL that cuts the value. A "&#" that starts no such reference is
// refused too (XML allows none).
inline bool IsXmlStanzaText(std::string_view text)
{
    if (!IsXmlText(text)) {
        return false;
    }
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        size_t i = at + 2;
        const bool hex = i < text.size() && text[i] == 'x';
        if (hex) {
            ++i;
        }
        const size_t digitsBegin = i;
        char32_t value = 0;
        for (; i < text.size(); ++i) {
            const char d = text[i];
            int digit = -1;
            if (d >= '0' && d <= '9') {
                digit = d - '0';
            } else if (hex && d >= 'a' && d <= 'f') {
                digit = d - 'a' + 10;
            } else if (hex && d >= 'A' && d <= 'F') {
                digit = d - 'A' + 10;
            } else {
                break;
            }
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            if (value > 0x10FFFF) {
                return false;
            }
        }
        if (i == digitsBegin || i >= text.size() || text[i] != ';' || !IsXmlChar(value)) {
            return false;
        }
    }
    return true;
}

} // namespace tavro_text
