// The conference window (offscreen, against a fake facade) while N
// participants join at once, each changes its mute state and each leaves:
// every change arrives as its own queued call, as the SDK bridge delivered
// them before it merged them, and goes into the participants map and the
// window's list. A 0 ms timer ticks between those calls; the longest gap
// between two ticks is the longest the window could not answer.
//
// Then the storms, through the real SDK bridge as the signalling thread
// drives it: a thread reports 100 000 changes of one participant (its
// nickname, mute flags and statistics) as fast as it can, then 100 000
// changes spread over 100 participants, into a stand-in of the main window
// wired to the conference window as the main window wires it. The phase
// ends when the window has applied every participant's last state.
// Prints per phase: <phase>_longest_stall_ms= <phase>_total_ms=, and for the
// storms <phase>_applied= (participant states the window applied).
// Usage: participants_bench [participants] (default 1000).
#include "FakeTavroInterface.h"

#include "CGlobalInstance.h"
#include "CTavroCallback.h"
#include "VideoWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>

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

// The main window as the conference window and the bridge see it: the
// signals that VideoWidget::createForMainWindow connects and the bridge
// raises; it counts the participant states it passes on.
class MainStandIn : public QWidget {
    Q_OBJECT

public:
    MainStandIn()
    {
        connect(this, &MainStandIn::sigAddUser, this, [this](const user_info &user) {
            ++applied;
            latest[CGlobalInstance::getResource(user.userJid)] = user.nickname;
        });
    }
    ~MainStandIn() override { CGlobalInstance::setMainWindow(nullptr); }

    long applied = 0;
    std::map<std::string, std::string> latest;

public slots:
    void slotMessageBox(int) {}

signals:
    void sigLeaveConference();
    void sigChangeNickname(std::string nickname);
    void sigChat(std::string nickname, std::string msg);
    void sigNotifyRecord(bool isRecord);
    void sigAddUser(user_info user);
    void sigRemoveUser(std::string userJid);
    void sigGrantAdmin();
    void sigKickout();
    void sigMuteAudio(bool isMute);
    void sigMuteVideo(std::string label, bool isMute);
    void sigLockConference(bool isLock);
    void sigNotice(int notice);
    void sigShowSubWidget(std::string stageJid, bool screen, std::string ssrc, int splitScreen, std::string partipants);
    void sigGetInit();
    void sigShowVideoWidget(bool isVisible);
    void sigUpdateLayout();
    void sigHandsUp(std::string action, std::string userjid, std::string nickname);
    void sigSip(std::string sip);
    void sigTransferModerator(std::string userJid);
    void sigAnnotate(std::string action, std::string data, std::string userjid);
    void sigLostModerator(bool isLost);
    void sigMacVideoWidget();
    void sigStat(std::string userJid, int download, int upload);
    void sigUpdateRecentItemStatus(std::string userId, bool onLine);
};

// A storm: `changes` reports spread over `participants` (one after the
// other), from a thread of their own, through the bridge into the window.
void storm(CTavroCallback &bridge, MainStandIn &main, const char *name, int participants, int changes)
{
    auto last = [participants, changes](int p) {
        // The last change of participant p is the one whose number is the
        // largest below `changes` with that remainder.
        const int n = (changes - 1) - ((changes - 1 - p) % participants);
        return "Storm " + std::to_string(n);
    };
    main.applied = 0;
    std::atomic<bool> sent{false};
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
        if (!sent) {
            return;
        }
        for (int p = 0; p < participants; ++p) {
            const auto found = main.latest.find("storm-" + std::to_string(p));
            if (found == main.latest.end() || found->second != last(p)) {
                return;
            }
        }
        QCoreApplication::exit(0);
    });
    clock.start();
    sinceTick.start();
    ticker.start();
    std::thread signalling([&] {
        for (int i = 0; i < changes; ++i) {
            const int p = i % participants;
            user_info user;
            user.userJid = "4321@conference.example/storm-" + std::to_string(p);
            user.nickname = "Storm " + std::to_string(i);
            user.audioMuted = (i & 1) != 0;
            user.videoMuted = (i & 2) != 0;
            bridge.onStat(user.userJid, 900, 1800, 10, i % 7, i % 5);
            bridge.onUpdateUserList(user);
        }
        sent = true;
    });
    QCoreApplication::exec();
    ticker.stop();
    signalling.join();
    std::printf("%s_longest_stall_ms=%.1f\n%s_total_ms=%.1f\n%s_applied=%ld\n", name, longest / 1e6, name,
                clock.nsecsElapsed() / 1e6, name, main.applied);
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

    // The storms, into a conference window wired as the main window wires it.
    CGlobalInstance::clearUserList();
    MainStandIn main;
    CTavroCallback bridge;
    bridge.setTarget(&main);
    VideoWidget *view = VideoWidget::createForMainWindow(&main);
    view->showWidget();
    QCoreApplication::processEvents();
    storm(bridge, main, "storm_one", 1, 100000);
    storm(bridge, main, "storm_hundred", 100, 100000);
    bridge.setTarget(nullptr);
    delete view;

    g_isInConference = false;
    g_interface = nullptr;
    return 0;
}

#include "participants_bench.moc"
