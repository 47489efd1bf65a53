// Demo participants of the local conference service (see demo_participants.h).
#include "tavro_test/demo_participants.h"
#include "tavro_test/demo_share.h"

#include <tinyxml2.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace tavro_test {

namespace {

using Clock = std::chrono::steady_clock;

// The second XMLPrinter argument selects compact output, so a frame is printed without
// indentation.
std::string print(const tinyxml2::XMLDocument &doc)
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    return printer.CStr();
}

// Creates the element in the parent's document and appends it after any existing children; ns and
// text are optional.
tinyxml2::XMLElement *addChild(tinyxml2::XMLElement *parent, const char *name, const char *ns = nullptr,
                               const std::string *text = nullptr)
{
    tinyxml2::XMLElement *child = parent->GetDocument()->NewElement(name);
    if (ns != nullptr) {
        child->SetAttribute("xmlns", ns);
    }
    if (text != nullptr) {
        child->SetText(text->c_str());
    }
    parent->InsertEndChild(child);
    return child;
}

// A presence that tells `to` the occupant has left the room.
std::string unavailable(const std::string &occupant, const std::string &to)
{
    return "<presence xmlns=\"jabber:client\" from=\"" + occupant + "\" to=\"" + to + "\" type=\"unavailable\"/>";
}

// A demo participant's own address: a demo user of the room's server.
std::string demoJid(const DemoParticipant &participant, const std::string &room)
{
    std::string domain = room.substr(room.find('@') + 1);
    // Strips a leading conference. label only.
    if (domain.rfind("conference.", 0) == 0) {
        domain = domain.substr(std::string("conference.").size());
    }
    return participant.userId + "@" + domain + "/" + participant.media.resource;
}

} // namespace

std::vector<DemoParticipant> demoParticipants(int count)
{
    // A camera without a retransmission source: the signalling library takes
    // the last video source of a stream as its camera.
    static const DemoParticipant all[] = {
        {{"ep-demo-grace", 21001, 21002, 0, 0}, "20001", "Grace Lin", false, false},
        {{"ep-demo-omar", 22001, 22002, 0, 0}, "20002", "Omar Haddad", true, false},
        {{"ep-demo-ines", 23001, 23002, 0, 0}, "20003", "Ines Moreau", false, false},
        // More only on request (--demo-participants), for a full screen of tiles.
        {{"ep-demo-kenji", 24001, 24002, 0, 0}, "20004", "Kenji Sato", false, false},
        {{"ep-demo-lena", 25001, 25002, 0, 0}, "20005", "Lena Vogel", false, false},
        {{"ep-demo-malik", 26001, 26002, 0, 0}, "20006", "Malik Osei", false, false},
        {{"ep-demo-nora", 27001, 27002, 0, 0}, "20007", "Nora Lindqvist", false, false},
        {{"ep-demo-pablo", 28001, 28002, 0, 0}, "20008", "Pablo Ruiz", false, false},
    };
    // The count is clamped to the table: a negative count gives none, 3 gives the first three, and
    // anything above eight gives all eight.
    const int n = std::clamp(count, 0, static_cast<int>(std::size(all)));
    return std::vector<DemoParticipant>(all, all + n);
}

// Builds a presence from the occupant room/resource to `to`, carrying the user id, nickname, mute
// flags, fixed statistics and media sources.
std::string demoPresence(const DemoParticipant &participant, const std::string &room, const std::string &to)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *presence = doc.NewElement("presence");
    doc.InsertEndChild(presence);
    presence->SetAttribute("xmlns", "jabber:client");
    presence->SetAttribute("from", (room + "/" + participant.media.resource).c_str());
    presence->SetAttribute("to", to.c_str());
    tinyxml2::XMLElement *x = addChild(presence, "x", "http://igniterealtime.org/protocol/ofmeet");
    const std::string agent = "demo participant";
    const std::string role = "NONE";
    const std::string audio = participant.audioMuted ? "true" : "false";
    const std::string video = participant.videoMuted ? "true" : "false";
    addChild(x, "user-agent", "http://jitsi.org/jitmeet/user-agent", &agent);
    addChild(x, "userId", nullptr, &participant.userId);
    addChild(x, "configRole", nullptr, &role);
    addChild(x, "nick", "http://jabber.org/protocol/nick", &participant.nickname);
    addChild(x, "audiomuted", "http://jitsi.org/jitmeet/audio", &audio);
    addChild(x, "videomuted", "http://jitsi.org/jitmeet/video", &video);
    tinyxml2::XMLElement *stats = addChild(x, "stats", "http://jitsi.org/jitmeet/stats");
    const std::pair<const char *, const char *> figures[] = {{"bitrate_download", "1820"},
                                                             {"bitrate_upload", "940"},
                                                             {"packetLoss_total", "0"},
                                                             {"packetLoss_download", "0"},
                                                             {"packetLoss_upload", "0"}};
    for (const auto &figure : figures) {
        tinyxml2::XMLElement *stat = addChild(stats, "stat");
        stat->SetAttribute("name", figure.first);
        stat->SetAttribute("value", figure.second);
    }
    tinyxml2::XMLElement *media = addChild(x, "media", "http://estos.de/ns/mjs");
    const std::pair<const char *, uint32_t> sources[] = {{"audio", participant.media.audioSsrc},
                                                         {"video", participant.media.videoSsrc}};
    for (const auto &source : sources) {
        // A source whose SSRC is 0 is left out of the media list.
        if (source.second != 0) {
            tinyxml2::XMLElement *element = addChild(media, "source");
            element->SetAttribute("type", source.first);
            element->SetAttribute("ssrc", std::to_string(source.second).c_str());
            element->SetAttribute("direction", "sendrecv");
        }
    }
    // The room's record: a demo user of the room's server.
    addOccupantItem(presence, demoJid(participant, room), "participant");
    return print(doc);
}

struct DemoParticipants::State {
    ConferenceService *service = nullptr;
    RoomRouter *router = nullptr;
    Focus *focus = nullptr;
    std::vector<DemoParticipant> people;
    // The gap between two turns of a room; the constructor replaces it from the options.
    std::chrono::milliseconds interval{20000};

    struct Room {
        std::vector<bool> present;  // by position in `people`
        Clock::time_point nextTurn; // when the last one leaves or returns
        std::vector<bool> told;     // who the service's other modules were told is in
    };

    // Guards rooms and stopping; people and interval are set before any hook or the thread starts,
    // and are only read afterwards.
    mutable std::mutex mutex;
    // Held while the service's other modules are told who is in a room
    // (taken before `mutex`, and held while the notices run), so that what
    // they are told follows the changes in order.
    std::mutex tellMutex;
    // Wakes run() when a room is added or the object stops, so it can recompute its next wake-up.
    std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, Room> rooms;

    // ---- needs mutex ----
    Room &roomOf(const std::string &name)
    {
        // A new room starts with every participant present and none told, and its first turn comes
        // one interval from now.
        auto found = rooms.find(name);
        if (found == rooms.end()) {
            Room room;
            room.present.assign(people.size(), true);
            room.told.assign(people.size(), false);
            room.nextTurn = Clock::now() + interval;
            found = rooms.emplace(name, std::move(room)).first;
            changed.notify_all();
        }
        return found->second;
    }
    // The media and user ids of those present, in the order of people.
    std::vector<FocusRoomParticipant> mediaOf(const Room &room) const
    {
        std::vector<FocusRoomParticipant> out;
        for (size_t i = 0; i < people.size(); ++i) {
            if (room.present[i]) {
                out.push_back({people[i].media, people[i].userId});
            }
        }
        return out;
    }

    // ---- without the mutex ----
    // Tells the service's other modules who of the demo participants joined
    // or left the room since they were last told ("joined", "left": room,
    // jid, occupant), as the router does for its members; all of those told
    // in leave when the room is forgotten (`forget`). Not from where the
    // room is filled: the focus may fill it under its own lock, and the
    // notices reach modules that call the focus.
    void tell(const std::string &name, bool forget)
    {
        // tellMutex serialises whole tell calls, so two threads that diff the same room one after
        // the other also send their notices in that order. The diff of told against present is
        // made under mutex, and the notices go out after it is released.
        std::lock_guard<std::mutex> telling(tellMutex);
        std::vector<std::pair<bool, const DemoParticipant *>> changes;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto found = rooms.find(name);
            if (found == rooms.end()) {
                return;
            }
            Room &room = found->second;
            for (size_t i = 0; i < people.size(); ++i) {
                // Forgetting counts everyone as out, so each participant who was told in gets a
                // left notice; e.g. told {in, in, out} sends two.
                const bool in = room.present[i] && !forget;
                if (room.told[i] != in) {
                    room.told[i] = in;
                    changes.emplace_back(in, &people[i]);
                }
            }
            // The room is erased in the same locked step, so a later join creates a fresh room.
            if (forget) {
                rooms.erase(found);
            }
        }
        // The pointers into people stay valid because people is changed only in the constructor.
        for (const auto &change : changes) {
            const DemoParticipant &who = *change.second;
            service->notice(change.first ? "joined" : "left", {{"room", name},
                                                               {"jid", demoJid(who, name)},
                                                               {"occupant", name + "/" + who.media.resource}});
        }
    }
    void onJoin(const RoomMember &member);
    void onLeave(const RoomMember &member);
    void run();
    void turn(const std::string &room, const DemoParticipant &who, bool returning);
};

void DemoParticipants::State::onJoin(const RoomMember &member)
{
    // Copies who is present under the lock, creating the room on the first join unless the focus
    // already has. It then tells the other modules and sends only the joining member a presence
    // for each present participant.
    std::vector<DemoParticipant> here;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) {
            return;
        }
        const Room &room = roomOf(member.room);
        for (size_t i = 0; i < people.size(); ++i) {
            if (room.present[i]) {
                here.push_back(people[i]);
            }
        }
    }
    tell(member.room, false);
    for (const auto &person : here) {
        service->push(member.connection, demoPresence(person, member.room, member.jid));
    }
}

void DemoParticipants::State::onLeave(const RoomMember &member)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) {
            return;
        }
    }
    // The room is forgotten only when the router lists no members left; its next join starts over
    // with everyone present.
    if (!router->members(member.room).empty()) {
        return;
    }
    tell(member.room, true);
}

void DemoParticipants::State::turn(const std::string &room, const DemoParticipant &who, bool returning)
{
    // Runs without mutex, after run() has already flipped the flag. For a return the presence
    // precedes the source-add; for a departure the source-remove precedes the unavailable
    // presence.
    for (const RoomMember &member : router->members(room)) {
        if (returning) {
            service->push(member.connection, demoPresence(who, room, member.jid));
            focus->sendSourceAdd(member.connection, who.media);
        } else {
            focus->sendSourceRemove(member.connection, who.media);
            service->push(member.connection, unavailable(room + "/" + who.media.resource, member.jid));
        }
    }
    // The stage update and the notices follow only after every member has been sent its frames.
    focus->sendStage(room);
    tell(room, false);
}

void DemoParticipants::State::run()
{
    // The lock is held while scanning, and released only while turns are sent and while waiting.
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        // The rooms whose turn has come; the last participant changes sides.
        std::vector<std::pair<std::string, bool>> due;
        // With no room due, it sleeps until the earliest nextTurn, or an hour at most.
        Clock::time_point next = Clock::now() + std::chrono::hours(1);
        const Clock::time_point now = Clock::now();
        for (auto &entry : rooms) {
            Room &room = entry.second;
            if (room.nextTurn <= now) {
                // Only the last participant in people alternates; e.g. with a 20-second interval
                // it leaves 20 s after the room appears and returns 20 s later.
                const bool returning = !room.present.back();
                room.present.back() = returning;
                room.nextTurn = now + interval;
                due.emplace_back(entry.first, returning);
            }
            next = std::min(next, room.nextTurn);
        }
        if (!due.empty()) {
            // Unlocked because turn() calls the router and the focus, and tell() takes tellMutex
            // before mutex; holding mutex here would invert that order.
            lock.unlock();
            for (const auto &change : due) {
                turn(change.first, people.back(), change.second);
            }
            lock.lock();
            // Rescans at once, since time has passed while the turns were sent.
            continue;
        }
        // A notify from roomOf or the destructor cuts the wait short.
        changed.wait_until(lock, next);
    }
}

DemoParticipants::DemoParticipants(ConferenceService &service, RoomRouter &router, Focus &focus,
                                   const ServiceOptions &options)
    : m_state(std::make_shared<State>())
{
    m_state->service = &service;
    m_state->router = &router;
    m_state->focus = &focus;
    m_state->people = demoParticipants(options.demoParticipants);
    // The first participant gets the screen SSRC only when sharing is enabled by a positive
    // interval.
    if (!m_state->people.empty() && options.demoShareInterval.count() > 0) {
        m_state->people.front().media.screenSsrc = kDemoShareScreenSsrc; // see DemoShare
    }
    // At least 1 ms, so a zero or negative option still gives a positive period between turns.
    m_state->interval = std::max(options.demoRejoinInterval, std::chrono::milliseconds(1));
    // With no participants, nothing is hooked and no thread starts; the destructor then finds the
    // thread not joinable.
    if (m_state->people.empty()) {
        return;
    }
    std::shared_ptr<State> state = m_state;
    // The focus asks while it builds a session-initiate, before the join
    // hook below runs: the room is filled from whichever comes first.
    focus.setRoomParticipants([state](const std::string &room) {
        // Returns nobody once stopping; otherwise the room is created here, so the later join hook
        // finds it already filled.
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->stopping ? std::vector<FocusRoomParticipant>() : state->mediaOf(state->roomOf(room));
    });
    // The hooks hold the state by shared pointer; after stopping, onJoin and onLeave return at
    // once.
    router.addJoinHook([state](const RoomMember &member) { state->onJoin(member); });
    router.addLeaveHook([state](const RoomMember &member) { state->onLeave(member); });
    // The thread shares the same state and is joined by the destructor.
    m_thread = std::thread([state] { state->run(); });
}

DemoParticipants::~DemoParticipants()
{
    {
        // Setting stopping and notifying under the mutex means run() sees the flag before it can
        // wait again.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
        m_state->changed.notify_all();
    }
    if (m_thread.joinable()) {
        m_thread.join();
        // The focus callback is cleared only after the thread has ended, and only when a thread
        // was started, which is exactly when the callback was set.
        m_state->focus->setRoomParticipants(nullptr);
    }
}

std::vector<std::string> DemoParticipants::present(const std::string &room) const
{
    // The resources of the participants present now; empty for a room with no entry.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<std::string> out;
    auto found = m_state->rooms.find(room);
    if (found != m_state->rooms.end()) {
        for (const auto &participant : m_state->mediaOf(found->second)) {
            out.push_back(participant.media.resource);
        }
    }
    return out;
}

} // namespace tavro_test
