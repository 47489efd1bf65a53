// The own chat lines of a conference that the room has not sent back yet.
// The room sends every member's group chat back to it, after the lines it
// sent before: a line that has come back has arrived, one that has not is
// not known to have arrived. When the link is lost, these are the lines the
// user may have to send again. A line comes back under the nickname that
// the room gives, which the program cannot tell from another member's of
// the same name: the echo is matched by its text, the oldest waiting line
// of that text first. Another member who sends the very same text while a
// line waits confirms it as well, so the count errs low, never high. GUI
// thread only.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>

class ChatReceipts {
public:
    // How many waiting lines keep their text; older ones are still counted.
    static constexpr int kKeptLines = 1000;

    // A line that the link took at `at`.
    void sent(const QString &text, const QDateTime &at);
    // A line the room sent back: the oldest waiting line of this text has
    // arrived, and so has every line sent before it. Nothing for a text
    // that does not wait.
    void echoed(const QString &text);

    // Lines that have not come back.
    int waiting() const { return m_dropped + static_cast<int>(m_lines.size()); }
    // When the oldest of them was sent (null when none waits).
    QDateTime since() const { return m_since; }
    // Their texts, oldest first (the newest kKeptLines).
    QStringList texts() const;

    void clear();

private:
    struct Line {
        QString text;
        QDateTime at;
    };
    std::deque<Line> m_lines;
    int m_dropped = 0; // waiting lines whose text was let go
    QDateTime m_since;
};
