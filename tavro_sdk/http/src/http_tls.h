// Certificate trust for REST transfers: libcurl's system CA store plus the
// PEM certificates named by the environment variable TAVRO_CA_FILE.
#pragma once

#include <curl/curl.h>

#include <string>

namespace tavro_http {

// Sets peer and host verification, TLS 1.2 or later, and the trust store on
// an easy handle. Returns CURLE_OK or the first setopt failure.
CURLcode applyTlsOptions(CURL *curl);

// Names the trust store that new connections would verify against now: the
// TAVRO_CA_FILE setting and, when the file exists, its time of change and
// size. A connection or TLS session made under another identity must not be
// used again.
std::string trustIdentity();

// Number of certificates in the shared trust store as it stands for the
// current TAVRO_CA_FILE (built on demand).
int trustedCertificateCount();

} // namespace tavro_http
