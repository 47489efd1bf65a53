// The conference window (offscreen, against a fake facade) while N
// participants join at once, each changes its mute state and each leaves:
// every change arrives as its own queued call, as the SDK bridge delivers
// them, and goes into the participants map and the window's list. A 0 ms
// timer ticks between those calls; the longest gap between two ticks is the
// longest the window could not answer.
// Prints per phase: <phase>_longest_stall_ms= <phase>_total_ms=
// Usage: participants_bench [participants] (default 1000).
#include "FakeTavroInterface.h"

#include "CGlobalInstance.h"
#include "VideoWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

user_info participant(int i, bool muted)
{
    user_info user;
    const std::string resource = "ep-" + std::to_string(i);
    user.userJid = "4321@conference.example/" + resource;
    user.nickname = "Participant " + std::to_string(i);
    user.audioMuted = muted;
    user.videoMuted = muted;
    return user;
}

// Queues `count` calls of `step`, runs them until the list shows `rows`
// rows, and prints the longest gap between ticks of the event loop and the
// whole time.
void phase(VideoWidget &window, const char *name, int count, size_t rows, const std::function<void(int)> &step)
{
    for (int i = 0; i < count; ++i) {
        QMetaObject::invokeMethod(
            &window, [i, step] { step(i); }, Qt::QueuedConnection);
    }
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
        // Every queued call has run by the second tick.
        if (++ticks > 1 && window.rowItems().size() == rows) {
            QCoreApplication::exit(0);
        }
    });
    clock.start();
    sinceTick.start();
    ticker.start();
    QCoreApplication::exec();
    ticker.stop();
    std::printf("%s_longest_stall_ms=%.1f\n%s_total_ms=%.1f\n", name, longest / 1e6, name, clock.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    FakeTavroInterface facade;
    g_interface = &facade;
    g_meetingInfo.conferenceId = "4321";
    g_meetingInfo.maxViewNum = 4;
    g_meetingInfo.withAudio = true;
    g_meetingInfo.withVideo = true;
    g_userSession.userName = "Me";
    g_userSession.userJid = "4321@conference.example/own-ep";
    g_isInConference = true;
    CGlobalInstance::clearUserList();

    auto *window = new VideoWidget(nullptr);
    window->showWidget();
    QCoreApplication::processEvents();
    const size_t own = window->rowItems().size();

    phase(*window, "join", count, own + size_t(count), [window](int i) {
        const user_info user = participant(i, false);
        CGlobalInstance::updateUserList(user);
        window->slotAddUser(user);
    });
    phase(*window, "change", count, own + size_t(count), [window](int i) {
        const user_info user = participant(i, true);
        CGlobalInstance::updateUserList(user);
        window->slotAddUser(user);
    });
    phase(*window, "leave", count, own, [window](int i) {
        const std::string jid = participant(i, false).userJid;
        CGlobalInstance::removeUserFromList(jid);
        window->slotRemoveUser(jid);
    });

    delete window;
    g_isInConference = false;
    g_interface = nullptr;
    return 0;
}
