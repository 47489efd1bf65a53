// Calls between users inside one program, offscreen: the main window routes
// arriving call words through the call book to the incoming pop-ups and the
// outgoing windows, answers through a recording facade, keeps the call
// records and shares one ring tone between the pop-ups.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "CallBook.h"
#include "Clock.h"
#include "ContactItem.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "MusicPlayer.h"
#include "QBaseElidedLabel.h"
#include "RecentsItem.h"
#include "RingCallWidget.h"
#include "RingingWidget.h"
#include "Sqlite3.h"
#include "UserCalls.h"
#include "ui_MainWindow.h"

#include "tavro_test_support/null_sink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using maintest::settle;
using maintest::waitFor;

namespace {

const std::string kOwnJid = "10001@meet.example/pc-a";
const std::string kBob = "10002@meet.example/pc-b";
const std::string kCarol = "10003@meet.example/pc-c";

// One call word that the program sent.
struct Sent {
    std::string target;
    std::string type;
    std::string room;
    std::string nickname;
    int callType;
    int isCaller;
    std::string password;
};

class CallFacade : public maintest::RecordingFacade {
public:
    std::vector<Sent> sent;
    int ringResult = 0;
    std::vector<std::pair<std::string, std::string>> joins; // room, password
    int joinResult = 0;

    int RingCall(std::string target, std::string type, std::string room, std::string nickname, int callType,
                 int isCaller, std::string, std::string password) override
    {
        sent.push_back({target, type, room, nickname, callType, isCaller, password});
        return ringResult;
    }
    int JoinConference(std::string room, std::string password) override
    {
        joins.emplace_back(room, password);
        if (joinResult == 0 && bridge != nullptr) {
            join_result join;
            join.room = room;
            bridge->onJoinConference(200, join);
        }
        return joinResult;
    }
    std::vector<Sent> sentOf(const std::string &type) const
    {
        std::vector<Sent> found;
        for (const Sent &s : sent) {
            if (s.type == type) {
                found.push_back(s);
            }
        }
        return found;
    }
};

std::vector<RingCallWidget *> popups()
{
    std::vector<RingCallWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<RingCallWidget *>(w); p != nullptr && p->isVisible()) {
            found.push_back(p);
        }
    }
    return found;
}

std::vector<RingingWidget *> outgoingWindows()
{
    std::vector<RingingWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *r = qobject_cast<RingingWidget *>(w); r != nullptr && r->isVisible()) {
            found.push_back(r);
        }
    }
    return found;
}

RingingWidget *outgoing()
{
    const std::vector<RingingWidget *> found = outgoingWindows();
    return found.empty() ? nullptr : found.front();
}

// Where a pop-up on screen comes to stand: the end of its slide.
QRect standsAt(RingCallWidget *popup)
{
    auto *slide = popup->findChild<QPropertyAnimation *>();
    return slide != nullptr ? slide->endValue().toRect() : QRect();
}

// The callers whose pop-ups were shown, in the order they were shown.
class PopupShows : public QObject {
public:
    PopupShows() { qApp->installEventFilter(this); }
    ~PopupShows() override { qApp->removeEventFilter(this); }
    std::vector<std::string> callers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *popup = qobject_cast<RingCallWidget *>(watched)) {
                callers.push_back(popup->userJid());
            }
        }
        return false;
    }
};

// Where the pop-ups stand: stacked upward from the lower right corner of the
// available area in one column along its right edge, whole inside it; how
// many the area holds.
TEST(PopupPlaces, PopupsStackUpwardFromTheCornerInOneColumnInsideTheAvailableArea)
{
    const QSize popup(287, 155);
    const struct {
        const char *name;
        QRect available;
        int place;
        QRect end;
    } cases[] = {
        {"the corner", QRect(0, 0, 1920, 1080), 0, QRect(1627, 919, 287, 155)},
        {"the second, above it", QRect(0, 0, 1920, 1080), 1, QRect(1627, 758, 287, 155)},
        {"the third", QRect(0, 0, 1920, 1080), 2, QRect(1627, 597, 287, 155)},
        {"the sixth, the last the column holds", QRect(0, 0, 1920, 1080), 5, QRect(1627, 114, 287, 155)},
        {"past the column: the corner again", QRect(0, 0, 1920, 1080), 6, QRect(1627, 919, 287, 155)},
        {"an area with a panel at the top and the left", QRect(64, 32, 1856, 1048), 0, QRect(1627, 919, 287, 155)},
        {"a low screen: the second place", QRect(0, 0, 1024, 400), 1, QRect(731, 78, 287, 155)},
        {"an area smaller than the pop-up", QRect(10, 20, 200, 100), 1, QRect(10, 20, 287, 155)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RingCallWidget::slideEnd(c.available, popup, c.place), c.end);
        const QRect start = RingCallWidget::slideStart(c.available, popup, c.place);
        EXPECT_EQ(start.x(), c.end.x());
        EXPECT_GE(start.top(), c.available.bottom()); // rises from below the area
        EXPECT_EQ(start.size(), popup);
    }

    const struct {
        QRect available;
        int places;
    } holds[] = {
        {QRect(0, 0, 1920, 1080), 6}, {QRect(0, 0, 1600, 1000), 6}, {QRect(64, 32, 1856, 1048), 6},
        {QRect(0, 0, 1024, 600), 3},  {QRect(0, 0, 1366, 728), 4},  {QRect(0, 0, 3840, 2160), 13},
        {QRect(0, 0, 1024, 322), 1},  {QRect(0, 0, 1024, 328), 2},  {QRect(10, 20, 200, 100), 1},
    };
    for (const auto &h : holds) {
        SCOPED_TRACE(std::to_string(h.available.width()) + "x" + std::to_string(h.available.height()));
        ASSERT_EQ(RingCallWidget::placesIn(h.available, popup), h.places);
        // The places the area holds are whole in it and never overlap.
        for (int a = 0; a < h.places; ++a) {
            if (h.available.height() >= popup.height()) {
                EXPECT_TRUE(h.available.contains(RingCallWidget::slideEnd(h.available, popup, a))) << a;
            }
            for (int b = a + 1; b < h.places; ++b) {
                EXPECT_FALSE(RingCallWidget::slideEnd(h.available, popup, a)
                                 .intersects(RingCallWidget::slideEnd(h.available, popup, b)))
                    << a << " " << b;
            }
        }
    }

    const struct {
        std::vector<int> taken;
        int free;
    } free[] = {{{}, 0}, {{0, 1}, 2}, {{1, 2}, 0}, {{0, 2}, 1}, {{3, 0, 1, 2}, 4}};
    for (const auto &f : free) {
        EXPECT_EQ(RingCallWidget::freePlace(f.taken), f.free);
    }
}

class CallRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_interface = &m_facade;
        m_facade.bridge = &m_bridge;
        device_info device;
        device.id = "dev";
        device.name = "Device";
        m_facade.cameras = {device};
        m_facade.microphones = {device};
        m_facade.speakers = {device};
        g_isLogin = true;
        g_isAnonymous = false;
        g_isInConference = false;
        g_ringUserId.clear();
        CGlobalInstance::setSessionText(&user_session::userJid, kOwnJid);
        CGlobalInstance::setSessionText(&user_session::userName, "Alice");
        CGlobalInstance::setMeetingText(&meeting_info::conferenceId, "8000001");
        CGlobalInstance::setMeetingText(&meeting_info::meetPassword, "own-pw");
        CGlobalInstance::setMeetingText(&meeting_info::joinPassword, "");
        MainWindow::setPingProgram("false");
        maintest::keepUpdateCheckLocal();
        m_window = std::make_unique<MainWindow>();
        g_mainWindow = m_window.get();
        m_bridge.setTarget(m_window.get());
        m_window->loginWidget()->hide();
        Clock::setFixed(1700000000);
    }

    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<RingCallWidget *>(w) != nullptr || qobject_cast<RingingWidget *>(w) != nullptr) {
                w->close();
            }
        }
        maintest::closeMessageBoxes();
        m_bridge.setTarget(nullptr);
        g_mainWindow = nullptr;
        m_window.reset();
        settle();
        Clock::reset();
        g_isInConference = false;
        g_interface = nullptr;
    }

    // A call word as the bridge delivers it, from the signalling thread.
    void arrive(const std::string &from, const std::string &type, const std::string &room = "",
                const std::string &nickname = "Alice", int callType = 0, int isCaller = 0,
                const std::string &password = "")
    {
        m_facade.raiseFromSignallingThread([=](CTavroCallback *bridge) {
            bridge->onRingCall(from, type, room, nickname, callType, isCaller, password);
        });
        settle();
    }

    // The users with these ids become contacts, named "Contact <id>".
    void addContacts(const std::vector<std::string> &ids)
    {
        for (const std::string &id : ids) {
            contact_item contact;
            contact.mUserId = id;
            contact.userName = "Contact " + id;
            m_window->contactList().push_back(contact);
        }
    }

    CallFacade m_facade;
    CTavroCallback m_bridge;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(CallRouting, AnInviteRingsOnePopupPerCallerNamedByTheCallersId)
{
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    arrive(kBob, "invite", "", "Alice <b>", 1);
    ASSERT_EQ(popups().size(), 1u);
    RingCallWidget *popup = popups()[0];
    auto *title = popup->findChild<QLabel *>("lblRingTitle");
    // The invite's nickname is this user's own name: the caller is named by id.
    EXPECT_EQ(title->text(), "10002 Audio call");
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_TRUE(MusicPlayer::instance()->isPlaying());
    ASSERT_EQ(m_window->callRecords().count("10002"), 1u);
    const int64_t started = m_window->callRecords().at("10002").startTime;

    // The same caller again (also from another device): still one pop-up,
    // the first record's start time kept.
    Clock::setFixed(1700000030);
    arrive(kBob, "invite");
    arrive("10002@meet.example/phone", "invite");
    EXPECT_EQ(popups().size(), 1u);
    EXPECT_EQ(m_window->callRecords().at("10002").startTime, started);
    EXPECT_TRUE(m_facade.sent.empty());

    // A video call from someone else is a second pop-up.
    arrive(kCarol, "invite", "", "Alice", 0);
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(recents.count(), 0);
}

TEST_F(CallRouting, AnInviteDuringAConferenceAnswersBusyAndLeavesAMissedCall)
{
    g_isInConference = true;
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    arrive(kBob, "invite", "", "Alice", 0);
    EXPECT_TRUE(popups().empty());
    ASSERT_EQ(m_facade.sent.size(), 1u);
    EXPECT_EQ(m_facade.sent[0].target, kBob);
    EXPECT_EQ(m_facade.sent[0].type, "busy");
    EXPECT_EQ(m_facade.sent[0].nickname, "Alice");
    ASSERT_EQ(recents.count(), 1);
    const RECENTITEM item = recents.at(0).at(0).value<RECENTITEM>();
    EXPECT_EQ(item.userid, "10002");
    EXPECT_EQ(item.duration, 0);
    EXPECT_EQ(item.calltype, 0);
    EXPECT_TRUE(m_window->callRecords().empty());
}

// Strangers flood the program with invites; Bob, a contact, calls a few
// seconds later and twice in a minute.
TEST_F(CallRouting, AContactRingsAndIsRecordedWhateverStrangersUsedUp)
{
    m_window->slotSetConferenceInfo("8000001");
    contact_item bob;
    bob.mUserId = "10002";
    bob.userName = "Bob";
    m_window->contactList().push_back(bob);
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    for (int i = 0; i < 12; ++i) {
        arrive(std::to_string(20000 + i) + "@meet.example/pc-s", "invite");
    }
    const size_t strangers = popups().size();
    ASSERT_GE(strangers, 1u);
    ASSERT_EQ(m_facade.sentOf("busy").size(), static_cast<size_t>(CallLimits::kBusyOverall));

    Clock::setFixed(1700000005);
    arrive(kBob, "invite");
    ASSERT_EQ(popups().size(), strangers + 1);
    EXPECT_EQ(m_facade.sentOf("busy").size(), static_cast<size_t>(CallLimits::kBusyOverall));
    arrive(kBob, "reject", "", "Bob", 0, 1);
    Clock::setFixed(1700000015);
    arrive(kBob, "invite");
    ASSERT_EQ(popups().size(), strangers + 1);
    arrive(kBob, "reject", "", "Bob", 0, 1);
    // During a conference the strangers have used up the busy answers too;
    // Bob is still answered, and his call recorded.
    g_isInConference = true;
    Clock::setFixed(1700000025);
    arrive(kBob, "invite");
    EXPECT_EQ(m_facade.sentOf("busy").size(), static_cast<size_t>(CallLimits::kBusyOverall) + 1);
    EXPECT_EQ(m_facade.sentOf("busy").back().target, kBob);

    std::vector<RECENTITEM> bobs;
    for (const QList<QVariant> &row : recents) {
        const RECENTITEM item = row.at(0).value<RECENTITEM>();
        if (item.userid == "10002") {
            bobs.push_back(item);
        }
    }
    ASSERT_EQ(bobs.size(), 3u);
    for (size_t i = 0; i < bobs.size(); ++i) {
        EXPECT_EQ(bobs[i].username, "Bob");
        EXPECT_EQ(bobs[i].starttime, 1700000005 + 10 * static_cast<int>(i));
    }
}

// Carol, not a contact, calls three times in a minute: the second missed
// call renews her first row instead of leaving none.
TEST_F(CallRouting, AMissedCallOverTheRowLimitRenewsTheCallersLatestRow)
{
    m_window->slotSetConferenceInfo("8000001");
    Sqlite3::Instance()->deleteRecents();
    QListWidget *list = m_window->form()->recentsListWidget;
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    auto stored = [] {
        std::vector<RECENTITEM> rows;
        Sqlite3::Instance()->getRecentsTable(rows, "8000001");
        return rows;
    };
    auto shownOnTop = [&] {
        auto *row = qobject_cast<RecentsItem *>(list->itemWidget(list->item(0)));
        return row != nullptr ? row->userId() : std::string();
    };

    arrive(kCarol, "invite");
    arrive(kCarol, "reject", "", "Carol", 0, 1);
    Clock::setFixed(1700000010);
    arrive("10004@meet.example/pc-d", "invite");
    arrive("10004@meet.example/pc-d", "reject", "", "Dan", 0, 1);
    ASSERT_EQ(recents.count(), 2);
    ASSERT_EQ(list->count(), 2);
    ASSERT_EQ(shownOnTop(), "10004");

    // Carol again, refused by the user this time.
    Clock::setFixed(1700000020);
    arrive(kCarol, "invite");
    ASSERT_EQ(popups().size(), 1u);
    QTest::mouseClick(popups()[0]->findChild<QPushButton *>("btnReject"), Qt::LeftButton);
    settle();
    EXPECT_EQ(recents.count(), 2);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(shownOnTop(), "10003");
    std::vector<RECENTITEM> rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].userid, "10004");
    EXPECT_EQ(rows[1].userid, "10003");
    EXPECT_EQ(rows[1].starttime, 1700000020);
    EXPECT_EQ(rows[1].duration, 0);
    EXPECT_EQ(rows[1].calltype, 0);

    // A minute after her first row she has a row of her own again.
    Clock::setFixed(1700000070);
    arrive(kCarol, "invite");
    arrive(kCarol, "reject", "", "Carol", 0, 1);
    EXPECT_EQ(recents.count(), 3);
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_EQ(list->count(), 3);
}

// Bob, a contact, calls and withdraws 90 times within one minute. Each call
// up to his bound rings; his missed calls leave a few rows, each further
// one renews his latest row (its time, moved to the top); nothing is answered
// "busy". Ten minutes on, a call of his is a row of its own again.
TEST_F(CallRouting, AContactCallingAndWithdrawingAgainAndAgainKeepsAFewRowsTheLatestRenewed)
{
    m_window->slotSetConferenceInfo("8000001");
    Sqlite3::Instance()->deleteRecents();
    addContacts({"10002"});
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    auto stored = [] {
        std::vector<RECENTITEM> rows;
        Sqlite3::Instance()->getRecentsTable(rows, "8000001");
        return rows;
    };
    PopupShows shows;
    int64_t last = 0;
    for (int i = 0; i < 90; ++i) {
        last = 1700000000 + i * 2 / 3;
        Clock::setFixed(last);
        m_window->slotRingCall(kBob, "invite", "", "Alice", 0, 0, "");
        m_window->slotRingCall(kBob, "reject", "", "Bob", 0, 1, "");
        if (i % 10 == 9) {
            settle();
        }
    }
    EXPECT_EQ(shows.callers.size(), 60u); // one call a second for a minute
    EXPECT_TRUE(m_facade.sent.empty());
    EXPECT_TRUE(m_window->callRecords().empty());
    std::vector<RECENTITEM> rows = stored();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(m_window->form()->recentsListWidget->count(), 10);
    EXPECT_EQ(rows.back().userid, "10002");
    EXPECT_EQ(rows.back().starttime, last);
    EXPECT_EQ(rows.back().duration, 0);
    EXPECT_EQ(rows[8].starttime, 1700000005); // the ninth call's own row
    auto *top = qobject_cast<RecentsItem *>(
        m_window->form()->recentsListWidget->itemWidget(m_window->form()->recentsListWidget->item(0)));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->userId(), "10002");

    // Ten minutes after his first call he has a row of his own again; Carol,
    // another contact, had hers all along.
    addContacts({"10003"});
    Clock::setFixed(1700000000 + 600);
    arrive(kBob, "invite");
    arrive(kBob, "reject", "", "Bob", 0, 1);
    arrive(kCarol, "invite");
    arrive(kCarol, "reject", "", "Carol", 0, 1);
    EXPECT_EQ(stored().size(), 12u);
}

// 120 contacts call at once. As many pop-ups ring as the screen holds, each
// whole on it and none over another; nobody is answered "busy" and nothing
// is dropped: the other calls wait, and each rings in the order the calls
// came, in the place of a pop-up that ended. A waiting call that its caller
// withdraws, and every call that another device took, is a missed call; one
// that the user answers from the caller's row is taken.
TEST_F(CallRouting, ManyContactsCallingAtOnceRingAsManyAsTheScreenHoldsAndTheRestWaitTheirTurn)
{
    m_window->slotSetConferenceInfo("8000001");
    Sqlite3::Instance()->deleteRecents();
    const int callers = 120;
    std::vector<std::string> ids;
    for (int i = 0; i < callers; ++i) {
        ids.push_back(std::to_string(30000 + i));
    }
    addContacts(ids);
    auto jidOf = [&](int i) { return ids[i] + "@meet.example/pc"; };
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    PopupShows shows;
    const int tone = MusicPlayer::instance()->useCount();
    for (int i = 0; i < callers; ++i) {
        m_window->slotRingCall(jidOf(i), "invite", "", "Alice", 0, 0, "");
    }
    settle();

    const QRect area = CGlobalInstance::getAvailableRect();
    const std::vector<RingCallWidget *> shown = popups();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_LE(static_cast<int>(shown.size()) * shown[0]->height(), area.height());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(area.contains(standsAt(shown[i]))) << i;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(standsAt(shown[i]).intersects(standsAt(shown[j]))) << i << " " << j;
        }
    }
    const size_t places = shown.size();
    for (size_t i = 0; i < shows.callers.size(); ++i) {
        EXPECT_EQ(shows.callers[i], jidOf(static_cast<int>(i)));
    }
    EXPECT_TRUE(m_facade.sent.empty());
    EXPECT_EQ(m_window->callRecords().size(), static_cast<size_t>(callers));
    EXPECT_EQ(recents.count(), 0);
    EXPECT_EQ(MusicPlayer::instance()->useCount(), tone + static_cast<int>(places));

    auto popupOf = [&](int i) -> RingCallWidget * {
        for (RingCallWidget *p : popups()) {
            if (p->userJid() == jidOf(i)) {
                return p;
            }
        }
        return nullptr;
    };
    // The first caller is refused: the next one in turn rings in his place.
    const QRect first = standsAt(popupOf(0));
    QTest::mouseClick(popupOf(0)->findChild<QPushButton *>("btnReject"), Qt::LeftButton);
    settle();
    ASSERT_EQ(popups().size(), places);
    ASSERT_NE(popupOf(static_cast<int>(places)), nullptr);
    EXPECT_EQ(standsAt(popupOf(static_cast<int>(places))), first);
    EXPECT_EQ(recents.count(), 1);

    // The last caller, still waiting, gives up: a missed call that never rang.
    arrive(jidOf(callers - 1), "reject", "", "Caller", 0, 1);
    EXPECT_EQ(recents.count(), 2);
    EXPECT_EQ(popups().size(), places);

    // The user closes a pop-up: the next in turn rings, passing over a
    // call that would give up as soon as it showed (its minute nearly out).
    QPointer<RingCallWidget> nearlyOut;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<RingCallWidget *>(w);
            p != nullptr && p->userJid() == jidOf(static_cast<int>(places) + 1)) {
            nearlyOut = p;
        }
    }
    ASSERT_NE(nearlyOut, nullptr);
    nearlyOut->findChild<QTimer *>("giveUpTimer")->start(RingCallWidget::kShortestRingMs - 1000);
    QTest::mouseClick(popupOf(1)->findChild<QToolButton *>("btnClose"), Qt::LeftButton);
    settle();
    ASSERT_EQ(popups().size(), places);
    EXPECT_NE(popupOf(static_cast<int>(places) + 2), nullptr);
    EXPECT_EQ(shows.callers.size(), places + 2);
    EXPECT_EQ(std::count(shows.callers.begin(), shows.callers.end(), jidOf(static_cast<int>(places) + 1)), 0);
    // Once its minute is out it is a missed call that never rang.
    ASSERT_TRUE(maintest::runOut(nearlyOut, "giveUpTimer"));
    ASSERT_TRUE(waitFor([&] { return nearlyOut.isNull(); }));
    EXPECT_EQ(recents.count(), 4);
    EXPECT_EQ(std::count(shows.callers.begin(), shows.callers.end(), jidOf(callers - 1)), 0);

    // The user calls back a contact whose call waits: that call is
    // answered, as its pop-up's Accept does, and no pop-up of his shows.
    {
        const int caller = callers - 2;
        ContactItem row(ids[caller], "", "Peer", true, "pc-win");
        QObject::connect(&row, &ContactItem::sigRinging, m_window.get(), &MainWindow::slotRinging);
        m_facade.sent.clear();
        row.findChild<QToolButton *>("btnAudio")->click();
        settle();
        ASSERT_EQ(m_facade.sent.size(), 1u);
        EXPECT_EQ(m_facade.sent[0].type, "accept");
        EXPECT_EQ(m_facade.sent[0].target, jidOf(caller));
        EXPECT_TRUE(outgoingWindows().empty());
        EXPECT_EQ(std::count(shows.callers.begin(), shows.callers.end(), jidOf(caller)), 0);
        EXPECT_EQ(popups().size(), places);
    }

    // Another device of this user takes the calls: every pop-up goes, those
    // that waited too, each a missed call, and the tone stops.
    arrive("10001@meet.example/phone", "processed");
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(recents.count(), callers - 1);       // the one accepted is not missed
    EXPECT_EQ(m_window->callRecords().size(), 1u); // the accepted call awaits its room
    EXPECT_EQ(MusicPlayer::instance()->useCount(), tone);
    EXPECT_EQ(shows.callers.size(), places + 2);
    EXPECT_TRUE(m_facade.sentOf("busy").empty());
}

// The user signs out while calls ring and wait: each is a missed call of
// this account, and none rings once another account has signed in.
TEST_F(CallRouting, SigningOutEndsTheCallsThatRingOrWaitAsMissedCalls)
{
    m_window->slotSetConferenceInfo("8000001");
    Sqlite3::Instance()->deleteRecents();
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(std::to_string(30000 + i));
    }
    addContacts(ids);
    PopupShows shows;
    const int tone = MusicPlayer::instance()->useCount();
    for (const std::string &id : ids) {
        arrive(id + "@meet.example/pc", "invite");
    }
    const size_t shown = shows.callers.size();
    ASSERT_LT(shown, ids.size());
    m_window->logout();
    settle();
    EXPECT_TRUE(popups().empty());
    std::vector<RECENTITEM> rows;
    Sqlite3::Instance()->getRecentsTable(rows, "8000001");
    EXPECT_EQ(rows.size(), ids.size());
    EXPECT_EQ(MusicPlayer::instance()->useCount(), tone);

    m_facade.Login("meet.example", "bob", "secret", "meet.example");
    settle();
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(shows.callers.size(), shown);
}

// The signalling link is lost (a restarted service, a network loss) while
// calls ring and wait, outside a conference and inside one that the user
// started meanwhile: the calls came on that link and cannot be answered any
// more. Each ends at once as a missed call, nothing is sent on the lost link,
// and none rings again once the program has signed in anew. So does a call
// accepted here whose "join" was still to come: a "join" that arrives after
// the new sign-in joins nothing.
TEST_F(CallRouting, ALostLinkEndsTheCallsThatRingOrWaitAsMissedCalls)
{
    m_window->slotSetConferenceInfo("8000001");
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(std::to_string(31000 + i));
    }
    addContacts(ids);
    const struct {
        const char *name;
        bool inConference;
    } cases[] = {{"outside a conference", false}, {"inside a conference", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_isLogin = true;
        g_isInConference = false;
        CGlobalInstance::setSessionText(&user_session::userJid, kOwnJid);
        Sqlite3::Instance()->deleteRecents();
        m_facade.sent.clear();
        PopupShows shows;
        const int tone = MusicPlayer::instance()->useCount();
        for (const std::string &id : ids) {
            arrive(id + "@meet.example/pc", "invite");
        }
        ASSERT_GT(shows.callers.size(), 1u);
        ASSERT_LT(shows.callers.size(), ids.size()); // some ring, the others wait
        // One call is accepted: its "join" has not come yet.
        const std::vector<RingCallWidget *> ringing = popups();
        const std::string accepted = ringing[0]->userJid();
        ringing[0]->accept();
        settle();
        ASSERT_EQ(m_facade.sentOf("accept").size(), 1u);
        m_facade.sent.clear();
        const size_t shown = shows.callers.size(); // a waiting call took the freed place
        g_isInConference = c.inConference;

        m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
        settle();
        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(MusicPlayer::instance()->useCount(), tone);
        std::vector<RECENTITEM> rows;
        Sqlite3::Instance()->getRecentsTable(rows, "8000001");
        EXPECT_EQ(rows.size(), ids.size());
        for (const RECENTITEM &row : rows) {
            EXPECT_EQ(row.duration, 0);
            EXPECT_EQ(row.calltype, 0);
        }
        EXPECT_TRUE(m_facade.sent.empty());
        EXPECT_EQ(maintest::showsMessage(100015), c.inConference);

        // Signed in again: what waited does not come back.
        maintest::closeMessageBoxes();
        g_isInConference = false;
        m_facade.Login("meet.example", "alice", "secret", "meet.example");
        settle();
        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(shows.callers.size(), shown);
        const size_t joins = m_facade.joins.size();
        arrive(accepted, "join", "8000002", "Caller", 0, 0, "pw");
        EXPECT_EQ(m_facade.joins.size(), joins) << "a call of the lost link was joined";
        EXPECT_TRUE(g_ringUserId.empty());
    }
}

// Strangers ring in fewer places than the screen holds, so a contact always
// finds one; a contact calling while the screen is full waits (never
// answered "busy"), and so does a stranger within the strangers' places.
TEST_F(CallRouting, StrangersLeaveAContactAPlaceAndCallsOnAFullScreenWait)
{
    addContacts({"10002", "10003"});
    PopupShows shows;
    for (int i = 0; i < 5; ++i) {
        arrive(std::to_string(20000 + i) + "@meet.example/pc-s", "invite");
    }
    const size_t strangers = popups().size();
    ASSERT_GE(strangers, 1u);
    EXPECT_EQ(m_facade.sentOf("busy").size(), 5 - strangers);
    arrive(kBob, "invite");
    ASSERT_EQ(popups().size(), strangers + 1);
    EXPECT_EQ(shows.callers.back(), kBob);
    // The screen may hold more: contacts' calls fill it.
    std::string waiting;
    for (int i = 0; i < 20 && waiting.empty(); ++i) {
        const std::string id = std::to_string(10100 + i);
        addContacts({id});
        const size_t before = shows.callers.size();
        arrive(id + "@meet.example/pc", "invite");
        if (shows.callers.size() == before) {
            waiting = id + "@meet.example/pc";
        }
    }
    ASSERT_FALSE(waiting.empty()) << "the screen never filled";
    const size_t places = popups().size();

    // Carol, a contact, calls on the full screen: she waits, behind the
    // contact that waits already.
    const size_t busy = m_facade.sentOf("busy").size();
    arrive(kCarol, "invite");
    EXPECT_EQ(popups().size(), places);
    EXPECT_EQ(m_facade.sentOf("busy").size(), busy);
    // A stranger's pop-up goes: the first waiting call rings, then Carol.
    RingCallWidget *stranger = nullptr;
    for (RingCallWidget *p : popups()) {
        if (p->userJid().rfind("2000", 0) == 0) {
            stranger = p;
        }
    }
    ASSERT_NE(stranger, nullptr);
    stranger->close();
    settle();
    EXPECT_EQ(shows.callers.back(), waiting);
    popups()[0]->close();
    settle();
    EXPECT_EQ(shows.callers.back(), kCarol);
    EXPECT_EQ(popups().size(), places);
    EXPECT_EQ(m_facade.sentOf("busy").size(), busy);
}

TEST_F(CallRouting, TheRingToneIsSharedAndEachPopupStopsItOnce)
{
    MusicPlayer *tone = MusicPlayer::instance();
    const int before = tone->useCount();
    arrive(kBob, "invite");
    arrive(kCarol, "invite");
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(tone->useCount(), before + 2);

    // Bob's pop-up is rejected: Carol's still rings.
    QPointer<RingCallWidget> bob = popups()[0]->userJid() == kBob ? popups()[0] : popups()[1];
    QPointer<RingCallWidget> carol = popups()[0]->userJid() == kBob ? popups()[1] : popups()[0];
    QTest::mouseClick(bob->findChild<QPushButton *>("btnReject"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(bob.isNull());
    EXPECT_EQ(tone->useCount(), before + 1);
    EXPECT_TRUE(tone->isPlaying());
    ASSERT_EQ(m_facade.sentOf("reject").size(), 1u);
    EXPECT_EQ(m_facade.sentOf("reject")[0].isCaller, 0);
    EXPECT_EQ(m_facade.sentOf("reject")[0].nickname, "Alice");

    // Carol's closed by its button, then Carol withdraws: no second stop,
    // and a pop-up that rings meanwhile keeps the tone.
    arrive("10004@meet.example/pc-d", "invite");
    EXPECT_EQ(tone->useCount(), before + 2);
    QTest::mouseClick(carol->findChild<QToolButton *>("btnClose"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(carol.isNull());
    EXPECT_EQ(tone->useCount(), before + 1);
    arrive(kCarol, "reject", "", "Carol", 0, 1);
    EXPECT_EQ(tone->useCount(), before + 1);
    EXPECT_TRUE(tone->isPlaying());
    EXPECT_EQ(m_facade.sentOf("reject").size(), 1u); // the close button told nobody

    // "processed" from this user's other device closes the rest; the echo
    // of a notice to this very device does nothing.
    arrive(kOwnJid, "processed");
    EXPECT_EQ(popups().size(), 1u);
    arrive("10001@meet.example/phone", "processed");
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(tone->useCount(), before);
    EXPECT_EQ(tone->isPlaying(), before > 0);
    EXPECT_TRUE(maintest::showsMessage(600109));
}

// The tone is played from its own thread: it sounds on the sound server
// while a pop-up rings and stops with the last pop-up.
TEST_F(CallRouting, TheRingToneSoundsWhileAPopupRingsAndStopsWithTheLast)
{
    if (qEnvironmentVariable("TAVRO_AUDIO_TESTS") != QLatin1String("1")) {
        GTEST_SKIP() << "no test sound server (source scripts/pulse-env)";
    }
    auto sounding = [] { return tavro_test::ownStreams("sink-inputs", true); };
    ASSERT_TRUE(waitFor([&] { return sounding() == 0; }));
    arrive(kBob, "invite");
    arrive(kCarol, "invite");
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_TRUE(waitFor([&] { return sounding() == 1; })) << "the tone never reached the sound server";
    popups()[0]->close();
    settle();
    EXPECT_EQ(sounding(), 1);
    popups()[0]->close();
    EXPECT_TRUE(waitFor([&] { return sounding() == 0; })) << "the tone still sounds with no pop-up left";
}

TEST_F(CallRouting, ThePopupGivesUpQuietlyAndEveryIncomingRecordEndsOnce)
{
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    const int before = MusicPlayer::instance()->useCount();
    arrive(kBob, "invite");
    ASSERT_EQ(popups().size(), 1u);
    ASSERT_TRUE(maintest::runOut(popups()[0], "giveUpTimer"));
    ASSERT_TRUE(waitFor([] { return popups().empty(); }));
    EXPECT_TRUE(m_facade.sent.empty());
    EXPECT_EQ(MusicPlayer::instance()->useCount(), before);
    ASSERT_EQ(recents.count(), 1);
    EXPECT_EQ(recents.at(0).at(0).value<RECENTITEM>().duration, 0);

    // The caller withdraws afterwards: nothing more.
    arrive(kBob, "reject", "", "Bob", 0, 1);
    EXPECT_EQ(recents.count(), 1);
}

TEST_F(CallRouting, TheCalleeAcceptsAndJoinsOnlyTheRoomOfTheCallerItAccepted)
{
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    arrive(kBob, "invite", "", "Alice", 2, 0, "ignored-pw");
    ASSERT_EQ(popups().size(), 1u);

    // A join before the accept is not followed.
    arrive(kBob, "join", "9999999", "Bob", 0, 0, "x");
    EXPECT_TRUE(m_facade.joins.empty());

    // Accept answers "accept", even for a call from inside a conference.
    QTest::mouseClick(popups()[0]->findChild<QPushButton *>("btnAccept"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(popups().empty());
    ASSERT_EQ(m_facade.sent.size(), 1u);
    EXPECT_EQ(m_facade.sent[0].type, "accept");
    EXPECT_EQ(m_facade.sent[0].target, kBob);
    EXPECT_TRUE(m_facade.joins.empty());

    // A stranger's join changes nothing; the caller's within a minute joins.
    arrive(kCarol, "join", "6666666", "Carol", 0, 0, "x");
    EXPECT_TRUE(m_facade.joins.empty());
    Clock::setFixed(1700000045);
    arrive(kBob, "join", "8000002", "Bob", 0, 0, "bob-pw");
    ASSERT_EQ(m_facade.joins.size(), 1u);
    EXPECT_EQ(m_facade.joins[0], std::make_pair(std::string("8000002"), std::string("bob-pw")));
    EXPECT_EQ(g_ringUserId, "10002");
    ASSERT_EQ(m_facade.sentOf("processed").size(), 1u);
    EXPECT_EQ(m_facade.sentOf("processed")[0].target, "10001@meet.example");
    EXPECT_EQ(recents.count(), 0);

    // Bob leaves the room: the call ends, answered, with its length.
    Clock::setFixed(1700000100);
    m_window->slotRemoveUser("8000002@conference.meet.example/other");
    EXPECT_EQ(recents.count(), 0);
    m_window->slotRemoveUser("8000002@conference.meet.example/pc-b");
    ASSERT_EQ(recents.count(), 1);
    EXPECT_EQ(recents.at(0).at(0).value<RECENTITEM>().duration, 100);
    // Leaving later writes nothing twice.
    m_window->slotLeaveConference();
    EXPECT_EQ(recents.count(), 1);
}

TEST_F(CallRouting, AJoinAfterTheMinuteOrAFailedJoinLeadsNowhere)
{
    arrive(kBob, "invite");
    QTest::mouseClick(popups()[0]->findChild<QPushButton *>("btnAccept"), Qt::LeftButton);
    settle();
    Clock::setFixed(1700000061);
    arrive(kBob, "join", "8000002", "Bob", 0, 0, "pw");
    EXPECT_TRUE(m_facade.joins.empty());

    arrive(kCarol, "invite");
    QTest::mouseClick(popups()[0]->findChild<QPushButton *>("btnAccept"), Qt::LeftButton);
    settle();
    m_facade.joinResult = -1;
    arrive(kCarol, "join", "8000003", "Carol", 0, 0, "pw");
    EXPECT_EQ(m_facade.joins.size(), 1u);
    EXPECT_TRUE(g_ringUserId.empty());
    EXPECT_TRUE(m_facade.sentOf("processed").empty());
}

TEST_F(CallRouting, ADeviceQuestionActsOnlyWhileItsPopupLives)
{
    m_facade.cameras.clear(); // no camera: join with voice only?
    arrive(kBob, "invite");
    QTest::mouseClick(popups()[0]->findChild<QPushButton *>("btnAccept"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(maintest::showsMessage(100020));
    EXPECT_EQ(popups().size(), 1u);
    arrive(kBob, "reject", "", "Bob", 0, 1); // the caller gives up meanwhile
    EXPECT_TRUE(popups().empty());
    // The question went with its pop-up.
    EXPECT_FALSE(maintest::showsMessage(100020));
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<MessageBox *>(w)) {
            emit box->sigOk();
        }
    }
    settle();
    EXPECT_TRUE(m_facade.sent.empty());
}

TEST_F(CallRouting, TheCallerStartsItsMeetingOnAcceptAndTheCallEndsWhenTheCalleeLeaves)
{
    QSignalSpy status(m_window.get(), SIGNAL(sigRingingStatus(std::string)));
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    m_window->slotRinging("10002", 0, "Bob", 1700000000);
    ASSERT_NE(outgoing(), nullptr);
    EXPECT_EQ(outgoing()->findChild<QLabel *>("lblWaiting")->text(), "Calling Bob,Please waiting...");

    // Only Bob's accept counts.
    arrive(kCarol, "accept", "", "Carol");
    EXPECT_EQ(m_facade.startCalls, 0);
    arrive(kBob, "accept", "", "Bob");
    EXPECT_EQ(m_facade.startCalls, 1);
    ASSERT_EQ(m_facade.sentOf("join").size(), 1u);
    const Sent join = m_facade.sentOf("join")[0];
    EXPECT_EQ(join.target, kBob);
    EXPECT_EQ(join.room, "8000001");
    EXPECT_EQ(join.nickname, "Alice");
    EXPECT_EQ(join.password, "own-pw");
    EXPECT_TRUE(waitFor([] { return outgoing() == nullptr; }));
    EXPECT_TRUE(m_facade.sentOf("reject").empty()); // an accepted call is not withdrawn
    EXPECT_EQ(status.count(), 1);

    // Bob's device in the room is Bob; another occupant is not.
    g_isInConference = true;
    Clock::setFixed(1700000042);
    m_window->slotRemoveUser("8000001@conference.meet.example/someone");
    EXPECT_EQ(recents.count(), 0);
    m_window->slotRemoveUser("8000001@conference.meet.example/pc-b");
    ASSERT_EQ(recents.count(), 1);
    const RECENTITEM item = recents.at(0).at(0).value<RECENTITEM>();
    EXPECT_EQ(item.userid, "10002");
    EXPECT_EQ(item.username, "Bob");
    EXPECT_EQ(item.duration, 42);
    EXPECT_EQ(item.calltype, 1);
}

TEST_F(CallRouting, AnAcceptDuringAConferenceSendsThatConferenceAndItsPassword)
{
    g_isInConference = true;
    CGlobalInstance::setMeetingText(&meeting_info::conferenceId, "9000005");
    CGlobalInstance::setMeetingText(&meeting_info::joinPassword, "room-pw");
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    m_window->slotRinging("10002", 2, "Bob", 0);
    arrive(kBob, "accept", "", "Bob");
    EXPECT_EQ(m_facade.startCalls, 0);
    ASSERT_EQ(m_facade.sentOf("join").size(), 1u);
    EXPECT_EQ(m_facade.sentOf("join")[0].room, "9000005");
    EXPECT_EQ(m_facade.sentOf("join")[0].password, "room-pw");
    // This client leaves: the answered call ends with it, once.
    m_window->slotLeaveConference();
    m_window->slotLeaveConference();
    EXPECT_EQ(recents.count(), 1);
}

TEST_F(CallRouting, BusyAndRefusalShowTheAnswerAndEndTheCallOnce)
{
    const struct {
        const char *word;
        const char *text;
    } cases[] = {{"busy", "Bobis busy,Please ring later"}, {"reject", "Bobis rejected,Please ring later"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        m_facade.sent.clear();
        QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
        m_window->slotRinging("10002", 1, "Bob", 0);
        QPointer<RingingWidget> window = outgoing();
        ASSERT_NE(window, nullptr);
        arrive(kCarol, c.word, "", "Carol"); // a stranger's answer changes nothing
        EXPECT_EQ(window->findChild<QLabel *>("lblWaiting")->text(), "Calling Bob,Please waiting...");
        arrive(kBob, c.word, "", "Bob");
        EXPECT_EQ(window->findChild<QLabel *>("lblWaiting")->text(), c.text);
        EXPECT_EQ(window->findChild<QPushButton *>("btnHangup")->text(), "Close");
        ASSERT_EQ(m_facade.sentOf("processed").size(), 1u);
        EXPECT_EQ(m_facade.sentOf("processed")[0].target, "10001@meet.example");
        ASSERT_EQ(recents.count(), 1);
        EXPECT_EQ(recents.at(0).at(0).value<RECENTITEM>().duration, 0);
        EXPECT_EQ(recents.at(0).at(0).value<RECENTITEM>().calltype, 1);
        ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
        EXPECT_TRUE(m_facade.sentOf("reject").empty()); // closing after an answer withdraws nothing
        EXPECT_EQ(recents.count(), 1);
    }
}

TEST_F(CallRouting, AnAnswerIsMatchedByTheWholeUserId)
{
    RingingWidget window("alice", 0, "Alice", 0);
    window.show();
    auto *text = window.findChild<QLabel *>("lblWaiting");
    const QString waiting = text->text();
    window.slotRingClose("busy", "li@meet.example/pc");
    window.slotRingClose("busy", "alice2@meet.example/pc");
    EXPECT_EQ(text->text(), waiting);
    window.slotRingClose("busy", "ALICE@meet.example/pc");
    EXPECT_EQ(text->text(), "Aliceis busy,Please ring later");
}

TEST_F(CallRouting, HangUpTimeoutAndCloseEachWithdrawTheCallOnce)
{
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));

    // Hang up; a failed send leaves the window open.
    m_window->slotRinging("10002", 1, "Bob", 0);
    QPointer<RingingWidget> window = outgoing();
    m_facade.ringResult = -1;
    QTest::mouseClick(window->findChild<QPushButton *>("btnHangup"), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    m_facade.ringResult = 0;
    m_facade.sent.clear();
    QTest::mouseClick(window->findChild<QPushButton *>("btnHangup"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(window.isNull());
    ASSERT_EQ(m_facade.sent.size(), 1u);
    EXPECT_EQ(m_facade.sent[0].type, "reject");
    EXPECT_EQ(m_facade.sent[0].isCaller, 1);
    EXPECT_EQ(m_facade.sent[0].callType, 1);
    EXPECT_EQ(recents.count(), 1);

    // Time-out: one reject, message 600111.
    m_facade.sent.clear();
    m_window->slotRinging("10003", 0, "Carol", 0);
    window = outgoing();
    ASSERT_TRUE(maintest::runOut(window, "timeoutTimer"));
    ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
    EXPECT_EQ(m_facade.sent.size(), 1u);
    EXPECT_TRUE(waitFor([] { return maintest::showsMessage(600111); }));
    EXPECT_EQ(recents.count(), 2);

    // The title bar's close and the network loss withdraw too.
    m_facade.sent.clear();
    m_window->slotRinging("10004", 0, "Dan", 0);
    outgoing()->close();
    settle();
    EXPECT_EQ(m_facade.sent.size(), 1u);
    EXPECT_EQ(recents.count(), 3);
    m_window->slotRinging("10005", 0, "Erin", 0);
    emit m_window->sigNetworkError();
    settle();
    EXPECT_EQ(outgoing(), nullptr);
    EXPECT_EQ(m_facade.sent.size(), 2u);
}

TEST_F(CallRouting, OneCalleeHasOneOutgoingWindowAndOneInvitation)
{
    int64_t time = 0;
    ASSERT_TRUE(UserCalls::ring("10002", "Bob", 1, time));
    m_window->slotRinging("10002", 1, "Bob", time);
    QPointer<RingingWidget> first = outgoing();
    ASSERT_NE(first, nullptr);

    // Both call buttons again: no second invitation, no second window.
    EXPECT_FALSE(UserCalls::ring("10002", "Bob", 1, time));
    EXPECT_FALSE(UserCalls::ring("10002", "Bob", 0, time));
    m_window->slotRinging("10002", 0, "Bob", time);
    settle();
    EXPECT_EQ(outgoingWindows().size(), 1u);
    EXPECT_EQ(m_facade.sentOf("invite").size(), 1u);

    // Someone else can still be called.
    EXPECT_TRUE(UserCalls::ring("10004", "Dan", 1, time));
    EXPECT_EQ(m_facade.sentOf("invite").size(), 2u);

    // Hanging up leaves nothing ringing: one withdrawal, and Bob can be
    // called again.
    QTest::mouseClick(first->findChild<QPushButton *>("btnHangup"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(outgoingWindows().empty());
    EXPECT_EQ(m_facade.sentOf("reject").size(), 1u);
    EXPECT_TRUE(UserCalls::ring("10002", "Bob", 1, time));
    m_window->slotRinging("10002", 1, "Bob", time);

    // Bob is busy; while his answer shows, Bob is called once more. The
    // answered window closing later ends nothing of the new call.
    QPointer<RingingWidget> answered = outgoing();
    arrive(kBob, "busy", "", "Bob");
    ASSERT_TRUE(UserCalls::ring("10002", "Bob", 1, time));
    m_window->slotRinging("10002", 1, "Bob", time);
    ASSERT_EQ(outgoingWindows().size(), 2u);
    ASSERT_TRUE(waitFor([&] { return answered.isNull(); }));
    ASSERT_EQ(outgoingWindows().size(), 1u);
    const CallBook::Call *call = m_window->callBook().find("10002@meet.example");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->state, CallBook::State::Calling);
    EXPECT_FALSE(UserCalls::ring("10002", "Bob", 1, time));
}

// A call button pressed on a user whose invitation rings here answers that
// invitation as the pop-up's Accept does; on anyone else it calls.
TEST_F(CallRouting, ACallButtonOnAUserWhoseCallRingsHereAcceptsThatCall)
{
    const struct {
        const char *name;
        bool recentsRow; // else a contact row
        bool video;      // else the audio button
        const char *userId;
        bool ringsHere;
    } cases[] = {
        {"contact row, audio, on a ringing caller", false, false, "10002", true},
        {"contact row, video, on a ringing caller", false, true, "10003", true},
        {"recent-call row, video, on a ringing caller", true, true, "10005", true},
        {"recent-call row, audio, on a ringing caller", true, false, "10006", true},
        {"contact row, audio, on another user", false, false, "10007", false},
        {"recent-call row, video, on another user", true, true, "10008", false},
    };
    // Someone else rings all along: the press concerns only its own user.
    arrive("10009@meet.example/pc-z", "invite");
    ASSERT_EQ(popups().size(), 1u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jid = std::string(c.userId) + "@meet.example/pc-x";
        if (c.ringsHere) {
            arrive(jid, "invite", "", "Alice", c.video ? 1 : 0);
        }
        const size_t popupsBefore = popups().size();
        m_facade.sent.clear();
        std::unique_ptr<QWidget> row;
        if (c.recentsRow) {
            auto *recent = new RecentsItem(c.userId, "Peer", 0, 1700000000, 0, true);
            QObject::connect(recent, &RecentsItem::sigRinging, m_window.get(), &MainWindow::slotRinging);
            row.reset(recent);
        } else {
            auto *contact = new ContactItem(c.userId, "", "Peer", true, "pc-win");
            QObject::connect(contact, &ContactItem::sigRinging, m_window.get(), &MainWindow::slotRinging);
            row.reset(contact);
        }
        QSignalSpy ringing(row.get(), SIGNAL(sigRinging(std::string, int, std::string, int64_t)));
        row->findChild<QToolButton *>(c.video ? "btnVideo" : "btnAudio")->click();
        settle();

        const CallBook::Call *call = m_window->callBook().find(std::string(c.userId) + "@meet.example");
        ASSERT_NE(call, nullptr);
        if (c.ringsHere) {
            ASSERT_EQ(m_facade.sent.size(), 1u);
            EXPECT_EQ(m_facade.sent[0].type, "accept");
            EXPECT_EQ(m_facade.sent[0].target, jid);
            EXPECT_EQ(m_facade.sent[0].nickname, "Alice");
            EXPECT_EQ(ringing.count(), 0);
            EXPECT_EQ(popups().size(), popupsBefore - 1);
            EXPECT_EQ(call->state, CallBook::State::Accepted);
        } else {
            ASSERT_EQ(m_facade.sent.size(), 1u);
            EXPECT_EQ(m_facade.sent[0].type, "invite");
            EXPECT_EQ(m_facade.sent[0].target, c.userId);
            EXPECT_EQ(ringing.count(), 1);
            EXPECT_EQ(popups().size(), popupsBefore);
            EXPECT_EQ(call->state, CallBook::State::Calling);
            outgoing()->close();
            settle();
        }
    }
    EXPECT_TRUE(outgoingWindows().empty());

    // The caller answered by a press sends its room, as for any accept.
    arrive("10002@meet.example/pc-x", "join", "8000002", "Bob", 0, 0, "bob-pw");
    ASSERT_EQ(m_facade.joins.size(), 1u);
    EXPECT_EQ(m_facade.joins[0], std::make_pair(std::string("8000002"), std::string("bob-pw")));
    EXPECT_EQ(g_ringUserId, "10002");
}

// This user (10001) and Bob (10002) call each other at the same moment. This
// user's address sorts first: Bob's invite answers its call.
TEST_F(CallRouting, TheSideThatSortsFirstAnswersACrossingInviteAndJoinsThePeersMeeting)
{
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    m_window->slotRinging("10002", 1, "Bob", 0);
    QPointer<RingingWidget> window = outgoing();
    ASSERT_NE(window, nullptr);
    arrive(kBob, "invite", "", "Alice", 0);
    EXPECT_TRUE(popups().empty());
    ASSERT_EQ(m_facade.sent.size(), 1u);
    EXPECT_EQ(m_facade.sent[0].type, "accept");
    EXPECT_EQ(m_facade.sent[0].target, kBob);
    EXPECT_EQ(m_facade.sent[0].nickname, "Alice");
    ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(m_facade.sentOf("reject").empty()); // the own call is answered, not withdrawn

    // Bob takes the accept as the answer to his call and sends his room.
    arrive(kBob, "join", "8000002", "Bob", 0, 0, "bob-pw");
    ASSERT_EQ(m_facade.joins.size(), 1u);
    EXPECT_EQ(m_facade.joins[0], std::make_pair(std::string("8000002"), std::string("bob-pw")));
    EXPECT_EQ(m_facade.sentOf("processed").size(), 1u);
    EXPECT_FALSE(maintest::showsMessage(600111));

    // One call in the recent calls: this user's own, answered.
    Clock::setFixed(1700000020);
    m_window->slotRemoveUser("8000002@conference.meet.example/pc-b");
    ASSERT_EQ(recents.count(), 1);
    EXPECT_EQ(recents.at(0).at(0).value<RECENTITEM>().calltype, 1);
    EXPECT_EQ(recents.at(0).at(0).value<RECENTITEM>().duration, 20);
}

// The same crossing seen from the side whose address sorts last: it waits for
// the peer's accept and then goes on as the caller.
TEST_F(CallRouting, TheSideThatSortsLastWaitsForTheAcceptAndStartsTheMeeting)
{
    CGlobalInstance::setSessionText(&user_session::userJid, "10005@meet.example/pc-e");
    m_window->slotRinging("10002", 1, "Bob", 0);
    QPointer<RingingWidget> window = outgoing();
    arrive(kBob, "invite", "", "Erin", 0);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(m_facade.sent.empty());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());

    arrive(kBob, "accept", "", "Bob");
    EXPECT_EQ(m_facade.startCalls, 1);
    ASSERT_EQ(m_facade.sentOf("join").size(), 1u);
    EXPECT_EQ(m_facade.sentOf("join")[0].target, kBob);
    // Bob's invite also rang this user's other devices: they stop.
    ASSERT_EQ(m_facade.sentOf("processed").size(), 1u);
    EXPECT_EQ(m_facade.sentOf("processed")[0].target, "10005@meet.example");
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(m_facade.sentOf("reject").empty());
}

TEST_F(CallRouting, LongNamesAreCutAndTheCallWindowsKeepTheirSize)
{
    // A caller outside the contacts is named by its user id, which the
    // address carries whole.
    const std::string id = "Maximiliana-Alexandrina-Konstantinopoulou-Wolfeschlegelsteinhausen" + std::string(200, 'x');
    arrive(id + "@meet.example/pc", "invite", "", "Alice", 1);
    ASSERT_EQ(popups().size(), 1u);
    RingCallWidget *popup = popups()[0];
    settle();
    EXPECT_EQ(popup->size(), QSize(287, 155));
    auto *title = popup->findChild<QLabel *>("lblRingTitle");
    const QString text = title->text();
    EXPECT_TRUE(text.startsWith("Maximiliana")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("\u2026 Audio call"))) << text.toStdString();
    EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(text), title->contentsRect().width());
    for (const char *name : {"btnAccept", "btnReject", "btnClose"}) {
        QWidget *button = popup->findChild<QWidget *>(name);
        const QRect placed(button->mapTo(popup, QPoint(0, 0)), button->size());
        EXPECT_TRUE(popup->rect().contains(placed)) << name;
    }
    // The whole name is the tool tip, shown as written.
    const auto shownAs = [](const QString &tip) {
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    };
    EXPECT_EQ(shownAs(title->toolTip()).toStdString(), id);
    const QString markup = "<b>Bob</b><img src=\"https://example.com/x.png\">";
    EXPECT_TRUE(Qt::mightBeRichText(QBaseElidedLabel::plainToolTip(markup)));
    EXPECT_EQ(shownAs(QBaseElidedLabel::plainToolTip(markup)), markup);

    // A callee with a long name: the outgoing window stays within the
    // screen, with the waiting line and the busy answer; the name is cut to
    // half the screen's width.
    const QString name = QString::fromStdString("Maximiliana Alexandrina " + std::string(200, 'y'));
    m_window->slotRinging("10002", 1, name.toStdString(), 0);
    RingingWidget *window = outgoing();
    ASSERT_NE(window, nullptr);
    settle();
    auto *line = window->findChild<QLabel *>("lblWaiting");
    const QFontMetrics lineMetrics(line->font());
    const int nameRoom = CGlobalInstance::getAvailableRect().width() / 2;
    const QString waiting = "Calling " + lineMetrics.elidedText(name, Qt::ElideRight, nameRoom) + ",Please waiting...";
    EXPECT_EQ(line->text(), waiting);
    EXPECT_TRUE(line->text().contains(QString::fromUtf8("\u2026")));
    EXPECT_LE(window->width(), CGlobalInstance::getAvailableRect().width());
    EXPECT_EQ(shownAs(line->toolTip()), name);
    arrive(kBob, "busy", "", "Bob");
    EXPECT_EQ(line->text(), lineMetrics.elidedText(name, Qt::ElideRight, nameRoom) + "is busy,Please ring later");
    // An ordinary name is not cut.
    RingingWidget plain("10003", 1, "Alexandra Konstantinou-Papadopoulou", 0);
    EXPECT_EQ(plain.findChild<QLabel *>("lblWaiting")->text(),
              "Calling Alexandra Konstantinou-Papadopoulou,Please waiting...");
}

} // namespace
