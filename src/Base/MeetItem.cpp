#include "MeetItem.h"
#include "ui_MeetItem.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTimer>

namespace {

// A second press within this time of a reported one is not reported.
constexpr int kPressGuardMs = 300;

} // namespace

MeetItem::MeetItem(std::string meetId, QString title, QString number, QString timeText, QWidget *parent)
    : QWidget(parent), ui(new Ui::MeetItem), m_meetId(std::move(meetId))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_MouseTracking);
    installEventFilter(this);

    // A title of exactly the limit is cut as well, so it is elided to one
    // pixel less (elision to the limit itself would leave it unchanged). It
    // is measured in the font that the style sheet gives the label.
    ui->lblMeetName->ensurePolished();
    const QFontMetrics metrics(ui->lblMeetName->font());
    if (metrics.horizontalAdvance(title) >= kTitleLimit) {
        title = metrics.elidedText(title, Qt::ElideRight, kTitleLimit - 1);
    }
    ui->lblMeetName->setTextFormat(Qt::PlainText);
    ui->lblMeetId->setTextFormat(Qt::PlainText);
    ui->lblMeetName->setText(title);
    ui->lblMeetId->setText(number);
    if (timeText.isEmpty()) {
        ui->lblMeetTime->hide();
    } else {
        ui->lblMeetTime->setText(timeText);
    }
}

MeetItem::~MeetItem()
{
    delete ui;
}

bool MeetItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress && !m_pressed) {
        m_pressed = true;
        QTimer::singleShot(kPressGuardMs, this, [this] { m_pressed = false; });
        emit sigEnterMeetItem(m_meetId);
    }
    return QWidget::eventFilter(watched, event);
}

void MeetItem::leaveEvent(QEvent *event)
{
    emit sigLeaveMeetItem(m_meetId);
    QWidget::leaveEvent(event);
}
