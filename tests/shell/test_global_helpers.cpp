/*
 * Exercises the static helpers of CGlobalInstance that need no conference: cutting addresses and
 * strings, placing small video tiles, formatting dates by interface language, building data-folder
 * and photo paths, and checking files and screens. Each test starts from a home folder emptied by
 * shelltest::clearHome, with the stored language and the interface language both at 0. TearDown
 * puts both back to 0, so a test that switches language leaves no trace for the next one. The
 * expectations pin down the edge cases callers rely on: empty input, trailing separators and names
 * that try to leave the photos folder.
 */
#include "CGlobalInstance.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace {

class GlobalHelpersTest : public ::testing::Test {
protected:
    // The home folder is emptied so the path tests can prove that the getters create their
    // folders. Both language values are reset because date formatting follows the interface
    // language.
    void SetUp() override
    {
        shelltest::clearHome();
        g_language = 0;
        CGlobalInstance::setInterfaceLanguage(0);
    }
    void TearDown() override
    {
        g_language = 0;
        CGlobalInstance::setInterfaceLanguage(0);
    }

    // Root of every data folder the path helpers build; it is absent right after SetUp.
    static QString documents() { return shelltest::homePath() + "/Documents"; }
};

TEST_F(GlobalHelpersTest, AddressParts)
{
    struct Case {
        std::string jid, userId, resource;
    };
    // getUserId keeps the text before the first '@', or the whole address when there is none.
    // getResource keeps the text after the last '/', or the whole address when there is none. For
    // example, "a@b@c/d" gives "a" and "d", and a trailing '/' gives an empty resource.
    const Case cases[] = {
        {"alice@tavro.example/desk", "alice", "desk"},
        {"no-at-sign/res", "no-at-sign/res", "res"},
        {"alice@tavro.example", "alice", "alice@tavro.example"},
        {"room@conference.tavro.example/a/b", "room", "b"},
        {"a@b@c/d", "a", "d"},
        {"", "", ""},
        {"trailing@x/", "trailing", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CGlobalInstance::getUserId(c.jid), c.userId) << c.jid;
        EXPECT_EQ(CGlobalInstance::getResource(c.jid), c.resource) << c.jid;
    }
}

TEST_F(GlobalHelpersTest, SplitString)
{
    using Pieces = std::vector<std::string>;
    // Empty pieces are kept, so n separators always give n + 1 pieces: "a,,b," has three commas
    // and yields four pieces, and "" yields one empty piece.
    EXPECT_EQ(CGlobalInstance::splitString("a,,b,", ","), (Pieces{"a", "", "b", ""}));
    EXPECT_EQ(CGlobalInstance::splitString("", ","), (Pieces{""}));
    EXPECT_EQ(CGlobalInstance::splitString("abc", ","), (Pieces{"abc"}));
    EXPECT_EQ(CGlobalInstance::splitString(",", ","), (Pieces{"", ""}));
    EXPECT_EQ(CGlobalInstance::splitString("r1_11,r2_22", ","), (Pieces{"r1_11", "r2_22"}));
    // An empty separator cannot cut anything.
    EXPECT_EQ(CGlobalInstance::splitString("a,b", ""), (Pieces{"a,b"}));
}

TEST_F(GlobalHelpersTest, SubVideoPositions)
{
    // The expected positions step by 122 from 20 at width 1000. That fits (1000 - 180) / 8 = 102
    // plus a gap of 20, so index 7 lands at 20 + 7 * 122 = 874.
    EXPECT_EQ(CGlobalInstance::calcSubVideoX(1000, 0), 20);
    EXPECT_EQ(CGlobalInstance::calcSubVideoX(1000, 1), 142);
    EXPECT_EQ(CGlobalInstance::calcSubVideoX(1000, 7), 874);
    // A narrow view truncates toward zero: (100 - 180) / 8 = -10.
    EXPECT_EQ(CGlobalInstance::calcSubVideoX(100, 2), 40);
}

TEST_F(GlobalHelpersTest, DateTimeFollowsLanguage)
{
    // The format "dddd" prints the weekday name, so this Monday shows which locale formatDateTime
    // picked.
    const QDateTime monday(QDate(2024, 1, 1), QTime(9, 30));
    CGlobalInstance::setInterfaceLanguage(0);
    EXPECT_EQ(CGlobalInstance::formatDateTime(monday, "yyyy-MM-dd dddd"), QString::fromUtf8("2024-01-01 星期一"));
    CGlobalInstance::setInterfaceLanguage(1);
    EXPECT_EQ(CGlobalInstance::formatDateTime(monday, "yyyy-MM-dd dddd"), QString("2024-01-01 Monday"));
    // A language chosen during the run applies with the texts, at the next start.
    CGlobalInstance::setLanguage(0);
    // The interface language is still 1 here, and formatDateTime follows it rather than the stored
    // language.
    EXPECT_EQ(CGlobalInstance::formatDateTime(monday, "dddd"), QString("Monday"));
    CGlobalInstance::setInterfaceLanguage(7);
    // Value 7, like 0, gives the Chinese weekday name; only 1 gives English in these cases.
    EXPECT_EQ(CGlobalInstance::formatDateTime(monday, "dddd"), QString::fromUtf8("星期一"));
}

TEST_F(GlobalHelpersTest, DataFoldersAreCreatedWithTheirParents)
{
    // This precondition proves the getters below create the whole chain of parent folders, not
    // just the last one.
    ASSERT_FALSE(QFileInfo::exists(documents()));
    const QString base = documents() + "/tavro_desktop";

    // Log and dump paths end with '/', while getBasePath returns the folder without one.
    EXPECT_EQ(CGlobalInstance::getLogPath(), base + "/logs/");
    EXPECT_TRUE(QFileInfo(base + "/logs").isDir());
    EXPECT_EQ(CGlobalInstance::getDumpPath(), base + "/dump/");
    EXPECT_TRUE(QFileInfo(base + "/dump").isDir());
    EXPECT_EQ(CGlobalInstance::getBasePath(), base);

    // The settings file path creates nothing.
    shelltest::clearHome();
    // The home is empty again here, so the check after this call shows that building the settings
    // path creates no folder.
    EXPECT_EQ(CGlobalInstance::getIniPath(), base + "/tavro_desktop.ini");
    EXPECT_FALSE(QFileInfo::exists(documents()));
}

TEST_F(GlobalHelpersTest, PhotoPathStaysInsideThePhotosFolder)
{
    const QString photos = documents() + "/tavro_desktop/photos";
    // The folder is created even for an empty name.
    EXPECT_EQ(CGlobalInstance::getPhotoPath(""), photos + "/");
    // An empty name still yields the folder path with a trailing '/'.
    EXPECT_TRUE(QFileInfo(photos).isDir());
    EXPECT_EQ(CGlobalInstance::getPhotoPath("abc17.png"), photos + "/abc17.png");

    // Parent references, '.' and '..', separators of either kind and absolute paths all give an
    // empty string. Callers must treat empty as a rejected name.
    for (const char *bad : {"../user.db", "a/b.png", "..", ".", "/etc/passwd", "..\\x.png"}) {
        EXPECT_TRUE(CGlobalInstance::getPhotoPath(bad).isEmpty()) << bad;
    }
}

TEST_F(GlobalHelpersTest, PhotoFileNames)
{
    struct Case {
        const char *url;
        const char *name;
    };
    // The expected names match this rule: the decoded last path segment up to its first dot, then
    // the value of r, then '.', then the text after the last dot. So "a.b.jpg?r=5" gives "a" + "5"
    // + "." + "jpg". A path with no segment gives "", even when r is present.
    const Case cases[] = {
        {"https://tavro.example/pic/abc.png?r=17", "abc17.png"},
        {"https://tavro.example/pic/abc.png", "abc.png"},
        {"https://tavro.example/pic/abc.png?x=1&r=2", "abc2.png"},
        {"https://tavro.example/pic/abc", "abc."},
        {"https://tavro.example/pic/a.b.jpg?r=5", "a5.jpg"},
        {"https://tavro.example/pic/my%20pic.png", "my pic.png"},
        // Whatever the address carries, the name stays a plain base name.
        {"https://tavro.example/pic/abc.png?r=%2F..%2F..%2Fevil", "evil.png"},
        {"https://tavro.example/pic/..%2F..%2Fuser.db", "user.db"},
        {"https://tavro.example/", ""},
        {"https://tavro.example/pic/x?r=.", "x.."},
        {"https://tavro.example/?r=.", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CGlobalInstance::getPhotoFileName(c.url), QString(c.name)) << c.url;
    }
}

TEST_F(GlobalHelpersTest, FilesAndScreens)
{
    // The write below succeeds only if the base folder exists, so this test relies on getBasePath
    // having created it.
    const QString file = CGlobalInstance::getBasePath() + "/probe.txt";
    EXPECT_FALSE(CGlobalInstance::isFileExist(file));
    QFile probe(file);
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.close();
    EXPECT_TRUE(CGlobalInstance::isFileExist(file));
    // isFileExist is false for a folder that exists.
    EXPECT_FALSE(CGlobalInstance::isFileExist(CGlobalInstance::getBasePath()));

    EXPECT_FALSE(CGlobalInstance::getScreenRect().isEmpty());
    // The available area must lie inside the screen rectangle.
    EXPECT_TRUE(CGlobalInstance::getScreenRect().contains(CGlobalInstance::getAvailableRect()));
}

TEST_F(GlobalHelpersTest, ShowMainWindowWithoutWindowDoesNothing)
{
    // With no main window both calls must simply return; the test passes if nothing crashes.
    ASSERT_EQ(g_mainWindow, nullptr);
    CGlobalInstance::showMainWindow(true);
    CGlobalInstance::showMainWindow(false);
}

} // namespace
