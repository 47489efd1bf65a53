// Pictures for the picture fetcher's tests, made without holding the
// picture they describe: a PNG of 4096 x 4096 is written row by row and
// compressed to a few hundred kilobytes at most. Pictures whose few bytes
// cost their reader far more than their size: a JPEG in many scans, a JPEG
// with many comments, a PNG whose text inflates to megabytes, an
// arithmetic-coded JPEG. JPEGs of every coding that libjpeg writes (Huffman
// or arithmetic, sequential or progressive). And the process's peak memory,
// which those tests bound.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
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

// The JPEG that Qt writes of `image`, progressive or not.
inline QByteArray writtenJpeg(const QImage &image, bool progressive)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return out;
}

// A flat grey progressive JPEG of side x side in `scans` scans (at least the
// 6 that Qt's writer makes): the scans after those refine the last bit of
// every AC coefficient of every block once more, each with runs of ends of
// block, a few dozen bytes a scan however large the picture (the reader warns
// once and decodes every one of them).
inline QByteArray jpegInScans(int side, int scans)
{
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(128);
    QByteArray out = writtenJpeg(image, true);
    out.chop(2); // the end of image
    int written = 0;
    char component = 1;
    for (int at = 2; at + 4 <= out.size();) {
        const auto marker = static_cast<uchar>(out[at + 1]);
        const int length = (static_cast<uchar>(out[at + 2]) << 8) | static_cast<uchar>(out[at + 3]);
        if (marker == 0xC2) {
            component = out[at + 10]; // the one component's id
        } else if (marker == 0xDA) {
            ++written;
            // Its coded data, up to the next marker.
            at += 2 + length;
            while (at + 1 < out.size() && (static_cast<uchar>(out.at(at)) != 0xFF || out.at(at + 1) == '\0')) {
                ++at;
            }
            continue;
        }
        at += 2 + length;
    }
    // A table (AC, number 1) whose one code, the bit 0, is a run of ends of
    // block told in the 14 bits that follow.
    QByteArray table("\xFF\xC4\x00\x14\x11\x01", 6);
    table.append(QByteArray(15, '\0'));
    table.append(char(0xE0));
    std::vector<bool> bits;
    for (int left = ((side + 7) / 8) * ((side + 7) / 8); left > 0;) {
        const int run = std::min(std::max(left, 1 << 14), (1 << 15) - 1);
        bits.push_back(false);
        for (int bit = 13; bit >= 0; --bit) {
            bits.push_back((((run - (1 << 14)) >> bit) & 1) != 0);
        }
        left -= run;
    }
    bits.resize((bits.size() + 7) / 8 * 8, true);
    QByteArray scan("\xFF\xDA\x00\x08\x01", 5);
    scan.append(component);
    scan.append(char(0x01));                    // AC table 1
    scan.append(QByteArray("\x01\x3F\x10", 3)); // coefficients 1 to 63, from bit 1 to bit 0
    for (size_t i = 0; i < bits.size(); i += 8) {
        uchar byte = 0;
        for (size_t b = i; b < i + 8; ++b) {
            byte = static_cast<uchar>(byte << 1 | (bits[b] ? 1 : 0));
        }
        scan.append(static_cast<char>(byte));
        if (byte == 0xFF) {
            scan.append('\0');
        }
    }
    if (scans > written) {
        out.append(table);
        out.append(scan.repeated(scans - written));
    }
    return out + QByteArray("\xFF\xD9", 2);
}

// A small JPEG with `count` segments of `marker` (0xFE a comment, 0xE1 APP1,
// ...) of one byte each after its start.
inline QByteArray jpegWithSegments(uchar marker, int count)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray segment("\xFF", 1);
    segment.append(static_cast<char>(marker));
    segment.append(QByteArray("\x00\x03x", 3));
    return writtenJpeg(image, false).insert(2, segment.repeated(count));
}

// A PNG of 16 x 16 with `count` compressed text chunks (zTXt) of 7.9 MB
// each (just under what libpng inflates), about 8 KB apiece in the file,
// before its pixels.
inline QByteArray pngWithText(int count)
{
    const QByteArray text(7900000, 'a');
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    QByteArray packed(static_cast<int>(size), '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(text.constData()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    packed.resize(static_cast<int>(size));
    QByteArray chunk;
    appendChunk(chunk, "zTXt", QByteArray("Comment\0\0", 9) + packed);
    return png(16, 16).insert(8 + 25, chunk.repeated(count)); // after the signature and the header
}

// libjpeg's errors while a fixture is written: the message goes to the
// test's output and the writer gives up (an empty fixture).
struct JpegWriterErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;

    static void exit(j_common_ptr info)
    {
        char message[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, message);
        std::fprintf(stderr, "libjpeg could not write a fixture: %s\n", message);
        std::longjmp(reinterpret_cast<JpegWriterErrors *>(info->err)->jump, 1);
    }
};

// The JPEG that libjpeg writes of `image` in colour (colour at half
// resolution, quality 85): Huffman- or arithmetic-coded, sequential in one
// scan or progressive in libjpeg's 10 scans. Empty when libjpeg refuses.
inline QByteArray libjpegWritten(const QImage &image, bool arithmetic, bool progressive)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    JpegWriterErrors errors{};
    unsigned char *out = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &JpegWriterErrors::exit;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return QByteArray();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    info.arith_code = arithmetic ? TRUE : FALSE;
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    const QByteArray written(reinterpret_cast<const char *>(out), static_cast<int>(size));
    jpeg_destroy_compress(&info);
    std::free(out);
    return written;
}

// A grey arithmetic-coded progressive JPEG of side x side in `scans` scans
// (at least 11) that costs its reader a pass over every coefficient of every
// block in each scan but its first, in a few bytes a scan however large the
// picture. Every block holds its last coefficient alone (at 1023): the first
// scan codes the blocks' DC, the second their AC from bit 9 on, nine more
// refine it bit by bit down to bit 0 and the rest refine bit 0 again (the
// reader warns once and decodes each). Each such scan asks the reader, for
// every block, whether each coefficient up to the last has become nonzero or
// has another bit: questions whose answers the coder soon predicts so well
// that it codes all of them in a few bytes. Empty when libjpeg refuses.
inline QByteArray arithmeticInScans(int side, int scans)
{
    jpeg_scan_info script[11];
    script[0] = {1, {0, 0, 0, 0}, 0, 0, 0, 0};
    script[1] = {1, {0, 0, 0, 0}, 1, 63, 0, 9};
    for (int bit = 8; bit >= 0; --bit) {
        script[10 - bit] = {1, {0, 0, 0, 0}, 1, 63, bit + 1, bit};
    }
    jpeg_compress_struct info{};
    JpegWriterErrors errors{};
    unsigned char *out = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &JpegWriterErrors::exit;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return QByteArray();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(side);
    info.image_height = static_cast<JDIMENSION>(side);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    info.arith_code = TRUE;
    info.scan_info = script;
    info.num_scans = 11;
    const auto blocks = static_cast<JDIMENSION>((side + 7) / 8);
    jvirt_barray_ptr coefficients = (*info.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                                     TRUE, blocks, blocks, 1);
    jpeg_write_coefficients(&info, &coefficients);
    for (JDIMENSION row = 0; row < blocks; ++row) {
        JBLOCKARRAY line = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), coefficients, row, 1,
                                                           TRUE);
        for (JDIMENSION column = 0; column < blocks; ++column) {
            std::fill(line[0][column], line[0][column] + DCTSIZE2, JCOEF(0));
            line[0][column][DCTSIZE2 - 1] = 1023; // the last in zigzag order too
        }
    }
    jpeg_finish_compress(&info);
    QByteArray written(reinterpret_cast<const char *>(out), static_cast<int>(size));
    jpeg_destroy_compress(&info);
    std::free(out);
    // The last scan, up to the end of image, written again.
    const int last = written.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray refine = written.mid(last, written.size() - 2 - last);
    written.chop(2);
    return written + refine.repeated(std::max(scans - 11, 0)) + QByteArray("\xFF\xD9", 2);
}

// `jpeg` with its frame header's marker made `frame` (0xC3 lossless, 0xC5 to
// 0xC7 hierarchical, ...): the coding that the reader is told.
inline QByteArray withFrame(QByteArray jpeg, uchar frame)
{
    for (int at = 2; at + 4 <= jpeg.size();) {
        const auto marker = static_cast<uchar>(jpeg[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpeg[at + 1] = static_cast<char>(frame);
            break;
        }
        at += 2 + ((static_cast<uchar>(jpeg[at + 2]) << 8) | static_cast<uchar>(jpeg[at + 3]));
    }
    return jpeg;
}

// An ordinary photo of width x height: smooth colours with some grain.
inline QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>((noise >> 16) & 15) - 8;
            line[x] = qRgb(std::clamp(40 + 180 * x / width + grain, 0, 255),
                           std::clamp(90 + 120 * y / height + grain, 0, 255),
                           std::clamp(200 - 150 * (x + y) / (width + height) + grain, 0, 255));
        }
    }
    return image;
}

} // namespace picturetest
