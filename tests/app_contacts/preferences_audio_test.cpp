// The preferences window with the real facade and media engine: level
// readings racing the window's close (run it under ThreadSanitizer to see a
// race), and, on the PulseAudio server of scripts/pulse-env with a null
// output of the test's own, a meter that stays low in silence and rises
// while the test sound plays into the chosen speaker.

#include "ContactsTestSupport.h"
#include "ShellTestEnvironment.h"

#include "CGlobalInstance.h"
#include "PreferencesWidget.h"

#include "tavro_test_support/null_sink.h"

#include <gtest/gtest.h>

#include <QAudioOutput>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

class PreferencesAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_sink = new tavro_test::NullSink("tavro_prefs_"); }
    static void TearDownTestSuite()
    {
        delete s_sink;
        s_sink = nullptr;
    }
    void SetUp() override { shelltest::clearHome(); }
    void TearDown() override
    {
        takeMessages();
        CGlobalInstance::releaseInterface();
        qunsetenv("TAVRO_MEDIA_DEVICES");
    }

    // Runs the event loop for about `ms`.
    static void spin(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    static tavro_test::NullSink *s_sink;
};

tavro_test::NullSink *PreferencesAudio::s_sink = nullptr;

TEST_F(PreferencesAudio, ReadingsRacingTheCloseReachNoDeadWindow)
{
    // A made-up microphone: readings come every 10 ms whatever the machine has.
    qputenv("TAVRO_MEDIA_DEVICES", "microphone=Mic;speaker=");
    CGlobalInstance::getInterface();
    for (int round = 0; round < 20; ++round) {
        auto *window = new PreferencesWidget();
        QPointer<PreferencesWidget> alive(window);
        window->show();
        window->findChild<QToolButton *>("btnPreferencesAudio")->click();
        window->findChild<QPushButton *>("btnTestMicphone")->click();
        spin(round % 4 * 10); // sometimes at once, sometimes amid the readings
        window->close();
        ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
    }
    // The engine no longer calls anything of the windows.
    spin(50);
}

TEST_F(PreferencesAudio, MeterStaysLowInSilenceAndRisesWithTheTestSound)
{
    if (!s_sink->ok()) {
        GTEST_SKIP() << "no PulseAudio server for the audio tests";
    }
    CGlobalInstance::getInterface();
    PreferencesWidget window;
    window.show();
    window.findChild<QToolButton *>("btnPreferencesAudio")->click();
    auto rowOf = [&](const char *combo, const std::string &name) {
        auto *box = window.findChild<QComboBox *>(combo);
        for (int row = 0; row < box->count(); ++row) {
            if (box->itemText(row).contains(QString::fromStdString(name))) {
                return row;
            }
        }
        return -1;
    };
    const int speaker = rowOf("speakerComboBox", s_sink->name());
    const int micphone = rowOf("micphoneComboBox", s_sink->monitor());
    ASSERT_NE(speaker, -1);
    ASSERT_NE(micphone, -1);
    window.findChild<QComboBox *>("speakerComboBox")->setCurrentIndex(speaker);
    window.findChild<QComboBox *>("micphoneComboBox")->setCurrentIndex(micphone);

    auto *bar = window.findChild<QProgressBar *>("micphoneLevelProgressBar");
    auto *testSpeaker = window.findChild<QPushButton *>("btnTestSpeaker");
    ASSERT_TRUE(testSpeaker->isEnabled()) << "no sound output for " << s_sink->name();
    window.findChild<QPushButton *>("btnTestMicphone")->click();

    // Silence: the meter moves (once per ten readings) but stays at 0.
    int highest = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        highest = std::max(highest, bar->value());
    }
    EXPECT_EQ(highest, 0);

    testSpeaker->click();
    // A late notice of an underrun, from the sound server's thread while the
    // output plays on, is no end: the test goes on.
    emit window.findChild<QAudioOutput *>()->stateChanged(QAudio::IdleState);
    EXPECT_FALSE(testSpeaker->isEnabled()) << "a late notice of an underrun ended the test sound";
    EXPECT_TRUE(tavro_test::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return bar->value() >= 20;
        },
        std::chrono::seconds(20)))
        << "the meter stayed at " << bar->value();
    window.close();
}

} // namespace
