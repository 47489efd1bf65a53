#include "ProcessEnd.h"

#include <cstdio>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

void ProcessEnd::end(int code)
{
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // Reports and ends the process with the leak checker's own code when
    // something leaked.
    __lsan_do_leak_check();
#endif
    ::_exit(code);
}
