#pragma once

// The conference view's control bar: a translucent, frameless top-level row of
// tool buttons (own microphone and camera, participant list, chat, share,
// annotation, recording, whiteboard, layout, call-out, hands up, lock,
// sub-video strip, own picture, moderator request, full screen, leave). The
// conference window builds one, places and shows it, relays the main
// window's events to its slots and turns its signals into changes of the
// view. Moderator-only actions ask the facade at the click. GUI thread only.

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "TipWidget.h"

#include <string>
#include <vector>

namespace Ui {
class VideoControlWidget;
}

class QEvent;
class QMoveEvent;
class QPaintEvent;
class QTimer;
class QToolButton;
class WhiteboardWidget;

// Periods of the bar's timers (ms); the defaults are the program's, tests
// give shorter ones.
struct ControlBarTimers {
    int recordBlink = 1000;   // blinks the record icon while a recording runs
    int recordWait = 60000;   // gives up on a started recording not confirmed
    int recordEnable = 10000; // enables the record button after a recording ended
    int ringBlink = 1000;     // blinks the hands-up list button while requests wait
};

class VideoControlWidget : public QWidget {
    Q_OBJECT

public:
    explicit VideoControlWidget(QWidget *parent = nullptr, ControlBarTimers timers = ControlBarTimers());
    ~VideoControlWidget() override;

    // The conference window that the bar controls: the bar and its tooltip
    // stay above it (in full screen too), and the dialogs that the bar opens
    // are centred over it.
    void setConferenceWindow(QWidget *window);

    // Places a dialog opened from the bar, before it shows: centred over the
    // conference window, inside the screen, and above the bar (a dialog of
    // the bar's, so that the bar never covers it).
    void placeDialog(QWidget *dialog);

    // Moderator buttons shown (true) or hidden; the record button also
    // needs a meeting that offers recording, and stays while one runs.
    void updateModeratorButtons(bool isModerator);
    // Shows the full-screen state without emitting anything.
    void setFullScreenState(bool isFullScreen);
    void setHandsUpVisible(bool isVisible);
    // The own screen or window share runs (told by the conference window);
    // the annotation button goes with an ended share, however it ended.
    void setShareState(bool isShare);
    // true: offers the annotation button; false: annotation off (the
    // button keeps its visibility).
    void updateAnnotateButton(bool show);
    // Marks the chat button for a new message while the chat is hidden.
    void showChatNotice();

    // The call-out indicators stacked at the bottom right of the screen,
    // oldest first. The bar owns them: a new one slides in at the bottom and
    // pushes the others up one slot; a closed one is removed and deleted,
    // and the newer ones below it move up one slot.
    void addCallWidget(QWidget *indicator);
    void removeCallWidget(QWidget *indicator);
    std::vector<QWidget *> callWidgets() const;

    // The dialogs opened from the bar that are still open (layout, hands-up
    // list, moderator claim, call-out); the bar closes them when it goes.
    std::vector<QWidget *> openDialogs() const;

    // State as shown.
    bool isRecording() const { return m_isRecording; }
    bool isLocked() const { return m_isLocked; }
    bool isSharing() const { return m_isSharing; }
    bool isFullScreen() const { return m_isFullScreen; }
    TipWidget *tipWidget() const { return m_tipWidget.data(); }
    // The whiteboard opened from the bar, while it is open; else null.
    QWidget *whiteboard() const;

    // The resource path of the icon a button shows now (kept as the
    // button's "iconPath" property).
    static QString iconPath(const QToolButton *button);

public slots:
    void slotMicPhone(bool mute);
    void slotMuteVideo(bool isMute);
    // The recorder joined (true) or left (false) the conference.
    void slotNotifyRecord(bool isRecord);
    // This user became moderator.
    void slotGrantAdmin();
    // This user is no longer moderator.
    void slotTransferModerator();
    // The service's lock message: changes the lock button's look only.
    void slotLockConference(bool isLock);
    void slotHandsUp(std::string action, std::string userjid, std::string nickname);
    // A call-out succeeded: an indicator for the dialled text.
    void slotShowCallWidget(std::string sip);
    void slotLostModerator(bool isLost);
    // A participant left the conference: his raised hand goes too.
    void slotRemoveUser(std::string userJid);

signals:
    void sigMicPhone(bool mute);
    void sigVideoMute(std::string label, bool mute);
    void sigShareStream(bool isShare);
    void sigUserInfo(bool isVisible);
    void sigSubVideoVisible(bool isVisible);
    void sigGetInit();
    void sigVideoWidgetVisible(bool isVisible);
    void sigUpdateLayout();
    void sigHandsUp(std::string action, std::string userjid, std::string nickname);
    void sigLocalVideo(bool isVisible);
    void sigFullscreen(bool isFullScreen);
    void sigChatVisible(bool isVisible);
    void sigSip(std::string sip);
    void sigAnnotate(bool isAnnotate);
    // A pending hands-up request went away without an answer (its
    // participant left).
    void sigHandsUpGone(std::string userjid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void onMicPhone();
    void onVideo();
    void onPatipants();
    void onShare();
    void onAnnotate();
    void onRecord();
    void onWhiteboard();
    void onLayout();
    void onCallOut(int mode);
    void onHandsUp();
    void onLock();
    void onChat();
    void onScreen();
    void onLocal();
    void onModerator();
    void onFullScreen();
    void onClose();
    void onRing();

    void stopRecord();
    void closeWhiteboard();
    void hideHandsUpRing();
    // Keeps a dialog opened from the bar and places it (placeDialog); the
    // caller shows it.
    void keepDialog(QWidget *dialog);
    void hideTip();
    // The tooltip under its button, wherever the bar is now.
    void placeTip();
    // While a tooltip shows: it goes once the pointer is no longer over its
    // button, whether or not a leave reached the button (the tooltip is a
    // window of its own and stays until told).
    void hideTipUnlessHovered();
    void onRecordBlink();
    void onRecordWait();
    void onRecordEnable();
    void onRingBlink();
    void slideCallWidget(QWidget *widget, int x, int y, int index);
    static QPoint slideTarget(const QWidget *widget);
    QList<QToolButton *> toolButtons() const;
    static void setButtonIcon(QToolButton *button, const char *path);
    static void setButtonOn(QToolButton *button, bool on);

    Ui::VideoControlWidget *ui; // owned
    int m_recordBlinkCount = 0;
    int m_ringBlinkCount = 0;
    bool m_isSharing = false;
    bool m_isUserInfoVisible = false;
    bool m_isLocked = false;
    bool m_isRecording = false;
    bool m_isLocalVisible = false;
    bool m_isFullScreen = false;
    bool m_isChatVisible = false;
    bool m_isSubVideoHidden = false;
    bool m_isAnnotate = false;
    QTimer *m_recordBlinkTimer = nullptr;          // child
    QTimer *m_recordWaitTimer = nullptr;           // child
    QTimer *m_recordEnableTimer = nullptr;         // child
    QTimer *m_ringBlinkTimer = nullptr;            // child
    QPointer<WhiteboardWidget> m_whiteboardWidget; // the whiteboard window opened from the bar; owned
    QPointer<TipWidget> m_tipWidget;               // owned (no parent)
    std::vector<QWidget *> m_callWidgets;          // owned, oldest first
    mutable QMutex m_callMutex;                    // guards m_callWidgets
    std::vector<QPointer<QWidget>> m_dialogs;      // dialogs opened from the bar; each deletes itself on close
    QPointer<QWidget> m_conferenceWindow;          // the window the bar controls; not owned
    QPointer<QToolButton> m_tipButton;             // the button whose tooltip shows
    QTimer *m_tipTimer = nullptr;                  // child: hides a tooltip whose button the pointer left
};
