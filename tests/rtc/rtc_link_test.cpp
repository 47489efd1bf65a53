// The transport on a link that does not keep up, over real sockets against
// the local conference service: a frozen peer (the service reads and writes
// nothing more), a deaf one (it reads nothing more but goes on sending room
// traffic) and a slow one (it reads at a set pace). Both sides' socket
// buffers are small (but in one row, where the service keeps the system's
// own), so that what is sent backs up in the client, and the
// client's bounds are short, so that a case takes seconds; the rules are
// those of the production bounds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CWebsocket.h"
#include "tavro_test/conference_service.h"
#include "tavro_test_support/wait.h"

using namespace std::chrono_literals;
using tavro_test::ConferenceService;
using PeerMode = tavro_test::ConferenceService::PeerMode;

namespace {

constexpr auto kWait = tavro_test::kWaitLimit;

CWebsocket::Limits TestLimits()
{
    CWebsocket::Limits limits;
    limits.queueBytes = 4u * 1024 * 1024;
    limits.stallLimit = 6s;
    // As the program's: a tick held past three of them (a loaded machine)
    // judges nothing, so a short tick would keep a stalled link from ever
    // being judged on a machine that loaded.
    limits.watchTick = 1s;
    limits.socketSendBuffer = 64 * 1024;
    return limits;
}

// A stanza of about `bytes` bytes, numbered.
std::string Stanza(size_t number, size_t bytes)
{
    std::string text = "<message id=\"" + std::to_string(number) + "\"><body>";
    text.append(bytes > text.size() + 17 ? bytes - text.size() - 17 : 1, 'x');
    return text + "</body></message>";
}

// Holds the client's I/O thread inside its message handler until released.
struct Hold {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false, entered = false, released = false;

    void enter()
    {
        std::unique_lock<std::mutex> guard(lock);
        if (!armed) {
            return;
        }
        armed = false;
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, kWait, [&] { return entered; });
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            released = true;
        }
        changed.notify_all();
    }
};

struct LinkCase {
    const char *name;
    PeerMode mode;
    size_t readRate;   // bytes per second, for a slow peer
    bool holdIoThread; // the client's I/O thread is held while the sends run
    size_t frames;     // sent one after another, as fast as Send returns
    size_t frameBytes;
    bool refused;                  // a Send finds the queue's bound reached
    bool lost;                     // the connection is reported lost (never for the bound)
    int receiveBuffer = 32 * 1024; // the service's; 0: the system's own (autotuned, large)
    bool roomTraffic = false;      // the service pushes a presence every second meanwhile
};

} // namespace

// Every Send returns at once: the sends run on a thread of their own that
// the test gives a generous limit, with the peer frozen and in one case the
// client's I/O thread held as well, so that a Send that waited for either
// would never return. What is refused is refused visibly: a Send that would
// pass the bound returns -1, and the connection stays, whatever it holds. A
// frozen or deaf peer is reported lost once nothing has moved for the stall
// limit, never before: what a deaf peer goes on sending answers no ping. A
// slow peer is not, and takes every frame that was taken, in order, also
// after a burst past the bound.
TEST(RtcLink, SendsNeverWaitAStalledLinkIsLostAndASlowOneDeliversEverything)
{
    tavro_test::trustTestCa();
    const LinkCase cases[] = {
        {"stalled peer, a burst past the bound", PeerMode::Stalled, 0, false, 12000, 1000, true, true},
        {"stalled peer, the I/O thread held as well", PeerMode::Stalled, 0, true, 12000, 1000, true, true},
        {"stalled peer, a few frames", PeerMode::Stalled, 0, false, 20, 200, false, true},
        // Its kernel takes the frames: only the ping's missing answer shows
        // that nothing is read.
        {"deaf peer with room traffic, a few frames", PeerMode::Deaf, 0, false, 20, 200, false, true, 32 * 1024, true},
        // Backed up under the bound: the frames coming in do not move it.
        {"deaf peer with room traffic, 3 MB backed up", PeerMode::Deaf, 0, false, 3000, 1000, false, true, 32 * 1024,
         true},
        {"slow peer, a replay of 3 MB at 384 KB/s", PeerMode::Slow, 384 * 1024, false, 3000, 1000, false, false},
        // What its own program queued past the bound is refused; the link
        // that moves stays and takes the rest.
        {"slow peer, a burst past the bound, the I/O thread held", PeerMode::Slow, 384 * 1024, true, 6000, 1000, true,
         false},
        // The peer's large buffers hide the link's progress from the client's
        // writes: only the kernel's acknowledgements show it.
        {"slow peer with the system's receive buffer, 2 MB at 128 KB/s", PeerMode::Slow, 128 * 1024, false, 2000, 1000,
         false, false, 0},
    };
    const CWebsocket::Limits limits = TestLimits();
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        tavro_test::ServiceOptions options;
        options.wsReceiveBuffer = c.receiveBuffer;
        ConferenceService service(options);

        Hold hold;
        std::mutex lossLock;
        int losses = 0;
        std::chrono::steady_clock::time_point lostAt;
        CWebsocket ws;
        ws.SetLimits(limits);
        std::atomic<int> received{0};
        ws.m_messageHandler = [&](const std::string &) {
            ++received;
            hold.enter();
        };
        ws.m_networkErrorHandler = [&] {
            std::lock_guard<std::mutex> guard(lossLock);
            ++losses;
            lostAt = std::chrono::steady_clock::now();
        };
        auto lossCount = [&] {
            std::lock_guard<std::mutex> guard(lossLock);
            return losses;
        };
        ASSERT_EQ(ws.Connect(service.wssUrl() + "/websocket?uid=u1&domain=example.org&endpoint=ep1&t=1"), 0);
        std::optional<int> id;
        ASSERT_TRUE(tavro_test::waitUntil([&] { return (id = service.openedClient()).has_value(); }, kWait));
        ASSERT_TRUE(tavro_test::waitUntil([&] { return ws.State() == CWebsocket::kStateOpen; }, kWait));
        // The service's answer to the ping that the open sends has come back:
        // arriving late, it would count as the answer to the test's ping.
        ASSERT_TRUE(tavro_test::waitUntil([&] { return received.load() >= 1; }, kWait));
        if (c.holdIoThread) {
            {
                std::lock_guard<std::mutex> guard(hold.lock);
                hold.armed = true;
            }
            ASSERT_TRUE(service.push(*id, "<presence/>"));
            ASSERT_TRUE(hold.waitEntered());
        }
        service.setPeerMode(c.mode, c.readRate);
        const auto stalledAt = std::chrono::steady_clock::now();
        // Room traffic goes on reaching the client until the case ends.
        std::atomic<bool> caseOver{false};
        std::thread traffic;
        if (c.roomTraffic) {
            traffic = std::thread([&] {
                while (!caseOver) {
                    service.push(*id, "<presence from=\"room@conference.example.org/other\"/>");
                    std::this_thread::sleep_for(limits.watchTick);
                }
            });
        }
        struct JoinTraffic {
            std::atomic<bool> &over;
            std::thread &thread;
            ~JoinTraffic()
            {
                over = true;
                if (thread.joinable()) {
                    thread.join();
                }
            }
        } joinTraffic{caseOver, traffic};

        std::vector<std::string> sent;
        for (size_t i = 0; i < c.frames; ++i) {
            sent.push_back(Stanza(i, c.frameBytes));
        }
        auto sending = std::async(std::launch::async, [&] {
            std::vector<int> results;
            results.reserve(sent.size());
            for (const std::string &frame : sent) {
                results.push_back(ws.Send(frame));
            }
            results.push_back(ws.Ping()); // as the keep-alive does, every few seconds
            return results;
        });
        const bool returned = sending.wait_for(2 * kWait) == std::future_status::ready;
        hold.release();
        ASSERT_TRUE(returned) << "a Send did not return";
        const std::vector<int> results = sending.get();

        // Each frame taken or refused, the connection kept; with the I/O
        // thread held nothing drains, so nothing is taken once one is refused.
        const auto refusal = std::find(results.begin(), results.end(), -1);
        EXPECT_EQ(refusal != results.end(), c.refused);
        EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](int r) { return r == 0 || r == -1; }));
        if (c.holdIoThread) {
            EXPECT_TRUE(std::all_of(refusal, results.end(), [](int r) { return r == -1; }));
        }
        std::vector<std::string> taken;
        for (size_t i = 0; i < sent.size(); ++i) {
            if (results[i] == 0) {
                taken.push_back(sent[i]);
            }
        }

        if (c.lost) {
            EXPECT_TRUE(tavro_test::waitUntil([&] { return lossCount() > 0; }, limits.stallLimit + 2 * kWait));
            EXPECT_EQ(ws.Send("<after/>"), -2);
            EXPECT_EQ(ws.State(), CWebsocket::kStateClosed);
            std::lock_guard<std::mutex> guard(lossLock);
            EXPECT_GE(lostAt - stalledAt, limits.stallLimit);
        } else {
            // Every frame taken arrives, in order, after the first ping.
            const bool arrived = tavro_test::waitUntil([&] { return service.frames(*id).size() >= 1 + taken.size(); },
                                                       4 * kWait, 20ms);
            const std::vector<std::string> frames = service.frames(*id);
            EXPECT_TRUE(arrived) << frames.size() - 1 << " of " << taken.size() << " frames arrived";
            if (arrived) {
                EXPECT_EQ(std::vector<std::string>(frames.begin() + 1, frames.begin() + 1 + taken.size()), taken);
            }
            EXPECT_EQ(ws.Send("<after/>"), 0);
            EXPECT_EQ(ws.State(), CWebsocket::kStateOpen);
        }
        std::this_thread::sleep_for(limits.watchTick * 2); // a second report would show up meanwhile
        EXPECT_EQ(lossCount(), c.lost ? 1 : 0);
    }
}
