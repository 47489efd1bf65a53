// The main window's event routing, pages and actions, offscreen, with a
// facade that answers REST calls inside the call through the real callback
// bridge and raises signalling events from a thread of its own.

#include "MainTestSupport.h"
#include "ShellTestEnvironment.h"

#include "AddContactsWidget.h"
#include "ContactItem.h"
#include "LogHandler.h"
#include "LoginWidget.h"
#include "Clock.h"
#include "MainWindow.h"
#include "PreferencesWidget.h"
#include "QBaseContactsWidget.h"
#include "QBaseSearchLineEdit.h"
#include "Sqlite3.h"
#include "SystemTray.h"
#include "ui_MainWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTranslator>
#include <QToolButton>

#include <chrono>
#include <memory>

using maintest::RecordingFacade;
using maintest::settle;
using maintest::waitFor;

namespace {

// A contact as the friend list holds it.
contact_item contact(const char *id, const char *name, bool online)
{
    contact_item c;
    c.mUserId = id;
    c.userName = name;
    c.onLine = online;
    return c;
}

class MainWindowRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_interface = &m_facade;
        m_facade.bridge = &m_bridge;
        g_cameraList.clear();
        g_microphoneList.clear();
        g_speakerList.clear();
        g_isLogin = true;
        g_isAnonymous = false;
        g_isInConference = false;
        g_autoLogin = true;
        g_showOffline = false;
        g_ringUserId.clear();
        CGlobalInstance::setSessionText(&user_session::server, "127.0.0.1:8443");
        CGlobalInstance::setSessionText(&user_session::loginName, "alice");
        CGlobalInstance::setSessionText(&user_session::password, "alice-demo");
        CGlobalInstance::setSessionText(&user_session::localLabel, "camera-label-1");
        MainWindow::setPingProgram("false");
        maintest::keepUpdateCheckLocal();
        m_window = std::make_unique<MainWindow>();
        g_mainWindow = m_window.get();
        m_bridge.setTarget(m_window.get());
        m_window->loginWidget()->hide();
    }

    void TearDown() override
    {
        maintest::closeMessageBoxes();
        m_bridge.setTarget(nullptr);
        g_mainWindow = nullptr;
        m_window.reset();
        settle();
        g_isInConference = false;
        g_interface = nullptr;
    }

    Ui::MainWindow *ui() { return m_window->form(); }

    // Active network-check timers of the window.
    int activeCheckTimers()
    {
        int count = 0;
        for (QTimer *timer : m_window->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (timer->isActive() && timer->interval() == 5000) {
                ++count;
            }
        }
        return count;
    }

    void addRecentRow() { ui()->recentsListWidget->addItem("a recent call"); }

    RecordingFacade m_facade;
    CTavroCallback m_bridge;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowRouting, AfterConstructionTheHomePageIsShownAndStartIsEnabled)
{
    EXPECT_EQ(m_window->currentPage(), 0);
    EXPECT_EQ(ui()->mainStackedWidget->currentWidget(), ui()->homePage);
    EXPECT_EQ(ui()->mainStackedWidget->currentIndex(), 4);
    EXPECT_TRUE(m_window->isStartEnabled());
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->windowTitle(), "Meeting");
    EXPECT_TRUE(ui()->macWidget->isHidden());
    EXPECT_TRUE(ui()->btnMore->isHidden());
    EXPECT_FALSE(ui()->btnLeft_2->isEnabled());
    EXPECT_TRUE(ui()->btnLeft->isEnabled());
}

TEST_F(MainWindowRouting, AConferenceStartsInsideTheCallAndItsLeaveAndKickoutCloseTheCallRecord)
{
    m_window->show();
    m_window->addCallRecord("bob", "Bob", 0);
    g_ringUserId = "bob";
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));

    // The window's state once its start slot has run: the conference view
    // that it opens may end at once a conference that the test facade
    // cannot equip, so the state is also taken at that leave.
    bool hidden = false;
    bool greyed = false;
    bool taken = false;
    auto take = [&]() {
        if (!taken) {
            taken = true;
            hidden = !m_window->isVisible();
            greyed = !m_window->isStartEnabled() && !ui()->btnInstantMeet->isEnabled();
        }
    };
    QSignalSpy joined(m_window.get(), SIGNAL(sigStartConference()));
    m_facade.beforeLeave = take;
    m_window->slotCreateConference();
    take();
    m_facade.beforeLeave = nullptr;
    EXPECT_EQ(m_facade.startCalls, 1);
    EXPECT_EQ(joined.count(), 1);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(greyed);

    // The leave report comes inside the facade's leave, on the GUI thread;
    // the signed-in user gets the main window back.
    g_isInConference = true;
    m_window->hide();
    m_facade.LeaveConference();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(m_window->isStartEnabled());
    EXPECT_TRUE(m_window->callRecords().empty());
    EXPECT_TRUE(g_ringUserId.empty());
    ASSERT_EQ(recents.count(), 1);
    EXPECT_EQ(recents.at(0).at(0).value<RECENTITEM>().userid, "bob");

    // A kick-out comes from the signalling thread and arrives queued.
    g_isInConference = true;
    m_window->addCallRecord("carol", "Carol", 1);
    g_ringUserId = "carol";
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onKickout(); });
    ASSERT_TRUE(waitFor([&] { return m_window->callRecords().empty(); }));
    EXPECT_TRUE(g_ringUserId.empty());
    EXPECT_TRUE(waitFor([] { return maintest::showsMessage(300417); }));
}

TEST_F(MainWindowRouting, LeavingWithoutWhiteboardOrRingingCallOnlyReenablesStart)
{
    m_window->addCallRecord("dave", "Dave", 0);
    m_window->setStartEnabled(false);
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    m_window->slotLeaveConference();
    EXPECT_TRUE(m_window->isStartEnabled());
    EXPECT_EQ(recents.count(), 0);
    EXPECT_EQ(m_window->callRecords().size(), 1u);
}

TEST_F(MainWindowRouting, NetworkLossOutsideAConferenceRunsOneCheckEveryFiveSeconds)
{
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
    ASSERT_TRUE(waitFor([&] { return activeCheckTimers() == 1; }));
    QPointer<QTimer> first = m_window->networkTimer();
    EXPECT_EQ(first->interval(), 5000);

    // The second loss replaces the timer (a new one may reuse the address).
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    ASSERT_NE(m_window->networkTimer(), nullptr);
    settle();
    EXPECT_EQ(activeCheckTimers(), 1);
    EXPECT_EQ(m_facade.leaveCalls, 0);
    EXPECT_TRUE(maintest::messageTexts().empty());
}

TEST_F(MainWindowRouting, NetworkErrorsWhileSignedOutAreIgnored)
{
    g_isLogin = false;
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
    settle();
    QTest::qWait(50);
    EXPECT_EQ(activeCheckTimers(), 0);
    EXPECT_EQ(m_window->networkTimer(), nullptr);
}

TEST_F(MainWindowRouting, NetworkLossInsideAConferenceLeavesItAndOffersToSignInAgain)
{
    m_window->show();
    g_isInConference = true;
    m_window->addCallRecord("erin", "Erin", 0);
    addRecentRow();
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));

    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
    ASSERT_TRUE(waitFor([] { return maintest::showsMessage(100015); }));
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_facade.leaveCalls, 1);
    EXPECT_EQ(m_facade.logoutCalls, 0); // the facade stays signed in
    EXPECT_TRUE(m_window->callRecords().empty());
    EXPECT_EQ(recents.count(), 0); // dropped without a row
    EXPECT_EQ(ui()->recentsListWidget->count(), 0);
    EXPECT_FALSE(g_isLogin);
    EXPECT_FALSE(g_autoLogin);
    EXPECT_EQ(activeCheckTimers(), 0);

    // OK shows the login window.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
            widget->findChild<QPushButton *>("btnOK")->click();
        }
    }
    EXPECT_TRUE(waitFor([&] { return m_window->loginWidget()->isVisible(); }));

    // The closing connection's own report that follows changes nothing.
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
    settle();
    EXPECT_EQ(activeCheckTimers(), 0);
}

// What the user typed in the meeting and the room did not send back is not
// known to have arrived: the loss says how many lines since when, and puts
// their text on the clipboard.
TEST_F(MainWindowRouting, ANetworkLossInAMeetingTellsOfTheChatLinesNotSentBack)
{
    Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(10, 42, 7)).toSecsSinceEpoch());
    g_isInConference = true;
    m_window->slotChatSent("first");
    m_window->slotChatSent("second");
    m_window->slotChatSent("third");
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onChat("Alice", "first"); });
    settle();
    QApplication::clipboard()->setText("what the user copied before");

    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
    ASSERT_TRUE(waitFor([] { return !maintest::messageTexts().empty(); }));
    const QString text = maintest::messageTexts().front();
    EXPECT_TRUE(text.startsWith(CGlobalInstance::getErrorByCode(100015))) << text.toStdString();
    EXPECT_TRUE(text.contains("2 chat message")) << text.toStdString();
    EXPECT_TRUE(text.contains("10:42:07")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nsecond\nthird")) << text.toStdString(); // to copy from the box too
    EXPECT_EQ(QApplication::clipboard()->text(), "second\nthird");
    maintest::closeMessageBoxes();

    // A meeting whose lines all came back says nothing more and leaves the
    // clipboard alone.
    g_isLogin = true;
    g_isInConference = true;
    m_window->slotChatSent("fourth");
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onChat("Alice", "fourth"); });
    settle();
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
    ASSERT_TRUE(waitFor([] { return !maintest::messageTexts().empty(); }));
    EXPECT_EQ(maintest::messageTexts().front(), CGlobalInstance::getErrorByCode(100015));
    EXPECT_EQ(QApplication::clipboard()->text(), "second\nthird");
    maintest::closeMessageBoxes();

    // Many lines: the box shows the newest, each on one short line; the
    // clipboard has them all.
    g_isLogin = true;
    g_isInConference = true;
    QStringList sent;
    for (int i = 0; i < 12; ++i) {
        sent.push_back(QStringLiteral("line %1").arg(i));
    }
    sent.push_back(QString(150, QLatin1Char('x')) + QStringLiteral("\nmore"));
    for (const QString &line : sent) {
        m_window->slotChatSent(line);
    }
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
    ASSERT_TRUE(waitFor([] { return !maintest::messageTexts().empty(); }));
    const QStringList shown = maintest::messageTexts().front().split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), 2 + 1 + 10);
    EXPECT_EQ(shown[2], QString(QChar(0x2026)));
    EXPECT_EQ(shown[3], "line 3");
    EXPECT_TRUE(shown.back().startsWith("xxx") && shown.back().endsWith(QChar(0x2026)) && shown.back().size() <= 101)
        << shown.back().toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), sent.join(QLatin1Char('\n')));
    maintest::closeMessageBoxes();

    // In each of the program's languages, one line and several.
    const struct {
        const char *translation;
        int lines;
        const char *says;
    } languages[] = {
        {":/i18n/cn", 1, "\u81ea 10:42:07 \u8d77\u53d1\u9001\u7684 1 \u6761\u804a\u5929\u6d88\u606f"},
        {":/i18n/cn", 3, "\u81ea 10:42:07 \u8d77\u53d1\u9001\u7684 3 \u6761\u804a\u5929\u6d88\u606f"},
        {":/i18n/en", 1, "1 chat message sent since 10:42:07 may not have arrived; its text"},
        {":/i18n/en", 3, "3 chat messages sent since 10:42:07 may not have arrived; their text"},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(std::string(language.translation) + " " + std::to_string(language.lines));
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(language.translation)));
        QCoreApplication::installTranslator(&translator);
        g_isLogin = true;
        g_isInConference = true;
        for (int i = 0; i < language.lines; ++i) {
            m_window->slotChatSent(QStringLiteral("line %1").arg(i));
        }
        m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
        const bool shown = waitFor([] { return !maintest::messageTexts().empty(); });
        const QString text = shown ? maintest::messageTexts().front() : QString();
        maintest::closeMessageBoxes();
        QCoreApplication::removeTranslator(&translator);
        EXPECT_TRUE(text.contains(QString::fromUtf8(language.says))) << text.toStdString();
    }
    Clock::reset();
}

// After an anonymous join there is no sign-in to go back to: the user is
// told of the loss, and the program ends when the box goes, by its button
// or by the window's close button.
TEST_F(MainWindowRouting, AnAnonymousUserIsToldOfANetworkLossBeforeTheProgramEnds)
{
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "OK" : "the close button");
        g_isLogin = true;
        g_isAnonymous = true;
        g_isInConference = true;
        m_facade.logoutCalls = 0;
        m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
        ASSERT_TRUE(waitFor([] { return maintest::showsMessage(100015); }));
        MessageBox *box = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
                box = qobject_cast<MessageBox *>(widget);
            }
        }
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->findChild<QPushButton *>("btnCancel")->isVisible()); // nothing to choose
        settle();
        EXPECT_EQ(m_facade.logoutCalls, 0); // still there while the user reads it
        EXPECT_FALSE(m_window->loginWidget()->isVisible());

        // The program's own event loop, which the box's end ends.
        QTimer::singleShot(0, box, [box, byButton] {
            if (byButton) {
                box->findChild<QPushButton *>("btnOK")->click();
            } else {
                box->close();
            }
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(30000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_EQ(m_facade.logoutCalls, 1);
        EXPECT_FALSE(m_window->loginWidget()->isVisible());
    }
}

// The network check: the ping's exit code decides, then whether the service
// answers at all (a service that takes the connection and says nothing, as a
// frozen one does, is not signed in to: the sign-in would hold the window
// for its whole limit); a sign-in that found no service keeps testing, one
// that the service refused is shown and ends it.
TEST_F(MainWindowRouting, TheNetworkCheckSignsInAgainWhenThePingAnswers)
{
    // Stands for the service on 127.0.0.1: it answers every connection with
    // a line that is no TLS (a handshake the client refuses is an answer too),
    // or holds it and says nothing.
    QTcpServer service;
    ASSERT_TRUE(service.listen(QHostAddress::LocalHost));
    bool silent = false;
    QObject::connect(&service, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = service.nextPendingConnection()) {
            if (!silent) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            }
        }
    });
    const std::string server = "127.0.0.1:" + std::to_string(service.serverPort());
    CGlobalInstance::setSessionText(&user_session::server, server);

    struct Case {
        const char *name;
        const char *ping;
        bool serviceSilent;
        int loginResult;
        int loginCode;
        bool signsIn;
        bool testsAgain;
        int message; // 0: none
    };
    const Case cases[] = {
        {"no answer", "false", false, 0, 200, false, true, 0},
        {"no ping program", "/nonexistent/ping", false, 0, 200, false, true, 0},
        {"back, service silent", "true", true, 0, 200, false, true, 0},
        {"back, sign-in done", "true", false, 0, 200, true, false, 0},
        {"back, service unreachable", "true", false, -1, 0, true, true, 0},
        {"back, sign-in refused", "true", false, -1, 300001, true, false, 300001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        maintest::closeMessageBoxes();
        m_facade.logins.clear();
        m_facade.loginResult = c.loginResult;
        m_facade.loginCode = c.loginCode;
        g_isLogin = true;
        silent = c.serviceSilent;
        MainWindow::setPingProgram(c.ping);
        m_window->setStartEnabled(false);
        m_window->startCheckNetwork();

        m_window->slotCheckNetwork();
        EXPECT_EQ(activeCheckTimers(), 0); // stopped while the test runs
        if (c.signsIn) {
            ASSERT_TRUE(waitFor([&] { return !m_facade.logins.empty(); }));
            EXPECT_EQ(m_facade.logins.front(), server + "|alice|alice-demo|" + server);
            EXPECT_TRUE(m_window->isStartEnabled());
        }
        if (c.testsAgain) {
            EXPECT_TRUE(waitFor([&] { return activeCheckTimers() == 1; }));
        } else {
            settle();
            EXPECT_EQ(activeCheckTimers(), 0);
        }
        if (!c.signsIn) {
            EXPECT_TRUE(m_facade.logins.empty());
        }
        if (c.message != 0) {
            EXPECT_TRUE(maintest::showsMessage(c.message));
        } else {
            EXPECT_TRUE(maintest::messageTexts().empty());
        }
    }
}

TEST_F(MainWindowRouting, AnOwnMeetingRefusedWhileTheConnectionOpensIsTriedAgainQuietly)
{
    m_facade.startResults = {-2, -2};
    QSignalSpy started(m_window.get(), SIGNAL(sigStartConference()));
    m_window->slotCreateConference();
    // A second click while the retry waits starts no second one.
    EXPECT_FALSE(m_window->isStartEnabled());
    m_window->slotCreateConference();
    ASSERT_TRUE(waitFor([&] { return m_facade.startCalls == 3; }));
    settle();
    EXPECT_EQ(m_facade.startCalls, 3);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(m_window->networkTimer(), nullptr);
    EXPECT_TRUE(maintest::messageTexts().empty());
}

TEST_F(MainWindowRouting, AnOwnMeetingThatFailsSaysSoAndStartsTheNetworkCheck)
{
    g_isLogin = true;
    m_facade.startResults = {-1};
    m_window->slotCreateConference();
    EXPECT_EQ(m_facade.startCalls, 1);
    EXPECT_TRUE(maintest::showsMessage(100015));
    EXPECT_EQ(activeCheckTimers(), 1);
    EXPECT_TRUE(m_window->isStartEnabled());
}

// A click against a service that does not answer: the requests of the click
// stop at the first that got no answer, so that the window waits for one
// request's limit, and one failure is one box. A service that answers with
// a refusal is asked for everything the click needs.
TEST_F(MainWindowRouting, AClickOnASilentServiceWaitsForOneRequestAndSaysSoOnce)
{
    const QString noAnswer = CGlobalInstance::getErrorByCode(0);
    const QString refused = CGlobalInstance::getErrorByCode(300001);
    const QString networkError = CGlobalInstance::getErrorByCode(100015);
    const struct {
        const char *name;
        int listCode;
        int startCode;
        std::function<void(MainWindow *)> click;
        size_t listRequests;
        int friendListCalls;
        std::vector<QString> boxes;
    } cases[] = {
        {"Meet, no answer", 0, 200, [](MainWindow *w) { w->selectPage(1); }, 1, 0, {noAnswer}},
        {"Meet, refused", 300001, 200, [](MainWindow *w) { w->selectPage(1); }, 3, 0, {refused}},
        {"a sign-in on the Meet page, no answer",
         0,
         200,
         [](MainWindow *w) {
             w->selectPage(1);
             maintest::closeMessageBoxes();
             w->slotSetConferenceInfo("8000001");
             settle();
         },
         2,
         0,
         {noAnswer}},
        {"a sign-in on the Meet page, answered",
         200,
         200,
         [](MainWindow *w) {
             w->selectPage(1);
             w->slotSetConferenceInfo("8000001");
             settle();
         },
         6,
         1,
         {}},
        {"own meeting, no answer to the join",
         200,
         0,
         [](MainWindow *w) { w->slotCreateConference(); },
         0,
         0,
         {noAnswer}},
        {"own meeting, join refused", 200, 300001, [](MainWindow *w) { w->slotCreateConference(); }, 0, 0, {refused}},
        {"own meeting, no answer before the join",
         200,
         200,
         [](MainWindow *w) { w->slotCreateConference(); },
         0,
         0,
         {networkError}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        maintest::closeMessageBoxes();
        m_window->selectPage(0);
        m_facade.listRequests.clear();
        m_facade.friendListCalls = 0;
        m_facade.listCode = c.listCode;
        m_facade.startCode = c.startCode;
        m_facade.startResults = {c.startCode == 200 && c.listRequests > 0 ? 0 : -1};
        c.click(m_window.get());
        EXPECT_EQ(m_facade.listRequests.size(), c.listRequests);
        EXPECT_EQ(m_facade.friendListCalls, c.friendListCalls);
        EXPECT_EQ(maintest::messageTexts(), c.boxes);
    }
    m_facade.listCode = 200;
    m_facade.startCode = 200;
    m_facade.startResults.clear();

    // Two separate events of one code that the event loop delivers
    // together (the room sent both before the window turned) are two boxes.
    maintest::closeMessageBoxes();
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) {
        bridge->onKickout();
        bridge->onKickout();
    });
    settle();
    const QString kicked = CGlobalInstance::getErrorByCode(300417);
    EXPECT_EQ(maintest::messageTexts(), (std::vector<QString>{kicked, kicked}));
    maintest::closeMessageBoxes();
}

// The network check asks the service for the sign-in's own address, without
// an account: a front that answers for the host while the service behind it
// hangs is not taken for the service.
TEST(MainWindowServiceProbe, ItAsksTheSignInsAddressWithoutAnAccount)
{
    const struct {
        const char *server;
        const char *url;
    } cases[] = {
        {"meeting.example.com", "https://meeting.example.com/clientApi/loginClient"},
        {"127.0.0.1:8443", "https://127.0.0.1:8443/clientApi/loginClient"},
        {"[::1]:8443", "https://[::1]:8443/clientApi/loginClient"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.server);
        const QUrl url = MainWindow::serviceProbeUrl(QString::fromLatin1(c.server));
        EXPECT_EQ(url.toString().toStdString(), c.url);
        EXPECT_FALSE(url.hasQuery());
    }
}

// The device check before an instant meeting: only a missing camera lets the
// user go on (as a voice-only meeting); an occupied camera stops everything.
TEST_F(MainWindowRouting, TheDeviceCheckDecidesWhetherAMeetingStarts)
{
    const device_info camera{0, "Camera", "cam-0"};
    const device_info microphone{0, "Microphone", "mic-0"};
    const device_info speaker{0, "Speaker", "spk-0"};
    const struct {
        const char *name;
        bool camera, microphone, speaker, busy;
        int message; // 0: none
        bool cancel; // the message offers Cancel
        int startsRightAway;
    } cases[] = {
        {"all present", true, true, true, false, 0, false, 1},
        {"no camera", false, true, true, false, 100020, true, 0},
        {"no camera, no microphone", false, false, true, false, 100022, false, 0},
        {"no camera, no speaker", false, true, false, false, 100022, false, 0},
        {"no microphone", true, false, true, false, 100023, false, 0},
        {"no speaker", true, true, false, false, 100023, false, 0},
        {"camera occupied", true, true, true, true, 100024, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        maintest::closeMessageBoxes();
        m_facade.startCalls = 0;
        m_facade.cameras = c.camera ? std::vector<device_info>{camera} : std::vector<device_info>{};
        m_facade.microphones = c.microphone ? std::vector<device_info>{microphone} : std::vector<device_info>{};
        m_facade.speakers = c.speaker ? std::vector<device_info>{speaker} : std::vector<device_info>{};
        m_facade.busyCameraIds = c.busy ? std::vector<std::string>{"cam-0"} : std::vector<std::string>{};
        g_isInConference = false;
        m_window->setStartEnabled(true);

        m_window->checkDevicesAndGo(false);
        EXPECT_EQ(m_facade.startCalls, c.startsRightAway);
        if (c.message == 0) {
            EXPECT_TRUE(maintest::messageTexts().empty());
            continue;
        }
        ASSERT_TRUE(maintest::showsMessage(c.message));
        MessageBox *box = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MessageBox *>(widget) != nullptr && widget->isVisible()) {
                box = qobject_cast<MessageBox *>(widget);
            }
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findChild<QPushButton *>("btnCancel")->isVisible(), c.cancel);
        if (c.cancel) {
            box->findChild<QPushButton *>("btnOK")->click(); // goes on without a camera
            EXPECT_EQ(m_facade.startCalls, 1);
        }
    }
}

TEST_F(MainWindowRouting, PagesAskForTheirListsOnce)
{
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();

    m_window->selectPage(1);
    EXPECT_EQ(m_window->currentPage(), 1);
    EXPECT_EQ(ui()->mainStackedWidget->currentWidget(), ui()->meetPage);
    ASSERT_EQ(m_facade.listRequests.size(), 3u);
    const char *types[] = {"CTF1", "CTA0", "CTOT"};
    for (int i = 0; i < 3; ++i) {
        const auto &request = m_facade.listRequests[static_cast<size_t>(i)];
        EXPECT_EQ(request.type, types[i]);
        EXPECT_EQ(request.date, i == 0 ? std::string() : today);
        EXPECT_EQ(request.count, 0);
        EXPECT_EQ(request.page, 1);
        EXPECT_EQ(request.status, "");
    }

    m_window->selectPage(1); // the page already shown
    EXPECT_EQ(m_facade.listRequests.size(), 3u);

    m_window->selectPage(2);
    EXPECT_EQ(ui()->mainStackedWidget->currentWidget(), ui()->reservationPage);
    ASSERT_EQ(m_facade.listRequests.size(), 4u);
    EXPECT_EQ(m_facade.listRequests[3].type, "CTA0");
    EXPECT_EQ(m_facade.listRequests[3].status, "MSA0");
    EXPECT_EQ(m_facade.listRequests[3].date, today);

    // Recents asks for the friend list until a list has seeded the presences.
    m_window->selectPage(3);
    EXPECT_EQ(ui()->mainStackedWidget->currentWidget(), ui()->recentsPage);
    EXPECT_EQ(m_facade.friendListCalls, 1);
    m_window->initContactsPresence();
    m_window->selectPage(0);
    m_window->selectPage(3);
    EXPECT_EQ(m_facade.friendListCalls, 1);

    m_window->selectPage(4);
    EXPECT_EQ(ui()->mainStackedWidget->currentWidget(), ui()->contactsPage);
    EXPECT_EQ(m_facade.friendListCalls, 2);
}

TEST_F(MainWindowRouting, ARightPressOnTheContactsPageOpensTheContactsMenu)
{
    m_window->show();
    contact_item bob;
    bob.mUserId = "bob";
    bob.userName = "Bob";
    bob.onLine = true;
    m_window->contactList() = {bob};
    m_window->initContactsPresence();
    m_window->searchContacts("Bob");
    QListWidget *list = m_window->contactsWidget()->listWidget();
    ASSERT_EQ(list->count(), 1);
    QWidget *row = list->itemWidget(list->item(0));
    ASSERT_NE(row, nullptr);

    bool opened = false;
    // A press as the X server delivers it: to the widget under the pointer,
    // passed on to its parents while none takes it.
    // The menu runs its own event loop: it is noted and closed as it shows.
    QMenu *menu = m_window->contactsMenu();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&opened, menu]() {
        opened = true;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    auto pressRight = [&](QWidget *target, QPoint at, Qt::MouseButtons buttons) {
        opened = false;
        QWidget *under = target->childAt(at);
        if (under != nullptr) {
            at = under->mapFrom(target, at);
            target = under;
        }
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::RightButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        EXPECT_FALSE(menu->isVisible());
    };
    const QPoint inside = ui()->mainStackedWidget->mapTo(m_window.get(), QPoint(20, 20));
    m_window->selectPage(0);
    pressRight(m_window.get(), inside, Qt::RightButton); // Home page
    EXPECT_FALSE(opened);
    m_window->selectPage(4);
    const struct {
        const char *where;
        QWidget *target;
        QPoint at;
        Qt::MouseButtons buttons;
        bool opens;
    } cases[] = {
        {"a contact row", row, QPoint(row->width() / 2, row->height() / 2), Qt::RightButton, true},
        {"a row's left edge", row, QPoint(4, row->height() / 2), Qt::RightButton, true},
        {"the page below the rows", m_window.get(), inside + QPoint(0, list->height() + 200), Qt::RightButton, true},
        {"a row, with the left button held", row, QPoint(row->width() / 2, row->height() / 2),
         Qt::RightButton | Qt::LeftButton, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        pressRight(c.target, c.at, c.buttons);
        EXPECT_EQ(opened, c.opens);
    }
    EXPECT_EQ(m_window->contactsMenu()->actions().size(), 1);
}

TEST_F(MainWindowRouting, PreferenceAndAddContactRaiseTheOpenWindowAndANetworkErrorClosesIt)
{
    auto preferences = [] {
        QList<QPointer<PreferencesWidget>> open;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<PreferencesWidget *>(widget)) {
                open << window;
            }
        }
        return open;
    };
    QAction *entry = nullptr;
    for (QAction *action : m_window->userMenu()->actions()) {
        entry = action->text() == "Preference" ? action : entry;
    }
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    entry->trigger(); // the open window, not a second one
    auto open = preferences();
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(open[0]->isVisible());
    open[0]->close();
    settle();
    EXPECT_TRUE(open[0].isNull());
    entry->trigger(); // a new one once closed
    open = preferences();
    ASSERT_EQ(open.size(), 1);
    emit m_window->sigNetworkError();
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return open[0].isNull();
    }));

    // The add-contact window likewise: one window takes the search answers.
    auto shownAdds = [] {
        int adds = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            adds += qobject_cast<AddContactsWidget *>(widget) != nullptr && widget->isVisible() ? 1 : 0;
        }
        return adds;
    };
    m_window->showAddContact();
    m_window->showAddContact();
    EXPECT_EQ(shownAdds(), 1);
    emit m_window->sigNetworkError();
    settle();
    EXPECT_EQ(shownAdds(), 0);
}

TEST_F(MainWindowRouting, TheOfflineBoxAndTheContactsListFollowOneValue)
{
    // A first start shows offline contacts; the file that other settings
    // created since then holds no such key.
    g_showOffline = true;
    QFile::remove(CGlobalInstance::getIniPath());
    Settings().setValue("/Language/language", 0);
    contact_item ann, hannah;
    ann.mUserId = "an02";
    ann.userName = "Ann";
    ann.onLine = true;
    hannah.mUserId = "ha03";
    hannah.userName = "Hannah";
    conference_contacts friends = {ann, hannah};
    m_bridge.onGetContacts(200, &friends);
    QListWidget *list = m_window->contactsWidget()->listWidget();
    ASSERT_EQ(list->count(), 2);

    m_window->showPreferences();
    PreferencesWidget *preferences = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        preferences = preferences != nullptr ? preferences : qobject_cast<PreferencesWidget *>(widget);
    }
    ASSERT_NE(preferences, nullptr);
    auto *box = preferences->findChild<QCheckBox *>("offlineContactsCheckBox");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(list->count(), 1);

    box->setChecked(true);
    EXPECT_EQ(list->count(), 2);
    m_window->searchLineEdit()->edit()->setText("nn"); // Ann and Hannah
    box->setChecked(false);
    EXPECT_EQ(maintest::contactName(list, 0), "Ann");
    EXPECT_EQ(list->count(), 1);
    preferences->close();
    settle();
}

TEST_F(MainWindowRouting, WithoutATrayTheUserMenuOffersTheLanguages)
{
    struct TrayBack {
        ~TrayBack() { SystemTray::setAvailableForTests(-1); }
    } trayBack;
    auto languagesEntry = [this]() -> QAction * {
        for (QAction *action : m_window->userMenu()->actions()) {
            if (action->menu() != nullptr && action->menu() == m_window->systemTray()->languageMenu()) {
                return action;
            }
        }
        return nullptr;
    };
    for (int tray : {1, 0}) {
        SCOPED_TRACE(tray);
        SystemTray::setAvailableForTests(tray);
        m_bridge.setTarget(nullptr);
        g_mainWindow = nullptr;
        m_window.reset();
        settle();
        m_window = std::make_unique<MainWindow>();
        g_mainWindow = m_window.get();
        m_bridge.setTarget(m_window.get());
        m_window->loginWidget()->hide();
        EXPECT_EQ(languagesEntry() != nullptr, tray == 0);
        EXPECT_EQ(m_window->userMenu()->actions().size(), tray == 0 ? 8 : 7); // with the separators
    }

    // English from the user menu: stored for the next start, and said so.
    QAction *languages = languagesEntry();
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->text(), SystemTray::tr("Switch Languages"));
    const QList<QAction *> choices = languages->menu()->actions();
    ASSERT_EQ(choices.size(), 2);
    choices[1]->trigger();
    EXPECT_EQ(g_language.load(), 1);
    EXPECT_EQ(Settings().getInt("/Language/language"), 1);
    EXPECT_TRUE(maintest::showsMessage(100029));
    CGlobalInstance::setLanguage(0);
}

TEST_F(MainWindowRouting, LogoutSignsOutForTheRestOfTheRun)
{
    m_window->show();
    m_window->addCallRecord("frank", "Frank", 1);
    addRecentRow();
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    // A network check under way ends with the session: it would sign in
    // again while the user signs in by hand.
    m_window->startCheckNetwork();

    m_window->logout();
    EXPECT_EQ(activeCheckTimers(), 0);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(m_window->loginWidget()->isVisible());
    EXPECT_EQ(m_facade.leaveCalls, 1);
    EXPECT_EQ(m_facade.logoutCalls, 1);
    EXPECT_TRUE(m_window->callRecords().empty());
    EXPECT_EQ(recents.count(), 0);
    EXPECT_EQ(ui()->recentsListWidget->count(), 0);
    EXPECT_FALSE(g_isLogin);
    EXPECT_FALSE(g_autoLogin);

    // Closing the signalling connection is reported as a network error: it
    // must not start the check that would sign in again.
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onNetworkError(); });
    settle();
    EXPECT_EQ(m_window->networkTimer(), nullptr);
    EXPECT_TRUE(m_facade.logins.empty());
}

// Withdrawn invites by the hundred from one caller, through the bridge as the
// signalling thread delivers them, with the program's log as main sets it up:
// one line of each call word (here the interval is an hour, so that the whole
// storm falls into one), and the log goes on after it.
TEST_F(MainWindowRouting, AStormOfWithdrawnInvitesWritesOneLineOfEachWord)
{
    const QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    LogHandler::repeatedLines().SetInterval(std::chrono::hours(1));
    g_isInConference = true; // each invite is answered "busy": no pop-up rings
    CGlobalInstance::setSessionText(&user_session::userJid, "alice@127.0.0.1/pc-a");
    const std::string caller = "10009@127.0.0.1/pc-m";
    m_facade.raiseFromSignallingThread([&](CTavroCallback *bridge) {
        for (int i = 0; i < 300; ++i) {
            bridge->onRingCall(caller, "invite", "8000001", "Mallory", 0, 0, "");
            bridge->onRingCall(caller, "reject", "8000001", "Mallory", 0, 1, "");
        }
        // The user's other device: its notice comes after them all.
        bridge->onRingCall("alice@127.0.0.1/pc-b", "processed", "", "", 0, 0, "");
    });
    ASSERT_TRUE(waitFor([] { return maintest::showsMessage(600109); }));
    qInfo() << "after the invites";
    qInstallMessageHandler(previous);
    CGlobalInstance::setSessionText(&user_session::userJid, "");
    LogHandler::repeatedLines().SetInterval(tavro_text::kRepeatInterval);

    QFile file(LogHandler::logFilePath(QDateTime::currentDateTime()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EXPECT_EQ(log.count("slotRingCall invite== 10009@127.0.0.1/pc-m"), 1);
    EXPECT_EQ(log.count("slotRingCall reject== 10009@127.0.0.1/pc-m"), 1);
    EXPECT_LE(log.count("10009@127.0.0.1/pc-m"), 4) << log.toStdString();
    EXPECT_TRUE(log.contains("after the invites"));
}

TEST_F(MainWindowRouting, TheCloseButtonOnlyHidesTheWindow)
{
    m_window->show();
    ui()->btnWinClose->click();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_NE(m_window->systemTray(), nullptr);
}

TEST_F(MainWindowRouting, TheTraysLanguageSignalReachesTheMainAndLoginWindows)
{
    ui()->btnStart->setText("stale");
    m_window->loginWidget()->setWindowTitle("stale");
    emit m_window->systemTray()->sigTranslatorLanguage();
    EXPECT_EQ(ui()->btnStart->text(), MainWindow::tr("Start"));
    EXPECT_EQ(m_window->loginWidget()->windowTitle(), LoginWidget::tr("Orvenda"));
}

TEST_F(MainWindowRouting, TheModeratorsCameraSwitchNamesTheOwnCameraStream)
{
    QSignalSpy mute(m_window.get(), SIGNAL(sigMuteVideo(std::string, bool)));
    g_isInConference = true;
    m_facade.raiseFromSignallingThread([](CTavroCallback *bridge) { bridge->onMuteVideo(true); });
    ASSERT_TRUE(waitFor([&] { return mute.count() == 1; }));
    EXPECT_EQ(mute.at(0).at(0).value<std::string>(), "camera-label-1");
    EXPECT_TRUE(mute.at(0).at(1).toBool());
}

TEST_F(MainWindowRouting, ActivationBringsTheRightWindowForward)
{
    QSignalSpy toView(m_window.get(), SIGNAL(sigMacVideoWidget()));
    g_isLogin = false;
    m_window->show();
    m_window->slotActiveWidget();
    EXPECT_TRUE(m_window->loginWidget()->isVisible());
    EXPECT_EQ(toView.count(), 0);

    m_window->loginWidget()->hide();
    m_window->hide();
    g_isLogin = true;
    m_window->slotReceiveMessage("message from other instance.");
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_window->loginWidget()->isVisible());

    g_isInConference = true;
    m_window->slotActiveWidget();
    EXPECT_EQ(toView.count(), 1);
}

TEST_F(MainWindowRouting, CallRecordsBecomeRecentCallRows)
{
    QSignalSpy recents(m_window.get(), SIGNAL(sigUpdateRecentItem(RECENTITEM)));
    m_window->finishCallRecord("nobody", true); // no record: nothing
    EXPECT_EQ(recents.count(), 0);

    m_window->addCallRecord("gina", "Gina", 1);
    m_window->addCallRecord("gina", "Gina again", 0); // the first call's record stays
    ASSERT_EQ(m_window->callRecords().size(), 1u);
    EXPECT_EQ(m_window->callRecords().at("gina").nickname, "Gina");
    const int64_t start = m_window->callRecords().at("gina").startTime;
    m_window->form()->lblMeetId->setText("8000001");
    m_window->finishCallRecord("gina", false);
    ASSERT_EQ(recents.count(), 1);
    const auto item = recents.at(0).at(0).value<RECENTITEM>();
    EXPECT_EQ(item.room, "8000001");
    EXPECT_EQ(item.username, "Gina");
    EXPECT_EQ(item.duration, 0); // not answered
    EXPECT_EQ(item.starttime, start);
    EXPECT_EQ(item.calltype, 1);
    EXPECT_TRUE(m_window->callRecords().empty());

    std::vector<RECENTITEM> stored;
    Sqlite3::Instance()->getRecentsTable(stored, "8000001");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].userid, "gina");
}

TEST_F(MainWindowRouting, ContactSearchMatchesNamesCaseSensitively)
{
    std::vector<contact_item> &contacts = m_window->contactList();
    contacts = {contact("Alice01", "Joanna", true), contact("2", "Ann", true), contact("3", "Hannah", false)};
    for (int i = 0; i < 17; ++i) {
        contacts.push_back(contact("x", "Xavier", true));
    }
    // The search shows what the list would, by the presence that the first
    // list seeds.
    m_window->initContactsPresence();
    EXPECT_TRUE(CGlobalInstance::getUserPresence("alice01"));
    EXPECT_FALSE(CGlobalInstance::getUserPresence("3"));
    QListWidget *list = m_window->contactsWidget()->listWidget();
    auto names = [&] {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            shown << maintest::contactName(list, i);
        }
        return shown;
    };

    m_window->searchLineEdit()->edit()->setText("ann");
    EXPECT_EQ(names(), QStringList({"Joanna"})); // not Ann; Hannah is offline
    EXPECT_FALSE(m_window->contactsWidget()->isBarVisible());
    EXPECT_EQ(list->height(), 900); // 45 x all 20 stored contacts

    g_showOffline = true;
    m_window->searchContacts("ann");
    EXPECT_EQ(names(), QStringList({"Joanna", "Hannah"}));

    const int asked = m_facade.friendListCalls;
    m_window->searchLineEdit()->clearButton()->click();
    EXPECT_TRUE(m_window->contactsWidget()->isBarVisible());
    EXPECT_EQ(m_facade.friendListCalls, asked + 1);
    EXPECT_EQ(list->count(), 20); // the whole list, also before an answer comes
}

TEST_F(MainWindowRouting, APresenceChangeKeepsTheRowsAndTheSearch)
{
    conference_contacts friends = {contact("Jo01", "Joanna", true), contact("an02", "Ann", true),
                                   contact("HA03", "Hannah", false), contact("xa04", "Xavier", true),
                                   contact("ma05", "Marianne", false)};
    m_bridge.onGetContacts(200, &friends);
    QListWidget *list = m_window->contactsWidget()->listWidget();
    auto names = [&] {
        QStringList shown;
        for (const auto &row : maintest::contactRows(list)) {
            shown << row.first;
        }
        return shown;
    };
    auto presence = [&](const char *id, bool online) {
        const std::string userId = id;
        m_facade.raiseFromSignallingThread(
            [userId, online](CTavroCallback *bridge) { bridge->onPresence(userId, online); });
        settle();
    };
    const int asked = m_facade.friendListCalls;

    // Every change with the search "ann" in effect: the rows that stay keep
    // their widgets and places, and the search stays applied.
    m_window->searchLineEdit()->edit()->setText("ann");
    ASSERT_EQ(names(), QStringList({"Joanna"}));
    const auto before = maintest::contactRows(list);
    presence("ha03", true); // Hannah comes, at her place by name
    EXPECT_EQ(names(), QStringList({"Hannah", "Joanna"}));
    EXPECT_EQ(maintest::contactRows(list)[1].second, before[0].second);
    presence("xa04", false); // Xavier, not searched for, goes: nothing shown changes
    presence("an02", false);
    EXPECT_EQ(names(), QStringList({"Hannah", "Joanna"}));
    presence("JO01", false); // Joanna goes, offline contacts hidden
    EXPECT_EQ(names(), QStringList({"Hannah"}));
    EXPECT_EQ(m_window->contactsWidget()->countText(), "1/5");
    EXPECT_FALSE(m_window->contactsWidget()->isBarVisible());

    // With offline contacts shown a row changes its state where it stands.
    g_showOffline = true;
    m_window->searchContacts("ann");
    EXPECT_EQ(names(), QStringList({"Hannah", "Joanna", "Marianne"}));
    const auto shown = maintest::contactRows(list);
    presence("ma05", true);
    presence("jo01", true);
    EXPECT_EQ(maintest::contactRows(list), shown);
    auto *marianne = qobject_cast<ContactItem *>(shown[2].second);
    ASSERT_NE(marianne, nullptr);
    EXPECT_TRUE(marianne->isOnline());
    EXPECT_EQ(m_window->contactsWidget()->countText(), "3/5");

    // A friend list that arrives meanwhile is searched too.
    m_bridge.onGetContacts(200, &friends);
    EXPECT_EQ(names(), QStringList({"Joanna", "Hannah", "Marianne"}));
    EXPECT_EQ(m_facade.friendListCalls, asked);
}

TEST_F(MainWindowRouting, AnEmptyPictureAddressShowsTheGlyph)
{
    m_window->slotDownloadImage("");
    EXPECT_EQ(ui()->lblImage->text(), QString(QChar(0xf2be)));
    EXPECT_TRUE(m_window->findChildren<QNetworkAccessManager *>().isEmpty());
    QString stored;
    Sqlite3::Instance()->getPhotoByUserId("10001", stored);
    EXPECT_TRUE(stored.isEmpty());
}

TEST(MainWindowUpdateChoice, OnlyANewerReleaseIsOffered)
{
    const struct {
        const char *version;
        bool offered;
    } cases[] = {
        {"1.0.9", false},        {"1.0.10", true},     {"test_1.1.0", false},
        {"1.1.0-test_2", false}, {"TEST_1.1.0", true}, {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MainWindow::offersUpdate(c.version), c.offered) << c.version;
    }
}

TEST(ContactsPanel, HeightsAreCappedAndAPressFoldsTheList)
{
    QBaseContactsWidget panel("Contacts", "2/32", true, nullptr);
    EXPECT_EQ(panel.nameText(), "Contacts");
    EXPECT_EQ(panel.countText(), "2/32");
    const struct {
        int maximum;
        int rows;
        int list;
        int whole;
    } cases[] = {{600, 450, 450, 490}, {300, 450, 260, 300}, {500, 460, 460, 500}, {500, 480, 460, 500}};
    for (const auto &c : cases) {
        panel.setMaxHeight(c.maximum);
        panel.setListHeight(c.rows);
        EXPECT_EQ(panel.listWidget()->height(), c.list) << c.maximum << " " << c.rows;
        EXPECT_EQ(panel.height(), c.whole) << c.maximum << " " << c.rows;
    }
    panel.setCount(3, 8);
    EXPECT_EQ(panel.countText(), "3/8");

    // A press beside the arrow folds the panel to its bar; the next one
    // restores the last height, also one set while folded.
    panel.show();
    auto *arrow = panel.findChild<QPushButton *>("btnDropdown");
    ASSERT_NE(arrow, nullptr);
    const QPoint beside(arrow->geometry().right() + 40, 20);
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, beside);
    EXPECT_FALSE(panel.isExpanded());
    EXPECT_TRUE(panel.listWidget()->isHidden());
    EXPECT_EQ(panel.height(), 40);
    EXPECT_EQ(arrow->text(), QString(QChar(0xf105)));
    panel.setMaxHeight(600);
    panel.setListHeight(90);
    EXPECT_TRUE(panel.listWidget()->isHidden());
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, beside);
    EXPECT_TRUE(panel.isExpanded());
    EXPECT_FALSE(panel.listWidget()->isHidden());
    EXPECT_EQ(panel.height(), 130);
    EXPECT_EQ(arrow->text(), QString(QChar(0xf107)));
    // The arrow takes its own press.
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_TRUE(panel.isExpanded());
}

} // namespace
