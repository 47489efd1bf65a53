// REST side of the local conference service: every route of the REST client
// library, answered from a data set with realistic JSON. The answers change
// with the requests (sessions, meetings, contacts, passwords, running
// conferences with their moderator, lock, recording, stage and layout).
// Test infrastructure only.
#pragma once

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"

#include <string>

namespace tavro_test {

// Addresses that the create-or-join answers name, for the room and focus
// modules: the focus and the video bridge of the message server `domain`.
std::string restFocusJid(const std::string &domain);
std::string restBridgeJid(const std::string &domain);

// Registers every REST route for `data` on `service`. Routes whose path
// names an id (a user, a meeting, a room, a recording, a phone number, a
// keep-alive session) are registered for the ids of the data set and for
// those that later requests create.
void installRestRoutes(ConferenceService &service, const DemoData &data);

} // namespace tavro_test
