// CommonHelper's update check: the manifest fetch and the TLS settings it
// shares with the installer download. GUI thread only.

#include "CommonHelper.h"
#include "LogHandler.h"

#include "Settings.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

namespace {

const char kUpdateServerKey[] = "/Update/server";
const char kDefaultUpdateServer[] = "https://update.tavro.example";
const char kManifestPath[] = "/download/rv/ver.json";
const int kManifestLimitMs = 5000;           // the whole answer, or no update this time
const qint64 kManifestSizeLimit = 64 * 1024; // a manifest holds four short texts

} // namespace

// Starts from the application's default TLS settings and adds the PEM certificates at
// TAVRO_CA_FILE to its CA list rather than replacing it; an unset variable leaves the list as it
// is.
QSslConfiguration CommonHelper::verifiedTls()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString caFile = qEnvironmentVariable("TAVRO_CA_FILE");
    if (!caFile.isEmpty()) {
        QList<QSslCertificate> cas = config.caCertificates();
        cas += QSslCertificate::fromPath(caFile, QSsl::Pem);
        config.setCaCertificates(cas);
    }
    return config;
}

QString CommonHelper::updateServer()
{
    QString server = Settings().getString(QLatin1String(kUpdateServerKey));
    if (server.isEmpty()) {
        server = QLatin1String(kDefaultUpdateServer);
    }
    while (server.endsWith(QLatin1Char('/'))) {
        server.chop(1);
    }
    return server;
}

bool CommonHelper::getUpdateInfo(QString &version, QString &fileName, QString &downPath, QString &md5)
{
    const QUrl url(updateServer() + QLatin1String(kManifestPath));
    qDebug() << "update manifest:" << url.toString();
    // Anything but an HTTPS URL with a host is refused before any request is made.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qDebug() << "update server refused, not an HTTPS address:" << url.toString();
        return false;
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setSslConfiguration(verifiedTls());
    QNetworkReply *reply = manager.get(request);

    // The whole answer within the limit, or no update this time.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    // The limit aborts the reply. An aborted reply still finishes, so the manager's finished
    // signal ends the loop either way, and the reply then reports an error.
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    bool tooLarge = false;
    // Either bound trips the abort. total is the announced size (-1 when unknown) and received is
    // the bytes so far, so a 100000-byte Content-Length is refused at the first progress report.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        if (received > kManifestSizeLimit || total > kManifestSizeLimit) {
            tooLarge = true;
            reply->abort();
        }
    });
    limit.start(kManifestLimitMs);
    // exec() is entered only while the reply is still running, because its finished signal is what
    // ends the loop.
    if (!reply->isFinished()) {
        loop.exec();
    }
    limit.stop();

    // Checked before the error, since the abort also leaves an error; this gives an oversized
    // answer its own message.
    if (tooLarge) {
        qDebug() << "update manifest refused: larger than" << kManifestSizeLimit << "bytes";
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "update manifest failed:" << reply->errorString();
        return false;
    }
    const QByteArray answer = reply->readAll();
    qDebug() << "update manifest answer:" << answer.size() << "bytes";

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "update manifest is not JSON:" << error.errorString();
        return false;
    }
    // Valid JSON that is not an object still returns true with every output unchanged. Missing
    // keys leave their outputs as the caller set them, and a non-string value gives an empty
    // string.
    if (document.isObject()) {
        const QJsonObject object = document.object();
        const struct {
            const char *key;
            QString *out;
        } fields[] = {{"version", &version}, {"fileName", &fileName}, {"downPath", &downPath}, {"md5", &md5}};
        for (const auto &field : fields) {
            const QString key = QLatin1String(field.key);
            if (object.contains(key)) {
                *field.out = object.value(key).toString();
                qDebug() << field.key << "==" << LogHandler::logged(*field.out);
            }
        }
    }
    return true;
}
