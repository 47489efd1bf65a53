/*
 * Keeps one instance per user by taking a non-blocking exclusive flock on a lock file named by the
 * key in a private runtime folder. The holder then listens on a local socket beside it; a later
 * start connects, writes its message as UTF-8 and disconnects. runtimeFolder picks the folder from
 * three candidates, each checked by privateFolder. Received messages go out through
 * messageAvailable, or wait in m_pending until connectNotify sees the first connection to it.
 */
#include "SingleApplication.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kWaitMs = 1000;

} // namespace

QString SingleApplication::privateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // An existing folder passes here (EEXIST) and is checked below; any other mkdir failure, or an
    // empty path, gives no folder.
    if (path.isEmpty() || (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)) {
        return QString();
    }
    // lstat: a link is refused, whatever it points to.
    struct stat info {};
    // The group and other permission bits must all be clear: a folder left at 0755 is refused, not
    // changed.
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0) {
        qDebug() << "runtime folder refused, not a private folder of this user:" << path;
        return QString();
    }
    return path;
}

QString SingleApplication::runtimeFolder()
{
    // XDG_RUNTIME_DIR; without it (or when it is not private) a folder of
    // the user's own, never the shared temporary folder itself.
    const QString uid = QString::number(::getuid());
    // Tried in order and the first that passes privateFolder wins, so a non-private
    // XDG_RUNTIME_DIR falls through to the per-uid folder under the temporary folder.
    const QString candidates[] = {qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                  QDir::tempPath() + QStringLiteral("/tavro_desktop-") + uid,
                                  QDir::homePath() + QStringLiteral("/.tavro_desktop-run")};
    for (const QString &candidate : candidates) {
        const QString folder = privateFolder(candidate);
        if (!folder.isEmpty()) {
            return folder;
        }
    }
    return QString();
}

QString SingleApplication::serverPath(const QString &key)
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + key;
}

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key) : QApplication(argc, argv), m_key(key)
{
    const QString server = serverPath(key);
    if (server.isEmpty()) {
        qDebug() << "no private runtime folder: more than one instance may run";
        return;
    }
    const QByteArray lockPath = QFile::encodeName(server + QStringLiteral(".lock"));
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0) {
        qDebug() << "Unable to create single instance.";
        return;
    }
    // With LOCK_NB a held lock fails at once with EWOULDBLOCK instead of waiting; only that error
    // marks another instance, and any other failure leaves m_isRunning false with no server.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_lockFd);
        m_lockFd = -1;
        if (error == EWOULDBLOCK) {
            m_isRunning = true;
        } else {
            qDebug() << "Unable to create single instance.";
        }
        return;
    }
    m_isRunning = false;

    m_server = new QLocalServer(this);
    // Only this user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket of that name is left over from a crash.
    QLocalServer::removeServer(server);
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::receiveMessage);
    if (!m_server->listen(server)) {
        qDebug() << "single instance listen failed:" << m_server->errorString();
    }
}

SingleApplication::~SingleApplication()
{
    if (m_server != nullptr) {
        m_server->close();
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
    }
}

bool SingleApplication::isRunning() const
{
    return m_isRunning;
}

bool SingleApplication::sendMessage(const QString &message)
{
    if (!m_isRunning) {
        return false;
    }
    QLocalSocket *socket = new QLocalSocket(this);
    // The path is worked out again here, since the constructor keeps none when another instance
    // holds the lock.
    socket->connectToServer(serverPath(m_key), QIODevice::WriteOnly);
    if (!socket->waitForConnected(kWaitMs)) {
        qDebug() << "waitForConnected == " << socket->errorString();
        socket->deleteLater();
        return false;
    }
    socket->write(message.toUtf8());
    if (!socket->waitForBytesWritten(kWaitMs)) {
        qDebug() << "waitForBytesWritten == " << socket->errorString();
        socket->deleteLater();
        return false;
    }
    socket->disconnectFromServer();
    socket->deleteLater();
    return true;
}

void SingleApplication::receiveMessage()
{
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (socket == nullptr) {
        return;
    }
    // The sender may not have written yet when the connection is announced; if nothing can be read
    // within a second, the message is dropped.
    if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(kWaitMs)) {
        qDebug() << socket->errorString();
        return;
    }
    const QString message = QString::fromUtf8(socket->readAll());
    deliver(message);
    socket->disconnectFromServer();
}

void SingleApplication::deliver(const QString &message)
{
    // With no receiver connected yet, the message is kept in arrival order instead of being
    // emitted to nobody.
    if (!isSignalConnected(QMetaMethod::fromSignal(&SingleApplication::messageAvailable))) {
        m_pending << message;
        return;
    }
    emit messageAvailable(message);
}

void SingleApplication::connectNotify(const QMetaMethod &signal)
{
    QApplication::connectNotify(signal);
    if (signal != QMetaMethod::fromSignal(&SingleApplication::messageAvailable) || m_pending.isEmpty()) {
        return;
    }
    // Deliver once the connect call has returned and the receiver is wired.
    QTimer::singleShot(0, this, [this] {
        // Copied and cleared before emitting, so a later connect to the signal does not schedule
        // these messages a second time.
        const QStringList pending = m_pending;
        m_pending.clear();
        for (const QString &message : pending) {
            emit messageAvailable(message);
        }
    });
}
