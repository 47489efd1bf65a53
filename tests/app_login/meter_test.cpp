// The device check on a real sound server: the test sound played into the
// null output "tavro_null" is read back from its monitor by the microphone
// meter, and closing the check lets go of both streams. Runs where
// scripts/pulse-env has set the server up (TAVRO_AUDIO_TESTS=1).
#include "AVCheckWidget.h"
#include "LoginTestSupport.h"
#include "Settings.h"
#include "ShellTestEnvironment.h"
#include "TestSound.h"

#include "tavro_test_support/null_sink.h"

#include <gtest/gtest.h>

#include <QAudioOutput>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace logintest;

const QString kOutput = QStringLiteral("tavro_null");
const QString kMonitor = QStringLiteral("tavro_null.monitor");

// A level the test sound reaches easily and silence never does (silence
// reads exactly 0).
const int kAudibleLevel = 8;

bool sameIcon(const QIcon &icon, QStyle::StandardPixmap standard)
{
    const QIcon expected = QApplication::style()->standardIcon(standard);
    return icon.pixmap(16, 16).toImage() == expected.pixmap(16, 16).toImage();
}

// How long an output may take nothing more of the sound before it counts as
// stopped.
const qint64 kStillLimitMs = 30000;

// Waits until `pred` holds, for as long as `output` goes on taking the
// sound. A busy machine feeds the output late, which then runs dry and plays
// the sound more slowly; an output that has taken nothing for
// kStillLimitMs has stopped.
bool waitWhileFed(const QAudioOutput *output, const std::function<bool()> &pred)
{
    qint64 taken = output->processedUSecs();
    QElapsedTimer still;
    still.start();
    while (!pred()) {
        if (still.elapsed() > kStillLimitMs) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::usleep(500);
        if (output->processedUSecs() != taken) {
            taken = output->processedUSecs();
            still.restart();
        }
    }
    return true;
}

class MeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("TAVRO_AUDIO_TESTS") != QLatin1String("1")) {
            GTEST_SKIP() << "TAVRO_AUDIO_TESTS is not set: no sound server with the null output "
                            "(source scripts/pulse-env first)";
        }
        shelltest::clearHome();
        Settings settings;
        settings.setValue(QStringLiteral("/Micphone/name"), kMonitor);
        settings.setValue(QStringLiteral("/Speaker/name"), kOutput);
    }
    void TearDown() override { flushDeletes(); }

    // A check metering the null output's monitor and playing into it.
    AVCheckWidget *openCheck()
    {
        auto *check = new AVCheckWidget(nullptr);
        check->show();
        EXPECT_EQ(child<QComboBox>(check, "micphoneComboBox")->currentText(), kMonitor)
            << "the monitor of the null output is not listed as an input";
        EXPECT_EQ(child<QComboBox>(check, "playoutComboBox")->currentText(), kOutput)
            << "the null output is not listed";
        return check;
    }
};

TEST_F(MeterTest, LevelRisesWhileTheTestSoundPlaysAndTheSoundStopsOnASpeakerChange)
{
    AVCheckWidget *check = openCheck();
    QProgressBar *bar = child<QProgressBar>(check, "progressBar");
    QSlider *slider = child<QSlider>(check, "audioPlaySlider");
    QToolButton *play = child<QToolButton>(check, "audioPlay");
    int loudest = 0;
    // The connections to the locals end with them: the check stays open into
    // the tear-down, where the meter may still read.
    QObject localsScope;
    QObject::connect(bar, &QProgressBar::valueChanged, &localsScope,
                     [&loudest](int v) { loudest = std::max(loudest, v); });

    play->click();
    EXPECT_TRUE(sameIcon(play->icon(), QStyle::SP_MediaPause));
    ASSERT_TRUE(waitFor([&] { return loudest >= kAudibleLevel; }, 20000))
        << "the meter never rose while the test sound played (loudest " << loudest << ")";
    EXPECT_TRUE(waitFor([&] { return slider->value() > 0; })) << "the slider follows the sound";

    // Pause, then play on.
    play->click();
    EXPECT_TRUE(sameIcon(play->icon(), QStyle::SP_MediaPlay));
    play->click();
    EXPECT_TRUE(sameIcon(play->icon(), QStyle::SP_MediaPause));

    // Another speaker stops the sound and resets the slider.
    QComboBox *speakers = child<QComboBox>(check, "playoutComboBox");
    ASSERT_GT(speakers->count(), 1);
    speakers->setCurrentIndex(speakers->currentIndex() == 0 ? 1 : 0);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(sameIcon(play->icon(), QStyle::SP_MediaPlay));

    child<QPushButton>(check, "back")->click();
}

TEST_F(MeterTest, SoundPlayedToItsEndCanBeStartedAgainFromTheBeginning)
{
    AVCheckWidget *check = openCheck();
    QSlider *slider = child<QSlider>(check, "audioPlaySlider");
    QToolButton *play = child<QToolButton>(check, "audioPlay");

    play->click();
    ASSERT_TRUE(sameIcon(play->icon(), QStyle::SP_MediaPause));
    // The output reports an underrun (a busy machine fed it late) from the
    // sound server's thread; the notice may come once the output has been
    // fed again and plays on. Such a late "idle" is no end.
    auto *output = check->findChild<QAudioOutput *>();
    ASSERT_NE(output, nullptr);
    emit output->stateChanged(QAudio::IdleState);
    ASSERT_TRUE(sameIcon(play->icon(), QStyle::SP_MediaPause)) << "a late notice of an underrun ended the sound";
    // About ten seconds of sound; the slider stops at its end after 8.1 s.
    ASSERT_TRUE(waitWhileFed(output, [&] { return sameIcon(play->icon(), QStyle::SP_MediaPlay); }))
        << "the end of the sound was never reported";
    const int stoppedAt = slider->value();
    EXPECT_GT(stoppedAt, 1) << "the slider keeps its place at the end";

    // One click starts it again from the beginning: the slider's first
    // move is to 1.
    std::vector<int> moves;
    QObject movesScope; // the connection ends with `moves`; the check outlives it
    QObject::connect(slider, &QSlider::valueChanged, &movesScope, [&moves](int value) { moves.push_back(value); });
    play->click();
    EXPECT_TRUE(sameIcon(play->icon(), QStyle::SP_MediaPause));
    ASSERT_TRUE(waitFor([&] { return !moves.empty(); })) << "the slider did not start again";
    EXPECT_EQ(moves.front(), 1);

    child<QPushButton>(check, "back")->click();
}

TEST_F(MeterTest, ASoundThatRunsDryJustBeforeItsEndStillEnds)
{
    AVCheckWidget *check = openCheck();
    QToolButton *play = child<QToolButton>(check, "audioPlay");
    play->click();
    auto *output = check->findChild<QAudioOutput *>();
    ASSERT_NE(output, nullptr);

    // Feed the output as the program does until less than the output's
    // buffer of the sound is left to give it.
    const QAudioFormat format = TestSound::format();
    const qint64 soundUs = format.durationForBytes(static_cast<qint32>(QFile(TestSound::path()).size()));
    const qint64 bufferUs = format.durationForBytes(output->bufferSize());
    ASSERT_GT(bufferUs, 0);
    const auto left = [&] { return soundUs - output->processedUSecs(); };
    waitWhileFed(output, [&] { return left() < bufferUs / 2; });
    ASSERT_GT(left(), 0) << "the sound was given to the output at once";
    ASSERT_LT(left(), bufferUs / 2) << "the sound was never fed";

    // The program is busy for a second: the output runs dry, and is then
    // given the short rest of the sound.
    QThread::msleep(1000);
    EXPECT_TRUE(waitWhileFed(output, [&] { return sameIcon(play->icon(), QStyle::SP_MediaPlay); }))
        << "the end of the sound was never reported";

    child<QPushButton>(check, "back")->click();
}

TEST_F(MeterTest, ClosingTheCheckLetsGoOfTheMicrophoneAndTheSpeaker)
{
    ASSERT_EQ(tavro_test::ownStreams("source-outputs"), 0) << "pactl cannot list the streams";
    for (const char *way : {"ok", "back"}) {
        SCOPED_TRACE(way);
        QPointer<AVCheckWidget> check = openCheck();
        child<QToolButton>(check, "audioPlay")->click();
        ASSERT_TRUE(waitFor([] {
            return tavro_test::ownStreams("source-outputs") == 1 && tavro_test::ownStreams("sink-inputs") == 1;
        })) << "the meter and the test sound never reached the server";

        child<QPushButton>(check, way)->click();
        flushDeletes();
        EXPECT_TRUE(check.isNull());
        EXPECT_TRUE(waitFor([] {
            return tavro_test::ownStreams("source-outputs") == 0 && tavro_test::ownStreams("sink-inputs") == 0;
        })) << "a stream is still open after the check closed";
    }
}

} // namespace
