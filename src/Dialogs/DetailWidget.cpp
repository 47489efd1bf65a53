#include "DetailWidget.h"
#include "ui_DetailWidget.h"

#include "CGlobalInstance.h"
#include "Clock.h"
#include "MeetingJoin.h"
#include "MeetingLists.h"
#include "ResourceImages.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

constexpr int kCountdownMs = 1000;
constexpr int kCloseCheckMs = 2000;

const QString kStartEnabledStyle = "border:1px solid rgb(113,223,195);border-radius:8px;color:rgb(113,223,195);"
                                   "font-size:16px;font-family:\"Microsoft YaHei\";";
const QString kStartDisabledStyle = "border:1px solid rgb(113,113,113);border-radius:8px;color:rgb(113,113,113);"
                                    "font-size:16px;font-family:\"Microsoft YaHei\";";

} // namespace

DetailWidget::DetailWidget(QWidget *parent) : QWidget(parent), ui(new Ui::DetailWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(382, 391);
    setStartEnabled(false);

    m_closeTimer = new QTimer(this);
    m_closeTimer->setInterval(kCloseCheckMs);
    connect(m_closeTimer, &QTimer::timeout, this, &DetailWidget::onCloseCheck);
    connect(ui->btnStartMeet, &QPushButton::clicked, this, &DetailWidget::onStartClicked);
}

DetailWidget::~DetailWidget()
{
    m_closeTimer->stop();
    if (m_countdownTimer != nullptr) {
        m_countdownTimer->stop();
    }
    delete ui;
}

void DetailWidget::setDetail(QString title, QString number, QString type, QString startTime, int length,
                             QString meetPassword, QString moderatorText)
{
    m_number = number;
    m_password = meetPassword;

    const int titleWidth = ui->lblTitle->width() - 10;
    ui->lblTitle->ensurePolished(); // the font that the style sheet gives it
    const QFontMetrics metrics(ui->lblTitle->font());
    if (metrics.horizontalAdvance(title) >= titleWidth) {
        title = metrics.elidedText(title, Qt::ElideRight, titleWidth);
    }
    for (QLabel *label : {ui->lblTitle, ui->lblId, ui->lblPassword, ui->lblModerator}) {
        label->setTextFormat(Qt::PlainText);
    }
    ui->lblTitle->setText(title);
    ui->lblId->setText(number);
    ui->lblPassword->setText(meetPassword);

    m_startTime = MeetingLists::startSeconds(startTime.toStdString());
    m_length = length;
    m_fixed = type == MeetingLists::kFixedMeetingType;
    ui->lblTime->setText(CGlobalInstance::formatDateTime(QDateTime::fromSecsSinceEpoch(m_startTime, Qt::LocalTime),
                                                         "yyyy-MM-dd dddd hh:mm"));
    ui->lblDuration->setText(tr("%1 minutes").arg(length / 60));
    ui->lblModerator->setText(moderatorText);

    if (m_fixed) {
        ui->lblDetail_6->setText(tr("Moderator Password:"));
        ui->lblDetail_3->setText(tr("Meet Type:"));
        ui->lblTime->setText(tr("Fixed Meeting"));
        ui->lblDetail_4->hide();
        ui->lblDuration->hide();
    } else {
        // A card that showed the fixed meeting before gets its own rows back.
        ui->lblDetail_6->setText(tr("Moderator :"));
        ui->lblDetail_3->setText(tr("Meet Time :"));
        ui->lblDetail_4->show();
        ui->lblDuration->show();
        if (!MeetingLists::canStart(m_startTime, Clock::nowSeconds()) && m_countdownTimer == nullptr) {
            m_countdownTimer = new QTimer(this);
            m_countdownTimer->setInterval(kCountdownMs);
            connect(m_countdownTimer, &QTimer::timeout, this, &DetailWidget::onCountdown);
            m_countdownTimer->start();
        }
    }
    // The button follows the meeting shown now, not the one the card showed
    // before (a reused card would otherwise keep it until the next tick).
    setStartEnabled(startAllowedNow());

    if (m_closeTimer->isActive()) {
        m_closeTimer->stop();
    }
    m_closeTimer->start();
}

void DetailWidget::setArrowLeft(int arrowLeft)
{
    m_arrowLeft = arrowLeft != 0;
}

bool DetailWidget::startAllowedNow() const
{
    if (m_fixed) {
        return true;
    }
    // A meeting without length cannot be started.
    return m_length != 0 && MeetingLists::canStart(m_startTime, Clock::nowSeconds());
}

void DetailWidget::setStartEnabled(bool enabled)
{
    if (enabled == m_startEnabled) {
        return;
    }
    m_startEnabled = enabled;
    ui->btnStartMeet->setStyleSheet(enabled ? kStartEnabledStyle : kStartDisabledStyle);
    ui->btnStartMeet->setEnabled(enabled);
}

void DetailWidget::onCountdown()
{
    setStartEnabled(startAllowedNow());
}

void DetailWidget::onCloseCheck()
{
    if (isVisible() && !geometry().contains(QCursor::pos())) {
        close();
    }
}

void DetailWidget::onStartClicked()
{
    MeetingJoin::checkDevicesThen(this, [this]() { slotJoin(); });
}

void DetailWidget::slotJoin()
{
    if (MeetingJoin::join(m_number, m_password) == 0) {
        close();
    }
}

void DetailWidget::setCaptions()
{
    ui->lblDetail->setText(tr("Meet Details"));
    ui->lblDetail_1->setText(tr("Meet Title :"));
    ui->lblDetail_2->setText(tr("Meet ID :"));
    ui->lblDetail_3->setText(tr("Meet Time :"));
    ui->lblDetail_4->setText(tr(" Meet Duration :"));
    ui->lblDetail_5->setText(tr("Meet Password :"));
    ui->lblDetail_6->setText(tr("Moderator :"));
    ui->btnStartMeet->setText(tr("Start Meeting"));
}

void DetailWidget::slotTranslatorLanguage()
{
    setCaptions();
    ui->lblTitle->clear();
    ui->lblId->clear();
    ui->lblTime->clear();
    ui->lblDuration->clear();
    ui->lblPassword->clear();
    ui->lblModerator->clear();
}

void DetailWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0,
                       ResourceImages::pixmap(m_arrowLeft ? QStringLiteral(":/images/left_detail_s")
                                                          : QStringLiteral(":/images/right_detail_s")));
}
