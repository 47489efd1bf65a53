/*
 * Each contact row builds its form with the call buttons hidden and loads the picture: a cached
 * file if one exists, otherwise the default picture while a child PictureFetcher gets it, replaced
 * only by a non-null result. The enter and leave events and setOnline swap the call buttons and
 * the device glyph of an online row. A call asks UserCalls::decide about the devices and the
 * conference state, shows a refusal in a MessageBox, or rings and greys the clicked button until
 * slotRingingStatus brings it back for the same id. Moves and resizes ask PointerTracking to look
 * at the pointer again.
 */
#include "ContactItem.h"
#include "ui_ContactItem.h"

#include "CGlobalInstance.h"
#include "IconHelper.h"
#include "MeetingLists.h"
#include "MessageBox.h"
#include "PictureFetcher.h"
#include "PointerTracking.h"
#include "UserCalls.h"

#include <QDebug>
#include <QImage>

namespace {
const char *const kDefaultPicture = ":/images/users";
const char *const kActiveStyle = "color:rgb(113,223,195);";
const char *const kCalledStyle = "color:rgb(181,181,181);";
} // namespace

// The id is lowered once here; slotRingingStatus lowers the incoming id too, so both sides are
// compared in the same form.
ContactItem::ContactItem(std::string userId, QString photoUrl, QString userName, bool online, QString clientType,
                         QWidget *parent)
    : QWidget(parent), ui(new Ui::ContactItem), m_isOnline(online), m_photoUrl(std::move(photoUrl)),
      m_userId(MeetingLists::lowerId(userId)), m_userName(userName.toStdString()), m_clientType(std::move(clientType))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_MouseTracking);
    // Plain text, so a name that looks like markup is shown as typed rather than rendered.
    ui->lblContactName->setTextFormat(Qt::PlainText);
    ui->lblContactName->setText(userName);
    IconHelper::Instance()->setIcon(ui->btnAudio, QChar(0xf130), 18);
    IconHelper::Instance()->setIcon(ui->btnVideo, QChar(0xf03d), 18);
    ui->btnAudio->hide();
    ui->btnVideo->hide();
    // The device button only carries the client glyph; nothing in this file ever enables it.
    ui->btnDevice->setEnabled(false);
    // loadPhoto also sets the device button from the initial online state, so it must run after
    // m_isOnline is set.
    loadPhoto();
    connect(ui->btnVideo, &QToolButton::clicked, this, [this]() { call(true); });
    connect(ui->btnAudio, &QToolButton::clicked, this, [this]() { call(false); });
}

ContactItem::~ContactItem()
{
    delete ui;
}

// Types are tried in table order with contains, so the first match wins: "web-ios" gives the "web"
// glyph, not the "ios" one.
QChar ContactItem::clientGlyph(const QString &clientType)
{
    static const struct {
        const char *type;
        ushort glyph;
    } kTypes[] = {{"pc-win", 0xf108}, {"web", 0xf0ac}, {"ios", 0xf179}, {"android", 0xf17b}};
    for (const auto &t : kTypes) {
        if (clientType.contains(QLatin1String(t.type))) {
            return QChar(t.glyph);
        }
    }
    return QChar();
}

void ContactItem::setClientType()
{
    const QChar glyph = clientGlyph(m_clientType);
    // For an unknown type the button keeps whatever icon it had.
    if (!glyph.isNull()) {
        IconHelper::Instance()->setIcon(ui->btnDevice, glyph, 18);
    }
}

void ContactItem::showPicture(const QString &path)
{
    ui->lblContactImage->setRoundPixmap(UserCalls::peerPicture(path, m_isOnline));
}

void ContactItem::loadPhoto()
{
    if (m_isOnline) {
        setClientType();
    } else {
        ui->btnDevice->hide();
    }
    const QString userId = QString::fromStdString(m_userId);
    // With no URL the cache is not asked, and m_photoPath stays empty.
    m_photoPath = m_photoUrl.isEmpty() ? QString() : PictureFetcher::cachedPicture(userId, m_photoUrl);
    if (!m_photoPath.isEmpty()) {
        showPicture(m_photoPath);
        return;
    }
    // The default picture stands until a fetched one arrives.
    showPicture(kDefaultPicture);
    if (m_photoUrl.isEmpty()) {
        return;
    }
    // The fetcher is a child of the row, so it goes with the row if the row is destroyed before
    // the fetch ends.
    m_fetcher = new PictureFetcher(this);
    connect(m_fetcher, &PictureFetcher::finished, this,
            [this](const QString &, const QString &path, const QImage &picture) { onPictureFetched(path, picture); });
    m_fetcher->fetch(userId, m_photoUrl);
}

void ContactItem::onPictureFetched(const QString &path, const QImage &picture)
{
    // A failed fetch leaves m_photoPath empty, so setOnline keeps drawing the default picture too.
    if (picture.isNull()) {
        return; // the default picture stays
    }
    m_photoPath = path;
    showPicture(path);
}

void ContactItem::setOnline(bool online)
{
    // A repeated state changes nothing, not even the picture.
    if (online == m_isOnline) {
        return;
    }
    m_isOnline = online;
    if (online) {
        setClientType();
    }
    // Online under the pointer shows the call buttons and hides the glyph, as enterEvent does;
    // offline hides both.
    showButtons(online && underMouse());
    ui->btnDevice->setVisible(online && !underMouse());
    // Redrawn because UserCalls::peerPicture takes the online flag into account.
    showPicture(m_photoPath.isEmpty() ? QString(kDefaultPicture) : m_photoPath);
}

void ContactItem::showButtons(bool callButtons)
{
    ui->btnAudio->setVisible(callButtons);
    ui->btnVideo->setVisible(callButtons);
}

void ContactItem::call(bool video)
{
    const UserCalls::Decision decision = UserCalls::decide(video, CGlobalInstance::checkDevices(),
                                                           g_isInConference.load());
    // A nonzero message is a refusal: nothing is sent and no button changes.
    if (decision.message != 0) {
        auto *box = new MessageBox(decision.message, true);
        box->showCenter();
        return;
    }
    int64_t time = 0;
    // On failure the button stays usable and no signal is emitted.
    if (!UserCalls::ring(m_userId, m_userName, decision.sentCallType, time)) {
        qDebug() << "ContactItem: the invitation was not sent";
        return;
    }
    // Remembered so that slotRingingStatus restores the button that was greyed.
    m_isVideoCall = video;
    QToolButton *button = video ? ui->btnVideo : ui->btnAudio;
    button->setEnabled(false);
    button->setStyleSheet(kCalledStyle);
    // The signal carries signalCallType, which may differ from the type sent in the invitation.
    emit sigRinging(m_userId, decision.signalCallType, m_userName, time);
}

void ContactItem::slotRingingStatus(std::string userId)
{
    // Every row may receive this; rows for other ids ignore it.
    if (MeetingLists::lowerId(userId) != m_userId) {
        return;
    }
    QToolButton *button = m_isVideoCall ? ui->btnVideo : ui->btnAudio;
    button->setEnabled(true);
    button->setStyleSheet(kActiveStyle);
}

void ContactItem::enterEvent(QEvent *event)
{
    // Offline rows keep both the call buttons and the glyph hidden.
    if (m_isOnline) {
        showButtons(true);
        ui->btnDevice->hide();
    }
    QWidget::enterEvent(event);
}

void ContactItem::leaveEvent(QEvent *event)
{
    if (m_isOnline) {
        showButtons(false);
        ui->btnDevice->show();
    }
    QWidget::leaveEvent(event);
}

void ContactItem::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A row moved under a still pointer gets no enter or leave event, so tracking is asked to
    // refresh.
    PointerTracking::refreshSoon(this);
}

void ContactItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PointerTracking::refreshSoon(this);
}
