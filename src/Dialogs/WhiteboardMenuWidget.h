// The tool palette of the annotation layer: clear, text, line and eraser
// tools, eight colours, four pen sizes and exit, in a narrow frameless
// always-on-top window that the mouse drags by any part that is not a
// button. A top-level window owned by its layer. Lives on the GUI thread.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class QToolButton;

class WhiteboardMenuWidget : public QWidget {
    Q_OBJECT

public:
    explicit WhiteboardMenuWidget(QWidget *parent = nullptr);

    QToolButton *button(const char *objectName) const;

signals:
    void sigColor(QString color);
    void sigWorkMode(int mode);
    void sigPenSize(int size);
    void sigExit();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_lastGlobal; // global mouse position at the last drag step
};
