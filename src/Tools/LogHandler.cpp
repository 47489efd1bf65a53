#include "LogHandler.h"

#include "CGlobalInstance.h"
#include "LogFolder.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include "tavro_text/outside_text.h"

#include <algorithm>
#include <mutex>

namespace LogHandler {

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

bool appendLine(const QString &path, const QString &line, qint64 cap, qint64 *written)
{
    qint64 ignored = 0;
    written = written != nullptr ? written : &ignored;
    *written = 0;
    static const QByteArray kFull = QByteArrayLiteral("log file full: the rest of today's messages are dropped\r\n");
    // A line holds at most kLineCap UTF-16 units, three bytes each at most,
    // plus its cut mark and line end: every line fits below the cap.
    const qint64 lastStart = cap - kFull.size() - (3 * kLineCap + 16);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        return false;
    }
    const qint64 size = file.size();
    if (size == 0) {
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    if (size >= lastStart) {
        // Full for today: the notice once.
        if (size >= kFull.size() && file.seek(size - kFull.size()) && file.read(kFull.size()) == kFull) {
            return false;
        }
        *written = std::max<qint64>(file.write(kFull), 0);
        return *written == kFull.size();
    }
    QByteArray bytes = (line.size() > kLineCap ? line.left(kLineCap) + QStringLiteral(" ... (cut)") : line).toUtf8();
    bytes += "\r\n";
    *written = std::max<qint64>(file.write(bytes), 0);
    return *written == bytes.size();
}

QString logFilePath(const QDateTime &moment)
{
    return CGlobalInstance::getLogPath() + moment.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_log.txt");
}

} // namespace LogHandler

void messageHandler(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Created on first use and never destroyed: messages may still arrive
    // while static objects are being torn down.
    static std::mutex *const mutex = new std::mutex;
    std::lock_guard<std::mutex> lock(*mutex);

    const QDateTime now = QDateTime::currentDateTime();
    qint64 written = 0;
    LogHandler::appendLine(LogHandler::logFilePath(now),
                           LogHandler::formatLine(now.toString(QStringLiteral("hh:mm:ss")), context.file, context.line,
                                                  message),
                           LogHandler::kDailyLogCap, &written);
    LogFolder::noteWritten(written);
}
