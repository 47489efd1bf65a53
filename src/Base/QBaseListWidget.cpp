/*
 * Sets the shared settings of the meeting lists once in the constructor: no selection, no focus,
 * and mouse tracking.
 */
#include "QBaseListWidget.h"

QBaseListWidget::QBaseListWidget(QWidget *parent) : QListWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_MouseTracking);
}

QBaseListWidget::~QBaseListWidget() = default;
