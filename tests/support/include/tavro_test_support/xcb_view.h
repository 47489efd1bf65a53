// A suite's own look at an X display through xcb, as a check from outside the
// program would make it: the windows below the root by name (the media
// engine names each render window "tavro-render ID LABEL"), their geometry
// and map state, and the colour of a pixel. One connection of its own; use
// it from one thread. Open it before renders connect: libXau names the
// authority file in a static buffer, so two connections must not open at
// the same time.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavro_test {

class XcbView {
public:
    // Connects to `display`, or to DISPLAY when it is null.
    explicit XcbView(const char *display = nullptr);
    ~XcbView();
    XcbView(const XcbView &) = delete;
    XcbView &operator=(const XcbView &) = delete;

    bool ok() const { return m_screen != nullptr; }
    xcb_connection_t *connection() const { return m_conn; }
    const xcb_screen_t *screen() const { return m_screen; }

    // The window's name (WM_NAME); empty when it has none or is gone.
    std::string name(xcb_window_t id);
    std::vector<xcb_window_t> children(xcb_window_t id);
    // Every window below the root whose name starts with "tavro-render ":
    // name -> window, in tree order.
    std::vector<std::pair<std::string, xcb_window_t>> renders();
    std::optional<xcb_window_t> renderNamed(const std::string &name);
    // Width and height; (-1, -1) when the window is gone.
    std::pair<int, int> size(xcb_window_t id);
    // The top-left corner in root coordinates.
    std::optional<std::pair<int, int>> rootOrigin(xcb_window_t id);
    bool isViewable(xcb_window_t id);
    // The 24-bit colour 0xRRGGBB at (x, y) of a window (the suites' servers
    // run at 24 bits); nothing when it cannot be read.
    std::optional<std::uint32_t> pixel(xcb_window_t id, int x, int y);

private:
    xcb_connection_t *m_conn;
    const xcb_screen_t *m_screen = nullptr;
};

} // namespace tavro_test
