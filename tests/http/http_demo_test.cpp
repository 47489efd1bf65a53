// The REST client against the service's demo data set (the installer that
// the demo program uses): a signed-in user's whole day, every operation
// answered by the service's own REST routes.
#include "http_test_support.h"
#include "tavro_test/demo.h"
#include "tavro_test/rest_routes.h"

namespace http_test {
namespace {

// Installs the demo data set on the fixture's service and picks its first two accounts; at()
// throws if the data set holds fewer than two.
class DemoTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that service exists before the demo data is installed on
        // it.
        ServiceFixture::SetUp();
        tavro_test::installDemo(*service);
        alice = tavro_test::demoData().accounts.at(0);
        bob = tavro_test::demoData().accounts.at(1);
    }
    tavro_test::DemoAccount alice, bob;
};

// What the demo program must answer: a login, a meeting list and a
// create-or-join.
TEST_F(DemoTest, LoginMeetingListAndCreateOrJoin)
{
    // Signs in as the first demo account, with the service's own address as the domain.
    ASSERT_EQ(0, client->loginClient(server(), alice.userName, alice.password, "pc-win", server(), false));
    // A copy taken now keeps these values fixed for the rest of the test.
    const login_info login = callback.login;
    EXPECT_EQ(alice.userId, login.mUserId);
    EXPECT_EQ(alice.meetingNumber, login.cNumber);
    // The message server port in the login record is the service's wss port written as text.
    EXPECT_EQ(std::to_string(service->wssPort()), login.messageServerPort);
    EXPECT_FALSE(login.iceServers.empty());
    // The caller's address, user@server/endpoint, is passed as the jid to the calls below.
    const std::string jid = login.mUserId + "@" + login.messageServer + "/" + login.endpoint;

    // With no filters every meeting comes back, and the reported total matches the number of
    // items.
    ASSERT_EQ(0, client->getConferences(0, login.mUserId, "", 1, "", "", ""));
    EXPECT_GE(callback.meetings.items.size(), 3u);
    EXPECT_EQ(static_cast<int>(callback.meetings.items.size()), callback.meetings.total);
    // Filtering by type "CTF1" leaves exactly one meeting, the one whose number is this account's
    // own meeting number.
    ASSERT_EQ(0, client->getConferences(0, login.mUserId, "", 1, "CTF1", "", ""));
    ASSERT_EQ(1u, callback.meetings.items.size());
    EXPECT_EQ(alice.meetingNumber, callback.meetings.items[0].cNumber);

    // Her own meeting (no room given) makes her the moderator; it is her
    // fixed meeting (type 3).
    ASSERT_EQ(0, client->createOrJoinConference("", "", "", jid));
    EXPECT_EQ(alice.meetingNumber, callback.conference.r);
    EXPECT_EQ(jid, callback.conference.moderatorJid);
    EXPECT_EQ("3", callback.conference.conferenceType);
    EXPECT_EQ(tavro_test::restFocusJid(login.messageServer), callback.conference.focusJid);
    EXPECT_FALSE(callback.conference.rbwc.empty());
    // keepAlive sends the user id, endpoint and time from the login record as three path segments,
    // in that order.
    EXPECT_EQ(0, client->keepAlive(login.mUserId, login.endpoint, login.currentTimeMillis));
    EXPECT_EQ("/clientApi/keepAlive/" + login.mUserId + "/" + login.endpoint + "/" + login.currentTimeMillis,
              service->requests().back().path);
}

TEST_F(DemoTest, RefusalsCarryTheServiceCodes)
{
    // A wrong password fails the login with code 601 in the callback.
    EXPECT_EQ(-1, client->loginClient(server(), alice.userName, "wrong", "pc-win", server(), false));
    EXPECT_EQ(601, callback.calls.back().code);
    // The second account signs in, so the locked meeting below is joined by someone other than its
    // owner.
    ASSERT_EQ(0, client->loginClient(server(), bob.userName, bob.password, "pc-win", server(), false));
    const std::string jid = callback.login.mUserId + "@" + callback.login.messageServer + "/" + callback.login.endpoint;
    // Picks a meeting that has a password; if several have one, the last in the list is used.
    const tavro_test::DemoMeeting *locked = nullptr;
    for (const auto &m : tavro_test::demoData().meetings)
        if (!m.password.empty())
            locked = &m;
    ASSERT_NE(nullptr, locked);
    // A wrong meeting password is refused with 406, the right one is accepted, and an unknown
    // number is refused with 401.
    EXPECT_EQ(-1, client->createOrJoinConference(locked->number, "nope", "", jid));
    EXPECT_EQ(406, callback.calls.back().code);
    EXPECT_EQ(0, client->createOrJoinConference(locked->number, locked->password, "", jid));
    EXPECT_EQ(-1, client->createOrJoinConference("12345", "", "", jid));
    EXPECT_EQ(401, callback.calls.back().code);
    // Locking a meeting number the data set does not hold fails as well.
    EXPECT_EQ(-1, client->lockConference(callback.login.mUserId, "12345", true));
}

// Every other operation, in the order a user meets them.
TEST_F(DemoTest, EveryOperationAnswersFromTheDataSet)
{
    // The rest of the test runs as the first demo account.
    ASSERT_EQ(0, client->loginClient(server(), alice.userName, alice.password, "pc-win", server(), false));
    const login_info login = callback.login;
    const std::string me = login.mUserId;
    const std::string jid = me + "@" + login.messageServer + "/" + login.endpoint;

    std::string meet, owner;
    // The owner password must be present before the update, so that a later match against "9876"
    // shows the update took effect.
    ASSERT_EQ(0, client->getUser(me, meet, owner));
    EXPECT_FALSE(owner.empty());
    // The body sets both passwords; the next getUser must read them back.
    ASSERT_EQ(0, client->updateUser("{\n   \"mUserId\" : \"" + me +
                                    "\",\n   \"meetPassword\" : \"2580\",\n   \"ownerPassword\" : \"9876\"\n}\n"));
    ASSERT_EQ(0, client->getUser(me, meet, owner));
    EXPECT_EQ("2580", meet);
    EXPECT_EQ("9876", owner);

    // Contacts: the list, a search, adding and removing.
    ASSERT_EQ(0, client->getFriends(me));
    // The first account's only contact is the second account.
    ASSERT_EQ(1u, callback.contacts.size());
    EXPECT_EQ(bob.userId, callback.contacts[0].mUserId);
    // A search by the first two characters of the contact's nickname finds that same one contact.
    ASSERT_EQ(0, client->selectFriends(me, bob.nickname.substr(0, 2)));
    ASSERT_EQ(1u, callback.contacts.size());
    // Removing the contact empties the list; adding it back with a nickname shows that nickname in
    // the list.
    ASSERT_EQ(0, client->deleteFriend(me, bob.userId));
    ASSERT_EQ(0, client->getFriends(me));
    EXPECT_TRUE(callback.contacts.empty());
    ASSERT_EQ(0, client->addFriend(me, bob.userId, "{\n   \"nickname\" : \"Bobby\"\n}\n"));
    ASSERT_EQ(0, client->getFriends(me));
    ASSERT_EQ(1u, callback.contacts.size());
    EXPECT_EQ("Bobby", callback.contacts[0].nickName);

    // A meeting: schedule, read, edit, find, delete.
    const std::string body = "{\n   \"autoRecord\" : \"CRAC\",\n   \"cycle\" : 0,\n   \"cycleDmy\" : 0,\n"
                             "   \"cycleEndDay\" : 0,\n   \"cycleStart\" : 0,\n   \"domain\" : \"x\",\n"
                             "   \"lengthTime\" : 3600,\n   \"mConferenceId\" : \"\",\n"
                             "   \"mConferenceUsers\" : [ { \"mUserId\" : \"" +
                             me +
                             "\" } ],\n"
                             "   \"meetPassword\" : \"1111\",\n   \"number\" : 1,\n   \"ownerPassword\" : \"2222\",\n"
                             "   \"startTime\" : 1893456000000,\n   \"title\" : \"Budget & plans 会议\"\n}\n";
    // An empty mConferenceId makes this call schedule a new meeting; the title mixes "&" and
    // non-ASCII text to check it survives the round trip.
    ASSERT_EQ(0, client->createConference(me, body));
    // Finds the new meeting by searching "Budget" among type "CTA0" meetings.
    ASSERT_EQ(0, client->getConferences(10, me, "", 1, "CTA0", "", "Budget"));
    ASSERT_EQ(1u, callback.meetings.items.size());
    const conference_item created = callback.meetings.items[0];
    EXPECT_EQ("Budget & plans 会议", created.title);
    // startTime comes back as text and lengthTime as an unsigned number.
    EXPECT_EQ("1893456000000", created.startTime);
    EXPECT_EQ(3600u, created.lengthTime);
    conference_item detail;
    // The detail holds the owner password from the body, and the sole member is marked as owner.
    ASSERT_EQ(0, client->getConference(me, created.mConferenceId, detail));
    EXPECT_EQ("2222", detail.ownerPassword);
    ASSERT_EQ(1u, detail.mConferenceUsers.size());
    EXPECT_EQ("CRUO", detail.mConferenceUsers[0].owner);
    std::string edit = body;
    // The pattern "mConferenceId" : "" is exactly 20 characters, so it is swapped for the created
    // id, which makes the next createConference edit that meeting instead of adding one.
    edit.replace(edit.find("\"mConferenceId\" : \"\""), 20, "\"mConferenceId\" : \"" + created.mConferenceId + "\"");
    // "Budget" is 6 characters; replacing it with "Audit" must show up in the edited title.
    edit.replace(edit.find("Budget"), 6, "Audit");
    ASSERT_EQ(0, client->createConference(me, edit));
    ASSERT_EQ(0, client->getConference(me, created.mConferenceId, detail));
    EXPECT_EQ("Audit & plans 会议", detail.title);

    // In the meeting: she owns it, so she moderates.
    ASSERT_EQ(0, client->createOrJoinConference(created.cNumber, "1111", "", jid));
    const std::string room = callback.conference.r;
    // Deletion is refused while the meeting is running.
    EXPECT_EQ(-1, client->deleteConference(me, created.mConferenceId)) << "a running meeting stays";
    ASSERT_EQ(0, client->lockConference(me, room, true));
    ASSERT_EQ(0, client->lockConference(me, room, false));
    std::string gw, record;
    // Before recording, the resources give a gateway but no record value.
    ASSERT_EQ(0, client->getConferenceResources(room, jid, gw, record));
    EXPECT_FALSE(gw.empty());
    EXPECT_EQ("", record);
    // After recordCall, the resources report a record value, which recordClose then takes as its
    // record argument.
    ASSERT_EQ(0, client->recordCall(me, room, record, jid, "1111", "1"));
    ASSERT_EQ(0, client->getConferenceResources(room, jid, gw, record));
    ASSERT_FALSE(record.empty());
    ASSERT_EQ(0, client->recordClose(me, jid, room, record));
    EXPECT_EQ("onRecordClose", callback.calls.back().name);
    // Reading a recording fills the client's held recording record.
    ASSERT_EQ(0, client->getRecords("rec-1"));
    EXPECT_EQ("rec-1", client->heldRecordingInfo().id);
    // The detail of a recording of this room carries the room number in the held record.
    ASSERT_EQ(0, client->getRecordDetail(room, "rec-2"));
    EXPECT_EQ(room, client->heldRecordingInfo().conferenceNum);
    ASSERT_EQ(0, client->stage(room, jid, jid, false));
    ASSERT_EQ(0, client->splitScreen(room, jid, "5"));
    ASSERT_EQ(0, client->selectParticipants(room, jid, jid));
    ASSERT_EQ(0, client->handsUp("apply", room, jid, "Alice"));
    ASSERT_EQ(0, client->handsUp("agree", room, jid, "Alice"));
    ASSERT_EQ(0, client->extendConference(room, me, 30));
    std::string dial;
    int code = 0;
    // The dial text begins with the dialled number, and the code out-parameter reads 200.
    ASSERT_EQ(0, client->phone(room, jid, bob.phone, dial, code));
    EXPECT_EQ(200, code);
    EXPECT_EQ(0u, dial.find(bob.phone));
    // The role goes only to a member of the room, and nobody is in it here.
    EXPECT_EQ(-1, client->grantAdmin(room, "other@" + login.messageServer + "/pc-x", me));
    EXPECT_EQ(701, callback.calls.back().code);
    // The failed grant leaves the caller as moderator.
    EXPECT_EQ(0, client->stage(room, jid, jid, false)) << "still the moderator";
    // A wrong owner password does not make the caller moderator; the owner password set when the
    // meeting was scheduled does.
    EXPECT_EQ(-1, client->getModerator(room, jid, "9999"));
    ASSERT_EQ(0, client->getModerator(room, jid, "2222"));
    ASSERT_EQ(0, client->stage(room, jid, jid, true));
}

} // namespace
} // namespace http_test
