// Pictures for the picture fetcher's tests, made without holding the
// picture they describe: a PNG of 4096 x 4096 is written row by row and
// compressed to a few hundred kilobytes at most. And the process's peak
// memory, which those tests bound.
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <sys/resource.h>
#include <zlib.h>

namespace picturetest {

// The process's peak resident size so far, in bytes.
inline qint64 peakResident()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<qint64>(usage.ru_maxrss) * 1024;
}

inline void appendBigEndian(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

inline void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, static_cast<quint32>(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    appendBigEndian(out, static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()),
                                                    static_cast<uInt>(typed.size()))));
}

// A black PNG of width x height, grey or RGBA of `depth` bits a sample,
// compressed row by row so that making it never holds the picture.
inline QByteArray png(int width, int height, bool rgba = false, int depth = 8)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, static_cast<quint32>(width));
    appendBigEndian(header, static_cast<quint32>(height));
    header.append(char(depth));         // bit depth
    header.append(char(rgba ? 6 : 0));  // colour type
    header.append(QByteArray(3, '\0')); // compression, filter, interlace
    appendChunk(out, "IHDR", header);

    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const QByteArray row(1 + width * (rgba ? 4 : 1) * depth / 8, '\0'); // filter byte, then the pixels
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

} // namespace picturetest
