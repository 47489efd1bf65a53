#pragma once

// The log folder under one cap on disk: the program's daily files and the
// libraries' glog files together. What is logged is counted as it is written
// (the program's message handler reports its lines, a sink on the libraries'
// log counts theirs); each time about a step more has been counted, the
// oldest files (by their last change) that this process does not hold open
// are removed until the folder holds at most the cap less one step. Between
// two trims at most a step is written, so the folder stays under the cap as
// long as the files held open fit under it: one glog file per level that has
// lines (up to its size, kLibraryFileMb), and today's file, which the handler
// opens only for a line.
//
// Threads: any thread logs. The count is atomic; one mutex lets one thread at
// a time trim (another that finds a step full meanwhile leaves it to that
// one). The trim writes no log line: it runs inside the program's handler and
// after a glog line.

#include <QString>
#include <QtGlobal>

namespace LogFolder {

// The whole folder on disk.
constexpr qint64 kFolderCap = 200 * 1024 * 1024;
// A glog file's size before glog starts the next one, in MB.
constexpr int kLibraryFileMb = 10;

// Starts the libraries' log (glog) in `folder`, which then holds at most
// `cap` bytes, each glog file libraryFileMb MB, and trims the folder once.
// Once per process, before the libraries log anything.
void start(const char *program, const QString &folder, qint64 cap = kFolderCap, int libraryFileMb = kLibraryFileMb);

// Counts bytes just written to the folder; trims it when a step is full.
// Nothing happens before start().
void noteWritten(qint64 bytes);

// Removes the oldest regular files of `folder` (not the ones this process
// holds open) until its regular files hold at most `target` bytes. The
// bytes left.
qint64 trim(const QString &folder, qint64 target);

// The bytes in the folder's regular files.
qint64 folderSize(const QString &folder);

} // namespace LogFolder
