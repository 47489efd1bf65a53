// Start-up of tavro_desktop as a user meets it, against the least Qt Widgets
// program that shows a window, both started the same way on one Xvfb of the
// benchmark's own, taking turns, in the same run: the time from fork() to the
// first window the process maps (seen as a MapNotify on the root window), and
// the process's resident memory once its first window has settled.
//
// Each program keeps one home of its own across its rounds (a warm start, as
// a user's second start is); the program's update check points at a closed
// local port, so nothing leaves the machine. Prints one line per figure:
//   startup_bare_median_ms=   startup_program_median_ms=   startup_ratio=
//   startup_cpu_bare_median_ms=   startup_cpu_program_median_ms=   startup_cpu_ratio=
//   bare_rss_mb=   login_rss_mb=
// Usage: startup_bench [rounds] (default 9).
#include "tavro_test_support/resident.h"
#include "tavro_test_support/xvfb.h"

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A port on 127.0.0.1 where nobody listens.
int closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 1;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

std::string makeHome(const std::string &root, const std::string &name, int updatePort)
{
    const std::string home = root + "/" + name;
    for (const std::string &dir : {home, home + "/run", home + "/Documents", home + "/Documents/tavro_desktop"}) {
        mkdir(dir.c_str(), 0700);
    }
    std::ofstream ini(home + "/Documents/tavro_desktop/tavro_desktop.ini");
    ini << "[Update]\nserver=https://127.0.0.1:" << updatePort << "\n";
    return home;
}

// The processor time (user and system) that the process has used so far.
double cpuMillis(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    // After the command's closing parenthesis: state is field 3, utime 14, stime 15.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoull(field);
        } else if (i == 15) {
            stime = std::stoull(field);
        }
    }
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Starter {
public:
    explicit Starter(xcb_connection_t *x) : m_x(x) {}

    struct Run {
        double millis = -1;
        double cpuMillis = -1;
        long rssKb = -1;
    };

    // Starts `program` with `home`, waits (at most 30 s) for the first window
    // it maps, reads its memory `settle` later and ends it.
    Run run(const char *program, const std::string &home, std::chrono::milliseconds settle)
    {
        drain();
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
            setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home + "/no-session-bus").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            execl(program, program, static_cast<char *>(nullptr));
            _exit(127);
        }
        Run result;
        if (pid < 0) {
            return result;
        }
        if (waitForMap(start + std::chrono::seconds(30))) {
            result.millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            result.cpuMillis = cpuMillis(pid);
            std::this_thread::sleep_for(settle);
            result.rssKb = tavro_test::residentKb(pid);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return result;
    }

private:
    void drain()
    {
        xcb_flush(m_x);
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
            free(event);
        }
    }

    bool waitForMap(Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_x);
            if (event == nullptr) {
                if (xcb_connection_has_error(m_x)) {
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            free(event);
            if (mapped) {
                return true;
            }
        }
        return false;
    }

    xcb_connection_t *m_x;
};

double median(std::vector<double> values)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // A plain number as the first argument; anything else (scripts/bench
    // passes its own arguments on) keeps the default.
    const bool counted = argc > 1 && std::strspn(argv[1], "0123456789") == std::strlen(argv[1]) && argv[1][0] != 0;
    const int rounds = counted ? std::max(1, std::atoi(argv[1])) : 9;
    tavro_test::Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "no Xvfb: nothing can be shown, so there is nothing to time\n");
        return 1;
    }
    // Both programs choose their own OpenGL integration.
    unsetenv("QT_XCB_GL_INTEGRATION");
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "cannot reach the X server %s\n", xvfb.display().c_str());
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    char pattern[] = "/tmp/tavro-startup-XXXXXX";
    const char *root_dir = mkdtemp(pattern);
    if (root_dir == nullptr) {
        return 1;
    }
    const int port = closedPort();
    const std::string bareHome = makeHome(root_dir, "bare", port);
    const std::string programHome = makeHome(root_dir, "program", port);

    Starter starter(x);
    // One start of each first: the files' first reads from disk and the
    // program's first-run set-up are not what a start costs.
    starter.run(TAVRO_BARE_WINDOW, bareHome, std::chrono::milliseconds(0));
    starter.run(TAVRO_DESKTOP, programHome, std::chrono::milliseconds(0));

    std::vector<double> bare, program, bareCpu, programCpu;
    long bareRss = 0, programRss = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto settle = std::chrono::milliseconds(i == rounds - 1 ? 1500 : 0);
        const Starter::Run b = starter.run(TAVRO_BARE_WINDOW, bareHome, settle);
        const Starter::Run p = starter.run(TAVRO_DESKTOP, programHome, settle);
        if (b.millis < 0 || p.millis < 0) {
            std::fprintf(stderr, "a program showed no window within 30 s\n");
            return 1;
        }
        bare.push_back(b.millis);
        program.push_back(p.millis);
        bareCpu.push_back(b.cpuMillis);
        programCpu.push_back(p.cpuMillis);
        bareRss = std::max(bareRss, b.rssKb);
        programRss = std::max(programRss, p.rssKb);
    }
    xcb_disconnect(x);
    xvfb.stop();
    std::error_code ignored;
    std::filesystem::remove_all(root_dir, ignored);

    const double bareMedian = median(bare);
    const double programMedian = median(program);
    std::printf("startup_bare_median_ms=%.1f\n", bareMedian);
    std::printf("startup_program_median_ms=%.1f\n", programMedian);
    std::printf("startup_ratio=%.2f\n", programMedian / bareMedian);
    // Processor time to the first window: what the start costs, whatever
    // else the machine is doing (10 ms ticks).
    std::printf("startup_cpu_bare_median_ms=%.0f\n", median(bareCpu));
    std::printf("startup_cpu_program_median_ms=%.0f\n", median(programCpu));
    std::printf("startup_cpu_ratio=%.2f\n", median(programCpu) / median(bareCpu));
    std::printf("bare_rss_mb=%.1f\n", static_cast<double>(bareRss) / 1024.0);
    std::printf("login_rss_mb=%.1f\n", static_cast<double>(programRss) / 1024.0);
    return 0;
}
