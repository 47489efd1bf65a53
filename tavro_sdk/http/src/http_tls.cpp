#include "http_tls.h"

#include <sys/stat.h>

#include <glog/logging.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace tavro_http {

namespace {

// libcurl's built-in system CA locations (bundle file and hashed folder).
struct SystemCas {
    std::string file;
    std::string dir;
};

const SystemCas &systemCas()
{
    static const SystemCas cas = [] {
        SystemCas found;
        if (CURL *probe = curl_easy_init()) {
            char *path = nullptr;
            if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &path) == CURLE_OK && path)
                found.file = path;
            path = nullptr;
            if (curl_easy_getinfo(probe, CURLINFO_CAPATH, &path) == CURLE_OK && path)
                found.dir = path;
            curl_easy_cleanup(probe);
        }
        return found;
    }();
    return cas;
}

// Adds the PEM certificates of file to store; returns how many were added.
int addPemFile(X509_STORE *store, const std::string &file)
{
    BIO *bio = BIO_new_file(file.c_str(), "r");
    if (!bio)
        return -1;
    int added = 0;
    while (X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1)
            ++added;
        X509_free(cert);
    }
    BIO_free(bio);
    ERR_clear_error(); // the end of the file reads as an error
    return added;
}

// TAVRO_CA_FILE as it stands on disk: its name, and its time of change and
// size when it exists, so that a file written anew reads as another one.
std::string caFileIdentity(const std::string &path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return path;
    return path + "|" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "|" +
           std::to_string(info.st_size);
}

// The TAVRO_CA_FILE setting, empty when unset.
std::string caFileSetting()
{
    const char *env = std::getenv("TAVRO_CA_FILE");
    return env ? env : "";
}

// Reading the system bundle costs tens of milliseconds with OpenSSL 3, so
// the trust store is built once and shared by every transfer; it is built
// anew when TAVRO_CA_FILE names another file or the file has changed (a
// restarted service with a new CA). Guarded by its mutex; handed out with a
// reference of its own.
class TrustStoreCache {
public:
    X509_STORE *acquire()
    {
        const std::string path = caFileSetting();
        const std::string extra = caFileIdentity(path);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!store_ || extra != extra_) {
            X509_STORE *fresh = build(path);
            if (!fresh)
                return nullptr;
            if (store_)
                X509_STORE_free(store_);
            store_ = fresh;
            extra_ = extra;
        }
        X509_STORE_up_ref(store_);
        return store_;
    }

private:
    static X509_STORE *build(const std::string &extra)
    {
        X509_STORE *store = X509_STORE_new();
        if (!store)
            return nullptr;
        const SystemCas &cas = systemCas();
        if (!cas.file.empty() && addPemFile(store, cas.file) < 0)
            LOG(WARNING) << "system CA bundle cannot be read: " << cas.file;
        if (!cas.dir.empty())
            X509_STORE_load_locations(store, nullptr, cas.dir.c_str());
        if (!extra.empty()) {
            int added = addPemFile(store, extra);
            if (added < 0)
                LOG(WARNING) << "TAVRO_CA_FILE cannot be read: " << extra;
            else if (added == 0)
                LOG(WARNING) << "TAVRO_CA_FILE holds no certificate to add: " << extra;
        }
        ERR_clear_error();
        return store;
    }

    std::mutex mutex_;
    X509_STORE *store_ = nullptr;
    std::string extra_;
};

TrustStoreCache &trustStoreCache()
{
    static TrustStoreCache *cache = new TrustStoreCache(); // lives until the process ends
    return *cache;
}

// Puts the shared trust store (system CAs plus TAVRO_CA_FILE) into the TLS
// context of a transfer. Without a store the context keeps an empty one and
// every peer fails verification.
CURLcode useTrustStore(CURL *, void *sslctx, void *)
{
    X509_STORE *store = trustStoreCache().acquire();
    if (!store) {
        LOG(WARNING) << "no trust store: the peer cannot be verified";
        return CURLE_OK;
    }
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX *>(sslctx), store);
    X509_STORE_free(store);
    return CURLE_OK;
}

} // namespace

std::string trustIdentity()
{
    return caFileIdentity(caFileSetting());
}

int trustedCertificateCount()
{
    X509_STORE *store = trustStoreCache().acquire();
    if (!store)
        return 0;
    int count = 0;
    STACK_OF(X509_OBJECT) *objects = X509_STORE_get0_objects(store);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
        if (X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_X509)
            ++count;
    }
    X509_STORE_free(store);
    return count;
}

CURLcode applyTlsOptions(CURL *curl)
{
    systemCas(); // read libcurl's defaults before they are cleared below
    CURLcode rc = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // libcurl would read the system bundle for every transfer; the callback
    // installs the shared store instead.
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<const char *>(nullptr));
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &useTrustStore);
    return rc;
}

} // namespace tavro_http
