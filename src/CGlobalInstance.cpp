/*
 * Defines the process-wide globals declared in CGlobalInstance.h and the CGlobalInstance helpers
 * that need no SDK: data folders under the user's Documents location, picture file names, the
 * run's interface language and locale, screen rectangles, tile positions and address splitting.
 * getBasePath, getLogPath, getDumpPath and getPhotoPath call makeFolder each time before
 * returning, so the folder has been created or tightened to owner-only access if that succeeded.
 * getPhotoPath and getPhotoFileName pass names through checkedBaseName so that a picture path
 * stays inside the photos folder. The interface language sits in its own atomic, apart from
 * g_language, and interfaceLocale and formatDateTime follow it.
 */
#include "CGlobalInstance.h"
#include "LogHandler.h"
#include "WindowPlacement.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

// Made lazily by CGlobalInstance::getInterface and set back to null by releaseInterface before the
// facade is deleted.
TavroInterface *g_interface = nullptr;
QWidget *g_mainWindow = nullptr;

std::atomic<bool> g_isLogin{false};
std::atomic<bool> g_isAnonymous{false};
std::atomic<bool> g_isInConference{false};
std::atomic<bool> g_isAudioMuted{false};
std::atomic<bool> g_isVideoMuted{false};
std::atomic<int> g_language{0};

user_session g_userSession;
meeting_info g_meetingInfo;

std::vector<std::string> g_participantList;
std::vector<bool> g_layoutList;
std::map<std::string, std::string> g_handsUpMap;
std::string g_ringUserId;
int g_splitScreenMode = SplitScreenSurround;
std::atomic<bool> g_isScreenSharing{false};
std::atomic<bool> g_isWhiteboardOpen{false};
std::atomic<bool> g_isAnnotating{false};
int g_shareWindowId = 0;
int g_shareScreenId = 0;

namespace {

// The language of this run's texts; see interfaceLanguage().
std::atomic<int> g_interfaceLanguage{0};

// Appended straight to the Documents location, so it starts with a slash; the settings file is
// named after kProgramName in the same folder.
const char kDataFolder[] = "/tavro_desktop";
const char kProgramName[] = "tavro_desktop";

// Creates the folder (with its parents) when it is missing; the program's
// folders are the user's alone (0700), also when an older run left them
// open to others.
void makeFolder(const QString &path)
{
    // kPrivate is mode 0700; kOthers gathers every group and other bit, and any one of them set on
    // an existing folder triggers the reset to kPrivate.
    const QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                       QFile::WriteOther | QFile::ExeOther;
    QDir dir(path);
    // A missing folder is made with its parents and then set to kPrivate; when mkpath fails the
    // function only logs and returns.
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral("."))) {
            qWarning() << "failed to create folder" << path;
            return;
        }
    } else if ((QFileInfo(path).permissions() & kOthers) == 0) {
        return;
    }
    // A failure is only logged; callers still get the path.
    if (!QFile::setPermissions(path, kPrivate)) {
        qWarning() << "folder not made private" << path;
    }
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1String(kDataFolder);
}

// Reduces a name to its last path component; empty when what is left could
// leave its folder or name the folder itself.
QString checkedBaseName(const QString &name)
{
    QString base = name;
    // Both separators count. For example "a/b\\c.png" cuts after the backslash and keeps "c.png",
    // while "dir/" leaves "" and is refused.
    const int cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) {
        base = base.mid(cut + 1);
    }
    // Also refuses the bare "." and "..", which would name the folder or its parent, and any
    // embedded NUL.
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..") || base.contains(QChar(0))) {
        return QString();
    }
    return base;
}

} // namespace

void CGlobalInstance::showMainWindow(bool show)
{
    // Does nothing until setMainWindow has stored a window.
    if (g_mainWindow == nullptr) {
        return;
    }
    if (show) {
        // After a sign-in the window is there to use, never minimised.
        WindowPlacement::showNormalState(g_mainWindow);
    } else {
        g_mainWindow->hide();
    }
}

QString CGlobalInstance::getBasePath()
{
    const QString path = dataFolder();
    // Runs on every call, so each sub-folder getter below first creates or tightens its parent.
    makeFolder(path);
    return path;
}

QString CGlobalInstance::getLogPath()
{
    // The trailing slash lets callers append a file name directly; the dump folder below follows
    // the same rule.
    const QString path = getBasePath() + QStringLiteral("/logs/");
    makeFolder(path);
    return path;
}

QString CGlobalInstance::getDumpPath()
{
    const QString path = getBasePath() + QStringLiteral("/dump/");
    makeFolder(path);
    return path;
}

QString CGlobalInstance::getIniPath()
{
    // Unlike the getters above, this only builds the path and creates no folder.
    return dataFolder() + QLatin1Char('/') + QLatin1String(kProgramName) + QStringLiteral(".ini");
}

QString CGlobalInstance::getPhotoPath(const QString &fileName)
{
    const QString folder = getBasePath() + QStringLiteral("/photos");
    makeFolder(folder);
    // An empty name yields the folder itself, with a trailing slash.
    if (fileName.isEmpty()) {
        return folder + QLatin1Char('/');
    }
    const QString base = checkedBaseName(fileName);
    // A name with any folder part is refused rather than stripped. For example "x/y.png" checks to
    // "y.png", which differs, so the result is empty and the name is logged.
    if (base.isEmpty() || base != fileName) {
        qWarning() << "refused picture file name" << LogHandler::logged(fileName);
        return QString();
    }
    return folder + QLatin1Char('/') + base;
}

QString CGlobalInstance::getPhotoFileName(const QString &url)
{
    const QUrl link(url);
    const QString fileName = link.fileName(QUrl::FullyDecoded);
    const QString base = fileName.section(QLatin1Char('.'), 0, 0);
    const int lastDot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = lastDot >= 0 ? fileName.mid(lastDot + 1) : QString();
    const QString revision = QUrlQuery(link).queryItemValue(QStringLiteral("r"), QUrl::FullyDecoded);
    // For example, ".../pic.v1.png?r=7" gives the file name pic.v1.png, the base pic (text before
    // the first dot), the suffix png (text after the last dot) and revision 7, so "pic7.png". A
    // URL ending in '/' with no r gives ".", which checkedBaseName turns into an empty name.
    const QString name = checkedBaseName(base + revision + QLatin1Char('.') + suffix);
    if (name.isEmpty()) {
        qWarning() << "no usable picture file name in" << LogHandler::logged(url);
    }
    return name;
}

bool CGlobalInstance::isFileExist(const QString &path)
{
    // False for folders and for missing paths.
    return QFileInfo(path).isFile();
}

int CGlobalInstance::interfaceLanguage()
{
    return g_interfaceLanguage.load();
}

void CGlobalInstance::setInterfaceLanguage(int language)
{
    g_interfaceLanguage = language;
}

QLocale CGlobalInstance::interfaceLocale()
{
    // Only 1 selects English; every other value gives Chinese.
    return QLocale(interfaceLanguage() == 1 ? QLocale::English : QLocale::Chinese);
}

QString CGlobalInstance::formatDateTime(const QDateTime &dateTime, const QString &format)
{
    return interfaceLocale().toString(dateTime, format);
}

QRect CGlobalInstance::getScreenRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen the result is a null QRect; the same holds for the available area
    // below.
    return screen != nullptr ? screen->geometry() : QRect();
}

QRect CGlobalInstance::getAvailableRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

int CGlobalInstance::calcSubVideoX(int width, int index)
{
    const int gap = 20;
    const int count = 8;
    // Eight tiles with nine 20-pixel gaps. For a width of 1000, tileWidth is (1000 - 180) / 8 =
    // 102 (rounded down), so index 1 starts at 2*20 + 102 = 142 and index 3 at 80 + 306 = 386; the
    // general formula would also give 20 at index 0.
    const int tileWidth = (width - (count + 1) * gap) / count;
    if (index == 0) {
        return gap;
    }
    return (index + 1) * gap + index * tileWidth;
}

std::vector<std::string> CGlobalInstance::splitString(const std::string &text, const std::string &separator)
{
    std::vector<std::string> pieces;
    // Without this, find("") would match at the same position forever; an empty separator instead
    // returns the whole text as one piece.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::string::size_type start = 0;
    std::string::size_type found;
    while ((found = text.find(separator, start)) != std::string::npos) {
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    // The text after the last separator is always added. So "a,,b" gives "a", "", "b", "a,b," ends
    // with an empty piece, and an empty text gives one empty piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string CGlobalInstance::getUserId(const std::string &jid)
{
    const std::string::size_type at = jid.find('@');
    // Text before the first '@': "u1@host/r2" gives "u1"; with no '@' the whole address comes
    // back.
    return at == std::string::npos ? jid : jid.substr(0, at);
}

std::string CGlobalInstance::getResource(const std::string &jid)
{
    const std::string::size_type slash = jid.rfind('/');
    // Text after the last '/': "u1@host/r2" gives "r2"; with no '/' the whole address comes back.
    return slash == std::string::npos ? jid : jid.substr(slash + 1);
}
