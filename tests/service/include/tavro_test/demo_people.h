// Demo mode of the local conference service: the people of the demo data
// set beyond its two first accounts (colleagues in the demo user's contacts,
// some of them always online), and the pictures that the login and contact
// answers name. Test infrastructure only.
#pragma once

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"

#include <string>

namespace tavro_test {

// Adds the demo user ("demo" / "demo-demo") and colleagues to `data`; every
// other account is in the demo user's contacts (and the demo user in theirs),
// some of them online all the time.
void addDemoPeople(DemoData &data);

// Serves "/photos/<user id>.png" for every account of `data`: a small PNG
// avatar in a colour of the user's own.
void installDemoPictures(ConferenceService &service, const DemoData &data);

// The PNG that installDemoPictures serves for `userId` (tests compare it).
std::string demoPicture(const std::string &userId);

} // namespace tavro_test
