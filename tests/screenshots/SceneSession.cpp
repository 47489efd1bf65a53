// GUI thread.
#include "SceneSession.h"

#include "CGlobalInstance.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "VideoWidget.h"

#include <QApplication>

#include <QString>

#include "tavro_test/conference_service.h"

namespace screenshots {

// Hides the login widget before and after signing in and makes the new window the global main
// window; a session stored under a different login name is logged out first, so only a missing or
// mismatched session triggers a fresh Login with the service's HTTPS address.
MainWindow *signedInMainWindow(SceneContext &ctx, const std::string &login, const std::string &password)
{
    tavro_test::ConferenceService &service = ctx.service();
    TavroInterface *facade = CGlobalInstance::getInterface();
    const std::string server = "127.0.0.1:" + std::to_string(service.httpsPort());
    auto *window = new MainWindow(nullptr);
    window->loginWidget()->hide();
    CGlobalInstance::setMainWindow(window);
    if (g_isLogin && CGlobalInstance::sessionText(&user_session::loginName) != login) {
        facade->Logout();
        g_isLogin = false;
    }
    if (!g_isLogin) {
        CGlobalInstance::setSessionText(&user_session::server, server);
        CGlobalInstance::setSessionText(&user_session::loginName, login);
        CGlobalInstance::setSessionText(&user_session::password, password);
        // The new window got no login signals of its own, so an already kept session is replayed
        // to it as the conference id and photo URL signals.
        facade->Login(server, login, password, server);
    } else {
        emit window->sigSetConferenceInfo(CGlobalInstance::meetingText(&meeting_info::conferenceId));
        emit window->sigDownloadImage(QString::fromStdString(CGlobalInstance::sessionText(&user_session::photoUrl)));
    }
    window->loginWidget()->hide();
    return window;
}

VideoWidget *joinedDemoRoom(SceneContext &ctx)
{
    signedInMainWindow(ctx, "alice", "alice-demo");
    TavroInterface *facade = CGlobalInstance::getInterface();
    CGlobalInstance::refreshDevices();
    int result = facade->JoinConference("9000001", "");
    // While JoinConference answers -2, each check of the wait calls it again; the wait is bounded,
    // so the result may still be -2 when it ends.
    ctx.waitUntil([&] {
        if (result == -2) {
            result = facade->JoinConference("9000001", "");
        }
        return result != -2;
    });
    VideoWidget *view = nullptr;
    // Takes the first top-level VideoWidget; the list order decides which one if several exist.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<VideoWidget *>(widget)) {
            view = found;
            break;
        }
    }
    if (view == nullptr) {
        return nullptr;
    }
    view->move(60, 90);
    // Counts listed users with a non-empty camera ssrc and waits for exactly three; the wait is
    // bounded and its result is ignored, so the view is returned either way.
    ctx.waitUntil([] {
        int cameras = 0;
        for (const auto &entry : CGlobalInstance::getUserList()) {
            cameras += entry.second.video.ssrc.empty() ? 0 : 1;
        }
        return cameras == 3;
    });
    return view;
}

void pushStage(SceneContext &ctx, const std::string &stageJid, const std::string &ssrc, int splitScreen,
               const std::string &pieces)
{
    tavro_test::ConferenceService &service = ctx.service();
    const std::vector<int> open = service.connections();
    // Without an open connection nothing is pushed; otherwise the last connection the service
    // lists gets the stanza, which always says screen="false".
    if (open.empty()) {
        return;
    }
    const std::string own = CGlobalInstance::sessionText(&user_session::userJid);
    service.push(open.back(),
                 "<message xmlns=\"jabber:client\" type=\"groupchat\" from=\"focus@auth.127.0.0.1/focus\" to=\"" + own +
                     "\"><body xmlns=\"http://igniterealtime.org/protocol/stage\" jid=\"" + stageJid +
                     "\" screen=\"false\"/><ssrc xmlns=\"http://igniterealtime.org/protocol/streamssrc\">" + ssrc +
                     "</ssrc><splitScreen xmlns=\"http://igniterealtime.org/protocol/splitScreen\">" +
                     std::to_string(splitScreen) +
                     "</splitScreen><display xmlns=\"http://igniterealtime.org/protocol/display\">" + pieces +
                     "</display></message>");
}

// Users are matched by the list's key, e.g. resource "ep-demo-grace" listed with ssrc "5" gives
// "ep-demo-grace_5"; an unlisted resource gives "ep-demo-grace_0".
std::string pieceOf(const std::string &resource)
{
    for (const auto &entry : CGlobalInstance::getUserList()) {
        if (entry.first == resource) {
            return entry.first + "_" + entry.second.video.ssrc;
        }
    }
    return resource + "_0";
}

std::string ownPiece()
{
    // The own piece is never looked up: it is the resource of the session's own jid with "_0".
    return CGlobalInstance::getResource(CGlobalInstance::sessionText(&user_session::userJid)) + "_0";
}

} // namespace screenshots
