// The SIP gateway of the local conference service: answers the call-out
// requests that clients send to the gateway the REST side names
// ("sip-gateway." domain). Test infrastructure only.
//
// A dial (an iq with a Rayo "dial", its "to" the dial text) from a room
// member adds a participant to the member's room: an occupant
// (room "/ep-gw-" and a number) whose nickname is the dial text when it
// names a protocol ("sip:...", "h323:..."), else the dialled number (the
// part before "@", as the phone route answered it). Every member receives
// its presence, and members that join later do too. A hang-up (a Rayo
// "hangup" whose header JvbHandUpName is a dial text) removes that
// participant: every member receives its unavailable presence. Both are
// answered with an iq result.
//
// Threads: the service's frame hook and the router's join and leave hooks
// share one mutex, never held while a frame is pushed. The object must be
// destroyed before the service and the router it was given; it stops
// acting then.
#pragma once

#include "tavro_test/conference_service.h"
#include "tavro_test/room_router.h"

#include <memory>
#include <string>
#include <vector>

namespace tavro_test {

struct GatewayCall {
    std::string room;     // the room's bare address
    std::string dial;     // the dial's "to"
    std::string resource; // the participant's resource in the room
    std::string nickname;
};

class SipGateway {
public:
    SipGateway(ConferenceService &service, RoomRouter &router);
    ~SipGateway();
    SipGateway(const SipGateway &) = delete;
    SipGateway &operator=(const SipGateway &) = delete;

    // The calls in progress, oldest first.
    std::vector<GatewayCall> calls() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tavro_test
