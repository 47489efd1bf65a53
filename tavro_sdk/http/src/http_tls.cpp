#include "http_tls.h"

#include <glog/logging.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>

namespace tavro_http {

namespace {

// libcurl has loaded the system CA bundle into the context's store; add the
// certificates of TAVRO_CA_FILE to it. An unreadable file leaves the system
// CAs alone in charge (verification stays on).
CURLcode addExtraCas(CURL *, void *sslctx, void *) {
    const char *file = std::getenv("TAVRO_CA_FILE");
    if (!file || !*file) return CURLE_OK;
    BIO *bio = BIO_new_file(file, "r");
    if (!bio) {
        LOG(WARNING) << "TAVRO_CA_FILE cannot be read: " << file;
        ERR_clear_error();
        return CURLE_OK;
    }
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslctx));
    int added = 0;
    while (X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    ERR_clear_error();   // end of file and already-present certificates
    BIO_free(bio);
    if (added == 0) LOG(WARNING) << "TAVRO_CA_FILE holds no certificate to add: " << file;
    return CURLE_OK;
}

} // namespace

CURLcode applyTlsOptions(CURL *curl) {
    CURLcode rc = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &addExtraCas);
    return rc;
}

} // namespace tavro_http
