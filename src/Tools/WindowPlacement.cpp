// Placing and stacking the program's windows (see WindowPlacement.h).
#include "WindowPlacement.h"

#include "CGlobalInstance.h"
#include "DockGeometry.h"
#include "WindowLayers.h"
#include "X11Window.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

namespace WindowPlacement {

namespace {

using X11Window::connection;
using X11Window::nativeWindow;
using X11Window::rootChildHolding;

bool viewable(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(c,
                                                                                    xcb_get_window_attributes(c,
                                                                                                              window),
                                                                                    nullptr);
    const bool result = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return result;
}

// ICCCM's WM_HINTS: nine 32-bit fields, the flags first; the initial state
// is the third, read when the flag StateHint is set.
constexpr uint32_t kStateHint = 1u << 1;
constexpr uint32_t kNormalState = 1;
constexpr int kHintsFields = 9;

// Makes the window's next map a normal one: an iconic initial state that its
// WM_HINTS ask for becomes the normal state, the other hints unchanged.
void askNormalStart(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c,
                                                             xcb_get_property(c, 0, window, XCB_ATOM_WM_HINTS,
                                                                              XCB_ATOM_WM_HINTS, 0, kHintsFields),
                                                             nullptr);
    if (reply == nullptr) {
        return;
    }
    uint32_t hints[kHintsFields] = {};
    const int length = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
    if (length >= 3) {
        const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < length && i < kHintsFields; ++i) {
            hints[i] = value[i];
        }
    }
    std::free(reply);
    if (length < 3 || !(hints[0] & kStateHint) || hints[2] == kNormalState) {
        return; // no iconic start asked
    }
    hints[2] = kNormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        static_cast<uint32_t>(length < kHintsFields ? length : kHintsFields), hints);
}

} // namespace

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

std::optional<QPoint> frameTopLeftNow(const QWidget *window)
{
    if (window == nullptr || !window->isVisible()) {
        return std::nullopt;
    }
    xcb_connection_t *c = connection();
    const xcb_window_t id = nativeWindow(window);
    if (c == nullptr || id == XCB_WINDOW_NONE) {
        return window->frameGeometry().topLeft();
    }
    // Not mapped yet: the window manager has not placed it.
    if (!viewable(c, id)) {
        return std::nullopt;
    }
    const xcb_window_t top = rootChildHolding(c, id);
    if (top == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
    if (geometry == nullptr) {
        return std::nullopt;
    }
    const QPoint topLeft(geometry->x, geometry->y);
    std::free(geometry);
    return topLeft;
}

void showNormalState(QWidget *window)
{
    if (window == nullptr) {
        return;
    }
    if (window->isVisible() && window->isMinimized() && WindowLayers::askNormalState(window)) {
        return; // Qt hears the normal state from the window manager
    }
    if (window->windowState() & Qt::WindowMinimized) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    xcb_connection_t *c = connection();
    const xcb_window_t id = nativeWindow(window);
    if (c != nullptr && id != XCB_WINDOW_NONE && !window->isVisible()) {
        askNormalStart(c, id);
    }
    window->show();
}

} // namespace WindowPlacement
