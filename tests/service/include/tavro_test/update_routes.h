// Update side of the local conference service: the update manifest
// "/download/rv/ver.json" and the installer it names, for the program's
// update check in tests and in demo mode. Test infrastructure only.
#pragma once

#include "tavro_test/conference_service.h"

#include <string>

namespace tavro_test {

struct UpdateOffer {
    std::string version = "1.0.9"; // the demo offers no newer version
    std::string fileName = "tavro_desktop_setup.sh";
    // The manifest's digest; empty: the installer's real MD5.
    std::string md5;
    // The manifest's download address; empty: this service's installer route.
    std::string downPath;
    // When set, served as the manifest instead of the JSON built from the
    // fields above (broken manifests).
    std::string rawManifest;
    bool useRawManifest = false;
    // The installer served; empty: updateInstaller().
    std::string installer;
    // How the answers go out (delay, trickle) for stall tests.
    HttpResponse manifestShape;
    HttpResponse installerShape;
};

// The installer: a shell script that writes "installed" into the file named
// by the environment variable TAVRO_UPDATE_MARKER (or
// "$HOME/tavro_update_installed").
const std::string &updateInstaller();

// MD5 of the text as 32 lower-case hexadecimal digits.
std::string updateMd5(const std::string &text);

// Registers (or replaces) the manifest route and the installer route
// "/download/rv/<fileName>" of the offer.
void installUpdateRoutes(ConferenceService &service, const UpdateOffer &offer = {});

} // namespace tavro_test
