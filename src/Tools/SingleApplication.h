#pragma once

// The program's application object, which lets one instance run per user:
// the first instance holds an exclusive lock on a file named by the key and
// listens on a local socket of the same name, both in the user's runtime
// folder (XDG_RUNTIME_DIR, or without it a private folder of the user's own,
// checked before use); a later start finds the lock taken, hands its message to the first
// over the socket and ends.
//
// Threads: GUI thread only.
//
// The lock is an flock on an open file, so the system releases it with the
// process: a lock file or socket left behind by a crash does not stop the
// next start (the new first instance replaces the stale socket).

#include <QApplication>
#include <QString>
#include <QStringList>

class QLocalServer;

class SingleApplication : public QApplication {
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv, const QString &key);
    ~SingleApplication() override;

    // True when another instance already holds the key.
    bool isRunning() const;
    // Hands the message to the running instance; true when it got there.
    bool sendMessage(const QString &message);

    // The folder of the lock file and the socket, and the socket's path;
    // empty when no private folder can be had.
    static QString runtimeFolder();
    static QString serverPath(const QString &key);
    // The folder when it is a directory (not a link) of this user that
    // nobody else may enter (created 0700 when missing); empty otherwise.
    static QString privateFolder(const QString &path);

signals:
    void messageAvailable(QString message);

public slots:
    void receiveMessage();

protected:
    // A message that arrived before anyone listened is delivered when the
    // first receiver connects.
    void connectNotify(const QMetaMethod &signal) override;

private:
    void deliver(const QString &message);

    bool m_isRunning = false;
    QString m_key;
    int m_lockFd = -1;                // owned: the held lock file
    QLocalServer *m_server = nullptr; // child of the application; first instance only
    QStringList m_pending;            // messages kept until a receiver connects
};
