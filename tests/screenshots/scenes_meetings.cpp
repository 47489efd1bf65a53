// Scenes of the meeting pages: the Meet and Reservation pages signed in to
// the demo service, the detail card beside the main window, the join dialog
// and the personal meeting settings. GUI thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "CGlobalInstance.h"
#include "DetailWidget.h"
#include "JoinMeetWidget.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "MeetItem.h"
#include "MeetSetWidget.h"
#include "MessageBox.h"
#include "SystemTray.h"

#include <QBaseLineEdit.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include "tavro_test/conference_service.h"

namespace {

QListWidget *listOf(MainWindow *window, const char *name)
{
    return window->findChild<QListWidget *>(QLatin1String(name));
}

// The main window signed in as the demo user alice, on the given page, its
// lists loaded from the demo service.
MainWindow *signedIn(screenshots::SceneContext &ctx, int page)
{
    MainWindow *window = screenshots::signedInMainWindow(ctx, "alice", "alice-demo");
    window->move(200, 120);
    window->show();
    window->loginWidget()->hide();
    window->selectPage(page);
    QListWidget *list = listOf(window, page == 1 ? "meetListWidget" : "reservationListWidget");
    ctx.waitUntil([list] { return list->count() > 0; });
    return window;
}

// Presses the first row of the Meet list whose number is `number`.
void pressRow(MainWindow *window, const QString &number)
{
    QListWidget *list = listOf(window, "meetListWidget");
    for (int i = 0; i < list->count(); ++i) {
        auto *row = qobject_cast<MeetItem *>(list->itemWidget(list->item(i)));
        auto *id = row != nullptr ? row->findChild<QLabel *>(QStringLiteral("lblMeetId")) : nullptr;
        if (id != nullptr && id->text() == number) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(row, &press);
            return;
        }
    }
}

} // namespace

TAVRO_SCREENSHOT_SCENE(meetings_meet_page)
{
    MainWindow *window = signedIn(ctx, 1);
    return window;
}

TAVRO_SCREENSHOT_SCENE(meetings_reservation_page)
{
    MainWindow *window = signedIn(ctx, 2);
    return window;
}

TAVRO_SCREENSHOT_SCENE(meetings_meet_page_next_day)
{
    MainWindow *window = signedIn(ctx, 1);
    window->onMeetNextDay();
    ctx.waitUntil([window] { return listOf(window, "meetListWidget")->count() > 1; });
    return window;
}

// The next Wednesday (today on a Wednesday), the widest day name in
// English, on both pages.
static QDate nextWednesday()
{
    const QDate today = QDate::currentDate();
    return today.addDays((Qt::Wednesday - today.dayOfWeek() + 7) % 7);
}

TAVRO_SCREENSHOT_SCENE(meetings_meet_page_wednesday)
{
    MainWindow *window = signedIn(ctx, 1);
    window->onDatePicked(nextWednesday());
    return window;
}

TAVRO_SCREENSHOT_SCENE(meetings_reservation_page_wednesday)
{
    MainWindow *window = signedIn(ctx, 2);
    window->onDatePicked(nextWednesday());
    return window;
}

// The card of a meeting that starts within minutes: Start is enabled.
TAVRO_SCREENSHOT_SCENE(meetings_detail_card)
{
    MainWindow *window = signedIn(ctx, 1);
    pressRow(window, QStringLiteral("9000004"));
    ctx.waitUntil([window] { return window->detailWidget() != nullptr && window->detailWidget()->isVisible(); });
    return nullptr;
}

// The card of the personal meeting: its type instead of a time.
TAVRO_SCREENSHOT_SCENE(meetings_detail_card_fixed)
{
    MainWindow *window = signedIn(ctx, 1);
    pressRow(window, QStringLiteral("8000001"));
    ctx.waitUntil([window] { return window->detailWidget() != nullptr && window->detailWidget()->isVisible(); });
    return nullptr;
}

// A card of a later meeting standing left of a window at the right edge.
TAVRO_SCREENSHOT_SCENE(meetings_detail_card_left)
{
    MainWindow *window = signedIn(ctx, 1);
    window->move(1920 - window->width(), 120);
    window->onMeetNextDay();
    ctx.waitUntil([window] { return listOf(window, "meetListWidget")->count() > 1; });
    pressRow(window, QStringLiteral("9000002"));
    ctx.waitUntil([window] { return window->detailWidget() != nullptr && window->detailWidget()->isVisible(); });
    return nullptr;
}

TAVRO_SCREENSHOT_SCENE(meetings_join_dialog)
{
    auto *dialog = new JoinMeetWidget(nullptr);
    dialog->show();
    return dialog;
}

TAVRO_SCREENSHOT_SCENE(meetings_join_dialog_filled)
{
    auto *dialog = new JoinMeetWidget(nullptr);
    dialog->findChild<QBaseLineEdit *>(QStringLiteral("edtJoinMeetId"))->setText(QStringLiteral("9000002"));
    dialog->findChild<QBaseLineEdit *>(QStringLiteral("edtJoinMeetPw"))->setText(QStringLiteral("2468"));
    dialog->show();
    return dialog;
}

// A password holding a character that no stanza can hold (pasted): marked
// as it is typed; Join refuses it and the dialog stays open.
TAVRO_SCREENSHOT_SCENE(meetings_join_dialog_refused)
{
    auto *dialog = new JoinMeetWidget(nullptr);
    dialog->findChild<QBaseLineEdit *>(QStringLiteral("edtJoinMeetId"))->setText(QStringLiteral("9000002"));
    dialog->findChild<QBaseLineEdit *>(QStringLiteral("edtJoinMeetPw"))
        ->setText(QStringLiteral("24") + QChar(0x0001) + QStringLiteral("68"));
    dialog->show();
    dialog->findChild<QPushButton *>(QStringLiteral("btnJoinMeet"))->click();
    // The message box closed with OK: the dialog as the user sees it then.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            widget->close();
        }
    }
    return dialog;
}

TAVRO_SCREENSHOT_SCENE(meetings_personal_settings)
{
    MainWindow *window = signedIn(ctx, 1);
    window->hide();
    auto *dialog = new MeetSetWidget(CGlobalInstance::meetingText(&meeting_info::conferenceId), nullptr);
    dialog->show();
    return dialog;
}
