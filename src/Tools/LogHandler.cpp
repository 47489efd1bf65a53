#include "LogHandler.h"

#include "CGlobalInstance.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <mutex>

namespace LogHandler {

QString formatLine(const QString &time, const char *file, int line, const QString &message)
{
    return QStringLiteral("%1 (%2:%3) %4")
        .arg(time, QString::fromLocal8Bit(file != nullptr ? file : ""), QString::number(line), message);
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

    const QString text = LogHandler::formatLine(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss")),
                                                context.file, context.line, message);
    QFile file(LogHandler::logFilePath(QDateTime::currentDateTime()));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        return;
    }
    QTextStream stream(&file);
    stream << text << "\r\n";
    stream.flush();
    file.close();
}
