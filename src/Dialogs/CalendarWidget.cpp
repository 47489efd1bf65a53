/*
 * Builds the date pop-up from its form and makes it frameless. A clicked day is sent out through
 * sigSelectedDate and then closes the pop-up. A PopupClosing child, made with a 1000 ms check
 * interval, answers screenRect and pointerWasOver. The opener sets the minimum date, then the
 * selected date, then the show position; setShowPosition applies the interface locale again, so a
 * language chosen after construction shows in the day and month names.
 */
#include "CalendarWidget.h"
#include "ui_CalendarWidget.h"

#include "CGlobalInstance.h"
#include "PopupClosing.h"

#include <QLocale>

namespace {
constexpr int kCloseCheckMs = 1000;
}

CalendarWidget::CalendarWidget(QWidget *parent) : QWidget(parent), ui(new Ui::CalendarWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    applyLocale();
    connect(ui->calendarWidget, &QCalendarWidget::clicked, this, [this](const QDate &date) {
        emit sigSelectedDate(date);
        close();
    });

    m_closing = new PopupClosing(this, kCloseCheckMs);
}

CalendarWidget::~CalendarWidget()
{
    delete ui;
}

void CalendarWidget::applyLocale()
{
    // The day and month names of the texts in force, not of a language
    // chosen since the start.
    ui->calendarWidget->setLocale(CGlobalInstance::interfaceLocale());
}

void CalendarWidget::setMinimumDate(const QDate &date)
{
    ui->calendarWidget->setMinimumDate(date);
}

void CalendarWidget::setSelectedDate(const QDate &date)
{
    ui->calendarWidget->setSelectedDate(date);
    // Reads the selection back because the calendar keeps it inside its minimum date, so the page
    // turned to is that of the day really marked; this is why setMinimumDate must come first.
    const QDate shown = ui->calendarWidget->selectedDate();
    ui->calendarWidget->setCurrentPage(shown.year(), shown.month());
}

void CalendarWidget::setShowPosition(int x, int y)
{
    applyLocale();
    m_showPosition = QPoint(x, y);
}

QRect CalendarWidget::screenRect() const
{
    return m_closing->screenRect();
}

bool CalendarWidget::pointerWasOver() const
{
    return m_closing->pointerWasOver();
}
