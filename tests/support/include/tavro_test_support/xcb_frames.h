// Top-level windows as the window manager keeps them, seen through an
// XcbView's connection from outside the program: the frame that it puts
// around a window (title bar and borders), where that frame lies, how the
// frames stack, and which one the pointer is over. Positions that a user
// sees are those of the frames.
#pragma once

#include "tavro_test_support/xcb_view.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace tavro_test {

struct RootRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const RootRect &other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const RootRect &other) const { return !(*this == other); }
};

// The root's child that holds `window`: the window manager's frame around
// it, or the window itself when it is not managed; none when it is gone.
std::optional<xcb_window_t> frameOf(XcbView &view, xcb_window_t window);

// A window's outer rectangle on the root, its X border included.
std::optional<RootRect> outerRect(XcbView &view, xcb_window_t window);

// Where the frame around `window` lies; none when it is gone.
std::optional<RootRect> frameRect(XcbView &view, xcb_window_t window);

// The position of the frame around `window` among the root's children,
// bottom first; -1 when it is not there.
int stackingIndex(XcbView &view, xcb_window_t window);

// The root's child that the pointer is over; XCB_WINDOW_NONE for none.
xcb_window_t topLevelUnderPointer(XcbView &view);

// A client window's state as the window manager wrote it (WM_STATE): 1
// normal, 3 iconic; none while it is withdrawn.
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;
std::optional<std::uint32_t> wmState(XcbView &view, xcb_window_t window);

// Asks the window manager, as a user does, to iconify a client window (what
// the title bar's button does: ICCCM's WM_CHANGE_STATE) or to activate it
// (what a window list or a pager does: _NET_ACTIVE_WINDOW from a pager).
void requestIconify(XcbView &view, xcb_window_t window);
void requestActivate(XcbView &view, xcb_window_t window);

// Returns once the window manager has handled what reached it before: what
// this connection sent, and what another client had sent when the server
// answered that client last. False when it did not answer within the shared
// limit (kWaitLimit).
bool syncWithWindowManager(XcbView &view);

// Sends the client that made `window` a FocusOut on it, as the server would
// when the input focus leaves it.
void sendFocusOut(XcbView &view, xcb_window_t window);

} // namespace tavro_test
