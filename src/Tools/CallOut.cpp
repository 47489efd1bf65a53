#include "CallOut.h"

#include <QVector>

#include "TypedText.h"

#include <cctype>

namespace CallOut {

namespace {

// Control characters (C0, DEL, C1) and what XML does not allow (U+FFFE,
// U+FFFF, a lone surrogate) cannot go out in a stanza: the libraries refuse
// to send them, and a lone surrogate would go out as "?". A dial is one
// line: the line and paragraph separators are refused with them, as the
// dial box refuses them.
bool hasControlCharacter(const QString &text)
{
    return TypedText::firstRefused(text, TypedText::Field::SingleLine) >= 0;
}

bool hasLetter(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetter()) {
            return true;
        }
    }
    return false;
}

// A byte that continues an address or a number: an ASCII letter or digit,
// ".", "-", "_", or any byte of a multi-byte character (a letter, mostly).
bool continuesWord(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) != 0 || c == '.' || c == '-' || c == '_';
}

bool startsWithNoCase(const std::string &text, const char *prefix)
{
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> phoneDial(const QString &typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || number.toUcs4().size() > kMaxPhoneLength || hasControlCharacter(number) ||
        hasLetter(number)) {
        return std::nullopt;
    }
    return number.toUtf8().toStdString();
}

std::optional<std::string> sipDial(const QString &typed, const QString &protocol)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || hasControlCharacter(number)) {
        return std::nullopt;
    }
    return (protocol.toLower() + ":" + number).toUtf8().toStdString();
}

bool isPhoneDial(const std::string &dial)
{
    return !startsWithNoCase(dial, "sip:") && !startsWithNoCase(dial, "h323:");
}

std::string phoneNumberOf(const std::string &text)
{
    std::string rest = text;
    if (startsWithNoCase(rest, "tel:") || startsWithNoCase(rest, "sip:")) {
        rest.erase(0, 4);
    }
    rest = rest.substr(0, rest.find('@'));
    std::string number;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == ' ' || c == '-' || c == '(' || c == ')' || c == '.') {
            continue;
        }
        if (c == '+' && number.empty()) {
            number = "00";
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '*' && c != '#') {
            return std::string();
        }
        number += c;
    }
    // "00" alone is a "+" without a number.
    return number == "00" ? std::string() : number;
}

bool containsStandingAlone(const std::string &text, const std::string &part)
{
    if (part.empty()) {
        return false;
    }
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        const size_t end = at + part.size();
        const bool startsAlone = at == 0 || !continuesWord(text[at - 1]) || !continuesWord(part.front());
        const bool endsAlone = end == text.size() || !continuesWord(text[end]) || !continuesWord(part.back());
        if (startsAlone && endsAlone) {
            return true;
        }
    }
    return false;
}

bool isCalledParty(const std::string &dial, const std::string &nickname)
{
    if (containsStandingAlone(nickname, dial)) {
        return true;
    }
    if (!isPhoneDial(dial)) {
        return false;
    }
    const std::string number = phoneNumberOf(dial);
    return !number.empty() && number == phoneNumberOf(nickname);
}

bool namesCalledParty(const std::string &nickname)
{
    return nickname.find("sip:") != std::string::npos || nickname.find("h323:") != std::string::npos ||
           !phoneNumberOf(nickname).empty();
}

} // namespace CallOut
