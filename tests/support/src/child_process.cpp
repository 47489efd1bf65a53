#include "tavro_test_support/child_process.h"

#include <sys/prctl.h>

#include <csignal>
#include <unistd.h>

namespace tavro_test {

void endWithParent(pid_t parent)
{
    // The signal goes once the forking thread has ended; a parent that ended
    // before the request was made is seen by the new parent's id.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) {
        _exit(127);
    }
}

} // namespace tavro_test
