// MainWindow: the conference window's wiring. The main window keeps no
// pointer to the conference window: the connections made here are the only
// link, and they end when the window deletes itself on close.
#include "MainWindow.h"

#include "QStaticsWidget.h"
#include "SystemTray.h"
#include "VideoWidget.h"

#include <QMetaType>
#include <QPointer>

#include <string>

VideoWidget *VideoWidget::createForMainWindow(QObject *mainWindow)
{
    auto *view = new VideoWidget(nullptr);
    qRegisterMetaType<std::string>("std::string");

    QObject *const self = mainWindow;
    connect(view, SIGNAL(sigMessageBox(int)), self, SLOT(slotMessageBox(int)));
    connect(self, SIGNAL(sigLeaveConference()), view, SLOT(slotLeaveConference()));
    connect(self, SIGNAL(sigChangeNickname(std::string)), view, SLOT(slotChangeNickname(std::string)));
    connect(self, SIGNAL(sigChat(std::string, std::string)), view, SLOT(slotChatMessage(std::string, std::string)));
    connect(view, SIGNAL(sigChatSent(QString)), self, SLOT(slotChatSent(QString)));
    connect(self, SIGNAL(sigNotifyRecord(bool)), view, SIGNAL(sigNotifyRecord(bool)));

    // Participant events are raised on the signalling thread and queued.
    qRegisterMetaType<user_info>("user_info");

    connect(self, SIGNAL(sigAddUser(user_info)), view, SIGNAL(sigAddUser(user_info)));
    connect(self, SIGNAL(sigRemoveUser(std::string)), view, SLOT(slotRemoveUser(std::string)));
    connect(self, SIGNAL(sigGrantAdmin()), view, SIGNAL(sigGrantAdmin()));
    connect(self, SIGNAL(sigKickout()), view, SLOT(slotLeaveConference()));
    connect(self, SIGNAL(sigMuteAudio(bool)), view, SIGNAL(sigMuteAudio(bool)));
    connect(self, SIGNAL(sigMuteVideo(std::string, bool)), view, SIGNAL(sigMuteVideo(std::string, bool)));
    connect(self, SIGNAL(sigLockConference(bool)), view, SIGNAL(sigLockConference(bool)));
    connect(self, SIGNAL(sigNotice(int)), view, SLOT(slotNotice(int)));
    connect(self, SIGNAL(sigShowSubWidget(std::string, bool, std::string, int, std::string)), view,
            SLOT(slotShowSubWidget(std::string, bool, std::string, int, std::string)));
    connect(self, SIGNAL(sigGetInit()), view, SIGNAL(sigGetInit()));
    connect(self, SIGNAL(sigShowVideoWidget(bool)), view, SLOT(slotShowWidget(bool)));
    connect(self, SIGNAL(sigUpdateLayout()), view, SIGNAL(sigUpdateLayout()));
    connect(self, SIGNAL(sigHandsUp(std::string, std::string, std::string)), view,
            SIGNAL(sigHandsUp(std::string, std::string, std::string)));
    connect(self, SIGNAL(sigSip(std::string)), view, SIGNAL(sigSip(std::string)));
    connect(self, SIGNAL(sigTransferModerator(std::string)), view, SLOT(slotTranferModerator(std::string)));
    connect(self, SIGNAL(sigAnnotate(std::string, std::string, std::string)), view,
            SLOT(slotAnnotate(std::string, std::string, std::string)));
    connect(self, SIGNAL(sigLostModerator(bool)), view, SIGNAL(sigLostModerator(bool)));
    connect(self, SIGNAL(sigMacVideoWidget()), view, SLOT(slotMacVideoWidget()));
    // Statistics reports feed the overlay, which keeps the last one of each
    // participant for the tile it moves to.
    if (view->staticsWidget() != nullptr) {
        connect(self, SIGNAL(sigStat(std::string, int, int)), view->staticsWidget(),
                SLOT(slotStat(std::string, int, int)));
    }
    return view;
}

void MainWindow::initVideoWidget()
{
    VideoWidget *view = VideoWidget::createForMainWindow(this);
    // A language switch from the tray reaches the conference window too.
    if (systemTray() != nullptr) {
        connect(systemTray(), SIGNAL(sigTranslatorLanguage()), view, SIGNAL(sigTranslatorLanguage()));
    }

    // Two requests that nothing raises today; bound with the view as the
    // context, so they end with it instead of reaching a deleted window.
    connect(this, &MainWindow::sigActiveVideoWidget, view, [view] {
        view->activateWindow();
        view->raise();
    });
    connect(this, &MainWindow::sigMinOrHideVideoWidget, view, [view](bool isHide) {
        if (isHide) {
            view->hide();
        } else {
            view->showMinimized();
        }
    });

    view->showWidget();
}
