#pragma once

// The program's Qt message handler: every message of every thread, without
// its level, as one line "hh:mm:ss (file:line) text" + CRLF appended to the
// day's file "<data folder>/logs/yyyy-MM-dd_log.txt".
//
// Threads: called on whichever thread logs; one process-wide mutex serialises
// the whole body, so lines never interleave. The file is opened and closed
// again for every message.

#include <QString>
#include <QtGlobal>

class QDateTime;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

namespace LogHandler {

// The line written for a message (without the line end).
QString formatLine(const QString &time, const char *file, int line, const QString &message);

// The day's log file for that moment.
QString logFilePath(const QDateTime &moment);

} // namespace LogHandler
