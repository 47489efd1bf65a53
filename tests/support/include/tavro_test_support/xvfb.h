// An X server of the test's own: Xvfb on a display number that it picks
// itself (-displayfd), so that suites running side by side never share a
// display or race for one. start() points DISPLAY at it; the server is a
// child process that stop() (or the destructor) ends by its own id, and so
// are the window manager and compositor of startDesktop(); each also ends
// with the test process (child_process.h), however that ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavro_test {

class Xvfb {
public:
    Xvfb() = default;
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    // Starts /usr/bin/Xvfb with one screen of `screen` (WIDTHxHEIGHTxDEPTH),
    // waits until it names its display and points DISPLAY at it; false when
    // Xvfb is not installed or named no display.
    bool start(const std::string &screen = "1920x1080x24");
    // As start(screen), with more arguments for the server (for example
    // {"-extension", "RANDR"}: a server without RandR).
    bool start(const std::string &screen, const std::vector<std::string> &serverArguments);
    // Starts openbox and, when `compositor`, xcompmgr on the server (each
    // when installed) and waits (bounded) until each has taken the screen;
    // nothing is asserted on them.
    void startDesktop(bool compositor = true);
    // Ends the desktop and the server and waits for them; nothing when none
    // runs.
    void stop();
    // ":N" once started.
    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
    std::vector<pid_t> m_desktop; // window manager, compositor
};

// What a child writes into the pipe `fd`, read until `marker` has come, the
// writer has closed it, or `silence` has passed with nothing to read: for a
// child that tells its display or address when it is ready. The pipe stays
// open.
std::string readUntil(int fd, const std::string &marker, std::chrono::milliseconds silence = std::chrono::seconds(20));

} // namespace tavro_test
