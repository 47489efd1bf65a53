#pragma once

// The preferences window: general options, speaker and microphone choice with
// a test sound, volumes and a level meter, and the camera choice with a live
// preview. It lives on the GUI thread; only AudioDbObserver is called from
// the media engine's thread, and it does nothing there but emit a signal.

#include <QAudio>
#include <QAudioDeviceInfo>
#include <QList>
#include <QWidget>

#include <TavroInterface.h> // render_info, tavro_audio_capture_data_db_observer

#include "TestSound.h"

class PreferencesWidget;
class QAudioOutput;
class QCloseEvent;

namespace Ui {
class PreferencesWidget;
}

// The media engine's level observer for the preferences window. Called on an
// engine thread: it only emits the window's sigCaptureDataDB, which reaches
// the window queued on the GUI thread. The window unregisters it from the
// engine before deleting it.
class AudioDbObserver : public tavro_audio_capture_data_db_observer {
public:
    explicit AudioDbObserver(PreferencesWidget *window) : m_window(window) {}
    void onCaptureDataDB(int db) override;

private:
    PreferencesWidget *m_window; // not owned; outlives the registration
};

class PreferencesWidget : public QWidget {
    Q_OBJECT

public:
    // The meter's top: readings that would go higher show this.
    static constexpr int kMeterMax = 70;

    explicit PreferencesWidget(QWidget *parent = nullptr);
    ~PreferencesWidget() override;

    // Switches the engine's microphone to the device of that index and loads
    // the input-volume slider from the engine.
    void setAudioMicphoneVolume(int index);

signals:
    // One microphone level reading; raised on the media engine's thread.
    void sigCaptureDataDB(int db);
    // The user changed "Display the offline contacts" (g_showOffline).
    void sigShowOfflineChanged();

public slots:
    void slotTranslatorLanguage();
    void slotCheckboxToggle(bool checked);
    void slotCaptureDataDB(int db);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void slotShowPage();
    void slotMicphoneChanged(int row);
    void slotSpeakerChanged(int row);
    void slotCameraChanged(int row);
    void slotSpeakerVolume(int value);
    void slotMicphoneVolume(int value);
    void slotOutputState(QAudio::State state);
    void startSpeakerTest();
    void startMicphoneTest();

private:
    void showPage(int index);
    void loadCameras();
    void loadMicphones();
    void loadSpeakers();
    void loadSpeakerVolume();
    void initAudioOutput(const QAudioDeviceInfo &device);
    bool initAudioOutputFor(const std::string &speakerName);
    void applyTestSoundVolume();
    void startPreview(int row);
    void stopPreview();
    // Puts the level mode back to what it was before the microphone test
    // raised it (3 in a conference, else 0); nothing when no test raised it.
    void endMicphoneTest();
    // Takes the observer away from the engine; after this no reading reaches
    // the window.
    void unregisterObserver();

    Ui::PreferencesWidget *ui; // owned
    int m_pageIndex = 0;
    int m_dbCount = 0;
    int m_dbSum = 0;
    bool m_isPreviewing = false;
    render_info m_renderInfo;                     // the preview's render target
    AudioDbObserver *m_audioDbObserver = nullptr; // owned
    bool m_observerRegistered = false;
    bool m_levelModeRaised = false; // a microphone test set the level mode 1
    QList<QAudioDeviceInfo> m_playoutDevices;
    QAudioOutput *m_audioOutput = nullptr; // child of the window; null when no output matches
    TestSound::Source m_audioFile;         // the test sound while it plays
};
