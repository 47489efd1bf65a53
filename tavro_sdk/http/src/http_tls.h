// Certificate trust for REST transfers: libcurl's system CA store plus the
// PEM certificates named by the environment variable TAVRO_CA_FILE.
#pragma once

#include <curl/curl.h>

namespace tavro_http {

// Sets peer and host verification, TLS 1.2 or later, and the trust store on
// an easy handle. Returns CURLE_OK or the first setopt failure.
CURLcode applyTlsOptions(CURL *curl);

// Number of certificates in the shared trust store as it stands for the
// current TAVRO_CA_FILE (built on demand).
int trustedCertificateCount();

} // namespace tavro_http
