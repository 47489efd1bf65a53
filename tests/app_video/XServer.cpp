// The X server of an end-to-end suite (see XServer.h).
#include "XServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace videotest {

namespace {

pid_t spawn(const char *path, const std::vector<const char *> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const char *arg : args) {
            argv.push_back(const_cast<char *>(arg));
        }
        argv.push_back(nullptr);
        execv(path, argv.data());
        _exit(127);
    }
    return pid;
}

void stopChild(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace

bool XServer::start()
{
    return m_xvfb.start("1920x1080x24");
}

void XServer::startDesktop()
{
    if (access("/usr/bin/openbox", X_OK) == 0) {
        m_desktop.push_back(spawn("/usr/bin/openbox", {"openbox"}));
    }
    if (access("/usr/bin/xcompmgr", X_OK) == 0) {
        m_desktop.push_back(spawn("/usr/bin/xcompmgr", {"xcompmgr"}));
    }
    // Give the window manager a moment to take the screen; nothing is
    // asserted on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void XServer::stop()
{
    for (auto it = m_desktop.rbegin(); it != m_desktop.rend(); ++it) {
        stopChild(*it);
    }
    m_desktop.clear();
    m_xvfb.stop();
}

XView::XView() : m_conn(xcb_connect(nullptr, nullptr))
{
    if (!xcb_connection_has_error(m_conn)) {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
    }
}

XView::~XView()
{
    xcb_disconnect(m_conn);
}

bool XView::ok() const
{
    return m_screen != nullptr;
}

std::string XView::name(xcb_window_t id)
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

std::vector<xcb_window_t> XView::children(xcb_window_t id)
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

std::vector<std::pair<std::string, xcb_window_t>> XView::renders()
{
    std::vector<std::pair<std::string, xcb_window_t>> out;
    std::function<void(xcb_window_t)> walk = [&](xcb_window_t id) {
        for (xcb_window_t child : children(id)) {
            const std::string text = name(child);
            if (text.rfind("tavro-render ", 0) == 0) {
                out.emplace_back(text, child);
            }
            walk(child);
        }
    };
    walk(m_screen->root);
    return out;
}

std::optional<xcb_window_t> XView::renderNamed(const std::string &windowName)
{
    for (const auto &entry : renders()) {
        if (entry.first == windowName) {
            return entry.second;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> XView::rootGeometry(xcb_window_t id)
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, id), nullptr);
    if (g == nullptr) {
        return std::nullopt;
    }
    const std::pair<int, int> size{g->width, g->height};
    std::free(g);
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
    return std::make_pair(origin, size);
}

bool XView::isViewable(xcb_window_t id)
{
    xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(m_conn,
                                                                           xcb_get_window_attributes(m_conn, id),
                                                                           nullptr);
    const bool viewable = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
}

Rgb XView::pixel(int x, int y)
{
    xcb_get_image_reply_t *image = xcb_get_image_reply(m_conn,
                                                       xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root,
                                                                     static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                                     1, 1, ~0u),
                                                       nullptr);
    Rgb out;
    if (image == nullptr || xcb_get_image_data_length(image) < 3) {
        std::free(image);
        return out;
    }
    const std::uint8_t *data = xcb_get_image_data(image);
    std::uint32_t value = 0;
    const bool lsb = xcb_get_setup(m_conn)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (int i = 0; i < 3; ++i) {
        value |= static_cast<std::uint32_t>(data[lsb ? i : 3 - i]) << (8 * i);
    }
    std::free(image);
    out.red = static_cast<int>((value >> 16) & 0xff);
    out.green = static_cast<int>((value >> 8) & 0xff);
    out.blue = static_cast<int>(value & 0xff);
    return out;
}

} // namespace videotest
