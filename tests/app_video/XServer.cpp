// The X server of an end-to-end suite (see XServer.h).
#include "XServer.h"

namespace videotest {

// XServer passes start, desktop start and stop to one Xvfb at 1920x1080 with 24 bits, while XView
// reads window geometry and root pixels through an xcb view.
bool XServer::start()
{
    return m_xvfb.start("1920x1080x24");
}

void XServer::startDesktop()
{
    m_xvfb.startDesktop();
}

void XServer::stop()
{
    m_xvfb.stop();
}

std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> XView::rootGeometry(xcb_window_t id)
{
    const std::pair<int, int> size = m_view.size(id);
    const auto origin = m_view.rootOrigin(id);
    // A negative width or no root origin means the window could not be measured.
    if (size.first < 0 || !origin) {
        return std::nullopt;
    }
    return std::make_pair(*origin, size);
}

Rgb XView::pixel(int x, int y)
{
    Rgb out;
    const auto value = m_view.pixel(m_view.screen()->root, x, y);
    // On a failed read every channel keeps -1; otherwise 0x336699 gives red 0x33, green 0x66, blue
    // 0x99.
    if (value) {
        out.red = static_cast<int>((*value >> 16) & 0xff);
        out.green = static_cast<int>((*value >> 8) & 0xff);
        out.blue = static_cast<int>(*value & 0xff);
    }
    return out;
}

} // namespace videotest
