#include "PictureFetcher.h"

#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "Sqlite3.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

namespace {

// The address as logged: no query, cut short.
QString shownUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo).left(100);
}

// Formats whose header gives the size that the decoder then makes, and that
// hold one picture. An icon or cursor file is a folder of pictures whose
// directory may name one size while the picture in it has another; those and
// every format not named here are refused.
bool isCheckedFormat(const QByteArray &format)
{
    static const char *const kFormats[] = {"png", "jpeg", "jpg", "gif", "bmp"};
    for (const char *known : kFormats) {
        if (format == known) {
            return true;
        }
    }
    return false;
}

// Scales a decoded picture and writes it to `path` (pool thread; touches
// nothing shared). A null image on failure.
QImage scaleAndSave(QImage image, const QString &path)
{
    image = image.scaled(PictureFetcher::kSavedSide, PictureFetcher::kSavedSide, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        format = "png";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format.constData()) || !file.commit()) {
        qWarning() << "picture not saved:" << path << file.errorString();
        return QImage();
    }
    return image;
}

} // namespace

QImage PictureFetcher::decode(const QByteArray &body)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The picture as stored: a turn that the file asks for would give it
    // another size than the one checked.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format().toLower();
    if (!isCheckedFormat(format)) {
        qWarning() << "picture refused: format" << (format.isEmpty() ? QByteArray("unknown") : format.left(20));
        return QImage();
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) {
        qWarning() << "picture refused: size" << size;
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qWarning() << "picture refused:" << reader.errorString();
        return QImage();
    }
    if (image.size() != size) {
        qWarning() << "picture refused: its header says" << size << "but it decodes to" << image.size();
        return QImage();
    }
    return image;
}

PictureFetcher::PictureFetcher(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_limit(new QTimer(this))
{
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this]() {
        if (m_reply != nullptr) {
            qWarning() << "picture fetch: no whole answer within" << kLimitMs << "ms";
            m_reply->abort();
        }
    });
    connect(m_manager, &QNetworkAccessManager::finished, this, &PictureFetcher::onReplyFinished);
}

PictureFetcher::~PictureFetcher() = default;

QString PictureFetcher::cachePath(const QString &userId, const QString &url)
{
    const QString fileName = CGlobalInstance::getPhotoFileName(url);
    if (fileName.isEmpty() || userId.isEmpty()) {
        return QString();
    }
    return CGlobalInstance::getPhotoPath(userId.toLower() + QLatin1Char('_') + fileName);
}

QString PictureFetcher::cachedPicture(const QString &userId, const QString &url)
{
    const QString wanted = cachePath(userId, url);
    if (wanted.isEmpty()) {
        return QString();
    }
    QString stored;
    Sqlite3::Instance()->getPhotoByUserId(userId.toLower(), stored);
    if (stored != wanted || !CGlobalInstance::isFileExist(stored)) {
        return QString();
    }
    return stored;
}

void PictureFetcher::fetch(const QString &userId, const QString &url)
{
    ++m_serial;
    m_decoding = false;
    if (m_reply != nullptr) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->abort();
        old->deleteLater();
    }
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
        fail(userId, QStringLiteral("not an https address: ") + shownUrl(address));
        return;
    }
    const QString path = cachePath(userId, url);
    if (path.isEmpty()) {
        fail(userId, QStringLiteral("no usable file name in ") + shownUrl(address));
        return;
    }
    QNetworkRequest request(address);
    request.setSslConfiguration(CommonHelper::verifiedTls());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    reply->setProperty("userId", userId.toLower());
    reply->setProperty("path", path);
    reply->setProperty("serial", m_serial);
    // An answer that says or turns out to be too big ends at once.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes) {
            reply->setProperty("tooBig", true);
            reply->abort();
        }
    });
    m_reply = reply;
    m_limit->start(kLimitMs);
}

void PictureFetcher::onReplyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply) {
        return; // abandoned for a newer fetch
    }
    m_reply = nullptr;
    m_limit->stop();
    const QString userId = reply->property("userId").toString();
    if (reply->property("tooBig").toBool()) {
        fail(userId, QStringLiteral("answer over %1 bytes").arg(kMaxBytes));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(userId, shownUrl(reply->url()) + QStringLiteral(": ") + reply->errorString());
        return;
    }
    const QByteArray body = reply->read(kMaxBytes + 1);
    if (body.isEmpty() || body.size() > kMaxBytes) {
        fail(userId, QStringLiteral("empty or too big answer"));
        return;
    }
    const QString path = reply->property("path").toString();
    const quint64 serial = reply->property("serial").toULongLong();
    m_decoding = true;
    QPointer<PictureFetcher> self(this);
    QThreadPool::globalInstance()->start([self = std::move(self), body, path, userId, serial]() mutable {
        QImage picture = decode(body);
        if (!picture.isNull()) {
            picture = scaleAndSave(std::move(picture), path);
        }
        // Back on the GUI thread; the fetcher may have gone meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), userId, path, picture, serial]() {
                if (self != nullptr) {
                    self->onDecoded(serial, userId, path, picture);
                }
            },
            Qt::QueuedConnection);
    });
}

void PictureFetcher::onDecoded(quint64 serial, const QString &userId, const QString &path, const QImage &picture)
{
    if (serial != m_serial) {
        return;
    }
    m_decoding = false;
    if (picture.isNull()) {
        fail(userId, QStringLiteral("not a usable image"));
        return;
    }
    Sqlite3::Instance()->updatePhotoTable(userId, path);
    emit finished(userId, path, picture);
}

void PictureFetcher::fail(const QString &userId, const QString &why)
{
    qWarning() << "picture fetch failed:" << why;
    emit finished(userId, QString(), QImage());
}
