// The demo program of the local conference service as scripts/run starts it:
// a child process whose output goes to a log file, from which the test reads
// the HTTPS address and the CA file that the program prints. stop() (or the
// destructor) ends it by its own id, and it ends with the test process too;
// start() again runs it anew, on the same ports when the test asks for them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tavro_test {

class DemoProgram {
public:
    // `program`: the path of tavro_conference_service; `log`: where its
    // output goes (truncated at every start).
    DemoProgram(std::string program, std::string log);
    ~DemoProgram();
    DemoProgram(const DemoProgram &) = delete;
    DemoProgram &operator=(const DemoProgram &) = delete;

    // Runs the program with `options` and the two ports (0: any free one);
    // true once it has printed where it listens and which CA it uses,
    // false when it ended or said nothing of that within `limit`.
    bool start(const std::vector<std::string> &options, uint16_t httpsPort = 0, uint16_t wssPort = 0,
               std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Ends it (SIGTERM) and waits for it; nothing when none runs.
    void stop();

    // Its process id while it runs (0: none), for a test that stops and
    // continues it (SIGSTOP, SIGCONT) as a frozen service.
    pid_t pid() const { return m_pid; }
    const std::string &server() const { return m_server; } // "127.0.0.1:PORT" of its HTTPS side
    uint16_t httpsPort() const { return m_httpsPort; }
    uint16_t wssPort() const { return m_wssPort; }
    const std::string &caFile() const { return m_caFile; }
    // What it has written so far.
    std::string output() const;

private:
    std::string m_program;
    std::string m_log;
    pid_t m_pid = 0;
    std::string m_server, m_caFile;
    uint16_t m_httpsPort = 0, m_wssPort = 0;
};

} // namespace tavro_test
