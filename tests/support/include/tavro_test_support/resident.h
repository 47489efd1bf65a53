// The resident memory of a process, for the benchmarks' memory figures.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace tavro_test {

// VmRSS of the process whose /proc status file is `statusPath`, in KB; -1
// when it cannot be read.
inline long residentKbFrom(const std::string &statusPath)
{
    std::ifstream status(statusPath);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// This process's resident memory in KB.
inline long residentKb()
{
    return residentKbFrom("/proc/self/status");
}

// Process `pid`'s resident memory in KB.
inline long residentKb(pid_t pid)
{
    return residentKbFrom("/proc/" + std::to_string(pid) + "/status");
}

} // namespace tavro_test
