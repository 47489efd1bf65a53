// How the program's small pop-ups close (the pages' and the meeting form's
// date picker, the meeting lists' detail cards): once the pointer, having
// been over the pop-up since it was shown, is off it (looked at on each tick
// of a check while it is shown), on a press anywhere else in the program (in
// a menu that the pop-up opened, or in the widget that opened it, a press is
// its own), on Escape in a window that holds the pop-up or its opener, and
// when the focus leaves those windows for another than a modal message or
// one of them is minimised or hidden. The pointer on its way from the
// opening button to the pop-up never closes it. GUI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QEvent;
class QPoint;
class QTimer;
class QWidget;

class PopupClosing : public QObject {
    Q_OBJECT

public:
    // Watches `popup`, which it closes; a child of it. `checkMs`: how often
    // the pointer is looked at.
    PopupClosing(QWidget *popup, int checkMs);
    ~PopupClosing() override;

    // The widget whose press showed the pop-up (a list row), or none.
    void setOpener(QWidget *opener);
    // The pointer has been over the pop-up since it was shown.
    bool pointerWasOver() const { return m_pointerWasOver; }
    // Where the pop-up stands on the screen: the pointer check's area.
    QRect screenRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCheck();
    void watchApplication(bool watch);
    // A window that holds the pop-up or its opener.
    bool holds(const QWidget *window) const;
    // A press on `target` at `at` (in its coordinates) that is the pop-up's
    // own: in it, in its opener, or in a menu.
    bool isOwnPress(const QWidget *target, const QPoint &at) const;

    QWidget *m_popup;           // not owned: the parent
    QPointer<QWidget> m_opener; // not owned
    QTimer *m_check = nullptr;  // child
    bool m_pointerWasOver = false;
    bool m_watching = false; // the application's events are watched while the pop-up is shown
};
