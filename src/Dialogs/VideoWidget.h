// The conference window: the participant panel on the left, the master video
// and the tiles in the middle, the chat panel on the right, and the floating
// companions (control bar, statistics overlay, mini self-view, tooltip) that
// it owns. It starts the local camera and microphone, follows the service's
// stage notifications (VideoWidgetStage.cpp) and ends the conference on its
// side when it closes. The main window builds one per joined conference;
// the window deletes itself when closed. Lives on the GUI thread: SDK events
// reach it only as main-window signals.
#pragma once

#include <QMutex>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <TavroInterface.h> // render_info, user_info

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DesktopCaptureInterface;
class QLabel;
class QListWidgetItem;
class QNoticeWidget;
class QNicknameWidget;
class QStaticsWidget;
class QTopWidget;
class QUserInfoWidget;
class QChatWidget;
class QScreenshareWhiteboard;
class ScreenShareWidget;
class SubVideoWidget;
class TipWidget;
class VideoControlWidget;

namespace Ui {
class VideoWidget;
}

class QPropertyAnimation;

class VideoWidget : public QWidget {
    Q_OBJECT

public:
    explicit VideoWidget(QWidget *parent = nullptr);
    ~VideoWidget() override;

    // Received annotation messages applied in one turn of the event loop
    // before the rest wait for the next (20 000 strokes at once took 3 s
    // offscreen on a loaded machine, no turn longer than 90 ms with the
    // layer's repaint), the drawing messages that may wait at most (about
    // 10 MB), and the bytes that all waiting messages may hold. An
    // annotation's start or end waits whatever the bounds (an end past them
    // takes the place of what its sender queued since her last end).
    static constexpr int kAnnotationsPerTurn = 256;
    static constexpr std::size_t kMaxQueuedAnnotations = 50000;
    // How often a shared window is looked for while it is shared.
    static constexpr int kShareWatchMs = 1000;
    static constexpr std::size_t kMaxQueuedAnnotationBytes = 16 * 1024 * 1024;

    // Builds the conference window of a conference that starts and connects
    // the main window's signals to it, by name (MainWindow::initVideoWidget;
    // a test can wire a stand-in with the same signals). The caller then
    // calls showWidget.
    static VideoWidget *createForMainWindow(QObject *mainWindow);

    // Shows the window and starts the local stream with the devices chosen
    // in the settings file; called once, right after construction.
    void showWidget();
    void addItemWidget(std::string userJid, std::string nickname, bool isSelf, bool isModerator, bool videoMuted,
                       bool audioMuted);
    // Stops every tile's render and deletes the tiles.
    void removeAllStream();
    // Places every placed tile again (size change, side panel).
    void resizeWidget();
    void calcSubVideoWidget(SubVideoWidget *tile, int index);            // surround strip
    void calcSubVideoWidget(SubVideoWidget *tile, int count, int index); // tiles grid
    // The tile showing a participant, else the last free tile, else null.
    SubVideoWidget *getVideoWidgetByJid(std::string userJid);
    void updateUserName(user_info user);

    // Read by tests and the screenshot scenes.
    const std::vector<SubVideoWidget *> &tiles() const { return m_tiles; }
    const render_info &localTarget() const { return m_localTarget; }
    const render_info &masterTarget() const { return m_masterTarget; }
    uint32_t miniRenderId() const { return m_miniRenderId; }
    int streamCount() const { return m_streamCount; }
    std::string stageJid() const;
    QWidget *masterArea() const;
    QLabel *noVideoLabel() const { return m_noVideoLabel; }
    QNicknameWidget *nicknameWidget() const { return m_nicknameWidget; }
    QTopWidget *topWidget() const;
    QChatWidget *chatPanel() const;
    QWidget *infoPanel() const;
    VideoControlWidget *controlBar() const;
    QStaticsWidget *staticsWidget() const;
    ScreenShareWidget *sharePicker() const;
    // The user's own layer while his annotation is open; else the viewer's
    // layer on the master area, or, when none shows, the one of the
    // annotation opened last; null when there is none.
    QScreenshareWhiteboard *annotateOverlay() const;
    // The viewer's layer of a participant's open annotation (by her address,
    // as the room gives it); null when her annotation is not open.
    QScreenshareWhiteboard *remoteLayer(const std::string &sharer) const;
    std::string shareLabel() const { return m_shareLabel; }
    bool sharedWindowWatched() const { return m_shareWatch->isActive(); }
    const std::vector<QNoticeWidget *> &notices() const { return m_notices; }
    const std::vector<QListWidgetItem *> &rowItems() const { return m_rowItems; }
    QUserInfoWidget *rowAt(int index) const;
    Ui::VideoWidget *form() const { return ui; }
    // The hover and idle watchers: a test waits for their ticks.
    const QTimer *hoverTimer() const { return m_hoverTimer; }
    const QTimer *idleTimer() const { return m_idleTimer; }

signals:
    void sigMessageBox(int code);
    // The link took a chat line of the user's (shown once the room sends
    // it back).
    void sigChatSent(QString text);
    void sigGrantAdmin();
    void sigMuteAudio(bool isMute);
    void sigMuteVideo(std::string label, bool isMute);
    void sigAddUser(user_info user);
    void sigCreateAnnotate(std::string userjid);
    void sigNotifyRecord(bool isRecord);
    void sigLockConference(bool isLock);
    void sigTranslatorLanguage();
    void sigGetInit();
    void sigAnnotateGetInit(std::string userjid);
    void sigUpdateLayout();
    void sigHandsUp(std::string action, std::string userjid, std::string nickname);
    void sigChangeNickname(std::string nickname);
    void sigSip(std::string sip);
    void sigLostModerator(bool isLost);

public slots:
    void slotLeaveConference();
    void slotShowUserInfoWidget(bool isVisible);
    void slotShowChatWidget(bool isVisible);
    void slotShowSubVideoWidget(bool isVisible);
    void slotNotice(int notice);
    void slotChangeNickname(std::string nickname);
    void slotShowWidget(bool isVisible);
    void slotTranferModerator(std::string userJid);
    void slotAddUser(user_info user);
    void slotRemoveUser(std::string userJid);
    void slotChatMessage(std::string nickname, std::string message);
    void slotMacVideoWidget();

    // Stage and master video (VideoWidgetStage.cpp).
    void slotUpdateMasterScreen(std::string label, std::string username, bool screen);
    void slotShowSubWidget(std::string stageJid, bool screen, std::string ssrc, int splitScreen,
                           std::string partipants);
    void slotVideoMute(std::string label, bool isMute);

    // Screen sharing (the picker starts the share and reports its label) and
    // annotation.
    void slotShareStream(bool isShare);
    void slotAddSecondStream(std::string label);
    void slotAnnotate(bool isAnnotate);
    void slotAnnotate(std::string action, std::string data, std::string userjid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Conference window (VideoWidget.cpp).
    void updateConferenceInfo();
    void rebuildParticipantList();
    // A row for another participant now, or, in a crowd, on a later turn of
    // the event loop (at most kRowsPerTurn rows a turn).
    void addRowOrQueue(const user_info &user);
    void addQueuedRows();
    void fitRows();
    // Shows or hides a side panel, growing or shrinking the window by it
    // when it can; true when the window's geometry changed.
    bool showSidePanel(QWidget *panel, bool isVisible);
    void sendChatMessage(const QString &text);
    // Whether the window is on the desktop: shown and not minimised (Qt
    // still calls a minimised window visible). Its companions (the bar and
    // the tooltips, the statistics overlay, the tiles' masks, a viewer's
    // layer) show only then, whatever the pointer does, and hideEvent puts
    // them away when it leaves the desktop; the one exception is the bar
    // over a whiteboard that stands in for the hidden window.
    bool isOnScreen() const;
    // Slides the bar in (only while the window is on screen, or hidden for
    // a whiteboard) or out.
    void slideControlBar(bool show);
    // Where the bar sits, `offset` pixels below its edge: the top of the
    // screen while the window is off the desktop, else the top of the
    // window's video area (beside an open side panel, in full screen too).
    QRect controlBarRect(int offset) const;
    // An open side panel whose top the resting bar would cover (a video
    // area too narrow for the bar) starts its content below the bar.
    void keepPanelsClearOfBar();
    // Puts a shown bar (or the end of its slide) back on its edge after the
    // window moved or changed size.
    void placeControlBar();
    // A press at a global point where the bar rests while the bar is away
    // or sliding: the bar lands there and the button under the point acts;
    // true when the press was the bar's.
    bool pressBarButtonAt(const QPoint &global);
    // Puts the master's nickname where the see-through bar does not cover it.
    void placeNickname();
    // The bar's slide under way is one out (up, to hide it).
    bool barSlidingOut() const;
    // Whether one of the bar's dialogs (the share picker among them) is open:
    // the bar stays then, above which they stand.
    bool barInUse() const;
    // The whiteboard that stands in for the hidden window: the bar's own, or
    // the one the main window opened for a received whiteboard; else null.
    QWidget *standInBoard() const;
    // What the pointer at `cursor` (its global position) is over, as the
    // desktop stacks the windows: where another program's window or one of
    // the program's own dialogs covers this window, the pointer is over that
    // window, not over this one.
    enum class PointerOver {
        Conference,   // this window itself or one of its companions
        OwnWindow,    // another of the program's windows (a dialog, the main window)
        OtherProgram, // another program's window
        Nothing,      // the desktop or a window's frame, or what the server could not tell
    };
    PointerOver pointerOver(const QPoint &cursor) const;
    // Whether the pointer at `cursor` is on `window` (a companion) itself.
    bool pointerOn(const QWidget *window, const QPoint &cursor) const;
    // Whether a top-level window is this window or one of its companions:
    // the bar and its tooltip, the tooltip, the statistics overlay, the
    // mini self-view, the annotation layer, the notices and the tiles'
    // masks; never a modal dialog.
    bool isCompanion(const QWidget *window) const;
    void onHoverTick();
    void onIdleTick();
    void onGrantAdmin();
    void retranslate();
    int chooseCamera();
    QString meetingTypeText() const;
    // Ends the own share: annotation off first, then the stream.
    void stopShare();
    // While a window is shared: a window that is no longer there (the user
    // closed it) ends the share as the share button does, with a notice.
    void watchSharedWindow();
    void tellUnseenShareEnd();
    // Whether the annotation button may be offered while sharing.
    bool annotationPossible() const;
    // Ends the own annotation as the palette's exit does ("destroy" sent if
    // it can be, the layer closed); nothing when it is off.
    void endOwnAnnotation();
    // Closes and deletes the own annotation layer, if any.
    void dropAnnotation();
    // A participant's annotation opened (her "create"): its viewer's layer,
    // built when it has none, takes her layer's size. Not while leaving.
    void openRemoteAnnotation(const std::string &sharer, QSize size);
    // Her annotation has ended (her "destroy", which the signalling library
    // also reports when she leaves): forgotten, and its layer closed.
    void endRemoteAnnotation(const std::string &sharer);
    // Every participant's open annotation ended (the window leaves).
    void endRemoteAnnotations();
    // A received annotation message applied (slotAnnotate queues them), and
    // the next batch of the queued ones.
    void applyAnnotation(const std::string &action, const std::string &data, const std::string &userjid);
    void applyQueuedAnnotations();
    // Makes room for the end of userjid's annotation when the queue is past
    // its bounds: drops what she queued since her last queued end (her
    // replay requests stay). False when her last queued message is an end
    // already, so that this one would change nothing.
    bool queueAnnotationEnd(const std::string &userjid);
    // Where a viewer's layer lies: its picture area on the master video.
    QRect remoteAnnotateRect() const;
    // Places a viewer's layer on the master area again after a move or resize.
    void followMasterArea();
    // Whether the master area is on screen showing this participant's
    // shared screen.
    bool masterShowsSharersScreen(const std::string &sharer) const;
    // Shows each viewer's layer on the master area while it shows that
    // sharer's screen and the own annotation is off, hides it otherwise (the
    // window hidden or minimised, a camera, another screen or the tiles on
    // screen); a layer keeps what it drew.
    void updateViewerLayer();
    // Brings the bar over the annotation layers it stands below.
    void keepBarOverLayers();

    // Stage and master video (VideoWidgetStage.cpp).
    void onAddUser(user_info user);
    void onLocalVideo(bool isVisible);
    // The own camera in the mini self-view: started afresh (a running render
    // stops first), or stopped.
    void startMiniRender();
    void stopMiniRender();
    void placeStatisticsOverTile(int x, int y, int width);
    void placeStatisticsUnderNickname(int x, int y);
    void hideStatisticsUnlessHovered();
    void showMasterPlaceholder(const QString &resource);
    void showMasterVideo();
    int videoAreaWidth() const;
    // Applies what was held back while the window was hidden.
    void applyPendingUpdates();
    // Shows the hands-up button to a participant who is not on screen or
    // whose microphone the conference muted, hides it otherwise; after each
    // stage notification and each change of the own microphone's mute.
    void updateHandsUpButton();

    struct PendingMaster {
        std::string label;
        std::string username;
        bool screen;
    };

    Ui::VideoWidget *ui;                                // owned
    render_info m_localTarget;                          // own camera stream; window = master area
    render_info m_masterTarget;                         // what the master area renders
    uint32_t m_miniRenderId = 0;                        // own stream in the mini self-view; 0: none
    std::string m_shareLabel;                           // own screen share's stream label
    QPointer<QScreenshareWhiteboard> m_annotateOverlay; // owned, no parent, held weakly; the own annotation's
    // The other participants' open annotations by their addresses, as the
    // signalling library counts them: from her "create" (passed on once per
    // annotation) to her "destroy" (passed on also when she leaves). Each
    // has a viewer's layer of its own, which draws only her messages and is
    // kept, with what it drew, while the own annotation is open.
    struct RemoteAnnotation {
        QSize size;                             // her layer's size, from her "create"
        QPointer<QScreenshareWhiteboard> layer; // owned, no parent, held weakly
        long opened = 0;                        // the order of the openings
    };
    std::map<std::string, RemoteAnnotation> m_remoteAnnotations;
    long m_annotationsOpened = 0;
    bool m_masterScreen = false; // the master area shows a shared screen
    // The companions are top-level windows of their own: owned and deleted
    // here, but held weakly, since a host that closes and deletes every
    // top-level window may delete them first.
    QPointer<VideoControlWidget> m_controlBar;   // owned, no parent
    QPointer<QStaticsWidget> m_statics;          // owned, no parent
    QLabel *m_noVideoLabel = nullptr;            // child of the video area
    QPointer<QTopWidget> m_topWidget;            // owned, no parent
    QNicknameWidget *m_nicknameWidget = nullptr; // child
    QPointer<TipWidget> m_tipWidget;             // owned, no parent
    QPointer<ScreenShareWidget> m_sharePicker;   // owned while open, no parent; deletes itself
    std::vector<SubVideoWidget *> m_tiles;       // children of the video area
    std::vector<QNoticeWidget *> m_notices;      // on screen, in stacking order
    std::vector<QListWidgetItem *> m_rowItems;   // participant rows, in list order
    // The other participants' rows by the resource of their address (the
    // own row is not in it); items owned by the list.
    std::map<std::string, QListWidgetItem *> m_rowsByKey;
    // Participants whose rows wait for a later turn, by the same key, and
    // their keys in arrival order (keys no longer waiting are skipped).
    std::map<std::string, user_info> m_queuedRows;
    std::deque<std::string> m_queuedOrder;
    int m_rowsThisTurn = 0;
    QTimer *m_rowTimer = nullptr; // child, single shot, 0 ms
    // Received annotation messages that wait for a later turn, in arrival
    // order (at most kMaxQueuedAnnotations drawing messages; the count of
    // those dropped beyond is logged).
    struct QueuedAnnotation {
        std::string action, data, userjid;
    };
    std::deque<QueuedAnnotation> m_queuedAnnotations;
    std::size_t m_queuedAnnotationBytes = 0; // their texts' lengths
    int m_annotationsThisTurn = 0;
    long m_droppedAnnotations = 0;
    QTimer *m_annotationTimer = nullptr; // child, single shot, 0 ms
    QTimer *m_hoverTimer = nullptr;      // owned, 500 ms
    QTimer *m_idleTimer = nullptr;       // owned, 10000 ms
    QPoint m_lastCursorPos;
    std::string m_ownNickname; // own nickname after a change in the conference
    bool m_audioOnly = false;
    bool m_subVideoVisible = true;
    int m_streamCount = 0;
    bool m_ownOnScreen = false; // the last stage notification placed the own camera in a tile
    int m_barX = 0;
    int m_barWidth = 0;                           // the bar's own width
    QPointer<QPropertyAnimation> m_barAnimation;  // the slide running, if any
    QRect m_panelBase;                            // the window's frame when a side panel last opened
    int m_infoTopMargin = 0;                      // the participant panel's own top margin
    int m_chatTopMargin = 0;                      // the chat panel's own top margin
    bool m_leaving = false;                       // slotLeaveConference has run
    bool m_barOverBoard = false;                  // the bar is kept above a whiteboard, not this window
    std::optional<PendingMaster> m_pendingMaster; // held back while hidden
    std::map<std::string, bool> m_pendingMutes;   // label -> muted, held back while hidden
    QMutex m_chatMutex;
    QMutex m_layoutMutex;

    // The shared window is looked at every kShareWatchMs while a window
    // share runs, through a capture instance (its own display connection)
    // kept for that share.
    QTimer *m_shareWatch = nullptr;                          // owned (child)
    std::unique_ptr<DesktopCaptureInterface> m_shareCapture; // owned while a window is shared
    // The shared window went while this window was minimised or hidden: the
    // note is shown when it comes back (tellUnseenShareEnd).
    bool m_shareEndUnseen = false;
};
