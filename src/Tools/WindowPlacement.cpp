// Placing and stacking the program's windows (see WindowPlacement.h).
#include "WindowPlacement.h"

#include "CGlobalInstance.h"
#include "DockGeometry.h"
#include "WindowLayers.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

void keepAbove(QWidget *companion, QWidget *owner)
{
    if (companion == nullptr || owner == nullptr) {
        return;
    }
    owner->winId();
    WindowLayers::keepAbove(companion, owner->windowHandle());
}

void setFrameGeometry(QWidget *window, const QRect &frame)
{
    const QRect client = window->geometry();
    const QRect current = window->frameGeometry();
    window->setGeometry(frame.adjusted(client.left() - current.left(), client.top() - current.top(),
                                       client.right() - current.right(), client.bottom() - current.bottom()));
}

QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window != nullptr ? window->screen() : nullptr;
    return screen != nullptr ? screen->availableGeometry() : CGlobalInstance::getAvailableRect();
}

void placeDialog(QWidget *dialog, QWidget *above, const QWidget *over)
{
    if (dialog == nullptr) {
        return;
    }
    // A plain window is nobody's transient on X11; a dialog is.
    if (above != nullptr) {
        dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    }
    if (over != nullptr) {
        // The size it opens with: its layout's minimum applied.
        if (QLayout *layout = dialog->layout()) {
            layout->activate();
        }
        const QSize frameSize = dialog->size() + (over->frameGeometry().size() - over->size());
        // Moved before its native window exists, the position is the
        // frame's once the window manager has framed it.
        dialog->move(DockGeometry::centredOver(over->frameGeometry(), frameSize, availableArea(over)));
    }
    keepAbove(dialog, above);
}

} // namespace WindowPlacement
