#include "tavro_test_support/pointer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char **environ;

namespace tavro_test {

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

std::vector<std::string> pointerTo(RootPoint to)
{
    return {"mousemove", "--sync", std::to_string(to.first), std::to_string(to.second)};
}

bool movePointer(RootPoint to)
{
    return xdotool(pointerTo(to));
}

bool click(RootPoint at)
{
    std::vector<std::string> arguments = pointerTo(at);
    arguments.insert(arguments.end(), {"click", "1"});
    return xdotool(arguments);
}

bool drag(const std::vector<RootPoint> &points, std::chrono::milliseconds pause)
{
    if (points.empty()) {
        return false;
    }
    const std::string seconds = std::to_string(static_cast<double>(pause.count()) / 1000.0);
    std::vector<std::string> arguments = pointerTo(points.front());
    arguments.insert(arguments.end(), {"mousedown", "1"});
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::vector<std::string> move = pointerTo(points[i]);
        arguments.insert(arguments.end(), move.begin(), move.end());
        arguments.insert(arguments.end(), {"sleep", seconds});
    }
    arguments.insert(arguments.end(), {"mouseup", "1"});
    return xdotool(arguments);
}

} // namespace tavro_test
