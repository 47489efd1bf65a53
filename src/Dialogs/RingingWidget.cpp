#include "RingingWidget.h"
#include "ui_RingingWidget.h"

#include "CGlobalInstance.h"
#include "CallBook.h"
#include "IconHelper.h"
#include "QBaseElidedLabel.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFontMetrics>
#include <QIcon>
#include <QTimer>

namespace {

constexpr ushort kAudioGlyph = 0xF130;
constexpr ushort kVideoGlyph = 0xF03D;

} // namespace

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
    m_nameWidth = CGlobalInstance::getAvailableRect().width() / 2;
    showWaiting();
    connect(ui->btnHangup, &QPushButton::clicked, this, &RingingWidget::hangUp);
    m_timeout = new QTimer(this);
    m_timeout->setObjectName("timeoutTimer");
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, &RingingWidget::timeOut);
    m_timeout->start(kTimeoutMs);
    m_answerShown = new QTimer(this);
    m_answerShown->setObjectName("answerShownTimer");
    m_answerShown->setSingleShot(true);
    m_answerShown->setInterval(kAnswerShownMs);
    connect(m_answerShown, &QTimer::timeout, this, [this]() {
        if (isVisible()) {
            m_closing = true;
            close();
        }
    });
}

RingingWidget::~RingingWidget()
{
    delete ui;
}

void RingingWidget::showWaiting()
{
    showLine(tr("Calling "), tr(",Please waiting..."));
}

void RingingWidget::showLine(const QString &before, const QString &after)
{
    // The callee's name takes at most half the screen's width: an ordinary
    // name shows whole, a long one is cut and cannot push the window off
    // the screen. The whole name is the tool tip.
    QLabel *line = ui->lblWaiting;
    line->ensurePolished();
    const QFontMetrics metrics(line->font());
    const QString name = QString::fromStdString(m_nickName);
    line->setText(before + metrics.elidedText(name, Qt::ElideRight, m_nameWidth) + after);
    line->setToolTip(QBaseElidedLabel::plainToolTip(name));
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
        showLine(QString(), text);
        ui->btnHangup->setText(tr("Close"));
        m_answerShown->start();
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
