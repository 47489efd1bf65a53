// The whole join end to end, as the program sees it: through getTavroInterface
// alone, against the local conference service (REST, room router and focus)
// on 127.0.0.1 with the media engine stand-in. The focus checks what it
// receives; a recording callback takes every event.
#include <memory>
#include <set>
#include <thread>

#include "routing_support.h"
#include "tavro_test/rest_routes.h"

namespace {

using namespace routing_test;

class JoinEndToEnd : public ServiceFixture {
protected:
    void TearDown() override
    {
        for (Participant *p : {&alice, &bob}) {
            p->sdk.reset();
        }
        ServiceFixture::TearDown();
    }

    // getTavroInterface, the callback, the login and the signalling
    // connection.
    void start(Participant &p, const Account &account) { startParticipant(p, account, *service, lastConnection); }

    // Joins the room and waits until the focus has its session-accept and
    // the room its first presence.
    void enter(Participant &p)
    {
        ASSERT_EQ(joinRoom(*p.sdk, kRoom), 0);
        ASSERT_TRUE(focus->waitForSession(
            p.connection, [](const tavro_test::FocusSession &s) { return s.accepted && s.transportInfos > 0; }, kWait));
        ASSERT_TRUE(waitForFrame(p.connection, {"<presence", "<stats"}));
    }

    Participant alice, bob;
    int lastConnection = 0;
};

// ---- the complete join ----------------------------------------------------------------

TEST_F(JoinEndToEnd, LoginJoinNegotiationPresenceParticipantsAndScreenShare)
{
    start(alice, routing_test::alice());

    // Login, join and the room request.
    ASSERT_EQ(joinRoom(*alice.sdk, kRoom), 0);
    Event joined;
    ASSERT_TRUE(alice.events.waitFor("onJoinConference", nullptr, kWait, &joined));
    EXPECT_EQ(joined.args, (std::vector<std::string>{"200", kRoom}));
    EXPECT_TRUE(alice.sdk->IsModerator());
    EXPECT_TRUE(waitForFrame(alice.connection, {"<iq", "to=\"" + tavro_test::restFocusJid("127.0.0.1") + "\"",
                                                "<conference", "room=\"" + std::string(kRoomJid) + "\""}));

    // The focus's session-initiate is answered with a session-accept that
    // carries the own camera and microphone, and candidates follow as
    // transport-info; the focus found nothing wrong in them.
    auto session = focus->waitForSession(
        alice.connection, [](const tavro_test::FocusSession &s) { return s.accepted && !s.candidates.empty(); }, kWait);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->client, alice.account.jid());
    EXPECT_EQ(session->room, kRoomJid);
    EXPECT_FALSE(session->audioSsrc.empty());
    EXPECT_FALSE(session->videoSsrc.empty());
    EXPECT_FALSE(session->audioUfrag.empty());
    EXPECT_FALSE(session->audioPwd.empty());
    bool ownLabel = false;
    for (const std::string &parameter : session->videoParameters) {
        ownLabel = ownLabel || parameter == "mslabel=" + alice.own.label;
    }
    EXPECT_TRUE(ownLabel) << "the session-accept does not name the own stream " << alice.own.label;
    EXPECT_GE(session->transportInfos, 1);
    EXPECT_EQ(session->candidates[0].ip, "127.0.0.1");
    EXPECT_TRUE(session->problems.empty()) << session->problems.front();

    // The room presence with the statistics and the own sources, as
    // moderator.
    auto presence = waitForFrame(alice.connection,
                                 {"<presence", "to=\"" + std::string(kRoomJid) + "\"", "<stats", "bitrate_upload",
                                  ">CRUO</configRole>", ">Alice</nick>", "ssrc=\"" + session->audioSsrc + "\""});
    EXPECT_TRUE(presence);

    // The participants and streams of the session-initiate reach the program.
    EXPECT_TRUE(alice.events.waitFor("onAddStream", [](const Event &e) { return e.args[0] == "ep-bob-stream"; }));
    EXPECT_TRUE(alice.events.waitFor("onAddStream", [](const Event &e) { return e.args[0] == "ep-carol-screen"; }));
    EXPECT_TRUE(alice.events.waitFor("onUpdateUserList", [](const Event &e) {
        return contains(e.args[0], "ep-carol") && e.args[3] == "ep-carol-screen";
    }));

    // A second participant: his presence reaches alice's program with his
    // nickname and statistics, and hers reaches his.
    start(bob, routing_test::bob());
    enter(bob);
    EXPECT_FALSE(bob.sdk->IsModerator());
    EXPECT_TRUE(alice.events.waitFor("onUpdateUserList", [](const Event &e) {
        return e.args[0] == kBobOccupant && e.args[1] == "Bob" && e.args[4] == "false";
    }));
    EXPECT_TRUE(alice.events.waitFor("onStat", [](const Event &e) { return e.args[0] == kBobOccupant; }));
    EXPECT_TRUE(bob.events.waitFor("onUpdateUserList", [](const Event &e) {
        return e.args[0] == kAliceOccupant && e.args[1] == "Alice" && e.args[4] == "true";
    }));

    // The focus announces bob's camera to alice: a participant report with
    // the stream and the stream itself.
    ASSERT_TRUE(focus->sendSourceAdd(alice.connection, tavro_test::FocusParticipant{"pc-10002", 21001, 21002, 0, 0}));
    EXPECT_TRUE(alice.events.waitFor("onAddStream", [](const Event &e) { return e.args[0] == "pc-10002-stream"; }));
    EXPECT_TRUE(alice.events.waitFor("onUpdateUserList", [](const Event &e) {
        return e.args[0] == kBobOccupant && e.args[2] == "pc-10002-stream";
    }));

    // A screen share as moderator: a source-add that the focus takes and
    // passes on to bob, whose program gets alice's screen.
    const std::string screen = "9731";
    ASSERT_EQ(alice.sdk->StartScreenShare(screen, true, 20, 0, 0), 0);
    session = focus->waitForSession(
        alice.connection, [](const tavro_test::FocusSession &s) { return !s.clientSources.empty(); }, kWait);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->clientSources.begin()->second.mslabel, screen);
    EXPECT_TRUE(bob.events.waitFor("onAddStream", [&](const Event &e) { return e.args[0] == screen; }));
    EXPECT_TRUE(bob.events.waitFor("onUpdateUserList",
                                   [&](const Event &e) { return e.args[0] == kAliceOccupant && e.args[3] == screen; }));
    // ... and its end: the hard remove to the room, the source-remove to the
    // focus, and the stream gone on bob's side.
    ASSERT_EQ(alice.sdk->StopScreenShare(screen), 0);
    EXPECT_TRUE(waitForFrame(alice.connection, {"<message", "to=\"" + std::string(kRoomJid) + "\"", "hardremove"}));
    session = focus->waitForSession(
        alice.connection, [](const tavro_test::FocusSession &s) { return s.clientSources.empty(); }, kWait);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->sourceMessages.back().rfind("source-remove ", 0), 0u);
    EXPECT_TRUE(bob.events.waitFor("onRemoveStream", [&](const Event &e) { return e.args[0] == screen; }));
    EXPECT_TRUE(session->problems.empty()) << session->problems.front();

    // Leaving: reported to the program, the leave request to the focus, and
    // bob's program loses alice.
    const int leavesBefore = alice.events.count("onLeaveConference");
    ASSERT_EQ(alice.sdk->LeaveConference(), 0);
    EXPECT_EQ(alice.events.count("onLeaveConference"), leavesBefore + 1);
    EXPECT_TRUE(focus->waitForSession(
        alice.connection, [](const tavro_test::FocusSession &s) { return s.left; }, kWait));
    EXPECT_TRUE(bob.events.waitFor("onRemoveUserList", [](const Event &e) { return e.args[0] == kAliceOccupant; }));
    EXPECT_EQ(alice.sdk->LeaveConference(), -1);

    // Logging out closes the connection; the program asked for that, so it
    // hears no network error.
    EXPECT_EQ(alice.sdk->Logout(), 0);
    EXPECT_TRUE(service->waitForClosed(alice.connection, kWait));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(alice.events.count("onNetworkError"), 0);
}

// ---- the safe form of remote control -------------------------------------------------

// A mute acts only when the signalling library has accepted its sender: the
// moderator's mutes bob; bob's mute of the moderator is dropped.
TEST_F(JoinEndToEnd, RemoteMuteActsOnlyFromTheModerator)
{
    start(alice, routing_test::alice());
    enter(alice);
    start(bob, routing_test::bob());
    enter(bob);
    // Each side knows the other's role from the room presence.
    ASSERT_TRUE(bob.events.waitFor("onUpdateUserList",
                                   [](const Event &e) { return e.args[0] == kAliceOccupant && e.args[4] == "true"; }));
    ASSERT_TRUE(alice.events.waitFor("onUpdateUserList", [](const Event &e) { return e.args[0] == kBobOccupant; }));

    const size_t aliceFrames = service->frames(alice.connection).size();
    EXPECT_EQ(bob.sdk->MuteRemoteAudio(kAliceOccupant, true), 0);
    EXPECT_EQ(bob.sdk->MuteRemoteVideo(kAliceOccupant, true), 0);
    EXPECT_EQ(bob.sdk->KickOut(kAliceOccupant), 0);
    // Nor does he draw: the facade refuses it.
    EXPECT_EQ(bob.sdk->SendWhiteboard("create", "whiteboard", ""), -1);
    // A chat message takes the same road after them: once it has arrived,
    // they have been handled.
    EXPECT_EQ(bob.sdk->SendChatMessage("after"), 0);
    ASSERT_TRUE(alice.events.waitFor("onChat", [](const Event &e) { return e.args[1] == "after"; }));
    EXPECT_EQ(alice.events.count("onMuteAudio"), 0);
    EXPECT_EQ(alice.events.count("onMuteVideo"), 0);
    EXPECT_EQ(alice.events.count("onKickout"), 0);
    EXPECT_EQ(alice.events.count("onWhiteBoard"), 0);

    // The moderator's mutes act: bob's microphone and camera go off, and his
    // presence says so.
    EXPECT_EQ(alice.sdk->MuteRemoteAudio(kBobOccupant, true), 0);
    EXPECT_EQ(alice.sdk->MuteRemoteVideo(kBobOccupant, true), 0);
    EXPECT_TRUE(bob.events.waitFor("onMuteAudio", [](const Event &e) { return e.args[0] == "true"; }));
    EXPECT_TRUE(bob.events.waitFor("onMuteVideo", [](const Event &e) { return e.args[0] == "true"; }));
    EXPECT_TRUE(alice.events.waitFor("onUpdateUserList", [](const Event &e) {
        return e.args[0] == kBobOccupant && e.args[5] == "true" && e.args[6] == "true";
    }));
    // Alice's own presence never said she was muted.
    EXPECT_TRUE(framesWith(alice.connection, {"<presence", ">true</audiomuted>"}, aliceFrames).empty());
}

// ---- every event of the facade reaches the program -----------------------------------

// Stanzas that the service's own components send (an address without a node
// is the service).
std::string ServiceIq(const std::string &to, const std::string &child)
{
    return "<iq xmlns=\"jabber:client\" type=\"set\" id=\"svc1\" from=\"conference.127.0.0.1\" to=\"" + to + "\">" +
           child + "</iq>";
}

std::string ServiceChat(const std::string &to, const std::string &body)
{
    return "<message xmlns=\"jabber:client\" type=\"chat\" from=\"127.0.0.1\" to=\"" + to + "\">" + body + "</message>";
}

TEST_F(JoinEndToEnd, EveryEventReachesTheProgram)
{
    start(alice, routing_test::alice());
    enter(alice);
    start(bob, routing_test::bob());
    enter(bob);
    ASSERT_TRUE(bob.events.waitFor("onUpdateUserList",
                                   [](const Event &e) { return e.args[0] == kAliceOccupant && e.args[4] == "true"; }));
    const std::string aliceJid = alice.account.jid();

    // REST answers, inside the calls.
    EXPECT_EQ(alice.sdk->GetConferenceList(10, "", 1, "", "", ""), 0);
    reservation_request meeting;
    meeting.title = "Retro";
    meeting.startTime = 1800000000000;
    meeting.lengthTime = 1800;
    meeting.autoRecord = "CRAC";
    meeting.ownerPassword = "5678";
    EXPECT_EQ(alice.sdk->CreateConference(meeting), 0);
    EXPECT_EQ(alice.sdk->GetFriendList(), 0);
    EXPECT_EQ(alice.sdk->SearchUsers("bob"), 0);
    EXPECT_EQ(bob.sdk->GetModerator(kRoom, "wrong"), -1);
    EXPECT_EQ(alice.sdk->StartRecord("recording"), 0);

    // Control messages of the service's components.
    const std::string recorder = "recorder.127.0.0.1/" + std::string(kRoom);
    service->push(alice.connection, "<iq xmlns=\"jabber:client\" type=\"set\" id=\"r1\" from=\"" + recorder +
                                        "\" to=\"" + aliceJid + "\"><ref xmlns=\"urn:xmpp:rayo:1\" uri=\"301\"/></iq>");
    ASSERT_TRUE(alice.events.waitFor("onNotifyRecord"));
    EXPECT_EQ(alice.sdk->StopRecord(), 0); // names the recorder just reported
    service->push(alice.connection, ServiceIq(aliceJid, "<ref xmlns=\"urn:xmpp:rayo:1\" uri=\"486\"/>"));
    service->push(alice.connection,
                  ServiceIq(aliceJid, "<conferenceCtrl xmlns=\"http://igniterealtime.org/protocol/lock\">true"
                                      "</conferenceCtrl>"));
    service->push(alice.connection, "<presence xmlns=\"jabber:client\" from=\"10002@127.0.0.1\" to=\"" + aliceJid +
                                        "\" type=\"available\"/>");
    service->push(alice.connection, "<message xmlns=\"jabber:client\" type=\"groupchat\" from=\"" +
                                        tavro_test::restFocusJid("127.0.0.1") + "\" to=\"" + aliceJid +
                                        "\"><body xmlns=\"http://igniterealtime.org/protocol/stage\" jid=\"" +
                                        kBobOccupant + "\" screen=\"false\"/></message>");
    service->push(alice.connection,
                  ServiceChat(aliceJid, "<body xmlns=\"http://igniterealtime.org/protocol/handsUp\" type=\"apply\" "
                                        "nickname=\"Bob\">" +
                                            kBobOccupant + "</body>"));
    service->push(alice.connection,
                  ServiceChat(aliceJid, "<body xmlns=\"http://igniterealtime.org/protocol/changeNickname\">Alicia"
                                        "</body>"));

    // Between the participants.
    EXPECT_EQ(bob.sdk->SendChatMessage("hi all"), 0);
    EXPECT_EQ(alice.sdk->SendWhiteboard("create", "whiteboard", ""), 0);
    EXPECT_EQ(alice.sdk->SendAnnotate("create", "annotate", "", ""), 0);
    EXPECT_EQ(alice.sdk->RingCall("10002", "invite", "9000002", "Alice", 1, 0, "1700000000000", ""), 0);
    EXPECT_EQ(alice.sdk->MuteRemoteAudio(kBobOccupant, true), 0);
    EXPECT_EQ(alice.sdk->MuteRemoteVideo(kBobOccupant, true), 0);
    ASSERT_TRUE(focus->sendSourceAdd(bob.connection, tavro_test::FocusParticipant{"pc-20001", 0, 22002, 0, 0}));
    ASSERT_TRUE(focus->sendSourceRemove(bob.connection, tavro_test::FocusParticipant{"pc-20001", 0, 22002, 0, 0}));
    ASSERT_TRUE(bob.events.waitFor("onMuteVideo"));
    EXPECT_EQ(alice.sdk->GrantAdmin(kBobOccupant), 0);
    EXPECT_FALSE(alice.sdk->IsModerator());
    ASSERT_TRUE(bob.events.waitFor("onGrantAdmin"));
    EXPECT_TRUE(bob.sdk->IsModerator());
    // The new moderator removes alice.
    ASSERT_TRUE(alice.events.waitFor("onUpdateUserList",
                                     [](const Event &e) { return e.args[0] == kBobOccupant && e.args[4] == "true"; }));
    EXPECT_EQ(bob.sdk->KickOut(kAliceOccupant), 0);
    ASSERT_TRUE(alice.events.waitFor("onKickout"));
    EXPECT_EQ(alice.sdk->LeaveConference(), 0);
    ASSERT_TRUE(bob.events.waitFor("onRemoveUserList"));
    // The service ends alice's connection: a network error.
    service->drop(alice.connection);
    ASSERT_TRUE(alice.events.waitFor("onNetworkError"));

    // Every callback of the interface has come to one program or the other.
    const std::vector<std::string> all = {"onLogin",
                                          "onJoinConference",
                                          "onLeaveConference",
                                          "onNetworkError",
                                          "onGetModerator",
                                          "onCreateConference",
                                          "onUpdateMyConferences",
                                          "onRecordCall",
                                          "onRecordClose",
                                          "onNotifyRecord",
                                          "onStat",
                                          "onAddStream",
                                          "onRemoveStream",
                                          "onWhiteBoard",
                                          "onAnnotate",
                                          "onChat",
                                          "onUpdateUserList",
                                          "onRemoveUserList",
                                          "onControlMsg",
                                          "onSipRef",
                                          "onGrantAdmin",
                                          "onKickout",
                                          "onMuteAudio",
                                          "onMuteVideo",
                                          "onChangeNickname",
                                          "onGetContacts",
                                          "onGetSearchContacts",
                                          "onRingCall",
                                          "onPresence",
                                          "onConferencePartipants",
                                          "onHandsUp"};
    ASSERT_EQ(all.size(), 31u);
    for (const std::string &name : all) {
        EXPECT_TRUE(waitUntil([&] { return alice.events.count(name) + bob.events.count(name) > 0; }))
            << name << " reached no program";
    }

    // A few of them, argument by argument.
    Event event;
    ASSERT_TRUE(alice.events.waitFor("onControlMsg", nullptr, kWait, &event));
    EXPECT_EQ(event.args, (std::vector<std::string>{"lock", "true", "true"}));
    ASSERT_TRUE(alice.events.waitFor("onSipRef", nullptr, kWait, &event));
    EXPECT_EQ(event.args, std::vector<std::string>{"486"});
    ASSERT_TRUE(alice.events.waitFor("onChangeNickname", nullptr, kWait, &event));
    EXPECT_EQ(event.args, std::vector<std::string>{"Alicia"});
    // The focus announces the stage on its own too; this one puts Bob there.
    EXPECT_TRUE(alice.events.waitFor(
        "onConferencePartipants", [](const Event &e) { return e.args[0] == kBobOccupant; }, kWait, &event));
    ASSERT_TRUE(alice.events.waitFor("onHandsUp", nullptr, kWait, &event));
    EXPECT_EQ(event.args, (std::vector<std::string>{"apply", kBobOccupant, "Bob"}));
    ASSERT_TRUE(alice.events.waitFor("onRecordClose", nullptr, kWait, &event));
    EXPECT_EQ(event.args, std::vector<std::string>{"200"});
    ASSERT_TRUE(bob.events.waitFor("onWhiteBoard", nullptr, kWait, &event));
    EXPECT_EQ(event.args[0], "create");
    EXPECT_EQ(event.args[2], kAliceOccupant);
    ASSERT_TRUE(bob.events.waitFor("onRingCall", nullptr, kWait, &event));
    EXPECT_EQ(event.args[0], aliceJid);
    EXPECT_EQ(event.args[1], "invite");
    ASSERT_TRUE(alice.events.waitFor("onChat", nullptr, kWait, &event));
    EXPECT_EQ(event.args, (std::vector<std::string>{"Bob", "hi all"}));
}

} // namespace
