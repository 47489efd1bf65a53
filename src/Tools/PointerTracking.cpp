// The pointer looked at again after widgets moved (see PointerTracking.h).
#include "PointerTracking.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Set on a window while a look is on its way.
const char *const kPending = "tavroPointerRefresh";

void refreshNow(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (handle == nullptr || !window->isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    const QPoint global = QCursor::pos();
    if (QApplication::topLevelAt(global) != window) {
        return; // Qt told the window's widgets when the pointer left it
    }
    // Qt compares the widget under this move with the one under the last
    // and sends the leave and enter events between them.
    const QPointF local = handle->mapFromGlobal(global);
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton,
                     QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(handle, &move);
}

} // namespace

namespace PointerTracking {

void refreshSoon(QWidget *moved)
{
    QWidget *window = moved != nullptr ? moved->window() : nullptr;
    if (window == nullptr || !window->isVisible() || window->property(kPending).toBool()) {
        return;
    }
    window->setProperty(kPending, true);
    QTimer::singleShot(0, window, [window]() {
        window->setProperty(kPending, false);
        refreshNow(window);
    });
}

} // namespace PointerTracking
