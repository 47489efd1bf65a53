// Demo mode of the local conference service: participants that fill every
// joined room, so that a new user sees a living conference. Test
// infrastructure only.
//
// When the first client joins a room, up to three demo participants are in
// it: each is a room occupant (room "/" its resource) with a room presence
// (nickname, user id, role "NONE", mute flags, statistics and its media
// sources) and a camera and microphone that the focus announces like any
// other participant's (stream resource "-stream", tracks resource "-video"
// and "-audio"; with ServiceOptions::demoShareInterval the first of them
// also a screen, see demo_share.h). Every client that joins receives their presence, and the
// focus's session-initiate carries their sources. The last of them comes and
// goes: after each interval it leaves (an unavailable presence to every
// member and a source-remove from the focus) or returns (its presence and a
// source-add); either way the focus then sends the room its stage
// notification. A room that its last client leaves forgets its demo
// participants; the next join fills it anew. The service's other modules are
// told who of them is in a room with the notices that the router raises for
// its members ("joined" and "left": room, jid, occupant), so that the REST
// side counts them as members (a grant may name one).
//
// Threads: the router's join and leave hooks (the service's I/O thread), the
// focus's session start (under the focus's lock) and the demo's own timer
// thread share the state behind one mutex, which is never held while a
// frame is pushed, a notice is raised or the focus is called. The object must be destroyed
// before the focus and the router it was given; its destructor stops the
// timer thread.
#pragma once

#include "tavro_test/conference_service.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavro_test {

struct DemoParticipant {
    FocusParticipant media; // resource and sources
    std::string userId;
    std::string nickname;
    bool audioMuted = false;
    bool videoMuted = false;
};

// The demo participants, in order; the first `count` (at most three) take
// part, and the last of those comes and goes.
std::vector<DemoParticipant> demoParticipants(int count);

// A demo participant's room presence to `to`, from its address in `room`.
std::string demoPresence(const DemoParticipant &participant, const std::string &room, const std::string &to);

class DemoParticipants {
public:
    // options.demoParticipants (0 to 8; 0: the object does nothing) and
    // options.demoRejoinInterval.
    DemoParticipants(ConferenceService &service, RoomRouter &router, Focus &focus, const ServiceOptions &options);
    ~DemoParticipants();
    DemoParticipants(const DemoParticipants &) = delete;
    DemoParticipants &operator=(const DemoParticipants &) = delete;

    // The resources of the demo participants in the room now.
    std::vector<std::string> present(const std::string &room) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread; // the timer of the comings and goings
};

} // namespace tavro_test
