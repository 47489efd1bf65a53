// General preferences of CGlobalInstance: the settings file and auto-start.

#include "CGlobalInstance.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

// These are atomics, so single loads and stores from other threads are whole. They are shared by
// loadSettings, saveSettings and the setters elsewhere.
std::atomic<bool> g_autoStart{false};
std::atomic<bool> g_autoLogin{false};
std::atomic<bool> g_fullScreen{false};
std::atomic<bool> g_audioMute{false};
std::atomic<bool> g_videoMute{false};
std::atomic<bool> g_showOffline{false};
// Starts at the same -1000 pair that kNoPosition marks as "no saved position".
QPoint g_windowPos(-1000, -1000);

namespace {

// A window coordinate that means "no position stored". It is the fallback for missing /Geometry
// keys.
const int kNoPosition = -1000;

// Quotes a path for the Exec key of a desktop entry: inside double quotes
// the characters " ` $ \ are escaped with a backslash, then the backslashes
// are escaped again as the key's string value requires, and % is doubled
// since it starts a field code.
QString quoteExec(const QString &path)
{
    QString quoted;
    // First pass: a backslash goes before each of the four shell-special characters.
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    // Second pass: this doubles every backslash, including the ones just added. Example:
    // /opt/my$app becomes /opt/my\$app, then /opt/my\\$app, and is returned as "/opt/my\\$app".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void CGlobalInstance::loadSettings()
{
    const QString path = getIniPath();
    // With no file, every flag is false except showOffline, which starts true. The language is 0
    // and the position is the no-position marker.
    if (!QFileInfo::exists(path)) {
        g_autoStart = false;
        g_autoLogin = false;
        g_fullScreen = false;
        g_audioMute = false;
        g_videoMute = false;
        g_showOffline = true;
        g_language = 0;
        g_windowPos = QPoint(kNoPosition, kNoPosition);
        return;
    }
    QSettings settings(path, QSettings::IniFormat);
    g_autoStart = settings.value(QStringLiteral("/General/autoStart"), false).toBool();
    g_autoLogin = settings.value(QStringLiteral("/General/autoLogin"), false).toBool();
    g_fullScreen = settings.value(QStringLiteral("/General/fullScreen"), false).toBool();
    g_audioMute = settings.value(QStringLiteral("/General/audioMute"), false).toBool();
    g_videoMute = settings.value(QStringLiteral("/General/videoMute"), false).toBool();
    // Once a file exists, a missing showOffline key reads as false.
    g_showOffline = settings.value(QStringLiteral("/General/showOffline"), false).toBool();
    g_language = settings.value(QStringLiteral("/Language/language"), 0).toInt();
    // Each coordinate falls back to -1000 on its own, so a file with only x still yields y =
    // -1000.
    g_windowPos = QPoint(settings.value(QStringLiteral("/Geometry/x"), kNoPosition).toInt(),
                         settings.value(QStringLiteral("/Geometry/y"), kNoPosition).toInt());
}

// Writes only the six flags. The language is written by setLanguage, and the geometry keys are not
// written here. QSettings creates the file if it is missing.
void CGlobalInstance::saveSettings()
{
    QSettings settings(getIniPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("/General/autoStart"), g_autoStart.load());
    settings.setValue(QStringLiteral("/General/autoLogin"), g_autoLogin.load());
    settings.setValue(QStringLiteral("/General/fullScreen"), g_fullScreen.load());
    settings.setValue(QStringLiteral("/General/audioMute"), g_audioMute.load());
    settings.setValue(QStringLiteral("/General/videoMute"), g_videoMute.load());
    settings.setValue(QStringLiteral("/General/showOffline"), g_showOffline.load());
}

void CGlobalInstance::setLanguage(int language)
{
    // The in-memory value and the file are updated together, so a later loadSettings returns the
    // same language.
    g_language = language;
    QSettings settings(getIniPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("/Language/language"), language);
}

QString CGlobalInstance::getAutoStartPath()
{
    // With GenericConfigLocation, this is the autostart folder under the user's configuration
    // folder, for example ~/.config on Linux.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/tavro_desktop.desktop");
}

bool CGlobalInstance::setAutoStart(bool on)
{
    const QString path = getAutoStartPath();
    // Turning auto-start off counts as success when the file is already absent. It fails only if
    // an existing file cannot be removed.
    if (!on) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            qWarning() << "failed to remove the auto-start entry" << path;
            return false;
        }
        return true;
    }

    const QString program = QCoreApplication::applicationFilePath();
    // The desktop entry is line-based. A newline in the path would end the Exec line, so such
    // paths are refused rather than quoted.
    if (program.isEmpty() || program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r'))) {
        qWarning() << "no usable program path for the auto-start entry";
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also creates missing parent folders and succeeds if the folder already exists.
    if (!QDir().mkpath(folder)) {
        qWarning() << "failed to create folder" << folder;
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=tavro_desktop\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n")
                              .arg(quoteExec(program));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier entry unchanged. The || chain skips write and commit once a step
    // fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit()) {
        qWarning() << "failed to write the auto-start entry" << path << file.errorString();
        return false;
    }
    return true;
}
