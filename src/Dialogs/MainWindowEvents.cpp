// Main window: the slots that drive a conference's life from the main
// window's side, bring windows to the front, react to a lost network, fetch
// the user's picture and show message boxes. GUI thread only.

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "CGlobalInstance.h"
#include "CTavroCallback.h"
#include "Clock.h"
#include "CommonHelper.h"
#include "IconHelper.h"
#include "JoinMeetWidget.h"
#include "LoginWidget.h"
#include "MeetingLists.h"
#include "MessageBox.h"
#include "MusicPlayer.h"
#include "PictureFetcher.h"
#include "QConferenceDelayWidget.h"
#include "QRoundLabel.h"
#include "Sqlite3.h"
#include "SystemTray.h"
#include "WhiteboardWidget.h"
#include "WindowLayers.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

QString s_pingProgram = QStringLiteral("ping");
// How long the service has to answer the probe before a sign-in again: far
// above an answering service's, far below the sign-in's own limits.
constexpr int kServiceProbeLimitMs = 5000;
// How many of the chat lines that a lost link leaves unknown the box shows,
// and how much of each.
constexpr int kLossLinesShown = 10;
constexpr int kLossLineChars = 100;
constexpr int kLossLineWidth = 380; // pixels, within the box's widest text

} // namespace

void MainWindow::setPingProgram(const QString &program)
{
    s_pingProgram = program;
}

QString MainWindow::pingHost()
{
    const QString server = QString::fromStdString(CGlobalInstance::sessionText(&user_session::server)).trimmed();
    if (server.isEmpty()) {
        return QString();
    }
    const QUrl url = server.contains(QLatin1String("://")) ? QUrl(server) : QUrl(QStringLiteral("https://") + server);
    return url.host();
}

// ---- bringing windows to the front ---------------------------------------------

void MainWindow::slotActiveWidget()
{
    if (g_isLogin && g_isInConference) {
        // A received whiteboard stands in for the conference window: it
        // comes back, and the conference window (hidden for it) stays so.
        if (m_whiteboardWidget) {
            WindowLayers::bringBack(m_whiteboardWidget);
        }
        emit sigMacVideoWidget();
        return;
    }
    if (g_isLogin) {
        if (isMinimized()) {
            showNormal();
        } else {
            showDockedWindow();
            activateWindow();
        }
        raise();
        return;
    }
    if (m_loginWidget->isMinimized()) {
        m_loginWidget->showNormal();
    } else {
        m_loginWidget->show();
        m_loginWidget->activateWindow();
    }
    m_loginWidget->raise();
}

void MainWindow::slotReceiveMessage(QString message)
{
    qDebug() << "slotReceiveMessage == " << message;
    slotActiveWidget();
}

// ---- conference start and leave -------------------------------------------------

void MainWindow::slotStartConference()
{
    m_chatReceipts.clear();
    hideForConference();
    setStartEnabled(false);
    initVideoWidget();
}

void MainWindow::slotSetConferenceInfo(std::string conferenceId)
{
    ui->btnName->setText(QString::fromStdString(CGlobalInstance::sessionText(&user_session::userName)));
    ui->lblMeetId->setTextFormat(Qt::PlainText);
    ui->lblMeetId->setText(QString::fromStdString(conferenceId));
    // Calls can reach the user from now on: the ring tone is made ready.
    MusicPlayer::prepare();
    // While signed out the program heard of no contact coming or going: the
    // first contacts list of this sign-in gives every contact's state again.
    m_presenceLoaded = false;
    m_contactsSinceSignIn = false;
    // A sign-in, also one after a log-out that left a page open: the page
    // shown gets its rows, those of the account now signed in. Once the
    // login answer is handled, since this runs inside the login call; a page
    // chosen meanwhile has asked for its own. The contact list is asked for
    // too unless a page has asked for it meanwhile, so that the call limits
    // know the user's contacts from the first call.
    // A service that does not answer the page is not asked for the list.
    const int page = m_currentPage;
    QTimer::singleShot(0, this, [this, page]() {
        if (!g_isLogin) {
            return;
        }
        const int unanswered = m_unansweredRequests;
        if (m_currentPage == page) {
            loadPage(page);
        }
        if (!g_isAnonymous && !m_contactsSinceSignIn && m_unansweredRequests == unanswered) {
            CGlobalInstance::getInterface()->GetFriendList();
        }
    });
}

bool MainWindow::cameraOccupied()
{
    if (!CGlobalInstance::testCamera(-1)) {
        return false;
    }
    auto *box = new MessageBox(100024, true);
    box->setImportant(false);
    box->showCenter();
    return true;
}

void MainWindow::slotCreateConference()
{
    if (m_createRetrying || cameraOccupied()) {
        return;
    }
    setStartEnabled(false);
    m_createRetries = 0;
    startOwnConference();
}

void MainWindow::startOwnConference()
{
    if (g_isInConference) {
        return;
    }
    const int shown = m_messagesShown;
    const int result = CGlobalInstance::getInterface()->StartOwnConference();
    if (result == -2) {
        // The signalling connection of a fresh sign-in is still opening:
        // nothing went out to the room. Undo a conference view that the
        // answer may already have opened and try again shortly.
        if (g_isInConference) {
            leaveQuietly();
        }
        if (++m_createRetries <= kJoinRetries) {
            // The quiet leave above gave the start buttons back: they stay
            // off until the retry is over.
            m_createRetrying = true;
            setStartEnabled(false);
            QTimer::singleShot(kJoinRetryMs, this, [this]() {
                m_createRetrying = false;
                startOwnConference();
            });
            return;
        }
    }
    if (result != 0) {
        qDebug() << "===CreateConference failed====";
        // A request that the service refused, or found no service, has said
        // so in its own box.
        serviceUnreachable(m_messagesShown != shown);
        return;
    }
    CGlobalInstance::setMeetingText(&meeting_info::joinPassword,
                                    CGlobalInstance::meetingText(&meeting_info::meetPassword));
}

void MainWindow::slotJoinConference()
{
    if (cameraOccupied()) {
        return;
    }
    auto *join = new JoinMeetWidget(nullptr);
    connect(this, SIGNAL(sigNetworkError()), join, SLOT(close()));
    connect(join, SIGNAL(sigMessageBox(int)), this, SLOT(slotMessageBox(int)));
    connect(join, SIGNAL(sigNetworkError()), this, SLOT(slotServiceUnreachable()));
    connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), join, SLOT(slotTranslatorLanguage()));
    join->show();
}

void MainWindow::slotLeaveConference()
{
    closeWhiteboard();
    setStartEnabled(true);
    slotKickout();
    // Back from the conference: the signed-in user gets the main window again
    // (a leave that a log-out or a lost network causes shows other windows).
    if (g_isLogin && !g_isAnonymous && !m_quietLeave) {
        showAfterConference();
        activateWindow();
        raise();
    }
}

void MainWindow::leaveQuietly()
{
    m_quietLeave = true;
    CGlobalInstance::getInterface()->LeaveConference();
    m_quietLeave = false;
}

void MainWindow::slotKickout()
{
    if (!g_ringUserId.empty()) {
        finishCallRecord(g_ringUserId, true);
        g_ringUserId.clear();
    }
    finishAnsweredCalls();
}

void MainWindow::slotMuteVideo(bool isMute)
{
    emit sigMuteVideo(CGlobalInstance::sessionText(&user_session::localLabel), isMute);
}

// ---- network loss --------------------------------------------------------------

void MainWindow::slotNetworkError()
{
    // The calls that ring or wait here came on the link that is gone; the
    // caller's side may have ended with it (a restarted service ends both),
    // and an answer sent after a new sign-in may reach nobody. Each ends
    // now as a missed call, which the user can return; so does a call
    // accepted here whose "join" was still to come.
    emit sigCloseRingCallWidget("");
    finishUnjoinedCalls();
    if (!g_isInConference) {
        // A closed connection while nobody is signed in (after a log-out, or
        // after a loss inside a conference) must not lead to a new sign-in.
        if (!g_isLogin) {
            qDebug() << "network error while signed out: ignored";
            return;
        }
        startCheckNetwork();
        return;
    }
    // A conference window closed after an anonymous join ends the program
    // at once; here the user learns first that the network was lost, and
    // the program ends when the box goes.
    const bool anonymous = g_isAnonymous;
    g_isAnonymous = false;
    hide();
    m_callRecords.clear();
    m_callBook.clear();
    leaveQuietly();
    clearListWidget(ui->recentsListWidget);
    g_autoLogin = false;
    g_isLogin = false;
    const QString text = networkLossText();
    auto *box = new MessageBox(100015, true);
    box->setTextSelectable();
    if (anonymous) {
        box->setImportant(false);
        box->setImportantText(text);
        connect(box, &QObject::destroyed, this, []() {
            if (TavroInterface *facade = CGlobalInstance::getInterface()) {
                facade->Logout();
            }
            QCoreApplication::exit(0);
        });
        box->showCenter();
        return;
    }
    box->setImportant(true);
    box->setImportantText(text);
    connect(box, &MessageBox::sigOk, this, [this]() {
        WindowPlacement::showNormalState(m_loginWidget);
        m_loginWidget->activateWindow();
    });
    connect(box, &MessageBox::sigCancel, this, []() { QCoreApplication::exit(0); });
    box->showCenter();
}

void MainWindow::slotChatSent(QString text)
{
    if (g_isInConference) {
        m_chatReceipts.sent(text, Clock::now());
    }
}

QString MainWindow::networkLossText()
{
    QString text = CGlobalInstance::getErrorByCode(100015);
    const int waiting = m_chatReceipts.waiting();
    if (waiting > 0) {
        // Not known to have arrived: the room has not sent them back.
        const QStringList lines = m_chatReceipts.texts();
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        qInfo() << "network loss:" << waiting << "chat messages not sent back by the room, their text on the clipboard";
        text += QLatin1Char('\n') +
                tr("%n chat message(s) sent since %1 may not have arrived; their text is on the clipboard:", "",
                   waiting)
                    .arg(m_chatReceipts.since().toString(QStringLiteral("HH:mm:ss")));
        // The newest of them in the box too, shortened, where the user can
        // copy them when nothing keeps the clipboard after the program ends.
        const int shown = std::min<int>(lines.size(), kLossLinesShown);
        if (shown < waiting) {
            text += QStringLiteral("\n\u2026");
        }
        const QFontMetrics metrics(QApplication::font());
        for (const QString &line : lines.mid(lines.size() - shown)) {
            QString oneLine = line.simplified();
            if (oneLine.size() > kLossLineChars) {
                oneLine = oneLine.left(kLossLineChars) + QChar(0x2026);
            }
            // A run without blanks does not wrap: it is cut to the box.
            text += QLatin1Char('\n') + metrics.elidedText(oneLine, Qt::ElideRight, kLossLineWidth);
        }
    }
    m_chatReceipts.clear();
    return text;
}

void MainWindow::slotServiceUnreachable()
{
    // The join dialog's report: its request got no answer, which a box may
    // already say (a modal one: it is this failure's).
    serviceUnreachable(networkFailureShown());
}

bool MainWindow::networkFailureShown() const
{
    for (const int code : {0, 100015}) {
        const auto open = m_openMessages.find(code);
        if (open != m_openMessages.end() && open->second && open->second->isVisible()) {
            return true;
        }
    }
    return false;
}

void MainWindow::serviceUnreachable(bool told)
{
    setStartEnabled(true);
    if (!told) {
        auto *box = new MessageBox(100015, true);
        m_openMessages[100015] = box;
        box->setImportant(false);
        box->showCenter();
    }
    // The 5 s network check signs in again once the service answers.
    if (g_isLogin && m_networkTimer == nullptr && m_ping == nullptr) {
        startCheckNetwork();
    }
}

void MainWindow::slotCheckNetwork()
{
    if (m_networkTimer != nullptr && m_networkTimer->isActive()) {
        m_networkTimer->stop();
    }
    if (m_ping != nullptr || m_serviceProbe != nullptr) {
        return; // the last test has not finished; its answer re-arms or signs in
    }
    const QString host = pingHost();
    if (host.isEmpty()) {
        startCheckNetwork();
        return;
    }
    m_ping = new QProcess(this);
    QProcess *ping = m_ping;
    connect(ping, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, ping](int exitCode, QProcess::ExitStatus status) {
                onPingFinished(ping, status == QProcess::NormalExit ? exitCode : -1);
            });
    connect(ping, &QProcess::errorOccurred, this, [this, ping](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            onPingFinished(ping, -1);
        }
    });
    ping->start(s_pingProgram,
                {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("2"), host});
}

void MainWindow::onPingFinished(QProcess *ping, int exitCode)
{
    if (ping != m_ping) {
        return;
    }
    m_ping = nullptr;
    ping->deleteLater();
    qDebug() << "slotCheckNetwork == " << exitCode;
    if (exitCode != 0) {
        startCheckNetwork(); // still lost
        return;
    }
    if (!g_isLogin || g_isInConference) {
        return; // signed out or joined meanwhile: nothing to sign in again
    }
    probeService();
}

QUrl MainWindow::serviceProbeUrl(const QString &server)
{
    // As the sign-in writes it: a front that answers for the host while the
    // service behind it hangs must not pass for a service that answers.
    return QUrl(QStringLiteral("https://") + server + QStringLiteral("/clientApi/loginClient"), QUrl::StrictMode);
}

void MainWindow::probeService()
{
    const QUrl url = serviceProbeUrl(QString::fromStdString(CGlobalInstance::sessionText(&user_session::server)));
    // A manager of its own: a connection that an earlier probe left hanging
    // on a silent service is never taken up again.
    auto *manager = new QNetworkAccessManager(this);
    // Straight to the service, as the signalling goes: a proxy named by the
    // environment that cannot reach it must not stand for the service.
    manager->setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setSslConfiguration(CommonHelper::verifiedTls());
    request.setTransferTimeout(kServiceProbeLimitMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    m_serviceProbe = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onServiceProbed(reply); });
}

void MainWindow::onServiceProbed(QNetworkReply *reply)
{
    reply->manager()->deleteLater(); // with the reply, its child
    if (reply != m_serviceProbe) {
        return;
    }
    m_serviceProbe = nullptr;
    // Any answer will do, a refused handshake among them: the sign-in then
    // meets a service that answers and reports what it says.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
                          reply->error() == QNetworkReply::SslHandshakeFailedError;
    if (!answered) {
        qDebug() << "service check: no answer," << reply->errorString();
        startCheckNetwork(); // still lost
        return;
    }
    if (!g_isLogin || g_isInConference) {
        return; // signed out or joined meanwhile: nothing to sign in again
    }
    setStartEnabled(true);
    m_autoRelogin = true;
    m_reloginRefused = false;
    const int result = CGlobalInstance::getInterface()->Login(CGlobalInstance::sessionText(&user_session::server),
                                                              CGlobalInstance::sessionText(&user_session::loginName),
                                                              CGlobalInstance::sessionText(&user_session::password),
                                                              CGlobalInstance::sessionText(&user_session::server));
    m_autoRelogin = false;
    qDebug() << "network reconnect = " << result;
    if (result != 0 && !m_reloginRefused) {
        // The service could not be reached after all: keep testing. A
        // sign-in that the service refused is shown and not repeated.
        startCheckNetwork();
    }
}

// ---- message boxes and the extension dialog ---------------------------------------

void MainWindow::slotMessageBox(int code)
{
    qDebug() << "message code == " << code;
    if (code == 0) {
        ++m_unansweredRequests; // "Request timeout": no answer at all
    }
    if (m_autoRelogin) {
        if (code <= 0) {
            return; // the automatic sign-in found no service: the check goes on quietly
        }
        m_reloginRefused = true;
    }
    ++m_messagesShown;
    // One failure that the requests of one action report each is one box:
    // the same code again, answered inside a facade call before the event
    // loop turns, adds none. Reports of separate events (queued from the
    // signalling thread, a call's timer) each keep their own box, also when
    // the event loop delivers them together.
    if (CTavroCallback::isRaisingHere()) {
        if (!m_codesThisTurn.insert(code).second) {
            return;
        }
        if (m_codesThisTurn.size() == 1) {
            QTimer::singleShot(0, this, [this]() { m_codesThisTurn.clear(); });
        }
    }
    auto *box = new MessageBox(code, true);
    m_openMessages[code] = box;
    box->showCenter();
}

void MainWindow::slotDelayConference(std::string msg)
{
    auto *delay = new QConferenceDelayWidget(nullptr);
    // It belongs to this conference: it goes when the conference ends here.
    connect(this, SIGNAL(sigLeaveConference()), delay, SLOT(close()));
    connect(this, SIGNAL(sigKickout()), delay, SLOT(close()));
    connect(this, SIGNAL(sigNetworkError()), delay, SLOT(close()));
    delay->setNotice(msg);
    delay->show();
}

// ---- the user's picture ----------------------------------------------------------

void MainWindow::showDefaultPicture()
{
    ui->lblImage->setRoundPixmap(QPixmap());
    ui->lblImage->setStyleSheet("color:rgb(113,223,195);");
    IconHelper::Instance()->setIcon(ui->lblImage, QChar(0xf2be), 40);
}

void MainWindow::showUserPicture(const QPixmap &picture)
{
    ui->lblImage->setRoundPixmap(picture);
}

void MainWindow::slotDownloadImage(QString url)
{
    if (url.isEmpty()) {
        showDefaultPicture();
        return;
    }
    const QString userId = QString::fromStdString(
        CGlobalInstance::getUserId(CGlobalInstance::sessionText(&user_session::userJid)));
    const QString stored = PictureFetcher::cachedPicture(userId, url);
    if (!stored.isEmpty()) {
        const QPixmap picture(stored);
        if (!picture.isNull()) {
            showUserPicture(picture);
            return;
        }
    }
    if (m_pictureFetcher == nullptr) {
        m_pictureFetcher = new PictureFetcher(this);
        connect(m_pictureFetcher, &PictureFetcher::finished, this,
                [this](const QString &, const QString &, const QImage &picture) {
                    if (picture.isNull()) {
                        showDefaultPicture();
                    } else {
                        showUserPicture(QPixmap::fromImage(picture));
                    }
                });
    }
    m_pictureFetcher->fetch(userId, url);
}

// ---- texts and quitting ------------------------------------------------------------

void MainWindow::slotTranslatorLanguage()
{
    setWindowTitle(tr("Tavro"));
    setMenuText();
    ui->lblHome->setLabelText(tr("Home"));
    ui->lblMeet->setLabelText(tr("Meet"));
    ui->lblReservation->setLabelText(tr("Reservation"));
    ui->lblRecents->setLabelText(tr("Recents"));
    ui->lblContacts->setLabelText(tr("Contacts"));
    if (m_actAddContact != nullptr) {
        m_actAddContact->setText(tr("add a new contact"));
    }
    ui->lblStaticMeetId->setText(tr("Personal Meeting ID :"));
    ui->btnStart->setText(tr("Start"));
    ui->btnSet->setText(tr("Set"));
    ui->btnCopy->setText(tr("Copy"));
    ui->lblReservationTitle->setText(tr("Reservation Meetings"));
    ui->btnClear->setText(tr("Clear"));
    ui->lblRecent->setText(tr("Recents"));
    ui->lblInstantMeet->setText(tr("Instant Meeting"));
    ui->lblJoinMeet->setText(tr("Join Meeting"));
    ui->lblReservationMeet->setText(tr("Reservation Meeting"));
    ui->lblDateTime->setText(MeetingLists::dayLabel(m_meetDate));
    ui->lblDateTime_2->setText(MeetingLists::dayLabel(m_reservationDate));
}

void MainWindow::slotQuit()
{
    emit sigLeaveConference();
    QCoreApplication::exit(0);
}
