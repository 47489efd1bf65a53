#pragma once

// The camera, microphone and speaker check before an anonymous join: a live
// microphone level from the system's audio input, a test sound on the chosen
// output and a camera preview through the facade. GUI thread only.

#include <QAudio>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QList>
#include <QWidget>

#include <TavroInterface.h> // render_info

#include "TestSound.h"

class AudioIODevice;
class QAudioInput;
class QAudioOutput;
class QCloseEvent;
class QTimer;

namespace Ui {
class AVCheckWidget;
}

class AVCheckWidget : public QWidget {
    Q_OBJECT

public:
    explicit AVCheckWidget(QWidget *parent = nullptr);
    ~AVCheckWidget() override;

    // Stops the camera preview; nothing when none runs.
    void closeVideo();
    // (Re)starts the 90 ms timer that moves the test sound's slider.
    // The test sound is still playing, only waiting for data.
    bool starved() const;
    void refreshPlayTimer();

signals:
    // "OK": the chosen devices are saved; the join may start.
    void sigJoin();
    // "Back", or the window closed from its title bar: no join.
    void sigClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void slotMicphoneChanged(int row);
    void slotPlayoutChanged(int row);
    void slotCameraChanged(int row);
    void slotRefreshMicphone();
    void slotRefreshPlayout();
    void slotRefreshCamera();
    void slotAudioPlay();
    void slotPlayoutState(QAudio::State state);
    void slotPlayTick();
    void slotOk();
    void slotBack();

private:
    void loadMicphoneList();
    void loadPlayoutList();
    void loadCameraList();
    void startMicphone();
    void stopMicphone();
    void startPlayout();
    void stopPlayout();
    void stopPlayTimer();
    void startVideo();
    void saveDevices();
    // Stops the meter, the test sound and the preview.
    void stopAll();

    Ui::AVCheckWidget *ui;                     // owned
    QList<QAudioDeviceInfo> m_micphoneDevices; // in the order of micphoneComboBox
    QList<QAudioDeviceInfo> m_playoutDevices;  // in the order of playoutComboBox
    QAudioInput *m_audioInput = nullptr;       // child of the window
    QAudioOutput *m_audioOutput = nullptr;     // child of the window; null when none
    QAudioFormat m_audioFormat;                // the meter's capture format
    AudioIODevice *m_ioDevice = nullptr;       // child of the window; null while the meter is stopped
    bool m_isPlaying = false;
    int m_micphoneIndex = -1;
    int m_playoutIndex = -1;
    int m_cameraIndex = -1;
    TestSound::Source m_audioFile; // the test sound while it plays
    QTimer *m_playTimer = nullptr; // child of the window; null when stopped
    int m_playCount = 0;           // timer ticks since the sound last started
    render_info m_renderInfo;      // the preview's render target
    bool m_finished = false;       // OK or Back has been chosen
};
