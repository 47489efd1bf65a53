// Real clients meeting in a room of the local conference service on
// 127.0.0.1: presence, chat, mute, kick-out, moderator grant, ringing and
// drawing between them, through the service's room router.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TavroHttpSdkInterface.h"
#include "room_test_util.h"
#include "tavro_test/conference_service.h"
#include "tavro_test/room_router.h"

namespace {

using namespace std::chrono_literals;

const std::string kHost = "127.0.0.1";
const std::string kRoom = "9000001@conference.127.0.0.1";
const std::string kFocus = "focus@auth.127.0.0.1/focus";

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
        auto c = std::make_unique<Client>();
        c->uid = uid;
        c->endpoint = endpoint;
        c->nick = nick;
        c->signal.SetCallback(&c->log);
        const int after = lastConnection;
        EXPECT_EQ(c->signal.ConnectToServer(kHost, std::to_string(service.wssPort()), uid, kHost, endpoint, "17"), 0);
        auto id = service.waitForConnection(5s, after);
        EXPECT_TRUE(id.has_value());
        c->connection = id.value_or(0);
        lastConnection = c->connection;
        // The transport's first frame, "ping", shows that it is open.
        EXPECT_TRUE(service
                        .waitForFrame(
                            c->connection, [](const std::string &f) { return f == "ping"; }, 5s)
                        .has_value());

        const size_t before = router.members(kRoom).size();
        conference_info conf;
        conf.focusJid = kFocus;
        conf.vb = "jvb.127.0.0.1";
        conf.title = "Room test";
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

    tavro_test::ConferenceService service;
    tavro_test::RoomRouter router{service};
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

} // namespace
