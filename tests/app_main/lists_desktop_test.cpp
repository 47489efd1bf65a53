// The main window's lists on a desktop with a window manager (openbox, with
// xcompmgr), the pointer moved and the keys pressed by xdotool as a user's
// hand would: the call buttons of the contact and recent-call rows stay with
// the pointer while rows come and go above and below it, and a meeting's
// card stays until the pointer, having been over it, leaves it, or a press
// elsewhere, Escape or another window taking the focus closes it.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "ContactItem.h"
#include "DetailWidget.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "QBaseContactsWidget.h"
#include "RecentsItem.h"
#include "ui_ContactItem.h"
#include "ui_MainWindow.h"
#include "ui_RecentsItem.h"

#include "tavro_test_support/pointer.h"
#include "tavro_test_support/xcb_view.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using maintest::waitFor;

namespace {

// Answers the lists and a meeting's detail inside the call, through the
// callback bridge, as the real facade does.
class ListsFacade : public maintest::RecordingFacade {
public:
    conference_contacts friends;
    std::vector<conference_item> meetings; // the answer to each list request of the type "CTA0"

    int GetFriendList() override
    {
        maintest::RecordingFacade::GetFriendList();
        conference_contacts copy = friends;
        bridge->onGetContacts(200, &copy);
        return 0;
    }
    int GetConferenceList(int count, std::string date, int page, std::string type, std::string status,
                          std::string search) override
    {
        maintest::RecordingFacade::GetConferenceList(count, date, page, type, status, search);
        if (type == "CTA0") {
            conferences data;
            data.total = static_cast<int>(meetings.size());
            data.items = meetings;
            bridge->onUpdateMyConferences(200, &data);
        }
        return 0;
    }
    int GetConferenceDetail(std::string conferenceId, conference_item &item) override
    {
        for (const conference_item &meeting : meetings) {
            if (meeting.mConferenceId == conferenceId) {
                item = meeting;
                return 0;
            }
        }
        return -1;
    }
};

contact_item contact(const std::string &id, const std::string &name, bool online)
{
    contact_item c;
    c.mUserId = id;
    c.userName = name;
    c.onLine = online;
    return c;
}

// Keeps the event loop running for ms, and at least once after them, so
// that every timer due by then has run however late this process got the
// processor.
void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

bool pointTo(const QPoint &at)
{
    return tavro_test::movePointer({at.x(), at.y()});
}

class ListsOnADesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs the suite's X server";
        }
        ASSERT_TRUE(m_x.ok());
        g_interface = &m_facade;
        m_facade.bridge = &m_bridge;
        g_isLogin = true;
        g_isInConference = false;
        g_showOffline = false;
        MainWindow::setPingProgram("false");
        maintest::keepUpdateCheckLocal();
        m_window = std::make_unique<MainWindow>();
        g_mainWindow = m_window.get();
        m_bridge.setTarget(m_window.get());
        m_window->loginWidget()->hide();
        m_window->form()->lblMeetId->setText("8000001");
        m_window->move(300, 100);
        m_window->show();
        ASSERT_TRUE(waitFor([&] { return m_x.isViewable(static_cast<xcb_window_t>(m_window->winId())); }));
        m_window->activateWindow();
    }
    void TearDown() override
    {
        maintest::closeMessageBoxes();
        m_bridge.setTarget(nullptr);
        g_mainWindow = nullptr;
        m_window.reset();
        maintest::settle();
        g_interface = nullptr;
    }

    // The names of the rows of `list` that show their call buttons, and the
    // name of the row under the pointer.
    static QStringList withButtons(QListWidget *list, const char *nameLabel)
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i) {
            QWidget *row = list->itemWidget(list->item(i));
            auto *audio = row->findChild<QToolButton *>("btnAudio");
            if (audio->isVisible()) {
                names << row->findChild<QLabel *>(nameLabel)->text();
            }
        }
        return names;
    }
    static QString underPointer(QListWidget *list, const char *nameLabel)
    {
        QListWidgetItem *item = list->itemAt(list->viewport()->mapFromGlobal(QCursor::pos()));
        QWidget *row = item != nullptr ? list->itemWidget(item) : nullptr;
        return row != nullptr ? row->findChild<QLabel *>(nameLabel)->text() : QString();
    }

    tavro_test::XcbView m_x;
    ListsFacade m_facade;
    CTavroCallback m_bridge;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ListsOnADesktop, CallButtonsStayWithThePointerWhileRowsComeAndGo)
{
    // Offline contacts hidden: five rows, the pointer on the third.
    m_facade.friends = {contact("a1", "Anna", true), contact("b2", "Bert", true), contact("c3", "Cleo", true),
                        contact("d4", "Dora", true), contact("e5", "Emil", true), contact("a9", "Arno", false),
                        contact("f6", "Fred", false)};
    m_window->selectPage(4);
    QListWidget *list = m_window->contactsWidget()->listWidget();
    ASSERT_EQ(list->count(), 5);
    ASSERT_TRUE(waitFor([&] { return list->itemWidget(list->item(2))->isVisible(); }));
    ASSERT_TRUE(pointTo(centreOf(list->itemWidget(list->item(2)))));
    ASSERT_TRUE(waitFor([&] { return withButtons(list, "lblContactName") == QStringList{"Cleo"}; }))
        << withButtons(list, "lblContactName").join(",").toStdString();

    // After each change the row under the still pointer, and it alone, shows
    // the call buttons.
    const struct {
        const char *name;
        const char *id;
        bool online;
        const char *under; // the row under the pointer afterwards
    } cases[] = {
        {"a contact comes online above", "a9", true, "Bert"},
        {"it goes offline again", "a9", false, "Cleo"},
        {"a contact comes online below", "f6", true, "Cleo"},
        {"it goes offline again", "f6", false, "Cleo"},
        {"the contact under the pointer goes offline", "c3", false, "Dora"},
        {"it comes online again", "c3", true, "Cleo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = c.id;
        const bool online = c.online;
        m_facade.raiseFromSignallingThread([id, online](CTavroCallback *bridge) { bridge->onPresence(id, online); });
        EXPECT_TRUE(waitFor([&] {
            return underPointer(list, "lblContactName") == c.under &&
                   withButtons(list, "lblContactName") == QStringList{c.under};
        })) << "under the pointer "
            << underPointer(list, "lblContactName").toStdString() << ", buttons on "
            << withButtons(list, "lblContactName").join(",").toStdString();
    }

    // A new recent call goes on top of the recent calls: the row that slid
    // under the pointer shows the buttons.
    for (const char *peer : {"a1", "b2", "d4"}) {
        RECENTITEM call;
        call.room = "8000001";
        call.userid = peer;
        call.username = QString("peer ") + peer;
        call.duration = 10;
        call.starttime = 1772443800;
        Sqlite3::Instance()->insertRecentsTable(call);
    }
    m_window->selectPage(3);
    QListWidget *recents = m_window->form()->recentsListWidget;
    ASSERT_EQ(recents->count(), 3);
    ASSERT_TRUE(waitFor([&] { return recents->itemWidget(recents->item(1))->isVisible(); }));
    ASSERT_TRUE(pointTo(centreOf(recents->itemWidget(recents->item(1)))));
    ASSERT_TRUE(waitFor([&] { return withButtons(recents, "lblRecentsName") == QStringList{"peer b2"}; }));
    RECENTITEM fresh;
    fresh.room = "8000001";
    fresh.userid = "e5";
    fresh.username = "peer e5";
    fresh.duration = 20;
    fresh.starttime = 1772447400;
    emit m_window->sigUpdateRecentItem(fresh);
    EXPECT_TRUE(waitFor([&] {
        return underPointer(recents, "lblRecentsName") == "peer d4" &&
               withButtons(recents, "lblRecentsName") == QStringList{"peer d4"};
    })) << "buttons on "
        << withButtons(recents, "lblRecentsName").join(",").toStdString();
}

TEST_F(ListsOnADesktop, AMeetingsCardStaysUntilThePointerLeavesItOrSomethingElseIsPressed)
{
    const qint64 later = QDateTime::currentSecsSinceEpoch() + 7200;
    for (const char *number : {"9000001", "9000002"}) {
        conference_item meeting;
        meeting.mConferenceId = std::string("m-") + number;
        meeting.cNumber = number;
        meeting.title = std::string("Meeting ") + number;
        meeting.type = "CTA0";
        meeting.status = "MSA0";
        meeting.startTime = std::to_string(later * 1000);
        meeting.lengthTime = 3600;
        m_facade.meetings.push_back(meeting);
    }
    m_window->selectPage(1);
    QListWidget *list = m_window->form()->meetListWidget;
    ASSERT_EQ(list->count(), 2);
    ASSERT_TRUE(waitFor([&] { return list->itemWidget(list->item(1))->isVisible(); }));
    const auto pressRow = [&](int i) {
        const QPoint at = centreOf(list->itemWidget(list->item(i)));
        return tavro_test::click({at.x(), at.y()});
    };
    const auto shown = [&](const char *title) {
        DetailWidget *card = m_window->detailWidget();
        return card != nullptr && card->isVisible() && m_x.isViewable(static_cast<xcb_window_t>(card->winId())) &&
               card->findChild<QLabel *>("lblTitle")->text() == title;
    };
    const auto gone = [&] {
        DetailWidget *card = m_window->detailWidget();
        return card == nullptr || (!card->isVisible() && !m_x.isViewable(static_cast<xcb_window_t>(card->winId())));
    };

    // Pressed, the pointer left on its row: the card stays over two of the
    // pointer checks; pressed again, and another row, it stays with that
    // row's meeting.
    ASSERT_TRUE(pressRow(0));
    ASSERT_TRUE(waitFor([&] { return shown("Meeting 9000001"); }));
    runFor(4500);
    EXPECT_TRUE(shown("Meeting 9000001"));
    ASSERT_TRUE(pressRow(0));
    runFor(500);
    EXPECT_TRUE(shown("Meeting 9000001"));
    ASSERT_TRUE(pressRow(1));
    ASSERT_TRUE(waitFor([&] { return shown("Meeting 9000002"); }));
    runFor(2500);
    EXPECT_TRUE(shown("Meeting 9000002"));

    QWidget other;
    other.setGeometry(1300, 700, 300, 200);
    const struct {
        const char *name;
        std::function<bool()> act;
    } closing[] = {
        {"the pointer, having been over it, leaves it",
         [&] {
             DetailWidget *card = m_window->detailWidget();
             if (!pointTo(centreOf(card))) {
                 return false;
             }
             runFor(2500);
             if (!shown("Meeting 9000001")) {
                 return false;
             }
             return pointTo(centreOf(m_window->form()->lblDateTime));
         }},
        {"a press elsewhere in the window",
         [&] {
             return tavro_test::click(
                 {centreOf(m_window->form()->lblDateTime).x(), centreOf(m_window->form()->lblDateTime).y()});
         }},
        {"Escape",
         [&] {
             return tavro_test::xdotool({"key", "Escape"});
         }},
        {"another window takes the focus",
         [&] {
             other.show();
             other.raise();
             other.activateWindow();
             return waitFor([&] { return other.isActiveWindow(); });
         }},
        {"the main window is minimised",
         [&] {
             return tavro_test::xdotool({"windowminimize", std::to_string(m_window->winId())});
         }},
    };
    for (const auto &c : closing) {
        SCOPED_TRACE(c.name);
        // A row takes a second press only once its guard against a double
        // press (300 ms) is over.
        runFor(500);
        other.hide();
        ASSERT_TRUE(waitFor([&] { return m_x.isViewable(static_cast<xcb_window_t>(m_window->winId())); }));
        ASSERT_TRUE(pressRow(0));
        // The focus in the window or in the card (the window manager may
        // give it to the new window).
        ASSERT_TRUE(waitFor([&] {
            return shown("Meeting 9000001") &&
                   (m_window->isActiveWindow() || m_window->detailWidget()->isActiveWindow());
        }));
        ASSERT_TRUE(c.act());
        EXPECT_TRUE(waitFor(gone));
    }
}

} // namespace
