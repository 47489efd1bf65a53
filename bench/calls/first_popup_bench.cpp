// The first incoming-call pop-up of a session: how long the main window
// cannot answer while the pop-up opens and rings, against a later pop-up of
// the same session. Each round is a new process (a session), signed in as
// far as calls need it (the sign-in report, with a fake facade), with the
// program's style sheet, on an Xvfb of the benchmark's own with openbox and
// xcompmgr; the invites go through the main window's call slot. A 1 ms timer
// ticks on the window's thread; the longest gap between two ticks is the
// longest the window could not answer.
//
// Phases of a round: the two seconds after the sign-in report (what the
// session prepares for calls then), the first pop-up and a later one (each
// 1.5 s from the invite). Prints the medians over the rounds, and each
// round's figure:
//   signin_stall_median_ms=   first_popup_stall_median_ms=   later_popup_stall_median_ms=
// Run it with the test sound server (source scripts/pulse-env), as a desktop
// has one. Usage: first_popup_bench [rounds] (default 7).
#include "FakeTavroInterface.h"

#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "Settings.h"

#include "tavro_test_support/xvfb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs the event loop for `ms` after `start`, and returns the longest gap
// between two ticks of a 1 ms timer.
double longestStall(int ms, const std::function<void()> &start)
{
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QTimer::singleShot(ms, [] { QCoreApplication::exit(0); });
    sinceTick.start();
    ticker.start();
    QTimer::singleShot(0, start);
    QCoreApplication::exec();
    ticker.stop();
    return static_cast<double>(longest) / 1e6;
}

// One session: prints "name=ms" for each phase.
int round(int argc, char **argv)
{
    QApplication app(argc, argv);
    CommonHelper::setStyle(QStringLiteral(":/qss/style.qss"));
    Settings().setValue("/Update/server", "https://127.0.0.1:9");
    FakeTavroInterface facade;
    g_interface = &facade;
    g_isLogin = true;
    CGlobalInstance::setSessionText(&user_session::userJid, "10001@meet.example/pc-a");
    CGlobalInstance::setSessionText(&user_session::userName, "Alice");
    double signin = 0, first = 0, later = 0;
    {
        MainWindow window;
        window.loginWidget()->hide();
        window.show();
        longestStall(1000, [] {}); // the window settles
        signin = longestStall(2000, [&] { window.slotSetConferenceInfo("8000001"); });
        first = longestStall(1500,
                             [&] { window.slotRingCall("10002@meet.example/pc-b", "invite", "", "Alice", 0, 0, ""); });
        later = longestStall(1500,
                             [&] { window.slotRingCall("10003@meet.example/pc-c", "invite", "", "Alice", 0, 0, ""); });
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != &window && w->isVisible()) {
                w->close();
            }
        }
    }
    g_interface = nullptr;
    std::printf("signin=%.1f\nfirst=%.1f\nlater=%.1f\n", signin, first, later);
    std::fflush(stdout);
    return 0;
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs one round in a new process with `home`; its figures by name.
std::map<std::string, double> runRound(const char *self, const std::string &home)
{
    for (const std::string &dir : {home, home + "/run", home + "/Documents"}) {
        mkdir(dir.c_str(), 0700);
    }
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home + "/no-session-bus").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("QT_XCB_GL_INTEGRATION", "none", 1);
        execl(self, self, "--round", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    waitpid(pid, nullptr, 0);
    std::map<std::string, double> figures;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            figures[line.substr(0, eq)] = std::atof(line.c_str() + eq + 1);
        }
        at = end + 1;
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--round") == 0) {
        return round(argc, argv);
    }
    // A plain number as the first argument; anything else (scripts/bench
    // passes its own arguments on) keeps the default.
    const bool counted = argc > 1 && std::strspn(argv[1], "0123456789") == std::strlen(argv[1]) && argv[1][0] != 0;
    const int rounds = counted ? std::max(1, std::atoi(argv[1])) : 7;
    tavro_test::Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "no Xvfb: nothing can be shown, so there is nothing to time\n");
        return 1;
    }
    xvfb.startDesktop();
    char root[] = "/tmp/first_popup_bench.XXXXXX";
    if (mkdtemp(root) == nullptr) {
        return 1;
    }
    std::map<std::string, std::vector<double>> figures;
    for (int i = 0; i < rounds; ++i) {
        // The same home each round: a user's second session, caches warm.
        for (const auto &[name, value] : runRound(argv[0], std::string(root) + "/home")) {
            figures[name].push_back(value);
        }
    }
    std::filesystem::remove_all(root);
    xvfb.stop();
    for (const char *name : {"signin", "first", "later"}) {
        const std::string label = std::string(name) == "signin" ? "signin_stall" : std::string(name) + "_popup_stall";
        std::vector<double> &values = figures[name];
        std::string each;
        for (double v : values) {
            each += (each.empty() ? "" : " ") + std::to_string(static_cast<int>(v + 0.5));
        }
        std::printf("%s_median_ms=%.1f (rounds: %s)\n", label.c_str(), median(values), each.c_str());
    }
    return 0;
}
