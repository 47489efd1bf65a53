/*
 * Shows one incoming call as a frameless pop-up, rings, and sends the user's answer to the caller
 * through the facade. The static helpers lay pop-ups out in one column: showAndRing takes the
 * lowest place that no other ringing pop-up holds, slides in from below the area and starts the
 * tone. Accept runs a device check, then slotJoin or reject sends the answer; the pop-up closes
 * only once the answer went out. Every end (answer, close button, window close, give-up,
 * withdrawal) passes through end(), which stops the tone, closes any device box and reports the
 * end once.
 */
#include "RingCallWidget.h"
#include "ui_RingCallWidget.h"

#include "CGlobalInstance.h"
#include "IconHelper.h"
#include "MessageBox.h"
#include "MusicPlayer.h"
#include "QBaseElidedLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

constexpr ushort kAudioGlyph = 0xF130;
constexpr ushort kVideoGlyph = 0xF03D;

constexpr int kPopupGap = 6; // between pop-ups, and to the edges of the area

} // namespace

QSize RingCallWidget::formSize()
{
    // Built once, on the first call, from a throwaway copy of the form, so later calls cost
    // nothing; the first call needs a running QApplication, since it creates a widget.
    static const QSize size = [] {
        QWidget form;
        Ui::RingCallWidget ui;
        ui.setupUi(&form);
        return form.size();
    }();
    return size;
}

int RingCallWidget::placesIn(const QRect &available, const QSize &size)
{
    // Each place takes the height plus one gap, and one more gap stays at the top: with an area
    // 1000 high and pop-ups 150 high, (1000 - 6) / 156 gives 6 places.
    return qMax(1, (available.height() - kPopupGap) / (size.height() + kPopupGap));
}

QRect RingCallWidget::slideEnd(const QRect &available, const QSize &size, int place)
{
    const int w = size.width();
    const int h = size.height();
    // Places wrap: with 6 places, place 7 stands in row 1, over place 1.
    const int row = qMax(0, place) % placesIn(available, size);
    // A pop-up larger than the area keeps its top left corner in it.
    const int x = qMax(available.left(), available.left() + available.width() - (w + kPopupGap));
    // With the area at top 0 and height 1000 and a pop-up 150 high, row 0 ends at y 844 and row 1
    // at y 688.
    const int y = qMax(available.top(), available.top() + available.height() - (row + 1) * (h + kPopupGap));
    return QRect(x, y, w, h);
}

QRect RingCallWidget::slideStart(const QRect &available, const QSize &size, int place)
{
    const QRect end = slideEnd(available, size, place);
    // Same x as the end, but the top edge is one pop-up height below the area's bottom, so the
    // slide is a straight move upward.
    return QRect(end.x(), available.top() + available.height() + size.height(), size.width(), size.height());
}

int RingCallWidget::freePlace(const std::vector<int> &taken)
{
    int place = 0;
    // Linear search from 0: with taken {0, 2} the result is 1, so gaps left by ended pop-ups are
    // filled first.
    while (std::find(taken.begin(), taken.end(), place) != taken.end()) {
        ++place;
    }
    return place;
}

RingCallWidget::RingCallWidget(std::string userJid, std::string roomId, int callType, std::string nickName,
                               std::string meetPassword, QWidget *parent)
    : QWidget(parent), ui(new Ui::RingCallWidget), m_userJid(std::move(userJid)), m_roomId(std::move(roomId)),
      m_nickName(std::move(nickName)), m_meetPassword(std::move(meetPassword)), m_callType(callType)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);

    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setDuration(1000);

    ui->btnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // The title never asks for room: a long name is cut to the width the
    // pop-up gives it, so the pop-up keeps its size and its buttons.
    ui->lblRingTitle->setSizePolicy(QSizePolicy::Ignored, ui->lblRingTitle->sizePolicy().verticalPolicy());
    ui->lblRingTitle->installEventFilter(this);
    setTitle();

    connect(ui->btnClose, &QToolButton::clicked, this, [this]() { finish(false); });
    connect(ui->btnAccept, &QPushButton::clicked, this, &RingCallWidget::accept);
    connect(ui->btnReject, &QPushButton::clicked, this, &RingCallWidget::reject);
    m_giveUp = new QTimer(this);
    m_giveUp->setObjectName("giveUpTimer");
    m_giveUp->setSingleShot(true);
    connect(m_giveUp, &QTimer::timeout, this, &RingCallWidget::giveUp);
    // Started here, not when shown, so a pop-up that waits unshown spends its minute while it
    // waits.
    m_giveUp->start(kGiveUpMs);
}

RingCallWidget::~RingCallWidget()
{
    // Whatever ends the pop-up, its use of the tone ends with it.
    if (m_ringing) {
        m_ringing = false;
        // Covers a pop-up deleted while still ringing, without end() having run.
        MusicPlayer::instance()->stop();
    }
    ui->lblRingTitle->removeEventFilter(this);
    delete ui;
}

void RingCallWidget::setTitle()
{
    // Call type 1 is shown as audio; every other type is shown as video.
    const bool audio = m_callType == 1;
    const QString suffix = audio ? tr(" Audio call") : tr(" Video call");
    const QString name = QString::fromStdString(m_nickName);
    QLabel *title = ui->lblRingTitle;
    const QFontMetrics metrics(title->font());
    // The suffix always shows whole; the name gets what is left, at least 0, which leaves just the
    // suffix.
    const int room = qMax(0, title->contentsRect().width() - metrics.horizontalAdvance(suffix));
    title->setText(metrics.elidedText(name, Qt::ElideRight, room) + suffix);
    title->setToolTip(QBaseElidedLabel::plainToolTip(name));
    IconHelper::Instance()->setIcon(ui->lblAudioVideo, QChar(audio ? kAudioGlyph : kVideoGlyph), 40);
}

bool RingCallWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The name is cut again whenever the title's width or font changes.
    if (watched == ui->lblRingTitle && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        setTitle();
    }
    return QWidget::eventFilter(watched, event);
}

int RingCallWidget::timeLeftMs() const
{
    // 0 once the timer has fired or been stopped.
    return m_giveUp->isActive() ? m_giveUp->remainingTime() : 0;
}

bool RingCallWidget::isRinging() const
{
    return m_place >= 0 && !m_finished && isVisible();
}

void RingCallWidget::showAndRing()
{
    if (m_finished) {
        return;
    }
    // A place is chosen only on the first show; later calls only show again, without a new slide
    // or a second play of the tone.
    if (m_place < 0) {
        // The lowest place that no other ringing pop-up holds (one that
        // ended gives its place up as it goes).
        std::vector<int> taken;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *other = qobject_cast<RingCallWidget *>(w);
            if (other != nullptr && other != this && other->isRinging()) {
                taken.push_back(other->m_place);
            }
        }
        m_place = freePlace(taken);
        const QRect available = CGlobalInstance::getAvailableRect();
        m_animation->setStartValue(slideStart(available, size(), m_place));
        m_animation->setEndValue(slideEnd(available, size(), m_place));
        // Moved to the start first, so the pop-up does not appear for a frame at its old geometry.
        setGeometry(m_animation->startValue().toRect());
        m_animation->start();
    }
    show();
    if (!m_ringing) {
        m_ringing = true;
        MusicPlayer::instance()->play();
    }
}

void RingCallWidget::end(bool accepted)
{
    if (m_finished) {
        return;
    }
    // Set before anything is reported, so the closeEvent that close() raises in finish() finds the
    // end done and returns.
    m_finished = true;
    if (m_ringing) {
        m_ringing = false;
        MusicPlayer::instance()->stop();
    }
    // A question about this call's devices has no call left to answer.
    if (m_deviceBox != nullptr) {
        // The box has no parent, so it would outlive the pop-up; QPointer has made m_deviceBox
        // null if it has gone already.
        m_deviceBox->close();
    }
    emit sigRingCallEnded(m_userJid, accepted);
}

void RingCallWidget::finish(bool accepted)
{
    end(accepted);
    close();
}

void RingCallWidget::closeEvent(QCloseEvent *event)
{
    // A close from the window manager or from close() reports a refused end; after finish() this
    // is a no-op.
    end(false);
    QWidget::closeEvent(event);
}

void RingCallWidget::accept()
{
    if (m_finished) {
        return;
    }
    // One question per call: a second press shows the open one.
    if (m_deviceBox != nullptr && m_deviceBox->isVisible()) {
        m_deviceBox->raise();
        m_deviceBox->activateWindow();
        return;
    }
    MessageBox *box = nullptr;
    // 0 answers at once; -1 asks a question whose OK joins and whose Cancel refuses; -2, -3 and
    // any other result show a notice whose OK refuses the call.
    switch (CGlobalInstance::checkDevices()) {
    case 0:
        slotJoin();
        return;
    case -1:
        // No parent, so the box is not deleted with the pop-up; the m_finished guards in reject
        // and slotJoin make its late signals harmless.
        box = new MessageBox(100020, true, nullptr);
        box->setImportant(true);
        connect(box, &MessageBox::sigOk, this, &RingCallWidget::slotJoin);
        connect(box, &MessageBox::sigCancel, this, &RingCallWidget::reject);
        break;
    case -2:
    case -3:
        box = new MessageBox(100022, true, nullptr);
        connect(box, &MessageBox::sigOk, this, &RingCallWidget::reject);
        break;
    default:
        box = new MessageBox(100023, true, nullptr);
        connect(box, &MessageBox::sigOk, this, &RingCallWidget::reject);
        break;
    }
    m_deviceBox = box;
    box->showCenter();
}

void RingCallWidget::reject()
{
    // A device message box that outlives its answered pop-up does nothing.
    if (m_finished) {
        return;
    }
    TavroInterface *facade = CGlobalInstance::getInterface();
    const std::string userName = CGlobalInstance::sessionText(&user_session::userName);
    // On failure the pop-up keeps ringing, so the user can press again.
    if (facade == nullptr || facade->RingCall(m_userJid, "reject", m_roomId, userName, 0, 0, "", "") != 0) {
        qDebug() << "RingCallWidget: the reject could not be sent; still ringing";
        return;
    }
    finish(false);
}

void RingCallWidget::slotJoin()
{
    if (m_finished) {
        return;
    }
    // Every accepted call, from inside a conference (call type 2) too, is
    // answered with "accept"; the caller then sends the room to join.
    TavroInterface *facade = CGlobalInstance::getInterface();
    const std::string userName = CGlobalInstance::sessionText(&user_session::userName);
    // Only a sent "accept" makes the reported end accepted.
    if (facade == nullptr || facade->RingCall(m_userJid, "accept", m_roomId, userName, 0, 0, "", "") != 0) {
        qDebug() << "RingCallWidget: the accept could not be sent; still ringing";
        return;
    }
    finish(true);
}

void RingCallWidget::giveUp()
{
    qDebug() << "RingCallWidget: nobody answered; the pop-up gives up";
    finish(false);
}

void RingCallWidget::slotCloseRingCallWidget(std::string userJid)
{
    // An empty jid ends every pop-up that receives it.
    if (userJid.empty() || userJid == m_userJid) {
        finish(false);
    }
}

void RingCallWidget::slotTranslatorLanguage()
{
    ui->retranslateUi(this);
    // The text must be cut again, since retranslateUi resets the label from the form.
    setTitle();
}
