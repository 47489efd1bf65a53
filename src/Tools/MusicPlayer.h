#pragma once

// The ring tone of incoming calls: one looping player for the whole process,
// shared by every ringing pop-up through a use count. The tone plays while
// at least one pop-up that started it has not stopped it.
//
// Threads: the MusicPlayer object, its use count and its playing flag belong
// to the GUI thread (instance() is created under a mutex; prepare(), play()
// and stop() are called on the GUI thread only). The media player and its
// playlist live on the tone's own thread, where they are made (loading the
// media plug-in and the tone takes about a second, which the window never
// waits for) and where play() and stop() reach them as queued calls, in the
// order they were made. The thread ends with the application object.

#include <QObject>

class QThread;

class MusicPlayer : public QObject {
    Q_OBJECT

public:
    static MusicPlayer *instance();
    // Starts loading the player and the tone, so that the first call rings
    // at once; the main window calls it once the user has signed in.
    static void prepare();

    // One more user of the tone; starts it when it is silent.
    void play();
    // One user fewer; the last one silences the tone. Extra calls do nothing.
    void stop();

    int useCount() const { return m_useCount; }
    bool isPlaying() const { return m_playing; }

private:
    class Tone;

    MusicPlayer();
    ~MusicPlayer() override;
    // Ends the tone's thread (run when the application object goes).
    static void shutdown();

    int m_useCount = 0;
    bool m_playing = false;
    QThread *m_thread = nullptr; // owned; deleted only once it has ended
    Tone *m_tone = nullptr;      // lives on m_thread and owns the media player and playlist there
};
