// The program's own X connection and a widget's native window, for the
// helpers that ask the X server or the window manager directly. GUI thread
// only.
#pragma once

#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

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

} // namespace X11Window
