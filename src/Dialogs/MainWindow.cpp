// Main window: construction and destruction, the user menu, dragging,
// docking at a screen edge and closing. GUI thread only.

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "CalendarWidget.h"
#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "DockGeometry.h"
#include "IconHelper.h"
#include "LoginWidget.h"
#include "QBaseContactsWidget.h"
#include "QBaseLabel.h"
#include "QBaseSearchLineEdit.h"
#include "Settings.h"
#include "SystemTray.h"
#include "TavroUpdate.h"
#include "UserCalls.h"
#include "WindowPlacement.h"
#include "ResourceImages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
const char *const kVersion = "1.0.9";
const char *const kStartEnabledStyle = "border:1px solid rgb(113,223,195);border-radius:16px;color:rgb(113,223,195);";
const char *const kStartDisabledStyle = "border:1px solid grey;border-radius:16px;color:grey;";
const int kSlideMs = 100;
} // namespace

bool MainWindow::offersUpdate(const QString &version)
{
    return !version.isEmpty() && version != QLatin1String(kVersion) && !version.contains(QLatin1String("test_"));
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setMouseTracking(true);
    installEventFilter(this);

    setWindowTitle(tr("Meeting"));
    setWindowIcon(ResourceImages::icon(QStringLiteral(":/images/logo")));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);

    ui->macWidget->hide();
    ui->lblTitleImage->setPixmap(ResourceImages::pixmap(QStringLiteral(":/images/logo")));
    ui->lblWinTitle->setText(tr("Meeting"));

    ui->btnWinMin->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    ui->btnWinClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(ui->btnWinMin, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(ui->btnWinClose, &QToolButton::clicked, this, &QWidget::close);

    ui->btnMore->hide();

    m_loginWidget = new LoginWidget(nullptr);
    m_loginWidget->hide();
    m_loginAlive = m_loginWidget;

    // The update check blocks until the update server has answered or failed.
    QString version, fileName, downPath, md5;
    CommonHelper::getUpdateInfo(version, fileName, downPath, md5);
    if (offersUpdate(version)) {
        auto *update = new TavroUpdate(kVersion, version, fileName, downPath, md5, true, nullptr);
        connect(update, SIGNAL(sigCancel()), m_loginWidget, SLOT(show()));
        update->show();
    } else {
        m_loginWidget->show();
    }

    m_systemTray = new SystemTray(nullptr);
    m_trayAlive = m_systemTray;
    connect(m_systemTray, SIGNAL(sigShowMainWindow()), this, SLOT(slotActiveWidget()));
    connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), this, SLOT(slotTranslatorLanguage()));
    connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), m_loginWidget, SLOT(slotTranslatorLanguage()));
    connect(m_systemTray, &SystemTray::sigExitApplication, m_systemTray, [this]() {
        emit sigLeaveConference();
        QCoreApplication::exit(0);
    });

    // The pages' date picker: a hidden pop-up inside the window.
    m_calendarWidget = new CalendarWidget(this);
    connect(m_calendarWidget, &CalendarWidget::sigSelectedDate, this, [this](QDate date) { onDatePicked(date); });
    m_calendarWidget->hide();

    // Side bar.
    ui->lblHome->setIconAndText(":/icons/home_1", tr("Home"));
    m_currentPage = 0;
    ui->lblHome->setSelected(":/icons/home_1", ":/icons/home", true);
    ui->mainStackedWidget->setCurrentWidget(ui->homePage);
    ui->lblMeet->setIconAndText(":/icons/Calendar_1", tr("Meet"));
    ui->lblReservation->setIconAndText(":/icons/book_1", tr("Reservation"));
    ui->lblRecents->setIconAndText(":/icons/TimeMachine_1", tr("Recents"));
    ui->lblContacts->setIconAndText(":/icons/Address_1", tr("Contacts"));

    // Colour first: a style sheet set after the icon font would reset the
    // glyph to the application's text size.
    ui->lblImage->setStyleSheet("color:rgb(113,223,195);");
    IconHelper::Instance()->setIcon(ui->lblImage, QChar(0xf2be), 40);

    initMenu();
    setMenuText();

    connect(ui->lblHome, &QBaseLabel::clicked, ui->lblHome, [this]() { selectPage(0); });
    connect(ui->lblMeet, &QBaseLabel::clicked, ui->lblMeet, [this]() { selectPage(1); });
    connect(ui->lblReservation, &QBaseLabel::clicked, ui->lblReservation, [this]() { selectPage(2); });
    connect(ui->lblRecents, &QBaseLabel::clicked, ui->lblRecents, [this]() { selectPage(3); });
    connect(ui->lblContacts, &QBaseLabel::clicked, ui->lblContacts, [this]() { selectPage(4); });

    initHomePage();
    initMeetPage();
    initReservationPage();
    initRecentsPage();
    initContactsPage();

    qRegisterMetaType<std::string>("std::string");
    connect(this, SIGNAL(sigStartConference()), this, SLOT(slotStartConference()));
    connect(this, SIGNAL(sigSetConferenceInfo(std::string)), this, SLOT(slotSetConferenceInfo(std::string)));

    qRegisterMetaType<conferences>("conferences");
    connect(this, SIGNAL(sigUpdateMyConferences(conferences)), this, SLOT(slotUpdateMyConferences(conferences)));

    qRegisterMetaType<conference_contacts>("conference_contacts");
    connect(this, SIGNAL(sigGetContacts(conference_contacts &)), this, SLOT(slotShowContacts(conference_contacts &)));
    connect(this, SIGNAL(sigRingCall(std::string, std::string, std::string, std::string, int, int, std::string)), this,
            SLOT(slotRingCall(std::string, std::string, std::string, std::string, int, int, std::string)));
    connect(this, SIGNAL(sigPresence(std::string, bool)), this, SLOT(slotPresence(std::string, bool)));

    qRegisterMetaType<RECENTITEM>("RECENTITEM");
    connect(this, SIGNAL(sigUpdateRecentItem(RECENTITEM)), this, SLOT(slotUpdateRecentItem(RECENTITEM)));
    connect(this, SIGNAL(sigMessageBox(int)), this, SLOT(slotMessageBox(int)));
    connect(this, SIGNAL(sigDownloadImage(QString)), this, SLOT(slotDownloadImage(QString)));
    connect(this, SIGNAL(sigWhiteBoard(std::string, std::string, std::string)), this,
            SLOT(slotWhiteBoard(std::string, std::string, std::string)));
    watchWhiteboardModerator();
    connect(this, SIGNAL(sigDelayConference(std::string)), this, SLOT(slotDelayConference(std::string)));
    connect(this, SIGNAL(sigMuteVideo(bool)), this, SLOT(slotMuteVideo(bool)));
    connect(this, SIGNAL(sigKickout()), this, SLOT(slotKickout()));
    connect(this, SIGNAL(sigAddUser(user_info)), this, SLOT(slotAddUser(user_info)));
    connect(this, SIGNAL(sigRemoveUser(std::string)), this, SLOT(slotRemoveUser(std::string)));
    connect(this, SIGNAL(sigLeaveConference()), this, SLOT(slotLeaveConference()));
    connect(this, SIGNAL(sigNetworkError()), this, SLOT(slotNetworkError()));
    // The room sends the user's own chat back: those lines have arrived.
    connect(this, &MainWindow::sigChat, this,
            [this](std::string, std::string message) { m_chatReceipts.echoed(QString::fromStdString(message)); });
    // A call button pressed while a call with that user is going sends no
    // second invitation: it answers that user's call ringing here, or
    // brings the call's window forward.
    UserCalls::setCallGate([this](const std::string &userId) { return answerOrRaiseCallWith(userId); });
}

MainWindow::~MainWindow()
{
    // SDK threads stop emitting into this window before any of it goes.
    if (g_mainWindow == this) {
        CGlobalInstance::setMainWindow(nullptr);
    }
    UserCalls::setCallGate({});
    closeWhiteboard();
    // A reachability test that ends now must not run into a window that is
    // going.
    stopCheckNetwork();
    delete ui;
    ui = nullptr;
    delete m_trayAlive.data();
    if (m_userMenuAlive != nullptr) {
        // The actions are the menu's children: they live as long as it does.
        delete m_actProfile;
        delete m_actPreference;
        delete m_actUpdate;
        delete m_actLogout;
        delete m_actExit;
        delete m_userMenuAlive.data();
    }
    delete m_loginAlive.data();
    // The date picker is a child of the window and goes with it.
    deleteDetailCards();
    delete m_searchLineEdit;
    delete m_searchLayout;
    delete m_searchWidget;
    delete m_contactsWidget;
    delete m_contactsLayout;
}

void MainWindow::setStartEnabled(bool enabled)
{
    if (enabled == m_startEnabled) {
        return;
    }
    m_startEnabled = enabled;
    ui->btnStart->setEnabled(enabled);
    ui->btnInstantMeet->setEnabled(enabled);
    ui->btnJoinMeet->setEnabled(enabled);
    const QString style = enabled ? kStartEnabledStyle : kStartDisabledStyle;
    ui->btnInstantMeet->setStyleSheet(style);
    ui->btnJoinMeet->setStyleSheet(style);
    ui->btnInstantMeet->setIcon(ResourceImages::icon(QStringLiteral(":/icons/Conference_big")));
    ui->btnJoinMeet->setIcon(ResourceImages::icon(QStringLiteral(":/icons/JoinConference_big")));
}

void MainWindow::stopCheckNetwork()
{
    if (m_networkTimer != nullptr) {
        m_networkTimer->stop();
        delete m_networkTimer;
        m_networkTimer = nullptr;
    }
    if (m_ping != nullptr) {
        QProcess *ping = m_ping;
        m_ping = nullptr;
        ping->disconnect(this);
        ping->kill();
        ping->waitForFinished(1000);
        delete ping;
    }
    if (m_serviceProbe != nullptr) {
        QNetworkReply *probe = m_serviceProbe;
        m_serviceProbe = nullptr;
        probe->disconnect(this);
        probe->abort();
        probe->manager()->deleteLater(); // with the probe, its child
    }
}

void MainWindow::startCheckNetwork()
{
    if (m_networkTimer != nullptr) {
        m_networkTimer->stop();
        delete m_networkTimer;
    }
    m_networkTimer = new QTimer(this);
    m_networkTimer->setInterval(5000);
    m_networkTimer->setSingleShot(false);
    connect(m_networkTimer, SIGNAL(timeout()), this, SLOT(slotCheckNetwork()));
    m_networkTimer->start();
}

void MainWindow::initMenu()
{
    m_userMenu = new QMenu(nullptr);
    m_userMenuAlive = m_userMenu;
    m_actProfile = new QAction(m_userMenu);
    m_actPreference = new QAction(m_userMenu);
    m_actUpdate = new QAction(m_userMenu);
    m_actLogout = new QAction(m_userMenu);
    m_actExit = new QAction(m_userMenu);
    m_userMenu->addAction(m_actProfile);
    m_userMenu->addSeparator();
    m_userMenu->addAction(m_actPreference);
    m_userMenu->addAction(m_actUpdate);
    if (!SystemTray::isAvailable()) {
        // Without a tray its menu is out of reach: its language entries are
        // offered here (the tray keeps them; Exit is here already).
        m_userMenu->addAction(m_systemTray->switchLanguageAction());
    }
    m_userMenu->addSeparator();
    m_userMenu->addAction(m_actLogout);
    m_userMenu->addAction(m_actExit);
    ui->btnName->setMenu(m_userMenu);

    connect(m_actProfile, &QAction::triggered, m_actProfile, [this]() { showProfile(); });
    connect(m_actPreference, &QAction::triggered, m_actPreference, [this]() { showPreferences(); });
    connect(m_actUpdate, &QAction::triggered, m_actUpdate, [this]() { showUpdate(); });
    connect(m_actLogout, &QAction::triggered, m_actLogout, [this]() { logout(); });
    connect(m_actExit, &QAction::triggered, m_actExit, []() { QCoreApplication::exit(0); });
}

void MainWindow::setMenuText()
{
    m_actProfile->setText(tr("Profile"));
    m_actPreference->setText(tr("Preference"));
    m_actUpdate->setText(tr("Update"));
    m_actLogout->setText(tr("Logout"));
    m_actExit->setText(tr("Exit"));
}

// ---- dragging -----------------------------------------------------------------

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragPosition = event->pos();
        if (ui->topBar->geometry().contains(m_dragPosition)) {
            m_isPressed = true;
        }
    }
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_isPressed = false;
    QMainWindow::mouseReleaseEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_isPressed) {
        move(event->globalPos() - m_dragPosition);
        m_userPlaced = true;
        Settings settings;
        settings.setValue("/Geometry/x", x());
        settings.setValue("/Geometry/y", y());
    }
    QMainWindow::mouseMoveEvent(event);
}

// ---- docking ------------------------------------------------------------------

void MainWindow::checkDockEdge()
{
    if (!m_userPlaced) {
        m_dockEdge = DockGeometry::None;
        m_isDocked = false;
        return;
    }
    const QRect window = geometry();
    const bool cursorInside = window.contains(QCursor::pos());
    m_dockEdge = DockGeometry::edgeFor(window, CGlobalInstance::getScreenRect().width(), cursorInside);
    m_isDocked = m_dockEdge != DockGeometry::None;
}

namespace {
// Slides the window to `topLeft` keeping its size; the animation deletes
// itself when it stops, or goes with the window when that goes first.
void slideTo(QWidget *window, const QPoint &topLeft)
{
    auto *animation = new QPropertyAnimation(window, "geometry", window);
    animation->setDuration(kSlideMs);
    animation->setStartValue(window->geometry());
    animation->setEndValue(QRect(topLeft, window->size()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
} // namespace

void MainWindow::hideDockedWindow()
{
    const auto edge = static_cast<DockGeometry::Edge>(m_dockEdge);
    slideTo(this, DockGeometry::hiddenPosition(edge, geometry(), CGlobalInstance::getScreenRect().width()));
}

void MainWindow::showDockedWindow()
{
    if (isHidden()) {
        WindowPlacement::showNormalState(this);
    }
    const auto edge = static_cast<DockGeometry::Edge>(m_dockEdge);
    slideTo(this, DockGeometry::shownPosition(edge, geometry(), CGlobalInstance::getScreenRect().width()));
}

void MainWindow::restoreSavedPlace(const QPoint &topLeft)
{
    move(topLeft);
    m_userPlaced = true;
}

void MainWindow::hideForConference()
{
    // A window that is not on screen has no place to come back to. The place
    // is the frame's, as the window manager reports it.
    // It is asked of the X server: a window hidden right after its first
    // show may have been placed before Qt has heard where.
    const std::optional<QPoint> frameTopLeft = WindowPlacement::frameTopLeftNow(this);
    m_hasPlaceBeforeConference = frameTopLeft.has_value();
    if (m_hasPlaceBeforeConference) {
        const auto edge = static_cast<DockGeometry::Edge>(m_isDocked ? m_dockEdge : DockGeometry::None);
        m_placeBeforeConference = DockGeometry::shownPosition(edge, QRect(*frameTopLeft, frameGeometry().size()),
                                                              CGlobalInstance::getScreenRect().width());
    }
    hide();
}

void MainWindow::showAfterConference()
{
    // An explicit place, asked of the window manager even when the window
    // has not moved since (the window manager placed it, or the user moved it
    // through the window manager): a window shown again without one is
    // placed anew, wherever there is room (the screen's corner when the
    // conference window still covers the screen).
    if (m_hasPlaceBeforeConference) {
        move(m_placeBeforeConference);
        if (QWindow *handle = windowHandle()) {
            handle->setFramePosition(m_placeBeforeConference);
        }
        m_hasPlaceBeforeConference = false;
    }
    // Back in its normal state, whatever was done to it before.
    WindowPlacement::showNormalState(this);
}

void MainWindow::leaveEvent(QEvent *event)
{
    checkDockEdge();
    if (m_isDocked) {
        hideDockedWindow();
    }
    QMainWindow::leaveEvent(event);
}

void MainWindow::enterEvent(QEvent *event)
{
    if (m_isDocked) {
        showDockedWindow();
    }
    QMainWindow::enterEvent(event);
}

// ---- closing and the contacts menu ----------------------------------------------

void MainWindow::closeEvent(QCloseEvent *event)
{
    hide();
    event->ignore();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Presses over the contact rows reach the list's viewport (a row and its
    // labels pass a right press on), presses elsewhere on the page the window.
    if (event->type() == QEvent::MouseButtonPress && m_currentPage == 4 && m_contactsMenu != nullptr) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect stacked(ui->mainStackedWidget->mapToGlobal(QPoint(0, 0)), ui->mainStackedWidget->size());
        if (mouse->buttons() == Qt::RightButton && stacked.contains(mouse->globalPos())) {
            m_contactsMenu->exec(mouse->globalPos());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
