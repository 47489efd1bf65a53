// Floating windows on an X11 desktop (see WindowLayers.h). GUI thread only.
#include "WindowLayers.h"

#include "X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace WindowLayers {

namespace {

using X11Window::connection;
using X11Window::nativeWindow;
using X11Window::rootChildHolding;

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

// Asks the window manager to put a mapped window in the layer above the
// others and back (_NET_WM_STATE_ABOVE added, then removed). A window whose
// layer drops is put just above the highest window of its family (the
// windows kept above one another): a window manager that takes a window it
// maps, or raises, to the top of its layer (openbox does) leaves it there
// otherwise, over any other program's window that covers the family.
void settleInFamily(xcb_connection_t *c, xcb_window_t id)
{
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || above == XCB_ATOM_NONE) {
        return;
    }
    const auto root = static_cast<xcb_window_t>(QX11Info::appRootWindow());
    for (const std::uint32_t action : {1u /* add */, 0u /* remove */}) {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = action;
        message.data.data32[1] = above;
        message.data.data32[3] = 1; // from an application
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
    }
    xcb_flush(c);
}

// Whether a window kept above another stands with that window's family:
// every companion; not a dialog (activated, the window manager raises it
// anyway) and not a window that asks to stay on top (a message box, the
// sharer's layer and what controls it).
bool standsWithFamily(const QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    return window->isWindow() && (flags & Qt::WindowType_Mask) != Qt::Dialog && !(flags & Qt::WindowStaysOnTopHint);
}

// Whether every window that `window` is kept above, in turn, is shown: a
// window manager takes a window kept above one that is not on screen for
// nobody's, and would settle it under the active window (a notice while
// the whiteboard stands in for the conference window).
bool keptAboveShown(const QWidget *window)
{
    for (const QWindow *below = window->windowHandle() != nullptr ? window->windowHandle()->transientParent() : nullptr;
         below != nullptr; below = below->transientParent()) {
        if (!below->isVisible()) {
            return false;
        }
    }
    return true;
}

// Settles a companion in its family once it is mapped: the map goes to
// the server after the show event, so this waits for the next turn of the
// event loop.
void settleAfterMap(QWidget *window)
{
    QPointer<QWidget> shown = window;
    QMetaObject::invokeMethod(
        window,
        [shown] {
            xcb_connection_t *c = connection();
            const xcb_window_t id = nativeWindow(shown);
            if (c == nullptr || id == XCB_WINDOW_NONE || !shown->isVisible() || shown->isMinimized() ||
                !keptAboveShown(shown)) {
                return;
            }
            settleInFamily(c, id);
            // The modal dialog that the user works in (the layout manager)
            // stays above what shows while it is open: settled after it, it
            // is put on top of the family again. Only while it is active:
            // one that the window manager took for nobody's (the window it
            // is kept above was not on screen when it was mapped) would be
            // put under the active window. One that asks to stay on top (a
            // message box) is left there.
            QWindow *modal = QGuiApplication::modalWindow();
            if (modal != nullptr && modal != shown->windowHandle() && modal == QGuiApplication::focusWindow() &&
                modal->isVisible() && modal->handle() != nullptr && !(modal->flags() & Qt::WindowStaysOnTopHint)) {
                settleInFamily(c, static_cast<xcb_window_t>(modal->winId()));
            }
        },
        Qt::QueuedConnection);
}

// A window kept above another that the window manager iconified along with
// that window, and that was hidden before the window came back, keeps Qt's
// minimised state: a withdrawn window hears no end of it. Shown in it, it
// would be mapped iconic, and a window manager that iconifies a transient's
// window with it (openbox) would take the window down again: restored, the
// conference window went iconic at once as its viewer's layer showed. The
// next show drops that state, unless the window below is minimised itself
// (then it goes and comes with that window). A companion's every show also
// settles it in its family once it is mapped.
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
            if (standsWithFamily(window) && !keptAboveMinimised(window)) {
                settleAfterMap(window);
            }
        }
        return false;
    }
};

const char kGuardName[] = "WindowLayers::StaleMinimisedGuard";

// The program's window with this native window, if any.
QWindow *windowWithId(xcb_window_t id)
{
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->handle() != nullptr && static_cast<xcb_window_t>(window->winId()) == id) {
            return window;
        }
    }
    return nullptr;
}

// Whether the server has `id` mapped now (whatever the events not yet read
// say).
bool mappedNow(xcb_connection_t *c, xcb_window_t id)
{
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id),
                                                                               nullptr);
    const bool mapped = reply != nullptr && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

// Whether the modal window `modal` blocks `window`: all the program's
// windows but the dialog and those it owns, or (modal to its window alone)
// the windows it is kept above.
bool blockedBy(const QWindow *window, const QWindow *modal)
{
    for (const QWindow *up = window; up != nullptr; up = up->transientParent()) {
        if (up == modal) {
            return false;
        }
    }
    if (modal->modality() == Qt::ApplicationModal) {
        return true;
    }
    for (const QWindow *below = modal->transientParent(); below != nullptr; below = below->transientParent()) {
        if (below == window) {
            return true;
        }
    }
    return false;
}

// Qt hears that one of its windows went away, or came back, only when it
// reads the X events that say so, and a busy program reads them late.
// Meanwhile it acts on what it last knew: a focus change on a window that a
// modal dialog blocks hands the activation on to the dialog (at once, or,
// while Qt has the dialog unmapped, when it next reads that the dialog was
// mapped), and the news that a window was mapped carries out an activation
// asked for while it was not. Were the dialog, or that window, minimised by
// then (with the conference window it is kept above), the window manager
// would restore the whole group for it: the conference window came back by
// itself just after the user minimised it. So a focus change on a blocked
// window is dropped while the dialog is not on screen, as Qt or the server
// has it (the window manager hands the activation to a modal dialog that it
// maps), and the news of a map is dropped once the window is unmapped again
// (an activation asked for meanwhile waits for its next map).
class LateActivationFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        xcb_connection_t *c = connection();
        if (c == nullptr || type != "xcb_generic_event_t") {
            return false;
        }
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & ~0x80) {
        case XCB_MAP_NOTIFY: {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            return map->event == map->window && windowWithId(map->window) != nullptr && !mappedNow(c, map->window);
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            // Both share one layout. Qt itself passes over the changes
            // that only follow the pointer.
            const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
            QWindow *modal = QGuiApplication::modalWindow();
            if (focus->detail == XCB_NOTIFY_DETAIL_POINTER || modal == nullptr || modal->handle() == nullptr) {
                return false;
            }
            QWindow *window = windowWithId(focus->event);
            return window != nullptr && blockedBy(window, modal) &&
                   (!modal->isExposed() || !mappedNow(c, static_cast<xcb_window_t>(modal->winId())));
        }
        default:
            return false;
        }
    }
};

// Installed once for the running application.
void filterLateActivations()
{
    static QPointer<QCoreApplication> installedIn;
    // Never deleted: an application's filters go with it.
    static auto *filter = new LateActivationFilter;
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr || installedIn == app || connection() == nullptr) {
        return;
    }
    app->installNativeEventFilter(filter);
    installedIn = app;
}

// One walk down from the root along the windows that hold the pointer; false
// when a window went between two requests (the server answered an error).
bool walkToPointer(xcb_connection_t *c, xcb_window_t root, PointerTarget &target)
{
    xcb_window_t at = root;
    xcb_window_t topLevel = XCB_WINDOW_NONE; // the root's child under the pointer
    QPoint rootPos;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_generic_error_t *error = nullptr;
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, at), &error);
        std::free(error);
        if (reply == nullptr) {
            return false;
        }
        const bool sameScreen = reply->same_screen != 0;
        const xcb_window_t child = reply->child;
        if (at == root) {
            rootPos = QPoint(reply->root_x, reply->root_y);
        }
        std::free(reply);
        if (!sameScreen) {
            target.kind = PointerTarget::Desktop;
            return true;
        }
        if (child == XCB_WINDOW_NONE) {
            break;
        }
        if (at == root) {
            topLevel = child;
        }
        // Going down from the root, the first of the program's windows met
        // is a top-level one (a native child lies inside it).
        if (QWindow *window = windowWithId(child)) {
            target.kind = PointerTarget::Program;
            target.window = window;
            return true;
        }
        at = child;
    }
    if (topLevel == XCB_WINDOW_NONE) {
        target.kind = PointerTarget::Desktop;
        return true;
    }
    // Not over a window of the program: over the frame round one (its title
    // bar, its border), or over another program's window.
    target.kind = PointerTarget::OtherProgram;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || window->handle() == nullptr || window->frameMargins().isNull()) {
            continue;
        }
        const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
        if (!window->frameGeometry().contains(rootPos / ratio)) {
            continue;
        }
        if (rootChildHolding(c, static_cast<xcb_window_t>(window->winId())) == topLevel) {
            target.kind = PointerTarget::Frame;
            target.window = window;
            break;
        }
    }
    return true;
}

// The position of the root's child that holds `window` among the root's
// children, bottom first; -1 when it is not there.
int stackingIndex(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_window_t holder = rootChildHolding(c, window);
    if (holder == XCB_WINDOW_NONE) {
        return -1;
    }
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, QX11Info::appRootWindow()), nullptr);
    if (tree == nullptr) {
        return -1;
    }
    int index = -1;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (children[i] == holder) {
            index = i;
            break;
        }
    }
    std::free(tree);
    return index;
}

} // namespace

bool stackedAbove(const QWidget *window, const QWidget *below)
{
    xcb_connection_t *c = connection();
    const xcb_window_t id = nativeWindow(window);
    const xcb_window_t belowId = nativeWindow(below);
    if (c == nullptr || id == XCB_WINDOW_NONE || belowId == XCB_WINDOW_NONE || !window->isVisible() ||
        !below->isVisible()) {
        return false;
    }
    const int index = stackingIndex(c, id);
    const int belowIndex = stackingIndex(c, belowId);
    return index >= 0 && belowIndex >= 0 && index > belowIndex;
}

void settleAfterShown(QWidget *window)
{
    if (window == nullptr || !window->isVisible() || window->isMinimized()) {
        return;
    }
    if (connection() == nullptr) {
        window->raise();
        return;
    }
    if (standsWithFamily(window) && !keptAboveMinimised(window)) {
        settleAfterMap(window);
    }
}

void stackAbove(QWidget *window, const std::vector<QWidget *> &below)
{
    if (window == nullptr || !window->isVisible() || window->isMinimized()) {
        return;
    }
    xcb_connection_t *c = connection();
    if (c == nullptr) {
        window->raise();
        return;
    }
    const xcb_window_t id = nativeWindow(window);
    const bool under = std::any_of(below.begin(), below.end(), [window](const QWidget *other) {
        return other != nullptr && other->isVisible() && nativeWindow(other) != XCB_WINDOW_NONE &&
               !stackedAbove(window, other);
    });
    if (id == XCB_WINDOW_NONE || !under || keptAboveMinimised(window)) {
        return; // mapped now, it would bring a minimised family back
    }
    settleInFamily(c, id);
}

PointerTarget pointerTarget()
{
    PointerTarget target;
    xcb_connection_t *c = connection();
    if (c == nullptr) {
        return target;
    }
    target.kind = PointerTarget::Unknown;
    const auto root = static_cast<xcb_window_t>(QX11Info::appRootWindow());
    // A window that goes while the walk asks about it (another program's
    // closing) makes the server answer an error: the walk starts again from
    // the root, once; after a second failure the target stays unknown.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PointerTarget found;
        if (walkToPointer(c, root, found)) {
            return found;
        }
    }
    return target;
}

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
    filterLateActivations();
    if (window->findChild<QObject *>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly) == nullptr) {
        auto *guard = new StaleMinimisedGuard(window);
        guard->setObjectName(QLatin1String(kGuardName));
        window->installEventFilter(guard);
        // Asked while it shows (from its own show event), it missed the
        // guard this time.
        if (window->isVisible() && standsWithFamily(window)) {
            settleAfterMap(window);
        }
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

bool askNormalState(QWidget *window)
{
    xcb_connection_t *c = connection();
    const xcb_window_t id = nativeWindow(window);
    if (c == nullptr || id == XCB_WINDOW_NONE || !window->isVisible()) {
        return false;
    }
    xcb_map_window(c, id);
    xcb_flush(c);
    return true;
}

void bringBack(QWidget *window)
{
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        // Asked of the window manager, which then tells Qt the state it
        // gives. After showNormal() Qt would still hold "minimised" as the
        // last state it heard, and take a minimise that it reads late (the
        // user's, right after this) for no change: the window would be
        // minimised while the program took it for shown.
        if (!askNormalState(window)) {
            window->showNormal();
        }
    } else {
        window->show();
        window->activateWindow();
    }
    window->raise();
}

} // namespace WindowLayers
