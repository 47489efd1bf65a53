#include "RingingWidget.h"
#include "ui_RingingWidget.h"

#include "CGlobalInstance.h"
#include "CallBook.h"
#include "IconHelper.h"

#include <QCloseEvent>
#include <QDebug>
#include <QIcon>
#include <QTimer>

namespace {

int s_timeoutMs = 0;

constexpr ushort kAudioGlyph = 0xF130;
constexpr ushort kVideoGlyph = 0xF03D;

} // namespace

void RingingWidget::setTimeoutMsForTesting(int ms)
{
    s_timeoutMs = ms;
}

RingingWidget::RingingWidget(std::string userId, int callType, std::string nickName, int64_t time, QWidget *parent)
    : QWidget(parent), ui(new Ui::RingingWidget), m_userId(std::move(userId)), m_nickName(std::move(nickName)),
      m_callType(callType)
{
    Q_UNUSED(time)
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(":/images/logo"));
    // Only the close button: a top-level window with the customize hint, so
    // that the window manager adds no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    IconHelper::Instance()->setIcon(ui->lblAudioVideo, QChar(m_callType == 1 ? kAudioGlyph : kVideoGlyph), 60);
    showWaiting();
    connect(ui->btnHangup, &QPushButton::clicked, this, &RingingWidget::hangUp);
    QTimer::singleShot(s_timeoutMs > 0 ? s_timeoutMs : kTimeoutMs, this, &RingingWidget::timeOut);
}

RingingWidget::~RingingWidget()
{
    delete ui;
}

void RingingWidget::showWaiting()
{
    ui->lblWaiting->setText(tr("Calling ") + QString::fromStdString(m_nickName) + tr(",Please waiting..."));
}

bool RingingWidget::withdraw()
{
    TavroInterface *facade = CGlobalInstance::getInterface();
    return facade != nullptr && facade->RingCall(m_userId, "reject", "", m_nickName, m_callType, 1, "", "") == 0;
}

void RingingWidget::hangUp()
{
    emit sigRingingStatus(m_userId);
    if (!withdraw()) {
        qDebug() << "RingingWidget: the hang-up could not be sent; the window stays";
        return;
    }
    m_closing = true;
    close();
}

void RingingWidget::timeOut()
{
    // A call that was answered (busy, refused) is closing already.
    if (!isVisible() || m_answered) {
        return;
    }
    emit sigRingingStatus(m_userId);
    withdraw();
    emit sigRingTimeout(m_nickName);
    m_closing = true;
    close();
}

void RingingWidget::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_closing = true;
        withdraw();
    }
    event->accept();
    if (!m_ended) {
        m_ended = true;
        emit sigRingingEnded(m_userId, m_accepted);
    }
}

void RingingWidget::slotRingClose(std::string type, std::string userJid)
{
    // The answer must come from the called user: the whole user id, in any case.
    if (!sameUserId(CGlobalInstance::getUserId(userJid), CGlobalInstance::getUserId(m_userId))) {
        return;
    }
    if (type == "busy" || type == "reject") {
        m_answered = true;
        const QString text = type == "busy" ? tr("is busy,Please ring later") : tr("is rejected,Please ring later");
        ui->lblWaiting->setText(QString::fromStdString(m_nickName) + text);
        ui->btnHangup->setText(tr("Close"));
        QTimer::singleShot(kAnswerShownMs, this, [this]() {
            if (isVisible()) {
                m_closing = true;
                close();
            }
        });
    } else if (type == "accept") {
        m_accepted = true;
        m_closing = true;
        close();
    }
}

void RingingWidget::slotTranslatorLanguage()
{
    setWindowTitle(tr("Ringing"));
    ui->btnHangup->setText(tr("Hang up"));
    showWaiting();
}
