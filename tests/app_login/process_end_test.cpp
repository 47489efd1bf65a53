// How a process that used Qt's sound plugin ends. The plugin closes its
// PulseAudio connection in an exit-time destructor without its main loop's
// lock, and on a busy machine libpulse then aborts the process now and then.
// A child lists the devices against the test sound server and ends; its
// stand-in for the close ends it with a code of its own
// (process_end_child.cpp). Returning from main runs that close; ending as
// the program does never does.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

extern char **environ;

namespace {

constexpr int kClosedAtExit = 42;

// The child's exit code, or -1 when it did not exit (a signal).
int runChild(const char *mode)
{
    char *const argv[] = {const_cast<char *>(TAVRO_PROCESS_END_CHILD), const_cast<char *>(mode), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, TAVRO_PROCESS_END_CHILD, nullptr, nullptr, argv, environ) != 0) {
        return -2;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(ProcessEnd, OnlyTheProgramsWayOfEndingLeavesTheSoundServerConnectionAlone)
{
    const char *audio = std::getenv("TAVRO_AUDIO_TESTS");
    if (audio == nullptr || std::string(audio) != "1") {
        GTEST_SKIP() << "no sound server (TAVRO_AUDIO_TESTS is not 1)";
    }
    const struct {
        const char *mode;
        int code;
    } rows[] = {
        {"return", kClosedAtExit}, // the unlocked close runs at exit
        {"end", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        EXPECT_EQ(runChild(row.mode), row.code);
    }
}

} // namespace
