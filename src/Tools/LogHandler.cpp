#include "LogHandler.h"

#include "CGlobalInstance.h"
#include "LogFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "tavro_text/outside_text.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace LogHandler {

namespace {

std::atomic<qint64> g_dailyCap{kDailyLogCap};

} // namespace

void setDailyCap(qint64 cap)
{
    g_dailyCap.store(cap);
}

QString formatLine(const QString &time, const char *file, int line, const QString &message)
{
    return QStringLiteral("%1 (%2:%3) %4")
        .arg(time, QString::fromLocal8Bit(file != nullptr ? file : ""), QString::number(line), message);
}

QString logged(const std::string &text)
{
    return QString::fromStdString(tavro_text::Clip(text));
}

QString logged(const QString &text)
{
    return logged(text.toStdString());
}

Appended appendLine(const QString &path, const QString &line, qint64 cap, qint64 *written, const QString &next)
{
    qint64 ignored = 0;
    written = written != nullptr ? written : &ignored;
    *written = 0;
    // A line holds at most kLineCap UTF-16 units, three bytes each at most,
    // plus its cut mark and line end, and the notice a file name of about
    // 30 bytes (kept to 100): every line and the notice fit below the cap.
    const qint64 lastStart = cap - 160 - (3 * kLineCap + 16);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        return Appended::Failed;
    }
    const qint64 size = file.size();
    if (size == 0) {
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    if (size >= lastStart) {
        // Full: the notice once.
        const QByteArray full = (next.isEmpty()
                                     ? QStringLiteral("log file full")
                                     : QStringLiteral("log file full: today's messages go on in ") + next.left(100))
                                    .toUtf8() +
                                "\r\n";
        if (size < full.size() || !file.seek(size - full.size()) || file.read(full.size()) != full) {
            *written = std::max<qint64>(file.write(full), 0);
        }
        return Appended::Full;
    }
    QByteArray bytes = (line.size() > kLineCap ? line.left(kLineCap) + QStringLiteral(" ... (cut)") : line).toUtf8();
    bytes += "\r\n";
    *written = std::max<qint64>(file.write(bytes), 0);
    return *written == bytes.size() ? Appended::Line : Appended::Failed;
}

namespace {

// The day "yyyy-MM-dd" and the time "hh:mm:ss" of a moment, written from its
// fields. Not QDateTime::toString: Qt 5 formats a pattern through its calendar
// registry, which it builds on first use without a lock, and a thread that
// formats while another builds it may get an empty text.
QString dayOf(const QDateTime &moment)
{
    const QDate date = moment.date();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(text);
}

QString timeOf(const QDateTime &moment)
{
    const QTime time = moment.time();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text);
}

// "yyyy-MM-dd_log.txt", or "yyyy-MM-dd_log.<part>.txt" from part 1 on, for
// the day written "yyyy-MM-dd".
QString fileName(const QString &day, int part)
{
    return day + (part > 0 ? QStringLiteral("_log.%1.txt").arg(part) : QStringLiteral("_log.txt"));
}

// The last part of that day's files in the folder (another run of the day
// may have gone on into later files); 0 when there is none.
int latestPart(const QString &folder, const QString &day)
{
    const QString prefix = day + QStringLiteral("_log.");
    int latest = 0;
    for (const QString &name : QDir(folder).entryList({prefix + QStringLiteral("*.txt")}, QDir::Files)) {
        bool number = false;
        const int part = name.mid(prefix.size(), name.size() - prefix.size() - 4).toInt(&number);
        if (number && part > latest) {
            latest = part;
        }
    }
    return latest;
}

} // namespace

QString logFilePath(const QDateTime &moment, int part)
{
    return CGlobalInstance::getLogPath() + fileName(dayOf(moment), part);
}

qint64 writeLine(const QDateTime &moment, const QString &line, qint64 cap)
{
    // Created on first use and never destroyed: messages may still arrive
    // while static objects are being torn down.
    static std::mutex *const mutex = new std::mutex;
    static QDate day;
    static QString *const dayText = new QString; // "yyyy-MM-dd" of that day
    static int part = 0;
    std::lock_guard<std::mutex> lock(*mutex);

    const QString folder = CGlobalInstance::getLogPath();
    if (moment.date() != day) {
        day = moment.date();
        *dayText = dayOf(moment);
        part = latestPart(folder, *dayText);
    }
    qint64 total = 0;
    // The latest file, then the next one when that was full. Another run of
    // the program may fill files at the same time: a few tries, then the line
    // is lost.
    for (int tries = 0; tries < 3; ++tries) {
        qint64 written = 0;
        const Appended appended = appendLine(folder + fileName(*dayText, part), line, cap, &written,
                                             fileName(*dayText, part + 1));
        total += written;
        if (appended != Appended::Full) {
            break; // written, or lost when the file cannot be written
        }
        ++part;
    }
    return total;
}

tavro_text::RepeatedLines &repeatedLines()
{
    static tavro_text::RepeatedLines *const lines = new tavro_text::RepeatedLines; // never destroyed, like the mutex
    return *lines;
}

} // namespace LogHandler

void messageHandler(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // One reading of the clock for the line's time and its day's file.
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = LogHandler::formatLine(LogHandler::timeOf(now), context.file, context.line, message);
    LogFolder::noteWritten(LogHandler::writeLine(now, line, LogHandler::g_dailyCap.load()));
}
