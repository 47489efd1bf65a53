#pragma once

// The incoming-call pop-up: slides in at the lower right corner of the
// screen, rings, and answers the caller with Accept or Reject. One pop-up per
// incoming call; it deletes itself when it closes. A pop-up may be made and
// wait, unshown, until the main window gives it a place on screen: its
// minute to give up runs from the call's arrival. The ring tone stops once
// per pop-up, whatever closes it. GUI thread only.

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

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
    // A pop-up that waited for a place is shown only with this much of its
    // minute left; one that would give up at once ends as a missed call.
    static constexpr int kShortestRingMs = 5000;

    RingCallWidget(std::string userJid, std::string roomId, int callType, std::string nickName,
                   std::string meetPassword, QWidget *parent = nullptr);
    ~RingCallWidget() override;

    // Shows the pop-up and starts the ring tone.
    void showAndRing();
    // What Accept does: the device check, then the answer to the caller.
    void accept();

    const std::string &userJid() const { return m_userJid; }
    int callType() const { return m_callType; }

    // Pop-ups on screen stand in places numbered from 0, in one column along
    // the right edge of the available desktop area `available`: place 0 in
    // its lower right corner, 6 pixels from its edges, the next ones stacked
    // upward 6 pixels apart. The column leaves the rest of the desktop free.
    // How many places the area holds, each pop-up of `size` whole in it and
    // none over another (at least one: a pop-up larger than the area keeps
    // its top left corner in it).
    static int placesIn(const QRect &available, const QSize &size);
    // The size of a pop-up, as its form gives it.
    static QSize formSize();
    // Where the pop-up of `size` in `place` ends its slide, and where it
    // starts it (below the area). A place past those the area holds is
    // counted again from the corner; the main window never shows that many.
    static QRect slideEnd(const QRect &available, const QSize &size, int place);
    static QRect slideStart(const QRect &available, const QSize &size, int place);
    // The lowest place that none of `taken` holds.
    static int freePlace(const std::vector<int> &taken);
    // This pop-up's place; -1 until it is shown. A pop-up keeps its place
    // while it rings; a new one takes the lowest place that no ringing
    // pop-up holds.
    int place() const { return m_place; }
    // Shown and not yet ended: it holds its place.
    bool isRinging() const;
    // Made and not yet shown, nor ended: it waits for a place.
    bool isWaiting() const { return m_place < 0 && !m_finished; }
    // What is left of its minute to give up.
    int timeLeftMs() const;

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
    int m_place = -1;
    bool m_ringing = false;                    // this pop-up holds one use of the tone
    bool m_finished = false;                   // the end was reported
    QPropertyAnimation *m_animation = nullptr; // child
    // The device question or notice that Accept opened (a top-level box that
    // deletes itself): it belongs to this call and closes when it ends.
    QPointer<QWidget> m_deviceBox;
    // Single-shot child named "giveUpTimer" (tests run it out), started at
    // construction.
    QTimer *m_giveUp = nullptr;
};
