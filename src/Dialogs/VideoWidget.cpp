// The conference window (see VideoWidget.h): construction, the local stream,
// the participant panel, the chat, notices, side panels, the control bar's
// sliding, leaving and closing. The stage logic is in VideoWidgetStage.cpp,
// what the pointer is over and the companions in VideoWidgetCompanions.cpp.
#include "VideoWidget.h"
#include "LogHandler.h"
#include "ui_VideoWidget.h"

#include "CGlobalInstance.h"
#include "QChatWidget.h"
#include "QNicknameWidget.h"
#include "QNoticeWidget.h"
#include "QStaticsWidget.h"
#include "QTopWidget.h"
#include "QUserInfoWidget.h"
#include "ScreenShareWidget.h"
#include "Settings.h"
#include "SubVideoWidget.h"
#include "TileGeometry.h"
#include "TipWidget.h"
#include "VideoControlWidget.h"
#include "WhiteboardWidget.h"
#include "WindowLayers.h"
#include "WindowPlacement.h"
#include "AnnotateEvents.h"
#include "ConferenceActions.h"
#include "Compositing.h"
#include "DesktopCapture.h"
#include "QScreenshareWhiteboard.h"
#include "ResourceImages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMutexLocker>
#include <QMouseEvent>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

// The session's shared texts (see CGlobalInstance::sessionText).
std::string sessionJid()
{
    return CGlobalInstance::sessionText(&user_session::userJid);
}
std::string sessionName()
{
    return CGlobalInstance::sessionText(&user_session::userName);
}
std::string sessionLabel()
{
    return CGlobalInstance::sessionText(&user_session::localLabel);
}
const char *const kWhiteboardUrl = "static/apps/drawing/index.html";
constexpr int kBarHeight = 60;
} // namespace

VideoWidget::VideoWidget(QWidget *parent) : QWidget(parent), ui(new Ui::VideoWidget)
{
    // 1. Form, icon, attributes.
    ui->setupUi(this);
    setWindowIcon(ResourceImages::icon(QStringLiteral(":/images/logo")));
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose);

    // 2. Panels closed; filters.
    ui->m_infoWidget->hide();
    ui->chatWidget->hide();
    ui->slabelSip->hide();
    ui->lblSip->hide();
    ui->lblInfoId->setTextFormat(Qt::PlainText);
    ui->lblInfoName->setTextFormat(Qt::PlainText);
    installEventFilter(this);
    ui->videoWidget->installEventFilter(this);
    ui->m_videoWidget->installEventFilter(this); // a viewer's layer follows it
    ui->listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->listWidget->setFocusPolicy(Qt::NoFocus);
    m_infoTopMargin = ui->m_infoWidget->layout()->contentsMargins().top();
    m_chatTopMargin = ui->chatWidget->layout()->contentsMargins().top();
    connect(ui->chatWidget, &QChatWidget::sigSendMessage, this, &VideoWidget::sendChatMessage);

    // 3. Tooltip and the master placeholder.
    m_tipWidget = new TipWidget(nullptr);
    m_tipWidget->hide();
    WindowPlacement::keepAbove(m_tipWidget, this);
    m_noVideoLabel = new QLabel(ui->videoWidget);
    m_noVideoLabel->setGeometry(ui->videoWidget->rect());
    m_noVideoLabel->setPixmap(ResourceImages::scaled(QStringLiteral(":/icons/no_video"), 90));
    m_noVideoLabel->setAlignment(Qt::AlignCenter);
    m_noVideoLabel->setFocusPolicy(Qt::NoFocus);
    m_noVideoLabel->hide();

    // 4. Language; the master area is the local stream's window.
    connect(this, &VideoWidget::sigTranslatorLanguage, this, &VideoWidget::retranslate);
    m_localTarget.renderId = static_cast<uint32_t>(-1);
    m_localTarget.window = static_cast<tavro_window>(ui->m_videoWidget->winId());

    // 5. The control bar, centred at the top of the screen until the window
    // shows (then on the window's top edge unless it is full screen).
    m_controlBar = new VideoControlWidget(nullptr);
    m_barWidth = m_controlBar->width();
    m_barX = TileGeometry::controlBarX(CGlobalInstance::getScreenRect().width(), m_barWidth);
    m_controlBar->setGeometry(m_barX, 0, m_barWidth, kBarHeight);
    m_controlBar->setConferenceWindow(this);
    connect(m_controlBar, &VideoControlWidget::sigShareStream, this, &VideoWidget::slotShareStream);
    connect(m_controlBar, &VideoControlWidget::sigUserInfo, this, &VideoWidget::slotShowUserInfoWidget);
    connect(m_controlBar, &VideoControlWidget::sigChatVisible, this, &VideoWidget::slotShowChatWidget);
    connect(m_controlBar, &VideoControlWidget::sigSubVideoVisible, this, &VideoWidget::slotShowSubVideoWidget);
    connect(m_controlBar, &VideoControlWidget::sigVideoMute, this, &VideoWidget::slotVideoMute);
    connect(m_controlBar, &VideoControlWidget::sigVideoWidgetVisible, this, &VideoWidget::slotShowWidget);
    connect(m_controlBar, &VideoControlWidget::sigFullscreen, this, [this](bool fullScreen) {
        if (fullScreen) {
            showFullScreen();
        } else {
            showNormal();
        }
    });
    connect(m_controlBar, &VideoControlWidget::sigAnnotate, this, qOverload<bool>(&VideoWidget::slotAnnotate));
    connect(this, &VideoWidget::sigNotifyRecord, m_controlBar, &VideoControlWidget::slotNotifyRecord);
    connect(this, &VideoWidget::sigMuteAudio, m_controlBar, &VideoControlWidget::slotMicPhone);
    connect(this, &VideoWidget::sigMuteAudio, this, [this](bool) { updateHandsUpButton(); });
    connect(this, &VideoWidget::sigMuteVideo, this, &VideoWidget::slotVideoMute);
    connect(this, &VideoWidget::sigGrantAdmin, this, &VideoWidget::onGrantAdmin);
    connect(this, &VideoWidget::sigLockConference, m_controlBar, &VideoControlWidget::slotLockConference);
    connect(this, &VideoWidget::sigAddUser, this, &VideoWidget::onAddUser);
    connect(this, &VideoWidget::sigGetInit, m_controlBar, &VideoControlWidget::sigGetInit);
    connect(this, &VideoWidget::sigUpdateLayout, m_controlBar, &VideoControlWidget::sigUpdateLayout);
    connect(this, &VideoWidget::sigSip, m_controlBar, &VideoControlWidget::sigSip);
    connect(this, &VideoWidget::sigHandsUp, m_controlBar, &VideoControlWidget::slotHandsUp);
    connect(this, &VideoWidget::sigLostModerator, m_controlBar, &VideoControlWidget::slotLostModerator);
    // The own annotation ends with the role that allows it.
    connect(this, &VideoWidget::sigLostModerator, this, [this] {
        if (!ConferenceActions::userIsModerator()) {
            endOwnAnnotation();
        }
    });

    // Rows of a crowd of newcomers, a batch per turn of the event loop.
    m_rowTimer = new QTimer(this);
    m_rowTimer->setSingleShot(true);
    m_rowTimer->setInterval(0);
    connect(m_rowTimer, &QTimer::timeout, this, &VideoWidget::addQueuedRows);
    // Received annotation messages likewise.
    m_annotationTimer = new QTimer(this);
    m_annotationTimer->setSingleShot(true);
    m_annotationTimer->setInterval(0);
    connect(m_annotationTimer, &QTimer::timeout, this, &VideoWidget::applyQueuedAnnotations);

    // 6. Hover and idle watchers.
    m_idleTimer = new QTimer(nullptr);
    m_idleTimer->setInterval(10000);
    connect(m_idleTimer, &QTimer::timeout, this, &VideoWidget::onIdleTick);
    m_hoverTimer = new QTimer(nullptr);
    m_hoverTimer->setInterval(500);
    connect(m_hoverTimer, &QTimer::timeout, this, &VideoWidget::onHoverTick);
    m_hoverTimer->start();
    m_shareWatch = new QTimer(this);
    m_shareWatch->setInterval(kShareWatchMs);
    connect(m_shareWatch, &QTimer::timeout, this, &VideoWidget::watchSharedWindow);

    // 7. Statistics overlay.
    m_statics = new QStaticsWidget(nullptr);
    m_statics->setPacketLoss(0, 0);
    m_statics->setResolution(0, 0);
    m_statics->hide();
    WindowPlacement::keepAbove(m_statics, this);
    connect(this, &VideoWidget::sigMuteAudio, m_statics, &QStaticsWidget::slotMuteAudio);
    connect(this, &VideoWidget::sigMuteVideo, m_statics,
            [this](std::string, bool isMute) { m_statics->slotMuteVideo(isMute); });
    connect(m_statics, &QStaticsWidget::sigMuteAudio, m_controlBar, &VideoControlWidget::slotMicPhone);
    connect(m_statics, &QStaticsWidget::sigMuteVideo, this, [this](bool isMute) {
        m_controlBar->slotMuteVideo(isMute);
        slotVideoMute(sessionLabel(), isMute);
    });
    connect(m_statics, &QStaticsWidget::sigTransferModerator, this, &VideoWidget::slotTranferModerator);
    connect(m_statics, &QStaticsWidget::sigLeaveStaticsWidget, this, [this] {
        if (m_statics->isVisible()) {
            m_statics->hide();
        }
    });

    // 8. Mini self-view.
    m_topWidget = new QTopWidget(nullptr);
    m_topWidget->hide();
    WindowPlacement::keepAbove(m_topWidget, this);
    connect(m_controlBar, &VideoControlWidget::sigLocalVideo, this, &VideoWidget::onLocalVideo);

    // 9. Nickname of the master video.
    m_nicknameWidget = new QNicknameWidget(this);
    m_nicknameWidget->move(20, 10);
    m_nicknameWidget->hide();
    connect(m_nicknameWidget, &QNicknameWidget::sigEnterWidget, this, &VideoWidget::placeStatisticsUnderNickname);
    connect(m_nicknameWidget, &QNicknameWidget::sigLeaveWidget, this, &VideoWidget::hideStatisticsUnlessHovered);

    // 10. One tile per allowed video.
    for (int i = 0; i < g_meetingInfo.maxViewNum; ++i) {
        auto *tile = new SubVideoWidget(ui->videoWidget);
        tile->installEventFilter(this); // a press where the bar rests
        connect(tile, &SubVideoWidget::sigEnterWidget, this, &VideoWidget::placeStatisticsOverTile);
        tile->hide();
        m_tiles.push_back(tile);
    }
}

VideoWidget::~VideoWidget()
{
    qInfo() << "VideoWidget::~VideoWidget()";
    if (!m_leaving) {
        // Closed without a leave (the conference had ended already): no
        // render may outlive the windows it draws into.
        removeAllStream();
        if (m_masterTarget.renderId != 0 && m_masterTarget.renderId != m_localTarget.renderId) {
            g_interface->StopRenderStream(m_masterTarget.renderId, m_masterTarget.label);
        }
        stopMiniRender();
    }
    delete m_controlBar.data();
    m_idleTimer->stop();
    delete m_idleTimer;
    m_hoverTimer->stop();
    dropAnnotation();
    endRemoteAnnotations();
    delete m_hoverTimer;
    delete m_statics.data();
    delete m_topWidget.data();
    delete m_tipWidget.data();
    delete m_sharePicker.data();
    for (QNoticeWidget *notice : m_notices) {
        delete notice;
    }
    m_notices.clear();
    // Last: the windows deleted above may still send this window events
    // (a modal share picker hands the activation back), which its event
    // filter reads the form for.
    delete ui;

    g_participantList.clear();
    g_layoutList.clear();
    g_handsUpMap.clear();
    g_isScreenSharing = false;
    g_isWhiteboardOpen = false;
    g_ringUserId.clear();
    g_cameraWidth = 1920;
    g_cameraHeight = 1080;
    g_splitScreenMode = SplitScreenSurround;
    g_isAudioMuted = false;
    g_isVideoMuted = false;
    g_shareWindowId = 0;
    g_shareScreenId = 0;
    g_isAnnotating = false;
}

// ---- opening ------------------------------------------------------------------

int VideoWidget::chooseCamera()
{
    Settings settings;
    const int saved = settings.getInt("/Video/index");
    int position = 0;
    if (saved != -1) {
        const QString id = settings.getString("/Video/id");
        const QString name = settings.getString("/Video/name");
        position = saved;
        for (const device_info &camera : g_cameraList) {
            if (QString::fromStdString(camera.name) == name && QString::fromStdString(camera.id) == id) {
                if (camera.index != saved) {
                    settings.setValue("/Video/index", camera.index);
                }
                position = camera.index;
                break;
            }
        }
    }
    if (position < 0 || position >= static_cast<int>(g_cameraList.size())) {
        position = 0;
    }
    return position;
}

void VideoWidget::showWidget()
{
    qInfo() << "==showWidget==";
    m_controlBar->updateModeratorButtons(g_interface->IsModerator());
    if (g_fullScreen) {
        showFullScreen();
    } else {
        show();
    }
    qInfo() << "showWidget video_devices" << g_cameraList.size();

    const int camera = chooseCamera();
    int microphone;
    int speaker;
    {
        Settings settings;
        microphone = settings.getInt("/Micphone/index");
        speaker = settings.getInt("/Speaker/index");
    }
    if (microphone < 0 || microphone >= static_cast<int>(g_microphoneList.size())) {
        microphone = 0;
    }
    if (speaker < 0 || speaker >= static_cast<int>(g_speakerList.size())) {
        speaker = 0;
    }

    if (!g_cameraList.empty() && !g_microphoneList.empty() && !g_speakerList.empty()) {
        device_info cam = g_cameraList[static_cast<size_t>(camera)];
        device_info mic = g_microphoneList[static_cast<size_t>(microphone)];
        device_info spk = g_speakerList[static_cast<size_t>(speaker)];
        const int result = g_interface->AddVideoToLocalStream(&m_localTarget, &cam, &mic, &spk,
                                                              g_meetingInfo.videoWidth, g_meetingInfo.videoHeight, 30,
                                                              g_meetingInfo.bandwidth);
        qInfo() << "ShowLocalPreview == " << result;
    } else if (g_microphoneList.empty() || g_speakerList.empty()) {
        // Without a microphone or a speaker there is no conference to take
        // part in; the leave report closes the window.
        g_interface->LeaveConference();
        return;
    } else {
        m_audioOnly = true;
        device_info mic = g_microphoneList[static_cast<size_t>(microphone)];
        device_info spk = g_speakerList[static_cast<size_t>(speaker)];
        g_interface->AddAudioToLocalStream(&m_localTarget, &mic, &spk);
    }

    m_masterTarget = m_localTarget;
    CGlobalInstance::setSessionText(&user_session::localLabel, m_localTarget.label);

    const bool audioMuted = g_audioMute || !g_meetingInfo.withAudio;
    g_isAudioMuted = audioMuted;
    m_controlBar->slotMicPhone(audioMuted);

    const bool videoMuted = g_videoMute || !g_meetingInfo.withVideo;
    g_isVideoMuted = videoMuted;
    if (videoMuted) {
        ui->m_videoWidget->hide();
        m_noVideoLabel->show();
    } else {
        m_noVideoLabel->hide();
        ui->m_videoWidget->show();
    }
    m_controlBar->slotMuteVideo(videoMuted);

    updateConferenceInfo();
    qInfo() << "==showWidget==over==";
}

// ---- information panel and participant rows --------------------------------------

QString VideoWidget::meetingTypeText() const
{
    switch (g_meetingInfo.conferenceType) {
    case 0:
        return tr("one-time meeting");
    case 1:
        return tr("Periodic meeting");
    case 2:
        return tr("temporary meeting");
    case 3:
        return tr("fixed meeting");
    default:
        return QString();
    }
}

void VideoWidget::updateConferenceInfo()
{
    ui->lblInfoId->setText(QString::fromStdString(CGlobalInstance::meetingText(&meeting_info::conferenceId)));
    ui->lblInfoName->setText(QString::fromStdString(sessionName()));
    ui->lblInfoType->setText(meetingTypeText());
    ui->lblInfoRole->setText(g_interface->IsModerator() ? tr("Moderator") : tr("Common user"));
    rebuildParticipantList();
}

void VideoWidget::rebuildParticipantList()
{
    m_tipWidget->hide();
    ui->listWidget->clear();
    m_rowItems.clear();
    m_rowsByKey.clear();
    m_queuedRows.clear();
    m_queuedOrder.clear();
    addItemWidget(sessionJid(), sessionName(), true, g_interface->IsModerator(), g_isVideoMuted, g_isAudioMuted);
    // A copy: the signalling thread keeps changing the map meanwhile.
    for (const auto &entry : CGlobalInstance::getUserList()) {
        const user_info &user = entry.second;
        if (!user.nickname.empty()) {
            addRowOrQueue(user);
        }
    }
}

namespace {

// Rows made in one turn of the event loop before the rest wait: a row takes
// about 2 ms, so a crowd never holds the window much longer than 60 ms.
constexpr int kRowsPerTurn = 32;

} // namespace

void VideoWidget::addRowOrQueue(const user_info &user)
{
    const std::string key = CGlobalInstance::getResource(user.userJid);
    if (m_queuedRows.empty() && m_rowsThisTurn < kRowsPerTurn) {
        addItemWidget(user.userJid, user.nickname, false, user.isModerator, user.videoMuted, user.audioMuted);
        ++m_rowsThisTurn;
    } else {
        if (m_queuedRows.emplace(key, user).second) {
            m_queuedOrder.push_back(key);
        }
    }
    // The count starts again on the next turn.
    m_rowTimer->start();
}

void VideoWidget::addQueuedRows()
{
    m_rowsThisTurn = 0;
    while (!m_queuedOrder.empty() && m_rowsThisTurn < kRowsPerTurn) {
        const std::string key = m_queuedOrder.front();
        m_queuedOrder.pop_front();
        const auto queued = m_queuedRows.find(key);
        if (queued == m_queuedRows.end()) {
            continue; // left or changed to no row meanwhile
        }
        const user_info user = queued->second;
        m_queuedRows.erase(queued);
        addItemWidget(user.userJid, user.nickname, false, user.isModerator, user.videoMuted, user.audioMuted);
        ++m_rowsThisTurn;
    }
    if (m_rowsThisTurn > 0) {
        m_rowTimer->start();
    }
}

QUserInfoWidget *VideoWidget::rowAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_rowItems.size())) {
        return nullptr;
    }
    return qobject_cast<QUserInfoWidget *>(ui->listWidget->itemWidget(m_rowItems[static_cast<size_t>(index)]));
}

void VideoWidget::addItemWidget(std::string userJid, std::string nickname, bool isSelf, bool isModerator,
                                bool videoMuted, bool audioMuted)
{
    if (const auto line = LogHandler::repeated(userJid, "addItemWidget")) {
        qInfo() << "addItemWidget == " << LogHandler::logged(userJid) << LogHandler::logged(nickname) << line;
    }
    auto *item = new QListWidgetItem(ui->listWidget);
    // Made inside the list's viewport, where the list puts it anyway: a row
    // made as a window of its own would be restyled whole when moved there.
    auto *row = new QUserInfoWidget(userJid, nickname, isSelf, isModerator, videoMuted, audioMuted,
                                    ui->listWidget->viewport());

    if (isSelf) {
        connect(this, &VideoWidget::sigMuteAudio, row, &QUserInfoWidget::slotMuteAudio);
        connect(row, &QUserInfoWidget::sigMuteAudio, m_controlBar, &VideoControlWidget::slotMicPhone);
        connect(m_statics, &QStaticsWidget::sigMuteAudio, row, &QUserInfoWidget::slotMuteAudio);
        connect(m_controlBar, &VideoControlWidget::sigMicPhone, row, &QUserInfoWidget::slotMuteAudio);
        connect(this, &VideoWidget::sigMuteVideo, row, &QUserInfoWidget::slotMuteVideo);
        connect(m_controlBar, &VideoControlWidget::sigVideoMute, row, &QUserInfoWidget::slotMuteVideo);
        connect(m_statics, &QStaticsWidget::sigMuteVideo, row,
                [row](bool isMute) { row->slotMuteVideo(sessionLabel(), isMute); });
        connect(row, &QUserInfoWidget::sigMuteVideo, this, [this](bool isMute) {
            m_controlBar->slotMuteVideo(isMute);
            slotVideoMute(sessionLabel(), isMute);
        });
    }
    connect(row, &QUserInfoWidget::sigTransferModerator, this, &VideoWidget::slotTranferModerator);
    connect(this, &VideoWidget::sigChangeNickname, row, [row](std::string name) {
        if (row->getUserJid() == sessionJid()) {
            row->setNickname(name);
        }
    });
    connect(row, &QUserInfoWidget::sigEnterWidget, this, [this](std::string name, QPoint point) {
        if (!isOnScreen()) {
            return;
        }
        m_tipWidget->move(point.x(), point.y() - 30);
        m_tipWidget->setText(QString::fromStdString(name));
        m_tipWidget->show();
    });
    connect(row, &QUserInfoWidget::sigLeaveWidget, m_tipWidget, &QWidget::hide);

    item->setSizeHint(QSize(ui->listWidget->width() - 10, row->height()));
    ui->listWidget->addItem(item);
    ui->listWidget->setItemWidget(item, row);
    m_rowItems.push_back(item);
    if (!isSelf) {
        m_rowsByKey[CGlobalInstance::getResource(userJid)] = item;
    }
}

void VideoWidget::slotAddUser(user_info user)
{
    if (const auto line = LogHandler::repeated(user.userJid, "slotAddUser")) {
        qInfo() << "slotAddUser==" << LogHandler::logged(user.nickname) << user.videoMuted << line;
    }
    // A known participant: only its row changes.
    const auto known = m_rowsByKey.find(CGlobalInstance::getResource(user.userJid));
    if (known != m_rowsByKey.end()) {
        if (auto *row = qobject_cast<QUserInfoWidget *>(ui->listWidget->itemWidget(known->second))) {
            row->updateStatus(user.isModerator, user.videoMuted, user.audioMuted);
            row->setNickname(user.nickname);
        }
        return;
    }
    if (const auto queued = m_queuedRows.find(CGlobalInstance::getResource(user.userJid));
        queued != m_queuedRows.end()) {
        if (user.nickname.empty()) {
            m_queuedRows.erase(queued);
        } else {
            queued->second = user;
        }
        return;
    }
    if (g_isWhiteboardOpen) {
        g_interface->SendWhiteboard("create", kWhiteboardUrl, "");
    }
    if (!user.nickname.empty()) {
        emit sigCreateAnnotate(user.userJid);
        addRowOrQueue(user);
    }
}

void VideoWidget::slotRemoveUser(std::string userJid)
{
    if (const auto line = LogHandler::repeated(userJid, "slotRemoveUser")) {
        qInfo() << "slotRemoveUser == " << LogHandler::logged(userJid) << line;
    }
    if (m_controlBar) {
        m_controlBar->slotRemoveUser(userJid);
    }
    // Nothing more of the own drawing goes to her.
    if (m_annotateOverlay != nullptr) {
        m_annotateOverlay->slotRequesterLeft(userJid);
    }
    const std::string key = CGlobalInstance::getResource(userJid);
    m_queuedRows.erase(key);
    const auto known = m_rowsByKey.find(key);
    if (known == m_rowsByKey.end()) {
        return;
    }
    QListWidgetItem *item = known->second;
    m_rowsByKey.erase(known);
    m_rowItems.erase(std::find(m_rowItems.begin(), m_rowItems.end(), item));
    m_tipWidget->hide();
    ui->listWidget->removeItemWidget(item);
    delete item;
}

void VideoWidget::slotChangeNickname(std::string nickname)
{
    m_ownNickname = nickname;
    if (const auto line = LogHandler::repeated(sessionJid(), "slotChangeNickname")) {
        qInfo() << "slotChangeNickname == " << LogHandler::logged(nickname) << line;
    }
    if (m_masterTarget.label == m_localTarget.label) {
        m_nicknameWidget->setNickname(nickname);
    }
    emit sigChangeNickname(nickname);
    for (SubVideoWidget *tile : m_tiles) {
        if (tile->hasStream() && tile->getLabel() == m_localTarget.label) {
            // The own tile keeps its place in the layout.
            tile->setUserInfo(sessionJid(), nickname, tile->getIndex());
            break;
        }
    }
}

void VideoWidget::onGrantAdmin()
{
    m_controlBar->slotGrantAdmin();
    ui->lblInfoRole->setText(tr("Moderator"));
    for (QListWidgetItem *item : m_rowItems) {
        if (auto *row = qobject_cast<QUserInfoWidget *>(ui->listWidget->itemWidget(item))) {
            row->setModeratorMark(row->getUserJid() == sessionJid());
            row->enableModeratorActions();
        }
    }
}

void VideoWidget::slotTranferModerator(std::string userJid)
{
    // The role goes on: so does the own annotation, as its exit ends it.
    endOwnAnnotation();
    ui->lblInfoRole->setText(tr("Common user"));
    m_controlBar->slotTransferModerator();
    for (QListWidgetItem *item : m_rowItems) {
        if (auto *row = qobject_cast<QUserInfoWidget *>(ui->listWidget->itemWidget(item))) {
            if (row->getUserJid() == sessionJid()) {
                row->setModeratorMark(false);
            } else if (row->getUserJid() == userJid) {
                row->setModeratorMark(true);
            }
            row->disableModeratorActions();
        }
    }
}

void VideoWidget::retranslate()
{
    ui->retranslateUi(this);
    ui->chatWidget->retranslate();
    updateConferenceInfo();
}

// ---- chat and notices -------------------------------------------------------------

VideoControlWidget *VideoWidget::controlBar() const
{
    return m_controlBar;
}

QStaticsWidget *VideoWidget::staticsWidget() const
{
    return m_statics;
}

QTopWidget *VideoWidget::topWidget() const
{
    return m_topWidget;
}

QChatWidget *VideoWidget::chatPanel() const
{
    return ui->chatWidget;
}

QWidget *VideoWidget::infoPanel() const
{
    return ui->m_infoWidget;
}

QWidget *VideoWidget::masterArea() const
{
    return ui->m_videoWidget;
}

void VideoWidget::sendChatMessage(const QString &text)
{
    // Shown when the room sends it back (slotChatMessage): the echo cannot be
    // told from another participant's message of the same name and text. One
    // that the link did not take stays in the input, marked.
    const int result = g_interface->SendChatMessage(text.toStdString());
    if (result != 0) {
        qDebug() << "chat message not sent:" << result;
        ui->chatWidget->notTaken();
        return;
    }
    emit sigChatSent(text);
}

void VideoWidget::slotChatMessage(std::string nickname, std::string message)
{
    QMutexLocker lock(&m_chatMutex);
    ui->chatWidget->appendMessage(QString::fromStdString(nickname), QString::fromStdString(message));
    m_controlBar->showChatNotice();
}

void VideoWidget::slotNotice(int notice)
{
    // Clear of where the see-through bar rests.
    const QRect area = TileGeometry::noticeArea(geometry(), isOnScreen() ? controlBarRect(0) : QRect(),
                                                QNoticeWidget::kWidth);
    auto *widget = new QNoticeWidget(static_cast<int>(m_notices.size()), notice, area, nullptr);
    // Above the window, also in full screen, and minimised with it.
    WindowPlacement::keepAbove(widget, this);
    connect(this, &VideoWidget::sigTranslatorLanguage, widget, &QNoticeWidget::slotTranslatorLanguage);
    connect(widget, &QNoticeWidget::sigCloseWidget, this, [this](QNoticeWidget *closed) {
        auto it = std::find(m_notices.begin(), m_notices.end(), closed);
        if (it == m_notices.end()) {
            return;
        }
        m_notices.erase(it);
        closed->close();
        closed->deleteLater();
    });
    widget->show();
    m_notices.push_back(widget);
}

// ---- panels and visibility --------------------------------------------------------

void VideoWidget::fitRows()
{
    // The rows were sized while the panel was hidden and its list had no
    // width of its own yet: give them the list's width now that it has one.
    layout()->activate();
    ui->m_infoWidget->layout()->activate();
    for (QListWidgetItem *item : m_rowItems) {
        if (QWidget *row = ui->listWidget->itemWidget(item)) {
            item->setSizeHint(QSize(ui->listWidget->width() - 10, row->height()));
        }
    }
}

bool VideoWidget::showSidePanel(QWidget *panel, bool isVisible)
{
    // Frames as the window manager reports them: opening and closing a panel
    // leaves the window where it was.
    const QRect available = WindowPlacement::availableArea(this);
    std::optional<QRect> frame;
    if (isVisible) {
        m_panelBase = frameGeometry();
        panel->show();
        frame = TileGeometry::sidePanelOpened(available, m_panelBase);
    } else {
        panel->hide();
        frame = TileGeometry::sidePanelClosed(available, frameGeometry(), m_panelBase);
    }
    if (!frame || isFullScreen()) {
        return false;
    }
    WindowPlacement::setFrameGeometry(this, *frame);
    return true;
}

void VideoWidget::slotShowUserInfoWidget(bool isVisible)
{
    const bool resized = showSidePanel(ui->m_infoWidget, isVisible);
    placeNickname();
    if (isVisible) {
        fitRows();
    }
    if (!resized) {
        resizeWidget(); // the resize lays the tiles out otherwise
    }
}

void VideoWidget::slotShowChatWidget(bool isVisible)
{
    if (!showSidePanel(ui->chatWidget, isVisible)) {
        resizeWidget();
    }
}

void VideoWidget::slotShowSubVideoWidget(bool isVisible)
{
    m_subVideoVisible = isVisible;
    for (SubVideoWidget *tile : m_tiles) {
        if (!isVisible) {
            tile->hide();
        } else if (tile->hasStream()) {
            tile->show();
        }
    }
}

void VideoWidget::slotShowWidget(bool isVisible)
{
    if (isVisible) {
        if (m_barOverBoard && m_controlBar) {
            WindowPlacement::keepAbove(m_controlBar, this);
            WindowPlacement::keepAbove(m_controlBar->tipWidget(), this);
        }
        m_barOverBoard = false;
        show();
        return;
    }
    // Shown again, the window comes back where it is now: a window whose
    // place the program never gave is placed anew by the window manager at
    // each map. (A move to where it is would not count as one.)
    QWindow *handle = windowHandle();
    if (handle != nullptr && !(windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))) {
        handle->setFramePosition(handle->framePosition());
    }
    hide();
    if (g_isWhiteboardOpen) {
        // The bar stands over the board that stands in for this window, and
        // goes and comes with it: the window manager minimises and restores
        // a window's transients with it.
        if (QWidget *board = standInBoard(); board != nullptr && m_controlBar) {
            WindowPlacement::keepAbove(m_controlBar, board);
            // Its tooltip too: kept above a window not on screen, it would be
            // nobody's to the window manager, and come over every program.
            WindowPlacement::keepAbove(m_controlBar->tipWidget(), board);
            m_barOverBoard = true;
        }
        slideControlBar(true);
    }
}

QWidget *VideoWidget::standInBoard() const
{
    if (m_controlBar && m_controlBar->whiteboard() != nullptr) {
        return m_controlBar->whiteboard();
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<WhiteboardWidget *>(window) != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

void VideoWidget::slotMacVideoWidget()
{
    // A whiteboard stands in for the hidden window: the board comes back
    // (the bar's own; the main window brings back one it received) with the
    // bar over it, and the window stays hidden where it is.
    if (g_isWhiteboardOpen && !isVisible()) {
        if (m_controlBar) {
            WindowLayers::bringBack(m_controlBar->whiteboard());
        }
        return;
    }
    WindowLayers::bringBack(this);
}

// ---- control bar sliding, hover and idle --------------------------------------------

bool VideoWidget::isOnScreen() const
{
    return isVisible() && !isMinimized();
}

QRect VideoWidget::controlBarRect(int offset) const
{
    const bool onScreen = isOnScreen();
    // The bar sits over the video area (beside an open side panel), on the
    // window's top edge, which is the screen's in full screen.
    const QRect anchor = onScreen ? QRect(ui->videoWidget->mapToGlobal(QPoint(0, 0)), ui->videoWidget->size())
                                  : CGlobalInstance::getScreenRect();
    const int minWidth = onScreen ? m_controlBar->minimumSizeHint().width() : 0;
    const QRect bounds = onScreen ? geometry() : CGlobalInstance::getScreenRect();
    return TileGeometry::controlBarRect(anchor, bounds, m_barWidth, minWidth, kBarHeight, offset);
}

void VideoWidget::keepPanelsClearOfBar()
{
    if (m_controlBar.isNull() || !isOnScreen()) {
        return;
    }
    const QRect bar = controlBarRect(0).translated(-mapToGlobal(QPoint(0, 0)));
    const std::pair<QWidget *, int> panels[] = {{ui->m_infoWidget, m_infoTopMargin}, {ui->chatWidget, m_chatTopMargin}};
    for (const auto &[panel, ownMargin] : panels) {
        if (panel->isHidden()) {
            continue;
        }
        QMargins margins = panel->layout()->contentsMargins();
        const int top = TileGeometry::panelTopMargin(bar, panel->geometry(), ownMargin);
        if (margins.top() != top) {
            margins.setTop(top);
            panel->layout()->setContentsMargins(margins);
        }
    }
}

void VideoWidget::slideControlBar(bool show)
{
    if (m_controlBar.isNull()) {
        return;
    }
    const int h = kBarHeight;
    if (show) {
        // Never over the desktop for a window that is not there.
        const bool overWhiteboard = g_isWhiteboardOpen && !isVisible();
        // A bar on its way out comes back from where it is: left to end, it
        // would hide with the pointer resting on the window.
        const bool slidingOut = m_controlBar->isVisible() && barSlidingOut();
        if ((m_controlBar->isVisible() && !slidingOut) || !(isOnScreen() || overWhiteboard)) {
            return;
        }
        const QRect end = controlBarRect(0);
        m_barX = end.x();
        QRect from = controlBarRect(-h);
        if (slidingOut) {
            m_barAnimation->stop(); // deleted; stopping raises no finished signal, so no hide
            from = m_controlBar->geometry();
        } else {
            m_controlBar->setGeometry(from);
            m_controlBar->show();
        }
        placeNickname();
        keepPanelsClearOfBar();
        if (g_splitScreenMode == SplitScreenSurround && !m_nicknameWidget->getNickname().empty() &&
            m_nicknameWidget->isHidden()) {
            m_nicknameWidget->show();
        }
        auto *animation = new QPropertyAnimation(m_controlBar, "geometry", m_controlBar);
        animation->setDuration(500);
        animation->setStartValue(from);
        animation->setEndValue(end);
        m_barAnimation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        keepBarOverLayers();
        return;
    }
    if (!m_controlBar->isVisible()) {
        return;
    }
    QRect from = controlBarRect(0);
    if (!m_barAnimation.isNull()) {
        if (barSlidingOut()) {
            return; // on its way out already
        }
        m_barAnimation->stop();          // a slide in ends where it is; deleted
        from = m_controlBar->geometry(); // and the slide out goes on from there
    }
    auto *animation = new QPropertyAnimation(m_controlBar, "geometry", m_controlBar);
    animation->setDuration(500);
    animation->setStartValue(from);
    animation->setEndValue(controlBarRect(2 - h));
    connect(animation, &QPropertyAnimation::finished, m_controlBar, &QWidget::hide);
    m_barAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_nicknameWidget->hide();
}

void VideoWidget::placeControlBar()
{
    if (m_controlBar.isNull() || !m_controlBar->isVisible()) {
        return;
    }
    if (!m_barAnimation.isNull()) {
        // A slide towards the old place ends at once: a slide out hides the
        // bar, a slide in lands on the new place.
        const bool hiding = barSlidingOut();
        m_barAnimation->stop(); // deleted; stopping raises no finished signal
        if (hiding) {
            m_controlBar->hide();
            return;
        }
    }
    const QRect rect = controlBarRect(0);
    m_controlBar->setGeometry(rect);
    m_barX = rect.x();
}

void VideoWidget::placeNickname()
{
    // Where it stands with the participant panel open or closed; clear of
    // where the bar rests.
    const QPoint preferred(ui->m_infoWidget->isHidden() ? 20 : 300, 10);
    const QRect bar = controlBarRect(0).translated(-mapToGlobal(QPoint(0, 0)));
    m_nicknameWidget->move(TileGeometry::nicknameClearOfBar(bar, preferred, m_nicknameWidget->size()));
}

void VideoWidget::onHoverTick()
{
    if (!isOnScreen() || m_controlBar.isNull() || m_statics.isNull()) {
        return;
    }
    const QPoint cursor = QCursor::pos();
    const QRect barBand(m_barX, 20, m_controlBar->width(), m_controlBar->height());
    // Only the pointer over this window itself (or a companion) brings what
    // it shows: where another window covers it, the pointer is over that one.
    // The X server is asked only where its answer counts: the pointer on the
    // window's place or the bar's band, or something it brought on screen.
    const bool answerCounts = geometry().contains(cursor) || barBand.contains(cursor) || m_controlBar->isVisible() ||
                              m_statics->isVisible();
    const PointerOver over = answerCounts ? pointerOver(cursor) : PointerOver::Nothing;
    const bool overConference = over == PointerOver::Conference;
    if (overConference && (m_annotateOverlay != nullptr || !m_remoteAnnotations.empty()) && barBand.contains(cursor)) {
        slideControlBar(true);
        keepBarOverLayers();
    }
    if (overConference && geometry().contains(cursor) && cursor != m_lastCursorPos) {
        m_lastCursorPos = cursor;
        slideControlBar(true);
        m_idleTimer->start();
    } else if (overConference && m_controlBar->isVisible() && m_controlBar->geometry().contains(cursor)) {
        m_idleTimer->start(); // in use: it stays
    } else if (over == PointerOver::OtherProgram && !g_isWhiteboardOpen && !barInUse()) {
        // The user is on another program's window now: the bar goes, as it
        // does when the pointer leaves the window.
        slideControlBar(false);
    }
    if (g_splitScreenMode != SplitScreenSurround || over == PointerOver::OwnWindow ||
        over == PointerOver::OtherProgram) {
        for (SubVideoWidget *tile : m_tiles) {
            if (tile->isVisible()) {
                tile->hideMask();
            }
        }
        if (m_statics->isVisible()) {
            m_statics->hide();
        }
        return;
    }
    bool underCursor = false;
    for (SubVideoWidget *tile : m_tiles) {
        if (!tile->isVisible()) {
            continue;
        }
        const QRect global(tile->mapToGlobal(QPoint(0, 0)), tile->size());
        if (overConference && global.contains(cursor)) {
            underCursor = true;
            tile->showMask();
        } else {
            tile->hideMask();
        }
    }
    if (!underCursor && m_statics->isVisible()) {
        hideStatisticsUnlessHovered();
    }
}

void VideoWidget::onIdleTick()
{
    if (g_isWhiteboardOpen || !isOnScreen() || m_controlBar.isNull()) {
        return;
    }
    const QPoint cursor = QCursor::pos();
    if (pointerOn(m_controlBar, cursor)) {
        return; // in use
    }
    if (barInUse()) {
        return; // in use: one of its dialogs is open (and stays above it)
    }
    if (!geometry().contains(cursor) || cursor == m_lastCursorPos || pointerOver(cursor) != PointerOver::Conference) {
        slideControlBar(false);
    }
}

bool VideoWidget::barSlidingOut() const
{
    return !m_barAnimation.isNull() &&
           m_barAnimation->endValue().toRect().y() < m_barAnimation->startValue().toRect().y();
}

bool VideoWidget::barInUse() const
{
    return m_sharePicker || (m_controlBar && !m_controlBar->openDialogs().empty());
}

bool VideoWidget::pressBarButtonAt(const QPoint &global)
{
    if (m_controlBar.isNull() || !isOnScreen() || (m_controlBar->isVisible() && m_barAnimation.isNull())) {
        return false; // a bar at rest takes its own presses
    }
    const QRect rest = controlBarRect(0);
    if (!rest.contains(global)) {
        return false;
    }
    // Away (slid out while the pointer rested) or on its way in or out: a
    // click where one of its buttons rests is meant for that button. The bar
    // lands there now and the button acts.
    if (!m_controlBar->isVisible()) {
        slideControlBar(true);
    }
    if (!m_barAnimation.isNull()) {
        m_barAnimation->stop(); // deleted later; a slide out hides nothing then
        m_barAnimation = nullptr;
    }
    m_controlBar->setGeometry(rest);
    m_barX = rest.x();
    keepBarOverLayers();
    m_idleTimer->start();
    auto *button = qobject_cast<QToolButton *>(m_controlBar->childAt(global - rest.topLeft()));
    if (button != nullptr && button->isVisible() && button->isEnabled()) {
        // After the press has been handled: a button may open a modal box.
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    }
    return true;
}

bool VideoWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->m_videoWidget && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        // The master area changed within the window (a side panel in full
        // screen, the layout).
        followMasterArea();
    }
    if (watched == ui->videoWidget && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        // A side panel opened or closed (in full screen the window keeps
        // its size): the bar moves beside it.
        placeControlBar();
        placeNickname();
        keepPanelsClearOfBar();
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton && pressBarButtonAt(press->globalPos())) {
            return true;
        }
    }
    if (watched == this) {
        if (event->type() == QEvent::WindowActivate) {
            if (!m_hoverTimer->isActive()) {
                m_hoverTimer->start();
            }
        } else if (event->type() == QEvent::WindowDeactivate) {
            // The hover tracking goes on: a click on the bar (a window of its
            // own) takes the activation, and the bar must still come and go.
            if (m_statics && m_statics->isVisible()) {
                m_statics->hide();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VideoWidget::mouseMoveEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void VideoWidget::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
}

void VideoWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        m_controlBar->setFullScreenState(false);
        showNormal();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VideoWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_noVideoLabel->setGeometry(ui->videoWidget->rect());
    resizeWidget();
    placeControlBar();
    placeNickname();
    followMasterArea();
}

void VideoWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeControlBar();
    placeNickname();
    followMasterArea();
}

void VideoWidget::followMasterArea()
{
    updateViewerLayer();
}

bool VideoWidget::masterShowsSharersScreen(const std::string &sharer) const
{
    if (!m_masterScreen || !isOnScreen() || !ui->m_videoWidget->isVisible()) {
        return false;
    }
    const std::map<std::string, user_info> users = CGlobalInstance::getUserList();
    const auto found = users.find(CGlobalInstance::getResource(sharer));
    return found != users.end() && !found->second.screen.label.empty() &&
           found->second.screen.label == m_masterTarget.label;
}

void VideoWidget::updateViewerLayer()
{
    bool raiseBar = false;
    for (const auto &[sharer, annotation] : m_remoteAnnotations) {
        QScreenshareWhiteboard *layer = annotation.layer.data();
        if (layer == nullptr) {
            continue;
        }
        if (m_annotateOverlay != nullptr || !masterShowsSharersScreen(sharer)) {
            // What it drew stays in the layer for when the screen comes back.
            if (layer->isVisible()) {
                layer->hide();
            }
            continue;
        }
        // On the master video; what it drew keeps its place in the layer.
        layer->setGeometry(remoteAnnotateRect());
        if (!layer->isVisible()) {
            layer->show();
            raiseBar = true;
        }
    }
    // The layers just shown settle on top of the family once mapped: the bar
    // settles after them.
    if (raiseBar && m_controlBar != nullptr) {
        WindowLayers::settleAfterShown(m_controlBar);
    }
}

void VideoWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        updateViewerLayer(); // minimised or back
        // A bar that stayed (one of its dialogs is open) goes back on the
        // edge: the window may have shown again while still minimised.
        placeControlBar();
        placeNickname();
        tellUnseenShareEnd();
    }
}

void VideoWidget::hideEvent(QHideEvent *event)
{
    // Hidden or minimised (Qt tells a minimise here too): what the pointer
    // brought goes with the window, also what a hover tick showed before Qt
    // heard of the minimise.
    QWidget::hideEvent(event);
    updateViewerLayer(); // hides with the window
    if (m_statics && m_statics->isVisible()) {
        m_statics->hide();
    }
    for (SubVideoWidget *tile : m_tiles) {
        tile->hideMask();
    }
    if (m_tipWidget) {
        m_tipWidget->hide();
    }
    // A bar with a dialog of its own open stays: minimised, the window
    // manager iconifies it with the window and the dialog and brings the
    // three back together, while a dialog whose bar went meanwhile stayed
    // iconic. Any other goes at once: a slide over a window that is gone
    // would stand on the desktop.
    if (!g_isWhiteboardOpen && !barInUse() && m_controlBar && m_controlBar->isVisible()) {
        if (!m_barAnimation.isNull()) {
            m_barAnimation->stop(); // deleted; stopping raises no finished signal
        }
        m_controlBar->hide();
        m_nicknameWidget->hide();
    }
}

void VideoWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyPendingUpdates();
    // The viewer's layers after this window's own map, which comes after
    // this event: a window manager that manages a layer before the window it
    // is kept above takes it for nobody's, and leaves it below that window.
    QMetaObject::invokeMethod(this, &VideoWidget::updateViewerLayer, Qt::QueuedConnection);
    placeControlBar();
    placeNickname();
    if (!m_hoverTimer->isActive()) {
        m_hoverTimer->start();
    }
    tellUnseenShareEnd();
}

// ---- leaving and closing ------------------------------------------------------------

void VideoWidget::removeAllStream()
{
    qInfo() << "==removeAllStream==";
    QMutexLocker lock(&m_layoutMutex);
    while (!m_tiles.empty()) {
        SubVideoWidget *tile = m_tiles.front();
        tile->hideWidget();
        m_tiles.erase(m_tiles.begin());
        // Its render has stopped; the widget itself (and the hover mask, a
        // window of its own) goes once the current event is done, so a host
        // walking the top-level windows never meets a deleted one.
        tile->deleteLater();
    }
}

void VideoWidget::slotLeaveConference()
{
    if (m_leaving) {
        close();
        return;
    }
    m_leaving = true;
    m_queuedAnnotations.clear();
    m_queuedAnnotationBytes = 0;
    removeAllStream();
    // The master area and the mini view may render streams of their own.
    if (m_masterTarget.renderId != 0 && m_masterTarget.renderId != m_localTarget.renderId) {
        g_interface->StopRenderStream(m_masterTarget.renderId, m_masterTarget.label);
        m_masterTarget.renderId = 0;
    }
    stopMiniRender();
    const render_info local = m_localTarget;
    if (m_audioOnly) {
        g_interface->DeleteLocalStream(local);
    } else {
        qInfo() << "==slotLeaveConference==" << LogHandler::logged(local.label) << local.renderId;
        g_interface->CloseLocalStream(local);
    }
    if (g_isWhiteboardOpen) {
        g_interface->SendWhiteboard("destroy", kWhiteboardUrl, "");
        g_isWhiteboardOpen = false;
    }
    m_shareWatch->stop();
    m_shareCapture.reset();
    if (g_isScreenSharing) {
        g_interface->StopScreenShare(m_shareLabel);
        g_interface->SendAnnotate("destroy", "", "", "");
        g_isAnnotating = false;
    } else if (g_isAnnotating) {
        g_interface->SendAnnotate("destroy", "", "", "");
        g_isAnnotating = false;
    }
    dropAnnotation();
    endRemoteAnnotations();
    close();
}

void VideoWidget::closeEvent(QCloseEvent *event)
{
    if (g_isInConference) {
        g_interface->LeaveConference();
    }
    if (g_isAnonymous) {
        g_interface->Logout();
        QCoreApplication::exit(0);
    }
    event->accept();
}

// ---- sharing and annotation -----------------------------------------------------------

void VideoWidget::slotShareStream(bool isShare)
{
    if (isShare) {
        if (m_streamCount == 0) {
            emit sigMessageBox(700105); // nobody else on screen
            return;
        }
        if (m_sharePicker) {
            m_sharePicker->raise();
            return;
        }
        m_sharePicker = new ScreenShareWidget(static_cast<int>(winId()), nullptr);
        connect(this, &VideoWidget::sigTranslatorLanguage, m_sharePicker, &ScreenShareWidget::slotTranslatorLanguage);
        connect(m_sharePicker, &ScreenShareWidget::sigAddSecondStream, this, &VideoWidget::slotAddSecondStream);
        if (m_controlBar) {
            m_controlBar->placeDialog(m_sharePicker);
        }
        m_sharePicker->show();
        return;
    }
    stopShare();
}

ScreenShareWidget *VideoWidget::sharePicker() const
{
    return m_sharePicker.data();
}

void VideoWidget::stopShare()
{
    // Annotation ends with the share it draws on.
    if (g_isAnnotating || m_annotateOverlay != nullptr) {
        slotAnnotate(false);
    }
    if (m_controlBar) {
        m_controlBar->updateAnnotateButton(false);
        m_controlBar->setShareState(false);
    }
    g_isScreenSharing = false;
    g_interface->StopScreenShare(m_shareLabel);
    g_shareWindowId = 0;
    g_shareScreenId = 0;
    m_shareWatch->stop();
    m_shareCapture.reset();
}

void VideoWidget::watchSharedWindow()
{
    if (!g_isScreenSharing || g_shareWindowId == 0 || m_shareCapture == nullptr) {
        m_shareWatch->stop();
        return;
    }
    int x = 0, y = 0, width = 0, height = 0;
    const int found = m_shareCapture->getWindowRect(static_cast<std::uint32_t>(g_shareWindowId), &x, &y, &width,
                                                    &height);
    if (found != -1) {
        return; // there (minimised too), or no desktop to ask
    }
    qInfo() << "the shared window" << g_shareWindowId << "is gone: sharing ends";
    stopShare();
    // The note stands over the window; a minimised one shows nothing, so
    // the note waits until the window comes back.
    m_shareEndUnseen = true;
    tellUnseenShareEnd();
}

void VideoWidget::tellUnseenShareEnd()
{
    if (!m_shareEndUnseen || !isOnScreen()) {
        return;
    }
    m_shareEndUnseen = false;
    slotNotice(QNoticeWidget::kSharedWindowClosed);
}

void VideoWidget::slotAddSecondStream(std::string label)
{
    // A new share: the user has seen that the last one ended.
    m_shareEndUnseen = false;
    m_shareLabel = label;
    g_isScreenSharing = true;
    if (g_shareWindowId != 0) {
        m_shareCapture = DesktopCapture::create();
        m_shareWatch->start();
    }
    if (m_controlBar) {
        m_controlBar->setShareState(true);
        m_controlBar->updateAnnotateButton(annotationPossible());
    }
}

bool VideoWidget::annotationPossible() const
{
    // The layer's transparent parts show the screen below only where a
    // compositing manager runs; without one it would black the screen out.
    return Compositing::managerRunning();
}

void VideoWidget::slotAnnotate(bool isAnnotate)
{
    qInfo() << "slotAnnotate ==" << isAnnotate;
    if (isAnnotate) {
        g_isAnnotating = true;
        if (m_annotateOverlay == nullptr) {
            m_annotateOverlay = new QScreenshareWhiteboard(nullptr);
            connect(this, &VideoWidget::sigAnnotateGetInit, m_annotateOverlay,
                    &QScreenshareWhiteboard::slotAnnotateGetInit);
            connect(this, &VideoWidget::sigCreateAnnotate, m_annotateOverlay,
                    &QScreenshareWhiteboard::slotCreateAnnotate);
            connect(m_annotateOverlay, &QScreenshareWhiteboard::sigAnnotateExit, this, &VideoWidget::endOwnAnnotation);
        }
        // The other participants' layers step aside, with what they drew,
        // until the own annotation ends.
        updateViewerLayer();
        m_annotateOverlay->showLocalAnnotate(g_shareWindowId, true);
        // The bar stays above the layer however often the layer is clicked.
        m_annotateOverlay->keepAbove(m_controlBar);
        return;
    }
    g_isAnnotating = false;
    const int sent = g_interface->SendAnnotate("destroy", "", "", "");
    if (sent != 0) {
        qInfo() << "slotAnnotate: destroy not sent ==" << sent;
    }
    // The layer closes whether or not the room heard of it: it would
    // otherwise stay over the screen with nothing to switch it off.
    dropAnnotation();
    // The other participants' open annotations show again with what they
    // drew meanwhile: the room does not announce them again.
    updateViewerLayer();
}

void VideoWidget::endOwnAnnotation()
{
    if (!g_isAnnotating && m_annotateOverlay == nullptr) {
        return;
    }
    slotAnnotate(false);
    if (m_controlBar) {
        m_controlBar->updateAnnotateButton(false);
    }
}

QScreenshareWhiteboard *VideoWidget::annotateOverlay() const
{
    if (m_annotateOverlay != nullptr) {
        return m_annotateOverlay.data();
    }
    const RemoteAnnotation *last = nullptr;
    for (const auto &entry : m_remoteAnnotations) {
        const RemoteAnnotation &annotation = entry.second;
        if (annotation.layer != nullptr && annotation.layer->isVisible()) {
            return annotation.layer.data();
        }
        if (last == nullptr || annotation.opened > last->opened) {
            last = &annotation;
        }
    }
    return last != nullptr ? last->layer.data() : nullptr;
}

QScreenshareWhiteboard *VideoWidget::remoteLayer(const std::string &sharer) const
{
    const auto found = m_remoteAnnotations.find(sharer);
    return found != m_remoteAnnotations.end() ? found->second.layer.data() : nullptr;
}

void VideoWidget::dropAnnotation()
{
    if (m_annotateOverlay == nullptr) {
        return;
    }
    QScreenshareWhiteboard *overlay = m_annotateOverlay.data();
    m_annotateOverlay = nullptr;
    overlay->close();
    // Later: this may run inside the palette's own click, or while a host
    // walks its list of top-level windows.
    overlay->deleteLater();
}

void VideoWidget::openRemoteAnnotation(const std::string &sharer, QSize size)
{
    if (m_leaving) {
        return;
    }
    RemoteAnnotation &annotation = m_remoteAnnotations[sharer];
    annotation.size = size;
    annotation.opened = ++m_annotationsOpened;
    if (annotation.layer == nullptr) {
        annotation.layer = new QScreenshareWhiteboard(nullptr);
        annotation.layer->setViewerParent(this);
    }
    // Shown only while the master area shows this sharer's screen.
    annotation.layer->placeRemoteAnnotate(remoteAnnotateRect(), size.width(), size.height());
    updateViewerLayer();
}

void VideoWidget::endRemoteAnnotation(const std::string &sharer)
{
    const auto found = m_remoteAnnotations.find(sharer);
    if (found == m_remoteAnnotations.end()) {
        return;
    }
    QScreenshareWhiteboard *layer = found->second.layer.data();
    m_remoteAnnotations.erase(found);
    if (layer != nullptr) {
        layer->close();
        // Later: a host may be walking its list of top-level windows.
        layer->deleteLater();
    }
}

void VideoWidget::endRemoteAnnotations()
{
    while (!m_remoteAnnotations.empty()) {
        endRemoteAnnotation(m_remoteAnnotations.begin()->first);
    }
}

QRect VideoWidget::remoteAnnotateRect() const
{
    // The layer's picture area (its 8/31/8/8 insets left out) lies on the
    // master video area.
    const QWidget *area = ui->m_videoWidget;
    const QPoint topLeft = area->mapToGlobal(QPoint(0, 0));
    return QRect(topLeft.x() - 8, topLeft.y() - 31, area->width() + 16, area->height() + 39);
}

namespace {

// An annotation's start or end, which waits whatever the drawing before it
// (read as AnnotateEvents reads the action words); every other word counts
// against the waiting drawing messages.
bool opensOrClosesTheLayer(const std::string &action)
{
    const auto has = [&action](const char *word) { return action.find(word) != std::string::npos; };
    return has("create") || (!has("message") && has("destroy"));
}

bool closesTheLayer(const std::string &action)
{
    const auto has = [&action](const char *word) { return action.find(word) != std::string::npos; };
    return !has("create") && !has("message") && has("destroy");
}

bool asksForTheDrawing(const std::string &action, const std::string &data)
{
    return AnnotateEvents::read(action, data).kind == AnnotateEvents::Kind::GetInit;
}

} // namespace

void VideoWidget::slotAnnotate(std::string action, std::string data, std::string userjid)
{
    // A burst (a sharer may send thousands of strokes at once) is applied a
    // batch per turn of the event loop, in arrival order.
    const std::size_t bytes = action.size() + data.size() + userjid.size();
    if (m_queuedAnnotations.empty() && m_annotationsThisTurn < kAnnotationsPerTurn) {
        ++m_annotationsThisTurn;
        applyAnnotation(action, data, userjid);
    } else if (m_queuedAnnotations.size() < kMaxQueuedAnnotations &&
               m_queuedAnnotationBytes + bytes <= kMaxQueuedAnnotationBytes) {
        m_queuedAnnotationBytes += bytes;
        m_queuedAnnotations.push_back(QueuedAnnotation{std::move(action), std::move(data), std::move(userjid)});
    } else if (opensOrClosesTheLayer(action)) {
        // An annotation's start or end is never dropped: the signalling
        // library counts it, and a layer must not outlive the annotation it
        // shows. An end past the bounds takes the place of what its sender
        // queued since her last end (it would be ended by it).
        if (closesTheLayer(action) && !queueAnnotationEnd(userjid)) {
            return;
        }
        m_queuedAnnotationBytes += bytes;
        m_queuedAnnotations.push_back(QueuedAnnotation{std::move(action), std::move(data), std::move(userjid)});
    } else {
        if (m_droppedAnnotations == 0) {
            qWarning() << "slotAnnotate: more than" << kMaxQueuedAnnotations << "drawing messages or"
                       << kMaxQueuedAnnotationBytes << "bytes waiting; later ones are dropped";
        }
        ++m_droppedAnnotations;
    }
    // The count starts again on the next turn.
    if (!m_annotationTimer->isActive()) {
        m_annotationTimer->start();
    }
}

bool VideoWidget::queueAnnotationEnd(const std::string &userjid)
{
    // From the back to her last queued end: her start and drawing go, her
    // requests for a replay stay.
    auto from = m_queuedAnnotations.begin();
    bool endQueued = false;
    for (auto it = m_queuedAnnotations.end(); it != m_queuedAnnotations.begin();) {
        --it;
        if (it->userjid == userjid && closesTheLayer(it->action)) {
            from = std::next(it);
            endQueued = true;
            break;
        }
    }
    const auto kept = std::stable_partition(from, m_queuedAnnotations.end(), [&](const QueuedAnnotation &queued) {
        return queued.userjid != userjid || asksForTheDrawing(queued.action, queued.data);
    });
    for (auto it = kept; it != m_queuedAnnotations.end(); ++it) {
        m_queuedAnnotationBytes -= it->action.size() + it->data.size() + it->userjid.size();
        ++m_droppedAnnotations;
    }
    m_queuedAnnotations.erase(kept, m_queuedAnnotations.end());
    // With her end queued and nothing of hers after it, this one would end
    // nothing more.
    return !endQueued;
}

void VideoWidget::applyQueuedAnnotations()
{
    m_annotationsThisTurn = 0;
    while (!m_queuedAnnotations.empty() && m_annotationsThisTurn < kAnnotationsPerTurn) {
        const QueuedAnnotation next = std::move(m_queuedAnnotations.front());
        m_queuedAnnotations.pop_front();
        m_queuedAnnotationBytes -= next.action.size() + next.data.size() + next.userjid.size();
        ++m_annotationsThisTurn;
        applyAnnotation(next.action, next.data, next.userjid);
    }
    if (m_queuedAnnotations.empty() && m_droppedAnnotations > 0) {
        qWarning() << "slotAnnotate:" << m_droppedAnnotations << "drawing messages dropped";
        m_droppedAnnotations = 0;
    }
    if (m_annotationsThisTurn > 0) {
        m_annotationTimer->start();
    }
}

void VideoWidget::applyAnnotation(const std::string &action, const std::string &data, const std::string &userjid)
{
    const AnnotateEvents::Event event = AnnotateEvents::read(action, data);
    if (event.kind != AnnotateEvents::Kind::Stroke) { // strokes come by the thousand
        if (const auto line = LogHandler::repeated(userjid, "slotAnnotate " + std::to_string(int(event.kind)))) {
            qInfo() << "slotAnnotate ==" << LogHandler::logged(action) << LogHandler::logged(userjid)
                    << static_cast<int>(event.kind) << line;
        }
    }
    QScreenshareWhiteboard *layer = nullptr; // the sender's, for her drawing
    if (event.kind == AnnotateEvents::Kind::Stroke || event.kind == AnnotateEvents::Kind::Text ||
        event.kind == AnnotateEvents::Kind::Clear) {
        layer = remoteLayer(userjid);
        if (layer == nullptr) {
            // Drawing belongs on the sender's own open annotation; it would
            // land on nobody's share.
            if (const auto line = LogHandler::repeated(userjid, "annotation drawing without annotation")) {
                qInfo() << "slotAnnotate: drawing from" << LogHandler::logged(userjid)
                        << "whose annotation is not open, dropped" << line;
            }
            return;
        }
    }
    switch (event.kind) {
    case AnnotateEvents::Kind::Create:
        // Kept also while the own annotation is open (hers is shown once it
        // ends).
        openRemoteAnnotation(userjid, QSize(event.width, event.height));
        break;
    case AnnotateEvents::Kind::Stroke:
        layer->slotDrawLine(event.draw.start, event.draw.end, event.draw.penType, event.draw.penColor,
                            event.draw.penSize);
        break;
    case AnnotateEvents::Kind::Text:
        if (const auto line = LogHandler::repeated(userjid, "annotation text")) {
            qInfo() << "annotation text at" << event.draw.start << LogHandler::logged(event.draw.text) << line;
        }
        layer->slotDrawText(event.draw.start, event.draw.text);
        break;
    case AnnotateEvents::Kind::Clear:
        layer->slotClear();
        break;
    case AnnotateEvents::Kind::GetInit:
        emit sigAnnotateGetInit(userjid);
        break;
    case AnnotateEvents::Kind::Destroy:
        // Only her own ends hers, as in the signalling library.
        endRemoteAnnotation(userjid);
        break;
    case AnnotateEvents::Kind::None:
        break;
    }
}
