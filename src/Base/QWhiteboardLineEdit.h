#pragma once

// The text entry of the whiteboard and of the annotation overlay: a line
// edit 300 pixels wide with the placeholder "Type here:" and a size-all
// cursor, which the mouse drags around instead of placing the caret. It
// takes the focus when created. A text that cannot go into a stanza is
// marked as it is typed (TypedText); the boards ask TypedText::accept()
// before they draw and send it. GUI thread only.

#include <QLineEdit>
#include <QPoint>

class QWhiteboardLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit QWhiteboardLineEdit(QWidget *parent = nullptr);

    // Hides the entry, empties it and puts the placeholder back.
    void reset();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_lastGlobal; // global mouse position at the last drag step
};
