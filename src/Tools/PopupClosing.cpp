// How the small pop-ups close (see PopupClosing.h).
#include "PopupClosing.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

PopupClosing::PopupClosing(QWidget *popup, int checkMs) : QObject(popup), m_popup(popup)
{
    m_check = new QTimer(this);
    m_check->setInterval(checkMs);
    connect(m_check, &QTimer::timeout, this, &PopupClosing::onCheck);
    m_popup->installEventFilter(this);
}

PopupClosing::~PopupClosing()
{
    watchApplication(false);
}

void PopupClosing::setOpener(QWidget *opener)
{
    m_opener = opener;
}

QRect PopupClosing::screenRect() const
{
    // Its own place on the screen, whatever frame or title bar the window
    // around it has.
    return QRect(m_popup->mapToGlobal(QPoint(0, 0)), m_popup->size());
}

void PopupClosing::onCheck()
{
    if (!m_popup->isVisible()) {
        return;
    }
    if (screenRect().contains(QCursor::pos())) {
        m_pointerWasOver = true;
    } else if (m_pointerWasOver) {
        m_popup->close();
    }
}

void PopupClosing::watchApplication(bool watch)
{
    if (watch == m_watching) {
        return;
    }
    m_watching = watch;
    if (watch) {
        qApp->installEventFilter(this);
        m_check->start();
    } else {
        qApp->removeEventFilter(this);
        m_check->stop();
    }
}

bool PopupClosing::holds(const QWidget *window) const
{
    return window != nullptr && (window == m_popup->window() || (!m_opener.isNull() && window == m_opener->window()));
}

bool PopupClosing::isOwnPress(const QWidget *target, const QPoint &at) const
{
    const auto inside = [&](const QWidget *widget) {
        if (widget == nullptr) {
            return false;
        }
        if (target == widget || widget->isAncestorOf(target)) {
            return true;
        }
        // A press that a widget leaves to its parents reaches them too (the
        // press on a row that showed the pop-up, after the row).
        return target->isAncestorOf(widget) && widget->rect().contains(widget->mapFrom(target, at));
    };
    // A menu that the pop-up opened (the calendar's month list) is its own
    // too.
    return inside(m_popup) || inside(m_opener.data()) || target->window()->windowType() == Qt::Popup;
}

bool PopupClosing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup) {
        switch (event->type()) {
        case QEvent::Show:
            m_pointerWasOver = false;
            watchApplication(true);
            break;
        case QEvent::Hide:
            watchApplication(false);
            break;
        case QEvent::Enter:
            m_pointerWasOver = true;
            break;
        default:
            break;
        }
    }
    if (!m_watching || !m_popup->isVisible()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *target = qobject_cast<QWidget *>(watched);
        if (target != nullptr && !isOwnPress(target, static_cast<QMouseEvent *>(event)->pos())) {
            m_popup->close();
        }
        break;
    }
    case QEvent::KeyPress: {
        // Escape in a window that holds it; other windows keep their keys.
        auto *target = qobject_cast<QWidget *>(watched);
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && target != nullptr && holds(target->window())) {
            m_popup->close();
            return true;
        }
        break;
    }
    case QEvent::Hide:
    case QEvent::WindowStateChange: {
        // The window beside it goes away (minimised, hidden for a meeting or
        // at log-out): so does the pop-up.
        auto *window = qobject_cast<QWidget *>(watched);
        if (window != nullptr && window != m_popup && window->isWindow() && holds(window) &&
            (window->isMinimized() || !window->isVisible())) {
            m_popup->close();
        }
        break;
    }
    case QEvent::WindowDeactivate: {
        // The newly active window is already known: focus going from one
        // window that holds it to the other (the card and the list beside
        // it), or to a message that one of them put up, keeps it.
        auto *window = qobject_cast<QWidget *>(watched);
        QWidget *active = QApplication::activeWindow();
        if (window != nullptr && window->isWindow() && holds(window) && !holds(active) &&
            (active == nullptr || !active->isModal())) {
            m_popup->close();
        }
        break;
    }
    default:
        break;
    }
    return false;
}
