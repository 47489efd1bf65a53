// The demo participant who shares a screen and annotates it (see demo_share.h).
#include "tavro_test/demo_share.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>

namespace tavro_test {

namespace {

using Clock = std::chrono::steady_clock;

const char kAnnotateNs[] = "http://igniterealtime.org/protocol/annotate";
// The size that each round's create message announces; the circle is centred in it.
constexpr int kSharerWidth = 1920;
constexpr int kSharerHeight = 1080;
// The circle is drawn as this many straight strokes, one message each.
constexpr int kCircleSegments = 36;
constexpr std::chrono::milliseconds kStep{50}; // between two messages of a round

// Formats a coordinate pair as a JSON array, e.g. point(960, 540) gives "[960,540]".
std::string point(int x, int y)
{
    return "[" + std::to_string(x) + "," + std::to_string(y) + "]";
}

} // namespace

// Builds one compact groupchat message with an annotate child; action and url are written as
// given, so url holds either the canvas size or a JSON payload.
std::string annotationMessage(const std::string &from, const std::string &to, const std::string &action,
                              const std::string &url)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *message = doc.NewElement("message");
    doc.InsertEndChild(message);
    message->SetAttribute("xmlns", "jabber:client");
    message->SetAttribute("type", "groupchat");
    message->SetAttribute("from", from.c_str());
    message->SetAttribute("to", to.c_str());
    tinyxml2::XMLElement *annotate = doc.NewElement("annotate");
    annotate->SetAttribute("xmlns", kAnnotateNs);
    annotate->SetAttribute("action", action.c_str());
    annotate->SetAttribute("url", url.c_str());
    message->InsertEndChild(annotate);
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    return printer.CStr();
}

// Builds one round in sending order: a create message for 1920x1080, the 36 strokes of a circle of
// radius 260 around (960, 540), and a text label, 38 messages in all. Stroke i runs from at(i) to
// at(i+1); at(36), at angle 2π, lands back on at(0) and closes the circle. at(0) is [1220,540] and
// at(9) is [960,800].
std::vector<std::string> demoAnnotationRound(const std::string &from, const std::string &to)
{
    std::vector<std::string> round;
    round.push_back(
        annotationMessage(from, to, "create", std::to_string(kSharerWidth) + "x" + std::to_string(kSharerHeight)));
    const double pi = std::acos(-1.0);
    const int cx = kSharerWidth / 2;
    const int cy = kSharerHeight / 2;
    const int radius = 260;
    auto at = [&](int i) {
        const double angle = 2.0 * pi * i / kCircleSegments;
        return point(cx + static_cast<int>(std::lround(radius * std::cos(angle))),
                     cy + static_cast<int>(std::lround(radius * std::sin(angle))));
    };
    for (int i = 0; i < kCircleSegments; ++i) {
        round.push_back(annotationMessage(from, to, "message",
                                          "{\"message\":{\"mouse\":[" + at(i) + "," + at(i + 1) +
                                              "],\"penColor\":\"#ff0000\",\"penSize\":8,\"penType\":\"source-over\"},"
                                              "\"type\":\"Annotate\"}"));
    }
    // The label starts at (810, 190): 150 pixels left of the centre and 90 above the top of the
    // circle.
    round.push_back(annotationMessage(from, to, "message",
                                      "{\"message\":{\"mouse\":" + point(cx - 150, cy - radius - 90) +
                                          ",\"text\":\"Look at this\"},\"type\":\"Annotate Text\"}"));
    return round;
}

std::string demoAnnotationClear(const std::string &from, const std::string &to)
{
    return annotationMessage(from, to, "message", "{\"type\":\"ClearAnnotate\"}");
}

// Shared by the constructor, the worker thread and the leave hook; its pointers stay null when the
// demo is off.
struct DemoShare::State {
    ConferenceService *service = nullptr;
    RoomRouter *router = nullptr;
    Focus *focus = nullptr;
    DemoParticipants *demo = nullptr;
    std::string sharer; // the sharing participant's resource
    // Time from the start of one round to the start of the next.
    std::chrono::milliseconds interval{0};

    std::mutex mutex;
    std::condition_variable changed;
    // Set only by the destructor; every wait of the worker ends once it is set.
    bool stopping = false;
    std::set<std::string> staged; // rooms whose stage shows the screen

    // Waits until `when`; false when stopping.
    bool sleepUntil(Clock::time_point when)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // With a predicate, wait_until returns the predicate's value: true on a stop, even one set
        // before the call, and false at the deadline. A deadline already past returns at once.
        return !changed.wait_until(lock, when, [this] { return stopping; });
    }

    // The rooms with clients where the sharer is; a room seen for the first
    // time gets the screen on its stage.
    std::vector<std::string> sharingRooms()
    {
        std::vector<std::string> out;
        for (const std::string &room : router->rooms()) {
            const std::vector<std::string> here = demo->present(room);
            // A room counts only while it has clients and the demo list places the sharer in it.
            if (router->members(room).empty() || std::find(here.begin(), here.end(), sharer) == here.end()) {
                continue;
            }
            out.push_back(room);
            bool first = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // insert tells whether the room is new, so its stage is set once per filling;
                // setStage runs after the lock is released, so this mutex is not held while the
                // focus takes its own.
                first = staged.insert(room).second;
            }
            if (first) {
                // The current stage is copied so its other settings stay; only the staged jid and
                // the screen flag change.
                FocusStage stage = focus->stage(room);
                stage.stageJid = room + "/" + sharer;
                stage.screen = true;
                focus->setStage(room, stage);
            }
        }
        return out;
    }

    // Sends message `index` of a round (or the clear, index -1) to every
    // member of the rooms.
    void send(const std::vector<std::string> &rooms, int index)
    {
        for (const std::string &room : rooms) {
            const std::string from = room + "/" + sharer;
            for (const RoomMember &member : router->members(room)) {
                // Each member gets a copy addressed to its own jid; the whole round is rebuilt to
                // pick out one message.
                if (index < 0) {
                    service->push(member.connection, demoAnnotationClear(from, member.jid));
                } else {
                    service->push(member.connection,
                                  demoAnnotationRound(from, member.jid)[static_cast<std::size_t>(index)]);
                }
            }
        }
    }

    void run()
    {
        // The length of a round does not depend on the addresses, so empty ones give the count of
        // 38.
        const int steps = static_cast<int>(demoAnnotationRound("", "").size());
        Clock::time_point start = Clock::now();
        // start is the schedule base: message i goes out at start + 50 ms × i and the clear at
        // start + two thirds of the interval. With a 5000 ms interval the last message goes at
        // 1850 ms and the clear at 3333 ms; the next round starts one interval later, or 500 ms
        // later when no room shares.
        while (sleepUntil(start)) {
            // The rooms are read once per round, so a room that fills during a round is first
            // served in the next one.
            const std::vector<std::string> rooms = sharingRooms();
            for (int i = 0; i < steps && !rooms.empty(); ++i) {
                if (!sleepUntil(start + kStep * i)) {
                    return;
                }
                send(rooms, i);
            }
            if (!rooms.empty()) {
                if (!sleepUntil(start + interval * 2 / 3)) {
                    return;
                }
                send(rooms, -1);
            }
            start += rooms.empty() ? std::chrono::milliseconds(500) : interval;
        }
    }

    void onLeave(const RoomMember &member)
    {
        // A room is forgotten only once its last client has gone.
        if (!router->members(member.room).empty()) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        staged.erase(member.room); // a room filled anew starts with the default stage
    }
};

DemoShare::DemoShare(ConferenceService &service, RoomRouter &router, Focus &focus, DemoParticipants &demo,
                     const ServiceOptions &options)
    : m_state(std::make_shared<State>())
{
    const std::vector<DemoParticipant> people = demoParticipants(options.demoParticipants);
    // Without demo participants or a positive interval the pointers stay null, and neither the
    // hook nor the thread is set up.
    if (people.empty() || options.demoShareInterval.count() <= 0) {
        return;
    }
    m_state->service = &service;
    m_state->router = &router;
    m_state->focus = &focus;
    m_state->demo = &demo;
    // The first demo participant's media resource is the one that shares.
    m_state->sharer = people.front().media.resource;
    // Room enough for one round before the clear.
    m_state->interval = std::max(options.demoShareInterval, kStep * 100);
    std::shared_ptr<State> state = m_state;
    router.addLeaveHook([state](const RoomMember &member) {
        if (state->router != nullptr) {
            state->onLeave(member);
        }
    });
    m_thread = std::thread([state] { state->run(); });
}

DemoShare::~DemoShare()
{
    {
        // The flag is set under the mutex before the notify, so a worker about to wait still sees
        // it.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
        m_state->changed.notify_all();
    }
    // Not joinable when the constructor returned early.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace tavro_test
