// The picture fetcher's decode step: what an answer's bytes may become. The
// fixtures are made here, each a few hundred kilobytes at most, however large
// the picture they describe.

#include "PictureFetcher.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QSize>
#include <QtEndian>

#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using picturetest::appendBigEndian;
using picturetest::appendChunk;
using picturetest::jpegInScans;
using picturetest::jpegWithSegments;
using picturetest::peakResident;
using picturetest::png;
using picturetest::pngWithText;

// No time limit: these decodes are judged by what the pictures hold, not by
// the machine's speed.
QImage decodeUntimed(const QByteArray &body)
{
    return PictureFetcher::decode(body, QDeadlineTimer(QDeadlineTimer::Forever), std::numeric_limits<int>::max());
}

void appendLittleEndian16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// A PNG of 16 x 16 with a second header, of 4096 x 4096 and 16 bits, right
// after its first.
QByteArray pngWithSecondHeader()
{
    QByteArray out = png(16, 16);
    QByteArray header;
    appendBigEndian(header, 4096);
    appendBigEndian(header, 4096);
    header.append(char(16));
    header.append(char(6));
    header.append(QByteArray(3, '\0'));
    QByteArray chunk;
    appendChunk(chunk, "IHDR", header);
    return out.insert(8 + 25, chunk); // after the signature and the first header
}

// A black BMP of width x height at 24 bits (a negative height: rows from the
// top down).
QByteArray bmp(int width, int height)
{
    const int row = (width * 3 + 3) / 4 * 4;
    const int pixels = row * std::abs(height);
    QByteArray out("BM");
    char bytes[4];
    auto append32 = [&out, &bytes](qint32 value) {
        qToLittleEndian(value, bytes);
        out.append(bytes, 4);
    };
    append32(14 + 40 + pixels);
    append32(0);
    append32(14 + 40);
    append32(40);
    append32(width);
    append32(height);
    appendLittleEndian16(out, 1);
    appendLittleEndian16(out, 24);
    append32(0); // no compression
    append32(pixels);
    append32(2835);
    append32(2835);
    append32(0);
    append32(0);
    return out + QByteArray(pixels, '\0');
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

// A JPEG whose header says width x height, made from a 16 x 16 one that Qt
// writes (its scans then end long before the picture does, which the decoder
// fills in): progressive or sequential, with colour at full resolution
// (4:4:4) or at half (4:2:0); with `separateScans` the sequential file's
// first scan holds only the first component, the others to follow in scans
// of their own. A few hundred bytes, however large the picture.
QByteArray jpegHeader(int width, int height, bool progressive, bool fullColour, bool separateScans = false)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out = picturetest::writtenJpeg(image, progressive);
    for (int at = 2; at + 4 <= out.size();) {
        const auto marker = static_cast<uchar>(out[at + 1]);
        const int length = (static_cast<uchar>(out[at + 2]) << 8) | static_cast<uchar>(out[at + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            char size[4];
            qToBigEndian(static_cast<quint16>(height), size);
            qToBigEndian(static_cast<quint16>(width), size + 2);
            out.replace(at + 5, 4, QByteArray(size, 4));
            if (fullColour) {
                out[at + 11] = char(0x11); // the first component's sampling factors
            }
        } else if (marker == 0xDA) {
            if (separateScans) {
                // One component: its id and tables, then the spectral range.
                const QByteArray one = QByteArray("\xFF\xDA\x00\x08\x01", 5) + out.mid(at + 5, 2) +
                                       QByteArray("\x00\x3F\x00", 3);
                out.replace(at, 2 + length, one);
            }
            break;
        }
        at += 2 + length;
    }
    return out;
}

QByteArray written(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return written(image, "JPEG");
}

TEST(PictureDecode, OnlyAPictureOfTheCheckedSizeAndWorkIsDecoded)
{
    const QByteArray huge = png(12000, 12000, true); // 576 MB once decoded
    const int scans = PictureFetcher::kMaxJpegScans;
    const int segments = PictureFetcher::kMaxJpegKeptSegments;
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
        // The reader gives the frame's size when the screen is ten times
        // larger; the decoder makes the screen all the same.
        {"a GIF whose screen is 8000 x 8000 around one frame of 100 x 100", gif(8000, 8000, 100, 100), QSize()},
        {"a GIF whose screen is 16000 x 16000 around one frame of 100 x 100", gif(16000, 16000, 100, 100), QSize()},
        {"a GIF whose screen is 100 x 8000 around one frame of 100 x 100", gif(100, 8000, 100, 100), QSize()},
        {"a GIF whose screen is 2500 x 2500 around one frame of 100 x 100: the screen is what is made",
         gif(2500, 2500, 100, 100), QSize(2500, 2500)},
        {"a GIF without a screen size, whose frame is 100 x 100", gif(0, 0, 100, 100), QSize(100, 100)},
        // A JPEG read in several scans keeps all its coefficients besides
        // the picture: 96 MB more at the limit with colour at full resolution.
        {"a progressive JPEG at the limit, colour at full resolution",
         jpegHeader(PictureFetcher::kMaxSide, PictureFetcher::kMaxSide, true, true), QSize()},
        {"a sequential JPEG at the limit whose components come in scans of their own",
         jpegHeader(PictureFetcher::kMaxSide, PictureFetcher::kMaxSide, false, true, true), QSize()},
        {"a JPEG of 20000 x 20000", jpegHeader(20000, 20000, false, false), QSize()},
        {"a PNG with a second header of 4096 x 4096", pngWithSecondHeader(), QSize()},
        {"a BMP whose height is negative (drawn top down)", bmp(64, -48), QSize()},
        {"a BMP", bmp(64, 48), QSize(64, 48)},
        {"a JPEG", jpeg(32, 24), QSize(32, 24)},
        {"no picture at all", QByteArray("<html>no</html>"), QSize()},
        // Each scan of a JPEG costs its reader a pass over every block of
        // the picture, however few its bytes (about 15 here).
        {"a progressive JPEG in as many scans as may be", jpegInScans(64, scans), QSize(64, 64)},
        {"a progressive JPEG in one scan more", jpegInScans(64, scans + 1), QSize()},
        {"a progressive JPEG in 1000 scans", jpegInScans(512, 1000), QSize()},
        // Comments, APP1 and APP2 segments are kept by the reader in a list
        // that it walks through to add each.
        {"a JPEG with as many comments as may be", jpegWithSegments(0xFE, segments), QSize(16, 16)},
        {"a JPEG with one comment more", jpegWithSegments(0xFE, segments + 1), QSize()},
        {"a JPEG with one APP1 segment more", jpegWithSegments(0xE1, segments + 1), QSize()},
        {"a JPEG with one APP2 segment more", jpegWithSegments(0xE2, segments + 1), QSize()},
        {"a JPEG with 2000 APP3 segments, which the reader skips", jpegWithSegments(0xE3, 2000), QSize(16, 16)},
        // A PNG's compressed texts, which its reader would inflate and copy
        // (35 MB each here), are not read.
        {"a PNG whose 10 compressed texts are 7.9 MB each", pngWithText(10), QSize(16, 16)},
    };

    const qint64 before = peakResident();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_LE(row.body.size(), PictureFetcher::kMaxBytes);
        const QImage image = decodeUntimed(row.body);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), row.decoded);
    }
    // What the whole table cost at its peak: the grey picture at the limit
    // (16 MB) and the decoder's buffers, with room for a sanitizer's shadow
    // memory, and far from the 576 MB of a decoded 12000 x 12000 or the
    // 350 MB that the PNG's texts would cost.
    const qint64 grown = peakResident() - before;
    EXPECT_LT(grown, qint64(200) * 1024 * 1024) << grown / (1024 * 1024) << " MB";
}

// The pictures at the limit that cost the most to decode are still taken:
// the widest pixels (16-bit RGBA, 128 MB decoded), a progressive JPEG with
// half-resolution colour (48 MB of coefficients besides its 64 MB picture) and
// a sequential one with full-resolution colour (read in one pass).
TEST(PictureDecode, AtTheLimitTheCostliestPicturesAreStillDecoded)
{
    const int side = PictureFetcher::kMaxSide;
    const struct {
        const char *what;
        QByteArray body;
    } rows[] = {
        {"a 16-bit RGBA PNG", png(side, side, true, 16)},
        {"a progressive JPEG, colour at half resolution", jpegHeader(side, side, true, false)},
        {"a sequential JPEG, colour at full resolution", jpegHeader(side, side, false, true)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(decodeUntimed(row.body).size(), QSize(side, side));
    }
}

// Whatever a picture's format, a decode whose time or work is up gives nothing.
TEST(PictureDecode, APictureNotDecodedByItsDeadlineIsRefused)
{
    const struct {
        const char *what;
        QByteArray body;
        QSize decoded;
    } rows[] = {
        {"a PNG", png(64, 48), QSize(64, 48)},
        {"a JPEG", jpeg(32, 24), QSize(32, 24)},
        {"a progressive JPEG", jpegInScans(256, 10), QSize(256, 256)},
        {"a GIF", gif(0, 0, 100, 100), QSize(100, 100)},
        {"a BMP", bmp(64, 48), QSize(64, 48)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(decodeUntimed(row.body).size(), row.decoded);
        EXPECT_TRUE(PictureFetcher::decode(row.body, QDeadlineTimer(0)).isNull());
        EXPECT_TRUE(PictureFetcher::decode(row.body, QDeadlineTimer(QDeadlineTimer::Forever), 0).isNull());
    }
}

// Each coding of a JPEG that libjpeg writes, and the others that a frame
// header may name, with the other formats taken, at an ordinary size: a
// picture in Huffman-coded blocks is decoded, one of another coding is
// refused before any reader decodes it (arithmetic coding, whose work its
// bytes do not bound; lossless and hierarchical, which the reader does not
// read).
TEST(PictureDecode, JpegsInHuffmanCodedBlocksAreDecodedAndOtherCodingsRefusedUnread)
{
    using picturetest::libjpegWritten;
    using picturetest::withFrame;
    const QImage photo = picturetest::photo(640, 480);
    const QByteArray baseline = libjpegWritten(photo, false, false);
    const QSize refused;
    struct Row {
        const char *what;
        QByteArray body;
        QSize decoded; // empty: refused before it is decoded
    };
    std::vector<Row> rows = {
        {"a baseline JPEG", baseline, photo.size()},
        {"a progressive JPEG", libjpegWritten(photo, false, true), photo.size()},
        {"an extended sequential JPEG", withFrame(baseline, 0xC1), photo.size()},
        {"an arithmetic-coded sequential JPEG", libjpegWritten(photo, true, false), refused},
        {"an arithmetic-coded progressive JPEG", libjpegWritten(photo, true, true), refused},
        // A few bytes a scan, each scan a pass over every coefficient.
        {"an arithmetic-coded progressive JPEG of 4096 x 4096 in 64 scans",
         picturetest::arithmeticInScans(PictureFetcher::kMaxSide, PictureFetcher::kMaxJpegScans), refused},
        {"a PNG", written(photo, "PNG"), photo.size()},
        {"a GIF", gif(0, 0, 100, 100), QSize(100, 100)},
        {"a BMP", bmp(64, 48), QSize(64, 48)},
    };
    const struct {
        uchar frame;
        const char *what;
    } otherFrames[] = {
        {0xC3, "a lossless JPEG"},
        {0xC5, "a hierarchical sequential JPEG"},
        {0xC6, "a hierarchical progressive JPEG"},
        {0xC7, "a hierarchical lossless JPEG"},
        {0xC9, "an arithmetic-coded sequential frame"},
        {0xCA, "an arithmetic-coded progressive frame"},
        {0xCB, "an arithmetic-coded lossless JPEG"},
        {0xCD, "an arithmetic-coded hierarchical sequential JPEG"},
        {0xCE, "an arithmetic-coded hierarchical progressive JPEG"},
        {0xCF, "an arithmetic-coded hierarchical lossless JPEG"},
    };
    for (const auto &other : otherFrames) {
        rows.push_back({other.what, withFrame(baseline, other.frame), refused});
    }

    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.body.isEmpty());
        ASSERT_LE(row.body.size(), PictureFetcher::kMaxBytes);
        const quint64 started = PictureFetcher::decodesStarted();
        const QImage image = decodeUntimed(row.body);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), row.decoded);
        EXPECT_EQ(PictureFetcher::decodesStarted() - started, row.decoded.isEmpty() ? 0u : 1u);
    }
}

} // namespace
