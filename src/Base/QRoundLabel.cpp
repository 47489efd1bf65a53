/*
 * Clips the label's picture to the largest circle centred in it; while the picture is null, the
 * label paints as a plain QLabel. A press anywhere on it is consumed and reported as clicked.
 */
#include "QRoundLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QRoundLabel::QRoundLabel(QWidget *parent) : QLabel(parent) {}

QRoundLabel::~QRoundLabel() = default;

void QRoundLabel::setRoundPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    if (!pixmap.isNull()) {
        // A non-null picture clears the label's own text or pixmap, so nothing is drawn under the
        // circle.
        clear();
    }
    update();
}

void QRoundLabel::mousePressEvent(QMouseEvent *event)
{
    // Accepted and not passed to QLabel, so the press ends here.
    event->accept();
    emit clicked();
}

void QRoundLabel::paintEvent(QPaintEvent *event)
{
    if (m_pixmap.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Example: a 100 x 60 label gives side 60 and the circle (20, 0, 60, 60).
    const int side = qMin(width(), height());
    const QRect circle((width() - side) / 2, (height() - side) / 2, side, side);
    QPainterPath path;
    path.addEllipse(circle);
    // The clip keeps the corners of the square unpainted; antialiasing smooths the circle's edge.
    painter.setClipPath(path);
    painter.drawPixmap(circle,
                       m_pixmap.scaled(circle.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}
