// A child process of a test (an X server, its window manager, the demo
// service) ends with the test: a test process that halts (a sanitizer's
// report), crashes or is killed leaves nothing of its own running, and
// nothing that holds its output open, so CTest sees it end at once instead
// of waiting for its time limit.
#pragma once

#include <sys/types.h>

namespace tavro_test {

// Called in the child between fork and exec (async-signal-safe), with the
// forking process's id taken before the fork: the child gets SIGTERM when
// the thread that forked it ends, and ends at once when that process has
// already gone. Children of the test suites are forked on their main thread,
// which lives as long as the process.
void endWithParent(pid_t parent);

} // namespace tavro_test
