// REST routes of the local conference service. State lives in one RestState
// shared by the handlers; the handlers run on the service's I/O threads and
// take RestState::mutex for every read and write. Routes that requests create
// are registered after that mutex is released.
#include "tavro_test/rest_routes.h"
#include "tavro_test/demo_meetings.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace tavro_test {

std::string restFocusJid(const std::string &domain)
{
    return "focus@auth." + domain + "/focus";
}
// A component address with no node or resource, only a prefix in front of the domain; createOrJoin
// sends it to clients as "vb".
std::string restBridgeJid(const std::string &domain)
{
    return "jitsi-videobridge." + domain;
}

namespace {

// ---- JSON text -------------------------------------------------------------

std::string quote(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                // Eight bytes hold the six characters of the escape, the four hex digits and the
                // terminating NUL.
                char buf[8];
                std::snprintf(buf, sizeof(buf), "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

// Members of one JSON object, written in the order they are added.
class Obj {
public:
    Obj &str(const char *key, const std::string &value) { return raw(key, quote(value)); }
    Obj &num(const char *key, long long value) { return raw(key, std::to_string(value)); }
    Obj &flag(const char *key, bool value) { return raw(key, value ? "true" : "false"); }
    // Appends one member as key:value. The key is always quoted, but the value is inserted as
    // given, so it must already be valid JSON; str, num and flag produce such text. A comma goes
    // before every member except the first. A key added twice is written twice.
    Obj &raw(const char *key, const std::string &json)
    {
        if (!text_.empty())
            text_ += ",";
        text_ += quote(key) + ":" + json;
        return *this;
    }
    // Wraps the members in braces; an Obj with no members gives "{}".
    std::string json() const { return "{" + text_ + "}"; }

private:
    std::string text_;
};

// Joins items that are already encoded as JSON with commas and no spaces; an empty vector gives
// "[]".
std::string array(const std::vector<std::string> &items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out + "]";
}

// The success envelope: mcode and code are both 200, and obj is inserted raw, JSON null by
// default. listMeetings puts its total count in msg instead of "success". Callers of
// moderatorCheck detect success by searching the body for the text "\"mcode\":200", so that exact
// spelling matters.
HttpResponse ok(const std::string &objJson = "null", const std::string &msg = "success")
{
    HttpResponse r;
    r.body = "{\"mcode\":200,\"code\":200,\"msg\":" + quote(msg) + ",\"obj\":" + objJson + "}";
    return r;
}

// The failure envelope has the same shape as ok: the code goes into both mcode and code, the
// message is quoted, and obj is always null.
HttpResponse fail(int code, const std::string &msg)
{
    HttpResponse r;
    r.body = "{\"mcode\":" + std::to_string(code) + ",\"code\":" + std::to_string(code) + ",\"msg\":" + quote(msg) +
             ",\"obj\":null}";
    return r;
}

// Upper-cases byte by byte through the C locale functions. The unsigned char cast keeps bytes
// above 127 within the range toupper accepts. User ids are stored upper case, and every lookup
// passes through this function first.
std::string upper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The same byte-wise conversion as upper. It produces the endpoint name in loginAnswer and the
// case-folded text that contains compares.
std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A case-insensitive substring test. An empty part always matches, because finding an empty string
// returns position 0.
bool contains(const std::string &text, const std::string &part)
{
    return lower(text).find(lower(part)) != std::string::npos;
}

// A missing key and a key with an empty value both give an empty string; login and handsUp use
// hasQueryKey where they need to tell the two apart.
std::string queryValue(const HttpRequest &request, const char *key)
{
    auto it = request.query.find(key);
    return it == request.query.end() ? std::string() : it->second;
}

bool hasQueryKey(const HttpRequest &request, const char *key)
{
    return request.query.count(key) != 0;
}

// The last segment of the request path.
std::string lastSegment(const HttpRequest &request)
{
    // Returns the text after the final '/'; a path with no slash is returned whole, and a path
    // ending in '/' gives an empty string. For example, "/clientApi/users/ABC" gives "ABC".
    size_t slash = request.path.rfind('/');
    return slash == std::string::npos ? request.path : request.path.substr(slash + 1);
}

// The user id of an XMPP address: the part before "@".
std::string userOfJid(const std::string &jid)
{
    // When there is no '@', find returns npos and substr(0, npos) keeps the whole text, so a bare
    // user id passes through unchanged. isModerator relies on this to accept either form.
    return jid.substr(0, jid.find('@'));
}

// True for a non-empty run of ASCII digits. With allowPlus, a leading '+' is accepted only when
// something follows it, so "+" fails and "+12" passes. No length bound is applied here.
bool isNumber(const std::string &text, bool allowPlus)
{
    if (text.empty())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            continue;
        if (allowPlus && i == 0 && text[i] == '+' && text.size() > 1)
            continue;
        return false;
    }
    return true;
}

// Computes MD5 through OpenSSL's EVP_Digest and writes it as lowercase hex: 16 digest bytes become
// 32 characters. Each snprintf writes two digits plus NUL into buf[3].
std::string md5Hex(const std::string &text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char buf[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(buf, sizeof(buf), "%02x", digest[i]);
        hex += buf;
    }
    return hex;
}

// Wall-clock milliseconds since the epoch. The value follows system clock changes and is not
// monotonic.
long long nowMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Seconds after local midnight of a time in milliseconds.
int localSecondOfDay(long long millis)
{
    // Uses POSIX localtime_r, so the result depends on the process's time zone. For 09:30:15 local
    // time the result is 9*3600 + 30*60 + 15 = 34215. It is used only to fill cycleStart for
    // data-set meetings whose cycle is 1.
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// ---- state -----------------------------------------------------------------

// The most videos a meeting of any account may ask for (the login answer's
// "videoNum"); a larger request does not fit the service.
constexpr unsigned kVideoLimit = 9;

// One per user, kept in RestState::accounts under the upper-case user id. lastLogin is set by
// loginAnswer and feeds getUser's lastTime and accessToken. clientType is replaced on each login.
// At install, ownerPassword is copied into the personal meeting; later changes made through
// updateUser go to that meeting, not to this record.
struct Account {
    DemoAccount demo;
    std::string meetPassword;  // personal meeting
    std::string ownerPassword; // personal meeting's moderator password
    std::string createTime;
    long long lastLogin = 0;
    std::string clientType = "pc-win";
};

// In every list this file builds, the owner comes first with "CRUO" and the others follow.
struct Member {
    std::string userId;
    std::string owner; // "CRUO" for the owner, "NONE" otherwise
};

// id is the key in routes ("p-" plus the user for personal meetings, "r-" plus a counter for
// created ones, otherwise the data set's id). number names the room, keys RestState::running and
// appears in the in-conference routes. startMillis is in milliseconds. lengthSeconds is 0 for
// personal meetings, and dueClosingWarnings skips those. The cycle fields are passed to
// meetingOccursOn and echoed back in meetingJson.
struct Meeting {
    std::string id;
    std::string number;
    std::string title;
    std::string ownerId;
    std::string meetPassword;
    std::string ownerPassword;
    long long startMillis = 0;
    unsigned lengthSeconds = 3600;
    unsigned cycle = 0, cycleDmy = 0, cycleStart = 0;
    long long cycleEndDay = 0;
    std::string type = "CTA0"; // reserved; "CTF1" for a personal meeting
    std::string autoRecord = "CRAC";
    long long createMillis = 0, updateMillis = 0;
    std::vector<Member> members;
};

// The live side of a conference, created by createOrJoin's first successful join; the code here
// never erases one. moderatorJid holds a full member address. participants lets earlier joiners
// back into a locked room. recordJid is non-empty only while a recording runs. handsUp keeps
// raised hands in order, each address at most once.
struct Running {
    std::string moderatorJid;
    std::set<std::string> participants;
    bool locked = false;
    std::string recordJid;
    std::string recordRule;
    long long recordStart = 0;
    std::string stageJid;
    bool stageScreen = false;
    std::string splitScreen = "0";
    std::string selected;
    std::vector<std::string> handsUp;
};

// startAt and endAt are seconds since the epoch, unlike the millisecond times of Meeting.
struct Recording {
    std::string id, userId, conferenceId, conferenceNum, title, rule, status;
    unsigned startAt = 0, endAt = 0;
};

// Shared by all handlers and hooks. Every member except service and domain, which are set once at
// install, is read and written only while mutex is held. Pointers returned by the meeting lookups
// point into the meetings vector, so they become invalid after a push_back or erase; handlers use
// them only within one locked call.
struct RestState {
    std::mutex mutex;
    ConferenceService *service = nullptr;
    std::string domain;                                                 // the message server
    std::map<std::string, Account> accounts;                            // by user id
    std::vector<Meeting> meetings;                                      // personal meetings first
    std::map<std::string, std::map<std::string, std::string>> contacts; // owner -> contact -> nickname
    std::map<std::string, Running> running;                             // by conference number
    std::vector<Recording> recordings;
    std::set<std::string> online; // users with a session
    // Serves both the "r-" id and the room number of a meeting that saveMeeting creates.
    int nextMeeting = 1;
    int nextAnonymous = 1;
    int nextRecording = 1;
    // Closing warnings sent, by room: for the meeting end they were sent for,
    // the minutes already announced.
    std::map<std::string, std::pair<long long, std::set<int>>> closingWarned;
    // Who is in each room now, as the room side reports it (notices "joined"
    // and "left"), by the room's address: one entry per member connection.
    struct InRoom {
        std::string jid;      // the member's own address: uid "@" domain "/" endpoint
        std::string occupant; // its address in the room: room "/" endpoint
    };
    // Keyed by the full room address from roomJid, not by the bare number. The joined/left hook
    // erases a room's entry when its list becomes empty.
    std::map<std::string, std::vector<InRoom>> inRoom;

    // Upper-cases the id, so any spelling of a user finds the account. The returned pointer stays
    // valid across later inserts, because std::map does not move its elements.
    Account *account(const std::string &userId)
    {
        auto it = accounts.find(upper(userId));
        return it == accounts.end() ? nullptr : &it->second;
    }
    // A linear scan that returns the first meeting with this id, or null.
    Meeting *meetingById(const std::string &id)
    {
        for (Meeting &m : meetings)
            if (m.id == id)
                return &m;
        return nullptr;
    }
    Meeting *meetingByNumber(const std::string &number)
    {
        for (Meeting &m : meetings)
            if (m.number == number)
                return &m;
        return nullptr;
    }
    // Compares ownerId exactly, so callers must pass the upper-case id.
    Meeting *personalMeeting(const std::string &userId)
    {
        for (Meeting &m : meetings)
            if (m.type == "CTF1" && m.ownerId == userId)
                return &m;
        return nullptr;
    }
    // Returns the id itself when no account exists, so member lists and contacts still get a name
    // for an unknown user.
    std::string nickname(const std::string &userId)
    {
        Account *a = account(userId);
        return a ? a->demo.nickname : userId;
    }
    // Matches either the stored address exactly, or the user part of that address compared
    // case-insensitively with the given text. A handler that gets only a user id therefore passes:
    // moderator "bob@host/pc-bob" and argument "BOB" match because upper("bob") == "BOB". With no
    // room or no moderator the answer is false, so an empty argument never matches an empty
    // moderator.
    bool isModerator(const std::string &room, const std::string &jidOrUser)
    {
        auto it = running.find(room);
        if (it == running.end() || it->second.moderatorJid.empty())
            return false;
        return it->second.moderatorJid == jidOrUser || upper(userOfJid(it->second.moderatorJid)) == upper(jidOrUser);
    }
};

using State = std::shared_ptr<RestState>;

// The room of a conference number on the message server.
std::string roomJid(const RestState &s, const std::string &room)
{
    return room + "@conference." + s.domain;
}

// The moderator role is recorded, named and checked under a member's own
// address (uid "@" domain "/" endpoint), as the join names it. The member of
// a room named by its own address or by its address in the room (room "/"
// endpoint), as a grant names it: its own address, or empty when no member
// of the room answers to that name.
std::string memberAddress(const RestState &s, const std::string &room, const std::string &jid)
{
    // Every entry is first compared by full address, and only then by room occupant address, so a
    // name matching both forms resolves through the first. Either way the member's full address is
    // returned, because that is the form isModerator and createOrJoin compare against. An empty
    // name returns empty without scanning.
    auto members = s.inRoom.find(roomJid(s, room));
    if (members == s.inRoom.end() || jid.empty())
        return std::string();
    for (const RestState::InRoom &m : members->second)
        if (m.jid == jid)
            return m.jid;
    for (const RestState::InRoom &m : members->second)
        if (m.occupant == jid)
            return m.jid;
    return std::string();
}

// Routes that a handler wants registered once the state mutex is released.
using Later = std::vector<std::pair<std::string, std::string>>; // method, path

// ---- answers ---------------------------------------------------------------

std::string meetingJson(RestState &s, const Meeting &m)
{
    // Renders one meeting. The status is MSD0 when a Running entry exists for its number and MSA0
    // otherwise. Times are sent as decimal strings, while lengthTime is a number. Member names are
    // looked up at render time, so renaming an account shows up in every meeting. It takes a
    // non-const state because nickname is not const.
    std::vector<std::string> members;
    for (const Member &u : m.members) {
        members.push_back(Obj()
                              .str("mUserId", u.userId)
                              .str("mConferenceId", m.id)
                              .str("owner", u.owner)
                              .str("userName", s.nickname(u.userId))
                              .json());
    }
    const bool runningNow = s.running.count(m.number) != 0;
    return Obj()
        .str("mConferenceId", m.id)
        .str("cNumber", m.number)
        .str("status", runningNow ? "MSD0" : "MSA0")
        .str("title", m.title)
        .str("startTime", std::to_string(m.startMillis))
        .num("lengthTime", m.lengthSeconds)
        .num("number", 1)
        .str("meetPassword", m.meetPassword)
        .str("ownerPassword", m.ownerPassword)
        .num("cycle", m.cycle)
        .num("cycleDmy", m.cycleDmy)
        .str("cycleStartPre", std::to_string(m.cycleStart))
        .str("cycleEndDay", std::to_string(m.cycleEndDay))
        .num("layout", 0)
        .str("createTime", std::to_string(m.createMillis))
        .str("updateTime", std::to_string(m.updateMillis))
        .str("type", m.type)
        .num("notice", 0)
        .str("ownerUserId", m.ownerId)
        .raw("mConferenceUsers", array(members))
        .json();
}

// The contact's remark name when one is given, else the account's own nickname. The photo URL is
// built from the service's HTTPS port only when the account has a picture. onLine reflects
// membership in RestState::online.
std::string contactJson(RestState &s, const Account &a, const std::string &nick)
{
    return Obj()
        .str("mUserId", a.demo.userId)
        .str("userName", a.demo.nickname)
        .str("nickName", nick.empty() ? a.demo.nickname : nick)
        .flag("onLine", s.online.count(a.demo.userId) != 0)
        .str("tel", a.demo.phone)
        .str("photo", a.demo.picture == DemoAccount::Picture::None
                          ? std::string()
                          : "https://" + s.domain + ":" + std::to_string(s.service->httpsPort()) + "/photos/" +
                                a.demo.userId + ".png")
        .str("email", a.demo.email)
        .str("clientType", a.clientType)
        .json();
}

std::string recordingJson(const Recording &r, const std::string &domain)
{
    const std::string base = "https://" + domain + "/records/" + r.id;
    return Obj()
        .str("id", r.id)
        .str("resourceId", "res-" + r.id)
        .str("userId", r.userId)
        .str("conferenceId", r.conferenceId)
        .str("conferenceNum", r.conferenceNum)
        .str("conferenceTitle", r.title)
        .str("rule", r.rule)
        .str("fileDir", "/records/" + r.conferenceNum + "/" + r.id)
        .str("fileUrl", base + ".mp4")
        .str("pngUrl", base + ".png")
        .str("liveUrl", "")
        .str("publicLiveUrl", "")
        .str("status", r.status)
        .num("startAt", r.startAt)
        .num("endAt", r.endAt)
        .json();
}

// The login answer; starts a session and asks for its keep-alive route.
HttpResponse loginAnswer(RestState &s, Account &a, const std::string &clientType, Later &later)
{
    // The endpoint is "pc-" plus the lower-case id, so user "ALICE" gets "pc-alice". The
    // keep-alive path ends in this login's millisecond time, so each login asks for a new exact
    // route. The user is marked online before the answer is built.
    const long long now = nowMillis();
    const std::string endpoint = "pc-" + lower(a.demo.userId);
    a.lastLogin = now;
    a.clientType = clientType.empty() ? "pc-win" : clientType;
    s.online.insert(a.demo.userId);
    later.push_back({"GET", "/clientApi/keepAlive/" + a.demo.userId + "/" + endpoint + "/" + std::to_string(now)});
    // The TURN user name is an expiry one day later in epoch seconds, then ':' and the user id; it
    // matches the ttl of 86400 below. The credential is the MD5 hex of that name plus a fixed
    // suffix.
    const std::string turnUser = std::to_string(now / 1000 + 86400) + ":" + a.demo.userId;
    std::string ice = array({
        Obj().str("url", "stun:" + s.service->host() + ":3478").json(),
        Obj()
            .str("url", "turn:" + s.service->host() + ":3478?transport=udp")
            .str("username", turnUser)
            .str("credential", md5Hex(turnUser + ":turn-secret"))
            .json(),
    });
    // cNumber is empty for users without a personal meeting, such as anonymous guests.
    Meeting *personal = s.personalMeeting(a.demo.userId);
    return ok(Obj()
                  .num("currentTimeMillis", now)
                  .str("mUserId", a.demo.userId)
                  .str("mUserName", a.demo.nickname)
                  .str("messageServer", s.domain)
                  .str("messageServerPort", std::to_string(s.service->wssPort()))
                  .str("phone", a.demo.phone)
                  .str("email", a.demo.email)
                  .str("endpoint", endpoint)
                  .flag("hasRecord", true)
                  .str("cNumber", personal ? personal->number : "")
                  .str("photo", "https://" + s.domain + ":" + std::to_string(s.service->httpsPort()) + "/photos/" +
                                    a.demo.userId + ".png")
                  .str("logo", "")
                  .str("mainLogo", "")
                  .str("meetLogo", "")
                  .str("copyright", "Tavro demo service")
                  .num("videoNum", kVideoLimit)
                  .raw("turn", Obj().num("ttl", 86400).raw("iceServers", ice).json())
                  .json());
}

// Adds a meeting's own routes (detail and delete for each account, and the
// in-conference routes of its number).
void meetingRoutes(RestState &s, const Meeting &m, Later &later)
{
    // Per-account routes cover only the accounts that exist at this moment. With 3 accounts that
    // is 12 routes, plus the 7 number routes below, 19 in all. Nothing removes these routes when
    // the meeting is deleted; requests then fall through to the 401 answers of the handlers.
    for (const auto &entry : s.accounts) {
        later.push_back({"GET", "/clientApi/conferences/" + m.id + "/" + entry.first});
        later.push_back({"DELETE", "/clientApi/conferences/" + m.id + "/" + entry.first});
        later.push_back({"GET", "/clientApi/record/call/" + entry.first + "/" + m.number});
        later.push_back({"GET", "/clientApi/record/close/" + entry.first + "/" + m.number});
    }
    for (const char *prefix : {"/clientApi/stage/", "/clientApi/splitScreen/", "/clientApi/selectParticipants/",
                               "/clientApi/conferences/extend/", "/clientApi/handsUp/apply/",
                               "/clientApi/handsUp/agree/", "/clientApi/handsUp/refuse/"})
        later.push_back({"GET", prefix + m.number});
}

// ---- handlers ----------------------------------------------------------------

using Handler = HttpResponse (*)(RestState &, const HttpRequest &, Later &);

// Checks the username, then the password (missing and empty are treated alike), then clientType.
// The first account in map order whose user name, email or phone equals the given text decides the
// outcome; no other account is tried even if the password fails. Unknown users and wrong passwords
// get the same 601 answer.
HttpResponse login(RestState &s, const HttpRequest &q, Later &later)
{
    const std::string user = queryValue(q, "username");
    if (user.empty())
        return fail(106, "Username is null");
    if (!hasQueryKey(q, "password") || queryValue(q, "password").empty())
        return fail(107, "Passeord is null");
    if (queryValue(q, "clientType").empty())
        return fail(110, "Client type is null");
    for (auto &entry : s.accounts) {
        Account &a = entry.second;
        if (a.demo.userName == user || a.demo.email == user || a.demo.phone == user) {
            if (a.demo.password != queryValue(q, "password"))
                return fail(601, "Username or password error");
            return loginAnswer(s, a, queryValue(q, "clientType"), later);
        }
    }
    return fail(601, "Username or password error");
}

HttpResponse loginAnonymous(RestState &s, const HttpRequest &q, Later &later)
{
    const std::string nickname = queryValue(q, "nickname");
    if (nickname.empty())
        return fail(108, "Nickname is null");
    if (queryValue(q, "clientType").empty())
        return fail(110, "Client type is null");
    // The first guest gets "A00001". Past 99999 the id simply grows longer and still fits in 16
    // bytes. Guests have an empty password, which is how searchUsers leaves them out. The
    // per-account routes that install registers, such as the meeting list, are never added for
    // them.
    char id[16];
    std::snprintf(id, sizeof(id), "A%05d", s.nextAnonymous++);
    Account guest;
    guest.demo.userId = id;
    guest.demo.userName = id;
    guest.demo.nickname = nickname;
    Account &a = s.accounts[id] = guest;
    return loginAnswer(s, a, queryValue(q, "clientType"), later);
}

// Always succeeds without touching state; an unknown keep-alive path never reaches it, because
// only registered exact paths are routed here.
HttpResponse keepAlive(RestState &, const HttpRequest &, Later &)
{
    return ok();
}

HttpResponse createOrJoin(RestState &s, const HttpRequest &q, Later &)
{
    // j must contain an '@'. The user id is its part before the '@', upper-cased, and an empty r
    // means the caller's personal meeting.
    const std::string jid = queryValue(q, "j");
    if (jid.empty())
        return fail(102, "JID is null");
    if (jid.find('@') == std::string::npos)
        return fail(103, "JID is illegal");
    const std::string userId = upper(userOfJid(jid));
    std::string room = queryValue(q, "r");
    if (room.empty()) {
        Meeting *personal = s.personalMeeting(userId);
        if (!personal)
            return fail(114, "Conference number is null");
        room = personal->number;
    }
    Meeting *m = s.meetingByNumber(room);
    // An unknown room written only in digits reads as a missing conference (401); anything else is
    // an illegal number (408).
    if (!m)
        return isNumber(room, false) ? fail(401, "Conference is not exist") : fail(408, "Conference number is illegal");
    const bool owner = m->ownerId == userId;
    const std::string op = queryValue(q, "op");
    // A non-empty op must equal the owner password, or the join fails with 406 even when p is
    // right. Owners and op holders skip the meeting password check.
    const bool ownerPasswordGiven = !op.empty() && op == m->ownerPassword;
    if (!op.empty() && !ownerPasswordGiven)
        return fail(406, "Conference password error");
    if (!owner && !ownerPasswordGiven && !m->meetPassword.empty() && queryValue(q, "p") != m->meetPassword)
        return fail(406, "Conference password error");
    // operator[] creates the Running entry on the first successful join; this starts the
    // conference for meetingJson's status and for every moderator route. A locked room always
    // already has an entry, so the creation never meets the lock test.
    Running &r = s.running[room];
    if (r.locked && !owner && !ownerPasswordGiven && !r.participants.count(jid))
        return fail(403, "Conference is Locked");
    // The role goes to the first joiner when nobody holds it, and the owner or an op holder takes
    // it from anyone. Example: the moderator is "a@host/x" and the owner joins as "o@host/y";
    // moves is true, the room gets a "moderator" notice, and the owner's answer shows moderatorJid
    // "o@host/y".
    if (r.moderatorJid.empty() || owner || ownerPasswordGiven) {
        // A room has one moderator: when the role moves from someone else,
        // the room is told (the one who held it gives it up); the new
        // moderator learns it from this answer.
        const bool moves = !r.moderatorJid.empty() && r.moderatorJid != jid;
        r.moderatorJid = jid;
        if (moves)
            s.service->notice("moderator", {{"room", roomJid(s, room)}, {"jid", jid}});
    }
    // Recording the address lets this same address back in after the room is locked.
    r.participants.insert(jid);
    const bool moderator = r.moderatorJid == jid;
    // Four fixed bandwidth tiers, from 1920x1080 at 4096 down to 320x180 at 256, largest first.
    std::vector<std::string> rbwc = {
        Obj().num("width", 1920).num("height", 1080).num("bandwidth", 4096).json(),
        Obj().str("width", "1280").str("height", "720").str("bandwidth", "2048").json(),
        Obj().num("width", 640).num("height", 360).num("bandwidth", 512).json(),
        Obj().num("width", 320).num("height", 180).num("bandwidth", 256).json(),
    };
    // Only the current moderator sees the owner password in op. md5MeetPass carries the meeting
    // password as MD5 hex, empty when there is none.
    return ok(Obj()
                  .str("videoBandwidth", "2048")
                  .str("op", moderator ? m->ownerPassword : "")
                  .str("moderatorJid", r.moderatorJid)
                  .str("vb", restBridgeJid(s.domain))
                  .str("focusJid", restFocusJid(s.domain))
                  .str("title", m->title)
                  .str("resolution", "720")
                  .str("gw", "sip-gateway." + s.domain)
                  .str("withAudio", "true")
                  .str("r", room)
                  .flag("withVideo", true)
                  .str("videoEncoding", "VP8")
                  .str("audioEncoding", "opus")
                  .str("md5MeetPass", m->meetPassword.empty() ? "" : md5Hex(m->meetPassword))
                  .str("stageJid", r.stageJid)
                  .str("maxViewNum", "9")
                  .str("conferenceType", m->type == "CTF1" ? "3" : "2") // 3: the fixed personal meeting
                  .str("record", r.recordJid)
                  .raw("rules", Obj().str("autoRecord", m->autoRecord).json())
                  .raw("rbwc", array(rbwc))
                  .json());
}

// Checks run in order: room, target j, running conference, then whether the requester named by i
// is moderator (user id or full address). The target must resolve through memberAddress; the
// resolved full address becomes the moderator and the room is sent a "moderator" notice.
HttpResponse grantAdmin(RestState &s, const HttpRequest &q, Later &)
{
    const std::string room = queryValue(q, "r"), jid = queryValue(q, "j"), userId = queryValue(q, "i");
    if (room.empty())
        return fail(114, "Conference number is null");
    if (jid.empty())
        return fail(104, "Authorized user JID is null");
    if (!s.running.count(room))
        return fail(420, "Conference is not in progress");
    if (!s.isModerator(room, userId))
        return fail(507, "Current user is not moderator");
    // Only to someone in the room: the request carries no proof of who asks,
    // and an address that is not there would leave the room without a
    // moderator it can reach.
    const std::string moderator = memberAddress(s, room, jid);
    if (moderator.empty())
        return fail(701, "Authorized user is not in the conference");
    s.running[room].moderatorJid = moderator;
    s.service->notice("moderator", {{"room", roomJid(s, room)}, {"jid", moderator}});
    return ok();
}

// Anyone who presents the owner password can make address j the moderator of a running conference.
// Unlike grantAdmin, the address is taken as given and is not looked up among the room's members.
HttpResponse getModerator(RestState &s, const HttpRequest &q, Later &)
{
    const std::string room = queryValue(q, "r"), jid = queryValue(q, "j"), password = queryValue(q, "p");
    if (room.empty())
        return fail(114, "Conference number is null");
    if (password.empty())
        return fail(115, "Moderator password is null");
    Meeting *m = s.meetingByNumber(room);
    if (!m)
        return fail(401, "Conference is not exist");
    if (!s.running.count(room))
        return fail(420, "Conference is not in progress");
    if (password != m->ownerPassword)
        return fail(703, "Moderator password error");
    s.running[room].moderatorJid = jid;
    s.service->notice("moderator", {{"room", roomJid(s, room)}, {"jid", jid}});
    return ok();
}

HttpResponse listMeetings(RestState &s, const HttpRequest &q, Later &)
{
    // The user comes from the path, and the query must carry count and page as digit strings. An
    // absent page fails with 127, because isNumber rejects an empty string.
    const std::string userId = upper(lastSegment(q));
    if (!s.account(userId))
        return fail(603, "User is not exist");
    const std::string count = queryValue(q, "count"), page = queryValue(q, "page");
    if (count.empty())
        return fail(125, "Count is null");
    if (!isNumber(count, false))
        return fail(126, "Count must be a number");
    if (!isNumber(page, false))
        return fail(127, "Page must be a number");
    const std::string type = queryValue(q, "type"), date = queryValue(q, "date"), status = queryValue(q, "status"),
                      search = queryValue(q, "search");
    // Only the length and the '-' at positions 4 and 7 are checked here; meetingOccursOn
    // interprets the date.
    if (!date.empty() && (date.size() != 10 || date[4] != '-' || date[7] != '-'))
        return fail(129, "Date format is illegal");
    std::vector<Meeting> found;
    for (const Meeting &m : s.meetings) {
        bool member = false;
        for (const Member &u : m.members)
            member = member || u.userId == userId;
        if (!member)
            continue;
        const bool mine = m.ownerId == userId;
        // Kinds as the caller sees them: its own personal meeting is CTF1, meetings it reserved
        // are CTA0, and everything else, including other users' personal meetings, is CTOT. The
        // type filter compares against this kind, not against the stored type.
        std::string kind = m.type == "CTF1" ? "CTF1" : (mine ? "CTA0" : "CTOT");
        if (m.type == "CTF1" && !mine)
            kind = "CTOT";
        if (!type.empty() && kind != type)
            continue;
        // A repeating meeting is listed on each day it takes place, with
        // that day's start.
        long long start = m.startMillis;
        // Personal meetings ignore the date filter and keep their stored start.
        if (!date.empty() && m.type != "CTF1") {
            int64_t occurrence = 0;
            if (!meetingOccursOn(m.startMillis, m.cycle, m.cycleDmy, m.cycleEndDay, date, &occurrence))
                continue;
            start = occurrence;
        }
        if (status == "MSA0" && s.running.count(m.number))
            continue;
        if (status == "MSD0" && !s.running.count(m.number))
            continue;
        // The title is searched case-insensitively, while the number must contain the text
        // exactly.
        if (!search.empty() && !contains(m.title, search) && m.number.find(search) == std::string::npos)
            continue;
        // found holds copies, so replacing startMillis with an occurrence's start leaves the
        // stored meeting unchanged.
        found.push_back(m);
        found.back().startMillis = start;
    }
    // stable_sort keeps storage order among equal starts, so personal meetings, which are stored
    // first, stay ahead of others that start at the same time.
    std::stable_sort(found.begin(), found.end(),
                     [](const Meeting &a, const Meeting &b) { return a.startMillis < b.startMillis; });
    // A count of 0 returns every match, and page 0 counts as page 1. With count=10 and page=2,
    // indices 10 to 19 are kept. The msg field reports the number of matches before paging.
    const size_t perPage = std::stoul(count), pageNo = std::max<unsigned long>(1, std::stoul(page));
    std::vector<std::string> items;
    for (size_t i = 0; i < found.size(); ++i) {
        if (perPage != 0 && (i < (pageNo - 1) * perPage || i >= pageNo * perPage))
            continue;
        items.push_back(meetingJson(s, found[i]));
    }
    return ok(array(items), std::to_string(found.size()));
}

// The id is the segment after the prefix; the user segment of the path is not read.
HttpResponse meetingDetail(RestState &s, const HttpRequest &q, Later &)
{
    // /clientApi/conferences/<meeting id>/<user id>
    const std::string rest = q.path.substr(std::string("/clientApi/conferences/").size());
    const std::string id = rest.substr(0, rest.find('/'));
    Meeting *m = s.meetingById(id);
    if (!m)
        return fail(401, "Conference is not exist");
    return ok(meetingJson(s, *m));
}

// Personal meetings are refused, then anyone but the owner, then a meeting that is running. The
// element is erased by its index, computed from the pointer's distance from data(); every meeting
// pointer is invalid after this.
HttpResponse deleteMeeting(RestState &s, const HttpRequest &q, Later &)
{
    const std::string rest = q.path.substr(std::string("/clientApi/conferences/").size());
    const std::string id = rest.substr(0, rest.find('/'));
    const std::string userId = upper(rest.substr(rest.find('/') + 1));
    Meeting *m = s.meetingById(id);
    if (!m)
        return fail(401, "Conference is not exist");
    if (m->type == "CTF1")
        return fail(427, "The conference is not reserved, cannot be modified");
    if (m->ownerId != userId)
        return fail(507, "Current user is not moderator");
    if (s.running.count(m->number))
        return fail(426, "The conference began immediately, can not be modified");
    s.meetings.erase(s.meetings.begin() + (m - s.meetings.data()));
    return ok();
}

HttpResponse saveMeeting(RestState &s, const HttpRequest &q, Later &later)
{
    const std::string userId = upper(lastSegment(q));
    if (!s.account(userId))
        return fail(603, "User is not exist");
    // A body that is not JSON fails before any lookup. Later typed gets that meet non-numeric text
    // throw into the outer catch, which also answers 500.
    boost::property_tree::ptree body;
    try {
        std::istringstream in(q.body);
        boost::property_tree::read_json(in, body);
    } catch (const std::exception &) {
        return fail(500, "Request failed");
    }
    try {
        const std::string id = body.get<std::string>("mConferenceId", "");
        Meeting *stored = nullptr;
        Meeting fresh;
        // The request is applied to a copy; the stored meeting changes only
        // once every check has passed.
        Meeting *m = &fresh;
        if (!id.empty()) {
            stored = s.meetingById(id);
            if (!stored)
                return fail(401, "Conference is not exist");
            if (stored->type == "CTF1")
                return fail(427, "The conference is not reserved, cannot be modified");
            if (stored->ownerId != userId)
                return fail(507, "Current user is not moderator");
            if (s.running.count(stored->number))
                return fail(426, "The conference began immediately, can not be modified");
            fresh = *stored;
        } else {
            // A new meeting takes the counter for both id and number: the first one gets id "r-1"
            // and number "9100001". The counter advances even when a later check rejects the
            // request, so numbers can skip.
            char number[16];
            std::snprintf(number, sizeof(number), "%d", 9100000 + s.nextMeeting);
            fresh.id = "r-" + std::to_string(s.nextMeeting++);
            fresh.number = number;
            fresh.ownerId = userId;
            fresh.createMillis = nowMillis();
        }
        // Fields absent from the body take the defaults given here, so an edit that leaves a field
        // out resets it instead of keeping the stored value.
        const std::string title = body.get<std::string>("title", "");
        if (title.empty())
            return fail(500, "Request failed");
        m->title = title;
        m->startMillis = body.get<long long>("startTime", 0);
        m->lengthSeconds = body.get<unsigned>("lengthTime", 3600);
        m->meetPassword = body.get<std::string>("meetPassword", "");
        m->ownerPassword = body.get<std::string>("ownerPassword", "");
        m->cycle = body.get<unsigned>("cycle", 0);
        m->cycleDmy = body.get<unsigned>("cycleDmy", 0);
        m->cycleStart = body.get<unsigned>("cycleStart", 0);
        m->cycleEndDay = body.get<long long>("cycleEndDay", 0);
        m->autoRecord = body.get<std::string>("autoRecord", "CRAC");
        m->updateMillis = nowMillis();
        // The required checks come after the copy is filled, so a rejected request leaves the
        // stored meeting as it was.
        if (m->ownerPassword.empty())
            return fail(115, "Moderator password is null");
        // videoNum is checked against the login answer's limit but is not stored.
        if (body.get<unsigned>("videoNum", 0) > kVideoLimit)
            return fail(413, "No available Conference in the reservation time range");
        // The member list is rebuilt from scratch: the caller first as owner, then each listed id
        // that names an existing account other than the caller. Empty and unknown ids are skipped.
        std::vector<Member> members = {{userId, "CRUO"}};
        if (auto users = body.get_child_optional("mConferenceUsers")) {
            for (const auto &entry : *users) {
                const std::string member = upper(entry.second.get<std::string>("mUserId", ""));
                if (member.empty() || member == userId || !s.account(member))
                    continue;
                members.push_back({member, "NONE"});
            }
        }
        m->members = members;
        // An edit keeps the stored id and number, so its routes already exist. Only a new meeting
        // is appended and has its routes queued; m is re-pointed at the stored element for the
        // answer.
        if (stored) {
            *stored = fresh;
            m = stored;
        } else {
            s.meetings.push_back(fresh);
            m = &s.meetings.back();
            meetingRoutes(s, *m, later);
        }
        return ok(Obj().str("mConferenceId", m->id).str("cNumber", m->number).json());
    } catch (const std::exception &) {
        return fail(500, "Request failed");
    }
}

// The path's user is not checked to exist; it is only left out of the results. Accounts without a
// password are left out too. Nickname, user name and email are matched case-insensitively, the
// phone as an exact substring, and an empty search lists everyone.
HttpResponse searchUsers(RestState &s, const HttpRequest &q, Later &)
{
    const std::string userId = upper(lastSegment(q));
    const std::string search = queryValue(q, "search");
    std::vector<std::string> items;
    for (auto &entry : s.accounts) {
        const Account &a = entry.second;
        if (a.demo.userId == userId || a.demo.password.empty())
            continue; // self, guests
        if (!search.empty() && !contains(a.demo.nickname, search) && !contains(a.demo.userName, search) &&
            a.demo.phone.find(search) == std::string::npos && !contains(a.demo.email, search))
            continue;
        items.push_back(contactJson(s, a, ""));
    }
    return ok(array(items));
}

HttpResponse listContacts(RestState &s, const HttpRequest &q, Later &)
{
    // operator[] creates an empty list for a user who has none. Contacts whose account is missing
    // are skipped, and results come out in upper-case id order.
    const std::string userId = upper(lastSegment(q));
    if (!s.account(userId))
        return fail(603, "User is not exist");
    std::vector<std::string> items;
    for (const auto &entry : s.contacts[userId]) {
        if (const Account *a = s.account(entry.first))
            items.push_back(contactJson(s, *a, entry.second));
    }
    return ok(array(items));
}

HttpResponse addContact(RestState &s, const HttpRequest &q, Later &)
{
    // The path is /clientApi/friends/<user>/<friend>. The body must parse as JSON even when no
    // nickname is given, so an empty body fails with 500. Adding an existing contact again
    // replaces its remark name.
    const std::string rest = q.path.substr(std::string("/clientApi/friends/").size());
    const std::string userId = upper(rest.substr(0, rest.find('/'))), friendId = upper(lastSegment(q));
    if (friendId.empty())
        return fail(130, "Friend ID is null");
    if (!s.account(userId) || !s.account(friendId))
        return fail(603, "User is not exist");
    std::string nickname;
    try {
        boost::property_tree::ptree body;
        std::istringstream in(q.body);
        boost::property_tree::read_json(in, body);
        nickname = body.get<std::string>("nickname", "");
    } catch (const std::exception &) {
        return fail(500, "Request failed");
    }
    // The remark name is optional: without one the contact keeps its own name.
    s.contacts[userId][friendId] = nickname.empty() ? s.nickname(friendId) : nickname;
    return ok();
}

// Removing a contact that is not in the list answers 603, even when both users exist. operator[]
// may create an empty list for the user.
HttpResponse deleteContact(RestState &s, const HttpRequest &q, Later &)
{
    const std::string rest = q.path.substr(std::string("/clientApi/friends/").size());
    const std::string userId = upper(rest.substr(0, rest.find('/'))), friendId = upper(lastSegment(q));
    if (!s.contacts[userId].erase(friendId))
        return fail(603, "User is not exist");
    return ok();
}

HttpResponse getUser(RestState &s, const HttpRequest &q, Later &)
{
    // The lookup is case-insensitive on the last path segment. loginPassword is the MD5 hex of the
    // stored password. accessToken hashes the id with the last login time, so it changes on each
    // login and uses 0 before the first one.
    Account *a = s.account(lastSegment(q));
    if (!a)
        return fail(603, "User is not exist");
    Meeting *personal = s.personalMeeting(a->demo.userId);
    return ok(Obj()
                  .str("mUserId", a->demo.userId)
                  .str("userName", a->demo.nickname)
                  .str("loginName", a->demo.userName)
                  .str("loginPassword", md5Hex(a->demo.password))
                  .str("status", "USA0")
                  .str("accessToken", md5Hex(a->demo.userId + std::to_string(a->lastLogin)))
                  .str("createTime", a->createTime)
                  .str("lastTime", std::to_string(a->lastLogin))
                  .str("email", a->demo.email)
                  .str("phone", a->demo.phone)
                  .str("tel", "")
                  .str("level", "1")
                  .str("attribution", s.domain)
                  .str("type", "UTP0")
                  .str("ipSip", "")
                  .str("protocol", "sip")
                  .str("creator", "admin")
                  .str("info", "")
                  .str("meetPassword", personal ? personal->meetPassword : "")
                  .str("ownerPassword", personal ? personal->ownerPassword : "")
                  .json());
}

HttpResponse updateUser(RestState &s, const HttpRequest &q, Later &)
{
    boost::property_tree::ptree body;
    try {
        std::istringstream in(q.body);
        boost::property_tree::read_json(in, body);
    } catch (const std::exception &) {
        return fail(500, "Request failed");
    }
    // The user is named by the body's mUserId, not by the path. An account without a personal
    // meeting answers 603.
    const std::string userId = upper(body.get<std::string>("mUserId", ""));
    if (userId.empty())
        return fail(101, "ID is null");
    Meeting *personal = s.personalMeeting(userId);
    if (!personal)
        return fail(603, "User is not exist");
    const std::string owner = body.get<std::string>("ownerPassword", "");
    if (owner.empty())
        return fail(115, "Moderator password is null");
    // A missing meetPassword clears the meeting password, which makes the personal meeting open to
    // everyone; a moderator password is required, so that one can never be cleared.
    personal->meetPassword = body.get<std::string>("meetPassword", "");
    personal->ownerPassword = owner;
    personal->updateMillis = nowMillis();
    return ok();
}

// The running conference of a room, checked for the moderator.
HttpResponse moderatorCheck(RestState &s, const std::string &room, const std::string &who)
{
    if (room.empty())
        return fail(114, "Conference number is null");
    if (!s.running.count(room))
        return fail(420, "Conference is not in progress");
    if (!s.isModerator(room, who))
        return fail(507, "Current user is not moderator");
    return ok();
}

HttpResponse lockConference(RestState &s, const HttpRequest &q, Later &)
{
    // i is checked for presence before the lock value, and the moderator check comes last. Only
    // the exact texts "true" and "false" are accepted; createOrJoin reads the resulting flag.
    const std::string room = queryValue(q, "r"), lock = queryValue(q, "l");
    if (queryValue(q, "i").empty())
        return fail(101, "ID is null");
    if (lock.empty())
        return fail(117, "Lock type is null");
    if (lock != "true" && lock != "false")
        return fail(118, "Lock type is illegal");
    HttpResponse check = moderatorCheck(s, room, queryValue(q, "i"));
    if (check.body.find("\"mcode\":200") == std::string::npos)
        return check;
    s.running[room].locked = lock == "true";
    return ok();
}

// /clientApi/record/<call|close>/<user id>/<room>
std::string roomOfRecordPath(const HttpRequest &q)
{
    // The room is the last segment; the user segment in the path is not read, and the moderator is
    // taken from the userJid parameter.
    return lastSegment(q);
}

HttpResponse recordCall(RestState &s, const HttpRequest &q, Later &later)
{
    const std::string room = roomOfRecordPath(q);
    // Requires a rule, the moderator, the meeting password in roomPassword when the meeting has
    // one, and no recorder already running; the last case answers 512.
    if (queryValue(q, "rule").empty())
        return fail(121, "Recorder rule is null");
    HttpResponse check = moderatorCheck(s, room, queryValue(q, "userJid"));
    if (check.body.find("\"mcode\":200") == std::string::npos)
        return check;
    Meeting *m = s.meetingByNumber(room);
    if (m && !m->meetPassword.empty() && queryValue(q, "roomPassword") != m->meetPassword)
        return fail(501, "Conference password error");
    Running &r = s.running[room];
    if (!r.recordJid.empty())
        return fail(512, "Recorder has existed");
    // The recorder is a component of the service (an address without a
    // node), one resource per room.
    r.recordJid = "recorder." + s.domain + "/" + room;
    r.recordRule = queryValue(q, "rule");
    r.recordStart = nowMillis();
    (void)later;
    return ok(Obj().str("recordJid", r.recordJid).json());
}

HttpResponse recordClose(RestState &s, const HttpRequest &q, Later &later)
{
    const std::string room = roomOfRecordPath(q);
    // recordJid must equal the running recorder's address, or the answer is 502. The finished
    // Recording gets status RSF0, start and end times in seconds, and the user part of userJid as
    // its owner.
    if (queryValue(q, "recordJid").empty())
        return fail(122, "Recorder JID is null");
    HttpResponse check = moderatorCheck(s, room, queryValue(q, "userJid"));
    if (check.body.find("\"mcode\":200") == std::string::npos)
        return check;
    Running &r = s.running[room];
    if (r.recordJid.empty() || r.recordJid != queryValue(q, "recordJid"))
        return fail(502, "Recorder is not exist");
    Recording rec;
    rec.id = "rec-" + std::to_string(s.nextRecording++);
    rec.userId = upper(userOfJid(queryValue(q, "userJid")));
    Meeting *m = s.meetingByNumber(room);
    rec.conferenceId = m ? m->id : "";
    rec.conferenceNum = room;
    rec.title = m ? m->title : room;
    rec.rule = r.recordRule;
    rec.status = "RSF0";
    rec.startAt = static_cast<unsigned>(r.recordStart / 1000);
    rec.endAt = static_cast<unsigned>(nowMillis() / 1000);
    s.recordings.push_back(rec);
    // The two read routes are queued so the new recording can be fetched at once. Clearing
    // recordJid lets recordCall start another recording in the same room.
    later.push_back({"GET", "/clientApi/records/" + rec.id});
    later.push_back({"GET", "/clientApi/records/" + rec.conferenceNum + "/" + rec.id});
    r.recordJid.clear();
    return ok();
}

HttpResponse recording(RestState &s, const HttpRequest &q, Later &)
{
    // Both read routes, /records/<id> and /records/<number>/<id>, end with the id, so the last
    // segment finds it either way.
    const std::string id = lastSegment(q);
    for (const Recording &r : s.recordings)
        if (r.id == id)
            return ok(recordingJson(r, s.domain));
    return fail(502, "Recorder is not exist");
}

// /clientApi/<stage|splitScreen|selectParticipants>/<room>
HttpResponse stage(RestState &s, const HttpRequest &q, Later &)
{
    const std::string room = lastSegment(q);
    HttpResponse check = moderatorCheck(s, room, queryValue(q, "userJid"));
    if (check.body.find("\"mcode\":200") == std::string::npos)
        return check;
    // screen must be exactly "true" or "false". stageJid is stored and announced as given,
    // including when it is empty.
    const std::string screen = queryValue(q, "screen");
    if (screen != "true" && screen != "false")
        return fail(500, "Request failed");
    Running &r = s.running[room];
    r.stageJid = queryValue(q, "stageJid");
    r.stageScreen = screen == "true";
    s.service->notice("stage", {{"room", roomJid(s, room)}, {"stageJid", r.stageJid}, {"screen", screen}});
    return ok();
}

HttpResponse splitScreen(RestState &s, const HttpRequest &q, Later &)
{
    const std::string room = lastSegment(q);
    HttpResponse check = moderatorCheck(s, room, queryValue(q, "userJid"));
    if (check.body.find("\"mcode\":200") == std::string::npos)
        return check;
    // The layout value must be a digit string; it is stored as text and sent under the same
    // "stage" notice kind, with its own field.
    const std::string mode = queryValue(q, "splitScreen");
    if (!isNumber(mode, false))
        return fail(500, "Request failed");
    s.running[room].splitScreen = mode;
    s.service->notice("stage", {{"room", roomJid(s, room)}, {"splitScreen", mode}});
    return ok();
}

HttpResponse selectParticipants(RestState &s, const HttpRequest &q, Later &)
{
    const std::string room = lastSegment(q);
    HttpResponse check = moderatorCheck(s, room, queryValue(q, "userJid"));
    if (check.body.find("\"mcode\":200") == std::string::npos)
        return check;
    // The list is stored and announced verbatim, without being parsed.
    const std::string participants = queryValue(q, "participants");
    if (participants.empty())
        return fail(417, " Participants are required");
    s.running[room].selected = participants;
    s.service->notice("stage", {{"room", roomJid(s, room)}, {"participants", participants}});
    return ok();
}

HttpResponse resources(RestState &s, const HttpRequest &q, Later &)
{
    // The conference need not be running; record is empty unless a recorder is active.
    const std::string room = queryValue(q, "roomNumber");
    if (room.empty())
        return fail(114, "Conference number is null");
    if (queryValue(q, "userJid").empty())
        return fail(102, "JID is null");
    if (!s.meetingByNumber(room))
        return fail(401, "Conference is not exist");
    auto it = s.running.find(room);
    return ok(Obj()
                  .str("gw", "sip-gateway." + s.domain)
                  .str("record", it == s.running.end() ? "" : it->second.recordJid)
                  .json());
}

// /clientApi/handsUp/<action>/<room>
HttpResponse handsUp(RestState &s, const HttpRequest &q, Later &)
{
    const std::string room = lastSegment(q);
    // action is what lies between the prefix and "/<room>". For "/clientApi/handsUp/apply/9100001"
    // the length is 32 - 19 - 7 - 1 = 5, which gives "apply".
    const std::string action = q.path.substr(std::string("/clientApi/handsUp/").size(),
                                             q.path.size() - std::string("/clientApi/handsUp/").size() - room.size() -
                                                 1);
    const std::string jid = queryValue(q, "userJid");
    if (jid.empty())
        return fail(102, "JID is null");
    if (!s.running.count(room))
        return fail(420, "Conference is not in progress");
    Running &r = s.running[room];
    // The nickname key must be present, though its value may be empty. A hand already raised is
    // not added twice, but the notice is sent again.
    if (action == "apply") {
        if (!hasQueryKey(q, "nickname"))
            return fail(108, "Nickname is null");
        if (std::find(r.handsUp.begin(), r.handsUp.end(), jid) == r.handsUp.end())
            r.handsUp.push_back(jid);
        s.service->notice("handsUp", {{"room", roomJid(s, room)},
                                      {"action", action},
                                      {"jid", jid},
                                      {"nickname", queryValue(q, "nickname")}});
        return ok();
    }
    // agree / refuse name the participant whose hand is up; the moderator
    // answers. The request names nobody else, so the service can only make
    // sure that the hand is up.
    if (action != "agree" && action != "refuse")
        return fail(500, "Request failed");
    // Answering removes the hand, so a second agree or refuse for the same address gets 425.
    auto raised = std::find(r.handsUp.begin(), r.handsUp.end(), jid);
    if (raised == r.handsUp.end())
        return fail(425, "Hands up is not applied");
    r.handsUp.erase(raised);
    s.service->notice("handsUp", {{"room", roomJid(s, room)}, {"action", action}, {"jid", jid}, {"nickname", ""}});
    return ok();
}

HttpResponse extend(RestState &s, const HttpRequest &q, Later &)
{
    const std::string room = lastSegment(q);
    const std::string length = queryValue(q, "lengthTime");
    // The length is in minutes and must be a positive digit string. The conference need not be
    // running, but the caller must be the owner or its moderator.
    if (!isNumber(length, false) || std::stol(length) <= 0)
        return fail(124, "Extend time is illegal,less than 60 minutes");
    Meeting *m = s.meetingByNumber(room);
    if (!m)
        return fail(401, "Conference is not exist");
    const std::string userId = upper(queryValue(q, "userId"));
    if (m->ownerId != userId && !s.isModerator(room, userId))
        return fail(507, "Current user is not moderator");
    // Fifteen minutes adds 900 seconds. The new end differs from the one stored in closingWarned,
    // so dueClosingWarnings arms the warnings again.
    m->lengthSeconds += static_cast<unsigned>(std::stol(length)) * 60u;
    return ok();
}

// A telephone number as typed, without the usual separators (blanks, "-",
// "(", ")", "."): what the gateway dials.
std::string withoutSeparators(const std::string &text)
{
    // For example "+1 (23) 45-6" becomes "+123456". Any other character is kept for isPhoneNumber
    // to judge.
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '.')
            out += c;
    }
    return out;
}

// A telephone number as the gateway takes it: an optional "+", then digits,
// "*" and "#", at most 32 characters.
bool isPhoneNumber(const std::string &text)
{
    // start skips a leading '+', so "" and "+" are both rejected by the size test. The
    // 32-character limit counts the '+'.
    const size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    if (text.size() <= start || text.size() > 32)
        return false;
    return std::all_of(text.begin() + static_cast<long>(start), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#'; });
}

HttpResponse phone(RestState &s, const HttpRequest &q, Later &)
{
    const std::string prefix = "/clientApi/phone/";
    // Input longer than 32 characters is checked as typed, so it fails the length limit even if
    // removing its separators would bring it under.
    const std::string typed = q.path.size() > prefix.size() ? q.path.substr(prefix.size()) : std::string();
    const std::string number = typed.size() > 32 ? typed : withoutSeparators(typed);
    if (!isPhoneNumber(number))
        return fail(511, "SIP number error");
    if (queryValue(q, "roomNumber").empty())
        return fail(114, "Conference number is null");
    if (!s.running.count(queryValue(q, "roomNumber")))
        return fail(420, "Conference is not in progress");
    // isPhoneNumber guarantees at least one character, so number[0] is valid. A leading '+'
    // becomes "00": "+4912" becomes "004912@sip-gateway.host". The answer's obj is a JSON string,
    // not an object.
    std::string digits = number[0] == '+' ? "00" + number.substr(1) : number;
    return ok(quote(digits + "@sip-gateway." + s.domain));
}

// ---- closing warnings ---------------------------------------------------------------

// The warnings due at `now` (milliseconds since the epoch): for each running
// meeting with an end and a moderator, "15", "10" or "5" once the meeting
// has at most that many minutes left (only the nearest one when several
// are due at once); each is sent once per meeting end, so an extension
// arms them again.
std::vector<ConferenceService::Fields> dueClosingWarnings(RestState &s, long long now)
{
    // Example with warnings not yet sent: at 12 minutes left, 5 and 10 are skipped and 15 is sent
    // and marked. At 8 minutes left, 10 is sent and 10 and 15 are marked. At 3 minutes left, 5 is
    // sent. A first tick at 3 minutes left sends only "5" and marks all three. The loop breaks at
    // the smallest threshold reached, even when that one was already sent.
    std::vector<ConferenceService::Fields> due;
    for (const auto &entry : s.running) {
        const std::string &room = entry.first;
        const Meeting *m = s.meetingByNumber(room);
        if (!m || m->lengthSeconds == 0 || entry.second.moderatorJid.empty())
            continue;
        // The end is computed from the stored first start plus the length. Personal meetings have
        // length 0 and are skipped above, and rooms without a moderator have nobody to warn.
        const long long end = m->startMillis + static_cast<long long>(m->lengthSeconds) * 1000;
        const long long left = end - now;
        auto &warned = s.closingWarned[room];
        // A different end, after an extension or a save, clears the sent set. An entry is created
        // for each room that has an end, even before its first warning.
        if (warned.first != end)
            warned = {end, {}};
        if (left <= 0)
            continue;
        for (int minutes : {5, 10, 15}) {
            if (left > minutes * 60000LL)
                continue;
            if (!warned.second.count(minutes)) {
                for (int later : {5, 10, 15})
                    if (later >= minutes)
                        warned.second.insert(later);
                due.push_back({{"room", roomJid(s, room)},
                               {"jid", entry.second.moderatorJid},
                               {"value", std::to_string(minutes)}});
            }
            break;
        }
    }
    return due;
}

// ---- registration --------------------------------------------------------------

void add(const State &state, const std::string &method, const std::string &path, Handler handler);

void registerLater(const State &state, const Later &later)
{
    // rfind(prefix, 0) == 0 is a starts-with test. The order matters:
    // "/clientApi/conferences/extend/" must be tested before the general
    // "/clientApi/conferences/", or extension paths would reach meetingDetail. Paths that match no
    // prefix are dropped without being registered.
    for (const auto &route : later) {
        const std::string &path = route.second;
        Handler h = nullptr;
        if (path.rfind("/clientApi/keepAlive/", 0) == 0)
            h = keepAlive;
        else if (path.rfind("/clientApi/records/", 0) == 0)
            h = recording;
        else if (path.rfind("/clientApi/record/call/", 0) == 0)
            h = recordCall;
        else if (path.rfind("/clientApi/record/close/", 0) == 0)
            h = recordClose;
        else if (path.rfind("/clientApi/stage/", 0) == 0)
            h = stage;
        else if (path.rfind("/clientApi/splitScreen/", 0) == 0)
            h = splitScreen;
        else if (path.rfind("/clientApi/selectParticipants/", 0) == 0)
            h = selectParticipants;
        else if (path.rfind("/clientApi/conferences/extend/", 0) == 0)
            h = extend;
        else if (path.rfind("/clientApi/handsUp/", 0) == 0)
            h = handsUp;
        else if (path.rfind("/clientApi/conferences/", 0) == 0)
            h = route.first == "DELETE" ? deleteMeeting : meetingDetail;
        if (h)
            add(state, route.first, path, h);
    }
}

HttpHandler bind(const State &state, Handler handler);

void add(const State &state, const std::string &method, const std::string &path, Handler handler)
{
    // Registers an exact method and path.
    state->service->route(method, path, bind(state, handler));
}

void addPrefix(const State &state, const std::string &method, const std::string &prefix, Handler handler)
{
    // Registers every path under the prefix; the phone route needs this because the number is part
    // of the path.
    state->service->routePrefix(method, prefix, bind(state, handler));
}

HttpHandler bind(const State &state, Handler handler)
{
    // The handlers share the state; the service owns the handlers, and the
    // state names the service only by a plain pointer, so nothing cycles.
    return [s = state, handler](const HttpRequest &request) {
        Later later;
        HttpResponse response;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            response = handler(*s, request, later);
        }
        registerLater(s, later);
        return response;
    };
}

// Contact presence: when a user's first signalling connection opens, or
// its last one closes, every open connection of a user who has that user
// among the contacts receives the user's presence (available or
// unavailable), from the user's address. The notice "contactPresence"
// (userId, online "1" or "0") does the same for a demo user without a
// connection of its own.
struct Connected {
    int id;
    std::string userId; // upper case
    std::string jid;    // uid@domain/endpoint
};

// A snapshot of the service's connections. An id whose connection cannot be fetched is skipped.
// The address is built from the connection's query keys uid, domain and endpoint, and missing keys
// leave empty parts.
std::vector<Connected> openConnections(ConferenceService &service)
{
    std::vector<Connected> open;
    for (int id : service.connections()) {
        const std::optional<WsConnection> conn = service.connection(id);
        if (!conn)
            continue;
        auto value = [&](const char *key) {
            auto it = conn->query.find(key);
            return it == conn->query.end() ? std::string() : it->second;
        };
        open.push_back({id, upper(value("uid")), value("uid") + "@" + value("domain") + "/" + value("endpoint")});
    }
    return open;
}

// The online set and the list of stanzas are built under the mutex, and the pushes happen after it
// is released. A connection receives the stanza only if its user lists userId among its contacts.
// The user's own connections and the connection given as except are left out, and -1 excludes
// none.
void pushPresence(RestState &s, const std::string &userId, const std::string &from, bool online, int except)
{
    std::vector<std::pair<int, std::string>> out;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (online)
            s.online.insert(userId);
        else
            s.online.erase(userId);
        for (const Connected &c : openConnections(*s.service)) {
            if (c.id == except || c.userId == userId)
                continue;
            auto list = s.contacts.find(c.userId);
            if (list == s.contacts.end() || list->second.count(userId) == 0)
                continue;
            out.emplace_back(c.id, "<presence xmlns=\"jabber:client\" from=\"" + from + "\" to=\"" + c.jid + "\"" +
                                       (online ? " type=\"available\"/>" : " type=\"unavailable\"/>"));
        }
    }
    for (const auto &o : out)
        s.service->push(o.first, o.second);
}

void installContactPresence(ConferenceService &service, const std::shared_ptr<RestState> &state)
{
    // Counts the user's open connections other than the one given, so the open hook acts only on a
    // user's first connection and the close hook only on its last. This works whether or not the
    // snapshot already includes, or still includes, that connection.
    auto connectionsOf = [state](const std::string &userId, int except) {
        int count = 0;
        for (const Connected &c : openConnections(*state->service))
            if (c.userId == userId && c.id != except)
                ++count;
        return count;
    };
    // Connections without a uid query key are ignored. The sender's address is built from that
    // connection's own query keys.
    service.addOpenHook([state, connectionsOf](int id, const WsConnection &conn) {
        auto uid = conn.query.find("uid");
        if (uid == conn.query.end() || connectionsOf(upper(uid->second), id) != 0)
            return;
        auto value = [&](const char *key) {
            auto it = conn.query.find(key);
            return it == conn.query.end() ? std::string() : it->second;
        };
        pushPresence(*state, upper(uid->second), value("uid") + "@" + value("domain") + "/" + value("endpoint"), true,
                     id);
    });
    service.addCloseHook([state, connectionsOf](int id, const WsConnection &conn) {
        auto uid = conn.query.find("uid");
        if (uid == conn.query.end() || connectionsOf(upper(uid->second), id) != 0)
            return;
        auto value = [&](const char *key) {
            auto it = conn.query.find(key);
            return it == conn.query.end() ? std::string() : it->second;
        };
        pushPresence(*state, upper(uid->second), value("uid") + "@" + value("domain") + "/" + value("endpoint"), false,
                     id);
    });
    // For a user without a connection: the sender's address is the lower-case id at the service
    // domain with resource "demo". online is true only for the exact text "1", and no connection
    // is excluded.
    service.addNoticeHook([state](const std::string &kind, const ConferenceService::Fields &fields) {
        if (kind != "contactPresence")
            return;
        auto user = fields.find("userId");
        auto online = fields.find("online");
        if (user == fields.end() || online == fields.end())
            return;
        const std::string userId = upper(user->second);
        pushPresence(*state, userId, lower(userId) + "@" + state->domain + "/demo", online->second == "1", -1);
    });
}

} // namespace

void installRestRoutes(ConferenceService &service, const DemoData &data)
{
    // Order matters here: accounts and personal meetings, then data-set meetings, contacts and the
    // sample recording, then fixed routes and hooks, then the per-account, meeting and recording
    // routes. Routes built from the data can only be registered once the data is in place.
    auto state = std::make_shared<RestState>();
    state->service = &service;
    state->domain = service.host();
    const long long now = nowMillis();
    // The creation time is 30 days before install: 30*24*3600*1000 = 2,592,000,000 ms earlier. It
    // is used as the account creation time and as the personal meetings' start.
    const std::string created = std::to_string(now - 30LL * 24 * 3600 * 1000);

    for (const DemoAccount &a : data.accounts) {
        Account account;
        account.demo = a;
        account.demo.userId = upper(a.userId);
        account.createTime = created;
        // The personal meeting: open to all, with a moderator password.
        account.ownerPassword = "8" + a.userId.substr(a.userId.size() > 5 ? a.userId.size() - 5 : 0);
        account.clientType = a.clientType;
        state->accounts[account.demo.userId] = account;
        if (a.alwaysOnline)
            state->online.insert(account.demo.userId);
        if (!a.meetingNumber.empty()) {
            Meeting personal;
            personal.id = "p-" + account.demo.userId;
            personal.number = a.meetingNumber;
            personal.title = a.nickname + "'s meeting room";
            personal.ownerId = account.demo.userId;
            personal.ownerPassword = account.ownerPassword;
            personal.type = "CTF1";
            personal.startMillis = std::stoll(created);
            // A length of 0 means no end: dueClosingWarnings skips these meetings and extend adds
            // to zero.
            personal.lengthSeconds = 0;
            personal.createMillis = personal.updateMillis = std::stoll(created);
            personal.members = {{account.demo.userId, "CRUO"}};
            state->meetings.push_back(personal);
        }
    }
    for (const DemoMeeting &d : data.meetings) {
        Meeting m;
        m.id = d.meetingId;
        m.number = d.number;
        m.title = d.title;
        m.ownerId = upper(d.ownerId);
        m.meetPassword = d.password;
        // "5" followed by the last five characters of the number; for number "1234567" this gives
        // "534567".
        m.ownerPassword = "5" + d.number.substr(d.number.size() > 5 ? d.number.size() - 5 : 0);
        // The data set gives seconds; meetings store milliseconds.
        m.startMillis = d.startTime * 1000;
        m.lengthSeconds = static_cast<unsigned>(d.lengthMinutes) * 60u;
        m.cycle = d.cycle;
        m.cycleDmy = d.cycleDmy;
        m.cycleEndDay = d.cycleEndDay;
        // Only meetings whose cycle is 1 get cycleStart, the local second of day of their first
        // start; all others keep 0.
        if (d.cycle == 1)
            m.cycleStart = static_cast<unsigned>(localSecondOfDay(m.startMillis));
        m.createMillis = m.updateMillis = std::stoll(created);
        m.members = {{m.ownerId, "CRUO"}};
        // Everyone in the data set is invited.
        for (const DemoAccount &a : data.accounts)
            if (upper(a.userId) != m.ownerId)
                m.members.push_back({upper(a.userId), "NONE"});
        state->meetings.push_back(m);
    }
    for (const DemoContact &c : data.contacts) {
        const std::string owner = upper(c.ownerId), contact = upper(c.contactId);
        // The remark name starts as the contact's own nickname, or its id when it has no account.
        state->contacts[owner][contact] = state->nickname(contact);
    }
    // One finished recording of the first meeting, so the recording reads
    // have something to show.
    if (!data.meetings.empty()) {
        const DemoMeeting &first = data.meetings.front();
        Recording r;
        r.id = "rec-" + std::to_string(state->nextRecording++);
        r.userId = upper(first.ownerId);
        r.conferenceId = first.meetingId;
        r.conferenceNum = first.number;
        r.title = first.title;
        r.rule = "1";
        r.status = "RSF0";
        // The sample recording starts 7 days (604,800 s) before install and ends 45 minutes (2,700
        // s) later.
        r.startAt = static_cast<unsigned>(now / 1000 - 7 * 24 * 3600);
        r.endAt = r.startAt + 45 * 60;
        state->recordings.push_back(r);
    }

    // Fixed paths that take their arguments from the query; phone alone is a prefix route, because
    // the number is in the path.
    add(state, "GET", "/clientApi/loginClient", login);
    add(state, "GET", "/clientApi/loginClientAnonymous", loginAnonymous);
    add(state, "GET", "/clientApi/createOrJoinConference", createOrJoin);
    add(state, "GET", "/user/grantAdmin", grantAdmin);
    add(state, "GET", "/user/getModerator", getModerator);
    add(state, "PUT", "/clientApi/users", updateUser);
    add(state, "GET", "/conference/lock", lockConference);
    add(state, "GET", "/clientApi/conference/resources", resources);
    addPrefix(state, "GET", "/clientApi/phone/", phone);
    // A "tick" notice (field "now": milliseconds since the epoch, else the
    // clock) sends the closing warnings that are due. Other notices are left
    // alone: they are raised under the state's lock.
    service.addNoticeHook([weak = std::weak_ptr<RestState>(state)](const std::string &kind,
                                                                   const ConferenceService::Fields &fields) {
        if (kind != "tick")
            return;
        State s = weak.lock();
        if (!s)
            return;
        auto given = fields.find("now");
        const long long now = given != fields.end() ? std::strtoll(given->second.c_str(), nullptr, 10) : nowMillis();
        std::vector<ConferenceService::Fields> due;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            due = dueClosingWarnings(*s, now);
        }
        for (const auto &warning : due)
            s->service->notice("toClose", warning);
    });
    // Who is in which room (the room side's notices "joined" and "left":
    // room, jid, occupant). A member who left its room: when it was the
    // room's moderator and that address is not in the room on another
    // connection, the room is told that it has none (notice "lostModerator":
    // room, the moderator's address). The role stays recorded under that
    // address, so that nobody else takes it by joining; the owner, the
    // moderator password or a claim give it anew.
    service.addNoticeHook(
        [weak = std::weak_ptr<RestState>(state)](const std::string &kind, const ConferenceService::Fields &fields) {
            // "joined" appends an entry per connection, so the same member may appear more than
            // once. "left" removes one entry that matches both addresses.
            if (kind != "joined" && kind != "left")
                return;
            State s = weak.lock();
            if (!s)
                return;
            auto value = [&](const char *key) {
                auto it = fields.find(key);
                return it == fields.end() ? std::string() : it->second;
            };
            const std::string room = value("room");
            const RestState::InRoom member{value("jid"), value("occupant")};
            std::string moderator;
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                std::vector<RestState::InRoom> &members = s->inRoom[room];
                if (kind == "joined") {
                    members.push_back(member);
                    return;
                }
                auto gone = std::find_if(members.begin(), members.end(), [&](const RestState::InRoom &m) {
                    return m.jid == member.jid && m.occupant == member.occupant;
                });
                if (gone != members.end())
                    members.erase(gone);
                // The leaving member counts as the moderator when the stored address equals either
                // its own address or its occupant address; the Running entries are keyed by
                // number, so each one is turned into a room address for comparison.
                for (const auto &entry : s->running) {
                    const std::string &named = entry.second.moderatorJid;
                    if (roomJid(*s, entry.first) == room && !named.empty() &&
                        (named == member.jid || named == member.occupant))
                        moderator = named;
                }
                // Still there on another connection (signed in again before
                // the end of the old one was noticed): nothing was lost.
                const bool stays = std::any_of(members.begin(), members.end(), [&](const RestState::InRoom &m) {
                    return m.jid == moderator || m.occupant == moderator;
                });
                if (stays)
                    moderator.clear();
                // Removing an empty room keeps inRoom from keeping rooms nobody is in. The notice
                // is raised after the lock is released.
                if (members.empty())
                    s->inRoom.erase(room);
            }
            if (!moderator.empty())
                s->service->notice("lostModerator", {{"room", room}, {"jid", moderator}});
        });
    Later later;
    // The per-account routes are registered directly, since no handler is running yet. Contact
    // routes cover every ordered pair of distinct accounts: 4 accounts give 12 pairs, so 24
    // routes. Accounts created later, such as guests, never get any of these.
    for (const auto &entry : state->accounts) {
        const std::string &id = entry.first;
        add(state, "GET", "/clientApi/conferences/" + id, listMeetings);
        add(state, "POST", "/clientApi/conferences/" + id, saveMeeting);
        add(state, "GET", "/clientApi/selectFriends/" + id, searchUsers);
        add(state, "GET", "/clientApi/friends/" + id, listContacts);
        add(state, "GET", "/clientApi/users/" + id, getUser);
        for (const auto &other : state->accounts) {
            if (other.first == id)
                continue;
            add(state, "POST", "/clientApi/friends/" + id + "/" + other.first, addContact);
            add(state, "DELETE", "/clientApi/friends/" + id + "/" + other.first, deleteContact);
        }
    }
    // Meeting and recording routes go through Later and registerLater, so they reach the same
    // handler choice that new meetings and recordings use at run time.
    for (const Meeting &m : state->meetings)
        meetingRoutes(*state, m, later);
    for (const Recording &r : state->recordings) {
        later.push_back({"GET", "/clientApi/records/" + r.id});
        later.push_back({"GET", "/clientApi/records/" + r.conferenceNum + "/" + r.id});
    }
    registerLater(state, later);
    // Presence hooks are installed last, once accounts and contacts are filled in.
    installContactPresence(service, state);
}

} // namespace tavro_test
