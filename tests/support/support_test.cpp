// The shared test pieces: bounded waits that end at their limit, a recorder
// that wakes waiters from other threads, and a log capture bound to its life.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tavro_test_support/event_recorder.h"
#include "tavro_test_support/log_capture.h"
#include "tavro_test_support/wait.h"

using namespace std::chrono_literals;
using tavro_test::EventRecorder;
using tavro_test::LogCapture;

TEST(Wait, HoldsOnceAnotherThreadMakesItTrueAndGivesUpAtTheLimit)
{
    std::atomic<bool> flag{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        flag = true;
    });
    EXPECT_TRUE(tavro_test::waitUntil([&] { return flag.load(); }));
    setter.join();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(tavro_test::waitUntil([] { return false; }, 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(EventRecorder, WaitsForCountsAndFirstMatchesFromOtherThreads)
{
    EventRecorder<std::string> recorder;
    std::thread reporter([&] {
        for (const char *event : {"chat:a", "ping", "chat:b", "chat:c"}) {
            std::this_thread::sleep_for(5ms);
            recorder.add(event);
        }
    });
    EXPECT_TRUE(recorder.waitFor(tavro_test::startsWith("chat:"), tavro_test::kWaitLimit, 3));
    reporter.join();
    EXPECT_EQ(recorder.waitForFirst(tavro_test::startsWith("chat:")), std::optional<std::string>("chat:a"));
    EXPECT_EQ(recorder.matching(tavro_test::startsWith("chat:")).size(), 3u);
    EXPECT_EQ(recorder.size(), 4u);

    // Too few matches, or none: the wait ends at its limit.
    EXPECT_FALSE(recorder.waitFor(tavro_test::startsWith("chat:"), 20ms, 4));
    EXPECT_FALSE(recorder.waitForFirst(tavro_test::startsWith("pong"), 20ms));
    recorder.clear();
    EXPECT_TRUE(recorder.events().empty());
}

TEST(LogCapture, SeesOnlyTheLinesWrittenWhileItLives)
{
    LOG(INFO) << "before";
    std::string tail;
    {
        LogCapture log;
        LOG(INFO) << "recv==1";
        LOG(WARNING) << "recv==2";
        LOG(ERROR) << "done";
        LOG(INFO) << "done";
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"recv==1", "recv==2", "done", "done"}));
        EXPECT_EQ(log.count("done"), 2);
        EXPECT_EQ(log.count("recv=="), 0);
        EXPECT_EQ(log.countStartingWith("recv=="), 2u);
        EXPECT_TRUE(log.contains("recv==1"));
        EXPECT_FALSE(log.contains("before"));
        EXPECT_EQ(log.tail(2), "done\ndone\n");
        EXPECT_EQ(log.tail(3, {"done"}), "recv==1\nrecv==2\n");
        log.clear();
        EXPECT_EQ(log.all(), "");
        LOG(INFO) << "kept";
        tail = log.all();
    }
    LOG(INFO) << "after";
    EXPECT_EQ(tail, "kept\n");
}
