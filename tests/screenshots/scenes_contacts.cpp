// Scenes of the contacts: the contacts page with its rows, the recent calls,
// the profile card, the add-contact window with results, and each page of the
// preferences window. Signed in to the demo service as the demo user. GUI
// thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "AddContactsWidget.h"
#include "CGlobalInstance.h"
#include "ContactItem.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "PreferencesWidget.h"
#include "ProfileWidget.h"
#include "QBaseContactsWidget.h"
#include "QRoundLabel.h"
#include "Sqlite3.h"
#include "ui_AddContactsWidget.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

MainWindow *demoUserOnPage(screenshots::SceneContext &ctx, int page)
{
    MainWindow *window = screenshots::signedInMainWindow(ctx, "demo", "demo-demo");
    window->move(300, 120);
    window->show();
    window->loginWidget()->hide();
    window->selectPage(page);
    return window;
}

// Waits until every row of the list has its picture (or the stand-in).
void waitForPictures(screenshots::SceneContext &ctx, QListWidget *list)
{
    ctx.waitUntil([list] { return list->count() > 0; });
    ctx.settle(std::chrono::milliseconds(1500));
}

template <typename T>
T *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// Online and offline colleagues, a CJK name, one without a picture.
TAVRO_SCREENSHOT_SCENE(contacts_page)
{
    g_showOffline = true; // offline colleagues too, in grey
    MainWindow *window = demoUserOnPage(ctx, 4);
    waitForPictures(ctx, window->contactsWidget()->listWidget());
    g_showOffline = false; // as the other scenes expect it
    return window;
}

// A recent call of every kind: missed, outgoing, incoming, CJK, no picture,
// and a name too long for its row.
TAVRO_SCREENSHOT_SCENE(recents_page)
{
    MainWindow *window = demoUserOnPage(ctx, 0);
    Sqlite3 *db = Sqlite3::Instance();
    db->deleteRecents();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const struct {
        const char *id, *name;
        int duration;
        qint64 ago;
        int type;
    } calls[] = {
        {"10007", "Joanna Featherstonehaugh-Cholmondeley", 310, 4 * 24 * 3600, 1},
        {"10010", "Nina", 0, 3 * 24 * 3600, 1},
        {"Lee2A", "\xe6\x9d\x8e\xe6\x98\x8e", 3725, 26 * 3600, 0},
        {"10005", "Erin", 0, 5 * 3600, 0},
        {"10004", "Dave", 95, 2 * 3600, 1},
        {"10003", "Carol", 640, 1800, 0},
    };
    for (const auto &c : calls) {
        RECENTITEM item;
        item.room = QString::fromStdString(CGlobalInstance::meetingText(&meeting_info::conferenceId));
        item.userid = c.id;
        item.username = QString::fromUtf8(c.name);
        item.duration = c.duration;
        item.starttime = now - c.ago;
        item.calltype = c.type;
        db->insertRecentsTable(item);
    }
    window->selectPage(3);
    auto *list = window->findChild<QListWidget *>(QStringLiteral("recentsListWidget"));
    if (list != nullptr) {
        waitForPictures(ctx, list);
    } else {
        ctx.settle(std::chrono::milliseconds(1500));
    }
    return window;
}

TAVRO_SCREENSHOT_SCENE(profile)
{
    MainWindow *window = demoUserOnPage(ctx, 0);
    window->showProfile();
    auto *card = topLevel<ProfileWidget>();
    if (card == nullptr) {
        return nullptr;
    }
    card->move(500, 300);
    ctx.settle(std::chrono::milliseconds(1500)); // the picture
    return card;
}

// Typed "a": the matches of the demo data under the field.
TAVRO_SCREENSHOT_SCENE(add_contact_results)
{
    MainWindow *window = demoUserOnPage(ctx, 4);
    window->showAddContact();
    auto *add = topLevel<AddContactsWidget>();
    if (add == nullptr) {
        return nullptr;
    }
    add->move(500, 300);
    // Typed as the user types it: a hand edit starts the search.
    add->form()->edtContactName->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(add->form()->edtContactName, &press);
    ctx.waitUntil([add] { return add->resultList()->isVisible() && add->resultList()->count() > 0; });
    // The pointer on the second result, which the list marks.
    QListWidget *results = add->resultList();
    if (results->count() > 1) {
        const QRect second = results->visualItemRect(results->item(1));
        const QPoint onSecond = results->viewport()->mapToGlobal(second.center());
        // Moved twice: a list filled again since the first move marks the
        // row on the next.
        QCursor::setPos(onSecond - QPoint(4, 0));
        ctx.settle(std::chrono::milliseconds(500));
        QCursor::setPos(onSecond);
        ctx.settle(std::chrono::milliseconds(300));
    }
    return add;
}

// Carol, already a contact, chosen and added again: the message over the
// window, which stays open.
TAVRO_SCREENSHOT_SCENE(add_contact_already)
{
    MainWindow *window = demoUserOnPage(ctx, 4);
    ctx.waitUntil([window] { return window->contactsWidget()->listWidget()->count() > 0; });
    window->showAddContact();
    auto *add = topLevel<AddContactsWidget>();
    if (add == nullptr) {
        return nullptr;
    }
    window->hide();
    add->move(500, 300);
    add->form()->edtContactName->setText(QStringLiteral("Carol"));
    ctx.waitUntil([add] { return add->resultList()->isVisible() && add->resultList()->count() > 0; });
    add->resultList()->setCurrentRow(0);
    add->form()->btnAddContact->click();
    ctx.setSettleTime(std::chrono::milliseconds(500));
    return nullptr;
}

namespace {

PreferencesWidget *preferencesOn(const char *pageButton)
{
    CGlobalInstance::getInterface();
    auto *window = new PreferencesWidget(nullptr);
    window->move(600, 250);
    window->show();
    if (pageButton != nullptr) {
        window->findChild<QToolButton *>(QLatin1String(pageButton))->click();
    }
    return window;
}

} // namespace

TAVRO_SCREENSHOT_SCENE(preferences_general)
{
    return preferencesOn(nullptr);
}

// The microphone test running on the sound server's input.
TAVRO_SCREENSHOT_SCENE(preferences_audio)
{
    PreferencesWidget *window = preferencesOn("btnPreferencesAudio");
    window->findChild<QPushButton *>(QStringLiteral("btnTestMicphone"))->click();
    ctx.setSettleTime(std::chrono::milliseconds(800));
    return window;
}

// The camera preview drawn by the media engine into the preview area.
TAVRO_SCREENSHOT_SCENE(preferences_video)
{
    PreferencesWidget *window = preferencesOn("btnPreferencesVideo");
    ctx.setSettleTime(std::chrono::milliseconds(1500));
    return window;
}
