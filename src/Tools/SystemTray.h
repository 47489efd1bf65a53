#pragma once

// The program's icon in the system tray: a click brings the program to the
// front; its menu switches the interface language (from the next start) and
// quits. Never shown itself; it only owns the tray objects and holds no
// reference to the main window. GUI thread only.

#include <QSystemTrayIcon>
#include <QWidget>

class QAction;
class QMenu;

namespace Ui {
class SystemTray;
}

class SystemTray : public QWidget {
    Q_OBJECT

public:
    explicit SystemTray(QWidget *parent = nullptr);
    ~SystemTray() override;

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

    Ui::SystemTray *ui;          // owned
    QSystemTrayIcon *m_trayIcon; // owned
    QMenu *m_menu;               // owned
    QMenu *m_languageMenu;       // owned
    QAction *m_switchAction;     // owned
    QAction *m_exitAction;       // owned
    QAction *m_chineseAction;    // owned
    QAction *m_englishAction;    // owned
};
