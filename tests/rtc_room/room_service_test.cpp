// Real clients meeting in a room of the local conference service on
// 127.0.0.1: presence, chat, mute, kick-out, moderator grant, ringing and
// drawing between them, through the service's room router; each joins with
// the service's create-or-join answer, which names the moderator.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TavroHttpSdkInterface.h"
#include "room_test_util.h"
#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/room_router.h"

namespace {

using namespace std::chrono_literals;

const std::string kHost = "127.0.0.1";
const std::string kRoom = "9000001@conference.127.0.0.1";
const std::string kFocus = "focus@auth.127.0.0.1/focus";
const char kRoomNumber[] = "9000001"; // alice's meeting

// The REST answers that the room tests read: the create-or-join record and
// the grant's result.
class RestAnswers : public TavroHttpCallback {
public:
    conference_info conference;
    int code = 0;
    void onLoginClient(int c, login_info *) override { code = c; }
    void onCreateOrJoinConference(int c, conference_info *info) override
    {
        code = c;
        if (info) {
            conference = *info;
        }
    }
    void onGrantAdmin(int c, std::string) override { code = c; }
    void onGetModerator(int c) override { code = c; }
    void onGetConferences(int, conferences *) override {}
    void onCreateConference(int) override {}
    void onReserved() override {}
    void onGetUser(int, account_info *) override {}
    void onRecordCall(int) override {}
    void onRecordClose(int) override {}
    void onGetFriends(int, conference_contacts *) override {}
    void onSelectFriends(int, conference_contacts *) override {}
};

struct Client {
    std::string uid, endpoint, nick;
    EventLog log; // outlives the client, which reports its close
    TavroRtcSignal signal;
    int connection = 0;
    presence_info own;

    std::string jid() const { return uid + "@" + kHost + "/" + endpoint; }
    std::string occupant() const { return kRoom + "/" + endpoint; }
};

class RoomService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tavro_test::trustTestCa(); }

    // Connects, joins the room and sends the first room presence.
    std::unique_ptr<Client> Join(const std::string &uid, const std::string &endpoint, const std::string &nick,
                                 const std::string &role)
    {
        auto c = Connect(uid, endpoint);
        c->nick = nick;

        const size_t before = router.members(kRoom).size();
        // The service's answer names the focus and the moderator (the
        // meeting's owner, alice).
        EXPECT_EQ(rest().createOrJoinConference(kRoomNumber, "", "", c->jid()), 0);
        const conference_info conf = answers.conference;
        EXPECT_EQ(conf.focusJid, kFocus);
        EXPECT_EQ(c->signal.JoinConference(c->jid(), kRoom, nick, &conf), 0);
        EXPECT_TRUE(router.waitForMembers(kRoom, before + 1, 5s));

        c->own.userId = uid;
        c->own.nick = nick;
        c->own.configRole = role;
        EXPECT_EQ(c->signal.presence(c->own, 0), 0);
        return c;
    }

    // Both clients have seen each other's presence; their logs are cleared.
    void Meet(Client &a, Client &b)
    {
        ASSERT_FALSE(a.log.waitFor("onUpdateUserList|" + b.occupant() + "|" + b.nick).empty());
        ASSERT_FALSE(b.log.waitFor("onUpdateUserList|" + a.occupant() + "|" + a.nick).empty());
        a.log.clear();
        b.log.clear();
    }

    // The REST client, signed in as alice (the answers read only the
    // addresses that the requests name).
    TavroHttpSdkInterface &rest()
    {
        if (!restClient) {
            restClient.reset(TavroHttpSdkInterface::CreateNew());
            restClient->setCallback(&answers);
            const std::string server = service.host() + ":" + std::to_string(service.httpsPort());
            EXPECT_EQ(restClient->loginClient(server, "alice", "alice-demo", "pc-win", kHost, false), 0);
        }
        return *restClient;
    }

    // Connects without joining the room.
    std::unique_ptr<Client> Connect(const std::string &uid, const std::string &endpoint)
    {
        auto c = std::make_unique<Client>();
        c->uid = uid;
        c->endpoint = endpoint;
        c->signal.SetCallback(&c->log);
        const int after = lastConnection;
        EXPECT_EQ(c->signal.ConnectToServer(kHost, std::to_string(service.wssPort()), uid, kHost, endpoint, "17"), 0);
        auto id = service.waitForConnection(5s, after);
        EXPECT_TRUE(id.has_value());
        c->connection = id.value_or(0);
        lastConnection = c->connection;
        EXPECT_TRUE(service
                        .waitForFrame(
                            c->connection, [](const std::string &f) { return f == "ping"; }, 5s)
                        .has_value());
        return c;
    }

    tavro_test::ConferenceService service;
    // Installed before the router, as the demo program does.
    bool demoInstalled = (tavro_test::installDemo(service), true);
    tavro_test::RoomRouter router{service};
    RestAnswers answers;
    std::unique_ptr<TavroHttpSdkInterface> restClient;
    int lastConnection = 0;
};

TEST_F(RoomService, ClientsSeeEachOtherAndChat)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    // Bob learns of Alice from her kept presence, Alice of Bob from his.
    EXPECT_EQ(bob->log.waitFor("onUpdateUserList|" + alice->occupant()),
              "onUpdateUserList|" + alice->occupant() + "|Alice|||||100");
    EXPECT_EQ(alice->log.waitFor("onUpdateUserList|" + bob->occupant()),
              "onUpdateUserList|" + bob->occupant() + "|Bob|||||000");
    alice->log.clear();
    bob->log.clear();

    EXPECT_EQ(alice->signal.SendChatMessage("Alice", "hello <bob> & all"), 0);
    EXPECT_EQ(bob->log.waitFor("onChat|"), "onChat|Alice|hello <bob> & all");
    // A group chat comes back to its sender too.
    EXPECT_EQ(alice->log.waitFor("onChat|"), "onChat|Alice|hello <bob> & all");

    const auto members = router.members(kRoom);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].occupant, alice->occupant());
    EXPECT_EQ(members[0].nickname, "Alice");
    EXPECT_EQ(members[0].focus, kFocus);
    EXPECT_EQ(members[1].jid, bob->jid());
}

TEST_F(RoomService, AModeratorMutesKicksAndGrants)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    Meet(*alice, *bob);

    EXPECT_EQ(alice->signal.audioMute(bob->occupant(), true), 0);
    EXPECT_EQ(bob->log.waitFor("onMuteAudio|"), "onMuteAudio|1");
    // Bob's presence follows with the muted flag.
    EXPECT_EQ(alice->log.waitFor("onUpdateUserList|"), "onUpdateUserList|" + bob->occupant() + "|Bob|||||010");

    EXPECT_EQ(alice->signal.SendKickout(bob->occupant()), 0);
    EXPECT_EQ(bob->log.waitFor("onKickout"), "onKickout");

    alice->log.clear();
    EXPECT_EQ(alice->signal.SendGrantAdmin(bob->occupant()), 0);
    EXPECT_EQ(bob->log.waitFor("onGrantAdmin"), "onGrantAdmin");
    // Bob announces the role, Alice gives hers up.
    EXPECT_FALSE(alice->log.waitFor("onUpdateUserList|" + bob->occupant() + "|Bob|||||110").empty());
    EXPECT_FALSE(bob->log.waitFor("onUpdateUserList|" + alice->occupant() + "|Alice|||||000").empty());
}

TEST_F(RoomService, MuteAndKickFromAParticipantAreIgnored)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    Meet(*alice, *bob);

    EXPECT_EQ(bob->signal.audioMute(alice->occupant(), true), 0);
    EXPECT_EQ(bob->signal.videoMute(alice->occupant(), true), 0);
    EXPECT_EQ(bob->signal.SendKickout(alice->occupant()), 0);
    EXPECT_EQ(bob->signal.SendGrantAdmin(alice->occupant()), 0);
    // The router keeps the order of one connection's frames: once the chat
    // has arrived, the requests before it have been handled.
    EXPECT_EQ(bob->signal.SendChatMessage("Bob", "done"), 0);
    EXPECT_EQ(alice->log.waitFor("onChat|"), "onChat|Bob|done");
    EXPECT_FALSE(alice->log.has("onMuteAudio"));
    EXPECT_FALSE(alice->log.has("onMuteVideo"));
    EXPECT_FALSE(alice->log.has("onKickout"));
    EXPECT_FALSE(alice->log.has("onGrantAdmin"));
}

TEST_F(RoomService, UsersRingEachOther)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    Meet(*alice, *bob);

    // To the bare user id: every connection of that user.
    EXPECT_EQ(alice->signal.SendRingCall("10002", "invite", "8000001", "Alice", 1, 1, "17", "2468"), 0);
    EXPECT_EQ(bob->log.waitFor("onRingCall|"), "onRingCall|" + alice->jid() + "|invite|8000001|Alice|1|0|2468");
    EXPECT_EQ(bob->signal.SendRingCall(alice->jid(), "accept", "8000001", "Bob", 0, 0, "", ""), 0);
    EXPECT_EQ(alice->log.waitFor("onRingCall|"), "onRingCall|" + bob->jid() + "|accept|8000001|Bob|0|0|");
}

TEST_F(RoomService, TheBoardIsSharedWithItsSender)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    Meet(*alice, *bob);

    EXPECT_EQ(alice->signal.SendWhiteboard("create", "static/apps/drawing/index.html", ""), 0);
    EXPECT_EQ(bob->log.waitFor("onWhiteBoard|create"),
              "onWhiteBoard|create|static/apps/drawing/index.html|" + alice->occupant());
    // Bob asks the room for the drawing so far.
    EXPECT_FALSE(alice->log.waitFor("onWhiteBoard|message|{\"type\":\"getInit\"}|" + bob->occupant()).empty());

    const std::string text = R"({"mouse":[5,6],"text":"a \"b\" {c}"})";
    EXPECT_EQ(alice->signal.SendWhiteboard("message", "Whiteboard Text", text), 0);
    EXPECT_EQ(bob->log.waitFor("onWhiteBoard|message|{\"message\":{\"mouse\""),
              "onWhiteBoard|message|{\"message\":" + text + ",\"type\":\"Whiteboard Text\"}|" + alice->occupant());

    EXPECT_EQ(alice->signal.SendAnnotate("create", "640x480", "", bob->occupant()), 0);
    EXPECT_EQ(bob->log.waitFor("onAnnotate|"), "onAnnotate|create|640x480|" + alice->occupant());
}

TEST_F(RoomService, LeavingAndDisconnectingAreSeenByTheOthers)
{
    // Declared first: the clients' connections end when they are destroyed,
    // which runs the hook once more.
    std::vector<std::string> left;
    std::mutex leftLock;
    router.addLeaveHook([&](const tavro_test::RoomMember &m) {
        std::lock_guard<std::mutex> lock(leftLock);
        left.push_back(m.occupant);
    });
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    auto carol = Join("10003", "pc-c", "Carol", "NONE");
    Meet(*alice, *bob);

    EXPECT_EQ(bob->signal.leave(), 0);
    EXPECT_EQ(alice->log.waitFor("onRemoveUserList|"), "onRemoveUserList|" + bob->occupant());
    EXPECT_EQ(alice->log.waitFor("onPresence|"), "onPresence|9000001|0");
    EXPECT_TRUE(router.waitForMembers(kRoom, 2, 5s));

    EXPECT_FALSE(carol->log.waitFor("onRemoveUserList|" + bob->occupant()).empty());
    carol->log.clear();
    EXPECT_EQ(alice->signal.Disconnect(), 0);
    EXPECT_EQ(carol->log.waitFor("onRemoveUserList|"), "onRemoveUserList|" + alice->occupant());
    EXPECT_TRUE(router.waitForMembers(kRoom, 1, 5s));
    std::lock_guard<std::mutex> lock(leftLock);
    EXPECT_EQ(left, (std::vector<std::string>{bob->occupant(), alice->occupant()}));
    left.clear();
}

TEST_F(RoomService, TheJoinResultComesFromTheFocusAddress)
{
    std::vector<tavro_test::RoomMember> joined;
    std::mutex joinedLock;
    std::condition_variable joinedChanged;
    router.addJoinHook([&](const tavro_test::RoomMember &m) {
        std::lock_guard<std::mutex> lock(joinedLock);
        joined.push_back(m);
        joinedChanged.notify_all();
    });
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    std::unique_lock<std::mutex> lock(joinedLock);
    // The hook runs after the member is listed.
    ASSERT_TRUE(joinedChanged.wait_for(lock, 5s, [&] { return !joined.empty(); }));
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].jid, alice->jid());
    EXPECT_EQ(joined[0].room, kRoom);
    // The request went to the focus, and nothing else of the room is sent
    // until the presence.
    auto request = service.waitForFrame(
        alice->connection, [](const std::string &f) { return f.find("<conference") != std::string::npos; }, 1s);
    ASSERT_TRUE(request);
    EXPECT_NE(request->find("to=\"" + kFocus + "\""), std::string::npos);
}

// ---- who may control ----------------------------------------------------------------

namespace {

const std::string kOfmeet = "http://igniterealtime.org/protocol/ofmeet";
const std::string kNickNs = "http://jabber.org/protocol/nick";

std::string MuteTo(const std::string &to)
{
    return "<iq xmlns=\"jabber:client\" type=\"set\" id=\"m1\" to=\"" + to +
           "\"><mute xmlns=\"http://jitsi.org/jitmeet/audio\">true</mute></iq>";
}

std::string ChatTo(const std::string &to, const std::string &ns, const std::string &attrs, const std::string &text)
{
    return "<message xmlns=\"jabber:client\" type=\"chat\" to=\"" + to + "\"><body xmlns=\"" + ns + "\" " + attrs +
           ">" + text + "</body></message>";
}

std::string GroupChatTo(const std::string &to, const std::string &child)
{
    return "<message xmlns=\"jabber:client\" type=\"groupchat\" to=\"" + to + "\">" + child + "</message>";
}

std::string CtrlTo(const std::string &to)
{
    return "<iq xmlns=\"jabber:client\" type=\"set\" id=\"c1\" to=\"" + to +
           "\"><conferenceCtrl xmlns=\"http://igniterealtime.org/protocol/lock\">true</conferenceCtrl></iq>";
}

std::string PresenceTo(const std::string &to, const std::string &nick, const std::string &role)
{
    return "<presence xmlns=\"jabber:client\" to=\"" + to + "\"><x xmlns=\"" + kOfmeet + "\"><configRole>" + role +
           "</configRole><nick xmlns=\"" + kNickNs + "\">" + nick + "</nick></x></presence>";
}

// Who sends a row's stanza: a client through its own connection (the router
// sets the sender's address), or the service itself (pushed as it is).
enum class Sender { Moderator, Mallory, Outsider, Ghost, Service, Focus };

struct ControlRow {
    const char *name;
    Sender sender;
    // The stanza, given bob's address in the room and his own address.
    std::function<std::string(const Client &bob)> stanza;
    // The event that shows the effect on bob; empty: none may arrive.
    std::string effect;
    // An event that must not arrive (checked when effect is empty).
    std::string forbidden = {};
};

} // namespace

// A participant that declares itself moderator, one whose endpoint contains
// "focus", and connections outside the room try what only the service and
// the moderator it named may do; the same stanzas from those act.
TEST_F(RoomService, ControlActsOnlyFromTheServiceAndTheNamedModerator)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    auto mallory = Join("10003", "pc-focus", "Mallory", "CRUO");
    // Outside the room: one with alice's endpoint (to rewrite her row), one
    // with a new endpoint (to add a ghost).
    auto outsider = Connect("10004", "pc-a");
    auto ghost = Connect("10005", "pc-ghost");
    ASSERT_FALSE(bob->log.waitFor("onUpdateUserList|" + alice->occupant()).empty());
    ASSERT_FALSE(bob->log.waitFor("onUpdateUserList|" + mallory->occupant() + "|Mallory|||||100").empty());

    const std::string component = "conference.127.0.0.1";
    const std::string whiteboard = "<appshare xmlns=\"http://igniterealtime.org/protocol/appshare\" action=\"create\" "
                                   "url=\"static/apps/drawing/index.html\"/>";
    const std::string getInit = "<appshare xmlns=\"http://igniterealtime.org/protocol/appshare\" action=\"message\" "
                                "url=\"{&quot;type&quot;:&quot;getInit&quot;}\"/>";
    const std::string annotation =
        "<annotate xmlns=\"http://igniterealtime.org/protocol/annotate\" action=\"create\" url=\"640x480\"/>";
    const std::string stage = "<body xmlns=\"http://igniterealtime.org/protocol/stage\" jid=\"" + kRoom +
                              "/pc-focus\" screen=\"false\"/>";
    const std::string sourceAdd =
        "<iq xmlns=\"jabber:client\" type=\"set\" id=\"j1\" to=\"" + kRoom +
        "/pc-b\"><jingle xmlns=\"urn:xmpp:jingle:1\" action=\"source-add\" sid=\"s\"><content name=\"video\">"
        "<description media=\"video\"><source ssrc=\"9\"><parameter name=\"mslabel\" value=\"fake\"/></source>"
        "</description></content><jid><jid>" +
        kRoom + "/pc-focus</jid></jid></jingle></iq>";

    const std::vector<ControlRow> rows = {
        {"mute from a self-declared moderator", Sender::Mallory, [](const Client &b) { return MuteTo(b.occupant()); },
         "", "onMuteAudio"},
        {"mute from the named moderator", Sender::Moderator, [](const Client &b) { return MuteTo(b.occupant()); },
         "onMuteAudio|1"},
        {"mute from the service", Sender::Service, [](const Client &b) { return MuteTo(b.jid()); }, "onMuteAudio|1"},
        {"kick-out from a self-declared moderator", Sender::Mallory,
         [](const Client &b) {
             return ChatTo(b.occupant(), "http://igniterealtime.org/protocol/eject", "jid=\"" + b.occupant() + "\"",
                           "true");
         },
         "", "onKickout"},
        {"kick-out from the named moderator", Sender::Moderator,
         [](const Client &b) {
             return ChatTo(b.occupant(), "http://igniterealtime.org/protocol/eject", "jid=\"" + b.occupant() + "\"",
                           "true");
         },
         "onKickout"},
        {"grant from a self-declared moderator", Sender::Mallory,
         [](const Client &b) {
             return ChatTo(kRoom, "http://igniterealtime.org/protocol/grantAdmin", "jid=\"" + b.occupant() + "\"",
                           "true");
         },
         "", "onGrantAdmin"},
        {"grant from the named moderator", Sender::Moderator,
         [](const Client &b) {
             return ChatTo(kRoom, "http://igniterealtime.org/protocol/grantAdmin", "jid=\"" + b.occupant() + "\"",
                           "true");
         },
         "onGrantAdmin"},
        {"conference control from a self-declared moderator", Sender::Mallory,
         [](const Client &b) { return CtrlTo(b.occupant()); }, "", "onControlMsg"},
        {"conference control from the service", Sender::Service, [](const Client &b) { return CtrlTo(b.jid()); },
         "onControlMsg|lock|true"},
        {"rename from a participant", Sender::Mallory,
         [](const Client &b) { return ChatTo(b.occupant(), "urn:x:changeNickname", "", "Dupe"); }, "",
         "onChangeNickname"},
        {"rename from the named moderator", Sender::Moderator,
         [](const Client &b) { return ChatTo(b.occupant(), "urn:x:changeNickname", "", "Robert"); },
         "onChangeNickname|Robert"},
        {"stage from an endpoint that contains focus", Sender::Mallory,
         [stage](const Client &) { return GroupChatTo(kRoom, stage); }, "", "onConferencePartipants"},
        {"stage from the focus", Sender::Focus, [stage](const Client &b) { return GroupChatTo(b.jid(), stage); },
         "onConferencePartipants|" + kRoom + "/pc-focus"},
        {"hands up straight from a participant", Sender::Mallory,
         [](const Client &b) {
             return ChatTo(b.occupant(), "http://igniterealtime.org/protocol/handsUp", "type=\"apply\"", b.occupant());
         },
         "", "onHandsUp"},
        {"hands up from the service", Sender::Service,
         [](const Client &b) {
             return ChatTo(b.jid(), "http://igniterealtime.org/protocol/handsUp", "type=\"apply\"", b.occupant());
         },
         "onHandsUp|apply|"},
        {"whiteboard from a self-declared moderator", Sender::Mallory,
         [whiteboard](const Client &) { return GroupChatTo(kRoom, whiteboard); }, "", "onWhiteBoard"},
        {"annotation from a participant who shares no screen", Sender::Mallory,
         [annotation](const Client &) { return GroupChatTo(kRoom, annotation); }, "", "onAnnotate"},
        {"whiteboard from the named moderator", Sender::Moderator,
         [whiteboard](const Client &) { return GroupChatTo(kRoom, whiteboard); }, "onWhiteBoard|create|"},
        {"a latecomer's request for the drawing from any occupant", Sender::Mallory,
         [getInit](const Client &) { return GroupChatTo(kRoom, getInit); }, "onWhiteBoard|message|"},
        {"presence from outside the room for a participant's endpoint", Sender::Outsider,
         [](const Client &b) { return PresenceTo(b.uid + "@127.0.0.1", "Hijacked", "CRUO"); }, "", "onUpdateUserList"},
        {"presence from outside the room for a new endpoint", Sender::Ghost,
         [](const Client &b) { return PresenceTo(b.uid + "@127.0.0.1", "Ghost", "NONE"); }, "", "onUpdateUserList"},
        {"leave from outside the room for a participant's endpoint", Sender::Outsider,
         [](const Client &b) {
             return "<iq xmlns=\"jabber:client\" type=\"set\" id=\"l1\" to=\"" + b.jid() +
                    "\"><conference type=\"leave\"/></iq>";
         },
         "", "onRemoveUserList"},
        {"Jingle from a participant", Sender::Mallory, [sourceAdd](const Client &) { return sourceAdd; }, "",
         "onSourceAdd"},
    };

    int marker = 0;
    for (const ControlRow &row : rows) {
        SCOPED_TRACE(row.name);
        bob->log.clear();
        const std::string text = row.stanza(*bob);
        // A chat after the stanza, on the same road: once it has arrived,
        // the stanza has been handled.
        const std::string mark = "mark" + std::to_string(++marker);
        switch (row.sender) {
        case Sender::Moderator:
        case Sender::Mallory: {
            Client &from = row.sender == Sender::Moderator ? *alice : *mallory;
            ASSERT_EQ(from.signal.SendStanza(text), 0);
            ASSERT_EQ(from.signal.SendGroupMessage(mark, "", "m"), 0);
            break;
        }
        case Sender::Outsider:
        case Sender::Ghost: {
            Client &from = row.sender == Sender::Outsider ? *outsider : *ghost;
            ASSERT_EQ(from.signal.SendStanza(text), 0);
            ASSERT_EQ(from.signal.SendStanza("<message xmlns=\"jabber:client\" type=\"chat\" to=\"" + bob->jid() +
                                             "\"><body>" + mark + "</body><nick>m</nick></message>"),
                      0);
            break;
        }
        case Sender::Service:
        case Sender::Focus: {
            tinyxml2::XMLDocument doc;
            ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
            doc.RootElement()->SetAttribute("from", row.sender == Sender::Focus ? kFocus.c_str() : component.c_str());
            ASSERT_TRUE(service.push(bob->connection, TavroRtcSignal::PrintStanza(doc)));
            ASSERT_TRUE(service.push(bob->connection, "<message type=\"chat\" from=\"" + component + "\"><body>" +
                                                          mark + "</body><nick>m</nick></message>"));
            break;
        }
        }
        ASSERT_FALSE(bob->log.waitFor("onChat|m|" + mark).empty());
        if (!row.effect.empty()) {
            EXPECT_TRUE(bob->log.has(row.effect));
        } else {
            EXPECT_FALSE(bob->log.has(row.forbidden));
        }
    }
}

// The role is handed on end to end: alice grants it to bob over REST, the
// service names bob to everyone, and carol then takes bob's mute and no
// longer alice's.
TEST_F(RoomService, AHandOverMovesControlToTheNewModerator)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    auto carol = Join("10003", "pc-c", "Carol", "NONE");
    ASSERT_FALSE(carol->log.waitFor("onUpdateUserList|" + bob->occupant()).empty());

    EXPECT_EQ(rest().grantAdmin(kRoomNumber, bob->occupant(), "10001"), 0);
    EXPECT_EQ(answers.code, 200);
    // What the program does on the answer: tell bob.
    EXPECT_EQ(alice->signal.SendGrantAdmin(bob->occupant()), 0);
    EXPECT_EQ(carol->log.waitFor("onControlMsg|moderator|"), "onControlMsg|moderator|" + bob->jid());
    EXPECT_EQ(bob->log.waitFor("onGrantAdmin"), "onGrantAdmin");
    carol->log.clear();

    EXPECT_EQ(alice->signal.audioMute(carol->occupant(), true), 0);
    EXPECT_EQ(alice->signal.SendGroupMessage("after alice", "", "Alice"), 0);
    ASSERT_FALSE(carol->log.waitFor("onChat|Alice|after alice").empty());
    EXPECT_FALSE(carol->log.has("onMuteAudio"));

    EXPECT_EQ(bob->signal.audioMute(carol->occupant(), true), 0);
    EXPECT_EQ(carol->log.waitFor("onMuteAudio"), "onMuteAudio|1");
}

// A hands-up request goes over REST; the service relays it to the room as
// its own message.
TEST_F(RoomService, TheServiceRelaysHandsUp)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    Meet(*alice, *bob);
    EXPECT_EQ(rest().handsUp("apply", kRoomNumber, bob->occupant(), "Bob"), 0);
    EXPECT_EQ(alice->log.waitFor("onHandsUp|"), "onHandsUp|apply|" + bob->occupant() + "|Bob");
}

} // namespace
