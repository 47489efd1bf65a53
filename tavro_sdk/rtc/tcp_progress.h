#pragma once

#include <cstdint>

// What the kernel has moved on a connected TCP socket, for telling a slow link
// from a dead one: bytes the peer has acknowledged and bytes that came in.
struct TcpProgress {
    uint64_t acked = 0;    // bytes the peer acknowledged
    uint64_t received = 0; // bytes received from the peer
    uint64_t notSent = 0;  // bytes the kernel holds and has not sent yet
};

// Reads the counters of socket `fd`; false where the system does not tell.
bool ReadTcpProgress(int fd, TcpProgress &progress);
