// Floating windows on an X11 desktop (see WindowLayers.h). GUI thread only.
#include "WindowLayers.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace WindowLayers {

namespace {

// The program's own connection on X11, else null.
xcb_connection_t *connection()
{
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

// The native window of a widget that has one, else 0 (never creates one).
xcb_window_t nativeWindow(const QWidget *window)
{
    return window != nullptr && window->testAttribute(Qt::WA_WState_Created)
               ? static_cast<xcb_window_t>(window->internalWinId())
               : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c,
                                                           xcb_intern_atom(c, 0,
                                                                           static_cast<uint16_t>(std::strlen(name)),
                                                                           name),
                                                           nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// The window's client leader (WM_CLIENT_LEADER, which Qt sets on every window
// of the program), else none.
xcb_window_t clientLeader(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_atom_t name = atom(c, "WM_CLIENT_LEADER");
    if (name == XCB_ATOM_NONE) {
        return XCB_WINDOW_NONE;
    }
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c,
                                                             xcb_get_property(c, 0, window, name, XCB_ATOM_WINDOW, 0,
                                                                              1),
                                                             nullptr);
    xcb_window_t leader = XCB_WINDOW_NONE;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        std::memcpy(&leader, xcb_get_property_value(reply), 4);
    }
    std::free(reply);
    return leader;
}

// Whether the window that `window` is kept above, or one that window is
// kept above in turn, is minimised.
bool keptAboveMinimised(const QWidget *window)
{
    for (const QWindow *below = window->windowHandle() != nullptr ? window->windowHandle()->transientParent() : nullptr;
         below != nullptr; below = below->transientParent()) {
        if (below->windowStates() & Qt::WindowMinimized) {
            return true;
        }
    }
    return false;
}

// A window kept above another that the window manager iconified along with
// that window, and that was hidden before the window came back, keeps Qt's
// minimised state: a withdrawn window hears no end of it. Shown in it, it
// would be mapped iconic, and a window manager that iconifies a transient's
// window with it (openbox) would take the window down again: restored, the
// conference window went iconic at once as its viewer's layer showed. The
// next show drops that state, unless the window below is minimised itself
// (then it goes and comes with that window).
class StaleMinimisedGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent before the native window is mapped.
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow() && window->isMinimized() && !keptAboveMinimised(window)) {
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            }
        }
        return false;
    }
};

const char kGuardName[] = "WindowLayers::StaleMinimisedGuard";

} // namespace

void passPointerThrough(QWidget *window, bool on)
{
    xcb_connection_t *c = connection();
    const xcb_window_t id = nativeWindow(window);
    if (c == nullptr || id == XCB_WINDOW_NONE) {
        return;
    }
    // A request of an extension the server lacks would end the connection.
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (shape == nullptr || !shape->present) {
        return;
    }
    if (on) {
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, 0, nullptr);
    } else {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_PIXMAP_NONE);
    }
    xcb_flush(c);
}

QWindow *keepAbove(QWidget *window, QWindow *below)
{
    if (window == nullptr) {
        return nullptr;
    }
    window->winId(); // the window's QWindow
    QWindow *handle = window->windowHandle();
    if (handle == nullptr) {
        return nullptr;
    }
    if (window->findChild<QObject *>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly) == nullptr) {
        auto *guard = new StaleMinimisedGuard(window);
        guard->setObjectName(QLatin1String(kGuardName));
        window->installEventFilter(guard);
    }
    QWindow *before = handle->transientParent();
    if (below != handle) {
        handle->setTransientParent(below);
    }
    // Qt writes the relation when the window shows; one on screen now gets it
    // at once.
    xcb_connection_t *c = connection();
    const xcb_window_t id = nativeWindow(window);
    if (c == nullptr || id == XCB_WINDOW_NONE || !window->isVisible()) {
        return before;
    }
    xcb_window_t parent = below != nullptr && below != handle ? static_cast<xcb_window_t>(below->winId())
                                                              : clientLeader(c, id);
    if (parent == XCB_WINDOW_NONE) {
        xcb_delete_property(c, id, XCB_ATOM_WM_TRANSIENT_FOR);
    } else {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parent);
    }
    xcb_flush(c);
    return before;
}

} // namespace WindowLayers
