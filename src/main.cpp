// Entry of tavro_desktop: brings the program up in a fixed order, lets one
// instance run per user, and runs the event loop. GUI thread only.

#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "CrashHandler.h"
#include "Graphics.h"
#include "LogFolder.h"
#include "LogHandler.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "ProcessEnd.h"
#include "SingleApplication.h"
#include "SystemTray.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QTimer>
#include <QTranslator>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

namespace {

const char kVersion[] = "1.0.9";
const char kInstanceKey[] = "tavro_desktop_system";
const char kInstanceMessage[] = "message from other instance.";

// glibc reads the time zone once when TZ names it, instead of checking
// /etc/localtime on every local-time conversion (every log line). Must run
// before any thread starts.
void fixTimeZone()
{
    if (std::getenv("TZ") == nullptr) {
        ::setenv("TZ", ":/etc/localtime", 1);
    }
    ::tzset();
}

// Without a system tray nothing can bring a hidden window back: a close of
// the login or the main window by the user ends the program instead of
// leaving it running unseen.
class QuitWithoutTray : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous() &&
            (qobject_cast<MainWindow *>(watched) != nullptr || qobject_cast<LoginWidget *>(watched) != nullptr)) {
            qDebug() << "no system tray: the last window closed, the program ends";
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

// The program from start to the end of its event loop. Every object it makes
// is gone when it returns.
int run(int argc, char *argv[])
{
    // Every file and folder the program makes (logs, database, settings,
    // pictures, downloads) is the user's alone.
    ::umask(077);
    fixTimeZone();
    qInstallMessageHandler(messageHandler);
    qDebug() << "===============Main===============";
    skipOpenGlUnlessAsked();
    skipSharedMemoryImages();

    SingleApplication app(argc, argv, QLatin1String(kInstanceKey));
    if (app.isRunning()) {
        app.sendMessage(QLatin1String(kInstanceMessage));
        return 0;
    }
    // The libraries' glog files go to the program's log folder, which holds
    // them and the program's own files under one cap. Only the running
    // instance looks after the folder: it alone knows which files it holds
    // open.
    LogFolder::start(argv[0], CGlobalInstance::getLogPath());
    app.setQuitOnLastWindowClosed(false);
    QuitWithoutTray quitWithoutTray;
    if (!SystemTray::isAvailable()) {
        app.installEventFilter(&quitWithoutTray);
    }

    CrashHandler::install(CGlobalInstance::getDumpPath(), QLatin1String(kVersion),
                          QCoreApplication::applicationDirPath() + QStringLiteral("/tavro_crash_notice"));
    CommonHelper::setStyle(QStringLiteral(":/qss/style.qss"));
    CGlobalInstance::loadSettings();
    CGlobalInstance::getInterface();

    // The texts, and the day and month names with them, keep this language
    // for the whole run; a language chosen later applies at the next start.
    CGlobalInstance::setInterfaceLanguage(g_language);
    QTranslator translator;
    // ":i18n/en" resolves from the resource root, like ":/i18n/en".
    if (translator.load(CGlobalInstance::interfaceLanguage() == 1 ? QStringLiteral(":i18n/en")
                                                                  : QStringLiteral(":/i18n/cn"))) {
        qDebug() << "load language success";
        QCoreApplication::installTranslator(&translator);
    } else {
        qDebug() << "load language failed";
    }

    MainWindow window;
    QObject::connect(&app, &SingleApplication::messageAvailable, &window, &MainWindow::slotReceiveMessage);
    CGlobalInstance::setMainWindow(&window);
    if (g_windowPos.x() != -1000 && g_windowPos.y() != -1000) {
        window.restoreSavedPlace(g_windowPos);
    }
    window.hide();

    const int code = app.exec();
    // The SDK's threads end before the window and the process's static
    // state (the log, the settings) go.
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    ProcessEnd::end(run(argc, argv));
}
