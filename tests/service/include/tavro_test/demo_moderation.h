// Demo mode of the local conference service: the demo participants obey the
// room's moderator. Test infrastructure only.
//
// A remote mute (an iq "set" with a "mute" child in the Jitsi audio or video
// namespace) or a kick-out (a chat message whose body is in the eject
// namespace) addressed to a demo participant's address in the room, sent by
// the room's moderator, acts as a real client would:
// - mute: the participant's flag takes the requested value, the sender gets
//   the iq result and every member of the room receives the participant's
//   new room presence;
// - kick-out: every member receives a source-remove of its streams from the
//   focus and its unavailable presence.
// The same request from any other member is answered with a "not-allowed"
// error (a mute) or ignored (a kick-out), and changes nothing.
// The room's moderator, as far as the room side can know it: the last
// member that a "moderator" notice named, else the member (in joining order)
// who owns the meeting by the demo data set, else the first member.
// A change is told to the clients in the room; one that joins later sees the
// demo participants as the demo starts them.
//
// Threads: the service's frame hook and notice hook and the router's leave
// hook share one mutex, never held while a frame is pushed or the focus is
// called. The object must be destroyed before the service, router, focus
// and demo participants it was given.
#pragma once

#include "tavro_test/conference_service.h"
#include "tavro_test/demo_participants.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

#include <memory>

namespace tavro_test {

class DemoModeration {
public:
    DemoModeration(ConferenceService &service, RoomRouter &router, Focus &focus, DemoParticipants &demo,
                   int demoParticipants);
    ~DemoModeration();
    DemoModeration(const DemoModeration &) = delete;
    DemoModeration &operator=(const DemoModeration &) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tavro_test
