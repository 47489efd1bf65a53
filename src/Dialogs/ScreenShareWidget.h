// The share picker: one whole screen (tab "Desktop Screen") or one
// application window (tab "Application Window") as thumbnail tiles from the
// desktop-capture library; Share starts the second stream through the
// facade and announces its label. A modal top-level window that deletes
// itself when closed. Lives on the GUI thread.
#pragma once

#include <desktop_capture.h>

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace Ui {
class ScreenShareWidget;
}

class ScreenShareWidget : public QWidget {
    Q_OBJECT

public:
    // ownWindowId: the conference window's native window id, never listed.
    explicit ScreenShareWidget(int ownWindowId, QWidget *parent = nullptr);
    ~ScreenShareWidget() override;

    // The chosen source of a tab (0 screens, 1 windows); none until a tile
    // of that tab is selected (the screen tab selects its first tile).
    std::optional<int> chosenId(int tab) const;
    QLabel *hintLabel() const { return m_hint; }
    Ui::ScreenShareWidget *form() const { return ui; }

    // The titles that are never offered: the program's own windows.
    static bool isExcludedTitle(const std::string &title);
    // Whether a window id is one of the program's own native windows
    // (layers, companions and dialogs whatever their titles).
    static bool isOwnWindow(std::int64_t id);

signals:
    void sigAddSecondStream(std::string label);

public slots:
    void slotTranslatorLanguage();

private:
    void onTabBarClicked(int index);
    void fillScreenList();
    void fillWindowList();
    void clearList(QListWidget *list);
    void onCurrentItemChanged(QListWidget *list, int tab);
    void updateShareButton();
    void share();

    Ui::ScreenShareWidget *ui;                          // owned
    std::unique_ptr<DesktopCaptureInterface> m_capture; // owned
    std::vector<capture_source> m_sources;              // the last list read
    std::optional<int> m_chosen[2];                     // by tab: screen, window
    int m_ownWindowId;
    QLabel *m_hint = nullptr; // child
};
