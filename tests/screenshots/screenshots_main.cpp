// The screenshot program: draws every registered scene (or those whose name
// matches the regular expression in TAVRO_SCREENSHOT_SCENE) in Chinese and in
// English into the folder given as its argument. Run it through
// scripts/screenshots, which provides Xvfb, openbox and xcompmgr. GUI thread.
#include "Screenshots.h"

#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "ProcessEnd.h"
#include "Settings.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/demo_calls.h"
#include "tavro_test/demo_participants.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QWindow>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace screenshots {

namespace {

std::map<std::string, SceneFunction> &scenes()
{
    static std::map<std::string, SceneFunction> registry;
    return registry;
}

// The demo service with its rooms, focus and demo participants, set up as
// the demo program of the service does.
struct DemoService {
    DemoService()
    {
        options.demoParticipants = 3;
        // Grace's screen is announced beside her camera (the annotation
        // viewer's scene puts it on the stage); nobody draws on it by itself.
        options.demoShareInterval = std::chrono::hours(1);
        tavro_test::trustTestCa();
        service = std::make_unique<tavro_test::ConferenceService>(options);
        tavro_test::installDemo(*service);
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        tavro_test::FocusOptions focusOptions;
        focusOptions.participants.clear(); // the demo participants take their place
        focus = std::make_unique<tavro_test::Focus>(*service, *router, focusOptions);
        participants = std::make_unique<tavro_test::DemoParticipants>(*service, *router, *focus, options);
        calls = std::make_unique<tavro_test::DemoCalls>(*service, *router);
    }
    ~DemoService()
    {
        calls.reset();
        participants.reset();
        focus.reset();
        router.reset();
        service.reset();
    }
    tavro_test::ServiceOptions options;
    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::Focus> focus;
    std::unique_ptr<tavro_test::DemoParticipants> participants;
    std::unique_ptr<tavro_test::DemoCalls> calls;
};

std::unique_ptr<DemoService> s_service;

void closeAllWindows()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        widget->close();
    }
    // Windows with a parent (menus, pop-ups) go with their parent.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->parentWidget()) {
            widget->deleteLater();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QRect visibleWindowsRect()
{
    QRect area;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            area |= widget->frameGeometry();
        }
    }
    return area;
}

} // namespace

bool registerScene(const char *name, SceneFunction function)
{
    scenes()[name] = std::move(function);
    return true;
}

tavro_test::ConferenceService &SceneContext::service()
{
    if (!s_service) {
        s_service = std::make_unique<DemoService>();
    }
    return *s_service->service;
}

tavro_test::Focus &SceneContext::focus()
{
    service();
    return *s_service->focus;
}

bool SceneContext::waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() >= limit.count()) {
            return pred();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void SceneContext::settle(std::chrono::milliseconds time)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < time.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The session's texts and video count, read and written through the
// accessors that the program's threads share.
const std::vector<std::string user_session::*> &sessionTexts()
{
    static const std::vector<std::string user_session::*> texts = {&user_session::server,     &user_session::loginName,
                                                                   &user_session::password,   &user_session::userName,
                                                                   &user_session::userJid,    &user_session::phone,
                                                                   &user_session::email,      &user_session::localLabel,
                                                                   &user_session::shareLabel, &user_session::photoUrl};
    return texts;
}

user_session currentSession()
{
    user_session session;
    for (auto text : sessionTexts()) {
        session.*text = CGlobalInstance::sessionText(text);
    }
    session.videoNum = g_userSession.videoNum;
    return session;
}

void restoreSession(const user_session &session)
{
    for (auto text : sessionTexts()) {
        CGlobalInstance::setSessionText(text, session.*text);
    }
    g_userSession.videoNum = session.videoNum;
}

class Runner {
public:
    explicit Runner(const QString &outDir) : m_outDir(outDir) {}

    int run(const QRegularExpression &filter)
    {
        int drawn = 0;
        int failed = 0;
        // The program's facade, as the program makes it at its start.
        m_facade = CGlobalInstance::getInterface();
        for (const char *language : {"zh_CN", "en"}) {
            useLanguage(language);
            for (auto &scene : scenes()) {
                const QString name = QString::fromStdString(scene.first);
                if (!filter.match(name).hasMatch()) {
                    continue;
                }
                if (draw(name, scene.second)) {
                    ++drawn;
                } else {
                    ++failed;
                }
            }
        }
        std::printf("%d pictures in %s%s\n", drawn, qPrintable(m_outDir),
                    failed ? qPrintable(QString(", %1 failed").arg(failed)) : "");
        return failed == 0 && drawn > 0 ? 0 : 1;
    }

private:
    void useLanguage(const QString &language)
    {
        m_context.m_language = language;
        g_language = language == QLatin1String("en") ? 1 : 0;
        CGlobalInstance::setInterfaceLanguage(g_language);
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator.get());
        }
        m_translator = std::make_unique<QTranslator>();
        if (m_translator->load(g_language == 1 ? ":/i18n/en" : ":/i18n/cn")) {
            QCoreApplication::installTranslator(m_translator.get());
        } else {
            std::fprintf(stderr, "no translation for %s\n", qPrintable(language));
        }
        CommonHelper::setStyle(":/qss/style.qss");
    }

    bool draw(const QString &name, const SceneFunction &function)
    {
        m_context.m_settle = std::chrono::milliseconds(400);
        const user_session session = currentSession();
        const bool signedIn = g_isLogin;
        QWidget *window = function(m_context);
        QRect area;
        if (window) {
            m_context.waitUntil([window]() { return window->windowHandle() && window->windowHandle()->isExposed(); });
        }
        m_context.settle(m_context.m_settle);
        area = window ? window->frameGeometry() : visibleWindowsRect();
        bool ok = false;
        if (area.isEmpty()) {
            std::fprintf(stderr, "%s: nothing visible to draw\n", qPrintable(name));
        } else {
            const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                                 area.height());
            const QString file = QDir(m_outDir).filePath(QString("%1_%2.png").arg(name, m_context.m_language));
            ok = picture.save(file);
            std::printf("%s %dx%d\n", qPrintable(file), picture.width(), picture.height());
            if (!ok) {
                std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(name), qPrintable(file));
            }
        }
        closeAllWindows();
        // A scene may have put a fake facade in place or read the language
        // from the settings (the preferences do); the next one starts with
        // the program's facade and the pass's language.
        g_interface = m_facade;
        g_language = m_context.m_language == QLatin1String("en") ? 1 : 0;
        // A scene may also have written its own user into the session (the
        // conference dialogs seat Alice for a fake facade); the next one
        // starts from the program's own session: the one before the scene,
        // unless the scene signed in or out through the program.
        if (g_isLogin == signedIn && CGlobalInstance::sessionText(&user_session::loginName) == session.loginName) {
            restoreSession(session);
        }
        return ok;
    }

    QString m_outDir;
    SceneContext m_context;
    std::unique_ptr<QTranslator> m_translator;
    TavroInterface *m_facade = nullptr; // the program's; owned by CGlobalInstance
};

} // namespace screenshots

namespace {

int runScenes(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR   (TAVRO_SCREENSHOT_SCENE=REGEX selects scenes)\n", argv[0]);
        return 2;
    }
    // Settings, database and data folder in a temporary home.
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qunsetenv("XDG_DOCUMENTS_DIR");

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // No scene reaches beyond this machine: the update check asks a closed
    // local port unless a scene points it at the local service.
    Settings().setValue("/Update/server", "https://127.0.0.1:9");
    const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outDir);
    const QRegularExpression filter(qEnvironmentVariable("TAVRO_SCREENSHOT_SCENE"));
    if (!filter.isValid()) {
        std::fprintf(stderr, "TAVRO_SCREENSHOT_SCENE is not a valid regular expression\n");
        return 2;
    }
    const int result = screenshots::Runner(outDir).run(filter);
    screenshots::s_service.reset();
    return result;
}

} // namespace

// Ends as the program does (the preferences' scenes leave Qt's sound plugin
// behind).
int main(int argc, char **argv)
{
    ProcessEnd::end(runScenes(argc, argv));
}
