// Captures the text of every glog line written while it is alive. glog calls
// send() on the logging thread; every member takes the capture's lock.
#pragma once

#include <glog/logging.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace tavro_test {

class LogCapture : public google::LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    using google::LogSink::send;
    void send(google::LogSeverity severity, const char *full_filename, const char *base_filename, int line,
              const google::LogMessageTime &time, const char *message, size_t message_len) override;

    std::vector<std::string> lines() const;
    // Every line, each followed by a line break.
    std::string all() const;
    void clear();

    bool contains(const std::string &line) const;
    int count(const std::string &line) const;
    size_t countStartingWith(const std::string &prefix) const;

    // The last n lines (each cut at 200 characters), those that start with
    // one of skipPrefixes left out: for failure messages.
    std::string tail(size_t n = 30, const std::vector<std::string> &skipPrefixes = {}) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace tavro_test
