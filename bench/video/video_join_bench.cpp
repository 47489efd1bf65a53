// The conference window's join as a user sees it: from JoinConference to the
// first frame that the media engine stand-in draws into a remote
// participant's tile, on an Xvfb of the benchmark's own. Each iteration joins
// the demo room (three demo participants), opens the conference window,
// lays everybody out in tiles and leaves again; the local conference service
// runs as a separate process, so the resident memory reported (VmRSS with
// four participants on screen) is the program's alone.
//
// The service's focus announces the surround layout; the benchmark raises
// the main window's stage signal itself with everybody in tiles once the
// participants are known, as the program would on the focus's notification
// after a layout change.
#include <benchmark/benchmark.h>

#include "ConferenceHost.h"
#include "XServer.h"
#include "tavro_test_support/xvfb.h"

#include "CGlobalInstance.h"
#include "SubVideoWidget.h"
#include "tavro_webrtc_render_stats.h"

#include <QApplication>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The demo service as a child process: its HTTPS address and test CA are
// read from what it prints.
class ServiceProcess {
public:
    bool start()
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
            execl(TAVRO_DEMO_SERVICE, "tavro_conference_service", "--demo-participants", "3", "--demo-rejoin", "3600",
                  "0", "0", static_cast<char *>(nullptr));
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

ServiceProcess g_service;

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

bool remoteFrameDrawn(const VideoWidget *view, const std::string &ownJid)
{
    for (const SubVideoWidget *tile : view->tiles()) {
        if (tile->getUserJid() != ownJid && tile->getRenderId() != 0 &&
            tavro_webrtc_render_frames(tile->getRenderId()) > 0) {
            return true;
        }
    }
    return false;
}

void BM_JoinToFirstRemoteFrame(benchmark::State &state)
{
    videotest::ConferenceHost host;
    TavroInterface *sdk = CGlobalInstance::getInterface();
    CGlobalInstance::setMainWindow(&host);
    const std::string server = g_service.server();
    if (sdk->Login(server, "alice", "alice-demo", server) != 0) {
        state.SkipWithError("login failed");
        return;
    }
    CGlobalInstance::refreshDevices();
    const std::string ownJid = CGlobalInstance::sessionText(&user_session::userJid);

    std::vector<double> millis;
    long rssKb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int joined = sdk->JoinConference(videotest::kDemoRoom, "");
        while (joined == -2) { // the signalling connection may still be opening
            std::this_thread::sleep_for(1ms);
            joined = sdk->JoinConference(videotest::kDemoRoom, "");
        }
        QPointer<VideoWidget> view = host.view;
        if (joined != 0 || view.isNull()) {
            state.SkipWithError("the join did not open the conference window");
            break;
        }
        const bool known = videotest::pumpUntil([&] {
            int cameras = 0;
            for (const auto &entry : CGlobalInstance::getUserList()) {
                cameras += entry.second.video.ssrc.empty() ? 0 : 1;
            }
            return cameras == 3;
        });
        if (known) {
            emit host.sigShowSubWidget(ownJid, false, "", SplitScreenTiles, videotest::everyoneOnScreen());
        }
        const bool drawn = known && videotest::pumpUntil([&] { return remoteFrameDrawn(view, ownJid); }, 20s);
        const auto end = std::chrono::steady_clock::now();
        if (!drawn) {
            state.SkipWithError("no remote frame was drawn");
            break;
        }
        const double elapsed = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(elapsed);
        millis.push_back(elapsed * 1000.0);
        // Four on screen, every render drawing: the program's memory now.
        videotest::pumpUntil([] { return false; }, 300ms);
        rssKb = std::max(rssKb, residentKb());
        sdk->LeaveConference();
        videotest::pumpUntil([&] { return view.isNull(); }, 10s);
    }
    sdk->Logout();
    CGlobalInstance::setMainWindow(nullptr);
    std::sort(millis.begin(), millis.end());
    if (!millis.empty()) {
        state.counters["median_ms"] = millis[millis.size() / 2];
        state.counters["max_ms"] = millis.back();
    }
    state.counters["rss_mb"] = static_cast<double>(rssKb) / 1024.0;
}
BENCHMARK(BM_JoinToFirstRemoteFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/no-session-bus");
    benchmark::Initialize(&argc, argv);
    videotest::XServer x;
    if (!x.start()) {
        std::fprintf(stderr, "no Xvfb: nothing is drawn, so there is nothing to time\n");
        return 1;
    }
    if (!g_service.start()) {
        std::fprintf(stderr, "the local conference service did not start\n");
        x.stop();
        return 1;
    }
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        benchmark::RunSpecifiedBenchmarks();
    }
    g_service.stop();
    x.stop();
    return 0;
}
