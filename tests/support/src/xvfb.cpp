#include "tavro_test_support/xvfb.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tavro_test {

namespace {

// Waits until someone owns the selection `name` on `display` (a window
// manager owns WM_S0 and a compositor _NET_WM_CM_S0 once they manage the
// screen), at most `limit`. Windows mapped before that would go unmanaged.
bool waitForSelectionOwner(const std::string &display, const char *name, std::chrono::milliseconds limit)
{
    xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection,
                                                          xcb_intern_atom(connection, 0,
                                                                          static_cast<uint16_t>(strlen(name)), name),
                                                          nullptr);
    bool owned = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (atom != nullptr && !owned && std::chrono::steady_clock::now() < deadline) {
        xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(connection,
                                                                               xcb_get_selection_owner(connection,
                                                                                                       atom->atom),
                                                                               nullptr);
        owned = owner != nullptr && owner->owner != XCB_NONE;
        free(owner);
        if (!owned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    free(atom);
    xcb_disconnect(connection);
    return owned;
}

pid_t spawn(const char *path, const std::vector<const char *> &args)
{
    // Built before the fork: the child only execs.
    std::vector<char *> argv;
    for (const char *arg : args) {
        argv.push_back(const_cast<char *>(arg));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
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

Xvfb::~Xvfb()
{
    stop();
}

bool Xvfb::start(const std::string &screen)
{
    return start(screen, {});
}

bool Xvfb::start(const std::string &screen, const std::vector<std::string> &serverArguments)
{
    int fds[2];
    if (m_pid > 0 || access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0) {
        return false;
    }
    // Built before the fork: the child only closes and execs.
    const std::string fd = std::to_string(fds[1]);
    std::vector<char *> argv;
    for (const char *arg :
         {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset"}) {
        argv.push_back(const_cast<char *>(arg));
    }
    for (const std::string &arg : serverArguments) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        execv("/usr/bin/Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    // A loaded machine may take long to start it; a server that fails ends
    // the wait at once (the pipe closes).
    const std::string number = m_pid > 0 ? readUntil(fds[0], "\n", std::chrono::seconds(90)) : std::string();
    close(fds[0]);
    const size_t end = number.find('\n');
    if (end == std::string::npos || end == 0) {
        stop();
        return false;
    }
    m_display = ":" + number.substr(0, end);
    setenv("DISPLAY", m_display.c_str(), 1);
    return true;
}

void Xvfb::startDesktop(bool compositor)
{
    if (m_pid <= 0) {
        return;
    }
    // Generous: a loaded machine can take seconds to start either.
    const std::chrono::seconds limit(30);
    if (access("/usr/bin/openbox", X_OK) == 0) {
        m_desktop.push_back(spawn("/usr/bin/openbox", {"openbox"}));
        waitForSelectionOwner(m_display, "WM_S0", limit);
    }
    if (compositor && access("/usr/bin/xcompmgr", X_OK) == 0) {
        m_desktop.push_back(spawn("/usr/bin/xcompmgr", {"xcompmgr"}));
        waitForSelectionOwner(m_display, "_NET_WM_CM_S0", limit);
    }
}

void Xvfb::stop()
{
    for (auto it = m_desktop.rbegin(); it != m_desktop.rend(); ++it) {
        stopChild(*it);
    }
    m_desktop.clear();
    stopChild(m_pid);
    m_pid = 0;
}

std::string readUntil(int fd, const std::string &marker, std::chrono::milliseconds silence)
{
    std::string out;
    pollfd waiting{fd, POLLIN, 0};
    while (out.find(marker) == std::string::npos && poll(&waiting, 1, static_cast<int>(silence.count())) > 0) {
        char buffer[512];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

} // namespace tavro_test
