// Runs the local conference service in demo mode until SIGINT or SIGTERM.
//   tavro_conference_service [--demo-participants N] [--demo-rejoin SECONDS] [--demo-share SECONDS]
//                            [--ca-dir DIR] [https-port [wss-port]]
// Ports default to 8443 and 8444 (0: any free port). N demo participants (0
// to 8, default 3) fill every joined room; the last of them leaves and comes
// back every SECONDS (default 20); the first shares a screen and draws on it
// once every --demo-share SECONDS (default 30; 0: no share). The test CA is
// kept in DIR (default: demo-ca beside the program), so that a program that
// trusts it keeps trusting the service after a restart.
#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/demo_calls.h"
#include "tavro_test/demo_moderation.h"
#include "tavro_test/demo_participants.h"
#include "tavro_test/demo_share.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"
#include "tavro_test/sip_gateway.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

bool parsePort(const char *text, uint16_t &port)
{
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool parseNumber(const char *text, long low, long high, long &out)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    tavro_test::ServiceOptions options;
    options.httpsPort = 8443;
    options.wssPort = 8444;
    options.demoParticipants = 3;
    options.demoShareInterval = std::chrono::seconds(30);
    std::vector<const char *> ports;
    std::string caDir;
    bool usable = true;
    for (int i = 1; i < argc && usable; ++i) {
        const std::string arg = argv[i];
        long value = 0;
        if (arg == "--demo-participants" && i + 1 < argc) {
            usable = parseNumber(argv[++i], 0, 8, value);
            options.demoParticipants = static_cast<int>(value);
        } else if (arg == "--demo-rejoin" && i + 1 < argc) {
            usable = parseNumber(argv[++i], 1, 86400, value);
            options.demoRejoinInterval = std::chrono::seconds(value);
        } else if (arg == "--demo-share" && i + 1 < argc) {
            usable = parseNumber(argv[++i], 0, 86400, value);
            options.demoShareInterval = std::chrono::seconds(value);
        } else if (arg == "--ca-dir" && i + 1 < argc) {
            caDir = argv[++i];
            usable = !caDir.empty();
        } else {
            ports.push_back(argv[i]);
        }
    }
    if (!usable || ports.size() > 2 || (ports.size() > 0 && !parsePort(ports[0], options.httpsPort)) ||
        (ports.size() > 1 && !parsePort(ports[1], options.wssPort))) {
        std::fprintf(stderr,
                     "usage: %s [--demo-participants 0-8] [--demo-rejoin SECONDS] [--demo-share SECONDS]"
                     " [--ca-dir DIR] [https-port [wss-port]]   (0: any free port)\n",
                     argv[0]);
        return 2;
    }

    // Wait for the stop signals in this thread only; the service's thread
    // inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        if (caDir.empty()) {
            std::error_code ec;
            const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
            caDir = ec ? std::string("demo-ca") : (self.parent_path() / "demo-ca").string();
        }
        tavro_test::keepTestCa(caDir);
        tavro_test::ConferenceService service(options);
        tavro_test::installDemo(service);
        // Rooms and the focus, so that demo clients can meet and start sessions.
        tavro_test::RoomRouter router(service);
        // A demo room holds its members and the demo participants alone: the
        // focus announces none of its fixed participants, who have neither
        // presence nor picture (with no demo participants too).
        tavro_test::FocusOptions focusOptions;
        focusOptions.participants.clear();
        tavro_test::Focus focus(service, router, focusOptions);
        tavro_test::DemoParticipants demoParticipants(service, router, focus, options);
        tavro_test::DemoShare share(service, router, focus, demoParticipants, options);
        tavro_test::DemoModeration moderation(service, router, focus, demoParticipants, options.demoParticipants);
        tavro_test::SipGateway gateway(service, router);
        tavro_test::DemoCalls calls(service, router);
        service.addOpenHook([](int id, const tavro_test::WsConnection &conn) {
            std::printf("websocket %d open: %s\n", id, conn.target.c_str());
            std::fflush(stdout);
        });
        service.addCloseHook([](int id, const tavro_test::WsConnection &) {
            std::printf("websocket %d closed\n", id);
            std::fflush(stdout);
        });

        std::printf("Tavro local conference service (demo mode)\n");
        std::printf("  HTTPS:     %s\n", service.baseUrl().c_str());
        std::printf("  WebSocket: %s/websocket\n", service.wssUrl().c_str());
        std::printf("  Trust its test CA with:\n    TAVRO_CA_FILE=%s\n", tavro_test::testCerts().caFile.c_str());
        std::printf("  Demo accounts:\n");
        for (const auto &account : tavro_test::demoData().accounts)
            std::printf("    %s / %s\n", account.userName.c_str(), account.password.c_str());
        std::printf("  Calls to ann are accepted (she joins the caller's meeting), bill answers busy,\n"
                    "  rita refuses and nora never answers.\n");
        std::printf("  Demo participants per room: %d (one comes and goes every %lld s)\n", options.demoParticipants,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::seconds>(options.demoRejoinInterval).count()));
        if (options.demoParticipants > 0 && options.demoShareInterval.count() > 0) {
            std::printf("  The first of them shares a screen and draws on it every %lld s.\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::seconds>(options.demoShareInterval).count()));
        }
        std::printf("Stop with Ctrl+C.\n");
        std::fflush(stdout);

        // The meetings' closing warnings, checked every ten seconds; and a
        // colleague of the demo user who signs out and in again at the
        // participants' interval, so that the contact lists show presence
        // changes.
        std::mutex tickMutex;
        std::condition_variable tickStop;
        bool stopping = false;
        std::thread ticker([&] {
            std::unique_lock<std::mutex> lock(tickMutex);
            while (!tickStop.wait_for(lock, std::chrono::seconds(10), [&] { return stopping; })) {
                lock.unlock();
                service.notice("tick", {});
                lock.lock();
            }
        });
        std::thread comings([&] {
            bool online = true;
            std::unique_lock<std::mutex> lock(tickMutex);
            while (!tickStop.wait_for(lock, options.demoRejoinInterval, [&] { return stopping; })) {
                online = !online;
                lock.unlock();
                service.notice("contactPresence", {{"userId", "10008"}, {"online", online ? "1" : "0"}});
                lock.lock();
            }
        });

        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::printf("stopping\n");
        {
            std::lock_guard<std::mutex> lock(tickMutex);
            stopping = true;
        }
        tickStop.notify_all();
        ticker.join();
        comings.join();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot start the service: %s\n", e.what());
        return 1;
    }
    return 0;
}
