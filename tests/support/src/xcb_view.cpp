/*
 * Wraps one xcb connection and offers blocking queries on windows: WM_NAME, children, geometry,
 * root-relative origin, map state and one pixel. The screen pointer is set only when the
 * connection succeeded. renders walks the whole tree under that screen's root and collects each
 * window whose name starts with "tavro-render ", and renderNamed returns the first of them with an
 * exact name. When a reply is missing, each query returns an empty value, none, or a sentinel.
 */
#include "tavro_test_support/xcb_view.h"

#include <cstdlib>
#include <functional>

namespace tavro_test {

// m_screen is assigned only on success, and renders checks it before walking the tree.
XcbView::XcbView(const char *display) : m_conn(xcb_connect(display, nullptr))
{
    if (!xcb_connection_has_error(m_conn)) {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
    }
}

XcbView::~XcbView()
{
    xcb_disconnect(m_conn);
}

// Asks for up to 256 32-bit units of WM_NAME typed STRING. A wrong type, a missing property or a
// failed query gives an empty string.
std::string XcbView::name(xcb_window_t id)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(m_conn,
                                                             xcb_get_property(m_conn, 0, id, XCB_ATOM_WM_NAME,
                                                                              XCB_ATOM_STRING, 0, 256),
                                                             nullptr);
    std::string text;
    if (reply != nullptr) {
        text.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                    static_cast<size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return text;
}

std::vector<xcb_window_t> XcbView::children(xcb_window_t id)
{
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, id), nullptr);
    if (tree != nullptr) {
        const xcb_window_t *list = xcb_query_tree_children(tree);
        out.assign(list, list + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return out;
}

// The walk is depth first and lists a parent before its descendants. It is a std::function because
// the lambda calls itself.
std::vector<std::pair<std::string, xcb_window_t>> XcbView::renders()
{
    std::vector<std::pair<std::string, xcb_window_t>> out;
    std::function<void(xcb_window_t)> walk = [&](xcb_window_t id) {
        for (xcb_window_t child : children(id)) {
            const std::string text = name(child);
            // rfind at position 0 tests only for the prefix.
            if (text.rfind("tavro-render ", 0) == 0) {
                out.emplace_back(text, child);
            }
            walk(child);
        }
    };
    if (m_screen != nullptr) {
        walk(m_screen->root);
    }
    return out;
}

std::optional<xcb_window_t> XcbView::renderNamed(const std::string &windowName)
{
    for (const auto &entry : renders()) {
        if (entry.first == windowName) {
            return entry.second;
        }
    }
    return std::nullopt;
}

std::pair<int, int> XcbView::size(xcb_window_t id)
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, id), nullptr);
    // The result stays {-1,-1} when the geometry query fails.
    std::pair<int, int> out{-1, -1};
    if (g != nullptr) {
        out = {g->width, g->height};
        std::free(g);
    }
    return out;
}

// Translates the window's (0,0), its inside corner, into root coordinates. It is none when the
// translation fails.
std::optional<std::pair<int, int>> XcbView::rootOrigin(xcb_window_t id)
{
    xcb_translate_coordinates_reply_t *t = xcb_translate_coordinates_reply(m_conn,
                                                                           xcb_translate_coordinates(m_conn, id,
                                                                                                     m_screen->root, 0,
                                                                                                     0),
                                                                           nullptr);
    if (t == nullptr) {
        return std::nullopt;
    }
    const std::pair<int, int> origin{t->dst_x, t->dst_y};
    std::free(t);
    return origin;
}

bool XcbView::isViewable(xcb_window_t id)
{
    xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(m_conn,
                                                                           xcb_get_window_attributes(m_conn, id),
                                                                           nullptr);
    const bool viewable = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
}

// Takes a 1x1 ZPixmap image with all planes and packs three bytes into the low 24 bits in the
// server's byte order. For example, LSB-first bytes 0x11 0x22 0x33 give 0x332211.
std::optional<std::uint32_t> XcbView::pixel(xcb_window_t id, int x, int y)
{
    xcb_get_image_reply_t *image = xcb_get_image_reply(m_conn,
                                                       xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, id,
                                                                     static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                                     1, 1, ~0u),
                                                       nullptr);
    if (image == nullptr || xcb_get_image_data_length(image) < 3) {
        std::free(image);
        return std::nullopt;
    }
    const std::uint8_t *data = xcb_get_image_data(image);
    std::uint32_t value = 0;
    // The byte order comes from the connection setup and holds for every image from this server.
    const bool lsb = xcb_get_setup(m_conn)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (int i = 0; i < 3; ++i) {
        value |= static_cast<std::uint32_t>(data[lsb ? i : 3 - i]) << (8 * i);
    }
    std::free(image);
    return value;
}

} // namespace tavro_test
