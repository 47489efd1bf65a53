// The main window's side of the reservations, offscreen: the date picker of
// both list pages, the page days across a day whose midnight the clocks
// skip, the form from the pages and from the card, and a reservation row
// that opens its card.

#include "../app_main/MainTestSupport.h"
#include "ReservationTestSupport.h"
#include "ShellTestEnvironment.h"

#include "CalendarWidget.h"
#include "Clock.h"
#include "DetailReservationWidget.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "MeetItem.h"
#include "ReservationMeetWidget.h"
#include "ui_MainWindow.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QTest>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

using maintest::settle;

namespace {

// Serves GetConferenceDetail from 'details' and records create calls. The base facade records list
// requests, read as listRequests by the tests.
class PagesFacade : public maintest::RecordingFacade {
public:
    std::map<std::string, conference_item> details;
    std::vector<reservation_request> created;

    // An unknown id returns -1 and leaves item untouched; a known one is copied and returns 0.
    int GetConferenceDetail(std::string id, conference_item &item) override
    {
        auto it = details.find(id);
        if (it == details.end()) {
            return -1;
        }
        item = it->second;
        return 0;
    }
    // Every create call succeeds with 0.
    int CreateConference(reservation_request request) override
    {
        created.push_back(request);
        return 0;
    }
};

// Returns only visible top-level widgets of type T, so a closed form stops counting even before it
// is deleted.
template <class T>
std::vector<T *> openWindows()
{
    std::vector<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *w = qobject_cast<T *>(widget); w != nullptr && w->isVisible()) {
            found.push_back(w);
        }
    }
    return found;
}

class ReservationPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Friday 2025-09-05 12:00 local: the Sunday after has no midnight in
        // Santiago.
        Clock::setFixed(resvtest::localSeconds(2025, 9, 5, 12, 0));
        // Facade and bridge are wired before the window is built, so anything the window asks
        // while being made reaches the recording facade.
        g_interface = &m_facade;
        m_facade.bridge = &m_bridge;
        g_isLogin = true;
        g_isInConference = false;
        // Signed in as alice and not in a conference.
        CGlobalInstance::setSessionText(&user_session::userName, "alice");
        MainWindow::setPingProgram("false");
        m_window = std::make_unique<MainWindow>();
        g_mainWindow = m_window.get();
        // Service callbacks through the bridge now reach this window.
        m_bridge.setTarget(m_window.get());
        // The login widget is hidden so the pages show.
        m_window->loginWidget()->hide();
        m_window->resize(376, 731);
    }
    void TearDown() override
    {
        // Open forms close first, then boxes. The bridge drops its target before the window is
        // destroyed, and settle runs pending events before the clock and interface reset.
        for (ReservationMeetWidget *form : openWindows<ReservationMeetWidget>()) {
            form->close();
        }
        maintest::closeMessageBoxes();
        m_bridge.setTarget(nullptr);
        g_mainWindow = nullptr;
        m_window.reset();
        settle();
        Clock::reset();
        g_interface = nullptr;
    }

    Ui::MainWindow *ui() { return m_window->form(); }

    PagesFacade m_facade;
    CTavroCallback m_bridge;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace

TEST_F(ReservationPagesTest, DaysStepOverAMissingMidnight)
{
    // Page 2 starts on 2025-09-05. Two presses must land on Sunday 2025-09-07, whose midnight
    // Santiago skips, and one more on 2025-09-08.
    m_window->selectPage(2);
    EXPECT_EQ(m_facade.listRequests.back().date, "2025-09-05");
    ui()->btnRight_2->click();
    ui()->btnRight_2->click();
    EXPECT_EQ(m_facade.listRequests.back().date, "2025-09-07");
    EXPECT_TRUE(ui()->lblDateTime_2->text().startsWith("2025-09-07"));
    ui()->btnRight_2->click();
    EXPECT_EQ(m_facade.listRequests.back().date, "2025-09-08");
    ui()->btnLeft_2->click();
    EXPECT_EQ(m_facade.listRequests.back().date, "2025-09-07");

    m_window->selectPage(1);
    // Page 1 takes the picked day; a step forward then back must return to exactly that day.
    m_window->onDatePicked(QDate(2025, 9, 7));
    EXPECT_EQ(m_facade.listRequests.back().date, "2025-09-07");
    ui()->btnRight->click();
    ui()->btnLeft->click();
    EXPECT_EQ(m_facade.listRequests.back().date, "2025-09-07");
}

TEST_F(ReservationPagesTest, DatePickerOpensUnderTheDayBarOfEitherPage)
{
    m_window->show();
    CalendarWidget *picker = m_window->calendarWidget();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->parentWidget(), m_window.get());
    EXPECT_FALSE(picker->isVisible());

    // Page 1 allows days back to 2018-01-01; page 2 allows none before the fixed today,
    // 2025-09-05.
    const struct {
        int page;
        QToolButton *button, *nextDay;
        QWidget *pageWidget, *timeBar;
        QDate minimum;
    } rows[] = {
        {1, ui()->btnCalendar, ui()->btnRight, ui()->meetPage, ui()->timeBar, QDate(2018, 1, 1)},
        {2, ui()->btnCalendar_2, ui()->btnRight_2, ui()->reservationPage, ui()->timeBar_2, QDate(2025, 9, 5)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.page);
        m_window->selectPage(row.page);
        // A step forward first, so the picker must open on the page's day, 2025-09-06, rather than
        // today.
        row.nextDay->click();
        row.button->click();
        ASSERT_TRUE(picker->isVisible());
        EXPECT_EQ(picker->width(), row.pageWidget->width());
        // Left edge at the side widget's width; top at the bottom of the page's time bar, mapped
        // into window coordinates.
        EXPECT_EQ(picker->pos(), QPoint(ui()->sideWidget->width(),
                                        row.timeBar->mapTo(m_window.get(), QPoint(0, row.timeBar->height())).y()));
        auto *calendar = picker->findChild<QCalendarWidget *>("calendarWidget");
        EXPECT_EQ(calendar->minimumDate(), row.minimum);
        // It opens on the page's day.
        EXPECT_EQ(calendar->selectedDate(), QDate(2025, 9, 6));
        // A second press while it is shown changes nothing.
        picker->move(0, 0);
        row.button->click();
        EXPECT_EQ(picker->pos(), QPoint(0, 0));

        // Picking a day hides the picker and requests the list for that day.
        emit calendar->clicked(QDate(2025, 9, 7));
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(m_facade.listRequests.back().date, "2025-09-07");
    }
}

TEST_F(ReservationPagesTest, DatePickerClosesOnAPressElsewhereEscapeOrLeavingTheWindow)
{
    m_window->show();
    m_window->selectPage(2);
    CalendarWidget *picker = m_window->calendarWidget();
    auto *calendar = picker->findChild<QCalendarWidget *>("calendarWidget");
    auto *nextMonth = calendar->findChild<QToolButton *>("qt_calendar_nextmonth");
    ASSERT_NE(nextMonth, nullptr);
    const struct {
        const char *what;
        std::function<void()> act;
        bool staysOpen;
    } cases[] = {
        {"a press in it", [&] { QTest::mouseClick(nextMonth, Qt::LeftButton); }, true},
        {"a press on the page", [&] { QTest::mouseClick(ui()->lblDateTime_2, Qt::LeftButton); }, false},
        {"a key other than Escape", [&] { QTest::keyClick(m_window.get(), Qt::Key_A); }, true},
        {"Escape", [&] { QTest::keyClick(m_window.get(), Qt::Key_Escape); }, false},
        {"the window losing the focus",
         [&] {
             // The deactivation is delivered straight to the window as an event.
             QEvent deactivate(QEvent::WindowDeactivate);
             QApplication::sendEvent(m_window.get(), &deactivate);
         },
         false},
    };
    // Each case reopens the picker if the previous case closed it, so every case starts from an
    // open picker.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!picker->isVisible()) {
            ui()->btnCalendar_2->click();
        }
        ASSERT_TRUE(picker->isVisible());
        c.act();
        EXPECT_EQ(picker->isVisible(), c.staysOpen);
    }
    // Nothing picked: the page shows its day still.
    EXPECT_EQ(m_facade.listRequests.back().date, "2025-09-05");
}

TEST_F(ReservationPagesTest, FormFromThePagesAndACardFromAReservationRow)
{
    // Home's and the Reservation page's buttons open a new form each.
    ui()->btnReservationMeet->click();
    // Home's button already opened one form; the Reservation page's opens a second, so an open
    // form is not reused.
    m_window->selectPage(2);
    ui()->btnAddReservation->click();
    EXPECT_EQ(openWindows<ReservationMeetWidget>().size(), 2u);
    for (ReservationMeetWidget *form : openWindows<ReservationMeetWidget>()) {
        EXPECT_TRUE(form->meetingId().empty());
        form->close();
    }
    settle();

    conference_item meeting;
    meeting.mConferenceId = "r-3";
    meeting.cNumber = "9100003";
    meeting.title = "Planning";
    meeting.type = "CTA0";
    // Starts one day after the fixed now, in milliseconds.
    meeting.startTime = std::to_string((Clock::nowSeconds() + 86400) * 1000);
    meeting.lengthTime = 3600;
    meeting.ownerPassword = "5678";
    m_facade.details["r-3"] = meeting;
    conferences list;
    list.items = {meeting};
    // The 200 code and list are delivered as a callback would deliver them, filling the
    // reservation list.
    m_bridge.onUpdateMyConferences(200, &list);
    QListWidget *rows = ui()->reservationListWidget;
    ASSERT_EQ(rows->count(), 1);
    auto *row = qobject_cast<MeetItem *>(rows->itemWidget(rows->item(0)));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A single press at (5, 5) on the row opens the card.
    QCoreApplication::sendEvent(row, &press);
    DetailReservationWidget *card = m_window->detailReservationWidget();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->findChild<QLabel *>("lblTitle")->text(), "Planning");

    // Its Edit opens the form on the meeting last fetched; a commit reloads.
    const size_t asked = m_facade.listRequests.size();
    card->findChild<QPushButton *>("btnEditMeet")->click();
    ASSERT_EQ(openWindows<ReservationMeetWidget>().size(), 1u);
    ReservationMeetWidget *form = openWindows<ReservationMeetWidget>()[0];
    EXPECT_EQ(form->meetingId(), "r-3");
    EXPECT_EQ(form->findChild<QLineEdit *>("edtMeetSubject")->text(), "Planning");
    form->commit();
    ASSERT_EQ(m_facade.created.size(), 1u);
    EXPECT_EQ(m_facade.created[0].mConferenceId, "r-3");
    EXPECT_EQ(m_facade.listRequests.size(), asked + 1);
    EXPECT_EQ(m_facade.listRequests.back().type, "CTA0");

    // A network loss closes an open form.
    ui()->btnReservationMeet->click();
    ASSERT_EQ(openWindows<ReservationMeetWidget>().size(), 1u);
    // A network error closes the open form once pending events run.
    emit m_window->sigNetworkError();
    settle();
    EXPECT_TRUE(openWindows<ReservationMeetWidget>().empty());
}
