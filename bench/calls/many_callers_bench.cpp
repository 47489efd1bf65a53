// Many contacts calling at once, end to end: the program (its facade, the
// callback bridge and the main window) signed in as the demo user at the
// local conference service, whose data set gives that user `callers` more
// contacts (120 by default), all online; on an Xvfb of the benchmark's own
// with openbox and xcompmgr and the screen of a laptop (1600 x 1000). The
// service then delivers, as fast as it can:
//   ring:     an invite from each of the contacts at once;
//   withdraw: each of them withdraws the call (the missed calls are
//             written);
//   repeat:   one contact calls and withdraws 90 times in a row (two
//             minutes later by the program's clock).
// A 1 ms timer ticks in the program's event loop; the longest gap between
// two ticks is the longest the window could not answer. A phase ends once
// the program has handled the last word of it (and, for ring, the pop-ups
// have ended their slide).
// Prints: ring_longest_stall_ms= ring_total_ms= popups_on_screen=
// popups_overlapping_pairs= popups_outside_screen=
// withdraw_longest_stall_ms= withdraw_total_ms= missed_rows=
// repeat_rows= (recent-call rows of the contact who called 90 times).
// Run it with the test sound server (source scripts/pulse-env), as a
// desktop has one.
// Usage: many_callers_bench [callers]
//
// With --serve, it runs only the service with that data set, for the real
// program: it prints the service's addresses and the CA to trust, and reads
// commands on its standard input: "ring", "withdraw", "repeat" (as above,
// to the demo user, who signs in as demo / demo-demo) and "quit".
// Usage: many_callers_bench --serve [callers [https-port wss-port]]
#include "CGlobalInstance.h"
#include "Clock.h"
#include "CommonHelper.h"
#include "LoginWidget.h"
#include "MainWindow.h"
#include "RecentsItem.h"
#include "RingCallWidget.h"
#include "Settings.h"
#include "ui_MainWindow.h"

#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/demo_calls.h"
#include "tavro_test/rest_routes.h"
#include "tavro_test/room_router.h"
#include "tavro_test_support/xvfb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kDemoUser = "10009"; // demo / demo-demo
constexpr int kRepeats = 90;

std::string callerId(int i)
{
    return std::to_string(30000 + i);
}

// The demo data set, with `callers` more accounts in the demo user's
// contacts, all online and without a picture.
tavro_test::DemoData dataWithCallers(int callers)
{
    tavro_test::DemoData data = tavro_test::demoData();
    for (int i = 0; i < callers; ++i) {
        tavro_test::DemoAccount account;
        account.userId = callerId(i);
        account.userName = "caller" + std::to_string(i);
        account.password = account.userName + "-demo";
        account.nickname = "Caller " + std::to_string(i);
        account.email = account.userName + "@example.com";
        account.phone = "139" + account.userId;
        account.meetingNumber = "83" + account.userId;
        account.alwaysOnline = true;
        account.picture = tavro_test::DemoAccount::Picture::None;
        data.accounts.push_back(account);
        data.contacts.push_back({kDemoUser, account.userId});
        data.contacts.push_back({account.userId, kDemoUser});
    }
    return data;
}

// The service with that data set and the call words.
struct Service {
    explicit Service(int callers, uint16_t httpsPort = 0, uint16_t wssPort = 0)
    {
        tavro_test::ServiceOptions options;
        options.httpsPort = httpsPort;
        options.wssPort = wssPort;
        service = std::make_unique<tavro_test::ConferenceService>(options);
        service->setAnswerPing(true);
        tavro_test::installRestRoutes(*service, dataWithCallers(callers));
        router = std::make_unique<tavro_test::RoomRouter>(*service);
        calls = std::make_unique<tavro_test::DemoCalls>(*service, *router);
        demoBare = std::string(kDemoUser) + "@" + service->host();
    }
    ~Service()
    {
        calls.reset();
        router.reset();
        service.reset();
    }

    std::string from(int i) const { return callerId(i) + "@" + service->host() + "/pc-bench"; }
    void ring(int callers)
    {
        for (int i = 0; i < callers; ++i) {
            calls->sendWord(from(i), demoBare, "invite", "", "Demo User", 0, 0);
        }
    }
    void withdraw(int callers)
    {
        for (int i = 0; i < callers; ++i) {
            calls->sendWord(from(i), demoBare, "reject", "", "Caller", 0, 1);
        }
    }
    void repeat()
    {
        for (int i = 0; i < kRepeats; ++i) {
            calls->sendWord(from(0), demoBare, "invite", "", "Demo User", 0, 0);
            calls->sendWord(from(0), demoBare, "reject", "", "Caller", 0, 1);
        }
    }
    bool signallingOpen(const std::string &uid) const
    {
        for (int id : service->connections()) {
            const auto connection = service->connection(id);
            if (connection && connection->query.count("uid") != 0 && connection->query.at("uid") == uid) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<tavro_test::ConferenceService> service;
    std::unique_ptr<tavro_test::RoomRouter> router;
    std::unique_ptr<tavro_test::DemoCalls> calls;
    std::string demoBare;
};

// Runs the event loop until `done` holds (at most limitMs), ticking every
// 1 ms; the longest gap between two ticks and the time it took.
struct Phase {
    double longestMs = 0;
    double totalMs = 0;
    bool finished = false;
};

Phase runUntil(const std::function<bool()> &done, int limitMs = 120000)
{
    Phase phase;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    total.start();
    sinceTick.start();
    ticker.start();
    while (!(phase.finished = done()) && total.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ticker.stop();
    phase.totalMs = static_cast<double>(total.nsecsElapsed()) / 1e6;
    phase.longestMs = static_cast<double>(std::max(longest, sinceTick.nsecsElapsed())) / 1e6;
    return phase;
}

std::vector<RingCallWidget *> popupsOnScreen()
{
    std::vector<RingCallWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<RingCallWidget *>(w); popup != nullptr && popup->isVisible()) {
            shown.push_back(popup);
        }
    }
    return shown;
}

int rowsOf(MainWindow &window, const std::string &userId)
{
    int rows = 0;
    for (RecentsItem *row : window.findChildren<RecentsItem *>()) {
        rows += row->userId() == userId ? 1 : 0;
    }
    return rows;
}

int bench(int argc, char **argv, int callers)
{
    tavro_test::Xvfb xvfb;
    if (!xvfb.start("1600x1000x24")) {
        std::fprintf(stderr, "no Xvfb: nothing can be shown, so there is nothing to time\n");
        return 1;
    }
    xvfb.startDesktop();
    char root[] = "/tmp/many_callers_bench.XXXXXX";
    if (mkdtemp(root) == nullptr) {
        return 1;
    }
    const std::string home = root;
    for (const std::string &dir : {home + "/run", home + "/Documents"}) {
        mkdir(dir.c_str(), 0700);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    int status = 1;
    {
        QApplication app(argc, argv);
        CommonHelper::setStyle(QStringLiteral(":/qss/style.qss"));
        Settings().setValue("/Update/server", "https://127.0.0.1:9");
        tavro_test::trustTestCa();
        Service service(callers);
        const std::string server = "127.0.0.1:" + std::to_string(service.service->httpsPort());
        TavroInterface *facade = CGlobalInstance::getInterface();
        auto window = std::make_unique<MainWindow>();
        CGlobalInstance::setMainWindow(window.get());
        window->loginWidget()->hide();
        CGlobalInstance::setSessionText(&user_session::server, server);
        CGlobalInstance::setSessionText(&user_session::loginName, "demo");
        CGlobalInstance::setSessionText(&user_session::password, "demo-demo");
        const bool signedIn =
            facade->Login(server, "demo", "demo-demo", server) == 0 &&
            runUntil([&] { return service.signallingOpen(kDemoUser); }, 60000).finished &&
            runUntil([&] { return window->contactList().size() >= static_cast<size_t>(callers); }, 60000).finished;
        if (!signedIn) {
            std::fprintf(stderr, "the program did not sign in with its contacts\n");
        } else {
            window->show();
            runUntil([] { return false; }, 1000); // the window settles

            service.ring(callers);
            const Phase ring = runUntil([&] { return window->callRecords().size() >= static_cast<size_t>(callers); });
            runUntil([] { return false; }, 1500); // the slides end
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            const std::vector<RingCallWidget *> shown = popupsOnScreen();
            int overlapping = 0, outside = 0;
            for (size_t i = 0; i < shown.size(); ++i) {
                outside += screen.contains(shown[i]->frameGeometry()) ? 0 : 1;
                for (size_t j = i + 1; j < shown.size(); ++j) {
                    overlapping += shown[i]->frameGeometry().intersects(shown[j]->frameGeometry()) ? 1 : 0;
                }
            }

            service.withdraw(callers);
            const int missedBefore = window->form()->recentsListWidget->count();
            const Phase withdraw = runUntil([&] {
                return window->callRecords().empty() &&
                       window->form()->recentsListWidget->count() - missedBefore >= callers;
            });
            const int missed = window->form()->recentsListWidget->count() - missedBefore;

            // Two minutes on (the program's clock is moved, so that the
            // ring phase's calls count no more), the repeated calls, then
            // one invite of another contact that marks their end (words are
            // handled in order).
            Clock::setFixed(Clock::nowSeconds() + 120);
            service.repeat();
            service.calls->sendWord(service.from(1), service.demoBare, "invite", "", "Demo User", 0, 0);
            runUntil([&] { return window->callRecords().count(callerId(1)) != 0; });
            runUntil([] { return false; }, 500);

            std::printf("ring_longest_stall_ms=%.1f\nring_total_ms=%.1f\n", ring.longestMs, ring.totalMs);
            std::printf("popups_on_screen=%zu\npopups_overlapping_pairs=%d\npopups_outside_screen=%d\n", shown.size(),
                        overlapping, outside);
            std::printf("withdraw_longest_stall_ms=%.1f\nwithdraw_total_ms=%.1f\nmissed_rows=%d\n", withdraw.longestMs,
                        withdraw.totalMs, missed);
            std::printf("repeat_rows=%d\n", rowsOf(*window, callerId(0)));
            status = ring.finished && withdraw.finished ? 0 : 1;
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<RingCallWidget *>(w) != nullptr) {
                w->close();
            }
        }
        if (g_isLogin) {
            window->logout();
        }
        CGlobalInstance::setMainWindow(nullptr);
        CGlobalInstance::releaseInterface();
        window.reset();
        Clock::reset();
    }
    std::filesystem::remove_all(root);
    xvfb.stop();
    return status;
}

int serve(int callers, uint16_t httpsPort, uint16_t wssPort)
{
    Service service(callers, httpsPort, wssPort);
    std::printf("HTTPS: %s\nWebSocket: %s/websocket\nTAVRO_CA_FILE=%s\n", service.service->baseUrl().c_str(),
                service.service->wssUrl().c_str(), tavro_test::testCerts().caFile.c_str());
    std::printf("demo / demo-demo has %d more contacts; commands: ring, withdraw, repeat, quit\n", callers);
    std::fflush(stdout);
    std::string command;
    while (std::getline(std::cin, command) && command != "quit") {
        if (command == "ring") {
            service.ring(callers);
        } else if (command == "withdraw") {
            service.withdraw(callers);
        } else if (command == "repeat") {
            service.repeat();
        } else {
            continue;
        }
        std::printf("%s: sent\n", command.c_str());
        std::fflush(stdout);
    }
    return 0;
}

// A plain number, else `fallback`.
int number(const char *text, int fallback)
{
    const bool digits = text != nullptr && text[0] != 0 && std::strlen(text) < 6 &&
                        std::strspn(text, "0123456789") == std::strlen(text);
    return digits ? std::atoi(text) : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) {
        const int callers = std::max(2, number(argc > 2 ? argv[2] : nullptr, 120));
        const int https = argc > 4 ? number(argv[3], 0) : 0;
        const int wss = argc > 4 ? number(argv[4], 0) : 0;
        return serve(callers, static_cast<uint16_t>(https), static_cast<uint16_t>(wss));
    }
    // A plain number as the first argument; anything else (scripts/bench
    // passes its own arguments on) keeps the default.
    return bench(argc, argv, std::max(2, number(argc > 1 ? argv[1] : nullptr, 120)));
}
