// The X server of an end-to-end suite: its own Xvfb (1920 x 1080, 24 bits),
// with openbox and xcompmgr when they are installed, each a child process
// stopped by its own id; and a small xcb view of it to find the media
// engine's render windows ("tavro-render ID LABEL") and read pixels.
#pragma once

#include <xcb/xcb.h>

#include "tavro_test_support/xcb_view.h"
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
};

struct Rgb {
    int red = -1, green = -1, blue = -1;
};

class XView {
public:
    bool ok() const { return m_view.ok(); }

    // Every window whose name starts with "tavro-render ": name -> window.
    std::vector<std::pair<std::string, xcb_window_t>> renders() { return m_view.renders(); }
    std::optional<xcb_window_t> renderNamed(const std::string &name) { return m_view.renderNamed(name); }
    // Geometry in root coordinates.
    std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> rootGeometry(xcb_window_t id);
    bool isViewable(xcb_window_t id) { return m_view.isViewable(id); }
    // The view itself, for a look of the test's own (see xcb_frames.h).
    tavro_test::XcbView &view() { return m_view; }
    // The colour on screen (the root window) at a root position.
    Rgb pixel(int x, int y);

private:
    tavro_test::XcbView m_view;
};

} // namespace videotest
