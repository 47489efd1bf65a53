#include "tavro_test_support/xvfb.h"

#include "tavro_test_support/child_process.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace tavro_test {

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection,
                                                           xcb_intern_atom(connection, 0,
                                                                           static_cast<uint16_t>(strlen(name)), name),
                                                           nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Asks `holds` every 20 ms, on a connection to `display`, until it holds or
// `limit` has passed.
bool waitOnDisplay(const std::string &display, std::chrono::milliseconds limit,
                   const std::function<bool(xcb_connection_t *, xcb_window_t root)> &holds)
{
    xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    bool held = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!(held = holds(connection, root)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    xcb_disconnect(connection);
    return held;
}

// Someone owns the selection `name` (a compositor owns _NET_WM_CM_S0 once it
// draws the screen).
bool selectionOwned(xcb_connection_t *connection, const char *name)
{
    const xcb_atom_t atom = internAtom(connection, name);
    if (atom == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(connection,
                                                                           xcb_get_selection_owner(connection, atom),
                                                                           nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_NONE;
    free(owner);
    return owned;
}

// The root window names the window manager's check window. Openbox takes
// WM_S0 before it redirects the root's children and before it says which
// hints it supports; it names the check window after both. A window mapped,
// or a client connected, before then may go unmanaged or take the manager
// for one without those hints.
bool managerAnnounced(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_property_reply_t *property = xcb_get_property_reply(connection,
                                                                xcb_get_property(connection, 0, root, check,
                                                                                 XCB_ATOM_WINDOW, 0, 1),
                                                                nullptr);
    const bool named = property != nullptr && property->value_len > 0;
    free(property);
    return named;
}

pid_t spawn(const char *path, const std::vector<const char *> &args)
{
    // Built before the fork: the child only execs.
    std::vector<char *> argv;
    for (const char *arg : args) {
        argv.push_back(const_cast<char *>(arg));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        endWithParent(parent);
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
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        endWithParent(parent);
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
        waitOnDisplay(m_display, limit, [](xcb_connection_t *connection, xcb_window_t root) {
            return selectionOwned(connection, "WM_S0") && managerAnnounced(connection, root);
        });
    }
    if (compositor && access("/usr/bin/xcompmgr", X_OK) == 0) {
        m_desktop.push_back(spawn("/usr/bin/xcompmgr", {"xcompmgr"}));
        waitOnDisplay(m_display, limit, [](xcb_connection_t *connection, xcb_window_t) {
            return selectionOwned(connection, "_NET_WM_CM_S0");
        });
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
