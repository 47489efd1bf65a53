// The X server of an end-to-end suite: its own Xvfb (1920 x 1080, 24 bits),
// with openbox and xcompmgr when they are installed, each a child process
// stopped by its own id; and a small xcb view of it to find the media
// engine's render windows ("tavro-render ID LABEL") and read pixels.
#pragma once

#include <xcb/xcb.h>

#include "tavro_test_support/xvfb.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace videotest {

class XServer {
public:
    // Starts Xvfb and points DISPLAY at it; false when it cannot run.
    bool start();
    // Starts the window manager and the compositor (when installed).
    void startDesktop();
    void stop();
    const std::string &display() const { return m_xvfb.display(); }

private:
    tavro_test::Xvfb m_xvfb;
    std::vector<pid_t> m_desktop;
};

struct Rgb {
    int red = -1, green = -1, blue = -1;
};

class XView {
public:
    XView();
    ~XView();
    bool ok() const;

    // Every window whose name starts with "tavro-render ": name -> window.
    std::vector<std::pair<std::string, xcb_window_t>> renders();
    std::optional<xcb_window_t> renderNamed(const std::string &name);
    // Geometry in root coordinates.
    std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> rootGeometry(xcb_window_t id);
    bool isViewable(xcb_window_t id);
    // The colour on screen (the root window) at a root position.
    Rgb pixel(int x, int y);

private:
    std::string name(xcb_window_t id);
    std::vector<xcb_window_t> children(xcb_window_t id);

    xcb_connection_t *m_conn;
    xcb_screen_t *m_screen = nullptr;
};

} // namespace videotest
