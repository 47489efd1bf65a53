// Placing and stacking the program's windows (see WindowPlacement.h).
#include "WindowPlacement.h"

#include "CGlobalInstance.h"
#include "DockGeometry.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

void keepAbove(QWidget *companion, QWidget *owner)
{
    if (companion == nullptr || owner == nullptr) {
        return;
    }
    companion->winId();
    owner->winId();
    if (QWindow *handle = companion->windowHandle()) {
        handle->setTransientParent(owner->windowHandle());
    }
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

void centreOver(QWidget *dialog, const QWidget *owner)
{
    if (dialog == nullptr || owner == nullptr) {
        return;
    }
    QSize frameSize = dialog->frameGeometry().size();
    if (!dialog->isVisible()) {
        // The size it opens with: its layout's minimum applied.
        if (QLayout *layout = dialog->layout()) {
            layout->activate();
        }
        frameSize = dialog->size() + (owner->frameGeometry().size() - owner->size());
    }
    dialog->move(DockGeometry::centredOver(owner->frameGeometry(), frameSize, availableArea(owner)));
}

} // namespace WindowPlacement
