#pragma once

// The program's icon in the system tray: a click brings the program to the
// front; its menu switches the interface language (from the next start) and
// quits. Never shown itself; it only owns the tray objects and holds no
// reference to the main window. GUI thread only.

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace Ui {
class SystemTray;
}

class SystemTray : public QWidget {
    Q_OBJECT

public:
    explicit SystemTray(QWidget *parent = nullptr);
    ~SystemTray() override;

    // Whether the desktop has a system tray to show the icon in; without
    // one, the main window offers the menu's entries itself.
    static bool isAvailable();
    // For tests: 1 a tray, 0 none, -1 (the default) asks the desktop.
    static void setAvailableForTests(int available);

    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QMenu *contextMenu() const { return m_menu; }
    QMenu *languageMenu() const { return m_languageMenu; }
    QAction *switchLanguageAction() const { return m_switchAction; }
    QAction *exitAction() const { return m_exitAction; }
    QAction *chineseAction() const { return m_chineseAction; }
    QAction *englishAction() const { return m_englishAction; }

signals:
    void sigTranslatorLanguage();
    void sigShowMainWindow();
    void sigExitApplication();

public slots:
    void activeTray(QSystemTrayIcon::ActivationReason reason);
    void switchLanguageZh();
    void switchLanguageEn();

private:
    void switchLanguage(int language, QAction *chosen, QAction *other);

    // All owned. The menus are windows of their own (popups), which a
    // caller may close and delete before the tray: guarded pointers.
    Ui::SystemTray *ui;
    QPointer<QSystemTrayIcon> m_trayIcon;
    QPointer<QMenu> m_menu;
    QPointer<QMenu> m_languageMenu;
    QPointer<QAction> m_switchAction;
    QPointer<QAction> m_exitAction;
    QPointer<QAction> m_chineseAction;
    QPointer<QAction> m_englishAction;
};
