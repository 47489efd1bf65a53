// REST side of the local conference service: every route of the REST client
// library, answered from a data set with realistic JSON. The answers change
// with the requests (sessions, meetings, contacts, passwords, running
// conferences with their moderator, lock, recording, stage and layout).
// A change of the stage, the layout or the selected positions is told to
// the room side as the notice "stage" (room and the changed fields:
// "stageJid" and "screen", "splitScreen", or "participants"). A hands-up
// answer ("agree", "refuse") is taken only for a hand that is up; a wrong
// moderator password is refused with 703. The room side reports who is in
// each room (notices "joined" and "left"). A room has one moderator: when a
// join, a claim or a grant moves the role, the room is told the new one
// (notice "moderator": room, jid); the moderator grants it only to a member
// of the room (otherwise 701). When the room's moderator left and that
// address is not in the room on another connection, the room is told that
// it has none (notice "lostModerator": room, the moderator's jid); the role
// stays recorded under that address. The phone route takes any number
// of an optional "+" then digits, "*" and "#" (at most 32 characters).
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
//
// Closing warnings: every "tick" notice (optional field "now", milliseconds
// since the epoch) raises a "toClose" notice (room, the moderator's jid,
// value "15", "10" or "5") for each running meeting that has come within
// that many minutes of its end, once per meeting end. The demo program
// ticks; tests tick with the time they want.
void installRestRoutes(ConferenceService &service, const DemoData &data);

} // namespace tavro_test
