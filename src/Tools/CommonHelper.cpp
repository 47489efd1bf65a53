// GUI thread.
#include "CommonHelper.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QVector>

void CommonHelper::setStyle(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened returns here, before the application's style sheet is touched.
    if (!file.open(QFile::ReadOnly)) {
        return;
    }
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    file.close();
}

QString CommonHelper::toBase64(const QString &text)
{
    // The bytes come from the locale's 8-bit encoding, so the same non-ASCII text can give
    // different Base64 under different locales.
    return QString::fromLatin1(text.toLocal8Bit().toBase64());
}

QStringList CommonHelper::getTimeList(int hour, int minute, bool today)
{
    QStringList times;
    const auto add = [&times](int h, int m) { times << QString::asprintf("%02d:%02d", h, m); };
    if (!today) {
        for (int h = 0; h < 24; ++h) {
            for (int m = 0; m < 60; m += 15) {
                add(h, m);
            }
        }
        return times;
    }
    // The current quarter is skipped. 10:20 gives quarter 1, so the list starts 10:30, 10:45,
    // 11:00; 10:50 gives quarter 3, so it starts at 11:00; 23:50 gives an empty list.
    const int quarter = minute / 15;
    if (quarter < 3) {
        for (int q = quarter + 1; q < 4; ++q) {
            add(hour, q * 15);
        }
    }
    for (int h = hour + 1; h < 24; ++h) {
        for (int m = 0; m < 60; m += 15) {
            add(h, m);
        }
    }
    return times;
}

QString CommonHelper::getRandomNumber()
{
    // Meeting and moderator passwords must not be guessable: the system's
    // random source, never a generator seeded with the time.
    const quint32 value = QRandomGenerator::system()->bounded(89999999u);
    return QString::number(10000000u + value);
}

QImage CommonHelper::toGrayImage(const QString &path)
{
    const QImage source(path);
    // A path that does not load as an image gives a null image before any grey table is built.
    if (source.isNull()) {
        return QImage();
    }
    const int width = source.width();
    const int height = source.height();
    QImage grey(width, height, QImage::Format_Indexed8);
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        table[i] = qRgb(i, i, i);
    }
    grey.setColorTable(table);

    switch (source.format()) {
    case QImage::Format_Indexed8:
        for (int y = 0; y < height; ++y) {
            // Each row is copied on its own, width bytes at a time, because scan lines are padded
            // to 4-byte boundaries and only the first width bytes hold pixels.
            memcpy(grey.scanLine(y), source.constScanLine(y), static_cast<size_t>(width));
        }
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        for (int y = 0; y < height; ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            uchar *out = grey.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // The weights 11, 16 and 5 sum to 32, so the shift divides by 32 and white stays
                // 255; pure red gives 255*11>>5 = 87. Alpha takes no part.
                out[x] = static_cast<uchar>((qRed(in[x]) * 11 + qGreen(in[x]) * 16 + qBlue(in[x]) * 5) >> 5);
            }
        }
        break;
    default: {
        // Any other format: the same weights on its 32-bit form.
        const QImage rgb = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            uchar *out = grey.scanLine(y);
            for (int x = 0; x < width; ++x) {
                out[x] = static_cast<uchar>((qRed(in[x]) * 11 + qGreen(in[x]) * 16 + qBlue(in[x]) * 5) >> 5);
            }
        }
        break;
    }
    }
    return grey;
}
