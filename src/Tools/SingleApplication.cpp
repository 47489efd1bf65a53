#include "SingleApplication.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kWaitMs = 1000;

} // namespace

QString SingleApplication::runtimeFolder()
{
    // XDG_RUNTIME_DIR, or a private folder Qt makes for the user (mode 0700).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder;
}

QString SingleApplication::serverPath(const QString &key)
{
    return runtimeFolder() + QLatin1Char('/') + key;
}

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key) : QApplication(argc, argv), m_key(key)
{
    const QByteArray lockPath = QFile::encodeName(serverPath(key) + QStringLiteral(".lock"));
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0) {
        qDebug() << "Unable to create single instance.";
        return;
    }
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
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket of that name is left over from a crash.
    QLocalServer::removeServer(serverPath(key));
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::receiveMessage);
    if (!m_server->listen(serverPath(key))) {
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
        const QStringList pending = m_pending;
        m_pending.clear();
        for (const QString &message : pending) {
            emit messageAvailable(message);
        }
    });
}
