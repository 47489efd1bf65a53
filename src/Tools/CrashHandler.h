#pragma once

// The program's last word on a crash. install() sets a handler for SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT that writes a report file into the dump
// folder, named "V<version>_HH-mm-ss.dmp" after the local time of day, starts
// the crash notice program with the crash message's texts, and ends the
// process with the signal.
//
// Threads: install() runs once on the GUI thread before other threads start.
// The handler runs on whichever thread crashed; it takes no lock, allocates
// nothing and makes no Qt call: only write(2), open(2), vfork/execve and the
// like, on buffers prepared by install(). The alternate signal stack exists
// for the thread that called install() (the GUI thread) only, so a stack
// overflow on another thread is not reported.

#include <QString>

namespace CrashHandler {

// Prepares the texts and paths and installs the handler. noticeProgram is
// started as: noticeProgram title apology codeLabel addrLabel code addr.
// Returns false when a path is too long to keep or a handler could not be set.
bool install(const QString &dumpFolder, const QString &version, const QString &noticeProgram);

// The report file's name for a time of day and an attempt (1: no suffix,
// 2 and on: "_2" ...), as the handler builds it. For tests.
QString reportFileName(const QString &version, int secondsOfDay, int attempt);

} // namespace CrashHandler
