// Scenes of the reservations: the meeting form (new, repeating with the end
// day's calendar open, editing a demo meeting), the reservation card beside
// the main window, and the date picker open on both list pages, also after
// the other language was chosen (it applies at the next start). Signed in to
// the demo service as alice. GUI thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "CGlobalInstance.h"
#include "CalendarWidget.h"
#include "DetailReservationWidget.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "MeetItem.h"
#include "MessageBox.h"
#include "ReservationMeetWidget.h"
#include "SystemTray.h"

#include "tavro_test/demo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

namespace {

MainWindow *onPage(screenshots::SceneContext &ctx, int page)
{
    MainWindow *window = screenshots::signedInMainWindow(ctx, "alice", "alice-demo");
    window->move(200, 120);
    window->show();
    window->loginWidget()->hide();
    window->selectPage(page);
    auto *list = window->findChild<QListWidget *>(page == 1 ? "meetListWidget" : "reservationListWidget");
    ctx.waitUntil([list] { return list->count() > 0; });
    return window;
}

// Keeps a pop-up open for the picture: its close check wants the pointer
// over it.
void pointAt(CalendarWidget *calendar)
{
    if (calendar != nullptr) {
        QCursor::setPos(calendar->screenRect().center());
    }
}

ReservationMeetWidget *newForm()
{
    auto *form = new ReservationMeetWidget(
        QString::fromStdString(CGlobalInstance::sessionText(&user_session::userName)));
    form->move(600, 150);
    form->show();
    return form;
}

// The reservation page turned to the day of the demo meeting `number`.
void showDayOf(screenshots::SceneContext &ctx, MainWindow *window, const std::string &number)
{
    for (const auto &meeting : tavro_test::demoData().meetings) {
        if (meeting.number != number) {
            continue;
        }
        const QDate day = QDateTime::fromSecsSinceEpoch(meeting.startTime).date();
        for (qint64 i = QDate::currentDate().daysTo(day); i > 0; --i) {
            window->onReservationNextDay();
        }
    }
    auto *list = window->findChild<QListWidget *>("reservationListWidget");
    ctx.waitUntil([list, number] {
        for (int i = 0; i < list->count(); ++i) {
            auto *row = qobject_cast<MeetItem *>(list->itemWidget(list->item(i)));
            auto *id = row != nullptr ? row->findChild<QLabel *>("lblMeetId") : nullptr;
            if (id != nullptr && id->text() == QString::fromStdString(number)) {
                return true;
            }
        }
        return false;
    });
}

// The reservation card of the row whose number is `number`.
void openCard(screenshots::SceneContext &ctx, MainWindow *window, const QString &number)
{
    auto *list = window->findChild<QListWidget *>("reservationListWidget");
    for (int i = 0; i < list->count(); ++i) {
        auto *row = qobject_cast<MeetItem *>(list->itemWidget(list->item(i)));
        auto *id = row != nullptr ? row->findChild<QLabel *>("lblMeetId") : nullptr;
        if (id != nullptr && id->text() == number) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(row, &press);
        }
    }
    ctx.waitUntil([window] {
        return window->detailReservationWidget() != nullptr && window->detailReservationWidget()->isVisible();
    });
    if (window->detailReservationWidget() != nullptr) {
        QCursor::setPos(window->detailReservationWidget()->geometry().center());
    }
}

} // namespace

TAVRO_SCREENSHOT_SCENE(reservation_form_new)
{
    onPage(ctx, 2)->hide();
    return newForm();
}

// A subject holding a character that no stanza can hold (pasted): marked as
// it is typed, Commit refused with the character named.
TAVRO_SCREENSHOT_SCENE(reservation_form_subject_refused)
{
    onPage(ctx, 2)->hide();
    ReservationMeetWidget *form = newForm();
    form->findChild<QLineEdit *>(QStringLiteral("edtMeetSubject"))
        ->setText((ctx.english() ? QStringLiteral("Weekly") : QStringLiteral("周会")) + QChar(0xFFFE));
    form->findChild<QAbstractButton *>(QStringLiteral("btnReservationCommit"))->click();
    return nullptr;
}

TAVRO_SCREENSHOT_SCENE(reservation_form_repeat_calendar)
{
    onPage(ctx, 2)->hide();
    ReservationMeetWidget *form = newForm();
    form->findChild<QAbstractButton *>("periodicCheckBox")->click();
    form->findChild<QAbstractButton *>("weeklyRadioButton")->click();
    ctx.settle(std::chrono::milliseconds(200));
    form->findChild<QAbstractButton *>("btnCalendar_2")->click();
    pointAt(form->calendar());
    return form;
}

// The weekly planning of the demo data, loaded for editing.
TAVRO_SCREENSHOT_SCENE(reservation_form_edit)
{
    onPage(ctx, 2)->hide();
    conference_item meeting;
    CGlobalInstance::getInterface()->GetConferenceDetail("m-1", meeting);
    ReservationMeetWidget *form = newForm();
    form->setEditConference(meeting);
    return form;
}

// The daily stand-up, first held a week ago: its card shows today's
// occurrence, as its row does, with the repeat rule (Start is enabled from 15
// minutes before it, Edit until then).
TAVRO_SCREENSHOT_SCENE(reservation_card)
{
    MainWindow *window = onPage(ctx, 2);
    openCard(ctx, window, "9000005");
    return nullptr;
}

// The design review, tomorrow and so always more than 15 minutes ahead:
// Edit instead of Start. (The weekly planning starts within the hour, and
// once a scene has joined its room it is running and no longer listed.)
TAVRO_SCREENSHOT_SCENE(reservation_card_later)
{
    MainWindow *window = onPage(ctx, 2);
    showDayOf(ctx, window, "9000002");
    openCard(ctx, window, "9000002");
    return nullptr;
}

TAVRO_SCREENSHOT_SCENE(calendar_meet_page)
{
    MainWindow *window = onPage(ctx, 1);
    window->onMeetCalendar();
    pointAt(window->calendarWidget());
    return window;
}

TAVRO_SCREENSHOT_SCENE(calendar_reservation_page)
{
    MainWindow *window = onPage(ctx, 2);
    window->onReservationCalendar();
    pointAt(window->calendarWidget());
    return window;
}

// The other language chosen from the tray, then the next day and the date
// picker: both keep the language of the texts until the next start.
TAVRO_SCREENSHOT_SCENE(calendar_meet_page_language_chosen)
{
    MainWindow *window = onPage(ctx, 1);
    const int started = g_language;
    SystemTray *tray = window->systemTray();
    (started == 1 ? tray->chineseAction() : tray->englishAction())->trigger();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr) {
            widget->close();
        }
    }
    window->onMeetNextDay();
    window->onMeetCalendar();
    pointAt(window->calendarWidget());
    // The later scenes start in their own language.
    CGlobalInstance::setLanguage(started);
    return window;
}
