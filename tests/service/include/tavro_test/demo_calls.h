// Demo mode of the local conference service: demo accounts that answer calls
// between users, and a hook that speaks call words for anyone. Test
// infrastructure only.
//
// A call word is a chat message with a "call" child in the ringing namespace.
// An "invite" sent to one of the answering accounts (to its bare or any full
// address) is answered from that account's demo device (uid "@" domain
// "/demo-call") after the answer delay:
// - the accepting account answers "accept" (the room and its own nickname);
//   the caller's "join" then brings it into the caller's room for the stay
//   time: every member receives its room presence, and afterwards its
//   unavailable presence;
// - the busy account answers "busy" with the room and nickname of the invite;
// - the refusing account answers "reject" (isCaller 0);
// - the silent account never answers.
// A "reject" from the caller (isCaller 1) before the answer cancels it.
//
// sendWord sends any word as any address, for tests of what a client does
// with words it must not follow.
//
// Threads: the service's frame hook (its I/O thread) and the object's own
// timer thread share the state behind one mutex, never held while a frame is
// pushed. The object must be destroyed before the service and router it was
// given; its destructor stops the timer thread.
#pragma once

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/room_router.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavro_test {

enum class DemoCallAnswer { AcceptAndJoin, Busy, Reject, NoAnswer };

struct DemoCallPeer {
    std::string userId;
    std::string login;
    std::string nickname;
    DemoCallAnswer answer;
};

// The answering accounts, one per answer.
const std::vector<DemoCallPeer> &demoCallPeers();

// Adds the answering accounts to `data` (online all the time, in the demo
// user's contacts and the demo user in theirs).
void addDemoCallPeers(DemoData &data);

struct DemoCallOptions {
    std::chrono::milliseconds answerDelay{1500};
    std::chrono::milliseconds stay{20000};
};

class DemoCalls {
public:
    DemoCalls(ConferenceService &service, RoomRouter &router, DemoCallOptions options = {});
    ~DemoCalls();
    DemoCalls(const DemoCalls &) = delete;
    DemoCalls &operator=(const DemoCalls &) = delete;

    // Sends one call word from `from` (any address) to `to` (a bare address:
    // every connection of that user; a full one: that connection). The
    // number of connections it reached.
    int sendWord(const std::string &from, const std::string &to, const std::string &type, const std::string &roomId,
                 const std::string &nickname, int callType = 0, int isCaller = 0, const std::string &meetPassword = "");

    // The demo device's address of an answering account on `domain`.
    static std::string deviceOf(const std::string &userId, const std::string &domain);

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace tavro_test
