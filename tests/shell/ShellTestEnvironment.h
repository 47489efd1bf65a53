#pragma once

// Test frame of the shell's suites: every test program runs with HOME, the
// XDG folders and the session bus pointed into one temporary folder, so the
// data folder, the settings file, the database and the auto-start entry never
// touch the real home, and no keyring answers.

#include <QString>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace shelltest {

// The temporary home of this test program.
QString homePath();
// Removes everything below the temporary home.
void clearHome();

} // namespace shelltest
