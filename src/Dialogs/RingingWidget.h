#pragma once

// The outgoing-call window: shows that this user is calling someone, offers
// Hang up, shows a busy or refused answer for a moment, and gives up after
// a minute without an answer. Closing it without an accepted answer
// withdraws the call. A long callee name is cut to half the screen's width.
// It deletes itself when it closes, its timers with it. GUI thread only.

#include <QWidget>

#include <cstdint>
#include <string>

class QTimer;

namespace Ui {
class RingingWidget;
}

class RingingWidget : public QWidget {
    Q_OBJECT

public:
    // Unanswered calls end after this long.
    static constexpr int kTimeoutMs = 60000;
    // A busy or refused answer stays on screen this long.
    static constexpr int kAnswerShownMs = 2000;

    RingingWidget(std::string userId, int callType, std::string nickName, int64_t time, QWidget *parent = nullptr);
    ~RingingWidget() override;

    const std::string &userId() const { return m_userId; }

signals:
    void sigRingTimeout(std::string nickName);
    void sigRingingStatus(std::string userId);
    // The window closed: accepted true when the callee took the call. Raised once.
    void sigRingingEnded(std::string userId, bool accepted);

public slots:
    void slotRingClose(std::string type, std::string userJid);
    void slotTranslatorLanguage();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void hangUp();
    void timeOut();
    bool withdraw(); // sends the caller's "reject"; true when it went out
    void showWaiting();
    // The line under the glyph: before + the callee's name + after.
    void showLine(const QString &before, const QString &after);

    Ui::RingingWidget *ui; // owned
    std::string m_userId;
    std::string m_nickName;
    int m_callType = 0;
    bool m_closing = false;  // the "reject" went out already or is not wanted
    bool m_accepted = false; // the callee took the call
    bool m_answered = false; // the callee answered busy or refused
    bool m_ended = false;    // sigRingingEnded was raised
    int m_nameWidth = 0;     // the most the callee's name takes in the line (pixels)
    // Single-shot children, named "timeoutTimer" and "answerShownTimer" (tests
    // run them out or lengthen them): the unanswered call's end, started at
    // construction, and the end of a busy or refused answer's time on screen.
    QTimer *m_timeout = nullptr;
    QTimer *m_answerShown = nullptr;
};
