#include "MusicPlayer.h"

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QDebug>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>

#include <mutex>

namespace {

QAtomicPointer<MusicPlayer> s_instance;

// How long the end of the program waits for the tone's thread.
constexpr unsigned long kShutdownWaitMs = 5000;

// Held while a call to the tone is posted, and taken for a moment as the
// tone's thread begins it. Qt's event queue already puts the call after the
// posting, but through futexes that ThreadSanitizer cannot see; the mutex
// shows it that order.
std::mutex s_handOver;

void takeOver()
{
    const std::lock_guard<std::mutex> lock(s_handOver);
}

} // namespace

// The player and its playlist, on the tone's thread. The GUI thread reaches
// it only through queued calls by name: nothing made on the GUI thread after
// the thread started (a functor and what it captured) is read there.
class MusicPlayer::Tone : public QObject {
    Q_OBJECT

public:
    // The player goes before the playlist it is bound to.
    ~Tone() override { delete m_player; }

public slots:
    void load()
    {
        takeOver();
        auto *playlist = new QMediaPlaylist(this);
        playlist->addMedia(QUrl(QStringLiteral("qrc:/music/audio_wav")));
        playlist->setCurrentIndex(0);
        playlist->setPlaybackMode(QMediaPlaylist::CurrentItemInLoop);
        m_player = new QMediaPlayer(this);
        m_player->setPlaylist(playlist);
        m_player->setVolume(80);
    }
    void play()
    {
        takeOver();
        m_player->play();
    }
    void stop()
    {
        takeOver();
        m_player->stop();
    }
    // Goes, and its thread ends.
    void finish()
    {
        takeOver();
        QThread *thread = QThread::currentThread();
        delete this;
        thread->quit();
    }

private:
    QMediaPlayer *m_player = nullptr; // child
};

namespace {

// Runs the tone's slot `name` on the tone's thread after everything asked of
// it before.
void onToneThread(QObject *tone, const char *name)
{
    const std::lock_guard<std::mutex> lock(s_handOver);
    QMetaObject::invokeMethod(tone, name, Qt::QueuedConnection);
}

} // namespace

MusicPlayer *MusicPlayer::instance()
{
    static QMutex mutex;
    if (MusicPlayer *player = s_instance.loadAcquire()) {
        return player;
    }
    QMutexLocker lock(&mutex);
    if (s_instance.loadAcquire() == nullptr) {
        s_instance.storeRelease(new MusicPlayer());
        qAddPostRoutine(&MusicPlayer::shutdown);
    }
    return s_instance.loadAcquire();
}

void MusicPlayer::prepare()
{
    instance();
}

MusicPlayer::MusicPlayer()
{
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("ring tone"));
    Tone *tone = new Tone();
    tone->moveToThread(m_thread);
    m_tone = tone;
    m_thread->start();
    onToneThread(tone, "load");
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::shutdown()
{
    MusicPlayer *player = s_instance.loadAcquire();
    if (player == nullptr || player->m_thread == nullptr) {
        return;
    }
    // The player goes on its own thread, after what was asked of it; then
    // the thread ends.
    Tone *tone = player->m_tone;
    player->m_tone = nullptr;
    onToneThread(tone, "finish");
    if (player->m_thread->wait(kShutdownWaitMs)) {
        delete player->m_thread;
    } else {
        qWarning() << "MusicPlayer: the ring tone's thread did not end; left to the end of the process";
    }
    player->m_thread = nullptr;
}

void MusicPlayer::play()
{
    ++m_useCount;
    if (!m_playing) {
        if (Tone *tone = m_tone) {
            onToneThread(tone, "play");
        }
        m_playing = true;
    }
}

void MusicPlayer::stop()
{
    if (m_useCount <= 0) {
        return;
    }
    --m_useCount;
    if (m_useCount == 0 && m_playing) {
        if (Tone *tone = m_tone) {
            onToneThread(tone, "stop");
        }
        m_playing = false;
    }
}

#include "MusicPlayer.moc"
