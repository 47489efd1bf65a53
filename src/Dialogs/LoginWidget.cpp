/*
 * The first window, with three pages in one stacked widget: the start page, the anonymous join
 * page and the account login page. The account path runs takeAccountFields, which copies the
 * fields into the session state, then login, which calls the facade, and on success stores the
 * account in Sqlite3 and the auto-login choice in Settings. The anonymous path runs
 * checkDevicesAndJoin, then slotJoin and the AVCheckWidget, whose sigJoin leads to
 * joinAnonymously. Both paths share the globals g_isLogin, g_autoLogin and g_isAnonymous. The
 * session and meeting texts must be set in CGlobalInstance before the facade call reads them back.
 */
#include "LoginWidget.h"
#include "ui_LoginWidget.h"

#include "AVCheckWidget.h"
#include "CGlobalInstance.h"
#include "MessageBox.h"
#include "Settings.h"
#include "ResourceImages.h"
#include "Sqlite3.h"
#include "TypedText.h"

#include <QDebug>
#include <QKeyEvent>

namespace {

// The server used when TAVRO_SERVER is unset or blank (see defaultServer).
const char kProductServer[] = "meeting.orvenda.com";
const char kVersion[] = "1.0.9";

const char kNicknameKey[] = "/Login/nickname";
const char kAutoLoginKey[] = "/General/autoLogin";

// Indices into ui->stackedWidget; showPage and keyPressEvent rely on this page order.
enum Page { PageMain = 0, PageJoin = 1, PageLogin = 2 };

// The code that a failed sign-in reports when the service accepted the
// account but the signalling connection could not be opened.
const int kNetworkErrorCode = 100015;

// An empty field means the default server, so an empty server field is never sent as empty.
std::string serverOrDefault(const QString &typed)
{
    return (typed.isEmpty() ? LoginWidget::defaultServer() : typed).toStdString();
}

} // namespace

LoginWidget::LoginWidget(QWidget *parent) : QWidget(parent), ui(new Ui::LoginWidget)
{
    ui->setupUi(this);
    // The window always opens on the start page, whatever page was last shown.
    showPage(PageMain);

    // The usual title bar buttons but maximize; the hints are spelled out
    // because a window without any would get them all back.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowMaximizeButtonHint);
    setWindowIcon(ResourceImages::icon(QStringLiteral(":/images/logo")));
    ui->lblIcon->setStyleSheet(QStringLiteral("border-image: url(:/images/logo);"));

    initTexts();

    // btnBack belongs to the login page and btnBack_2 to the join page; both return to the start
    // page.
    connect(ui->btnJoin, &QPushButton::clicked, this, [this] { showPage(PageJoin); });
    connect(ui->btnLogin, &QPushButton::clicked, this, &LoginWidget::loginFromStartPage);
    connect(ui->btnBack, &QPushButton::clicked, this, [this] { showPage(PageMain); });
    connect(ui->btnBack_2, &QPushButton::clicked, this, [this] { showPage(PageMain); });
    connect(ui->btnJoin_2, &QPushButton::clicked, this, &LoginWidget::checkDevicesAndJoin);
    connect(ui->btnLogin_2, &QPushButton::clicked, this, &LoginWidget::loginAccount);

    ui->edtRoom->setNumberOnly();
    ui->edtPassword->setPasswordMode();
    ui->edtPassword_2->setPasswordMode();
    // The nickname and the meeting password go into the conference's
    // stanzas (the room presence, the SIP dial); the server, the account
    // name and its password into the service's addresses and requests.
    // Each is used trimmed (QBaseLineEdit::text()), so the break a copied
    // line brings at its end is dropped rather than refused.
    for (QBaseLineEdit *field :
         {ui->edtDomain, ui->edtNickname, ui->edtPassword, ui->edtDomain_2, ui->edtUsername, ui->edtPassword_2}) {
        // Each of these fields is checked later through TypedText::accept before its text is used.
        TypedText::watch(field->innerEdit(), field, TypedText::Use::Trimmed);
    }

    {
        // The Settings object lives only in this block. A remembered nickname also ticks the
        // checkbox, so the next successful join keeps saving it.
        Settings settings;
        const QString nickname = settings.getString(QLatin1String(kNicknameKey));
        ui->chkNickName->setChecked(!nickname.isEmpty());
        if (!nickname.isEmpty()) {
            ui->edtNickname->setText(nickname);
        }
    }

    QString username;
    QString password;
    QString server;
    // The stored account fills the login page in advance, so an auto-login from the start page can
    // use it without showing that page.
    Sqlite3::Instance()->getUserTable(username, password, server);
    if (!username.isEmpty()) {
        ui->edtDomain_2->setText(server);
        ui->edtUsername->setText(username);
        ui->edtPassword_2->setText(password);
        ui->chkAutoLogin->setChecked(g_autoLogin.load());
    } else {
        // Nothing to log in with: the flag is dropped for this run only.
        g_autoLogin = false;
        ui->chkAutoLogin->setChecked(false);
    }
}

LoginWidget::~LoginWidget()
{
    delete ui;
}

QString LoginWidget::defaultServer()
{
    // Trimmed first, so a value of only spaces counts as unset and gives the default.
    const QString configured = qEnvironmentVariable("TAVRO_SERVER").trimmed();
    return configured.isEmpty() ? QLatin1String(kProductServer) : configured;
}

void LoginWidget::initTexts()
{
    setWindowTitle(tr("Orvenda"));
    ui->lblVersion->setText(QLatin1String(kVersion));
    // The placeholder shows which server an empty field will use.
    ui->edtDomain->setPlaceholderText(defaultServer());
    ui->edtDomain_2->setPlaceholderText(defaultServer());
    ui->edtRoom->setPlaceholderText(tr("Please enter the room number"));
    ui->edtPassword->setPlaceholderText(tr("Please enter the password"));
    ui->edtNickname->setPlaceholderText(tr("Please enter your name"));
    ui->edtUsername->setPlaceholderText(tr("Please enter the username"));
    ui->edtPassword_2->setPlaceholderText(tr("Please enter the password"));
    ui->chkNickName->setText(tr("Use the current name at a later meeting"));
    ui->chkAutoLogin->setText(tr("Automatic logon"));
}

void LoginWidget::slotTranslatorLanguage()
{
    // retranslateUi resets every text to its value in the form, so initTexts has to run after it
    // to restore the placeholders and the version label.
    ui->retranslateUi(this);
    initTexts();
}

void LoginWidget::showPage(int page)
{
    ui->stackedWidget->setCurrentIndex(page);
}

MessageBox *LoginWidget::showMessage(int code, bool withCancel)
{
    // The box has no parent and nothing here keeps it. It is returned so that a caller can connect
    // to its sigOk.
    auto *box = new MessageBox(code, true, nullptr);
    box->setImportant(withCancel);
    box->showCenter();
    return box;
}

// ---- account login -----------------------------------------------------------

bool LoginWidget::takeAccountFields()
{
    if (!TypedText::accept(ui->edtDomain_2) || !TypedText::accept(ui->edtUsername) ||
        !TypedText::accept(ui->edtPassword_2)) {
        return false;
    }
    // The server is stored before the other fields are checked, so it is set even when the checks
    // below fail.
    CGlobalInstance::setSessionText(&user_session::server, serverOrDefault(ui->edtDomain_2->text()));
    const std::string loginName = ui->edtUsername->text().toStdString();
    CGlobalInstance::setSessionText(&user_session::loginName, loginName);
    // The name is stored even when it is empty. The name is checked before the password, so only
    // one message appears at a time.
    if (loginName.empty()) {
        showMessage(300103);
        return false;
    }
    const std::string password = ui->edtPassword_2->text().toStdString();
    CGlobalInstance::setSessionText(&user_session::password, password);
    if (password.empty()) {
        showMessage(300104);
        return false;
    }
    return true;
}

int LoginWidget::login()
{
    TavroInterface *facade = CGlobalInstance::getInterface();
    if (facade == nullptr) {
        return -1;
    }
    // A new attempt starts signed out; the facade's login report sets the
    // flag again when the service accepts the account.
    g_isLogin = false;
    // The server text is passed twice, as the facade's first and last arguments.
    const std::string server = CGlobalInstance::sessionText(&user_session::server);
    const int result = facade->Login(server, CGlobalInstance::sessionText(&user_session::loginName),
                                     CGlobalInstance::sessionText(&user_session::password), server);
    // A failure with g_isLogin still false is only returned to the caller. A failure after the
    // service set g_isLogin is treated as a half-open session.
    if (result != 0 && g_isLogin.load()) {
        // The service accepted the account but the signalling connection
        // failed: nothing may go on with that half-open session.
        qWarning() << "LoginWidget: signalling connection failed after the login, signing out" << result;
        facade->Logout();
        g_isLogin = false;
        CGlobalInstance::showMainWindow(false);
        showMessage(kNetworkErrorCode);
    }
    return result;
}

void LoginWidget::loginFromStartPage()
{
    // With auto-login off, the start page's Login button only opens the login page. With it on, it
    // logs in straight away with the fields filled from the stored account.
    if (!g_autoLogin.load()) {
        showPage(PageLogin);
        return;
    }
    // Disabled while the login call runs, then enabled again on every way out.
    ui->btnLogin->setEnabled(false);
    g_isAnonymous = false;
    if (!takeAccountFields()) {
        showPage(PageLogin);
        ui->btnLogin->setEnabled(true);
        return;
    }
    if (login() == 0) {
        close();
    } else {
        showPage(PageLogin);
        // A failed auto-login turns the flag off, both in the settings and for this run. The next
        // press then only opens the login page.
        Settings settings;
        settings.setValue(QLatin1String(kAutoLoginKey), false);
        g_autoLogin = false;
        ui->chkAutoLogin->setChecked(false);
    }
    ui->btnLogin->setEnabled(true);
}

void LoginWidget::loginAccount()
{
    ui->btnLogin_2->setEnabled(false);
    g_isAnonymous = false;
    if (takeAccountFields() && login() == 0) {
        // The account is remembered as typed: an empty server stays empty.
        Sqlite3::Instance()->updateUserTable(ui->edtUsername->text(), ui->edtPassword_2->text(),
                                             ui->edtDomain_2->text());
        // The auto-login choice is saved only after a login that succeeded.
        const bool autoLogin = ui->chkAutoLogin->isChecked();
        {
            Settings settings;
            settings.setValue(QLatin1String(kAutoLoginKey), autoLogin);
        }
        g_autoLogin = autoLogin;
        close();
    }
    ui->btnLogin_2->setEnabled(true);
}

// ---- anonymous join ------------------------------------------------------------

bool LoginWidget::joinTextsSendable()
{
    // The && stops at the first field that is refused, so only that field is marked and the fields
    // after it are not checked.
    return TypedText::accept(ui->edtRoom) && TypedText::accept(ui->edtDomain) && TypedText::accept(ui->edtNickname) &&
           TypedText::accept(ui->edtPassword);
}

void LoginWidget::checkDevicesAndJoin()
{
    // A text that cannot be sent is refused before the devices are asked.
    if (!joinTextsSendable()) {
        return;
    }
    // 0 joins at once; -1 shows a message with a cancel choice and joins on its OK; -2 and -3
    // share one message, as do 1 and 2; any other value does nothing.
    switch (CGlobalInstance::checkDevices()) {
    case 0:
        slotJoin();
        break;
    case -1: {
        MessageBox *box = showMessage(100020, true);
        connect(box, &MessageBox::sigOk, this, &LoginWidget::slotJoin);
        break;
    }
    case -2:
    case -3:
        showMessage(100022);
        break;
    case 1:
    case 2:
        showMessage(100023);
        break;
    default:
        break;
    }
}

void LoginWidget::slotJoin()
{
    // Enabled again on each early return, when the device check closes, and in joinAnonymously.
    ui->btnJoin_2->setEnabled(false);
    g_isAnonymous = true;
    CGlobalInstance::setSessionText(&user_session::server, serverOrDefault(ui->edtDomain->text()));
    const std::string room = ui->edtRoom->text().toStdString();
    // The room is stored before the empty check, like the server above.
    CGlobalInstance::setMeetingText(&meeting_info::conferenceId, room);
    if (room.empty()) {
        showMessage(300315);
        ui->btnJoin_2->setEnabled(true);
        return;
    }
    CGlobalInstance::setSessionText(&user_session::password, ui->edtPassword->text().toStdString());
    const std::string nickname = ui->edtNickname->text().toStdString();
    CGlobalInstance::setSessionText(&user_session::loginName, nickname);
    if (nickname.empty()) {
        showMessage(108);
        ui->btnJoin_2->setEnabled(true);
        return;
    }
    // Refused before anything is joined: a nickname the room join could not
    // send would leave a conference window that nobody ever joins.
    if (!joinTextsSendable()) {
        ui->btnJoin_2->setEnabled(true);
        return;
    }

    // The login window stays hidden while the device check is up. The check's sigClose shows it
    // again.
    hide();
    // The check deletes itself when it closes; nothing here keeps it.
    auto *check = new AVCheckWidget(nullptr);
    connect(check, &AVCheckWidget::sigClose, this, [this] {
        ui->btnJoin_2->setEnabled(true);
        show();
    });
    // After a successful join the login window stays hidden; joinAnonymously shows it again only
    // when the join fails.
    connect(check, &AVCheckWidget::sigJoin, this, &LoginWidget::joinAnonymously);
    check->show();
}

void LoginWidget::joinAnonymously()
{
    TavroInterface *facade = CGlobalInstance::getInterface();
    // Cleared first, so a true value after the call means the call itself signed in.
    g_isLogin = false;
    const int result = facade == nullptr
                           ? -1
                           : facade->AnonymousJoinConference(CGlobalInstance::sessionText(&user_session::server),
                                                             CGlobalInstance::meetingText(&meeting_info::conferenceId),
                                                             CGlobalInstance::sessionText(&user_session::password),
                                                             CGlobalInstance::sessionText(&user_session::loginName));
    // The nickname is saved or forgotten only after a join that succeeded, following the checkbox.
    if (result == 0) {
        Settings settings;
        if (ui->chkNickName->isChecked()) {
            settings.setValue(QLatin1String(kNicknameKey), ui->edtNickname->text());
        } else {
            settings.remove(QLatin1String(kNicknameKey));
        }
        showPage(PageMain);
    } else {
        // A sign-in that reached a conference is kept.
        if (g_isLogin.load() && !g_isInConference.load()) {
            // Signed in without a conference: that session is not used again.
            facade->Logout();
            g_isLogin = false;
        }
        show();
    }
    ui->btnJoin_2->setEnabled(true);
}

// ---- keyboard --------------------------------------------------------------------

void LoginWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return;
    }
    // With a Back button or a checkbox in focus, Enter acts on that control; otherwise it runs the
    // current page's main action.
    QWidget *focus = focusWidget();
    switch (ui->stackedWidget->currentIndex()) {
    case PageMain:
        if (focus == ui->btnJoin) {
            showPage(PageJoin);
        } else {
            loginFromStartPage();
        }
        break;
    case PageJoin:
        if (focus == ui->btnBack_2) {
            showPage(PageMain);
        } else if (focus == ui->chkNickName) {
            ui->chkNickName->toggle();
        } else {
            checkDevicesAndJoin();
        }
        break;
    case PageLogin:
        if (focus == ui->btnBack) {
            showPage(PageMain);
        } else if (focus == ui->chkAutoLogin) {
            ui->chkAutoLogin->toggle();
        } else {
            loginAccount();
        }
        break;
    default:
        break;
    }
}
