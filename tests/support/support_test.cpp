// The shared test pieces: bounded waits that end at their limit, a recorder
// that wakes waiters from other threads, a log capture bound to its life, and
// an Xvfb of a suite's own with the pipe reading that waits for it, and
// children of a test that end with it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "tavro_test_support/event_recorder.h"
#include "tavro_test_support/log_capture.h"
#include "tavro_test_support/wait.h"
#include "tavro_test_support/xvfb.h"

using namespace std::chrono_literals;
using tavro_test::EventRecorder;
using tavro_test::LogCapture;

TEST(Wait, HoldsOnceAnotherThreadMakesItTrueAndGivesUpAtTheLimit)
{
    std::atomic<bool> flag{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        flag = true;
    });
    EXPECT_TRUE(tavro_test::waitUntil([&] { return flag.load(); }));
    setter.join();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(tavro_test::waitUntil([] { return false; }, 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(EventRecorder, WaitsForCountsAndFirstMatchesFromOtherThreads)
{
    EventRecorder<std::string> recorder;
    std::thread reporter([&] {
        for (const char *event : {"chat:a", "ping", "chat:b", "chat:c"}) {
            std::this_thread::sleep_for(5ms);
            recorder.add(event);
        }
    });
    EXPECT_TRUE(recorder.waitFor(tavro_test::startsWith("chat:"), tavro_test::kWaitLimit, 3));
    reporter.join();
    EXPECT_EQ(recorder.waitForFirst(tavro_test::startsWith("chat:")), std::optional<std::string>("chat:a"));
    EXPECT_EQ(recorder.matching(tavro_test::startsWith("chat:")).size(), 3u);
    EXPECT_EQ(recorder.size(), 4u);

    // Too few matches, or none: the wait ends at its limit.
    EXPECT_FALSE(recorder.waitFor(tavro_test::startsWith("chat:"), 20ms, 4));
    EXPECT_FALSE(recorder.waitForFirst(tavro_test::startsWith("pong"), 20ms));
    recorder.clear();
    EXPECT_TRUE(recorder.events().empty());
}

TEST(LogCapture, SeesOnlyTheLinesWrittenWhileItLives)
{
    LOG(INFO) << "before";
    std::string tail;
    {
        LogCapture log;
        LOG(INFO) << "recv==1";
        LOG(WARNING) << "recv==2";
        LOG(ERROR) << "done";
        LOG(INFO) << "done";
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"recv==1", "recv==2", "done", "done"}));
        EXPECT_EQ(log.count("done"), 2);
        EXPECT_EQ(log.count("recv=="), 0);
        EXPECT_EQ(log.countStartingWith("recv=="), 2u);
        EXPECT_TRUE(log.contains("recv==1"));
        EXPECT_FALSE(log.contains("before"));
        EXPECT_EQ(log.tail(2), "done\ndone\n");
        EXPECT_EQ(log.tail(3, {"done"}), "recv==1\nrecv==2\n");
        log.clear();
        EXPECT_EQ(log.all(), "");
        LOG(INFO) << "kept";
        tail = log.all();
    }
    LOG(INFO) << "after";
    EXPECT_EQ(tail, "kept\n");
}

TEST(ReadUntil, StopsAtTheMarkerAtTheWritersCloseOrAfterSilence)
{
    const struct {
        const char *name;
        std::string written;
        bool closeAfter;
        std::string expected;
    } rows[] = {
        // The writer keeps the pipe open, as a running child does.
        {"marker while the pipe stays open", "HTTPS: x\nStop with Ctrl+C.\n", false, "HTTPS: x\nStop with Ctrl+C.\n"},
        {"writer closes before the marker", "HTTPS: x\n", true, "HTTPS: x\n"},
        {"nothing written", "", false, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], row.written.data(), row.written.size()), static_cast<ssize_t>(row.written.size()));
        if (row.closeAfter) {
            close(fds[1]);
        }
        // Silence ends only the row where nothing comes; a marker or a close
        // ends the others long before it.
        const auto silence = row.written.empty() ? 50ms : 60s;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(tavro_test::readUntil(fds[0], "Stop with", silence), row.expected);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
        close(fds[0]);
        if (!row.closeAfter) {
            close(fds[1]);
        }
    }
}

namespace {

// A connection to the local socket of `display` (":N"), -1 when no server
// accepts it.
int connectTo(const std::string &display)
{
    const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

bool accepts(const std::string &display)
{
    const int fd = connectTo(display);
    if (fd >= 0) {
        close(fd);
    }
    return fd >= 0;
}

// True once the server at the other end of `fd` has closed it. (Whether the
// display accepts connections says nothing: another run's server may take
// a freed display number at once.)
bool closedByServer(int fd)
{
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 30000) <= 0) {
        return false;
    }
    char byte = 0;
    return read(fd, &byte, 1) <= 0;
}

} // namespace

TEST(Xvfb, ServersSideBySideGetTheirOwnDisplaysAndGoWhenStopped)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    const char *before = std::getenv("DISPLAY");
    const std::optional<std::string> saved = before != nullptr ? std::optional<std::string>(before) : std::nullopt;

    tavro_test::Xvfb first;
    tavro_test::Xvfb second;
    ASSERT_TRUE(first.start("640x480x24"));
    EXPECT_EQ(std::getenv("DISPLAY"), first.display());
    ASSERT_TRUE(second.start());
    EXPECT_EQ(std::getenv("DISPLAY"), second.display());
    EXPECT_NE(first.display(), second.display());
    const int toFirst = connectTo(first.display());
    const int toSecond = connectTo(second.display());
    EXPECT_GE(toFirst, 0);
    EXPECT_GE(toSecond, 0);

    first.stop();
    EXPECT_TRUE(closedByServer(toFirst));
    EXPECT_TRUE(accepts(second.display()));
    first.stop();
    second.stop();
    EXPECT_TRUE(closedByServer(toSecond));
    close(toFirst);
    close(toSecond);
    if (saved) {
        setenv("DISPLAY", saved->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

// A test process that halts (as a sanitizer halts one) with its X server and
// window manager up leaves neither running: they hold its output open, so
// CTest would wait for its time limit instead of seeing it end.
TEST(Xvfb, TheServerAndItsDesktopEndWithATestThatHalts)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // The halting test: its output goes where CTest would read it, and
        // its children are in its process group (for the cleanup below).
        setpgid(0, 0);
        close(output[0]);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[1]);
        tavro_test::Xvfb server;
        if (server.start("640x480x24")) {
            server.startDesktop(false);
            std::printf("up on %s\n", server.display().c_str());
            std::fflush(stdout);
        }
        _exit(1); // no stop(), no destructor
    }
    close(output[1]);
    // Read until every writer has closed the pipe, or for a minute at most.
    std::string said;
    pollfd reading{output[0], POLLIN, 0};
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!closed && std::chrono::steady_clock::now() < deadline && poll(&reading, 1, 1000) >= 0) {
        if ((reading.revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[512];
            const ssize_t got = read(output[0], buffer, sizeof buffer);
            closed = got <= 0;
            said.append(buffer, static_cast<size_t>(std::max<ssize_t>(got, 0)));
        }
    }
    close(output[0]);
    int status = 0;
    waitpid(test, &status, 0);
    EXPECT_NE(said.find("up on :"), std::string::npos) << said;
    EXPECT_TRUE(closed) << "the server or the window manager still holds the test's output";
    if (!closed) {
        kill(-test, SIGKILL); // what the test left running, by its group
    }
}
