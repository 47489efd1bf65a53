// Scenes of calls between users: the incoming pop-up (audio, video, a caller
// with a long name, many callers at once), the outgoing window (ringing, busy, refused, a callee
// with a long name) and the recent calls after them,
// signed in to the demo service as the demo user, whose contacts include
// the demo accounts that answer calls. GUI thread.
#include "SceneSession.h"
#include "Screenshots.h"

#include "CGlobalInstance.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "QBaseContactsWidget.h"
#include "RingCallWidget.h"
#include "RingingWidget.h"
#include "Sqlite3.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>

#include <string>
#include <vector>

namespace {

MainWindow *demoWindow(screenshots::SceneContext &ctx)
{
    MainWindow *window = screenshots::signedInMainWindow(ctx, "demo", "demo-demo");
    window->move(300, 120);
    // The contacts page loads the names that the pop-ups show.
    window->selectPage(4);
    QListWidget *list = window->contactsWidget()->listWidget();
    ctx.waitUntil([list] { return list->count() > 0; });
    return window;
}

std::string domainOfSession()
{
    const std::string own = CGlobalInstance::sessionText(&user_session::userJid);
    const std::string rest = own.substr(own.find('@') + 1);
    return rest.substr(0, rest.find('/'));
}

RingCallWidget *incoming(screenshots::SceneContext &ctx, const std::string &userId, int callType)
{
    MainWindow *window = demoWindow(ctx);
    const std::string from = userId + "@" + domainOfSession() + "/demo-call";
    window->slotRingCall(from, "invite", "", "Demo User", callType, 0, "");
    RingCallWidget *popup = nullptr;
    ctx.waitUntil([&popup] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<RingCallWidget *>(w); p != nullptr && p->isVisible()) {
                popup = p;
            }
        }
        return popup != nullptr;
    });
    ctx.setSettleTime(std::chrono::milliseconds(1400)); // the slide ends
    return popup;
}

// Calls a demo account as a contact row does: the invite, then the window.
RingingWidget *calling(MainWindow *window, const std::string &userId, const std::string &name, int callType)
{
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    CGlobalInstance::getInterface()->RingCall(userId, "invite", "", name, callType, 0, std::to_string(now),
                                              CGlobalInstance::meetingText(&meeting_info::meetPassword));
    window->slotRinging(userId, callType, name, now);
    RingingWidget *ringing = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *r = qobject_cast<RingingWidget *>(w); r != nullptr && r->isVisible() && r->userId() == userId) {
            ringing = r;
        }
    }
    if (ringing != nullptr) {
        ringing->move(700, 300);
    }
    return ringing;
}

// The outgoing window once the answer arrived (it closes 2 s later).
QWidget *answered(screenshots::SceneContext &ctx, const std::string &userId, const std::string &name)
{
    MainWindow *window = demoWindow(ctx);
    RingingWidget *ringing = calling(window, userId, name, 0);
    if (ringing == nullptr) {
        return nullptr;
    }
    auto *text = ringing->findChild<QLabel *>(QStringLiteral("lblWaiting"));
    const QString waiting = text->text();
    QPointer<RingingWidget> alive = ringing;
    ctx.waitUntil([&] { return alive.isNull() || text->text() != waiting; });
    ctx.setSettleTime(std::chrono::milliseconds(100));
    return alive.data();
}

} // namespace

TAVRO_SCREENSHOT_SCENE(ring_incoming_audio)
{
    return incoming(ctx, "10021", 1);
}

TAVRO_SCREENSHOT_SCENE(ring_incoming_video)
{
    return incoming(ctx, "10003", 0);
}

// A caller outside the contacts is named by its user id, here 89 characters.
TAVRO_SCREENSHOT_SCENE(ring_incoming_long_name)
{
    return incoming(ctx, "Maximiliana-Alexandrina-Konstantinopoulou-Wolfeschlegelsteinhausenbergerdorff-von-Ostheim",
                    1);
}

// Every contact of the demo user calls at once: as many pop-ups ring as the
// column at the right edge of the screen holds, the other calls wait, and
// the main window stays free. The picture holds every window shown.
TAVRO_SCREENSHOT_SCENE(ring_incoming_many)
{
    MainWindow *window = demoWindow(ctx);
    window->show();
    const std::string domain = domainOfSession();
    const std::vector<contact_item> contacts = window->contactList();
    for (const contact_item &contact : contacts) {
        window->slotRingCall(contact.mUserId + "@" + domain + "/pc", "invite", "", "Demo User", 0, 0, "");
    }
    // Until every slide has ended.
    ctx.waitUntil([] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *slide = qobject_cast<RingCallWidget *>(w) != nullptr ? w->findChild<QPropertyAnimation *>() : nullptr;
            if (w->isVisible() && slide != nullptr && slide->state() != QAbstractAnimation::Stopped) {
                return false;
            }
        }
        return true;
    });
    return nullptr;
}

TAVRO_SCREENSHOT_SCENE(ringing_calling)
{
    MainWindow *window = demoWindow(ctx);
    return calling(window, "10024", "Nora Silent", 1);
}

// A callee whose name is as long as the library lets one be (256 characters).
TAVRO_SCREENSHOT_SCENE(ringing_calling_long_name)
{
    MainWindow *window = demoWindow(ctx);
    std::string name;
    while (name.size() < 256) {
        name += "Maximiliana Alexandrina Konstantinopoulou Wolfeschlegelsteinhausenbergerdorff von Ostheim ";
    }
    return calling(window, "10024", name.substr(0, 256), 1);
}

TAVRO_SCREENSHOT_SCENE(ringing_busy)
{
    return answered(ctx, "10022", "Bill Busy");
}

TAVRO_SCREENSHOT_SCENE(ringing_rejected)
{
    return answered(ctx, "10023", "Rita Refuse");
}

// The recent calls after a busy and a refused call.
TAVRO_SCREENSHOT_SCENE(ringing_recents)
{
    Sqlite3::Instance()->deleteRecents();
    MainWindow *window = demoWindow(ctx);
    const std::pair<const char *, const char *> peers[] = {{"10022", "Bill Busy"}, {"10023", "Rita Refuse"}};
    for (const auto &peer : peers) {
        calling(window, peer.first, peer.second, 1);
        ctx.waitUntil([window, &peer] { return window->callRecords().count(peer.first) == 0; });
    }
    window->show();
    window->selectPage(3);
    return window;
}
