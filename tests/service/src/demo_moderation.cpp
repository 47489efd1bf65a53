// Demo participants that obey the room's moderator (see demo_moderation.h).
#include "tavro_test/demo_moderation.h"
#include "tavro_test/demo.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavro_test {

namespace {

// These mark a mute request's kind and a kick-out message; readRequest compares them exactly with
// the xmlns attribute text.
const char kAudioNs[] = "http://jitsi.org/jitmeet/audio";
const char kVideoNs[] = "http://jitsi.org/jitmeet/video";
const char kEjectNs[] = "http://igniterealtime.org/protocol/eject";

// Empty for a missing attribute or a null element, so callers can look up attributes on children
// that may be absent.
std::string attr(const tinyxml2::XMLElement *e, const char *name)
{
    const char *v = e ? e->Attribute(name) : nullptr;
    return v ? v : "";
}

// The whole text when c is absent, e.g. before("a@b", '/') gives "a@b".
std::string before(const std::string &text, char c)
{
    const size_t at = text.find(c);
    return at == std::string::npos ? text : text.substr(0, at);
}

// Empty when c is absent, so an address without '/' has no resource.
std::string after(const std::string &text, char c)
{
    const size_t at = text.find(c);
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A request read from a frame.
struct Request {
    // A kick-out leaves mute and id unset; only mute requests are answered.
    enum Kind { MuteAudio, MuteVideo, Kickout } kind = MuteAudio;
    bool mute = false;
    std::string id;       // of the iq
    std::string room;     // bare address of the room
    std::string resource; // the target's resource in the room
};

// Reads a remote mute or kick-out to a room occupant; nothing for any other
// frame.
std::optional<Request> readRequest(const std::string &text)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        return std::nullopt;
    }
    const tinyxml2::XMLElement *root = doc.RootElement();
    Request r;
    const std::string to = attr(root, "to");
    r.room = before(to, '/');
    r.resource = after(to, '/');
    if (r.resource.empty() || r.room.find("@conference.") == std::string::npos) {
        return std::nullopt;
    }
    const std::string name = root->Name();
    if (name == "iq" && attr(root, "type") == "set") {
        const tinyxml2::XMLElement *mute = root->FirstChildElement("mute");
        const std::string ns = attr(mute, "xmlns");
        if (mute == nullptr || (ns != kAudioNs && ns != kVideoNs)) {
            return std::nullopt;
        }
        r.kind = ns == kAudioNs ? Request::MuteAudio : Request::MuteVideo;
        // No text, or any text other than exactly true, means unmute.
        r.mute = mute->GetText() != nullptr && std::string(mute->GetText()) == "true";
        r.id = attr(root, "id");
        return r;
    }
    // A message counts as a kick-out only through a body element in the eject namespace; the
    // body's text is ignored.
    if (name == "message") {
        const tinyxml2::XMLElement *body = root->FirstChildElement("body");
        if (body != nullptr && attr(body, "xmlns") == kEjectNs) {
            r.kind = Request::Kickout;
            return r;
        }
    }
    return std::nullopt;
}

// The owner's user id of a conference number in the demo data set.
std::string ownerOf(const std::string &number)
{
    // Meetings are searched before the accounts' personal meeting numbers; the result is empty
    // when neither has the number.
    const DemoData &data = demoData();
    for (const DemoMeeting &m : data.meetings) {
        if (m.number == number) {
            return m.ownerId;
        }
    }
    for (const DemoAccount &a : data.accounts) {
        if (a.meetingNumber == number) {
            return a.userId;
        }
    }
    return std::string();
}

// Answers in the target occupant's name: an empty result when allowed, otherwise a cancel-type
// not-allowed error.
std::string iqAnswer(const std::string &id, const std::string &from, const std::string &to, bool allowed)
{
    std::string text = "<iq xmlns=\"jabber:client\" type=\"" + std::string(allowed ? "result" : "error") + "\" id=\"" +
                       id + "\" from=\"" + from + "\" to=\"" + to + "\"";
    if (allowed) {
        return text + "/>";
    }
    return text + "><error type=\"cancel\"><not-allowed xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>";
}

} // namespace

struct DemoModeration::State {
    ConferenceService *service = nullptr;
    RoomRouter *router = nullptr;
    Focus *focus = nullptr;
    DemoParticipants *demo = nullptr;
    std::vector<DemoParticipant> people;

    std::mutex mutex;
    std::condition_variable idle;
    bool stopping = false;
    int running = 0; // hooks at work; the destructor waits for them

    // Marks a hook at work; false once the object is going.
    bool enter()
    {
        // Checking stopping and counting under one lock means no new hook can start once the
        // destructor has set stopping.
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) {
            return false;
        }
        ++running;
        return true;
    }
    void leave()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Wakes the destructor when the last hook still at work has finished.
        if (--running == 0) {
            idle.notify_all();
        }
    }
    std::map<std::string, std::string> namedModerator;                      // room -> address named by a notice
    // An entry is copied from people on a participant's first change and then holds its current
    // mute flags, so later presences report them.
    std::map<std::pair<std::string, std::string>, DemoParticipant> changed; // (room, resource) -> as now

    // A moderator named by a notice wins, matching the sender's full address, occupant address, or
    // the same local part ignoring case. Without one, the owner of the conference number decides,
    // and only the first member whose local part is the owner's id counts. Failing both, the first
    // member listed is moderator.
    bool isModerator(const RoomMember &sender, const std::vector<RoomMember> &members)
    {
        std::string named;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = namedModerator.find(sender.room);
            if (it != namedModerator.end()) {
                named = it->second;
            }
        }
        if (!named.empty()) {
            return named == sender.jid || named == sender.occupant ||
                   lower(before(named, '@')) == lower(before(sender.jid, '@'));
        }
        // The room's local part is the conference number; e.g. if the data set lists number
        // 9000001 with owner 10001, a member 10001@… on the sender's connection is moderator.
        const std::string owner = lower(ownerOf(before(sender.room, '@')));
        for (const RoomMember &m : members) {
            if (!owner.empty() && lower(before(m.jid, '@')) == owner) {
                return m.connection == sender.connection;
            }
        }
        return !members.empty() && members.front().connection == sender.connection;
    }

    void onFrame(int id, const std::string &text)
    {
        const std::optional<Request> request = readRequest(text);
        if (!request) {
            return;
        }
        // The sender must be this connection's member of the very room the frame addresses;
        // otherwise no answer is sent.
        const std::optional<RoomMember> sender = router->member(id);
        if (!sender || sender->room != request->room) {
            return;
        }
        // Only targets that DemoParticipants currently shows in the room are handled; a
        // participant during its away turn is ignored.
        const std::vector<std::string> present = demo->present(request->room);
        if (std::find(present.begin(), present.end(), request->resource) == present.end()) {
            return;
        }
        const std::vector<RoomMember> members = router->members(request->room);
        const std::string target = request->room + "/" + request->resource;
        const bool allowed = isModerator(*sender, members);
        // Mute requests are answered to the sender whether or not they are allowed; a refused
        // request changes nothing.
        if (request->kind != Request::Kickout) {
            service->push(id, iqAnswer(request->id, target, sender->jid, allowed));
        }
        if (!allowed) {
            return;
        }
        // The copy is taken under the lock, and the pushes below run without it.
        DemoParticipant who;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto key = std::make_pair(request->room, request->resource);
            auto it = changed.find(key);
            if (it == changed.end()) {
                auto person = std::find_if(people.begin(), people.end(), [&](const DemoParticipant &p) {
                    return p.media.resource == request->resource;
                });
                if (person == people.end()) {
                    return;
                }
                it = changed.emplace(key, *person).first;
            }
            if (request->kind == Request::MuteAudio) {
                it->second.audioMuted = request->mute;
            } else if (request->kind == Request::MuteVideo) {
                it->second.videoMuted = request->mute;
            }
            who = it->second;
        }
        for (const RoomMember &m : members) {
            // A kick-out removes the participant's sources and sends unavailable to every member;
            // a mute resends its presence with the new flags to every member, the sender included.
            if (request->kind == Request::Kickout) {
                focus->sendSourceRemove(m.connection, who.media);
                service->push(m.connection, "<presence xmlns=\"jabber:client\" from=\"" + target + "\" to=\"" + m.jid +
                                                "\" type=\"unavailable\"/>");
            } else {
                service->push(m.connection, demoPresence(who, request->room, m.jid));
            }
        }
    }

    void onNotice(const std::string &kind, const ConferenceService::Fields &fields)
    {
        // Only moderator notices carrying both room and jid are kept; a later one replaces the
        // room's earlier one.
        if (kind != "moderator") {
            return;
        }
        auto room = fields.find("room");
        auto jid = fields.find("jid");
        if (room != fields.end() && jid != fields.end()) {
            std::lock_guard<std::mutex> lock(mutex);
            namedModerator[room->second] = jid->second;
        }
    }

    void onLeave(const RoomMember &member)
    {
        // State is dropped only once the router lists nobody in the room, so a room that empties
        // falls back to the owner rules and default mute flags.
        if (!router->members(member.room).empty()) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        namedModerator.erase(member.room);
        for (auto it = changed.begin(); it != changed.end();) {
            it = it->first.first == member.room ? changed.erase(it) : std::next(it);
        }
    }
};

DemoModeration::DemoModeration(ConferenceService &service, RoomRouter &router, Focus &focus, DemoParticipants &demo,
                               int demoParticipants)
    : m_state(std::make_shared<State>())
{
    m_state->service = &service;
    m_state->router = &router;
    m_state->focus = &focus;
    m_state->demo = &demo;
    m_state->people = tavro_test::demoParticipants(demoParticipants);
    // Each hook holds its own reference to the state, so the state outlives this object for as
    // long as the service or router keeps the hooks; enter() makes them do nothing once
    // destruction starts.
    std::shared_ptr<State> state = m_state;
    service.addFrameHook([state](int id, const std::string &text) {
        if (state->enter()) {
            state->onFrame(id, text);
            state->leave();
        }
    });
    service.addNoticeHook([state](const std::string &kind, const ConferenceService::Fields &fields) {
        if (state->enter()) {
            state->onNotice(kind, fields);
            state->leave();
        }
    });
    router.addLeaveHook([state](const RoomMember &member) {
        if (state->enter()) {
            state->onLeave(member);
            state->leave();
        }
    });
}

DemoModeration::~DemoModeration()
{
    // Sets stopping under the mutex, then waits until every hook that entered has left; the wait
    // releases the mutex so those hooks can take it in leave().
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->stopping = true;
    m_state->idle.wait(lock, [this] { return m_state->running == 0; });
}

} // namespace tavro_test
