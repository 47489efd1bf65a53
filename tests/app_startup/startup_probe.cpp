// A stand-in program for the start-up tests: real processes that use the
// program's single-instance application and crash handler.
//
//   startup_probe single [late]   first instance: prints "first", then every
//                                 message it receives as "message: TEXT";
//                                 with "late" it connects to the messages
//                                 only after 1.5 s. A later instance prints
//                                 "second", sends its message and exits 0.
//   startup_probe crash DUMP NOTICE MODE
//                                 installs the crash handler, prints "ready",
//                                 then waits to be killed (MODE "kill") or
//                                 crashes: a write to address 0x10 ("null",
//                                 or "thread" on a thread of its own),
//                                 endless recursion ("overflow"), abort()
//                                 ("abort").
//   startup_probe log             the program's log handler from the first
//                                 message on, eight threads logging at once
//                                 ("thread T line L", four lines each);
//                                 exits 0.

#include "CrashHandler.h"
#include "LogHandler.h"
#include "SingleApplication.h"

#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Never returns: every frame keeps a buffer the compiler cannot drop.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return recurse(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "single") == 0) {
        const bool late = argc >= 3 && std::strcmp(argv[2], "late") == 0;
        SingleApplication app(argc, argv, QStringLiteral("tavro_desktop_system"));
        if (app.isRunning()) {
            std::printf("second\n");
            std::fflush(stdout);
            app.sendMessage(QStringLiteral("message from other instance."));
            return 0;
        }
        const auto listen = [&app] {
            QObject::connect(&app, &SingleApplication::messageAvailable, &app, [](const QString &message) {
                std::printf("message: %s\n", message.toUtf8().constData());
                std::fflush(stdout);
            });
        };
        if (late) {
            QTimer::singleShot(1500, &app, listen);
        } else {
            listen();
        }
        std::printf("first\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (argc >= 4 && std::strcmp(argv[1], "crash") == 0) {
        QCoreApplication app(argc, argv);
        if (!CrashHandler::install(QString::fromLocal8Bit(argv[2]), QStringLiteral("1.0.9"),
                                   QString::fromLocal8Bit(argv[3]))) {
            return 3;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        const std::string mode = argc >= 5 ? argv[4] : "kill";
        if (mode == "null") {
            volatile int *volatile target = nullptr;
            target += 4; // address 0x10
            *target = 1;
        } else if (mode == "thread") {
            std::thread([] {
                volatile int *volatile target = nullptr;
                target += 4; // address 0x10
                *target = 1;
            }).join();
        } else if (mode == "overflow") {
            recurse(0);
        } else if (mode == "abort") {
            std::abort();
        }
        return app.exec();
    }
    if (argc >= 2 && std::strcmp(argv[1], "log") == 0) {
        qInstallMessageHandler(messageHandler);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([t, &go] {
                while (!go.load()) {
                    std::this_thread::yield();
                }
                for (int line = 0; line < 4; ++line) {
                    qDebug("thread %d line %d", t, line);
                }
            });
        }
        go.store(true); // all at once: the first messages of the process race each other
        for (std::thread &thread : threads) {
            thread.join();
        }
        return 0;
    }
    return 2;
}
