// GUI thread only.
#include "VideoControlWidget.h"
#include "LogHandler.h"
#include "ui_VideoControlWidget.h"

#include "CGlobalInstance.h"
#include "CallWidget.h"
#include "ConferenceActions.h"
#include "QCallSipWidget.h"
#include "QGetModeratorWidget.h"
#include "QHandsUpWidget.h"
#include "QLayoutManagerWidget.h"
#include "TipWidget.h"
#include "ResourceImages.h"
#include "WhiteboardWidget.h"
#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMoveEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>
#include <QtDebug>

#include <algorithm>

using ConferenceActions::RefusalLook;

namespace {

// The same type string goes with both the create and the destroy request, so both name one board.
const char kWhiteboardType[] = "static/apps/drawing/index.html";

// Whether a hands-up event names this program's own address: the full
// address it signed in with. A bare address names the account, whose other
// programs raise hands of their own.
bool isOwnAddress(const std::string &userjid)
{
    // An exact comparison, so a bare address never equals the full one.
    return userjid == CGlobalInstance::sessionText(&user_session::userJid);
}

} // namespace

VideoControlWidget::VideoControlWidget(QWidget *parent, ControlBarTimers timers)
    : QWidget(parent), ui(new Ui::VideoControlWidget), m_isFullScreen(g_fullScreen)
{
    // The window flags first: set on a widget that has its children already,
    // they would restyle every child again.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    ui->setupUi(this);

    setWindowTitle("tavro_desktop");
    setFixedHeight(60);
    // The translucent background lets paintEvent's semi-transparent fill show; showing the bar
    // does not take activation from other windows.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    // The buttons' first icons (shared pictures, decoded once per process),
    // their paths kept where a test or a restyle can read them back.
    const std::pair<QToolButton *, const char *> icons[] = {
        {ui->m_btnMicPhone, ":/icons/micphone"},
        {ui->m_btnVideo, ":/icons/video_call"},
        {ui->m_btnPatipants, ":/icons/userlist"},
        {ui->m_btnShare, ":/icons/sharescreen"},
        {ui->m_btnAnnotate, ":/icons/annotate"},
        {ui->m_btnRecord, ":/icons/record"},
        {ui->m_btnWhiteboard, ":/icons/whiteboard"},
        {ui->m_btnLayout, ":/icons/layout"},
        {ui->m_btnSip, ":/icons/sip"},
        {ui->m_btnCallPhone, ":/icons/phone"},
        {ui->m_btnHandsUp, ":/icons/handsup"},
        {ui->m_btnLock, ":/icons/unlock"},
        {ui->m_btnChat, ":/icons/chat"},
        {ui->m_btnScreen, ":/icons/subwidget"},
        {ui->m_btnLocal, ":/icons/localvedio"},
        {ui->m_btnModerator, ":/icons/getModerator"},
        {ui->m_btnFullScreen, ":/icons/expand"},
        {ui->m_btnClose, ":/icons/endcall"},
        {ui->m_btnRing, ":/icons/ring_hangsup"},
    };
    for (const auto &icon : icons) {
        // setButtonIcon also stores the path in the "iconPath" property for iconPath() to read.
        setButtonIcon(icon.first, icon.second);
    }

    // The role decides which moderator buttons are visible before the role-independent hides
    // below.
    updateModeratorButtons(ConferenceActions::userIsModerator());

    // These start hidden whatever the role. setHandsUpVisible, slotHandsUp, updateAnnotateButton
    // and slotLostModerator bring them back.
    ui->m_lblName->hide();
    ui->m_btnRing->hide();
    ui->m_btnHandsUp->hide();
    ui->m_btnAnnotate->hide();
    ui->m_btnModerator->hide();

    // Each button's Enter, Leave, press and Hide events reach eventFilter, which drives the custom
    // tip.
    for (QToolButton *button : toolButtons()) {
        button->installEventFilter(this);
    }

    // The tip has no parent, so it is a separate top-level window, and the destructor deletes it
    // explicitly.
    m_tipWidget = new TipWidget(nullptr);
    m_tipWidget->hide();
    m_tipTimer = new QTimer(this);
    // Every 200 ms while a tip is shown, hideTipUnlessHovered checks where the cursor is.
    m_tipTimer->setInterval(200);
    connect(m_tipTimer, &QTimer::timeout, this, &VideoControlWidget::hideTipUnlessHovered);

    // m_isFullScreen was set from the same global, so setFullScreenState's early return compares
    // against this initial state.
    if (g_fullScreen) {
        setButtonIcon(ui->m_btnFullScreen, ":/icons/collapse");
        setButtonOn(ui->m_btnFullScreen, true);
    }

    m_recordBlinkTimer = new QTimer(this);
    // The intervals come from the caller's ControlBarTimers, so they can be shortened without
    // changing this code.
    m_recordBlinkTimer->setInterval(timers.recordBlink);
    connect(m_recordBlinkTimer, &QTimer::timeout, this, &VideoControlWidget::onRecordBlink);
    m_recordWaitTimer = new QTimer(this);
    m_recordWaitTimer->setInterval(timers.recordWait);
    connect(m_recordWaitTimer, &QTimer::timeout, this, &VideoControlWidget::onRecordWait);
    m_recordEnableTimer = new QTimer(this);
    m_recordEnableTimer->setInterval(timers.recordEnable);
    connect(m_recordEnableTimer, &QTimer::timeout, this, &VideoControlWidget::onRecordEnable);
    m_ringBlinkTimer = new QTimer(this);
    m_ringBlinkTimer->setInterval(timers.ringBlink);
    connect(m_ringBlinkTimer, &QTimer::timeout, this, &VideoControlWidget::onRingBlink);

    connect(ui->m_btnMicPhone, &QToolButton::clicked, this, &VideoControlWidget::onMicPhone);
    connect(ui->m_btnVideo, &QToolButton::clicked, this, &VideoControlWidget::onVideo);
    connect(ui->m_btnPatipants, &QToolButton::clicked, this, &VideoControlWidget::onPatipants);
    connect(ui->m_btnShare, &QToolButton::clicked, this, &VideoControlWidget::onShare);
    connect(ui->m_btnAnnotate, &QToolButton::clicked, this, &VideoControlWidget::onAnnotate);
    connect(ui->m_btnRecord, &QToolButton::clicked, this, &VideoControlWidget::onRecord);
    connect(ui->m_btnWhiteboard, &QToolButton::clicked, this, &VideoControlWidget::onWhiteboard);
    connect(ui->m_btnLayout, &QToolButton::clicked, this, &VideoControlWidget::onLayout);
    // One handler serves both call buttons; the mode, 0 or 1, is passed on to QCallSipWidget.
    connect(ui->m_btnSip, &QToolButton::clicked, this, [this] { onCallOut(0); });
    connect(ui->m_btnCallPhone, &QToolButton::clicked, this, [this] { onCallOut(1); });
    connect(ui->m_btnHandsUp, &QToolButton::clicked, this, &VideoControlWidget::onHandsUp);
    connect(ui->m_btnLock, &QToolButton::clicked, this, &VideoControlWidget::onLock);
    connect(ui->m_btnChat, &QToolButton::clicked, this, &VideoControlWidget::onChat);
    connect(ui->m_btnScreen, &QToolButton::clicked, this, &VideoControlWidget::onScreen);
    connect(ui->m_btnLocal, &QToolButton::clicked, this, &VideoControlWidget::onLocal);
    connect(ui->m_btnModerator, &QToolButton::clicked, this, &VideoControlWidget::onModerator);
    connect(ui->m_btnFullScreen, &QToolButton::clicked, this, &VideoControlWidget::onFullScreen);
    connect(ui->m_btnClose, &QToolButton::clicked, this, &VideoControlWidget::onClose);
    connect(ui->m_btnRing, &QToolButton::clicked, this, &VideoControlWidget::onRing);
}

VideoControlWidget::~VideoControlWidget()
{
    // The dialogs opened from the bar belong to this conference: they go
    // with it, so nothing is sent for a conference that has ended.
    for (const QPointer<QWidget> &dialog : m_dialogs) {
        // QPointer entries become null when their dialog has already been deleted, and those are
        // skipped.
        if (dialog) {
            dialog->close();
            delete dialog.data();
        }
    }
    delete ui;
    delete m_tipWidget.data();
    // Deleting a child QTimer removes it from this widget's children, so Qt does not delete it a
    // second time.
    for (QTimer *timer : {m_recordWaitTimer, m_recordBlinkTimer, m_recordEnableTimer}) {
        timer->stop();
        delete timer;
    }
    if (m_whiteboardWidget) {
        // The global is cleared first, so other readers of g_isWhiteboardOpen see no board.
        g_isWhiteboardOpen = false;
        m_whiteboardWidget->close();
        delete m_whiteboardWidget.data();
    }
    // m_callMutex guards m_callWidgets, which addCallWidget, removeCallWidget and callWidgets also
    // lock.
    QMutexLocker lock(&m_callMutex);
    for (QWidget *indicator : m_callWidgets) {
        delete indicator;
    }
    m_callWidgets.clear();
}

// ---- helpers -------------------------------------------------------------------

QList<QToolButton *> VideoControlWidget::toolButtons() const
{
    // These are the buttons that get the event filter; a new button must be added here as well as
    // to the constructor's icon table.
    return {ui->m_btnMicPhone,  ui->m_btnVideo,      ui->m_btnPatipants, ui->m_btnShare,  ui->m_btnAnnotate,
            ui->m_btnRecord,    ui->m_btnWhiteboard, ui->m_btnLayout,    ui->m_btnSip,    ui->m_btnCallPhone,
            ui->m_btnHandsUp,   ui->m_btnLock,       ui->m_btnChat,      ui->m_btnScreen, ui->m_btnLocal,
            ui->m_btnModerator, ui->m_btnFullScreen, ui->m_btnClose,     ui->m_btnRing};
}

void VideoControlWidget::setButtonIcon(QToolButton *button, const char *path)
{
    button->setIcon(ResourceImages::icon(QString::fromLatin1(path)));
    // The path is kept as a property because a QIcon cannot be asked which file it came from.
    button->setProperty("iconPath", QString::fromLatin1(path));
}

QString VideoControlWidget::iconPath(const QToolButton *button)
{
    return button->property("iconPath").toString();
}

void VideoControlWidget::setButtonOn(QToolButton *button, bool on)
{
    // The on/off look is carried only by this style sheet.
    button->setStyleSheet(ConferenceActions::toggleStyle(on));
}

// ---- public operations ------------------------------------------------------------

void VideoControlWidget::updateModeratorButtons(bool isModerator)
{
    // For a moderator, the record button follows whether the meeting allows recording. For others
    // it stays visible only while a recording runs.
    if (isModerator) {
        ui->m_btnRecord->setVisible(g_meetingInfo.hasRecord);
    } else if (!m_isRecording) {
        ui->m_btnRecord->hide();
    }
    for (QToolButton *button :
         {ui->m_btnLock, ui->m_btnShare, ui->m_btnWhiteboard, ui->m_btnLayout, ui->m_btnSip, ui->m_btnCallPhone}) {
        button->setVisible(isModerator);
    }
}

void VideoControlWidget::setConferenceWindow(QWidget *window)
{
    m_conferenceWindow = window;
    WindowPlacement::keepAbove(this, window);
    WindowPlacement::keepAbove(m_tipWidget, window);
}

void VideoControlWidget::setFullScreenState(bool isFullScreen)
{
    // An unchanged state returns early, so repeated calls do not restyle the button.
    if (isFullScreen == m_isFullScreen) {
        return;
    }
    m_isFullScreen = isFullScreen;
    setButtonIcon(ui->m_btnFullScreen, isFullScreen ? ":/icons/collapse" : ":/icons/expand");
    setButtonOn(ui->m_btnFullScreen, isFullScreen);
}

void VideoControlWidget::setHandsUpVisible(bool isVisible)
{
    ui->m_btnHandsUp->setVisible(isVisible);
}

void VideoControlWidget::setShareState(bool isShare)
{
    m_isSharing = isShare;
    setButtonOn(ui->m_btnShare, isShare);
    // Ending a share hides annotate; its own state and look are reset only through
    // updateAnnotateButton(false).
    if (!isShare) {
        ui->m_btnAnnotate->hide();
    }
}

void VideoControlWidget::updateAnnotateButton(bool show)
{
    if (show) {
        ui->m_btnAnnotate->show();
        return;
    }
    // Hiding is not done here; only the annotate state and look are reset.
    m_isAnnotate = false;
    setButtonOn(ui->m_btnAnnotate, false);
}

void VideoControlWidget::showChatNotice()
{
    // While the chat panel is open, a new message leaves the icon alone; onChat puts the plain
    // icon back when the panel opens.
    if (!m_isChatVisible) {
        setButtonIcon(ui->m_btnChat, ":/icons/chat_msg");
    }
}

// ---- slots -------------------------------------------------------------------------

void VideoControlWidget::slotMicPhone(bool mute)
{
    if (g_interface != nullptr) {
        // The engine takes "enabled", so mute is inverted.
        g_interface->EnableLocalAudio(!mute);
    }
    setButtonIcon(ui->m_btnMicPhone, mute ? ":/icons/micphone_unmute" : ":/icons/micphone");
    // The button shows as on while the microphone is muted.
    setButtonOn(ui->m_btnMicPhone, mute);
}

void VideoControlWidget::slotMuteVideo(bool isMute)
{
    if (g_interface != nullptr) {
        g_interface->EnableLocalVideo(!isMute);
    }
    setButtonIcon(ui->m_btnVideo, isMute ? ":/icons/no_video" : ":/icons/video_call");
    setButtonOn(ui->m_btnVideo, isMute);
}

void VideoControlWidget::slotNotifyRecord(bool isRecord)
{
    // A repeated notification with the same state is ignored, so the timers are not restarted.
    if (isRecord == m_isRecording) {
        return;
    }
    m_isRecording = isRecord;
    if (isRecord) {
        ui->m_btnRecord->show();
        setButtonOn(ui->m_btnRecord, true);
        setButtonIcon(ui->m_btnRecord, ":/icons/recording");
        if (!m_recordBlinkTimer->isActive()) {
            m_recordBlinkTimer->start();
        }
        // A running wait started by onRecord ends early once the service reports the recording,
        // and the button is enabled again.
        if (m_recordWaitTimer->isActive()) {
            m_recordWaitTimer->stop();
            ui->m_btnRecord->setEnabled(true);
        }
        return;
    }
    // Non-moderators see the record button only while a recording runs.
    if (!ConferenceActions::userIsModerator()) {
        ui->m_btnRecord->hide();
    }
    ui->m_btnRecord->setEnabled(true);
    setButtonOn(ui->m_btnRecord, false);
    setButtonIcon(ui->m_btnRecord, ":/icons/record");
    m_recordBlinkTimer->stop();
    m_recordWaitTimer->stop();
    // The check keeps a running enable timer from being restarted, because start() on an active
    // timer pushes its timeout back.
    if (!m_recordEnableTimer->isActive()) {
        m_recordEnableTimer->start();
    }
}

void VideoControlWidget::slotGrantAdmin()
{
    for (QToolButton *button :
         {ui->m_btnLock, ui->m_btnShare, ui->m_btnWhiteboard, ui->m_btnLayout, ui->m_btnSip, ui->m_btnCallPhone}) {
        button->show();
    }
    ui->m_btnRecord->setVisible(g_meetingInfo.hasRecord);
    // A moderator does not raise a hand, and the ring of pending requests goes too.
    ui->m_btnHandsUp->hide();
    hideHandsUpRing();
}

void VideoControlWidget::slotTransferModerator()
{
    // The board can no longer reach the room (every send needs the role);
    // the participants close theirs by themselves.
    if (m_whiteboardWidget) {
        g_isWhiteboardOpen = false;
        setButtonOn(ui->m_btnWhiteboard, false);
        m_whiteboardWidget->close();
        delete m_whiteboardWidget.data();
        // The video view is shown again now that the board no longer covers it.
        emit sigVideoWidgetVisible(true);
    }
    if (!m_isRecording) {
        ui->m_btnRecord->hide();
    }
    for (QToolButton *button :
         {ui->m_btnLock, ui->m_btnShare, ui->m_btnWhiteboard, ui->m_btnLayout, ui->m_btnSip, ui->m_btnCallPhone}) {
        button->hide();
    }
    hideHandsUpRing();
}

void VideoControlWidget::slotLockConference(bool isLock)
{
    m_isLocked = isLock;
    setButtonOn(ui->m_btnLock, isLock);
}

void VideoControlWidget::slotHandsUp(std::string action, std::string userjid, std::string nickname)
{
    // The line is logged only when LogHandler::repeated yields a value. The action is cut to 40
    // characters for the key it builds.
    if (const auto line = LogHandler::repeated(userjid, "slotHandsUp " + action.substr(0, 40))) {
        qInfo() << "slotHandsUp==" << LogHandler::logged(action) << LogHandler::logged(userjid)
                << LogHandler::logged(nickname) << line;
    }
    if (action == "apply") {
        // A raised hand is the moderator's to answer: nobody else hears the
        // bell, and nobody hears his own request, which the service sends
        // back to him as to everyone in the room.
        if (!ConferenceActions::userIsModerator() || isOwnAddress(userjid)) {
            return;
        }
        // A repeated request from the same address rings again but is neither stored nor announced
        // twice.
        if (g_handsUpMap.find(userjid) == g_handsUpMap.end()) {
            g_handsUpMap[userjid] = nickname;
            emit sigHandsUp(action, userjid, nickname);
        }
        ui->m_btnRing->show();
        // start() restarts the blink on every new request.
        m_ringBlinkTimer->start();
    } else if (action == "agree" && isOwnAddress(userjid)) {
        // The moderator granted this user's request; an answer to another
        // participant leaves the user's own request and button as they are.
        ui->m_btnHandsUp->hide();
    }
}

void VideoControlWidget::slotShowCallWidget(std::string sip)
{
    // The indicator has no parent; it stays listed in m_callWidgets until removeCallWidget
    // schedules its deletion.
    auto *indicator = new CallWidget(sip, nullptr);
    // Every open indicator is connected to sigSip.
    connect(this, &VideoControlWidget::sigSip, indicator, &CallWidget::slotCallSuccess);
    connect(indicator, &CallWidget::sigCallWidgetClose, this, [this](CallWidget *closed) { removeCallWidget(closed); });
    addCallWidget(indicator);
}

void VideoControlWidget::slotRemoveUser(std::string userJid)
{
    // A participant who left has no hand up any more: his request goes from
    // the pending ones and from every open list.
    const std::string resource = CGlobalInstance::getResource(userJid);
    // Matches are collected first and erased afterwards, because erasing inside the loop over
    // g_handsUpMap would invalidate its iterator.
    std::vector<std::string> gone;
    for (const auto &entry : g_handsUpMap) {
        if (CGlobalInstance::getResource(entry.first) == resource) {
            gone.push_back(entry.first);
        }
    }
    if (gone.empty()) {
        return;
    }
    for (const std::string &jid : gone) {
        g_handsUpMap.erase(jid);
        emit sigHandsUpGone(jid);
    }
    // The ring stays while other requests are still pending.
    if (g_handsUpMap.empty()) {
        hideHandsUpRing();
    }
}

void VideoControlWidget::slotLostModerator(bool isLost)
{
    ui->m_btnModerator->setVisible(isLost);
}

// ---- simple toggles --------------------------------------------------------------------

void VideoControlWidget::onPatipants()
{
    m_isUserInfoVisible = !m_isUserInfoVisible;
    setButtonOn(ui->m_btnPatipants, m_isUserInfoVisible);
    // The participant list and the chat panel exclude each other: opening one closes the other and
    // emits that other's hidden signal.
    if (m_isUserInfoVisible && m_isChatVisible) {
        m_isChatVisible = false;
        setButtonOn(ui->m_btnChat, false);
        emit sigChatVisible(false);
    }
    emit sigUserInfo(m_isUserInfoVisible);
}

void VideoControlWidget::onChat()
{
    m_isChatVisible = !m_isChatVisible;
    if (m_isChatVisible) {
        setButtonIcon(ui->m_btnChat, ":/icons/chat");
        setButtonOn(ui->m_btnChat, true);
        if (m_isUserInfoVisible) {
            m_isUserInfoVisible = false;
            setButtonOn(ui->m_btnPatipants, false);
            emit sigUserInfo(false);
        }
    } else {
        setButtonOn(ui->m_btnChat, false);
    }
    emit sigChatVisible(m_isChatVisible);
}

void VideoControlWidget::onScreen()
{
    // In tiles split mode the button does nothing.
    if (g_splitScreenMode == SplitScreenTiles) {
        return;
    }
    m_isSubVideoHidden = !m_isSubVideoHidden;
    setButtonOn(ui->m_btnScreen, m_isSubVideoHidden);
    emit sigSubVideoVisible(!m_isSubVideoHidden);
}

void VideoControlWidget::onLocal()
{
    m_isLocalVisible = !m_isLocalVisible;
    setButtonOn(ui->m_btnLocal, m_isLocalVisible);
    emit sigLocalVideo(m_isLocalVisible);
}

void VideoControlWidget::onAnnotate()
{
    m_isAnnotate = !m_isAnnotate;
    setButtonOn(ui->m_btnAnnotate, m_isAnnotate);
    emit sigAnnotate(m_isAnnotate);
}

void VideoControlWidget::onFullScreen()
{
    m_isFullScreen = !m_isFullScreen;
    setButtonIcon(ui->m_btnFullScreen, m_isFullScreen ? ":/icons/collapse" : ":/icons/expand");
    setButtonOn(ui->m_btnFullScreen, m_isFullScreen);
    emit sigFullscreen(m_isFullScreen);
}

void VideoControlWidget::onModerator()
{
    auto *claim = new QGetModeratorWidget(nullptr);
    keepDialog(claim);
    claim->show();
}

void VideoControlWidget::onHandsUp()
{
    if (g_interface != nullptr) {
        g_interface->HandsUp("apply", CGlobalInstance::sessionText(&user_session::userJid),
                             CGlobalInstance::sessionText(&user_session::userName));
    }
}

// ---- own microphone and camera -------------------------------------------------------

void VideoControlWidget::onMicPhone()
{
    // The moderator has muted this participant: only a moderator may unmute.
    if (!ConferenceActions::userIsModerator() && !g_meetingInfo.withAudio) {
        return;
    }
    // The global toggles first; slotMicPhone applies it to the engine and the button, then others
    // are told.
    g_isAudioMuted = !g_isAudioMuted;
    slotMicPhone(g_isAudioMuted);
    emit sigMicPhone(g_isAudioMuted);
}

void VideoControlWidget::onVideo()
{
    if (!ConferenceActions::userIsModerator() && !g_meetingInfo.withVideo) {
        return;
    }
    g_isVideoMuted = !g_isVideoMuted;
    slotMuteVideo(g_isVideoMuted);
    // The local label names the stream whose camera changed.
    emit sigVideoMute(CGlobalInstance::sessionText(&user_session::localLabel), g_isVideoMuted);
}

// ---- share, recording, lock, whiteboard -------------------------------------------------

void VideoControlWidget::onShare()
{
    // Checks run in order: role, split mode, camera muted before a share, open whiteboard. Only
    // then is a stop confirmed or a start requested.
    if (!ConferenceActions::userIsModerator()) {
        return;
    }
    if (g_splitScreenMode == SplitScreenTiles) {
        ConferenceActions::showRefusal(100009, RefusalLook::Important);
        return;
    }
    // Stopping a running share is still allowed with the camera muted.
    if (g_isVideoMuted && !m_isSharing) {
        ConferenceActions::showRefusal(100012, RefusalLook::Important);
        return;
    }
    if (g_isWhiteboardOpen) {
        ConferenceActions::showRefusal(100013, RefusalLook::Important);
        return;
    }
    if (m_isSharing) {
        // Stopping is handed to askConfirmation as a callback instead of being done here.
        ConferenceActions::askConfirmation(100007, this, [this] {
            ui->m_btnAnnotate->hide();
            emit sigShareStream(false);
        });
        return;
    }
    // Only the request goes out here; m_isSharing changes through setShareState.
    emit sigShareStream(true);
}

void VideoControlWidget::onRecord()
{
    if (!ConferenceActions::userIsModerator()) {
        return;
    }
    if (m_isRecording) {
        ConferenceActions::askConfirmation(100008, this, [this] { stopRecord(); });
        return;
    }
    // On success the button is disabled and the wait timer runs. onRecordWait enables it again and
    // resets the look if no notification came, and slotNotifyRecord ends the wait early.
    // m_isRecording is set only by that notification.
    if (g_interface->StartRecord("recording") == 0) {
        setButtonOn(ui->m_btnRecord, true);
        setButtonIcon(ui->m_btnRecord, ":/icons/recording");
        ui->m_btnRecord->setEnabled(false);
        m_recordWaitTimer->start();
    } else {
        setButtonOn(ui->m_btnRecord, false);
        setButtonIcon(ui->m_btnRecord, ":/icons/record");
        ui->m_btnRecord->setEnabled(true);
    }
}

void VideoControlWidget::stopRecord()
{
    // The role may have gone while the question was open.
    if (!ConferenceActions::userIsModerator() || g_interface->StopRecord() != 0) {
        // If the service refuses the stop, the button and timers are left unchanged.
        return;
    }
    setButtonOn(ui->m_btnRecord, false);
    setButtonIcon(ui->m_btnRecord, ":/icons/record");
    m_recordBlinkTimer->stop();
    ui->m_btnRecord->setEnabled(true);
    m_isRecording = false;
    if (!m_recordEnableTimer->isActive()) {
        m_recordEnableTimer->start();
    }
}

void VideoControlWidget::onRecordBlink()
{
    // While the bar is hidden, the icon and the counter both stay as they are.
    if (!isVisible()) {
        return;
    }
    setButtonIcon(ui->m_btnRecord, m_recordBlinkCount % 2 == 0 ? ":/icons/record" : ":/icons/recording");
    ++m_recordBlinkCount;
}

void VideoControlWidget::onRecordWait()
{
    if (!m_isRecording) {
        setButtonOn(ui->m_btnRecord, false);
        setButtonIcon(ui->m_btnRecord, ":/icons/record");
    }
    ui->m_btnRecord->setEnabled(true);
    m_recordWaitTimer->stop();
}

void VideoControlWidget::onRecordEnable()
{
    ui->m_btnRecord->setEnabled(true);
    m_recordEnableTimer->stop();
}

void VideoControlWidget::onLock()
{
    if (!ConferenceActions::userIsModerator()) {
        return;
    }
    // The state follows the service's acceptance: a refused request leaves
    // the lock as it was, so the next click asks for the same change again.
    const bool lock = !m_isLocked;
    if (g_interface->LockConference(lock) != 0) {
        // The request did not go through (a refusal has no message of its
        // own): never nothing.
        ConferenceActions::showRefusal(100015, RefusalLook::Plain);
        return;
    }
    m_isLocked = lock;
    // The icon and the on look follow the state the service accepted.
    setButtonIcon(ui->m_btnLock, lock ? ":/icons/lock" : ":/icons/unlock");
    setButtonOn(ui->m_btnLock, lock);
}

void VideoControlWidget::onWhiteboard()
{
    if (!ConferenceActions::userIsModerator()) {
        return;
    }
    if (m_isSharing) {
        ConferenceActions::showRefusal(100014, RefusalLook::Important);
        return;
    }
    if (g_isWhiteboardOpen) {
        ConferenceActions::askConfirmation(100006, this, [this] { closeWhiteboard(); });
        return;
    }
    // This guards against a second board widget if the global flag was cleared while this bar's
    // board still exists.
    if (m_whiteboardWidget) {
        return;
    }
    // The whiteboard counts as open only once the service took the request.
    if (g_interface->SendWhiteboard("create", kWhiteboardType, "") != 0) {
        return;
    }
    g_isWhiteboardOpen = true;
    setButtonOn(ui->m_btnWhiteboard, true);
    m_whiteboardWidget = new WhiteboardWidget(true, nullptr);
    // This connection uses the string-based SIGNAL/SLOT form, which is checked only at run time.
    connect(this, SIGNAL(sigGetInit()), m_whiteboardWidget, SLOT(slotGetInit()));
    m_whiteboardWidget->show();
    // The video widget is hidden while the board is shown.
    emit sigVideoWidgetVisible(false);
}

void VideoControlWidget::closeWhiteboard()
{
    // If the role is gone or the service refuses, nothing changes and the board stays open.
    if (!ConferenceActions::userIsModerator() || g_interface->SendWhiteboard("destroy", kWhiteboardType, "") != 0) {
        return;
    }
    g_isWhiteboardOpen = false;
    setButtonOn(ui->m_btnWhiteboard, false);
    if (m_whiteboardWidget) {
        m_whiteboardWidget->close();
        // Deleting through data() nulls the QPointer, so later checks see no board.
        delete m_whiteboardWidget.data();
    }
    emit sigVideoWidgetVisible(true);
}

// ---- dialogs ---------------------------------------------------------------------------

void VideoControlWidget::onLayout()
{
    // The layout dialog is refused silently while a board is open, and with a message while
    // sharing.
    if (!ConferenceActions::userIsModerator() || g_isWhiteboardOpen) {
        return;
    }
    if (m_isSharing) {
        ConferenceActions::showRefusal(100010, RefusalLook::Important);
        return;
    }
    auto *layout = new QLayoutManagerWidget(nullptr);
    connect(this, &VideoControlWidget::sigUpdateLayout, layout, &QLayoutManagerWidget::slotUpdateLayout);
    keepDialog(layout);
    layout->showLayout();
}

void VideoControlWidget::onCallOut(int mode)
{
    if (!ConferenceActions::userIsModerator() || g_isWhiteboardOpen || g_isScreenSharing) {
        return;
    }
    auto *dialog = new QCallSipWidget(mode, nullptr);
    connect(dialog, &QCallSipWidget::sigCallSuccess, this, &VideoControlWidget::slotShowCallWidget);
    keepDialog(dialog);
    dialog->show();
}

void VideoControlWidget::onRing()
{
    auto *list = new QHandsUpWidget(nullptr);
    connect(this, &VideoControlWidget::sigHandsUp, list, &QHandsUpWidget::slotHandsUp);
    connect(this, &VideoControlWidget::sigHandsUpGone, list, &QHandsUpWidget::removeItem);
    connect(list, &QHandsUpWidget::sigHideHandsUpRingBtn, this, &VideoControlWidget::hideHandsUpRing);
    keepDialog(list);
    list->show();
}

void VideoControlWidget::keepDialog(QWidget *dialog)
{
    // Entries whose dialog was already deleted are pruned, so m_dialogs does not grow with every
    // dialog opened.
    m_dialogs.erase(std::remove_if(m_dialogs.begin(), m_dialogs.end(),
                                   [](const QPointer<QWidget> &kept) { return kept.isNull(); }),
                    m_dialogs.end());
    m_dialogs.emplace_back(dialog);
    placeDialog(dialog);
}

void VideoControlWidget::placeDialog(QWidget *dialog)
{
    WindowPlacement::placeDialog(dialog, this, m_conferenceWindow);
}

QWidget *VideoControlWidget::whiteboard() const
{
    return m_whiteboardWidget.data();
}

std::vector<QWidget *> VideoControlWidget::openDialogs() const
{
    std::vector<QWidget *> open;
    for (const QPointer<QWidget> &dialog : m_dialogs) {
        if (dialog) {
            open.push_back(dialog.data());
        }
    }
    return open;
}

void VideoControlWidget::hideHandsUpRing()
{
    ui->m_btnRing->hide();
    m_ringBlinkTimer->stop();
}

void VideoControlWidget::onRingBlink()
{
    // The ring alternates between a coloured and a transparent background on each tick, starting
    // coloured at count 0.
    ui->m_btnRing->setStyleSheet(m_ringBlinkCount % 2 == 0 ? "background:#57d3be;;" : "background:transparent;");
    ++m_ringBlinkCount;
}

void VideoControlWidget::onClose()
{
    if (g_interface == nullptr) {
        return;
    }
    g_interface->LeaveConference();
    // Anonymous users are logged out and the program ends; others stay after leaving.
    if (g_isAnonymous) {
        g_interface->Logout();
        QCoreApplication::exit(0);
    }
}

// ---- tooltips and painting ---------------------------------------------------------------

bool VideoControlWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    // m_tipWidget is a QPointer, so a tip that was deleted is skipped.
    if (button != nullptr && m_tipWidget) {
        if (event->type() == QEvent::Enter) {
            // The tip shows the button's text property.
            m_tipWidget->setText(button->text());
            m_tipButton = button;
            placeTip();
            m_tipWidget->show();
            m_tipTimer->start();
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress ||
                   event->type() == QEvent::Hide) {
            hideTip();
        }
    }
    // Events always go on to QWidget::eventFilter; this filter only watches them.
    return QWidget::eventFilter(watched, event);
}

void VideoControlWidget::placeTip()
{
    if (m_tipWidget && m_tipButton) {
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        // The tip goes under the button, and the bar's global top is clamped at 0. Example: bar at
        // (100,-30), button at x 40 and 60 high gives the tip (140,60).
        m_tipWidget->move(origin.x() + m_tipButton->x(), std::max(origin.y(), 0) + m_tipButton->height());
    }
}

void VideoControlWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A tooltip shown while the bar slides in goes with it: left where the
    // bar was then, it would stand half under the bar's buttons.
    placeTip();
}

void VideoControlWidget::hideTip()
{
    m_tipTimer->stop();
    m_tipButton = nullptr;
    if (m_tipWidget) {
        m_tipWidget->hide();
    }
}

void VideoControlWidget::hideTipUnlessHovered()
{
    // The tip is hidden when its button is gone, hidden, or no longer under the cursor. This
    // covers Leave events that never arrived.
    const QToolButton *button = m_tipButton.data();
    if (button == nullptr || !button->isVisible() ||
        !QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(QCursor::pos())) {
        hideTip();
        return;
    }
    // Placed again where the bar is now: the window manager's news of the
    // bar's last moves may come after the tip was placed.
    placeTip();
}

void VideoControlWidget::hideEvent(QHideEvent *event)
{
    hideTip();
    QWidget::hideEvent(event);
}

void VideoControlWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // An alpha of 150 out of 255 gives a semi-transparent black strip behind the buttons, visible
    // because of WA_TranslucentBackground.
    painter.fillRect(rect(), QColor(0, 0, 0, 150));
    QWidget::paintEvent(event);
}

// ---- call-out indicators -------------------------------------------------------------------

void VideoControlWidget::addCallWidget(QWidget *indicator)
{
    QMutexLocker lock(&m_callMutex);
    // Each existing indicator slides up one more slot from where its last slide ends, making room
    // at the bottom.
    for (auto it = m_callWidgets.rbegin(); it != m_callWidgets.rend(); ++it) {
        const QPoint at = slideTarget(*it);
        slideCallWidget(*it, at.x(), at.y(), 0);
    }
    m_callWidgets.push_back(indicator);
    const QRect available = CGlobalInstance::getAvailableRect();
    indicator->show();
    // The new indicator starts below the available area, 6 px from its right edge. Index 1 moves
    // it up 2×(h+5). Example: h 80 in a 1040-high area starts at y 1120 and ends at 950.
    slideCallWidget(indicator, available.width() - indicator->width() - 6, available.height() + indicator->height(), 1);
}

void VideoControlWidget::removeCallWidget(QWidget *indicator)
{
    QMutexLocker lock(&m_callMutex);
    auto found = std::find(m_callWidgets.begin(), m_callWidgets.end(), indicator);
    if (found == m_callWidgets.end()) {
        return;
    }
    // The entries after the removed one are the newer, lower ones; each slides up one slot into
    // the gap.
    found = m_callWidgets.erase(found);
    for (auto it = found; it != m_callWidgets.end(); ++it) {
        const QPoint at = slideTarget(*it);
        slideCallWidget(*it, at.x(), at.y(), 0);
    }
    // It may be closing from inside its own event handler.
    indicator->deleteLater();
}

std::vector<QWidget *> VideoControlWidget::callWidgets() const
{
    QMutexLocker lock(&m_callMutex);
    // A copy is returned, taken under the lock.
    return m_callWidgets;
}

QPoint VideoControlWidget::slideTarget(const QWidget *widget)
{
    // Where the indicator's last slide ends: a slide that starts while an
    // earlier one still runs goes on from there, so that indicators added
    // in quick succession still stack one slot apart.
    const QVariant target = widget->property("slideTarget");
    // An indicator that never slid has no recorded target, so its current position is used.
    return target.isValid() ? target.toPoint() : widget->pos();
}

void VideoControlWidget::slideCallWidget(QWidget *widget, int x, int y, int index)
{
    const QRect from(QPoint(x, y), widget->size());
    // Index 0 moves the widget up one slot (height plus 5 px); index 1 moves it up two.
    const QRect to = from.translated(0, -(widget->height() + 5) * (index + 1));
    auto *running = widget->findChild<QPropertyAnimation *>("slide", Qt::FindDirectChildrenOnly);
    // If a slide is running, the new one starts from the widget's current geometry instead of
    // jumping, and the old animation is deleted so the two do not fight.
    const QRect start = running != nullptr ? widget->geometry() : from;
    delete running;
    auto *animation = new QPropertyAnimation(widget, "geometry", widget);
    animation->setObjectName("slide");
    animation->setDuration(500);
    animation->setStartValue(start);
    animation->setEndValue(to);
    // The target is recorded before the start, so slideTarget sees it at once.
    widget->setProperty("slideTarget", to.topLeft());
    // The animation frees itself when it stops. As a child named "slide", it can be found and
    // replaced by the next call.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
