// The picture fetcher's decode step (PictureFetcher::decode) with pictures
// whose few bytes cost their reader far more than their size, against an
// ordinary picture. Each picture is read once as it is, by a bare
// QImageReader over its bytes (what decode did with a picture that passed its
// size checks), and once by decode. The pictures are made by the decode
// test's fixtures:
//   ordinary     a flat grey progressive JPEG of 4096 x 4096 in the 6 scans
//                of Qt's writer
//   scans        the same in 400 scans, each refining every block once more
//                with runs of ends of block (34 bytes a scan)
//   attack       the same in 120 000 scans (4.1 MB); read as it is only
//                estimated, from the cost of a scan in `scans`
//   at_bound     the same in as many scans as decode takes
//   cut          at_bound, decoded with 100 ms to go
//   comments     a JPEG of 16 x 16 with 30 000 comments of one byte
//   arithmetic   a grey arithmetic-coded progressive JPEG of 4096 x 4096 in
//                as many scans as decode takes of a Huffman-coded one, each
//                a pass over every coefficient in a few bytes
//   photo        an ordinary baseline JPEG photo of 1024 x 768
//   png_text     a PNG of 16 x 16 with 10 compressed texts of 7.9 MB each
// Prints per picture <name>_bytes=, <name>_raw_ms= (read as it is; wall
// time) and <name>_raw_cpu_ms= (the thread's processor time), <name>_ms= and
// <name>_cpu_ms= (decode), <name>_decoded= (yes or no); scan_ms= (one scan's
// processor time), attack_raw_estimate_s=, and for png_text the growth of the
// process's peak memory, decode's first: png_text_peak_growth_mb= and
// png_text_raw_peak_growth_mb=.
// First a contacts list's pictures as the one decoding thread takes them: ten
// `arithmetic` among ten `photo`, each photo asked for after one of them,
// decoded one after another, decode's first: queue_photos_ms= (when the last
// photo was decoded, from the first picture's start; wall time),
// queue_photos_decoded= (how many of the ten) and queue_peak_growth_mb=, then
// the same read as it is (queue_raw_...).
#include "PictureFetcher.h"
#include "PictureFixtures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Cost {
    double wallMs;
    double cpuMs;
    bool decoded;
};

Cost measure(const std::function<QImage()> &read)
{
    QElapsedTimer clock;
    const double cpu = threadCpuMs();
    clock.start();
    const QImage image = read();
    return {clock.nsecsElapsed() / 1e6, threadCpuMs() - cpu, !image.isNull()};
}

QImage readAsItIs(const QByteArray &body)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

void print(const char *name, const char *what, const Cost &cost)
{
    std::printf("%s%s_ms=%.1f\n%s%s_cpu_ms=%.1f\n%s%s_decoded=%s\n", name, what, cost.wallMs, name, what, cost.cpuMs,
                name, what, cost.decoded ? "yes" : "no");
    std::fflush(stdout);
}

// Reads `body` as it is (unless `raw` is false) and through decode.
Cost both(const char *name, const QByteArray &body, bool raw = true)
{
    std::printf("%s_bytes=%d\n", name, body.size());
    Cost asItIs{0, 0, false};
    if (raw) {
        asItIs = measure([&] { return readAsItIs(body); });
        print(name, "_raw", asItIs);
    }
    print(name, "", measure([&] { return PictureFetcher::decode(body); }));
    return asItIs;
}

// Ten `hostile` among ten `ordinary`, each ordinary one after a hostile one,
// read by `read` one after another as the decoding thread takes them.
void queue(const char *name, const QByteArray &hostile, const QByteArray &ordinary,
           const std::function<QImage(const QByteArray &)> &read)
{
    const qint64 peak = picturetest::peakResident();
    QElapsedTimer clock;
    clock.start();
    double lastOrdinaryMs = 0;
    int decoded = 0;
    for (int i = 0; i < 10; ++i) {
        read(hostile);
        if (!read(ordinary).isNull()) {
            ++decoded;
        }
        lastOrdinaryMs = clock.nsecsElapsed() / 1e6;
    }
    std::printf("%s_photos_ms=%.0f\n%s_photos_decoded=%d\n%s_peak_growth_mb=%.1f\n", name, lastOrdinaryMs, name,
                decoded, name, (picturetest::peakResident() - peak) / 1048576.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}); // the readers' warnings

    using namespace picturetest;
    const int side = PictureFetcher::kMaxSide;
    // The queue first, so that the peaks it leaves are its own, and decode
    // before the reads as they are.
    const QByteArray arithmetic = arithmeticInScans(side, PictureFetcher::kMaxJpegScans);
    const QByteArray ordinaryPhoto = libjpegWritten(photo(1024, 768), false, false);
    readAsItIs(ordinaryPhoto); // the reader loaded
    queue("queue", arithmetic, ordinaryPhoto, [](const QByteArray &body) { return PictureFetcher::decode(body); });
    queue("queue_raw", arithmetic, ordinaryPhoto, readAsItIs);

    const QByteArray plain = jpegInScans(side, 6);
    readAsItIs(plain); // the readers loaded, the memory of a decode taken once
    const Cost ordinary = both("ordinary", plain);
    const int scans = 400;
    const Cost many = both("scans", jpegInScans(side, scans));
    const double scanMs = (many.cpuMs - ordinary.cpuMs) / (scans - 6);
    std::printf("scan_ms=%.2f\n", scanMs);
    both("attack", jpegInScans(side, 120000), false);
    std::printf("attack_raw_estimate_s=%.0f\n", (ordinary.cpuMs + scanMs * (120000 - 6)) / 1e3);
    const QByteArray atBound = jpegInScans(side, PictureFetcher::kMaxJpegScans);
    both("at_bound", atBound, false);
    print("cut", "", measure([&] { return PictureFetcher::decode(atBound, QDeadlineTimer(100)); }));
    both("comments", jpegWithSegments(0xFE, 30000));
    both("arithmetic", arithmetic);
    both("photo", ordinaryPhoto);

    // Decode first, so that the peak it leaves is its own.
    const QByteArray text = pngWithText(10);
    std::printf("png_text_bytes=%d\n", text.size());
    qint64 peak = peakResident();
    print("png_text", "", measure([&] { return PictureFetcher::decode(text); }));
    std::printf("png_text_peak_growth_mb=%.1f\n", (peakResident() - peak) / 1048576.0);
    peak = peakResident();
    print("png_text", "_raw", measure([&] { return readAsItIs(text); }));
    std::printf("png_text_raw_peak_growth_mb=%.1f\n", (peakResident() - peak) / 1048576.0);
    return 0;
}
