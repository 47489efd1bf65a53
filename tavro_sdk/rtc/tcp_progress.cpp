// Kept apart from the transport: <linux/tcp.h> (whose tcp_info has the byte
// counters) does not mix with <netinet/tcp.h>, which asio brings in.
#include "tcp_progress.h"

#ifdef __linux__
#include <cstddef>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

bool ReadTcpProgress(int fd, TcpProgress &progress)
{
    struct tcp_info info {};
    socklen_t length = sizeof info;
    if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return false;
    }
    // Older kernels fill a shorter record, without the byte counters.
    const socklen_t needed = offsetof(struct tcp_info, tcpi_notsent_bytes) + sizeof info.tcpi_notsent_bytes;
    if (length < needed) {
        return false;
    }
    progress.acked = info.tcpi_bytes_acked;
    progress.received = info.tcpi_bytes_received;
    progress.notSent = info.tcpi_notsent_bytes;
    return true;
}
#else
bool ReadTcpProgress(int, TcpProgress &)
{
    return false;
}
#endif
