// GUI thread only.
#include "QStaticsWidget.h"
#include "ui_QStaticsWidget.h"

#include "CGlobalInstance.h"
#include "ConferenceActions.h"
#include "IconHelper.h"
#include "ResourceImages.h"

#include <QDebug>
#include <QEvent>

using ConferenceActions::RefusalLook;

namespace {

// The designed height, which holds the moderator's buttons.
constexpr int kModeratorHeight = 108;

void setIconPath(QToolButton *button, const char *path)
{
    // The path is also kept as the button's "iconPath" property, so the icon currently chosen can
    // be read back from the button.
    button->setIcon(ResourceImages::icon(QString::fromLatin1(path)));
    button->setProperty("iconPath", QString::fromLatin1(path));
}

} // namespace

QStaticsWidget::QStaticsWidget(QWidget *parent) : QWidget(parent), ui(new Ui::QStaticsWidget)
{
    // The flags before the children (set later, they restyle every child).
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    ui->setupUi(this);
    // Showing the overlay over a tile does not take the focus from the conference window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without this attribute, a plain QWidget would not paint its style-sheet background, here or
    // on the control bar.
    setAttribute(Qt::WA_StyledBackground);
    ui->m_controlBarWidget->setAttribute(Qt::WA_StyledBackground);
    // The action bar stays hidden until showStatics is called for a moderator.
    ui->m_controlBarWidget->hide();

    IconHelper::Instance()->setIcon(ui->m_lblDownloadIcon, QChar(0xF063), 11);
    IconHelper::Instance()->setIcon(ui->m_lblUploadIcon, QChar(0xF062), 11);
    setIconPath(ui->m_btnkickout, ":/icons/killout");
    setIconPath(ui->m_btnShowscreen, ":/icons/onscreen");
    setIconPath(ui->m_btnTransfer, ":/icons/transferModerator");
    // Initial state: unmuted icons, 0 % both ways and "0 x 0".
    setAudioIcon(false);
    setVideoIcon(false);
    setPacketLoss(0, 0);
    setResolution(0, 0);

    connect(ui->m_btnAudio, &QToolButton::clicked, this, &QStaticsWidget::onAudio);
    connect(ui->m_btnVideo, &QToolButton::clicked, this, &QStaticsWidget::onVideo);
    connect(ui->m_btnTransfer, &QToolButton::clicked, this, &QStaticsWidget::onTransfer);
    connect(ui->m_btnShowscreen, &QToolButton::clicked, this, &QStaticsWidget::onShowscreen);
    connect(ui->m_btnkickout, &QToolButton::clicked, this, &QStaticsWidget::onKickout);
}

QStaticsWidget::~QStaticsWidget()
{
    delete ui;
}

bool QStaticsWidget::isOwnTile() const
{
    // This compares the full addresses, whereas the statistics and user-list lookups compare only
    // resources.
    return m_userJid == CGlobalInstance::sessionText(&user_session::userJid);
}

bool QStaticsWidget::hasParticipant(const char *action) const
{
    if (m_userJid.empty()) {
        // The action name only labels the log line.
        qInfo() << "QStaticsWidget:" << action << "for no participant, nothing sent";
        return false;
    }
    return true;
}

// ---- contents ----------------------------------------------------------------------

void QStaticsWidget::setPacketLoss(int download, int upload)
{
    ui->m_lblDownload->setText(QString("%1 %").arg(download));
    ui->m_lblUpload->setText(QString("%1 %").arg(upload));
}

void QStaticsWidget::setResolution(int width, int height)
{
    ui->m_lblResolution->setText(QString("%1 x %2").arg(width).arg(height));
}

void QStaticsWidget::setUserJid(std::string userJid)
{
    m_userJid = std::move(userJid);
    // The report is looked up by resource. A participant without a report shows 0 %, and the
    // resolution label is left as it was.
    const auto found = m_lastStats.find(CGlobalInstance::getResource(m_userJid));
    if (found == m_lastStats.end()) {
        setPacketLoss(0, 0);
    } else {
        setPacketLoss(found->second.first, found->second.second);
    }
}

void QStaticsWidget::slotStat(std::string userJid, int download, int upload)
{
    const std::string resource = CGlobalInstance::getResource(userJid);
    // Reports are kept for every participant, not just the one shown. Example: a report for B
    // while A is shown is stored, and setUserJid(B) then shows it at once.
    m_lastStats[resource] = {download, upload};
    // With no participant set, the report is only stored.
    if (!m_userJid.empty() && resource == CGlobalInstance::getResource(m_userJid)) {
        setPacketLoss(download, upload);
    }
}

void QStaticsWidget::showStatics(bool isModerator)
{
    if (isModerator) {
        ui->m_controlBarWidget->show();
        updateMuteStatus();
        // The height only grows; a taller placement is kept.
        if (height() < kModeratorHeight) {
            resize(width(), kModeratorHeight);
        }
    } else {
        ui->m_controlBarWidget->hide();
    }
    // Set for every caller. For a non-moderator the whole bar is hidden anyway.
    const bool other = !isOwnTile();
    ui->m_btnTransfer->setVisible(other);
    ui->m_btnkickout->setVisible(other);
    show();
}

void QStaticsWidget::updateMuteStatus()
{
    if (isOwnTile()) {
        m_audioMuted = g_isAudioMuted;
        m_videoMuted = g_isVideoMuted;
    } else {
        // This works on a copy of the user list. A participant missing from it keeps the mute
        // flags already held, which may be those of the previous tile.
        const std::map<std::string, user_info> users = CGlobalInstance::getUserList();
        const auto found = users.find(CGlobalInstance::getResource(m_userJid));
        if (found != users.end()) {
            m_audioMuted = found->second.audioMuted;
            m_videoMuted = found->second.videoMuted;
        }
    }
    setAudioIcon(m_audioMuted);
    setVideoIcon(m_videoMuted);
}

void QStaticsWidget::setAudioIcon(bool mute)
{
    // A muted microphone shows the "micphone_unmute" picture, and an open one shows "micphone".
    setIconPath(ui->m_btnAudio, mute ? ":/icons/micphone_unmute" : ":/icons/micphone");
}

void QStaticsWidget::setVideoIcon(bool mute)
{
    setIconPath(ui->m_btnVideo, mute ? ":/icons/no_video" : ":/icons/video_call");
}

void QStaticsWidget::slotMuteAudio(bool mute)
{
    // The own mute signal changes only the own tile's icons; another participant's icons come from
    // updateMuteStatus.
    if (isOwnTile()) {
        setAudioIcon(mute);
    }
}

void QStaticsWidget::slotMuteVideo(bool mute)
{
    if (isOwnTile()) {
        setVideoIcon(mute);
    }
}

void QStaticsWidget::leaveEvent(QEvent *event)
{
    // The signal goes out before the base handler runs.
    emit sigLeaveStaticsWidget();
    QWidget::leaveEvent(event);
}

// ---- buttons -----------------------------------------------------------------------

void QStaticsWidget::onAudio()
{
    // The overlay closes on every click, even one that ends up sending nothing.
    close();
    if (!hasParticipant("microphone")) {
        return;
    }
    if (isOwnTile()) {
        // In a meeting without audio, only the moderator may toggle the own microphone; anyone
        // else gets refusal 100004.
        if (!g_meetingInfo.withAudio && !ConferenceActions::userIsModerator()) {
            ConferenceActions::showRefusal(100004, RefusalLook::Important);
            return;
        }
        // The global flag flips first, so the icon and the signal both carry the new state.
        g_isAudioMuted = !g_isAudioMuted;
        setAudioIcon(g_isAudioMuted);
        emit sigMuteAudio(g_isAudioMuted);
        return;
    }
    if (!ConferenceActions::userIsModerator()) {
        return;
    }
    // The address and the wanted state are copied at click time, because the overlay may have
    // moved to another tile before the confirmation comes. The wanted state is the opposite of the
    // last state read by updateMuteStatus.
    const std::string jid = m_userJid;
    const bool mute = !m_audioMuted;
    ConferenceActions::askConfirmation(100000, this, [jid, mute] {
        // The role is checked again because it can be lost while the question is open.
        if (ConferenceActions::userIsModerator()) {
            g_interface->MuteRemoteAudio(jid, mute);
        }
    });
}

void QStaticsWidget::onVideo()
{
    close();
    if (!hasParticipant("camera")) {
        return;
    }
    if (isOwnTile()) {
        if (!g_meetingInfo.withVideo && !ConferenceActions::userIsModerator()) {
            ConferenceActions::showRefusal(100004, RefusalLook::Important);
            return;
        }
        g_isVideoMuted = !g_isVideoMuted;
        setVideoIcon(g_isVideoMuted);
        emit sigMuteVideo(g_isVideoMuted);
        return;
    }
    if (!ConferenceActions::userIsModerator()) {
        return;
    }
    const std::string jid = m_userJid;
    const bool mute = !m_videoMuted;
    ConferenceActions::askConfirmation(100001, this, [jid, mute] {
        if (ConferenceActions::userIsModerator()) {
            g_interface->MuteRemoteVideo(jid, mute);
        }
    });
}

void QStaticsWidget::onTransfer()
{
    if (!ConferenceActions::userIsModerator() || !hasParticipant("transfer")) {
        return;
    }
    // Transfer is refused with 100005 while the screen is shared.
    if (g_isScreenSharing) {
        ConferenceActions::showRefusal(100005, RefusalLook::Plain);
        return;
    }
    // Refused with 100011 when the address contains "gateway" anywhere.
    if (m_userJid.find("gateway") != std::string::npos) {
        ConferenceActions::showRefusal(100011, RefusalLook::Plain);
        return;
    }
    const std::string jid = m_userJid;
    ConferenceActions::askConfirmation(100002, this, [this, jid] {
        // sigTransferModerator goes out only when GrantAdmin returns 0 and the user is still
        // moderator.
        if (ConferenceActions::userIsModerator() && g_interface->GrantAdmin(jid) == 0) {
            emit sigTransferModerator(jid);
        }
    });
}

void QStaticsWidget::onShowscreen()
{
    // While the screen is shared, the click is ignored with no message.
    if (!ConferenceActions::userIsModerator() || g_isScreenSharing || !hasParticipant("stage")) {
        return;
    }
    g_interface->SetStage(m_userJid, false);
}

void QStaticsWidget::onKickout()
{
    if (!ConferenceActions::userIsModerator() || !hasParticipant("kick-out")) {
        return;
    }
    const std::string jid = m_userJid;
    // The address is copied now, and the role is checked again when the kick-out is confirmed.
    ConferenceActions::askConfirmation(100003, this, [jid] {
        if (ConferenceActions::userIsModerator()) {
            g_interface->KickOut(jid);
        }
    });
}
