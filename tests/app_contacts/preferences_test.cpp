// The preferences window offscreen with a facade that records what the window
// asks of the media engine: the meter, the device choice, the options, the
// volumes, the level mode and the observer, the pages and the preview.

#include "ContactsTestSupport.h"
#include "ShellTestEnvironment.h"

#include "CGlobalInstance.h"
#include "PreferencesWidget.h"
#include "Settings.h"
#include "ui_PreferencesWidget.h"

#include <gtest/gtest.h>

#include <QAudioDeviceInfo>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

#include <string>
#include <vector>

namespace {

// Stands in for the media engine: each action appends a short string to calls and returns 0, and
// each query writes the matching public field through its pointer, so a test sets fields before
// acting and reads the recorded calls afterwards.
class PreferencesFacade : public ContactsFacade {
public:
    // Tests compare whole slices of this list with take(), so both the order and the exact wording
    // of each entry matter.
    std::vector<std::string> calls; // engine calls in order, e.g. "mode 1", "observer null"
    bool capturing = false;
    bool speakerPlaying = false;
    // Tests set this to false to see the window turn off its input volume slider.
    bool micVolume = true;
    // The slider test expects exactly these bounds and values on the window's sliders, so changing
    // them means changing that test too.
    uint32_t micMin = 10, micMax = 200, micValue = 120;
    uint32_t speakerMin = 0, speakerMax = 255, speakerValue = 180;
    int previewResult = 0;
    // Each preview takes the current id and bumps it, so the first preview of a fixture is 7, the
    // next 8 and so on; the preview test's "close 7", "close 8" and "close 9" rest on this.
    uint32_t nextRenderId = 7;

    int SetAudioCaptureDataDbObserver(tavro_audio_capture_data_db_observer *o) override
    {
        // A null observer is logged separately, so the tests can check that the window removes its
        // observer when it closes.
        return log(o != nullptr ? "observer set" : "observer null");
    }
    int SetAudioCaptureDataDbMode(int mode) override { return log("mode " + std::to_string(mode)); }
    int InitMicrophoneCapture() override { return log("init capture"); }
    int StartMicrophoneCapture() override { return log("start capture"); }
    int StopMicrophoneCapture() override { return log("stop capture"); }
    int StopSpeakerPlayout() override { return log("stop playout"); }
    int SetMicrophoneDevice(int index) override { return log("microphone " + std::to_string(index)); }
    // The comma operator stores the field through the pointer and then returns 0.
    int IsMicrophoneCapturing(bool *on) override { return *on = capturing, 0; }
    int IsSpeakerPlaying(bool *on) override { return *on = speakerPlaying, 0; }
    int MicrophoneVolumeIsAvailable(bool *on) override { return *on = micVolume, 0; }
    int GetMinMicrophoneVolume(uint32_t *v) override { return *v = micMin, 0; }
    int GetMaxMicrophoneVolume(uint32_t *v) override { return *v = micMax, 0; }
    int GetMicrophoneVolume(uint32_t *v) override { return *v = micValue, 0; }
    int SetMicrophoneVolume(uint32_t v) override { return log("microphone volume " + std::to_string(v)); }
    int GetMinSpeakerVolume(uint32_t *v) override { return *v = speakerMin, 0; }
    int GetMaxSpeakerVolume(uint32_t *v) override { return *v = speakerMax, 0; }
    int GetSpeakerVolume(uint32_t *v) override { return *v = speakerValue, 0; }
    int SetSpeakerVolume(uint32_t v) override { return log("speaker volume " + std::to_string(v)); }
    int AddSecondVideoStream(render_info *target, device_info *camera, int width, int height, int fps,
                             int kbps) override
    {
        // The id and label are written into the caller's render_info, which is how the window
        // later learns which id to pass to CloseLocalStream.
        target->renderId = nextRenderId++;
        target->label = "preview";
        // For example, the front camera at 640 x 480, 30 fps and 1024 kbps is logged as "preview
        // camera-0 640x480 30 1024".
        return log("preview " + camera->id + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
                   std::to_string(fps) + " " + std::to_string(kbps));
    }
    int CloseLocalStream(render_info target) override { return log("close " + std::to_string(target.renderId)); }

    // The calls since the last take.
    std::vector<std::string> take()
    {
        // Swapping empties calls, so the next take or called() sees only what came after this one.
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // Searches every call since the last take, not just the latest one.
    bool called(const std::string &call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

private:
    int log(const std::string &call)
    {
        calls.push_back(call);
        return 0;
    }
};

using Calls = std::vector<std::string>;

// Each test gets two cameras, two microphones and two speakers from the facade, an empty home and
// no conference. The facade is a member, so g_interface must be cleared in TearDown before the
// fixture and its facade go.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::clearHome();
        g_interface = &m_facade;
        g_isInConference = false;
        m_facade.cameras = {{0, "Front", "camera-0"}, {1, "USB Camera", "camera-1"}};
        m_facade.microphones = {{0, "Mic A", "microphone-0"}, {1, "Mic B", "microphone-1"}};
        m_facade.speakers = {{0, "Desk", "speaker-0"}, {1, "Headset", "speaker-1"}};
    }
    void TearDown() override
    {
        takeMessages();
        g_isInConference = false;
        g_interface = nullptr;
    }
    static QVariant stored(const QString &key)
    {
        // Reads the ini file at the application's path directly, so it sees only what the window
        // has actually written there.
        QSettings settings(CGlobalInstance::getIniPath(), QSettings::IniFormat);
        return settings.value(key);
    }
    static void store(const QString &key, const QVariant &value)
    {
        // Writes through the application's own Settings class, the same path the window reads its
        // stored choices from.
        Settings settings;
        settings.setValue(key, value);
    }

    PreferencesFacade m_facade;
};

TEST_F(Preferences, MeterMovesOncePerTenReadingsAndStopsAtItsTop)
{
    PreferencesWidget window;
    QProgressBar *bar = window.findChild<QProgressBar *>("micphoneLevelProgressBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), PreferencesWidget::kMeterMax);
    const struct {
        int reading;
        int count;
        int shown;
    } steps[] = {
        {60, 10, 10}, {50, 10, 0}, {100, 10, 70}, {60, 9, 70}, {60, 1, 10}, {64, 10, 18}, {55, 10, 0},
    };
    for (const auto &s : steps) {
        for (int i = 0; i < s.count; ++i) {
            window.slotCaptureDataDB(s.reading);
        }
        EXPECT_EQ(bar->value(), s.shown) << s.count << " x " << s.reading;
    }
}

// Which stored choice matches which device, and what is written back.
TEST_F(Preferences, StoredDevicesAreMatchedAndRewritten)
{
    // The camera's name matches but its id does not: no match, the first is written.
    store("/Video/index", 1);
    store("/Video/id", "camera-9");
    store("/Video/name", "USB Camera");
    // The microphone matches by name at another index: only the index is rewritten.
    store("/Micphone/index", 5);
    store("/Micphone/name", "Mic B");
    {
        PreferencesWidget window;
        // The stored camera id matches no camera, so the first camera is chosen even though its
        // stored name matches the second.
        EXPECT_EQ(window.findChild<QComboBox *>("videoComboBox")->currentIndex(), 0);
        EXPECT_EQ(window.findChild<QComboBox *>("micphoneComboBox")->currentIndex(), 1);
        // Nothing is stored for the speaker, so the first one is chosen and written back below.
        EXPECT_EQ(window.findChild<QComboBox *>("speakerComboBox")->currentIndex(), 0);
    }
    EXPECT_EQ(stored("/Video/index").toInt(), 0);
    EXPECT_EQ(stored("/Video/id").toString(), "camera-0");
    EXPECT_EQ(stored("/Video/name").toString(), "Front");
    EXPECT_EQ(stored("/Micphone/index").toInt(), 1);
    EXPECT_EQ(stored("/Micphone/name").toString(), "Mic B");
    EXPECT_EQ(stored("/Speaker/index").toInt(), 0);
    EXPECT_EQ(stored("/Speaker/name").toString(), "Desk");
    // The matched microphone is also sent to the engine by its index in the list.
    EXPECT_TRUE(m_facade.called("microphone 1"));

    // A full camera match keeps the choice; a changed choice is written at once.
    store("/Video/id", "camera-1");
    store("/Video/name", "USB Camera");
    // The first window has already been destroyed at the end of its block, so this one loads the
    // settings as rewritten above.
    PreferencesWidget window;
    EXPECT_EQ(window.findChild<QComboBox *>("videoComboBox")->currentIndex(), 1);
    window.findChild<QComboBox *>("speakerComboBox")->setCurrentIndex(1);
    window.findChild<QComboBox *>("micphoneComboBox")->setCurrentIndex(0);
    window.close();
    EXPECT_EQ(stored("/Speaker/name").toString(), "Headset");
    EXPECT_EQ(stored("/Micphone/name").toString(), "Mic A");
}

TEST_F(Preferences, NoDevicesDisableTheTestsAndTheVideoPage)
{
    m_facade.cameras.clear();
    m_facade.microphones.clear();
    m_facade.speakers.clear();
    PreferencesWidget window;
    EXPECT_FALSE(window.findChild<QPushButton *>("btnTestMicphone")->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton *>("btnTestSpeaker")->isEnabled());
    EXPECT_TRUE(window.findChild<QToolButton *>("btnPreferencesRecording")->isHidden());
    window.findChild<QToolButton *>("btnPreferencesVideo")->click();
    // With no camera the video page is refused: error 100017 is reported and the stack stays on
    // the general page.
    EXPECT_EQ(takeMessages(), std::vector<QString>{CGlobalInstance::getErrorByCode(100017)});
    EXPECT_EQ(window.findChild<QStackedWidget *>("preferencesStackedWidget")->currentWidget()->objectName(),
              "generalPage");
}

TEST_F(Preferences, OptionsWriteAllSixKeysAndTheAutostartEntry)
{
    const char *const boxes[] = {"autoStartCheckBox", "autoLoginCheckBox",   "fullScreenCheckBox",
                                 "muteCheckBox",      "closeCameraCheckBox", "offlineContactsCheckBox"};
    const char *const keys[] = {"/General/autoStart", "/General/autoLogin", "/General/fullScreen",
                                "/General/audioMute", "/General/videoMute", "/General/showOffline"};
    const QString entry = CGlobalInstance::getAutoStartPath();
    // Each round starts from an empty home with all six keys false, so a key that reads "true" can
    // only have been written by the box ticked in that round.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(boxes[i]);
        shelltest::clearHome();
        for (const char *key : keys) {
            store(key, false);
        }
        PreferencesWidget window;
        window.findChild<QCheckBox *>(boxes[i])->setChecked(true);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(stored(keys[k]).toString(), k == i ? "true" : "false") << keys[k];
        }
        // Only the autostart box creates the autostart entry, and unticking it removes the entry
        // again.
        EXPECT_EQ(QFileInfo::exists(entry), i == 0);
        window.findChild<QCheckBox *>(boxes[i])->setChecked(false);
        EXPECT_EQ(stored(keys[i]).toString(), "false");
        EXPECT_FALSE(QFileInfo::exists(entry));
    }

    // An entry that cannot be written unticks the box and stores false.
    shelltest::clearHome();
    QFile blocker(QFileInfo(QFileInfo(entry).absolutePath()).absolutePath() + "/autostart");
    // Creates the parent folders so that the blocking file can be opened.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).absolutePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    PreferencesWidget window;
    QCheckBox *autoStart = window.findChild<QCheckBox *>("autoStartCheckBox");
    autoStart->setChecked(true);
    EXPECT_FALSE(autoStart->isChecked());
    // The global flag must agree with the box and the stored key.
    EXPECT_FALSE(g_autoStart);
    EXPECT_EQ(stored("/General/autoStart").toString(), "false");
}

TEST_F(Preferences, VolumeSlidersFollowTheEngine)
{
    PreferencesWidget window;
    QSlider *input = window.findChild<QSlider *>("micphoneVolumeHorizontalSlider");
    QSlider *output = window.findChild<QSlider *>("speakerVolumeHorizontalSlider");
    EXPECT_EQ(input->minimum(), 10);
    EXPECT_EQ(input->maximum(), 200);
    EXPECT_EQ(input->value(), 120);
    EXPECT_EQ(output->minimum(), 0);
    EXPECT_EQ(output->maximum(), 255);
    EXPECT_EQ(output->value(), 180);
    EXPECT_FALSE(m_facade.called("speaker volume 99")); // loading writes nothing

    // Drops the calls made while the window was built, so only the two slider moves below are
    // compared.
    m_facade.take();
    input->setValue(150);
    output->setValue(40);
    EXPECT_EQ(m_facade.take(), (Calls{"microphone volume 150", "speaker volume 40"}));

    // Another speaker keeps the volume.
    window.findChild<QComboBox *>("speakerComboBox")->setCurrentIndex(1);
    EXPECT_EQ(output->value(), 40);
    // Switching speakers neither sets a volume nor moves the slider.
    EXPECT_TRUE(m_facade.take().empty());

    // Without a microphone volume the input slider is off.
    m_facade.micVolume = false;
    window.findChild<QComboBox *>("micphoneComboBox")->setCurrentIndex(1);
    EXPECT_FALSE(input->isEnabled());
}

// The level mode the test raises is put back on every way out, to 3 inside a
// conference; a window without a test leaves the mode alone. Closing takes
// the observer away before the window goes.
TEST_F(Preferences, LevelModeAndObserverAreHandedBack)
{
    for (bool inConference : {false, true}) {
        SCOPED_TRACE(inConference ? "in a conference" : "outside a conference");
        g_isInConference = inConference;
        // This is the mode the window must restore on every way out of the test.
        const std::string back = inConference ? "mode 3" : "mode 0";

        auto *window = new PreferencesWidget();
        QPointer<PreferencesWidget> alive(window);
        window->show();
        window->findChild<QToolButton *>("btnPreferencesAudio")->click();
        // Drops the calls from showing the window and opening the audio page.
        m_facade.take();
        window->findChild<QPushButton *>("btnTestMicphone")->click();
        // The observer is installed before the mode is raised, and both come before capture is
        // initialised and started.
        EXPECT_EQ(m_facade.take(), (Calls{"observer set", "mode 1", "init capture", "start capture"}));
        window->findChild<QToolButton *>("btnPreferencesGerenal")->click();
        // Leaving the audio page only restores the mode; capture is not stopped because the facade
        // reports that nothing is capturing.
        EXPECT_EQ(m_facade.take(), Calls{back});
        window->findChild<QToolButton *>("btnPreferencesAudio")->click();
        // Returning to the audio page does not restart the test by itself.
        EXPECT_TRUE(m_facade.take().empty());

        window->findChild<QPushButton *>("btnTestMicphone")->click();
        m_facade.take();
        // Reporting capture as running for the close alone is what makes the window stop it;
        // afterwards the flag is put back so later steps see no capture.
        m_facade.capturing = true;
        window->close();
        m_facade.capturing = false;
        EXPECT_EQ(m_facade.take(), (Calls{"stop capture", "observer null", back}));
        // After the close the window is deleted, and that deletion makes no further engine calls.
        EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
        EXPECT_TRUE(m_facade.take().empty());
    }

    // Deleted without a close: the destructor hands both back.
    g_isInConference = false;
    {
        PreferencesWidget window;
        window.findChild<QPushButton *>("btnTestMicphone")->click();
        m_facade.take();
    }
    // There is no stop capture here, because capturing is false at this point.
    EXPECT_EQ(m_facade.take(), (Calls{"observer null", "mode 0"}));
}

TEST_F(Preferences, VideoPageRunsThePreviewWhileShown)
{
    m_facade.busyCameraIds = {"camera-1"};
    PreferencesWidget window;
    window.show();
    QToolButton *video = window.findChild<QToolButton *>("btnPreferencesVideo");
    QLabel *error = window.findChild<QLabel *>("lblVideoError");
    m_facade.take();
    video->click();
    // The preview uses the stored camera, or the first one, at fixed settings of 640 x 480, 30 fps
    // and 1024 kbps.
    EXPECT_EQ(m_facade.take(), Calls{"preview camera-0 640x480 30 1024"});
    video->click(); // already shown
    EXPECT_TRUE(m_facade.take().empty());

    // A busy camera shows the error and starts nothing; another camera hides it.
    window.findChild<QComboBox *>("videoComboBox")->setCurrentIndex(1);
    // Choosing the camera listed as busy closes the running preview (id 7) and starts no new one.
    EXPECT_EQ(m_facade.take(), Calls{"close 7"});
    EXPECT_TRUE(error->isVisible());
    window.findChild<QComboBox *>("videoComboBox")->setCurrentIndex(0);
    EXPECT_FALSE(error->isVisible());
    // This new preview gets id 8, which leaving the page closes below; showing the page again
    // starts preview 9, and closing the window closes it.
    EXPECT_EQ(m_facade.take(), Calls{"preview camera-0 640x480 30 1024"});

    window.findChild<QToolButton *>("btnPreferencesAudio")->click();
    EXPECT_EQ(m_facade.take(), Calls{"close 8"});
    video->click();
    EXPECT_EQ(m_facade.take(), Calls{"preview camera-0 640x480 30 1024"});
    window.close();
    EXPECT_EQ(m_facade.take(), Calls{"close 9"});
}

TEST_F(Preferences, TestSpeakerNeedsAPlayer)
{
    // No system output has this name: no player.
    PreferencesWidget window;
    EXPECT_FALSE(window.findChild<QPushButton *>("btnTestSpeaker")->isEnabled());

    const QAudioDeviceInfo output = QAudioDeviceInfo::defaultOutputDevice();
    if (output.isNull()) {
        GTEST_SKIP() << "no audio output on this machine";
    }
    // The second speaker's name contains the system output's name, which is the match the window
    // needs to build a player.
    m_facade.speakers = {{0, "Desk", "speaker-0"}, {1, output.deviceName().toStdString() + " (engine)", "speaker-1"}};
    // Stored as the chosen speaker so the window picks it when it loads.
    store("/Speaker/name", QString::fromStdString(m_facade.speakers[1].name));
    PreferencesWidget withPlayer;
    QPushButton *test = withPlayer.findChild<QPushButton *>("btnTestSpeaker");
    EXPECT_TRUE(test->isEnabled());
    // A speaker without a matching output keeps the old player.
    withPlayer.findChild<QComboBox *>("speakerComboBox")->setCurrentIndex(0);
    EXPECT_TRUE(test->isEnabled());
    test->click();
    // The button stays off while the test sound plays.
    EXPECT_FALSE(test->isEnabled()); // until the sound has played
}

TEST_F(Preferences, LanguageChangeRetranslatesTheForm)
{
    PreferencesWidget window;
    window.findChild<QLabel *>("lblMicphone")->setText("stale");
    window.setWindowTitle("stale");
    // The labels and the title go back to the form's own texts, overwriting the stale ones set
    // just above.
    window.slotTranslatorLanguage();
    EXPECT_EQ(window.findChild<QLabel *>("lblMicphone")->text(), "Micphone");
    EXPECT_EQ(window.windowTitle(), "Preferences");
}

} // namespace
