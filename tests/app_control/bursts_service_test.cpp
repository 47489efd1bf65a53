// Against the local conference service: what a burst or a long text from
// outside costs the program's window. Alice is the program (the real facade
// and the real callback bridge, delivering into a stand-in of the main
// window on the GUI thread); Bob is a second client in her meeting; the
// service speaks for itself and, as a room does, for occupants. One table of
// sender x stanza -> what the window gets.
//
// A storm is sent while the GUI thread does not look (it waits, without
// running its event loop, until the signalling library has handled the last
// stanza), so what the window gets does not depend on the machine's speed.

#include "ControlTestSupport.h"

#include "CTavroCallback.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/demo_participants.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"
#include "tavro_test_support/ignoring_callback.h"

#include <functional>
#include <map>
#include <memory>

using namespace controltest;

namespace {

// The main window as far as participants, chat and raised hands go: records
// what the bridge delivers, and in which turn of the event loop.
class MainStandIn : public QWidget {
    Q_OBJECT

public:
    MainStandIn()
    {
        connect(this, &MainStandIn::sigAddUser, this, [this](user_info user) {
            ++applied[CGlobalInstance::getResource(user.userJid)];
            latest[CGlobalInstance::getResource(user.userJid)] = user.nickname;
            ++appliedThisTurn;
        });
        connect(this, &MainStandIn::sigChat, this, [this](std::string nickname, std::string message) {
            chats.push_back({nickname, message});
        });
        connect(this, &MainStandIn::sigHandsUp, this,
                [this](std::string, std::string, std::string nickname) { hands.push_back(nickname); });
    }
    ~MainStandIn() override { CGlobalInstance::setMainWindow(nullptr); }

    std::map<std::string, int> applied;        // states applied, by participant
    std::map<std::string, std::string> latest; // the last nickname applied
    std::vector<std::pair<std::string, std::string>> chats;
    std::vector<std::string> hands;
    int appliedThisTurn = 0;

signals:
    void sigAddUser(user_info user);
    void sigRemoveUser(std::string userJid);
    void sigStat(std::string userJid, int download, int upload);
    void sigUpdateRecentItemStatus(std::string userId, bool onLine);
    void sigLostModerator(bool isLost);
    void sigSip(std::string sip);
    void sigChat(std::string nickname, std::string msg);
    void sigHandsUp(std::string action, std::string userjid, std::string nickname);
};

const char kRoom[] = "9000001";
const std::string kRoomJid = "9000001@conference.127.0.0.1";

std::string times(const std::string &piece, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += piece;
    }
    return out;
}

// How many characters a UTF-8 text holds.
size_t characters(const std::string &text)
{
    return static_cast<size_t>(QString::fromStdString(text).toUcs4().size());
}

class BurstsServiceTest : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        g_interface = nullptr;
        tavro_test::trustTestCa();
        service = std::make_unique<tavro_test::ConferenceService>();
        tavro_test::installDemo(*service);
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        tavro_test::FocusOptions focusOptions;
        focusOptions.participants.clear();
        focus = std::make_unique<tavro_test::Focus>(*service, *router, focusOptions);
        server = service->host() + ":" + std::to_string(service->httpsPort());
        window = std::make_unique<MainStandIn>();
    }
    void TearDown() override
    {
        if (bob != nullptr) {
            bob->LeaveConference();
            bob->Logout();
            delete bob;
        }
        if (g_interface != nullptr) {
            g_interface->LeaveConference();
            g_interface->Logout();
        }
        window.reset();
        CGlobalInstance::releaseInterface();
        g_isInConference = false;
        focus.reset();
        router.reset();
        service.reset();
        CGlobalInstance::clearUserList();
        ConferenceTest::TearDown();
    }

    static void join(TavroInterface *sdk) { ASSERT_EQ(joinWhenOpen(sdk, kRoom), 0); }

    // Alice in her meeting as the program, then Bob; returns Alice's
    // connection.
    void meet()
    {
        TavroInterface *sdk = CGlobalInstance::getInterface();
        ASSERT_NE(sdk, nullptr);
        CGlobalInstance::setMainWindow(window.get());
        ASSERT_EQ(sdk->Login(server, "alice", "alice-demo", server), 0);
        alice = service->waitForConnection(tavro_test::kWaitLimit).value_or(0);
        ASSERT_NE(alice, 0);
        join(sdk);
        ASSERT_TRUE(sdk->IsModerator());
        bob = getTavroInterface();
        bob->SetCallback(&bobEvents);
        ASSERT_EQ(bob->Login(server, "bob", "bob-demo", server), 0);
        join(bob);
        ASSERT_TRUE(waitFor([&] {
            for (const auto &entry : CGlobalInstance::getUserList()) {
                if (entry.second.nickname == "Bob") {
                    bobJid = entry.second.userJid;
                }
            }
            return !bobJid.empty();
        }));
    }

    // A room presence of an occupant to Alice, as the room relays it.
    std::string presence(const std::string &resource, const std::string &nickname) const
    {
        tavro_test::DemoParticipant occupant;
        occupant.media.resource = resource;
        occupant.userId = resource;
        occupant.nickname = nickname;
        return tavro_test::demoPresence(occupant, kRoomJid, CGlobalInstance::sessionText(&user_session::userJid));
    }

    // Runs the event loop pass by pass until nothing waits any more; false
    // when a pass applied more participant states than one turn may. (The
    // first look at the waiting reports waits for one that the signalling
    // thread is merging along with the participants map a row waited on.)
    bool applyAll()
    {
        bool bounded = true;
        for (int pass = 0; pass < 1000 && (g_callback->waitingReports() > 0 || pass == 0); ++pass) {
            window->appliedThisTurn = 0;
            QCoreApplication::processEvents();
            bounded = bounded && window->appliedThisTurn <= CTavroCallback::kReportsPerTurn;
        }
        QCoreApplication::processEvents();
        return bounded;
    }

    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
    std::string server;
    std::unique_ptr<MainStandIn> window;
    int alice = 0;
    TavroInterface *bob = nullptr; // owned
    tavro_test::IgnoringCallback bobEvents;
    std::string bobJid;
};

} // namespace

TEST_F(BurstsServiceTest, BurstsAndLongTextsCostTheWindowBoundedWork)
{
    meet();
    const std::string rlo = "\xE2\x80\xAE";

    struct Row {
        const char *sender;
        const char *stanza;
        // Sends, then waits (without the event loop) until the signalling
        // library has handled it all.
        std::function<void()> send;
        // What the window got, after the event loop ran.
        std::function<std::string()> effect;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"an occupant", "its nickname changed 2000 times",
         [&] {
             for (int i = 0; i < 2000; ++i) {
                 service->push(alice, presence("ep-storm", "Storm " + std::to_string(i)));
             }
             ASSERT_TRUE(tavro_test::waitUntil([] {
                 const auto users = CGlobalInstance::getUserList();
                 return users.count("ep-storm") == 1 && users.at("ep-storm").nickname == "Storm 1999";
             }));
         },
         [&] {
             return "applied " + std::to_string(window->applied["ep-storm"]) + " time(s) as " +
                    window->latest["ep-storm"];
         },
         "applied 1 time(s) as Storm 1999"},
        {"100 occupants", "20 changes each",
         [&] {
             for (int round = 0; round < 20; ++round) {
                 for (int p = 0; p < 100; ++p) {
                     service->push(alice, presence("ep-crowd-" + std::to_string(p),
                                                   "Crowd " + std::to_string(p) + "." + std::to_string(round)));
                 }
             }
             ASSERT_TRUE(tavro_test::waitUntil([] {
                 const auto users = CGlobalInstance::getUserList();
                 return users.count("ep-crowd-99") == 1 && users.at("ep-crowd-99").nickname == "Crowd 99.19";
             }));
         },
         [&] {
             int once = 0;
             for (int p = 0; p < 100; ++p) {
                 const std::string key = "ep-crowd-" + std::to_string(p);
                 once += window->applied[key] == 1 && window->latest[key] == "Crowd " + std::to_string(p) + ".19";
             }
             return std::to_string(once) + " applied once, as their last state";
         },
         "100 applied once, as their last state"},
        {"an occupant", "a nickname with a right-to-left override",
         [&] {
             service->push(alice, presence("ep-mirror", "Eve" + rlo + "gpj.exe"));
             ASSERT_TRUE(tavro_test::waitUntil([] { return CGlobalInstance::getUserList().count("ep-mirror") == 1; }));
         },
         [&] { return window->latest["ep-mirror"]; }, "Evegpj.exe"},
        {"Bob", "a chat message of 1 MB", [&] { ASSERT_EQ(bob->SendChatMessage(times("a", 1 << 20)), 0); },
         [&] {
             if (!waitFor([&] { return !window->chats.empty(); })) {
                 return std::string("nothing");
             }
             const auto chat = window->chats.back();
             window->chats.clear();
             return chat.first + ": " + std::to_string(characters(chat.second)) + " characters, ending " +
                    chat.second.substr(chat.second.size() - 4);
         },
         "Bob: 4097 characters, ending a\xE2\x80\xA6"},
        {"Bob", "a chat message of 4096 characters",
         [&] { ASSERT_EQ(bob->SendChatMessage(times("\xE7\x99\xBD", 4096)), 0); },
         [&] {
             if (!waitFor([&] { return !window->chats.empty(); })) {
                 return std::string("nothing");
             }
             const auto chat = window->chats.back();
             window->chats.clear();
             return chat.first + ": " + std::to_string(characters(chat.second)) + " characters, whole " +
                    (chat.second == times("\xE7\x99\xBD", 4096) ? "yes" : "no");
         },
         "Bob: 4096 characters, whole yes"},
        {"the service, for Bob", "a raised hand under a nickname of 1000 characters",
         [&] { ASSERT_EQ(bob->HandsUp("apply", bobJid, rlo + times("W", 1000)), 0); },
         [&] {
             if (!waitFor([&] { return !window->hands.empty(); })) {
                 return std::string("nothing");
             }
             const std::string nickname = window->hands.back();
             return std::to_string(characters(nickname)) + " characters" +
                    (nickname == times("W", 256) ? ", no control" : ", not as expected");
         },
         "256 characters, no control"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.sender) + " x " + row.stanza);
        row.send();
        EXPECT_TRUE(applyAll()) << "a turn of the event loop applied more than " << CTavroCallback::kReportsPerTurn
                                << " participant states";
        EXPECT_EQ(row.effect(), row.expected);
    }
}

#include "bursts_service_test.moc"
