// Where and when the engine raises its events and level readings.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "engine_fixture.h"

using namespace media_test;
using namespace std::chrono_literals;

// The Stats hook blocks the engine's event thread until `release` is set, so the calls made in the
// meantime show whether any call waits on its own events.
TEST_F(EngineTest, EventsArriveOnTheEngineThreadAfterTheCallReturned)
{
    // The first event blocks until released: calls made meanwhile must
    // still return, so no call waits for the events it causes.
    std::promise<void> release;
    // The future is shared and captured by value, so the hook keeps a valid handle wherever the
    // engine thread runs it.
    std::shared_future<void> released = release.get_future().share();
    observer->hook = [released](const Event &e) {
        if (e.name == "Stats") {
            released.wait();
        }
    };
    // Exactly one Stats event must be recorded before the blocked phase, so the single event seen
    // later is this one.
    ASSERT_EQ(0, engine->requestStats());
    ASSERT_TRUE(observer->waitFor("Stats"));
    ASSERT_TRUE(engine->setRemoteDescription(conferenceOffer(), "offer"));
    ASSERT_EQ(0, engine->createAnswer());
    ASSERT_EQ(0, engine->requestStats());
    // Only the blocked Stats is recorded, so the three calls above returned while their events
    // were still queued behind it.
    EXPECT_EQ(1u, observer->events().size());
    release.set_value();

    // After release the queue drains: AnswerCreated, then the second Stats, which is the last
    // event expected.
    ASSERT_TRUE(observer->waitFor("AnswerCreated"));
    ASSERT_TRUE(observer->waitFor("Stats", 2));
    const auto events = observer->events();
    for (const auto &e : events) {
        // Every event comes on one thread, which is not the test thread; the first event's thread
        // serves as the reference.
        EXPECT_NE(std::this_thread::get_id(), e.thread) << e.name;
        EXPECT_EQ(events[0].thread, e.thread) << e.name;
    }
    // In the order of the calls that caused them.
    std::vector<std::string> names;
    for (const auto &e : events) {
        // AddStream is left out because the offer raises one per remote stream, and only the
        // call-driven sequence is compared.
        if (e.name != "AddStream") {
            names.push_back(e.name);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"Stats", "RemoteDescriptionSet", "AnswerCreated", "Stats"}), names);
}

TEST_F(EngineTest, NoEventAfterDeInit)
{
    std::atomic<bool> inside{false};
    // `inside` is true only while an event runs, so after deInit returns it shows whether a
    // delivery was still in progress.
    observer->hook = [&inside](const Event &) {
        inside = true;
        std::this_thread::sleep_for(2ms);
        inside = false;
    };
    // Fifty requests at 2 ms per event queue about 100 ms of work, far more than can be delivered
    // before deInit.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(0, engine->requestStats());
    }
    ASSERT_TRUE(observer->waitFor("Stats"));
    // deInit must return only after any running event has finished and must drop the queued rest,
    // which the next checks test.
    ASSERT_EQ(0, engine->deInit());
    EXPECT_FALSE(inside);
    const auto delivered = observer->events().size();
    EXPECT_LT(delivered, 50u); // the queued rest was dropped

    // Nothing that is called afterwards raises anything.
    EXPECT_EQ(-1, engine->requestStats());
    engine->setRemoteDescription(conferenceOffer(), "offer");
    engine->createAnswer();
    // The sleep gives any stray event time to arrive before the count is compared.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(delivered, observer->events().size());
    EXPECT_EQ(0, engine->deInit()); // a second deInit is harmless
}

TEST_F(EngineTest, EventsStopAlsoWhenTheEngineIsDeletedFromInsideOne)
{
    std::promise<void> done;
    std::promise<void> posted;
    std::shared_future<void> bothPosted = posted.get_future().share();
    // The engine leaves the fixture's ownership because the hook deletes it; otherwise teardown
    // would delete it a second time.
    auto *e = engine.release();
    observer->hook = [e, &done, bothPosted](const Event &event) {
        if (event.name == "Stats") {
            // The hook waits until both requests are posted, so the second Stats is certainly
            // queued when the engine is destroyed.
            bothPosted.wait();
            e->deInit();
            delete e;
            done.set_value();
        }
    };
    ASSERT_EQ(0, e->requestStats());
    ASSERT_EQ(0, e->requestStats());
    posted.set_value();
    // The hook itself sets `done`; a five-second bound keeps a hang from stalling the suite.
    ASSERT_EQ(std::future_status::ready, done.get_future().wait_for(5s));
    std::this_thread::sleep_for(20ms);
    // The 20 ms pause lets a wrongly delivered second Stats appear; only the first may be
    // recorded.
    EXPECT_EQ(1u, observer->named("Stats").size());
}

TEST_F(EngineTest, InitTakesOneObserverOnce)
{
    RecordingObserver other;
    // The fixture's engine already has an observer, so a second init is refused.
    EXPECT_EQ(-1, engine->init(&other, {}));
    tavro_webrtc_media::MediaEngine fresh(tavro_webrtc_media::defaultDevices());
    // A null observer is refused too, which leaves `fresh` without one.
    EXPECT_EQ(-1, fresh.init(nullptr, {}));
    // Without an observer the engine works and raises nothing.
    EXPECT_EQ(-1, fresh.requestStats());
    // setRemoteDescription still succeeds; only requestStats, which exists to raise an event,
    // reports -1.
    EXPECT_TRUE(fresh.setRemoteDescription(conferenceOffer(), "offer"));
}

TEST_F(EngineTest, MicrophoneLevelsArriveOnTheEngineThreadWhileCapturing)
{
    CountingLevelObserver levels;
    ASSERT_EQ(0, engine->setAudioCaptureDataDbObserver(&levels));
    // Mode 1 turns readings on; without a nonzero mode no levels are reported, as the next test
    // shows.
    ASSERT_EQ(0, engine->setAudioCaptureDataDbMode(1));
    // Starting before initMicrophoneCapture is refused, so the order is init, then start.
    EXPECT_EQ(-1, engine->startMicrophoneCapture()); // not prepared
    ASSERT_EQ(0, engine->initMicrophoneCapture());
    ASSERT_EQ(0, engine->startMicrophoneCapture());
    bool capturing = false;
    ASSERT_EQ(0, engine->isMicrophoneCapturing(&capturing));
    EXPECT_TRUE(capturing);

    ASSERT_TRUE(levels.waitFor(20));
    for (int db : levels.levels()) {
        // With the fixture's devices each reading must fall between 30 and 95.
        EXPECT_GE(db, 30);
        EXPECT_LE(db, 95);
    }
    for (auto id : levels.threads()) {
        EXPECT_NE(std::this_thread::get_id(), id);
    }

    ASSERT_EQ(0, engine->stopMicrophoneCapture());
    ASSERT_EQ(0, engine->isMicrophoneCapturing(&capturing));
    EXPECT_FALSE(capturing);
    const auto stopped = levels.count();
    std::this_thread::sleep_for(50ms);
    // Stopping may overlap one reading that was already being delivered, so one extra count is
    // allowed.
    EXPECT_LE(levels.count(), stopped + 1); // at most the reading in flight
}

TEST_F(EngineTest, NoLevelsInModeZeroOrWithoutCapture)
{
    CountingLevelObserver levels;
    ASSERT_EQ(0, engine->setAudioCaptureDataDbObserver(&levels));
    ASSERT_EQ(0, engine->initMicrophoneCapture());
    ASSERT_EQ(0, engine->startMicrophoneCapture());
    // Capture runs with an observer set but no mode chosen, and in 60 ms no reading may come.
    std::this_thread::sleep_for(60ms); // mode 0 by default
    EXPECT_EQ(0u, levels.count());

    ASSERT_EQ(0, engine->setAudioCaptureDataDbMode(3));
    ASSERT_TRUE(levels.waitFor(1));
    ASSERT_EQ(0, engine->setAudioCaptureDataDbMode(0));
    const auto count = levels.count();
    std::this_thread::sleep_for(60ms);
    // Going back to mode 0 stops the readings, allowing the one already in flight.
    EXPECT_LE(levels.count(), count + 1);
}

TEST_F(EngineTest, AClearedLevelObserverIsNeverCalledAgain)
{
    // A slow observer, so that the clearing usually meets a reading in flight.
    CountingLevelObserver levels(3ms);
    ASSERT_EQ(0, engine->setAudioCaptureDataDbObserver(&levels));
    ASSERT_EQ(0, engine->setAudioCaptureDataDbMode(1));
    ASSERT_EQ(0, engine->initMicrophoneCapture());
    ASSERT_EQ(0, engine->startMicrophoneCapture());
    for (int round = 0; round < 5; ++round) {
        // Each round waits for two fresh readings, so capture is running when the observer is
        // cleared.
        ASSERT_TRUE(levels.waitFor(levels.count() + 2));
        ASSERT_EQ(0, engine->setAudioCaptureDataDbObserver(nullptr));
        // Clearing must not return while the callback still runs, so `inside` is already false.
        EXPECT_FALSE(levels.inside());
        const auto count = levels.count();
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(count, levels.count());
        // Setting the same observer again resumes readings, which the next round's wait depends
        // on.
        ASSERT_EQ(0, engine->setAudioCaptureDataDbObserver(&levels));
    }
    // deInit ends the readings too.
    ASSERT_EQ(0, engine->deInit());
    // deInit must also wait for a running callback and stop all later ones.
    EXPECT_FALSE(levels.inside());
    const auto count = levels.count();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(count, levels.count());
}
