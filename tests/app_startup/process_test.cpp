// The single instance and the crash handler in real processes (startup_probe),
// each test with a runtime folder and a dump folder of its own.

#include "CrashHandler.h"
#include "SingleApplication.h"

#include <tavro_test_support/wait.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ostream>
#include <memory>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using tavro_test::kWaitLimit;
using tavro_test::waitUntil;

// A started program, under a sanitizer on a loaded machine, can take many
// seconds to come up and end.
constexpr int kProcessWaitMs = static_cast<int>(kWaitLimit.count());

// Each test gets its own temporary folder, holding the runtime folder for the single-instance
// files and the crash dump folder. Every started process is kept so TearDown can kill it.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("run");
        // The runtime folder is owner-only before any probe starts. RuntimeFolder below shows that
        // a folder open to others is not taken.
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void TearDown() override
    {
        // Single-mode first instances keep running after their test. Killing them here keeps them
        // from outliving the temporary folder.
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QString runtimeDir() const { return m_dir.path() + "/run"; }
    QString dumpDir() const { return m_dir.path() + "/dump/"; }

    // With `home`, the probe's home and its XDG folders are there.
    QProcess *start(const QStringList &arguments, const QString &home = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A separate HOME and XDG folders put the probe's files under `home`, where the log test
        // searches for them.
        if (!home.isEmpty()) {
            env.insert("HOME", home);
            env.insert("XDG_CONFIG_HOME", home + "/.config");
            env.insert("XDG_DATA_HOME", home + "/.local/share");
            env.remove("XDG_DOCUMENTS_DIR");
        }
        // All probes of one test share this folder, where the single-instance socket file lies
        // (see tavro_desktop_system below).
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        // Only standard output is scanned for lines. Standard error stays apart so failure
        // messages can show it.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(STARTUP_PROBE, arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // Waits until the process has printed the line; its output so far stays
    // in m_output.
    bool waitForLine(QProcess *process, const QString &line)
    {
        // Output is read in 20 ms slices and accumulated per process. A line printed before an
        // earlier wait still counts, and it must match a whole line, not part of one.
        return waitUntil(
            [&] {
                process->waitForReadyRead(20);
                m_output[process] += QString::fromUtf8(process->readAllStandardOutput());
                return m_output[process].split('\n').contains(line);
            },
            kWaitLimit);
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::map<QProcess *, QString> m_output;
};

TEST_F(ProcessTest, ASecondStartHandsItsMessageToTheFirstAndExitsZero)
{
    QProcess *first = start({"single"});
    ASSERT_TRUE(waitForLine(first, "first"));

    QProcess *second = start({"single"});
    ASSERT_TRUE(second->waitForFinished(kProcessWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(second->readAllStandardOutput()), "second\n");
    EXPECT_TRUE(waitForLine(first, "message: message from other instance."));
}

TEST_F(ProcessTest, StartsAgainAfterTheFirstWasKilled)
{
    QProcess *first = start({"single"});
    ASSERT_TRUE(waitForLine(first, "first"));
    first->kill(); // SIGKILL: the socket file and the lock file stay behind
    ASSERT_TRUE(first->waitForFinished(kProcessWaitMs));
    // The killed instance leaves its socket file behind. The next start below must still become
    // the first instance.
    EXPECT_TRUE(QFile::exists(runtimeDir() + "/tavro_desktop_system"));

    QProcess *again = start({"single"});
    ASSERT_TRUE(waitForLine(again, "first"));
    QProcess *later = start({"single"});
    ASSERT_TRUE(later->waitForFinished(kProcessWaitMs));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_TRUE(waitForLine(again, "message: message from other instance."));
}

TEST_F(ProcessTest, AMessageBeforeAnyoneListensIsKept)
{
    QProcess *first = start({"single", "late"});
    ASSERT_TRUE(waitForLine(first, "first"));
    QProcess *second = start({"single"});
    ASSERT_TRUE(second->waitForFinished(kProcessWaitMs));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitForLine(first, "message: message from other instance."));
}

// Threads that log at once from a process's first message on: each line
// carries its time and lies in the file named by its day. What Qt builds on a
// process's first formatting of a time is built anew in each run, so the
// runs are separate processes; they run side by side, as one after another
// they outlast the test's limit under a sanitizer on a loaded machine.
TEST_F(ProcessTest, LinesLoggedAtOnceFromTheStartCarryTheirTimeAndDay)
{
    const QRegularExpression line("^\\d\\d:\\d\\d:\\d\\d \\(.*startup_probe\\.cpp:\\d+\\) thread \\d line \\d$");
    const QRegularExpression day("^(\\d{4}-\\d\\d-\\d\\d)_log\\.txt$");
    constexpr int kRuns = 16;
    // The date is taken before the start and after each end. A run that crosses midnight may name
    // its file by either day, and nothing else.
    const QString before = QDate::currentDate().toString(Qt::ISODate);
    std::vector<QProcess *> probes;
    for (int run = 0; run < kRuns; ++run) {
        const QString home = m_dir.path() + QStringLiteral("/home%1").arg(run);
        ASSERT_TRUE(QDir().mkpath(home));
        probes.push_back(start({"log"}, home));
    }
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const QString home = m_dir.path() + QStringLiteral("/home%1").arg(run);
        QProcess *probe = probes[static_cast<size_t>(run)];
        // Twice the limit is used because all 16 probes run at once.
        ASSERT_TRUE(probe->waitForFinished(2 * kProcessWaitMs));
        ASSERT_EQ(probe->exitCode(), 0) << probe->readAllStandardError().toStdString();
        const QString after = QDate::currentDate().toString(Qt::ISODate);

        int lines = 0;
        for (QDirIterator files(home, {"*_log*.txt"}, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
            const QFileInfo file(files.next());
            const QRegularExpressionMatch named = day.match(file.fileName());
            ASSERT_TRUE(named.hasMatch()) << file.filePath().toStdString();
            EXPECT_TRUE(named.captured(1) == before || named.captured(1) == after) << file.fileName().toStdString();
            QFile content(file.filePath());
            ASSERT_TRUE(content.open(QIODevice::ReadOnly));
            for (const QString &text : QString::fromUtf8(content.readAll()).split("\r\n", Qt::SkipEmptyParts)) {
                EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
                ++lines;
            }
        }
        // Each probe's files together must hold 8 × 4 = 32 well-formed lines.
        EXPECT_EQ(lines, 8 * 4);
    }
}

class CrashTest : public ProcessTest {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "ThreadSanitizer takes over fatal signals and vfork";
#endif
        ProcessTest::SetUp();
        // The notice program stand-in records its arguments.
        m_notice = m_dir.path() + "/notice.sh";
        QFile script(m_notice);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes to a temporary file and renames it. The marker therefore appears only
        // when it is complete, and the wait on its existence never reads half a notice.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                         .arg(markerPath())
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString markerPath() const
    {
        return m_dir.path() + "/notice.txt";
    }

    QStringList reports() const
    {
        return QDir(dumpDir()).entryList({"V1.0.9_*.dmp"}, QDir::Files, QDir::Name);
    }

    QString read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Starts the probe in the mode, lets it crash, and checks that it ended
    // (within a limit that a loaded machine under a sanitizer still meets) and
    // started the notice program. Returns the notice's lines.
    QStringList crash(const QString &mode)
    {
        // Arguments are the mode "crash", where reports go, the program to start as the notice,
        // and how to crash. "ready" is waited for so that in "kill" mode the signal arrives after
        // the handler is in place.
        QProcess *probe = start({"crash", dumpDir(), m_notice, mode});
        EXPECT_TRUE(waitForLine(probe, "ready"));
        if (mode == "kill") {
            ::kill(static_cast<pid_t>(probe->processId()), SIGSEGV);
        }
        EXPECT_TRUE(probe->waitForFinished(20000));
        // CrashExit means the probe died by the signal, not by returning, so the handler passed
        // the signal on after reporting.
        EXPECT_EQ(probe->exitStatus(), QProcess::CrashExit)
            << "exit code " << probe->exitCode() << ": " << probe->readAllStandardError().toStdString();
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(markerPath()); }));
        return read(markerPath()).split('\n', Qt::SkipEmptyParts);
    }

    QString m_notice;
};

TEST_F(CrashTest, KillSegvLeavesAReportAndStartsTheNotice)
{
    // The notice gives the signal and the fault address in hexadecimal without a prefix: signal 11
    // is "b", and a sent signal has address "0".
    const QStringList notice = crash("kill");
    // A sent signal has no fault address.
    EXPECT_EQ(notice, QStringList({"Program crashed", "I would like to express my sincere apologies for the mistakes.",
                                   "errorCode", "errorAddr", "b", "0"}));
    ASSERT_EQ(reports().size(), 1);
    const QString report = read(dumpDir() + reports()[0]);
    EXPECT_TRUE(report.contains("signal: 11 (SIGSEGV)")) << report.toStdString();
    // The test itself sent the signal, so the report must name this test process as the sender.
    EXPECT_TRUE(report.contains(QString("sent by process: %1\n").arg(QCoreApplication::applicationPid())))
        << report.toStdString();
    EXPECT_TRUE(report.contains("backtrace:\n")) << report.toStdString();
}

TEST_F(CrashTest, RealFaultsAreReportedWithTheirAddress)
{
    struct Case {
        const char *mode;
        const char *signal;
        const char *code; // the notice's errorCode
    };
    const Case cases[] = {
        {"null", "signal: 11 (SIGSEGV)", "b"},
        {"thread", "signal: 11 (SIGSEGV)", "b"},
        {"overflow", "signal: 11 (SIGSEGV)", "b"}, // needs the alternate stack
        {"abort", "signal: 6 (SIGABRT)", "6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Clearing the dumps and the marker lets the count and the marker wait below see only this
        // case's crash.
        QDir(dumpDir()).removeRecursively();
        QFile::remove(markerPath());
        const QStringList notice = crash(c.mode);
        ASSERT_EQ(notice.size(), 6) << notice.join('|').toStdString();
        EXPECT_EQ(notice[4], c.code);
        ASSERT_EQ(reports().size(), 1);
        const QString report = read(dumpDir() + reports()[0]);
        EXPECT_TRUE(report.contains(c.signal)) << report.toStdString();
        if (QString(c.mode) == "null" || QString(c.mode) == "thread") {
            // A read at address 0x10 appears as "10" in the notice and as 0x10 in the report.
            EXPECT_EQ(notice[5], "10");
            EXPECT_TRUE(report.contains("fault address: 0x10\n")) << report.toStdString();
        }
    }
}

TEST_F(CrashTest, AnOlderReportOfTheSameSecondIsKept)
{
    // Reports of another day for every second of the next minute.
    QDir().mkpath(dumpDir());
    // These are seconds since midnight. s % 86400 wraps past midnight, so the next 60 seconds of
    // names are all taken whatever the time.
    const int now = QTime::currentTime().msecsSinceStartOfDay() / 1000;
    for (int s = now; s < now + 60; ++s) {
        QFile old(dumpDir() + CrashHandler::reportFileName("1.0.9", s % 86400, 1));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older report");
    }
    crash("kill");
    int older = 0;
    QStringList newer;
    for (const QString &name : reports()) {
        if (read(dumpDir() + name) == "older report") {
            ++older;
        } else {
            newer << name;
        }
    }
    EXPECT_EQ(older, 60);
    ASSERT_EQ(newer.size(), 1);
    // The crash's second already has a report, so the new one takes suffix "_2", for example
    // V1.0.9_14-03-05_2.dmp, and all 60 older ones stay.
    EXPECT_TRUE(newer[0].endsWith("_2.dmp")) << newer[0].toStdString();
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    // lstat does not follow a link. The result is only the permission bits, and 0 when the path is
    // missing.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(RuntimeFolder, OnlyAPrivateFolderOfThisUserIsTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path();
    ASSERT_TRUE(QDir(base).mkpath("private") && QDir(base).mkpath("open"));
    ::chmod(QFile::encodeName(base + "/private").constData(), 0700);
    ::chmod(QFile::encodeName(base + "/open").constData(), 0755);
    ASSERT_TRUE(QFile::link(base + "/private", base + "/link"));
    QFile file(base + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        const char *name;
        bool taken;
    };
    // A missing folder is made (mode 0700, checked below). A link is refused even though it points
    // to a private folder, as are a folder open to others and a plain file.
    const Case cases[] = {{"missing", true}, {"private", true}, {"open", false}, {"link", false}, {"file", false}};
    for (const Case &c : cases) {
        const QString path = base + "/" + c.name;
        EXPECT_EQ(SingleApplication::privateFolder(path), c.taken ? path : QString()) << c.name;
    }
    EXPECT_EQ(modeOf(base + "/missing"), 0700u);

    // Without XDG_RUNTIME_DIR: a folder of the user's own in the temporary
    // folder; when someone else made that one, one in the home folder.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), tmp = qgetenv("TMPDIR"), home = qgetenv("HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(base + "/tmp"));
    qputenv("HOME", QFile::encodeName(base + "/home"));
    ASSERT_TRUE(QDir(base).mkpath("tmp") && QDir(base).mkpath("home"));
    const QString own = base + "/tmp/tavro_desktop-" + QString::number(::getuid());
    const QString first = SingleApplication::runtimeFolder();
    ::chmod(QFile::encodeName(own).constData(), 0777); // as if pre-made for everyone
    const QString second = SingleApplication::runtimeFolder();
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", tmp);
    qputenv("HOME", home);
    if (runtime.isNull()) {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    if (tmp.isNull()) {
        qunsetenv("TMPDIR");
    }
    EXPECT_EQ(first, own);
    // Once the folder in the temporary folder is open to everyone, runtimeFolder is expected to
    // fall back to a 0700 folder under HOME.
    EXPECT_EQ(second, base + "/home/.tavro_desktop-run");
    EXPECT_EQ(modeOf(second), 0700u);
}

TEST(CrashReportName, Form)
{
    // 14 × 3600 + 3 × 60 + 5 = 50585 seconds gives 14-03-05. Count 1 adds no suffix, count 2 adds
    // "_2", and 86399 is the last second of a day.
    EXPECT_EQ(CrashHandler::reportFileName("1.0.9", 14 * 3600 + 3 * 60 + 5, 1), "V1.0.9_14-03-05.dmp");
    EXPECT_EQ(CrashHandler::reportFileName("1.0.9", 0, 2), "V1.0.9_00-00-00_2.dmp");
    EXPECT_EQ(CrashHandler::reportFileName("1.0.9", 86399, 1), "V1.0.9_23-59-59.dmp");
}

} // namespace

int main(int argc, char **argv)
{
    // The QCoreApplication is built before any test and outlives them all, so the tests' Qt
    // objects always have an application instance.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
