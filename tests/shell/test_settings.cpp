/*
 * Tests the settings layer. CGlobalInstance::loadSettings and saveSettings move the global option
 * flags, language and window position to and from an INI file at getIniPath, and the Settings
 * class reads and writes single keys in the same file. SetUp empties the home folder and sets
 * every global to a value that differs from its first-start default, so a test can see which
 * values loading overwrote. Other tests cover trimming of read texts, writing when a Settings
 * object is destroyed, and the desktop autostart entry that setAutoStart creates and deletes.
 */
#include "CGlobalInstance.h"
#include "Settings.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::clearHome();
        g_autoStart = true;
        g_autoLogin = true;
        g_fullScreen = true;
        g_audioMute = true;
        g_videoMute = true;
        g_showOffline = false;
        g_language = 5;
        g_windowPos = QPoint(1, 2);
    }

    // Writes the settings file as a user or an earlier run left it.
    static void writeIni(const QString &text)
    {
        const QString path = CGlobalInstance::getIniPath();
        // Parent folders are made here because getIniPath creates none.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // Truncate makes each case fully replace the previous file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    static QString readFile(const QString &path)
    {
        QFile file(path);
        // A file that is missing reads as an empty string.
        if (!file.open(QIODevice::ReadOnly)) {
            return QString();
        }
        return QString::fromUtf8(file.readAll());
    }
};

TEST_F(SettingsTest, NoFileGivesFirstStartValuesAndWritesNothing)
{
    // With no file, every flag becomes false except showOffline, which becomes true. The language
    // becomes 0 and the position (-1000, -1000), and loading creates no file.
    CGlobalInstance::loadSettings();
    EXPECT_FALSE(g_autoStart);
    EXPECT_FALSE(g_autoLogin);
    EXPECT_FALSE(g_fullScreen);
    EXPECT_FALSE(g_audioMute);
    EXPECT_FALSE(g_videoMute);
    EXPECT_TRUE(g_showOffline);
    EXPECT_EQ(g_language.load(), 0);
    EXPECT_EQ(g_windowPos, QPoint(-1000, -1000));
    EXPECT_FALSE(QFileInfo::exists(CGlobalInstance::getIniPath()));
}

TEST_F(SettingsTest, PartialFileGivesAbsentValues)
{
    struct Case {
        const char *text;
        bool showOffline;
        int language;
        QPoint pos;
    };
    // Each key falls back to its default on its own: x without y gives (300, -1000), and a
    // non-numeric language gives 0. Once any file exists, showOffline reads as false when its key
    // is absent, unlike the true given when there is no file at all.
    const Case cases[] = {
        {"[Language]\nlanguage=1\n", false, 1, QPoint(-1000, -1000)},
        {"[Geometry]\nx=300\n", false, 0, QPoint(300, -1000)},
        {"[Geometry]\nx=300\ny=40\n", false, 0, QPoint(300, 40)},
        {"", false, 0, QPoint(-1000, -1000)},
        {"garbage without a section\n[Language]\nlanguage=abc\n", false, 0, QPoint(-1000, -1000)},
    };
    for (const Case &c : cases) {
        writeIni(c.text);
        g_autoLogin = true;
        // Set to the opposite of the expected value, so the check proves loading wrote it.
        g_showOffline = !c.showOffline;
        CGlobalInstance::loadSettings();
        EXPECT_EQ(g_showOffline.load(), c.showOffline) << c.text;
        EXPECT_FALSE(g_autoLogin) << c.text;
        EXPECT_EQ(g_language.load(), c.language) << c.text;
        EXPECT_EQ(g_windowPos, c.pos) << c.text;
    }
}

TEST_F(SettingsTest, SaveAndLoadRoundTrip)
{
    g_autoStart = false;
    g_autoLogin = true;
    g_fullScreen = false;
    g_audioMute = true;
    g_videoMute = false;
    g_showOffline = true;
    CGlobalInstance::saveSettings();
    // setLanguage stores the language at once: it shows in g_language here and comes back from the
    // file after g_language is reset below.
    CGlobalInstance::setLanguage(1);
    EXPECT_EQ(g_language.load(), 1);
    {
        // Settings writes its changes only when destroyed, hence the inner scope before loading.
        Settings settings;
        settings.setValue("/Geometry/x", 12);
        settings.setValue("/Geometry/y", 34);
    }

    g_autoLogin = false;
    g_audioMute = false;
    g_showOffline = false;
    g_language = 0;
    CGlobalInstance::loadSettings();
    EXPECT_FALSE(g_autoStart);
    EXPECT_TRUE(g_autoLogin);
    EXPECT_FALSE(g_fullScreen);
    EXPECT_TRUE(g_audioMute);
    EXPECT_FALSE(g_videoMute);
    EXPECT_TRUE(g_showOffline);
    EXPECT_EQ(g_language.load(), 1);
    EXPECT_EQ(g_windowPos, QPoint(12, 34));

    // The keys keep their groups and names in the file.
    QSettings raw(CGlobalInstance::getIniPath(), QSettings::IniFormat);
    for (const char *key :
         {"General/autoStart", "General/autoLogin", "General/fullScreen", "General/audioMute", "General/videoMute",
          "General/showOffline", "Language/language", "Geometry/x", "Geometry/y"}) {
        EXPECT_TRUE(raw.contains(key)) << key;
    }
}

TEST_F(SettingsTest, SettingsReadsTrimmedTextsAndIntegers)
{
    // Quoted values keep their spaces and tab in the file, and Settings trims them on reading. A
    // non-numeric integer reads as 0, an absent integer as -1, and an absent text as a null
    // string.
    writeIni("[Video]\nindex=2\nid=\"  usb-0001  \"\nname=\"\\tHD Camera \"\n"
             "[Micphone]\nindex=notanumber\nname=Mic\n");
    Settings settings;
    EXPECT_EQ(settings.getInt("/Video/index"), 2);
    EXPECT_EQ(settings.getString("/Video/id"), QString("usb-0001"));
    EXPECT_EQ(settings.getString("/Video/name"), QString("HD Camera"));
    EXPECT_EQ(settings.getInt("/Micphone/index"), 0);
    EXPECT_EQ(settings.getString("/Micphone/name"), QString("Mic"));
    EXPECT_EQ(settings.getInt("/Speaker/index"), -1);
    EXPECT_EQ(settings.getString("/Speaker/name"), QString());
    EXPECT_EQ(settings.getString("/Login/nickname"), QString());
}

TEST_F(SettingsTest, SettingsWritesWhenDestroyedAndRemoves)
{
    {
        Settings settings;
        settings.setValue("/Micphone/index", 3);
        settings.setValue("/Micphone/name", QString::fromUtf8("麦克风 (USB)"));
        settings.setValue("/Login/nickname", "guest");
    }
    EXPECT_TRUE(readFile(CGlobalInstance::getIniPath()).contains("[Micphone]"));
    {
        Settings settings;
        EXPECT_EQ(settings.getInt("/Micphone/index"), 3);
        EXPECT_EQ(settings.getString("/Micphone/name"), QString::fromUtf8("麦克风 (USB)"));
        // The removal is written when this object is destroyed, and the other keys stay in the
        // file.
        settings.remove("/Login/nickname");
    }
    Settings settings;
    EXPECT_EQ(settings.getString("/Login/nickname"), QString());
    EXPECT_EQ(settings.getInt("/Micphone/index"), 3);
}

TEST_F(SettingsTest, AutoStartEntry)
{
    const QString entry = CGlobalInstance::getAutoStartPath();
    // The entry lives in the user's autostart folder under the home folder.
    EXPECT_EQ(entry, shelltest::homePath() + "/.config/autostart/tavro_desktop.desktop");

    // Turning it off when there is none changes nothing.
    CGlobalInstance::setAutoStart(false);
    EXPECT_FALSE(QFileInfo::exists(entry));
    // Turning it off also creates no autostart folder.
    EXPECT_FALSE(QFileInfo::exists(shelltest::homePath() + "/.config/autostart"));

    CGlobalInstance::setAutoStart(true);
    const QString text = readFile(entry);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // Exec holds the running program's path in double quotes.
    EXPECT_TRUE(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n")) << text.toStdString();

    // Turning it on again keeps one entry.
    CGlobalInstance::setAutoStart(true);
    // A second enable rewrites the same content rather than adding a second entry.
    EXPECT_EQ(readFile(entry), text);

    CGlobalInstance::setAutoStart(false);
    EXPECT_FALSE(QFileInfo::exists(entry));
}

} // namespace
