#include "MusicPlayer.h"

#include <QAtomicPointer>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace {

QAtomicPointer<MusicPlayer> s_instance;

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
    }
    return s_instance.loadAcquire();
}

MusicPlayer::MusicPlayer()
{
    m_playlist = new QMediaPlaylist();
    m_playlist->addMedia(QUrl(QStringLiteral("qrc:/music/audio_wav")));
    m_playlist->setCurrentIndex(0);
    m_playlist->setPlaybackMode(QMediaPlaylist::CurrentItemInLoop);
    m_player = new QMediaPlayer();
    m_player->setPlaylist(m_playlist);
    m_player->setVolume(80);
}

MusicPlayer::~MusicPlayer()
{
    delete m_player;
    delete m_playlist;
}

void MusicPlayer::play()
{
    ++m_useCount;
    if (!m_playing) {
        m_player->play();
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
        m_player->stop();
        m_playing = false;
    }
}
