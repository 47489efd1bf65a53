/*
 * Collects glog messages from construction, when the object registers itself as a sink, until the
 * destructor removes it. Each query takes the lock only for its own look; all() and tail() build
 * their text from the copy that lines() returns, so they hold no lock while doing so.
 */
#include "tavro_test_support/log_capture.h"

#include <algorithm>

namespace tavro_test {

namespace {

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

LogCapture::LogCapture()
{
    google::AddLogSink(this);
}

LogCapture::~LogCapture()
{
    google::RemoveLogSink(this);
}

void LogCapture::send(google::LogSeverity, const char *, const char *, int, const google::LogMessageTime &,
                      const char *message, size_t message_len)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the message text is kept; severity, file, line and time are dropped.
    m_lines.emplace_back(message, message_len);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

std::string LogCapture::all() const
{
    std::string text;
    for (const std::string &line : lines()) {
        text += line + "\n";
    }
    return text;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

bool LogCapture::contains(const std::string &line) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Whole-line equality, not a substring search.
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}

int LogCapture::count(const std::string &line) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
}

size_t LogCapture::countStartingWith(const std::string &prefix) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(
        std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string &l) { return startsWith(l, prefix); }));
}

std::string LogCapture::tail(size_t n, const std::vector<std::string> &skipPrefixes) const
{
    std::vector<std::string> kept;
    for (const std::string &line : lines()) {
        const bool skip = std::any_of(skipPrefixes.begin(), skipPrefixes.end(),
                                      [&](const std::string &prefix) { return startsWith(line, prefix); });
        if (!skip) {
            kept.push_back(line);
        }
    }
    std::string out;
    // With 50 kept lines and n of 30 the output starts at index 20; when fewer than n are kept,
    // all of them are returned.
    for (size_t i = kept.size() > n ? kept.size() - n : 0; i < kept.size(); ++i) {
        out += kept[i].substr(0, 200) + "\n";
    }
    return out;
}

} // namespace tavro_test
