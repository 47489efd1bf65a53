// The program itself, started as a real process with a home of its own: its
// first log line, the libraries' log files, a second start, and a crash.

#include <tavro_test_support/wait.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>

namespace {

using tavro_test::waitUntil;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QDir home(m_home.path());
        home.mkpath("run");
        QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        home.mkpath("Documents/tavro_desktop");

        // An update server on a port where nobody listens: the check fails at
        // once and reaches no other address.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QFile ini(dataFolder() + "/tavro_desktop.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Update]\nserver=https://127.0.0.1:%1\n").arg(port).toUtf8());
    }

    void TearDown() override
    {
        for (QProcess *process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
        for (qint64 pid : noticeProcesses()) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }

    QString dataFolder() const { return m_home.path() + "/Documents/tavro_desktop"; }

    QProcess *start()
    {
        auto *process = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_RUNTIME_DIR", m_home.path() + "/run");
        env.insert("XDG_CONFIG_HOME", m_home.path() + "/.config");
        env.insert("XDG_DATA_HOME", m_home.path() + "/.local/share");
        env.insert("XDG_CACHE_HOME", m_home.path() + "/.cache");
        env.remove("XDG_DOCUMENTS_DIR");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home.path() + "/no-session-bus");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(TAVRO_DESKTOP), QStringList());
        EXPECT_TRUE(process->waitForStarted(5000));
        m_processes.push_back(process);
        return process;
    }

    QString log() const
    {
        QString all;
        QDir folder(dataFolder() + "/logs");
        for (const QString &name : folder.entryList({"*_log.txt"}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                all += QString::fromLocal8Bit(file.readAll());
            }
        }
        return all;
    }

    bool waitForLog(const QString &text)
    {
        return waitUntil([&] { return log().contains(text); }, std::chrono::milliseconds(60000));
    }

    // Running crash notice programs started from this test's program.
    QList<qint64> noticeProcesses() const
    {
        QList<qint64> found;
        const QString notice = QFileInfo(TAVRO_CRASH_NOTICE).canonicalFilePath();
        const QByteArray home = "HOME=" + QFile::encodeName(m_home.path());
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number || QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() != notice) {
                continue;
            }
            QFile environ("/proc/" + entry + "/environ");
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(home)) {
                found << pid;
            }
        }
        return found;
    }

    QTemporaryDir m_home;
    QList<QProcess *> m_processes;
};

TEST_F(ProgramTest, StartsOnceLogsAndReportsACrash)
{
    QProcess *first = start();
    ASSERT_TRUE(waitForLog("update manifest failed")) << log().toStdString();

    // The first line was written before the application object existed.
    const QString firstLine = log().section("\r\n", 0, 0);
    EXPECT_TRUE(firstLine.endsWith(") ===============Main===============")) << firstLine.toStdString();
    EXPECT_TRUE(firstLine.contains("main.cpp:")) << firstLine.toStdString();
    EXPECT_TRUE(log().contains("load language success"));
    // The libraries' glog files are in the program's log folder.
    EXPECT_FALSE(QDir(dataFolder() + "/logs").entryList({"*.log.INFO.*"}, QDir::Files).isEmpty());

    // The second start hands over to the first one and ends: given as long
    // as a start, which a sanitizer on a loaded machine makes slow.
    QProcess *second = start();
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitForLog("message from other instance.")) << log().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first->processId()), SIGSEGV);
    EXPECT_TRUE(first->waitForFinished(20000));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(QDir(dataFolder() + "/dump").entryList({"V1.0.9_*.dmp"}, QDir::Files).size(), 1);
    EXPECT_TRUE(waitUntil([&] { return !noticeProcesses().isEmpty(); }));

    // The next start after the crash runs as the first instance again.
    QProcess *again = start();
    EXPECT_TRUE(waitUntil([&] { return log().count("load language success") == 2; }, std::chrono::milliseconds(60000)));
    EXPECT_EQ(again->state(), QProcess::Running);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
