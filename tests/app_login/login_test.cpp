// The login window against the local conference service: account logins
// from the login page and the start page, what is remembered where, the
// anonymous join through the device check and the nickname it remembers, and
// a login whose signalling connection fails.
#include "AVCheckWidget.h"
#include "LoginTestSupport.h"
#include "LoginWidget.h"
#include "MemoryPasswordStore.h"
#include "PasswordStore.h"
#include "Settings.h"
#include "ShellTestEnvironment.h"
#include "Sqlite3.h"
#include "TypedText.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"

#include <gtest/gtest.h>

#include <QBaseLineEdit.h>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTranslator>

#include <map>
#include <memory>

namespace {

using namespace logintest;

// The demo account that the tests expect the local service to accept with code 200. kPassword is
// also the byte string searched for in the database and ini files to show that the password never
// lands there.
const char kUser[] = "alice";
const char kPassword[] = "alice-demo";

// Returns the whole file, or an empty array if the file cannot be opened. The remembered-account
// test treats an empty result as a failure, so a missing file cannot pass the no-password check by
// having no bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each case gets a fresh local service, a new facade with its own callback recorder, and an
// in-memory keyring. The window is built only when a case calls openWindow, and TearDown destroys
// it.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each case runs as its own program (CTest), in a fresh home.
        tavro_test::trustTestCa();
        service = std::make_unique<tavro_test::ConferenceService>();
        tavro_test::installDemo(*service);
        server = QStringLiteral("127.0.0.1:%1").arg(service->httpsPort());
        facade = getTavroInterface();
        facade->SetCallback(&callback);
        g_interface = facade;
        g_isLogin = false;
        g_autoLogin = false;
        // The memory store is handed a pointer to the fixture's keyring map, so tests can read
        // back exactly what the program remembered as a password.
        Sqlite3::Instance()->setPasswordStore(std::make_unique<MemoryPasswordStore>(&keyring));
    }
    // The window is destroyed and deferred deletions are flushed while the facade still exists.
    // g_interface is cleared before the facade is deleted, and the service goes last so that
    // Logout and LeaveConference can still reach it.
    void TearDown() override
    {
        closeAllMessages();
        window.reset();
        flushDeletes();
        g_interface = nullptr;
        // Leaves only when a case ended inside a conference or in an anonymous session. The
        // anonymous and joined cases also leave on their own before the next iteration.
        if (g_isInConference.load() || g_isAnonymous.load()) {
            facade->LeaveConference();
        }
        facade->Logout();
        delete facade;
        service.reset();
    }

    void openWindow()
    {
        // Assigning a new unique_ptr destroys any earlier window first. The tests rely on each new
        // LoginWidget reading the remembered settings and account when it is built, which acts
        // like a fresh program start.
        window = std::make_unique<LoginWidget>(nullptr);
        window->show();
    }
    QBaseLineEdit *edit(const char *name) { return child<QBaseLineEdit>(window.get(), name); }
    QCheckBox *check(const char *name) { return child<QCheckBox>(window.get(), name); }
    QPushButton *button(const char *name) { return child<QPushButton>(window.get(), name); }
    // Page indexes as the tests use them: 0 is the start page, 1 the join page (btnJoin), and 2
    // the login page (btnLogin).
    int page() { return child<QStackedWidget>(window.get(), "stackedWidget")->currentIndex(); }
    // Counts only the exact account-login path, so anonymous joins are not included. The service's
    // request list grows across table cases, so callers compare against a count taken beforehand.
    size_t loginRequests() const
    {
        size_t n = 0;
        for (const auto &request : service->requests()) {
            n += request.path == "/clientApi/loginClient";
        }
        return n;
    }
    void fillLoginPage(const QString &serverText, const QString &user, const QString &password, bool autoLogin)
    {
        // This opens the login page only while automatic logon is off. With it on, the same button
        // sends a login (see the automatic-logon test).
        button("btnLogin")->click(); // no automatic logon: shows the login page
        // On failure this ASSERT ends only this helper, not the calling test.
        ASSERT_EQ(page(), 2);
        edit("edtDomain_2")->setText(serverText);
        edit("edtUsername")->setText(user);
        edit("edtPassword_2")->setText(password);
        check("chkAutoLogin")->setChecked(autoLogin);
    }
    // The signalling test expects an empty string back for a key that was never written.
    QString stored(const char *key)
    {
        Settings settings;
        return settings.getString(QLatin1String(key));
    }

    std::unique_ptr<tavro_test::ConferenceService> service;
    QString server;
    TavroInterface *facade = nullptr;
    ShellLikeCallback callback;
    // Filled through the MemoryPasswordStore installed in SetUp. The tests read only its size and
    // its stored value.
    std::map<QString, QString> keyring;
    std::unique_ptr<LoginWidget> window;
};

TEST_F(LoginTest, LoginPageTable)
{
    // When the server field is left empty, the client falls back to this default, so the
    // empty-server case still reaches the local service.
    qputenv("TAVRO_SERVER", server.toUtf8()); // the default server is the local service
    struct Case {
        const char *name;
        QString serverText, user, password;
        int message;   // the client's message for a blank field, 0 for none
        bool reaches;  // the login request reaches the service
        int loginCode; // the service's answer, when it is reached
        bool closes;   // the window closes (signed in)
        QString storedServer;
    };
    // The server with two blanks before it and one after. Trimming must recover exactly the value
    // in `server`.
    const QString padded = QStringLiteral("  ") + server + QStringLiteral(" ");
    // Failures first: the account table stays empty until the first success.
    const std::vector<Case> cases = {
        {"blank user name", server, QStringLiteral("   "), kPassword, 300103, false, 0, false, {}},
        {"blank password", server, kUser, QStringLiteral("  "), 300104, false, 0, false, {}},
        {"wrong password", server, kUser, QStringLiteral("nope"), 0, true, 601, false, {}},
        {"empty server: the default one", QString(), kUser, kPassword, 0, true, 200, true, QString()},
        {"blanks around every field", padded, QStringLiteral(" alice "), QStringLiteral(" alice-demo "), 0, true, 200,
         true, server},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeAllMessages();
        // Request counts and callback reports accumulate over all cases in one fixture, so each
        // case measures its own difference.
        const size_t before = loginRequests();
        const size_t reportsBefore = callback.loginCodes().size();
        openWindow();
        fillLoginPage(c.serverText, c.user, c.password, false);

        button("btnLogin_2")->click();

        // Listing 100015 as well makes every case also show that the connection-failure message
        // did not appear.
        EXPECT_EQ(shownCodes({300103, 300104, 100015}), c.message ? std::vector<int>{c.message} : std::vector<int>{});
        EXPECT_EQ(loginRequests() - before, c.reaches ? 1u : 0u);
        const std::vector<int> reports = callback.loginCodes();
        // Only cases that reach the service produce a report: 601 for the wrong password, 200 for
        // a success. Blank fields are stopped before any request.
        if (c.reaches) {
            ASSERT_EQ(reports.size(), reportsBefore + 1);
            EXPECT_EQ(reports.back(), c.loginCode);
        }
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_TRUE(button("btnLogin_2")->isEnabled());
        EXPECT_FALSE(g_isAnonymous.load());
        // The session holds the trimmed server text, or the default when the trimmed text is
        // empty. For the empty-server case that is `server`, taken from TAVRO_SERVER.
        EXPECT_EQ(CGlobalInstance::sessionText(&user_session::server),
                  c.serverText.trimmed().isEmpty() ? server.toStdString() : c.serverText.trimmed().toStdString());
        QString user, password, storedServer;
        Sqlite3::Instance()->getUserTable(user, password, storedServer);
        // The stored server is the trimmed text, not the one actually used. The empty case stores
        // an empty string rather than the default, and the padded case stores it without blanks.
        if (c.closes) {
            EXPECT_EQ(user, QLatin1String(kUser));
            EXPECT_EQ(password, QLatin1String(kPassword));
            EXPECT_EQ(storedServer, c.storedServer) << "the server is stored as typed";
        } else {
            EXPECT_TRUE(user.isEmpty()) << "a failed login stores nothing";
        }
        // Signing out lets the next case log in again from a signed-out state. The next openWindow
        // replaces the closed window.
        if (c.closes) {
            facade->Logout();
        }
    }
}

TEST_F(LoginTest, RememberedAccountKeepsThePasswordInTheKeyringOnly)
{
    openWindow();
    fillLoginPage(server, kUser, kPassword, true);
    button("btnLogin_2")->click();
    ASSERT_FALSE(window->isVisible()) << "the login failed";
    EXPECT_EQ(stored("/General/autoLogin"), QStringLiteral("true"));
    EXPECT_TRUE(g_autoLogin.load());
    // Exactly one keyring entry, and it holds the plain password.
    EXPECT_EQ(keyring.size(), 1u);
    EXPECT_EQ(keyring.begin()->second, QLatin1String(kPassword));
    // Both files must exist and be non-empty after a remembered login. Then neither may contain
    // the password bytes.
    for (const QString &path :
         {CGlobalInstance::getBasePath() + QStringLiteral("/user.db"), CGlobalInstance::getIniPath()}) {
        const QByteArray bytes = fileBytes(path);
        EXPECT_FALSE(bytes.isEmpty()) << path.toStdString();
        EXPECT_FALSE(bytes.contains(kPassword)) << "the password reached " << path.toStdString();
    }
    // Signs out so that the next window starts as a new program run would, with only the
    // remembered account to go on.
    facade->Logout();

    // The next start shows the remembered account.
    openWindow();
    EXPECT_EQ(edit("edtDomain_2")->text(), server);
    EXPECT_EQ(edit("edtUsername")->text(), QLatin1String(kUser));
    EXPECT_EQ(edit("edtPassword_2")->text(), QLatin1String(kPassword));
    EXPECT_TRUE(check("chkAutoLogin")->isChecked());

    // Without a keyring that answers nothing is remembered, and automatic
    // logon asks for the password on the login page.
    Sqlite3::Instance()->setPasswordStore(std::make_unique<KeychainPasswordStore>(2000));
    openWindow();
    EXPECT_EQ(edit("edtUsername")->text(), QLatin1String(kUser));
    EXPECT_TRUE(edit("edtPassword_2")->text().isEmpty());
    const size_t before = loginRequests();
    // chkAutoLogin stays checked from the earlier login, so this press tries automatic logon.
    // Lacking a password, it lands on page 2 with message 300104 and sends nothing.
    button("btnLogin")->click();
    EXPECT_EQ(page(), 2);
    EXPECT_NE(messageFor(300104), nullptr);
    EXPECT_EQ(loginRequests(), before);
}

// Automatic logon is switched on both in the settings and in memory. The remembered account has a
// password the service rejects, so the logon returns 601.
TEST_F(LoginTest, AutomaticLogonThatFailsIsSwitchedOff)
{
    {
        Settings settings;
        settings.setValue(QStringLiteral("/General/autoLogin"), true);
    }
    g_autoLogin = true;
    // The arguments are user, password and server, as getUserTable returns them elsewhere.
    Sqlite3::Instance()->updateUserTable(kUser, QStringLiteral("changed-since"), server);
    openWindow();
    ASSERT_TRUE(check("chkAutoLogin")->isChecked());

    button("btnLogin")->click(); // one press logs in with the remembered account

    ASSERT_EQ(callback.loginCodes(), std::vector<int>{601});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(page(), 2);
    // A failed automatic logon writes "false" to the settings, clears g_autoLogin and unchecks the
    // box. All three must change together.
    EXPECT_EQ(stored("/General/autoLogin"), QStringLiteral("false"));
    EXPECT_FALSE(g_autoLogin.load());
    EXPECT_FALSE(check("chkAutoLogin")->isChecked());
    EXPECT_TRUE(button("btnLogin")->isEnabled());

    // From now on the start page's button only opens the login page.
    button("btnBack")->click();
    const size_t before = loginRequests();
    button("btnLogin")->click();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(loginRequests(), before);

    // A successful login with the box checked switches it on again.
    edit("edtPassword_2")->setText(kPassword);
    check("chkAutoLogin")->setChecked(true);
    button("btnLogin_2")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(g_autoLogin.load());
    EXPECT_EQ(stored("/General/autoLogin"), QStringLiteral("true"));
}

// There is no stored account in the fresh home. Automatic logon is turned off in memory and on the
// check box, but the settings value "true" is left untouched.
TEST_F(LoginTest, NoRememberedAccountClearsAutomaticLogonInMemoryOnly)
{
    {
        Settings settings;
        settings.setValue(QStringLiteral("/General/autoLogin"), true);
    }
    g_autoLogin = true;
    openWindow();
    EXPECT_FALSE(g_autoLogin.load());
    EXPECT_FALSE(check("chkAutoLogin")->isChecked());
    EXPECT_EQ(stored("/General/autoLogin"), QStringLiteral("true"));
}

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    // Counts Show events only, since the bool adds 0 or 1. It returns false so every event still
    // reaches the widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        shows += event->type() == QEvent::Show;
        return false;
    }
};

TEST_F(LoginTest, LoginWhoseSignallingConnectionFailsIsSignedOut)
{
    // The service accepts the account but names a message server port that
    // cannot be used.
    service->route("GET", "/clientApi/loginClient", [](const tavro_test::HttpRequest &) {
        // Only the body is set. The rest of the response keeps its defaults.
        tavro_test::HttpResponse r;
        r.body = R"({"mcode":200,"code":200,"msg":"success","obj":{"currentTimeMillis":1,"mUserId":"10001",)"
                 R"("mUserName":"Alice","messageServer":"127.0.0.1","messageServerPort":"port",)"
                 R"("endpoint":"pc-10001","cNumber":"8000001","videoNum":9}})";
        return r;
    });
    // The program's own facade and SDK callback bridge, whose login report
    // shows the main window.
    g_interface = nullptr;
    QWidget mainWindow;
    ShowCounter counter;
    mainWindow.installEventFilter(&counter);
    // Cleared again before mainWindow leaves scope, so no global points at a destroyed widget.
    g_mainWindow = &mainWindow;
    openWindow();
    fillLoginPage(server, kUser, kPassword, true);

    button("btnLogin_2")->click();

    EXPECT_EQ(loginRequests(), 1u);
    EXPECT_EQ(counter.shows, 1) << "the service accepted the account";
    EXPECT_FALSE(mainWindow.isVisible()) << "the main window of the half-open session is hidden again";
    EXPECT_FALSE(g_isLogin.load()) << "the half-open session is signed out";
    EXPECT_NE(messageFor(100015), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(button("btnLogin_2")->isEnabled());
    QString user, password, storedServer;
    Sqlite3::Instance()->getUserTable(user, password, storedServer);
    EXPECT_TRUE(user.isEmpty());
    // Nothing was ever written for automatic logon, although the box was checked. The setting is
    // written only after a session that holds.
    EXPECT_TRUE(stored("/General/autoLogin").isEmpty());
    g_mainWindow = nullptr;
    delete g_interface; // the program's facade made by the login
    g_interface = nullptr;
}

// Before every case, "Kept" is written as the remembered nickname, so each new window starts with
// it filled in and the remember box checked.
TEST_F(LoginTest, AnonymousJoinRemembersOrForgetsTheNickname)
{
    struct Case {
        const char *name;
        QString room, password, nickname;
        bool remember;
        int message; // the client's message for a blank field, 0 for none
        bool check;  // the device check opens
        bool joins;  // the join succeeds
        QString storedNickname;
    };
    // Blank room and blank nickname stop in the client with their own messages. A wrong meeting
    // password passes the device check but fails to join. The remembered join stores the trimmed
    // name, and the unremembered one clears it.
    const std::vector<Case> cases = {
        {"blank room", QStringLiteral(" "), QString(), QStringLiteral("Guest"), true, 300315, false, false, "Kept"},
        {"blank nickname", QStringLiteral("9000001"), QString(), QStringLiteral("  "), true, 108, false, false, "Kept"},
        {"wrong meeting password", QStringLiteral("9000002"), QStringLiteral("1111"), QStringLiteral("Guest"), true, 0,
         true, false, "Kept"},
        {"join, remembered", QStringLiteral("9000002"), QStringLiteral("2468"), QStringLiteral(" Guest "), true, 0,
         true, true, "Guest"},
        {"join, not remembered", QStringLiteral("9000001"), QString(), QStringLiteral("Guest"), false, 0, true, true,
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeAllMessages();
        {
            Settings settings;
            settings.setValue(QStringLiteral("/Login/nickname"), QStringLiteral("Kept"));
        }
        openWindow();
        EXPECT_TRUE(check("chkNickName")->isChecked());
        EXPECT_EQ(edit("edtNickname")->text(), QStringLiteral("Kept"));
        button("btnJoin")->click();
        ASSERT_EQ(page(), 1);
        edit("edtDomain")->setText(server);
        edit("edtRoom")->setText(c.room);
        edit("edtPassword")->setText(c.password);
        edit("edtNickname")->setText(c.nickname);
        check("chkNickName")->setChecked(c.remember);

        button("btnJoin_2")->click();

        EXPECT_EQ(shownCodes({300315, 108}), c.message ? std::vector<int>{c.message} : std::vector<int>{});
        // The device check opens only for input that passed the client's blank-field checks.
        std::vector<AVCheckWidget *> checks = visibleWindows<AVCheckWidget>();
        ASSERT_EQ(checks.size(), c.check ? 1u : 0u);
        if (c.check) {
            EXPECT_FALSE(window->isVisible()) << "the login window waits behind the device check";
            // The join button stays disabled while the device check is open, which blocks a second
            // join.
            EXPECT_FALSE(button("btnJoin_2")->isEnabled());
            // flushDeletes runs the check's deferred deletion, so the outcome of the join is
            // settled before the next expectations.
            child<QPushButton>(checks[0], "ok")->click();
            flushDeletes();
        }
        // Every case, including those refused for a blank field, is expected to leave the
        // anonymous flag set.
        EXPECT_TRUE(g_isAnonymous.load());
        EXPECT_EQ(window->isVisible(), !c.joins);
        // A successful join hides the window and resets it to the start page. A failed one leaves
        // it on the join page.
        EXPECT_EQ(page(), c.joins ? 0 : 1);
        EXPECT_TRUE(button("btnJoin_2")->isEnabled());
        EXPECT_EQ(stored("/Login/nickname"), c.storedNickname);
        if (c.joins) {
            // The room sees the trimmed nickname, even when " Guest " was typed.
            EXPECT_EQ(CGlobalInstance::sessionText(&user_session::loginName), "Guest");
            // Leaving and signing out lets the next case join again from scratch.
            facade->LeaveConference();
            facade->Logout();
        }
    }
}

TEST_F(LoginTest, AnonymousJoinRefusesTextThatCannotBeSentBeforeAnythingIsJoined)
{
    // What XML does not allow, and control characters (line breaks, a tab,
    // DEL, C1), pasted into the nickname, the meeting password or the
    // server: none of them can carry such a character.
    const QChar characters[] = {QChar(0xFFFE), QChar(0xFFFF), QChar(0x0001), QChar(0x0000),
                                QChar(0xD800), QChar('\n'),   QChar('\r'),   QChar('\t'),
                                QChar(0x7F),   QChar(0x85),   QChar(0x2028), QChar(0x2029)};
    // Counts only the anonymous-login path. It shows that no refusal below reached the service.
    const auto anonymousLogins = [this] {
        size_t n = 0;
        for (const auto &request : service->requests()) {
            n += request.path == "/clientApi/loginClientAnonymous";
        }
        return n;
    };
    openWindow();
    button("btnJoin")->click();
    edit("edtDomain")->setText(server);
    edit("edtRoom")->setText(QStringLiteral("9000002"));
    // There are 12 characters and 3 fields, so 36 refusals. Before each one, the other fields are
    // reset to good values so that only one field carries the bad character.
    for (const char *field : {"edtNickname", "edtPassword", "edtDomain"}) {
        for (const QChar c : characters) {
            SCOPED_TRACE(std::string(field) + " with " + TypedText::characterName(QString(c), 0).toStdString());
            edit("edtDomain")->setText(server);
            edit("edtNickname")->setText(QStringLiteral("Guest"));
            edit("edtPassword")->setText(QStringLiteral("2468"));
            // The character sits inside the value after "Gu", where no trimming can remove it.
            const QString typed = QStringLiteral("Gu") + c + QStringLiteral("est");
            edit(field)->setText(typed);
            // The field is marked as soon as the text is set, before any click.
            EXPECT_TRUE(TypedText::isMarked(edit(field)));

            button("btnJoin_2")->click();

            EXPECT_TRUE(visibleWindows<AVCheckWidget>().empty()) << "no device check";
            const std::vector<MessageBox *> boxes = visibleWindows<MessageBox>();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(child<QLabel>(boxes[0], "lblMsgText")->text(),
                      TypedText::refusalMessage(typed, TypedText::Field::SingleLine));
            closeAllMessages();
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(page(), 1);
            EXPECT_TRUE(button("btnJoin_2")->isEnabled());
            // A refusal keeps the typed text and the mark, and adds the refusal message as the
            // tooltip.
            EXPECT_EQ(edit(field)->innerEdit()->text(), typed);
            EXPECT_TRUE(TypedText::isMarked(edit(field)));
            EXPECT_EQ(edit(field)->toolTip(), TypedText::refusalMessage(typed, TypedText::Field::SingleLine));
        }
    }
    // A room number pasted with a line break in it stays, marked, and the
    // join names the character.
    edit("edtDomain")->setText(server);
    edit("edtNickname")->setText(QStringLiteral("Guest"));
    edit("edtPassword")->setText(QStringLiteral("2468"));
    // A room number is refused with the digits message rather than the general refusal. That
    // message names the line break as U+000A.
    const QString room = QStringLiteral("9000\n002");
    edit("edtRoom")->setText(room);
    EXPECT_TRUE(TypedText::isMarked(edit("edtRoom")));
    button("btnJoin_2")->click();
    EXPECT_TRUE(visibleWindows<AVCheckWidget>().empty()) << "no device check";
    std::vector<MessageBox *> boxes = visibleWindows<MessageBox>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(child<QLabel>(boxes[0], "lblMsgText")->text(), TypedText::digitsMessage(room));
    EXPECT_TRUE(child<QLabel>(boxes[0], "lblMsgText")->text().contains("U+000A"));
    closeAllMessages();
    EXPECT_EQ(edit("edtRoom")->innerEdit()->text(), room);
    // Setting a clean room number removes the mark again.
    edit("edtRoom")->setText(QStringLiteral("9000002"));
    EXPECT_FALSE(TypedText::isMarked(edit("edtRoom")));

    // No request was sent and no callback report came in for any of the refusals above.
    EXPECT_EQ(anonymousLogins(), 0u) << "nothing was joined";
    EXPECT_TRUE(callback.loginCodes().empty());
    EXPECT_TRUE(callback.joinCodes().empty());

    // Blanks, accents, CJK and an emoji go, and the room hears them as typed.
    // A value copied with its line break, or with a tab before it, goes
    // trimmed, as every one of these fields is used.
    edit("edtDomain")->setText(server + "\n");
    // Leading tabs and trailing line breaks around the nickname, server and password are trimmed.
    // The room must receive exactly this nickname.
    const QString nickname = QString::fromUtf8(
        "Zo\xC3\xAB \xC3\x91\x61nd\xC3\xBA \xE8\x80\x81\xE7\x8E\x8B\xF0\x9F\x8E\x89");
    edit("edtNickname")->setText("\t" + nickname + "\r\n");
    edit("edtPassword")->setText(QStringLiteral("2468\n"));
    EXPECT_FALSE(TypedText::isMarked(edit("edtDomain")));
    EXPECT_FALSE(TypedText::isMarked(edit("edtNickname")));
    EXPECT_FALSE(TypedText::isMarked(edit("edtPassword")));
    button("btnJoin_2")->click();
    std::vector<AVCheckWidget *> checks = visibleWindows<AVCheckWidget>();
    ASSERT_EQ(checks.size(), 1u);
    child<QPushButton>(checks[0], "ok")->click();
    flushDeletes();
    // Exactly one anonymous login over the whole test: the final, clean one.
    EXPECT_EQ(anonymousLogins(), 1u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(CGlobalInstance::sessionText(&user_session::loginName), nickname.toStdString());
    EXPECT_EQ(callback.joinCodes(), std::vector<int>{200});
}

// The same control-character rule applies to the account fields. Each refused value must leave the
// window open with the text as typed, and nothing may reach the service.
TEST_F(LoginTest, AccountFieldsRefuseControlCharactersBeforeAnyLogin)
{
    const size_t before = loginRequests();
    openWindow();
    fillLoginPage(server, kUser, kPassword, false);
    const std::vector<std::pair<const char *, QString>> good = {{"edtDomain_2", server},
                                                                {"edtUsername", kUser},
                                                                {"edtPassword_2", kPassword}};
    // Each variant inserts a character after the first two of the good value, so "alice" becomes
    // "al\nice". A trailing ESC is also tried, which trimming keeps.
    for (const auto &field : good) {
        // Inside the value, or at an end that no trim drops.
        const std::vector<QString> refused = {field.second.left(2) + QChar('\n') + field.second.mid(2),
                                              field.second.left(2) + QChar('\t') + field.second.mid(2),
                                              field.second.left(2) + QChar(0x85) + field.second.mid(2),
                                              field.second.left(2) + QChar(0x2028) + field.second.mid(2),
                                              field.second.left(2) + QChar(0x2029) + field.second.mid(2),
                                              field.second + QChar(0x1B)};
        for (const QString &typed : refused) {
            SCOPED_TRACE(std::string(field.first) + " as \"" + typed.toStdString() + "\"");
            // All three fields are reset, so only the field under test is bad.
            for (const auto &other : good) {
                edit(other.first)->setText(other.second);
            }
            edit(field.first)->setText(typed);
            EXPECT_TRUE(TypedText::isMarked(edit(field.first)));

            button("btnLogin_2")->click();

            const std::vector<MessageBox *> boxes = visibleWindows<MessageBox>();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(child<QLabel>(boxes[0], "lblMsgText")->text(),
                      TypedText::refusalMessage(typed, TypedText::Field::SingleLine));
            closeAllMessages();
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(button("btnLogin_2")->isEnabled());
            EXPECT_EQ(edit(field.first)->innerEdit()->text(), typed);
        }
    }
    EXPECT_EQ(loginRequests(), before) << "nothing reached the service";

    // A line break or a tab at an end, as a copied line brings it, is
    // dropped with the blanks: the trimmed values log in.
    edit("edtDomain_2")->setText(server + "\n");
    edit("edtUsername")->setText(QStringLiteral("\t") + kUser + "\r\n");
    edit("edtPassword_2")->setText(QString(kPassword) + QChar(0x85) + "\n");
    for (const auto &field : good) {
        EXPECT_FALSE(TypedText::isMarked(edit(field.first))) << field.first;
    }
    button("btnLogin_2")->click();
    EXPECT_TRUE(visibleWindows<MessageBox>().empty());
    EXPECT_EQ(loginRequests(), before + 1);
    ASSERT_FALSE(callback.loginCodes().empty());
    EXPECT_EQ(callback.loginCodes().back(), 200);
    // The session holds the trimmed server, user and password.
    EXPECT_EQ(CGlobalInstance::sessionText(&user_session::server), server.toStdString());
    EXPECT_EQ(CGlobalInstance::sessionText(&user_session::loginName), kUser);
    EXPECT_EQ(CGlobalInstance::sessionText(&user_session::password), kPassword);
    EXPECT_FALSE(window->isVisible());
    facade->Logout();
}

// The join page's server is left empty, and pressing Back on the device check must start nothing.
TEST_F(LoginTest, DeviceCheckBackShowsTheJoinPageAgain)
{
    openWindow();
    button("btnJoin")->click();
    edit("edtRoom")->setText(QStringLiteral("9000001"));
    edit("edtNickname")->setText(QStringLiteral("Guest"));
    button("btnJoin_2")->click();
    std::vector<AVCheckWidget *> checks = visibleWindows<AVCheckWidget>();
    ASSERT_EQ(checks.size(), 1u);

    // flushDeletes lets the check's deferred deletion run, so the empty window list below is
    // meaningful.
    child<QPushButton>(checks[0], "back")->click();
    flushDeletes();

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(button("btnJoin_2")->isEnabled());
    EXPECT_TRUE(visibleWindows<AVCheckWidget>().empty());
    EXPECT_TRUE(callback.loginCodes().empty()) << "Back starts no join";
}

// With focus on a button, Return presses it. With focus on a check box, Return toggles the box and
// stays on the page.
TEST_F(LoginTest, ReturnKeyFollowsThePageAndTheFocus)
{
    openWindow();
    struct Case {
        const char *name;
        int page;
        const char *focus;
        int expectedPage;
        const char *toggled; // a check box that Return toggles
    };
    const std::vector<Case> cases = {
        {"start page, Join", 0, "btnJoin", 1, nullptr},
        {"start page, Login without automatic logon", 0, "btnLogin", 2, nullptr},
        {"join page, Back", 1, "btnBack_2", 0, nullptr},
        {"join page, check box", 1, "chkNickName", 1, "chkNickName"},
        {"login page, Back", 2, "btnBack", 0, nullptr},
        {"login page, check box", 2, "chkAutoLogin", 2, "chkAutoLogin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The page is set directly rather than through the buttons, so each case starts on its
        // page whatever the previous case did.
        child<QStackedWidget>(window.get(), "stackedWidget")->setCurrentIndex(c.page);
        QWidget *focus = window->findChild<QWidget *>(QLatin1String(c.focus));
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        // The previous state matters only for the check-box cases.
        const bool before = c.toggled ? check(c.toggled)->isChecked() : false;
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(page(), c.expectedPage);
        if (c.toggled) {
            EXPECT_NE(check(c.toggled)->isChecked(), before);
        }
    }

    // Elsewhere on the login page Return logs in (here: the blank user name).
    child<QStackedWidget>(window.get(), "stackedWidget")->setCurrentIndex(2);
    edit("edtUsername")->setText(QString());
    edit("edtPassword_2")->setFocus();
    QTest::keyClick(window->focusWidget(), Qt::Key_Enter);
    EXPECT_NE(messageFor(300103), nullptr);
    closeAllMessages();
    // Any other key does nothing.
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(shownCodes({300103, 300104}).empty());
    EXPECT_EQ(page(), 2);
}

} // namespace

namespace {

// This test uses no fixture and no service. Only the window's texts are checked.
TEST(LoginWindowLanguage, SwitchingTheLanguageReappliesEveryText)
{
    using namespace logintest;
    LoginWidget window(nullptr);
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/i18n/cn")));
    QCoreApplication::installTranslator(&chinese);
    // Installing a translator does not update the window by itself. The slot must be called to
    // reapply the texts.
    window.slotTranslatorLanguage();

    // The title, the version label and the server placeholder are expected to stay the same in
    // either language.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvenda"));
    EXPECT_EQ(child<QPushButton>(&window, "btnJoin")->text(), QStringLiteral("加入会议"));
    EXPECT_EQ(child<QCheckBox>(&window, "chkAutoLogin")->text(), QStringLiteral("自动登录"));
    EXPECT_EQ(child<QCheckBox>(&window, "chkNickName")->text(), QStringLiteral("以后的会议使用当前名字"));
    EXPECT_EQ(child<QBaseLineEdit>(&window, "edtRoom")->innerEdit()->placeholderText(), QStringLiteral("请输入会议号"));
    EXPECT_EQ(child<QLabel>(&window, "lblVersion")->text(), QStringLiteral("1.0.9")) << "the version stays";
    EXPECT_EQ(child<QBaseLineEdit>(&window, "edtDomain")->innerEdit()->placeholderText(), LoginWidget::defaultServer());

    // After the translator is removed, calling the slot again brings the English texts back.
    QCoreApplication::removeTranslator(&chinese);
    window.slotTranslatorLanguage();
    EXPECT_EQ(child<QCheckBox>(&window, "chkAutoLogin")->text(), QStringLiteral("Automatic logon"));
    EXPECT_EQ(child<QPushButton>(&window, "btnBack")->text(), QStringLiteral("Back"));
}

} // namespace
