#pragma once

// Drives tavro_scripted_moderator (tests/support), a whiteboard client in a
// process of its own, from a Qt program: its commands, its answers and its
// replays. Its waits keep the caller's event loop running. GUI thread only.
// The program's path comes from TAVRO_SCRIPTED_MODERATOR (set by CMake).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

class ScriptedModerator {
public:
    // Signs in to `server` (host:port) as user/password and joins `room`;
    // rogue: declares itself moderator and sends past the facade's check.
    ScriptedModerator(const QString &server, const QString &user, const QString &password, const QString &room,
                      bool rogue = false)
    {
        QStringList arguments{server, user, password, room};
        if (rogue) {
            arguments << "--rogue";
        }
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_buffer += QString::fromUtf8(m_process.readAllStandardOutput());
            int end = 0;
            while ((end = m_buffer.indexOf('\n')) >= 0) {
                m_lines << m_buffer.left(end);
                m_buffer.remove(0, end + 1);
            }
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TAVRO_SCRIPTED_MODERATOR), arguments);
    }
    ~ScriptedModerator()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    ScriptedModerator(const ScriptedModerator &) = delete;
    ScriptedModerator &operator=(const ScriptedModerator &) = delete;

    // Waits until it joined; false when it failed or took too long.
    bool joined()
    {
        waitFor([this] { return hasLine("joined") || hasLine("failed") || m_process.state() == QProcess::NotRunning; });
        return hasLine("joined");
    }
    bool isModerator() const { return m_lines.contains("joined moderator=1"); }

    // Runs one command line ("open", "stroke 1 2 3 4 #ff0000 8", ...) and
    // returns the facade's result, or -100 when no answer came.
    int run(const QString &line)
    {
        const int from = m_lines.size();
        m_process.write((line + "\n").toUtf8());
        const QString prefix = "ok " + line.section(' ', 0, 0) + " ";
        int result = -100;
        waitFor([&] {
            for (int i = from; i < m_lines.size(); ++i) {
                if (m_lines[i].startsWith(prefix)) {
                    result = m_lines[i].mid(prefix.size()).toInt();
                    return true;
                }
            }
            return false;
        });
        return result;
    }

    // Waits until it has seen the participant with this nickname (case
    // aside) in the room.
    bool saw(const QString &nickname)
    {
        return waitFor([&] {
            for (const QString &line : m_lines) {
                if (line.compare("participant " + nickname, Qt::CaseInsensitive) == 0) {
                    return true;
                }
            }
            return false;
        });
    }

    // How many replays it has sent.
    int replays() const
    {
        int count = 0;
        for (const QString &line : m_lines) {
            count += line.startsWith("replayed ") ? 1 : 0;
        }
        return count;
    }

    // Runs the event loop until pred holds or `limitMs` passed (by default
    // the shared limit for what should happen at once, tavro_test::kWaitLimit).
    static bool waitFor(const std::function<bool()> &pred, int limitMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!pred()) {
            if (clock.elapsed() > limitMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

private:
    bool hasLine(const QString &prefix) const
    {
        for (const QString &line : m_lines) {
            if (line.startsWith(prefix)) {
                return true;
            }
        }
        return false;
    }

    QProcess m_process;
    QString m_buffer;
    QStringList m_lines;
};
