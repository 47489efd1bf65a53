// The conference window's stage logic (see VideoWidget.h): which stream the
// master area shows, which participant goes into which tile, camera mutes,
// the mini self-view, the own camera's resolution and where the statistics
// overlay sits. Input: the service's stage notifications, mute changes and
// participant updates, all on the GUI thread.
#include "VideoWidget.h"
#include "LogHandler.h"
#include "ui_VideoWidget.h"

#include "CGlobalInstance.h"
#include "QNicknameWidget.h"
#include "QStaticsWidget.h"
#include "QTopWidget.h"
#include "SubVideoWidget.h"
#include "TileGeometry.h"
#include "VideoControlWidget.h"
#include "ResourceImages.h"

#include <QCursor>
#include <QDebug>
#include <QLabel>
#include <QMutexLocker>
#include <QPixmap>
#include <QTimer>

#include <set>

namespace {

// The session's shared texts (see CGlobalInstance::sessionText).
std::string sessionJid()
{
    // Each helper below reads one shared text at the time of the call, so a caller always sees the
    // current session or meeting value rather than a copy kept in this file.
    return CGlobalInstance::sessionText(&user_session::userJid);
}
std::string sessionName()
{
    return CGlobalInstance::sessionText(&user_session::userName);
}
std::string stageAddress()
{
    return CGlobalInstance::meetingText(&meeting_info::stageJid);
}

// Every master-area placeholder icon goes through this one helper, so all of them come out at the
// same size.
QPixmap masterPixmap(const QString &resource)
{
    return ResourceImages::scaled(resource, 90);
}

// This is a plain substring test, not an equality test: a short resource name matches any JID that
// contains it anywhere.
bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

std::string VideoWidget::stageJid() const
{
    return stageAddress();
}

int VideoWidget::videoAreaWidth() const
{
    // The strip and the grid are laid out in the window's width less whatever the chat and info
    // panels take up, and a hidden panel takes nothing.
    return TileGeometry::videoAreaWidth(width(), ui->chatWidget->isVisible(), ui->chatWidget->width(),
                                        ui->m_infoWidget->isVisible(), ui->m_infoWidget->width());
}

void VideoWidget::showMasterPlaceholder(const QString &resource)
{
    m_noVideoLabel->setPixmap(masterPixmap(resource));
    ui->m_videoWidget->hide();
    m_noVideoLabel->show();
}

void VideoWidget::showMasterVideo()
{
    m_noVideoLabel->hide();
    ui->m_videoWidget->show();
}

// ---- tile geometry ----------------------------------------------------------------

void VideoWidget::calcSubVideoWidget(SubVideoWidget *tile, int index)
{
    // The strip layout places each tile by its index alone; a tile already at that rectangle is
    // left alone, so repeated passes neither log nor move it.
    const QRect rect = TileGeometry::stripTile(videoAreaWidth(), height(), index);
    if (tile->geometry() == rect) {
        return;
    }
    qInfo() << "==calcSubVideoWidget==" << LogHandler::logged(tile->getUserJid()) << rect;
    tile->resetGeometry(rect.x(), rect.y(), rect.width(), rect.height(), true);
}

void VideoWidget::calcSubVideoWidget(SubVideoWidget *tile, int count, int index)
{
    qInfo() << "calcSubVideoWidget == " << LogHandler::logged(tile->getUserJid());
    const int w = videoAreaWidth();
    // The grid layout needs the stream count as well as the index, because the count decides how
    // many rows and columns the area is split into.
    const QRect rect = TileGeometry::gridTile(w, height(), count, index);
    qInfo() << "calcSubVideoWidget =tilemode=1= " << w << height() << rect.width() << rect.height();
    if (tile->geometry() == rect) {
        return;
    }
    tile->resetGeometry(rect.x(), rect.y(), rect.width(), rect.height(), false);
    qInfo() << "calcSubVideoWidget =tilemode=2= " << rect;
}

void VideoWidget::resizeWidget()
{
    // The stage pass places every tile itself; a resize that it causes need
    // not (and must not, the lock is not recursive) do it again.
    if (!m_layoutMutex.tryLock()) {
        return;
    }
    qInfo() << "= resizeWidget =";
    for (SubVideoWidget *tile : m_tiles) {
        // An index of -1 marks a tile that is not placed in the current layout, so it has no
        // rectangle to recompute.
        if (tile->getIndex() == -1) {
            continue;
        }
        qInfo() << "resizeWidget == " << LogHandler::logged(tile->getUserJid()) << tile->getIndex();
        if (g_splitScreenMode == SplitScreenSurround) {
            calcSubVideoWidget(tile, tile->getIndex());
        } else {
            calcSubVideoWidget(tile, m_streamCount, tile->getIndex());
        }
    }
    // The unlock is reached only when tryLock succeeded, so a skipped pass never releases a lock
    // it does not hold.
    m_layoutMutex.unlock();
}

SubVideoWidget *VideoWidget::getVideoWidgetByJid(std::string userJid)
{
    // Each tile without a stream overwrites `free`, so when no tile matches the JID the last
    // stream-less tile in m_tiles order is returned.
    SubVideoWidget *free = nullptr;
    for (SubVideoWidget *tile : m_tiles) {
        if (!tile->hasStream()) {
            free = tile;
        }
        if (tile->getUserJid() == userJid) {
            // A tile that already carries this JID wins over any free tile, even one earlier in
            // the list, so a participant keeps the tile it has.
            return tile;
        }
    }
    if (free == nullptr) {
        // Logged only when neither a matching nor a free tile exists; the caller then gets nullptr
        // and skips that piece.
        qInfo() << "== getVideoWidgetByJid error ==";
    }
    return free;
}

// ---- stage notifications ------------------------------------------------------------

void VideoWidget::slotShowSubWidget(std::string stageJid, bool screen, std::string ssrc, int splitScreen,
                                    std::string partipants)
{
    QMutexLocker lock(&m_layoutMutex);
    qInfo() << "slotShowSubWidget = " << LogHandler::logged(stageJid) << splitScreen << LogHandler::logged(partipants);
    const std::string ownJid = sessionJid();
    const std::string &ownLabel = m_localTarget.label;

    // Layout change.
    if (splitScreen != g_splitScreenMode) {
        // A layout other than surround has no master area, so the nickname, the placeholder and
        // the master video are all hidden together.
        g_splitScreenMode = splitScreen;
        if (splitScreen != SplitScreenSurround) {
            m_nicknameWidget->hide();
            if (m_noVideoLabel->isVisible()) {
                m_noVideoLabel->hide();
            }
            ui->m_videoWidget->hide();
        } else {
            // On a return to surround, the master area comes back only if it was hidden and the
            // own camera is not muted: a phone stage gets the placeholder, and an own stage gets
            // the video at master resolution.
            if (ui->m_videoWidget->isHidden() && !g_isVideoMuted) {
                if (CGlobalInstance::isTelUser(stageAddress())) {
                    ui->m_videoWidget->hide();
                    m_noVideoLabel->show();
                } else if (stageAddress() == ownJid) {
                    showMasterVideo();
                    CGlobalInstance::setMasterVideoResolution(ownLabel, true);
                }
            }
            // An empty nickname means no stage has been named yet, and showing the widget would
            // show a blank label.
            if (!m_nicknameWidget->getNickname().empty()) {
                m_nicknameWidget->show();
            }
        }
    }
    const bool surround = g_splitScreenMode == SplitScreenSurround;

    // The stream list.
    g_participantList = partipants.empty() ? std::vector<std::string>() : CGlobalInstance::splitString(partipants, ",");
    // In surround the list's first entry is the stage itself, so the tiles get the rest. For
    // example, "a_1,b_2,c_3" gives two pieces, b and c. An empty list in surround gives -1, so the
    // loops below do not run and every visible tile is hidden.
    m_streamCount = static_cast<int>(g_participantList.size()) - (surround ? 1 : 0);
    std::vector<std::pair<std::string, std::string>> pieces; // resource, ssrc; the strip's or the grid's
    for (int i = 0; i < m_streamCount; ++i) {
        const std::string &piece = g_participantList[static_cast<size_t>(surround ? i + 1 : i)];
        const std::vector<std::string> parts = CGlobalInstance::splitString(piece, "_");
        // Each piece is "resource_ssrc"; a missing part becomes an empty string rather than
        // failing.
        pieces.emplace_back(parts.empty() ? std::string() : parts[0], parts.size() > 1 ? parts[1] : std::string());
    }

    // The stage.
    if (surround) {
        // The own stream's label is already known; any other stage is resolved through its ssrc,
        // and the stage JID is stored only when that lookup returns 0.
        if (stageJid == ownJid) {
            CGlobalInstance::setMeetingText(&meeting_info::stageJid, stageJid);
            slotUpdateMasterScreen(ownLabel, sessionName(), screen);
        } else {
            std::string label;
            std::string nickname;
            if (CGlobalInstance::getLabelBySsrc(ssrc, label, nickname, screen) == 0) {
                CGlobalInstance::setMeetingText(&meeting_info::stageJid, stageJid);
                slotUpdateMasterScreen(label, nickname, screen);
            }
        }
    }

    // Tiles whose participant left the list.
    for (SubVideoWidget *tile : m_tiles) {
        if (!tile->isVisible()) {
            continue;
        }
        bool listed = false;
        for (const auto &piece : pieces) {
            if (!piece.first.empty() && contains(tile->getUserJid(), piece.first)) {
                listed = true;
                break;
            }
        }
        // A tile survives only if some non-empty resource is a substring of its JID and there is
        // at least one stream to show.
        if (m_streamCount <= 0 || !listed) {
            tile->hideWidget();
        }
    }

    // Place the pieces.
    std::set<SubVideoWidget *> placed;
    bool ownOnScreen = false;
    for (int i = 0; i < m_streamCount; ++i) {
        const std::string &resource = pieces[static_cast<size_t>(i)].first;
        const std::string &ssrc = pieces[static_cast<size_t>(i)].second;
        SubVideoWidget *tile = nullptr;
        std::string jid;
        std::string nickname;
        // The own piece is recognised by its resource being contained in the own JID; it takes the
        // own label and the chosen nickname over the session name.
        if (!resource.empty() && contains(ownJid, resource)) {
            ownOnScreen = true;
            jid = ownJid;
            tile = getVideoWidgetByJid(jid);
            nickname = m_ownNickname.empty() ? sessionName() : m_ownNickname;
            if (tile != nullptr && !tile->hasStream()) {
                tile->showVideo(ownLabel, g_isVideoMuted);
            }
        } else {
            bool videoMuted = false;
            const std::string label = CGlobalInstance::getVideoLabel(resource, ssrc, jid, nickname, videoMuted);
            // An empty JID means the label lookup found no camera for this resource and ssrc.
            if (jid.empty()) {
                // No camera of its own announced (or under another source):
                // the tile still knows whose place it is, so that its panel
                // shows that participant and acts on it.
                CGlobalInstance::getParticipant(resource, jid, nickname, videoMuted);
            }
            tile = getVideoWidgetByJid(jid);
            // Video is started only on a tile that has no stream, so a tile that kept its
            // participant is not restarted on every pass.
            if (tile != nullptr && !tile->hasStream()) {
                tile->showVideo(label, videoMuted);
            }
        }
        if (tile == nullptr) {
            continue;
        }
        if (surround) {
            calcSubVideoWidget(tile, i);
        } else {
            calcSubVideoWidget(tile, m_streamCount, i);
        }
        // Assigning the index here is what lets resizeWidget place the tile again later, since it
        // skips tiles whose index is -1.
        tile->setUserInfo(jid, nickname, i);
        placed.insert(tile);
        if (jid == ownJid) {
            if (surround) {
                // In surround the own camera gets master resolution when it is the stage or the
                // only tile; in the grid the resolution follows the number of streams.
                CGlobalInstance::setMasterVideoResolution(ownLabel, stageAddress() == ownJid || m_streamCount == 1);
            } else {
                CGlobalInstance::updateVideoResolution(m_streamCount);
            }
        }
    }

    // Show what was placed, free the rest.
    for (SubVideoWidget *tile : m_tiles) {
        // Every tile not placed in this pass is freed if it still holds a stream or is still
        // shown.
        if (placed.count(tile) == 0) {
            if (tile->hasStream() || tile->isVisible()) {
                tile->hideWidget();
            }
        } else if (!surround || m_subVideoVisible) {
            tile->show();
            tile->raise();
        } else {
            tile->hide();
        }
    }

    // This must be set before updateHandsUpButton, which reads it.
    m_ownOnScreen = ownOnScreen;
    updateHandsUpButton();
    updateViewerLayer(); // the layout may have hidden the master area
    qInfo() << "slotShowSubWidget over";
}

void VideoWidget::updateHandsUpButton()
{
    // Offered to a participant who is not seen or not heard (after the
    // facade has gone, nothing changes); a moderator's bar is left alone.
    if (g_interface == nullptr || g_interface->IsModerator()) {
        return;
    }
    if (m_controlBar.isNull()) {
        return;
    }
    // The participant counts as seen when the master area renders the own label or the own stream
    // sits in a tile. The button shows when the participant is unseen or the meeting has no audio.
    const bool seen = m_masterTarget.label == m_localTarget.label || m_ownOnScreen;
    m_controlBar->setHandsUpVisible(!seen || !g_meetingInfo.withAudio);
}

void VideoWidget::slotUpdateMasterScreen(std::string label, std::string username, bool screen)
{
    if (!isVisible()) {
        // Applied when the window shows again.
        m_pendingMaster = PendingMaster{label, username, screen};
        return;
    }
    qInfo() << "slotUpdateMasterScreen==" << LogHandler::logged(label) << LogHandler::logged(username);
    m_masterScreen = screen;
    const std::string &ownLabel = m_localTarget.label;
    const bool telStage = CGlobalInstance::isTelUser(stageAddress());
    m_nicknameWidget->setNickname(label == ownLabel && !m_ownNickname.empty() ? m_ownNickname : username);

    // The same stream is already rendering, so only the placeholder choice and the viewer layer
    // are refreshed, with no stop and start of the render.
    if (label == m_masterTarget.label) {
        if (label == ownLabel && g_isVideoMuted) {
            showMasterPlaceholder(":/icons/no_video");
        } else if (telStage) {
            showMasterPlaceholder(":/icons/phone_1");
        } else if (CGlobalInstance::isVideoMuted(label)) {
            showMasterPlaceholder(":/icons/no_video");
        } else {
            showMasterVideo();
        }
        updateViewerLayer();
        qInfo() << "slotUpdateMasterScreen=over=";
        return;
    }

    // The old master render is stopped before the new one starts; a failure is only logged and the
    // switch goes on.
    if (!g_interface->StopRenderStream(m_masterTarget.renderId, m_masterTarget.label)) {
        qInfo() << "stopRenderStream == " << false;
    }
    render_info target;
    // An empty label falls back to the own camera.
    target.label = label.empty() ? ownLabel : label;
    target.window = static_cast<tavro_window>(ui->m_videoWidget->winId());
    target.renderId = 0;
    // The own camera gets master resolution when it becomes the master, or when there is at most
    // one stream.
    CGlobalInstance::setMasterVideoResolution(ownLabel, label == ownLabel || m_streamCount <= 1);
    // A phone stage has no video to render, so its target keeps renderId 0.
    if (!telStage) {
        if (!g_interface->StartRenderStream(target.window, &target, target.label, screen)) {
            qInfo() << "StartRenderStream == " << false;
        }
        if (target.label == ownLabel) {
            // The own render id is copied into the local target so later stops use the id the
            // service returned.
            m_localTarget.renderId = target.renderId;
        }
    }
    m_masterTarget = target;

    if (target.label == ownLabel && g_isVideoMuted) {
        showMasterPlaceholder(":/icons/no_video");
    } else if (telStage) {
        showMasterPlaceholder(":/icons/phone_1");
    } else {
        // The placeholder image is reset to the no-video icon even when video is shown, so a later
        // mute from slotVideoMute, which only toggles visibility, shows that icon and not a phone.
        m_noVideoLabel->setPixmap(masterPixmap(":/icons/no_video"));
        if (CGlobalInstance::isVideoMuted(target.label)) {
            showMasterPlaceholder(":/icons/no_video");
        } else {
            showMasterVideo();
        }
    }
    m_nicknameWidget->setUserJid(stageAddress());
    // The nickname widget carries the stage's JID and render id, which
    // placeStatisticsUnderNickname reads back.
    m_nicknameWidget->setRenderId(target.renderId);
    // A viewer's layer shows only over its sharer's screen.
    updateViewerLayer();
    qInfo() << "slotUpdateMasterScreen==over==";
}

void VideoWidget::slotVideoMute(std::string label, bool isMute)
{
    if (!isVisible()) {
        // Applied when the window shows again; the last change of a label wins.
        m_pendingMutes[label] = isMute;
        return;
    }
    // Logging is done only when LogHandler::repeated returns a value for this label.
    if (const auto line = LogHandler::repeated(label, "slotVideoMute")) {
        qInfo() << "==slotVideoMute==" << LogHandler::logged(label) << isMute << line;
    }
    const std::string &ownLabel = m_localTarget.label;
    if (label == ownLabel) {
        m_controlBar->slotMuteVideo(isMute);
    }
    if (m_topWidget->isVisible() && label == ownLabel) {
        if (!isMute) {
            // The mini view's render is restarted on unmute because onLocalVideo does not start it
            // while muted.
            startMiniRender();
        }
        m_topWidget->setMuted(isMute);
    }
    // Only the surround master area is switched here. Unmuting a phone stage leaves the
    // placeholder in place.
    if (g_splitScreenMode == SplitScreenSurround && label == m_masterTarget.label) {
        if (isMute) {
            ui->m_videoWidget->hide();
            m_noVideoLabel->show();
        } else if (!CGlobalInstance::isTelUser(stageAddress())) {
            showMasterVideo();
        }
    }
    for (SubVideoWidget *tile : m_tiles) {
        // The empty-label check keeps tiles that have no label from all being toggled by a change
        // with an empty label.
        if (!label.empty() && tile->getLabel() == label) {
            tile->setVideoMuted(isMute);
        }
    }
    updateViewerLayer();
}

void VideoWidget::applyPendingUpdates()
{
    if (m_pendingMaster) {
        const PendingMaster master = *m_pendingMaster;
        // The pending state is cleared before replaying, because the replayed slot stores it again
        // if the window is still not visible.
        m_pendingMaster.reset();
        slotUpdateMasterScreen(master.label, master.username, master.screen);
    }
    // The map is moved out and cleared before the loop, so mutes that slotVideoMute stores again
    // do not change the map being iterated. The master is replayed first, so the mutes apply to
    // the new master label.
    const std::map<std::string, bool> mutes = std::move(m_pendingMutes);
    m_pendingMutes.clear();
    for (const auto &mute : mutes) {
        slotVideoMute(mute.first, mute.second);
    }
}

// ---- participant updates and the mini self-view ------------------------------------

void VideoWidget::updateUserName(user_info user)
{
    if (const auto line = LogHandler::repeated(user.userJid, "updateUserInfo")) {
        qInfo() << "==updateUserInfo==" << LogHandler::logged(user.nickname)
                << ",mainstream==" << LogHandler::logged(user.video.label)
                << ",curStream==" << LogHandler::logged(m_masterTarget.label) << line;
    }
    if (user.video.label == m_masterTarget.label || user.screen.label == m_masterTarget.label) {
        m_nicknameWidget->setNickname(user.nickname);
    }
}

void VideoWidget::onAddUser(user_info user)
{
    if (const auto line = LogHandler::repeated(user.userJid, "sigAddUser")) {
        qInfo() << "VideoWidget::sigAddUser == " << LogHandler::logged(user.nickname) << line;
    }
    // The order matters: the nickname and the mute state are applied before slotAddUser handles
    // the new participant.
    updateUserName(user);
    slotVideoMute(user.video.label, user.videoMuted);
    slotAddUser(user);
}

void VideoWidget::onLocalVideo(bool isVisible)
{
    if (isVisible) {
        if (!g_isVideoMuted) {
            startMiniRender();
        }
        // The mini view is shown even while muted, with its muted state set, and without a render.
        m_topWidget->setMuted(g_isVideoMuted);
        m_topWidget->show();
        return;
    }
    stopMiniRender();
    m_topWidget->hide();
}

void VideoWidget::startMiniRender()
{
    // Stopping first keeps at most one mini render alive. An id of 0 means none is running.
    stopMiniRender();
    render_info mini;
    mini.label = m_localTarget.label;
    mini.window = static_cast<tavro_window>(m_topWidget->getVideoArea()->winId());
    g_interface->StartRenderStream(mini.window, &mini, mini.label, false);
    m_miniRenderId = mini.renderId;
}

void VideoWidget::stopMiniRender()
{
    if (m_miniRenderId != 0) {
        g_interface->StopRenderStream(m_miniRenderId, m_localTarget.label);
        m_miniRenderId = 0;
    }
}

// ---- statistics overlay ---------------------------------------------------------------

void VideoWidget::placeStatisticsOverTile(int x, int y, int width)
{
    // Only a tile's own signal reaches this slot, since the sender must be a SubVideoWidget; other
    // senders and an off-screen window are ignored.
    auto *tile = qobject_cast<SubVideoWidget *>(sender());
    if (tile == nullptr || !isOnScreen()) {
        return;
    }
    // The resolution is cleared first so that a failed query does not leave the previous stream's
    // numbers on display.
    m_statics->setResolution(0, 0);
    m_statics->setUserJid(tile->getUserJid());
    int w = 0;
    int h = 0;
    if (g_interface->GetRenderResolution(tile->getRenderId(), w, h)) {
        m_statics->setResolution(w, h);
    }
    const bool moderator = g_interface->IsModerator();
    m_statics->showStatics(moderator);
    // The geometry uses the height read after showStatics has been given the moderator flag.
    m_statics->setGeometry(TileGeometry::statisticsOverTile(x, y, width, m_statics->height(), moderator));
}

void VideoWidget::placeStatisticsUnderNickname(int x, int y)
{
    // Told by the nickname itself; not where a window of the program (a
    // modal dialog) covers it.
    if (!isOnScreen() || m_statics.isNull() || pointerOver(QCursor::pos()) != PointerOver::Conference) {
        return;
    }
    // Same reset as for a tile: no numbers unless the nickname's render id yields a resolution.
    m_statics->setResolution(0, 0);
    m_statics->setUserJid(m_nicknameWidget->getUserJid());
    int w = 0;
    int h = 0;
    if (g_interface->GetRenderResolution(m_nicknameWidget->getRenderId(), w, h)) {
        m_statics->setResolution(w, h);
    }
    const bool moderator = g_interface->IsModerator();
    m_statics->showStatics(moderator);
    m_statics->setGeometry(TileGeometry::statisticsUnderNickname(x, y, m_statics->height(), moderator));
}

void VideoWidget::hideStatisticsUnlessHovered()
{
    if (!m_statics->isVisible()) {
        return;
    }
    // The overlay is rechecked after 500 ms, which leaves the pointer time to move from a tile
    // onto the overlay. The QPointer and the `this` context drop the check if either widget is
    // gone by then.
    QPointer<QStaticsWidget> statics = m_statics;
    QTimer::singleShot(500, this, [this, statics] {
        if (statics && statics->isVisible() && !pointerOn(statics, QCursor::pos())) {
            statics->hide();
        }
    });
}
