#pragma once

// The program's Qt message handler: every message of every thread, without
// its level, as one line "hh:mm:ss (file:line) text" + CRLF appended to the
// day's file "<data folder>/logs/yyyy-MM-dd_log.txt". A day's file grows to
// kDailyLogCap bytes at most: one last line says so, and the rest of that
// day's messages are dropped. The lines count against the whole folder's cap
// (LogFolder).
//
// Threads: called on whichever thread logs; one process-wide mutex serialises
// the whole body, so lines never interleave. The file is opened and closed
// again for every message.

#include <QDebug>
#include <QString>
#include <QtGlobal>

#include "tavro_text/repeated_lines.h"

#include <string>

class QDateTime;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

namespace LogHandler {

// What one day's log file may hold.
constexpr qint64 kDailyLogCap = 50 * 1024 * 1024;
// A single line keeps at most this many characters.
constexpr int kLineCap = 8000;

// Outside text (a nickname, an address, a title) as a log line shows it:
// about 100 bytes of whole characters, with its full length when cut.
QString logged(const std::string &text);
QString logged(const QString &text);

// Appends one line (plus CRLF) to the file unless the file already holds
// `cap` bytes; the line that reaches the cap is replaced by a notice.
// False when nothing was written; `written` (when given) is set to the bytes
// that were.
bool appendLine(const QString &path, const QString &line, qint64 cap = kDailyLogCap, qint64 *written = nullptr);

// The line written for a message (without the line end).
QString formatLine(const QString &time, const char *file, int line, const QString &message);

// The day's log file for that moment.
QString logFilePath(const QDateTime &moment);

} // namespace LogHandler

// Written at the end of a repeating line that is due (tavro_text::RepeatedLines):
// nothing, or how many like it were left out since the last one.
inline QDebug operator<<(QDebug debug, const tavro_text::RepeatedLine &line)
{
    if (line.left > 0) {
        const QDebugStateSaver saver(debug);
        debug.nospace() << "(" << line.left << " more like it not logged)";
    }
    return debug;
}
