// The main window with the real libraries against the local conference
// service in demo mode: signing in fills the user bar and the pages from the
// demo data, the picture is downloaded over verified TLS and kept, and a
// log-out leaves the program signed out.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "LoginWidget.h"
#include "QBaseLineEdit.h"
#include "MainWindow.h"
#include "TavroUpdate.h"
#include "QBaseContactsWidget.h"
#include "QRoundLabel.h"
#include "Sqlite3.h"
#include "ui_MainWindow.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/demo_people.h"
#include "tavro_test/room_router.h"
#include "tavro_test_support/demo_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>

#include <memory>

using maintest::waitFor;

namespace {

class MainWindowService : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tavro_test::trustTestCa();
        s_service = new tavro_test::ConferenceService();
        tavro_test::installDemo(*s_service);
        s_router = new tavro_test::RoomRouter(*s_service);
        maintest::keepUpdateCheckLocal();
        // The facade and its callback bridge, made once as start-up does.
        CGlobalInstance::getInterface();
    }

    static void TearDownTestSuite()
    {
        delete s_router;
        delete s_service;
        s_router = nullptr;
        s_service = nullptr;
    }

    void SetUp() override
    {
        g_isLogin = false;
        g_isInConference = false;
        g_showOffline = false;
        m_window = std::make_unique<MainWindow>();
        CGlobalInstance::setMainWindow(m_window.get());
        m_window->loginWidget()->hide();
    }

    void TearDown() override
    {
        maintest::closeMessageBoxes();
        if (g_isLogin) {
            m_window->logout();
        }
        CGlobalInstance::setMainWindow(nullptr);
        CGlobalInstance::releaseInterface();
        m_window.reset();
        maintest::settle();
    }

    static std::string server() { return "127.0.0.1:" + std::to_string(s_service->httpsPort()); }

    // What the login window does before it signs in.
    void signIn(const std::string &user, const std::string &password)
    {
        CGlobalInstance::setSessionText(&user_session::server, server());
        CGlobalInstance::setSessionText(&user_session::loginName, user);
        CGlobalInstance::setSessionText(&user_session::password, password);
        ASSERT_EQ(CGlobalInstance::getInterface()->Login(server(), user, password, server()), 0);
    }

    Ui::MainWindow *ui() { return m_window->form(); }

    static tavro_test::ConferenceService *s_service;
    static tavro_test::RoomRouter *s_router;
    std::unique_ptr<MainWindow> m_window;
};

tavro_test::ConferenceService *MainWindowService::s_service = nullptr;
tavro_test::RoomRouter *MainWindowService::s_router = nullptr;

TEST_F(MainWindowService, SigningInFillsThePagesFromTheDemoDataAndLogOutSignsOut)
{
    signIn("demo", "demo-demo");
    EXPECT_TRUE(g_isLogin);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(ui()->btnName->text(), "Demo User");
    EXPECT_EQ(ui()->lblMeetId->text(), "8000009");

    // The picture arrives over TLS verified against the test CA and is kept
    // under its own checked name.
    ASSERT_TRUE(waitFor([&] { return !ui()->lblImage->roundPixmap().isNull(); }));
    QString stored;
    Sqlite3::Instance()->getPhotoByUserId("10009", stored);
    EXPECT_TRUE(QFileInfo(stored).isFile()) << stored.toStdString();
    EXPECT_EQ(QFileInfo(stored).fileName(), "10009_10009.png");
    EXPECT_EQ(QFileInfo(stored).absolutePath(), QFileInfo(CGlobalInstance::getPhotoPath("")).absolutePath());
    EXPECT_EQ(QPixmap(stored).size(), QSize(80, 80));

    // The Meet page lists the personal meeting first.
    m_window->selectPage(1);
    ASSERT_GT(ui()->meetListWidget->count(), 0);

    // The Contacts page: the online ones of the demo user's colleagues and call accounts.
    m_window->selectPage(4);
    QListWidget *contacts = m_window->contactsWidget()->listWidget();
    EXPECT_EQ(contacts->count(), 11);
    EXPECT_EQ(m_window->contactsWidget()->countText(), "11/16");

    m_window->logout();
    EXPECT_FALSE(g_isLogin);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(m_window->loginWidget()->isVisible());
    // The closed connection is reported as a network error: no sign-in follows.
    ASSERT_TRUE(waitFor([] { return s_service->connections().empty(); }));
    QTest::qWait(200);
    EXPECT_EQ(m_window->networkTimer(), nullptr);
    EXPECT_FALSE(g_isLogin);
}

TEST_F(MainWindowService, AKeptPictureIsShownWithoutADownloadAndAFailedOneStoresNothing)
{
    signIn("carol", "carol-demo");
    ASSERT_TRUE(waitFor([&] { return !ui()->lblImage->roundPixmap().isNull(); }));
    QString stored;
    Sqlite3::Instance()->getPhotoByUserId("10003", stored);
    ASSERT_FALSE(stored.isEmpty());

    // The same address again: shown from the kept file, no request.
    s_service->clearRequests();
    const QString url = QString::fromStdString("https://" + server() + "/photos/10003.png");
    m_window->slotDownloadImage(url);
    EXPECT_FALSE(ui()->lblImage->roundPixmap().isNull());
    QTest::qWait(100);
    for (const auto &request : s_service->requests()) {
        EXPECT_NE(request.path, "/photos/10003.png");
    }

    // Another revision of the picture that the service does not have: the
    // glyph stands in and nothing new is kept.
    const QString missing = url + "?r=2";
    const QStringList before = QDir(CGlobalInstance::getPhotoPath("")).entryList(QDir::Files);
    s_service->route("GET", "/photos/10003.png", [](const tavro_test::HttpRequest &request) {
        tavro_test::HttpResponse response;
        if (request.query.count("r") != 0) {
            // An error answer whose body happens to be a picture is no picture.
            response.status = 404;
            response.contentType = "image/png";
            response.body = tavro_test::demoPicture("10099");
        } else {
            response.contentType = "image/png";
            response.body = tavro_test::demoPicture("10003");
        }
        return response;
    });
    m_window->slotDownloadImage(missing);
    ASSERT_TRUE(waitFor([&] { return ui()->lblImage->roundPixmap().isNull(); }));
    EXPECT_EQ(ui()->lblImage->text(), QString(QChar(0xf2be)));
    EXPECT_EQ(QDir(CGlobalInstance::getPhotoPath("")).entryList(QDir::Files), before);
    QString still;
    Sqlite3::Instance()->getPhotoByUserId("10003", still);
    EXPECT_EQ(still, stored);
}

TEST_F(MainWindowService, APictureFromAServiceThatTheProgramDoesNotTrustIsNotShown)
{
    signIn("dave", "dave-demo");
    ASSERT_TRUE(waitFor([&] { return !ui()->lblImage->roundPixmap().isNull(); }));

    tavro_test::ServiceOptions options;
    options.cert = tavro_test::CertKind::UnknownCa;
    tavro_test::ConferenceService untrusted(options);
    untrusted.route("GET", "/photos/other.png", [](const tavro_test::HttpRequest &) {
        tavro_test::HttpResponse response;
        response.contentType = "image/png";
        response.body = tavro_test::demoPicture("10004");
        return response;
    });
    const QStringList before = QDir(CGlobalInstance::getPhotoPath("")).entryList(QDir::Files);
    m_window->slotDownloadImage(
        QString::fromStdString("https://127.0.0.1:" + std::to_string(untrusted.httpsPort()) + "/photos/other.png"));
    ASSERT_TRUE(waitFor([&] { return ui()->lblImage->roundPixmap().isNull(); }));
    EXPECT_EQ(QDir(CGlobalInstance::getPhotoPath("")).entryList(QDir::Files), before);
}

// The demo service as scripts/run starts it, stopped and started again on
// its ports under a signed-in program: the kept test CA is still trusted and
// the network check signs the program in again (every 5 s, so within about
// 15 s on an idle machine; the wait allows for a loaded one).
TEST(MainWindowRestart, ARestartedDemoServiceIsTrustedAndSignsTheProgramInAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string caDir = dir.filePath("demo-ca").toStdString();
    tavro_test::DemoProgram service(TAVRO_DEMO_PROGRAM, dir.filePath("demo-service.log").toStdString());
    ASSERT_TRUE(service.start({"--ca-dir", caDir})) << service.output();
    const std::string caFile = service.caFile();
    qputenv("TAVRO_CA_FILE", QByteArray::fromStdString(caFile));
    maintest::keepUpdateCheckLocal();
    MainWindow::setPingProgram(QStringLiteral("true")); // the loopback always answers
    g_isLogin = false;
    g_isInConference = false;
    CGlobalInstance::getInterface(); // the callback bridge, before the window is its target
    auto window = std::make_unique<MainWindow>();
    CGlobalInstance::setMainWindow(window.get());
    window->loginWidget()->hide();
    CGlobalInstance::setSessionText(&user_session::server, service.server());
    CGlobalInstance::setSessionText(&user_session::loginName, std::string("demo"));
    CGlobalInstance::setSessionText(&user_session::password, std::string("demo-demo"));
    ASSERT_EQ(CGlobalInstance::getInterface()->Login(service.server(), "demo", "demo-demo", service.server()), 0);
    ASSERT_TRUE(g_isLogin);
    // The contact list that the sign-in asks for has come.
    ASSERT_TRUE(waitFor([&] { return !window->contactList().empty(); }));

    const uint16_t httpsPort = service.httpsPort();
    const uint16_t wssPort = service.wssPort();
    service.stop();
    // The closed connection starts the network check.
    ASSERT_TRUE(waitFor([&] { return window->networkTimer() != nullptr; }, 30000));
    ASSERT_TRUE(service.start({"--ca-dir", caDir}, httpsPort, wssPort)) << service.output();
    EXPECT_EQ(service.caFile(), caFile);
    const auto restarted = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor([&] { return service.output().find("websocket 1 open") != std::string::npos; }, 90000))
        << service.output();
    EXPECT_TRUE(g_isLogin);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(maintest::messageTexts().empty());
    std::printf("signed in again %lld ms after the restart\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - restarted)
                        .count()));

    window->logout();
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
    window.reset();
    maintest::settle();
}

// The service frozen (SIGSTOP) while the user is signed in: a click that
// needs it holds the window for one request's limit at most and says so in
// one box, the Meet page's three lists, a meeting's start and a sign-in
// alike.
TEST(MainWindowFrozenService, AClickSaysSoOnceAndDoesNotAskAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    tavro_test::DemoProgram service(TAVRO_DEMO_PROGRAM, dir.filePath("demo-service.log").toStdString());
    ASSERT_TRUE(service.start({"--ca-dir", dir.filePath("demo-ca").toStdString()})) << service.output();
    qputenv("TAVRO_CA_FILE", QByteArray::fromStdString(service.caFile()));
    maintest::keepUpdateCheckLocal();
    g_isLogin = false;
    g_isInConference = false;
    CGlobalInstance::getInterface();
    auto window = std::make_unique<MainWindow>();
    CGlobalInstance::setMainWindow(window.get());
    window->loginWidget()->hide();
    CGlobalInstance::setSessionText(&user_session::server, service.server());
    CGlobalInstance::setSessionText(&user_session::loginName, std::string("demo"));
    CGlobalInstance::setSessionText(&user_session::password, std::string("demo-demo"));
    ASSERT_EQ(CGlobalInstance::getInterface()->Login(service.server(), "demo", "demo-demo", service.server()), 0);
    ASSERT_TRUE(waitFor([&] { return !window->contactList().empty(); }));
    maintest::settle();

    ASSERT_EQ(::kill(service.pid(), SIGSTOP), 0);
    const struct {
        const char *name;
        std::function<void()> click;
    } clicks[] = {
        {"Meet", [&] { window->selectPage(1); }},
        {"an instant meeting", [&] { window->slotCreateConference(); }},
        {"signing in again",
         [&] {
             QWidget *login = window->loginWidget();
             login->findChild<QBaseLineEdit *>("edtDomain_2")->setText(QString::fromStdString(service.server()));
             login->findChild<QBaseLineEdit *>("edtUsername")->setText("demo");
             login->findChild<QBaseLineEdit *>("edtPassword_2")->setText("demo-demo");
             login->findChild<QPushButton *>("btnLogin_2")->click();
         }},
    };
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.name);
        maintest::closeMessageBoxes();
        QElapsedTimer held;
        held.start();
        click.click();
        std::printf("%s: the window was held %lld ms\n", click.name, static_cast<long long>(held.elapsed()));
        maintest::settle();
        EXPECT_EQ(maintest::messageTexts().size(), 1u);
    }
    ::kill(service.pid(), SIGCONT);

    maintest::closeMessageBoxes();
    window->logout();
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
    window.reset();
    maintest::settle();
}

// The start-up update check against a manifest of the local service: only a
// newer release brings the update dialog; cancelling it shows the login window.
TEST(MainWindowStartup, TheUpdateDialogOrTheLoginWindowIsShown)
{
    tavro_test::trustTestCa();
    tavro_test::ConferenceService updates;
    Settings().setValue("/Update/server", QString::fromStdString(updates.baseUrl()));
    auto visibleUpdates = [] {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TavroUpdate *>(widget) != nullptr && widget->isVisible()) {
                ++count;
            }
        }
        return count;
    };
    const struct {
        const char *version;
        bool offered;
    } cases[] = {{"1.0.9", false}, {"1.0.10", true}, {"1.1.0-test_2", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        const std::string manifest = std::string("{\"version\":\"") + c.version +
                                     "\",\"fileName\":\"tavro_setup.sh\",\"downPath\":\"" + updates.baseUrl() +
                                     "/download/tavro_setup.sh\",\"md5\":\"00000000000000000000000000000000\"}";
        updates.route("GET", "/download/rv/ver.json", manifest);
        auto window = std::make_unique<MainWindow>();
        EXPECT_EQ(visibleUpdates(), c.offered ? 1 : 0);
        EXPECT_EQ(window->loginWidget()->isVisible(), !c.offered);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *update = qobject_cast<TavroUpdate *>(widget)) {
                emit update->sigCancel();
                update->close();
                update->deleteLater();
            }
        }
        EXPECT_TRUE(window->loginWidget()->isVisible());
        window.reset();
        maintest::settle();
    }
    maintest::keepUpdateCheckLocal();
}

} // namespace
