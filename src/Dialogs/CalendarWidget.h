#pragma once

// The small date pop-up over a calendar: a frameless child of the window
// that opens it. A chosen day is reported and closes it; so does the pointer
// leaving it once it has been over it (the pointer on its way from the
// opening button does not), a press anywhere else in the program, Escape, or
// the program's window losing the focus. GUI thread.

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QWidget>

class PopupClosing;

namespace Ui {
class CalendarWidget;
}

class CalendarWidget : public QWidget {
    Q_OBJECT

public:
    explicit CalendarWidget(QWidget *parent = nullptr);
    ~CalendarWidget() override;

    // The earliest day the calendar offers.
    void setMinimumDate(const QDate &date);
    // The day it opens on, marked as chosen.
    void setSelectedDate(const QDate &date);
    // The screen position the opener shows it at; also takes the current
    // interface language for the day and month names.
    void setShowPosition(int x, int y);

    QPoint showPosition() const { return m_showPosition; }
    // Where the pop-up really stands on the screen: the close check's area.
    QRect screenRect() const;

    // The pointer has been over it since it was shown.
    bool pointerWasOver() const;

signals:
    void sigSelectedDate(QDate date);

private:
    void applyLocale();

    Ui::CalendarWidget *ui; // owned
    QPoint m_showPosition;
    PopupClosing *m_closing = nullptr; // child
};
