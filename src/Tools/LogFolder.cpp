#include "LogFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace LogFolder {

namespace {

// Set once by start(), before any line is counted.
QString *g_folder = nullptr;
qint64 g_cap = 0;
qint64 g_step = 0;
std::atomic<bool> g_started{false};
std::atomic<qint64> g_counted{0}; // since the last trim
std::mutex g_trimMutex;

// Every file this process holds open, by its canonical path.
QSet<QString> openFiles()
{
    QSet<QString> open;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (!target.isEmpty()) {
            open.insert(QFileInfo(target).canonicalFilePath());
        }
    }
    return open;
}

// `flushLibraryFiles` only outside glog: inside its sink call glog holds
// its sink lock, and flushing takes its log lock, the opposite order to every
// thread that logs a line.
void trimIfDue(bool flushLibraryFiles)
{
    if (!g_started.load() || g_counted.load() < g_step) {
        return;
    }
    std::unique_lock<std::mutex> lock(g_trimMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return; // another thread trims now
    }
    g_counted.store(0);
    // What glog holds in its buffers was counted already: onto the disk with
    // it before the folder is measured. Unflushed, it is a few KB a file,
    // well inside one step.
    if (flushLibraryFiles) {
        google::FlushLogFiles(google::GLOG_INFO);
    }
    trim(*g_folder, g_cap - g_step);
}

// Counts the libraries' lines as glog writes them: a line of one level goes
// to that level's file and every lower one's, after glog's prefix (about 60
// bytes and the source file's name).
class LibraryLines : public google::LogSink {
public:
    using google::LogSink::send;
    void send(google::LogSeverity severity, const char *, const char *baseFilename, int, const google::LogMessageTime &,
              const char *, size_t length) override
    {
        // glog holds its lock here: only the count.
        const qint64 line = static_cast<qint64>(length) + 64 + (baseFilename ? std::strlen(baseFilename) : 0);
        g_counted.fetch_add(line * (severity + 1));
    }
    void WaitTillSent() override { trimIfDue(false); }
};

} // namespace

void start(const char *program, const QString &folder, qint64 cap, int libraryFileMb)
{
    g_folder = new QString(folder);
    g_cap = cap;
    g_step = std::min<qint64>(1024 * 1024, cap / 8);
    g_started.store(true);
    trim(folder, cap - g_step);

    FLAGS_log_dir = folder.toStdString();
    FLAGS_logtostderr = false;
    FLAGS_max_log_size = static_cast<unsigned>(libraryFileMb);
    // Nothing is written to a full disk.
    FLAGS_stop_logging_if_full_disk = true;
    google::InitGoogleLogging(program);
    // Never removed: lines may come until the process ends.
    google::AddLogSink(new LibraryLines);
}

void noteWritten(qint64 bytes)
{
    if (!g_started.load()) {
        return;
    }
    g_counted.fetch_add(bytes);
    trimIfDue(true);
}

qint64 folderSize(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
        total += file.size();
    }
    return total;
}

qint64 trim(const QString &folder, qint64 target)
{
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    qint64 total = 0;
    for (const QFileInfo &file : files) {
        total += file.size();
    }
    if (total <= target) {
        return total;
    }
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime changedA = a.lastModified();
        const QDateTime changedB = b.lastModified();
        return changedA != changedB ? changedA < changedB : a.fileName() < b.fileName();
    });
    const QSet<QString> open = openFiles();
    for (const QFileInfo &file : files) {
        if (total <= target) {
            break;
        }
        if (open.contains(file.canonicalFilePath())) {
            continue;
        }
        if (QFile::remove(file.absoluteFilePath())) {
            total -= file.size();
        }
    }
    return total;
}

} // namespace LogFolder
