#pragma once

// The call-out rules: what the dial dialog dials for a typed text, and which
// joining participant is the party that a call-out indicator waits for.
// Pure functions of their arguments; any thread (the SDK callback bridge
// asks namesCalledParty on the signalling thread).

#include <QString>

#include <optional>
#include <string>

namespace CallOut {

// A phone number is at most this many characters.
constexpr int kMaxPhoneLength = 32;

// What to dial for the typed text, trimmed at both ends, or nothing when it
// cannot be dialled. Phone: the number as typed, usual separators and all
// ("(010) 1234-5678"); refused when empty, over kMaxPhoneLength characters,
// or holding a letter or a control character. SIP and H.323: the protocol in
// lower case, ":" and the text ("h323:1001@10.0.0.1"); refused when empty
// or holding a control character.
std::optional<std::string> phoneDial(const QString &typed);
std::optional<std::string> sipDial(const QString &typed, const QString &protocol);

// True for a dial text of the phone mode (no "sip:" or "h323:" in front).
bool isPhoneDial(const std::string &dial);

// The number a text names, as the gateway dials it: a leading "tel:" or
// "sip:" and anything from "@" on dropped, the separators " -()." removed,
// a leading "+" written as "00". Empty when what is left is not digits,
// "*" and "#" ("Bob", "sip:alice@host").
std::string phoneNumberOf(const std::string &text);

// True when `part` occurs in `text` standing on its own: the characters
// before and after it (where there are any) do not continue an address or a
// number, that is, are no letter, digit, ".", "-" or "_" ("sip:100" stands
// in "sip:100@gw" and "sip:100:5060", not in "sip:1001").
bool containsStandingAlone(const std::string &text, const std::string &part);

// True when a participant with this nickname is the party that `dial`
// called: the nickname holds the dial text standing on its own (a gateway
// may complete "sip:1001@10.0.0.1" to "sip:1001@10.0.0.1:5060"), or, for a
// phone dial, the nickname names the same number ("01012345678" for
// "010-1234 5678").
bool isCalledParty(const std::string &dial, const std::string &nickname);

// True when a nickname may be a called party at all (it holds "sip:" or
// "h323:", or names a number): the participants that indicators are told of.
bool namesCalledParty(const std::string &nickname);

} // namespace CallOut
