// Real clients meeting in a room of the local conference service on
// 127.0.0.1: presence, chat, mute, kick-out, moderator grant, ringing and
// drawing between them, through the service's room router; each joins with
// the service's create-or-join answer, which names the moderator.
#include <algorithm>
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
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"
#include "tavro_text/xml_text.h"

namespace {

using namespace std::chrono_literals;

using roomtest::Client;
using roomtest::kHost;
using roomtest::kRoom;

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
        return roomtest::Connect(service, lastConnection, uid, endpoint);
    }

    tavro_test::ConferenceService service;
    // Installed before the router, as the demo program does.
    bool demoInstalled = (tavro_test::installDemo(service), true);
    // What the next fixture's router allows (a suite may change it).
    static inline tavro_test::RoomRouterOptions s_routerOptions;
    tavro_test::RoomRouter router{service, s_routerOptions};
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
    // The marks follow the service's naming (see the hand-over below), not
    // the roles that the two now announce.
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

std::string RecordingPresenceTo(const std::string &to)
{
    return "<presence xmlns=\"jabber:client\" to=\"" + to +
           "\"><refIqStatus xmlns=\"\"><refIqStatus>301</refIqStatus></refIqStatus></presence>";
}

std::string RayoRefTo(const std::string &to, int uri)
{
    return "<iq xmlns=\"jabber:client\" type=\"set\" id=\"r1\" to=\"" + to +
           "\"><ref xmlns=\"urn:xmpp:rayo:1\" uri=\"" + std::to_string(uri) + "\"/></iq>";
}

std::string RingTo(const std::string &to, const std::string &type)
{
    return "<message xmlns=\"jabber:client\" type=\"chat\" to=\"" + to +
           "\"><call xmlns=\"http://igniterealtime.org/protocol/ringing\" type=\"" + type +
           "\" roomID=\"8000001\" nickname=\"Caller\"/></message>";
}

std::string PlainChatTo(const std::string &to, const std::string &type, const std::string &nick,
                        const std::string &text)
{
    return "<message xmlns=\"jabber:client\" type=\"" + type + "\" to=\"" + to + "\"><body>" + text +
           "</body><nick xmlns=\"" + kNickNs + "\">" + nick + "</nick></message>";
}

// Who sends a row's stanza: a client through its own connection (the router
// sets the sender's address and, for room presence, the room's record of
// its real address), or the service itself (pushed with the service's or
// the focus's address, or as written when the row speaks for an occupant).
enum class Sender {
    Moderator,         // alice, whom the service named
    Mallory,           // a participant that declares itself moderator
    FocusSquatter,     // a participant whose endpoint is "focus"
    Outsider,          // connected with alice's endpoint, not in the room
    Ghost,             // connected with a new endpoint, not in the room
    Service,           // the conference component
    Focus,             // the focus's own address
    AsOccupant,        // the service, for an occupant of the room
    ModeratorSquatter, // joined with alice's endpoint after she left
};

struct ControlRow {
    const char *name;
    Sender sender;
    // The stanza, given bob.
    std::function<std::string(const Client &bob)> stanza;
    // The event that shows the effect on bob; empty: none may arrive.
    std::string effect;
    // An event that must not arrive (checked when effect is empty).
    std::string forbidden = {};
    // Runs before the stanza is sent.
    std::function<void()> before = {};
};

// A service that lets anyone take any endpoint in a room, "focus" too: what
// the clients may believe must not depend on the service refusing that.
class PermissiveRoom : public RoomService {
protected:
    static void SetUpTestSuite()
    {
        RoomService::SetUpTestSuite();
        s_routerOptions.uniqueEndpoints = false;
    }
    static void TearDownTestSuite() { s_routerOptions = {}; }
};

} // namespace

// Participants that declare themselves moderator, take the endpoint
// "focus" or the absent moderator's endpoint, and connections outside the
// room try what only the service, the focus and the moderator that the
// service named may do; the same stanzas from those act.
TEST_F(PermissiveRoom, StanzasActOnlyFromWhomTheServiceVouchesFor)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    auto mallory = Join("10003", "pc-focus", "Mallory", "CRUO");
    auto squatter = Join("10006", "focus", "Focus", "CRUO");
    std::unique_ptr<Client> latecomer; // takes alice's endpoint once she left
    // Outside the room: one with alice's endpoint (to rewrite her row), one
    // with a new endpoint (to add a ghost).
    auto outsider = Connect("10004", "pc-a");
    auto ghost = Connect("10005", "pc-ghost");
    // Only the moderator that the service named wears the mark.
    EXPECT_FALSE(bob->log.waitFor("onUpdateUserList|" + alice->occupant() + "|Alice|||||100").empty());
    EXPECT_FALSE(bob->log.waitFor("onUpdateUserList|" + mallory->occupant() + "|Mallory|||||000").empty());
    EXPECT_FALSE(bob->log.waitFor("onUpdateUserList|" + squatter->occupant() + "|Focus|||||000").empty());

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
    auto sessionInitiate = [](const std::string &to, const std::string &sid) {
        tavro_test::FocusOffer offer;
        offer.to = to;
        offer.sid = sid;
        offer.room = kRoom;
        return tavro_test::buildSessionInitiate(offer);
    };
    auto eject = [](const Client &b) {
        return ChatTo(b.occupant(), "http://igniterealtime.org/protocol/eject", "jid=\"" + b.occupant() + "\"", "true");
    };
    const std::string recorder = kRoom + "/recorder";

    const std::vector<ControlRow> rows = {
        // Control.
        {"mute from a self-declared moderator", Sender::Mallory, [](const Client &b) { return MuteTo(b.occupant()); },
         "", "onMuteAudio"},
        {"mute from the named moderator", Sender::Moderator, [](const Client &b) { return MuteTo(b.occupant()); },
         "onMuteAudio|1"},
        {"mute from the service", Sender::Service, [](const Client &b) { return MuteTo(b.jid()); }, "onMuteAudio|1"},
        {"mute from the occupant focus, a user", Sender::FocusSquatter,
         [](const Client &b) { return MuteTo(b.occupant()); }, "", "onMuteAudio"},
        {"kick-out from a self-declared moderator", Sender::Mallory, eject, "", "onKickout"},
        {"kick-out from the named moderator", Sender::Moderator, eject, "onKickout"},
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
        {"conference control from the occupant focus, a user", Sender::FocusSquatter,
         [](const Client &b) { return CtrlTo(b.occupant()); }, "", "onControlMsg"},
        {"conference control from the service", Sender::Service, [](const Client &b) { return CtrlTo(b.jid()); },
         "onControlMsg|lock|true"},
        {"rename from a participant", Sender::Mallory,
         [](const Client &b) { return ChatTo(b.occupant(), "urn:x:changeNickname", "", "Dupe"); }, "",
         "onChangeNickname"},
        {"rename from the named moderator", Sender::Moderator,
         [](const Client &b) { return ChatTo(b.occupant(), "urn:x:changeNickname", "", "Robert"); },
         "onChangeNickname|Robert"},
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
        // Stage and Jingle: the focus only.
        {"stage from an endpoint that contains focus", Sender::Mallory,
         [stage](const Client &) { return GroupChatTo(kRoom, stage); }, "", "onConferencePartipants"},
        {"stage from the occupant focus, a user", Sender::FocusSquatter,
         [stage](const Client &) { return GroupChatTo(kRoom, stage); }, "", "onConferencePartipants"},
        {"stage from the focus", Sender::Focus, [stage](const Client &b) { return GroupChatTo(b.jid(), stage); },
         "onConferencePartipants|" + kRoom + "/pc-focus"},
        {"Jingle from a participant", Sender::Mallory, [sourceAdd](const Client &) { return sourceAdd; }, "",
         "onSourceAdd"},
        {"Jingle from the occupant focus, a user", Sender::FocusSquatter,
         [sourceAdd](const Client &) { return sourceAdd; }, "", "onSourceAdd"},
        {"session-initiate from the occupant focus, a user", Sender::FocusSquatter,
         [sessionInitiate](const Client &b) { return sessionInitiate(b.occupant(), "forged"); }, "",
         "onSessionInitiate"},
        {"session-initiate from the focus", Sender::Focus,
         [sessionInitiate](const Client &b) { return sessionInitiate(b.jid(), "s1"); }, "onSessionInitiate|" + kFocus},
        {"a second session-initiate from the focus", Sender::Focus,
         [sessionInitiate](const Client &b) { return sessionInitiate(b.jid(), "s2"); }, "", "onSessionInitiate"},
        // Drawing.
        {"whiteboard from a self-declared moderator", Sender::Mallory,
         [whiteboard](const Client &) { return GroupChatTo(kRoom, whiteboard); }, "", "onWhiteBoard"},
        {"annotation from a participant who shares no screen", Sender::Mallory,
         [annotation](const Client &) { return GroupChatTo(kRoom, annotation); }, "", "onAnnotate"},
        {"whiteboard from the named moderator", Sender::Moderator,
         [whiteboard](const Client &) { return GroupChatTo(kRoom, whiteboard); }, "onWhiteBoard|create|"},
        {"a latecomer's request for the drawing from any occupant", Sender::Mallory,
         [getInit](const Client &) { return GroupChatTo(kRoom, getInit); }, "onWhiteBoard|message|"},
        // Chat.
        {"group chat under another's nickname", Sender::Mallory,
         [](const Client &) { return PlainChatTo(kRoom, "groupchat", "Alice", "forged"); }, "onChat|Mallory|forged"},
        {"group chat from outside the room", Sender::Outsider,
         [](const Client &b) { return PlainChatTo(b.jid(), "groupchat", "Alice", "outside"); }, "", "onChat"},
        {"direct chat from outside the room", Sender::Outsider,
         [](const Client &b) { return PlainChatTo(b.jid(), "chat", "Alice", "outside"); }, "", "onChat"},
        {"direct chat from a participant", Sender::Mallory,
         [](const Client &b) { return PlainChatTo(b.occupant(), "chat", "Alice", "psst"); }, "onChat|Mallory|psst"},
        // Recording and Rayo: the service only.
        {"recording presence from a participant", Sender::Mallory,
         [](const Client &) { return RecordingPresenceTo(kRoom); }, "", "onNotifyRecord"},
        {"Rayo reference from outside the room", Sender::Ghost, [](const Client &b) { return RayoRefTo(b.jid(), 301); },
         "", "onNotifyRecord"},
        {"Rayo answer from a participant", Sender::Mallory,
         [](const Client &b) { return RayoRefTo(b.occupant(), 200); }, "", "onSipRef"},
        {"Rayo reference from the focus", Sender::Focus, [](const Client &b) { return RayoRefTo(b.jid(), 301); },
         "onNotifyRecord|" + kFocus + "|1"},
        {"recording presence from the service's recorder", Sender::AsOccupant,
         [recorder](const Client &b) {
             return "<presence xmlns=\"jabber:client\" from=\"" + recorder + "\" to=\"" + b.jid() +
                    "\"><refIqStatus xmlns=\"\"><refIqStatus>301</refIqStatus></refIqStatus><x "
                    "xmlns=\"http://jabber.org/protocol/muc#user\"><item jid=\"recorder.127.0.0.1\"/></x></presence>";
         },
         "onNotifyRecord|" + recorder + "|1"},
        // Presence and leave from outside the room.
        {"presence from outside the room for a participant's endpoint", Sender::Outsider,
         [](const Client &b) { return PresenceTo(b.uid + "@127.0.0.1", "Hijacked", "CRUO"); }, "", "onUpdateUserList"},
        {"presence from outside the room for a new endpoint", Sender::Ghost,
         [](const Client &b) { return PresenceTo(b.uid + "@127.0.0.1", "Ghost", "CRUO"); }, "", "onUpdateUserList"},
        {"leave from outside the room for a participant's endpoint", Sender::Outsider,
         [](const Client &b) {
             return "<iq xmlns=\"jabber:client\" type=\"set\" id=\"l1\" to=\"" + b.jid() +
                    "\"><conference type=\"leave\"/></iq>";
         },
         "", "onRemoveUserList"},
        // Calls.
        {"an invite from a participant", Sender::Mallory, [](const Client &b) { return RingTo(b.jid(), "invite"); },
         "onRingCall|" + mallory->jid() + "|invite"},
        {"a join from that caller, whose invite was not accepted", Sender::Mallory,
         [](const Client &b) { return RingTo(b.jid(), "join"); }, "", "onRingCall"},
        {"an accept from a peer that was not invited", Sender::Mallory,
         [](const Client &b) { return RingTo(b.jid(), "accept"); }, "", "onRingCall"},
        {"an accept from a peer that was invited", Sender::Mallory,
         [](const Client &b) { return RingTo(b.jid(), "accept"); }, "onRingCall|" + mallory->jid() + "|accept", "",
         [&] { ASSERT_EQ(bob->signal.SendRingCall(mallory->uid, "invite", "8000001", "Bob", 1, 1, "17", ""), 0); }},
        {"a join from a peer whose invite was accepted", Sender::Mallory,
         [](const Client &b) { return RingTo(b.jid(), "join"); }, "onRingCall|" + mallory->jid() + "|join", "",
         [&] { ASSERT_EQ(bob->signal.SendRingCall(mallory->jid(), "accept", "8000001", "Bob", 0, 0, "", ""), 0); }},
        // The moderator leaves; a newcomer takes her endpoint.
        {"mute from a newcomer on the absent moderator's endpoint", Sender::ModeratorSquatter,
         [](const Client &b) { return MuteTo(b.occupant()); }, "", "onMuteAudio",
         [&] {
             ASSERT_EQ(alice->signal.leave(), 0);
             ASSERT_FALSE(bob->log.waitFor("onRemoveUserList|" + alice->occupant()).empty());
             latecomer = Join("10007", "pc-a", "Alicia", "CRUO");
             ASSERT_FALSE(bob->log.waitFor("onUpdateUserList|" + alice->occupant() + "|Alicia|||||000").empty());
         }},
        {"kick-out from the newcomer", Sender::ModeratorSquatter, eject, "", "onKickout"},
        {"whiteboard from the newcomer", Sender::ModeratorSquatter,
         [whiteboard](const Client &) { return GroupChatTo(kRoom, whiteboard); }, "", "onWhiteBoard"},
    };

    int marker = 0;
    for (const ControlRow &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before) {
            row.before();
        }
        bob->log.clear();
        const std::string text = row.stanza(*bob);
        // A message after the stanza, on the same road: once it has
        // arrived, the stanza has been handled.
        const std::string mark = "mark" + std::to_string(++marker);
        switch (row.sender) {
        case Sender::Moderator:
        case Sender::Mallory:
        case Sender::FocusSquatter:
        case Sender::ModeratorSquatter: {
            Client &from = row.sender == Sender::Moderator       ? *alice
                           : row.sender == Sender::Mallory       ? *mallory
                           : row.sender == Sender::FocusSquatter ? *squatter
                                                                 : *latecomer;
            ASSERT_EQ(from.signal.SendStanza(text), 0);
            ASSERT_NO_FATAL_FAILURE(roomtest::AwaitGroupMarker(from, mark, bob->log));
            break;
        }
        case Sender::Outsider:
        case Sender::Ghost: {
            Client &from = row.sender == Sender::Outsider ? *outsider : *ghost;
            ASSERT_EQ(from.signal.SendStanza(text), 0);
            ASSERT_NO_FATAL_FAILURE(roomtest::AwaitPresenceMarker(from, bob->jid(), bob->log));
            break;
        }
        case Sender::Service:
        case Sender::Focus:
        case Sender::AsOccupant: {
            tinyxml2::XMLDocument doc;
            ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
            if (row.sender != Sender::AsOccupant) {
                doc.RootElement()->SetAttribute("from",
                                                row.sender == Sender::Focus ? kFocus.c_str() : component.c_str());
            }
            ASSERT_TRUE(service.push(bob->connection, TavroRtcSignal::PrintStanza(doc)));
            ASSERT_TRUE(service.push(bob->connection, "<message type=\"chat\" from=\"" + component + "\"><body>" +
                                                          mark + "</body><nick>m</nick></message>"));
            ASSERT_FALSE(bob->log.waitFor("onChat|m|" + mark).empty());
            break;
        }
        }
        if (!row.effect.empty()) {
            EXPECT_TRUE(bob->log.has(row.effect));
        } else {
            EXPECT_FALSE(bob->log.has(row.forbidden));
        }
    }
}

// A user who signs in again before the end of the old connection is noticed
// is in the room twice under one address: the end of the old connection
// takes nothing from the room; the end of the last one does.
TEST_F(PermissiveRoom, TheModeratorStillInTheRoomOnAnotherConnectionIsNotLost)
{
    auto old = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    auto again = Join("10001", "pc-a", "Alice", "CRUO");
    ASSERT_FALSE(bob->log.waitFor("onUpdateUserList|" + again->occupant()).empty());
    bob->log.clear();

    EXPECT_EQ(old->signal.Disconnect(), 0);
    ASSERT_TRUE(router.waitForMembers(kRoom, 2, 5s));
    // The service has handled the end once bob's later chat is out.
    EXPECT_EQ(bob->signal.SendChatMessage("Bob", "still here"), 0);
    ASSERT_FALSE(bob->log.waitFor("onChat|Bob|still here").empty());
    EXPECT_FALSE(bob->log.has("onControlMsg"));

    EXPECT_EQ(again->signal.Disconnect(), 0);
    EXPECT_EQ(bob->log.waitFor("onControlMsg|"), "onControlMsg|lostModerator|" + again->jid());
}

// A member that the room let take the user's own endpoint, and that sends no
// presence, speaks from the user's own address in the room. Only the room's
// echo of what the user sent is the user's; the twin is a stranger, also
// when the user is the moderator that the service named.
TEST_F(PermissiveRoom, AMemberOnTheUsersOwnEndpointIsAStranger)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO"); // the named moderator
    auto twin = Connect("10007", "pc-a");
    EXPECT_EQ(rest().createOrJoinConference(kRoomNumber, "", "", twin->jid()), 0);
    const conference_info conf = answers.conference;
    ASSERT_EQ(twin->signal.JoinConference(twin->jid(), kRoom, "Twin", &conf), 0);
    ASSERT_TRUE(router.waitForMembers(kRoom, 2, 5s));

    const std::string whiteboard = "<appshare xmlns=\"http://igniterealtime.org/protocol/appshare\" action=\"create\" "
                                   "url=\"static/apps/drawing/index.html\"/>";
    const std::string annotation =
        "<annotate xmlns=\"http://igniterealtime.org/protocol/annotate\" action=\"create\" url=\"640x480\"/>";
    const std::string own = alice->occupant(); // the twin's address in the room too
    struct Row {
        const char *name;
        bool fromTwin; // otherwise alice sends it through her own operations
        std::function<void(Client &from)> send;
        std::string effect;         // the event that shows it acted; empty: none may
        std::string forbidden = {}; // checked when effect is empty
    };
    const std::vector<Row> rows = {
        {"the user's own group chat, handed back by the room", false,
         [](Client &a) { ASSERT_EQ(a.signal.SendChatMessage("Alice", "hello"), 0); }, "onChat|Alice|hello"},
        {"the twin's group chat under the user's nickname", true,
         [](Client &t) { ASSERT_EQ(t.signal.SendStanza(PlainChatTo(kRoom, "groupchat", "Alice", "forged")), 0); }, "",
         "onChat"},
        {"the twin replaying the user's message", true,
         [](Client &t) { ASSERT_EQ(t.signal.SendStanza(PlainChatTo(kRoom, "groupchat", "Alice", "hello")), 0); }, "",
         "onChat"},
        {"the twin's direct chat", true,
         [own](Client &t) { ASSERT_EQ(t.signal.SendStanza(PlainChatTo(own, "chat", "Alice", "psst")), 0); }, "",
         "onChat"},
        {"the twin's mute", true, [own](Client &t) { ASSERT_EQ(t.signal.SendStanza(MuteTo(own)), 0); }, "",
         "onMuteAudio"},
        {"the twin's kick-out", true,
         [own](Client &t) {
             ASSERT_EQ(t.signal.SendStanza(
                           ChatTo(own, "http://igniterealtime.org/protocol/eject", "jid=\"" + own + "\"", "true")),
                       0);
         },
         "", "onKickout"},
        {"the twin's rename", true,
         [own](Client &t) { ASSERT_EQ(t.signal.SendStanza(ChatTo(own, "urn:x:changeNickname", "", "Dupe")), 0); }, "",
         "onChangeNickname"},
        {"the twin's moderator grant", true,
         [own](Client &t) {
             ASSERT_EQ(t.signal.SendStanza(ChatTo(kRoom, "http://igniterealtime.org/protocol/grantAdmin",
                                                  "jid=\"" + own + "\"", "true")),
                       0);
         },
         "", "onGrantAdmin"},
        {"the twin's conference control", true, [own](Client &t) { ASSERT_EQ(t.signal.SendStanza(CtrlTo(own)), 0); },
         "", "onControlMsg"},
        {"the twin's whiteboard", true,
         [whiteboard](Client &t) { ASSERT_EQ(t.signal.SendStanza(GroupChatTo(kRoom, whiteboard)), 0); }, "",
         "onWhiteBoard"},
        {"the twin's annotation", true,
         [annotation](Client &t) { ASSERT_EQ(t.signal.SendStanza(GroupChatTo(kRoom, annotation)), 0); }, "",
         "onAnnotate"},
        {"the user's own whiteboard, handed back by the room", false,
         [](Client &a) { ASSERT_EQ(a.signal.SendWhiteboard("create", "static/apps/drawing/index.html", ""), 0); },
         "onWhiteBoard|create|static/apps/drawing/index.html|" + own},
    };

    int marker = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        alice->log.clear();
        Client &from = row.fromTwin ? *twin : *alice;
        row.send(from);
        // Then something that arrives on the same road and shows itself: the
        // stanza before it has been handled once it has.
        if (row.fromTwin) {
            ASSERT_NO_FATAL_FAILURE(roomtest::AwaitPresenceMarker(*twin, alice->uid + "@127.0.0.1", alice->log));
        } else {
            const std::string mark = "mark" + std::to_string(++marker);
            ASSERT_EQ(alice->signal.SendChatMessage("Alice", mark), 0);
            ASSERT_FALSE(alice->log.waitFor("onChat|Alice|" + mark).empty());
        }
        if (!row.effect.empty()) {
            EXPECT_TRUE(alice->log.has(row.effect));
        } else {
            EXPECT_FALSE(alice->log.has(row.forbidden));
        }
    }
}

// ---- what XML does not allow ----------------------------------------------------------

namespace {

std::string CallTo(const std::string &to, const std::string &attrs)
{
    return "<message xmlns=\"jabber:client\" type=\"chat\" to=\"" + to +
           "\"><call xmlns=\"http://igniterealtime.org/protocol/ringing\" " + attrs + "/></message>";
}

// Who puts a row's text on its way.
enum class Source {
    Outsider, // a stranger connected to the service, not in the room
    Member,   // a stranger in the room
    Rest,     // a stranger's REST request, which the service relays
    Victim,   // the user, through the library's operations
};

struct XmlRow {
    const char *name;
    Source source;
    // Outsider and Member: the stanza, given the victim and the value.
    std::function<std::string(const Client &victim, const std::string &value)> stanza;
    // Rest and Victim: the call, given the victim and the value; its result.
    std::function<int(Client &victim, const std::string &value)> call = {};
};

} // namespace

// A stranger's stanza that holds, in a field that the program reads or
// echoes, a character that XML does not allow (as a reference, plain ASCII on
// the wire, or as bytes) is refused by the service, which ends the stranger's
// stream and forwards nothing; a REST value that the service would relay is
// not relayed; the user's own texts of that kind are refused by the library
// with -1 before they are sent. After every case the user's connection is
// open and still sends and receives, and nothing that the user sent or
// received holds such a character.
TEST_F(RoomService, WhatXmlDoesNotAllowEndsNoMeeting)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE"); // the victim
    Meet(*alice, *bob);

    const std::vector<XmlRow> rows = {
        // Calls from outside the room.
        {"invite's room", Source::Outsider,
         [](const Client &b, const std::string &v) {
             return CallTo(b.jid(), "type=\"invite\" roomID=\"" + v + "\" nickname=\"Mallory\" callType=\"1\"");
         }},
        {"invite's nickname", Source::Outsider,
         [](const Client &b, const std::string &v) {
             return CallTo(b.uid + "@" + kHost, "type=\"invite\" roomID=\"8000009\" nickname=\"" + v + "\"");
         }},
        {"busy answer's room", Source::Outsider,
         [](const Client &b, const std::string &v) {
             return CallTo(b.jid(), "type=\"busy\" roomID=\"" + v + "\" nickname=\"Mallory\"");
         }},
        {"hang-up's nickname", Source::Outsider,
         [](const Client &b, const std::string &v) {
             return CallTo(b.jid(), "type=\"reject\" roomID=\"8000009\" nickname=\"" + v + "\" isCaller=\"1\"");
         }},
        {"private chat from outside", Source::Outsider,
         [](const Client &b, const std::string &v) { return PlainChatTo(b.jid(), "chat", "Mallory", v); }},
        // From a member of the room.
        {"group chat's text", Source::Member,
         [](const Client &, const std::string &v) { return PlainChatTo(kRoom, "groupchat", "Mallory", v); }},
        {"group chat's nick", Source::Member,
         [](const Client &, const std::string &v) { return PlainChatTo(kRoom, "groupchat", v, "hi"); }},
        {"private chat's text", Source::Member,
         [](const Client &b, const std::string &v) { return PlainChatTo(b.occupant(), "chat", "Mallory", v); }},
        {"presence's nickname", Source::Member,
         [](const Client &, const std::string &v) { return PresenceTo(kRoom, v, "NONE"); }},
        {"rename", Source::Member,
         [](const Client &b, const std::string &v) {
             return ChatTo(b.occupant(), "http://igniterealtime.org/protocol/changeNickname", "", v);
         }},
        // Hands up over REST, which the service relays as its own message.
        {"hands-up's nickname", Source::Rest, nullptr,
         [this](Client &b, const std::string &v) { return rest().handsUp("apply", kRoomNumber, b.occupant(), v); }},
        // The user's own texts.
        {"dial", Source::Victim, nullptr,
         [](Client &b, const std::string &v) { return b.signal.SendSip("sip-gateway.127.0.0.1", "sip:" + v, ""); }},
        {"dial's hang-up", Source::Victim, nullptr,
         [](Client &b, const std::string &v) { return b.signal.SendEndSip("sip-gateway.127.0.0.1", "sip:" + v); }},
        {"own invite's room", Source::Victim, nullptr,
         [](Client &b, const std::string &v) {
             return b.signal.SendRingCall("10001", "invite", v, "Bob", 1, 1, "17", "");
         }},
        {"own busy answer's room", Source::Victim, nullptr,
         [](Client &b, const std::string &v) {
             return b.signal.SendRingCall("10001@" + kHost + "/pc-a", "busy", v, "Bob", 0, 0, "", "");
         }},
        {"own chat", Source::Victim, nullptr,
         [](Client &b, const std::string &v) { return b.signal.SendChatMessage("Bob", v); }},
        {"own group chat's nick", Source::Victim, nullptr,
         [](Client &b, const std::string &v) { return b.signal.SendGroupMessage("hi", "", v); }},
        {"own presence's nickname", Source::Victim, nullptr,
         [](Client &b, const std::string &v) {
             presence_info own = b.own;
             own.nick = v;
             return b.signal.presence(own, 0);
         }},
        {"own whiteboard text", Source::Victim, nullptr,
         [](Client &b, const std::string &v) {
             return b.signal.SendWhiteboard("message", "Whiteboard Text", "{\"text\":\"" + v + "\"}");
         }},
    };
    // Every value starts with "Zq", which nothing else in the room holds.
    // A stanza carries references and the bytes of characters (a WebSocket
    // client sends no invalid UTF-8); a text of the user or a REST value
    // may hold any bytes.
    const std::vector<std::string> inStanza = {"Zq&#xD800;", "Zq&#xDFFF;", "Zq&#xFFFE;",     "Zq&#xFFFF;",
                                               "Zq&#x1;",    "Zq&#x0;",    "Zq\xEF\xBF\xBF", "Zq\x01"};
    const std::vector<std::string> inText = {"Zq\xEF\xBF\xBE", "Zq\xEF\xBF\xBF", "Zq\x01", "Zq\xED\xA0\x80",
                                             "Zq\x85",         "Zq\xC0\x81",     "Zq\xC2", "Zq\xF4\x90\x80\x80"};

    int stranger = 0;
    for (const XmlRow &row : rows) {
        SCOPED_TRACE(row.name);
        const bool stanza = row.source == Source::Outsider || row.source == Source::Member;
        for (const std::string &value : stanza ? inStanza : inText) {
            SCOPED_TRACE(testing::PrintToString(value));
            bob->log.clear();
            alice->log.clear();
            ++stranger;
            if (stanza) {
                const std::string endpoint = "pc-s" + std::to_string(stranger);
                auto mallory = row.source == Source::Member
                                   ? Join(std::to_string(20000 + stranger), endpoint, "Mallory", "NONE")
                                   : Connect(std::to_string(20000 + stranger), endpoint);
                if (row.source == Source::Member) {
                    ASSERT_FALSE(bob->log.waitFor("onUpdateUserList|" + mallory->occupant()).empty());
                }
                ASSERT_EQ(mallory->signal.SendFrame(row.stanza(*bob, value)), 0);
                // The service ends the sender's stream, and its membership.
                EXPECT_TRUE(service.waitForClosed(mallory->connection, 10s));
                if (row.source == Source::Member) {
                    ASSERT_FALSE(bob->log.waitFor("onRemoveUserList|" + mallory->occupant()).empty());
                }
            } else if (row.source == Source::Rest) {
                EXPECT_EQ(row.call(*bob, value), 0);
            } else {
                EXPECT_EQ(row.call(*bob, value), -1);
            }
            // The user's connection is open and works both ways.
            const std::string mark = "mark" + std::to_string(stranger);
            ASSERT_NO_FATAL_FAILURE(roomtest::AwaitGroupMarker(*alice, mark, bob->log));
            ASSERT_NO_FATAL_FAILURE(roomtest::AwaitGroupMarker(*bob, mark + "-back", alice->log));
            for (const Client *c : {bob.get(), alice.get()}) {
                for (const std::string &event : c->log.events()) {
                    EXPECT_EQ(event.find("Zq"), std::string::npos) << c->nick << ": " << event;
                    EXPECT_TRUE(tavro_text::IsXmlText(event)) << c->nick << ": " << event;
                    EXPECT_NE(event, "onNetworkError") << c->nick;
                }
            }
        }
    }
    const std::vector<int> open = service.connections();
    EXPECT_NE(std::find(open.begin(), open.end(), bob->connection), open.end());
    for (const std::string &frame : service.frames(bob->connection)) {
        EXPECT_TRUE(tavro_text::IsXmlStanzaText(frame)) << frame;
    }
}

// The room refuses a join whose endpoint a member holds, and the endpoint
// "focus", as a multi-user room refuses a nickname in use.
TEST_F(RoomService, TheRoomRefusesATakenEndpointAndTheFocusEndpoint)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    for (const char *endpoint : {"pc-a", "focus"}) {
        SCOPED_TRACE(endpoint);
        auto c = Connect("10003", endpoint);
        EXPECT_EQ(rest().createOrJoinConference(kRoomNumber, "", "", c->jid()), 0);
        const conference_info conf = answers.conference;
        EXPECT_EQ(c->signal.JoinConference(c->jid(), kRoom, "Mallory", &conf), 0);
        // The router takes one connection's frames in order: once the next
        // has arrived, the join has been handled.
        ASSERT_EQ(c->signal.SendStanza("<message type=\"chat\" to=\"" + alice->jid() +
                                       "\"><body>after</body></message>"),
                  0);
        ASSERT_TRUE(
            service
                .waitForFrame(
                    c->connection, [](const std::string &f) { return f.find("after") != std::string::npos; }, 5s)
                .has_value());
        ASSERT_EQ(router.members(kRoom).size(), 1u);
        EXPECT_EQ(router.members(kRoom)[0].jid, alice->jid());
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
    // The moderator mark moves with the service's word.
    EXPECT_FALSE(carol->log.waitFor("onUpdateUserList|" + bob->occupant() + "|Bob|||||100").empty());
    EXPECT_FALSE(carol->log.waitFor("onUpdateUserList|" + alice->occupant() + "|Alice|||||000").empty());
    carol->log.clear();

    EXPECT_EQ(alice->signal.audioMute(carol->occupant(), true), 0);
    EXPECT_EQ(alice->signal.SendGroupMessage("after alice", "", "Alice"), 0);
    ASSERT_FALSE(carol->log.waitFor("onChat|Alice|after alice").empty());
    EXPECT_FALSE(carol->log.has("onMuteAudio"));

    EXPECT_EQ(bob->signal.audioMute(carol->occupant(), true), 0);
    EXPECT_EQ(carol->log.waitFor("onMuteAudio"), "onMuteAudio|1");
}

// When the room's moderator leaves, by a leave or by the end of his
// connection, the service tells every member that stays, from its
// conference component, with the address that left. A former moderator who
// handed the role on leaves like anyone else.
TEST_F(RoomService, TheRoomIsToldWhenItsModeratorLeaves)
{
    const struct {
        const char *name;
        bool handOver;
        bool disconnect;
        bool told;
    } cases[] = {
        {"the moderator leaves", false, false, true},
        {"the moderator's connection ends", false, true, true},
        // Last: the role stays with bob.
        {"the former moderator leaves after a hand-over", true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(router.waitForMembers(kRoom, 0, 5s)); // the last case's clients are gone
        auto alice = Join("10001", "pc-a", "Alice", "CRUO");
        auto bob = Join("10002", "pc-b", "Bob", "NONE");
        auto carol = Join("10003", "pc-c", "Carol", "NONE");
        ASSERT_FALSE(carol->log.waitFor("onUpdateUserList|" + alice->occupant()).empty());
        if (c.handOver) {
            EXPECT_EQ(rest().grantAdmin(kRoomNumber, bob->occupant(), "10001"), 0);
            for (Client *member : {bob.get(), carol.get()}) {
                ASSERT_FALSE(member->log.waitFor("onControlMsg|moderator|" + bob->jid()).empty());
            }
        }
        bob->log.clear();
        carol->log.clear();

        EXPECT_EQ(c.disconnect ? alice->signal.Disconnect() : alice->signal.leave(), 0);
        ASSERT_FALSE(carol->log.waitFor("onRemoveUserList|" + alice->occupant()).empty());
        if (c.told) {
            for (Client *member : {bob.get(), carol.get()}) {
                EXPECT_EQ(member->log.waitFor("onControlMsg|"), "onControlMsg|lostModerator|" + alice->jid());
            }
            continue;
        }
        // The service has handled the leave once bob's later chat is out.
        EXPECT_EQ(bob->signal.SendChatMessage("Bob", "still here"), 0);
        ASSERT_FALSE(carol->log.waitFor("onChat|Bob|still here").empty());
        ASSERT_FALSE(bob->log.waitFor("onChat|Bob|still here").empty());
        EXPECT_FALSE(carol->log.has("onControlMsg"));
        EXPECT_FALSE(bob->log.has("onControlMsg"));
    }
}

// A room has one moderator. The owner's connection ends, bob claims the role
// with the owner's password, and the owner joins again: the owner's join
// takes the role back and the room is told, so bob gives it up, and the
// owner's board reaches everyone, a member who joins again too, bob's no
// one.
TEST_F(RoomService, TheOwnersReturnTakesTheRoleAndTheRoomIsTold)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    auto carol = Join("10003", "pc-c", "Carol", "NONE");
    ASSERT_FALSE(carol->log.waitFor("onUpdateUserList|" + bob->occupant()).empty());
    ASSERT_FALSE(bob->log.waitFor("onUpdateUserList|" + carol->occupant()).empty());
    bob->log.clear();
    carol->log.clear();

    EXPECT_EQ(alice->signal.Disconnect(), 0);
    for (Client *member : {bob.get(), carol.get()}) {
        ASSERT_EQ(member->log.waitFor("onControlMsg|"), "onControlMsg|lostModerator|" + alice->jid());
    }
    EXPECT_EQ(rest().getModerator(kRoomNumber, bob->jid(), "500001"), 0);
    for (Client *member : {bob.get(), carol.get()}) {
        ASSERT_FALSE(member->log.waitFor("onControlMsg|moderator|" + bob->jid()).empty());
    }
    ASSERT_TRUE(router.waitForMembers(kRoom, 2, 5s));
    alice.reset();
    bob->log.clear();
    carol->log.clear();

    auto owner = Join("10001", "pc-a", "Alice", "CRUO");
    EXPECT_EQ(answers.conference.moderatorJid, owner->jid());
    for (Client *member : {bob.get(), carol.get()}) {
        EXPECT_EQ(member->log.waitFor("onControlMsg|"), "onControlMsg|moderator|" + owner->jid());
    }
    // Bob's own presence gives the role up: the others no longer mark him.
    EXPECT_FALSE(carol->log.waitFor("onUpdateUserList|" + bob->occupant() + "|Bob|||||000").empty());

    // The owner's board reaches everyone; bob's reaches no one.
    EXPECT_EQ(owner->signal.SendWhiteboard("create", "static/apps/drawing/index.html", ""), 0);
    for (Client *member : {bob.get(), carol.get()}) {
        EXPECT_EQ(member->log.waitFor("onWhiteBoard|create"),
                  "onWhiteBoard|create|static/apps/drawing/index.html|" + owner->occupant());
    }
    const std::string text = R"({"mouse":[5,6],"text":"owner"})";
    const std::string drawing = "onWhiteBoard|message|{\"message\":" + text + ",\"type\":\"Whiteboard Text\"}|";

    // Carol leaves and joins again: she too takes the owner's drawing only.
    carol.reset();
    ASSERT_TRUE(router.waitForMembers(kRoom, 2, 5s));
    carol = Join("10003", "pc-c", "Carol", "NONE");
    EXPECT_EQ(answers.conference.moderatorJid, owner->jid());
    ASSERT_FALSE(carol->log.waitFor("onUpdateUserList|" + owner->occupant()).empty());
    ASSERT_FALSE(carol->log.waitFor("onUpdateUserList|" + bob->occupant()).empty());

    EXPECT_EQ(bob->signal.SendWhiteboard("create", "static/apps/drawing/bob.html", ""), 0);
    EXPECT_EQ(bob->signal.SendWhiteboard("message", "Whiteboard Text", R"({"mouse":[1,2],"text":"bob"})"), 0);
    EXPECT_EQ(owner->signal.SendWhiteboard("message", "Whiteboard Text", text), 0);
    for (Client *member : {bob.get(), carol.get()}) {
        EXPECT_EQ(member->log.waitFor("onWhiteBoard|message|{\"message\""), drawing + owner->occupant());
    }
    // Once bob's later chat is out, his board has been refused everywhere.
    EXPECT_EQ(bob->signal.SendChatMessage("Bob", "after the board"), 0);
    for (Client *member : {owner.get(), carol.get()}) {
        ASSERT_FALSE(member->log.waitFor("onChat|Bob|after the board").empty());
        EXPECT_FALSE(member->log.has("onWhiteBoard|create|static/apps/drawing/bob.html"));
        EXPECT_FALSE(member->log.has("onWhiteBoard|message|{\"message\":{\"mouse\":[1,2]"));
    }
    // Nobody was told of another moderator since.
    EXPECT_FALSE(owner->log.has("onControlMsg"));
    EXPECT_FALSE(carol->log.has("onControlMsg"));
}

// The moderator hands the role over REST, naming a member of the room by its
// address in the room or its own address; the service refuses any other
// address (not signed in, or signed in but not in the room) and a caller
// that is not the moderator, and then tells the room nothing.
TEST_F(RoomService, TheRoleIsGrantedOnlyByTheModeratorToAMemberOfTheRoom)
{
    auto alice = Join("10001", "pc-a", "Alice", "CRUO");
    auto bob = Join("10002", "pc-b", "Bob", "NONE");
    auto outside = Connect("10003", "pc-c"); // signed in, never in the room
    Meet(*alice, *bob);
    const struct {
        const char *name;
        std::string jid;
        const char *by;
        int code;
        std::string named; // the new moderator; empty: none
    } cases[] = {
        {"an address nobody holds", "10009@127.0.0.1/pc-x", "10001", 701, ""},
        {"a signed-in user outside the room", outside->jid(), "10001", 701, ""},
        {"an address in the room that nobody holds", kRoom + "/pc-x", "10001", 701, ""},
        {"a member, by a caller who is not the moderator", alice->occupant(), "10002", 507, ""},
        {"a member by its address in the room", bob->occupant(), "10001", 200, bob->jid()},
        {"the former moderator's user id", alice->jid(), "10001", 507, ""},
        {"a member by its own address", alice->jid(), "10002", 200, alice->jid()},
    };
    int marker = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bob->log.clear();
        EXPECT_EQ(rest().grantAdmin(kRoomNumber, c.jid, c.by), c.code == 200 ? 0 : -1);
        EXPECT_EQ(answers.code, c.code);
        if (!c.named.empty()) {
            EXPECT_EQ(bob->log.waitFor("onControlMsg|"), "onControlMsg|moderator|" + c.named);
            continue;
        }
        // A refusal tells the room nothing: alice's later chat comes first.
        const std::string mark = "mark " + std::to_string(++marker);
        EXPECT_EQ(alice->signal.SendChatMessage("Alice", mark), 0);
        ASSERT_FALSE(bob->log.waitFor("onChat|Alice|" + mark).empty());
        EXPECT_FALSE(bob->log.has("onControlMsg"));
    }
    EXPECT_FALSE(outside->log.has("onControlMsg"));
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
