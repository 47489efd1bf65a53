/*
 * Fills a DetailCard for one reserved meeting. setDetail stores the id, number and password that
 * Start, Edit, Share and Delete use later, enables Edit and Delete again, and applies the time
 * rule. applyTimeRule runs on every setDetail and every countdown tick: while
 * MeetingLists::canStart refuses, Start is disabled, Edit shows and the countdown runs; once it
 * allows, Start is enabled and Edit hides. A successful join disables the buttons and closes the
 * card; Delete asks first and closes the card only when the facade returns 0.
 */
#include "DetailReservationWidget.h"
#include "ui_DetailReservationWidget.h"

#include "CGlobalInstance.h"
#include "Clock.h"
#include "MeetingJoin.h"
#include "MeetingLists.h"
#include "MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>

namespace {

// The red frame of Delete, given both when it is enabled and when it is disabled, so its look
// stays apart from the card's common enabled style.
const QString kDeleteStyle = "border:1px solid rgb(230,69,46);border-radius:8px;color:rgb(230,69,46);"
                             "font-size:16px;font-family:\"Microsoft YaHei\";";

} // namespace

DetailReservationWidget::DetailReservationWidget(QWidget *parent)
    : DetailCard(parent, QStringLiteral(":/images/left_detail"), QStringLiteral(":/images/right_detail")),
      ui(new Ui::DetailReservationWidget)
{
    ui->setupUi(this);
    initCard(QSize(405, 528), ui->btnStartMeet);
    // The repeat-rule row stays hidden until a repeating meeting is shown.
    ui->lblPredioc->hide();
    connect(ui->btnEditMeet, &QPushButton::clicked, this, &DetailReservationWidget::onEdit);
    connect(ui->btnShareMeet, &QPushButton::clicked, this, &DetailReservationWidget::onShare);
    connect(ui->btnDeleteMeet, &QPushButton::clicked, this, &DetailReservationWidget::onDelete);
}

DetailReservationWidget::~DetailReservationWidget()
{
    delete ui;
}

void DetailReservationWidget::setDetail(std::string meetingId, QString title, QString number, QString startTime,
                                        int length, QString meetPassword, QString ownerPassword, int cycle,
                                        int cycleDmy, QString cycleEndDay)
{
    m_meetingId = std::move(meetingId);
    m_number = number;
    m_password = meetPassword;

    setTitle(ui->lblTitle, title);
    ui->lblId->setText(number);

    // startTime arrives as milliseconds in decimal text; startSeconds gives the seconds used by
    // the time rule and the time label.
    m_startTime = MeetingLists::startSeconds(startTime.toStdString());
    // A card shown again starts from the meeting it shows now: a join from
    // it before left the buttons disabled.
    setButtonEnabled(ui->btnEditMeet, true, enabledStyle());
    setButtonEnabled(ui->btnDeleteMeet, true, kDeleteStyle);
    applyTimeRule();

    ui->lblTime->setText(CGlobalInstance::formatDateTime(QDateTime::fromSecsSinceEpoch(m_startTime, Qt::LocalTime),
                                                         "yyyy-MM-dd dddd hh:mm"));
    // Integer division drops a partial minute: a length of 5430 s shows as 90 minutes.
    ui->lblDuration->setText(tr("%1 minutes").arg(length / 60));
    ui->lblPassword->setText(meetPassword);
    ui->lblModerator->setText(ownerPassword);

    // The end day is written with a trailing space and the period is added after it, e.g.
    // "2030-05-01 repeat every week" for cycleDmy 1; a cycleDmy outside 0 to 2 leaves the date
    // alone.
    if (cycle == 1) {
        const qint64 end = MeetingLists::startSeconds(cycleEndDay.toStdString());
        QString rule = CGlobalInstance::formatDateTime(QDateTime::fromSecsSinceEpoch(end, Qt::LocalTime),
                                                       "yyyy-MM-dd ");
        switch (cycleDmy) {
        case 0:
            rule += tr("repeat every day");
            break;
        case 1:
            rule += tr("repeat every week");
            break;
        case 2:
            rule += tr("repeat every month");
            break;
        default:
            break;
        }
        ui->lblPredioc->setText(rule);
        ui->lblPredioc->show();
    } else {
        ui->lblPredioc->hide();
    }
}

void DetailReservationWidget::applyTimeRule()
{
    if (!MeetingLists::canStart(m_startTime, Clock::nowSeconds())) {
        setStartEnabled(false);
        ui->btnEditMeet->show();
        startCountdown();
    } else {
        setStartEnabled(true);
        ui->btnEditMeet->hide();
    }
}

void DetailReservationWidget::slotJoin()
{
    // A refused join leaves the card open and its buttons as they were, so the user can try again.
    if (MeetingJoin::join(m_number, m_password) != 0) {
        return;
    }
    // The buttons stay disabled until setDetail enables Edit and Delete again and the time rule
    // decides on Start.
    setButtonEnabled(ui->btnStartMeet, false, enabledStyle());
    setButtonEnabled(ui->btnEditMeet, false, enabledStyle());
    setButtonEnabled(ui->btnDeleteMeet, false, kDeleteStyle);
    close();
}

void DetailReservationWidget::onEdit()
{
    // The id goes out before the card closes; the receiver opens the editor for it.
    emit sigEditConference(m_meetingId);
    close();
}

void DetailReservationWidget::onShare()
{
    const QString server = QString::fromStdString(CGlobalInstance::sessionText(&user_session::server));
    // The log line is built by shareLinkForLog; the clipboard text comes from shareLink, which
    // also takes the meeting password.
    qInfo().noquote() << "URL == " + MeetingLists::shareLinkForLog(server, m_number);
    QApplication::clipboard()->setText(MeetingLists::shareLink(server, m_number, m_password), QClipboard::Clipboard);

    auto *box = new MessageBox(0, true, nullptr);
    box->setImportantText(tr("Shared links has been copied to the clipboard"));
    box->showCenter();
    box->autoClose();
}

void DetailReservationWidget::onDelete()
{
    auto *box = new MessageBox(0, true, nullptr);
    box->setQuestion(tr("Whether to delete this conference?"));
    // A copy of the id is taken now, so the meeting deleted on OK is the one asked about, even if
    // setDetail refills the card while the question is open.
    const std::string meetingId = m_meetingId;
    connect(box, &MessageBox::sigOk, this, [this, meetingId]() {
        TavroInterface *facade = CGlobalInstance::getInterface();
        // No facade counts as a failure and gets the same error box.
        if (facade != nullptr && facade->DeleteConference(meetingId) == 0) {
            emit sigDeleteConference();
            close();
            return;
        }
        // The service's refusal carries no code to this call: say that it
        // failed rather than nothing.
        auto *failed = new MessageBox(0, true, nullptr);
        failed->setError(tr("The meeting could not be deleted"));
        failed->showCenter();
    });
    box->showCenter();
}

void DetailReservationWidget::setCaptions()
{
    ui->lblDetail->setText(tr("Meet Details"));
    ui->lblDetail_1->setText(tr("Meet Title :"));
    ui->lblDetail_2->setText(tr("Meet ID :"));
    ui->lblDetail_3->setText(tr("Meet Time :"));
    ui->lblDetail_4->setText(tr(" Meet Duration :"));
    ui->lblDetail_5->setText(tr("Meet Password :"));
    ui->lblDetail_6->setText(tr("Moderator Password:"));
    ui->btnStartMeet->setText(tr("Start Meeting"));
    ui->btnEditMeet->setText(tr("Edit Meeting"));
    ui->btnShareMeet->setText(tr("Share Meeting Link"));
    ui->btnDeleteMeet->setText(tr("Delete Meeting"));
}

void DetailReservationWidget::slotTranslatorLanguage()
{
    setCaptions();
    // The shown values were formatted in the old language and are blanked; setDetail must run
    // again to fill them.
    ui->lblTitle->clear();
    ui->lblId->clear();
    ui->lblTime->clear();
    ui->lblPredioc->clear();
    ui->lblDuration->clear();
    ui->lblPassword->clear();
    ui->lblModerator->clear();
}
