#include "tavro_test_support/xcb_frames.h"

#include <cstdlib>
#include <vector>

namespace tavro_test {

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

} // namespace tavro_test
