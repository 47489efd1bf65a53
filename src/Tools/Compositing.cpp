// GUI thread only.
#include "Compositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Compositing {

bool managerRunning()
{
    // Only X11 has this selection; on other platforms no connection is opened.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false;
    }
    int screen = 0;
    // A separate connection to the default display; screen receives its default screen number,
    // which names the selection.
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    bool running = false;
    if (xcb_connection_has_error(connection) == 0) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        // only_if_exists is 1, so no atom is created. If no client has interned the name, the
        // reply holds XCB_ATOM_NONE and no manager is reported.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection,
                                                              xcb_intern_atom(connection, 1,
                                                                              static_cast<uint16_t>(name.size()),
                                                                              name.constData()),
                                                              nullptr);
        if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
            xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(connection,
                                                                                   xcb_get_selection_owner(connection,
                                                                                                           atom->atom),
                                                                                   nullptr);
            running = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
            // xcb replies are allocated with malloc and belong to the caller; free() accepts the
            // null that a failed request returns.
            std::free(owner);
        }
        std::free(atom);
    }
    // xcb_connect() returns a connection object even on error, and that object must still be
    // disconnected.
    xcb_disconnect(connection);
    return running;
}

} // namespace Compositing
