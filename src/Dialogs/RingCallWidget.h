#pragma once

// The incoming-call pop-up: slides in at the lower right corner of the
// screen, rings, and answers the caller with Accept or Reject. One pop-up per
// ringing caller; it deletes itself when it closes. The ring tone stops once
// per pop-up, whatever closes it. GUI thread only.

#include <QWidget>

#include <string>

namespace Ui {
class RingCallWidget;
}

class QPropertyAnimation;
class QTimer;

class RingCallWidget : public QWidget {
    Q_OBJECT

public:
    // A pop-up that nobody answers gives up after this long (closes, tone
    // off, nothing sent).
    static constexpr int kGiveUpMs = 60000;

    RingCallWidget(std::string userJid, std::string roomId, int callType, std::string nickName,
                   std::string meetPassword, QWidget *parent = nullptr);
    ~RingCallWidget() override;

    // Shows the pop-up and starts the ring tone.
    void showAndRing();

    const std::string &userJid() const { return m_userJid; }
    int callType() const { return m_callType; }

    // Where the pop-up of `size` starts and ends its slide over the available
    // desktop area `available`.
    static QRect slideStart(const QRect &available, const QSize &size);
    static QRect slideEnd(const QRect &available, const QSize &size);

signals:
    // The call with userJid stopped ringing here: accepted true once
    // "accept" went out, false for every other end (refused, closed, given
    // up, withdrawn by the caller, handled elsewhere). Raised once.
    void sigRingCallEnded(std::string userJid, bool accepted);

public slots:
    void slotJoin();
    void slotCloseRingCallWidget(std::string userJid);
    void slotTranslatorLanguage();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The caller's name, cut with "…" to the title's width (the whole name
    // as its tool tip), then the kind of call.
    void setTitle();
    void accept();
    void reject();
    void giveUp();
    // Stops the pop-up's tone and reports the end, once.
    void end(bool accepted);
    // end(), then closes the pop-up.
    void finish(bool accepted);

    Ui::RingCallWidget *ui; // owned
    std::string m_userJid;
    std::string m_roomId;
    std::string m_nickName;
    std::string m_meetPassword;
    int m_callType = 0;
    bool m_ringing = false;                    // this pop-up holds one use of the tone
    bool m_finished = false;                   // the end was reported
    QPropertyAnimation *m_animation = nullptr; // child
    // Single-shot child named "giveUpTimer" (tests run it out), started at
    // construction.
    QTimer *m_giveUp = nullptr;
};
