#pragma once

// A test program's home in a folder of its own: HOME and the XDG folders point
// into it, so the data folder, the settings file, the database and the
// auto-start entry never touch the real home; the session bus points at a
// socket that is not there, so no keyring answers.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace shelltest {

inline void pointHomeAt(const QString &folder)
{
    const QByteArray root = folder.toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/no-session-bus");
}

} // namespace shelltest
