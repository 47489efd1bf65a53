// The conference window's join as a user sees it, on an Xvfb of the
// benchmark's own, in conferences each measured in a process of its own
// with its own local conference service (a separate process, so the memory
// figure is the program's alone):
//   four: the demo room with three demo participants; from JoinConference to
//         the first frame the media engine stand-in draws into a remote
//         participant's tile, and the resident memory (VmRSS) with all four
//         on screen;
//   nine: the demo room with eight demo participants, nine tiles on screen;
//         from JoinConference to a frame in every remote tile.
// Each iteration joins, opens the conference window, lays everybody out in
// tiles and leaves again. The service's focus announces its surround layout;
// the benchmark raises the main window's stage signal itself with everybody
// in tiles once every camera is known, as the program would on the focus's
// notification after a layout change.
//
// The X server: a desktop's has served programs before this one; a freshly
// started Xvfb has not, and until a client that showed a window like this
// one's has come and gone, it takes every new window's first picture into
// memory fresh from the kernel, page by page (~850 page faults a join, most
// of them copying the request into its buffer; each costs ~25 us on some
// virtual machines). So the conference of four runs first on the fresh
// server, and only its first-frame figure is printed, as the cold server's;
// the figures after it are the server's with that history.
//
// Prints one line per figure:
//   cold_server_join_first_frame_median_ms=
//   rss_mb=   join_first_frame_median_ms=   join_first_frame_max_ms=
//   all_tiles_median_ms=   all_tiles_max_ms=   nine_rss_mb=
// and, for the conference of four, where the time to the first frame goes,
// as medians of the wall time and of the processor time the program used
// (all its threads; meaningful on a busy machine) in each phase:
//   join_call_*      the JoinConference call (REST join, the conference window)
//   join_sources_*   from its return until every remote camera is known
//   join_stage_*     from the tiles layout to the first remote frame drawn
// A frame's time is when the X server had drawn it, as its render thread
// saw (not when this loop next looked).
// Usage: video_join_bench [iterations] (default 10).
#include "ConferenceHost.h"
#include "XServer.h"
#include "tavro_test_support/resident.h"
#include "tavro_test_support/xvfb.h"

#include "CGlobalInstance.h"
#include "Graphics.h"
#include "SubVideoWidget.h"
#include "tavro_webrtc_render_stats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTemporaryDir>

#include <signal.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The demo service as a child process: its HTTPS address and test CA are
// read from what it prints.
class ServiceProcess {
public:
    bool start(int participants)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const std::string count = std::to_string(participants);
            // Nobody leaves, and nobody shares a screen: a share that starts
            // during a join moves the stage away from the tiles.
            execl(TAVRO_DEMO_SERVICE, "tavro_conference_service", "--demo-participants", count.c_str(), "--demo-rejoin",
                  "3600", "--demo-share", "0", "0", "0", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        const std::string out = tavro_test::readUntil(fds[0], "Stop with");
        m_out = fds[0];
        m_server = between(out, "HTTPS:     https://", "\n");
        const std::string ca = between(out, "TAVRO_CA_FILE=", "\n");
        if (m_server.empty() || ca.empty()) {
            return false;
        }
        setenv("TAVRO_CA_FILE", ca.c_str(), 1);
        return true;
    }
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
        if (m_out >= 0) {
            close(m_out);
            m_out = -1;
        }
    }
    const std::string &server() const { return m_server; }

private:
    static std::string between(const std::string &text, const std::string &from, const std::string &to)
    {
        const size_t start = text.find(from);
        if (start == std::string::npos) {
            return std::string();
        }
        const size_t end = text.find(to, start + from.size());
        return text.substr(start + from.size(),
                           end == std::string::npos ? std::string::npos : end - start - from.size());
    }

    pid_t m_pid = 0;
    int m_out = -1;
    std::string m_server;
};

// Runs the event loop as the program does, blocked until something happens,
// and looks at pred at least every millisecond (a frame drawn by a render
// thread raises no event), until pred holds or the limit passes. The tests'
// pump sleeps between looks, which would add its sleeps to the times.
bool runUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = 20s)
{
    QElapsedTimer timer;
    timer.start();
    QTimer look;
    look.start(1);
    while (!pred()) {
        if (timer.elapsed() > limit.count()) {
            return pred();
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Windows closed with delete-on-close go here, outside an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The remote tiles whose first frame the X server has drawn, and when the
// first and the last of them was drawn.
struct Drawn {
    int tiles = 0;
    std::chrono::steady_clock::time_point first = std::chrono::steady_clock::time_point::max();
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::time_point::min();
};

Drawn remoteTilesDrawn(const VideoWidget *view, const std::string &ownJid)
{
    Drawn drawn;
    for (const SubVideoWidget *tile : view->tiles()) {
        if (tile->getUserJid() == ownJid || tile->getRenderId() == 0) {
            continue;
        }
        const std::int64_t ns = tavro_webrtc_render_first_frame_ns(tile->getRenderId());
        if (ns > 0) {
            const std::chrono::steady_clock::time_point at{std::chrono::nanoseconds(ns)};
            ++drawn.tiles;
            drawn.first = std::min(drawn.first, at);
            drawn.last = std::max(drawn.last, at);
        }
    }
    return drawn;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One point of a join: wall clock and the program's processor time.
struct Mark {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpuMs = processCpuMs();
};

double wallMs(const Mark &from, const Mark &to)
{
    return std::chrono::duration<double, std::milli>(to.wall - from.wall).count();
}

// Wall and processor times of one phase of the join, one entry per join.
struct Phase {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    void add(const Mark &from, const Mark &to)
    {
        wallMs.push_back(::wallMs(from, to));
        cpuMs.push_back(to.cpuMs - from.cpuMs);
    }
};

struct Figures {
    std::vector<double> firstFrameMs;
    Phase call, sources, stage;
    std::vector<double> allTilesMs;
    long rssKb = 0;
    std::string error;
};

// Joins the demo room `iterations` times with `remotes` demo participants in
// it, timing the first remote frame and a frame in every remote tile.
Figures joinAndLeave(const std::string &server, int remotes, int iterations)
{
    Figures figures;
    videotest::ConferenceHost host;
    TavroInterface *sdk = CGlobalInstance::getInterface();
    CGlobalInstance::setMainWindow(&host);
    if (sdk->Login(server, "alice", "alice-demo", server) != 0) {
        figures.error = "login failed";
        return figures;
    }
    CGlobalInstance::refreshDevices();
    const std::string ownJid = CGlobalInstance::sessionText(&user_session::userJid);

    for (int i = 0; i < iterations; ++i) {
        const Mark start;
        int joined = sdk->JoinConference(videotest::kDemoRoom, "");
        while (joined == -2) { // the signalling connection may still be opening
            std::this_thread::sleep_for(1ms);
            joined = sdk->JoinConference(videotest::kDemoRoom, "");
        }
        const Mark returned;
        QPointer<VideoWidget> view = host.view;
        if (joined != 0 || view.isNull()) {
            figures.error = "the join did not open the conference window";
            break;
        }
        const bool known = runUntil([&] {
            int cameras = 0;
            for (const auto &entry : CGlobalInstance::getUserList()) {
                cameras += entry.second.video.ssrc.empty() ? 0 : 1;
            }
            return cameras == remotes;
        });
        const Mark layout;
        if (known) {
            emit host.sigShowSubWidget(ownJid, false, "", SplitScreenTiles, videotest::everyoneOnScreen());
        }
        const bool first = known && runUntil([&] { return remoteTilesDrawn(view, ownJid).tiles > 0; }, 20s);
        Mark firstAt;
        const bool all = first && runUntil([&] { return remoteTilesDrawn(view, ownJid).tiles == remotes; }, 20s);
        if (!all) {
            figures.error = "not every remote tile was drawn";
            break;
        }
        // The frames' times are the render threads' own (when the X server
        // had drawn them); the processor time runs to when the benchmark saw
        // the first one.
        const Drawn drawn = remoteTilesDrawn(view, ownJid);
        firstAt.wall = drawn.first;
        Mark allAt;
        allAt.wall = drawn.last;
        figures.firstFrameMs.push_back(wallMs(start, firstAt));
        figures.allTilesMs.push_back(wallMs(start, allAt));
        figures.call.add(start, returned);
        figures.sources.add(returned, layout);
        figures.stage.add(layout, firstAt);
        // Everybody on screen, every render drawing: the program's memory now.
        runUntil([] { return false; }, 300ms);
        figures.rssKb = std::max(figures.rssKb, tavro_test::residentKb());
        sdk->LeaveConference();
        runUntil([&] { return view.isNull(); }, 10s);
    }
    sdk->Logout();
    CGlobalInstance::setMainWindow(nullptr);
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

double slowest(const std::vector<double> &values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// Which figures a conference prints.
enum class Report { ColdServer, Four, Nine };

// One conference in a process of its own: its service, its application
// object, its figures. Returns the process's exit code.
int runConference(int argc, char **argv, Report report, int iterations)
{
    const int remotes = report == Report::Nine ? 8 : 3;
    ServiceProcess service;
    if (!service.start(remotes)) {
        std::fprintf(stderr, "the local conference service did not start\n");
        return 1;
    }
    Figures figures;
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        // As the program: no OpenGL integration unless the environment names
        // one, window pictures through the connection.
        skipOpenGlUnlessAsked();
        skipSharedMemoryImages();
        QApplication app(argc, argv);
        figures = joinAndLeave(service.server(), remotes, iterations);
        CGlobalInstance::releaseInterface();
    }
    service.stop();
    if (!figures.error.empty()) {
        std::fprintf(stderr, "%d on screen: %s\n", remotes + 1, figures.error.c_str());
        return 1;
    }
    if (report == Report::ColdServer) {
        std::printf("cold_server_join_first_frame_median_ms=%.1f\n", median(figures.firstFrameMs));
    } else if (report == Report::Four) {
        std::printf("rss_mb=%.1f\n", static_cast<double>(figures.rssKb) / 1024.0);
        std::printf("join_first_frame_median_ms=%.1f\n", median(figures.firstFrameMs));
        std::printf("join_first_frame_max_ms=%.1f\n", slowest(figures.firstFrameMs));
        const std::pair<const char *, const Phase *> phases[] = {{"call", &figures.call},
                                                                 {"sources", &figures.sources},
                                                                 {"stage", &figures.stage}};
        for (const auto &phase : phases) {
            std::printf("join_%s_median_ms=%.1f join_%s_cpu_median_ms=%.1f\n", phase.first,
                        median(phase.second->wallMs), phase.first, median(phase.second->cpuMs));
        }
    } else {
        std::printf("all_tiles_median_ms=%.1f\n", median(figures.allTilesMs));
        std::printf("all_tiles_max_ms=%.1f\n", slowest(figures.allTilesMs));
        std::printf("nine_rss_mb=%.1f\n", static_cast<double>(figures.rssKb) / 1024.0);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A plain number as the first argument; anything else (scripts/bench
    // passes its own arguments on) keeps the default.
    const bool counted = argc > 1 && std::strspn(argv[1], "0123456789") == std::strlen(argv[1]) && argv[1][0] != 0;
    const int iterations = counted ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/no-session-bus");
    videotest::XServer x;
    if (!x.start()) {
        std::fprintf(stderr, "no Xvfb: nothing is drawn, so there is nothing to time\n");
        return 1;
    }
    int failed = 0;
    for (const Report report : {Report::ColdServer, Report::Four, Report::Nine}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            _exit(runConference(argc, argv, report, iterations));
        }
        int status = 0;
        waitpid(child, &status, 0);
        failed += (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? 0 : 1;
    }
    x.stop();
    return failed == 0 ? 0 : 1;
}
