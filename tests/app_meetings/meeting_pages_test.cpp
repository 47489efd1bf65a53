// The main window's meeting, contacts and recent-call lists and the Meet and
// Reservation page actions, offscreen, with a facade that records the list
// requests and answers through the real callback bridge.

#include "../app_main/MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "CalendarWidget.h"
#include "Clock.h"
#include "CommonHelper.h"
#include "DetailReservationWidget.h"
#include "DetailWidget.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "MeetItem.h"
#include "QBaseContactsWidget.h"
#include "Settings.h"
#include "SystemTray.h"
#include "ui_MainWindow.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QClipboard>
#include <QFontMetrics>
#include <QLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

using maintest::settle;
using maintest::waitFor;

namespace {

// A recording facade that answers the list and friend calls through the bridge inside the request
// itself, so rows exist when the asking call returns. Meeting details come from a map.
class PagesFacade : public maintest::RecordingFacade {
public:
    // For ids missing here GetConferenceDetail returns -1, and the item passed in is left
    // untouched.
    std::map<std::string, conference_item> details; // by meeting id; others fail
    std::vector<std::string> detailRequests;
    // Shows whether the window's presence map had changed before the friend list was asked again.
    std::vector<bool> presenceAtFriendList; // presence of "alice01" when the list was asked
    conference_contacts friends;            // answered inside GetFriendList
    std::vector<conference_item> meetings;  // answered inside each GetConferenceList of the type "CTA0"

    int GetConferenceList(int count, std::string date, int page, std::string type, std::string status,
                          std::string search) override
    {
        maintest::RecordingFacade::GetConferenceList(count, date, page, type, status, search);
        // Only a "CTA0" request is answered, and only when meetings were set; the other requests
        // of a page stay unanswered. The total equals the number of items.
        if (bridge != nullptr && type == "CTA0" && !meetings.empty()) {
            conferences data;
            data.total = static_cast<int>(meetings.size());
            data.items = meetings;
            bridge->onUpdateMyConferences(200, &data);
        }
        return 0;
    }

    int GetConferenceDetail(std::string conferenceId, conference_item &item) override
    {
        // Every asked id is recorded, failed ones too, so a test can tell which row a press
        // reached.
        detailRequests.push_back(conferenceId);
        auto it = details.find(conferenceId);
        if (it == details.end()) {
            return -1;
        }
        item = it->second;
        return 0;
    }
    int GetFriendList() override
    {
        // Read before the base call and before the answer, so it holds the presence as it stood
        // when the window asked.
        presenceAtFriendList.push_back(CGlobalInstance::getUserPresence("alice01"));
        maintest::RecordingFacade::GetFriendList();
        if (bridge != nullptr) {
            // The bridge gets a pointer to a copy of friends, answered with code 200.
            conference_contacts copy = friends;
            bridge->onGetContacts(200, &copy);
        }
        return 0;
    }
};

// The start is given in seconds and stored as milliseconds text, the form startSeconds parses;
// lengthTime is 3600 and the title is built from the number.
conference_item meeting(const std::string &id, const std::string &number, const std::string &type,
                        const std::string &status, qint64 startSeconds)
{
    conference_item item;
    item.mConferenceId = id;
    item.cNumber = number;
    item.title = "Meeting " + number;
    item.type = type;
    item.status = status;
    item.startTime = std::to_string(startSeconds * 1000);
    item.lengthTime = 3600;
    return item;
}

contact_item contact(const std::string &id, const std::string &name, bool online)
{
    contact_item c;
    c.mUserId = id;
    c.userName = name;
    c.onLine = online;
    return c;
}

class MeetingPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // UTC keeps the row times equal to the fixed texts the tests compare.
        qputenv("TZ", "UTC");
        tzset();
        // The facade, the bridge and the login and conference flags are all set before the window
        // exists.
        g_interface = &m_facade;
        m_facade.bridge = &m_bridge;
        g_isLogin = true;
        g_isInConference = false;
        g_showOffline = false;
        // The server name and the number in lblMeetId are what the share links below are expected
        // to contain. The meeting password starts empty.
        CGlobalInstance::setSessionText(&user_session::server, "meet.example.com");
        CGlobalInstance::setMeetingText(&meeting_info::meetPassword, "");
        MainWindow::setPingProgram("false");
        m_window = std::make_unique<MainWindow>();
        g_mainWindow = m_window.get();
        // The bridge is given its target only once g_mainWindow points at the window.
        m_bridge.setTarget(m_window.get());
        m_window->loginWidget()->hide();
        ui()->lblMeetId->setText("8000001");
    }
    void TearDown() override
    {
        // Open message boxes are closed first. The bridge loses its target and g_mainWindow is
        // cleared before the window is destroyed, so neither points at a deleted window. settle
        // then runs whatever the destruction queued.
        maintest::closeMessageBoxes();
        m_bridge.setTarget(nullptr);
        g_mainWindow = nullptr;
        m_window.reset();
        settle();
        // Clock returns to real time for the next test. The facade pointer is cleared last, after
        // the window that used it is gone.
        Clock::reset();
        g_interface = nullptr;
    }

    Ui::MainWindow *ui() { return m_window->form(); }

    // The main window of a new start.
    void newWindow()
    {
        // Same teardown order as TearDown, followed by the same building and wiring as SetUp, so
        // the window starts anew with whatever global settings are current.
        m_bridge.setTarget(nullptr);
        g_mainWindow = nullptr;
        m_window.reset();
        settle();
        m_window = std::make_unique<MainWindow>();
        g_mainWindow = m_window.get();
        m_bridge.setTarget(m_window.get());
        m_window->loginWidget()->hide();
        ui()->lblMeetId->setText("8000001");
    }

    // Presses row i of list, as the user does.
    static void press(QListWidget *list, int i)
    {
        // A left press at (5,5) sent straight to the row widget; sendEvent delivers it
        // synchronously, so its effects are done when it returns.
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row(list, i), &event);
    }

    // Null when the item has no widget or its widget is not a MeetItem.
    static MeetItem *row(QListWidget *list, int i) { return qobject_cast<MeetItem *>(list->itemWidget(list->item(i))); }

    void answerList(std::vector<conference_item> items)
    {
        conferences data;
        data.total = static_cast<int>(items.size());
        data.items = std::move(items);
        // Feeds a list answer with code 200 through the bridge, as the service would after a
        // request.
        m_bridge.onUpdateMyConferences(200, &data);
    }

    PagesFacade m_facade;
    CTavroCallback m_bridge;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace

TEST_F(MeetingPagesTest, MeetingListsFillTheCurrentPageOnly)
{
    m_window->selectPage(1);
    // Showing the Meet page sends three list requests. No meetings were set on the facade, so the
    // answer is fed by hand.
    ASSERT_EQ(m_facade.listRequests.size(), 3u);
    // 2026-03-02 09:30 UTC.
    answerList({meeting("p-1", "8000001", "CTF1", "MSD0", 0), meeting("p-2", "8000002", "CTF1", "MSA0", 0),
                meeting("m-1", "9000001", "CTA0", "MSA0", 1772443800)});
    QListWidget *list = ui()->meetListWidget;
    ASSERT_EQ(list->count(), 3);
    const auto timeOf = [&](int i) { return row(list, i)->findChild<QLabel *>("lblMeetTime"); };
    // The fixed meeting with MSD0 shows "Runing", the one with MSA0 hides its time label, and the
    // reserved one shows month-day and time in UTC.
    EXPECT_EQ(timeOf(0)->text(), "Runing");
    EXPECT_TRUE(timeOf(1)->isHidden());
    EXPECT_EQ(timeOf(2)->text(), "03-02 09:30");
    // Each row is exactly as wide as the window minus the side widget.
    EXPECT_EQ(list->item(0)->sizeHint().width(), m_window->width() - ui()->sideWidget->width());

    // An answer on the Home page adds rows nowhere.
    m_window->selectPage(0);
    // With Home shown, the answer is dropped: neither the Meet list nor the Reservation list
    // grows.
    answerList({meeting("m-2", "9000002", "CTA0", "MSA0", 1772443800)});
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(ui()->reservationListWidget->count(), 0);
}

TEST_F(MeetingPagesTest, ReservationDaysNeverGoBeforeToday)
{
    // Clock is frozen so its idea of today does not move while the test runs.
    Clock::setFixed(QDateTime::currentSecsSinceEpoch() + 5);
    m_window->selectPage(2);
    const size_t asked = m_facade.listRequests.size();
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString tomorrow = QDate::currentDate().addDays(1).toString("yyyy-MM-dd");
    EXPECT_FALSE(ui()->btnLeft_2->isEnabled());

    // On today, the back step neither moves the day nor sends a request.
    m_window->onReservationPreviousDay();
    EXPECT_FALSE(ui()->btnLeft_2->isEnabled());
    EXPECT_EQ(m_facade.listRequests.size(), asked);

    // The forward arrow asks for tomorrow's meetings of type "CTA0" with status "MSA0", and
    // enables the back arrow.
    ui()->btnRight_2->click();
    EXPECT_TRUE(ui()->btnLeft_2->isEnabled());
    ASSERT_EQ(m_facade.listRequests.size(), asked + 1);
    EXPECT_EQ(m_facade.listRequests.back().date, tomorrow.toStdString());
    EXPECT_EQ(m_facade.listRequests.back().type, "CTA0");
    EXPECT_EQ(m_facade.listRequests.back().status, "MSA0");

    // Back returns to today, asks again, updates the label and disables itself.
    ui()->btnLeft_2->click();
    EXPECT_EQ(m_facade.listRequests.back().date, today.toStdString());
    EXPECT_TRUE(ui()->lblDateTime_2->text().startsWith(today));
    EXPECT_FALSE(ui()->btnLeft_2->isEnabled()); // back at today
}

TEST_F(MeetingPagesTest, PickedDaysAndPagingOfBothPages)
{
    m_window->selectPage(1);
    m_window->onDatePicked(QDate(2018, 1, 1));
    EXPECT_EQ(m_facade.listRequests.back().date, "2018-01-01");
    // The Meet page's arrows have no lower bound.
    m_window->onMeetPreviousDay();
    EXPECT_TRUE(ui()->lblDateTime->text().startsWith("2017-12-31"));
    EXPECT_EQ(m_facade.listRequests.back().date, "2017-12-31");
    // Each Meet refresh sends three requests. The first is for type CTF1 with no date, which is
    // why it sits three from the end.
    EXPECT_EQ(m_facade.listRequests[m_facade.listRequests.size() - 3].type, "CTF1");
    EXPECT_EQ(m_facade.listRequests[m_facade.listRequests.size() - 3].date, "");

    // A day picked on the Reservation page is asked for, and so is a refresh;
    // its back arrow follows the picked day.
    m_window->selectPage(2);
    // The Reservation page opens on today, so back is disabled before a day is picked.
    EXPECT_FALSE(ui()->btnLeft_2->isEnabled());
    m_window->onDatePicked(QDate(2030, 5, 6));
    EXPECT_EQ(m_facade.listRequests.back().date, "2030-05-06");
    EXPECT_TRUE(ui()->lblDateTime_2->text().startsWith("2030-05-06"));
    EXPECT_TRUE(ui()->btnLeft_2->isEnabled());
    ui()->btnLeft_2->click();
    EXPECT_EQ(m_facade.listRequests.back().date, "2030-05-05");
    // Picking today again, by the frozen clock, disables back once more.
    m_window->onDatePicked(Clock::now().date());
    EXPECT_FALSE(ui()->btnLeft_2->isEnabled());
    m_window->onDatePicked(QDate(2030, 5, 6));
    const size_t asked = m_facade.listRequests.size();
    // Refresh asks once more for the picked day, not for today.
    ui()->btnRefresh_2->click();
    ASSERT_EQ(m_facade.listRequests.size(), asked + 1);
    EXPECT_EQ(m_facade.listRequests.back().date, "2030-05-06");

    // Elsewhere a picked day changes nothing.
    m_window->selectPage(0);
    const size_t before = m_facade.listRequests.size();
    m_window->onDatePicked(QDate(2031, 1, 1));
    EXPECT_EQ(m_facade.listRequests.size(), before);
}

TEST_F(MeetingPagesTest, ContactsFollowPresence)
{
    QBaseContactsWidget *panel = m_window->contactsWidget();
    QListWidget *list = panel->listWidget();

    // The first list seeds the presence map. Offline contacts get no row but
    // count in the total.
    m_facade.friends = {contact("ALICE01", "alice", true), contact("B02", "Bob", true), contact("C03", "carol", false)};
    m_window->selectPage(4);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(maintest::contactName(list, 0), "Bob");
    EXPECT_EQ(panel->countText(), "2/3");
    EXPECT_EQ(m_facade.presenceAtFriendList.size(), 1u);

    // Alice goes offline: recorded under the lower-cased id, her row leaves
    // without the list being asked again, and the next answer (still saying
    // online) does not reset it.
    QWidget *bob = list->itemWidget(list->item(0));
    // The presence change arrives from another thread and reaches the window queued, so the test
    // waits for the row to leave.
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onPresence("ALICE01", false); });
    ASSERT_TRUE(waitFor([&] { return list->count() == 1; }));
    // Bob's row widget is the same object, so the list lost one row instead of being rebuilt.
    EXPECT_EQ(list->itemWidget(list->item(0)), bob);
    EXPECT_EQ(panel->countText(), "1/3");
    EXPECT_EQ(m_facade.presenceAtFriendList.size(), 1u);
    // Leaving and returning asks for the friend list again. By then alice01 is recorded offline
    // under the lower-cased id, and that presence outweighs the answer's online flag.
    m_window->selectPage(0);
    m_window->selectPage(4);
    EXPECT_FALSE(m_facade.presenceAtFriendList.back());
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(maintest::contactName(list, 0), "Bob");

    // With offline contacts shown, alice is listed again with her record's flag.
    g_showOffline = true;
    // g_showOffline takes effect on the next fill: all three records get rows.
    m_window->selectPage(0);
    m_window->selectPage(4);
    EXPECT_EQ(list->count(), 3);

    // An empty answer clears every row and the count becomes 0/0.
    m_facade.friends = {};
    m_window->selectPage(0);
    m_window->selectPage(4);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(panel->countText(), "0/0");
}

TEST_F(MeetingPagesTest, AfterASignInThePageShownHoldsItsRows)
{
    RECENTITEM stored;
    stored.room = "8000001";
    stored.userid = "B02";
    stored.username = "Bob";
    stored.duration = 30;
    stored.starttime = 1772443800;
    // The stored call is the same for both accounts, so the Recents page expects Bob before and
    // after.
    Sqlite3::Instance()->insertRecentsTable(stored);
    const qint64 later = Clock::nowSeconds() + 7200;
    // Returns the number label's text, or empty text when the row or label is missing, so a
    // failing check can still print.
    const auto rowNumber = [](QListWidget *list, int i) {
        QWidget *row = list->itemWidget(list->item(i));
        auto *id = row != nullptr ? row->findChild<QLabel *>("lblMeetId") : nullptr;
        return id != nullptr ? id->text() : QString();
    };
    QListWidget *contacts = m_window->contactsWidget()->listWidget();

    // Each page is shown when the user logs out and signs in again, as the
    // next account the page's rows differ (the recent calls are the same
    // stored ones): they are that account's, without another press on the
    // page (a press on the page shown does nothing).
    const struct {
        const char *name;
        int page;
        QListWidget *list;
        std::function<QString(QListWidget *, int)> rowText;
        QString before; // the one row of the first account
        QString after;  // the one row after the sign-in
    } pages[] = {
        {"Meet", 1, ui()->meetListWidget, rowNumber, "9000011", "9000022"},
        {"Reservation", 2, ui()->reservationListWidget, rowNumber, "9000011", "9000022"},
        {"Recents", 3, ui()->recentsListWidget, maintest::recentName, "Bob", "Bob"},
        {"Contacts", 4, contacts, maintest::contactName, "Carol", "Dave"},
    };
    for (const auto &c : pages) {
        SCOPED_TRACE(c.name);
        m_facade.meetings = {meeting("m-11", "9000011", "CTA0", "MSA0", later)};
        m_facade.friends = {contact("C03", "Carol", true)};
        // Going through Home makes the page fill anew with the first account's data.
        m_window->selectPage(0);
        m_window->selectPage(c.page);
        ASSERT_EQ(c.list->count(), 1);
        EXPECT_EQ(c.rowText(c.list, 0), c.before);

        // The facade's data switches to the second account before Login, and the window must stay
        // on the same page and refill it.
        m_window->logout();
        m_facade.meetings = {meeting("m-22", "9000022", "CTA0", "MSA0", later)};
        m_facade.friends = {contact("D04", "Dave", true)};
        ASSERT_EQ(m_facade.Login("meet.example.com", "bob", "secret", "meet.example.com"), 0);
        ASSERT_TRUE(g_isLogin);
        EXPECT_EQ(m_window->currentPage(), c.page);
        // The refill may arrive through queued callbacks, so the test waits. On failure it prints
        // the count and the first row.
        EXPECT_TRUE(waitFor([&] { return c.list->count() == 1 && c.rowText(c.list, 0) == c.after; }))
            << c.list->count() << " rows, the first " << c.rowText(c.list, 0).toStdString();
        // After everything queued has run, there is still only one row: no later answer adds a
        // duplicate.
        settle();
        EXPECT_EQ(c.list->count(), 1);
    }
}

TEST_F(MeetingPagesTest, NewCallGoesAboveStoredCalls)
{
    RECENTITEM stored;
    stored.room = "8000001";
    stored.userid = "B02";
    stored.username = "Bob";
    stored.starttime = 1772443800;
    Sqlite3::Instance()->insertRecentsTable(stored);
    m_window->selectPage(3);
    ASSERT_EQ(ui()->recentsListWidget->count(), 1);

    RECENTITEM fresh = stored;
    fresh.username = "Carol";
    fresh.starttime = 1772447400;
    // The new call is emitted through the window's signal and is expected at index 0, above the
    // stored call.
    emit m_window->sigUpdateRecentItem(fresh);
    ASSERT_EQ(ui()->recentsListWidget->count(), 2);
    EXPECT_EQ(maintest::recentName(ui()->recentsListWidget, 0), "Carol");
}

TEST_F(MeetingPagesTest, DetailCardBesideTheWindow)
{
    conference_item fixed = meeting("p-1", "8000001", "CTF1", "MSA0", 0);
    fixed.ownerPassword = "80001";
    conference_item review = meeting("m-2", "9000002", "CTA0", "MSA0", Clock::nowSeconds() + 3600);
    // Alice is the first user with role CRUO, so she is the expected moderator.
    review.mConferenceUsers = {{"10002", "m-2", "NONE", "Bob"}, {"10001", "m-2", "CRUO", "Alice"}};
    m_facade.details = {{"p-1", fixed}, {"m-2", review}};

    m_window->selectPage(1);
    // The third row, m-9, has no entry in details, so its detail request fails.
    answerList({fixed, review, meeting("m-9", "9000009", "CTA0", "MSA0", 0)});
    QListWidget *list = ui()->meetListWidget;
    const QRect screen = CGlobalInstance::getScreenRect();
    const auto press = [&](int i) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row(list, i), &event);
    };

    // A meeting whose detail cannot be fetched shows no card.
    press(2);
    EXPECT_EQ(m_facade.detailRequests.back(), "m-9");
    EXPECT_EQ(m_window->detailWidget(), nullptr);

    m_window->move(0, 40);
    press(1);
    DetailWidget *card = m_window->detailWidget();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    // With room on the right, the card's left edge is at the window's right edge, 0 + width. Its
    // top is the window's top plus the stacked widget's y.
    EXPECT_EQ(card->pos(), QPoint(m_window->width(), 40 + ui()->mainStackedWidget->y()));
    EXPECT_EQ(card->findChild<QLabel *>("lblModerator")->text(), "Alice");

    // Near the right edge the card stands left of the window; the fixed
    // meeting shows its moderator password.
    m_window->move(screen.width() - m_window->width(), 40);
    press(0);
    EXPECT_EQ(m_window->detailWidget(), card);
    EXPECT_EQ(card->pos(),
              QPoint(screen.width() - m_window->width() - card->width(), 40 + ui()->mainStackedWidget->y()));
    EXPECT_EQ(card->findChild<QLabel *>("lblModerator")->text(), "80001");
}

TEST_F(MeetingPagesTest, DayLabelsShowTheWholeDateAndDayInBothLanguages)
{
    // In the program's style; every day of a week, Wednesday the widest in
    // English, on both pages.
    CommonHelper::setStyle(QStringLiteral(":/qss/style.qss"));
    // The window is shown so the labels get real sizes from the style.
    m_window->show();
    // The language in force before is restored after the loops.
    const int language = CGlobalInstance::interfaceLanguage();
    for (const int shown : {0, 1}) {
        CGlobalInstance::setInterfaceLanguage(shown);
        for (int d = 0; d < 7; ++d) {
            // Seven consecutive days from a fixed date cover every day of the week.
            const QDate day = QDate(2026, 12, 14).addDays(d);
            for (const int page : {1, 2}) {
                SCOPED_TRACE((day.toString("yyyy-MM-dd ") + (shown == 1 ? "English" : "Chinese") +
                              (page == 1 ? " Meet" : " Reservation"))
                                 .toStdString());
                m_window->selectPage(page);
                m_window->onDatePicked(day);
                QLabel *label = page == 1 ? ui()->lblDateTime : ui()->lblDateTime_2;
                ASSERT_TRUE(waitFor([&] { return label->isVisible(); }));
                // Activating the layout lets contentsRect reflect the new text before it is
                // measured.
                label->parentWidget()->layout()->activate();
                EXPECT_EQ(label->text(),
                          CGlobalInstance::formatDateTime(QDateTime(day, QTime(12, 0)), "yyyy-MM-dd dddd"));
                // The label's content width must hold the text's full advance, so no day name is
                // cut.
                const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
                EXPECT_GE(label->contentsRect().width(), needed) << label->text().toStdString();
            }
        }
    }
    CGlobalInstance::setInterfaceLanguage(language);
    // The style sheet is cleared so later tests run without it.
    qApp->setStyleSheet(QString());
}

TEST_F(MeetingPagesTest, ShareLinkCarriesThePasswordButNeverLogsIt)
{
    // A QtMessageHandler is a plain function pointer, so the lambda cannot capture and can only
    // reach a static list.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    QStringList links;
    for (const char *password : {"", "2468"}) {
        CGlobalInstance::setMeetingText(&meeting_info::meetPassword, password);
        ui()->btnCopy->click();
        links << QApplication::clipboard()->text();
    }
    // The previous handler is restored before the checks, so their output is not swallowed.
    qInstallMessageHandler(previous);

    // No password: the Base64 of one blank.
    EXPECT_EQ(links, QStringList({"https://meet.example.com/index.html#/meeting/8000001/IA==",
                                  "https://meet.example.com/index.html#/meeting/8000001/MjQ2OA=="}));
    // A "URL == " line must be logged, so finding no Base64 part means the link was logged without
    // it, not that nothing was logged.
    ASSERT_FALSE(logged.filter("URL == ").isEmpty());
    EXPECT_TRUE(logged.filter("MjQ2OA").isEmpty());
    EXPECT_TRUE(logged.filter("IA==").isEmpty());
}

// A language chosen during a run applies at the next start, with the texts:
// until then the day names of the pages and of a card, and the date picker,
// keep the language the program started with.
TEST_F(MeetingPagesTest, DayNamesKeepTheLanguageTheProgramStartedWith)
{
    // A meeting with cycle and cycleDmy set to 1; its details give the start the card is expected
    // to show.
    conference_item weekly = meeting("m-5", "9000005", "CTA0", "MSA0", 1797413400); // 2026-12-16 09:30 UTC
    weekly.cycle = 1;
    weekly.cycleDmy = 1;
    m_facade.details = {{"m-5", weekly}};
    const struct {
        const char *name;
        int started;
        bool chooseEnglish;
        QString nextDay;  // the Meet page's label a day after 2026-12-16
        QString cardTime; // the card of the meeting of 2026-12-16
        QLocale::Language picker;
    } cases[] = {
        {"Chinese, English chosen", 0, true, QString::fromUtf8("2026-12-17 星期四"),
         QString::fromUtf8("2026-12-16 星期三 09:30"), QLocale::Chinese},
        {"English, Chinese chosen", 1, false, "2026-12-17 Thursday", "2026-12-16 Wednesday 09:30", QLocale::English},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // g_language is the stored choice and the interface language is what running texts use;
        // both start equal, as at a fresh start.
        g_language = c.started;
        CGlobalInstance::setInterfaceLanguage(c.started);
        // A new window so it is built with the starting language.
        newWindow();
        m_window->show();
        m_window->selectPage(1);
        m_window->onDatePicked(QDate(2026, 12, 16));

        (c.chooseEnglish ? m_window->systemTray()->englishAction() : m_window->systemTray()->chineseAction())
            ->trigger();
        // The tray action changes only the stored choice; the day names below must keep the
        // starting language.
        ASSERT_EQ(g_language.load(), c.chooseEnglish ? 1 : 0) << "the choice is stored for the next start";
        maintest::closeMessageBoxes();

        m_window->onMeetNextDay();
        EXPECT_EQ(ui()->lblDateTime->text(), c.nextDay);
        // The page goes back to the meeting's day before the list answer and the press.
        m_window->onMeetPreviousDay();
        answerList({weekly});
        press(ui()->meetListWidget, 0);
        ASSERT_NE(m_window->detailWidget(), nullptr);
        EXPECT_EQ(m_window->detailWidget()->findChild<QLabel *>("lblTime")->text(), c.cardTime);
        m_window->detailWidget()->close();
        m_window->onMeetCalendar();
        ASSERT_TRUE(m_window->calendarWidget()->isVisible());
        // The date picker's locale follows the starting language too.
        EXPECT_EQ(m_window->calendarWidget()->findChild<QCalendarWidget *>()->locale().language(), c.picker);
        m_window->calendarWidget()->close();
    }
    // Both are set back to 0, the values the other tests run with.
    CGlobalInstance::setLanguage(0);
    CGlobalInstance::setInterfaceLanguage(0);
}

// A repeating meeting is listed on each of its days with that day's start,
// while its details carry its first start: its card, on either page, shows
// the occurrence that its row shows, and starts (or waits) as that one does.
TEST_F(MeetingPagesTest, ARepeatingMeetingsCardShowsTheOccurrenceOfItsRow)
{
    const qint64 day = 86400;
    const qint64 today0930 = 1797327000; // 2026-12-15 09:30 UTC, a Tuesday
    // 600 seconds before today's start is inside the 900-second window, so today's occurrence may
    // start and later ones may not.
    Clock::setFixed(today0930 - 600);    // 09:20: today's occurrence may start
    const struct {
        const char *name;
        qint64 first; // the details' start
        qint64 row;   // the start that the row shows
        bool repeats;
        QString shown;
        bool canStart;
    } cases[] = {
        {"first one past, today's row", today0930 - 7 * day, today0930, true, "2026-12-15", true},
        {"first one past, a later row", today0930 - 7 * day, today0930 + 7 * day, true, "2026-12-22", false},
        {"first one today", today0930, today0930, true, "2026-12-15", true},
        {"first one to come, a later row", today0930 + 7 * day, today0930 + 14 * day, true, "2026-12-29", false},
        // A one-time meeting moved since the list came: its details are fresher.
        {"one-time, moved", today0930 + day, today0930, false, "2026-12-16", false},
    };
    for (const auto &c : cases) {
        for (const int page : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + (page == 1 ? " Meet" : " Reservation"));
            conference_item details = meeting("m-5", "9000005", "CTA0", "MSA0", c.first);
            details.cycle = c.repeats ? 1 : 0;
            details.cycleDmy = 1;
            // The repeat ends 60 days after today's start, later than every row used here, written
            // as milliseconds text.
            details.cycleEndDay = std::to_string((today0930 + 60 * day) * 1000);
            m_facade.details = {{"m-5", details}};
            // The listed copy differs from the details only in its start, which is the occurrence
            // the row shows.
            conference_item listed = details;
            listed.startTime = std::to_string(c.row * 1000);

            m_window->selectPage(page);
            QListWidget *list = page == 1 ? ui()->meetListWidget : ui()->reservationListWidget;
            // The list is cleared so the answer yields exactly one row, whatever the earlier cases
            // left.
            m_window->clearListWidget(list);
            answerList({listed});
            ASSERT_EQ(list->count(), 1);
            const QString rowTime = row(list, 0)->findChild<QLabel *>("lblMeetTime")->text();
            press(list, 0);
            // Both cards are DetailCard: the Meet page uses detailWidget and the Reservation page
            // uses detailReservationWidget.
            DetailCard *card = page == 1 ? static_cast<DetailCard *>(m_window->detailWidget())
                                         : m_window->detailReservationWidget();
            ASSERT_NE(card, nullptr);
            const QString time = card->findChild<QLabel *>("lblTime")->text();
            // The date must be the row's occurrence; for the moved one-time meeting it is the
            // details' start instead.
            EXPECT_TRUE(time.startsWith(c.shown)) << time.toStdString();
            // The last five characters of the row's time text are its hours and minutes, and the
            // card's time must end with them.
            EXPECT_TRUE(time.endsWith(rowTime.right(5))) << time.toStdString();
            // Start is enabled only for today's occurrence, the one inside the start window.
            EXPECT_EQ(card->isStartEnabled(), c.canStart);
            card->close();
        }
    }
}
