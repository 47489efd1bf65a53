#pragma once

// The program's Qt message handler: every message of every thread, without
// its level, as one line "hh:mm:ss (file:line) text" + CRLF appended to the
// day's file "<data folder>/logs/yyyy-MM-dd_log.txt". A day's file grows to
// kDailyLogCap bytes at most: one last line names the next file of the day
// ("yyyy-MM-dd_log.1.txt", then ".2" and so on), where the day's messages go
// on. The lines count against the whole folder's cap (LogFolder), which
// removes the oldest files first, so no storm ends a day's logging.
//
// The program's own lines for an event that comes from outside and may
// repeat (a participant's state, a call's word, a message from a peer) follow
// the libraries' rule: one line per sender and kind each interval, through
// the one table of the program (repeated()).
//
// Threads: called on whichever thread logs; one process-wide mutex serialises
// the writing, so lines never interleave. The file is opened and closed again
// for every message.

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

// The cap of each file of a day that messageHandler writes: kDailyLogCap,
// unless a test sets a smaller one before it logs.
void setDailyCap(qint64 cap);

// A single line keeps at most this many characters.
constexpr int kLineCap = 8000;

// Outside text (a nickname, an address, a title) as a log line shows it:
// about 100 bytes of whole characters, with its full length when cut.
QString logged(const std::string &text);
QString logged(const QString &text);

// What appendLine did.
enum class Appended { Line, Full, Failed };

// Appends one line (plus CRLF) to the file unless the file already holds
// nearly `cap` bytes: then, once, the line "log file full: today's messages
// go on in <next>" is written instead, and the answer is Full. `written`
// (when given) is set to the bytes that were written.
Appended appendLine(const QString &path, const QString &line, qint64 cap = kDailyLogCap, qint64 *written = nullptr,
                    const QString &next = QString());

// Appends one line to the latest file of the day of `moment`, or to the next
// file of the day when that one is full. The bytes written.
qint64 writeLine(const QDateTime &moment, const QString &line, qint64 cap = kDailyLogCap);

// The line written for a message (without the line end).
QString formatLine(const QString &time, const char *file, int line, const QString &message);

// A log file of the day of that moment: the first one, "yyyy-MM-dd_log.txt",
// or, from 1 on, the one that follows the part before it when that was full,
// "yyyy-MM-dd_log.<part>.txt".
QString logFilePath(const QDateTime &moment, int part = 0);

// The program's table of repeated lines (any thread, its own lock).
tavro_text::RepeatedLines &repeatedLines();

// Whether the line of `kind` from `sender` (an address or a stream label) is
// due; the line that is written ends with what this answers, which counts
// the lines of its kind left out since the last one:
//     if (const auto line = LogHandler::repeated(user.userJid, "participant row")) {
//         qInfo() << "..." << line;
//     }
inline tavro_text::RepeatedLine repeated(const std::string &sender, const std::string &kind)
{
    return repeatedLines().Take(sender, kind);
}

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
