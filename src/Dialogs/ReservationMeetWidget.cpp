#include "ReservationMeetWidget.h"
#include "ui_ReservationMeetWidget.h"

#include "CGlobalInstance.h"
#include "CalendarWidget.h"
#include "Clock.h"
#include "CommonHelper.h"
#include "IconHelper.h"
#include "MeetingLists.h"
#include "MessageBox.h"
#include "TypedText.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

constexpr int kRepeatRowsHeight = 70;

QString dayText(const QDate &day)
{
    return MeetingLists::dayLabel(day);
}

// A field's least width is one that shows its whole placeholder: the text,
// the frame and the field's own margins (QLineEdit keeps 2 px on each side).
void fitPlaceholder(QLineEdit *edit)
{
    edit->ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, 1000, qMax(edit->height(), edit->minimumHeight()));
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    const int chrome = option.rect.width() - contents.width() + margins.left() + margins.right() + 2 * 2;
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + chrome + 1);
}

} // namespace

ReservationMeetWidget::ReservationMeetWidget(QString userName, QWidget *parent)
    : QWidget(parent), ui(new Ui::ReservationMeetWidget), m_userName(std::move(userName))
{
    ui->setupUi(this);
    setWindowIcon(QIcon(":/images/logo"));
    // Title and close button only: without the customize hint the window
    // manager adds minimise and maximise buttons of its own.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_ShowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->autoRecordCheckBox->hide();

    setGlyphs();
    setWindowTitle(tr("Reservation Meeting"));

    ui->edtMeetSubject->setMaxLength(ReservationForm::kSubjectMaxLength);
    // The title goes into the meeting's stanzas (the SIP dial carries it):
    // what they cannot hold is marked as it is typed; Commit refuses it.
    TypedText::watch(ui->edtMeetSubject);
    m_defaultSubject = ReservationForm::defaultSubject(m_userName, tr(" Reservation Meeting"));
    ui->edtMeetSubject->setText(m_defaultSubject);

    m_startDay = Clock::now().date();
    m_endDay = m_startDay;
    ui->lblDateTime->setText(dayText(m_startDay));
    ui->lblDateTime_2->setText(dayText(m_startDay));

    setPlaceholders();
    ui->dailyRadioButton->setChecked(true);

    // Digits only; a pasted value that holds more stays marked to mend.
    TypedText::digitsOnly(ui->edtMeetPassword, nullptr, TypedText::Use::Trimmed, 8);
    TypedText::digitsOnly(ui->edtModeratorPassword, nullptr, TypedText::Use::Trimmed, 8);
    TypedText::digitsOnly(ui->edtMaxVideoNum, nullptr, TypedText::Use::Trimmed);
    ui->edtMaxVideoNum->setText(QString::number(g_userSession.videoNum));

    rebuildTimes();
    for (int hour = 0; hour <= 4; ++hour) {
        ui->hourComboBox->addItem(QString::number(hour));
    }
    ui->hourComboBox->setCurrentIndex(1);
    for (int minute = 0; minute < 60; ++minute) {
        ui->minComboBox->addItem(QString::number(minute));
    }
    ui->minComboBox->setCurrentIndex(0);

    ui->priodicWidget->hide();
    m_fullHeight = height();
    setFixedHeight(m_fullHeight - kRepeatRowsHeight);

    connect(ui->periodicCheckBox, &QCheckBox::toggled, this, &ReservationMeetWidget::setPeriodic);
    connect(ui->btnLeft, &QToolButton::clicked, this, [this]() { stepDay(-1); });
    connect(ui->btnRight, &QToolButton::clicked, this, [this]() { stepDay(1); });
    connect(ui->btnCalendar, &QToolButton::clicked, this, &ReservationMeetWidget::openStartCalendar);
    connect(ui->btnCalendar_2, &QToolButton::clicked, this, &ReservationMeetWidget::openEndCalendar);
    connect(ui->btnReservationCommit, &QPushButton::clicked, this, &ReservationMeetWidget::commit);
}

ReservationMeetWidget::~ReservationMeetWidget()
{
    delete ui;
}

CalendarWidget *ReservationMeetWidget::calendar() const
{
    return m_calendar.data();
}

void ReservationMeetWidget::setGlyphs()
{
    IconHelper *icons = IconHelper::Instance();
    icons->setIcon(ui->btnLeft, QChar(0xf104), 16);
    icons->setIcon(ui->btnRight, QChar(0xf105), 16);
    icons->setIcon(ui->btnCalendar, QChar(0xf073), 16);
    icons->setIcon(ui->btnCalendar_2, QChar(0xf073), 16);
}

void ReservationMeetWidget::setPlaceholders()
{
    ui->edtMeetPassword->setPlaceholderText(tr("Please input 4-8 digit password") + "(" + tr("Optional") + ")");
    ui->edtModeratorPassword->setPlaceholderText(tr("Random Generation"));
    ui->edtMaxVideoNum->setPlaceholderText(tr("Optional"));
    // The longest of them, in either language; the window widens for it.
    fitPlaceholder(ui->edtMeetPassword);
}

void ReservationMeetWidget::showDays()
{
    ui->lblDateTime->setText(dayText(m_startDay));
    ui->lblDateTime_2->setText(dayText(m_endDay));
}

void ReservationMeetWidget::rebuildTimes()
{
    // An edited meeting keeps its own time on its own day, also one off the
    // quarter hours.
    const QString keep = m_loaded && m_loaded->startDay == m_startDay ? m_loaded->startTime : QString();
    m_timeList = ReservationForm::startTimes(m_startDay, Clock::now(), keep);
    ui->intervalComboBox->clear();
    ui->intervalComboBox->addItems(m_timeList);
    if (!m_timeList.isEmpty()) {
        ui->intervalComboBox->setCurrentIndex(0);
    }
}

void ReservationMeetWidget::stepDay(int days)
{
    m_startDay = m_startDay.addDays(days);
    ui->lblDateTime->setText(dayText(m_startDay));
    rebuildTimes();
}

void ReservationMeetWidget::setPeriodic(bool periodic)
{
    setFixedHeight(periodic ? m_fullHeight : m_fullHeight - kRepeatRowsHeight);
    ui->priodicWidget->setVisible(periodic);
}

CalendarWidget *ReservationMeetWidget::openCalendar(const QDate &minimum, const QDate &day, int y, int showY)
{
    auto *calendar = new CalendarWidget(this);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setMinimumDate(minimum);
    calendar->setSelectedDate(day);
    const int x = ui->startTimeWidget->mapTo(this, QPoint(0, 0)).x();
    // A child is cut at the form's edge: one that would reach below the
    // bottom is lifted until it ends there.
    if (y + calendar->height() > height()) {
        const int lift = y + calendar->height() - height();
        y -= lift;
        showY -= lift;
    }
    calendar->move(x, y);
    calendar->setShowPosition(mapToGlobal(QPoint(x, y)).x(), showY);
    calendar->raise();
    calendar->show();
    m_calendar = calendar;
    return calendar;
}

void ReservationMeetWidget::openStartCalendar()
{
    const int bottom = ui->startTimeWidget->mapTo(this, QPoint(0, ui->startTimeWidget->height())).y();
    CalendarWidget *calendar = openCalendar(m_startDay, m_startDay, bottom, mapToGlobal(QPoint(0, bottom)).y());
    connect(calendar, &CalendarWidget::sigSelectedDate, this, [this](QDate date) {
        m_startDay = date;
        ui->lblDateTime->setText(dayText(m_startDay));
        // The times follow the day picked, as they do for a day step.
        rebuildTimes();
        ui->btnReservationCommit->setFocus(Qt::OtherFocusReason);
    });
}

void ReservationMeetWidget::openEndCalendar()
{
    const int y = ui->edtMeetPassword->mapTo(this, QPoint(0, 0)).y() - 20;
    CalendarWidget *calendar = openCalendar(m_startDay.addDays(1), m_endDay, y, mapToGlobal(QPoint(0, y)).y());
    connect(calendar, &CalendarWidget::sigSelectedDate, this, [this](QDate date) {
        m_endDay = date;
        ui->lblDateTime_2->setText(dayText(m_endDay));
        ui->btnReservationCommit->setFocus(Qt::OtherFocusReason);
    });
}

ReservationForm::Values ReservationMeetWidget::values() const
{
    ReservationForm::Values v;
    v.subject = ui->edtMeetSubject->text();
    v.startDay = m_startDay;
    v.startTime = ui->intervalComboBox->currentText();
    // A combo box without a current entry counts as 0.
    v.hours = ui->hourComboBox->currentIndex() < 0 ? 0 : ui->hourComboBox->currentText().toInt();
    v.minutes = ui->minComboBox->currentIndex() < 0 ? 0 : ui->minComboBox->currentText().toInt();
    v.periodic = ui->periodicCheckBox->isChecked();
    v.cycleDmy = ui->dailyRadioButton->isChecked() ? 0 : (ui->weeklyRadioButton->isChecked() ? 1 : 2);
    v.endDay = m_endDay;
    v.meetPassword = ui->edtMeetPassword->text();
    v.moderatorPassword = ui->edtModeratorPassword->text();
    v.autoRecord = ui->autoRecordCheckBox->isChecked();
    v.videoNum = ui->edtMaxVideoNum->text().trimmed();
    v.meetingId = m_meetingId;
    v.loaded = m_loaded;
    return v;
}

void ReservationMeetWidget::commit()
{
    // A pasted character that is not a digit is named first.
    for (QLineEdit *digits : {ui->edtMeetPassword, ui->edtModeratorPassword, ui->edtMaxVideoNum}) {
        if (!TypedText::accept(digits)) {
            return;
        }
    }
    ReservationForm::Values v = values();
    v.generatedPassword = CommonHelper::getRandomNumber();
    const ReservationForm::Result result = ReservationForm::read(v, Clock::now());
    if (!result.ok) {
        auto *box = new MessageBox(0, true, nullptr);
        box->setError(result.message);
        box->showCenter();
        return;
    }
    TavroInterface *facade = CGlobalInstance::getInterface();
    if (facade == nullptr) {
        return;
    }
    // The service's answer, and its message when it refuses, arrive inside
    // this call. The meeting id stays until a commit succeeded, so a second
    // Commit after a refused edit still edits that meeting.
    if (facade->CreateConference(result.request) != 0) {
        return;
    }
    m_meetingId.clear();
    emit sigReserveConferenceSuccess();
    close();
}

void ReservationMeetWidget::setEditConference(const conference_item &item)
{
    m_meetingId = item.mConferenceId;
    const QString title = QString::fromStdString(item.title);
    // A title the service holds stays whole, also one longer than can be typed.
    ui->edtMeetSubject->setMaxLength(std::max(ReservationForm::kSubjectMaxLength, title.size()));
    ui->edtMeetSubject->setText(title);
    ui->edtMeetPassword->setText(QString::fromStdString(item.meetPassword));
    ui->edtModeratorPassword->setText(QString::fromStdString(item.ownerPassword));

    ReservationForm::Loaded loaded;
    loaded.title = title;
    loaded.lengthTime = item.lengthTime;
    loaded.hours = static_cast<int>(item.lengthTime / 3600);
    loaded.minutes = static_cast<int>((item.lengthTime % 3600) / 60);
    // The hours reach the meeting's own length, 5 hours and more included.
    for (int hour = ui->hourComboBox->count(); hour <= loaded.hours; ++hour) {
        ui->hourComboBox->addItem(QString::number(hour));
    }
    ui->hourComboBox->setCurrentIndex(loaded.hours);
    ui->minComboBox->setCurrentIndex(loaded.minutes);

    // Milliseconds as decimal text; not a number reads as 0.
    loaded.startMillis = QString::fromStdString(item.startTime).toLongLong();
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(loaded.startMillis, Qt::LocalTime);
    loaded.startDay = start.date();
    loaded.startTime = start.toString("hh:mm");
    loaded.periodic = item.cycle == 1;
    if (loaded.periodic) {
        loaded.cycleEndDay = QString::fromStdString(item.cycleEndDay).toLongLong();
        loaded.endDay = QDateTime::fromMSecsSinceEpoch(loaded.cycleEndDay, Qt::LocalTime).date();
    }
    m_loaded = loaded;

    m_startDay = loaded.startDay;
    ui->lblDateTime->setText(dayText(m_startDay));
    rebuildTimes();
    ui->intervalComboBox->setCurrentText(loaded.startTime);

    if (loaded.periodic) {
        setFixedHeight(m_fullHeight);
        ui->priodicWidget->show();
        ui->periodicCheckBox->setChecked(true);
        m_endDay = loaded.endDay;
        ui->lblDateTime_2->setText(dayText(m_endDay));
        if (item.cycleDmy == 0) {
            ui->dailyRadioButton->setChecked(true);
        } else if (item.cycleDmy == 1) {
            ui->weeklyRadioButton->setChecked(true);
        } else {
            ui->monthlyRadioButton->setChecked(true);
        }
    } else {
        setFixedHeight(m_fullHeight - kRepeatRowsHeight);
        ui->priodicWidget->hide();
        ui->periodicCheckBox->setChecked(false);
    }
}

void ReservationMeetWidget::slotTranslatorLanguage()
{
    // The texts the form shows; the subject the user typed or loaded stays.
    const bool subjectIsDefault = ui->edtMeetSubject->text() == m_defaultSubject;
    const int hour = ui->hourComboBox->currentIndex();
    const int minute = ui->minComboBox->currentIndex();
    const QString time = ui->intervalComboBox->currentText();
    ui->retranslateUi(this);
    ui->hourComboBox->setCurrentIndex(hour);
    ui->minComboBox->setCurrentIndex(minute);
    ui->intervalComboBox->setCurrentText(time);

    setWindowTitle(tr("Reservation Meeting"));
    m_defaultSubject = ReservationForm::defaultSubject(m_userName, tr(" Reservation Meeting"));
    if (subjectIsDefault) {
        ui->edtMeetSubject->setText(m_defaultSubject);
    }
    setGlyphs();
    showDays();
    setPlaceholders();
}
