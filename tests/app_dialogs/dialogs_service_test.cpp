// Against the local conference service, with two real clients: the program's
// facade and callback bridge (one user, through the dialogs and the control
// bar) and a second facade of its own (the other user). The layout reaches
// both clients through the focus's stage notification; a raised hand is
// answered; the moderator role is claimed; the closing warning reaches the
// moderator alone and the extension moves the meeting's end; dialled parties
// join through the gateway and leave on hang-up.

#include "ControlTestSupport.h"

#include "CTavroCallback.h"
#include "CallWidget.h"
#include "HandsUpItem.h"
#include "QCallSipWidget.h"
#include "QConferenceDelayWidget.h"
#include "QGetModeratorWidget.h"
#include "QHandsUpWidget.h"
#include "QLayoutManagerWidget.h"
#include "QPickCandiateWidget.h"
#include "SwitchControl.h"
#include "VideoControlWidget.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"
#include "tavro_test/sip_gateway.h"
#include "tavro_test_support/event_recorder.h"
#include "tavro_test_support/ignoring_callback.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

using namespace controltest;
using namespace std::chrono_literals;

namespace {

// The main window as far as these dialogs need it: the bridge raises its
// signals by name; the stage notification is kept where the conference
// window keeps it, then relayed to the bar like the conference window does.
class MainStandIn : public QWidget {
    Q_OBJECT

public:
    explicit MainStandIn(VideoControlWidget *bar)
    {
        connect(this, &MainStandIn::sigShowSubWidget, this,
                [](std::string, bool, std::string, int splitScreen, std::string partipants) {
                    g_splitScreenMode = splitScreen == 0 ? SplitScreenSurround : SplitScreenTiles;
                    g_participantList = CGlobalInstance::splitString(partipants, ",");
                });
        connect(this, &MainStandIn::sigUpdateLayout, bar, &VideoControlWidget::sigUpdateLayout);
        connect(this, &MainStandIn::sigHandsUp, bar, &VideoControlWidget::slotHandsUp);
        connect(this, &MainStandIn::sigSip, bar, &VideoControlWidget::sigSip);
        connect(this, &MainStandIn::sigLostModerator, bar, &VideoControlWidget::slotLostModerator);
        connect(this, &MainStandIn::sigMessageBox, this, [this](int code) { codes.push_back(code); });
        connect(this, &MainStandIn::sigDelayConference, this, [this](std::string msg) { warnings.push_back(msg); });
    }
    ~MainStandIn() override { CGlobalInstance::setMainWindow(nullptr); }

    std::vector<int> codes;
    std::vector<std::string> warnings;

signals:
    void sigShowSubWidget(std::string stageJid, bool screen, std::string ssrc, int splitScreen, std::string partipants);
    void sigUpdateLayout();
    void sigHandsUp(std::string action, std::string userjid, std::string nickname);
    void sigSip(std::string sip);
    void sigLostModerator(bool isLost);
    void sigMessageBox(int code);
    void sigDelayConference(std::string msg);
};

// What the other client hears.
struct Heard {
    std::string kind; // "stage", "handsUp", "control", "user", "left"
    std::string a, b;
    int number = 0;
};

class OtherClient : public tavro_test::IgnoringCallback {
public:
    tavro_test::EventRecorder<Heard> heard;

    void onConferencePartipants(std::string, bool, std::string, int splitScreen, std::string partipants) override
    {
        heard.add({"stage", partipants, "", splitScreen});
    }
    void onHandsUp(std::string action, std::string userJid, std::string) override
    {
        heard.add({"handsUp", action, userJid, 0});
    }
    void onControlMsg(std::string type, bool, std::string value) override { heard.add({"control", type, value, 0}); }
    void onUpdateUserList(user_info user) override { heard.add({"user", user.nickname, user.userJid, 0}); }
    void onRemoveUserList(std::string jid) override { heard.add({"left", jid, "", 0}); }
};

const char kRoom[] = "9000001"; // Alice's meeting, an hour long

class DialogsServiceTest : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        g_interface = nullptr;
        g_participantList.clear();
        g_layoutList.clear();
        tavro_test::trustTestCa();
        service = std::make_unique<tavro_test::ConferenceService>();
        tavro_test::installDemo(*service);
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        tavro_test::FocusOptions focusOptions;
        focusOptions.participants.clear();
        focus = std::make_unique<tavro_test::Focus>(*service, *router, focusOptions);
        gateway = std::make_unique<tavro_test::SipGateway>(*service, *router);
        server = service->host() + ":" + std::to_string(service->httpsPort());
        bar = std::make_unique<VideoControlWidget>(nullptr);
        window = std::make_unique<MainStandIn>(bar.get());
    }
    void TearDown() override
    {
        closeBoxes();
        bar.reset();
        if (other) {
            other->LeaveConference();
            other->Logout();
            delete other;
            other = nullptr;
        }
        if (g_interface != nullptr) {
            g_interface->LeaveConference();
            g_interface->Logout();
        }
        window.reset();
        CGlobalInstance::releaseInterface();
        g_isInConference = false;
        gateway.reset();
        focus.reset();
        router.reset();
        service.reset();
        g_participantList.clear();
        g_layoutList.clear();
        CGlobalInstance::clearUserList();
    }

    static void join(TavroInterface *sdk) { ASSERT_EQ(joinWhenOpen(sdk, kRoom), 0); }
    // Signs `sdk` in as `user` and joins. On a loaded machine the signalling
    // handshake can outlast its limits (5 s for the TLS handshake, 5 s for
    // the upgrade), and the join stays refused (-2): then it signs in again,
    // as the program does when it finds the network lost.
    void signInAndJoin(TavroInterface *sdk, const std::string &user)
    {
        int joined = -2;
        for (int attempt = 0; attempt < 3 && joined == -2; ++attempt) {
            ASSERT_EQ(sdk->Login(server, user, user + "-demo", server), 0);
            joined = tavro_test::joinWhenOpen(*sdk, kRoom, [](const std::function<bool()> &pred) {
                return waitFor(pred, std::chrono::seconds(15));
            });
        }
        ASSERT_EQ(joined, 0);
    }
    // The program's client signs in as `user` and joins.
    void joinProgram(const std::string &user)
    {
        TavroInterface *sdk = CGlobalInstance::getInterface();
        ASSERT_NE(sdk, nullptr);
        CGlobalInstance::setMainWindow(window.get());
        ASSERT_NO_FATAL_FAILURE(signInAndJoin(sdk, user));
        ASSERT_TRUE(g_isInConference);
        CGlobalInstance::setMeetingText(&meeting_info::conferenceId, kRoom);
    }
    // The other client signs in as `user` and joins.
    void joinOther(const std::string &user)
    {
        other = getTavroInterface();
        other->SetCallback(&otherEvents);
        ASSERT_NO_FATAL_FAILURE(signInAndJoin(other, user));
    }
    bool bothInTheRoom() const
    {
        for (const std::string &room : router->rooms()) {
            if (router->waitForMembers(room, 2, tavro_test::kWaitLimit)) {
                return true;
            }
        }
        return false;
    }
    template <typename T>
    T *openDialog(const char *button)
    {
        bar->findChild<QToolButton *>(button)->click();
        return bar->openDialogs().empty() ? nullptr : qobject_cast<T *>(bar->openDialogs().back());
    }
    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(name);
    }

    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
    std::unique_ptr<tavro_test::SipGateway> gateway;
    std::string server;
    std::unique_ptr<VideoControlWidget> bar;
    std::unique_ptr<MainStandIn> window;
    TavroInterface *other = nullptr; // owned
    OtherClient otherEvents;
};

TEST_F(DialogsServiceTest, OkChangesBothClientsLayoutThroughTheStageNotification)
{
    joinProgram("alice");
    ASSERT_TRUE(g_interface->IsModerator());
    joinOther("bob");
    ASSERT_TRUE(bothInTheRoom());
    // Both sessions are up: the stage lists both clients.
    ASSERT_TRUE(waitFor([&] { return g_participantList.size() == 2; }));
    const std::string own = CGlobalInstance::getResource(CGlobalInstance::sessionText(&user_session::userJid));
    std::string bob;
    for (const std::string &entry : g_participantList) {
        if (entry.rfind(own + "_", 0) != 0) {
            bob = entry.substr(0, entry.find('_'));
        }
    }
    ASSERT_FALSE(bob.empty());

    // Tiles; Bob first (which empties the second position), Alice second
    // and polling (Alice, the one not yet placed, fills it).
    auto *dialog = openDialog<QLayoutManagerWidget>("m_btnLayout");
    ASSERT_NE(dialog, nullptr);
    child<QTabWidget>(dialog, "tabManagerWidget")->setCurrentIndex(1);
    ASSERT_EQ(dialog->pickers().size(), 2u);
    auto pick = [&](size_t position, const std::string &resource) {
        auto *combo = child<QComboBox>(dialog->pickers()[position], "comboBox");
        combo->setCurrentIndex(combo->findData(QString::fromStdString(resource)));
    };
    pick(0, bob);
    EXPECT_TRUE(dialog->pickers()[1]->getUserId().isEmpty());
    pick(1, own);
    QTest::mouseClick(child<SwitchControl>(dialog->pickers()[1], "switchControl"), Qt::LeftButton);
    QPointer<QLayoutManagerWidget> alive(dialog);
    child<QPushButton>(dialog, "btnOk")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(g_layoutList, (std::vector<bool>{false, true}));

    // Both clients follow: tiles, Bob in the first position.
    auto bobFirst = [&](const std::string &list) { return list.rfind(bob + "_", 0) == 0; };
    EXPECT_TRUE(
        otherEvents.heard.waitFor([&](const Heard &h) { return h.kind == "stage" && h.number == 5 && bobFirst(h.a); }));
    EXPECT_TRUE(waitFor([&] {
        return g_splitScreenMode == SplitScreenTiles && g_participantList.size() == 2 && bobFirst(g_participantList[0]);
    }));
}

TEST_F(DialogsServiceTest, ARaisedHandIsAcceptedAndAnAnswerNeedsARaisedHand)
{
    joinProgram("alice");
    joinOther("bob");
    ASSERT_TRUE(bothInTheRoom());
    // An answer for a hand that is not up is refused.
    EXPECT_NE(g_interface->HandsUp("agree", "nobody@127.0.0.1/ep-x", ""), 0);

    const std::string bobJid = "10002@" + service->host() + "/bob-hand";
    ASSERT_EQ(other->HandsUp("apply", bobJid, "Bob"), 0);
    auto *ring = bar->findChild<QToolButton *>("m_btnRing");
    ASSERT_TRUE(waitFor([&] { return ring->isVisibleTo(bar.get()); }));
    auto *list = openDialog<QHandsUpWidget>("m_btnRing");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(list->rows()[0]->nicknameText(), "Bob");
    child<QPushButton>(list->rows()[0], "btnHandsupAccept")->click();
    EXPECT_TRUE(list->rows().empty());
    EXPECT_FALSE(ring->isVisibleTo(bar.get()));
    EXPECT_TRUE(otherEvents.heard.waitFor(
        [&](const Heard &h) { return h.kind == "handsUp" && h.a == "agree" && h.b == bobJid; }));
}

TEST_F(DialogsServiceTest, AClaimWithAWrongThenTheRightPassword)
{
    // Alice (the owner) is in first: the moderator. Bob claims the role.
    joinOther("alice");
    joinProgram("bob");
    ASSERT_TRUE(bothInTheRoom());
    ASSERT_FALSE(g_interface->IsModerator());
    bar->slotLostModerator(true);
    auto *claim = openDialog<QGetModeratorWidget>("m_btnModerator");
    ASSERT_NE(claim, nullptr);
    child<QLineEdit>(claim, "lineEdit")->setText("wrong");
    child<QPushButton>(claim, "btnOK")->click();
    EXPECT_TRUE(waitFor([&] { return !window->codes.empty(); }));
    EXPECT_EQ(window->codes, std::vector<int>{703});
    EXPECT_FALSE(g_interface->IsModerator());

    // The meeting's moderator password, with blanks around it.
    child<QLineEdit>(claim, "lineEdit")->setText(" 500001 ");
    child<QPushButton>(claim, "btnOK")->click();
    EXPECT_TRUE(waitFor([&] { return g_interface->IsModerator(); }));
    EXPECT_EQ(window->codes, std::vector<int>{703});
    EXPECT_TRUE(claim->isVisible()); // stays until the user closes it
}

// The moderator goes without handing the role on, by a leave or because his
// connection ends: the service tells the room at once, and the program says
// so (100016) and offers the claim.
TEST_F(DialogsServiceTest, AModeratorWhoGoesLeavesTheClaimOffered)
{
    joinOther("alice");
    joinProgram("bob");
    ASSERT_TRUE(bothInTheRoom());
    ASSERT_FALSE(g_interface->IsModerator());
    auto *claim = bar->findChild<QToolButton *>("m_btnModerator");
    auto aliceConnection = [&] {
        for (const std::string &room : router->rooms()) {
            for (const tavro_test::RoomMember &m : router->members(room)) {
                if (m.jid.rfind("10001@", 0) == 0) {
                    return m.connection;
                }
            }
        }
        return 0;
    };
    const struct {
        const char *name;
        bool drop;
    } cases[] = {{"a leave", false}, {"a dropped connection", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Alice, the meeting's owner, is (back) in the room as its moderator.
        if (aliceConnection() == 0) {
            join(other);
            ASSERT_TRUE(bothInTheRoom());
        }
        // While she is there, no claim is offered.
        ASSERT_TRUE(waitFor([&] { return !CGlobalInstance::isLostModerator() && !claim->isVisibleTo(bar.get()); }));
        QCoreApplication::processEvents();
        window->codes.clear();

        if (c.drop) {
            service->drop(aliceConnection());
        } else {
            ASSERT_EQ(other->LeaveConference(), 0);
        }
        EXPECT_TRUE(waitFor([&] { return claim->isVisibleTo(bar.get()) && !window->codes.empty(); }));
        EXPECT_EQ(window->codes, std::vector<int>{100016});
    }
}

TEST_F(DialogsServiceTest, TheClosingWarningReachesOnlyTheModeratorAndDelayMovesTheEnd)
{
    joinProgram("alice");
    joinOther("bob");
    ASSERT_TRUE(bothInTheRoom());
    const tavro_test::DemoMeeting *meeting = nullptr;
    for (const auto &m : tavro_test::demoData().meetings) {
        if (m.number == kRoom) {
            meeting = &m;
        }
    }
    ASSERT_NE(meeting, nullptr);
    const long long end = (meeting->startTime + meeting->lengthMinutes * 60LL) * 1000;
    auto tick = [&](long long now) { service->notice("tick", {{"now", std::to_string(now)}}); };

    tick(end - 14 * 60000);
    ASSERT_TRUE(waitFor([&] { return !window->warnings.empty(); }));
    EXPECT_EQ(window->warnings, std::vector<std::string>{"15"});
    tick(end - 14 * 60000); // once per end
    QTest::qWait(200);
    EXPECT_EQ(window->warnings.size(), 1u);
    EXPECT_TRUE(
        otherEvents.heard.matching([](const Heard &h) { return h.a.find("toClose") != std::string::npos; }).empty());

    // The moderator extends by 30 minutes: no warning at the old time, the
    // next one 10 minutes before the new end.
    QPointer<QConferenceDelayWidget> delay = new QConferenceDelayWidget(nullptr);
    delay->setNotice(window->warnings.back());
    delay->show();
    delay->spinBox()->setValue(30);
    child<QPushButton>(delay, "btnDelay")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(delay.isNull());
    tick(end - 4 * 60000);
    tick(end + 21 * 60000);
    ASSERT_TRUE(waitFor([&] { return window->warnings.size() == 2; }));
    EXPECT_EQ(window->warnings.back(), "10");
}

TEST_F(DialogsServiceTest, DialledPartiesJoinTheirIndicatorsCloseAndHangUpRemovesThem)
{
    joinProgram("alice");
    joinOther("bob");
    ASSERT_TRUE(bothInTheRoom());

    // SIP: the gateway's participant joins under the dial text, which
    // closes the indicator.
    auto *sip = openDialog<QCallSipWidget>("m_btnSip");
    ASSERT_NE(sip, nullptr);
    child<QLineEdit>(sip, "edtSip")->setText(" 1001@10.0.0.1 ");
    child<QPushButton>(sip, "btnSipOk")->click();
    ASSERT_TRUE(
        otherEvents.heard.waitFor([](const Heard &h) { return h.kind == "user" && h.a == "sip:1001@10.0.0.1"; }));
    EXPECT_TRUE(waitFor([&] { return bar->callWidgets().empty(); }));

    // Phone, typed with separators: dialled as typed; the gateway's
    // participant is named by the number, which closes the indicator too.
    auto *phone = openDialog<QCallSipWidget>("m_btnCallPhone");
    ASSERT_NE(phone, nullptr);
    child<QLineEdit>(phone, "edtSip")->setText(" (010) 1234-5678 ");
    child<QPushButton>(phone, "btnSipOk")->click();
    EXPECT_EQ(child<QLineEdit>(phone, "edtSip")->styleSheet(), QString());
    ASSERT_TRUE(otherEvents.heard.waitFor([](const Heard &h) { return h.kind == "user" && h.a == "01012345678"; }));
    EXPECT_TRUE(waitFor([&] { return bar->callWidgets().empty(); }));
    std::string phoneJid;
    for (const Heard &h : otherEvents.heard.events()) {
        if (h.kind == "user" && h.a == "01012345678") {
            phoneJid = h.b;
        }
    }

    // An indicator that still waits for the number hangs it up, typed as it
    // was, and the participant goes.
    bar->slotShowCallWidget("(010) 1234-5678");
    ASSERT_EQ(bar->callWidgets().size(), 1u);
    auto *indicator = qobject_cast<CallWidget *>(bar->callWidgets()[0]);
    ASSERT_NE(indicator, nullptr);
    child<QToolButton>(indicator, "m_btnHangUp")->click();
    EXPECT_TRUE(
        otherEvents.heard.waitFor([&](const Heard &h) { return h.kind == "left" && h.b.empty() && h.a == phoneJid; }));
    EXPECT_TRUE(waitFor([&] { return bar->callWidgets().empty(); }));
    ASSERT_EQ(gateway->calls().size(), 1u);
    EXPECT_EQ(gateway->calls()[0].nickname, "sip:1001@10.0.0.1");
}

} // namespace

#include "dialogs_service_test.moc"
