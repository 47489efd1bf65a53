// The own chat lines not yet sent back by the room (see ChatReceipts.h).
// GUI thread only.
#include "ChatReceipts.h"

#include <algorithm>

void ChatReceipts::sent(const QString &text, const QDateTime &at)
{
    if (waiting() == 0) {
        m_since = at;
    }
    m_lines.push_back({text, at});
    if (static_cast<int>(m_lines.size()) > kKeptLines) {
        m_lines.pop_front();
        ++m_dropped;
    }
}

void ChatReceipts::echoed(const QString &text)
{
    const auto line = std::find_if(m_lines.begin(), m_lines.end(),
                                   [&text](const Line &waiting) { return waiting.text == text; });
    if (line == m_lines.end()) {
        return;
    }
    // The room read the older lines first: they have arrived too, whatever
    // became of their own echoes.
    m_lines.erase(m_lines.begin(), line + 1);
    m_dropped = 0;
    m_since = m_lines.empty() ? QDateTime() : m_lines.front().at;
}

QStringList ChatReceipts::texts() const
{
    QStringList texts;
    for (const Line &line : m_lines) {
        texts.push_back(line.text);
    }
    return texts;
}

void ChatReceipts::clear()
{
    m_lines.clear();
    m_dropped = 0;
    m_since = QDateTime();
}
