/*
 * Fills a smaller DetailCard for one meeting, which is either the fixed meeting (its type equal to
 * MeetingLists::kFixedMeetingType) or a timed one. The fixed meeting shows a type row in place of
 * time and duration and can always be started. A timed one can start only with a non-zero length
 * once MeetingLists::canStart allows it; startAllowedNow is asked again on each countdown tick. A
 * successful join closes the card.
 */
#include "DetailWidget.h"
#include "ui_DetailWidget.h"

#include "CGlobalInstance.h"
#include "Clock.h"
#include "MeetingJoin.h"
#include "MeetingLists.h"

DetailWidget::DetailWidget(QWidget *parent)
    : DetailCard(parent, QStringLiteral(":/images/left_detail_s"), QStringLiteral(":/images/right_detail_s")),
      ui(new Ui::DetailWidget)
{
    ui->setupUi(this);
    initCard(QSize(382, 391), ui->btnStartMeet);
}

DetailWidget::~DetailWidget()
{
    delete ui;
}

void DetailWidget::setDetail(QString title, QString number, QString type, QString startTime, int length,
                             QString meetPassword, QString moderatorText)
{
    m_number = number;
    m_password = meetPassword;

    setTitle(ui->lblTitle, title);
    // Plain text, so the ID, the password and the moderator text show exactly as given.
    for (QLabel *label : {ui->lblId, ui->lblPassword, ui->lblModerator}) {
        label->setTextFormat(Qt::PlainText);
    }
    ui->lblId->setText(number);
    ui->lblPassword->setText(meetPassword);

    m_startTime = MeetingLists::startSeconds(startTime.toStdString());
    m_length = length;
    // Only an exact match with the fixed type makes the card a fixed one; any other text is
    // treated as timed.
    m_fixed = type == MeetingLists::kFixedMeetingType;
    ui->lblTime->setText(CGlobalInstance::formatDateTime(QDateTime::fromSecsSinceEpoch(m_startTime, Qt::LocalTime),
                                                         "yyyy-MM-dd dddd hh:mm"));
    ui->lblDuration->setText(tr("%1 minutes").arg(length / 60));
    ui->lblModerator->setText(moderatorText);

    if (m_fixed) {
        ui->lblDetail_6->setText(tr("Moderator Password:"));
        ui->lblDetail_3->setText(tr("Meet Type:"));
        // Replaces the formatted start time written just above.
        ui->lblTime->setText(tr("Fixed Meeting"));
        ui->lblDetail_4->hide();
        ui->lblDuration->hide();
    } else {
        // A card that showed the fixed meeting before gets its own rows back.
        ui->lblDetail_6->setText(tr("Moderator :"));
        ui->lblDetail_3->setText(tr("Meet Time :"));
        ui->lblDetail_4->show();
        ui->lblDuration->show();
        // A countdown runs only for a timed meeting that cannot start yet, so the ticks can enable
        // Start when its time comes.
        if (!MeetingLists::canStart(m_startTime, Clock::nowSeconds())) {
            startCountdown();
        }
    }
    // The button follows the meeting shown now, not the one the card showed
    // before (a reused card would otherwise keep it until the next tick).
    setStartEnabled(startAllowedNow());
}

bool DetailWidget::startAllowedNow() const
{
    if (m_fixed) {
        return true;
    }
    // A meeting without length cannot be started.
    return m_length != 0 && MeetingLists::canStart(m_startTime, Clock::nowSeconds());
}

void DetailWidget::onCountdown()
{
    setStartEnabled(startAllowedNow());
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
    // This sets the timed caption even on a card showing the fixed meeting; the values are cleared
    // with it, and the next setDetail writes the fixed captions again.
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
