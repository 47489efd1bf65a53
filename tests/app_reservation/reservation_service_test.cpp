// The meeting form and the reservation card against the local conference
// service, through the real facade and the SDK callback bridge: a meeting
// is created, edited unchanged, refused and edited again, deleted; a running
// meeting can be neither edited nor deleted.

#include "CGlobalInstance.h"
#include "CTavroCallback.h"
#include "CalendarWidget.h"
#include "DetailReservationWidget.h"
#include "MessageBox.h"
#include "ReservationForm.h"
#include "ReservationMeetWidget.h"
#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test_support/wait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The main window as the bridge sees it: the signal that shows a message.
class MessageTarget : public QWidget {
    Q_OBJECT

signals:
    void sigMessageBox(int code);
};

bool fetch(const std::string &id, conference_item &item)
{
    item = conference_item();
    return CGlobalInstance::getInterface()->GetConferenceDetail(id, item) == 0;
}

QString visibleMessage()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            return widget->findChild<QLabel *>("lblMsgText")->text();
        }
    }
    return QString();
}

// Whether a form closed (it deletes itself once the deferred deletions run).
bool closed(const QPointer<ReservationMeetWidget> &form)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
}

void closeMessages()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr) {
            widget->close();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Deletes the meeting through a card: Delete, then OK on the question.
void deleteThroughCard(DetailReservationWidget &card)
{
    card.findChild<QPushButton *>("btnDeleteMeet")->click();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<MessageBox *>(widget);
        if (box != nullptr && box->isVisible()) {
            emit box->sigOk();
            box->close();
            break;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void showOnCard(DetailReservationWidget &card, const conference_item &m)
{
    card.setDetail(m.mConferenceId, QString::fromStdString(m.title), QString::fromStdString(m.cNumber),
                   QString::fromStdString(m.startTime), static_cast<int>(m.lengthTime),
                   QString::fromStdString(m.meetPassword), QString::fromStdString(m.ownerPassword),
                   static_cast<int>(m.cycle), static_cast<int>(m.cycleDmy), QString::fromStdString(m.cycleEndDay));
}

} // namespace

TEST(ReservationAgainstService, CreateEditRefuseAndDelete)
{
    qRegisterMetaType<std::string>("std::string");
    tavro_test::trustTestCa();
    tavro_test::ConferenceService service;
    tavro_test::installDemo(service);
    const std::string server = "127.0.0.1:" + std::to_string(service.httpsPort());
    TavroInterface *facade = CGlobalInstance::getInterface();
    ASSERT_NE(facade, nullptr);
    MessageTarget mainWindow;
    CGlobalInstance::setMainWindow(&mainWindow);
    QSignalSpy codes(&mainWindow, SIGNAL(sigMessageBox(int)));
    ASSERT_EQ(facade->Login(server, "alice", "alice-demo", server), 0);
    // The meeting joined below needs the signalling connection open; on a
    // loaded machine its handshake can run out, and the user signs in again.
    for (int attempt = 1; !tavro_test::waitUntil([&] { return service.openedClient().has_value(); }); ++attempt) {
        ASSERT_LT(attempt, 3) << "the signalling connection never opened";
        ASSERT_EQ(facade->Login(server, "alice", "alice-demo", server), 0);
    }

    // New: tomorrow 10:30 for two hours, weekly for four weeks.
    QPointer<ReservationMeetWidget> form = new ReservationMeetWidget("alice");
    form->show();
    form->findChild<QLineEdit *>("edtMeetSubject")->setText("Design");
    form->findChild<QAbstractButton *>("btnRight")->click();
    const QDate day = form->startDay();
    form->findChild<QComboBox *>("intervalComboBox")->setCurrentText("10:30");
    form->findChild<QComboBox *>("hourComboBox")->setCurrentText("2");
    form->findChild<QAbstractButton *>("periodicCheckBox")->click();
    form->findChild<QAbstractButton *>("weeklyRadioButton")->click();
    form->findChild<QAbstractButton *>("btnCalendar_2")->click();
    ASSERT_NE(form->calendar(), nullptr);
    emit form->calendar()->findChild<QCalendarWidget *>()->clicked(day.addDays(28));
    form->commit();
    ASSERT_TRUE(closed(form)) << visibleMessage().toStdString();
    closeMessages();
    ASSERT_EQ(codes.count(), 0);

    conference_item created;
    ASSERT_TRUE(fetch("r-1", created));
    EXPECT_EQ(created.title, "Design");
    EXPECT_EQ(created.startTime, std::to_string(*ReservationForm::localMillis(day, QTime(10, 30))));
    EXPECT_EQ(created.lengthTime, 7200u);
    EXPECT_EQ(created.ownerPassword.size(), 8u);
    EXPECT_EQ(created.cycle, 1u);
    EXPECT_EQ(created.cycleDmy, 1u);
    EXPECT_EQ(created.cycleEndDay, std::to_string(*ReservationForm::localMillis(day.addDays(28), QTime(10, 30))));

    // Edited unchanged: equal at the service, and no second meeting.
    form = new ReservationMeetWidget("alice");
    form->setEditConference(created);
    form->show();
    form->commit();
    ASSERT_TRUE(closed(form));
    conference_item edited;
    ASSERT_TRUE(fetch("r-1", edited));
    for (auto field :
         {&conference_item::title, &conference_item::startTime, &conference_item::meetPassword,
          &conference_item::ownerPassword, &conference_item::cycleStartPre, &conference_item::cycleEndDay}) {
        EXPECT_EQ(edited.*field, created.*field);
    }
    EXPECT_EQ(edited.lengthTime, created.lengthTime);
    EXPECT_EQ(edited.cycle, created.cycle);
    EXPECT_EQ(edited.cycleDmy, created.cycleDmy);

    // Too large a request is refused with its message; the meeting stays as
    // it was, and the next Commit still edits it.
    form = new ReservationMeetWidget("alice");
    form->setEditConference(edited);
    form->show();
    form->findChild<QLineEdit *>("edtMeetSubject")->setText("Design2");
    form->findChild<QLineEdit *>("edtMaxVideoNum")->setText("10");
    form->commit();
    ASSERT_FALSE(closed(form));
    ASSERT_EQ(codes.count(), 1);
    EXPECT_EQ(codes[0][0].toInt(), 413);
    ASSERT_TRUE(fetch("r-1", edited));
    EXPECT_EQ(edited.title, "Design");
    form->findChild<QLineEdit *>("edtMaxVideoNum")->setText("4");
    form->commit();
    ASSERT_TRUE(closed(form));
    ASSERT_TRUE(fetch("r-1", edited));
    EXPECT_EQ(edited.title, "Design2");
    conference_item none;
    EXPECT_FALSE(fetch("r-2", none));

    // Deleted through its card.
    DetailReservationWidget card;
    showOnCard(card, edited);
    deleteThroughCard(card);
    EXPECT_FALSE(fetch("r-1", none));

    // A running meeting: its edit shows the service's message and its
    // delete fails visibly.
    // Tomorrow, so that a run late in the day still finds a start time.
    form = new ReservationMeetWidget("alice");
    form->show();
    form->findChild<QLineEdit *>("edtMeetSubject")->setText("Standup");
    form->findChild<QAbstractButton *>("btnRight")->click();
    form->findChild<QComboBox *>("intervalComboBox")->setCurrentText("09:00");
    form->commit();
    ASSERT_TRUE(closed(form));
    conference_item standup;
    ASSERT_TRUE(fetch("r-2", standup));
    ASSERT_EQ(facade->JoinConference(standup.cNumber, standup.meetPassword), 0);
    form = new ReservationMeetWidget("alice");
    form->setEditConference(standup);
    form->show();
    form->findChild<QLineEdit *>("edtMeetSubject")->setText("Standup2");
    form->commit();
    EXPECT_FALSE(closed(form));
    ASSERT_EQ(codes.count(), 2);
    EXPECT_EQ(codes[1][0].toInt(), 426);
    EXPECT_TRUE(
        CGlobalInstance::getErrorByCode(426).startsWith("The conference began immediately, can not be modified"));
    showOnCard(card, standup);
    deleteThroughCard(card);
    EXPECT_EQ(visibleMessage(), "The meeting could not be deleted");
    ASSERT_TRUE(fetch("r-2", standup));
    EXPECT_EQ(standup.title, "Standup");

    closeMessages();
    delete form.data();
    facade->LeaveConference();
    facade->Logout();
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
}

#include "reservation_service_test.moc"
