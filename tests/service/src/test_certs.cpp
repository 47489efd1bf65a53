// Test certificates: a test CA, server certificates for the refusal cases and
// a second CA that no client trusts. Made once per process with OpenSSL into a
// private temporary folder, which is removed when the process ends; the test
// CA may instead be kept in a folder of the caller's (keepTestCa).
#include "tavro_test/conference_service.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavro_test {
namespace {

// Deleters so the unique_ptr aliases below free OpenSSL objects with the matching free call.
struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509 *c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Every failure is raised as a runtime_error with a common prefix.
[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error("test certificates: " + what);
}

Key makeKey()
{
    Key key(EVP_EC_gen("P-256"));
    if (!key)
        fail("key generation failed");
    return key;
}

// The context names both the issuer and the subject, so the key-identifier extensions can read the
// signer's key id; X509_add_ext keeps its own copy, which is why ext is freed afterwards.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        fail(std::string("bad extension ") + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// By default a certificate is valid from one day ago until 3650 days from now.
struct CertSpec {
    std::string commonName;
    std::string subjectAltName; // empty for a CA
    bool isCa = false;
    long notBeforeDays = -1; // relative to now
    long notAfterDays = 3650;
};

// Signs a certificate for `key`; a CA without issuer signs itself.
Cert makeCert(const CertSpec &def, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey)
{
    Cert cert(X509_new());
    if (!cert)
        fail("X509_new");
    // The value 2 selects X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);

    // A random 16-byte serial; clearing the top bit keeps the encoded integer positive.
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);

    // Days become seconds: the default -1 gives -86400, putting notBefore one day back so a
    // slightly skewed clock still accepts the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), def.notBeforeDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), def.notAfterDays * 86400L);

    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Tavro tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(def.commonName.c_str()), -1, -1, 0);
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    X509_set_pubkey(cert.get(), key);

    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    // For a self-signed CA the authority key id is taken from the subject key identifier added
    // just before, so that order matters.
    addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (def.isCa) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        // Leaf certificates are limited to server authentication, and the spec's SAN string must
        // be non-empty for this extension to be built.
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, def.subjectAltName.c_str());
    }

    if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        fail("signing failed");
    return cert;
}

// Writes the certificates in the given order as consecutive PEM blocks.
void writeCert(const std::string &path, const std::vector<X509 *> &chain)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        fail("cannot write " + path);
    for (X509 *c : chain)
        PEM_write_X509(f, c);
    std::fclose(f);
}

void writeKey(const std::string &path, EVP_PKEY *key)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        fail("cannot write " + path);
    // The key is written unencrypted, so servers can load it without a passphrase.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
}

// Gives null when the file is missing or cannot be parsed, which the caller treats as a reason to
// make a new CA.
Key readKey(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return nullptr;
    Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return key;
}

Cert readCert(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return nullptr;
    Cert cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return cert;
}

// A kept CA is used while it has a year left and matches its key.
bool usableCa(X509 *ca, EVP_PKEY *key)
{
    if (!ca || !key || X509_check_private_key(ca, key) != 1 || X509_check_ca(ca) == 0)
        return false;
    // For example, a CA just made with 3650 days of validity passes, while one with fewer than 365
    // days left is replaced.
    time_t inAYear = time(nullptr) + 365L * 86400L;
    return X509_cmp_time(X509_get0_notAfter(ca), &inAYear) > 0 && X509_cmp_current_time(X509_get0_notBefore(ca)) < 0;
}

// Written beside the final name and renamed, so that a reader never sees a
// half-written file.
template <typename Write>
void writeReplacing(const std::string &path, Write write)
{
    // The temporary name sits in the same folder, so rename swaps it in with a single step.
    const std::string part = path + ".part";
    write(part);
    if (std::rename(part.c_str(), path.c_str()) != 0)
        fail("cannot replace " + path);
}

// An empty value means no kept folder; it is read only during the first generation, so keepTestCa
// has to be called before the first testCerts call.
std::string &keptCaDir()
{
    static std::string dir;
    return dir;
}

// Reads the kept CA, or makes it; the lock keeps two processes that start
// together from making two.
void keptCa(const std::string &dir, Key &caKey, Cert &ca)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The exclusive lock is held across reading, checking and rewriting, so one process makes the
    // CA and the others then read it.
    const int lock = open((dir + "/ca.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        fail("cannot use the folder " + dir);
    flock(lock, LOCK_EX);
    const std::string keyFile = dir + "/ca.key";
    const std::string certFile = dir + "/ca.pem";
    caKey = readKey(keyFile);
    ca = readCert(certFile);
    if (!usableCa(ca.get(), caKey.get())) {
        caKey = makeKey();
        ca = makeCert({"Tavro Test CA", "", true}, caKey.get(), nullptr, nullptr);
        writeReplacing(keyFile, [&](const std::string &part) {
            // Creating the file with mode 0600 first means the fopen in writeKey reuses it and
            // keeps those permissions; O_TRUNC empties any leftover part file.
            const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0)
                close(fd);
            writeKey(part, caKey.get());
        });
        // The key is replaced before the certificate; a certificate that does not match its key
        // fails usableCa and is made again.
        writeReplacing(certFile, [&](const std::string &part) { writeCert(part, {ca.get()}); });
    }
    flock(lock, LOCK_UN);
    close(lock);
}

// Owns the folder; removing it at exit keeps /tmp clean across test runs.
struct CertFolder {
    TestCerts certs;
    ~CertFolder()
    {
        if (!certs.dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(certs.dir, ec);
        }
    }
};

void generate(TestCerts &out)
{
    // mkdtemp replaces the X characters in place, which needs a writable, NUL-terminated buffer
    // rather than the string's storage.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro_test_certs_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        fail("cannot create a temporary folder");
    out.dir = buf.data();
    auto file = [&](const char *name) { return out.dir + "/" + name; };

    // The SAN covers the name localhost and both the IPv4 and IPv6 loopback addresses.
    const std::string localSan = "DNS:localhost,IP:127.0.0.1,IP:::1";

    Key caKey;
    Cert ca;
    if (!keptCaDir().empty()) {
        keptCa(keptCaDir(), caKey, ca);
        // An absolute path keeps caFile valid if the working directory changes later.
        out.caFile = std::filesystem::absolute(keptCaDir() + "/ca.pem").string();
    } else {
        caKey = makeKey();
        ca = makeCert({"Tavro Test CA", "", true}, caKey.get(), nullptr, nullptr);
        out.caFile = file("ca.pem");
        writeCert(out.caFile, {ca.get()});
    }

    Key serverKey = makeKey();
    Cert server = makeCert({"localhost", localSan}, serverKey.get(), ca.get(), caKey.get());
    out.serverCert = file("server.pem");
    out.serverKey = file("server.key");
    writeCert(out.serverCert, {server.get()});
    writeKey(out.serverKey, serverKey.get());

    Key otherKey = makeKey();
    // Signed by the trusted test CA but naming only other.invalid, so only the host name check
    // refuses it.
    Cert other = makeCert({"other.invalid", "DNS:other.invalid"}, otherKey.get(), ca.get(), caKey.get());
    out.wrongHostCert = file("wronghost.pem");
    out.wrongHostKey = file("wronghost.key");
    writeCert(out.wrongHostCert, {other.get()});
    writeKey(out.wrongHostKey, otherKey.get());

    Key unknownCaKey = makeKey();
    // A second self-signed CA that no client trusts; the server certificate it signs is otherwise
    // identical to the good one.
    Cert unknownCa = makeCert({"Tavro Unknown CA", "", true}, unknownCaKey.get(), nullptr, nullptr);
    out.unknownCaFile = file("unknown-ca.pem");
    writeCert(out.unknownCaFile, {unknownCa.get()});
    Key strangerKey = makeKey();
    Cert stranger = makeCert({"localhost", localSan}, strangerKey.get(), unknownCa.get(), unknownCaKey.get());
    out.unknownCaCert = file("unknown-ca-server.pem");
    out.unknownCaKey = file("unknown-ca-server.key");
    writeCert(out.unknownCaCert, {stranger.get()});
    writeKey(out.unknownCaKey, strangerKey.get());

    Key expiredKey = makeKey();
    CertSpec expiredSpec{"localhost", localSan};
    expiredSpec.notBeforeDays = -30;
    // Valid from 30 days ago until one day ago, so it has already expired when it is made.
    expiredSpec.notAfterDays = -1;
    Cert expired = makeCert(expiredSpec, expiredKey.get(), ca.get(), caKey.get());
    out.expiredCert = file("expired.pem");
    out.expiredKey = file("expired.key");
    writeCert(out.expiredCert, {expired.get()});
    writeKey(out.expiredKey, expiredKey.get());
}

} // namespace

const TestCerts &testCerts()
{
    static CertFolder folder;
    static std::once_flag once;
    // Generation runs once per process; if it throws, std::call_once leaves the flag unset and the
    // next call tries again.
    std::call_once(once, [] { generate(folder.certs); });
    return folder.certs;
}

void keepTestCa(const std::string &dir)
{
    keptCaDir() = dir;
}

void trustTestCa()
{
    // Overwrites any existing TAVRO_CA_FILE and triggers generation if it has not happened yet.
    setenv("TAVRO_CA_FILE", testCerts().caFile.c_str(), 1);
}

} // namespace tavro_test
