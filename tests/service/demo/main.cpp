// Runs the local conference service in demo mode until SIGINT or SIGTERM.
//   tavro_conference_service [https-port [wss-port]]   (default 8443 8444; 0: any free port)
#include "tavro_test/conference_service.h"
#include "tavro_test/demo.h"
#include "tavro_test/focus.h"
#include "tavro_test/room_router.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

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

} // namespace

int main(int argc, char **argv)
{
    tavro_test::ServiceOptions options;
    options.httpsPort = 8443;
    options.wssPort = 8444;
    if (argc > 3 || (argc > 1 && !parsePort(argv[1], options.httpsPort)) ||
        (argc > 2 && !parsePort(argv[2], options.wssPort))) {
        std::fprintf(stderr, "usage: %s [https-port [wss-port]]   (0: any free port)\n", argv[0]);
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
        tavro_test::ConferenceService service(options);
        tavro_test::installDemo(service);
        // Rooms and the focus, so that demo clients can meet and start sessions.
        tavro_test::RoomRouter router(service);
        tavro_test::Focus focus(service, router);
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
        std::printf("Stop with Ctrl+C.\n");
        std::fflush(stdout);

        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::printf("stopping\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot start the service: %s\n", e.what());
        return 1;
    }
    return 0;
}
