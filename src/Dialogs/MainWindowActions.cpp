// Main window: the side bar's navigation, the home page's start buttons
// with their device check, the user menu's entries and the Contacts page's
// menu. GUI thread only; each runs as the direct result of a click.

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AddContactsWidget.h"
#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "LoginWidget.h"
#include "MessageBox.h"
#include "PreferencesWidget.h"
#include "ProfileWidget.h"
#include "QBaseContactsWidget.h"
#include "QBaseLabel.h"
#include "SystemTray.h"
#include "TavroUpdate.h"

#include <QDebug>

namespace {

struct SideBarIcons {
    const char *normal;
    const char *selected;
};

const SideBarIcons kSideBarIcons[] = {
    {":/icons/home_1", ":/icons/home"},       {":/icons/Calendar_1", ":/icons/Calendar"},
    {":/icons/book_1", ":/icons/book"},       {":/icons/TimeMachine_1", ":/icons/TimeMachine"},
    {":/icons/Address_1", ":/icons/Address"},
};

} // namespace

static QBaseLabel *sideBarLabel(Ui::MainWindow *ui, int page)
{
    switch (page) {
    case 0:
        return ui->lblHome;
    case 1:
        return ui->lblMeet;
    case 2:
        return ui->lblReservation;
    case 3:
        return ui->lblRecents;
    case 4:
        return ui->lblContacts;
    default:
        return nullptr;
    }
}

static QWidget *pageWidget(Ui::MainWindow *ui, int page)
{
    switch (page) {
    case 0:
        return ui->homePage;
    case 1:
        return ui->meetPage;
    case 2:
        return ui->reservationPage;
    case 3:
        return ui->recentsPage;
    case 4:
        return ui->contactsPage;
    default:
        return nullptr;
    }
}

void MainWindow::deselectSideBarItem(int page)
{
    QBaseLabel *label = sideBarLabel(ui, page);
    if (label != nullptr) {
        label->setSelected(kSideBarIcons[page].normal, kSideBarIcons[page].selected, false);
    }
}

void MainWindow::selectPage(int page)
{
    QBaseLabel *label = sideBarLabel(ui, page);
    if (label == nullptr || page == m_currentPage) {
        return;
    }
    deselectSideBarItem(m_currentPage);
    m_currentPage = page;
    label->setSelected(kSideBarIcons[page].normal, kSideBarIcons[page].selected, true);
    ui->mainStackedWidget->setCurrentWidget(pageWidget(ui, page));
    loadPage(page);
}

void MainWindow::loadPage(int page)
{
    switch (page) {
    case 1:
        updateConferenceList(0, m_meetDateText.toStdString(), ui->meetListWidget, 1, "");
        break;
    case 2:
        updateConferenceList(0, m_reservationDateText.toStdString(), ui->reservationListWidget, 1, "MSA0");
        break;
    case 3:
        if (!m_presenceLoaded) {
            CGlobalInstance::getInterface()->GetFriendList();
        }
        loadRecents();
        break;
    case 4:
        m_contactsWidget->setMaxHeight(ui->contactsPage->height() - m_searchWidget->height());
        CGlobalInstance::getInterface()->GetFriendList();
        break;
    default:
        break;
    }
}

void MainWindow::checkDevicesAndGo(bool join)
{
    const char *const go = join ? SLOT(slotJoinConference()) : SLOT(slotCreateConference());
    const int devices = CGlobalInstance::checkDevices();
    if (devices == -1) {
        auto *box = new MessageBox(100020, true);
        connect(box, SIGNAL(sigOk()), this, go);
        box->setImportant(true);
        box->showCenter();
        return;
    }
    if (devices == -2 || devices == -3 || devices == 1 || devices == 2) {
        auto *box = new MessageBox(devices < 0 ? 100022 : 100023, true);
        box->setImportant(false);
        box->showCenter();
        return;
    }
    if (join) {
        slotJoinConference();
    } else {
        slotCreateConference();
    }
}

void MainWindow::showProfile()
{
    auto *profile = new ProfileWidget(CGlobalInstance::sessionText(&user_session::loginName),
                                      CGlobalInstance::sessionText(&user_session::email),
                                      CGlobalInstance::sessionText(&user_session::userName),
                                      CGlobalInstance::sessionText(&user_session::phone), nullptr);
    connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), profile, SLOT(slotTranslatorLanguage()));
    connect(this, SIGNAL(sigNetworkError()), profile, SLOT(close()));
    profile->show();
}

// A window of which one is open at a time: the open one comes to the front.
static bool raiseOpen(QWidget *window)
{
    if (window == nullptr || !window->isVisible()) {
        return false;
    }
    window->raise();
    window->activateWindow();
    return true;
}

void MainWindow::showPreferences()
{
    // One window: the level observer and the microphone test are the
    // engine's, one at a time.
    if (raiseOpen(m_preferences)) {
        return;
    }
    const bool showOffline = g_showOffline;
    auto *preferences = new PreferencesWidget(nullptr); // reads the settings file again
    m_preferences = preferences;
    connect(this, SIGNAL(sigNetworkError()), preferences, SLOT(close()));
    connect(m_systemTray, SIGNAL(sigTranslatorLanguage()), preferences, SLOT(slotTranslatorLanguage()));
    // The contacts list and the window's box show one value.
    connect(preferences, &PreferencesWidget::sigShowOfflineChanged, this,
            [this]() { showContactRows(contactsSearchText()); });
    if (g_showOffline != showOffline) {
        showContactRows(contactsSearchText());
    }
    preferences->show();
}

void MainWindow::showAddContact()
{
    // One window: the search answers reach every open one.
    if (raiseOpen(m_addContact)) {
        return;
    }
    auto *add = new AddContactsWidget(nullptr);
    m_addContact = add;
    connect(this, SIGNAL(sigNetworkError()), add, SLOT(close()));
    connect(this, SIGNAL(sigGetSearchContacts(conference_contacts &)), add,
            SLOT(slotGetSearchContacts(conference_contacts &)));
    // Someone already listed is not added again; the window says so.
    const QPointer<MainWindow> window(this);
    add->setContactCheck(
        [window](const std::string &userId) { return window != nullptr && window->isListedContact(userId); });
    connect(add, &AddContactsWidget::sigRefreshContacts, this, [this]() {
        if (m_currentPage == 4) {
            CGlobalInstance::getInterface()->GetFriendList();
        }
    });
    add->show();
}

void MainWindow::showUpdate()
{
    QString version, fileName, downPath, md5;
    const bool checked = CommonHelper::getUpdateInfo(version, fileName, downPath, md5);
    auto *update = new TavroUpdate("1.0.9", version, fileName, downPath, md5, false, nullptr);
    if (!checked) {
        update->showCheckFailed(); // a failed check is no proof of the latest version
    }
    connect(this, SIGNAL(sigNetworkError()), update, SLOT(close()));
    update->show();
}

void MainWindow::logout()
{
    // A check under way would sign in again with the stored credentials.
    stopCheckNetwork();
    hide();
    // The calls that ring or wait here can no longer be answered: each ends
    // as a missed call of this account, and none rings for the next one.
    emit sigCloseRingCallWidget("");
    m_callRecords.clear();
    m_callBook.clear();
    leaveQuietly();
    clearListWidget(ui->recentsListWidget);
    g_autoLogin = false;
    CGlobalInstance::getInterface()->Logout();
    g_isLogin = false;
    m_loginWidget->show();
}
