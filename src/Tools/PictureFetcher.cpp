#include "PictureFetcher.h"

#include "CGlobalInstance.h"
#include "CommonHelper.h"
#include "Sqlite3.h"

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
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <deque>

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

// The logical screen of a GIF (bytes 6 to 9 of the file, little-endian
// width and height): the picture that its decoder makes, whatever size the
// reader reports (the first frame's when the screen is much larger). A side
// of 0 is taken from the frame. Invalid when the file is too short.
QSize gifScreen(const QByteArray &body)
{
    if (body.size() < 10) {
        return QSize();
    }
    const auto *bytes = reinterpret_cast<const uchar *>(body.constData());
    return QSize(qFromLittleEndian<quint16>(bytes + 6), qFromLittleEndian<quint16>(bytes + 8));
}

// What a JPEG's markers say of the work of decoding it, read as its decoder
// reads them up to the end of the picture: a segment by its length (one too
// short to hold its length is read on from right after it), the coded data of
// a scan up to the next marker, bytes between segments skipped up to the next
// marker. From a segment that runs past the end of the file on, the decoder
// reads nothing more either.
struct JpegOutline {
    // What the decoder keeps besides the picture: a file that comes in
    // several scans (progressive, or sequential with not every component in
    // its first scan) has all its coefficients kept until the last scan, 128
    // bytes for each 8 x 8 block of each component (its rows and columns of
    // blocks rounded up to its sampling factors); a file read in one pass
    // keeps a few rows. -1 when the frame header and the first scan header
    // cannot be read.
    qint64 coefficientBytes = -1;
    // The first frame header's marker, which names the coding: 0xC0 baseline,
    // 0xC1 extended sequential and 0xC2 progressive are Huffman-coded, in 8 x
    // 8 blocks; the others are lossless (0xC3), hierarchical (0xC5 to 0xC7)
    // or arithmetic-coded (0xC9 to 0xCB, 0xCD to 0xCF).
    uchar frame = 0;
    int scans = 0;
    int keptSegments = 0; // comments, APP1 and APP2
};

// Whether the work of a JPEG of the coding that `frame` names is what
// JpegOutline counts: Huffman-coded 8 x 8 blocks (baseline, extended
// sequential, progressive), where a scan costs its reader a pass over the
// blocks it holds and the bits that it reads in each. Arithmetic coding is
// not: its estimates adapt to what it has read, so that it codes a scan's
// decisions in next to no bytes, and a scan whose blocks each end at their
// last coefficient costs about as much as an ordinary picture whatever its
// bytes (a 1.5 KB grey picture of 4096 x 4096 in 64 such scans takes 3.6 s
// to read, five times the costliest Huffman-coded one that is taken). Cameras
// and photo programs do not make it and browsers do not show it. Lossless and
// hierarchical JPEGs, which the reader here does not read, are refused too,
// before any reader that does could be given them.
bool isCountedJpegCoding(uchar frame)
{
    return frame == 0xC0 || frame == 0xC1 || frame == 0xC2;
}

JpegOutline readJpegOutline(const QByteArray &body)
{
    const auto *bytes = reinterpret_cast<const uchar *>(body.constData());
    const int size = body.size();
    auto word = [bytes](int at) { return (bytes[at] << 8) | bytes[at + 1]; };
    // Where the code of the next marker at or after `at` is; -1 at the end.
    // A 0xFF before 0x00 is coded data, more 0xFF before a code are filling.
    auto nextMarker = [bytes, size](int at) {
        while (at < size) {
            if (bytes[at++] != 0xFF) {
                continue;
            }
            while (at < size && bytes[at] == 0xFF) {
                ++at;
            }
            if (at < size && bytes[at] != 0x00) {
                return at;
            }
        }
        return -1;
    };
    struct Component {
        int h;
        int v;
    };
    JpegOutline outline;
    JpegOutline refused; // what the decoder cannot start on
    std::vector<Component> components;
    int width = 0;
    int height = 0;
    bool progressive = false;
    for (int at = nextMarker(2); at >= 0;) { // after the start of image
        const uchar marker = bytes[at];
        if (marker == 0xD9) {
            break; // end of image
        }
        // Restarts, the start of image and the codes below 0xC0 have no
        // length: the decoder refuses a code below 0xC0 (other than 0x01)
        // between segments, and passes it over in a scan with restarts.
        if (marker < 0xC0 || (marker >= 0xD0 && marker <= 0xD8)) {
            at = nextMarker(at + 1);
            continue;
        }
        if (at + 3 > size) {
            break;
        }
        const int length = word(at + 1);
        const int data = at + 3;
        if (length < 2) {
            at = nextMarker(data);
            continue;
        }
        if (marker == 0xFE || marker == 0xE1 || marker == 0xE2) {
            ++outline.keptSegments; // kept even when it runs past the end
        }
        if (data + length - 2 > size) {
            break;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && components.empty()) {
            if (length < 8) {
                return refused;
            }
            height = word(data + 1);
            width = word(data + 3);
            const int count = bytes[data + 5];
            if (count == 0 || length < 8 + 3 * count) {
                return refused;
            }
            for (int i = 0; i < count; ++i) {
                const uchar factors = bytes[data + 6 + 3 * i + 1];
                components.push_back({factors >> 4, factors & 0x0F});
            }
            outline.frame = marker;
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        } else if (marker == 0xDA && ++outline.scans == 1) {
            if (components.empty() || length < 3) {
                return refused;
            }
            outline.coefficientBytes = 0;
            const bool oneScan = !progressive && bytes[data] >= static_cast<int>(components.size());
            if (oneScan) {
                at = nextMarker(data + length - 2);
                continue;
            }
            int hMax = 1;
            int vMax = 1;
            for (const Component &c : components) {
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) {
                    return refused;
                }
                hMax = std::max(hMax, c.h);
                vMax = std::max(vMax, c.v);
            }
            auto roundUp = [](qint64 value, qint64 step) { return (value + step - 1) / step * step; };
            for (const Component &c : components) {
                const qint64 columns = roundUp((qint64(width) * c.h + 8 * hMax - 1) / (8 * hMax), c.h);
                const qint64 rows = roundUp((qint64(height) * c.v + 8 * vMax - 1) / (8 * vMax), c.v);
                outline.coefficientBytes += columns * rows * 64 * 2;
            }
        }
        at = nextMarker(data + length - 2);
    }
    return outline.scans > 0 ? outline : refused;
}

// A PNG without its text chunks (tEXt, zTXt, iTXt), which nothing here reads:
// its reader inflates each compressed one (up to 8 MB, of up to a thousand
// chunks) and copies it twice more, so that a few kilobytes of text cost a
// second and tens of megabytes. The chunks are walked as the reader walks
// them; from one that runs past the end of the file on, the bytes are kept as
// they are (the reader stops there). The body itself when it holds no text.
QByteArray withoutPngText(const QByteArray &body)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!body.startsWith(signature)) {
        return body;
    }
    const auto *bytes = reinterpret_cast<const uchar *>(body.constData());
    QByteArray kept = signature;
    bool dropped = false;
    int at = signature.size();
    while (body.size() - at >= 12) {
        const quint32 length = qFromBigEndian<quint32>(bytes + at);
        if (length > quint32(body.size() - at - 12)) {
            break;
        }
        const int whole = 12 + static_cast<int>(length);
        const QByteArray type = QByteArray::fromRawData(body.constData() + at + 4, 4);
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            dropped = true;
        } else {
            kept.append(body.constData() + at, whole);
        }
        at += whole;
        if (type == "IEND") {
            break;
        }
    }
    if (!dropped) {
        return body;
    }
    kept.append(body.constData() + at, body.size() - at);
    return kept;
}

// How many pictures have been handed to their reader to be decoded.
std::atomic<quint64> g_decodesStarted{0};

// The processor time the calling thread has used, in milliseconds.
qint64 threadWorkMs()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        return 0;
    }
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The answer's bytes handed to a reader until `deadline`, and while the
// reading thread has used less than `workLimitMs` of processor time since
// the reader was made; after that every read fails, and the reader ends at
// its next read (a JPEG reader then finishes the scan it is in with what it
// has, which decode refuses). The work is what bounds a decode: on a busy
// machine an ordinary picture takes longer, not more work. Not a QBuffer,
// whose whole data Qt's JPEG reader takes at its first read.
//
// Only a read can be refused: the reader works between its reads (Qt's JPEG
// reader asks for 4 KB at a time, and for nothing more once the bytes of a
// scan have run out, decoding the rest of the scan as zeros), and nothing
// here can stop it there. What holds between reads is what decode reads of
// the work before the reader starts: a JPEG in Huffman-coded blocks in at
// most kMaxJpegScans scans (the whole of such a picture costs a few times an
// ordinary one), no text chunks in a PNG, and the size of every format.
class TimedBytes : public QIODevice {
public:
    TimedBytes(const QByteArray &bytes, QDeadlineTimer deadline, int workLimitMs)
        : m_bytes(bytes), m_deadline(deadline), m_workLimitMs(workLimitMs), m_workStart(threadWorkMs())
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    // Past the deadline, or the work limit used up (on the reading thread).
    bool outOfTime() const { return m_deadline.hasExpired() || threadWorkMs() - m_workStart >= m_workLimitMs; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (outOfTime()) {
            setErrorString(QStringLiteral("out of time"));
            return -1;
        }
        const qint64 count = qBound(qint64(0), m_bytes.size() - pos(), maxSize);
        std::memcpy(data, m_bytes.constData() + pos(), static_cast<size_t>(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    const QDeadlineTimer m_deadline;
    const int m_workLimitMs;
    const qint64 m_workStart;
};

// The bytes of a picture of `size` at `bitsPerPixel`, rows padded to 4 bytes.
qint64 pictureBytes(const QSize &size, int bitsPerPixel)
{
    return (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4 * size.height();
}

// The format in which a picture is scaled down: one that smooth scaling takes
// as it is. A picture of 32 or 64 bits a pixel is converted in place; one of
// fewer bits is copied once into 32 (decode counts that copy).
QImage::Format scalingFormat(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        return image.format();
    default:
        break;
    }
    if (image.depth() == 64) {
        return image.hasAlphaChannel() ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBX64;
    }
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// Scales a decoded picture and writes it to `path` (decoding thread; touches
// nothing shared). A null image on failure.
QImage scaleAndSave(QImage image, const QString &path)
{
    const QImage::Format format = scalingFormat(image);
    image = std::move(image).convertToFormat(format);
    image = image.scaled(PictureFetcher::kSavedSide, PictureFetcher::kSavedSide, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(suffix)) {
        suffix = "png";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, suffix.constData()) || !file.commit()) {
        qWarning() << "picture not saved:" << path << file.errorString();
        return QImage();
    }
    return image;
}

// The process's fetches (GUI thread only): how many answers are being
// received or decoded, and the fetchers waiting for their turn, in order.
struct Turns {
    struct Waiting {
        QPointer<PictureFetcher> fetcher;
        quint64 serial; // the fetch it waits with
    };
    int busy = 0;
    std::deque<Waiting> waiting;
};

Turns &turns()
{
    static Turns *const all = new Turns; // never destroyed: fetchers may go at exit
    return *all;
}

// The one thread that decodes, for every fetcher of the process.
QThreadPool &decoder()
{
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool; // never destroyed, like the pool Qt keeps
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

} // namespace

quint64 PictureFetcher::decodesStarted()
{
    return g_decodesStarted.load();
}

QImage PictureFetcher::decode(const QByteArray &answer, QDeadlineTimer deadline, int workLimitMs)
{
    const QByteArray body = withoutPngText(answer);
    TimedBytes bytes(body, deadline, workLimitMs);
    QImageReader reader(&bytes);
    // The picture as stored: a turn that the file asks for would give it
    // another size than the one checked.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format().toLower();
    if (!isCheckedFormat(format)) {
        if (bytes.outOfTime()) {
            qWarning() << "picture refused: not decoded in time";
            return QImage();
        }
        qWarning() << "picture refused: format" << (format.isEmpty() ? QByteArray("unknown") : format.left(20));
        return QImage();
    }
    // A JPEG's work is read from its markers before its reader reads them
    // (it keeps the comments it meets while it reads its header).
    const bool jpeg = format == "jpeg" || format == "jpg";
    const JpegOutline outline = jpeg ? readJpegOutline(body) : JpegOutline();
    if (jpeg) {
        if (outline.coefficientBytes < 0) {
            qWarning() << "picture refused: no JPEG frame and scan header";
            return QImage();
        }
        if (!isCountedJpegCoding(outline.frame)) {
            qWarning("picture refused: an arithmetic-coded, lossless or hierarchical JPEG (frame marker 0xff%02x)",
                     unsigned(outline.frame));
            return QImage();
        }
        if (outline.scans > kMaxJpegScans) {
            qWarning() << "picture refused: a JPEG in" << outline.scans << "scans";
            return QImage();
        }
        if (outline.keptSegments > kMaxJpegKeptSegments) {
            qWarning() << "picture refused: a JPEG with" << outline.keptSegments << "comment and APP1/APP2 segments";
            return QImage();
        }
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) {
        qWarning() << "picture refused: size" << size;
        return QImage();
    }
    // What the decoder will make, and what it keeps besides.
    QSize made = size;
    qint64 buffers = 0;
    if (format == "gif") {
        const QSize screen = gifScreen(body);
        if (!screen.isValid() || screen.width() > kMaxSide || screen.height() > kMaxSide) {
            qWarning() << "picture refused: its logical screen is" << screen;
            return QImage();
        }
        made = QSize(screen.width() > 0 ? screen.width() : size.width(),
                     screen.height() > 0 ? screen.height() : size.height());
    } else if (jpeg) {
        buffers = outline.coefficientBytes;
    }
    const QImage::Format pixels = reader.imageFormat();
    const int bits = pixels == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(pixels).bitsPerPixel();
    const qint64 scalingCopy = bits < 32 ? pictureBytes(made, 32) : 0;
    const qint64 cost = pictureBytes(made, bits) + std::max(buffers, scalingCopy);
    if (cost > kMaxDecodeBytes) {
        qWarning() << "picture refused:" << made << "would take" << cost / (1024 * 1024) << "MB to decode";
        return QImage();
    }
    ++g_decodesStarted;
    QImage image = reader.read();
    if (bytes.outOfTime()) {
        qWarning() << "picture refused: not decoded in time";
        return QImage();
    }
    if (image.isNull()) {
        qWarning() << "picture refused:" << reader.errorString();
        return QImage();
    }
    if (image.size() != made) {
        qWarning() << "picture refused: its header says" << made << "but it decodes to" << image.size();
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

PictureFetcher::~PictureFetcher()
{
    abandon();
}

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
    abandon();
    ++m_serial;
    m_decoding = false; // a decode under way goes on, its result unseen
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
    m_userId = userId.toLower();
    m_address = address;
    m_path = path;
    m_waiting = true;
    turns().waiting.push_back({this, m_serial});
    startWaiting();
}

void PictureFetcher::startWaiting()
{
    Turns &all = turns();
    while (all.busy < kFetchesAtOnce && !all.waiting.empty()) {
        const Turns::Waiting next = all.waiting.front();
        all.waiting.pop_front();
        // A fetcher gone, or one whose fetch was abandoned or asked again
        // (its newer place is further back), has no turn here.
        if (next.fetcher != nullptr && next.fetcher->m_waiting && next.fetcher->m_serial == next.serial) {
            next.fetcher->start();
        }
    }
}

void PictureFetcher::endTurn()
{
    --turns().busy;
    startWaiting();
}

void PictureFetcher::start()
{
    m_waiting = false;
    ++turns().busy;
    QNetworkRequest request(m_address);
    request.setSslConfiguration(CommonHelper::verifiedTls());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    reply->setProperty("userId", m_userId);
    reply->setProperty("path", m_path);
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

void PictureFetcher::abandon()
{
    m_waiting = false; // its place in the queue is skipped
    if (m_reply != nullptr) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        m_limit->stop();
        old->abort();
        old->deleteLater();
        endTurn();
    }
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
        endTurn();
        fail(userId, QStringLiteral("answer over %1 bytes").arg(kMaxBytes));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        endTurn();
        fail(userId, shownUrl(reply->url()) + QStringLiteral(": ") + reply->errorString());
        return;
    }
    const QByteArray body = reply->read(kMaxBytes + 1);
    if (body.isEmpty() || body.size() > kMaxBytes) {
        endTurn();
        fail(userId, QStringLiteral("empty or too big answer"));
        return;
    }
    const QString path = reply->property("path").toString();
    const quint64 serial = reply->property("serial").toULongLong();
    m_decoding = true;
    // The turn ends when the decode has, whether or not this fetcher is still
    // there to take its result.
    QPointer<PictureFetcher> self(this);
    decoder().start([self = std::move(self), body, path, userId, serial]() mutable {
        QImage picture = decode(body);
        if (!picture.isNull()) {
            picture = scaleAndSave(std::move(picture), path);
        }
        // Back on the GUI thread; the fetcher may have gone meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), userId, path, picture, serial]() {
                endTurn();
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
