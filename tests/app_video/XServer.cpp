// The X server of an end-to-end suite (see XServer.h).
#include "XServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> XView::rootGeometry(xcb_window_t id)
{
    const std::pair<int, int> size = m_view.size(id);
    const auto origin = m_view.rootOrigin(id);
    if (size.first < 0 || !origin) {
        return std::nullopt;
    }
    return std::make_pair(*origin, size);
}

Rgb XView::pixel(int x, int y)
{
    Rgb out;
    const auto value = m_view.pixel(m_view.screen()->root, x, y);
    if (value) {
        out.red = static_cast<int>((*value >> 16) & 0xff);
        out.green = static_cast<int>((*value >> 8) & 0xff);
        out.blue = static_cast<int>(*value & 0xff);
    }
    return out;
}

} // namespace videotest
