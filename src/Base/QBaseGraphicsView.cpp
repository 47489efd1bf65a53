// GUI thread only.
#include "QBaseGraphicsView.h"

#include <QMouseEvent>

QBaseGraphicsView::QBaseGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    // Tracking delivers moves with no button held as well, but the move handler reports only those
    // with the left button down.
    setMouseTracking(true);
}

void QBaseGraphicsView::mousePressEvent(QMouseEvent *event)
{
    // The base handler is never called, so the scene receives no press, and presses of other
    // buttons are dropped.
    if (event->button() == Qt::LeftButton) {
        emit sigMousePress(event->pos());
    }
}

void QBaseGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit sigMouseRelease(event->pos());
    }
}

void QBaseGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() gives the held state; button() is NoButton for a move.
    if (event->buttons() & Qt::LeftButton) {
        emit sigMouseMove(event->pos());
    }
}

void QBaseGraphicsView::enterEvent(QEvent *)
{
    setCursor(Qt::CrossCursor);
}

void QBaseGraphicsView::leaveEvent(QEvent *)
{
    setCursor(Qt::ArrowCursor);
}
