// Demo accounts that answer calls (see demo_calls.h).
#include "tavro_test/demo_calls.h"

#include <tinyxml2.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

namespace tavro_test {

namespace {

const char kRingingNs[] = "http://igniterealtime.org/protocol/ringing";

// Returns an empty string for a null element or a missing attribute, so callers compare against
// text without null checks.
std::string attr(const tinyxml2::XMLElement *e, const char *name)
{
    const char *v = e ? e->Attribute(name) : nullptr;
    return v ? v : "";
}

std::string bareOf(const std::string &jid)
{
    return jid.substr(0, jid.find('/'));
}

// Replaces only &, <, > and the double quote, which are the characters that matter inside the
// double-quoted attributes and text this file builds.
std::string escape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A call word read from a frame.
struct Word {
    std::string to;
    std::string type;
    std::string roomId;
    std::string nickname;
    // Read with a default of 0 when the attribute is absent or not an integer.
    int isCaller = 0;
};

// Accepts only a <message> root whose first <call> child carries the ringing namespace; any parse
// failure or other frame yields nullopt, so onFrame ignores it.
std::optional<Word> readWord(const std::string &text)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr ||
        std::string(doc.RootElement()->Name()) != "message") {
        return std::nullopt;
    }
    const tinyxml2::XMLElement *call = doc.RootElement()->FirstChildElement("call");
    if (call == nullptr || attr(call, "xmlns") != kRingingNs) {
        return std::nullopt;
    }
    Word w;
    w.to = attr(doc.RootElement(), "to");
    w.type = attr(call, "type");
    w.roomId = attr(call, "roomID");
    w.nickname = attr(call, "nickname");
    w.isCaller = call->IntAttribute("isCaller", 0);
    return w;
}

std::string wordText(const std::string &from, const std::string &to, const std::string &type, const std::string &roomId,
                     const std::string &nickname, int callType, int isCaller, const std::string &meetPassword)
{
    const std::string domain = to.substr(to.find('@') == std::string::npos ? to.size() : to.find('@') + 1);
    std::string text = "<message xmlns=\"jabber:client\" type=\"chat\" from=\"" + escape(from) + "\" to=\"" +
                       escape(to) + "\"><call xmlns=\"" + kRingingNs + "\" type=\"" + escape(type) + "\"";
    // Types containing "processed" carry only the type attribute. Any other type also gets the
    // room and nickname, and "invite" or "reject" types add their own extra fields.
    if (type.find("processed") == std::string::npos) {
        text += " roomID=\"" + escape(roomId) + "\" resource=\"" + escape(roomId + "@" + bareOf(domain)) +
                "\" nickname=\"" + escape(nickname) + "\"";
        if (type.find("invite") != std::string::npos) {
            text += " callType=\"" + std::to_string(callType) + "\" createTime=\"0\"";
        }
        if (type.find("reject") != std::string::npos) {
            text += " isCaller=\"" + std::to_string(isCaller) + "\"";
        }
        if (!meetPassword.empty()) {
            text += " meetPassword=\"" + escape(meetPassword) + "\"";
        }
    }
    return text + "/></message>";
}

// A leaving occupant sends a bare unavailable presence. A joining one carries the peer's userId
// and nickname, with audio unmuted and video muted.
std::string presenceText(const std::string &occupant, const std::string &to, const DemoCallPeer &peer, bool leaving)
{
    if (leaving) {
        return "<presence xmlns=\"jabber:client\" from=\"" + occupant + "\" to=\"" + to + "\" type=\"unavailable\"/>";
    }
    return "<presence xmlns=\"jabber:client\" from=\"" + occupant + "\" to=\"" + to +
           "\"><x xmlns=\"http://igniterealtime.org/protocol/ofmeet\"><userId>" + peer.userId +
           "</userId><configRole>NONE</configRole><nick xmlns=\"http://jabber.org/protocol/nick\">" +
           escape(peer.nickname) +
           "</nick><audiomuted xmlns=\"http://jitsi.org/jitmeet/audio\">false</audiomuted>"
           "<videomuted xmlns=\"http://jitsi.org/jitmeet/video\">true</videomuted></x></presence>";
}

} // namespace

const std::vector<DemoCallPeer> &demoCallPeers()
{
    // Each peer's answer mode decides how onFrame replies to its invites.
    static const std::vector<DemoCallPeer> peers = {
        {"10021", "ann", "Ann Answer", DemoCallAnswer::AcceptAndJoin},
        {"10022", "bill", "Bill Busy", DemoCallAnswer::Busy},
        {"10023", "rita", "Rita Refuse", DemoCallAnswer::Reject},
        {"10024", "nora", "Nora Silent", DemoCallAnswer::NoAnswer},
    };
    return peers;
}

// If several accounts are named "demo", the last one wins; with none, the peers get accounts but
// no contacts.
void addDemoCallPeers(DemoData &data)
{
    std::string demoUser;
    for (const DemoAccount &a : data.accounts) {
        if (a.userName == "demo") {
            demoUser = a.userId;
        }
    }
    for (const DemoCallPeer &p : demoCallPeers()) {
        DemoAccount account;
        account.userId = p.userId;
        account.userName = p.login;
        account.password = p.login + "-demo";
        account.nickname = p.nickname;
        account.email = p.login + "@example.com";
        // Derived from the userId without its first character, e.g. "10021" gives phone
        // "1380000021" and meeting number "8000021".
        account.phone = "138000" + p.userId.substr(1);
        account.meetingNumber = "800" + p.userId.substr(1);
        account.alwaysOnline = true;
        data.accounts.push_back(account);
        if (!demoUser.empty()) {
            data.contacts.push_back({demoUser, p.userId});
            data.contacts.push_back({p.userId, demoUser});
        }
    }
}

std::string DemoCalls::deviceOf(const std::string &userId, const std::string &domain)
{
    return userId + "@" + domain + "/demo-call";
}

// Shared between the frame hook, which reaches it through a weak_ptr, and the timer thread, which
// keeps it alive until it exits.
struct DemoCalls::State {
    ConferenceService *service = nullptr;
    RoomRouter *router = nullptr;
    DemoCallOptions options;

    struct Task {
        std::chrono::steady_clock::time_point when;
        std::function<void()> run;
        std::string key; // caller address "|" peer id: a withdrawal cancels it
    };

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<Task> tasks;

    // Wakes the timer so it can pick up a task that is now due earlier than the one it was waiting
    // for.
    void schedule(std::chrono::milliseconds after, std::string key, std::function<void()> run)
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back({std::chrono::steady_clock::now() + after, std::move(run), std::move(key)});
        wake.notify_all();
    }

    // Matches the key exactly, so the "|stay" tasks scheduled after a join are not removed by a
    // caller's reject.
    void cancel(const std::string &key)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = tasks.begin(); it != tasks.end();) {
            it = it->key == key ? tasks.erase(it) : std::next(it);
        }
    }

    // Pushes a frame to every connection of `to` (bare) or that one (full).
    int deliver(const std::string &to, const std::string &text)
    {
        // Counts only pushes that succeed, so 0 means the frame reached nobody.
        int reached = 0;
        for (int id : service->connections()) {
            const std::optional<WsConnection> conn = service->connection(id);
            if (!conn) {
                continue;
            }
            const std::string jid = RoomRouter::connectionJid(*conn);
            if ((jid == to || bareOf(jid) == to) && service->push(id, text)) {
                ++reached;
            }
        }
        return reached;
    }

    // Replies on behalf of a demo peer. Invites schedule an answer, rejects withdraw it, and joins
    // make an accepting peer appear in the room and later leave.
    void onFrame(int id, const std::string &text)
    {
        const std::optional<Word> word = readWord(text);
        if (!word) {
            return;
        }
        const DemoCallPeer *peer = nullptr;
        const std::string toUser = word->to.substr(0, word->to.find('@'));
        for (const DemoCallPeer &p : demoCallPeers()) {
            if (p.userId == toUser) {
                peer = &p;
            }
        }
        const std::optional<WsConnection> conn = service->connection(id);
        if (peer == nullptr || !conn) {
            return;
        }
        const std::string caller = RoomRouter::connectionJid(*conn);
        // The domain comes from the connection's "domain" query parameter and is empty if that
        // parameter is absent.
        const std::string domain = conn->query.count("domain") ? conn->query.at("domain") : std::string();
        const std::string device = DemoCalls::deviceOf(peer->userId, domain);
        const std::string key = caller + "|" + peer->userId;
        // Copied by value so the scheduled lambdas below own their data and do not point into the
        // frame.
        const DemoCallPeer who = *peer;
        const Word w = *word;

        if (w.type.find("invite") != std::string::npos) {
            std::string answer;
            switch (who.answer) {
            case DemoCallAnswer::AcceptAndJoin:
                answer = wordText(device, caller, "accept", w.roomId, who.nickname, 0, 0, "");
                break;
            case DemoCallAnswer::Busy:
                // Busy echoes the caller's own nickname from the invite, while the other answers
                // use the peer's nickname.
                answer = wordText(device, caller, "busy", w.roomId, w.nickname, 0, 0, "");
                break;
            case DemoCallAnswer::Reject:
                answer = wordText(device, caller, "reject", w.roomId, who.nickname, 0, 0, "");
                break;
            case DemoCallAnswer::NoAnswer:
                // A silent peer schedules nothing, so the caller gets no reply.
                return;
            }
            // Delayed by answerDelay and keyed by caller and peer, so a reject arriving first
            // cancels the answer.
            schedule(options.answerDelay, key, [this, caller, answer]() { deliver(caller, answer); });
        } else if (w.type.find("reject") != std::string::npos) {
            cancel(key);
        } else if (w.type.find("join") != std::string::npos && who.answer == DemoCallAnswer::AcceptAndJoin) {
            const std::optional<RoomMember> member = router->member(id);
            if (!member || member->room.rfind(w.roomId + "@", 0) != 0) {
                return;
            }
            const std::string room = member->room;
            const std::string occupant = room + "/demo-call";
            for (const RoomMember &m : router->members(room)) {
                // Sent to every current member of the room, each addressed to that member's own
                // jid.
                service->push(m.connection, presenceText(occupant, m.jid, who, false));
            }
            // The leave is sent after options.stay to whoever is in the room at that time.
            schedule(options.stay, key + "|stay", [this, room, occupant, who]() {
                for (const RoomMember &m : router->members(room)) {
                    service->push(m.connection, presenceText(occupant, m.jid, who, true));
                }
            });
        }
    }

    // Scans the list for the earliest task. The loop re-checks after every wake, so spurious
    // wakeups and newly scheduled earlier tasks are handled.
    void runTimer()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            if (tasks.empty()) {
                wake.wait(lock);
                continue;
            }
            auto next = tasks.begin();
            for (auto it = tasks.begin(); it != tasks.end(); ++it) {
                if (it->when < next->when) {
                    next = it;
                }
            }
            if (next->when > std::chrono::steady_clock::now()) {
                wake.wait_until(lock, next->when);
                continue;
            }
            // Moved out before erase, which invalidates the iterator.
            std::function<void()> run = std::move(next->run);
            tasks.erase(next);
            // Unlocked while the task runs, because tasks call deliver, and schedule and cancel
            // lock the same non-recursive mutex.
            lock.unlock();
            run();
            lock.lock();
        }
    }
};

DemoCalls::DemoCalls(ConferenceService &service, RoomRouter &router, DemoCallOptions options)
    : m_state(std::make_shared<State>())
{
    m_state->service = &service;
    m_state->router = &router;
    m_state->options = options;
    std::weak_ptr<State> weak = m_state;
    // The hook holds only a weak_ptr, so it does not keep State alive. Once stopping is set, or
    // State is gone, frames are ignored.
    service.addFrameHook([weak](int id, const std::string &text) {
        if (std::shared_ptr<State> state = weak.lock()) {
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->stopping) {
                    return;
                }
            }
            // Called after the lock is released, because onFrame may call schedule and cancel,
            // which take the mutex again.
            state->onFrame(id, text);
        }
    });
    m_thread = std::thread([state = m_state]() { state->runTimer(); });
}

DemoCalls::~DemoCalls()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
        // Dropping queued tasks makes the timer exit without running them; join then waits for any
        // task already running.
        m_state->tasks.clear();
        m_state->wake.notify_all();
    }
    m_thread.join();
}

int DemoCalls::sendWord(const std::string &from, const std::string &to, const std::string &type,
                        const std::string &roomId, const std::string &nickname, int callType, int isCaller,
                        const std::string &meetPassword)
{
    // Returns how many connections of `to` received the frame.
    return m_state->deliver(to, wordText(from, to, type, roomId, nickname, callType, isCaller, meetPassword));
}

} // namespace tavro_test
