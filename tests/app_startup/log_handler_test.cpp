// The program's Qt message handler: whole lines from many threads, the day's
// file under the log folder, the folder made again when it went missing.

#include "CGlobalInstance.h"
#include "LogHandler.h"
#include "ShellTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

class LogHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from an empty log folder, so logged() reads only what that test wrote;
        // the folder itself is gone until the handler writes a line.
        QDir(CGlobalInstance::getLogPath()).removeRecursively();
        // The previous handler is kept so TearDown can put it back, and tests in the same process
        // do not write through this one.
        m_previous = qInstallMessageHandler(messageHandler);
    }
    void TearDown() override { qInstallMessageHandler(m_previous); }

    // Everything written to the log folder, in file-name order.
    static QByteArray logged()
    {
        QByteArray all;
        QDir folder(CGlobalInstance::getLogPath());
        // Only the day files ("*_log.txt") are read. Reading them in name order puts a day's lines
        // in the order they were written.
        for (const QString &name : folder.entryList({"*_log.txt"}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            all += file.readAll();
        }
        return all;
    }

    static QStringList loggedLines()
    {
        const QByteArray all = logged();
        // Every written line is expected to end in CRLF, so a file that ends mid-line shows up
        // here.
        EXPECT_TRUE(all.isEmpty() || all.endsWith("\r\n"));
        // Splitting "a\r\nb\r\n" gives "a", "b" and an empty tail. An empty log gives a single
        // empty string, which removeLast also drops, so no log means no lines.
        QStringList lines = QString::fromLocal8Bit(all).split(QStringLiteral("\r\n"));
        lines.removeLast(); // after the last line end
        return lines;
    }

    QtMessageHandler m_previous = nullptr;
};

TEST_F(LogHandlerTest, WritesTheDaysFileWithFileAndLineAndNoLevel)
{
    // This is the line number of the qDebug below; the qWarning is on line + 1.
    const int line = __LINE__ + 1;
    qDebug() << "same text";
    qWarning() << "same text";
    messageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("from Qt itself"));

    const QString expectedFile = LogHandler::logFilePath(QDateTime::currentDateTime());
    EXPECT_TRUE(expectedFile.endsWith(QDateTime::currentDateTime().toString("yyyy-MM-dd") + "_log.txt"));
    EXPECT_TRUE(expectedFile.startsWith(CGlobalInstance::getBasePath() + "/logs/"));

    // Three lines are expected for two texts that are the same. Debug and warning lines have the
    // same form, with no level in them, and identical texts are not merged.
    const QStringList lines = loggedLines();
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d ");
    for (const QString &text : lines) {
        EXPECT_TRUE(time.match(text).hasMatch()) << text.toStdString();
    }
    // mid(9) skips "hh:mm:ss " (eight characters and a space), which the regular expression above
    // has already checked.
    EXPECT_EQ(lines[0].mid(9), QStringLiteral("(%1:%2) same text").arg(__FILE__).arg(line));
    EXPECT_EQ(lines[1].mid(9), QStringLiteral("(%1:%2) same text").arg(__FILE__).arg(line + 1));
    EXPECT_EQ(lines[2].mid(9), QStringLiteral("(:0) from Qt itself"));
}

TEST_F(LogHandlerTest, LinesFromManyThreadsStayWhole)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                // Each line carries its thread and index and ends in exactly 40 x's. The anchored
                // expression below then fails on any line that was cut or run together with
                // another.
                qDebug().noquote() << QStringLiteral("thread %1 message %2 ").arg(t).arg(i) + QString(40, 'x');
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }

    const QRegularExpression whole("^\\d\\d:\\d\\d:\\d\\d \\(.*log_handler_test\\.cpp:\\d+\\) thread (\\d) message "
                                   "(\\d+) x{40}$");
    QSet<QString> seen;
    for (const QString &text : loggedLines()) {
        const QRegularExpressionMatch match = whole.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        seen.insert(match.captured(1) + "/" + match.captured(2));
    }
    // 8 threads × 150 = 1200 distinct thread/message pairs means no line was lost or duplicated.
    EXPECT_EQ(seen.size(), kThreads * kEach);
}

TEST_F(LogHandlerTest, TheDataFolderAndItsLogFolderAreTheUsersAlone)
{
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Also when an older run left the data folder open to others.
    ASSERT_TRUE(QFile::setPermissions(CGlobalInstance::getBasePath(), owner | QFile::ReadOther | QFile::ExeOther));
    qDebug() << "line";
    // Masking with 0x7077 keeps Qt's owner, group and other bits and drops the "User" bits, which
    // depend on who runs the test. Only the owner bits should remain.
    EXPECT_EQ(QFile::permissions(CGlobalInstance::getBasePath()) & 0x7077, owner);
    EXPECT_EQ(QFile::permissions(CGlobalInstance::getLogPath()) & 0x7077, owner);
}

TEST_F(LogHandlerTest, AMissingFolderIsMadeAgain)
{
    qDebug() << "before";
    // The "before" line was in a file under this folder, so it goes with it. The next line must
    // make the folder again.
    ASSERT_TRUE(QDir(CGlobalInstance::getBasePath() + "/logs").removeRecursively());
    qDebug() << "after";
    const QStringList lines = loggedLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(") after"));
}

TEST(LogLine, Format)
{
    // Messages on both sides of midnight go to the files of their own days.
    const QDate day(2026, 12, 31);
    EXPECT_TRUE(LogHandler::logFilePath(QDateTime(day, QTime(23, 59, 59))).endsWith("/logs/2026-12-31_log.txt"));
    // 23:59:59 on the last day of a year and 00:00 on the next day land in two files named by
    // their own dates.
    EXPECT_TRUE(LogHandler::logFilePath(QDateTime(day.addDays(1), QTime(0, 0))).endsWith("/logs/2027-01-01_log.txt"));

    EXPECT_EQ(LogHandler::formatLine("09:05:01", "src/a.cpp", 12, "text"), "09:05:01 (src/a.cpp:12) text");
    // A null file gives an empty name. "%1 %2" is kept literally, so the text is not run through
    // argument substitution.
    EXPECT_EQ(LogHandler::formatLine("23:59:59", nullptr, 0, "%1 %2"), "23:59:59 (:0) %1 %2");
}

TEST(LogLine, AFullFileOfTheDaySaysSoOnceAndTakesNothingMore)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("day_log.txt");
    const qint64 cap = 60000;

    // An overlong line is cut; it still ends the line.
    ASSERT_EQ(LogHandler::appendLine(path, QString(LogHandler::kLineCap + 500, QChar(0x767D)), cap),
              LogHandler::Appended::Line);
    int written = 1;
    // 100-character lines are appended until appendLine stops returning Line. At 60000 bytes that
    // happens long before the 1000-line guard.
    while (LogHandler::appendLine(path, QString(100, 'x'), cap, nullptr, "next_log.txt") ==
           LogHandler::Appended::Line) {
        ASSERT_LT(++written, 1000) << "the cap never took hold";
    }
    EXPECT_EQ(LogHandler::appendLine(path, "late", cap, nullptr, "next_log.txt"), LogHandler::Appended::Full);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    EXPECT_LE(all.size(), cap);
    const QList<QByteArray> lines = all.split('\n');
    // The first line keeps kLineCap characters of three UTF-8 bytes each, then " ... (cut)" and
    // the \r that splitting on '\n' leaves behind.
    EXPECT_EQ(lines[0].size(), LogHandler::kLineCap * 3 + int(sizeof(" ... (cut)\r") - 1));
    // The "full" note is written once, naming the file given as the last argument. Anything
    // appended after it, such as "late", is dropped.
    EXPECT_EQ(all.count("log file full"), 1);
    EXPECT_TRUE(all.endsWith("log file full: today's messages go on in next_log.txt\r\n"));
    EXPECT_FALSE(all.contains("late"));
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    // Outside text in a line: about 100 bytes of whole characters.
    const QString nickname = LogHandler::logged(std::string(1 << 20, 'n'));
    // 1 << 20 is 1048576: the first 100 characters are kept, and the full byte count is appended.
    EXPECT_EQ(nickname, QString(100, 'n') + "... (1048576 bytes)");
}

// A day whose file is full goes on in its next files, each under the cap and
// pointing to the one after; a later run of the same day goes on in the
// latest of them. (Days of their own, so that today's file is not touched.)
TEST(LogLine, ADayGoesOnInItsNextFileWhenOneIsFull)
{
    const QString folder = CGlobalInstance::getLogPath();
    const qint64 cap = 60000;
    const QDateTime day(QDate(2031, 5, 6), QTime(12, 0));
    int lines = 0;
    // Lines of over 200 bytes are written until the fourth file (".3") appears. With a 60000-byte
    // cap that takes a few hundred lines per file.
    while (!QFile::exists(folder + "2031-05-06_log.3.txt")) {
        const QString line = QStringLiteral("line %1 ").arg(lines++) + QString(200, 'y');
        EXPECT_GT(LogHandler::writeLine(day, line, cap), 200);
        ASSERT_LT(lines, 2000) << "no next file";
    }
    const QStringList names = {"2031-05-06_log.txt", "2031-05-06_log.1.txt", "2031-05-06_log.2.txt",
                               "2031-05-06_log.3.txt"};
    // In name order, ".1", ".2" and ".3" sort before "_log.txt", because '1' is less than 't'
    // after "_log.".
    EXPECT_EQ(QDir(folder).entryList({"2031-05-06_*"}, QDir::Files, QDir::Name),
              QStringList({names[1], names[2], names[3], names[0]}));
    QByteArray all;
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        QFile file(folder + names[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_LE(content.size(), cap);
        EXPECT_EQ(QFile::permissions(file.fileName()) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        if (i + 1 < names.size()) {
            EXPECT_TRUE(content.endsWith("log file full: today's messages go on in " + names[i + 1].toUtf8() + "\r\n"));
        }
        all += content;
    }
    // Every line is there once, in order.
    for (int i = 0, at = 0; i < lines; ++i) {
        const int found = all.indexOf("line " + QByteArray::number(i) + " ", at);
        ASSERT_GE(found, at) << i;
        at = found;
    }

    // The next run of a day that went on to its fifth file goes on there.
    const QDateTime later(QDate(2031, 5, 7), QTime(8, 0));
    // The later run finds the base file, ".4" and ".x". The test expects it to append to ".4", the
    // highest numbered file, and to pass over the name that is not a number.
    for (const char *name : {"2031-05-07_log.txt", "2031-05-07_log.4.txt", "2031-05-07_log.x.txt"}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier run\r\n");
    }
    LogHandler::writeLine(later, "a later run", cap);
    QFile fifth(folder + "2031-05-07_log.4.txt");
    ASSERT_TRUE(fifth.open(QIODevice::ReadOnly));
    EXPECT_EQ(fifth.readAll(), QByteArray("earlier run\r\na later run\r\n"));
}

} // namespace
