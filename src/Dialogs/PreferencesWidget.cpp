/*
 * Preferences window for the general options, held in globals, and for the camera, microphone and
 * speaker choices, held in Settings. The constructor fills the form from saved settings and the
 * device lists before connecting any handler, so filling it runs none. chooseDevice picks and
 * stores each device, and the combo handlers store later choices. The microphone test registers an
 * AudioDbObserver whose readings return through sigCaptureDataDB. The speaker test plays a file
 * through a QAudioOutput matched to the speaker by name. closeEvent and the destructor undo
 * capture, preview, observer and level mode; flags make the second run do nothing.
 */
#include "PreferencesWidget.h"
#include "ui_PreferencesWidget.h"

#include "CGlobalInstance.h"
#include "MessageBox.h"
#include "Settings.h"
#include "TestSound.h"

#include <QAudioFormat>
#include <QAudioOutput>
#include <QCloseEvent>
#include <QDebug>
#include <QIcon>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Size, frame rate and bit rate of the camera preview stream, passed to AddSecondVideoStream.
const int kPreviewWidth = 640;
const int kPreviewHeight = 480;
const int kPreviewFps = 30;
const int kPreviewKbps = 1024;

// The level mode of the microphone test; the facade sets its own mode for a
// conference when it joins.
const int kLevelModeOff = 0;
const int kLevelModeTest = 1;
const int kLevelModeConference = 3;

// A query that answers through a flag: yes only when it succeeds and the
// flag it wrote is true.
bool engineSays(int (TavroInterface::*query)(bool *))
{
    bool flag = false;
    // A null g_interface or any non-zero return counts as no.
    return g_interface != nullptr && (g_interface->*query)(&flag) == 0 && flag;
}

bool isRowOf(int row, const std::vector<device_info> &devices)
{
    // Rejects -1, which a combo reports when it has no current row, and any row past the list.
    return row >= 0 && row < static_cast<int>(devices.size());
}

// Fills the combo with the devices at their own index, selects the one
// stored under `group` (the last device of the stored name, and of the
// stored id too when `byId`), else the first, and stores what it chose: the
// index of the stored one when it moved, all of the first one. Null when
// there is no device.
const device_info *chooseDevice(QComboBox *combo, const std::vector<device_info> &devices, const QString &group,
                                bool byId)
{
    Settings settings;
    const int index = settings.getInt(group + QStringLiteral("/index"));
    const std::string id = settings.getString(group + QStringLiteral("/id")).toStdString();
    const std::string name = settings.getString(group + QStringLiteral("/name")).toStdString();
    const device_info *found = nullptr;
    // The handlers look devices up by combo row in the same list, so rows and list positions must
    // agree. Inserting at device.index keeps them in step when each index equals its list
    // position.
    for (const device_info &device : devices) {
        combo->insertItem(device.index, QString::fromStdString(device.name));
        // For cameras, name and id must both match; for audio, only the name.
        if (device.name == name && (!byId || device.id == id)) {
            found = &device;
        }
    }
    if (found != nullptr) {
        // Only a moved index is rewritten; name and id stay. For example, stored index 2 with the
        // device now at 0 writes 0.
        if (found->index != index) {
            settings.setValue(group + QStringLiteral("/index"), found->index);
        }
    } else if (!devices.empty()) {
        found = &devices.front();
        settings.setValue(group + QStringLiteral("/index"), found->index);
        if (byId) {
            settings.setValue(group + QStringLiteral("/id"), QString::fromStdString(found->id));
        }
        settings.setValue(group + QStringLiteral("/name"), QString::fromStdString(found->name));
    }
    if (found != nullptr) {
        combo->setCurrentIndex(found->index);
    }
    return found;
}

} // namespace

void AudioDbObserver::onCaptureDataDB(int db)
{
    // Runs on whatever thread the engine calls on. The AutoConnection made in the constructor
    // queues the signal to the GUI thread when the threads differ.
    emit m_window->sigCaptureDataDB(db);
}

PreferencesWidget::PreferencesWidget(QWidget *parent) : QWidget(parent), ui(new Ui::PreferencesWidget)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/logo")));
    // A title bar with the close button alone; the hints are spelled out
    // because a window without any gets every button back.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The main window raises an open one and makes a new one after a close.
    setAttribute(Qt::WA_DeleteOnClose);

    ui->preferencesStackedWidget->setCurrentWidget(ui->generalPage);
    // The page buttons show which page is open.
    for (QToolButton *button :
         {ui->btnPreferencesGerenal, ui->btnPreferencesAudio, ui->btnPreferencesVideo, ui->btnPreferencesRecording}) {
        button->setCheckable(true);
        button->setAutoExclusive(true);
    }
    ui->btnPreferencesGerenal->setChecked(true);
    // The recording page and its button are hidden, though showPage still accepts index 3.
    ui->btnPreferencesRecording->hide();
    ui->recordingPage->hide();
    ui->lblVideoError->hide();
    ui->chkMicphone->hide();
    ui->lblOutputLevel->hide();
    ui->speakerLevelProgressBar->hide();
    // The meter runs from 0 to kMeterMax, the same bound that slotCaptureDataDB clamps to.
    ui->micphoneLevelProgressBar->setRange(0, kMeterMax);
    ui->micphoneLevelProgressBar->setValue(0);

    // Loaded into the globals first, so the boxes show current values. No handler is connected
    // yet, so setChecked saves nothing.
    CGlobalInstance::loadSettings();
    ui->autoStartCheckBox->setChecked(g_autoStart);
    ui->autoLoginCheckBox->setChecked(g_autoLogin);
    ui->fullScreenCheckBox->setChecked(g_fullScreen);
    ui->muteCheckBox->setChecked(g_audioMute);
    ui->closeCameraCheckBox->setChecked(g_videoMute);
    ui->offlineContactsCheckBox->setChecked(g_showOffline);

    CGlobalInstance::refreshDevices();
    // Qt's output devices, matched to the engine's speakers by name in initAudioOutputFor.
    m_playoutDevices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    // The preview draws into the preview widget's native window. A renderId of 0 means no stream
    // is open.
    m_renderInfo.window = static_cast<tavro_window>(ui->previewWidget->winId());
    m_renderInfo.renderId = 0;

    loadCameras();
    loadMicphones();
    loadSpeakers();
    // After loadSpeakers, so applyTestSoundVolume finds the player made there.
    loadSpeakerVolume();

    // Connected only now, so that filling the form above runs no handler.
    for (QToolButton *button :
         {ui->btnPreferencesGerenal, ui->btnPreferencesAudio, ui->btnPreferencesVideo, ui->btnPreferencesRecording}) {
        connect(button, &QToolButton::clicked, this, &PreferencesWidget::slotShowPage);
    }
    for (QCheckBox *box : {ui->autoStartCheckBox, ui->autoLoginCheckBox, ui->fullScreenCheckBox, ui->muteCheckBox,
                           ui->closeCameraCheckBox, ui->offlineContactsCheckBox}) {
        connect(box, &QCheckBox::toggled, this, &PreferencesWidget::slotCheckboxToggle);
    }
    connect(ui->videoComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreferencesWidget::slotCameraChanged);
    connect(ui->micphoneComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreferencesWidget::slotMicphoneChanged);
    connect(ui->speakerComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreferencesWidget::slotSpeakerChanged);
    connect(ui->speakerVolumeHorizontalSlider, &QSlider::valueChanged, this, &PreferencesWidget::slotSpeakerVolume);
    connect(ui->micphoneVolumeHorizontalSlider, &QSlider::valueChanged, this, &PreferencesWidget::slotMicphoneVolume);
    connect(ui->btnTestSpeaker, &QPushButton::clicked, this, &PreferencesWidget::startSpeakerTest);
    connect(ui->btnTestMicphone, &QPushButton::clicked, this, &PreferencesWidget::startMicphoneTest);
    connect(this, &PreferencesWidget::sigCaptureDataDB, this, &PreferencesWidget::slotCaptureDataDB,
            Qt::AutoConnection);
}

PreferencesWidget::~PreferencesWidget()
{
    // First of all, so that no engine thread emits into a window on its way out.
    unregisterObserver();
    // Resets the level mode once the observer is no longer registered; only then is the observer
    // deleted.
    endMicphoneTest();
    delete m_audioDbObserver;
    if (m_audioOutput != nullptr) {
        m_audioOutput->stop();
        delete m_audioOutput;
        m_audioOutput = nullptr;
    }
    if (m_audioFile.isOpen()) {
        m_audioFile.close();
    }
    delete ui;
}

void PreferencesWidget::closeEvent(QCloseEvent *event)
{
    if (g_interface != nullptr) {
        // Capture and playout are stopped only when the engine reports them running. The
        // destructor later repeats unregisterObserver and endMicphoneTest, which then do nothing.
        if (engineSays(&TavroInterface::IsMicrophoneCapturing)) {
            g_interface->StopMicrophoneCapture();
        }
        if (engineSays(&TavroInterface::IsSpeakerPlaying)) {
            g_interface->StopSpeakerPlayout();
        }
    }
    stopPreview();
    unregisterObserver();
    endMicphoneTest();
    event->accept();
}

void PreferencesWidget::slotTranslatorLanguage()
{
    ui->retranslateUi(this);
}

void PreferencesWidget::unregisterObserver()
{
    if (!m_observerRegistered) {
        return;
    }
    // Cleared first, so a second call returns at once.
    m_observerRegistered = false;
    if (g_interface != nullptr) {
        g_interface->SetAudioCaptureDataDbObserver(nullptr);
    }
}

void PreferencesWidget::endMicphoneTest()
{
    if (!m_levelModeRaised) {
        return;
    }
    m_levelModeRaised = false;
    if (g_interface != nullptr) {
        // Goes back to the conference mode while a conference runs, else off, so the test never
        // leaves its own mode behind.
        g_interface->SetAudioCaptureDataDbMode(g_isInConference ? kLevelModeConference : kLevelModeOff);
    }
}

// ---- pages -------------------------------------------------------------------

void PreferencesWidget::slotShowPage()
{
    const QObject *button = sender();
    if (button == ui->btnPreferencesGerenal) {
        showPage(0);
    } else if (button == ui->btnPreferencesAudio) {
        showPage(1);
    } else if (button == ui->btnPreferencesVideo) {
        showPage(2);
    } else if (button == ui->btnPreferencesRecording) {
        showPage(3);
    }
}

void PreferencesWidget::showPage(int index)
{
    // Choosing the open page again does nothing, except page 3, which always runs again.
    if (index == m_pageIndex && index != 3) {
        return;
    }
    QToolButton *const buttons[] = {ui->btnPreferencesGerenal, ui->btnPreferencesAudio, ui->btnPreferencesVideo,
                                    ui->btnPreferencesRecording};
    if (index == 2 && g_cameraList.empty()) {
        // With no camera the video page is refused. The auto-exclusive buttons have already moved
        // the check, so the open page's button is checked again, and message code 100017 is shown
        // with the important icon.
        buttons[m_pageIndex]->setChecked(true);
        auto *box = new MessageBox(100017, true);
        box->setImportant(false);
        box->showCenter();
        return;
    }
    QWidget *const pages[] = {ui->generalPage, ui->audioPage, ui->videoPage, ui->recordingPage};
    m_pageIndex = index;
    buttons[index]->setChecked(true);
    ui->preferencesStackedWidget->setCurrentWidget(pages[index]);
    // Any page switch ends the microphone test's level mode.
    endMicphoneTest();
    // The preview runs only while the video page is open.
    if (index == 2) {
        startPreview(ui->videoComboBox->currentIndex());
    } else {
        stopPreview();
    }
}

// ---- general options ------------------------------------------------------------

void PreferencesWidget::slotCheckboxToggle(bool checked)
{
    const QObject *box = sender();
    if (box == ui->autoStartCheckBox) {
        g_autoStart = checked;
        // Failing to set up auto-start when enabling it is undone in the global and in the box.
        // The blocker keeps that setChecked from coming back into this slot. A failure when
        // disabling leaves false as it is.
        if (!CGlobalInstance::setAutoStart(checked) && checked) {
            // Nothing will start the program: the box says so.
            g_autoStart = false;
            const QSignalBlocker blocker(ui->autoStartCheckBox);
            ui->autoStartCheckBox->setChecked(false);
        }
    } else if (box == ui->autoLoginCheckBox) {
        g_autoLogin = checked;
    } else if (box == ui->fullScreenCheckBox) {
        g_fullScreen = checked;
    } else if (box == ui->muteCheckBox) {
        g_audioMute = checked;
    } else if (box == ui->closeCameraCheckBox) {
        g_videoMute = checked;
    } else if (box == ui->offlineContactsCheckBox) {
        g_showOffline = checked;
    } else {
        // A sender not listed saves nothing.
        return;
    }
    // Each handled toggle saves all settings at once.
    CGlobalInstance::saveSettings();
    if (box == ui->offlineContactsCheckBox) {
        emit sigShowOfflineChanged();
    }
}

// ---- device lists ------------------------------------------------------------------

void PreferencesWidget::loadCameras()
{
    // Cameras are matched by name and id. The chosen device is not used further here.
    chooseDevice(ui->videoComboBox, g_cameraList, QStringLiteral("/Video"), true);
}

void PreferencesWidget::loadMicphones()
{
    if (const device_info *micphone = chooseDevice(ui->micphoneComboBox, g_microphoneList, QStringLiteral("/Micphone"),
                                                   false)) {
        // The chosen microphone is set on the engine and its volume read into the slider. With no
        // microphone, the test button and the slider stay disabled.
        setAudioMicphoneVolume(micphone->index);
    } else {
        ui->btnTestMicphone->setEnabled(false);
        ui->micphoneVolumeHorizontalSlider->setEnabled(false);
    }
}

void PreferencesWidget::loadSpeakers()
{
    if (const device_info *speaker = chooseDevice(ui->speakerComboBox, g_speakerList, QStringLiteral("/Speaker"),
                                                  false)) {
        initAudioOutputFor(speaker->name);
    }
    // Only a player can play the test sound.
    ui->btnTestSpeaker->setEnabled(m_audioOutput != nullptr);
}

// ---- volumes ------------------------------------------------------------------------------

void PreferencesWidget::loadSpeakerVolume()
{
    QSlider *slider = ui->speakerVolumeHorizontalSlider;
    const QSignalBlocker blocker(slider);
    // These defaults stand when the engine is missing or the read fails, and the slider is then
    // disabled. std::max keeps the range valid if the engine reports a maximum below the minimum.
    uint32_t min = 0, max = 255, value = 0;
    const bool known = g_interface != nullptr && g_interface->GetSpeakerVolume(&value) == 0;
    if (known) {
        g_interface->GetMinSpeakerVolume(&min);
        g_interface->GetMaxSpeakerVolume(&max);
    }
    slider->setRange(static_cast<int>(min), static_cast<int>(std::max(min, max)));
    slider->setValue(static_cast<int>(value));
    slider->setEnabled(known);
    // The test player follows the slider, at full volume when the slider is disabled.
    applyTestSoundVolume();
}

void PreferencesWidget::setAudioMicphoneVolume(int index)
{
    if (g_interface == nullptr) {
        return;
    }
    // Capture stops before the device changes under it.
    if (engineSays(&TavroInterface::IsMicrophoneCapturing)) {
        g_interface->StopMicrophoneCapture();
    }
    g_interface->SetMicrophoneDevice(index);

    QSlider *slider = ui->micphoneVolumeHorizontalSlider;
    const QSignalBlocker blocker(slider);
    uint32_t min = 0, max = 255, value = 0;
    // The slider is enabled only when the volume is both available and readable. The range is read
    // only then; otherwise the old range and value stay.
    const bool known = engineSays(&TavroInterface::MicrophoneVolumeIsAvailable) &&
                       g_interface->GetMicrophoneVolume(&value) == 0;
    slider->setEnabled(known);
    if (!known) {
        return;
    }
    g_interface->GetMinMicrophoneVolume(&min);
    g_interface->GetMaxMicrophoneVolume(&max);
    slider->setRange(static_cast<int>(min), static_cast<int>(std::max(min, max)));
    slider->setValue(static_cast<int>(value));
    qDebug() << "setAudioMicphoneVolume== " << min << "," << max << "," << value;
}

void PreferencesWidget::slotSpeakerVolume(int value)
{
    if (g_interface != nullptr) {
        // Negative values are clamped to 0 before the unsigned cast.
        g_interface->SetSpeakerVolume(static_cast<uint32_t>(std::max(value, 0)));
    }
    applyTestSoundVolume();
}

void PreferencesWidget::slotMicphoneVolume(int value)
{
    if (g_interface != nullptr) {
        g_interface->SetMicrophoneVolume(static_cast<uint32_t>(std::max(value, 0)));
    }
}

// The test sound plays at the share of the output range that the slider shows.
void PreferencesWidget::applyTestSoundVolume()
{
    if (m_audioOutput == nullptr) {
        return;
    }
    const QSlider *slider = ui->speakerVolumeHorizontalSlider;
    // For example, with a range of 0 to 255 and a value of 51, the volume is 51/255 = 0.2. An
    // empty range or a disabled slider plays at 1.0.
    const int span = slider->maximum() - slider->minimum();
    m_audioOutput->setVolume(
        !slider->isEnabled() || span <= 0 ? 1.0 : static_cast<qreal>(slider->value() - slider->minimum()) / span);
}

// ---- microphone --------------------------------------------------------------------------

void PreferencesWidget::startMicphoneTest()
{
    ui->micphoneLevelProgressBar->setValue(0);
    if (g_interface == nullptr) {
        return;
    }
    // Made once and reused by later tests; the destructor deletes it.
    if (m_audioDbObserver == nullptr) {
        m_audioDbObserver = new AudioDbObserver(this);
    }
    g_interface->SetAudioCaptureDataDbObserver(m_audioDbObserver);
    // Both steps are flagged, so closeEvent, the destructor and endMicphoneTest undo only what was
    // done.
    m_observerRegistered = true;
    g_interface->SetAudioCaptureDataDbMode(kLevelModeTest);
    m_levelModeRaised = true;
    g_interface->InitMicrophoneCapture();
    g_interface->StartMicrophoneCapture();
}

void PreferencesWidget::slotCaptureDataDB(int db)
{
    // Readings are averaged ten at a time; the mean minus 55, doubled and clamped to kMeterMax,
    // fills the meter. For example, ten readings summing 700 give a mean of 70, then 15, then 30.
    // A mean of 50 gives -5, and the meter shows 0.
    m_dbSum += db;
    ++m_dbCount;
    if (m_dbCount % 10 != 0) {
        return;
    }
    const int v = m_dbSum / 10 - 55;
    ui->micphoneLevelProgressBar->setValue(v < 0 ? 0 : std::min(2 * v, kMeterMax));
    m_dbCount = 0;
    m_dbSum = 0;
}

void PreferencesWidget::slotMicphoneChanged(int row)
{
    if (!isRowOf(row, g_microphoneList)) {
        return;
    }
    // Before the switch, the test's level mode ends and any speaker playout stops. The new
    // device's index and name are saved, with no id.
    endMicphoneTest();
    if (engineSays(&TavroInterface::IsSpeakerPlaying)) {
        g_interface->StopSpeakerPlayout();
    }
    const device_info &micphone = g_microphoneList[static_cast<std::size_t>(row)];
    setAudioMicphoneVolume(micphone.index);
    Settings settings;
    settings.setValue(QStringLiteral("/Micphone/index"), micphone.index);
    settings.setValue(QStringLiteral("/Micphone/name"), QString::fromStdString(micphone.name));
}

// ---- speaker and test sound ---------------------------------------------------------------

bool PreferencesWidget::initAudioOutputFor(const std::string &speakerName)
{
    for (const QAudioDeviceInfo &device : m_playoutDevices) {
        // A device without a name would match every speaker.
        const std::string name = device.deviceName().toStdString();
        // The match is by substring: the Qt device name must occur inside the engine's speaker
        // name. The first such output wins.
        if (!name.empty() && speakerName.find(name) != std::string::npos) {
            initAudioOutput(device);
            return true;
        }
    }
    // No match leaves the current player, if any, as it is.
    return false;
}

void PreferencesWidget::initAudioOutput(const QAudioDeviceInfo &device)
{
    if (m_audioOutput != nullptr) {
        // Disconnected before stop, so the old player's last state change never reaches
        // slotOutputState. A test file still open is closed too.
        m_audioOutput->disconnect(this);
        m_audioOutput->stop();
        delete m_audioOutput;
        m_audioOutput = nullptr;
        if (m_audioFile.isOpen()) {
            m_audioFile.close();
        }
    }
    // A child of this window, playing in TestSound's format, at the slider's volume.
    m_audioOutput = new QAudioOutput(device, TestSound::format(), this);
    connect(m_audioOutput, &QAudioOutput::stateChanged, this, &PreferencesWidget::slotOutputState);
    ui->btnTestSpeaker->setEnabled(true);
    applyTestSoundVolume();
}

void PreferencesWidget::slotSpeakerChanged(int row)
{
    if (!isRowOf(row, g_speakerList)) {
        return;
    }
    const device_info &speaker = g_speakerList[static_cast<std::size_t>(row)];
    // Without a matching output the old player stays.
    initAudioOutputFor(speaker.name);
    Settings settings;
    settings.setValue(QStringLiteral("/Speaker/index"), speaker.index);
    settings.setValue(QStringLiteral("/Speaker/name"), QString::fromStdString(speaker.name));
}

void PreferencesWidget::slotOutputState(QAudio::State state)
{
    // Only an idle state that TestSound::endsOnIdle accepts counts as the end; any other state is
    // ignored.
    if (state != QAudio::IdleState || m_audioOutput == nullptr || !TestSound::endsOnIdle(*m_audioOutput, m_audioFile)) {
        return;
    }
    // The sound has played to its end.
    m_audioOutput->stop();
    ui->btnTestSpeaker->setEnabled(true);
    m_audioFile.close();
}

void PreferencesWidget::startSpeakerTest()
{
    if (m_audioOutput == nullptr) {
        return;
    }
    // Disabled while playing. slotOutputState enables it again at the end, as does a failure to
    // open the file.
    ui->btnTestSpeaker->setEnabled(false);
    if (m_audioFile.isOpen()) {
        m_audioFile.close();
    }
    // Opened afresh each time, so playback starts from the beginning.
    if (!m_audioFile.open(QIODevice::ReadOnly)) {
        qWarning() << "PreferencesWidget cannot open the test sound" << TestSound::path();
        ui->btnTestSpeaker->setEnabled(true);
        return;
    }
    m_audioOutput->start(&m_audioFile);
}

// ---- camera preview -------------------------------------------------------------------------

void PreferencesWidget::startPreview(int row)
{
    if (m_isPreviewing || !isRowOf(row, g_cameraList)) {
        return;
    }
    // Set before the camera test, so after a failed test, shown by the error label, a second start
    // does nothing until stopPreview clears the flag and hides the label.
    m_isPreviewing = true;
    if (CGlobalInstance::testCamera(row)) {
        ui->lblVideoError->show();
        return;
    }
    if (g_interface == nullptr) {
        return;
    }
    // Cleared before the call. Only a non-zero renderId afterwards is closed by stopPreview.
    m_renderInfo.renderId = 0;
    g_interface->AddSecondVideoStream(&m_renderInfo, &g_cameraList[static_cast<std::size_t>(row)], kPreviewWidth,
                                      kPreviewHeight, kPreviewFps, kPreviewKbps);
}

void PreferencesWidget::stopPreview()
{
    ui->lblVideoError->hide();
    if (!m_isPreviewing) {
        return;
    }
    m_isPreviewing = false;
    if (m_renderInfo.renderId != 0) {
        if (g_interface != nullptr) {
            g_interface->CloseLocalStream(m_renderInfo);
        }
        m_renderInfo.renderId = 0;
    }
}

void PreferencesWidget::slotCameraChanged(int row)
{
    if (!isRowOf(row, g_cameraList)) {
        return;
    }
    // Index, id and name of the new camera are saved. The preview is then stopped first, so that
    // startPreview's guard lets it start again on this camera.
    const device_info &camera = g_cameraList[static_cast<std::size_t>(row)];
    Settings settings;
    settings.setValue(QStringLiteral("/Video/index"), camera.index);
    settings.setValue(QStringLiteral("/Video/id"), QString::fromStdString(camera.id));
    settings.setValue(QStringLiteral("/Video/name"), QString::fromStdString(camera.name));
    stopPreview();
    startPreview(row);
}
