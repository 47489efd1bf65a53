// GUI thread only.
#include "QBaseWidget.h"

#include <QMouseEvent>

QBaseWidget::QBaseWidget(QWidget *parent) : QWidget(parent) {}

// The base handler is skipped, so the release stays accepted and does not reach the parent.
void QBaseWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit sigClicked();
    }
}
