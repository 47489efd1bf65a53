// Redaction of secrets in log lines: request URLs and answer bodies keep
// their shape, but the values of secret keys are replaced by "***".
#pragma once

#include <string>

namespace tavro_http {

// True for the keys whose values never reach a log line (compared without
// regard to case): password, p, op, roomPassword, meetPassword,
// ownerPassword, loginPassword, credential, accessToken, md5MeetPass.
bool isSecretKey(const std::string &key);

// Replaces the values of secret keys in "key=value" pairs that follow "?" or
// "&" (URLs, form texts, error pages that echo a URL).
std::string redactQueryPairs(const std::string &text);

// Replaces the values of secret members ("key": value) in JSON text; works on
// broken or cut-short documents too.
std::string redactJsonMembers(const std::string &text);

// Both of the above: what every log line of a URL or a body goes through.
std::string redactForLog(const std::string &text);

} // namespace tavro_http
