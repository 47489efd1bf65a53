// A viewer's annotation layer in floods from the sharer, end to end: the
// program (its facade, the callback bridge and the conference window as the
// main window wires it) in the demo room of the local conference service,
// on an Xvfb of the benchmark's own with openbox and xcompmgr. The demo
// participant Grace shares her screen and it is on the stage, so the
// program's layer shows over the master area. The service pushes to the
// program, from Grace's address in the room, as fast as it can:
//   strokes:       once the layer shows (a "create"), 20 000 strokes at
//                  once ("Annotate", each a line from the top through
//                  the middle to the bottom of the picture, crossing all
//                  the others; the colour changes every 1900 strokes);
//   long_creates:  after the annotation's end, 1 500 "create" messages
//                  carrying a 256 KB url;
//   creates:       1 500 "create" messages of the real size;
//   long_strokes:  5 000 strokes of 15 KB each (a long colour name).
// A thread of the benchmark builds the frames and hands them to the service;
// a 0 ms timer ticks in the program's event loop, and the longest gap between
// two ticks is the longest the window could not answer. A phase ends when
// the program has taken its last frame and the layer has painted what it
// kept. The service sends the later floods in pieces (of about 4 MB), each
// after the program has taken the one before (a presence of a participant
// of its own marks it), so that the frames waiting in the service hardly
// count in the process's memory.
// Prints per phase: <phase>_longest_stall_ms= <phase>_total_ms=
// <phase>_rss_growth_mb= (resident memory at the end of the phase against
// its start); and strokes_painted=, strokes_in_order= (yes when the picture
// shows the last colour of every column), creates_delivered= (create
// actions that reached the window in the two create phases), getinit_sent=
// (replay requests the program sent for them).
// Usage: annotation_bench [strokes] (default 20000).
#include "ConferenceHost.h"
#include "tavro_test_support/resident.h"
#include "tavro_test_support/wait.h"
#include "tavro_test_support/xvfb.h"

#include "CGlobalInstance.h"
#include "QScreenshareWhiteboard.h"

#include "tavro_test/demo_participants.h"
#include "tavro_test/demo_share.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char *const kColors[] = {"#ff0000", "#00aa00", "#0000ff", "#ffaa00", "#5500ff", "#00aaff", "#7a7a7a"};
constexpr int kColumns = 1900;
// Frames pushed before the program must have taken them: short ones, and
// those of 256 KB (4 MB at a time).
constexpr int kPiece = 500;
constexpr int kLongPiece = 16;

// Stroke i: from the top at x = i % 1900 through the middle to the bottom
// of the sharer's picture, so that every stroke crosses every other.
std::string stroke(int i, const std::string &color)
{
    const int x = i % kColumns;
    return R"({"message":{"mouse":[[)" + std::to_string(x) + ",10],[" + std::to_string(kColumns - x) +
           R"(,1070]],"penColor":")" + color + R"(","penSize":4,"penType":"source-over"},"type":"Annotate"})";
}

std::string strokeColor(int i)
{
    return kColors[(i / kColumns) % (sizeof(kColors) / sizeof(kColors[0]))];
}

// Runs the event loop until pred holds or the limit passes, and keeps the
// longest gap between two ticks of a 0 ms timer.
class Phase {
public:
    explicit Phase(const char *name) : m_name(name), m_rssKb(tavro_test::residentKb())
    {
        m_clock.start();
        m_sinceTick.start();
        m_ticker.setInterval(0);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed());
            m_sinceTick.restart();
        });
        m_ticker.start();
    }
    bool runUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = 300s)
    {
        QElapsedTimer waited;
        waited.start();
        while (!pred()) {
            if (waited.elapsed() > limit.count()) {
                std::printf("%s: gave up waiting\n", m_name);
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }
    void print()
    {
        m_ticker.stop();
        std::printf("%s_longest_stall_ms=%.1f\n%s_total_ms=%.1f\n%s_rss_growth_mb=%.1f\n", m_name, m_longest / 1e6,
                    m_name, m_clock.nsecsElapsed() / 1e6, m_name, (tavro_test::residentKb() - m_rssKb) / 1024.0);
        std::fflush(stdout);
    }

private:
    const char *m_name;
    long m_rssKb;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    QTimer m_ticker;
};

struct Bench {
    videotest::DemoService demo{1, true}; // Grace, with her screen
    videotest::ConferenceHost host;
    int connection = 0;
    std::string room;
    std::string grace;
    std::string own; // the program's address in the room
    int marks = 0;   // the pushing thread's
    int creates = 0; // "create" actions that reached the window

    bool start()
    {
        QObject::connect(&host, &videotest::ConferenceHost::sigAnnotate, &host,
                         [this](const std::string &action, const std::string &, const std::string &) {
                             creates += action.find("create") != std::string::npos;
                         });
        if (!videotest::signInAndJoin(host, demo, &connection)) {
            std::printf("the program did not join the demo room\n");
            return false;
        }
        // The room has the program once its presence has gone through.
        videotest::pumpUntil([this] {
            for (const std::string &name : demo.router->rooms()) {
                if (name.rfind(videotest::kDemoRoom, 0) == 0) {
                    room = name;
                }
            }
            for (const tavro_test::RoomMember &member : demo.router->members(room)) {
                if (member.connection == connection) {
                    own = member.jid;
                }
            }
            return !own.empty();
        });
        grace = room + "/ep-demo-grace";
        if (room.empty() || own.empty() || !videotest::pumpUntil([] {
                const auto users = CGlobalInstance::getUserList();
                const auto found = users.find("ep-demo-grace");
                return found != users.end() && !found->second.screen.label.empty();
            })) {
            std::printf("no screen of Grace's in the room\n");
            return false;
        }
        // Grace's screen on the stage.
        tavro_test::FocusStage stage = demo.focus->stage(room);
        stage.stageJid = grace;
        stage.screen = true;
        demo.focus->setStage(room, stage);
        VideoWidget *view = host.view;
        return videotest::pumpUntil(
            [view] { return view != nullptr && view->masterTarget().label.find("screen") != std::string::npos; });
    }

    // Pushes the frames from a thread of its own, a piece at a time, each
    // piece after the program has taken the one before, while the program's
    // event loop runs.
    bool push(Phase &phase, int count, const std::function<std::string(int)> &frame, int piece = kPiece)
    {
        std::atomic<bool> done{false};
        std::atomic<bool> ok{true};
        std::thread pusher([&] {
            for (int i = 0; i < count && ok; ++i) {
                ok = demo.service->push(connection, frame(i));
                if (ok && ((i + 1) % piece == 0 || i + 1 == count)) {
                    ok = taken();
                }
            }
            done = true;
        });
        phase.runUntil([&done] { return done.load(); });
        pusher.join();
        return ok;
    }

    // Pushes a presence of a participant of the bench's own and waits until
    // the program has taken it, after everything pushed before it.
    bool taken()
    {
        tavro_test::DemoParticipant marker;
        marker.media.resource = "ep-bench-mark";
        marker.userId = "ep-bench-mark";
        marker.nickname = "Mark " + std::to_string(++marks);
        const std::string nickname = marker.nickname;
        demo.service->push(connection, tavro_test::demoPresence(marker, room, own));
        return tavro_test::waitUntil(
            [&nickname] {
                const auto users = CGlobalInstance::getUserList();
                const auto found = users.find("ep-bench-mark");
                return found != users.end() && found->second.nickname == nickname;
            },
            300s);
    }

    QScreenshareWhiteboard *layer() const { return host.view ? host.view->annotateOverlay() : nullptr; }

    int getInitsSent() const
    {
        int sent = 0;
        for (const std::string &frame : demo.service->frames(connection)) {
            sent += frame.find("getInit") != std::string::npos;
        }
        return sent;
    }
};

// Whether the picture shows, where each stroke starts, the colour of the
// last stroke there (away from the boundary where the last round ends).
bool paintedInOrder(const QScreenshareWhiteboard &layer, int strokes)
{
    const QImage &picture = layer.picture();
    const QSize sharer = layer.sharerSize();
    for (int x = 5; x < kColumns - 5; x += 7) {
        const int last = strokes - 1 - ((strokes - 1 - x) % kColumns + kColumns) % kColumns;
        if (last < 0 || std::abs((strokes - 1) % kColumns - x) < 10) {
            continue;
        }
        const auto at = QScreenshareWhiteboard::mapRemotePoint({x, 10}, 4, layer.size(), sharer);
        if (!at || !picture.rect().contains(at->point) ||
            QColor(picture.pixel(at->point)).name() != QColor(strokeColor(last).c_str()).name()) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const int strokes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    tavro_test::Xvfb x;
    if (!x.start()) {
        std::printf("no Xvfb\n");
        return 1;
    }
    x.startDesktop(true);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    Bench bench;
    if (!bench.start()) {
        std::printf("no screen of Grace's on the stage\n");
        return 1;
    }

    // The layer opens and shows before the strokes come.
    bench.demo.service->push(bench.connection,
                             tavro_test::annotationMessage(bench.grace, bench.own, "create", "1920x1080"));
    if (!videotest::pumpUntil([&] { return bench.layer() != nullptr && bench.layer()->isVisible(); })) {
        std::printf("no layer over Grace's screen\n");
        return 1;
    }
    videotest::pumpUntil([] { return false; }, 500ms);
    {
        Phase phase("strokes");
        bench.push(
            phase, strokes,
            [&](int i) {
                return tavro_test::annotationMessage(bench.grace, bench.own, "message", stroke(i, strokeColor(i)));
            },
            strokes);
        phase.runUntil([&] {
            const QScreenshareWhiteboard *layer = bench.layer();
            return layer != nullptr && layer->receivedCount() == strokes && layer->paintedCount() == strokes;
        });
        phase.print();
        const QScreenshareWhiteboard *layer = bench.layer();
        std::printf("strokes_painted=%d\nstrokes_in_order=%s\n", layer ? layer->paintedCount() : 0,
                    layer && paintedInOrder(*layer, strokes) ? "yes" : "no");
    }

    // The annotation ends; the next ones start it anew.
    bench.demo.service->push(bench.connection, tavro_test::annotationMessage(bench.grace, bench.own, "destroy", ""));
    videotest::pumpUntil([&] { return bench.layer() == nullptr; });
    const int getInitsBefore = bench.getInitsSent();
    const int createsBefore = bench.creates;
    {
        Phase phase("long_creates");
        const std::string url = "1920x1080" + std::string(256 * 1024, '0');
        bench.push(
            phase, 1500, [&](int) { return tavro_test::annotationMessage(bench.grace, bench.own, "create", url); },
            kLongPiece);
        phase.print();
    }
    {
        Phase phase("creates");
        bench.push(phase, 1500,
                   [&](int) { return tavro_test::annotationMessage(bench.grace, bench.own, "create", "1920x1080"); });
        phase.print();
    }
    std::printf("creates_delivered=%d\ngetinit_sent=%d\n", bench.creates - createsBefore,
                bench.getInitsSent() - getInitsBefore);
    {
        Phase phase("long_strokes");
        const std::string color = "#" + std::string(15 * 1024, 'f');
        bench.push(
            phase, 5000,
            [&](int i) { return tavro_test::annotationMessage(bench.grace, bench.own, "message", stroke(i, color)); },
            kLongPiece * 16);
        phase.runUntil([&] {
            const QScreenshareWhiteboard *layer = bench.layer();
            return layer == nullptr || layer->paintedCount() == layer->receivedCount();
        });
        phase.print();
    }

    if (bench.host.view) {
        QPointer<VideoWidget> view = bench.host.view;
        CGlobalInstance::getInterface()->LeaveConference();
        videotest::pumpUntil([&] { return view.isNull(); });
    }
    CGlobalInstance::getInterface()->Logout();
    CGlobalInstance::setMainWindow(nullptr);
    CGlobalInstance::releaseInterface();
    return 0;
}
