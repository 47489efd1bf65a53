/*
 * Runs the demo program as a child whose stdout and stderr go to a truncated log file, then polls
 * that file until the HTTPS address, the CA file and the WebSocket address each stand on a
 * finished line. The child is bound to this process before it execs; stop() sends SIGTERM and
 * reaps it, and start() refuses while one runs.
 */
#include "tavro_test_support/demo_program.h"

#include "tavro_test_support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace tavro_test {

namespace {

// The text after `label` up to the end of its line; empty when absent.
std::string lineAfter(const std::string &text, const std::string &label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos) {
        return {};
    }
    // A label whose line has no line break yet yields empty, so a half-written line is read again
    // on the next poll rather than taken cut short.
    const size_t start = at + label.size();
    const size_t end = text.find('\n', start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

uint16_t portOf(const std::string &url)
{
    const size_t colon = url.rfind(':');
    return colon == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(url.c_str() + colon + 1));
}

} // namespace

DemoProgram::DemoProgram(std::string program, std::string log) : m_program(std::move(program)), m_log(std::move(log)) {}

DemoProgram::~DemoProgram()
{
    stop();
}

bool DemoProgram::start(const std::vector<std::string> &options, uint16_t httpsPort, uint16_t wssPort,
                        std::chrono::milliseconds limit)
{
    if (m_pid > 0) {
        return false;
    }
    m_server.clear();
    m_caFile.clear();
    // Built before the fork: the child only redirects and execs.
    std::vector<std::string> args = {m_program};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(std::to_string(httpsPort));
    args.push_back(std::to_string(wssPort));
    std::vector<char *> argv;
    for (std::string &arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // The copies that dup2 makes as stdout and stderr do not carry O_CLOEXEC, so the program still
    // writes through them.
    const int out = open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        return false;
    }
    // Taken before the fork so that the child can tell whether its parent has already changed.
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        endWithParent(parent);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out);
    if (m_pid < 0) {
        m_pid = 0;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = output();
        const std::string https = lineAfter(text, "HTTPS:");
        const std::string ca = lineAfter(text, "TAVRO_CA_FILE=");
        const std::string wss = lineAfter(text, "WebSocket:");
        if (!https.empty() && !ca.empty() && !wss.empty()) {
            const size_t scheme = https.find("https://");
            m_server = scheme == std::string::npos ? https : https.substr(scheme + 8);
            m_caFile = ca;
            m_httpsPort = portOf(m_server);
            const std::string wssAddress = wss.substr(0, wss.rfind('/'));
            m_wssPort = portOf(wssAddress);
            return true;
        }
        // The program ended before printing all three lines; it is reaped here, so m_pid goes back
        // to 0 without a stop().
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Out of time: the still-running program is ended and reaped so that a later start() can run.
    stop();
    return false;
}

void DemoProgram::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = 0;
}

std::string DemoProgram::output() const
{
    std::ifstream in(m_log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tavro_test
