#pragma once

// What the detail cards of the meeting lists share: a frameless pop-up beside
// the main window that closes as the date picker does (the pointer, having
// been over it, leaves it, looked at every 2 s; a press elsewhere, other than
// on the row that opened it; Escape; the focus going to another window; the
// main window minimised or hidden; see PopupClosing), a Start button that
// checks the devices before it joins and is greyed while the meeting cannot
// start, a tick every second while it waits for that, a title cut to the
// label, and the background with the arrow toward the list. GUI thread.

#include <QSize>
#include <QString>
#include <QWidget>

class PopupClosing;
class QLabel;
class QPushButton;
class QTimer;

class DetailCard : public QWidget {
    Q_OBJECT

public:
    ~DetailCard() override;

    // 1: the card stands right of the main window (arrow pointing left).
    void setArrowLeft(int arrowLeft);
    bool isStartEnabled() const { return m_startEnabled; }
    // The row whose press shows the card: a press on it does not close it.
    void setOpener(QWidget *row);
    // The pointer has been over the card since it was shown.
    bool pointerWasOver() const;

public slots:
    // Joins the meeting shown; Start calls it once the devices are fine.
    virtual void slotJoin() = 0;

protected:
    // The backgrounds with the arrow pointing left and right.
    DetailCard(QWidget *parent, QString leftPicture, QString rightPicture);

    // Once the form is set up: the window kind, the size, and the Start
    // button (greyed until a meeting that can start is shown).
    void initCard(QSize size, QPushButton *startButton);
    void setStartEnabled(bool enabled);
    // Calls onCountdown() every second from now on; the first call starts
    // the tick, later calls change nothing.
    void startCountdown();
    virtual void onCountdown() = 0;

    // `button` usable in `enabledStyle`, or greyed.
    static void setButtonEnabled(QPushButton *button, bool enabled, const QString &enabledStyle);
    // The look of a usable Start or Edit button.
    static const QString &enabledStyle();
    // `title` on `label`, cut with an ellipsis to 10 px less than the label's
    // width, measured in the font that the label's style sheet gives it.
    static void setTitle(QLabel *label, QString title);

    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_startButton = nullptr; // the form's
    bool m_startEnabled = true;           // mirrors m_startButton's enabled state
    QTimer *m_countdownTimer = nullptr;   // child, made when first needed
    PopupClosing *m_closing = nullptr;    // child
    QString m_leftPicture;
    QString m_rightPicture;
    bool m_arrowLeft = true;
};
