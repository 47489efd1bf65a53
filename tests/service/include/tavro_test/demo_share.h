// Demo mode of the local conference service: the first demo participant
// shares a screen and draws on it, so that a user sees a shared screen and
// its annotation from the viewer's side. Test infrastructure only.
//
// With ServiceOptions::demoShareInterval above zero, the first demo
// participant ("ep-demo-grace") announces a screen source beside its camera
// (DemoParticipants does that), and once its room has clients the focus's
// stage shows that screen. Then, once per interval, every member of the
// room receives from the participant's room address the annotation messages
// a sharing client sends: "create" with its layer size 1920x1080, a red
// circle as "Annotate" segments, a text ("Annotate Text") and, two thirds
// into the interval, a clear. Whoever joins meets the next round's
// "create"; replay requests are not answered.
//
// Threads: its own timer thread pushes the frames and calls the focus and
// the router; the router's leave hook runs on the service's I/O thread. One
// mutex guards the rooms it knows, never held while a frame is pushed or
// the focus is called. Destroy it before the service, router, focus and
// demo participants it was given; its destructor stops the thread.
#pragma once

#include "tavro_test/conference_service.h"
#include "tavro_test/demo_participants.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavro_test {

// The screen source's ssrc of the sharing demo participant.
constexpr uint32_t kDemoShareScreenSsrc = 21004;

// A group-chat annotation message to `to` from `from`, as a sharing client
// sends it: `action` ("create", "message", ...) with its `url` field.
std::string annotationMessage(const std::string &from, const std::string &to, const std::string &action,
                              const std::string &url);
// The annotation messages of one round to `to` from `from`, in order: the
// "create", the circle's segments, the text (the clear follows later).
std::vector<std::string> demoAnnotationRound(const std::string &from, const std::string &to);
// The clear to `to` from `from`.
std::string demoAnnotationClear(const std::string &from, const std::string &to);

class DemoShare {
public:
    // Does nothing when options.demoShareInterval is zero or there are no
    // demo participants.
    DemoShare(ConferenceService &service, RoomRouter &router, Focus &focus, DemoParticipants &demo,
              const ServiceOptions &options);
    ~DemoShare();
    DemoShare(const DemoShare &) = delete;
    DemoShare &operator=(const DemoShare &) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace tavro_test
