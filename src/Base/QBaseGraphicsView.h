#pragma once

// A graphics view that reports the left mouse button instead of handing the
// mouse to its scene: press, move while held and release, each with the
// position in view coordinates. Scene items are never moved or selected by
// the mouse. A cross cursor inside, the arrow outside. GUI thread only.

#include <QGraphicsView>
#include <QPoint>

class QBaseGraphicsView : public QGraphicsView {
    Q_OBJECT

public:
    explicit QBaseGraphicsView(QWidget *parent = nullptr);

signals:
    void sigMousePress(QPoint point);
    void sigMouseMove(QPoint point);
    void sigMouseRelease(QPoint point);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
