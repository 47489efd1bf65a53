// The mini self-view (see QTopWidget.h).
#include "QTopWidget.h"
#include "ResourceImages.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

QTopWidget::QTopWidget(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setStyleSheet("background:black;");
    // The size is fixed, so the children are placed by hand: the video fills it and the
    // placeholder sits in the middle.
    setFixedSize(320, 180);

    m_videoArea = new QWidget(this);
    m_videoArea->setGeometry(0, 0, 320, 180);
    m_videoArea->show();

    m_placeholder = new QLabel(this);
    m_placeholder->setFixedSize(60, 60);
    // Centred: (320 - 60) / 2 = 130 and (180 - 60) / 2 = 60.
    m_placeholder->move(130, 60);
    m_placeholder->setPixmap(ResourceImages::pixmap(QStringLiteral(":/icons/no_video")));
    m_placeholder->hide();
}

void QTopWidget::setMuted(bool muted)
{
    m_placeholder->setVisible(muted);
    m_videoArea->setVisible(!muted);
}

bool QTopWidget::isMuted() const
{
    // isHidden follows setMuted even before the window is shown, unlike isVisible.
    return m_videoArea->isHidden();
}

void QTopWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    // The offset is cursor minus window position; each move keeps the cursor at the same point of
    // the window.
    m_dragOffset = event->globalPos() - pos();
}

void QTopWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && event->buttons() != Qt::NoButton) {
        move(event->globalPos() - m_dragOffset);
        // Taken again after the move, in case the system placed the window elsewhere than asked.
        m_dragOffset = event->globalPos() - pos();
    }
}

void QTopWidget::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_pressed = false;
}
