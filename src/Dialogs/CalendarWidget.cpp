#include "CalendarWidget.h"
#include "ui_CalendarWidget.h"

#include "CGlobalInstance.h"

#include <QCursor>
#include <QLocale>
#include <QTimer>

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

    m_closeTimer = new QTimer(this);
    m_closeTimer->setInterval(kCloseCheckMs);
    connect(m_closeTimer, &QTimer::timeout, this, &CalendarWidget::onCloseCheck);
    m_closeTimer->start();
}

CalendarWidget::~CalendarWidget()
{
    m_closeTimer->stop();
    delete ui;
}

void CalendarWidget::applyLocale()
{
    ui->calendarWidget->setLocale(QLocale(g_language.load() == 1 ? QLocale::English : QLocale::Chinese));
}

void CalendarWidget::setMinimumDate(const QDate &date)
{
    ui->calendarWidget->setMinimumDate(date);
}

void CalendarWidget::setSelectedDate(const QDate &date)
{
    ui->calendarWidget->setSelectedDate(date);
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
    // Its own place on the screen, whatever frame or title bar the window
    // around it has.
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

void CalendarWidget::onCloseCheck()
{
    if (isVisible() && !screenRect().contains(QCursor::pos())) {
        close();
    }
}
