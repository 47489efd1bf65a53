// The mini self-view: a small borderless window that stays above the
// conference window (with it, under any other program's window) and shows
// the own camera; the user drags it anywhere. The conference window starts
// and stops the render into its video area; this window never calls the
// facade itself. Lives on the GUI thread.
#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;

class QTopWidget : public QWidget {
    Q_OBJECT

public:
    explicit QTopWidget(QWidget *parent = nullptr);

    // The render target: its native window id goes to the facade.
    QWidget *getVideoArea() const { return m_videoArea; }
    // True shows the placeholder instead of the video.
    void setMuted(bool muted);
    bool isMuted() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_videoArea;  // child
    QLabel *m_placeholder; // child
    bool m_pressed = false;
    QPoint m_dragOffset; // cursor position - window position while dragging
};
