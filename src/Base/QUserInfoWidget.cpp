// GUI thread only.
#include "QUserInfoWidget.h"
#include "ui_QUserInfoWidget.h"

#include "CGlobalInstance.h"
#include "ConferenceActions.h"
#include "LogHandler.h"
#include "ResourceImages.h"

#include <QEvent>
#include <QFontMetrics>
#include <QtDebug>

using ConferenceActions::RefusalLook;

namespace {

// Stores the path in the "iconPath" dynamic property next to the icon, so the path a button shows
// can be read back. An empty path clears the icon instead of loading a resource.
void setIconPath(QToolButton *button, const QString &path)
{
    button->setIcon(path.isEmpty() ? QIcon() : ResourceImages::icon(path));
    button->setProperty("iconPath", path);
}

} // namespace

// The enabled and visible state of the buttons follows the local user's role from
// ConferenceActions::userIsModerator(). The moderator mark follows this participant's isModerator.
// The mute icons are drawn from the passed flags before any click is connected.
QUserInfoWidget::QUserInfoWidget(std::string userJid, std::string nickname, bool isSelf, bool isModerator,
                                 bool videoMuted, bool audioMuted, QWidget *parent)
    : QWidget(parent), ui(new Ui::QUserInfoWidget), m_userJid(std::move(userJid)), m_nickname(std::move(nickname)),
      m_isSelf(isSelf), m_isModerator(isModerator), m_videoMuted(videoMuted), m_audioMuted(audioMuted)
{
    ui->setupUi(this);
    ui->m_lblName->installEventFilter(this);
    // The client-type button only carries an icon and takes no clicks.
    ui->m_btnClientType->setEnabled(false);
    setIconPath(ui->m_btnTransferModerator, QStringLiteral(":/icons/transferModerator"));
    setIconPath(ui->m_btnKickout, QStringLiteral(":/icons/killout"));

    // A moderator gets every action. Anyone else can use the mute buttons only on the own row, and
    // the transfer and kick-out buttons are hidden.
    if (ConferenceActions::userIsModerator()) {
        enableModeratorActions();
    } else {
        ui->m_btnMuteAudio->setEnabled(m_isSelf);
        ui->m_btnMuteVideo->setEnabled(m_isSelf);
        ui->m_btnTransferModerator->hide();
        ui->m_btnKickout->hide();
    }
    // m_lblSelf shows this participant's moderator mark, not whether this is the own row.
    ui->m_lblSelf->setVisible(m_isModerator);
    showNickname(m_nickname);
    setIconPath(ui->m_btnClientType, clientTypeIcon(m_userJid));
    // The label argument of slotMuteVideo is ignored, so an empty one is passed.
    slotMuteAudio(m_audioMuted);
    slotMuteVideo(std::string(), m_videoMuted);

    connect(ui->m_btnMuteAudio, &QToolButton::clicked, this, &QUserInfoWidget::onMuteAudio);
    connect(ui->m_btnMuteVideo, &QToolButton::clicked, this, &QUserInfoWidget::onMuteVideo);
    connect(ui->m_btnTransferModerator, &QToolButton::clicked, this, &QUserInfoWidget::onTransferModerator);
    connect(ui->m_btnKickout, &QToolButton::clicked, this, &QUserInfoWidget::onKickout);
}

QUserInfoWidget::~QUserInfoWidget()
{
    delete ui;
}

QString QUserInfoWidget::clientTypeIcon(const std::string &userJid)
{
    // The first kind that the resource names decides.
    static const std::pair<const char *, const char *> kinds[] = {
        {"pc", ":/icons/pc"},     {"web", ":/icons/web"},         {"android", ":/icons/android"},
        {"ios", ":/icons/apple"}, {"gateway", ":/icons/callsip"},
    };
    // The match is by substring, not equality. For example, a resource containing both "web" and
    // "pc" gets the pc icon, because "pc" is earlier in the table. No match returns an empty
    // string, which setIconPath turns into no icon.
    const std::string resource = CGlobalInstance::getResource(userJid);
    for (const auto &kind : kinds) {
        if (resource.find(kind.first) != std::string::npos) {
            return QString::fromLatin1(kind.second);
        }
    }
    return QString();
}

void QUserInfoWidget::showNickname(const std::string &nickname)
{
    // Polishing first makes the font include what the style sheet sets, so the measured width is
    // the drawn width. Only the label is shortened; m_nickname keeps the full name.
    ui->m_lblName->ensurePolished();
    const QFontMetrics metrics(ui->m_lblName->font());
    QString text = QString::fromStdString(nickname);
    // Text wider than m_nameWidth (85 px) is elided on the right to that width; shorter text is
    // shown whole.
    if (metrics.horizontalAdvance(text) > m_nameWidth) {
        text = metrics.elidedText(text, Qt::ElideRight, m_nameWidth);
    }
    // Plain text keeps markup inside a nickname from being rendered.
    ui->m_lblName->setTextFormat(Qt::PlainText);
    ui->m_lblName->setText(text);
}

// ---- presence and role -------------------------------------------------------------

void QUserInfoWidget::updateStatus(bool isModerator, bool videoMuted, bool audioMuted)
{
    // Each part is redrawn only when it differs from what is shown, so a repeated presence with
    // the same values changes nothing.
    if (isModerator != m_isModerator) {
        m_isModerator = isModerator;
        ui->m_lblSelf->setVisible(isModerator);
    }
    if (audioMuted != m_audioMuted) {
        m_audioMuted = audioMuted;
        slotMuteAudio(audioMuted);
    }
    // The line is logged only when LogHandler::repeated returns something for this address and
    // tag. It prints the new and the shown video flag before they are compared.
    if (const auto line = LogHandler::repeated(m_userJid, "updateStatus")) {
        qInfo() << "updateStatus==" << videoMuted << m_videoMuted << line;
    }
    if (videoMuted != m_videoMuted) {
        m_videoMuted = videoMuted;
        slotMuteVideo(std::string(), videoMuted);
    }
}

void QUserInfoWidget::setNickname(std::string nickname)
{
    // The same name skips the re-elide and relabel.
    if (nickname == m_nickname) {
        return;
    }
    m_nickname = std::move(nickname);
    showNickname(m_nickname);
}

void QUserInfoWidget::setModeratorMark(bool isModerator)
{
    // The role shown follows the mark, so that the next presence that
    // reports otherwise corrects it.
    m_isModerator = isModerator;
    ui->m_lblSelf->setVisible(isModerator);
}

// The mute buttons work on every row. Transfer and kick-out are shown only on rows of other
// participants and are hidden on the own row.
void QUserInfoWidget::enableModeratorActions()
{
    ui->m_btnMuteAudio->setEnabled(true);
    ui->m_btnMuteVideo->setEnabled(true);
    ui->m_btnTransferModerator->setEnabled(true);
    ui->m_btnKickout->setEnabled(true);
    ui->m_btnTransferModerator->setVisible(!m_isSelf);
    ui->m_btnKickout->setVisible(!m_isSelf);
    showNickname(m_nickname);
}

void QUserInfoWidget::disableModeratorActions()
{
    // The own row keeps its mute buttons enabled, because there they switch the local microphone
    // and camera.
    if (!m_isSelf) {
        ui->m_btnMuteAudio->setEnabled(false);
        ui->m_btnMuteVideo->setEnabled(false);
    }
    ui->m_btnTransferModerator->hide();
    ui->m_btnKickout->hide();
    showNickname(m_nickname);
}

// ---- slots -------------------------------------------------------------------------

void QUserInfoWidget::slotMuteAudio(bool mute)
{
    // The icon shows the current state; what a click does is decided in onMuteAudio.
    setIconPath(ui->m_btnMuteAudio, mute ? ":/icons/micphone_unmute" : ":/icons/micphone");
}

void QUserInfoWidget::slotMuteVideo(std::string, bool mute)
{
    setIconPath(ui->m_btnMuteVideo, mute ? ":/icons/no_video" : ":/icons/video_call");
}

// ---- buttons -----------------------------------------------------------------------

void QUserInfoWidget::onMuteAudio()
{
    // The own row toggles the global g_isAudioMuted, not m_audioMuted, so the state shown on the
    // row changes only through a later updateStatus.
    if (m_isSelf) {
        // While the meeting has no audio, only a moderator may toggle the own microphone; anyone
        // else gets a refusal and nothing changes.
        if (!g_meetingInfo.withAudio && !ConferenceActions::userIsModerator()) {
            ConferenceActions::showRefusal(100004, RefusalLook::Important);
            return;
        }
        g_isAudioMuted = !g_isAudioMuted;
        slotMuteAudio(g_isAudioMuted);
        emit sigMuteAudio(g_isAudioMuted);
        return;
    }
    // The role is checked here at the click and again inside the callback, so a role lost while
    // the confirmation is open sends nothing.
    if (!ConferenceActions::userIsModerator()) {
        qInfo() << "QUserInfoWidget: remote mute refused, not moderator";
        return;
    }
    ConferenceActions::askConfirmation(100000, this, [this] {
        if (ConferenceActions::userIsModerator()) {
            // Requests the opposite of the state shown on this row, read when the answer arrives
            // rather than at the click.
            g_interface->MuteRemoteAudio(m_userJid, !m_audioMuted);
        }
    });
}

void QUserInfoWidget::onMuteVideo()
{
    // This mirrors onMuteAudio with the video flags and the meeting's withVideo.
    if (m_isSelf) {
        if (!g_meetingInfo.withVideo && !ConferenceActions::userIsModerator()) {
            ConferenceActions::showRefusal(100004, RefusalLook::Important);
            return;
        }
        g_isVideoMuted = !g_isVideoMuted;
        slotMuteVideo(std::string(), g_isVideoMuted);
        emit sigMuteVideo(g_isVideoMuted);
        return;
    }
    if (!ConferenceActions::userIsModerator()) {
        qInfo() << "QUserInfoWidget: remote mute refused, not moderator";
        return;
    }
    ConferenceActions::askConfirmation(100001, this, [this] {
        if (ConferenceActions::userIsModerator()) {
            g_interface->MuteRemoteVideo(m_userJid, !m_videoMuted);
        }
    });
}

void QUserInfoWidget::onTransferModerator()
{
    if (!ConferenceActions::userIsModerator()) {
        qInfo() << "QUserInfoWidget: transfer refused, not moderator";
        return;
    }
    // A transfer is refused while a screen share runs, and for any address containing "gateway".
    if (g_isScreenSharing) {
        ConferenceActions::showRefusal(100005, RefusalLook::Plain);
        return;
    }
    if (m_userJid.find("gateway") != std::string::npos) {
        ConferenceActions::showRefusal(100011, RefusalLook::Plain);
        return;
    }
    ConferenceActions::askConfirmation(100002, this, [this] {
        // A nonzero result from GrantAdmin ends the action without changing the row or emitting
        // anything.
        if (!ConferenceActions::userIsModerator() || g_interface->GrantAdmin(m_userJid) != 0) {
            return;
        }
        // On success the row is marked at once, ahead of the presence that will confirm it.
        setModeratorMark(true);
        emit sigTransferModerator(m_userJid);
    });
}

void QUserInfoWidget::onKickout()
{
    if (!ConferenceActions::userIsModerator()) {
        qInfo() << "QUserInfoWidget: kick-out refused, not moderator";
        return;
    }
    ConferenceActions::askConfirmation(100003, this, [this] {
        if (ConferenceActions::userIsModerator()) {
            // The row itself does not change; it is removed or updated only through later calls.
            g_interface->KickOut(m_userJid);
        }
    });
}

// ---- hover -------------------------------------------------------------------------

bool QUserInfoWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Only the name label is watched (installed in the constructor). Enter reports the whole row's
    // global top-left corner, not the label's. Every event still goes to the base class, so
    // nothing is consumed.
    if (watched == ui->m_lblName) {
        if (event->type() == QEvent::Enter) {
            emit sigEnterWidget(m_nickname, mapToGlobal(QPoint(0, 0)));
        } else if (event->type() == QEvent::Leave) {
            emit sigLeaveWidget();
        }
    }
    return QWidget::eventFilter(watched, event);
}
