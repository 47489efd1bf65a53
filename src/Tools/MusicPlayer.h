#pragma once

// The ring tone of incoming calls: one looping player for the whole process,
// shared by every ringing pop-up through a use count. The tone plays while
// at least one pop-up that started it has not stopped it. Created on first
// use under a mutex; play() and stop() are called on the GUI thread only.

#include <QObject>

class QMediaPlayer;
class QMediaPlaylist;

class MusicPlayer : public QObject {
    Q_OBJECT

public:
    static MusicPlayer *instance();

    // One more user of the tone; starts it when it is silent.
    void play();
    // One user fewer; the last one silences the tone. Extra calls do nothing.
    void stop();

    int useCount() const { return m_useCount; }
    bool isPlaying() const { return m_playing; }

private:
    MusicPlayer();
    ~MusicPlayer() override;

    int m_useCount = 0;
    bool m_playing = false;
    QMediaPlaylist *m_playlist = nullptr; // owned
    QMediaPlayer *m_player = nullptr;     // owned
};
