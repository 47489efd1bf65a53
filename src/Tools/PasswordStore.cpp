/*
 * Keeps passwords in the system keyring through QtKeychain jobs, which are asynchronous, and makes
 * each call look synchronous. Each public call needs an application object and creates a job under
 * one fixed service name. runJob then waits in a local event loop for the job's finished signal or
 * the timeout, whichever comes first. It reports the outcome through a shared result.
 */
#include "PasswordStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt5keychain/keychain.h>

#include <memory>

namespace {

const char kService[] = "tavro_desktop";

struct JobResult {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString password;
};

// Starts the job and waits for its end, at most timeoutMs. The job deletes
// itself when it finishes, also after a timeout.
std::shared_ptr<JobResult> runJob(QKeychain::Job *job, int timeoutMs)
{
    // The result is shared with the finished handler. A job that finishes after a timeout
    // therefore still writes into a live object, not into this function's frame.
    auto result = std::make_shared<JobResult>();
    QEventLoop loop;
    // This guard lets a late finished signal skip quit once the loop has gone out of scope.
    QPointer<QEventLoop> waiting(&loop);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, [result, waiting](QKeychain::Job *done) {
        result->finished = true;
        result->error = done->error();
        result->errorText = done->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done)) {
            result->password = read->textData();
        }
        if (waiting) {
            waiting->quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() has already set the flag, and calling quit before exec is
    // lost. Entering the loop then would wait out the whole timeout.
    if (!result->finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return result;
}

} // namespace

KeychainPasswordStore::KeychainPasswordStore(int timeoutMs) : m_timeoutMs(timeoutMs) {}

bool KeychainPasswordStore::readPassword(const QString &key, QString &password)
{
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    auto *job = new QKeychain::ReadPasswordJob(QLatin1String(kService));
    job->setKey(key);
    const auto result = runJob(job, m_timeoutMs);
    if (!result->finished) {
        qWarning() << "keyring did not answer in time; no password remembered";
        return false;
    }
    if (result->error != QKeychain::NoError) {
        // A missing entry is the ordinary no-password case, so it is not logged.
        if (result->error != QKeychain::EntryNotFound) {
            qWarning() << "keyring read failed:" << result->errorText;
        }
        return false;
    }
    password = result->password;
    return true;
}

bool KeychainPasswordStore::writePassword(const QString &key, const QString &password)
{
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    auto *job = new QKeychain::WritePasswordJob(QLatin1String(kService));
    job->setKey(key);
    job->setTextData(password);
    const auto result = runJob(job, m_timeoutMs);
    if (!result->finished || result->error != QKeychain::NoError) {
        qWarning() << "no keyring answered; the password is not remembered"
                   << (result->finished ? result->errorText : QStringLiteral("(timeout)"));
        return false;
    }
    return true;
}

bool KeychainPasswordStore::deletePassword(const QString &key)
{
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    auto *job = new QKeychain::DeletePasswordJob(QLatin1String(kService));
    job->setKey(key);
    const auto result = runJob(job, m_timeoutMs);
    if (!result->finished) {
        qWarning() << "keyring did not answer in time";
        return false;
    }
    return result->error == QKeychain::NoError || result->error == QKeychain::EntryNotFound;
}
