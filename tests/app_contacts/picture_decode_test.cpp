// The picture fetcher's decode step: what an answer's bytes may become. The
// fixtures are made here, each a few hundred kilobytes at most, however large
// the picture they describe.

#include "PictureFetcher.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtEndian>

#include <sys/resource.h>
#include <zlib.h>

namespace {

// The process's peak resident size so far, in bytes.
qint64 peakResident()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<qint64>(usage.ru_maxrss) * 1024;
}

void appendBigEndian(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLittleEndian16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, static_cast<quint32>(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    appendBigEndian(out, static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()),
                                                    static_cast<uInt>(typed.size()))));
}

// A black PNG of width x height, 8-bit grey or RGBA, compressed row by row
// so that making it never holds the picture.
QByteArray png(int width, int height, bool rgba = false)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, static_cast<quint32>(width));
    appendBigEndian(header, static_cast<quint32>(height));
    header.append(char(8));             // bit depth
    header.append(char(rgba ? 6 : 0));  // colour type
    header.append(QByteArray(3, '\0')); // compression, filter, interlace
    appendChunk(out, "IHDR", header);

    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const QByteArray row(1 + width * (rgba ? 4 : 1), '\0'); // filter byte, then the pixels
    QByteArray data;
    char buffer[1 << 16];
    for (int y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = static_cast<uInt>(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof(buffer);
            deflate(&stream, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
            data.append(buffer, static_cast<int>(sizeof(buffer) - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    appendChunk(out, "IDAT", data);
    appendChunk(out, "IEND", QByteArray());
    return out;
}

// An icon (type 1) or cursor (type 2) file with one entry whose directory
// says width x height (0 means 256) and which holds `picture`.
QByteArray iconFile(const QByteArray &picture, int width, int height, quint16 type = 1)
{
    QByteArray out;
    appendLittleEndian16(out, 0);
    appendLittleEndian16(out, type);
    appendLittleEndian16(out, 1);
    out.append(char(width));
    out.append(char(height));
    out.append(char(0)); // colours
    out.append(char(0));
    appendLittleEndian16(out, 1);  // planes, or the cursor's hot spot x
    appendLittleEndian16(out, 32); // bits, or the hot spot y
    char bytes[4];
    qToLittleEndian(static_cast<quint32>(picture.size()), bytes);
    out.append(bytes, 4);
    qToLittleEndian(static_cast<quint32>(22), bytes); // where the picture starts
    out.append(bytes, 4);
    return out + picture;
}

// A GIF whose logical screen is screenW x screenH and whose one frame is
// frameW x frameH (its pixel data only a clear and an end code).
QByteArray gif(int screenW, int screenH, int frameW, int frameH)
{
    QByteArray out("GIF89a");
    appendLittleEndian16(out, static_cast<quint16>(screenW));
    appendLittleEndian16(out, static_cast<quint16>(screenH));
    out.append(char(0x80)); // a colour table of two
    out.append(char(0));
    out.append(char(0));
    out.append(QByteArray(6, '\0'));
    out.append(',');
    appendLittleEndian16(out, 0);
    appendLittleEndian16(out, 0);
    appendLittleEndian16(out, static_cast<quint16>(frameW));
    appendLittleEndian16(out, static_cast<quint16>(frameH));
    out.append(char(0));
    out.append(char(2)); // code size
    out.append(char(2));
    out.append(char(0x44));
    out.append(char(0x01));
    out.append(char(0));
    out.append(';');
    return out;
}

QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return out;
}

TEST(PictureDecode, OnlyAPictureOfTheCheckedSizeIsDecoded)
{
    const QByteArray huge = png(12000, 12000, true); // 576 MB once decoded
    struct Row {
        const char *what;
        QByteArray body;
        QSize decoded; // empty: refused
    };
    const Row rows[] = {
        {"a small PNG", png(64, 48), QSize(64, 48)},
        {"a PNG at the limit", png(PictureFetcher::kMaxSide, PictureFetcher::kMaxSide),
         QSize(PictureFetcher::kMaxSide, PictureFetcher::kMaxSide)},
        {"a PNG one pixel wider than the limit", png(PictureFetcher::kMaxSide + 1, 1), QSize()},
        {"a PNG one pixel taller than the limit", png(1, PictureFetcher::kMaxSide + 1), QSize()},
        {"a PNG far over the limit", huge, QSize()},
        {"an icon whose directory says 1 x 1 around a PNG of 12000 x 12000", iconFile(huge, 1, 1), QSize()},
        {"a cursor whose directory says 1 x 1 around the same PNG", iconFile(huge, 1, 1, 2), QSize()},
        {"an honest icon of 16 x 16: a container all the same", iconFile(png(16, 16), 16, 16), QSize()},
        {"a GIF without a screen size, whose frame is 12000 x 12000", gif(0, 0, 12000, 12000), QSize()},
        {"a GIF whose screen is 1 x 1 and whose frame is 12000 x 12000: the screen is what is made",
         gif(1, 1, 12000, 12000), QSize(1, 1)},
        {"a JPEG", jpeg(32, 24), QSize(32, 24)},
        {"no picture at all", QByteArray("<html>no</html>"), QSize()},
    };

    const qint64 before = peakResident();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_LE(row.body.size(), PictureFetcher::kMaxBytes);
        const QImage image = PictureFetcher::decode(row.body);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), row.decoded);
    }
    // What the whole table cost at its peak: the grey picture at the limit
    // (16 MB) and the decoder's buffers, with room for a sanitizer's shadow
    // memory, and far from the 576 MB of a decoded 12000 x 12000.
    const qint64 grown = peakResident() - before;
    EXPECT_LT(grown, qint64(200) * 1024 * 1024) << grown / (1024 * 1024) << " MB";
}

} // namespace
