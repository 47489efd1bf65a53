/*
 * Works through the pactl command line: the constructor loads a null sink and keeps the module
 * index that pactl prints, the destructor unloads that index, and ownStreams counts this process's
 * streams by reading pactl's listing line by line.
 */
#include "tavro_test_support/null_sink.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace tavro_test {

NullSink::NullSink(const std::string &prefix) : m_name(prefix + std::to_string(::getpid()))
{
    const char *enabled = std::getenv("TAVRO_AUDIO_TESTS");
    // Anything but exactly "1" leaves m_module empty, so ok() is false and the destructor does
    // nothing.
    if (enabled == nullptr || std::string(enabled) != "1") {
        return;
    }
    // The name is made of the prefix and digits only: nothing for a shell to read.
    const std::string command = "pactl load-module module-null-sink sink_name=" + m_name +
                                " sink_properties=device.description=" + m_name + " 2>/dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return;
    }
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = ::pclose(pipe);
    if (!read || status != 0) {
        return;
    }
    std::string module(line);
    while (!module.empty() && (module.back() == '\n' || module.back() == ' ')) {
        module.pop_back();
    }
    // Only an all-digit index is kept; anything else leaves ok() false and never reaches the
    // unload command.
    m_module = module.find_first_not_of("0123456789") == std::string::npos ? module : std::string();
}

NullSink::~NullSink()
{
    if (!m_module.empty()) {
        const std::string command = "pactl unload-module " + m_module + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "NullSink: could not unload module %s\n", m_module.c_str());
        }
    }
}

int ownStreams(const std::string &kind, bool runningOnly)
{
    if (kind != "sink-inputs" && kind != "source-outputs") {
        return -1;
    }
    // LC_ALL=C keeps pactl's labels, such as "Corked: yes", in the form the matches below look
    // for.
    const std::string command = "LC_ALL=C pactl list " + kind + " 2>/dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    const std::string mark = "application.process.id = \"" + std::to_string(::getpid()) + "\"";
    int count = 0;
    bool corked = false; // of the stream being read
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text(line);
        // An unindented line opens the next stream's block; for runningOnly to count correctly,
        // Corked must come before the process id line within a block.
        if (!text.empty() && text[0] != '\t' && text[0] != ' ') {
            corked = false; // a new stream
        } else if (text.find("Corked: yes") != std::string::npos) {
            corked = true;
        } else if (text.find(mark) != std::string::npos && !(runningOnly && corked)) {
            ++count;
        }
    }
    // A failing pactl gives -1 even when lines were counted.
    return ::pclose(pipe) == 0 ? count : -1;
}

} // namespace tavro_test
