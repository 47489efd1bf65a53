#pragma once

// Fetches a user's picture from its address and keeps it in the photos
// folder and the photos table. GUI thread: the object, its network reply,
// the photos table and the process's queue of fetches are used there alone;
// the answer is decoded and written to its file on the process's one
// decoding thread, which touches nothing of the object and hands the result
// back queued.
//
// What an answer must be to be kept: an "https" address (the peer verified
// against the system CAs and those of TAVRO_CA_FILE), the whole answer within
// kLimitMs and at most kMaxBytes, and an image (see decode) whose size, read
// before it is decoded, is at most kMaxSide on each side. A failed fetch
// records nothing.
//
// However many fetchers there are (a contacts list makes one a row), at most
// kFetchesAtOnce answers are received or decoded at a time, the others wait
// their turn in the order they were asked for, and one picture is decoded at
// a time: what pictures cost the program at once is one decode (at most
// kMaxDecodeBytes, its work bounded before it starts, and given up after
// kDecodeLimitMs of work) and kFetchesAtOnce answers.

#include <QDeadlineTimer>
#include <QImage>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QTimer;

class PictureFetcher : public QObject {
    Q_OBJECT

public:
    static constexpr int kLimitMs = 15000;
    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;
    static constexpr int kSavedSide = 80; // the kept picture is this square
    // What decoding one picture and scaling it down may hold at once: the
    // picture at kMaxSide in the widest pixel format that the readers make
    // (8 bytes a pixel).
    static constexpr qint64 kMaxDecodeBytes = qint64(kMaxSide) * kMaxSide * 8;
    // What decoding one picture may cost in time. A JPEG reader goes over
    // every block of the picture again for each scan, however few bytes the
    // scan holds (a 4 MB file of 120 000 scans takes a quarter of an hour),
    // so a JPEG in more scans than real encoders make (libjpeg's progressive
    // files have 6 in grey, 10 in colour, 18 in CMYK; other encoders' a few
    // more) is refused; nor may it hold more segments of the kinds that the
    // reader keeps in a list, each added at its end after a walk through it
    // (comments, APP1 and APP2; a 5 MB answer holds 80 of full size). At
    // those limits a picture at kMaxSide costs about four times an ordinary
    // one. Those counts bound the work of Huffman-coded blocks only: a JPEG
    // of another coding is refused (an arithmetic-coded scan costs a pass
    // over every block in next to no bytes). A decode that has used
    // kDecodeLimitMs of its thread's processor time is given up at the
    // reader's next read (a busy machine makes it take longer, not more
    // work); between reads the reader cannot be stopped, and what bounds it
    // there is the work read before it starts.
    static constexpr int kMaxJpegScans = 64;
    static constexpr int kMaxJpegKeptSegments = 256;
    static constexpr int kDecodeLimitMs = 10000;
    static constexpr int kFetchesAtOnce = 2;

    explicit PictureFetcher(QObject *parent = nullptr);
    ~PictureFetcher() override;

    // The cache file of the user's picture at `url`: the user id (lower
    // case), "_", and the checked file name of the address, inside the photos
    // folder; empty when the address gives no usable name. Two users whose
    // addresses end in the same file name get two files.
    static QString cachePath(const QString &userId, const QString &url);
    // The stored picture of the user when it is the one of `url` and its file
    // is there; empty otherwise (nothing stored, an older address, a file gone).
    static QString cachedPicture(const QString &userId, const QString &url);

    // The picture of an answer, or a null image with a log line. Only PNG,
    // JPEG, GIF and BMP are decoded: formats whose header gives the size that
    // the decoder makes, and which hold one picture (an icon file, whose
    // directory may say 1 x 1 and hold a picture of 30000 x 30000, is
    // refused). Everything the decoder allocates is read from the header
    // first: the picture it makes (for a GIF the logical screen, which the
    // reader's size does not give) must be at most kMaxSide on each side, and
    // that picture with the decoder's buffers (a JPEG read in several scans
    // keeps all its coefficients) and the copy that scaling it down takes at
    // most kMaxDecodeBytes. The work is read from the markers too: a JPEG
    // in Huffman-coded blocks (baseline, extended sequential or progressive:
    // not arithmetic-coded, lossless or hierarchical) in at most
    // kMaxJpegScans scans with at most kMaxJpegKeptSegments kept segments; a
    // PNG's text chunks (which the reader would inflate, up to 8 MB each) are
    // dropped before it is read. The decoded picture must have that size,
    // and be whole by `deadline` and within `workLimitMs` of the calling
    // thread's processor time: the bytes are handed to the reader only until
    // then, and a decode that runs past either is refused. Any thread.
    static QImage decode(const QByteArray &body, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever),
                         int workLimitMs = kDecodeLimitMs);
    // How many pictures decode has handed to their reader so far in this
    // process; one refused from what it read first adds none. Any thread.
    static quint64 decodesStarted();

    // Starts fetching, or waits for its turn; a fetch already running or
    // waiting is abandoned. Ends with one finished() unless the object goes
    // first.
    void fetch(const QString &userId, const QString &url);
    bool isRunning() const { return m_waiting || m_reply != nullptr || m_decoding; }

signals:
    // picture is null and path empty when the fetch failed; otherwise the
    // saved file, already recorded in the photos table.
    void finished(QString userId, QString path, QImage picture);

private:
    static void startWaiting(); // as many waiting fetchers as may start
    static void endTurn();      // an answer has been refused or decoded
    void start();               // sends the request of the fetch that waited its turn
    void abandon();             // drops the request under way or the place in the queue
    void onReplyFinished(QNetworkReply *reply);
    void onDecoded(quint64 serial, const QString &userId, const QString &path, const QImage &picture);
    void fail(const QString &userId, const QString &why);

    QNetworkAccessManager *m_manager = nullptr; // child
    QPointer<QNetworkReply> m_reply;            // child of m_manager, the fetch under way
    QTimer *m_limit = nullptr;                  // child
    quint64 m_serial = 0;                       // the latest fetch; older results are dropped
    bool m_decoding = false;
    bool m_waiting = false; // in the process's queue, with what start() sends:
    QString m_userId;
    QUrl m_address;
    QString m_path;
};
