// GUI thread only.
#include "QWhiteboardLineEdit.h"

#include "TypedText.h"

#include <QMouseEvent>

namespace {
const char kPlaceholder[] = "Type here:";
}

QWhiteboardLineEdit::QWhiteboardLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(kPlaceholder);
    setCursor(Qt::SizeAllCursor);
    setFixedWidth(300);
    setFocus();
    // The text goes to the room in a stanza.
    TypedText::watch(this);
}

// The position is kept, so the next time the entry is shown it appears where it was last dragged.
void QWhiteboardLineEdit::reset()
{
    hide();
    clear();
    setPlaceholderText(kPlaceholder);
}

// The press is not passed on to QLineEdit, so a click starts a drag instead of placing the caret.
void QWhiteboardLineEdit::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_lastGlobal = event->globalPos();
}

void QWhiteboardLineEdit::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void QWhiteboardLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        return;
    }
    // Moves by the pointer's global change since the last step. For example, a pointer going from
    // (100,50) to (104,47) moves the entry 4 px right and 3 px up.
    move(pos() + event->globalPos() - m_lastGlobal);
    m_lastGlobal = event->globalPos();
}
