// The participant list: presence and Jingle sources in different orders,
// presences that change nothing, departures, recorders, statistics, and the
// list under concurrent use.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "room_test_util.h"

namespace {

// The room's local part, 9001, is the number that the departure events report as
// onPresence|9001|0.
const std::string kRoom = "9001@conference.example.org";
const std::string kBob = kRoom + "/bob";

// Builds a room presence whose ofmeet x child holds the nick (in the nick namespace), the
// configRole and any extra markup; the role defaults to NONE.
std::string Presence(const std::string &from, const std::string &nick, const std::string &extra = "",
                     const std::string &role = "NONE")
{
    return "<presence from='" + from +
           "'><x xmlns='http://igniterealtime.org/protocol/ofmeet'><nick xmlns='http://jabber.org/protocol/nick'>" +
           nick + "</nick><configRole>" + role + "</configRole>" + extra + "</x></presence>";
}

user_info Source(const std::string &jid, const std::string &ssrc, const std::string &label)
{
    user_info u;
    u.userJid = jid;
    // Only the camera source is set; the screen source stays empty until SetUserScreen.
    u.video = {ssrc, label};
    return u;
}

class Participants : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with the log registered as the callback and the room set, before
        // anything is fed.
        client.SetCallback(&log);
        client.setRoom(kRoom);
    }
    CapturingSignal client;
    EventLog log;
};

TEST_F(Participants, SourceBeforePresenceThenBothStreams)
{
    // With no presence yet, the source alone creates the entry, so the nickname field is empty and
    // the marks read 000.
    client.AddUserList(Source(kBob, "111", "cam-bob"));
    // The presence fills in the nickname and the audio mute, giving marks 010; the declared role
    // CRUO sets no moderator mark.
    client.feed(Presence(kBob, "Bob", "<audiomuted>true</audiomuted>", "CRUO"));
    client.SetUserScreen(kBob, {"222", "screen-bob"});
    // A later camera source reports the whole merged entry, nickname included.
    client.AddUserList(Source(kRoom + "/bob", "333", "cam-bob-2"));
    EXPECT_EQ(log.events(), (std::vector<std::string>{
                                "onUpdateUserList|" + kBob + "||111|cam-bob|||000",
                                "onUpdateUserList|" + kBob + "|Bob|111|cam-bob|||010",
                                "onUpdateUserList|" + kBob + "|Bob|111|cam-bob|222|screen-bob|010",
                                "onUpdateUserList|" + kBob + "|Bob|333|cam-bob-2|222|screen-bob|010",
                            }));
    ASSERT_EQ(client.users().size(), 1u);
    // The stored entry is the merge of all four inputs: the newest camera source, the screen and
    // the nickname.
    EXPECT_EQ(EventLog::User(client.users()[0]), kBob + "|Bob|333|cam-bob-2|222|screen-bob|010");
}

TEST_F(Participants, PresenceBeforeSourceKeepsTheNickname)
{
    client.feed(Presence(kBob, "Bob"));
    // The focus may name the participant by another address with the same resource.
    client.AddUserList(Source("bob-other@example.org/bob", "111", "cam-bob"));
    EXPECT_EQ(log.events(), (std::vector<std::string>{
                                "onUpdateUserList|" + kBob + "|Bob|||||000",
                                "onUpdateUserList|" + kBob + "|Bob|111|cam-bob|||000",
                            }));
}

TEST_F(Participants, APresenceThatChangesNothingReportsOnlyStatistics)
{
    const std::string stats =
        "<stats><stat name='bitrate_download' value='1200'/><stat name='bitrate_upload' value='800'/>"
        "<stat name='packetLoss_total' value='3'/><stat name='packetLoss_download' value='2'/>"
        "<stat name='packetLoss_upload' value='1'/></stats>";
    // Clearing after the first presence leaves only what the two later presences cause.
    client.feed(Presence(kBob, "Bob"));
    log.clear();
    client.feed(Presence(kBob, "Bob", stats));
    client.feed(Presence(kBob, "Bob"));
    // The stats presence reports only onStat, and the repeated plain presence reports nothing.
    // Fields in order: download and upload bitrate, then total, download and upload packet loss.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"onStat|" + kBob + "|1200|800|3|2|1"}));
}

TEST_F(Participants, StatisticsThatAreMissingOrUnreadableCountZero)
{
    // Missing, non-numeric or valueless stats count 0. A negative bitrate counts 0, but a negative
    // packetLoss_upload is kept as -5. Names must match exactly, so x.bitrate_download.y is
    // ignored and the 9 is used.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<stats><stat name='bitrate_upload' value='800'/></stats>", "|0|800|0|0|0"},
        {"<stats><stat name='bitrate_download' value='abc'/><stat name='packetLoss_total'/></stats>", "|0|0|0|0|0"},
        {"<stats><stat name='bitrate_download' value='-5'/><stat name='packetLoss_upload' value='-5'/></stats>",
         "|0|0|0|0|-5"},
        {"<stats><stat name='x.bitrate_download.y' value='7'/><stat name='bitrate_download' value='9'/></stats>",
         "|9|0|0|0|0"},
        {"<stats/>", "|0|0|0|0|0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        log.clear();
        client.feed(Presence(kBob, "Bob", c.first));
        // Even an empty stats element yields an onStat event, all zeros.
        ASSERT_FALSE(log.events().empty());
        EXPECT_EQ(log.events()[0], "onStat|" + kBob + c.second);
    }
}

TEST_F(Participants, ChangesOfEachFieldAreReported)
{
    const std::string bobOwn = "u2@example.org/bob";
    // A muc#user item that gives the real address of the occupant behind kBob.
    const std::string item = "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='" + bobOwn + "'/></x>";
    client.feed(Presence(kBob, "Bob"));
    // The role that the participant declares changes no mark.
    const std::vector<std::pair<std::string, std::vector<std::string>>> steps = {
        {Presence(kBob, "Robert"), {"Robert|||||000"}},
        {Presence(kBob, "Robert", "", "CRUO"), {}},
        {Presence(kBob, "Robert", "<audiomuted>true</audiomuted>", "CRUO"), {"Robert|||||010"}},
        {Presence(kBob, "Robert", "<audiomuted>true</audiomuted><videomuted>true</videomuted>", "CRUO"),
         {"Robert|||||011"}},
        {Presence(kBob, "Robert", "<videomuted>True</videomuted>", "moderator"), {"Robert|||||000"}},
    };
    // Each step's log is cleared first, so an empty expectation means that presence changed no
    // reported field.
    for (const auto &step : steps) {
        log.clear();
        client.feed(step.first);
        std::vector<std::string> expected;
        for (const std::string &user : step.second) {
            expected.push_back("onUpdateUserList|" + kBob + "|" + user);
        }
        EXPECT_EQ(log.events(), expected);
    }
    // The service names bob, known by the real address that the room gave him.
    std::string named = Presence(kBob, "Robert");
    // The item goes inside the presence, just before its closing tag, so the room records bobOwn
    // as bob's real address.
    named.insert(named.rfind("</presence>"), item);
    client.feed(named);
    log.clear();
    client.feed("<iq type='set' from='conference.example.org'><conferenceCtrl "
                "xmlns='http://igniterealtime.org/protocol/moderator'>" +
                bobOwn + "</conferenceCtrl></iq>");
    // The service's naming is matched against the recorded real address. The control event comes
    // first, then bob's entry with the moderator mark, 100.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"onControlMsg|moderator|" + bobOwn,
                                                      "onUpdateUserList|" + kBob + "|Robert|||||100"}));
}

TEST_F(Participants, PresencesInOtherNamespacesAreNotParticipants)
{
    // Wrong namespace on x (ofmeet/x).
    client.feed("<presence from='" + kBob +
                "'><x xmlns='http://igniterealtime.org/protocol/ofmeet/x'><nick "
                "xmlns='http://jabber.org/protocol/nick'>Bob</nick></x></presence>");
    // Right x namespace, but the nick lacks its namespace.
    client.feed("<presence from='" + kBob +
                "'><x xmlns='http://igniterealtime.org/protocol/ofmeet'><nick>Bob</nick></x></presence>");
    // No child at all; none of the three creates an entry or an event.
    client.feed("<presence from='" + kBob + "'/>");
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(client.users().empty());
}

TEST_F(Participants, UnavailableRemovesThenReportsThePresence)
{
    client.feed(Presence(kBob, "Bob"));
    log.clear();
    client.feed("<presence type='unavailable' from='" + kBob + "'/>");
    // An unknown participant's departure is reported as a presence only.
    client.feed("<presence type='unavailable' from='" + kRoom + "/eve'/>");
    // kBob yields removal then presence, eve only the presence.
    EXPECT_EQ(log.events(),
              (std::vector<std::string>{"onRemoveUserList|" + kBob, "onPresence|9001|0", "onPresence|9001|0"}));
    EXPECT_TRUE(client.users().empty());
}

// The list keeps its arrival order; after a removal the later participants
// are still found by their resource.
TEST_F(Participants, ARemovalKeepsTheOthersInOrderAndFindable)
{
    for (const char *who : {"ann", "bob", "cid", "dan"}) {
        client.feed(Presence(kRoom + "/" + who, who));
    }
    // Removing bob must leave the later entries reachable by their resource.
    client.feed("<presence type='unavailable' from='" + kBob + "'/>");
    client.feed(Presence(kRoom + "/dan", "Daniel"));
    // Found through the resource cid, even with another domain.
    client.SetUserScreen("other.example.org/cid", {"7", "screen-cid"});
    // A returning participant is appended at the end, not put back in bob's old place.
    client.feed(Presence(kBob, "Bob again"));
    std::vector<std::string> rows;
    for (const user_info &u : client.users()) {
        rows.push_back(u.userJid + "|" + u.nickname + "|" + u.screen.label);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{kRoom + "/ann|ann|", kRoom + "/cid|cid|screen-cid",
                                              kRoom + "/dan|Daniel|", kBob + "|Bob again|"}));
}

TEST_F(Participants, TheFocusLeaveRemovesEvenUnknownParticipants)
{
    client.feed(Presence(kBob, "Bob"));
    log.clear();
    // A leave from the focus reports a removal even for eve, who was never listed.
    client.feed("<iq type='set' from='" + kBob + "'><conference type='leave'/></iq>");
    client.feed("<iq type='set' from='" + kRoom + "/eve'><conference type='leave'/></iq>");
    EXPECT_EQ(log.events(),
              (std::vector<std::string>{"onRemoveUserList|" + kBob, "onRemoveUserList|" + kRoom + "/eve"}));
}

TEST_F(Participants, TelephoneNicknamesAreReportedAsTel)
{
    // A nickname starting with sip:68 or sip:69 is reported with that prefix replaced by tel:, for
    // example sip:6813800000000 becomes tel:13800000000. sip:67, or text before sip:, leaves it
    // unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"sip:6813800000000", "tel:13800000000"},
        {"sip:6913800000000", "tel:13800000000"},
        {"sip:6713800000000", "sip:6713800000000"},
        {"x sip:6813800000000", "x sip:6813800000000"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        log.clear();
        // Each case gets its own resource, so every presence creates a fresh entry.
        const std::string jid = kRoom + "/sip" + std::to_string(n++);
        client.feed(Presence(jid, c.first));
        EXPECT_EQ(log.events(), (std::vector<std::string>{"onUpdateUserList|" + jid + "|" + c.second + "|||||000"}));
        user_info stored;
        ASSERT_TRUE(client.FindUser(jid, stored));
        // Only the report is rewritten; the stored nickname keeps its raw text.
        EXPECT_EQ(stored.nickname, c.first);
    }
}

TEST_F(Participants, RecordersAreTrackedApartFromParticipants)
{
    // Recorders that the service runs: one in the room (a component by its
    // real address), one by its Rayo reference.
    const std::string rec1 = kRoom + "/recorder1";
    const std::string rec2 = "recorder2.example.org/r2";
    const std::string recordChild =
        "<refIqStatus xmlns=''><refIqStatus>301</refIqStatus></refIqStatus>"
        "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='recorder.example.org'/></x>";
    client.feed("<presence from='" + rec1 + "'>" + recordChild + "</presence>");
    // The repeated presence is reported again, but rec1 is listed once.
    client.feed("<presence from='" + rec1 + "'>" + recordChild + "</presence>");
    // A Rayo reference with uri 301 also counts as a recorder, here one outside the room.
    client.feed("<iq type='set' from='" + rec2 + "'><ref xmlns='urn:xmpp:rayo:1' uri='301'/></iq>");
    EXPECT_EQ(client.recorders(), (std::vector<std::string>{rec1, rec2}));
    // Recorders never enter the participant list.
    EXPECT_TRUE(client.users().empty());

    // A recorder's presence without the recording child changes nothing.
    client.feed(Presence(kRoom + "/recorder3", "rec"));
    // Removing rec1 while rec2 remains reports nothing, as the expected log shows.
    client.feed("<presence type='unavailable' from='" + rec1 + "'/>");
    EXPECT_EQ(log.events(), (std::vector<std::string>{
                                "onNotifyRecord|" + rec1 + "|1",
                                "onNotifyRecord|" + rec1 + "|1",
                                "onNotifyRecord|" + rec2 + "|1",
                            }));
    EXPECT_EQ(client.recorders(), (std::vector<std::string>{rec2}));
    log.clear();
    client.feed("<presence type='unavailable' from='" + rec2 + "'/>");
    // The last recorder's departure reports 0.
    EXPECT_EQ(log.events(), (std::vector<std::string>{"onNotifyRecord|" + rec2 + "|0"}));
    EXPECT_TRUE(client.recorders().empty());
}

TEST_F(Participants, NoCallbackRegisteredDropsTheEvents)
{
    client.SetCallback(nullptr);
    // With no callback, the presence and departure still change the list; the events are simply
    // dropped.
    client.feed(Presence(kBob, "Bob", "<stats/>"));
    client.feed("<presence type='unavailable' from='" + kBob + "'/>");
    EXPECT_TRUE(client.users().empty());
    EXPECT_TRUE(log.events().empty());
}

// The I/O thread changes the list and the presence record while the callers'
// threads leave, send presence and grant; run under ThreadSanitizer this
// shows the guards.
TEST_F(Participants, TheListAndPresenceAreSafeAcrossThreads)
{
    presence_info own;
    own.userId = "u1";
    own.nick = "Alice";
    own.configRole = "CRUO";
    // Sends the own presence once before the I/O thread starts, so the later presence calls have a
    // record to change.
    client.presence(own, 0);
    std::atomic<bool> stop{false};
    std::thread io([&] {
        for (int i = 0; i < 300; ++i) {
            // Seven resources are reused, so entries are created, updated and removed over and
            // over.
            const std::string jid = kRoom + "/p" + std::to_string(i % 7);
            client.feed(Presence(jid, "P" + std::to_string(i), "", i % 2 ? "CRUO" : "NONE"));
            client.AddUserList(Source(jid, std::to_string(i), "cam" + std::to_string(i)));
            client.feed("<iq type='set' to='" + kRoom + "/ep1' from='" + jid +
                        "'><mute xmlns='http://jitsi.org/jitmeet/audio'>true</mute></iq>");
            // Every fifth round removes the participant, so later rounds may recreate it.
            if (i % 5 == 0) {
                client.feed("<presence type='unavailable' from='" + jid + "'/>");
            }
        }
        stop = true;
    });
    int rounds = 0;
    // Runs at least ten rounds, and keeps going until the I/O thread finishes, so the two threads
    // overlap.
    while (!stop || rounds < 10) {
        client.presence(own, rounds % 2);
        client.SendGrantAdmin(kRoom + "/p1");
        client.leave();
        user_info u;
        client.FindUser(kRoom + "/p1", u);
        ++rounds;
    }
    io.join();
    // The test asserts no result; it fails only through a crash or a sanitizer report.
    SUCCEED() << rounds << " rounds";
}

} // namespace
