#include "tavro_test_support/pointer.h"

#include "tavro_test_support/wait.h"

#include <xcb/xcb.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>

extern char **environ;

namespace tavro_test {

namespace {

// A connection to DISPLAY for the time of one helper.
class Connection {
public:
    Connection() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Where the server has the pointer now; none when it cannot be asked.
    std::optional<RootPoint> pointer() const
    {
        if (xcb_connection_has_error(m_connection) != 0) {
            return std::nullopt;
        }
        const xcb_window_t root = screen()->root;
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, root),
                                                                   nullptr);
        std::optional<RootPoint> at;
        if (reply != nullptr && reply->same_screen != 0) {
            at = RootPoint(reply->root_x, reply->root_y);
        }
        free(reply);
        return at;
    }

    // Where a move to `to` leaves the pointer: the server keeps it on the
    // screen.
    RootPoint reachable(RootPoint to) const
    {
        if (xcb_connection_has_error(m_connection) != 0) {
            return to;
        }
        const xcb_screen_t *const root = screen();
        return {std::clamp(to.first, 0, root->width_in_pixels - 1),
                std::clamp(to.second, 0, root->height_in_pixels - 1)};
    }

private:
    const xcb_screen_t *screen() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data; }

    xcb_connection_t *m_connection;
};

// xdotool's move to `to`; with `sync`, it ends once the pointer has moved.
std::vector<std::string> moveTo(RootPoint to, bool sync)
{
    std::vector<std::string> move = {"mousemove", std::to_string(to.first), std::to_string(to.second)};
    if (sync) {
        move.insert(move.begin() + 1, "--sync");
    }
    return move;
}

} // namespace

bool xdotool(const std::vector<std::string> &arguments, std::chrono::milliseconds limit)
{
    std::vector<char *> argv{const_cast<char *>("xdotool")};
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool movePointer(RootPoint to)
{
    const Connection connection;
    const RootPoint there = connection.reachable(to);
    if (connection.pointer() == there) {
        return true;
    }
    return xdotool(moveTo(to, false)) &&
           waitUntil([&] { return connection.pointer() == there; }, kWaitLimit, std::chrono::milliseconds(10));
}

bool click(RootPoint at)
{
    return movePointer(at) && xdotool({"click", "1"});
}

bool drag(const std::vector<RootPoint> &points, std::chrono::milliseconds pause)
{
    if (points.empty() || !movePointer(points.front())) {
        return false;
    }
    // One run of xdotool, so that the button is held only while it lasts.
    // Each move goes elsewhere than the one before: its --sync has a motion
    // to wait for.
    const Connection connection;
    const std::string seconds = std::to_string(static_cast<double>(pause.count()) / 1000.0);
    std::vector<std::string> arguments = {"mousedown", "1"};
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (connection.reachable(points[i]) != connection.reachable(points[i - 1])) {
            const std::vector<std::string> move = moveTo(points[i], true);
            arguments.insert(arguments.end(), move.begin(), move.end());
        }
        arguments.insert(arguments.end(), {"sleep", seconds});
    }
    arguments.insert(arguments.end(), {"mouseup", "1"});
    return xdotool(arguments);
}

} // namespace tavro_test
