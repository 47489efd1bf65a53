// Scenes of the main window: each page, the user menu and the contacts menu,
// signed in to the demo service as the demo user. GUI thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "CGlobalInstance.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "QBaseContactsWidget.h"
#include "QRoundLabel.h"
#include "Sqlite3.h"

#include <QDateTime>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "tavro_test/conference_service.h"

namespace {

// The main window signed in as the demo user (its colleagues in the
// contacts, some online), on `page`, with its picture and lists loaded.
MainWindow *signedInAsDemoUser(screenshots::SceneContext &ctx, int page)
{
    MainWindow *window = screenshots::signedInMainWindow(ctx, "demo", "demo-demo");
    auto *avatar = window->findChild<QRoundLabel *>(QStringLiteral("lblImage"));
    ctx.waitUntil([avatar] { return !avatar->roundPixmap().isNull(); });
    window->move(300, 120);
    window->show();
    window->loginWidget()->hide();
    window->selectPage(page);
    return window;
}

// A few calls of the demo user, as the call records would have stored them.
void storeRecentCalls()
{
    Sqlite3 *db = Sqlite3::Instance();
    db->deleteRecents();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const struct {
        const char *id, *name;
        int duration;
        qint64 ago;
        int type;
    } calls[] = {
        {"10005", "Erin", 0, 26 * 3600, 0},
        {"10004", "Dave", 95, 5 * 3600, 1},
        {"10003", "Carol", 640, 3600, 0},
    };
    for (const auto &c : calls) {
        RECENTITEM item;
        item.room = QString::fromStdString(CGlobalInstance::meetingText(&meeting_info::conferenceId));
        item.userid = c.id;
        item.username = c.name;
        item.duration = c.duration;
        item.starttime = now - c.ago;
        item.calltype = c.type;
        db->insertRecentsTable(item);
    }
}

} // namespace

TAVRO_SCREENSHOT_SCENE(main_home)
{
    return signedInAsDemoUser(ctx, 0);
}

TAVRO_SCREENSHOT_SCENE(main_meet)
{
    MainWindow *window = signedInAsDemoUser(ctx, 1);
    auto *list = window->findChild<QListWidget *>(QStringLiteral("meetListWidget"));
    ctx.waitUntil([list] { return list->count() > 0; });
    return window;
}

TAVRO_SCREENSHOT_SCENE(main_reservation)
{
    MainWindow *window = signedInAsDemoUser(ctx, 2);
    auto *list = window->findChild<QListWidget *>(QStringLiteral("reservationListWidget"));
    ctx.waitUntil([list] { return list->count() > 0; }, std::chrono::milliseconds(3000));
    return window;
}

TAVRO_SCREENSHOT_SCENE(main_recents)
{
    MainWindow *window = signedInAsDemoUser(ctx, 0);
    storeRecentCalls();
    window->selectPage(3);
    return window;
}

TAVRO_SCREENSHOT_SCENE(main_contacts)
{
    MainWindow *window = signedInAsDemoUser(ctx, 4);
    QListWidget *list = window->contactsWidget()->listWidget();
    ctx.waitUntil([list] { return list->count() > 0; });
    return window;
}

// The user menu open under the name; the picture is the union of the
// window and its menu.
TAVRO_SCREENSHOT_SCENE(main_user_menu)
{
    MainWindow *window = signedInAsDemoUser(ctx, 0);
    auto *name = window->findChild<QPushButton *>(QStringLiteral("btnName"));
    window->userMenu()->popup(name->mapToGlobal(QPoint(0, name->height())));
    return nullptr;
}

// The contacts page's menu, as a right press over the page opens it.
TAVRO_SCREENSHOT_SCENE(main_contacts_menu)
{
    MainWindow *window = signedInAsDemoUser(ctx, 4);
    window->contactsMenu()->popup(window->mapToGlobal(QPoint(180, 260)));
    return nullptr;
}
