// A process that lists the audio devices through Qt, as the preferences and
// the device check do, and then ends: "end" as the program does, "return"
// by returning from main (exit's usual work, the libraries' exit-time
// destructors among it).
//
// It stands in for libpulse's pa_context_disconnect. Qt's sound plugin calls
// it only when it closes its server connection, which it does without its
// main loop's lock while that loop's thread runs (the race that now and then
// aborts a process at exit): the call ends the process at once with
// kClosedAtExit, so the parent sees whether that close ran at all.

#include "ProcessEnd.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>

#include <cstring>

#include <unistd.h>

namespace {

constexpr int kClosedAtExit = 42;
constexpr int kNoDevices = 3;
constexpr int kUsage = 2;

int listDevices(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty() ? kNoDevices : 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void pa_context_disconnect(void *)
{
    ::_exit(kClosedAtExit);
}

int main(int argc, char **argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "end") != 0 && std::strcmp(argv[1], "return") != 0)) {
        return kUsage;
    }
    const bool asTheProgram = std::strcmp(argv[1], "end") == 0;
    const int code = listDevices(argc, argv);
    if (asTheProgram) {
        ProcessEnd::end(code);
    }
    return code;
}
