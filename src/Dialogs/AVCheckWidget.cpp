/*
 * The pre-join device check lists microphones, speakers and cameras, drives a live microphone
 * level meter, plays a test sound with a progress slider, and previews the chosen camera through
 * the media engine. The constructor fills the three lists, starts the meter, the output and the
 * preview, and only then connects the handlers. Choosing another row restarts only that device,
 * and each refresh button rereads its list. "OK" stores the chosen devices in Settings and emits
 * sigJoin, while "Back" or closing from the title bar emits sigClose. stopAll tears down audio,
 * timer and preview on close and on destruction.
 */
#include "AVCheckWidget.h"
#include "ui_AVCheckWidget.h"

#include "AudioIODevice.h"
#include "CGlobalInstance.h"
#include "Settings.h"
#include "TestSound.h"

#include <QAudioInput>
#include <QAudioOutput>
#include <QCloseEvent>
#include <QComboBox>
#include <QSignalBlocker>
#include <QDebug>
#include <QLabel>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Each timer tick moves the slider one step, so reaching kPlayTicks takes 90 × 90 ms = 8100 ms of
// playing time.
const int kPlayTickMs = 90;
const int kPlayTicks = 90; // the slider's end: 8.1 s of the sound

// The preview stream's size, frame rate and bitrate as passed to AddSecondVideoStream.
const int kPreviewWidth = 640;
const int kPreviewHeight = 480;
const int kPreviewFps = 30;
const int kPreviewKbps = 1024;

// The first device whose media-engine name contains the chosen name (an
// empty name matches the first device); null when none does.
const device_info *matchDevice(const std::vector<device_info> &devices, const std::string &name)
{
    // A substring test: the name "Cam" matches a device named "USB Cam HD", and when several names
    // contain it, the first in the list wins.
    for (const device_info &device : devices) {
        if (device.name.find(name) != std::string::npos) {
            return &device;
        }
    }
    return nullptr;
}

// Keys are the group plus a suffix, e.g. "/Video/name"; refill later reads that same name key to
// reselect the row.
void storeDevice(Settings &settings, const QString &group, const device_info &device)
{
    settings.setValue(group + QStringLiteral("/index"), device.index);
    settings.setValue(group + QStringLiteral("/id"), QString::fromStdString(device.id));
    settings.setValue(group + QStringLiteral("/name"), QString::fromStdString(device.name));
}

QString storedName(const QString &key)
{
    Settings settings;
    return settings.getString(key);
}

// Fills `combo` anew through `add`, without a signal (the refresh that
// called this restarts the device once, afterwards), and selects the entry
// named as stored under `key` when it is there.
void refill(QComboBox *combo, const QString &key, const std::function<void()> &add)
{
    const QString name = storedName(key);
    // With signals blocked, clearing and refilling fire no currentIndexChanged, so
    // slotMicphoneChanged and the others do not restart a device while the list is half built; the
    // blocker unblocks when it goes out of scope.
    const QSignalBlocker blocker(combo);
    combo->clear();
    add();
    // When the stored name is absent, the combo keeps the row Qt selected while adding: the first
    // entry, or -1 when the list is empty.
    const int row = combo->findText(name, Qt::MatchExactly);
    if (row != -1) {
        combo->setCurrentIndex(row);
    }
}

// The sound devices of one direction, listed in `combo` by name.
QList<QAudioDeviceInfo> listSoundDevices(QComboBox *combo, QAudio::Mode mode, const QString &key)
{
    // The returned list is in the same order as the combo entries, so a combo row indexes it
    // directly in startMicphone and startPlayout.
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(mode);
    refill(combo, key, [&]() {
        for (const QAudioDeviceInfo &device : devices) {
            combo->addItem(device.deviceName());
        }
    });
    return devices;
}

} // namespace

AVCheckWidget::AVCheckWidget(QWidget *parent) : QWidget(parent), ui(new Ui::AVCheckWidget)
{
    ui->setupUi(this);
    setWindowTitle(tr("Settings"));
    // The usual title bar buttons but maximize; the hints are spelled out
    // because a window without any would get them all back.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowMaximizeButtonHint);
    // The check is built for one join; whoever closes it lets it go.
    setAttribute(Qt::WA_DeleteOnClose);

    // The row labels are 70 px wide where the form's font allows; a wider
    // fallback font gets the room its text needs.
    int labelWidth = 70;
    // The width is the widest label text plus 4 px, but at least 70; equal minimum and maximum
    // then pin all three labels to it so the rows line up.
    for (QLabel *label : {ui->micphone, ui->playout, ui->camera}) {
        labelWidth = std::max(labelWidth, label->fontMetrics().horizontalAdvance(label->text()) + 4);
    }
    for (QLabel *label : {ui->micphone, ui->playout, ui->camera}) {
        label->setMinimumWidth(labelWidth);
        label->setMaximumWidth(labelWidth);
    }
    ui->audioVolumeSlider->hide();
    ui->audioVolume->hide();
    ui->progressBar->setRange(0, 128);
    ui->progressBar->setValue(0);
    ui->audioPlaySlider->setRange(0, kPlayTicks);
    // The slider only shows progress; the user cannot seek with it.
    ui->audioPlaySlider->setEnabled(false);
    ui->audioPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ui->refreshMicphone->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui->refreshPlayout->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui->refreshCamera->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    // The meter's capture format (8 kHz, mono, 8-bit unsigned PCM) is separate from the test
    // sound's, which comes from TestSound::format().
    m_audioFormat.setSampleRate(8000);
    m_audioFormat.setChannelCount(1);
    m_audioFormat.setSampleSize(8);
    m_audioFormat.setCodec(QStringLiteral("audio/pcm"));
    m_audioFormat.setByteOrder(QAudioFormat::LittleEndian);
    m_audioFormat.setSampleType(QAudioFormat::UnSignedInt);

    // The preview renders into the native window of cameraWidget; renderId 0 tells closeVideo that
    // no preview is open.
    m_renderInfo.window = static_cast<tavro_window>(ui->cameraWidget->winId());
    m_renderInfo.renderId = 0;

    // The lists are filled first because each start reads the combo's current row and the device
    // list it indexes.
    loadMicphoneList();
    loadPlayoutList();
    startMicphone();
    startPlayout();
    loadCameraList();

    m_cameraIndex = ui->cameraComboBox->currentIndex();
    if (m_cameraIndex != -1) {
        startVideo();
    }

    // Connected only now, so that filling the lists above runs no handler.
    connect(ui->refreshMicphone, &QToolButton::clicked, this, &AVCheckWidget::slotRefreshMicphone);
    connect(ui->refreshPlayout, &QToolButton::clicked, this, &AVCheckWidget::slotRefreshPlayout);
    connect(ui->refreshCamera, &QToolButton::clicked, this, &AVCheckWidget::slotRefreshCamera);
    connect(ui->audioPlay, &QToolButton::clicked, this, &AVCheckWidget::slotAudioPlay);
    connect(ui->back, &QPushButton::clicked, this, &AVCheckWidget::slotBack);
    connect(ui->ok, &QPushButton::clicked, this, &AVCheckWidget::slotOk);
    connect(ui->micphoneComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AVCheckWidget::slotMicphoneChanged);
    connect(ui->playoutComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AVCheckWidget::slotPlayoutChanged);
    connect(ui->cameraComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AVCheckWidget::slotCameraChanged);
}

AVCheckWidget::~AVCheckWidget()
{
    // Stops everything again for a deletion that comes without a close event.
    stopAll();
    delete ui;
}

void AVCheckWidget::closeEvent(QCloseEvent *event)
{
    // Closed from the title bar: the same as "Back", so the login window
    // comes back instead of leaving the user without a window.
    if (!m_finished) {
        // m_finished keeps sigClose to one emission: slotOk and slotBack set it before calling
        // close(), so the close event they cause adds no second signal.
        m_finished = true;
        closeVideo();
        emit sigClose();
    }
    stopAll();
    event->accept();
}

void AVCheckWidget::stopAll()
{
    stopMicphone();
    stopPlayout();
    if (m_audioFile.isOpen()) {
        m_audioFile.close();
    }
    stopPlayTimer();
    closeVideo();
}

// ---- lists -----------------------------------------------------------------

void AVCheckWidget::loadMicphoneList()
{
    m_micphoneDevices = listSoundDevices(ui->micphoneComboBox, QAudio::AudioInput, QStringLiteral("/Micphone/name"));
}

void AVCheckWidget::loadPlayoutList()
{
    m_playoutDevices = listSoundDevices(ui->playoutComboBox, QAudio::AudioOutput, QStringLiteral("/Speaker/name"));
}

void AVCheckWidget::loadCameraList()
{
    refill(ui->cameraComboBox, QStringLiteral("/Video/name"), [this]() {
        for (const device_info &camera : g_cameraList) {
            // insertItem places each camera at its own index; an index past the current count
            // appends, so ascending indices keep list order.
            ui->cameraComboBox->insertItem(camera.index, QString::fromStdString(camera.name));
        }
    });
}

// ---- microphone meter -------------------------------------------------------

void AVCheckWidget::startMicphone()
{
    m_micphoneIndex = ui->micphoneComboBox->currentIndex();
    // The guards cover no selection and a row beyond a list that changed size.
    if (m_micphoneIndex == -1 || m_micphoneDevices.isEmpty() || m_micphoneIndex >= m_micphoneDevices.size()) {
        return;
    }
    stopMicphone();
    m_ioDevice = new AudioIODevice(this);
    connect(m_ioDevice, &AudioIODevice::sigDBdata, ui->progressBar, &QProgressBar::setValue);
    m_ioDevice->open(QIODevice::WriteOnly);
    // The previous input is deleted here, because stopMicphone only stops it.
    delete m_audioInput;
    m_audioInput = new QAudioInput(m_micphoneDevices.at(m_micphoneIndex), m_audioFormat, this);
    m_audioInput->start(m_ioDevice);
}

void AVCheckWidget::stopMicphone()
{
    if (m_ioDevice == nullptr) {
        return;
    }
    // The input is stopped before the buffer device closes, so it writes nothing more into it.
    if (m_audioInput != nullptr) {
        m_audioInput->stop();
    }
    ui->progressBar->setValue(0);
    if (m_ioDevice->isOpen()) {
        m_ioDevice->close();
    }
    delete m_ioDevice;
    m_ioDevice = nullptr;
}

void AVCheckWidget::slotMicphoneChanged(int row)
{
    // An unchanged row means an unchanged device; after a refresh the restart comes from the
    // explicit startMicphone call, since refill sends no signal.
    if (row == -1 || row == m_micphoneIndex) {
        return;
    }
    startMicphone();
}

void AVCheckWidget::slotRefreshMicphone()
{
    loadMicphoneList();
    startMicphone();
}

// ---- test sound -------------------------------------------------------------

void AVCheckWidget::startPlayout()
{
    m_playoutIndex = ui->playoutComboBox->currentIndex();
    if (m_playoutIndex == -1 || m_playoutDevices.isEmpty() || m_playoutIndex >= m_playoutDevices.size()) {
        return;
    }
    stopPlayout();
    // State changes of the new output drive slotPlayoutState, which detects the end of the sound.
    m_audioOutput = new QAudioOutput(m_playoutDevices.at(m_playoutIndex), TestSound::format(), this);
    connect(m_audioOutput, &QAudioOutput::stateChanged, this, &AVCheckWidget::slotPlayoutState);
}

void AVCheckWidget::stopPlayout()
{
    if (m_audioOutput == nullptr) {
        return;
    }
    // Disconnecting first keeps the state change caused by stop() away from slotPlayoutState.
    m_audioOutput->disconnect(this);
    m_audioOutput->stop();
    delete m_audioOutput;
    m_audioOutput = nullptr;
    if (m_audioFile.isOpen()) {
        m_audioFile.close();
    }
    m_isPlaying = false;
    ui->audioPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playCount = 0;
    ui->audioPlaySlider->setValue(0);
    stopPlayTimer();
}

void AVCheckWidget::slotPlayoutChanged(int row)
{
    if (row == -1 || row == m_playoutIndex) {
        return;
    }
    startPlayout();
}

void AVCheckWidget::slotRefreshPlayout()
{
    loadPlayoutList();
    startPlayout();
}

void AVCheckWidget::slotAudioPlay()
{
    // The flag records the wanted state before anything else, even when there is no output to act
    // on.
    m_isPlaying = !m_isPlaying;
    if (m_audioOutput == nullptr) {
        return;
    }
    qDebug() << "AVCheckWidget audio output state" << m_audioOutput->state();

    // For example, after 90 ticks the slider sits at 90; the next click stops and closes the file,
    // leaving the output Stopped, so the branch below reopens the sound from its start.
    if (ui->audioPlaySlider->value() == kPlayTicks) {
        // The slider is at its end: the sound counts as finished.
        m_audioOutput->stop();
        m_audioFile.close();
        m_playCount = 0;
        ui->audioPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        stopPlayTimer();
    }

    if (m_isPlaying) {
        // Stopped means start from the beginning of a freshly opened file; Suspended means resume
        // at the point where it paused.
        if (m_audioOutput->state() == QAudio::StoppedState) {
            ui->audioPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
            if (!m_audioFile.open(QIODevice::ReadOnly)) {
                qWarning() << "AVCheckWidget cannot open the test sound" << TestSound::path();
            }
            m_audioOutput->start(&m_audioFile);
            refreshPlayTimer();
        } else if (m_audioOutput->state() == QAudio::SuspendedState) {
            ui->audioPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
            m_audioOutput->resume();
            refreshPlayTimer();
        }
    } else if (m_audioOutput->state() == QAudio::ActiveState || starved()) {
        ui->audioPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        m_audioOutput->suspend();
        stopPlayTimer();
    }
}

void AVCheckWidget::slotPlayoutState(QAudio::State state)
{
    // Only an Idle state that TestSound::endsOnIdle judges to be the end finishes the sound; any
    // other state change is ignored.
    if (state != QAudio::IdleState || m_audioOutput == nullptr || !TestSound::endsOnIdle(*m_audioOutput, m_audioFile)) {
        return;
    }
    // The sound has been played to its end; the slider keeps its place.
    m_audioOutput->stop();
    m_audioFile.close();
    m_isPlaying = false;
    ui->audioPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playCount = 0;
    stopPlayTimer();
}

bool AVCheckWidget::starved() const
{
    // The output waits for data that the sound still has: a busy machine fed it
    // late. The sound goes on; it has not ended.
    return m_audioOutput != nullptr && m_audioOutput->state() == QAudio::IdleState && m_audioFile.isOpen() &&
           !m_audioFile.atEnd();
}

void AVCheckWidget::refreshPlayTimer()
{
    stopPlayTimer();
    // A fresh timer per start or resume; the count continues from m_playCount, which holds its
    // value across a pause and is 0 after a stop.
    m_playTimer = new QTimer(this);
    m_playTimer->setInterval(kPlayTickMs);
    connect(m_playTimer, &QTimer::timeout, this, &AVCheckWidget::slotPlayTick);
    m_playTimer->start();
}

void AVCheckWidget::slotPlayTick()
{
    // The count can pass 90 while the slider clamps at its maximum, so the slider then stays at
    // its end.
    ++m_playCount;
    qDebug() << "AVCheckWidget play count" << m_playCount;
    ui->audioPlaySlider->setValue(m_playCount);
}

void AVCheckWidget::stopPlayTimer()
{
    if (m_playTimer == nullptr) {
        return;
    }
    if (m_playTimer->isActive()) {
        m_playTimer->stop();
    }
    delete m_playTimer;
    m_playTimer = nullptr;
}

// ---- camera preview -----------------------------------------------------------

void AVCheckWidget::startVideo()
{
    // With no interface or with a row outside g_cameraList, no preview is opened.
    if (g_interface == nullptr || m_cameraIndex < 0 || m_cameraIndex >= static_cast<int>(g_cameraList.size())) {
        return;
    }
    // The combo row is used directly as the position in g_cameraList.
    g_interface->AddSecondVideoStream(&m_renderInfo, &g_cameraList[static_cast<std::size_t>(m_cameraIndex)],
                                      kPreviewWidth, kPreviewHeight, kPreviewFps, kPreviewKbps);
}

void AVCheckWidget::closeVideo()
{
    if (m_renderInfo.renderId == 0) {
        return;
    }
    qDebug() << "AVCheckWidget::closeVideo";
    if (g_interface != nullptr) {
        g_interface->CloseLocalStream(m_renderInfo);
    }
    // The reset makes later calls return early, e.g. the stopAll that follows slotOk's own
    // closeVideo.
    m_renderInfo.renderId = 0;
}

void AVCheckWidget::slotCameraChanged(int row)
{
    if (row == -1 || row == m_cameraIndex) {
        return;
    }
    closeVideo();
    m_cameraIndex = row;
    startVideo();
}

void AVCheckWidget::slotRefreshCamera()
{
    loadCameraList();
    const int row = ui->cameraComboBox->currentIndex();
    // An unchanged row leaves the running preview as it is.
    if (row == m_cameraIndex) {
        return;
    }
    closeVideo();
    m_cameraIndex = row;
    if (m_cameraIndex != -1) {
        startVideo();
    }
}

// ---- leaving ---------------------------------------------------------------------

void AVCheckWidget::slotOk()
{
    m_finished = true;
    closeVideo();
    // The join reads the chosen devices, so they are stored before it starts.
    saveDevices();
    emit sigJoin();
    close();
}

void AVCheckWidget::slotBack()
{
    m_finished = true;
    closeVideo();
    emit sigClose();
    close();
}

void AVCheckWidget::saveDevices()
{
    // Each combo's text is matched against the media engine's lists by substring; a direction with
    // no match keeps its previously stored device.
    const std::string camera = ui->cameraComboBox->currentText().toStdString();
    const std::string micphone = ui->micphoneComboBox->currentText().toStdString();
    const std::string speaker = ui->playoutComboBox->currentText().toStdString();

    Settings settings;
    if (const device_info *device = matchDevice(g_cameraList, camera)) {
        storeDevice(settings, QStringLiteral("/Video"), *device);
    }
    if (const device_info *device = matchDevice(g_microphoneList, micphone)) {
        storeDevice(settings, QStringLiteral("/Micphone"), *device);
    }
    if (const device_info *device = matchDevice(g_speakerList, speaker)) {
        storeDevice(settings, QStringLiteral("/Speaker"), *device);
    }
}
