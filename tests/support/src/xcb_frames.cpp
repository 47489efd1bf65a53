/*
 * Finds and acts on the window-manager frames around client windows, through an XcbView's
 * connection. frameOf climbs the window tree to the root's direct child, and frameRect and
 * stackingIndex build on it to give that frame's outer rectangle in root coordinates and its place
 * in the root's child list. Other helpers read WM_STATE, ask the manager to iconify or activate a
 * window with client messages to the root, or send a synthetic FocusOut. syncWithWindowManager
 * waits until the manager has handled earlier requests by sending a frame-extents request about a
 * throwaway window. Each xcb reply is freed once its fields are copied out.
 */
#include "tavro_test_support/xcb_frames.h"

#include "tavro_test_support/wait.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavro_test {

// Climbs one parent per tree query until the parent is the root and returns the window just below
// it, so a direct child of the root is its own frame. A failed query, the root itself (its parent
// is none) or more than 16 levels give none.
std::optional<xcb_window_t> frameOf(XcbView &view, xcb_window_t window)
{
    xcb_connection_t *c = view.connection();
    const xcb_window_t root = view.screen()->root;
    // Window managers nest a client a few levels deep at most.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root) {
            return window;
        }
        if (parent == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        window = parent;
    }
    return std::nullopt;
}

// Geometry gives the inside size and the border width, and the translated origin is the inside
// corner. Adding the border on each side and moving the origin back by it gives the outer box. For
// example, a 100x50 window with a 2-pixel border whose inside corner is at (10,20) gives x=8,
// y=18, width 104 and height 54.
std::optional<RootRect> outerRect(XcbView &view, xcb_window_t window)
{
    xcb_connection_t *c = view.connection();
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (g == nullptr) {
        return std::nullopt;
    }
    const int border = g->border_width;
    RootRect rect;
    rect.width = g->width + 2 * border;
    rect.height = g->height + 2 * border;
    std::free(g);
    const auto origin = view.rootOrigin(window);
    if (!origin) {
        return std::nullopt;
    }
    rect.x = origin->first - border;
    rect.y = origin->second - border;
    return rect;
}

std::optional<RootRect> frameRect(XcbView &view, xcb_window_t window)
{
    const auto frame = frameOf(view, window);
    return frame ? outerRect(view, *frame) : std::nullopt;
}

// The root's children come from QueryTree in bottom-to-top stacking order, so a larger index means
// higher in the stack. The result is -1 when there is no frame or the frame is not among them.
int stackingIndex(XcbView &view, xcb_window_t window)
{
    const auto frame = frameOf(view, window);
    if (!frame) {
        return -1;
    }
    const std::vector<xcb_window_t> order = view.children(view.screen()->root);
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == *frame) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// This is the root's child under the pointer, which is the frame when a manager reparents. It is
// XCB_WINDOW_NONE when the query fails or the pointer is over no child.
xcb_window_t topLevelUnderPointer(XcbView &view)
{
    xcb_connection_t *c = view.connection();
    xcb_query_pointer_reply_t *p = xcb_query_pointer_reply(c, xcb_query_pointer(c, view.screen()->root), nullptr);
    if (p == nullptr) {
        return XCB_WINDOW_NONE;
    }
    const xcb_window_t child = p->child;
    std::free(p);
    return child;
}

namespace {

// With only_if_exists 0 the atom is created if it is new. XCB_ATOM_NONE comes back only when no
// reply arrives.
xcb_atom_t atomNamed(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c,
                                                           xcb_intern_atom(c, 0,
                                                                           static_cast<uint16_t>(std::strlen(name)),
                                                                           name),
                                                           nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A client message to the root about `window`, as EWMH and ICCCM ask for.
void sendToRoot(XcbView &view, xcb_window_t window, const char *type, std::uint32_t first, std::uint32_t second)
{
    xcb_connection_t *c = view.connection();
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atomNamed(c, type);
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    // The substructure-redirect and substructure-notify masks on the root reach the window
    // manager, which selects redirect there. Propagate is 0.
    xcb_send_event(c, 0, view.screen()->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    // Flushed here because no reply follows that would push the request out.
    xcb_flush(c);
}

} // namespace

// Reads the first 32-bit word of WM_STATE, which is the ICCCM state. It is none when the property
// is missing, is not format 32 or is shorter than four bytes.
std::optional<std::uint32_t> wmState(XcbView &view, xcb_window_t window)
{
    xcb_connection_t *c = view.connection();
    const xcb_atom_t name = atomNamed(c, "WM_STATE");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, name, 0, 2),
                                                             nullptr);
    std::optional<std::uint32_t> state;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(reply), 4);
        state = value;
    }
    std::free(reply);
    return state;
}

void requestIconify(XcbView &view, xcb_window_t window)
{
    sendToRoot(view, window, "WM_CHANGE_STATE", kIconicState, 0);
}

void requestActivate(XcbView &view, xcb_window_t window)
{
    // Source indication 2 marks the request as coming from a pager, which EWMH treats as a direct
    // user request.
    sendToRoot(view, window, "_NET_ACTIVE_WINDOW", 2 /* a pager */, XCB_CURRENT_TIME);
}

bool syncWithWindowManager(XcbView &view)
{
    // The window manager answers a request for frame extents with a
    // property on the window asked about, after what it received earlier.
    xcb_connection_t *c = view.connection();
    // A 1x1 window that is never mapped serves only as the subject of the request; it is destroyed
    // whether or not an answer came.
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, view.screen()->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    sendToRoot(view, probe, "_NET_REQUEST_FRAME_EXTENTS", 0, 0);
    const xcb_atom_t extents = atomNamed(c, "_NET_FRAME_EXTENTS");
    // Any non-empty _NET_FRAME_EXTENTS on the probe shows that the manager has read this far in
    // its queue. False means no answer came within kWaitLimit.
    const bool answered = waitUntil(
        [&] {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(c,
                                                                     xcb_get_property(c, 0, probe, extents,
                                                                                      XCB_ATOM_CARDINAL, 0, 4),
                                                                     nullptr);
            const bool set = reply != nullptr && xcb_get_property_value_length(reply) > 0;
            std::free(reply);
            return set;
        },
        kWaitLimit, std::chrono::milliseconds(10));
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answered;
}

// The synthetic FocusOut uses detail Nonlinear and mode Normal, as when focus moves to an
// unrelated window.
void sendFocusOut(XcbView &view, xcb_window_t window)
{
    // Every event on the wire is 32 bytes.
    char wire[32] = {};
    xcb_focus_out_event_t event{};
    event.response_type = XCB_FOCUS_OUT;
    event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    event.event = window;
    event.mode = XCB_NOTIFY_MODE_NORMAL;
    static_assert(sizeof event <= sizeof wire, "an event fits the wire");
    std::memcpy(wire, &event, sizeof event);
    // No mask: to the client that made the window.
    xcb_send_event(view.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT, wire);
    xcb_flush(view.connection());
}

} // namespace tavro_test
