// GUI thread.
#include "SystemTray.h"
#include "ui_SystemTray.h"

#include "CGlobalInstance.h"
#include "MessageBox.h"
#include "ResourceImages.h"

#include <QAction>
#include <QDebug>
#include <QIcon>
#include <QMenu>

namespace {
// Message id passed to MessageBox after a language is chosen.
constexpr int kLanguageChangedCode = 100029; // "Set up successfully, restart and take effect."
int g_availableForTests = -1;
} // namespace

bool SystemTray::isAvailable()
{
    // Any non-negative override decides alone: 0 means no tray, any other value means a tray.
    return g_availableForTests >= 0 ? g_availableForTests != 0 : QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTray::setAvailableForTests(int available)
{
    g_availableForTests = available;
}

SystemTray::SystemTray(QWidget *parent) : QWidget(parent), ui(new Ui::SystemTray)
{
    ui->setupUi(this);
    m_trayIcon = new QSystemTrayIcon(this);
    m_menu = new QMenu(this);
    m_switchAction = new QAction(m_menu);
    m_exitAction = new QAction(m_menu);
    // The direct connection emits sigExitApplication inside the trigger itself, before the menu
    // action returns.
    connect(
        m_exitAction, &QAction::triggered, this, [this]() { emit sigExitApplication(); }, Qt::DirectConnection);

    m_languageMenu = new QMenu(this);
    m_chineseAction = new QAction(m_languageMenu);
    m_chineseAction->setCheckable(true);
    m_englishAction = new QAction(m_languageMenu);
    m_englishAction->setCheckable(true);
    connect(m_chineseAction, &QAction::triggered, this, &SystemTray::switchLanguageZh);
    connect(m_englishAction, &QAction::triggered, this, &SystemTray::switchLanguageEn);
    m_languageMenu->addAction(m_chineseAction);
    m_languageMenu->addAction(m_englishAction);
    m_switchAction->setMenu(m_languageMenu);

    // 0 is the value switchLanguageZh stores for Chinese; every other value checks English.
    if (g_language == 0) {
        m_chineseAction->setChecked(true);
    } else {
        m_englishAction->setChecked(true);
    }

    m_menu->addAction(m_switchAction);
    m_menu->addAction(m_exitAction);
    m_trayIcon->setContextMenu(m_menu);

    m_trayIcon->setIcon(ResourceImages::icon(QStringLiteral(":/images/logo")));
    if (!isAvailable()) {
        // The window stays reachable: a second start brings it to the front,
        // and its user menu offers the language entries.
        qDebug() << "no system tray is available; the main window's user menu offers its entries";
    }
    // The icon is made visible even when no tray was detected.
    m_trayIcon->setVisible(true);

    m_trayIcon->setToolTip(tr("Tavro Desktop"));
    m_switchAction->setText(tr("Switch Languages"));
    m_chineseAction->setText(tr("Chinese(Simplified)"));
    m_englishAction->setText(tr("English"));
    m_exitAction->setText(tr("Exit"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &SystemTray::activeTray);
}

SystemTray::~SystemTray()
{
    // data() is null for an object already deleted elsewhere, and deleting null does nothing, so
    // any of these may already be gone.
    delete m_chineseAction.data();
    delete m_englishAction.data();
    delete m_switchAction.data();
    delete m_exitAction.data();
    delete m_languageMenu.data();
    delete m_menu.data();
    delete m_trayIcon.data();
    delete ui;
}

void SystemTray::activeTray(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        // Context is the context-menu request, answered with the menu at the cursor; Trigger is a
        // plain click, which asks for the main window.
        m_menu->popup(QCursor::pos());
        break;
    case QSystemTrayIcon::Trigger:
        emit sigShowMainWindow();
        break;
    default:
        break;
    }
}

void SystemTray::switchLanguageZh()
{
    switchLanguage(0, m_chineseAction, m_englishAction);
}

void SystemTray::switchLanguageEn()
{
    switchLanguage(1, m_englishAction, m_chineseAction);
}

void SystemTray::switchLanguage(int language, QAction *chosen, QAction *other)
{
    // The trigger has already toggled the check mark: no mark now means the
    // user chose the language that was already in force.
    if (!chosen->isChecked()) {
        return;
    }
    // The choice is stored now; the message tells the user it applies after a restart.
    CGlobalInstance::setLanguage(language);
    // The box has no parent, so it is not deleted together with the tray.
    auto *box = new MessageBox(kLanguageChangedCode, true, nullptr);
    box->setImportant(false);
    box->showCenter();
    box->autoClose();
    // The two actions are in no exclusive action group, so the marks are kept mutually exclusive
    // by hand.
    other->setChecked(false);
    chosen->setChecked(true);
}
