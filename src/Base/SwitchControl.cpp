// GUI thread only.
#include "SwitchControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SwitchControl::SwitchControl(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(m_nHeight);
    connect(&m_timer, &QTimer::timeout, this, &SwitchControl::onTimeout);
}

double SwitchControl::restingThumbX(bool checked, int width)
{
    return checked ? width - 24 / 2 - 1 : 24 / 2;
}

void SwitchControl::setToggle(bool checked)
{
    m_checked = checked;
    m_timer.start(5);
}

QSize SwitchControl::sizeHint() const
{
    return minimumSizeHint();
}

QSize SwitchControl::minimumSizeHint() const
{
    return QSize(2 * (m_nHeight + m_nMargin), m_nHeight + 2 * m_nMargin);
}

void SwitchControl::mousePressEvent(QMouseEvent *event)
{
    if (isEnabled() && (event->buttons() & Qt::LeftButton)) {
        event->accept();
    } else {
        event->ignore();
    }
}

void SwitchControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->type() != QEvent::MouseButtonRelease || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_checked = !m_checked;
    emit toggled(m_checked);
    m_timer.start(10);
}

void SwitchControl::onTimeout()
{
    // One pixel per tick towards the resting place of the state; a thumb
    // already past it (a narrower switch) jumps there.
    const double target = restingThumbX(m_checked, width());
    if (m_checked) {
        m_nX += 1;
        if (m_nX >= target) {
            m_nX = target;
            m_timer.stop();
        }
    } else {
        m_nX -= 1;
        if (m_nX <= target) {
            m_nX = target;
            m_timer.stop();
        }
    }
    update();
}

void SwitchControl::resizeEvent(QResizeEvent *event)
{
    // The thumb rests where the state says, so a switch built on, or one
    // resized while on, shows its thumb at the right.
    m_timer.stop();
    m_nX = restingThumbX(m_checked, width());
    m_nY = m_nHeight / 2;
    QWidget::resizeEvent(event);
}

void SwitchControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath track;
    track.addRoundedRect(QRectF(m_nMargin, m_nMargin, width() - 2 * m_nMargin, height() - 2 * m_nMargin), m_radius,
                         m_radius);
    painter.setBrush(isEnabled() && m_checked ? m_checkedColor : m_disabledColor);
    painter.drawPath(track);

    painter.setBrush(m_thumbColor);
    painter.drawEllipse(QRectF(m_nX - m_nHeight / 2 + 1, m_nY - m_nHeight / 2, height(), height()));
}
