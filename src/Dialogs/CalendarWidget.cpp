#include "CalendarWidget.h"
#include "ui_CalendarWidget.h"

#include "CGlobalInstance.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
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
    if (m_watching) {
        qApp->removeEventFilter(this);
    }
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
    if (!isVisible()) {
        return;
    }
    if (screenRect().contains(QCursor::pos())) {
        m_pointerWasOver = true;
    } else if (m_pointerWasOver) {
        close();
    }
}

void CalendarWidget::enterEvent(QEvent *event)
{
    m_pointerWasOver = true;
    QWidget::enterEvent(event);
}

void CalendarWidget::showEvent(QShowEvent *event)
{
    m_pointerWasOver = false;
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    QWidget::showEvent(event);
}

void CalendarWidget::hideEvent(QHideEvent *event)
{
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
    QWidget::hideEvent(event);
}

bool CalendarWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (!isVisible()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *target = qobject_cast<QWidget *>(watched);
        // Presses in the pop-up, or in a menu that it opened (the month
        // list), are its own.
        if (target != nullptr && target != this && !isAncestorOf(target) &&
            target->window()->windowType() != Qt::Popup) {
            close();
        }
        break;
    }
    case QEvent::KeyPress: {
        // Escape in the window that holds it; other windows keep their keys.
        auto *target = qobject_cast<QWidget *>(watched);
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && target != nullptr &&
            target->window() == window()) {
            close();
            return true;
        }
        break;
    }
    case QEvent::WindowDeactivate:
        if (watched == window()) {
            close();
        }
        break;
    default:
        break;
    }
    return false;
}
