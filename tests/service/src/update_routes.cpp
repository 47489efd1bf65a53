/*
 * Serves an update offer over the service's HTTPS side. installUpdateRoutes registers one GET
 * route for a JSON manifest at /download/rv/ver.json and another for the installer bytes at
 * /download/rv/ followed by the offer's file name. Each empty field of UpdateOffer falls back to a
 * default: the download URL becomes the service's base URL plus the installer path, the installer
 * becomes the shell script from updateInstaller, and the checksum becomes updateMd5 of the
 * installer actually served. The manifest is assembled with jsonString unless the offer asks for
 * its raw text to be sent verbatim.
 */
#include "tavro_test/update_routes.h"

#include <openssl/evp.h>

#include <cstdio>

namespace tavro_test {

namespace {

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

const std::string &updateInstaller()
{
    // Built once on first use; every call returns the same string. The script writes "installed"
    // to the file named by TAVRO_UPDATE_MARKER, or to $HOME/tavro_update_installed when that
    // variable is unset.
    static const std::string script = "#!/bin/sh\n"
                                      "# Stand-in installer of the local service's update offer.\n"
                                      "echo installed > \"${TAVRO_UPDATE_MARKER:-$HOME/tavro_update_installed}\"\n";
    return script;
}

std::string updateMd5(const std::string &text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        // The MD5 digest is 16 bytes long, so the result is 32 lowercase hex digits.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

void installUpdateRoutes(ConferenceService &service, const UpdateOffer &offer)
{
    const std::string installerPath = "/download/rv/" + offer.fileName;
    const std::string downPath = offer.downPath.empty() ? service.baseUrl() + installerPath : offer.downPath;
    const std::string installer = offer.installer.empty() ? updateInstaller() : offer.installer;
    // The default sum is taken over the installer this route serves, so a custom installer with an
    // empty md5 still gets a matching checksum.
    const std::string md5 = offer.md5.empty() ? updateMd5(installer) : offer.md5;
    std::string manifest = offer.rawManifest;
    if (!offer.useRawManifest) {
        manifest = "{\"version\":" + jsonString(offer.version) + ",\"fileName\":" + jsonString(offer.fileName) +
                   ",\"downPath\":" + jsonString(downPath) + ",\"md5\":" + jsonString(md5) + "}";
    }

    // The shape supplies status and headers, and only the body is replaced here. The lambdas
    // capture copies, so the offer need not outlive the routes.
    HttpResponse manifestAnswer = offer.manifestShape;
    manifestAnswer.body = manifest;
    service.route("GET", "/download/rv/ver.json", [manifestAnswer](const HttpRequest &) { return manifestAnswer; });

    HttpResponse installerAnswer = offer.installerShape;
    installerAnswer.contentType = "application/octet-stream";
    installerAnswer.body = installer;
    service.route("GET", installerPath, [installerAnswer](const HttpRequest &) { return installerAnswer; });
}

} // namespace tavro_test
