// The program's own X connection and a widget's native window, for the
// helpers that ask the X server or the window manager directly. GUI thread
// only.
#pragma once

#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

namespace X11Window {

// The program's own connection on X11, else null.
inline xcb_connection_t *connection()
{
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

// The native window of a widget that has one, else none (never creates one).
inline xcb_window_t nativeWindow(const QWidget *window)
{
    return window != nullptr && window->testAttribute(Qt::WA_WState_Created)
               ? static_cast<xcb_window_t>(window->internalWinId())
               : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// The root's child that holds `window` (the window manager's frame round it,
// or the window itself when nothing manages it); none when it is gone.
inline xcb_window_t rootChildHolding(xcb_connection_t *c, xcb_window_t window)
{
    // Window managers nest a client a few levels deep at most.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_generic_error_t *error = nullptr;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), &error);
        std::free(error);
        if (tree == nullptr) {
            return XCB_WINDOW_NONE;
        }
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root) {
            return window;
        }
        if (parent == XCB_WINDOW_NONE) {
            return XCB_WINDOW_NONE;
        }
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace X11Window
