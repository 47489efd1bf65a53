/*
 * Builds one recent-call row from a stored call record and fills it with the peer's cached
 * picture, looked up through Sqlite3. m_isOnline ties the picture, the call buttons and presence
 * together: going offline hides the buttons and regreys the picture, and hovering shows the
 * buttons only while the peer is online. A call button runs UserCalls::decide, then
 * UserCalls::ring, and emits sigRinging only when the invitation went out. Moves and resizes ask
 * PointerTracking to look at the pointer again.
 */
#include "RecentsItem.h"
#include "LogHandler.h"
#include "ui_RecentsItem.h"

#include "CGlobalInstance.h"
#include "IconHelper.h"
#include "MeetingLists.h"
#include "MessageBox.h"
#include "PointerTracking.h"
#include "Sqlite3.h"
#include "UserCalls.h"

#include <QDateTime>
#include <QDebug>

RecentsItem::RecentsItem(QString userId, QString userName, int duration, int64_t startTime, int callType, bool online,
                         QWidget *parent)
    : QWidget(parent), ui(new Ui::RecentsItem), m_userId(MeetingLists::lowerId(userId.toStdString())),
      m_userName(userName.toStdString()), m_duration(duration), m_startTime(startTime), m_callType(callType),
      m_isOnline(online)
{
    Sqlite3::Instance()->getPhotoByUserId(QString::fromStdString(m_userId), m_photoPath);
    // A stored path whose file no longer exists counts as no picture, so showPicture draws the
    // icon-font placeholder instead.
    if (!CGlobalInstance::isFileExist(m_photoPath)) {
        m_photoPath.clear();
    }

    ui->setupUi(this);
    setAttribute(Qt::WA_MouseTracking);
    IconHelper::Instance()->setIcon(ui->btnAudio, QChar(0xf130), 18);
    IconHelper::Instance()->setIcon(ui->btnVideo, QChar(0xf03d), 18);
    showPicture();

    ui->lblRecentsName->setTextFormat(Qt::PlainText);
    ui->lblRecentsName->setText(userName);
    ui->lblRecentsDuration->setText(durationText(duration));
    // A call of zero length shows the name in red.
    if (duration == 0) {
        ui->lblRecentsName->setStyleSheet("font-size:16px;font-family:\"Microsoft YaHei\";color:red;");
    }
    // startTime is seconds since the epoch, shown in local time.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(startTime, Qt::LocalTime);
    ui->lblRecentsDate->setText(start.toString("yy/MM/dd"));
    ui->lblRecentsTime->setText(start.toString("hh:mm"));
    // Any nonzero callType picks the first direction icon; zero picks the other.
    IconHelper::Instance()->setIcon(ui->lblRecentsInOut, QChar(callType != 0 ? 0xf064 : 0xf112), 18);

    // The row starts with date, time and direction visible and the buttons hidden.
    showCallButtons(false);
    connect(ui->btnAudio, &QToolButton::clicked, this, [this]() { call(false); });
    connect(ui->btnVideo, &QToolButton::clicked, this, [this]() { call(true); });
}

RecentsItem::~RecentsItem()
{
    delete ui;
}

QString RecentsItem::durationText(int seconds)
{
    // Example: 3725 s gives 3725/3600 = 1, 3725%3600/60 = 2 and 3725%60 = 5, shown as "01:02:05".
    // Hours are not capped, so 360000 s gives "100:00:00".
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

void RecentsItem::showPicture()
{
    if (m_photoPath.isEmpty()) {
        ui->lblRecentsImage->setRoundPixmap(QPixmap());
        // Without a picture, the placeholder glyph is coloured by presence.
        ui->lblRecentsImage->setStyleSheet(m_isOnline ? "color:rgb(113,223,195);" : "color:rgb(110,110,110);");
        IconHelper::Instance()->setIcon(ui->lblRecentsImage, QChar(0xf2be), 28);
        return;
    }
    ui->lblRecentsImage->setRoundPixmap(UserCalls::peerPicture(m_photoPath, m_isOnline));
}

void RecentsItem::showCallButtons(bool show)
{
    ui->btnAudio->setVisible(show);
    ui->btnVideo->setVisible(show);
    ui->lblRecentsDate->setVisible(!show);
    ui->lblRecentsTime->setVisible(!show);
    ui->lblRecentsInOut->setVisible(!show);
}

void RecentsItem::slotUpdateRecentItemStatus(std::string userId, bool onLine)
{
    if (const auto line = LogHandler::repeated(userId, "slotUpdateRecentItemStatus")) {
        qDebug() << "slotUpdateRecentItemStatus==" << LogHandler::logged(userId) << LogHandler::logged(m_userId)
                 << line;
    }
    // Both ids are in lower case, so ids that differ only in case match.
    if (MeetingLists::lowerId(userId) != m_userId) {
        return;
    }
    // The global presence is written even when it equals the shown state.
    CGlobalInstance::setUserPresence(m_userId, onLine);
    if (onLine == m_isOnline) {
        return;
    }
    m_isOnline = onLine;
    // Going offline hides the buttons even under the pointer. Coming online does not show them
    // until the next enter.
    if (!onLine) {
        showCallButtons(false);
    }
    showPicture();
}

void RecentsItem::call(bool video)
{
    const UserCalls::Decision decision = UserCalls::decide(video, CGlobalInstance::checkDevices(),
                                                           g_isInConference.load());
    // A nonzero message means the call is refused: a box is shown and nothing is sent.
    if (decision.message != 0) {
        auto *box = new MessageBox(decision.message, true);
        box->showCenter();
        return;
    }
    int64_t time = 0;
    if (!UserCalls::ring(m_userId, m_userName, decision.sentCallType, time)) {
        qDebug() << "RecentsItem: the invitation was not sent";
        return;
    }
    // time is filled by ring. The signal carries signalCallType, which may differ from the
    // sentCallType that was sent.
    emit sigRinging(m_userId, decision.signalCallType, m_userName, time);
}

void RecentsItem::enterEvent(QEvent *event)
{
    if (m_isOnline) {
        showCallButtons(true);
    }
    QWidget::enterEvent(event);
}

void RecentsItem::leaveEvent(QEvent *event)
{
    if (m_isOnline) {
        showCallButtons(false);
    }
    QWidget::leaveEvent(event);
}

void RecentsItem::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    PointerTracking::refreshSoon(this);
}

void RecentsItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PointerTracking::refreshSoon(this);
}
